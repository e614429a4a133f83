/*
 * Turns the routes of the bound enemy units into coloured line segments in window pixels.
 * routes_view_lines goes through units, routes and points, gets their places from
 * routes_point_positions and hands them to Out, which projects them and appends lines to the
 * caller's array. The list is built anew on each call, and route state is read but never changed.
 */
#include "port/src/mods/route_view.h"

#include <cmath>

#include "platform/base/env_switches.h"
#include "platform/base/trace_channels.h"
#include "port/core/src/game/hud/hud_values.h"
#include "port/core/src/game/map/map_state.h"
#include "port/core/src/game/map/map_units.h"
#include "port/core/src/game/mission/mission_files.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/scene_requests.h"
#include "port/src/input/mouse_play.h"
#include "port/src/mods/enemy_routes.h"
#include "port/src/mods/route_map.h"
#include "port/src/settings/settings.h"

namespace {

constexpr uint32_t kChosenColour = 0xFFD040FFu;
constexpr uint32_t kOtherColour = 0xB0B0B0A0u;
constexpr uint32_t kNextColour = 0xFF4030FFu;
constexpr float kChosenWidth = 3.0f, kOtherWidth = 1.5f, kCrossWidth = 2.0f, kLeadWidth = 2.0f;
constexpr float kChosenCross = 6.0f, kOtherCross = 4.0f;
// Longest stretch of ground, in map units, covered by one straight segment.
constexpr float kSampleUnits = 64.0f;
constexpr float kLift = 4.0f;
constexpr float kVisibleDepth = 1.0f;
constexpr int32_t kEnemySide = 1;

// Writes into the caller's array and owns nothing; count is both the next free slot and the final
// result.
struct Out {
    RouteViewLine* lines;
    int32_t capacity;
    int32_t count;
    float width, height;
    int aspect;

    void line(float x0, float y0, float x1, float y1, uint32_t colour, float w) {
        if (count < capacity) lines[count++] = {x0, y0, x1, y1, colour, w};
    }
    // A map point lifted over the ground, in window pixels; false when behind the camera.
    bool window(float x, float z, float* wx, float* wy) const {
        Vec point{x, 0.0f, z};
        map_terrain_sample(&point);
        point.y += kLift;
        Vec at{};
        // The depth has to be tested first, as screen coordinates of a point at or behind the
        // camera are of no use.
        if (hud_project_point(&point, &at) <= kVisibleDepth) return false;
        return mouse_game_to_window(at.x, at.y, width, height, aspect, wx, wy) != 0;
    }
};

// Cuts the way into n + 1 equal parts so that the line follows the ground: 200 units give n = 3
// and four parts of 50. Equal ends give n = 0 and no division by zero. A part is drawn only when
// both its ends are visible, so the line breaks where it passes behind the camera.
void path(Out& out, const RoutePos& a, const RoutePos& b, uint32_t colour, float width) {
    const int32_t n = static_cast<int32_t>(std::hypot(b.x - a.x, b.z - a.z) / kSampleUnits);
    float px = 0, py = 0;
    bool had = false;
    for (int32_t i = 0; i <= n + 1; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n + 1);
        float x = 0, y = 0;
        const bool seen = out.window(a.x + (b.x - a.x) * t, a.z + (b.z - a.z) * t, &x, &y);
        if (seen && had) out.line(px, py, x, y, colour, width);
        had = seen;
        px = x;
        py = y;
    }
}

}  // namespace

// Read like the trace switches: empty or "0" is off.
bool routes_view_switch_on(const char* value) { return trace_level_from_text(value, 0) != 0; }

int routes_view_enabled() {
    // The switch is read on the first call only; the setting is asked again on each call while the
    // switch is off, so it can change during play.
    static const bool by_switch = routes_view_switch_on(platform::env_switch(platform::EnvSwitch::RouteView));
    return by_switch || settings_get_int("dev.route_view") != 0;
}

int32_t routes_view_lines(RouteViewLine* lines, int32_t capacity, float width, float height, int aspect) {
    Out out{lines, capacity, 0, width, height, aspect};
    if (!routes_active() || game_current_scene() != kSceneMap || map_get_terrain_file() == nullptr) return 0;
    for (int32_t u = 0; u < kRouteUnits; ++u) {
        const EnemyUnitRoutes* record = routes_unit_record(u);
        const EnemyRouteState* s = routes_unit_state(u);
        if (record == nullptr || s == nullptr) continue;
        for (int32_t r = 0; r < record->route_count; ++r) {
            const EnemyRoute& route = record->routes[r];
            const bool chosen = r == s->route;
            const uint32_t colour = chosen ? kChosenColour : kOtherColour;
            RoutePos pos[kRoutePointsMax];
            uint8_t valid[kRoutePointsMax];
            routes_point_positions(route, pos, valid);
            // An invalid point leaves a gap, as its neighbours are not joined across it. A looping
            // route gets no line from its last point back to the first.
            for (int32_t p = 0; p + 1 < route.point_count; ++p)
                if (valid[p] && valid[p + 1]) path(out, pos[p], pos[p + 1], colour, chosen ? kChosenWidth : kOtherWidth);
            for (int32_t p = 0; p < route.point_count; ++p) {
                float x = 0, y = 0;
                if (!valid[p] || !out.window(pos[p].x, pos[p].z, &x, &y)) continue;
                const float h = chosen ? kChosenCross : kOtherCross;
                // The next point stands out only on the chosen route, and only while it is being
                // walked.
                const uint32_t c = chosen && s->state == kRouteWalking && p == s->next_point ? kNextColour : colour;
                // The arms are measured in pixels, so a cross keeps its size at any distance: 6
                // gives one 12 wide.
                out.line(x - h, y - h, x + h, y + h, c, kCrossWidth);
                out.line(x - h, y + h, x + h, y - h, c, kCrossWidth);
            }
            const MapUnit& unit = map_units()[map_unit_index(kEnemySide, u)];
            // Inside a base or after a defeat the unit is not on its way, so no lead line is
            // drawn.
            const bool walking_out = chosen && s->state == kRouteWalking && (unit.flags & kUnitOnMap) && !s->beaten;
            if (!walking_out || s->next_point >= route.point_count || !valid[s->next_point]) continue;
            float ux = 0, uy = 0, nx = 0, ny = 0;
            // Unlike path, this projects the two ends only, so the line is straight on screen and
            // may cut through hills.
            if (out.window(unit.pos.x, unit.pos.z, &ux, &uy) &&
                out.window(pos[s->next_point].x, pos[s->next_point].z, &nx, &ny))
                out.line(ux, uy, nx, ny, kNextColour, kLeadWidth);
        }
    }
    return out.count;
}
