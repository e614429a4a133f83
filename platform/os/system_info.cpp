#include "platform/os/system_info.h"

#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/base/log.h"

namespace platform {

namespace {

const LogModule kLog{"platform::system_info"};

constexpr uint64_t kBytesPerMiB = 1'048'576;

std::string read_trimmed(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::string text;
    std::getline(file, text);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\r')) text.pop_back();
    return text;
}

std::string trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

}  // namespace

std::string cpu_model_from_cpuinfo(const std::string& cpuinfo) {
    std::istringstream lines(cpuinfo);
    std::string line, model;
    while (std::getline(lines, line)) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        if (trim(line.substr(0, colon)) == "model name") model = trim(line.substr(colon + 1));
    }
    return model;
}

std::vector<std::string> display_adapters(const std::string& pci_devices_dir) {
    std::vector<std::string> adapters;
    std::error_code error;
    std::vector<std::filesystem::path> devices;
    for (const auto& entry : std::filesystem::directory_iterator(pci_devices_dir, error)) devices.push_back(entry.path());
    std::sort(devices.begin(), devices.end());
    for (const auto& device : devices) {
        const std::string device_class = read_trimmed(device / "class");
        if (device_class.rfind("0x03", 0) != 0) continue;
        std::string vendor = read_trimmed(device / "vendor");
        std::string product = read_trimmed(device / "device");
        if (vendor.rfind("0x", 0) == 0) vendor.erase(0, 2);
        if (product.rfind("0x", 0) == 0) product.erase(0, 2);
        std::string text = "PCI " + vendor + ":" + product;
        const auto driver = std::filesystem::read_symlink(device / "driver", error);
        if (!error) text += " (" + driver.filename().string() + ")";
        adapters.push_back(text);
    }
    return adapters;
}

bool gpu_device_nodes_present(const std::string& dev_dir) {
    const std::filesystem::path dev(dev_dir);
    std::error_code error;
    if (std::filesystem::exists(dev / "nvidiactl", error)) return true;
    std::filesystem::directory_iterator dri(dev / "dri", error);
    return !error && dri != std::filesystem::directory_iterator();
}

void log_system_info() {
    std::string model;
    {
        std::ifstream file("/proc/cpuinfo");
        if (!file) {
            kLog.error("Unable to read /proc/cpuinfo");
        } else {
            std::stringstream text;
            text << file.rdbuf();
            model = cpu_model_from_cpuinfo(text.str());
        }
    }
    kLog.info("CPU model: {}", model.empty() ? "Unknown" : model);

    struct sysinfo memory {};
    uint64_t total_mib = 0;
    if (sysinfo(&memory) == 0)
        total_mib = static_cast<uint64_t>(memory.totalram) * memory.mem_unit / kBytesPerMiB;
    else
        kLog.error("sysinfo failed");
    kLog.info("Memory: {} MiB", total_mib);

    struct utsname names {};
    const bool named = uname(&names) == 0;
    if (!named) kLog.error("uname failed");
    kLog.info("Architecture: {}", named ? names.machine : "Unknown");
    if (named) kLog.info("OS: {} {}", names.sysname, names.release);
    else kLog.info("OS: {}", "Unknown");

    for (const std::string& adapter : display_adapters("/sys/bus/pci/devices")) kLog.info("Detected GPU: {}", adapter);
}

}  // namespace platform
