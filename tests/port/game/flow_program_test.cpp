// A new game played through in the real program on the test disc, driven by an
// input script: the title starts a new game, the hub plays the mission's opening
// event and briefing and asks for the army screen, B goes back to the hub, Start
// sends the army to the map, the mission script starts an engagement, the battle
// runs to its result screen (the side whose turn comes first tries to escape with
// L) and the map takes over again. The army screen and the result screen are
// checked on screen; the map's clock, flags and units are read off its trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "platform/dvd/disc_image/image_writer.h"
#include "tests/support/battle_result_screen.h"
#include "tests/support/port_program_text.h"
#include "tests/support/run_program.h"
#include "tests/support/screen.h"
#include "tools/testdisc/test_disc.h"
#include "tools/testdisc/tour.h"

namespace {

using test_support::ProgramOptions;
using test_support::ProgramResult;
using test_support::Rgb;
using test_support::has;
using test_support::presses;

constexpr int kFlowScale = 1;  // the 640 x 480 screen in a window of its size at the X screen's corner

// The disc's story 0 first mission is the tour's: its opening event and briefing in
// the hub, then on the map an engagement of player unit 0 at (0, 0) in arena 4.
using test_support::scene_path;

int last_scene(const std::string& out) {
    const std::vector<int> path = scene_path(out);
    return path.empty() ? -1 : path.back();
}

const Rgb& pixel(const test_support::Screen& screen, int x, int y) { return screen.at(x * kFlowScale, y * kFlowScale); }

// The team select: the unit panel's frame along its left edge, its translucent
// fill, the cursor box's green edge on the first team's tile, and the dark
// background between them.
bool team_select_shown(const test_support::Screen& screen) {
    if (screen.width < 640u * kFlowScale || screen.height < 480u * kFlowScale) return false;
    const auto frame = [](const Rgb& c) { return c.r > 150 && c.g > 150 && c.b > 190; };
    const Rgb& fill = pixel(screen, 150, 300);
    const Rgb& between = pixel(screen, 300, 300);
    const Rgb& cursor = pixel(screen, 304, 210);
    return frame(pixel(screen, 16, 100)) && frame(pixel(screen, 16, 400)) && cursor.g > 90 && cursor.r < 60 &&
           cursor.b < 60 &&
           fill.b > fill.r + 20 && fill.b > 60 && between.r + between.g + between.b < 160;
}

class FlowProgram : public test_support::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        platform::dvd::disc_image::GcmContent content = testdisc::test_disc_content(testdisc::build_main_dol());
        testdisc::add_tour_files(content);
        std::string error;
        ASSERT_TRUE(platform::dvd::disc_image::write_gcm_file(content, dir_.file("qz.iso"), error)) << error;
    }
};

TEST_F(FlowProgram, ANewGameGoesFromTheTitleThroughTheArmyScreenToAMapBattleAndBack) {
    // Start through the intro, A through the title's menus; B leaves the army
    // screen, Start starts the mission (on the map it only asks for a pause), and
    // L tries to escape in the battle.
    std::string script = presses("START", 100, 1000, 30) + presses("A", 1030, 1180, 30) +
                         presses("B", 1500, 1700, 30) + presses("START", 1715, 2400, 30) +
                         presses("L", 1720, 8000, 10);
    script.pop_back();
    ProgramOptions options;
    options.timeout_seconds = 500;
    options.env_set["PORT_TRACE_MAP"] = "30";
    options.env_set["PORT_TRACE_EVT"] = "1";
    options.env_set["PORT_TRACE_BATTLE"] = "1";
    bool team_screen = false, result_screen = false;
    options.ready = [&](const ProgramResult& so_far) {
        const int scene = last_scene(so_far.out);
        if ((scene == 1 && !team_screen) || (scene == 3 && !result_screen && has(so_far.out, " phase 0x82 "))) {
            test_support::Screen screen;
            if (read_screen(&screen)) {
                team_screen = team_screen || (scene == 1 && team_select_shown(screen));
                result_screen = result_screen || (scene == 3 && test_support::battle_result_screen_shown(screen, kFlowScale));
            }
        }
        return has(so_far.err, "after a battle 1") && scene == 6;
    };
    const ProgramResult r = test_support::run_talvor(
        {"--disc", dir_.file("qz.iso"), "--log-every", "30", "--input-script", script, "--window-pos", "0,0"},
        data_dir(), options);
    ASSERT_TRUE(r.ready) << "the map was never entered again after a battle:\n" << r.out << r.err;

    // title, hub, army screen, hub, map, battle, map
    const std::vector<int> expected = {8, 5, 1, 5, 6, 3, 6};
    std::vector<int> path = scene_path(r.out);
    path.erase(path.begin(), std::find(path.begin(), path.end(), 8));
    path.resize(std::min(path.size(), expected.size()));
    EXPECT_EQ(path, expected) << r.out;

    // The hub's opening event (script 1 shows message 201 in window 1), then the briefing.
    EXPECT_TRUE(has(r.out, " script 1 pc ")) << r.out;
    EXPECT_TRUE(has(r.out, "window texts: [1]=00C9")) << r.out;
    EXPECT_TRUE(has(r.err, "[hub] to Diro Veza Du\n[team] enter: side 0, story, ")) << r.err;
    EXPECT_TRUE(has(r.err, "[hub] \"a01.lsc\": loaded; the script runs from command 2\n")) << "back from the army screen: " << r.err;
    EXPECT_TRUE(team_screen) << "the team select was not on screen";

    EXPECT_TRUE(has(r.err, "[hub] mission 0 of story 0 starts on stage 0\n[map] enter: stage 0, story mission 1, after a battle 0"))
        << r.err;
    EXPECT_TRUE(has(r.err, "[map] engagement: player unit 0 against enemy unit 0, base 255\n")) << r.err;
    EXPECT_TRUE(has(r.err, "[map] battle: arena 4, time of day ")) << r.err;
    // The map's trace: the clock runs from the mission's 12:00, the engagement's mode 9
    // holds the script at the engagement, and player unit 0 stands where it was placed.
    EXPECT_TRUE(std::regex_search(r.out, std::regex(R"(\[map\] frame \d+  clock day 0 12:\d\d:\d\d  flags [0-9A-F]{8}  mode 9 phase \d+  pc 5\n)")))
        << r.out;
    EXPECT_TRUE(has(r.out, "unit 0.0 flags 00001801 base -1 pos (0.0 0.0)")) << r.out;

    EXPECT_TRUE(has(r.out, " phase 0x80 ")) << "the battle reached its outcome: " << r.out;
    EXPECT_TRUE(result_screen) << "the battle's result screen was not on screen";
    EXPECT_TRUE(has(r.err, "[map] enter: stage 0, story mission 1, after a battle 1, mode 9")) << r.err;
}

}  // namespace
