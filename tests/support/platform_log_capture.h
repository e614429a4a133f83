#pragma once
// The SDK layer's log lines, kept for tests that check what a call logged. The
// log callback takes no context, so the kept lines live here: a fixture clears
// them in SetUp and installs a capture with platform::set_log_callback. Not
// locked: for code that logs on the test's own thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/log.h"

namespace test_support {

// Every message, in order.
inline std::vector<std::string> g_log_lines;
inline void capture_log_line(PlatformLogLevel, const char*, const char* message, uint32_t) {
    g_log_lines.emplace_back(message);
}
// How many of the kept messages are exactly `text`.
inline size_t count_logged(const std::string& text) {
    size_t n = 0;
    for (const std::string& line : g_log_lines) n += line == text;
    return n;
}

// The pad layer's warnings only, in order.
inline std::vector<std::string> g_pad_warnings;
inline void capture_pad_warnings(PlatformLogLevel level, const char* module, const char* message, uint32_t) {
    if (level == kPlatformLogWarning && std::string(module) == "platform::pad") g_pad_warnings.push_back(message);
}

}  // namespace test_support
