// Enemy routes of mods: their entries, the route set built from several mods'
// data with its checks, the random choice, and the route following tick by tick.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "port/core/src/game/map/map_state.h"
#include "port/core/src/game/map/map_units.h"
#include "port/core/src/game/mission/mission_files.h"
#include "port/src/mods/enemy_routes.h"
#include "port/src/mods/mod_data_folder.h"
#include "port/src/mods/mod_data_merge.h"
#include "port/src/mods/route_map.h"
#include "port/src/mods/route_view.h"
#include "port/src/mods/toml_reader.h"
#include "tests/support/mod_folder.h"
#include "tests/support/port_mod_toml.h"

namespace {

using test_support::mod_toml::edits_of;

// Each row holds one section with one fault and a fragment of the sentence that must refuse it.
// The rows sit just past the limits: unit 8 and route 8 when 7 is the highest, x = 1409 when 1408
// is the last on the map, base 8, an empty point list and weight 0.
TEST(EnemyRouteEntries, RefuseWhatCannotBeARoute) {
    const struct {
        const char* toml;
        const char* refusal;
    } cases[] = {
        {"[enemy_route.a05]\nx = 1\n", "enemy_route.a05.x: the enemy unit is 0 to 7"},
        {"[enemy_route.a05.8]\nroute.0.weight = 1\n", "enemy_route.a05.8: the enemy unit is 0 to 7"},
        {"[enemy_route.a05.1]\nroad.0.weight = 1\n", "enemy_route.a05.1: the entries are route.<0-7>.points"},
        {"[enemy_route.a05.1]\nroute.8.weight = 1\n", "enemy_route.a05.1.route.8: a unit has routes 0 to 7"},
        {"[enemy_route.a05.1]\nroute.0.points = [[1409, 0]]\n", "point 0 (1409, 0) is off the map"},
        {"[enemy_route.a05.1]\nroute.0.points = [\"base:8\"]\n", "point 0 is neither [x, z]"},
        {"[enemy_route.a05.1]\nroute.0.points = []\n", "enemy_route.a05.1.route.0.points needs 1 to 32 points"},
        {"[enemy_route.a05.1]\nroute.0.weight = 0\n", "weight is a whole number from 1 to 1000"},
        {"[enemy_route.a05.1]\nroute.0.after = \"wait\"\n", "after is \"ai\""},
        {"[enemy_route.a05.1]\nroute.0.start = \"now\"\n", "start is \"ai\""},
        {"[enemy_route.a05.1]\nroute.0.speed = 2\n", "unknown member \"speed\" (points, weight, after, start)"},
        {"[enemy_route.kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk.1]\nroute.0.weight = 2\n", "is not a mission: a01 to a38"},
    };
    for (const auto& c : cases) {
        std::string refusal;
        // The second argument collects the refusal's text. A refused entry must leave no edit at
        // all, so that no later step meets a half-read route.
        const ModDataEditList edits = edits_of(c.toml, &refusal);
        EXPECT_TRUE(edits.empty()) << c.toml;
        EXPECT_NE(refusal.find(c.refusal), std::string::npos) << c.toml << " -> " << refusal;
    }
}

TEST(EnemyRouteEntries, StorePointsAndRulesUnderTheLowerCaseMission) {
    // A05 is written in capitals and must come out as a05, because the path is the key by which
    // edits of different mods meet. A name that is no code, such as my-key, is kept as a new
    // mission's key.
    const ModDataEditList edits = edits_of(
        "[enemy_route.A05.1]\nroute.2.points = [[-1408, 10.5], \"base:3\"]\nroute.2.after = \"loop\"\n"
        "[enemy_route.my-key.0]\nroute.0.start = \"mission\"\n");
    ASSERT_EQ(edits.size(), 3u);
    EXPECT_EQ(edits[0].path, "enemy_route.a05.1.route.2.points");
    EXPECT_EQ(edits[0].route_mission, "a05");
    // For a list of points the value is the number of points, here 2, and the points themselves
    // travel in the edit's bytes as an array of RoutePoint.
    EXPECT_EQ(edits[0].value, 2);
    ASSERT_EQ(edits[0].bytes.size(), 2 * sizeof(RoutePoint));
    RoutePoint points[2];
    // Copied out rather than cast, since a byte buffer is not an array of RoutePoint objects.
    std::memcpy(points, edits[0].bytes.data(), sizeof points);
    EXPECT_EQ(points[0].x, -1408.0f);
    EXPECT_EQ(points[0].z, 10.5f);
    // A base of -1 marks a point given by its own coordinates; any other number is the base named
    // in "base:3".
    EXPECT_EQ(points[0].base, -1);
    EXPECT_EQ(points[1].base, 3);
    // For the after and start rules there are no points to count, and the value is the rule's
    // constant.
    EXPECT_EQ(edits[1].value, kAfterLoop);
    EXPECT_EQ(edits[2].route_mission, "my-key");
    EXPECT_EQ(edits[2].value, kStartMission);
}

// The letter gives the story (a is 0, v is 1, l is 2, in either case) and the number less one
// gives the slot, so l10 is story 2, slot 9. Slot numbers start at 0, which is why a00 is refused.
TEST(EnemyRouteEntries, MissionCodes) {
    const struct {
        const char* text;
        int ok;
        int32_t story, slot;
    } cases[] = {{"a05", 1, 0, 4}, {"V3", 1, 1, 2}, {"l10", 1, 2, 9}, {"a00", 0, 0, 0},
                 {"a123", 0, 0, 0}, {"x05", 0, 0, 0}, {"a", 0, 0, 0},   {"a5b", 0, 0, 0}};
    for (const auto& c : cases) {
        int32_t story = -1, slot = -1;
        EXPECT_EQ(mission_code_parse(c.text, &story, &slot), c.ok) << c.text;
        if (c.ok) {
            // Story and slot are compared as one number: l10 gives 2 * 100 + 9 = 209. Two digits
            // at most keep the slot below 100, so two different pairs cannot give the same sum.
            EXPECT_EQ(story * 100 + slot, c.story * 100 + c.slot) << c.text;
        }
    }
}

// Several mods' data merged in load order, and a context that records the reports.
class RouteBuild : public ::testing::Test {
protected:
    // Merges text as the next mod in load order without touching the disk. The edits then have no
    // file to name, so their reports start at the section's name; add_mod_folder is the way to get
    // file and line.
    void add_mod(const std::string& name, const std::string& toml) {
        ModDataFolder folder;
        folder.edits = edits_of(toml);
        moddata_merge_all(data_, &folder, name.c_str(), mods_++, nullptr, nullptr);
    }
    // Builds the set from all that was merged so far. The caller owns the result and gives it back
    // with routes_free.
    EnemyRouteSet* build() {
        RouteBuildContext c;
        // Each report is kept as "mod:severity text", the mod being its place in load order. In
        // these tests severity 1 goes with a warning after which the route or its mission is still
        // usable or another mod's is taken, and 2 with something dropped.
        c.report = [](void* self, int32_t mod, int32_t severity, const char* text) {
            static_cast<RouteBuild*>(self)->reports_.push_back(std::to_string(mod) + ":" + std::to_string(severity) +
                                                               " " + text);
        };
        c.report_context = this;
        // These lookups stand in for the game's files: every mission plays on stage 4, and every
        // enemy slot has marshal 3 except unit 7 of slot 4, whose 255 means an empty slot.
        c.mission_stage = [](void*, int32_t, int32_t) { return 4; };
        c.unit_marshal = [](void*, int32_t, int32_t slot, int32_t unit) { return slot == 4 && unit == 7 ? 255 : 3; };
        c.stage_cells = [](void* self, int32_t) -> const uint8_t* { return static_cast<RouteBuild*>(self)->cells_; };
        c.lookup_context = this;
        // Story 1 gets one new mission, placed after its retail ones. The key has a capital H
        // while the routes below write harbour, so the lookup has to ignore case.
        c.new_missions[1] = 1;
        c.new_mission_keys[1].push_back("Harbour");
        return routes_build(data_, c);
    }
    // The mod's data read from its folder, as a start reads it, with its messages.
    void add_mod_folder(const std::string& name, const std::string& toml) {
        mods_folder_.put(name + "/data/routes.toml", toml);
        // Messages of the reading step get the prefix "read:" in place of a mod number, which
        // tells them apart from those of the build in the same list.
        ModDataFolder* folder = moddata_load_folder((mods_folder_.path() + "/" + name).c_str(),
                                                    [](void* self, int32_t severity, const char* text) {
                                                        static_cast<RouteBuild*>(self)->reports_.push_back(
                                                            "read:" + std::to_string(severity) + " " + text);
                                                    },
                                                    this);
        // A failed ASSERT leaves this helper but not the test that called it, so a test goes on
        // with the mod unmerged.
        ASSERT_NE(folder, nullptr);
        moddata_merge_all(data_, folder, name.c_str(), mods_++, nullptr, nullptr);
        // The folder is freed before build runs, so the merged data has to stand on its own from
        // here on.
        moddata_folder_free(folder);
    }
    void TearDown() override { moddata_free(data_); }

    test_support::ModsFolder mods_folder_;
    // GoogleTest makes a new fixture object for each test, so the merged data, the mod count, the
    // terrain and the reports all start afresh.
    ModData* data_ = moddata_new();
    int32_t mods_ = 0;
    // One byte for each of the 90 x 90 cells, row by row. Zero is passable, and a test puts its
    // walls in before it calls build.
    uint8_t cells_[90 * 90] = {};
    std::vector<std::string> reports_;
};

// A unit takes its routes from one mod as a whole. The two mods use different route numbers, 0 and
// 1 against 3, so the merge keeps them all and it is the build that must drop the first mod's
// instead of mixing them.
TEST_F(RouteBuild, TheLaterModsRoutesWinAndTheEarlierModIsWarned) {
    add_mod("first", "[enemy_route.a05.1]\nroute.0.points = [[0, 0]]\nroute.1.points = [[5, 5]]\n");
    add_mod("second", "[enemy_route.a05.1]\nroute.3.points = [[100, 0], \"base:1\"]\nroute.3.weight = 7\n");
    EnemyRouteSet* set = build();
    ASSERT_EQ(set->units.size(), 1u);
    const EnemyUnitRoutes& unit = set->units[0];
    EXPECT_EQ(unit.name, "enemy_route.a05.1");
    EXPECT_EQ(unit.mod, "second");
    EXPECT_EQ(unit.story * 100 + unit.slot, 4);
    ASSERT_EQ(unit.route_count, 1);
    // The routes in use are packed from index 0, while number keeps the one written in the file:
    // route 3 stands at index 0.
    EXPECT_EQ(unit.routes[0].number, 3);
    EXPECT_EQ(unit.routes[0].weight, 7);
    EXPECT_EQ(unit.routes[0].point_count, 2);
    ASSERT_EQ(reports_.size(), 1u);
    // The warning goes to mod 0, whose routes are not used, and not to the mod that won.
    EXPECT_EQ(reports_[0], "0:1 enemy_route.a05.1: the routes of \"second\" (later in the load order) are used for "
                           "this unit, not this mod's");
    routes_free(set);
}

// A route whose points are refused is refused once, for its points: its weight is
// no second mistake. A route that never had points is still told so.
TEST_F(RouteBuild, ARouteWhosePointsAreRefusedIsRefusedOnce) {
    // Three fates in one section: route 0 loses its points at reading and leaves a lone weight,
    // route 1 is good, and route 2 has a rule but was never given points.
    add_mod_folder("m",
                   "[enemy_route.a05.1]\nroute.0.points = [[0, 99999]]\nroute.0.weight = 3\n"
                   "route.1.points = [[0, 0]]\nroute.2.after = \"stay\"\n");
    EnemyRouteSet* set = build();
    ASSERT_EQ(set->units.size(), 1u);
    EXPECT_EQ(set->units[0].route_count, 1);
    const std::vector<std::string> expected = {
        "read:2 data/routes.toml line 2: enemy_route.a05.1.route.0.points: point 0 (0, 99999) is off the map: x and z "
        "must be within -1408 to 1408 (the map is 90 x 90 cells of 32 units from -1440, and no team's middle passes "
        "1408)",
        "0:2 data/routes.toml line 5: enemy_route.a05.1.route.2 has a weight or an after rule but no points; it is not "
        "used",
    };
    EXPECT_EQ(reports_, expected);
    routes_free(set);
}

TEST_F(RouteBuild, UnknownMissionsUnitsAndWallsDropOnlyWhatTheyConcern) {
    // Cell 45 starts at coordinate 0, as (0 + 1440) / 32 = 45, and runs to 32. The point (10, 10)
    // therefore lies on it, and the way from (-100, 0) to (100, 0) enters it at (0, 0).
    cells_[45 * 90 + 45] = kTerrainWall;  // the cell around (0, 0)
    add_mod("m",
            "[enemy_route.a40.0]\nroute.0.points = [[0, 100]]\n"
            "[enemy_route.a05.7]\nroute.0.points = [[0, 100]]\n"
            "[enemy_route.nowhere.0]\nroute.0.points = [[0, 100]]\n"
            "[enemy_route.harbour.2]\nroute.0.points = [[10, 10]]\nroute.1.points = [[-100, 0], [100, 0]]\n"
            "route.2.weight = 3\n");
    // A point on a wall drops its route, but a way across a wall only brings a warning, as the
    // team can give up that point and go on. So route 1 of harbour is the one that remains.
    EnemyRouteSet* set = build();
    ASSERT_EQ(set->units.size(), 1u);
    const EnemyUnitRoutes& unit = set->units[0];
    EXPECT_EQ(unit.story, 1);
    // The key harbour resolves to the first slot after the story's retail missions, counted from
    // 0.
    EXPECT_EQ(unit.slot, 21);
    ASSERT_EQ(unit.route_count, 1);
    EXPECT_EQ(unit.routes[0].number, 1);
    const std::vector<std::string> expected = {
        "0:2 enemy_route.a40.0: unknown mission: Azmer's story has 22 missions (22 retail, 0 new from the installed "
        "mods), so there is no a40; its routes are not used",
        "0:2 enemy_route.a05.7: unknown unit: mission a05 has no enemy unit 7 (its enemy.7.marshal is 255, an empty "
        "slot); its routes are not used",
        "0:2 enemy_route.nowhere.0: unknown mission: no installed mod has a new mission with the key \"nowhere\"; its "
        "routes are not used",
        "0:2 enemy_route.harbour.2.route.0: point 0 (10, 10) is on a wall cell (column 45, row 45 of stage 4's "
        "terrain); the route is not used",
        "0:1 enemy_route.harbour.2.route.1: the way from point 0 (-100, 0) to point 1 (100, 0) crosses a wall cell at "
        "(0, 0); the team stops there and goes on to the next point (after 5 s at most)",
        "0:2 enemy_route.harbour.2.route.2 has a weight or an after rule but no points; it is not used",
    };
    EXPECT_EQ(reports_, expected);
    routes_free(set);
}

// A route that names, by its key, a new mission that a later mod's mission of the same place
// replaced is told so: the mod that has it is installed, its mission is not played.
TEST_F(RouteBuild, ARouteNamingAReplacedMissionsKeySaysWhichModReplacedIt) {
    // Both mods fill slot 22, which is mission a23 as codes count from 1. The later one wins the
    // slot, so the key bog no longer leads to a mission that is played.
    add_mod("bog", "[mission.azmer.22]\nscript = 'b.lsc'\nkey = 'bog'\n");
    add_mod("marsh", "[mission.azmer.22]\nscript = 'm.lsc'\nkey = 'marsh'\n");
    add_mod("zed", "[enemy_route.Bog.0]\nroute.0.points = [[0, 100]]\n");
    EnemyRouteSet* set = build();
    EXPECT_TRUE(set->units.empty());
    // Mod 2, which wrote the route, gets the report, since its routes are the ones lost.
    EXPECT_EQ(reports_, (std::vector<std::string>{
                            "2:2 enemy_route.bog.0: unknown mission: \"bog\" has a new mission with the key \"bog\", "
                            "but \"marsh\", later in the load order, replaces it whole with its own mission a23; its "
                            "routes are not used"}));
    routes_free(set);
}

// Read from mods' files, every sentence of the build names the file and the line of the
// section it is about; a mission code written with one digit is said and is that mission, so
// that two mods that write it two ways give one unit its routes.
TEST_F(RouteBuild, SentencesNameTheFileAndLineAndA1IsSaidAndTakenAsA01) {
    cells_[45 * 90 + 45] = kTerrainWall;
    add_mod_folder("first", "[enemy_route.a5.1]\nroute.0.points = [[0, 100]]\nroute.0.weight = 2\n");
    add_mod_folder("second",
                   "# routes\n[enemy_route.a99.0]\nroute.0.points = [[0, 100]]\n"
                   "[enemy_route.marshh.0]\nroute.0.points = [[0, 100]]\n"
                   "[enemy_route.a05.7]\nroute.0.points = [[0, 100]]\n"
                   "[enemy_route.a05.1]\nroute.0.points = [[300, 0]]\nroute.1.points = [[10, 10]]\n"
                   "route.2.weight = 3\n");
    EnemyRouteSet* set = build();
    ASSERT_EQ(set->units.size(), 1u);
    EXPECT_EQ(set->units[0].name, "enemy_route.a05.1");
    EXPECT_EQ(set->units[0].mod, "second");
    // Route 0 is left: route 1 has its point on the wall cell and route 2 has no points.
    EXPECT_EQ(set->units[0].route_count, 1);
    // The sentences follow the order in which the units first appear in the merged data, not the
    // lines of a file. The first mod brought in a05.1, so that unit comes before a99, although the
    // second mod writes it last.
    const std::vector<std::string> expected = {
        "read:1 data/routes.toml line 2: enemy_route.a5.1 is taken as mission a05 (write a05, as its script file is "
        "named)",
        // The second mod's points of route 0 took the place of the first's: its weight is what it has left.
        "0:1 data/routes.toml line 3: enemy_route.a05.1: the routes of \"second\" (later in the load order) are used "
        "for this unit, not this mod's",
        "1:2 data/routes.toml line 10: enemy_route.a05.1.route.1: point 0 (10, 10) is on a wall cell (column 45, row "
        "45 of stage 4's terrain); the route is not used",
        "1:2 data/routes.toml line 11: enemy_route.a05.1.route.2 has a weight or an after rule but no points; it is "
        "not used",
        "1:2 data/routes.toml line 3: enemy_route.a99.0: unknown mission: Azmer's story has 22 missions (22 retail, 0 "
        "new from the installed mods), so there is no a99; its routes are not used",
        "1:2 data/routes.toml line 5: enemy_route.marshh.0: unknown mission: no installed mod has a new mission with "
        "the key \"marshh\"; its routes are not used",
        "1:2 data/routes.toml line 7: enemy_route.a05.7: unknown unit: mission a05 has no enemy unit 7 (its "
        "enemy.7.marshal is 255, an empty slot); its routes are not used",
    };
    EXPECT_EQ(reports_, expected);
    routes_free(set);
}

// A unit of mission a05 with two routes that have no points, which is enough for choosing and
// binding. Tests that walk a route fill in the points and change the unit number themselves.
EnemyUnitRoutes two_routes(int32_t w0, int32_t w1) {
    EnemyUnitRoutes unit;
    unit.story = 0;
    unit.slot = 4;
    unit.unit = 1;
    unit.route_count = 2;
    unit.routes[0].weight = w0;
    unit.routes[1].weight = w1;
    unit.routes[1].number = 1;
    return unit;
}

// The choice is a pure function of the seed and the unit, so the same battle seed gives the same
// routes again.
TEST(RouteChoice, DependsOnlyOnTheSeedAndTheUnitAndFollowsTheWeights) {
    const EnemyUnitRoutes unit = two_routes(3, 1);
    int32_t counts[2] = {};
    // With weights 3 and 1, about 3000 of the 4000 seeds should give route 0 and 1000 route 1. The
    // bounds below are loose, so they test the proportion and not one exact way of mixing the
    // seed.
    for (uint32_t seed = 0; seed < 4000; ++seed) ++counts[routes_choose(unit, seed)];
    EXPECT_GT(counts[0], 2 * counts[1]);
    EXPECT_GT(counts[1], 600);
    for (uint32_t seed : {1u, 77u, 0xDEADBEEFu}) EXPECT_EQ(routes_choose(unit, seed), routes_choose(unit, seed));
    EnemyUnitRoutes other = unit;
    // Nothing but the unit number differs, so a difference shows that units sharing a seed do not
    // all pick alike.
    other.unit = 2;
    int32_t differ = 0;
    for (uint32_t seed = 0; seed < 200; ++seed) differ += routes_choose(unit, seed) != routes_choose(other, seed);
    EXPECT_GT(differ, 0);
    // Weights that add up to 0 leave nothing to draw from, and the answer falls back to the first
    // route.
    EXPECT_EQ(routes_choose(two_routes(0, 0), 5), 0);
}

TEST(RouteTerrain, CellsWallsAndTheNearestReachablePoint) {
    std::vector<uint8_t> cells(90 * 90, 1);
    cells[0] = 17;
    EXPECT_EQ(terrain_cell_at(cells.data(), -5000, -5000), 3);  // clamped to cell 0, 17 reads as 3
    for (int32_t row = 0; row < 90; ++row) cells[row * 90 + 50] = kTerrainWall;  // a wall from x = 160 to 192
    float x = 0, z = 0;
    // The way ends at x = 150, short of the wall; the next one, to 300, must report the wall's
    // near edge, 160.
    EXPECT_EQ(terrain_way_blocked(cells.data(), 0, 0, 150, 0, &x, &z), 0);
    EXPECT_EQ(terrain_way_blocked(cells.data(), 0, 0, 300, 0, &x, &z), 1);
    EXPECT_EQ(x, 160.0f);
    const RoutePos points[3] = {{300, 0}, {-400, 0}, {250, 10}};
    const uint8_t valid[3] = {1, 1, 1};
    // From (100, 0) the points are 200, 500 and about 150 away. With the wall the farthest is the
    // one that can be reached; without terrain, distance alone decides and point 2 wins.
    EXPECT_EQ(route_nearest_point(points, valid, 3, 0, 100, 0, cells.data()), 1);  // the others lie behind the wall
    EXPECT_EQ(route_nearest_point(points, valid, 3, 0, 100, 0, nullptr), 2);
    // The search starts at index 3 of 3 points, so nothing is left to look at and the result is
    // the point count, meaning none.
    EXPECT_EQ(route_nearest_point(points, valid, 3, 3, 100, 0, nullptr), 3);
}

// A unit stepped through its route tick by tick.
struct Walker {
    EnemyRoute route;
    RoutePos pos[kRoutePointsMax] = {};
    uint8_t valid[kRoutePointsMax] = {};
    EnemyRouteState state;
    RouteFollowInputs in;
    RouteFollowResult out;

    // Positions are given twice because the follower reads the resolved place from pos and valid,
    // and the route's own point tells whether it is a base. Every point starts out valid and
    // plain.
    explicit Walker(std::vector<RoutePos> points, int32_t after = kAfterAi) {
        route.point_count = static_cast<int32_t>(points.size());
        route.after = after;
        for (size_t i = 0; i < points.size(); ++i) {
            pos[i] = points[i];
            valid[i] = 1;
            route.points[i] = {points[i].x, points[i].z, -1};
        }
        state.state = kRouteWaiting;
        in.radius = 10;
        in.speed = 2;
        // The default start rule waits until the unit moves, so this lets the route begin on the
        // first step.
        in.moving = 1;
    }
    std::vector<int32_t> step() {
        route_follow_step(&state, route, pos, valid, in, &out);
        std::vector<int32_t> kinds;
        // Only the kind of each event is kept, in the order it happened; one step can produce
        // several.
        for (int32_t e = 0; e < out.event_count; ++e) kinds.push_back(out.events[e][0]);
        return kinds;
    }
};

TEST(RouteFollow, WalksPointByPointAndHandsTheUnitBackToItsAi) {
    Walker w({{100, 0}, {200, 0}});
    EXPECT_EQ(w.step(), (std::vector<int32_t>{kEventStart}));
    EXPECT_EQ(w.out.output, kOutputGo);
    EXPECT_EQ(w.out.x, 100.0f);
    w.in.x = 95;  // within reach (16)
    EXPECT_EQ(w.step(), (std::vector<int32_t>{kEventReached}));
    EXPECT_EQ(w.out.x, 200.0f);
    w.in.x = 199;
    // Reaching the last point and ending the route fall in the same tick. The output is then none,
    // which leaves the unit to its AI at once.
    EXPECT_EQ(w.step(), (std::vector<int32_t>{kEventReached, kEventDoneAi}));
    EXPECT_EQ(w.state.state, kRouteEnded);
    EXPECT_EQ(w.out.output, kOutputNone);
}

TEST(RouteFollow, AnInvalidBasePointIsSkippedAtOnce) {
    Walker w({{0, 0}});
    w.route.points[0].base = 0;
    // A base point without a valid base has no place to walk to. With no point after it, the route
    // starts, skips and ends within one step.
    w.valid[0] = 0;
    EXPECT_EQ(w.step(), (std::vector<int32_t>{kEventStart, kEventNoBase, kEventDoneAi}));
}

TEST(RouteFollow, LoopsCountAndAStayingUnitHoldsAtTheLastPoint) {
    Walker loop({{0, 0}, {500, 0}}, kAfterLoop);
    // The unit stands on point 0 already, so this first step starts the route and moves on to
    // point 1.
    loop.step();
    loop.in.x = 500;
    EXPECT_EQ(loop.step(), (std::vector<int32_t>{kEventReached, kEventLoop}));
    EXPECT_EQ(loop.state.loops, 1);
    EXPECT_EQ(loop.out.x, 0.0f);
    Walker stay({{0, 0}}, kAfterStay);
    // A single point under the unit's feet is started, reached and held in one tick, and the state
    // becomes holding instead of ended.
    EXPECT_EQ(stay.step(), (std::vector<int32_t>{kEventStart, kEventReached, kEventDoneStay}));
    EXPECT_EQ(stay.state.state, kRouteHolding);
    EXPECT_EQ(stay.out.hold_at_last, 1);
}

TEST(RouteFollow, NoProgressForFiveSecondsSkipsThePoint) {
    Walker w({{1000, 0}, {-1000, 0}});
    // Skipping for lack of progress happens while this input is set. The unit stays where it is,
    // so it never gets nearer to x = 1000.
    w.in.progress_check = 1;
    w.step();
    std::vector<int32_t> last;
    // Counts the steps without an event; the step after them reports the skip. The limit of 400
    // ends the loop if that event does not come.
    int32_t ticks = 0;
    while (ticks < 400 && (last = w.step()).empty()) ++ticks;
    EXPECT_EQ(ticks, kRouteStuckTicks);
    EXPECT_EQ(last, (std::vector<int32_t>{kEventNoNearer}));
    EXPECT_EQ(w.out.x, -1000.0f);
}

TEST(RouteFollow, AfterAnEngagementItGoesOnFromTheNearestPointAhead) {
    Walker w({{0, 0}, {100, 0}, {200, 0}, {300, 0}});
    // Far from every point, so that the first step starts the route without reaching anything.
    w.in.x = -500;
    w.step();
    w.state.resume = 1;
    // The nearest point is the last, 10 away at x = 300 and within reach, so points 0 to 2 are
    // passed over and the route ends in the same step.
    w.in.x = 290;
    EXPECT_EQ(w.step(), (std::vector<int32_t>{kEventAfterEngagement, kEventReached, kEventDoneAi}));
}

TEST(RouteFollow, WaitingWithStartAiWaitsUntilTheAiMovesTheUnit) {
    Walker w({{0, 0}});
    w.in.moving = 0;
    EXPECT_TRUE(w.step().empty());
    EXPECT_EQ(w.state.state, kRouteWaiting);
    w.route.start = kStartMission;
    EXPECT_EQ(route_should_start_now(w.state, w.route, 1), 1);
    // The unit still does not move, but the mission rule starts the route anyway, and
    // start_walking tells the caller to set it going.
    EXPECT_EQ(w.step(), (std::vector<int32_t>{kEventStart, kEventReached, kEventDoneAi}));
    EXPECT_EQ(w.out.start_walking, 1);
}

// Being beaten overrides the start rule. Once that mark is cleared, the same state may start again
// with nothing else changed.
TEST(RouteFollow, ABeatenTeamIsNotSentOutOfItsBaseByItsRoute) {
    Walker w({{0, 0}});
    w.route.start = kStartMission;
    w.state.state = kRouteWaiting;
    w.state.beaten = 1;
    EXPECT_EQ(route_should_start_now(w.state, w.route, 1), 0);
    w.state.beaten = 0;
    EXPECT_EQ(route_should_start_now(w.state, w.route, 1), 1);
}

TEST(RouteFollow, WalksThroughItsOwnBaseOnlyBeforeTheLastPoint) {
    Walker w({{0, 0}, {0, 0}});
    w.route.points[0].base = 2;
    w.state.state = kRouteWalking;
    // True while the route is being walked, the next point names this very base and a further
    // point follows. At the last point the unit has arrived, so it does not pass through.
    EXPECT_EQ(route_walks_through_base(w.state, w.route, 2, 1), 1);
    EXPECT_EQ(route_walks_through_base(w.state, w.route, 2, 0), 0);
    EXPECT_EQ(route_walks_through_base(w.state, w.route, 3, 1), 0);
    w.state.next_point = 1;
    w.route.points[1].base = 2;
    EXPECT_EQ(route_walks_through_base(w.state, w.route, 2, 1), 0);
}

TEST(InstalledRoutes, BindAMissionsUnitsAndDescribeThemInTheStateText) {
    EnemyRouteSet set;
    set.units.push_back(two_routes(1, 1));
    set.units.back().unit = 3;
    set.units.push_back(two_routes(1, 1));
    // This unit belongs to another mission, so binding slot 4 must leave it out of the state text
    // although both count as installed.
    set.units.back().slot = 9;
    routes_install(&set);
    EXPECT_EQ(routes_count(), 2);
    char text[200];
    // Installing alone binds no unit; the text stays empty until a mission is bound.
    EXPECT_EQ(routes_state_text(text, sizeof text), 0);
    routes_bind_mission(0, 4, 1234);
    const int32_t chosen = routes_choose(set.units[0], 1234);
    EXPECT_EQ(routes_state_text(text, sizeof text), 1);
    EXPECT_EQ(std::string(text), "3:" + std::to_string(chosen) + ":0:1");
    // A unit without a route in the bound mission has no state, and callers have to expect the
    // null pointer.
    EXPECT_EQ(routes_unit_state(2), nullptr);
    // The installed routes are global, so each test that installs a set takes it out again before
    // the set goes out of scope.
    routes_install(nullptr);
    EXPECT_EQ(routes_count(), 0);
    EXPECT_EQ(routes_state_text(text, sizeof text), 0);
}

// The map's enemy AI asking the routes about a unit of the mission being played.
TEST(RouteMap, SteersABoundUnitUntilTheScriptGivesItNewOrders) {
    EnemyRouteSet set;
    EnemyUnitRoutes unit = two_routes(1, 1);
    unit.unit = 0;
    // With one route the choice cannot depend on the seed, so the targets below are fixed.
    unit.route_count = 1;
    unit.routes[0].point_count = 2;
    unit.routes[0].points[0] = {100, 0, -1};
    unit.routes[0].points[1] = {200, 0, -1};
    set.units.push_back(unit);
    routes_install(&set);
    MapState& m = map_get_state();
    m.story = 0;
    m.mission = 4;
    MapUnit& u = map_units()[map_unit_index(1, 0)];
    u = MapUnit{};
    u.flags = kUnitOnMap | kUnitMoving;
    u.radius = 10;
    u.vel.x = 2;
    // Comes after the set is installed and the story and mission are set, because those decide
    // which units get bound.
    routes_mission_start();
    // 1 means the route has set the unit's target for this tick; 0 leaves the decision to its AI.
    EXPECT_EQ(routes_step_enemy(0), 1);
    EXPECT_EQ(u.target.x, 100.0f);
    EXPECT_EQ(u.reach, -10.0f);
    char text[64];
    routes_state_text(text, sizeof text);
    EXPECT_STREQ(text, "0:0:0:2");
    EXPECT_EQ(routes_step_enemy(1), 0);  // no routes for that unit: its AI decides
    RouteViewLine lines[8];
    EXPECT_EQ(routes_view_lines(lines, 8, 640, 480, 0), 0);  // the view draws only over the running map
    EXPECT_EQ(routes_base_reached(map_unit_index(1, 0), 3), 0);

    // The defeat and the return are each seen by a check of their own. Clearing the flag before
    // the first check would hide the defeat, and the route would not be set back to waiting.
    u.flags |= kUnitDefeated;
    routes_check_orders(0);
    u.flags &= ~kUnitDefeated;
    routes_check_orders(0);
    EXPECT_EQ(routes_unit_state(0)->state, kRouteWaiting);
    EXPECT_EQ(routes_unit_state(0)->start_at_nearest, 1);
    // Point 0 is 60 away and point 1 is 40 away, so a restart at the nearest point differs from
    // one at the beginning.
    u.pos.x = 160;
    EXPECT_EQ(routes_step_enemy(0), 1);
    EXPECT_EQ(u.target.x, 200.0f);  // back on its route at the nearest point, not at point 0
    // A changed AI kind counts as new orders from the script. They end the route for good, and the
    // next step gives the unit back to its AI.
    u.ai_kind = 2;
    routes_check_orders(0);
    EXPECT_EQ(routes_unit_state(0)->state, kRouteEnded);
    EXPECT_EQ(routes_step_enemy(0), 0);
    routes_install(nullptr);
}

// A unit back from its headquarters starts again at the nearest point it can reach on the
// map's own terrain: a wall between it and the nearest point sends it to another one.
TEST(RouteMap, ABeatenUnitStartsAgainAtTheNearestPointItCanReachOnTheMap) {
    EnemyRouteSet set;
    EnemyUnitRoutes unit = two_routes(1, 1);
    unit.unit = 0;
    unit.route_count = 1;
    unit.routes[0].point_count = 2;
    unit.routes[0].points[0] = {300, 0, -1};
    unit.routes[0].points[1] = {-400, 0, -1};
    set.units.push_back(unit);
    routes_install(&set);
    MapTerrain& terrain = *map_get_terrain_file();
    // The terrain is shared by the whole program, so its cells are saved here and put back at the
    // end for the tests that follow.
    const std::vector<uint8_t> kept(terrain.cells, terrain.cells + sizeof terrain.cells);
    std::memset(terrain.cells, 1, sizeof terrain.cells);
    for (int32_t row = 0; row < 90; ++row) terrain.cells[row * 90 + 50] = kTerrainWall;  // x = 160 to 192
    MapState& m = map_get_state();
    m.story = 0;
    m.mission = 4;
    MapUnit& u = map_units()[map_unit_index(1, 0)];
    u = MapUnit{};
    u.flags = kUnitOnMap | kUnitMoving;
    u.radius = 10;
    u.vel.x = 2;
    // Point 0 is 200 away on the far side of the wall and point 1 is 500 away on the open side.
    u.pos.x = 100;
    routes_mission_start();
    // The same defeat and return as above, which sets the route to start again at the nearest
    // point.
    u.flags |= kUnitDefeated;
    routes_check_orders(0);
    u.flags &= ~kUnitDefeated;
    routes_check_orders(0);
    EXPECT_EQ(routes_step_enemy(0), 1);
    EXPECT_EQ(u.target.x, -400.0f);  // point 0 lies nearer, behind the wall
    std::memcpy(terrain.cells, kept.data(), kept.size());
    routes_install(nullptr);
}

// PORT_ROUTE_VIEW turns the view on when it is set to anything but empty or "0".
TEST(RouteView, TheSwitchIsOnUnlessUnsetEmptyOrZero) {
    // Only the exact text "0" switches the view off, so "00" counts as on. The null pointer stands
    // for a variable that is not set.
    const struct {
        const char* value;
        bool on;
    } cases[] = {{nullptr, false}, {"", false}, {"0", false}, {"1", true}, {"00", true}, {"yes", true}};
    for (const auto& c : cases)
        EXPECT_EQ(routes_view_switch_on(c.value), c.on) << (c.value ? c.value : "(unset)");
}

}  // namespace
