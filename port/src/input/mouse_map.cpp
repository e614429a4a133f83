/*
 * Decides whether the mouse or the stick owns the map cursor, and writes the matching limits into
 * the map pointer's bounds. mouse_map_cursor_bounds settles the owner in g_map but leaves a mouse
 * move's flag set; mouse_map_pointer_to_view then consumes that flag and yields the cursor and
 * scroll target. The bounds call has to come first, since the view call returns 0 until the mouse
 * has been made owner. Both build the mouse box from the same scale, edge setting and horizon.
 */
#include "port/src/input/mouse_map.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/base/trace_channels.h"
#include "port/core/include/game/sbl/mtx.h"
#include "port/core/src/game/draw/display_layer.h"
#include "port/core/src/game/map/map_pointer.h"
#include "port/src/input/mouse_hit.h"
#include "port/src/input/mouse_play.h"

namespace {

constexpr float kPadBoxX = 230.0f;
constexpr float kPadBoxTop = 50.0f;
constexpr float kPadBoxBottom = -150.0f;
constexpr float kHalfWidth = 320.0f;
constexpr float kHalfHeight = 240.0f;
constexpr float kEdgeBand = 0.06f;
constexpr float kHorizonMargin = 19.0f;
constexpr float kHorizonUnset = -1.0e9f;
constexpr float kHorizonSetAbove = -1.0e8f;
constexpr float kSlopeMin = 0.0001f;
constexpr float kProbeHeight = 100.0f;

struct MapHookState {
    int owner = 0;
    float test_horizon = kHorizonUnset;
};

MapHookState g_map;

bool test_horizon_set() { return g_map.test_horizon > kHorizonSetAbove; }

// Takes a.y and b.y at screen heights 0 and 100 and extends that line to ptr_ground. With a.y 10,
// b.y 60 and ground 100 the slope is 0.5 and the result 180. A failed projection, or a slope too
// flat to divide by, gives 240.
float horizon() {
    if (test_horizon_set()) return g_map.test_horizon;
    Vec a{}, b{};
    if (!point_from_screen(&a, 0, 0) || !point_from_screen(&b, 0, kProbeHeight)) return kHalfHeight;
    const float slope = (b.y - a.y) / kProbeHeight;
    if (slope < kSlopeMin) return kHalfHeight;
    return (map_get_pointer().ptr_ground - a.y) / slope;
}

}  // namespace

MouseMapBox mouse_map_pad_box(float share) {
    return MouseMapBox{kPadBoxX / (share > 0 ? share : 1.0f), kPadBoxTop, kPadBoxBottom};
}

// With edge true and scale 1, x_max is 300.8, y_min is -225.6 and top is the lower of 225.6 and
// horizon_y - 19. A NaN horizon sets no limit of its own.
MouseMapBox mouse_map_mouse_box(float scale, bool edge, float horizon_y) {
    const float band = edge ? kEdgeBand : 0.0f;
    const float half = kHalfWidth / (scale > 0 ? scale : 1.0f);
    MouseMapBox box{half * (1 - band), 0, -kHalfHeight * (1 - band)};
    const float limit = kHalfHeight * (1 - band);
    box.top = std::isnan(horizon_y) ? limit : std::min(horizon_y - kHorizonMargin, limit);
    if (!edge) {
        box.x_max += 1;
        box.y_min -= 1;
        if (!std::isnan(horizon_y) && horizon_y - kHorizonMargin > kHalfHeight + 1) box.top = kHalfHeight + 1;
    }
    return box;
}

namespace {

bool ready() { return test_horizon_set() || mouse_map_cursor_active(); }

void set_bounds(float x_max, float x_min, float top, float y_min) {
    float* b = map_get_pointer().bounds;
    b[0] = x_max, b[1] = x_min, b[2] = top, b[3] = y_min;
}

}  // namespace

void mouse_map_cursor_bounds() {
    MousePointer p{};
    mouse_get_pointer(&p);
    MouseSettings s{};
    mouse_get_settings(&s);
    const MapPointer& mp = map_get_pointer();
    const bool pushed = mp.pad.stick_x != 0 || mp.pad.stick_y != 0;
    if (pushed) {
        g_map.owner = 0;
        // Drops motion made up to this push, which would otherwise take the cursor back on the
        // first call without a push.
        mouse_take_moved();
    } else if (p.on && p.inside && p.moved && ready()) {
        g_map.owner = 1;
    }
    if (g_map.owner == 1 && p.on && p.inside && ready()) {
        const MouseMapBox box = mouse_map_mouse_box(p.scale, s.edge_pan != 0, horizon());
        set_bounds(box.x_max, -box.x_max, box.top, box.y_min);
        return;
    }
    const MouseMapBox box = mouse_map_pad_box(display_get_43_share());
    float x_max = box.x_max, x_min = -box.x_max, top = box.top, y_min = box.y_min;
    // ptr_screen may lie outside the pad box after the mouse has moved it, so the box is widened
    // to hold it instead of pulling it in.
    if (pushed) {
        x_max = std::max(x_max, mp.ptr_screen[0]);
        x_min = std::min(x_min, mp.ptr_screen[0]);
        top = std::max(top, mp.ptr_screen[1]);
        y_min = std::min(y_min, mp.ptr_screen[1]);
    }
    set_bounds(x_max, x_min, top, y_min);
}

int mouse_map_pointer_to_view(float* cursor_x, float* cursor_y, float* target_x, float* target_y) {
    MousePointer p{};
    mouse_get_pointer(&p);
    if (g_map.owner != 1 || !ready() || !p.on || !p.inside) return 0;
    MouseSettings s{};
    mouse_get_settings(&s);
    const bool edge_pan = s.edge_pan != 0;
    const MouseMapBox box = mouse_map_mouse_box(p.scale, edge_pan, horizon());
    const float gx = p.game_x, gy = p.game_y;
    bool at_edge = edge_pan && (std::fabs(gx) > box.x_max || gy < box.y_min);
    const bool moved_now = p.moved != 0;
    if (at_edge) {
        mouse_take_moved();
    } else {
        at_edge = edge_pan && gy > box.top;
        // The flag is consumed first, even at the top edge. A resting pointer inside the box
        // writes nothing; one past an edge goes on scrolling.
        if (!mouse_take_moved() && !at_edge) return 0;
    }
    const float ox = std::clamp(gx, -box.x_max, box.x_max), oy = std::clamp(gy, box.y_min, box.top);
    // Scales the overshoot past the box: with x_max 300.8, gx 310 and speed 1, target x is 300.8 +
    // 9.2 * 2 = 319.2.
    const float m = edge_pan ? 2 * s.edge_pan_speed : 0.0f;
    *cursor_x = gx;
    *cursor_y = gy;
    *target_x = ox + (gx - ox) * m;
    *target_y = oy + (gy - oy) * m;
    if (trace_level(kTraceMouse) != 0)
        std::printf("[mouse] frame %u: pointer to view (%.1f, %.1f)%s%s\n", mouse_hit_frame(), gx, gy,
                    at_edge ? " (edge: the camera scrolls)" : "", moved_now ? "" : " (held)");
    return 1;
}

void mouse_map_test_reset(float horizon_y) {
    g_map.owner = 0;
    mouse_frame_reset_map_hold();
    g_map.test_horizon = horizon_y;
    set_bounds(kPadBoxX, -kPadBoxX, kPadBoxTop, kPadBoxBottom);
}

void mouse_map_test_state(int* owner, float* horizon_y) {
    *owner = g_map.owner;
    *horizon_y = g_map.test_horizon;
}
