// The menu library's own checks (begin and end pairs, stack depths, indexes) stay on
// in every build: a failed one is logged once per place and counted, and the library
// goes on as it would without them. Any thread.
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "imgui.h"
#include "platform/base/log.h"

namespace {

const platform::LogModule kLog{"platform::imgui"};

struct Place {
    const char* file;
    int line;
};

std::atomic<int> g_failures{0};
std::mutex g_places_lock;
std::vector<Place> g_places;

}  // namespace

void talvor_imgui_check_failed(const char* expression, const char* file, int line) {
    g_failures.fetch_add(1, std::memory_order_relaxed);
    {
        std::lock_guard<std::mutex> lock(g_places_lock);
        for (const Place& p : g_places)
            if (p.line == line && std::strcmp(p.file, file) == 0) return;
        g_places.push_back(Place{file, line});
    }
    kLog.error("Menu library check failed: {} ({}:{})", expression, file, line);
}

int talvor_imgui_check_failures() { return g_failures.load(std::memory_order_relaxed); }
