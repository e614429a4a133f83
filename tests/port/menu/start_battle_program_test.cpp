// --start-battle in the real program on the test disc: the game starts in the debug
// menu's scene, the battle is pushed on the requested arena, runs to its result
// screen (the side whose turn comes first tries to escape with L) and the title
// follows, with the same state in two runs; an arena that cannot hold a battle ends
// the start with code 2.
#include <gtest/gtest.h>

#include <string>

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

constexpr int kScale = 2;  // the 640 x 480 screen in a 1280 x 960 window at the X screen's corner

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
    std::string hashes[2];
    for (std::string& hash : hashes) {
        test_support::ProgramOptions options;
        options.timeout_seconds = 240;
        options.env_set["PORT_TRACE_BATTLE"] = "1";
        bool result_screen = false;
        options.ready = [&](const test_support::ProgramResult& so_far) {
            if (has(so_far.out, " phase 0x82 ") && !result_screen) {
                test_support::Screen screen;
                result_screen = read_screen(&screen) && test_support::battle_result_screen_shown(screen, kScale);
            }
            return has(so_far.out, "[missionsel] the battle is over: to the title\n");
        };
        const test_support::ProgramResult r =
            test_support::run_talvor({"--disc", dir_.file("qz.iso"), "--start-battle", "0,time=night,enemy=1",
                                      "--input-script", script, "--window", "1280x960", "--window-pos", "0,0"},
                                     data_dir(), options);
        EXPECT_TRUE(has(r.out, "[port] --start-battle: starting in scene -1, the battle is pushed from there\n"))
            << r.out;
        EXPECT_TRUE(has(r.out, "[missionsel] battle arena=0 time=2 mission=a01 enemy=1 owned=")) << r.out;
        EXPECT_FALSE(has(r.out, " owned=0 ")) << "the mission's start army";
        EXPECT_TRUE(result_screen) << r.out;
        EXPECT_TRUE(has(r.out, "[missionsel] the battle is over: to the title\n")) << r.out << r.err;
        hash = line_of(r.out, "[missionsel] state hash ");
        EXPECT_FALSE(hash.empty()) << r.out;
    }
    EXPECT_EQ(hashes[0], hashes[1]);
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
