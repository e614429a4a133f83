// The port's log callback for the SDK layer.
// Threads: any; it relies on stdio's per-call stream lock and the breadcrumb ring's
// atomic slot counter, so concurrent lines stay whole.
#include "port/src/log_callback.h"

#include <cstdio>
#include <cstdlib>

#include "port/src/crash_handler.h"

namespace {

constexpr uint32_t kLevelError = 3;
constexpr uint32_t kLevelFatal = 4;
constexpr size_t kBreadcrumbLineBytes = 256;

const char* level_name(uint32_t level) {
    static const char* const kNames[] = {"DEBUG", "INFO", "WARNING", "ERROR", "FATAL"};
    return level <= kLevelFatal ? kNames[level] : "UNKNOWN";
}

}  // namespace

void port_platform_log(uint32_t level, const char* module, const char* message, uint32_t /*length*/) {
    std::FILE* stream = level >= kLevelError ? stderr : stdout;
    const char* name = level_name(level);
    if (!module) module = "";
    if (!message) message = "";

    char line[kBreadcrumbLineBytes];
    std::snprintf(line, sizeof line, "[%s: %s;%s]", name, module, message);
    crash_breadcrumb(line);

    std::fprintf(stream, "[%s: %s;%s]\n", name, module, message);
    if (level == kLevelFatal) {
        std::fflush(stream);
        std::abort();
    }
}
