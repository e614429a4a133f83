// --start-mission in the real program on the test disc: once the title is idle the
// earlier missions' scripts are replayed into a new game, the world map menu of the
// chosen mission opens, and with map=1 the mission's map starts at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/core_mission_script.h"
#include "platform/dvd/disc_image/image_writer.h"
#include "tests/support/disc_fixture.h"
#include "tests/support/map_ground.h"
#include "tests/support/mod_folder.h"
#include "tests/support/port_program_text.h"
#include "tests/support/run_program.h"
#include "tests/support/screen.h"
#include "tests/support/text_pattern.h"
#include "tools/testdisc/disc_missions.h"
#include "tools/testdisc/test_disc.h"

namespace {

using test_support::mission_script::kScriptBytes;
using test_support::mission_script::offset_of;
using test_support::mission_script::put16;

// A mission whose hub part gives start unit 1 and whose map loop has one block,
// reached by a clock test, that gives monster 5 and wins.
std::vector<uint8_t> mission_script() {
    std::vector<uint8_t> s(kScriptBytes, 0);
    for (int i = 0; i < 1024; ++i) s[offset_of(i)] = 0xFF;
    put16(s, 296, offset_of(0));
    put16(s, 298, offset_of(10));
    auto command = [&](int index, uint8_t op) {
        const size_t at = offset_of(index);
        s[at] = 0;
        s[at + 1] = op;
        return at;
    };
    size_t at = command(0, 35);  // a start unit
    put16(s, at + 2, 1);
    s[at + 4] = 2;
    s[offset_of(1)] = 0x4C;  // the world map menu's section
    put16(s, offset_of(1) + 2, 2);
    command(10, 15);  // the map loop
    at = command(11, 48);
    put16(s, at + 2, offset_of(20));
    at = command(20, 35);  // monster 5 at level 3
    put16(s, at + 2, 5);
    s[at + 4] = 0;
    s[at + 5] = 3;
    at = command(21, 39);
    s[at + 2] = 1;
    return s;
}

class StartMissionProgram : public test_support::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
            {"map002_map_002.dat", std::vector<uint8_t>(41248, 0)},
            {"map002W.dat", std::vector<uint8_t>(1236, 0)},
        };
        for (const char* name : {"a01.lsc", "a02.lsc", "a03.lsc"}) files.push_back({name, mission_script()});
        disc_test::write_disc(dir_.file("qz.iso"), {.title_files = true, .extra_files = files});
    }
};
TALVOR_PROGRAM_SUITE(StartMissionProgram);

using test_support::has;

TEST_F(StartMissionProgram, TheEarlierMissionsAreReplayedAndTheMissionsMapStarts) {
    test_support::ProgramOptions options;
    test_support::on_null_device_unpaced(options);
    options.timeout_seconds = 180;
    options.ready = [](const test_support::ProgramResult& so_far) {
        return has(so_far.out, "[missionsel] map=1: ");
    };
    const test_support::ProgramResult r = test_support::run_talvor(
        {"--disc", dir_.file("qz.iso"), "--start-mission", "a03,levels=12,map=1"}, data_dir(), options);
    // Each earlier mission gives its start unit and its win block's monster.
    EXPECT_TRUE(has(r.out, "[missionsel] a03 replayed=2 gifts=4 removals=0 loss_blocks=0 no_win=0 ")) << r.out;
    EXPECT_TRUE(has(r.out, " level=12 cleared=0\n")) << r.out;
    EXPECT_TRUE(has(r.out, "[missionsel] the mission's hub part is done: its gifts raised to the army level\n"))
        << r.out << r.err;
    EXPECT_TRUE(has(r.out, "[missionsel] map=1: the mission's map starts (stage 2)\n")) << r.out << r.err;
    EXPECT_FALSE(has(r.err, "the read failed")) << r.err;
}

// On the started mission's hub the Cheats page lists the army: its owned monsters
// and marshals with their raise buttons fit the page at both menu sizes. The hub is
// ready after a number of frames that the disc's reads decide, so the menu script
// looks at the page again and again, and the run ends after the first look that began
// once the mission's hub part was done. Each look turns the cheats on and adds no
// gold, an action that drops the page's cached lists, so that they show the army as
// the look finds it.
TEST_F(StartMissionProgram, TheCheatsPageListsTheStartedArmy) {
    // A look: the page scrolled to the monster table and to the marshals, a picture of
    // each, a few frames apart (a table is held to its cells after two). The looks
    // begin a little before the title hands over to the mission, near frame 750 on
    // this disc: a hub ready before them is looked at by the first, a later one costs more looks.
    constexpr int kFirstLook = 600, kStepFrames = 5, kLookFrames = 8 * kStepFrames, kLastLook = 6000;
    std::string script;
    for (int at = kFirstLook; at <= kLastLook; at += kLookFrames) {
        int step = 0;
        script += std::to_string(at) + ":cheat=on,";
        for (const char* op : {"cheat=gold_add:0", "tab=cheats", "scroll=600", "shot", "scroll=1400", "shot", "close"})
            script += std::to_string(at + kStepFrames * step++) + ":" + op + ",";
    }
    script.pop_back();
    const std::string hub_done = "[missionsel] the mission's hub part is done";
    // The first look that dropped the cached lists after the hub part, and its end.
    const auto look_after_hub = [&](const std::string& out) {
        const size_t started = out.find(hub_done);
        const size_t dropped = started == std::string::npos ? started : out.find("[menu] Added 0 gold: ", started);
        const size_t opened = dropped == std::string::npos ? dropped : out.find("[menu] opened on Cheats", dropped);
        const size_t closed = opened == std::string::npos ? opened : out.find("[menu] closed\n", opened);
        return std::pair<size_t, size_t>{opened, closed};
    };
    // Scale 2 in the default 1280 x 960 window, scale 1 in a 640 x 480 one, and the
    // largest menu size in the smallest window and in a wide one; the game draws at
    // its own 640 x 480 in all, since only the menu is looked at.
    const struct {
        const char* scale;
        const char* window;
    } sizes[] = {{"1", "640x480"}, {"2", "1280x960"}, {"2.5", "640x480"}, {"2.5", "1920x1080"}};
    for (const auto& [scale, window] : sizes) {
        SCOPED_TRACE(std::string(window) + " at menu size " + scale);
        const std::string shots = dir_.file(std::string("shots") + scale + window);
        test_support::ProgramOptions options;
        options.timeout_seconds = 180;
        options.env_set["PORT_TURBO"] = "1";  // the menu script counts frames
        // The pictures are taken on the real device, but no pixel of them is looked at.
        test_support::without_shading(options);
        options.ready = [&](const test_support::ProgramResult& so_far) {
            return look_after_hub(so_far.out).second != std::string::npos;
        };
        std::vector<std::string> args = {"--disc", dir_.file("qz.iso"), "--window", window, "--start-mission",
                                         "a03,levels=12", "--set", std::string("menu.scale=") + scale, "--set",
                                         "graphics.resolution=1x", "--set", "dev.screenshot_dir=" + shots,
                                         "--menu-script", script};
        // Every frame from the first look on is drawn in full; the frames before it show
        // only the title and the mission's start, the game's ticks, which fast forward
        // runs all the same.
        test_support::fast_forward_until(kFirstLook, args);
        const test_support::ProgramResult r = test_support::run_talvor(args, data_dir(), options);
        ASSERT_TRUE(r.ready) << "no look at the page after the hub part was done\n" << r.out << r.err;
        const auto [opened, closed] = look_after_hub(r.out);
        const std::string look = r.out.substr(opened, closed - opened);
        EXPECT_FALSE(has(r.out, "[menu] clipped:")) << "scale " << scale << "\n" << r.out;
        const size_t first_shot = look.find("[menu] Screenshot saved: ");
        ASSERT_NE(first_shot, std::string::npos) << look;
        EXPECT_NE(look.find("[menu] Screenshot saved: ", first_shot + 1), std::string::npos) << look;
    }
}

// A run that starts a mission of the test disc and plays a menu script on it, which ends
// with a "done" toast; where the given page opened, and the output from there on (empty
// when it never opened).
struct MenuRun {
    test_support::ProgramResult result;
    size_t opened = std::string::npos;
    std::string after;
};

// The synthetic test disc as tools/testdisc writes it: every mission of its three
// stories, and the mods guide's worked mods beside it.
class StartMissionTestDisc : public test_support::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        std::string error;
        ASSERT_TRUE(testdisc::write_test_disc(dir_.file("qz.iso"), error)) << error;
    }
    void reach_ground_and_battle(const char* options_text, const std::string& input_script, int drawn_from);
    void play_on(const std::string& disc, const char* first, const struct RunPresses& presses,
                 const std::function<bool(const std::string&)>& done);
    MenuRun run_menu_script(const char* mission, const std::string& script, int fast_forward_to, const char* page,
                            std::vector<std::string> leading_args = {});
    const std::string kGuideMods = std::string(TALVOR_SOURCE_DIR) + "/docs/examples/mods";
};
TALVOR_PROGRAM_SUITE(StartMissionTestDisc);

using test_support::earth_share;

// The line of a hub or map script that stopped at a command its scene does not run.
constexpr char kHeldForGood[] = ", so the script waits here for good\n";

// The frames before fast_forward_to are run fast forward; the menu script counts frames.
MenuRun StartMissionTestDisc::run_menu_script(const char* mission, const std::string& script, int fast_forward_to,
                                              const char* page, std::vector<std::string> leading_args) {
    test_support::ProgramOptions options;
    options.timeout_seconds = 180;
    options.env_set["PORT_TURBO"] = "1";
    test_support::without_shading(options);
    options.ready = [](const test_support::ProgramResult& so_far) { return has(so_far.out, "[menu] done\n"); };
    std::vector<std::string> args = std::move(leading_args);
    args.insert(args.end(), {"--disc", dir_.file("qz.iso"), "--start-mission", mission, "--menu-script", script});
    test_support::fast_forward_until(fast_forward_to, args);
    MenuRun run;
    run.result = test_support::run_talvor(args, data_dir(), options);
    run.opened = run.result.out.find(std::string("[menu] opened on ") + page);
    if (run.opened != std::string::npos) run.after = run.result.out.substr(run.opened);
    return run;
}

// A middle mission of each story started without map=1 runs its hub part from the
// title and holds at its briefing, which asks for Diro Veza Du as the retail ones do.
TEST_F(StartMissionTestDisc, ALaterMissionsHubPartEndsAtItsBriefing) {
    for (const char* mission : {"a11", "v11", "l05"}) {
        SCOPED_TRACE(mission);
        test_support::ProgramOptions options;
        test_support::on_null_device_unpaced(options);
        options.timeout_seconds = 120;
        options.env_set["PORT_TRACE_MAP"] = "1";
        // A script held for good ends the wait at once: its line is the failure.
        options.ready = [](const test_support::ProgramResult& so_far) {
            return has(so_far.err, "[hub] to Diro Veza Du\n") || has(so_far.err, kHeldForGood);
        };
        const test_support::ProgramResult r = test_support::run_talvor(
            {"--disc", dir_.file("qz.iso"), "--start-mission", mission}, dir_.file(std::string("data-") + mission),
            options);
        ASSERT_TRUE(r.ready) << r.out << r.err;
        ASSERT_FALSE(has(r.err, kHeldForGood)) << r.err;
        EXPECT_TRUE(has(r.err, "[hub] to Diro Veza Du\n")) << r.err;
        EXPECT_TRUE(has(r.out, "[missionsel] the mission's hub part is done: ")) << r.out;
        EXPECT_TRUE(has(r.err, std::string("[hub] \"") + mission + ".lsc\": loaded; the script runs from command 0\n"))
            << r.err;
    }
}

// A mod whose first mission allows only team 1, which a new game does not own: map=1
// refuses to set out as START on the world map menu does, naming the mission's team,
// and neither deploys the story's team 0 nor starts the map.
TEST_F(StartMissionTestDisc, MapStartRefusesAnArmyOfATeamTheModsMissionDoesNotAllow) {
    test_support::ModsFolder mods;
    mods.put("army/data/mission.toml", "[mission.0.0]\nallowed = 2\n");
    test_support::ProgramOptions options;
    test_support::on_null_device_unpaced(options);
    options.timeout_seconds = 180;
    options.ready = [](const test_support::ProgramResult& so_far) { return has(so_far.out, "[missionsel] map=1: "); };
    const test_support::ProgramResult r = test_support::run_talvor(
        {"--mods-dir", mods.path(), "--disc", dir_.file("qz.iso"), "--start-mission", "a01,map=1"}, data_dir(), options);
    ASSERT_TRUE(r.ready) << r.out << r.err;
    EXPECT_TRUE(has(r.out, "[missionsel] map=1: no team this mission allows is yours (team 1): no unit can set out, "
                           "the map does not start\n"))
        << r.out;
    EXPECT_FALSE(has(r.out, "the mission's map starts")) << r.out;
}

// In a01's hub the Cheats page is used with the keys alone, as a player does: Right
// onto "Enable cheats", Space turns it on, Down twice from the amount field's step
// buttons to the gold buttons under them (Max, the nearest), and Space sets the
// game's gold to the most it shows.
TEST_F(StartMissionTestDisc, WithCheatsTurnedOnByKeysTheGoldCardSetsTheGold) {
    // The hub is ready near frame 700; the menu opens well after it.
    const MenuRun run = run_menu_script("a01",
                                        "1500:tab=cheats,1520:key=Right,1540:key=Space,1560:key=Down,1580:key=Down,"
                                        "1600:key=Space,1640:toast=done",
                                        1480, "Cheats");
    const test_support::ProgramResult& r = run.result;
    ASSERT_TRUE(r.ready) << r.out << r.err.substr(0, 4000);
    const size_t hub = r.out.find("[missionsel] the mission's hub part is done");
    ASSERT_NE(hub, std::string::npos) << r.out;
    ASSERT_LT(hub, run.opened) << "the menu opened before the hub was ready\n" << r.out;
    EXPECT_TRUE(has(run.after, "[menu] Cheats are on for this run\n")) << run.after;
    EXPECT_TRUE(has(run.after, "[menu] Gold set to 9999999.\n")) << run.after;
}

// The Cheats page's other cards in a01's hub, each pressed by the keys alone: Right onto
// "Enable cheats", Space turns it on, Down row by row to a button or switch of the card
// (past the gold card's amount, its Max, the list of monsters, ...), and Space presses
// it; the game raises the monsters or the marshal, or writes the cleared story.
TEST_F(StartMissionTestDisc, WithCheatsTurnedOnByKeysEachCardsControlActs) {
    const struct {
        const char* card;
        int downs;
        const char* line;
    } cases[] = {
        {"Monster levels: Raise every monster I own", 4, "[menu] 3 monsters raised to level 99.\n"},
        {"Marshal levels: Raise every unlocked marshal", 8, "[menu] 1 marshal raised to level 99.\n"},
        {"Story: the second cleared-story switch", 20, "[menu] Cleared stories set to Vael.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.card);
        std::string script = "1500:tab=cheats,1520:key=Right,1540:key=Space";
        int frame = 1560;
        for (int i = 0; i < c.downs; ++i, frame += 8) script += "," + std::to_string(frame) + ":key=Down";
        script += "," + std::to_string(frame + 12) + ":key=Space," + std::to_string(frame + 50) + ":toast=done";
        const MenuRun run = run_menu_script("a01", script, 1480, "Cheats");
        ASSERT_TRUE(run.result.ready) << run.result.out << run.result.err.substr(0, 4000);
        ASSERT_NE(run.opened, std::string::npos) << run.result.out;
        EXPECT_TRUE(has(run.after, "[menu] Cheats are on for this run\n")) << run.after;
        EXPECT_TRUE(has(run.after, c.line)) << run.after;
    }
}

// The Developer page's own buttons for what the menu script's debugmenu and vscheck do
// directly, pressed by the keys in a01's hub: Right onto the page's first row, Down to
// "Open the debug menu" (under Save settings now) or on to "Build this game's check",
// and Space; the debug menu opens on top of the hub, or the game's check is built.
TEST_F(StartMissionTestDisc, TheDeveloperPagesButtonsPressedByKeysOpenTheDebugMenuAndBuildTheCheck) {
    const struct {
        const char* button;
        int downs;
        const char* line;
    } cases[] = {
        {"Open the debug menu", 3, "[port] debug menu: frame "},
        {"Build this game's check", 9, "[manifest] built in "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        std::string script = "1500:tab=developer,1520:key=Right";
        int frame = 1540;
        for (int i = 0; i < c.downs; ++i, frame += 8) script += "," + std::to_string(frame) + ":key=Down";
        // The debug menu opens at the hub's next quiet moment, the check within a second.
        script += "," + std::to_string(frame + 12) + ":key=Space," + std::to_string(frame + 240) + ":toast=done";
        const MenuRun run = run_menu_script("a01", script, 1480, "Developer", {"--developer"});
        ASSERT_TRUE(run.result.ready) << run.result.out << run.result.err.substr(0, 4000);
        ASSERT_NE(run.opened, std::string::npos) << run.result.out;
        EXPECT_TRUE(has(run.after, c.line)) << run.after;
    }
}

// The Cheats page's gift cards, greyed in the hub's Diro Veza Du, pressed by the keys on
// a01's map (map=1): the menu opens once the map is in play, Right onto "Enable cheats",
// Space turns it on, Down row by row past the gold and level cards to a button of Give
// monsters, Unlock marshals or Items, and Space presses it before the map's battle
// begins; the game gives the monsters, unlocks the marshals or stocks the cards.
TEST_F(StartMissionTestDisc, WithCheatsTurnedOnByKeysOnTheMapTheGiftCardsAct) {
    const struct {
        const char* card;
        int downs;
        const char* line;
    } cases[] = {
        {"Give monsters: Give every monster I don't have", 13, " monsters joined your collection at level 1.\n"},
        {"Unlock marshals: Unlock every marshal of this story", 14,
         " unlocked with their teams. Deploy them in Diro Veza Du.\n"},
        {"Items: Give these cards", 26, " added (3 of 512).\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.card);
        // The map is in play from near frame 340 and its battle begins near frame 620.
        std::string script = "360:tab=cheats,380:key=Right,400:key=Space";
        int frame = 420;
        for (int i = 0; i < c.downs; ++i, frame += 6) script += "," + std::to_string(frame) + ":key=Down";
        script += "," + std::to_string(frame + 6) + ":key=Space," + std::to_string(frame + 40) + ":toast=done";
        const MenuRun run = run_menu_script("a01,map=1", script, 340, "Cheats");
        const test_support::ProgramResult& r = run.result;
        ASSERT_TRUE(r.ready) << r.out << r.err.substr(0, 4000);
        const size_t map = r.out.find("[missionsel] map=1: the mission's map starts");
        ASSERT_NE(map, std::string::npos) << r.out;
        ASSERT_LT(map, run.opened) << r.out;
        EXPECT_TRUE(has(run.after, "[menu] Cheats are on for this run\n")) << run.after;
        // The action's sentence, counted from the game's roster and stock after it.
        EXPECT_TRUE(has(run.after, c.line)) << run.after;
    }
}

// The Cheats page by the pointer on a01's map, in the 640 x 480 window at the menu's
// own size: a click on the gold's Max while cheats are off does nothing; a click on
// "Enable cheats" turns them on, and Max clicked again sets the game's gold.
TEST_F(StartMissionTestDisc, WithCheatsTurnedOnByAClickTheGoldsMaxTakesAClick) {
    // The switch lies at 348, 335 with the page at its top; Max at 307, 350 with the page
    // scrolled down by 137 pixels.
    const std::string script = "360:tab=cheats,380:scroll=137,400:click=307:350,420:toast=off,"
                               "440:scroll=0,460:click=348:335,480:scroll=137,500:click=307:350,540:toast=done";
    const MenuRun run = run_menu_script("a01,map=1", script, 340, "Cheats");
    const test_support::ProgramResult& r = run.result;
    ASSERT_TRUE(r.ready) << r.out << r.err.substr(0, 4000);
    const size_t opened = run.opened;
    const size_t off = r.out.find("[menu] off\n");
    ASSERT_NE(opened, std::string::npos) << r.out;
    ASSERT_NE(off, std::string::npos) << r.out;
    const std::string greyed = r.out.substr(opened, off - opened), after = r.out.substr(off);
    // Pressed while off, the action would refuse with its sentence.
    EXPECT_FALSE(has(greyed, "[menu] Gold set to") || has(greyed, "[menu] Cheats are off"))
        << "a greyed Max took the click\n" << greyed;
    EXPECT_TRUE(has(after, "[menu] Cheats are on for this run\n")) << after;
    EXPECT_TRUE(has(after, "[menu] Gold set to 9999999.\n")) << after;
}

// The Map, Battle and Story cards of the Cheats page by the pointer, in the 640 x 480
// window at the menu's own size: "Enable cheats" clicked by its name, the page scrolled
// to the card, and its switch, list or button clicked where the menu drew it; the game
// then has the cheat, and says so (a switch clicked twice is off again). The map's
// cards on a01's map, before its battle begins; the Story card in its hub, where the
// cleared stories may change and another mission may start.
TEST_F(StartMissionTestDisc, WithCheatsTurnedOnByAClickTheMapBattleAndStoryCardsTakeClicks) {
    const struct {
        const char* card;
        const char* mission;
        int first_frame;  // the menu opens here (fast forward up to it)
        int scroll;       // the card in view
        std::vector<std::string> steps;  // menu script items after the scroll, 20 frames apart
        std::vector<const char*> lines;  // in this order
    } cases[] = {
        {"Map: the clock's switch, twice", "a01,map=1", 360, 2100,
         {"clickon=Freeze the mission clock", "clickon=Freeze the mission clock"},
         {"[cheats] \"Freeze the mission clock\" is on\n", "[cheats] \"Freeze the mission clock\" is off\n"}},
        {"Map: the team speed's list, then its x2", "a01,map=1", 360, 2100, {"clickon=Team speed", "clickon=x2"},
         {"[cheats] \"Team speed\" is x2\n"}},
        {"Battle: the invincible switch", "a01,map=1", 360, 2300, {"clickon=Invincible: my monsters never lose hit points"},
         {"[cheats] \"Invincible: my monsters never lose hit points\" is on\n"}},
        {"Story: Vael's cleared-story switch", "a01", 1500, 2950, {"clickon=Vael"}, {"[menu] Cleared stories set to Vael.\n"}},
        // The start button then names the mission picked (a mission cannot start from
        // Diro Veza Du: the button is greyed).
        {"Story: Vael's story and its second mission from their lists", "a01", 1500, 3100,
         {"clickon=Story", "clickon=Vael", "clickon=Mission", "clickon=v02: Message 34", "scroll=3300",
          "clickon=Start mission v02"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.card);
        const auto at = [&](int frames) { return std::to_string(c.first_frame + frames) + ":"; };
        std::string script = at(0) + "tab=cheats," + at(20) + "clickon=Enable cheats," + at(40) + "scroll=" +
                             std::to_string(c.scroll);
        int frame = 60;
        for (const std::string& step : c.steps) {
            script += "," + at(frame) + step;
            frame += 20;
        }
        script += "," + at(frame + 20) + "toast=done";
        const MenuRun run = run_menu_script(c.mission, script, c.first_frame - 20, "Cheats");
        ASSERT_TRUE(run.result.ready) << run.result.out << run.result.err.substr(0, 4000);
        ASSERT_NE(run.opened, std::string::npos) << run.result.out;
        EXPECT_TRUE(has(run.after, "[menu] Cheats are on for this run\n")) << run.after;
        for (const std::string& step : c.steps)
            if (step.starts_with("clickon=")) {
                EXPECT_TRUE(has(run.after, "[menu] " + step + ": clicked at ")) << run.after;
            }
        // Every row shows its value whole, the lists at the value picked too.
        EXPECT_FALSE(has(run.after, "[menu] clipped:")) << run.after;
        size_t from = 0;
        for (const char* line : c.lines) {
            from = run.after.find(line, from);
            ASSERT_NE(from, std::string::npos) << line << " not in order in\n" << run.after;
            ++from;
        }
    }
}

// The first, a middle and the last mission of each story, and the guide's new mission
// on its new stage (stage 0's ground by reference).
struct DiscMissionCase {
    const char* mission;
    const char* script;
    bool guide_mods;
};
const DiscMissionCase kDiscMissionCases[] = {
    {"a01", "a01.lsc", false}, {"a11", "a11.lsc", false}, {"a22", "a22.lsc", false},
    {"v01", "v01.lsc", false}, {"v11", "v11.lsc", false}, {"v21", "v21.lsc", false},
    // l07 is played on stage 3, whose archive is the ground texture's fixture.
    {"l01", "l01.lsc", false}, {"l07", "l07.lsc", false}, {"l10", "l10.lsc", false},
    {"a23", "newmission/a23.lsc", true},
};

// Starts each mission from the title with `options` after its code and, on the map,
// checks that the ground is drawn while its start block runs, that the start block's
// first commands run in order after the briefing's block end, and that the main loop's
// engagement starts its battle. The title and the hub run fast-forwarded up to
// `drawn_from`, from where the map is drawn in full.
void StartMissionTestDisc::reach_ground_and_battle(const char* options_text, const std::string& input_script,
                                                   int drawn_from) {
    for (const DiscMissionCase& c : kDiscMissionCases) {
        SCOPED_TRACE(c.mission);
        const std::string step = std::string("[map] script ") + c.script + ": pc ";
        const std::string waiting = step + std::to_string(testdisc::kDiscMissionWait) + " kind 0 op 25 ";
        double earth = 0.0;
        test_support::ProgramOptions options;
        options.timeout_seconds = 180;
        options.env_set["PORT_TRACE_MAP"] = "2";
        // The ground is looked at while the start block holds the map in view.
        options.ready = [&](const test_support::ProgramResult& so_far) {
            test_support::Screen screen;
            if (earth < 0.9 && has(so_far.err, waiting) && read_screen(&screen))
                earth = std::max(earth, earth_share(screen));
            // The guide's battle is looked at in its first frames: which monsters it holds.
            const bool battle =
                has(so_far.err, "[map] battle: arena ") && (!c.guide_mods || has(so_far.out, "[battle] frame "));
            return battle || has(so_far.err, kHeldForGood);
        };
        if (c.guide_mods) options.env_set["PORT_TRACE_BATTLE"] = "1";
        std::vector<std::string> args = {"--disc", dir_.file("qz.iso"), "--start-mission",
                                         std::string(c.mission) + options_text, "--window-pos", "0,0"};
        if (!input_script.empty()) args.insert(args.end(), {"--input-script", input_script});
        if (c.guide_mods) args.insert(args.end(), {"--mods-dir", kGuideMods});
        test_support::fast_forward_until(drawn_from, args);
        const test_support::ProgramResult r =
            test_support::run_talvor(args, dir_.file(std::string("data-map-") + c.mission), options);
        ASSERT_TRUE(r.ready) << "no battle: " << r.out << r.err.substr(0, 4000);
        ASSERT_FALSE(has(r.err, kHeldForGood)) << r.err.substr(0, 4000);
        EXPECT_GE(earth, 0.9) << "the map's middle shows too little of its ground";
        // A start without map=1 goes the player's way, through the briefing's Diro Veza Du.
        if (!input_script.empty()) {
            EXPECT_TRUE(has(r.err, "[hub] to Diro Veza Du\n")) << r.err.substr(0, 4000);
        }
        // The map goes on after the briefing's block end: the start block's marker, the
        // fade, the goto over a command, the enemy unit (the guide's mission leaves it
        // to its mission table: its goto passes command 41 by, on to the unit's activation).
        size_t at = r.err.find("[map] enter: ");
        const char* const brought_on = c.guide_mods ? "10 kind 0 op 44 " : "8 kind 0 op 41 ";
        for (const std::string command : {"4 kind 76 ", "5 kind 0 op 13 ", "6 kind 0 op 27 ", brought_on}) {
            at = at == std::string::npos ? at : r.err.find(step + command, at);
            EXPECT_NE(at, std::string::npos) << command;
        }
        EXPECT_EQ(r.err.find(step + "7 "), std::string::npos) << "the goto's target";
        if (c.guide_mods) {
            EXPECT_EQ(r.err.find(step + "8 "), std::string::npos) << "the guide's goto's target";
        }
        // The guide's mission is fought on its new arena.
        const int arena = c.guide_mods ? testdisc::kGuideMarshArena : testdisc::kDiscMissionArena;
        EXPECT_TRUE(has(r.err, "[map] battle: arena " + std::to_string(arena) + ", time of day "))
            << r.err.substr(0, 4000);
        EXPECT_FALSE(has(r.err, ": refused")) << r.err.substr(0, 4000);
        if (c.guide_mods) {
            EXPECT_TRUE(has(r.out, "[mods] new stage 23 (\"marsh\"): starts as retail stage 0 by reference")) << r.out;
            // The enemy is the mission table's unit of one monster (the section's monster 5),
            // not the disc mission's three: the enemy's second and third places are empty (-1).
            const size_t frame = r.out.find("[battle] frame ");
            ASSERT_NE(frame, std::string::npos) << r.out;
            const std::string line = r.out.substr(frame, r.out.find('\n', frame) - frame);
            const test_support::Pattern one_enemy(R"(hp/energy:( [1-9]\d*/\d+){4}( -1/0){2}$)");
            EXPECT_TRUE(one_enemy.search(line)) << line;
        }
    }
}

// With map=1 each mission's map starts as soon as its hub part is applied.
TEST_F(StartMissionTestDisc, EachStorysMissionsAndTheGuidesNewMissionReachTheirGroundAndBattle) {
    reach_ground_and_battle(",map=1", "", 250);
}

// Without map=1 each mission is played from the title as a player plays it: its world
// map menu runs the briefing, which opens Diro Veza Du; B leaves it (pressed again on
// the world map menu, where it does nothing) and START sets out for the map. The
// presses fall on game frames, which the title, the hub and the army screen take
// alike for every mission of the disc.
TEST_F(StartMissionTestDisc, EachStorysMissionsAndTheGuidesNewMissionArePlayedFromTheTitleToTheirBattle) {
    reach_ground_and_battle("", "500:B,560:B,700:START", 720);
}

// A run that plays on past its first mission, as a player does without starting the
// program again: the first mission's map starts at once (map=1); in its battle the
// player tries to escape with L (the test disc's missions end won either way, unless
// the disc is changed to lose them), A closes the reward, B leaves the next mission's
// army screen, START sets out, and the second map's battle is fought the same way.
struct RunPresses {
    int second_map_from, second_map_to;  // the game frames the second map's start lies in
    std::string script;
};
RunPresses two_mission_presses() {
    return {2880, 3150,
            test_support::presses("L", 300, 2000, 10) + test_support::presses("A", 2000, 2400, 30) +
                test_support::presses("B", 2400, 2780, 40) + test_support::presses("START", 2800, 2860, 30) +
                test_support::presses("L", 3000, 4800, 10) + test_support::presses("A", 4800, 5200, 30)};
}

// Plays `first` and on until `done` says so, and checks the second map: it starts in the
// free cursor mode with its clock running whatever the first map ended in, its picture
// fades in from the black it starts in, and its script runs on to its engagement.
void StartMissionTestDisc::play_on(const std::string& disc, const char* first, const RunPresses& p,
                                   const std::function<bool(const std::string&)>& done) {
    SCOPED_TRACE(first);
    const std::string second_enter = "[map] enter: ";
    const auto second_map = [&](const std::string& err) {
        const size_t one = err.find(second_enter);
        return one == std::string::npos ? one : err.find(second_enter, err.find("after a battle 1", one));
    };
    const std::string waiting = " kind 0 op 25 ";
    double earth = 0.0;
    test_support::ProgramOptions options;
    options.timeout_seconds = 180;
    options.env_set["PORT_TURBO"] = "1";
    options.env_set["PORT_TRACE_MAP"] = "30";  // the map's state every 30 frames, and each step of the script
    options.env_set["PORT_TRACE_MAP_STATE"] = "1";
    options.ready = [&](const test_support::ProgramResult& so_far) {
        const size_t second = second_map(so_far.err);
        test_support::Screen screen;
        if (second != std::string::npos && earth < 0.9 &&
            so_far.err.find(std::to_string(testdisc::kDiscMissionWait) + waiting, second) != std::string::npos &&
            read_screen(&screen))
            earth = std::max(earth, earth_share(screen));
        return second != std::string::npos && done(so_far.err.substr(second));
    };
    std::vector<std::string> args = {"--disc", disc, "--start-mission", std::string(first) + ",map=1",
                                     "--window-pos", "0,0", "--input-script", p.script};
    // Only the second map's start is drawn in full.
    test_support::fast_forward_until(p.second_map_from, args);
    test_support::fast_forward_after(p.second_map_to, args);
    const test_support::ProgramResult r =
        test_support::run_talvor(args, dir_.file(std::string("data-run-") + first), options);
    ASSERT_TRUE(r.ready) << r.out.substr(r.out.size() > 6000 ? r.out.size() - 6000 : 0) << r.err.substr(0, 6000);
    const std::string second = r.err.substr(second_map(r.err));
    // Its entry line names the mode it starts in, not the one the first map ended in.
    const std::string entry = second.substr(0, second.find('\n'));
    EXPECT_TRUE(has(entry, ", mode 0")) << entry;
    EXPECT_GE(earth, 0.9) << "the second map's middle shows too little of its ground";
    for (const int pc : {testdisc::kDiscMissionMapStart + 1, testdisc::kDiscMissionWait, testdisc::kDiscMissionLoop})
        EXPECT_TRUE(test_support::Pattern(R"(\[map\] script [avl]\d\d\.lsc: pc )" + std::to_string(pc) + " ")
                        .search(second))
            << "command " << pc << " of the second map:\n" << second.substr(0, 4000);
    EXPECT_TRUE(has(second, "[map] battle: arena " + std::to_string(testdisc::kDiscMissionArena))) << second;
    // The first map ended in mode 4; the second runs in mode 0 and its clock goes on.
    const size_t ended = r.out.find("mode 4 phase 0  pc " + std::to_string(testdisc::kDiscMissionWon));
    ASSERT_NE(ended, std::string::npos) << r.out.substr(0, 4000);
    const test_support::Pattern running(R"(clock day 0 12:0[1-9]:\d\d  flags [0-9A-F]{8}  mode 0 phase 0  pc )" +
                                        std::to_string(testdisc::kDiscMissionWait) + "\n");
    EXPECT_TRUE(running.search(r.out.substr(ended))) << r.out.substr(ended, 6000);
    EXPECT_FALSE(has(r.err, ": refused")) << r.err.substr(0, 4000);
    EXPECT_FALSE(has(r.err, "waits here for good")) << r.err.substr(0, 4000);
}

// Each story's first two missions in one run each; story 0's goes on through its second
// mission's end to the hub of its third.
TEST_F(StartMissionTestDisc, ARunPlaysOnThroughEachStorysSecondMission) {
    const RunPresses p = two_mission_presses();
    play_on(dir_.file("qz.iso"), "a01", p, [](const std::string& second) {
        return has(second, "[hub] enter: story 0, mission 2, ") && has(second, "[hub] \"a03.lsc\": loaded");
    });
    for (const char* first : {"v01", "l01"})
        play_on(dir_.file("qz.iso"), first, p, [](const std::string& second) { return has(second, "[map] battle: "); });
}

// A mission lost and tried again: the disc's a01 ends lost whatever its battle's outcome,
// the hub holds its briefing again and START sets out for the same map once more.
TEST_F(StartMissionTestDisc, AMissionLostAndTriedAgainPlaysOn) {
    platform::dvd::disc_image::GcmContent content = testdisc::test_disc_content(testdisc::build_main_dol());
    testdisc::MissionSpec lost = testdisc::disc_mission(0, 1);
    for (testdisc::MissionCommand& c : lost.commands)
        if (c.index == testdisc::kDiscMissionWon) c.bytes = {{2, 0}};
    testdisc::put_disc_file(content, "a01.lsc", testdisc::build_mission_script(lost));
    std::string error;
    ASSERT_TRUE(platform::dvd::disc_image::write_gcm_file(content, dir_.file("lost.iso"), error)) << error;
    // The lost map leaves for the hub at once; the hub's briefing is over near frame 1790.
    RunPresses p{1840, 2150,
                 test_support::presses("L", 300, 1600, 10) + test_support::presses("START", 1700, 1800, 20) +
                     test_support::presses("L", 2200, 4000, 10)};
    play_on(dir_.file("lost.iso"), "a01", p, [](const std::string& second) { return has(second, "[map] battle: "); });
}

// The debug menu opened over a story mission's map and left again, on a run's second
// mission (whose map start puts over it the black that its start block then fades
// out): the map comes back as it stood, its clock running on from where it was, its
// ground in view and its script going on to its engagement.
TEST_F(StartMissionTestDisc, AStoryMapLeftForTheDebugMenuGoesOnAsItStood) {
    const std::string enter = "[map] enter: ";
    const auto third_enter = [&](const std::string& err) {
        size_t at = err.find(enter);
        for (int n = 0; n < 3 && at != std::string::npos; ++n) at = err.find(enter, at + 1);
        return at;
    };
    double earth = 0.0;
    test_support::ProgramOptions options;
    options.timeout_seconds = 120;
    options.env_set["PORT_TURBO"] = "1";
    options.env_set["PORT_TRACE_MAP"] = "10";
    options.env_set["PORT_TRACE_MAP_STATE"] = "1";
    options.ready = [&](const test_support::ProgramResult& so_far) {
        const size_t again = third_enter(so_far.err);
        if (again == std::string::npos) return false;
        test_support::Screen screen;
        if (earth < 0.9 && read_screen(&screen)) earth = std::max(earth, earth_share(screen));
        return earth >= 0.9 && has(so_far.err.substr(again), "[map] battle: ");
    };
    // The second map's start block waits from about frame 2930 to 3090: the menu opens
    // in that wait, past the block's fade in.
    std::vector<std::string> args = {"--disc",        dir_.file("qz.iso"), "--start-mission",
                                     "a01,map=1",     "--window-pos",      "0,0",
                                     "--input-script", two_mission_presses().script, "--menu-script",
                                     "2950:debugmenu=open,3010:debugmenu=leave"};
    test_support::fast_forward_until(2900, args);
    test_support::fast_forward_after(3500, args);
    const test_support::ProgramResult r = test_support::run_talvor(args, data_dir(), options);
    const size_t again = third_enter(r.err);
    ASSERT_NE(again, std::string::npos) << "the map was not entered again\n" << r.out.substr(0, 6000);
    EXPECT_TRUE(r.ready) << "ground share " << earth << "\n" << r.err.substr(again, 6000);
    // The menu opened near 12:03 on the map's clock; a map set up anew would start at 12:00.
    const size_t left = r.out.find("leaving scene -1");
    const size_t clock = left == std::string::npos ? left : r.out.find("clock day 0 ", left);
    ASSERT_NE(clock, std::string::npos) << r.out.substr(0, 6000);
    EXPECT_GE(r.out.substr(clock + 12, 8), "12:02:30") << "the clock went back to the mission's start";
}

}  // namespace
