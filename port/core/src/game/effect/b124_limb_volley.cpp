// b124: the ends of the attacker's two limbs flare and each launches a violet
// orb in a shallow arc at the target, where streaks and sprites burst under a
// point light while the camera shakes.
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_camera_bob.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_limb_volley.h"

namespace {

constexpr int32_t kJoints[4] = {27, 26, 22, 21};
// Only two emitters are in use, so the last two entries hold the largest int32_t, a frame the
// effect does not reach.
constexpr int32_t kLevelFrom[kFxVolleyEmitters] = {67, 62, 0x7FFFFFFF, 0x7FFFFFFF};
constexpr int32_t kVolleyFrom = 50, kBurstFrom = 71, kLateFrom = 95, kEndFrom = 100;
// Frames 70 to 119 inclusive are 50, the same count that frames holds with its sign turned.
constexpr FxCameraBob kBob = {
    .from = 70, .until = 119, .height = 8.0f, .frames = -50.0f, .fade = FxBobFade::scaled_first};
constexpr int32_t kCameraSlot = 0;
enum CameraValue { kSavedEye, kSavedInterest };

const FxVolleyLook kLook = {
    .emitter_count = 2,
    .orb_rise_rate = 1616,
    .orb_arc = 8.0f,
    .flash_width = 8.0f,
    .flash_reach = 1.5f,
    .flash_size = 6.0f,
    .flash_grow = 1.5f,
    .flash_rgba = {128, 64, 255, 255},
    .orb_rim_rgba = {48, 16, 128, 128},
    .orb_edge_rgba = {32, 0, 64, 0},
    .streak_rgba = {96, 128, 255, 255},
    .sprite_core_rgba = {96, 32, 255, 48},
    .sprite_glow_rgba = {20, 16, 32, 128},
    .light_rgb = {64, 0, 128},
};

}  // namespace

extern const uint32_t b124_work_size = 10396;

void b124_prolog() {}

void b124_epilog() {
    fx_host().set_overlay_level(0);
    fx_release_lights(1);
}

int32_t b124_main(void* work, int32_t command) {
    auto* w = static_cast<FxVolleyWork*>(work);
    EffectWorkHeader* h = &w->header;
    FxLimbVolleyPart* p = &w->part;
    if (command >= 0) {
        // As in b123, zeroed points stand in when the camera gives none.
        Vec eye = {}, interest = {};
        fx_host().camera_slot_eye(kCameraSlot, &eye);
        fx_host().camera_slot_interest(kCameraSlot, &interest);
        p->camera[kSavedEye] = eye, p->camera[kSavedInterest] = interest;
        fx_volley_part_init(p, kLook);
        fx_frame_start(h);
        fx_frame_bind(kJoints, 4);
        return kFxGoOn;
    }
    fx_frame_tick_begin(h);
    // The limbs must be read before the volley update below, which works on the same part.
    fx_volley_limbs_read(p);
    const int32_t f = h->frame;
    fx_volley_levels_raise(p, kLevelFrom, f);
    // Once the phase has passed the last fade the part is no longer updated.
    if (f >= kVolleyFrom && p->phase <= kEffectPhaseFadeLast) fx_volley_update(h, p);
    if (f >= kBurstFrom) fx_phase_floor(&p->phase, kFxVolleyBurst);
    if (f >= kLateFrom) fx_phase_floor(&p->phase, kEffectPhaseFadeMiddle);
    // An equality test is used here, not a floor: only a volley still in the middle fade moves on,
    // and one that has already ended is not pulled back. The line above has set at least the
    // middle fade since frame 95.
    if (f >= kEndFrom && p->phase == kEffectPhaseFadeMiddle) p->phase = kEffectPhaseFadeLast;
    // The camera bob is skipped once the volley has ended, so the saved camera points are not used
    // after that.
    if (p->phase == kEffectPhaseEnded) {
        h->end_state = kEffectEndStateEnded;
    } else {
        fx_camera_bob(p->camera, kBob, f);
    }
    static constexpr FxEnding kEnding = {.cap = 299, .rule = FxCap::above, .hit_answer = kFxHit};
    return fx_frame_tick_end(h, kEnding);
}
