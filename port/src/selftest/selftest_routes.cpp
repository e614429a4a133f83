// The "routes" group: [enemy_route.<mission>.<unit>] entries taken or refused,
// the weighted choice of a route, going on after an engagement, a team walking
// its route on a synthetic map with a wall and a gate, the start and own-base
// rules, and the route set built from two mods' data.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "port/src/mods/enemy_routes.h"
#include "port/src/mods/mod_data_folder.h"
#include "port/src/mods/mod_data_merge.h"
#include "port/src/mods/route_map.h"
#include "port/src/mods/toml_reader.h"
#include "port/src/selftest/selftest_groups.h"
#include "port/src/selftest/selftest_mods.h"
#include "port/src/selftest/selftest_report.h"
#include "port/src/system/file_helpers.h"
#include "port/src/system/os_services.h"

namespace {

constexpr size_t kErrorBytes = 600;
constexpr uint8_t kOpenCell = 16;
// Column 50 and row 45 fix the geometry the checks below rely on: (176, 400) has to lie on a wall
// cell and (176, 16) in the gate. Moving either constant means moving those coordinates too.
constexpr int32_t kWallColumn = 50;
constexpr int32_t kGateRow = 45;
// TestTeam::step() stops logging at this many entries, so a long run keeps its first events and
// drops the later ones.
constexpr int32_t kLogMax = 16;
// Both are in map units. At 2 units a frame, kFramesLong lets a team cover at most 6000 units,
// while the main route is about 1360 units long from the default starting place.
constexpr float kTeamRadius = 20.0f;
constexpr float kTeamSpeed = 2.0f;
constexpr int32_t kFramesLong = 3000;
// An odd step added to a uint32_t that wraps, so the 4,000 states are all different and spread
// over the range, yet the same in each run.
constexpr uint32_t kGolden = 0x9E3779B1u;
constexpr int32_t kTestStage = 5;
// The unit number for which the plan's unit_marshal callback answers 255, which routes_build has
// to report as an unknown unit.
constexpr int32_t kEmptyUnit = 3;

// Outcome of parse(): refusals counts the entries moddata_add_entry turned down, with -1 for text
// that is not valid TOML. The last field holds the latest error text, and edits holds what was
// accepted, in the order of the text.
struct Parsed {
    int32_t refusals = 0;
    std::string last;
    ModDataEditList edits;
};

// Takes text through the TOML reader and then, entry by entry, through moddata_add_entry. A
// refused entry does not end the loop, so one bad line still leaves the edits of the others.
Parsed parse(const std::string& text) {
    Parsed out;
    TomlDoc doc;
    char error[kErrorBytes] = {};
    if (!toml_parse(text.data(), text.size(), &doc, error, sizeof error)) {
        // -1 matches neither the 0 of an accepted text nor the 1 that refused() asks for, so a
        // syntax slip in a test's own text fails its check instead of passing as a refusal.
        out.refusals = -1;
        out.last = std::string("parse: ") + error;
        return out;
    }
    for (const TomlEntry& entry : doc.entries) {
        if (entry.key.empty()) continue;
        if (!moddata_add_entry(entry.table.c_str(), entry.key.c_str(), entry.value, &out.edits, error, sizeof error)) {
            ++out.refusals;
            out.last = error;
        }
    }
    return out;
}

// Passes when the text gives exactly one refusal and its message contains the given piece.
// Matching the message matters: a text turned down for some other reason would otherwise look like
// a pass.
void refused(SelftestReporter& report, const std::string& text, const char* piece, const char* check) {
    const Parsed p = parse(text);
    const bool ok = p.refusals == 1 && p.last.find(piece) != std::string::npos;
    if (!ok) report.detail("(refusal of %s: %d, \"%s\")", text.c_str(), p.refusals, p.last.c_str());
    report.check(ok, check);
}

void format(SelftestReporter& report) {
    TomlDoc doc;
    char error[600];
    // The length handed over below is sizeof minus 1, because the reader gets a pointer and a size
    // and the closing null is not part of the text.
    const char kNested[] = "p = [[1, -2.5], \"base:3\", [ 4 , 5 ]]\n";
    const bool parsed = toml_parse(kNested, sizeof kNested - 1, &doc, error, sizeof error) != 0;
    // Stays null unless exactly one entry came out, and the check tests v first, so a failed parse
    // is reported as a failure and not read through a bad pointer.
    const TomlValue* v = parsed && doc.entries.size() == 1 ? &doc.entries[0].value : nullptr;
    report.check(v && v->kind == kTomlArray && v->items.size() == 3 && v->items[0].kind == kTomlArray &&
                     v->items[0].items.size() == 2 && v->items[0].items[1].number == -2.5 &&
                     v->items[1].kind == kTomlString,
                 "routes: TOML takes an array of [x, z] pairs and strings (one level of nesting)");
    // Four members give four edits in this order: points, weight and after of route 0, then points
    // of route 1. The checks below index edits by that order.
    Parsed p = parse("[enemy_route.a05.1]\nroute.0.points = [[100, -300.5], \"base:2\"]\nroute.0.weight = 3\n"
                     "route.0.after = \"loop\"\nroute.1.points = [[0, 0]]\n");
    report.check(p.refusals == 0 && p.edits.size() == 4,
                 "routes: [enemy_route.a05.1] with points, weight, after and a second route is accepted");
    bool points = false;
    // The size is compared before the copy, so memcpy cannot read past the edit's bytes. The edit
    // stores its points as the raw bytes of RoutePoint values, here two of them.
    if (p.edits.size() == 4 && p.edits[0].bytes.size() == 2 * sizeof(RoutePoint)) {
        RoutePoint pt[2];
        std::memcpy(pt, p.edits[0].bytes.data(), sizeof pt);
        // A point given as [x, z] carries base -1, while "base:2" carries base 2. The unit and the
        // mission name are stored apart from the path as well.
        points = p.edits[0].kind == kEditEnemyRoute && p.edits[0].path == "enemy_route.a05.1.route.0.points" &&
                 pt[0].x == 100.0f && pt[0].z == -300.5f && pt[0].base == -1 && pt[1].base == 2 &&
                 p.edits[0].route_unit == 1 && p.edits[0].route_mission == "a05";
    }
    report.check(points, "routes: the points edit holds (100, -300.5) and base 2, keyed by mission, unit, route and member");
    report.check(p.edits.size() == 4 && p.edits[1].route_member == kRouteWeight && p.edits[1].value == 3 &&
                     p.edits[2].route_member == kRouteAfter && p.edits[2].value == kAfterLoop &&
                     p.edits[3].route_number == 1,
                 "routes: weight 3, after \"loop\" and route 1 are read");
    // The key contains "a23" but is not read as that mission: the whole name is kept, and only its
    // letter case changes.
    p = parse("[enemy_route.Riverlands-a23.0]\nroute.7.points = [\"base:0\"]\n");
    report.check(p.refusals == 0 && p.edits.size() == 1 && p.edits[0].route_mission == "riverlands-a23",
                 "routes: a new mission's key names the mission (kept lower case)");
    const std::string unit = "[enemy_route.a05.1]\n";
    std::string many = "route.0.points = [";
    // The loop runs to kRoutePointsMax inclusive, so it writes one point more than a route may
    // hold. The first pass leaves out the comma.
    for (int32_t i = 0; i <= kRoutePointsMax; ++i) many += i ? ", [0, 0]" : "[0, 0]";
    many += "]\n";
    refused(report, "[enemy_route.a123456789b123456789c123456789d123456789e1234567.1]\nroute.0.points = [[0, 0]]\n",
            "is not a mission", "routes: refused: a mission that is no aNN/vNN/lNN and no possible key (48 characters)");
    // This and several of the refusals below use the first value outside the range: unit 8 after
    // 7, route 8 after 7, no points and 33 points around 1 to 32, weight 0 below 1.
    refused(report, "[enemy_route.a05.8]\nroute.0.points = [[0, 0]]\n", "enemy unit is 0 to 7",
            "routes: refused: enemy unit 8");
    refused(report, unit + "route.8.points = [[0, 0]]\n", "routes 0 to 7",
            "routes: refused: route 8 (a unit has 8 at most)");
    refused(report, unit + "route.0.points = []\n", "1 to 32 points", "routes: refused: no points");
    refused(report, unit + many, "1 to 32 points", "routes: refused: 33 points");
    refused(report, unit + "route.0.points = [[1500, 0]]\n", "off the map", "routes: refused: a point off the map (x 1500)");
    refused(report, unit + "route.0.points = [[0, -1409]]\n", "off the map",
            "routes: refused: a point past the border (z -1409)");
    refused(report, unit + "route.0.points = [[1]]\n", "neither [x, z]", "routes: refused: a point with one number");
    refused(report, unit + "route.0.points = [\"base:9\"]\n", "neither [x, z]", "routes: refused: base 9");
    refused(report, unit + "route.0.weight = 0\n", "1 to 1000", "routes: refused: weight 0");
    refused(report, unit + "route.0.after = \"wander\"\n", "\"ai\"", "routes: refused: an unknown after rule");
    refused(report, unit + "route.0.speed = 2\n", "unknown member", "routes: refused: an unknown member");
    refused(report, unit + "route.0.start = \"now\"\n", "\"mission\"", "routes: refused: an unknown start rule");
    // Neither route has points here, and both entries are still accepted, since entries are judged
    // one at a time. A route left without points is turned down later, by routes_build, as plan()
    // checks.
    p = parse(unit + "route.2.start = \"mission\"\nroute.3.start = \"ai\"\n");
    report.check(p.refusals == 0 && p.edits.size() == 2 && p.edits[0].value == kStartMission &&
                     p.edits[1].value == kStartAi,
                 "routes: start \"mission\" and \"ai\" are read");
    refused(report, unit + "points = [[0, 0]]\n", "route.<0-7>.points", "routes: refused: points outside a route");
    // The story comes out as 0, 1 or 2 for the letters a, v and l in either case, and the slot
    // counts from zero: "a23" gives 22. That is why plan() looks for a05 in slot 4.
    int32_t s[3] = {}, m[3] = {}, story = 0, slot = 0;
    const bool codes = mission_code_parse("a23", &s[0], &m[0]) && mission_code_parse("V03", &s[1], &m[1]) &&
                       mission_code_parse("l10", &s[2], &m[2]) && !mission_code_parse("a0", &story, &slot) &&
                       !mission_code_parse("a123", &story, &slot) && !mission_code_parse("a", &story, &slot);
    report.check(codes && s[0] == 0 && m[0] == 22 && s[1] == 1 && m[1] == 2 && s[2] == 2 && m[2] == 9,
                 "routes: mission names a23 (Azmer, 22), V03 (Vael, 2), l10 (Lumo, 9); a0, a123 and a are not missions");
}

// 90 x 90 open cells with a wall in column 50 except in row 45, the gate.
std::vector<uint8_t> synthetic_map() {
    // Cells are stored row by row, so a cell's index is row * 90 + column.
    std::vector<uint8_t> cells(90 * 90, kOpenCell);
    for (int32_t row = 0; row < 90; ++row)
        if (row != kGateRow) cells[row * 90 + kWallColumn] = kTerrainWall;
    return cells;
}

// Checks two functions without a team: routes_choose, which picks a route from a state number, and
// route_nearest_point, which picks where to go on. Neither needs mod data or a running mission.
void choice_and_resume(SelftestReporter& report) {
    EnemyUnitRoutes unit;
    unit.story = 0;
    unit.slot = 22;
    unit.unit = 1;
    unit.route_count = 2;
    unit.routes[0].weight = 1;
    unit.routes[1].weight = 3;
    int32_t second = 0;
    bool same = true;
    uint32_t state = 0;
    // With weights 1 and 3, route 1 should come up in 3 of 4 choices, so about 3000 of 4000. The
    // check allows 199 either way.
    for (int32_t i = 0; i < 4000; ++i, state += kGolden) {
        const int32_t r = routes_choose(unit, state);
        // A second call with the same state has to agree, so the choice may depend on nothing but
        // its arguments.
        same = same && r == routes_choose(unit, state);
        second += r == 1;
    }
    report.check(second >= 2801 && second <= 3199 && same,
                 "choice: weights 1 and 3 give route 1 about 3 times in 4 (of 4,000 random states), the same state "
                 "always the same route");
    // The copy differs in its unit number alone, so any difference in the choice comes from that
    // number. The loop tries 64 states and needs just one where the two part.
    EnemyUnitRoutes other = unit;
    other.unit = 2;
    bool differ = false;
    for (uint32_t s = 0; s < 4928; s += 77) differ = differ || routes_choose(unit, s) != routes_choose(other, s);
    report.check(differ, "choice: two units of a mission do not always take the same route number from one state");
    unit.route_count = 1;
    report.check(routes_choose(unit, 12345) == 0, "choice: a single route is always taken");

    const std::vector<uint8_t> map = synthetic_map();
    // The fourth argument of the calls below is the index of the current point, and the next two
    // are the team's place. From (250, 20), point 1 is about 54 units away and point 2 about 284,
    // so 1 wins.
    const RoutePos points[4] = {{-300, 0}, {300, 0}, {300, 300}, {0, -600}};
    uint8_t valid[4] = {1, 1, 1, 1};
    report.check(route_nearest_point(points, valid, 4, 0, 250, 20, map.data()) == 1,
                 "resume: on from the nearest remaining point it can walk to");
    // From (100, 400), point 2 is about 224 units away and point 1 about 447, but the straight
    // line to either crosses the wall. Point 0 wins at about 566.
    report.check(route_nearest_point(points, valid, 4, 0, 100, 400, map.data()) == 0,
                 "resume: a nearer point behind the wall (300, 300) is passed over for one in the open");
    // Same place, but now point 2 is current, which rules out points 0 and 1. Point 2 is still
    // behind the wall, so the far point 3 at about 1005 units is taken.
    report.check(route_nearest_point(points, valid, 4, 2, 100, 400, map.data()) == 3,
                 "resume: never back to a point already passed");
    // With point 3 marked unusable, the blocked point 2 is all that remains. The function then
    // returns the current index, so the caller still gets a point of the route.
    valid[3] = 0;
    report.check(route_nearest_point(points, valid, 4, 2, 100, 400, map.data()) == 2,
                 "resume: none in the open: the current point");
}

// A team the runner drives over the synthetic map, as the map's movement would.
struct TestTeam {
    // Held by reference, so the map has to outlive the team. The route is a copy, and a test can
    // go on changing its own.
    const std::vector<uint8_t>& map;
    EnemyRoute route;
    EnemyRouteState state;
    // The team begins at (-600, 300), left of the wall. The pair tx, tz is the target last given
    // by the route.
    float x = -600, z = 300, tx = 0, tz = 0;
    // This is the speed reported to the step. frame() moves by kTeamSpeed whatever this says, so a
    // test can report a team at rest by setting 0.
    float speed = kTeamSpeed;
    bool walking = false;
    std::vector<std::pair<int32_t, int32_t>> log;
    RouteFollowResult out;

    TestTeam(const std::vector<uint8_t>& m, const EnemyRoute& r) : map(m), route(r) { state.state = kRouteWaiting; }

    // One decision of the route without any movement. A base of 0 or more says that the team is
    // inside that base, and the default -1 that it is on the open map.
    void step(int32_t base = -1) {
        RoutePos pos[kRoutePointsMax];
        uint8_t valid[kRoutePointsMax];
        // Positions come straight from the route's own coordinates and each point is marked
        // usable, so a base point also uses the x and z written in the route.
        for (int32_t i = 0; i < route.point_count; ++i) {
            pos[i] = {route.points[i].x, route.points[i].z};
            valid[i] = 1;
        }
        RouteFollowInputs in;
        in.x = x;
        in.z = z;
        in.radius = kTeamRadius;
        in.speed = speed;
        in.moving = walking;
        in.progress_check = 1;
        in.in_base = base >= 0;
        in.base = base;
        in.cells = map.data();
        route_follow_step(&state, route, pos, valid, in, &out);
        for (int32_t e = 0; e < out.event_count && static_cast<int32_t>(log.size()) < kLogMax; ++e)
            log.push_back({out.events[e][0], out.events[e][1]});
        // The step may set the team walking, but nothing in this struct stops it again. A test
        // that wants a halted team clears the flag itself.
        if (out.start_walking) walking = true;
        // Other outputs leave the old target in place, so a team goes on toward the last point it
        // was sent to.
        if (out.output == kOutputGo) {
            tx = out.x;
            tz = out.z;
        }
    }
    // Frames until the route hands the team back; false when it did.
    bool frame() {
        step();
        // Asked before the movement, so a team handed back stays where it was. A waiting route
        // also gives no order but has not ended, so its frames go on.
        if (out.output == kOutputNone && state.state == kRouteEnded) return false;
        const float dx = tx - x, dz = tz - z, d = std::hypot(dx, dz);
        // Stopping within one step of the target avoids overshooting it, and also keeps the
        // division by d away from zero.
        if (walking && d > kTeamSpeed) {
            const float nx = x + dx / d * kTeamSpeed, nz = z + dz / d * kTeamSpeed;
            // A step into a wall is dropped while walking stays true. The route therefore sees a
            // team that claims to move but gets no nearer, which is what the blocked test needs.
            if (terrain_cell_at(map.data(), nx, nz) != kTerrainWall) {
                x = nx;
                z = nz;
            }
        }
        return true;
    }
    void run(int32_t frames) {
        // frame() does the work inside the loop condition, so the run ends early once the route
        // has handed the team back.
        for (int32_t f = 0; f < frames && frame(); ++f) {
        }
    }
    // A point of -2 accepts an event of this kind for whichever point. The search covers the first
    // kLogMax events only.
    bool logged(int32_t kind, int32_t point = -2) const {
        for (const auto& e : log)
            if (e.first == kind && (point == -2 || e.second == point)) return true;
        return false;
    }
};

// Gives each point base -1, meaning plain coordinates, and leaves the other members at their
// defaults. Pass at most kRoutePointsMax points, since step() copies them into arrays of that
// size.
EnemyRoute plain_route(std::vector<RoutePos> points) {
    EnemyRoute r;
    r.point_count = static_cast<int32_t>(points.size());
    for (size_t i = 0; i < points.size(); ++i) r.points[i] = {points[i].x, points[i].z, -1};
    return r;
}

// Drives route_follow_step through whole walks first, then through single steps from a prepared
// state, and last checks the two rules for starting and for bases, which need no map.
void runner(SelftestReporter& report) {
    const std::vector<uint8_t> map = synthetic_map();
    // The middle point lies in the gate, so both straight legs beside it stay clear of the wall.
    const EnemyRoute main_route = plain_route({{-400, 0}, {176, 16}, {600, 16}});
    TestTeam standing(map, main_route);
    standing.run(10);
    report.check(standing.log.empty() && standing.state.state == kRouteWaiting,
                 "step: a standing team's route waits for its AI to send it out");
    TestTeam walker(map, main_route);
    // Stands for the AI's order to go: the waiting route starts once it sees its team moving.
    walker.walking = true;
    walker.run(kFramesLong);
    report.check(walker.logged(kEventStart, 0) && walker.logged(kEventReached, 0) && walker.logged(kEventReached, 1) &&
                     walker.logged(kEventReached, 2) && walker.logged(kEventDoneAi) && !walker.logged(kEventNoNearer) &&
                     walker.state.state == kRouteEnded && walker.x > 500,
                 "step: the team walks to points 0, 1 (through the gate) and 2 in turn, then its own AI takes over");
    EnemyRoute behind = main_route;
    // The leg from (-400, 0) to (400, 400) meets the wall near z 280, far from the gate. From
    // there the straight way to point 2 at (600, 16) is walled off too, so the route ends by
    // handing the team back.
    behind.points[1] = {400, 400, -1};
    TestTeam blocked(map, behind);
    blocked.walking = true;
    blocked.run(kFramesLong);
    report.check(blocked.logged(kEventNoNearer, 1) && blocked.logged(kEventDoneAi),
                 "step: blocked by the wall on the way to point 1 for 5 s, it skips to point 2 (and hands back when "
                 "that is no better)");
    TestTeam stopped(map, behind);
    // The state is set by hand, so a single step meets the case: walking toward point 1, but the
    // team stands still at (100, 400) with the wall between.
    stopped.state.state = kRouteWalking;
    stopped.state.next_point = 1;
    stopped.x = 100;
    stopped.z = 400;
    stopped.step();
    report.check(stopped.state.next_point == 2 && stopped.walking && stopped.logged(kEventWall, 1),
                 "step: a team the game stopped against a wall goes on to its next point and walks again");
    TestTeam resumed(map, main_route);
    resumed.state.state = kRouteWalking;
    // The resume flag makes the step choose anew. From (100, 16), point 1 is 76 units away, and
    // points 0 and 2 are both about 500.
    resumed.state.resume = 1;
    resumed.x = 100;
    resumed.z = 16;
    resumed.step();
    report.check(resumed.state.next_point == 1 && resumed.walking && resumed.logged(kEventAfterEngagement, 1),
                 "step: after an engagement it goes on from the nearest remaining point (1, not back to 0) and walks "
                 "again");
    EnemyRoute stay_route = main_route;
    stay_route.after = kAfterStay;
    TestTeam stay(map, stay_route);
    stay.z = 0;
    stay.walking = true;
    stay.run(kFramesLong);
    // The last point counts as reached from up to 20 units away, but the team has to keep closing
    // in. frame() halts it within 2 units, hence the limit of 3.
    report.check(stay.state.state == kRouteHolding && stay.logged(kEventDoneStay) && std::fabs(stay.x - 600) < 3 &&
                     std::fabs(stay.z - 16) < 3,
                 "step: \"stay\": after the last point it keeps walking to it and stands there");
    EnemyRoute loop_route = main_route;
    loop_route.after = kAfterLoop;
    TestTeam loop(map, loop_route);
    loop.z = 0;
    loop.walking = true;
    loop.run(kFramesLong);
    // One lap is about 2000 units or 1000 frames, so 3000 frames complete more than one. The laps
    // are read from the state because the log is cut off at kLogMax entries.
    report.check(loop.state.state == kRouteWalking && loop.state.loops > 1 && loop.logged(kEventLoop),
                 "step: \"loop\": it walks the route again and again");

    EnemyRoute base_route = plain_route({{0, 0}, {300, 300}});
    // Point 0 now has both a place, (0, 0), and a base number. The team is put on that place
    // without being in a base, to show that distance alone does not reach such a point.
    base_route.points[0].base = 4;
    TestTeam at_base(map, base_route);
    at_base.state.state = kRouteWalking;
    at_base.x = 0;
    at_base.z = 0;
    at_base.speed = 0;
    at_base.walking = true;
    at_base.step();
    report.check(at_base.state.next_point == 0 && at_base.out.output == kOutputGo,
                 "step: standing on a base point's centre does not count until the team enters the base");
    at_base.walking = false;
    // Emptied so that the next check sees just the events of the step that reports base 4.
    at_base.log.clear();
    at_base.step(4);
    report.check(at_base.out.output == kOutputHold && !at_base.log.empty() && at_base.log.back().first == kEventReached &&
                     at_base.state.next_point == 1,
                 "step: entering base 4 reaches \"base:4\"; the game takes the team in undisturbed");
    at_base.log.clear();
    at_base.step(4);
    report.check(at_base.log.empty() && at_base.state.next_point == 1, "step: the same arrival counts once");

    EnemyRoute mission_route = main_route;
    // The two teams that follow stand at the same place with the same points, and differ only in
    // this start rule.
    mission_route.start = kStartMission;
    TestTeam leaves(map, mission_route);
    leaves.z = 0;
    leaves.step();
    report.check(leaves.state.state == kRouteWalking && leaves.state.next_point == 0 && leaves.walking &&
                     leaves.logged(kEventStart, 0) && !leaves.logged(kEventWall),
                 "start: a \"mission\" route's team standing on the map walks at once, to point 0");
    TestTeam waits(map, main_route);
    waits.z = 0;
    waits.step();
    report.check(waits.state.state == kRouteWaiting && !waits.walking,
                 "start: an \"ai\" route's standing team still waits for its AI");
    // The third argument of route_should_start_now says whether the team is inside a base. The
    // cases change one thing at a time: the route's rule, that flag, the beaten mark, and then the
    // route's state.
    EnemyRouteState fresh;
    fresh.state = kRouteWaiting;
    EnemyRouteState beaten = fresh;
    beaten.beaten = 1;
    report.check(route_should_start_now(fresh, mission_route, 1) && !route_should_start_now(fresh, main_route, 1) &&
                     !route_should_start_now(fresh, mission_route, 0) && !route_should_start_now(beaten, mission_route, 1),
                 "start: a \"mission\" route sends its team out of its base on its own (not an \"ai\" route, not a "
                 "team on the map, not a beaten one)");
    fresh.state = kRouteWalking;
    report.check(route_should_start_now(fresh, mission_route, 1),
                 "start: a \"mission\" team taken into a base on the way leaves again on its own");
    fresh.state = kRouteHolding;
    report.check(!route_should_start_now(fresh, mission_route, 1), "start: a team that stays at its last point stays");
    fresh.state = kRouteEnded;
    report.check(!route_should_start_now(fresh, mission_route, 1), "start: after its route the AI decides");

    // The coordinates are all the same because this rule looks at base numbers, the current point
    // and the state. The last argument says whether the base belongs to the team's own side.
    EnemyRoute bases = plain_route({{0, 0}, {0, 0}, {0, 0}});
    bases.points[1].base = 3;
    bases.points[2].base = 1;
    EnemyRouteState on;
    on.state = kRouteWalking;
    on.next_point = 1;
    report.check(route_walks_through_base(on, bases, 3, 1),
                 "own base: a base of its own side that is the current point is walked through");
    report.check(!route_walks_through_base(on, bases, 3, 0),
                 "own base: an enemy or neutral base is the game's rule (capture, engagement)");
    report.check(!route_walks_through_base(on, bases, 2, 1),
                 "own base: another own base on the way is the game's rule (garrison)");
    // Base 1 belongs to point 2, the last one. Walking through it would leave the team with
    // nowhere to go, unless the route loops and point 0 follows.
    on.next_point = 2;
    report.check(!route_walks_through_base(on, bases, 1, 1), "own base: the route's last point garrisons the team");
    bases.after = kAfterLoop;
    report.check(route_walks_through_base(on, bases, 1, 1),
                 "own base: ... except for a \"loop\" route, which goes on");
    on.state = kRouteWaiting;
    report.check(!route_walks_through_base(on, bases, 1, 1), "own base: not before the route started");
}

// Collects what routes_build reports. The build gets a plain function pointer and a context
// pointer, and the context points at this object.
struct PlanMessages {
    struct Message {
        int32_t level, severity;
        std::string text;
    };
    std::vector<Message> list;
    // Only the plan's own messages (level 0) count.
    bool has(int32_t severity, const char* a, const char* b) const {
        for (const Message& m : list)
            if (m.level == 0 && m.severity == severity && m.text.find(a) != std::string::npos &&
                m.text.find(b) != std::string::npos)
                return true;
        return false;
    }
};

// Looks in story 0 alone, with the slot counted from zero. The result points into the set and is
// no longer valid after routes_free.
const EnemyUnitRoutes* find_set(const EnemyRouteSet& set, int32_t slot, int32_t unit) {
    for (const EnemyUnitRoutes& u : set.units)
        if (u.story == 0 && u.slot == slot && u.unit == unit) return &u;
    return nullptr;
}

// Writes two mod folders, loads and merges them, builds the route set and compares it with what
// the text asked for. The callbacks stand in for the game: they answer which stage a mission has,
// which units exist and which cells a stage is made of.
void plan(SelftestReporter& report, const std::string& root) {
    SelftestModsContext c{};
    c.root = root;
    c.report = &report;
    selftest_write_text(c, "RA/data/routes.toml",
                        "[enemy_route.a05.1]\nroute.0.points = [[-500, -500], [500, 500]]\n"
                        "[enemy_route.a05.2]\nroute.0.points = [[176, 400]]\nroute.1.points = [[0, 0], [600, 16]]\n"
                        "route.1.weight = 4\n[enemy_route.a05.3]\nroute.0.points = [[0, 0]]\n"
                        "[enemy_route.a05.4]\nroute.0.points = [[0, 300], [400, 300], \"base:1\"]\n"
                        "route.0.after = \"stay\"\nroute.0.start = \"mission\"\n"
                        "[enemy_route.a05.5]\nroute.0.points = [[0, 0]]\nroute.1.weight = 2\n"
                        "[enemy_route.a40.0]\nroute.0.points = [[0, 0]]\n[enemy_route.a23.0]\nroute.0.points = [[0, 0]]\n"
                        "[enemy_route.a24.0]\nroute.0.points = [[0, 0]]\n"
                        "[enemy_route.test-key.2]\nroute.0.points = [[0, 0]]\n"
                        "[enemy_route.other-key.2]\nroute.0.points = [[0, 0]]\n");
    // RB gives the same unit a route numbered 3, while RA gave it route 0. The numbers do not
    // collide, so the result shows whether the mods' routes are mixed or replaced.
    selftest_write_text(c, "RB/data/routes.toml", "[enemy_route.a05.1]\nroute.3.points = [[10, 20]]\n");
    const auto scan_note = [](void*, int32_t severity, const char* text) {
        if (severity > 1) std::printf("[selftest]   (scan: %s)\n", text);
    };
    ModDataFolder* ra = moddata_load_folder((root + "/RA").c_str(), scan_note, nullptr);
    ModDataFolder* rb = moddata_load_folder((root + "/RB").c_str(), scan_note, nullptr);
    ModData* data = moddata_new();
    // The number passed after the name is the mod's place in the order. RB comes second and so
    // wins the unit that both mods set.
    moddata_merge_all(data, ra, "RA", 0, nullptr, nullptr);
    moddata_merge_all(data, rb, "RB", 1, nullptr, nullptr);
    // Static because the stage_cells lambda has to capture nothing to become a plain function
    // pointer, and so can use no ordinary local.
    static const std::vector<uint8_t> map = synthetic_map();
    PlanMessages messages;
    RouteBuildContext context;
    context.report = [](void* self, int32_t level, int32_t severity, const char* text) {
        static_cast<PlanMessages*>(self)->list.push_back({level, severity, text});
    };
    context.report_context = &messages;
    context.mission_stage = [](void*, int32_t, int32_t) { return kTestStage; };
    context.unit_marshal = [](void*, int32_t, int32_t, int32_t unit) { return unit == kEmptyUnit ? 255 : 10; };
    context.stage_cells = [](void*, int32_t stage) -> const uint8_t* {
        return stage == kTestStage ? map.data() : nullptr;
    };
    // Story 0 gets one new mission, which takes slot 22 after the 22 retail slots 0 to 21. Its key
    // is written "Test-Key" here and "test-key" in the file, to test the comparison without case.
    context.new_missions[0] = 1;
    context.new_mission_keys[0].push_back("Test-Key");
    EnemyRouteSet* set = routes_build(data, context);
    // The surviving route sits at index 0 but keeps its own number 3, so index and number must not
    // be confused.
    const EnemyUnitRoutes* u1 = find_set(*set, 4, 1);
    report.check(u1 && u1->route_count == 1 && u1->routes[0].number == 3 && u1->routes[0].points[0].x == 10.0f &&
                     u1->mod == "RB" && messages.has(1, "enemy_route.a05.1", "\"RB\""),
                 "plan: two mods give a05's unit 1 routes: the later mod's (RB) are used as a whole, RA is told");
    // Route 0 is dropped and route 1 moves up to index 0 with its number and weight. Its line from
    // (0, 0) to (600, 16) crosses column 50 at about z 5, inside the gate, so it earns no warning.
    const EnemyUnitRoutes* u2 = find_set(*set, 4, 2);
    report.check(u2 && u2->route_count == 1 && u2->routes[0].number == 1 && u2->routes[0].weight == 4 &&
                     messages.has(2, "enemy_route.a05.2.route.0", "wall cell"),
                 "plan: refused: a route with a point on a wall cell (176, 400); the unit's other route stays");
    report.check(!find_set(*set, 4, 3) && messages.has(2, "enemy_route.a05.3", "unknown unit"),
                 "plan: refused: an enemy unit the mission does not have");
    // Here both ends are open cells and the wall lies between them. That is reported with severity
    // 1 and the route stays, whereas a point on the wall itself has severity 2 and costs the
    // route.
    const EnemyUnitRoutes* u4 = find_set(*set, 4, 4);
    report.check(u4 && u4->routes[0].after == kAfterStay && u4->routes[0].start == kStartMission &&
                     messages.has(1, "enemy_route.a05.4.route.0", "crosses a wall cell"),
                 "plan: warning: a segment that crosses the wall column; the route is kept (with its after and start "
                 "rules)");
    report.check(u2 && u2->routes[0].start == kStartAi, "plan: start defaults to \"ai\"");
    const EnemyUnitRoutes* u5 = find_set(*set, 4, 5);
    report.check(u5 && u5->route_count == 1 && messages.has(2, "enemy_route.a05.5.route.1", "no points"),
                 "plan: refused: a route with a weight and no points");
    report.check(!find_set(*set, 39, 0) && !find_set(*set, 23, 0) &&
                     messages.has(2, "enemy_route.a40.0", "unknown mission") &&
                     messages.has(2, "enemy_route.a24.0", "unknown mission"),
                 "plan: refused: missions a40 and a24 (Azmer has 22 retail missions and 1 new one here)");
    report.check(find_set(*set, 22, 0) != nullptr, "plan: a23, the set's new mission, takes routes");
    // Slot 22 is reached in two ways: as a23 for unit 0 and through the mission's key for unit 2.
    report.check(find_set(*set, 22, 2) && messages.has(2, "enemy_route.other-key.2",
                                                       "no installed mod has a new mission with the key"),
                 "plan: a new mission's key finds it (compared without case); an unknown key is refused");
    // One message each for a05 units 1 to 5, for a40 and a24, and for the unknown key make 8. The
    // count covers all levels, unlike has(), so a stray note of another level fails it too and is
    // then printed.
    if (!report.check(messages.list.size() == 8, "plan: no other message"))
        for (const auto& m : messages.list) report.detail("note %d (%d): %s", m.level, m.severity, m.text.c_str());
    routes_free(set);
    moddata_free(data);
    moddata_folder_free(ra);
    moddata_folder_free(rb);
}

}  // namespace

int selftest_routes() {
    SelftestReporter report;
    format(report);
    choice_and_resume(report);
    runner(report);
    // Runs while this group has put no routes in place. A result of 0 tells the caller that the
    // hook did nothing, so the usual code goes on.
    report.check(routes_step_enemy(0) == 0 && routes_step_enemy(7) == 0 && routes_base_reached(9, 0) == 0,
                 "hooks: with no routes for the mission the AI and the bases run as before");
    char root[560];
    // Without the folder the plan part is skipped. When it was made, the tree is removed after
    // plan() has freed all that it loaded from it.
    if (selftest_fixture_folder(report, "routes", "routes", root, sizeof root)) {
        plan(report, root);
        path_remove_tree(root);
    }
    std::printf("[selftest] routes: %d failure(s)\n", report.failures());
    return report.failures();
}
