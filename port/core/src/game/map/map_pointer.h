#pragma once
// The map's camera steps, its pointer (a circle on the ground moved over the
// screen) and what lies under it, and the ambient clouds and trail fan that the
// 3D pass draws. Main thread only.
#include <cstdint>

#include "game/sbl/desc.h"
#include "platform/gx/gx.h"
#include "port/core/src/game/hud/hud_sprites.h"
#include "port/core/src/game/hud/hud_values.h"

constexpr float kPointerRadiusMin = 4.0f;
constexpr float kPointerRadiusMax = 60.0f;
constexpr int32_t kPointerLightSlot = 3;
constexpr uint32_t kPointerShrinking = 1u << 8;
constexpr uint32_t kPointerPushed = 1u << 20;
// MapUnit.flags: under the pointer's circle, and the glow's direction (rising).
constexpr uint32_t kUnitHovered = 1u << 11;
constexpr uint32_t kUnitGlowRising = 1u << 12;
constexpr uint32_t kUnitFollowed = 1u << 10;

constexpr float kCameraPitchMin = -1.4f;
constexpr float kCameraPitchMax = -0.1f;
constexpr float kCameraDistanceMin = 100.0f;
constexpr float kCameraDistanceMax = 700.0f;

// What the hover groups mean in MapState.hover_kind.
constexpr uint8_t kHoverPlayer = 0;
constexpr uint8_t kHoverEnemy = 1;
constexpr uint8_t kHoverBase = 2;

struct MapPad {
    int8_t stick_x, stick_y, substick_x, substick_y;
    uint8_t trigger_l, trigger_r;
};

struct MapPointer {
    Vec ptr;
    float ptr_screen[2];     // from the screen's centre, y up
    float ptr_screen_to[2];  // the mouse layer's second point
    float ptr_radius;
    uint8_t ptr_terrain;
    float ptr_ground;
    SBL_LightAttn light_desc;
    GXColor light_color;
    Vec light_pos;
    MapPad pad;
    float bounds[4];  // x max, x min, y max, y min; the mouse layer rewrites them
};

// The map's ambient records: the three clouds and the step-trail fan.
enum MapCloud : int32_t { kCloudSparks = 0, kCloudSmoke = 1, kCloudRipples = 2, kCloudCount = 3 };
constexpr int32_t kTrailQuads = 64;

MapPointer& map_get_pointer();
HudParticles& map_cloud(int32_t which);
HudQuadFan& map_trail_fan();

// The pointer's and the ambient records' set-up of a fresh map entry.
void map_pointer_init();
void map_ambient_init();
// Copies pad 0's C-stick and triggers, and with_stick its main stick too, into
// the pointer's pad record; the clear sets all six values to 0.
void map_pad_copy(bool with_stick);
void map_pad_clear();

void map_camera_update();
int map_camera_move_to(const Vec* point);
void map_pointer_update();
void map_hover_update(uint8_t high, uint8_t low, uint8_t fall, uint8_t pulse);
void map_sparks_update();
void map_smoke_update();
void map_ripples_update();
void map_scroll_update();
// The turning marker over the pointer, drawn by the 3D pass through its transform.
void map_draw_ground_marker(HudTransform* transform);
void map_cell_center(Vec* out, int32_t i, int32_t j);
