// The challenge in the real program on the synthetic test disc, driven by an
// input script: the title's new game chooses the challenge at level 99, the army
// screen puts an owned monster into the first team, Start faces the challenge's
// first opponent and the battle scene runs that battle.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/dvd/disc_image/image_writer.h"
#include "tests/support/port_program_text.h"
#include "tests/support/run_program.h"
#include "tests/support/text_pattern.h"
#include "tools/testdisc/test_disc.h"

namespace {

using test_support::has;
using test_support::presses;
using test_support::ProgramOptions;
using test_support::ProgramResult;
using test_support::scene_path;

class ChallengeProgram : public test_support::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        std::string error;
        ASSERT_TRUE(testdisc::write_test_disc(dir_.file("qz.iso"), error)) << error;
    }
};
TALVOR_PROGRAM_SUITE(ChallengeProgram);

// The first battle of a challenge as the test disc's duel table sets it: arena 0
// against marshal 16; the battle runs until its action machine starts.
constexpr int kActingFrame = 2780;

TEST_F(ChallengeProgram, TheTitleStartsAChallengeWhoseFirstBattleRuns) {
    // Start through the intro; A for a new game; down to the challenge and A; A for
    // level 99 and for the story. On the army screen: A opens team 0, A its monster
    // list, down and right go to monster 4 (owned in a fresh army), A puts it into
    // the team, B goes back to the team select and Start begins the challenge.
    const std::string script = presses("START", 100, 1000, 30) + "1030:A,1200:DOWN,1300:A,1400:A,1500:A," +
                               "2000:A,2100:A,2200:DOWN,2300:RIGHT,2400:A,2500:B,2600:START";
    ProgramOptions options;
    test_support::on_null_device(options);
    options.timeout_seconds = 180;
    options.env_set["PORT_TURBO"] = "1";
    options.env_set["PORT_TRACE_UI"] = "1";
    options.env_set["PORT_TRACE_MAP"] = "1";
    options.env_set["PORT_TRACE_BATTLE"] = "1";
    const test_support::Pattern acting(R"(\[battle\] frame \d+ phase 0x03 )");
    options.ready = [&](const ProgramResult& so_far) { return acting.search(so_far.out); };
    std::vector<std::string> args = {"--disc",         dir_.file("qz.iso"), "--log-every", "30",
                                     "--input-script", script,              "--window",    "640x480"};
    // Only log lines are checked, and the game runs the same ticks under fast forward: it
    // is held until the battle's action machine starts (about frame 2780), so that few of
    // the frames before it are drawn.
    test_support::fast_forward_until(kActingFrame, args);
    const ProgramResult r = test_support::run_talvor(args, data_dir(), options);
    ASSERT_TRUE(r.ready) << "the challenge's first battle never ran:\n" << r.out << r.err;

    EXPECT_TRUE(has(r.err, "[title] state 5 -> 13\n[title] state 13 -> 14\n")) << "the level menu: " << r.err;
    EXPECT_TRUE(has(r.err, "[title] state 17 -> 20\n")) << r.err;
    EXPECT_TRUE(has(r.err, "[team] enter: side 0, challenge, ")) << r.err;
    EXPECT_TRUE(has(r.err, "[team] mode 0 -> 8\n[team] challenge battle 1: arena 0 against marshal 16\n"
                           "[team] mode 8 -> 9\n[team] mode 9 -> 10\n"))
        << r.err;
    std::vector<int> path = scene_path(r.out);
    path.erase(path.begin(), std::find(path.begin(), path.end(), 8));
    EXPECT_EQ(path, (std::vector<int>{8, 2, 3})) << "title, challenge, battle: " << r.out;
}

}  // namespace
