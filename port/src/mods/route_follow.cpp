// One tick of a unit on its route: where it heads, when a point counts as
// reached or is given up, and what happens at the route's end. Works only on
// the state and inputs it is given.
#include <cmath>

#include "port/src/mods/enemy_routes.h"

namespace {

// Floor of the reach distance: below a speed of 7 the 16 wins, since 2 * 7 + 2 = 16.
constexpr float kReachMin = 16.0f;
constexpr float kBestMargin = 0.01f;

// Lives for one call and holds references, so writes to s last into the next tick while out is
// this tick's answer alone.
struct Step {
    EnemyRouteState& s;
    const EnemyRoute& route;
    const RoutePos* pos;
    const uint8_t* valid;
    const RouteFollowInputs& in;
    RouteFollowResult& out;

    // A full list drops the event silently; the state change that goes with it still happens.
    void event(int32_t kind, int32_t point) {
        if (out.event_count >= kRouteEventsMax) return;
        out.events[out.event_count][0] = kind;
        out.events[out.event_count][1] = point;
        ++out.event_count;
    }
    // The huge start value makes the first measured distance a new best. Moving on to another
    // point needs this, or the old point's best would be held against the new one.
    void reset_progress() {
        s.best_distance = 1.0e30f;
        s.stuck_ticks = 0;
    }
    float distance_to(int32_t p) const { return std::hypot(pos[p].x - in.x, pos[p].z - in.z); }
    void go(int32_t p) {
        out.output = kOutputGo;
        out.x = pos[p].x;
        out.z = pos[p].z;
    }

    // The last point was passed outside a base.
    void end_rule() {
        // Holding keeps the last point as the target when it is valid, so a unit that overshot it
        // still walks back.
        if (route.after == kAfterStay) {
            s.state = kRouteHolding;
            event(kEventDoneStay, -1);
            const int32_t last = route.point_count - 1;
            if (last >= 0 && valid[last]) {
                go(last);
                out.hold_at_last = 1;
            } else {
                out.output = kOutputNone;
                out.start_walking = 0;
            }
            return;
        }
        s.state = kRouteEnded;
        event(kEventDoneAi, -1);
        out.output = kOutputNone;
        if (!in.moving) out.start_walking = 1;
    }

    // Past the last point inside a base: only the state and its event.
    void end_in_base() {
        // No test for an empty route is needed here: walk_in_base calls this only after it has
        // passed a point.
        if (route.after == kAfterLoop) {
            s.next_point = 0;
            ++s.loops;
            event(kEventLoop, -1);
        } else if (route.after == kAfterStay) {
            s.state = kRouteHolding;
            event(kEventDoneStay, -1);
        } else {
            s.state = kRouteEnded;
            event(kEventDoneAi, -1);
        }
    }

    void walk_in_base() {
        // Acts once per base entered. With points 0 and 1 both at base 3, entering base 3 takes
        // point 0 only, however many ticks the unit stays there.
        if (in.base != s.last_base) {
            s.last_base = in.base;
            const int32_t next = s.next_point;
            if (next < route.point_count && route.points[next].base == in.base) {
                event(kEventReached, next);
                ++s.next_point;
                reset_progress();
                if (s.next_point >= route.point_count) end_in_base();
            }
        }
        out.output = kOutputHold;
    }

    void walk(bool just_started) {
        if (in.in_base) return walk_in_base();
        // Forgotten outside, so coming back to the same base counts as a new entry.
        s.last_base = -1;
        // Grows with speed so that a fast unit does not step over its point: a speed of 10 gives
        // 22.
        const float reach = std::fmax(2.0f * in.speed + 2.0f, kReachMin);
        // Comes before the test for a standing unit, so a halt left by an engagement is not taken
        // for a wall.
        if (s.resume) {
            s.resume = 0;
            s.next_point = route_nearest_point(pos, valid, route.point_count, s.next_point, in.x, in.z, in.cells);
            reset_progress();
            event(kEventAfterEngagement, s.next_point);
            out.start_walking = !in.moving;
        } else if (!in.moving && !just_started) {
            const int32_t next = s.next_point;
            if (next < route.point_count) {
                // A unit that has stopped gets its own radius on top. With speed 0 and radius 20
                // the limit is 36: stopping 30 away is reached, 40 away is a wall. The point is
                // passed either way.
                const bool reached = valid[next] && distance_to(next) <= in.radius + reach;
                event(reached ? kEventReached : kEventWall, next);
                ++s.next_point;
                reset_progress();
            }
            out.start_walking = 1;
        }
        // Each pass settles one point, so several can be passed in one tick. The step limit ends a
        // looping route whose points are all invalid or all within reach, which would otherwise go
        // round for ever.
        for (int32_t steps = 0;; ++steps) {
            if (steps >= kRouteStepsMax) {
                s.state = kRouteEnded;
                event(kEventDoneAi, -1);
                out.output = kOutputNone;
                return;
            }
            const int32_t next = s.next_point;
            if (next >= route.point_count) {
                // An empty route falls through to end_rule even when it is set to loop, as there
                // is no point 0 to return to.
                if (route.after == kAfterLoop && route.point_count >= 1) {
                    s.next_point = 0;
                    ++s.loops;
                    event(kEventLoop, -1);
                    continue;
                }
                return end_rule();
            }
            if (!valid[next]) {
                event(kEventNoBase, next);
                ++s.next_point;
                continue;
            }
            const float distance = distance_to(next);
            // Nearness alone never completes a base point. That takes entering the base, or
            // stopping close to it.
            if (route.points[next].base < 0 && distance <= reach) {
                event(kEventReached, next);
                ++s.next_point;
                reset_progress();
                continue;
            }
            // While the check is off the count is frozen, not cleared. A gain must exceed 0.01:
            // after a best of 100, 99.995 still counts as stuck and 99.98 is a new best. The count
            // is compared before it is raised, so kRouteStuckTicks ticks without gain pass and the
            // next one skips the point.
            if (in.progress_check) {
                if (distance < s.best_distance - kBestMargin) {
                    s.best_distance = distance;
                    s.stuck_ticks = 0;
                } else if (s.stuck_ticks++ >= kRouteStuckTicks) {
                    event(kEventNoNearer, next);
                    ++s.next_point;
                    reset_progress();
                    continue;
                }
            }
            return go(next);
        }
    }
};

}  // namespace

void route_follow_step(EnemyRouteState* state, const EnemyRoute& route, const RoutePos* positions,
                       const uint8_t* valid, const RouteFollowInputs& in, RouteFollowResult* out) {
    *out = RouteFollowResult{};
    Step step{*state, route, positions, valid, in, *out};
    if (state->state == kRouteWaiting) {
        // Inside a base nothing starts here; deploy in route_map.cpp does that. Outside, a
        // kStartAi route waits until the unit moves.
        if (in.in_base || (!in.moving && route.start == kStartAi)) return;
        out->start_walking = !in.moving;
        state->next_point =
            state->start_at_nearest ? route_nearest_point(positions, valid, route.point_count, 0, in.x, in.z, in.cells)
                                    : 0;
        state->start_at_nearest = 0;
        state->loops = 0;
        state->last_base = -1;
        step.reset_progress();
        step.event(kEventStart, state->next_point);
        state->state = kRouteWalking;
        // The true tells walk that a standing unit has only just started; otherwise its first
        // point would be written off at once.
        return step.walk(true);
    }
    if (state->state == kRouteWalking) return step.walk(false);
    // Repeats the aim while the unit still moves; once it stands, nothing is asked of it.
    if (state->state == kRouteHolding && in.moving && !in.in_base) {
        const int32_t last = route.point_count - 1;
        if (last >= 0 && valid[last]) {
            step.go(last);
            out->hold_at_last = 1;
        }
    }
}

// The walking state counts too, so a unit that entered a base on its way is sent out again.
int route_should_start_now(const EnemyRouteState& state, const EnemyRoute& route, int in_base) {
    return in_base && !state.beaten && route.start == kStartMission &&
           (state.state == kRouteWaiting || state.state == kRouteWalking);
}

int route_walks_through_base(const EnemyRouteState& state, const EnemyRoute& route, int32_t base, int enemy_side) {
    if (!enemy_side || state.state != kRouteWalking || state.next_point >= route.point_count) return 0;
    if (route.points[state.next_point].base != base) return 0;
    // The last base is entered, not walked through, unless the route loops: with 3 points, next
    // point 2 gives 2 < 2, which is false.
    return state.next_point < route.point_count - 1 || route.after == kAfterLoop;
}
