#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "port/src/app/startup.h"
#include "port/src/system/os_services.h"
#include "port/src/system/relaunch.h"
#include "tests/support/run_program.h"

using test_support::read_text_file;
using test_support::TempDir;

namespace {

using Args = std::vector<std::string>;

TEST(Relaunch, RebuildsTheArgumentsForTheNewRole) {
    struct Case {
        Args old_args;
        int kind;
        Args expected;  // after the executable
    };
    const Case cases[] = {
        {{"qz", "--replay", "r.qzreplay", "--replay-quit", "--mute"}, kRelaunchReplay,
         {"--mute", "--replay", "/replays/next one.qzreplay"}},
        {{"qz", "--versus-lobby", "--vs-auto", "a.txt", "--frames", "100"}, kRelaunchGame, {"--frames", "100"}},
        {{"qz", "--replay-shots", "shots", "--disc", "d.iso"}, kRelaunchLobby, {"--disc", "d.iso", "--versus-lobby"}},
        {{"qz", "--set", "a=\"b c\\\"", ""}, kRelaunchGame, {"--set", "a=\"b c\\\"", ""}},  // passed as they are
        {{"qz", "--replay"}, kRelaunchGame, {}},
    };
    for (const auto& c : cases) {
        RelaunchCommand command = relaunch_build_command("/opt/qz/talvor_qz", c.old_args, c.kind,
                                                         "/replays/next one.qzreplay");
        Args expected = {"/opt/qz/talvor_qz"};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(command.argv, expected);
        EXPECT_TRUE(command.extra_env.empty());
    }
}

TEST(Relaunch, JoinCodeMovesFromTheArgumentsIntoTheEnvironment) {
    RelaunchCommand command = relaunch_build_command(
        "/qz", {"qz", "--net-join", "10.0.0.2:7777", "--net-code", "SECRET-42", "--versus-lobby"}, kRelaunchLobby, "");
    EXPECT_EQ(command.argv, (Args{"/qz", "--net-join", "10.0.0.2:7777", "--versus-lobby"}));
    EXPECT_EQ(command.extra_env, (Args{"PORT_NET_CODE=SECRET-42"}));
    for (const auto& arg : command.argv) EXPECT_EQ(arg.find("SECRET"), std::string::npos);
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

TEST(Relaunch, ExitCodeAfterTheShutdown) {
    struct Case {
        int run_result, relaunch_result, exit_code;
    } const cases[] = {
        {0, 0, 0}, {0, -1, 1},  // a failed relaunch after a normal run is a failure
        {2, 0, 2}, {3, -1, 3},  // the run's own result wins
    };
    for (const Case& c : cases)
        EXPECT_EQ(port_exit_code(c.run_result, c.relaunch_result), c.exit_code)
            << c.run_result << " " << c.relaunch_result;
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
        std::_Exit(port_exit_code(0, relaunch_run()));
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
    EXPECT_EQ(got, (Args{exe, "--gtest_filter=Relaunch.NothingRequestedDoesNothing", "--mute", "--replay", "/replays/next one.qzreplay"}));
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
