// b115: three flames on the attacker send three orbs along arcs to the
// target, where they bloom; rays and swirling puffs burst there under a violet
// light while the camera bobs, and sparks burst and rise at the attacker.
// The limb volley with small orbs that bloom wide, the third emitter on the
// second limb's base, streaks rounded step by step, and the camera held where
// the start found it.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_camera_bob.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_limb_volley.h"

namespace {

constexpr int32_t kJoints[6] = {48, 47, 24, 23, 32, 30};
constexpr int32_t kEmitterPoints[kFxVolleyEmitters] = {0, 2, 3, 0};
constexpr int32_t kLevelFrom[kFxVolleyEmitters] = {85, 85, 85, 0x7FFFFFFF};
constexpr int32_t kVolleyFrom = 50, kLandFrom = 99, kFadeFrom = 120;
// From 8 to nothing over 35 frames from the first hit.
constexpr FxCameraBob kBob = {
    .from = 100, .until = 134, .height = 8.0f, .frames = -35.0f, .fade = FxBobFade::scaled_first};
constexpr int32_t kCameraSlot = 0;
enum CameraValue { kSavedEye, kSavedInterest };

const FxVolleyLook kLook = {
    .emitter_count = 3,
    .orb_rise_rate = 1104,
    .orb_arc = 20.0f,
    .flash_width = 12.0f,
    .flash_reach = 6.0f,
    .flash_size = 8.0f,
    .flash_grow = 1.5f,
    .flash_rgba = {0x40, 0x20, 0xFF, 0xFF},
    .orb_rim_rgba = {0x30, 0x10, 0x80, 0x80},
    .orb_edge_rgba = {0x20, 0x00, 0x40, 0x00},
    .streak_rgba = {0x60, 0x80, 0xFF, 0xFF},
    .sprite_core_rgba = {0x60, 0x20, 0xFF, 0x30},
    .sprite_glow_rgba = {0x14, 0x10, 0x20, 0x80},
    .light_rgb = {0x40, 0x00, 0x80},
    .orb_inner = 1.0f,
    .orb_outer = 5.0f,
    .orb_swell = 12.0f,
};

}  // namespace

extern const uint32_t b115_work_size = 10396;

void b115_prolog() {}

void b115_epilog() {
    fx_host().set_overlay_level(0);
    fx_release_lights(1);
}

int32_t b115_main(void* work, int32_t command) {
    auto* w = static_cast<FxVolleyWork*>(work);
    EffectWorkHeader* h = &w->header;
    FxLimbVolleyPart* p = &w->part;
    if (command >= 0) {
        // A camera that is not there leaves the saved points as they were; it
        // then takes none of them back either.
        fx_host().camera_slot_eye(kCameraSlot, &p->camera[kSavedEye]);
        fx_host().camera_slot_interest(kCameraSlot, &p->camera[kSavedInterest]);
        fx_volley_part_init(p, kLook);
        fx_frame_start(h);
        fx_frame_bind(kJoints, 6);
        return kFxGoOn;
    }
    fx_frame_tick_begin(h);
    fx_volley_limbs_read(p, kEmitterPoints);
    const int32_t f = h->frame;
    fx_volley_levels_raise(p, kLevelFrom, f);
    if (f >= kVolleyFrom && p->phase <= kEffectPhaseFadeLast) fx_volley_update(h, p, FxVolleyStreakReach::stepwise);
    if (f >= kLandFrom) fx_phase_floor(&p->phase, kFxVolleyBurst);
    if (f >= kFadeFrom) fx_phase_floor(&p->phase, kEffectPhaseFadeLast);
    if (p->phase == kEffectPhaseEnded) {
        h->end_state = kEffectEndStateEnded;
    } else {
        fx_camera_bob(p->camera, kBob, f);
    }
    static constexpr FxEnding kEnding = {.cap = 300, .rule = FxCap::at_least, .hit_answer = kFxHit};
    return fx_frame_tick_end(h, kEnding);
}
