#pragma once
// How the SDK's long-lived threads (main, render worker, FIFO processor)
// describe and place themselves: a name, a scheduling priority, and optional
// pinning to the processors that share the current core's last-level cache,
// so that threads handing work to each other every frame share that cache.
//
// Threads: apply_thread_config is called by each configured thread on itself;
// the cache-group lookup is guarded by its own mutex, so threads may start
// concurrently.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

inline constexpr uint32_t kThreadPriorityLow = 0;
inline constexpr uint32_t kThreadPriorityNormal = 1;
inline constexpr uint32_t kThreadPriorityHigh = 2;

struct ThreadConfig {
    std::string name;    // UTF-8; empty leaves the thread's name alone
    uint32_t priority = kThreadPriorityNormal;  // 0 low, 2 high, anything else normal
    uint32_t pin = 0;    // 1 pins the thread to the cache group
};

// Applies the configuration to the calling thread. Failures of the name,
// priority and affinity calls are ignored; a failed first pinning turns
// pinning off for the rest of the run.
void apply_thread_config(const ThreadConfig& config);

// The full name the calling thread was given (the kernel keeps at most 15
// bytes), or empty when apply_thread_config never named it. For reports.
const std::string& current_thread_name();

// The kernel's form of a thread name: at most 15 bytes. Longer names lose
// leading words first ("Platform FIFO processor" -> "FIFO processor"), and a
// single word that is still too long is cut at a UTF-8 character boundary.
std::string kernel_thread_name(const std::string& name);

// The processors sharing the highest-level data or unified cache of `cpu`,
// read from a sysfs cpu folder (normally /sys/devices/system/cpu) and limited
// to `allowed` (the thread's affinity). Empty when the folder lacks the
// information or no allowed processor shares the cache.
std::vector<int> find_cache_group(const std::string& sysfs_cpu_dir, int cpu,
                                  const std::vector<int>& allowed);

// Pins the calling thread to the cache group, looking it up on first use.
// Returns whether the thread is pinned now.
bool pin_to_cache_group();

}  // namespace platform
