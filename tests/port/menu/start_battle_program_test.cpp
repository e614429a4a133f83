// --start-battle in the real program on the test disc: the game starts in the debug
// menu's scene, the battle is pushed on the requested arena, runs to its result
// screen (the side whose turn comes first tries to escape with L) and the title
// follows, with the same state in two runs; an arena that cannot hold a battle ends
// the start with code 2.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tests/support/battle_result_screen.h"
#include "tests/support/disc_fixture.h"
#include "tests/support/port_program_text.h"
#include "tests/support/run_program.h"

namespace {

class StartBattleProgram : public test_support::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        disc_test::write_disc(dir_.file("qz.iso"), {.title_files = true});
    }
};
TALVOR_PROGRAM_SUITE(StartBattleProgram);

constexpr int kScale = 1;  // the 640 x 480 screen in a window of its size at the X screen's corner

using test_support::has;

// The line that starts with `prefix`, without its end of line; empty when none.
std::string line_of(const std::string& text, const std::string& prefix) {
    const size_t at = text.find(prefix);
    if (at == std::string::npos) return {};
    return text.substr(at, text.find('\n', at) - at);
}

TEST_F(StartBattleProgram, TheBattleRunsToItsResultScreenThenTheTitleTheSameTwice) {
    std::string script;
    for (int frame = 60; frame <= 3000; frame += 10)
        script += (script.empty() ? "" : ",") + std::to_string(frame) + ":L/2";
    // The first run is drawn and paced, for the result screen; the second gives only its
    // state, so it runs on the Null device and unpaced (the input counts frames either way).
    std::string hashes[2];
    for (int run = 0; run < 2; ++run) {
        const bool drawn = run == 0;
        test_support::ProgramOptions options;
        options.timeout_seconds = 240;
        options.env_set["PORT_TRACE_BATTLE"] = "1";
        if (!drawn) test_support::on_null_device_unpaced(options);
        bool result_screen = false;
        options.ready = [&](const test_support::ProgramResult& so_far) {
            if (drawn && has(so_far.out, " phase 0x82 ") && !result_screen) {
                test_support::Screen screen;
                result_screen = read_screen(&screen) && test_support::battle_result_screen_shown(screen, kScale);
            }
            return has(so_far.out, "[missionsel] the battle is over: to the title\n");
        };
        std::vector<std::string> args = {"--disc",         dir_.file("qz.iso"), "--start-battle", "0,time=night,enemy=1",
                                         "--input-script", script,              "--window-pos",   "0,0"};
        // The result phase comes near frame 765: the drawn run draws in full only the
        // frames from a little before it, and fast-forwards the battle up to them, the
        // same ticks of the game, which the state hash is taken over.
        if (drawn) test_support::fast_forward_until(735, args);
        const test_support::ProgramResult r = test_support::run_talvor(args, data_dir(), options);
        EXPECT_TRUE(has(r.out, "[port] --start-battle: starting in scene -1, the battle is pushed from there\n"))
            << r.out;
        EXPECT_TRUE(has(r.out, "[missionsel] battle arena=0 time=2 mission=a01 enemy=1 owned=")) << r.out;
        EXPECT_FALSE(has(r.out, " owned=0 ")) << "the mission's start army";
        if (drawn) {
            EXPECT_TRUE(result_screen) << r.out;
        }
        EXPECT_TRUE(has(r.out, "[missionsel] the battle is over: to the title\n")) << r.out << r.err;
        hashes[run] = line_of(r.out, "[missionsel] state hash ");
        EXPECT_FALSE(hashes[run].empty()) << r.out;
    }
    EXPECT_EQ(hashes[0], hashes[1]);
}

// Each frame's "[battle] frame N state hash H random R" line by its frame.
std::map<int, std::string> frame_states(const std::string& out) {
    std::map<int, std::string> states;
    for (const std::string& line : test_support::lines_of(out))
        if (line.rfind("[battle] frame ", 0) == 0 && has(line, " state hash "))
            states[std::atoi(line.c_str() + 15)] = line;
    return states;
}

// The game frame of the n-th (from 1) effect that ended, 0 when fewer ended.
int effect_end_frame(const std::string& out, int n) {
    size_t at = 0;
    for (int i = 0; i < n; ++i) {
        at = out.find(" end slot ", at + 1);
        if (at == std::string::npos) return 0;
    }
    const size_t f = out.rfind("[effects] f", at);
    return f == std::string::npos ? 0 : std::atoi(out.c_str() + f + 11);
}

// The effect modules draw from the rules' random stream: a battle in which both sides
// act, with the real modules and the 3D pass, must run the same way twice.
TEST_F(StartBattleProgram, ABattleWithItsEffectModulesRunsAlikeTwice) {
    std::string presses;  // A takes the first command and target whenever the player's menu is up
    for (int frame = 60; frame <= 3000; frame += 10)
        presses += (presses.empty() ? "" : ",") + std::to_string(frame) + ":A/2";
    test_support::ProgramResult runs[2];
    for (test_support::ProgramResult& r : runs) {
        test_support::ProgramOptions options;
        options.timeout_seconds = 240;
        test_support::on_null_device_unpaced(options);
        options.env_set["PORT_TRACE_BATTLE"] = "1";
        options.env_set["PORT_TRACE_BATTLE_HASH"] = "1";
        options.env_set["PORT_TRACE_EFFECTS"] = "1";
        options.ready = [](const test_support::ProgramResult& so_far) { return effect_end_frame(so_far.out, 2) > 0; };
        r = test_support::run_talvor({"--disc", dir_.file("qz.iso"), "--start-battle", "0,time=night,enemy=1",
                                      "--input-script", presses},
                                     data_dir(), options);
        ASSERT_TRUE(r.ready) << r.out << r.err;
        EXPECT_FALSE(has(r.out, "(stub)")) << "the modules themselves ran\n" << r.out;
    }
    const std::map<int, std::string> first = frame_states(runs[0].out), second = frame_states(runs[1].out);
    ASSERT_FALSE(first.empty()) << runs[0].out;
    const int until = std::max(effect_end_frame(runs[0].out, 2), effect_end_frame(runs[1].out, 2));
    for (int frame = first.begin()->first; frame <= until; ++frame) {
        ASSERT_TRUE(first.count(frame) && second.count(frame)) << frame;
        ASSERT_EQ(first.at(frame), second.at(frame));
    }
}

TEST_F(StartBattleProgram, AnArenaThatCannotHoldABattleIsRefused) {
    test_support::ProgramOptions options;
    test_support::on_null_device_unpaced(options);
    options.timeout_seconds = 120;
    const test_support::ProgramResult r =
        test_support::run_talvor({"--disc", dir_.file("qz.iso"), "--start-battle", "49"}, data_dir(), options);
    EXPECT_EQ(r.exit_code, 2) << r.out << r.err;
    EXPECT_TRUE(has(r.err, "--start-battle: arena 49 cannot hold a battle: ")) << r.err;
}

}  // namespace
