#include "port/src/crash/phase.h"

#include <atomic>

namespace {

// A pointer swap is all a crash handler can read safely: no copy, no lock.
std::atomic<const char*> g_phase{"start-up, before the crash handler was told more"};

}  // namespace

void crash_set_phase(const char* text) {
    if (text) g_phase.store(text, std::memory_order_release);
}

const char* crash_phase() {
    return g_phase.load(std::memory_order_acquire);
}
