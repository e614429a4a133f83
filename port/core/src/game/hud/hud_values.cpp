/*
 * Does small calculations for the HUD on values the caller owns, and reads the camera, the pad and
 * the skill table from other modules. Map points pass through a view matrix and are then scaled by
 * kScreenPlaneDepth over their depth, which gives offsets from the screen's centre, not from its
 * top left corner. The u8, s32 and f32 steppers share two templates that clamp at the limit.
 * hud_vec3_step and hud_button_sequence advance at most one step per call and keep their progress
 * in the caller's object.
 */
#include "port/core/src/game/hud/hud_values.h"

#include <cmath>

#include "game/sbl/mtx.h"
#include "port/core/src/game/draw/effect_camera.h"
#include "port/core/src/game/host/game_pad.h"
#include "port/core/src/game/state/game_rules.h"

namespace {

constexpr int32_t kSkillLast = 60;
constexpr int32_t kIconCardPlain = 65;
constexpr int32_t kIconCardAttack = 54;
constexpr int32_t kIconCardSupport = 66;
constexpr int32_t kIconCardStatus = 67;
constexpr float kClampLow = 426.0f, kClampHigh = 466.0f, kClampBase = 442.0f;

constexpr uint32_t kPadLeft = 0x0001, kPadRight = 0x0002, kPadDown = 0x0004, kPadUp = 0x0008;
constexpr uint32_t kPadA = 0x0100, kPadB = 0x0200;
// The four directions, A, B, X, Y, Z, L, R and Start.
constexpr uint32_t kSequenceButtons = 0x000F | 0x0010 | 0x0020 | 0x0040 | 0x0100 | 0x0200 | 0x0400 | 0x0800 | 0x1000;
constexpr uint32_t kSequence[kHudSequenceLength] = {kPadUp,   kPadUp,    kPadDown, kPadDown, kPadLeft,
                                                    kPadRight, kPadLeft, kPadRight, kPadB,    kPadA};

float horizontal_distance(const Vec* a, const Vec* b) {
    const float dx = a->x - b->x, dz = a->z - b->z;
    return std::sqrt(dx * dx + dz * dz);
}

// The point on the HUD plane, or false when it lies behind the camera.
bool project(const Vec* point, const float (*view)[4], Vec* out, float* depth) {
    point_view_transform(point, view, out, depth);
    // The early return skips the scaling, so the caller has to replace x and y itself, as
    // hud_project_point does.
    if (*depth < kHudNearDepth) return false;
    out->x *= kScreenPlaneDepth / *depth;
    out->y *= kScreenPlaneDepth / *depth;
    return true;
}

template <typename T>
int step_up(T* value, T maximum, T step) {
    // Comparing with maximum - step keeps the addition from passing the limit. With maximum 100
    // and step 10, 90 becomes 100 and answers 1, and the next call answers 0; 95 goes straight to
    // 100 and answers 0. A value already above the maximum is pulled back to it.
    if (*value <= maximum - step) {
        *value += step;
        return 1;
    }
    *value = maximum;
    return 0;
}

template <typename T>
int step_down(T* value, T minimum, T step) {
    if (*value >= minimum + step) {
        *value -= step;
        return 1;
    }
    *value = minimum;
    return 0;
}

}  // namespace

// The remainder keeps the shift below 32, since a wider shift is undefined; bit 33 therefore reads
// bit 1.
int bit_get(uint32_t word, uint32_t bit) { return static_cast<int>((word >> (bit % 32)) & 1); }

void hud_nop() {}

// Leaves the matrix untouched, so hud_transform_update must run before the matrix is used.
void hud_transform_init(HudTransform* t) {
    t->scale = Vec{1, 1, 1};
    t->rotation = Vec{0, 0, 0};
    t->translation = Vec{0, 0, 0};
}

void hud_transform_update(HudTransform* t) {
    Mtx view, model;
    effect_camera_view_mtx(view);
    mtx_srt(model, &t->scale, &t->rotation, &t->translation);
    // The model matrix is on the right and so applies first, then the camera. The product goes
    // stale when either the camera or the transform changes.
    MtxConcat34(view, model, t->matrix);
}

float hud_project_point(const Vec* point, Vec* out) {
    Mtx view;
    // Without a view in slot 0 the identity is used, which treats the point as already being in
    // camera space.
    if (!effect_camera_slot_view_mtx(0, view)) {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) view[r][c] = r == c ? 1.0f : 0.0f;
    }
    float depth = 0;
    if (!project(point, view, out, &depth)) out->x = out->y = kHudBehindCamera;
    return depth;
}

float hud_distance3(const Vec* a, const Vec* b) {
    const float dx = b->x - a->x, dy = b->y - a->y, dz = b->z - a->z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void hud_midpoint(const Vec* a, const Vec* b, Vec* out) {
    out->x = a->x + (b->x - a->x) * 0.5f;
    out->y = a->y + (b->y - a->y) * 0.5f;
    out->z = a->z + (b->z - a->z) * 0.5f;
}

int hud_circles_overlap(const Vec* a, const Vec* b, float radius_a, float radius_b) {
    // Height is ignored, and the test is strict: radii 3 and 4 at distance 7 only touch and answer
    // 0.
    return radius_a + radius_b > horizontal_distance(a, b) ? 1 : 0;
}

void hud_point_toward(const Vec* a, const Vec* b, Vec* out, float distance) {
    const float d = horizontal_distance(a, b);
    // With both points on the same spot there is no direction to follow and out keeps its old
    // values.
    if (d == 0.0f) return;
    // Starts at b and goes toward a: with a at x 10, b at x 0 and equal z, distance 3 gives x 3. A
    // distance beyond d passes a. The height in out is never written.
    out->x = b->x + (a->x - b->x) / d * distance;
    out->z = b->z + (a->z - b->z) / d * distance;
}

int hud_cube_on_screen(const Vec* centre, float half_size) {
    Mtx view;
    effect_camera_view_mtx(view);
    const float r = half_size;
    const Vec offsets[6] = {{0, 0, 0}, {-r, 0, 0}, {r, 0, 0}, {0, 0, -r}, {0, 0, r}, {0, r, 0}};
    for (const Vec& o : offsets) {
        const Vec p{centre->x + o.x, centre->y + o.y, centre->z + o.z};
        // No depth test: a point behind the camera counts by its mirrored image, so
        // a cube the camera stands in stays on screen.
        Vec screen;
        float depth = 0;
        point_view_transform(&p, view, &screen, &depth);
        const float scale = kScreenPlaneDepth / depth;
        if (std::fabs(screen.x * scale) < kHudHalfWidth && std::fabs(screen.y * scale) < kHudHalfHeight) return 1;
    }
    return 0;
}

int32_t hud_toggle01(int32_t value) {
    if (value == 0) return 1;
    if (value == 1) return 0;
    return value;
}

float hud_clamp_offset(float x) { return std::fmin(std::fmax(x, kClampLow), kClampHigh) + kClampBase; }

int hud_vec3_step(Vec* current, const Vec* target, int32_t* frames) {
    // Dividing what is left by the calls left gives even steps: from 0 to 12 in 3 frames goes 4,
    // 8, 12. The call after that finds 0 frames, copies the target exactly and so removes any
    // rounding error.
    if (*frames == 0) {
        *current = *target;
        return 0;
    }
    const float n = static_cast<float>(*frames);
    current->x += (target->x - current->x) / n;
    current->y += (target->y - current->y) / n;
    current->z += (target->z - current->z) / n;
    --*frames;
    return 1;
}

int hud_step_up_u8(uint8_t* value, uint8_t maximum, uint8_t step) {
    int32_t v = *value;
    const int moving = step_up<int32_t>(&v, maximum, step);
    *value = static_cast<uint8_t>(v);
    return moving;
}
int hud_step_up_s32(int32_t* value, int32_t maximum, int32_t step) { return step_up(value, maximum, step); }
int hud_step_up_f32(float* value, float maximum, float step) { return step_up(value, maximum, step); }

int hud_step_down_u8(uint8_t* value, uint8_t minimum, uint8_t step) {
    int32_t v = *value;
    const int moving = step_down<int32_t>(&v, minimum, step);
    *value = static_cast<uint8_t>(v);
    return moving;
}
int hud_step_down_s32(int32_t* value, int32_t minimum, int32_t step) { return step_down(value, minimum, step); }
int hud_step_down_f32(float* value, float minimum, float step) { return step_down(value, minimum, step); }

int32_t hud_card_icon(int32_t skill) {
    if (skill > kSkillLast) return kIconCardPlain;
    const SkillDef* def = skill_def_get(skill);
    if (def == nullptr) return kIconCardPlain;
    // Only the low four bits choose the icon, so 0x35 counts as category 5; 1 to 3 and 10 to 15
    // get the plain card.
    const int32_t category = def->category_target & 0xF;
    if (category == 0) return kIconCardAttack;
    if (category == 4) return kIconCardSupport;
    if (category >= 5 && category <= 9) return kIconCardStatus;
    return kIconCardPlain;
}

int hud_button_sequence(HudButtonSequence* sequence) {
    const uint32_t pressed = pad_button(0, 1, kSequenceButtons);
    // A frame without a press keeps the progress, so a finished sequence goes on answering 1 until
    // another button is pressed.
    if (pressed == 0) return sequence->state == kHudSequenceDone ? 1 : 0;
    const uint8_t s = sequence->state;
    // The whole mask must equal the expected button, so two buttons in one frame fail. A wrong
    // press is not tried as a new start: a third up at state 2 gives 0, not 1. The done value 255
    // fails the range test, so the next press clears it.
    if (s < kHudSequenceLength && pressed == kSequence[s])
        sequence->state = s + 1 == kHudSequenceLength ? kHudSequenceDone : static_cast<uint8_t>(s + 1);
    else
        sequence->state = 0;
    return sequence->state == kHudSequenceDone ? 1 : 0;
}

// Four corners of the full texture in ring order, four of an inner square, then the full corners
// in strip order and the same strip reversed.
void hud_uv_template(float out[16][2]) {
    static constexpr float kTemplate[16][2] = {
        {0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.3f, 0.3f}, {0.7f, 0.3f}, {0.7f, 0.7f}, {0.3f, 0.7f},
        {0, 0}, {0, 1}, {1, 0}, {1, 1}, {1, 1},       {1, 0},       {0, 1},       {0, 0}};
    for (int i = 0; i < 16; ++i) out[i][0] = kTemplate[i][0], out[i][1] = kTemplate[i][1];
}
