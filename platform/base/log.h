#pragma once
// The SDK layer's log facility: one named LogModule per source file, a
// process-wide threshold, and one sink that hands each finished line to the
// host's callback (or prints it to the standard error stream without one).
//
// Threads: every function here may be called from any thread at any time.
// The callback must accept concurrent calls; lines are formatted into their
// own strings and no lock is held while the callback runs.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

// fmt's core is enough to format a line; most files that log need nothing more,
// and its full header doubles the parse of each of them.
#include <fmt/core.h>

// Log levels as the host sees them (PlatformConfig::logLevel).
using PlatformLogLevel = uint32_t;
inline constexpr PlatformLogLevel kPlatformLogDebug = 0;
inline constexpr PlatformLogLevel kPlatformLogInfo = 1;
inline constexpr PlatformLogLevel kPlatformLogWarning = 2;
inline constexpr PlatformLogLevel kPlatformLogError = 3;
inline constexpr PlatformLogLevel kPlatformLogFatal = 4;

// Receives level, module name, the NUL-terminated message and its length in bytes.
using PlatformLogCallback = void (*)(PlatformLogLevel level, const char* module,
                                     const char* message, uint32_t length);

// Replaces the threshold at once: lines below it are neither formatted nor delivered.
void platform_set_log_level(PlatformLogLevel level);

namespace platform {

// The threshold and the callback in force. platform_initialize installs the
// values of its configuration copy; tests and tools may install them directly.
PlatformLogLevel log_level();
void set_log_callback(PlatformLogCallback callback);
PlatformLogCallback log_callback();

// Delivers one finished line: to the callback when one is set, else to the
// standard error stream as "[level] [module] text" (no line break).
void log_sink(PlatformLogLevel level, const char* module, const char* text, uint32_t length);

// "debug", "info", "warning", "error", "fatal", or "unknown" outside 0..4.
const char* log_level_name(PlatformLogLevel level);

// True when a line of this level passes the threshold (signed comparison, so a
// threshold above fatal silences everything).
bool log_enabled(PlatformLogLevel level);

// Ends the process after a fatal line: flushes the standard streams, then aborts.
[[noreturn]] void log_abort();

struct LogModule {
    const char* name;

    template <typename... Args>
    void log(PlatformLogLevel level, fmt::format_string<Args...> format, Args&&... args) const {
        if (!log_enabled(level)) return;
        std::string text = fmt::format(format, std::forward<Args>(args)...);
        log_sink(level, name, text.c_str(), static_cast<uint32_t>(text.size()));
    }

    template <typename... Args>
    void debug(fmt::format_string<Args...> format, Args&&... args) const {
        log(kPlatformLogDebug, format, std::forward<Args>(args)...);
    }
    template <typename... Args>
    void info(fmt::format_string<Args...> format, Args&&... args) const {
        log(kPlatformLogInfo, format, std::forward<Args>(args)...);
    }
    template <typename... Args>
    void warn(fmt::format_string<Args...> format, Args&&... args) const {
        log(kPlatformLogWarning, format, std::forward<Args>(args)...);
    }
    template <typename... Args>
    void error(fmt::format_string<Args...> format, Args&&... args) const {
        log(kPlatformLogError, format, std::forward<Args>(args)...);
    }

    // Logs at level fatal (subject to the threshold like any line), then aborts.
    template <typename... Args>
    [[noreturn]] void fatal(fmt::format_string<Args...> format, Args&&... args) const {
        log(kPlatformLogFatal, format, std::forward<Args>(args)...);
        log_abort();
    }
};

}  // namespace platform
