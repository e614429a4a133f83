// Enemy routes of a mod on the test disc: a mission's map started with
// --start-mission binds the mission's enemy units to the routes the mod gives them,
// and a unit standing on the map starts walking its route.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/core_mission_script.h"
#include "tests/support/disc_fixture.h"
#include "tests/support/mod_folder.h"
#include "tests/support/port_program_text.h"
#include "tests/support/run_program.h"
#include "tests/support/screen.h"

namespace {

using test_support::mission_script::kScriptBytes;
using test_support::mission_script::offset_of;
using test_support::mission_script::put16;

constexpr size_t kPlacementsAt = 168, kPlacementBytes = 8;
constexpr int kEnemyRowFirst = 8, kPlacements = 16;
constexpr uint8_t kOnMap = 1, kNotDeployed = 2;

// A mission whose hub part reaches the world map menu and whose map loop waits; enemy
// unit 0 stands on the map at (-200, 0), the others are not deployed.
std::vector<uint8_t> route_mission_script() {
    std::vector<uint8_t> s(kScriptBytes, 0);
    for (int row = 0; row < kPlacements; ++row) s[kPlacementsAt + kPlacementBytes * row + 2] = kNotDeployed;
    const size_t enemy = kPlacementsAt + kPlacementBytes * kEnemyRowFirst;
    s[enemy + 2] = kOnMap;
    put16(s, enemy + 4, uint16_t(-200));
    for (int i = 0; i < 1024; ++i) s[offset_of(i)] = 0xFF;
    put16(s, 296, offset_of(0));
    put16(s, 298, offset_of(10));
    s[offset_of(0)] = 0x4C;
    put16(s, offset_of(0) + 2, 2);
    s[offset_of(10)] = 0;
    s[offset_of(10) + 1] = 15;
    return s;
}

using test_support::has;

class RoutesProgram : public test_support::ProgramTest {
protected:
    // The test disc with a02's map, and a mod that gives each of its enemy units two
    // routes: the first of two points, the second of the given points with weight 3.
    void write_disc_and_mod(const char* route0 = "[[0, 0], [300, 300]]", const char* route1 = "[\"base:0\"]") {
        std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
            {"map001_map_001.dat", std::vector<uint8_t>(41248, 0)},
            {"map001W.dat", std::vector<uint8_t>(1236, 0)},
        };
        for (const char* name : {"a01.lsc", "a02.lsc"}) files.push_back({name, route_mission_script()});
        disc_test::write_disc(dir_.file("qz.iso"), {.title_files = true, .extra_files = files});
        std::string toml;
        for (int u = 0; u < 8; ++u)
            toml += "[enemy_route.a02." + std::to_string(u) + "]\nroute.0.points = " + route0 +
                    "\nroute.1.points = " + route1 + "\nroute.1.weight = 3\n";
        mods.put("patrol/data/routes.toml", toml);
    }
    test_support::ModsFolder mods;
};
TALVOR_PROGRAM_SUITE(RoutesProgram);

TEST_F(RoutesProgram, AMissionsMapBindsItsEnemyUnitsAndAUnitOnTheMapStartsItsRoute) {
    write_disc_and_mod();
    test_support::ProgramOptions options;
    test_support::on_null_device_unpaced(options);
    options.timeout_seconds = 180;
    options.ready = [](const test_support::ProgramResult& so_far) {
        return has(so_far.out, "[missionsel] map=1: the mission's map starts") &&
               has(so_far.out, "[routes] a02 enemy 7: takes route ") && has(so_far.out, "[routes] a02 enemy 0: starts route");
    };
    const test_support::ProgramResult r = test_support::run_talvor(
        {"--disc", dir_.file("qz.iso"), "--mods-dir", mods.path(), "--start-mission", "a02,map=1"}, data_dir(),
        options);
    EXPECT_TRUE(r.ready) << r.out << r.err;
    EXPECT_TRUE(has(r.out, "[routes] 8 enemy unit(s) of the installed mods have routes\n")) << r.out;
    for (int u = 0; u < 8; ++u)
        EXPECT_TRUE(has(r.out, "[routes] a02 enemy " + std::to_string(u) + ": takes route ")) << u << r.out;
    EXPECT_TRUE(has(r.out, " of 2; weights 1, 3; random state 0x")) << r.out;
    // Enemy unit 0 stands on the map, moving: the map's enemy AI hands it to the route the
    // mission's random state chose for it, which starts at its first point.
    const bool first = has(r.out, "[routes] a02 enemy 0: takes route 0 (1 of 2;");
    EXPECT_TRUE(first || has(r.out, "[routes] a02 enemy 0: takes route 1 (2 of 2;")) << r.out;
    EXPECT_TRUE(has(r.out, first ? "[routes] a02 enemy 0: starts route 0 at (-200, 0), to point 0 (0, 0)\n"
                                 : "[routes] a02 enemy 0: starts route 1 at (-200, 0), to point 0 (base 0)\n"))
        << r.out;
}

// With the route view on, the menu draws the routes over the map: the window shows
// the chosen routes' yellow, and a screenshot taken from the menu shows the game
// alone, like every overlay of the menu. Both routes lie where the map's camera
// looks at the start.
TEST_F(RoutesProgram, TheRouteViewDrawsTheRoutesOverTheMapButNotIntoScreenshots) {
    write_disc_and_mod("[[-300, 0], [-200, 60]]", "[[-250, -40], [-150, 40]]");
    const std::string shots = dir_.file("shots");
    test_support::ProgramOptions options;
    options.timeout_seconds = 180;
    // The menu script counts frames and the overlay stays on the map after the shot,
    // so frames need not wait for the 60 Hz pace.
    options.env_set["PORT_TURBO"] = "1";
    test_support::Screen window;
    bool looked = false;
    options.ready = [&](const test_support::ProgramResult& so_far) {
        if (!looked && has(so_far.out, "[menu] look\n")) looked = read_screen(&window);
        return has(so_far.out, "Screenshot saved: ");
    };
    std::vector<std::string> args = {"--disc", dir_.file("qz.iso"), "--mods-dir", mods.path(), "--start-mission",
                                     "a02,map=1", "--set", "dev.route_view=1", "--set", "dev.screenshot_dir=" + shots,
                                     "--menu-script", "1400:toast=look,1500:shot"};
    // The window is looked at from the toast (frame 1400) on and the screenshot comes
    // after it, so only the frames from 30 before the toast are drawn in full: the
    // mission's start and the enemy's route are the game's ticks, which fast forward
    // runs all the same.
    test_support::fast_forward_until(1370, args);
    const test_support::ProgramResult r = test_support::run_talvor(args, data_dir(), options);
    ASSERT_TRUE(r.ready) << r.out << r.err;
    ASSERT_TRUE(has(r.out, "[routes] a02 enemy 0: starts route")) << r.out;
    const auto yellow = [](const test_support::Screen& screen) {
        int n = 0;
        for (const test_support::Rgb& p : screen.pixels) n += test_support::near(p, {0xFF, 0xD0, 0x40}, 8) ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(looked);
    EXPECT_GT(yellow(window), 20);
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(shots)) files.push_back(entry.path().string());
    ASSERT_EQ(files.size(), 1u);
    test_support::Screen shot;
    ASSERT_TRUE(test_support::read_png(files[0], &shot));
    EXPECT_EQ(yellow(shot), 0) << files[0];
}

}  // namespace
