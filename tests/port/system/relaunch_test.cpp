#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "port/src/app/command_line.h"
#include "port/src/app/startup.h"
#include "port/src/system/command_options.h"
#include "port/src/system/exit_codes.h"
#include "port/src/system/os_services.h"
#include "port/src/system/relaunch.h"
#include "tests/support/run_program.h"

using test_support::read_text_file;
using test_support::TempDir;

namespace {

using Args = std::vector<std::string>;

Args with_executable(const Args& args) {
    Args out = {"/opt/qz/talvor_qz"};
    out.insert(out.end(), args.begin(), args.end());
    return out;
}

// Each relaunch the program makes (Start online versus from the menu: the lobby;
// Watch and Watch again: a replay; Back to the game from a replay or from a round of
// an online session: the game), from a copy started in each mode: the next copy keeps
// the choices of the whole run, in their order, and gets only its own mode.
TEST(Relaunch, ANewCopyKeepsTheRunsChoicesAndTakesOnlyItsOwnMode) {
    const Args before = {"--disc", "/discs/my qz.iso", "--data-dir", "/data", "--settings", "/data/qz.ini",
                         "--set", "display.vsync=false", "--window", "800x600", "--fullscreen", "--mute"};
    const Args after = {"--mods-dir", "m", "--card-dir", "c", "--cache-dir", "k", "--no-mods", "--window-pos", "5,5",
                        "--aspect", "wide", "--no-mouse", "--minimized", "--developer", "--frames", "300",
                        "--log-every", "0", "--net-test-desync", "40"};
    const struct {
        const char* what;
        Args mode;
    } starts[] = {
        {"a local series", {"--versus", "series.txt"}},
        {"an online session file", {"--versus-online", "series.txt"}},
        {"the lobby", {"--versus-lobby"}},
        {"the scripted online player", {"--versus-lobby", "--vs-auto", "auto.txt", "--vs-auto-again", "1"}},
        {"the harness's host",
         {"--net-host", "7777", "--net-code", "SECRET-42", "--net-name", "Ann", "--net-bind", "0.0.0.0", "--net-delay",
          "2", "--net-timeout", "500", "--net-stall-timeout", "900", "--net-sim", "lat=5,jitter=1,loss=0", "--net-log",
          "n.log", "--net-report", "r.txt"}},
        {"the harness's guest", {"--net-join", "10.0.0.2:7777", "--net-code", "SECRET-42"}},
        {"a replay", {"--replay", "old.qzreplay", "--replay-quit", "--replay-shots", "shots"}},
        {"a battle", {"--start-battle", "3"}},
        {"a mission", {"--start-mission", "a05"}},
        {"the debug menu", {"--debug-menu"}},
        {"the self tests", {"--selftest", "--selftest-versus"}},
        {"test drivers",
         {"--menu-script", "20:versus=start", "--input-script", "10:A", "--settings-script", "5:a=b", "--shot", "10,20",
          "--shot-dir", "shots", "--autoplay", "--audio-wav", "a.wav", "--scripted-clamp", "sdk"}},
    };
    const struct {
        const char* relaunch;
        int kind;
        Args own;
    } relaunches[] = {
        {"Start online versus", kRelaunchLobby, {"--versus-lobby"}},
        {"Watch", kRelaunchReplay, {"--replay", "/replays/next one.qzreplay"}},
        {"Back to the game", kRelaunchGame, {}},
    };
    Args kept = before;
    kept.insert(kept.end(), after.begin(), after.end());
    for (const auto& start : starts) {
        Args old_args = {"qz"};
        old_args.insert(old_args.end(), before.begin(), before.end());
        old_args.insert(old_args.end(), start.mode.begin(), start.mode.end());
        old_args.insert(old_args.end(), after.begin(), after.end());
        for (const auto& relaunch : relaunches) {
            SCOPED_TRACE(std::string(relaunch.relaunch) + " after " + start.what);
            Args expected = kept;
            expected.insert(expected.end(), relaunch.own.begin(), relaunch.own.end());
            const RelaunchCommand command =
                relaunch_build_command("/opt/qz/talvor_qz", old_args, relaunch.kind, "/replays/next one.qzreplay");
            EXPECT_EQ(command.argv, with_executable(expected));
            // The environment's ways to the same starts, which the new copy would inherit.
            EXPECT_EQ(command.env_taken, (Args{"PORT_START_MISSION", "PORT_START_BATTLE", "PORT_AUDIO_WAV"}));
        }
    }
}

TEST(Relaunch, ValuesGoWithTheirOptions) {
    const struct {
        Args old_args;
        int kind;
        Args expected;  // after the executable
    } cases[] = {
        // The two of the relaunch's own description.
        {{"qz", "--replay", "r.qzreplay", "--replay-quit", "--mute"}, kRelaunchReplay,
         {"--mute", "--replay", "/replays/next one.qzreplay"}},
        {{"qz", "--versus-lobby", "--vs-auto", "a.txt", "--frames", "100"}, kRelaunchGame, {"--frames", "100"}},
        // A value that looks like an option is a value: kept with a kept option, dropped with a dropped one.
        {{"qz", "--disc", "--versus", "--versus", "--mute", "--set", "a=\"b c\\\""}, kRelaunchGame,
         {"--disc", "--versus", "--set", "a=\"b c\\\""}},
        {{"qz", "--set", "", "--disc", "C:\\my games\\"}, kRelaunchGame, {"--set", "", "--disc", "C:\\my games\\"}},
        // A value option given last, and what the program does not know, it ignores.
        {{"qz", "--replay"}, kRelaunchGame, {}},
        {{"qz", "--mute", "--disc"}, kRelaunchGame, {"--mute"}},
        {{"qz", "stray", "--no-such-option", "--mute"}, kRelaunchLobby, {"--mute", "--versus-lobby"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(relaunch_build_command("/opt/qz/talvor_qz", c.old_args, c.kind, "/replays/next one.qzreplay").argv,
                  with_executable(c.expected));
}

// A copy started again on another disc image plays it in place of the run's --disc,
// whether the run had one or took its image elsewhere, and keeps the run's other choices.
TEST(Relaunch, AnotherDiscTakesThePlaceOfTheRunsDisc) {
    const struct {
        Args old_args;
        Args expected;
    } cases[] = {
        {{"qz", "--disc", "/old.iso", "--mute", "--input-script", "10:A"}, {"--mute", "--disc", "/new image.iso"}},
        {{"qz", "--mute", "--disc", "/a.iso", "--disc", "/b.iso"}, {"--mute", "--disc", "/new image.iso"}},
        {{"qz", "--frames", "50"}, {"--frames", "50", "--disc", "/new image.iso"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(relaunch_build_command("/opt/qz/talvor_qz", c.old_args, kRelaunchGame, "", {}, "/new image.iso").argv,
                  with_executable(c.expected));
}

// A copy started again goes on with what is left of the run's length, so that all
// copies together end where the first was told to; a limit used up leaves the least
// one (0 would be none), and a value that sets no limit stays.
TEST(Relaunch, TheNextCopyIsGivenWhatIsLeftOfTheRunsLength) {
    const struct {
        Args old_args;
        RelaunchRunUsed used;
        Args expected;  // after the executable
    } cases[] = {
        {{"qz", "--frames", "5000", "--seconds", "30", "--mute"},
         {1200, 12.25},
         {"--frames", "3800", "--seconds", "17.750", "--mute"}},
        {{"qz", "--frames", "5000", "--seconds", "30"}, {}, {"--frames", "5000", "--seconds", "30"}},
        {{"qz", "--frames", "100", "--seconds", "2.5"}, {100, 3.0}, {"--frames", "1", "--seconds", "0.001"}},
        {{"qz", "--frames", "0", "--seconds", "-1"}, {700, 9.0}, {"--frames", "0", "--seconds", "-1"}},
        {{"qz", "--frames", "many", "--seconds", "2x"}, {700, 9.0}, {"--frames", "many", "--seconds", "2x"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(relaunch_build_command("/opt/qz/talvor_qz", c.old_args, kRelaunchLobby, "", c.used).argv,
                  with_executable([&] {
                      Args a = c.expected;
                      a.push_back("--versus-lobby");
                      return a;
                  }()));
}

// Every option the usage text names is in the option table with the same shape
// (a value or none), and the table names no option the usage text does not: a new
// option cannot reach the program without saying what a relaunch does with it.
TEST(Relaunch, EveryOptionOfTheUsageTextIsClassified) {
    const std::string usage = port_usage_text();
    const std::string options_part = usage.substr(0, usage.find("Environment switches"));
    ASSERT_NE(options_part.size(), usage.size());
    // --framegen-offline's own options, which its text names.
    const std::set<std::string> not_program_options = {"--ticks", "--no-inst"};
    std::set<std::string> named;
    for (size_t at = options_part.find("--"); at != std::string::npos; at = options_part.find("--", at + 2)) {
        size_t end = at + 2;
        while (end < options_part.size() && (std::isalnum(static_cast<unsigned char>(options_part[end])) ||
                                             options_part[end] == '-'))
            ++end;
        const std::string name = options_part.substr(at, end - at);
        const std::string rest = options_part.substr(end, 2);
        if (not_program_options.count(name)) continue;
        named.insert(name);
        const CommandOption* option = command_option_find(name);
        ASSERT_NE(option, nullptr) << name << " is not in the option table";
        // "--name <value>" or "--name WxH" in the usage is an option with a value;
        // "--name," "--name  text" or the line's end, one without.
        const bool value_shape = rest.size() == 2 && rest[0] == ' ' && rest[1] != ' ' && rest[1] != '-';
        const bool bare_shape = rest.empty() || rest[0] == ',' || rest[0] == '\n' || rest == "  ";
        if (value_shape) {
            EXPECT_TRUE(option->takes_value) << name;
        }
        if (bare_shape) {
            EXPECT_FALSE(option->takes_value) << name;
        }
        at = end - 2;
    }
    named.insert("-h");  // the short help word, "--help, -h"
    for (const CommandOption& option : command_options())
        EXPECT_TRUE(named.count(option.name)) << option.name << " is in the table but not in the usage text";
}

TEST(Relaunch, SpawnPassesArgumentsAndEnvironmentUnchanged) {
    TempDir dir;
    std::string out = dir.file("out.txt");
    int error = 0;
    long pid = os_spawn("/bin/sh",
                        {"sh", "-c", "printf '%s|%s|%s' \"$PORT_NET_CODE\" \"$1\" \"$2\" > \"$3\"", "sh", "a b\"c",
                         "$HOME;x", out},
                        {"PORT_NET_CODE=code 1"}, &error);
    ASSERT_GT(pid, 0) << error;
    int status = 0;
    waitpid(static_cast<pid_t>(pid), &status, 0);
    EXPECT_EQ(read_text_file(out), "code 1|a b\"c|$HOME;x");

    EXPECT_EQ(os_spawn("/no/such/program", {"x"}, {}, &error), -1);
    EXPECT_NE(error, 0);
}

// A bare name in the changes takes that variable out of what the child inherits; the
// others stay as they are.
TEST(Relaunch, SpawnTakesAwayTheVariablesItIsToldTo) {
    TempDir dir;
    const std::string out = dir.file("out.txt");
    setenv("RELAUNCH_TEST_TAKEN", "from the parent", 1);
    setenv("RELAUNCH_TEST_KEPT", "kept", 1);
    int error = 0;
    const std::string script = "printf '%s|%s|%s' \"${RELAUNCH_TEST_TAKEN-unset}\" \"$RELAUNCH_TEST_KEPT\" "
                               "\"${RELAUNCH_TEST_NEVER-unset}\" > \"$1\"";
    const long pid = os_spawn("/bin/sh", {"sh", "-c", script, "sh", out}, {"RELAUNCH_TEST_TAKEN", "RELAUNCH_TEST_NEVER"},
                              &error);
    unsetenv("RELAUNCH_TEST_TAKEN");
    unsetenv("RELAUNCH_TEST_KEPT");
    ASSERT_GT(pid, 0) << error;
    int status = 0;
    waitpid(static_cast<pid_t>(pid), &status, 0);
    EXPECT_EQ(read_text_file(out), "unset|kept|unset");
}

TEST(Relaunch, ExitCodeAfterTheShutdown) {
    // relaunch_run answers 0 both when none was asked for and when the new copy started.
    constexpr int kNoneOrStarted = 0, kFailed = -1;
    struct Case {
        const char* what;
        int run_result, relaunch_result;
        bool device_lost;
        int exit_code;
    } const cases[] = {
        {"a normal run", 0, kNoneOrStarted, false, kExitOk},
        {"a failed relaunch after a normal run", 0, kFailed, false, kExitStartFailed},
        {"the run's own result over a started relaunch", kExitBadCommandLine, kNoneOrStarted, false,
         kExitBadCommandLine},
        {"the run's own result over a failed relaunch", kExitVersusRefused, kFailed, false, kExitVersusRefused},
        {"a device lost in a plain run", 0, kNoneOrStarted, true, kExitDeviceLost},
        {"a device lost after a relaunch was asked for, which failed", 0, kFailed, true, kExitDeviceLost},
        {"a refused online session before the loss", kExitVersusRefused, kNoneOrStarted, true, kExitVersusRefused},
        {"an out-of-step session before the loss", kExitOutOfStep, kNoneOrStarted, true, kExitOutOfStep},
        {"a broken-off session before the loss, its lobby relaunch failed", kExitSessionFailed, kFailed, true,
         kExitSessionFailed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(port_exit_code(c.run_result, c.relaunch_result, c.device_lost), c.exit_code) << c.what;
}

std::string own_executable() {
    std::string path;
    EXPECT_TRUE(os_executable_path(path));
    return path;
}

// The relaunched process is this test program again. Started with RELAUNCH_ROLE set,
// it plays its part before its tests run: the parent requests a replay's playback
// and ends with the exit code main would give; the child writes the arguments it
// was started with.
class RelaunchRole : public ::testing::Environment {
public:
    void SetUp() override {
        const char* role = std::getenv("RELAUNCH_ROLE");
        const char* out = std::getenv("RELAUNCH_OUT");
        if (!role || !out) return;
        if (std::string(role) == "child") {
            std::ifstream in("/proc/self/cmdline", std::ios::binary);
            std::string args((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::string tmp = std::string(out) + ".part";
            test_support::write_text_file(tmp, args);
            std::rename(tmp.c_str(), out);
            std::_Exit(0);
        }
        setenv("RELAUNCH_ROLE", "child", 1);
        relaunch_request(kRelaunchReplay);
        relaunch_set_replay_path("/replays/next one.qzreplay");
        std::fflush(stdout);
        std::_Exit(port_exit_code(0, relaunch_run(), false));
    }
};
const ::testing::Environment* const kRelaunchRole = ::testing::AddGlobalTestEnvironment(new RelaunchRole);

TEST(Relaunch, ARequestedRelaunchStartsTheNextProcessWithItsArguments) {
    TempDir dir;
    const std::string out = dir.file("child_args.txt");
    const std::string exe = own_executable();
    test_support::ProgramOptions options;
    options.env_set = {{"RELAUNCH_ROLE", "parent"}, {"RELAUNCH_OUT", out}};
    test_support::ProgramResult parent = test_support::run_program(
        {exe, "--gtest_filter=Relaunch.NothingRequestedDoesNothing", "--mute", "--replay", "old.qzreplay", "--replay-quit"},
        options);
    EXPECT_EQ(parent.exit_code, 0) << parent.err;
    EXPECT_NE(parent.out.find("[relaunch] started a replay's playback (process "), std::string::npos) << parent.out;

    std::string args;
    for (int i = 0; i < 200 && args.empty(); ++i) {
        std::ifstream in(out, std::ios::binary);
        args.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (args.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::vector<std::string> got;
    for (size_t start = 0; start < args.size();) {
        size_t end = args.find('\0', start);
        if (end == std::string::npos) end = args.size();
        got.push_back(args.substr(start, end - start));
        start = end + 1;
    }
    // The test filter is no option of the program's, so the next copy does not get it.
    EXPECT_EQ(got, (Args{exe, "--mute", "--replay", "/replays/next one.qzreplay"}));
}

// The quoting that the usual command-line splitter undoes exactly.
TEST(Relaunch, QuotedArgumentsReadBackExactly) {
    const struct {
        const char* arg;
        const char* quoted;
    } cases[] = {
        {"plain", R"("plain")"},
        {R"(C:\my games\)", R"("C:\my games\\")"},   // a blank and a closing backslash
        {R"(say "hi")", R"("say \"hi\"")"},
        {R"(a\"b)", R"("a\\\"b")"},                   // one backslash before a quote: three
        {R"(a\\b)", R"("a\\b")"},                      // backslashes before another character stay
        {"", R"("")"},
    };
    for (const auto& c : cases) {
        std::string line;
        relaunch_quote_arg(line, c.arg);
        EXPECT_EQ(line, c.quoted) << c.arg;
    }
    std::string line = R"("first")";
    relaunch_quote_arg(line, "second");
    EXPECT_EQ(line, R"("first" "second")");

    // A long argument is cut so that its closing quote fits; a full line takes nothing.
    line.clear();
    relaunch_quote_arg(line, std::string(40000, 'x'));
    EXPECT_EQ(line.size(), kRelaunchLineChars - 3);
    EXPECT_EQ(line.back(), '"');
    // Cut before a run of backslashes that does not fit whole: a part of it could leave
    // an odd count that escapes the closing quote.
    line.assign(kRelaunchLineChars - 11, 'y');
    relaunch_quote_arg(line, R"(ab\\\)");  // three backslashes at the end
    EXPECT_EQ(line.substr(line.size() - 6), R"(y "ab")");
    EXPECT_EQ(line.size(), kRelaunchLineChars - 6);
    std::string full(kRelaunchLineChars - 2, 'y');
    relaunch_quote_arg(full, "more");
    EXPECT_EQ(full.size(), kRelaunchLineChars - 2);
}

TEST(Relaunch, NothingRequestedDoesNothing) {
    relaunch_request(kRelaunchNone);
    EXPECT_EQ(relaunch_run(), 0);
}

}  // namespace
