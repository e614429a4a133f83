#pragma once
// The system report that the SDK start logs once: CPU model, memory,
// architecture, OS version and the display adapters, from Linux's own sources.
//
// Threads: any thread; reads files and system calls only.
#include <string>
#include <vector>

namespace platform {

// Logs the report on the log module platform::system_info.
void log_system_info();

// The last "model name" of a /proc/cpuinfo text, or empty when there is none.
std::string cpu_model_from_cpuinfo(const std::string& cpuinfo);

// The display controllers (PCI class 0x03) under a sysfs PCI device folder,
// each as "PCI vvvv:dddd" with the kernel driver's name when one is bound.
std::vector<std::string> display_adapters(const std::string& pci_devices_dir);

// Whether a device folder (/dev) holds a node through which a GPU driver draws: a
// DRM node under dri/ or NVIDIA's control node. Without one, every graphics API
// of the machine can offer only a software rasteriser.
bool gpu_device_nodes_present(const std::string& dev_dir);

}  // namespace platform
