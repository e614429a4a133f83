// The port's log callback for the SDK layer.
// Threads: any; it relies on stdio's per-call stream lock and the breadcrumb ring's
// atomic slot counter, so concurrent lines stay whole.
#include "port/src/app/log_callback.h"

#include <cstdio>
#include <cstdlib>

#include "port/src/display/shader_message.h"
#include "port/src/crash/crash_handler.h"

namespace {

constexpr size_t kBreadcrumbLineBytes = 256;

const char* level_name(PlatformLogLevel level) {
    static const char* const kNames[] = {"DEBUG", "INFO", "WARNING", "ERROR", "FATAL"};
    return level <= kPlatformLogFatal ? kNames[level] : "UNKNOWN";
}

}  // namespace

void port_platform_log(PlatformLogLevel level, const char* module, const char* message, uint32_t /*length*/) {
    std::FILE* stream = level >= kPlatformLogError ? stderr : stdout;
    const char* name = level_name(level);
    if (!module) module = "";
    if (!message) message = "";

    char line[kBreadcrumbLineBytes];
    std::snprintf(line, sizeof line, "[%s: %s;%s]", name, module, message);
    crash_breadcrumb(line);

    gpu_pipeline_log_scan(module, message);
    std::fprintf(stream, "[%s: %s;%s]\n", name, module, message);
    if (level == kPlatformLogFatal) {
        std::fflush(stream);
        std::abort();
    }
}
