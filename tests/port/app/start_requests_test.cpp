// The start requests and the versus set-up: what each refusal and forbidden
// combination prints, and that every one of them ends the start with code 2.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port/core/src/game/data/game_tables.h"
#include "port/src/app/start_requests.h"
#include "port/src/versus/versus_driver.h"
#include "port/src/online/vso_options.h"
#include "port/src/replay/replay_options.h"
#include "port/src/session/net_options.h"
#include "tests/support/run_program.h"

namespace {

// Hands the options to the versus parsers as the option loop does.
void parse_versus_options(std::vector<std::string> args) {
    net_options_reset();
    replay_options_reset();
    vso_options_reset();
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    const int argc = static_cast<int>(argv.size());
    for (int i = 0; i < argc; ++i) {
        const std::string option = argv[i];
        if (option.rfind("--net-", 0) == 0) net_parse_option(argc, argv.data(), &i);
        else if (option.rfind("--replay", 0) == 0) replay_parse_option(argc, argv.data(), &i);
        else vso_parse_option(argc, argv.data(), &i);
    }
}

TEST(StartRequests, RefusalsAndForbiddenCombinationsEndWithCodeTwo) {
    // The retail disc's mission counts, which the mission codes are checked against.
    const uint8_t kRetailCounts[] = {22, 21, 10};
    for (int story = 0; story < 3; ++story) game_mission_counts[story] = kRetailCounts[story];
    // No arena of the empty tables can hold a battle.
    const std::string no_cursor =
        "arena 3 would hang the battle: cursor_mask.1 allows no position 0 to 9, so the camera's cursor search never "
        "ends\n";
    const std::string no_arena = "--start-battle: arena 3 cannot hold a battle: " + no_cursor;
    const std::string bogus =
        "--start-mission: unknown option 'bogus=1' (levels=auto|keep|N, rewards=0|1, cleared=0..7, side=0|1, "
        "map=0|1)\n";
    const std::string lobby =
        "--versus-lobby cannot be combined with --versus, --versus-online, --selftest-versus or --net-*\n";
    const std::string replay =
        "--replay: cannot be combined with --versus, --versus-online, --versus-lobby, --selftest-versus or --net-*\n";
    const struct Case {
        const char* what;
        StartRequests requests;
        std::vector<std::string> versus_options;
        std::string err;
    } cases[] = {
        {"a mission from the environment", {.env_mission = "a05,bogus=1", .mission = "v12"}, {},
         "PORT_START_MISSION: " + bogus},
        {"a mission", {.mission = "a05,bogus=1", .battle = "3"}, {}, bogus},
        {"a battle from the environment", {.env_battle = "3"}, {}, "PORT_START_BATTLE: " + no_arena},
        {"a battle", {.battle = "3"}, {"--versus-lobby"}, no_arena},
        {"the soak without the game's tables", {.selftest_versus = true}, {"--versus-lobby"},
         "--selftest-versus: the soak's session does not validate on this disc\n"},
        {"a local series", {.versus_file = "s.txt", .versus_local = true}, {"--versus-lobby"},
         "--versus: s.txt: cannot be opened\n"},
        {"an online session", {.versus_file = "s.txt"}, {}, "--versus: s.txt: cannot be opened\n"},
        {"the lobby beside a network session", {}, {"--versus-lobby", "--net-host", "7777"}, lobby},
        {"an automation file that cannot be read", {}, {"--vs-auto", "auto.txt"},
         "--versus-lobby: --vs-auto: cannot read auto.txt\n"},
        {"a replay beside a network session", {}, {"--replay", "r.bin", "--net-join", "1.2.3.4:7777"}, replay},
        {"a replay", {}, {"--replay", "r.bin"}, "--replay: arena 3 cannot hold a battle: " + no_cursor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        parse_versus_options(c.versus_options);
        int rc = -1;
        const std::string err = test_support::capture_stderr([&] { rc = start_requests_apply(c.requests); });
        EXPECT_EQ(rc, 2);
        EXPECT_EQ(err, c.err);
        test_support::capture_stdout([] { versus_end_session(0); });
    }
    parse_versus_options({"--net-host", "7777", "--replay-quit"});
    int rc = -1;
    EXPECT_EQ(test_support::capture_stderr([&] { rc = start_requests_apply({}); }), "") << "nothing asked for";
    EXPECT_EQ(rc, 0);
    net_options_reset();
    replay_options_reset();
    vso_options_reset();
}

}  // namespace
