// The enemy routes on the running map: the map's enemy AI asks them first each
// tick, sends units out of their bases along them, steers the units on the map
// point by point and lets them walk through their own bases; each event prints
// a "[routes]" line. Main thread only.
#include "port/src/mods/route_map.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "port/core/include/game/sbl/mtx.h"
#include "port/core/src/game/map/map_state.h"
#include "port/core/src/game/map/map_units.h"
#include "port/core/src/game/mission/mission_files.h"
#include "port/core/src/game/mission/script_ctx.h"
#include "port/core/src/game/model/model_objects.h"
#include "port/src/mods/content_ids.h"
#include "port/src/mods/enemy_routes.h"

namespace {

constexpr int32_t kEnemySide = 1;
constexpr int32_t kEnemyRowFirst = 8;
constexpr int32_t kAnimWalk = 4;
// Scales a base's radius to map distance: a radius of 3 becomes 30.
constexpr float kBaseRadiusUnits = 10.0f;
constexpr float kHoldArrival = 1.0f;
constexpr uint8_t kNoUnit = 0xFF;
constexpr uint8_t kOwnerEnemy = 1;

// Mission label for the printed lines, empty until routes_mission_start fills it.
char g_code[8] = "";

// Gives the map's own unit, so writes through it take effect directly. It does no range check on
// u.
MapUnit& enemy(int32_t u) { return map_units()[map_unit_index(kEnemySide, u)]; }

// The cells of the map being played: a point is reachable when no wall lies on the straight way to it.
const uint8_t* map_cells() { return map_get_terrain_file()->cells; }

// Null for a number outside the route bases or the stage's count, and for a slot whose kind is
// kMapNone, so callers need one test only.
const MapBase* stage_base(int32_t b) {
    if (b < 0 || b >= kRouteBases || b >= map_get_state().unit_count[2]) return nullptr;
    const MapBase* base = map_base_get(b);
    return base != nullptr && base->kind != kMapNone ? base : nullptr;
}

// Events that concern no point carry -1 and get "-" here.
std::string point_text(const EnemyRoute& route, int32_t p) {
    char text[64];
    if (p < 0 || p >= route.point_count) return "-";
    const RoutePoint& point = route.points[p];
    if (point.base >= 0) std::snprintf(text, sizeof text, "point %d (base %d)", p, point.base);
    else std::snprintf(text, sizeof text, "point %d (%.0f, %.0f)", p, point.x, point.z);
    return text;
}

// Snapshot that routes_check_orders compares with the unit. Any later difference reads as new
// orders from the script and ends the route, so it must be renewed whenever the route takes the
// unit over.
void remember_ai(EnemyRouteState& s, const MapUnit& unit) {
    s.ai_kind = unit.ai_kind;
    s.ai_state = unit.ai_state;
    s.ai_target = unit.ai_target;
}

void reset_progress(EnemyRouteState& s) {
    s.best_distance = 1.0e30f;
    s.stuck_ticks = 0;
}

void trace_event(int32_t u, const EnemyRoute& route, const EnemyRouteState& s, const MapUnit& unit, int32_t kind,
                 int32_t point) {
    // Printing comes after the step, so the counter already stands at 1 for the first loop.
    if (kind == kEventLoop && s.loops != 1) return;  // only the first loop is told
    std::printf("[routes] %s enemy %d: ", g_code, u);
    const std::string at = point_text(route, point);
    switch (kind) {
    case kEventStart: std::printf("starts route %d at (%.0f, %.0f), to %s\n", route.number, unit.pos.x, unit.pos.z, at.c_str()); break;
    case kEventReached: std::printf("reached %s at (%.0f, %.0f)\n", at.c_str(), unit.pos.x, unit.pos.z); break;
    case kEventNoNearer:
        std::printf("no nearer to %s for %d s at (%.0f, %.0f): skips it\n", at.c_str(), kRouteStuckSeconds, unit.pos.x,
                    unit.pos.z);
        break;
    case kEventWall:
        std::printf("stopped by a wall at (%.0f, %.0f) on the way to %s: skips it\n", unit.pos.x, unit.pos.z, at.c_str());
        break;
    case kEventAfterEngagement:
        std::printf("after its engagement, at (%.0f, %.0f): on to %s\n", unit.pos.x, unit.pos.z, at.c_str());
        break;
    case kEventDoneAi:
        std::printf("route %d done at (%.0f, %.0f); its own AI takes over (kind %d, state %d, target %d)\n", route.number,
                    unit.pos.x, unit.pos.z, unit.ai_kind, unit.ai_state, unit.ai_target);
        break;
    case kEventDoneStay: std::printf("route %d done; it stays at its last point\n", route.number); break;
    case kEventLoop: std::printf("route %d done; it walks it again (loop)\n", route.number); break;
    default: std::printf("%s names a base the stage does not have; skipped\n", at.c_str()); break;
    }
}

// Sends unit u out of its base along its route; by_ai: the AI asked, with its own target.
int deploy(int32_t u, int32_t kind, int32_t index, bool by_ai) {
    EnemyRouteState* s = routes_unit_state(u);
    const EnemyUnitRoutes* record = routes_unit_record(u);
    MapUnit& unit = enemy(u);
    const bool in_base = (unit.flags & kUnitOnMap) == 0 && unit.base < kRouteBases;
    // Whenever the route cannot act, an asking AI still gets its ordinary send-out with its own
    // kind and index; a start from routes_check_orders gets 0 and nothing happens.
    if (s == nullptr || record == nullptr || !in_base || (s->state != kRouteWaiting && s->state != kRouteWalking))
        return by_ai ? map_unit_deploy(kEnemySide, u, kind, index) : 0;
    const EnemyRoute& route = record->routes[s->route];
    RoutePos pos[kRoutePointsMax];
    uint8_t valid[kRoutePointsMax];
    routes_point_positions(route, pos, valid);
    const int32_t own = unit.base;
    const MapBase* base = map_base_get(own);
    const float bx = base ? base->pos.x : unit.pos.x, bz = base ? base->pos.z : unit.pos.z;
    int32_t first = 0;
    // A unit back from defeat or already under way joins at the nearest point, measured from the
    // centre of its base. A fresh one begins at point 0.
    if ((s->state == kRouteWaiting && s->start_at_nearest) || s->state == kRouteWalking)
        first = route_nearest_point(pos, valid, route.point_count, s->state == kRouteWaiting ? 0 : s->next_point, bx, bz,
                                    map_cells());
    int32_t chosen = -1;
    // Passes over missing bases and the base the unit stands in: from base 2, a route of base 2
    // then base 5 gives point 1. The search does not wrap round, not even for a looping route.
    for (int32_t p = first; p < route.point_count && chosen < 0; ++p)
        if (valid[p] && route.points[p].base != own) chosen = p;
    if (chosen < 0) return by_ai ? map_unit_deploy(kEnemySide, u, kind, index) : 0;
    // Kept because the target is overwritten before the send-out is known to work; on failure it
    // is put back before the AI's own attempt.
    const Vec before = unit.target;
    unit.target.x = pos[chosen].x;
    unit.target.z = pos[chosen].z;
    if (!map_unit_deploy(kEnemySide, u, kMapNone, kMapNone)) {
        unit.target = before;
        return by_ai ? map_unit_deploy(kEnemySide, u, kind, index) : 0;
    }
    unit.reach = -unit.radius;
    // Only a first start clears the loop count; a unit sent out again midway keeps it.
    if (s->state == kRouteWaiting) {
        s->state = kRouteWalking;
        s->loops = 0;
        s->start_at_nearest = 0;
    }
    s->next_point = chosen;
    s->last_base = -1;
    // The next point has just been chosen, so a pending resume must not make walk choose another.
    s->resume = 0;
    reset_progress(*s);
    // Taken after map_unit_deploy, so that a change made by the send-out itself is not mistaken
    // for script orders.
    remember_ai(*s, unit);
    std::printf("[routes] %s enemy %d: leaves base at (%.0f, %.0f) on route %d%s, to %s\n", g_code, u, bx, bz,
                route.number, by_ai ? "" : " on its own (start \"mission\")", point_text(route, chosen).c_str());
    return 1;
}

}  // namespace

// Both arrays need room for point_count entries. A missing base still gets a position, from the
// point's own x and z, so valid has to be looked at before pos.
void routes_point_positions(const EnemyRoute& route, RoutePos* pos, uint8_t* valid) {
    for (int32_t p = 0; p < route.point_count; ++p) {
        const RoutePoint& point = route.points[p];
        const MapBase* base = point.base >= 0 ? stage_base(point.base) : nullptr;
        valid[p] = point.base < 0 || base != nullptr;
        pos[p] = base != nullptr ? RoutePos{base->pos.x, base->pos.z} : RoutePos{point.x, point.z};
    }
}

void routes_mission_start() {
    const MapState& m = map_get_state();
    routes_bind_mission(static_cast<int32_t>(m.story), static_cast<int32_t>(m.mission), *SBL_RandStatePtr());
    // Missions are shown from 1: index 0 prints as 01. The remainder keeps it to two digits, so
    // index 99 prints as 00.
    std::snprintf(g_code, sizeof g_code, "%c%02d", mission_letter(static_cast<int32_t>(m.story)),
                  static_cast<int32_t>((m.mission + 1) % 100));
}

void routes_battle_started() {
    const MapState& m = map_get_state();
    if (m.mode != kMapModeEngage) return;
    // Leaves a mark only. Step::walk uses it up on the unit's next walking tick outside a base and
    // picks the nearest point from there.
    if (EnemyRouteState* s = routes_unit_state(m.engage_target)) s->resume = 1;
}

// The order of the tests matters: defeat first, then the return, then changed orders, then a start
// from base. Once orders_taken is set, this function does nothing more for the unit, not even
// after a defeat.
void routes_check_orders(int32_t u) {
    EnemyRouteState* s = routes_unit_state(u);
    if (s == nullptr || s->state == kRouteNone || s->orders_taken) return;
    MapUnit& unit = enemy(u);
    if (unit.flags & kUnitDefeated) {
        // The defeated flag can stay up for many ticks; beaten limits the message to the first.
        if (!s->beaten)
            std::printf("[routes] %s enemy %d: beaten; when it comes back from its headquarters it walks its route "
                        "again\n",
                        g_code, u);
        s->beaten = 1;
        return;
    }
    // First tick without the defeated flag. The route goes back to waiting even if it had ended,
    // and the return skips the comparison below, since the AI fields may differ from a snapshot
    // taken before the defeat.
    if (s->beaten) {
        s->beaten = 0;
        s->resume = 0;
        s->start_at_nearest = 1;
        s->walked_base = 0;
        s->state = kRouteWaiting;
        return;
    }
    if ((s->state == kRouteWalking || s->state == kRouteHolding) &&
        (unit.ai_kind != s->ai_kind || unit.ai_state != s->ai_state || unit.ai_target != s->ai_target)) {
        s->state = kRouteEnded;
        s->orders_taken = 1;
        std::printf("[routes] %s enemy %d: the mission script gave it new orders (AI kind %d, state %d, target %d); the "
                    "route ends and its AI takes over\n",
                    g_code, u, unit.ai_kind, unit.ai_state, unit.ai_target);
        return;
    }
    const EnemyRoute& route = routes_unit_record(u)->routes[s->route];
    const bool in_base = (unit.flags & kUnitOnMap) == 0 && unit.base < kRouteBases;
    // The result is not needed: after a failed send-out the state is unchanged, so the next check
    // tries again.
    if (route_should_start_now(*s, route, in_base)) deploy(u, kMapNone, kMapNone, false);
}

int routes_ai_deploy(int32_t u, int32_t kind, int32_t index) { return deploy(u, kind, index, true); }

// Gathers the unit's state, lets route_follow_step decide, then writes the decision back to the
// unit. A result of 0 leaves the steering to the unit's own AI.
int routes_step_enemy(int32_t u) {
    EnemyRouteState* s = routes_unit_state(u);
    if (s == nullptr || s->state == kRouteNone || s->state == kRouteEnded) return 0;
    const EnemyRoute& route = routes_unit_record(u)->routes[s->route];
    MapUnit& unit = enemy(u);
    const ScriptCtx& script = *map_get_script_ctx();
    RouteFollowInputs in;
    in.x = unit.pos.x;
    in.z = unit.pos.z;
    in.radius = unit.radius;
    in.speed = std::hypot(unit.vel.x, unit.vel.z);
    in.moving = (unit.flags & kUnitMoving) != 0;
    // Getting no nearer counts only while the script is at its loop position and the unit has no
    // cooldown, so other delays do not cost it a point.
    in.progress_check = script.pc == script.loop_pc && unit.cooldown == 0;
    // This test uses the at-base flag, whereas deploy and routes_check_orders look for a unit that
    // is off the map.
    in.in_base = (unit.flags & kUnitAtBase) != 0;
    in.base = unit.base;
    in.cells = map_cells();
    // walked_base holds the base number plus 1, with 0 for none. It is cleared once the unit is
    // out of the base's circle: with unit radius 5 and base radius 2, from a distance of 5 + 2 *
    // 10 = 25.
    if (s->walked_base > 0) {
        const MapBase* walked = map_base_get(s->walked_base - 1);
        if (walked != nullptr && std::hypot(walked->pos.x - in.x, walked->pos.z - in.z) >=
                                     in.radius + walked->radius * kBaseRadiusUnits)
            s->walked_base = 0;
    }
    RoutePos pos[kRoutePointsMax];
    uint8_t valid[kRoutePointsMax];
    routes_point_positions(route, pos, valid);
    const uint32_t before = s->state;
    RouteFollowResult out;
    route_follow_step(s, route, pos, valid, in, &out);
    // A route that starts on the map takes its snapshot here; one that starts from a base has it
    // from deploy.
    if (before == kRouteWaiting && s->state != kRouteWaiting) remember_ai(*s, unit);
    for (int32_t e = 0; e < out.event_count; ++e) trace_event(u, route, *s, unit, out.events[e][0], out.events[e][1]);
    int result = 0;
    if (out.output == kOutputHold) {
        result = 1;
    } else if (out.output == kOutputGo) {
        unit.target.x = out.x;
        unit.target.z = out.z;
        // With neither kind nor index set, the target is a bare place on the map.
        unit.target_kind = unit.target_index = kNoUnit;
        // Only the final stop gets a positive reach; on the way it is the negated radius, the same
        // as deploy sets.
        unit.reach = out.hold_at_last ? kHoldArrival : -unit.radius;
        unit.flags |= kUnitReaim;
        result = 1;
    }
    // Independent of the output: when a route has just ended, the unit can be set moving while the
    // result stays 0 and its AI steers.
    if (out.start_walking) {
        const int32_t row = map_unit_index(kEnemySide, u);
        unit.flags |= kUnitMoving | kUnitReaim;
        model_anim_play(row, kAnimWalk);
        model_anim_queue(row, kAnimWalk);
    }
    return result;
}

int routes_base_reached(int32_t row, int32_t b) {
    // Row 10 is enemy 2; rows below 8 turn negative and are answered with 0.
    const int32_t u = row - kEnemyRowFirst;
    EnemyRouteState* s = routes_unit_state(u);
    if (u < 0 || u >= kRouteUnits || s == nullptr || b < 0 || b >= kRouteBases) return 0;
    // Asked again inside the same base, the answer stays 1 without passing another point. The next
    // point has already moved on, so the test below could say no and the unit would enter after
    // all.
    if (s->walked_base == b + 1) return 1;
    const EnemyRoute& route = routes_unit_record(u)->routes[s->route];
    const MapBase* base = stage_base(b);
    if (!route_walks_through_base(*s, route, b, base != nullptr && base->owner == kOwnerEnemy)) return 0;
    std::printf("[routes] %s enemy %d: walks through its own base %d (%s)\n", g_code, u, b,
                point_text(route, s->next_point).c_str());
    // Only a looping route can run past its end here, because route_walks_through_base refuses the
    // last point of the others.
    if (++s->next_point >= route.point_count) {
        s->next_point = 0;
        ++s->loops;
    }
    s->walked_base = b + 1;
    reset_progress(*s);
    return 1;
}

