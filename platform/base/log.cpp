// Threshold and callback are atomics so that any thread may log while the main
// thread changes them; the sink itself holds no lock.
#include "platform/base/log.h"

#include <atomic>
#include <cstdio>

namespace {

std::atomic<PlatformLogLevel> g_level{kPlatformLogDebug};
std::atomic<PlatformLogCallback> g_callback{nullptr};

}  // namespace

void platform_set_log_level(PlatformLogLevel level) {
    // Relaxed is enough: the level guards no other data.
    g_level.store(level, std::memory_order_relaxed);
}

namespace platform {

PlatformLogLevel log_level() { return g_level.load(std::memory_order_relaxed); }

void set_log_callback(PlatformLogCallback callback) {
    // Pairs with the acquire load in log_callback, so a thread that sees the new callback also
    // sees what was written before it was installed.
    g_callback.store(callback, std::memory_order_release);
}

PlatformLogCallback log_callback() { return g_callback.load(std::memory_order_acquire); }

bool log_enabled(PlatformLogLevel level) {
    // As signed values, a threshold of 0xFFFFFFFF is -1 and lets debug (0) through.
    return static_cast<int32_t>(level) >= static_cast<int32_t>(log_level());
}

const char* log_level_name(PlatformLogLevel level) {
    switch (level) {
    case kPlatformLogDebug: return "debug";
    case kPlatformLogInfo: return "info";
    case kPlatformLogWarning: return "warning";
    case kPlatformLogError: return "error";
    case kPlatformLogFatal: return "fatal";
    default: return "unknown";
    }
}

// Does not test the threshold itself; LogModule::log does that before it formats.
void log_sink(PlatformLogLevel level, const char* module, const char* text, uint32_t length) {
    if (module == nullptr) module = "";
    if (text == nullptr) {
        text = "";
        length = 0;
    }
    // Loaded once into a local, so a concurrent change to null cannot fall between the test and
    // the call.
    if (PlatformLogCallback callback = log_callback()) {
        callback(level, module, text, length);
        return;
    }
    std::fprintf(stderr, "[%s] [%s] %.*s", log_level_name(level), module,
                 static_cast<int>(length), text);
}

void log_abort() {
    // abort need not flush stdio buffers, so the last lines could be lost without this.
    std::fflush(stdout);
    std::fflush(stderr);
    std::abort();
}

}  // namespace platform
