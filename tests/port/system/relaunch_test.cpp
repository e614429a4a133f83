#include <gtest/gtest.h>

#include <sys/wait.h>

#include <string>
#include <vector>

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

TEST(Relaunch, NothingRequestedDoesNothing) {
    relaunch_request(kRelaunchNone);
    EXPECT_EQ(relaunch_run(), 0);
}

}  // namespace
