/*
 * Turns pad input into the map camera's orbit and a pointer on the ground, and lights up the units
 * and bases under that pointer. Pad values are first copied into one file-wide MapPointer; the
 * camera update turns them into yaw, pitch and distance in MapState, and the pointer update casts
 * a ray from the stored eye through a screen point to the ground. The hover update then compares
 * that ground point with the records on the map. Each stage reads what the one before it stored,
 * so a different order works with values from the previous pass.
 */
#include "port/core/src/game/map/map_pointer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/base/trace_channels.h"
#include "port/core/include/game/sbl/mtx.h"
#include "port/core/src/game/draw/effect_camera.h"
#include "port/core/src/game/host/game_pad.h"
#include "port/core/src/game/host/port_services.h"
#include "port/core/src/game/map/map_state.h"
#include "port/core/src/game/map/map_units.h"
#include "port/core/src/game/mission/mission_files.h"
#include "port/core/src/game/model/light_slots.h"
#include "port/core/src/game/model/model_objects.h"

namespace {

// Radians for each unit of stick and each update: a stick value of 50 turns the camera by 0.1.
constexpr float kYawPerStick = 0.002f;
constexpr float kPitchPerStick = 0.0025f;
constexpr float kZoomPerTrigger = 0.1f;
constexpr float kPointerPerStick = 0.3f;
constexpr float kPointerEdgeMargin = 2.0f;
constexpr float kPointerLightLift = 40.0f;
// In the order read by clamp_screen: highest and lowest x, then highest and lowest y.
constexpr float kInitialBounds[4] = {230.0f, -230.0f, 50.0f, -150.0f};
constexpr Vec kPointerScale{5.0f, 5.0f, 5.0f};
constexpr uint16_t kPointerLightKind = 4;
constexpr float kPointerLightFalloff = 0.0002f;
constexpr int32_t kGroups = 3;
// Colour of each record group at a glow of 128: the player's units, the enemy's units, then the
// bases.
constexpr float kShadeScale[kGroups][3] = {{32, 128, 16}, {128, 16, 16}, {128, 96, 16}};
constexpr int32_t kShadeColour = 1;

MapPointer g_pointer;

float clamp_to(float v, float lo, float hi) { return std::max(lo, std::min(hi, v)); }

// Clamps the screen point into the bounds; true when it had to move.
bool clamp_screen(float* point) {
    const float* b = g_pointer.bounds;
    bool pushed = false;
    for (int32_t axis = 0; axis < 2; ++axis) {
        const float hi = b[axis * 2], lo = b[axis * 2 + 1];
        const float v = clamp_to(point[axis], lo, hi);
        // Compared before the point is overwritten; afterwards the push could no longer be seen.
        pushed |= v != point[axis];
        point[axis] = v;
    }
    return pushed;
}

void stop_following(MapState& m) {
    // focus_index is the record number plus one, so 0 means that nothing is in focus.
    if ((m.pointer_flags & kPointerFollow) && m.focus_index >= 1 && m.focus_index <= kMapRecords)
        map_units()[m.focus_index - 1].flags &= ~kUnitFollowed;
    m.pointer_flags &= ~kPointerFollow;
}

// The ground point under a screen point: the ray from the eye through it meets
// the ground plane. A ray that climbs (the point lies above the horizon) meets
// the plane behind the eye: that is no point on the ground.
bool ground_under(const SblPlane& plane, const Vec& eye, const float* screen, Vec* out) {
    Vec through;
    point_from_screen(&through, screen[0], screen[1]);
    Vec hit;
    if (!plane_intersect_line(&plane, &eye, &through, &hit)) return false;
    const float ahead = (hit.x - eye.x) * (through.x - eye.x) + (hit.y - eye.y) * (through.y - eye.y) +
                        (hit.z - eye.z) * (through.z - eye.z);
    if (ahead <= 0.0f) return false;
    *out = hit;
    return true;
}

void apply_pointer_light() {
    const SblVec at{g_pointer.light_pos.x, g_pointer.light_pos.y, g_pointer.light_pos.z};
    light_set_point_desc(kPointerLightSlot, kPointerLightKind, &g_pointer.light_color, &at, &g_pointer.light_desc);
}

void set_pointer_light() {
    g_pointer.light_pos = Vec{g_pointer.ptr.x, g_pointer.ptr.y + g_pointer.ptr_ground + kPointerLightLift,
                              g_pointer.ptr.z};
    apply_pointer_light();
}

// Units use their record number as model row, but base models start at a row of their own.
int32_t model_row_of(int32_t record) {
    return record < kMapUnits ? record : kMapBaseRowFirst + (record - kMapUnits);
}

}  // namespace

MapPointer& map_get_pointer() { return g_pointer; }

void map_pointer_init() {
    MapState& m = map_get_state();
    model_set_visible(kMapPointerRow, 1);
    model_set_scale(kMapPointerRow, &kPointerScale);
    m.pointer_flags = 0;
    m.ptr_drag = Vec{};
    // Wipes the whole state, the copied pad included, so radius, bounds and light have to be
    // filled in after it.
    g_pointer = MapPointer{};
    g_pointer.ptr_radius = kPointerRadiusMin;
    std::memcpy(g_pointer.bounds, kInitialBounds, sizeof g_pointer.bounds);
    g_pointer.light_color = GXColor{255, 255, 255, 0};
    g_pointer.light_desc = SBL_LightAttn{0, 0, 0, 0, 0, kPointerLightFalloff};
    apply_pointer_light();
}

// Without the stick, the values of the previous copy stay and go on moving the pointer until they
// are copied again or cleared.
void map_pad_copy(bool with_stick) {
    const PadState& pad = pad_state(0);
    MapPad& to = g_pointer.pad;
    if (with_stick) {
        to.stick_x = pad.stick_x;
        to.stick_y = pad.stick_y;
    }
    to.substick_x = pad.substick_x;
    to.substick_y = pad.substick_y;
    to.trigger_l = pad.trigger_l;
    to.trigger_r = pad.trigger_r;
}

void map_pad_clear() { g_pointer.pad = MapPad{}; }

int map_camera_move_to(const Vec* point) {
    MapState& m = map_get_state();
    return hud_vec3_step(&m.camera_focus, point, &m.camera_frames);
}

void map_camera_update() {
    MapState& m = map_get_state();
    const MapPad& pad = g_pointer.pad;
    if ((m.pointer_flags & kPointerFollow) && m.focus_index >= 1 && m.focus_index <= kMapRecords) {
        const int32_t n = m.focus_index - 1;
        Vec at;
        if (n < kMapUnits) {
            const MapUnit& u = map_units()[n];
            // A unit out on the map is followed by its model's position, one inside a base by its
            // record's.
            at = (u.flags & kUnitOnMap) ? u.model_pos : u.pos;
        } else {
            at = map_base_get(n - kMapUnits)->pos;
        }
        map_camera_move_to(&at);
    }
    if (pad.substick_x != 0) {
        m.camera_yaw += float(pad.substick_x) * kYawPerStick;
        // The same orbit, kept near zero so that a long turn keeps its precision.
        if (m.camera_yaw > kPi) m.camera_yaw -= kTwoPi;
        else if (m.camera_yaw < -kPi) m.camera_yaw += kTwoPi;
    }
    if (pad.substick_y != 0)
        m.camera_pitch = clamp_to(m.camera_pitch + float(pad.substick_y) * kPitchPerStick, kCameraPitchMin,
                                  kCameraPitchMax);
    if (pad.trigger_l != 0 || pad.trigger_r != 0)
        m.camera_distance = clamp_to(m.camera_distance + float(int32_t(pad.trigger_r) - pad.trigger_l) * kZoomPerTrigger,
                                     kCameraDistanceMin, kCameraDistanceMax);
    effect_camera_get_interest(0, &m.camera_interest);
    // The eye is read back from the effect camera rather than worked out from the values above;
    // map_pointer_update casts its rays from this copy.
    effect_camera_get_eye(0, &m.camera_eye);
}

void map_pointer_update() {
    MapState& m = map_get_state();
    MapPointer& p = g_pointer;
    const Vec corners[3] = {{-kMapHalfExtent, 0, -kMapHalfExtent},
                            {-kMapHalfExtent, 0, kMapHalfExtent},
                            {kMapHalfExtent, 0, kMapHalfExtent}};
    SblPlane ground;
    // Three corners of the map at height 0 span a flat plane. Hills play no part in the ray; the
    // terrain height is sampled afterwards.
    plane_from_points(&corners[0], &corners[1], &corners[2], &ground);
    const PortServices& port = port_services();
    if (port.mouse_map_cursor_bounds) port.mouse_map_cursor_bounds();
    if (p.pad.stick_x != 0 || p.pad.stick_y != 0) {
        p.ptr_screen[0] += float(p.pad.stick_x) * kPointerPerStick;
        p.ptr_screen[1] += float(p.pad.stick_y) * kPointerPerStick;
        stop_following(m);
    }
    // Both screen points start out equal, so without the mouse hook they differ only where the
    // clamp below moves the first one.
    p.ptr_screen_to[0] = p.ptr_screen[0];
    p.ptr_screen_to[1] = p.ptr_screen[1];
    if (port.mouse_map_pointer_to_view &&
        port.mouse_map_pointer_to_view(&p.ptr_screen[0], &p.ptr_screen[1], &p.ptr_screen_to[0], &p.ptr_screen_to[1]))
        stop_following(m);
    if (clamp_screen(p.ptr_screen)) m.pointer_flags |= kPointerPushed;
    bool moved = false;
    if ((m.pointer_flags & kPointerFollow) && m.focus_index >= 1 && m.focus_index <= kMapRecords) {
        // Bases are records too, so this lookup serves any focus, unlike the camera's, which goes
        // through map_base_get.
        const MapUnit& u = map_units()[m.focus_index - 1];
        p.ptr.x = u.pos.x;
        p.ptr.z = u.pos.z;
        moved = true;
    } else {
        const Vec eye = m.camera_eye;
        Vec hit, to;
        // A ray that misses the ground leaves the pointer at its last place.
        if (ground_under(ground, eye, p.ptr_screen, &hit)) p.ptr = hit;
        if (ground_under(ground, eye, p.ptr_screen_to, &to)) m.ptr_drag = Vec{to.x - p.ptr.x, 0.0f, to.z - p.ptr.z};
    }
    // The whole pointer circle, plus a margin of 2, stays on the map.
    const float limit = kMapHalfExtent - (p.ptr_radius + kPointerEdgeMargin);
    const float x = clamp_to(p.ptr.x, -limit, limit), z = clamp_to(p.ptr.z, -limit, limit);
    moved |= x != p.ptr.x || z != p.ptr.z;
    p.ptr.x = x;
    p.ptr.z = z;
    Vec under{p.ptr.x, 0.0f, p.ptr.z};
    p.ptr_terrain = uint8_t(map_terrain_sample(&under));
    p.ptr_ground = under.y;
    // When the ground point was set or shifted directly, or a script moves the camera, the screen
    // point is projected back from it. Otherwise the next ray would start from a stale screen
    // point and the pointer would jump.
    if (moved || (m.flags & kMapScriptCamera)) {
        Vec screen;
        hud_project_point(&p.ptr, &screen);
        // Behind the camera the projection is far off: the clamp brings it to the edge.
        p.ptr_screen[0] = screen.x;
        p.ptr_screen[1] = screen.y;
        if (clamp_screen(p.ptr_screen)) m.pointer_flags |= kPointerPushed;
    }
    set_pointer_light();
}

// Glow swings between low and high by pulse while a record is under the pointer, and falls towards
// 0 by fall once it is not. The first update under the pointer only sets the hovered bit; the
// swing begins with the next.
void map_hover_update(uint8_t high, uint8_t low, uint8_t fall, uint8_t pulse) {
    MapState& m = map_get_state();
    MapPointer& p = g_pointer;
    const uint8_t last_kind = m.hover_kind, last_count = m.hover_count;
    // Kind and index of 0 also name the first player unit, so only the count tells whether
    // anything is hovered.
    m.hover_kind = m.hover_index = m.hover_count = 0;
    MapUnit* records = map_units();
    for (int32_t group = 0; group < kGroups; ++group) {
        for (int32_t i = 0; i < kMapSlots; ++i) {
            const int32_t record = group * kMapSlots + i;
            MapUnit& u = records[record];
            if (!(u.flags & kUnitOnMap)) continue;
            const float g = float(u.glow) / 128.0f;
            // A glow of 64 halves the colour, giving an enemy unit (64, 8, 8). Even a glow of 255
            // brings the largest scale, 128, to just 255, which still fits a byte.
            const uint8_t shade[3] = {uint8_t(kShadeScale[group][0] * g), uint8_t(kShadeScale[group][1] * g),
                                      uint8_t(kShadeScale[group][2] * g)};
            model_set_shade(model_row_of(record), kShadeColour, shade);
            if (!hud_circles_overlap(&p.ptr, &u.pos, p.ptr_radius, u.radius)) {
                u.flags &= ~(kUnitHovered | kUnitGlowRising);
                hud_step_down_u8(&u.glow, 0, fall);
            } else if (!(u.flags & kUnitHovered)) {
                u.flags |= kUnitHovered;
            } else if (u.flags & kUnitGlowRising) {
                hud_step_up_u8(&u.glow, high, pulse);
                if (u.glow == high) u.flags &= ~kUnitGlowRising;
            } else {
                hud_step_down_u8(&u.glow, low, pulse);
                if (u.glow == low) u.flags |= kUnitGlowRising;
            }
            if (u.flags & kUnitHovered) {
                // The last hit wins, and bases come last: a unit standing on a base counts 2 but
                // reports the base.
                m.hover_kind = uint8_t(group);
                m.hover_index = uint8_t(i);
                ++m.hover_count;
            }
        }
    }
    // A change of index alone, from one enemy to another, does not rebuild the guide.
    if (m.hover_kind != last_kind || m.hover_count != last_count) {
        m.guide_rebuild = 1;
        if (trace_level(kTraceMap) >= 2)
            std::fprintf(stderr, "[map] hover: kind %d, index %d, %d under the pointer\n", m.hover_kind,
                         m.hover_index, m.hover_count);
    }
}

// Cells are 32 map units wide and counted from the map's low corner: i = 3 gives x = 96 -
// kMapHalfExtent. The y of the result is left as it was.
void map_cell_center(Vec* out, int32_t i, int32_t j) {
    out->x = 32.0f * float(i) - kMapHalfExtent;
    out->z = 32.0f * float(j) - kMapHalfExtent;
}
