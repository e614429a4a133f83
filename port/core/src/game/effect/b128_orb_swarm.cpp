// b128: twelve green orbs rise from the attacker and fly to the target, where
// streaks and sprites burst under a point light while the camera shakes.
#include <cstddef>

#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_camera_bob.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_orb_swarm.h"

namespace {

// Plays one orb part from twelve joints and bobs the camera while it lasts. The start saves the
// camera's eye and interest in the part; each tick then refreshes the emitters, advances the orbs
// from frame 40 and raises the phase by frame. One phase drives it all: once it reads ended, the
// end state is set and the bob stops.
constexpr int32_t kJoints[kFxOrbEmitters] = {59, 68, 60, 69, 61, 70, 63, 71, 64, 57, 65, 58};
constexpr int32_t kOrbFrom = 40, kBurstFrom = 88, kEndFrom = 170;
// The bob may run on past the start of the last fade at 170, up to 179, but a part that ends
// sooner cuts it off.
constexpr FxCameraBob kBob = {.from = 90, .until = 179, .height = 3.0f};
constexpr int32_t kCameraSlot = 0;
enum CameraValue { kSavedEye, kSavedInterest };

const FxOrbLook kLook = {
    .emitter_count = kFxOrbEmitters,
    .orb_wait = 2048,
    .orb_rim_rgba = {0, 128, 32, 128},
    .orb_edge_rgba = {0, 64, 0, 0},
    .puff_rgba = {48, 128, 48, 32},
    .streak_rgba = {128, 255, 128, 255},
    .sprite_core_rgba = {96, 255, 48, 48},
    .sprite_glow_rgba = {32, 48, 32, 128},
    .light_rgb = {0, 255, 32},
};

struct Work {
    EffectWorkHeader header;
    FxOrbPart orbs;
};
static_assert(offsetof(Work, orbs) == kEffectWorkHeaderBytes);
static_assert(sizeof(Work) <= 0x8000);

}  // namespace

extern const uint32_t b128_work_size = 12184;

void b128_prolog() {}

void b128_epilog() { fx_release_lights(2); }

int32_t b128_main(void* work, int32_t command) {
    auto* w = static_cast<Work*>(work);
    EffectWorkHeader* h = &w->header;
    FxOrbPart* p = &w->orbs;
    if (command >= 0) {
        Vec eye = {}, interest = {};
        fx_host().camera_slot_eye(kCameraSlot, &eye);
        fx_host().camera_slot_interest(kCameraSlot, &interest);
        p->camera[kSavedEye] = eye, p->camera[kSavedInterest] = interest;
        fx_orb_part_init(p, kLook);
        fx_frame_start(h);
        fx_frame_bind(kJoints, kFxOrbEmitters);
        return kFxGoOn;
    }
    fx_frame_tick_begin(h);
    // Comes before the orb tick so the orbs work from this tick's emitters. It has no frame or
    // phase test, so it also runs before frame 40.
    fx_orb_emitters_follow(p, 0);
    const int32_t f = h->frame;
    if (f >= kOrbFrom && p->phase <= kEffectPhaseFadeLast) fx_orb_part_tick(h, p);
    if (f >= kBurstFrom) fx_phase_floor(&p->phase, kFxOrbBurst);
    if (f >= kEndFrom) fx_phase_floor(&p->phase, kEffectPhaseFadeLast);
    if (p->phase == kEffectPhaseEnded) {
        h->end_state = kEffectEndStateEnded;
    } else {
        fx_camera_bob(p->camera, kBob, f);
    }
    static constexpr FxEnding kEnding = {.cap = 250, .rule = FxCap::above, .hit_answer = kFxHit};
    return fx_frame_tick_end(h, kEnding);
}
