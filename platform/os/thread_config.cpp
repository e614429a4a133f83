// Linux form of the thread configuration: pthread names (15 bytes at most),
// SDL thread priorities and sched affinity from the cache topology in /sys.
#include "platform/os/thread_config.h"

#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <SDL3/SDL_thread.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <sstream>

namespace platform {

namespace {

constexpr size_t kKernelThreadNameBytes = 15;
constexpr const char* kSysfsCpuDir = "/sys/devices/system/cpu";

thread_local std::string t_thread_name;

std::mutex g_cache_group_mutex;
bool g_cache_group_looked_up = false;
std::vector<int> g_cache_group;

bool read_first_line(const std::string& path, std::string& out) {
    std::ifstream file(path);
    if (!file) return false;
    std::getline(file, out);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ' || out.back() == '\r')) out.pop_back();
    return true;
}

// Parses a sysfs cpu list such as "0-3,8,10-11"; false on anything malformed.
bool parse_cpu_list(const std::string& text, std::vector<int>& cpus) {
    std::stringstream stream(text);
    std::string item;
    while (std::getline(stream, item, ',')) {
        if (item.empty()) continue;
        int first = 0, last = 0;
        char dash = 0;
        std::stringstream range(item);
        if (!(range >> first)) return false;
        last = first;
        if (range >> dash) {
            if (dash != '-' || !(range >> last)) return false;
        }
        if (first < 0 || last < first || last >= CPU_SETSIZE) return false;
        for (int cpu = first; cpu <= last; ++cpu) cpus.push_back(cpu);
    }
    return true;
}

std::vector<int> allowed_cpus_of_this_thread() {
    std::vector<int> cpus;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (pthread_getaffinity_np(pthread_self(), sizeof(set), &set) != 0) return cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set)) cpus.push_back(cpu);
    return cpus;
}

bool set_affinity(const std::vector<int>& cpus) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu : cpus) CPU_SET(cpu, &set);
    return pthread_setaffinity_np(pthread_self(), sizeof(set), &set) == 0;
}

bool is_main_thread() { return static_cast<pid_t>(syscall(SYS_gettid)) == getpid(); }

}  // namespace

std::string kernel_thread_name(const std::string& name) {
    std::string shortened = name;
    while (shortened.size() > kKernelThreadNameBytes) {
        size_t space = shortened.find(' ');
        if (space == std::string::npos || space + 1 >= shortened.size()) break;
        shortened.erase(0, space + 1);
    }
    if (shortened.size() > kKernelThreadNameBytes) {
        size_t cut = kKernelThreadNameBytes;
        // Step back over UTF-8 continuation bytes so no character is split.
        while (cut > 0 && (static_cast<unsigned char>(shortened[cut]) & 0xC0) == 0x80) --cut;
        shortened.resize(cut);
    }
    return shortened;
}

std::vector<int> find_cache_group(const std::string& sysfs_cpu_dir, int cpu,
                                  const std::vector<int>& allowed) {
    std::vector<int> best;
    int best_level = 0;
    const std::string cache_dir = sysfs_cpu_dir + "/cpu" + std::to_string(cpu) + "/cache";
    for (int index = 0;; ++index) {
        const std::string dir = cache_dir + "/index" + std::to_string(index);
        std::string type, level_text, shared;
        if (!read_first_line(dir + "/type", type)) break;
        if (type != "Unified" && type != "Data") continue;
        if (!read_first_line(dir + "/level", level_text) || !read_first_line(dir + "/shared_cpu_list", shared))
            continue;
        int level = std::atoi(level_text.c_str());
        if (level <= best_level) continue;
        std::vector<int> cpus;
        if (!parse_cpu_list(shared, cpus) || std::find(cpus.begin(), cpus.end(), cpu) == cpus.end()) continue;
        std::vector<int> group;
        for (int candidate : cpus)
            if (std::find(allowed.begin(), allowed.end(), candidate) != allowed.end()) group.push_back(candidate);
        if (group.empty()) continue;
        best = std::move(group);
        best_level = level;
    }
    return best;
}

bool pin_to_cache_group() {
    std::lock_guard<std::mutex> lock(g_cache_group_mutex);
    if (!g_cache_group_looked_up) {
        g_cache_group_looked_up = true;
        int cpu = sched_getcpu();
        if (cpu >= 0) g_cache_group = find_cache_group(kSysfsCpuDir, cpu, allowed_cpus_of_this_thread());
        if (!g_cache_group.empty() && !set_affinity(g_cache_group)) g_cache_group.clear();
        return !g_cache_group.empty();
    }
    return !g_cache_group.empty() && set_affinity(g_cache_group);
}

void apply_thread_config(const ThreadConfig& config) {
    if (!config.name.empty()) {
        t_thread_name = config.name;
        // On Linux the main thread's kernel name is the process name that ps
        // and top show; keep it, and remember the full name for reports only.
        if (!is_main_thread()) pthread_setname_np(pthread_self(), kernel_thread_name(config.name).c_str());
    }
    SDL_ThreadPriority priority = SDL_THREAD_PRIORITY_NORMAL;
    if (config.priority == kThreadPriorityLow) priority = SDL_THREAD_PRIORITY_LOW;
    else if (config.priority == kThreadPriorityHigh) priority = SDL_THREAD_PRIORITY_HIGH;
    SDL_SetCurrentThreadPriority(priority);
    if (config.pin == 1) pin_to_cache_group();
}

const std::string& current_thread_name() { return t_thread_name; }

}  // namespace platform
