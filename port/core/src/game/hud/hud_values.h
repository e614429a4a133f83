#pragma once
// The HUD's small shared routines: flag bits, sliding values stepped toward a
// limit, placement tests on the map's ground plane, the projection of map points
// to the 640 x 480 HUD screen, the transform of a HUD 3D object, a skill card's
// icon and a ten-press button sequence. None keeps state of its own.
// Main thread only.
#include <cstdint>

#include "platform/gx/gx.h"

// Where a projected point lies when it is behind the camera: far off the screen,
// so that a caller that forgets the depth test draws nothing.
inline constexpr float kHudBehindCamera = 1.0e6f;
// Points nearer than this lie behind the camera for the HUD.
inline constexpr float kHudNearDepth = 0.1f;
inline constexpr float kHudHalfWidth = 320.0f;
inline constexpr float kHudHalfHeight = 240.0f;

struct HudTransform {
    Mtx matrix;  // view x model
    Vec scale;
    Vec rotation;  // Euler angles, radians
    Vec translation;
};
static_assert(sizeof(HudTransform) == 84);

// 0 at the start, 1..9 the presses matched so far, 255 complete.
struct HudButtonSequence {
    uint8_t state;
};
inline constexpr uint8_t kHudSequenceDone = 255;
inline constexpr int32_t kHudSequenceLength = 10;

int bit_get(uint32_t word, uint32_t bit);
void hud_nop();

void hud_transform_init(HudTransform* t);
void hud_transform_update(HudTransform* t);

// The point through camera slot 0's view, scaled onto the HUD plane; the depth.
// A point behind the camera (depth below kHudNearDepth) is put at
// kHudBehindCamera instead of being mirrored through the screen's centre.
float hud_project_point(const Vec* point, Vec* out);
float hud_distance3(const Vec* a, const Vec* b);
void hud_midpoint(const Vec* a, const Vec* b, Vec* out);
int hud_circles_overlap(const Vec* a, const Vec* b, float radius_a, float radius_b);
void hud_point_toward(const Vec* a, const Vec* b, Vec* out, float distance);
// Whether the centre or a face point of the cube (x and z, then y up) is on the
// screen through the current camera, each projected as it is, even from behind
// the camera.
int hud_cube_on_screen(const Vec* centre, float half_size);
int32_t hud_toggle01(int32_t value);
float hud_clamp_offset(float x);

// current moves 1/frames of the way to target; frames 0 snaps (answer 0).
int hud_vec3_step(Vec* current, const Vec* target, int32_t* frames);
// Step toward a limit: 1 while moving, 0 once the value is there.
int hud_step_up_u8(uint8_t* value, uint8_t maximum, uint8_t step);
int hud_step_up_s32(int32_t* value, int32_t maximum, int32_t step);
int hud_step_up_f32(float* value, float maximum, float step);
int hud_step_down_u8(uint8_t* value, uint8_t minimum, uint8_t step);
int hud_step_down_s32(int32_t* value, int32_t minimum, int32_t step);
int hud_step_down_f32(float* value, float minimum, float step);

int32_t hud_card_icon(int32_t skill);
// Reads this frame's presses of pad 0; 1 once the whole sequence was pressed.
int hud_button_sequence(HudButtonSequence* sequence);
void hud_uv_template(float out[16][2]);
