// The crash module's pieces that need no crash: the breadcrumb ring, the settings
// summary, exception names, the port's log callback and the stack services.
#include <gtest/gtest.h>

#include <filesystem>

#include <signal.h>

#include <cstring>
#include <set>
#include <thread>
#include <sstream>
#include <vector>
#include <string>

#include "port/src/crash/crash_handler.h"
#include "port/src/crash/crash_report.h"
#include "port/src/crash/crash_stack.h"
#include "port/src/crash/crash_state.h"
#include "port/src/app/log_callback.h"
#include "port/src/settings/settings.h"
#include "tests/support/run_program.h"
#include "tests/support/text_pattern.h"

namespace {

// The count is the number of lines ever written and the ring reuses its slots, so the newest line
// is at count - 1 modulo the ring's size: with 256 slots, a count of 300 reads slot 43. It needs
// at least one line written and no other thread writing at the same time.
std::string last_breadcrumb() {
    const CrashState& state = crash_state();
    return state.breadcrumbs[(state.breadcrumb_count.load() - 1) % kCrashBreadcrumbLines];
}

// The line without its "[s.mmm] " stamp, after checking the stamp's form.
std::string behind_stamp(const std::string& line) {
    test_support::Match match;
    EXPECT_TRUE(test_support::Pattern(R"(^\[\d{1,13}\.\d{3}\] )").search(line, match)) << line;
    return line.substr(match.length(0));
}

// Tabs and line feeds become blanks, carriage returns are dropped and blanks at the end are
// trimmed: "a\tb\r\nc" is stored as "a b c". Text that is empty or all blanks still takes a line,
// with nothing behind its stamp.
TEST(Breadcrumbs, LinesAreStampedFlattenedTrimmedAndCut) {
    struct Case {
        std::string text;
        std::string stored;
    };
    const std::string long_text(300, 'x');
    const Case cases[] = {
        {"", ""},
        {"a\tb\r\nc", "a b c"},
        {"trailing blanks   \n", "trailing blanks"},
        {"   ", ""},
    };
    for (const Case& c : cases) {
        crash_breadcrumb(c.text.c_str());
        std::string line = last_breadcrumb();
        EXPECT_EQ(behind_stamp(line), c.stored) << "from '" << c.text << "'";
    }
    crash_breadcrumb(long_text.c_str());
    std::string line = last_breadcrumb();
    // A cut line fills its slot up to the terminating zero. How many letters are kept depends on
    // the length of the stamp, so the next check compares with a string of the kept length.
    EXPECT_EQ(line.size(), kCrashBreadcrumbBytes - 1);
    std::string kept = behind_stamp(line);
    EXPECT_EQ(kept, std::string(kept.size(), 'x'));

    // Long texts whose changed characters and blanks fall on and around the cut.
    for (const std::string& text : {std::string(180, 'y') + "\r\r\t  z" + std::string(20, '\n'),
                                    std::string(176, ' ') + "a\tb\r\nc d  \t" + std::string(40, 'e'),
                                    std::string("w \t") + std::string(200, '\r') + "v"}) {
        crash_breadcrumb(text.c_str());
        const std::string stored = last_breadcrumb();
        // The bytes left for text once the stamp and the terminating zero are counted. It is taken
        // from the stored line because the number of digits in the stamp varies.
        const size_t room = kCrashBreadcrumbBytes - 1 - (stored.size() - behind_stamp(stored).size());
        std::string expected;
        // The expected line is built one character at a time. A dropped '\r' uses no room, so "w
        // \t", 200 of them and "v" must come out as "w  v" and not be cut. Trimming comes after
        // the cut, since the cut can leave blanks at the end.
        for (char c : text)
            if (c != '\r' && expected.size() < room) expected += (c == '\t' || c == '\n') ? ' ' : c;
        expected.erase(expected.find_last_not_of(' ') + 1);
        EXPECT_EQ(behind_stamp(stored), expected) << "from '" << text << "'";
    }

    uint32_t before = crash_state().breadcrumb_count.load();
    crash_breadcrumb(nullptr);
    // A null text is ignored altogether: it must not use up a slot or move the count.
    EXPECT_EQ(crash_state().breadcrumb_count.load(), before);
    crash_breadcrumbf("%s=%d", "frame", 42);
    EXPECT_EQ(behind_stamp(last_breadcrumb()), "frame=42");
}

TEST(Breadcrumbs, ThreadsWritingAtOnceKeepEveryLineWhole) {
    constexpr int kThreads = 4;
    // 4 threads of 60 lines make 240, fewer than the 256 the ring keeps. With more, the oldest
    // lines would be overwritten before the loop below reads them.
    constexpr int kLinesEach = 60;
    uint32_t first = crash_state().breadcrumb_count.load();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLinesEach; ++i) crash_breadcrumbf("thread %d line %d %s", t, i, std::string(60, 'a' + t).c_str());
        });
    for (auto& thread : threads) thread.join();

    const CrashState& state = crash_state();
    ASSERT_EQ(state.breadcrumb_count.load() - first, static_cast<uint32_t>(kThreads * kLinesEach));
    std::set<std::string> seen;
    for (uint32_t n = first; n != state.breadcrumb_count.load(); ++n) {
        std::string text = behind_stamp(state.breadcrumbs[n % kCrashBreadcrumbLines]);
        test_support::Match match;
        // Every line carries 60 equal letters, one letter and 59 repeats, chosen by its thread's
        // number. A line mixed from two writers breaks the repeat, or fails the next check, where
        // thread 0 must go with 'a' and thread 3 with 'd'.
        ASSERT_TRUE(test_support::Pattern(R"(thread (\d) line \d+ ([a-d])\2{59})").full_match(text, match)) << text;
        EXPECT_EQ(match[2][0], 'a' + std::stoi(match[1]));
        seen.insert(text.substr(0, text.find(' ', 14)));
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(kThreads * kLinesEach));
}

TEST(Breadcrumbs, ReportKeepsTheLast256LinesOldestFirst) {
    for (int i = 0; i < 300; ++i) crash_breadcrumbf("ring line %d", i);
    test_support::TempDir dir;
    // The report folders are state of the whole process, so they are reset as soon as the report
    // is written, ahead of any assertion that could leave the test early.
    crash_set_report_folders(dir.path().c_str(), nullptr);
    std::string path = port_crash_write_test_report();
    crash_reset_report_folders();
    ASSERT_FALSE(path.empty());
    std::string report = test_support::read_text_file(path);

    size_t at = report.find("Recent log (the last 256 lines of Platform's log");
    ASSERT_NE(at, std::string::npos) << report;
    // The section runs from its heading to the first blank line. The heading is read and dropped;
    // the rest are log lines indented by two blanks.
    std::istringstream section(report.substr(at, report.find("\n\n", at) - at));
    std::string line;
    std::getline(section, line);
    std::vector<std::string> kept;
    while (std::getline(section, line)) {
        ASSERT_EQ(line.rfind("  ", 0), 0u) << line;
        kept.push_back(behind_stamp(line.substr(2)));
    }
    std::vector<std::string> expected;
    // Of 300 lines the ring keeps the last 256, so 0 to 43 are gone and the list runs from 44 to
    // 299.
    for (int i = 44; i < 300; ++i) expected.push_back("ring line " + std::to_string(i));
    EXPECT_EQ(kept, expected);
}

// A relative crash folder is named from the top; under a working folder so deep
// that the whole name leaves no room for a report's, it is kept as given and the
// report is still written.
TEST(CrashFolders, ARelativeFolderUnderADeepWorkingFolderStillTakesItsReport) {
    test_support::TempDir dir;
    // 4,070 bytes: the system still names it, but "reports" under it leaves no room for a report's name.
    std::string deep = dir.path();
    while (deep.size() + 201 < 4070) deep += "/" + std::string(200, 'd');
    // Fills the path to exactly 4,070 bytes. From a temporary folder of 30 bytes, 20 parts of 201
    // make 4,050, then a slash and 19 letters. "/reports" adds 8 and a report's name with its
    // slash 26, which is 4,104 and over Linux's limit of 4,096.
    deep += "/" + std::string(4070 - deep.size() - 1, 'e');
    std::filesystem::create_directories(deep);
    const std::filesystem::path before = std::filesystem::current_path();
    for (const std::string& working : {dir.path(), deep}) {
        SCOPED_TRACE(working.size());
        std::filesystem::current_path(working);
        std::filesystem::create_directories("reports");
        crash_set_report_folders("reports", nullptr);
        const std::string path = port_crash_write_test_report();
        crash_reset_report_folders();
        // Looked up by its relative name while the working folder is still the deep one, because
        // the whole name would be too long for the system to open.
        const bool written = !path.empty() && std::filesystem::exists("reports/" + path.substr(path.rfind('/') + 1));
        // The working folder belongs to the whole process, so it is put back before the checks.
        std::filesystem::current_path(before);
        // The returned path starts with "/" for the short working folder and stays "reports/..."
        // for the deep one; the comparison demands both.
        EXPECT_TRUE(written) << path;
        // Named from the top where the name fits.
        EXPECT_EQ(path.rfind('/', 0) == 0, working == dir.path()) << path;
    }
}

const char* const kModes[] = {"classic", "enhanced", nullptr};
// Registered in another order than the summary's, so the expected text shows that the summary
// follows its own key order. "effects.mode" sets no default and comes out as its first choice,
// "classic", and "not.in.summary" must not appear.
const SettingDesc kSummarySettings[] = {
    {.key = "graphics.backend", .type = SettingType::Text, .section = "Graphics", .text_default = "vulkan"},
    {.key = "audio.mute", .type = SettingType::Bool, .section = "Audio", .int_default = 1},
    {.key = "effects.mode", .type = SettingType::Choice, .section = "Effects", .choices = kModes},
    {.key = "graphics.resolution", .type = SettingType::Float, .section = "Graphics", .float_default = 1.5f},
    {.key = "display.hud_anchor", .type = SettingType::Int, .section = "Display", .int_default = -2, .int_min = -9, .int_max = 9},
    {.key = "not.in.summary", .type = SettingType::Int, .section = "Dev", .int_default = 5},
};

TEST(SettingsSummary, FollowsTheKeyOrderAndTypesAndStaysInItsBuffer) {
    settings_clear();
    for (const SettingDesc& desc : kSummarySettings) settings_register(&desc);
    // The summary is brought up to date by the frame update, so both here and after the change
    // below an update has to come before the text is read.
    crash_frame_update(1, 0);
    EXPECT_STREQ(crash_settings_summary(),
                 "display.hud_anchor=-2 graphics.resolution=1.5 effects.mode=classic audio.mute=1 graphics.backend=vulkan");

    // A change of any setting rebuilds it; a long text is cut at the buffer's end.
    std::string long_text(900, 't');
    ASSERT_TRUE(settings_set_string("graphics.backend", long_text.c_str()));
    crash_frame_update(2, 0);
    std::string summary = crash_settings_summary();
    EXPECT_EQ(summary.size(), kCrashSettingsSummaryBytes - 1);
    EXPECT_EQ(summary.rfind("display.hud_anchor=-2 graphics.resolution=1.5 effects.mode=classic audio.mute=1 "
                            "graphics.backend=tttt",
                            0),
              0u);
    settings_clear();
}

TEST(ExceptionNames, FollowTheSignalAndItsCode) {
    struct Case {
        int signal, code;
        bool overflow;
        const char* name;
    };
    // The same SIGSEGV code reads as a stack overflow only when the flag is set. Signal 0 stands
    // for a C++ exception, and a code without a name of its own, here FPE_FLTUND, falls back to
    // "exception".
    const Case cases[] = {
        {SIGSEGV, SEGV_MAPERR, false, "access violation"},
        {SIGSEGV, SEGV_MAPERR, true, "stack overflow"},
        {SIGBUS, BUS_ADRALN, false, "misaligned data access"},
        {SIGBUS, BUS_ADRERR, false, "in-page error (a mapped file could not be read)"},
        {SIGILL, ILL_ILLOPC, false, "illegal instruction"},
        {SIGILL, ILL_PRVOPC, false, "privileged instruction"},
        {SIGFPE, FPE_INTDIV, false, "integer divide by zero"},
        {SIGFPE, FPE_INTOVF, false, "integer overflow"},
        {SIGFPE, FPE_FLTDIV, false, "floating point divide by zero"},
        {SIGFPE, FPE_FLTINV, false, "floating point invalid operation"},
        {SIGFPE, FPE_FLTOVF, false, "floating point overflow"},
        {SIGFPE, FPE_FLTUND, false, "exception"},
        {0, 0, false, "C++ exception that nothing caught"},
    };
    for (const Case& c : cases) {
        CrashExceptionRecord record;
        record.signal = c.signal;
        record.code = c.code;
        record.stack_overflow = c.overflow;
        EXPECT_STREQ(crash_exception_name(record), c.name) << c.signal << "/" << c.code;
    }
}

// Level 0 and level 2 go to standard output and level 3 to standard error. A null module prints as
// an empty name, and the 400-letter message must come out whole although a breadcrumb is cut to
// its slot.
TEST(PortLogCallback, PrintsWholeLinesOnTheLevelsStreamAndKeepsACopy) {
    std::string long_message(400, 'm');
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    port_platform_log(0, "platform::os", "quiet", 5);
    port_platform_log(2, "platform::gpu", long_message.c_str(), 400);
    port_platform_log(3, nullptr, "it broke", 8);
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "[DEBUG: platform::os;quiet]\n[WARNING: platform::gpu;" + long_message + "]\n");
    EXPECT_EQ(err, "[ERROR: ;it broke]\n");
    EXPECT_EQ(behind_stamp(last_breadcrumb()), "[ERROR: ;it broke]");
}

// Named frames for the stack services to find.
[[gnu::noinline]] uint32_t capture_from_inner(uint64_t* out, uint32_t max) {
    uint32_t count = crash_capture_callers(out, max);
    asm volatile("");  // keep the call from becoming a jump
    return count;
}

// Both probes must keep real frames of their own, hence noinline and the empty asm after each
// call; otherwise the first captured address would not lie in this function.
[[gnu::noinline]] uint32_t stack_probe_outer(uint64_t* out, uint32_t max) {
    uint32_t count = capture_from_inner(out, max);
    asm volatile("");
    return count;
}

[[gnu::noinline]] void stack_probe_context(CrashContext* context) {
    crash_capture_context(context);
    asm volatile("");
}

TEST(StackServices, NameTheCallersAndCopeWithANullCall) {
    char text[512];
    crash_describe_address(reinterpret_cast<uint64_t>(&stack_probe_outer), text, sizeof text);
    EXPECT_STREQ(text, "(anonymous namespace)::stack_probe_outer(unsigned long*, unsigned int)+0x0");
    crash_describe_address(0, text, sizeof text);
    EXPECT_STREQ(text, "?");

    uint64_t callers[40];
    uint32_t count = stack_probe_outer(callers, 40);
    ASSERT_GE(count, 2u);
    EXPECT_LE(count, 28u);
    // A captured address is where the call returns to, which is behind the call. One byte back
    // lies inside the call itself, so the lookup cannot slip to whatever follows it.
    crash_describe_address(callers[0] - 1, text, sizeof text);
    EXPECT_NE(std::string(text).find("stack_probe_outer"), std::string::npos) << text;
    // The capture must stop at the room it is given, even with more callers above.
    EXPECT_EQ(stack_probe_outer(callers, 1), 1u);

    CrashContext context;
    stack_probe_context(&context);
    uint64_t frames[kCrashMaxFrames];
    ASSERT_GE(crash_walk_stack(context, frames, kCrashMaxFrames), 3u);
    CrashSymbol symbol;
    ASSERT_TRUE(crash_lookup_symbol(frames[0], &symbol, true));
    EXPECT_NE(std::string(symbol.name).find("stack_probe_context"), std::string::npos) << symbol.name;
    EXPECT_NE(std::string(symbol.file).find("crash_state_test.cpp"), std::string::npos) << symbol.file;

    EXPECT_TRUE(crash_selftest_null_call_walk());

    testing::internal::CaptureStderr();
    crash_print_stack();
    std::string printed = testing::internal::GetCapturedStderr();
    // The printed stack must begin with the function that called crash_print_stack, this test's
    // body, and not with a frame of the printing code.
    EXPECT_TRUE(
        test_support::Pattern(
            R"(^  #00 \(anonymous namespace\)::StackServices_NameTheCallersAndCopeWithANullCall_Test::TestBody\(\)\+0x[0-9a-f]+  \(\S*crash_state_test\.cpp:\d+\)\n  #01 )")
            .search(printed))
        << printed;
}

}  // namespace
