/*
 * Checks the platform log from both ends: through LogModule, which applies the threshold and
 * formats, and through log_sink, called directly. The fixture installs a callback that copies each
 * line into g_captured, and a formatter for Counted adds to g_formats, so a test can compare the
 * delivered text and also see whether formatting took place. The tests of the fallback printer and
 * of fatal remove the callback first, because they read stderr instead. Callback and threshold
 * belong to the whole process, so the fixture sets them before each test and puts them back after
 * it.
 */
#include "platform/base/log.h"

#include <gtest/gtest.h>
#include <fmt/format.h>  // formatter<int>::format, which the custom formatter below reuses

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/support/run_program.h"

namespace {

struct Captured {
    PlatformLogLevel level;
    std::string module;
    std::string message;
    uint32_t length;
};
std::vector<Captured> g_captured;

// Copies both strings, so an entry outlives the buffers it came from. A null module must not
// arrive here, since a std::string cannot be built from a null pointer; the null case below runs
// with the callback removed.
void capture_line(PlatformLogLevel level, const char* module, const char* message, uint32_t length) {
    g_captured.push_back({level, module, message, length});
}

// Counts how often it is formatted, to show that filtered lines cost nothing.
struct Counted {};
int g_formats = 0;

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_captured.clear();
        g_formats = 0;
        platform::set_log_callback(capture_line);
        // Info lines must pass by default; a test that wants filtering raises the threshold
        // itself.
        platform_set_log_level(kPlatformLogDebug);
    }
    void TearDown() override {
        platform::set_log_callback(nullptr);
        platform_set_log_level(kPlatformLogDebug);
    }
};

using test_support::capture_stderr;

const platform::LogModule kWindow{"platform::window"};

}  // namespace

// Must stand outside the unnamed namespace, at a scope enclosing fmt, and before the first call
// that formats a Counted. Parsing of the format spec is inherited from the int formatter.
template <>
struct fmt::formatter<Counted> : fmt::formatter<int> {
    auto format(const Counted&, fmt::format_context& ctx) const {
        ++g_formats;
        return fmt::formatter<int>::format(7, ctx);
    }
};

TEST_F(LogTest, ThresholdFiltersBeforeFormatting) {
    platform_set_log_level(kPlatformLogWarning);
    kWindow.info("value {}", Counted{});
    EXPECT_EQ(g_formats, 0);
    EXPECT_TRUE(g_captured.empty());

    kWindow.warn("value {} at {:04x}", Counted{}, 0x2a);
    EXPECT_EQ(g_formats, 1);
    ASSERT_EQ(g_captured.size(), 1u);
    EXPECT_EQ(g_captured[0].level, kPlatformLogWarning);
    EXPECT_EQ(g_captured[0].module, "platform::window");
    EXPECT_EQ(g_captured[0].message, "value 7 at 002a");
    // "value 7" is 7 characters, " at " 4 and "002a" 4, so 15: the terminator is not counted.
    EXPECT_EQ(g_captured[0].length, 15u);
}

TEST_F(LogTest, FormatsTheStartLines) {
    const platform::LogModule platform_module{"platform"};
    platform_module.info("Platform initializing");
    platform_module.info("Using framebuffer size {}x{} scale {}", 1280u, 960u, 1.0f);
    platform_module.info("Display scale changed to {}", 1.5f);
    ASSERT_EQ(g_captured.size(), 3u);
    EXPECT_EQ(g_captured[0].message, "Platform initializing");
    EXPECT_EQ(g_captured[1].message, "Using framebuffer size 1280x960 scale 1");
    EXPECT_EQ(g_captured[2].message, "Display scale changed to 1.5");
}

TEST_F(LogTest, FallbackPrinterWritesBracketedLineWithoutBreak) {
    platform::set_log_callback(nullptr);
    struct Case {
        PlatformLogLevel level;
        const char* module;
        const char* expected;
    } cases[] = {
        {kPlatformLogWarning, "platform::window", "[warning] [platform::window] x"},
        {kPlatformLogDebug, "platform", "[debug] [platform] x"},
        {9, "platform::gx", "[unknown] [platform::gx] x"},
        {kPlatformLogError, nullptr, "[error] [] x"},
    };
    for (const Case& c : cases) {
        // The comparison is exact, so a line break after x would fail it.
        std::string out = capture_stderr([&] { platform::log_sink(c.level, c.module, "x", 1); });
        EXPECT_EQ(out, c.expected);
    }
}

TEST_F(LogTest, FatalLogsThenAborts) {
    platform::set_log_callback(nullptr);
    const platform::LogModule module{"platform"};
    // The statement runs in a child process whose stderr is matched, so the abort does not end the
    // test run.
    EXPECT_DEATH(module.fatal("Error creating window: {}", "no driver"),
                 "\\[fatal\\] \\[platform\\] Error creating window: no driver");
    // A threshold above fatal silences the line but never the abort.
    platform_set_log_level(5);
    // The pattern matches empty stderr alone: the child must die without having printed anything.
    EXPECT_DEATH(module.fatal("Error initializing window"), "^$");
}
