// Crash reports as a player finds them: each test runs one crash in a child process
// (this test program re-run with TALVOR_CRASH_CHILD) and reads the report it left.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/port/crash/crash_child.h"
#include "tests/support/run_program.h"
#include "tests/support/text_pattern.h"

namespace {

using test_support::ProgramResult;
using test_support::TempDir;

// What one crashing child left behind. report_names holds the matching file names in name order,
// and report stays empty when there are none, so the tests assert the number of names before they
// trust the text.
struct ChildRun {
    ProgramResult result;
    std::vector<std::string> report_names;
    std::string report;  // the first report's text
};

// Runs this same test program again as a child that plays one scenario, waits for its end and
// collects the reports from crash_dir. Only that folder itself is listed, not the folders below
// it. Each run needs a folder of its own, since reports already there would be counted and could
// be read in place of the new one.
ChildRun run_child(const std::string& scenario, const std::string& crash_dir,
                   const std::map<std::string, std::string>& extra_env = {},
                   const std::vector<std::string>& extra_args = {}) {
    test_support::ProgramOptions options;
    options.env_set = {{kCrashChildVariable, scenario}, {"PORT_CRASH_DIR", crash_dir}};
    // Applied after the two fixed variables, so a caller's value wins over them when the key is
    // the same.
    for (const auto& [key, value] : extra_env) options.env_set[key] = value;
    // A PORT_CRASH_TEST set in the shell that started the tests would otherwise reach the child
    // and could add a crash of its own to the scenario. It stays only when the caller asked for
    // it.
    if (!extra_env.count("PORT_CRASH_TEST")) options.env_unset.push_back("PORT_CRASH_TEST");
    options.timeout_seconds = 90;
    // The link names the running program's file whatever the working folder or argv[0] is, so the
    // child is the same build as its parent.
    std::vector<std::string> argv = {std::filesystem::read_symlink("/proc/self/exe").string()};
    argv.insert(argv.end(), extra_args.begin(), extra_args.end());

    ChildRun run;
    run.result = test_support::run_program(argv, options);
    // With an error code the iterator over a missing folder, or over a path below a regular file,
    // starts at its end instead of throwing. The test without a usable crash folder counts on
    // getting an empty list here.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(crash_dir, ec))
        if (entry.path().filename().string().rfind("crash-", 0) == 0) run.report_names.push_back(entry.path().filename());
    // A directory is listed in no set order. After sorting, the first name is still not surely the
    // oldest: within one second "-2.txt" comes before ".txt", because '-' sorts before '.'.
    std::sort(run.report_names.begin(), run.report_names.end());
    if (!run.report_names.empty()) run.report = test_support::read_text_file(crash_dir + "/" + run.report_names[0]);
    return run;
}

// Looks for each piece on its own from the start of the text, so the order of the pieces is not
// checked. Where neighbours matter, one piece has to span the line break between them. A missing
// piece does not stop the loop, so one run lists all that are missing.
void expect_contains(const std::string& text, const std::vector<std::string>& pieces) {
    for (const auto& piece : pieces) EXPECT_NE(text.find(piece), std::string::npos) << "missing: " << piece << "\nin:\n" << text;
}

// The secret is passed in both spellings, as an argument of its own after --net-code and joined to
// it by "=", because each has to be recognised separately when the command line is written.
TEST(CrashReport, ForcedFaultWritesTheReportToTheFolderAndToStandardError) {
    TempDir dir;
    ChildRun run = run_child("fault", dir.path(), {}, {"--net-code", "hunter2-join", "--net-code=other-secret"});
    EXPECT_EQ(run.result.exit_code, 3);
    ASSERT_EQ(run.report_names.size(), 1u);
    EXPECT_TRUE(test_support::Pattern(R"(crash-\d{8}-\d{6}\.txt)").full_match(run.report_names[0]))
        << run.report_names[0];

    const std::string& report = run.report;
    const std::string head =
        "Talvor! The Marrowgate Kingdom, PC port: crash report\n"
        "The game stopped because of a fault in this program.\n"
        "Progress since the last save is lost; the saved games on the memory card are kept as last saved.\n"
        "The report of the fault is saved as " + dir.path() + "/" + run.report_names[0] +
        ": to have the fault mended, send that file with a few words on what you were doing.\n"
        "Start the game again and load the last save to go on.\n"
        "\nVersion:      v0.1.0\nTime:         ";
    // rfind with position 0 can match only at the very start, so this asks whether the report
    // begins with head. The same idiom is used for the other beginnings tested here.
    EXPECT_EQ(report.rfind(head, 0), 0u) << report;
    expect_contains(report, {
        "What:         unhandled exception\n",
        "Exception:    SIGSEGV code SEGV_MAPERR (access violation) at 0x",
        "\n              writing address 0x0000000000000000\n",
        " (the main thread)\n",
        "Game frame:   7, scene 3   (-1: the frame loop had not started)\n",
        "Phase:        running the crash tests\n",
        "Settings:     display.aspect=16:9 graphics.fps=60\n",
        "Registers:    RIP=0x",
        "\nStack (module+offset, for use with the debug symbols of this build):\n  #00 0x",
        "Recent log (the last 2 lines of Platform's log and the port's own notes, oldest first; ordinary console output is not kept):\n",
        "] [INFO: platform::gx;first line of the test]\n",
        "] a note of the port\n\n",
        "Stack with symbols (from the debug information of each module):\n  #00 ",
        "--net-code (hidden) --net-code=(hidden)",
    });
    // Thread and process numbers differ from run to run, so these lines are matched by pattern and
    // not as fixed pieces.
    EXPECT_TRUE(test_support::Pattern(R"(\nThread:       \d+ \(the main thread\)\n)").search(report));
    EXPECT_TRUE(
        test_support::Pattern(R"(\nProcess:      /\S+/test_port_crash \(pid \d+\)\nCommand line: )").search(report));
    // Finding "(hidden)" does not prove that the secret is gone. These two searches cover the
    // whole report, so a copy in any other section fails as well.
    EXPECT_EQ(report.find("hunter2-join"), std::string::npos);
    EXPECT_EQ(report.find("other-secret"), std::string::npos);

    std::string saved = "Report saved as: " + dir.path() + "/" + run.report_names[0] + "\n";
    // Keeps the subtraction below from wrapping: with a report shorter than the line, substr would
    // be given a huge start and throw.
    ASSERT_GE(report.size(), saved.size());
    EXPECT_EQ(report.substr(report.size() - saved.size()), saved);
    // Standard error must equal the file byte for byte, which also means the child printed nothing
    // else there.
    EXPECT_EQ(run.result.err, report);
}

// A report is sent to others: every path under the home folder, the report's own and
// the command line's, is written from "~".
TEST(CrashReport, PathsUnderTheHomeFolderAreWrittenFromTilde) {
    TempDir dir;
    // The home folder lies inside the temporary one, which lets "home/alice" stand beside it: a
    // path that begins with the same letters but belongs to another folder, and so must be written
    // in full.
    const std::string home = dir.file("home/al"), crash_dir = home + "/talvor/crash";
    std::filesystem::create_directories(crash_dir);
    ChildRun run = run_child("fault", crash_dir, {{"HOME", home}},
                             {"--disc", home + "/games/talvor.iso", "--settings=" + home + "/t.ini",
                              dir.file("home/alice/other.iso")});
    ASSERT_EQ(run.report_names.size(), 1u);
    expect_contains(run.report, {
        "The report of the fault is saved as ~/talvor/crash/" + run.report_names[0] + ": ",
        " --disc ~/games/talvor.iso --settings=~/t.ini " + dir.file("home/alice/other.iso") + "\n",
        "Report saved as: ~/talvor/crash/" + run.report_names[0] + "\n",
    });
    // The slash at the end matters: ".../home/al" alone would also be found in
    // ".../home/alice/other.iso", which rightly stays in the report.
    EXPECT_EQ(run.report.find(home + "/"), std::string::npos) << run.report;

    // An exception's own text may name a file of the player's too.
    // A folder of its own: the report of the run above would otherwise be read first.
    const std::string thrown_dir = home + "/talvor/crash-thrown";
    std::filesystem::create_directories(thrown_dir);
    ChildRun thrown = run_child("throw-path", thrown_dir, {{"HOME", home}});
    expect_contains(thrown.report, {"\n              what(): cannot read ~/games/talvor.iso\n"});
    EXPECT_EQ(thrown.report.find(home + "/"), std::string::npos) << thrown.report;
}

TEST(CrashReport, StackWalkNamesTheFaultingFunctionAndItsSourceFile) {
    TempDir dir;
    ChildRun run = run_child("fault", dir.path());
    ASSERT_EQ(run.report_names.size(), 1u);
    test_support::Match frame;
    // Takes the first two lines under the symbol heading: frame[1] is the text of #00, the
    // function that faulted, and frame[2] that of #01, its caller.
    ASSERT_TRUE(test_support::Pattern(R"(Stack with symbols[^\n]*\n  #00 ([^\n]*)\n  #01 ([^\n]*)\n)")
                    .search(run.report, frame))
        << run.report;
    EXPECT_NE(frame[1].find("crash_child_write_null()+0x"), std::string::npos) << frame[1];
    EXPECT_NE(frame[1].find("tests/port/crash/crash_child.cpp:"), std::string::npos) << frame[1];
    EXPECT_NE(frame[2].find("run_scenario("), std::string::npos) << frame[2];
    // The plain list is checked apart from the one with symbols: it gives a 16-digit address and
    // module+offset, which can be resolved later without any symbols on the player's machine.
    EXPECT_TRUE(test_support::Pattern(R"(\n  #00 0x[0-9A-F]{16}  test_port_crash\+0x[0-9A-F]+\n)").search(run.report));

    // A program built under the home folder names its sources from "~" too.
    const std::string source = __FILE__, below = "tests/port/crash/crash_report_test.cpp";
    ASSERT_EQ(source.substr(source.size() - below.size()), below);
    // Cuts the known tail and the slash before it from this file's path:
    // "/src/talvor/tests/port/crash/crash_report_test.cpp" gives "/src/talvor". With that as HOME,
    // the child's source paths must start at "~/tests". The check needs __FILE__ to be a full
    // path, as a relative HOME shortens nothing.
    const std::string root = source.substr(0, source.size() - below.size() - 1);
    TempDir at_home_dir;  // of its own: the report of the run above would otherwise be read first
    ChildRun at_home = run_child("fault", at_home_dir.path(), {{"HOME", root}});
    EXPECT_NE(at_home.report.find("  (~/tests/port/crash/crash_child.cpp:"), std::string::npos) << at_home.report;
}

// A function that really writes past its locals ends in the stack-cookie report, and
// the first frame below the check names it: the program is built with the stack protector.
TEST(CrashReport, ASmashedStackEndsInTheStackCookieReport) {
    TempDir dir;
    ChildRun run = run_child("smash", dir.path());
    EXPECT_EQ(run.result.exit_code, 3);
    ASSERT_EQ(run.report_names.size(), 1u) << run.result.err;
    expect_contains(run.report, {"What:         STACK COOKIE CHECK FAILED: a function wrote past one of its locals; "
                                 "the culprit is the first frame below that is not __stack_chk_fail\n"});
    // The search for frames starts at this heading because the "What:" line above it already
    // contains "__stack_chk_fail". Searched from the top, the order test below would hold even if
    // the walk had lost that frame.
    const size_t symbols = run.report.find("Stack with symbols");
    ASSERT_NE(symbols, std::string::npos) << run.report;
    const size_t culprit = run.report.find("crash_child_overflow(", symbols);
    EXPECT_NE(culprit, std::string::npos) << run.report;
    EXPECT_LT(run.report.find("__stack_chk_fail", symbols), culprit) << run.report;
}

// Every compile of the program's own code carries the stack protector (the crash
// test's own half above is built the same way).
TEST(CrashReport, TheProgramsOwnCodeIsBuiltWithTheStackProtector) {
    // Reads the compile commands that CMake exports into the build folder, taken to be the folder
    // that holds the program itself.
    const std::string build = std::filesystem::path(TALVOR_QZ_PATH).parent_path().string();
    const std::string commands = test_support::read_text_file(build + "/compile_commands.json");
    ASSERT_FALSE(commands.empty());
    // Captures one JSON string. A backslash is taken together with the character after it, so an
    // escaped quote inside a command does not end the match early.
    const test_support::Pattern command(R"re("command": "((?:[^"\\]|\\.)*)")re");
    // Picks the program's own targets by the object file's path, since CMake puts objects under
    // "<target>.dir". Commands of other targets, such as libraries and tests, are passed over. A
    // new target of the program has to be added to this list to be checked.
    const test_support::Pattern program_object(
        R"( -o \S*CMakeFiles/talvor_(qz|port|game|gamedata|platform|hash|disc_image)\.dir/)");
    size_t program_files = 0;
    for (const test_support::Match& found : command.find_all(commands)) {
        const std::string line = found[1];
        if (!program_object.search(line)) continue;
        ++program_files;
        EXPECT_NE(line.find(" -fstack-protector-strong "), std::string::npos) << line;
    }
    // Without a minimum the test would pass with nothing checked, for instance after the targets
    // were renamed and the pattern matched no command.
    EXPECT_GT(program_files, 10u);
}

// The report has to be complete even when none of the state it prints has been set: frame and
// scene are -1, the settings have a placeholder and the log has 0 lines.
TEST(CrashReport, BeforeTheFrameLoopTheReportSaysSo) {
    TempDir dir;
    ChildRun run = run_child("before-frames", dir.path());
    EXPECT_EQ(run.result.exit_code, 3);
    expect_contains(run.report, {"Game frame:   -1, scene -1   (-1: the frame loop had not started)\n",
                                 "Settings:     (not recorded yet)\n", "Recent log (the last 0 lines"});
}

TEST(CrashReport, EveryFatalEndTakesTheOnePath) {
    struct Case {
        const char* scenario;
        std::vector<std::string> report_has;
        // What the child prints before the report begins. Standard error must be exactly this text
        // followed by the report, so a line lost, doubled or cut short fails the case.
        std::string stderr_before_report;
    };
    // "fatal-log" expects its line twice, on standard error and in the report's recent log. In
    // "panic-long" the mark "|end" after 700 letters shows that the tail of a long message is not
    // lost.
    const Case cases[] = {
        {"stack", {"What:         unhandled exception\n", "(stack overflow) at 0x", "] a note of the port\n"}, ""},
        {"abort",
         {"What:         abort() was called (the log above usually says why: a FATAL line of Platform, an assertion, "
          "std::terminate)\n",
          "Registers:    RIP="},
         ""},
        {"throw",
         {"What:         unhandled exception\n",
          "Exception:    C++ exception std::runtime_error (C++ exception that nothing caught) at 0x",
          "\n              what(): the dice rolled off the table\n"},
         ""},
        {"fatal-log",
         {"What:         abort() was called", "] [FATAL: platform::window;Error initializing window]\n"},
         "[FATAL: platform::window;Error initializing window]\n"},
        {"panic", {"What:         abort() was called"}, "PANIC in \"sysbase/list.c\" on line 42.\nassertion \"node != 0\" failed\n"},
        // A long panic message reaches standard error whole.
        {"panic-long", {"What:         abort() was called"},
         "PANIC in \"sysbase/list.c\" on line 43.\n" + std::string(700, 'p') + "|end\n"},
        {"cookie",
         {"What:         STACK COOKIE CHECK FAILED: a function wrote past one of its locals; the culprit is the first "
          "frame below that is not __stack_chk_fail\n",
          "Registers:    RIP="},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        TempDir dir;
        ChildRun run = run_child(c.scenario, dir.path());
        EXPECT_EQ(run.result.exit_code, 3);
        ASSERT_EQ(run.report_names.size(), 1u);
        expect_contains(run.report, c.report_has);
        EXPECT_NE(run.report.find("\nReport saved as: "), std::string::npos);
        EXPECT_EQ(run.result.err, c.stderr_before_report + run.report);
        // A plain abort has no "Exception:" line, while the exception that nothing caught, in the
        // "throw" case, is reported with its type and its what() text.
        if (std::string(c.scenario) == "abort") {
            EXPECT_EQ(run.report.find("Exception:"), std::string::npos);
        }
    }
}

TEST(CrashReport, CrashTestSwitchCrashesAtTheChosenFrame) {
    struct Case {
        const char* value;
        int exit_code;
        std::vector<std::string> report_has;  // empty: no report at all
    };
    // The value is a kind with an optional "@<frame>"; "av" alone crashes at frame 120, "av@5" at
    // frame 5. The last five must be refused whole: an unknown kind, a frame that is no number, an
    // empty frame, a word that merely begins with a kind, and a number with a letter after it. For
    // "null" the walk has to get past address 0, which lies in no module, and still name the
    // caller as #01.
    const Case cases[] = {
        {"av", 3, {"Game frame:   120, scene 2", "PORT_CRASH_TEST=av: crashing on purpose at game frame 120\n",
                   "(access violation)", "writing address 0x0000000000000000"}},
        {"av@5", 3, {"Game frame:   5, scene 2", "PORT_CRASH_TEST=av@5: crashing on purpose at game frame 5\n"}},
        {"thread", 3, {"(access violation)", "(not the main thread: a worker, Platform's render thread or a host thread)\n"}},
        {"abort", 3, {"What:         abort() was called"}},
        {"stack", 3, {"(stack overflow)"}},
        {"crt", 3, {"What:         abort() was called"}},
        {"null", 3, {"executing address 0x0000000000000000", "\n  #00 0x0000000000000000  (no module)\n", "\n  #01 (anonymous namespace)::run_scenario("}},
        {"div", 3, {"Exception:    SIGFPE code FPE_INTDIV (integer divide by zero) at 0x"}},
        {"sideways", 0, {}},
        {"av@abc", 0, {}},
        {"av@", 0, {}},
        {"avocado", 0, {}},
        {"div@5x", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        TempDir dir;
        ChildRun run = run_child("frames", dir.path(), {{"PORT_CRASH_TEST", c.value}});
        EXPECT_EQ(run.result.exit_code, c.exit_code);
        // A refused value must leave the run as it was: exit code 0, no report, one line that
        // explains the value, and the child's normal output to its end.
        if (c.report_has.empty()) {
            EXPECT_TRUE(run.report_names.empty());
            EXPECT_EQ(run.result.err, std::string("PORT_CRASH_TEST=") + c.value +
                                          ": not a kind of crash and a frame (av, null, thread, abort, stack, crt, "
                                          "div; optionally @<frame>, such as av@60): no crash is made\n");
            EXPECT_EQ(run.result.out, "the run went on\n");
            continue;
        }
        ASSERT_EQ(run.report_names.size(), 1u);
        expect_contains(run.report, c.report_has);
    }
}

TEST(CrashReport, FolderBelowARegularFileLeavesTheReportOnStandardErrorOnly) {
    TempDir dir;
    // A regular file in the place of the parent folder makes creating the crash folder fail for
    // every user, root included, which removed write permission would not do.
    test_support::write_text_file(dir.file("plain-file"), "not a folder\n");
    ChildRun run = run_child("fault", dir.file("plain-file") + "/crash");
    EXPECT_EQ(run.result.exit_code, 3);
    EXPECT_EQ(run.result.signal, 0);
    EXPECT_EQ(run.result.err.rfind("Talvor! The Marrowgate Kingdom, PC port: crash report\n", 0), 0u);
    expect_contains(run.result.err, {"Stack with symbols", "] a note of the port\n",
                                     "\nNo crash folder could be written, so no report was saved; it would have "
                                     "begun: unhandled exception (access violation). To have the fault mended, send "
                                     "these words with a few words on what you were doing.\n"});
    const std::string ending = "\n(no crash folder could be written; this report went to stderr only)\n";
    ASSERT_GE(run.result.err.size(), ending.size());
    EXPECT_EQ(run.result.err.substr(run.result.err.size() - ending.size()), ending);
    // Starts one character after the first hit, so it finds only a second title. The closing words
    // speak of a "crash folder", not a "crash report", and do not count.
    EXPECT_EQ(run.result.err.find("crash report", run.result.err.find("crash report") + 1), std::string::npos)
        << "a second report followed the first";
}

TEST(CrashReport, WatchdogEndsAReportThatHangs) {
    TempDir dir;
    ChildRun run = run_child("hang", dir.path());
    EXPECT_EQ(run.result.exit_code, 3);
    // The child has to end by itself with the usual code 3. Had run_program's limit of 90 seconds
    // ended it, the watchdog would not have worked.
    EXPECT_FALSE(run.result.timed_out);
    ASSERT_EQ(run.report_names.size(), 1u);
    // Everything up to the recent log was on disk before the writer hung.
    EXPECT_NE(run.report.find("] a note of the port\n\n"), std::string::npos) << run.report;
    EXPECT_EQ(run.report.find("Stack with symbols"), std::string::npos);
    EXPECT_EQ(run.report.find("Report saved as:"), std::string::npos);
}

TEST(CrashReport, AFaultWhileWritingTheReportEndsTheProcessAtOnce) {
    TempDir dir;
    ChildRun run = run_child("fault-in-report", dir.path());
    EXPECT_EQ(run.result.exit_code, 3);
    EXPECT_EQ(run.result.signal, 0);
    ASSERT_EQ(run.report_names.size(), 1u);
    EXPECT_NE(run.report.find("] a note of the port\n\n"), std::string::npos) << run.report;
    // The report breaks off after the recent log, where the second fault came, and the process
    // still ends with code 3 and by no signal. The file and standard error must stop at the same
    // byte.
    EXPECT_EQ(run.report.find("Stack with symbols"), std::string::npos);
    EXPECT_EQ(run.result.err, run.report);
}

TEST(CrashReport, FirstFatalCallerWinsWhileAnotherThreadFaults) {
    TempDir dir;
    ChildRun run = run_child("second-fault", dir.path());
    EXPECT_EQ(run.result.exit_code, 3);
    ASSERT_EQ(run.report_names.size(), 1u);
    // The closing "Report saved as" line shows that the other thread's fault neither cut the first
    // report short nor started one of its own.
    expect_contains(run.report, {" (the main thread)\n", "writing address 0x0000000000000000", "Report saved as: "});
    EXPECT_EQ(run.result.err, run.report);
}

TEST(CrashReport, SelfTestReportGoesOnAndTakesTheNextFreeName) {
    TempDir dir;
    ChildRun run = run_child("self-test", dir.path());
    ASSERT_EQ(run.result.exit_code, 0) << run.result.err;
    EXPECT_EQ(run.result.err, "");  // the self test turns the standard-error copy off
    test_support::Match path;
    // The path is the last line the child prints, and it is taken without blanks, so the temporary
    // folder's name must contain none.
    ASSERT_TRUE(test_support::Pattern(R"(\n(\S+)\n$)").search(run.result.out, path)) << run.result.out;
    std::string report_path = path[1];
    // The "-2" is the name taken when the plain one for that second is already in use. The report
    // lies in "reports" below the run's folder, which run_child does not list, so it is read here
    // by the printed path.
    EXPECT_TRUE(test_support::Pattern(dir.path() + R"(/reports/crash-\d{8}-\d{6}-2\.txt)").full_match(report_path))
        << report_path;

    std::string report = test_support::read_text_file(report_path);
    expect_contains(report, {
        "What:         self test report (nothing crashed)\n",
        "Exception:    SIGSEGV code SEGV_MAPERR (access violation) at 0x",
        "\n              writing address 0x0000000000000010\n",
        " (the main thread)\n",
        "Game frame:   7, scene 3",
        "Phase:        running the crash tests\n",
        "display.aspect=16:9 graphics.fps=60",
        "  #00 0x",
        "test_port_crash+0x",
        "Stack with symbols",
        "] [INFO: platform::gx;first line of the test]\n  [",
    });
    // 18 is the length of "Report saved as: ", 17 characters, plus the line break at the end.
    ASSERT_GE(report.size(), report_path.size() + 18);
    EXPECT_EQ(report.substr(report.size() - report_path.size() - 18), "Report saved as: " + report_path + "\n");
}

}  // namespace
