// b123: the attacker flashes at its mouth and shoots four bolts that set off
// sparkle clusters at the target; then four orbs rise from its body and fly
// there, where streaks and sprites burst while the camera shakes.
#include <cstddef>

#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_camera_bob.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_bolt_clusters.h"
#include "port/core/src/game/fxkit/fx_orb_swarm.h"

namespace {

// The position in this list is the point number used below. Points 0 and 1 are the limb's tip and
// base; points 2 to 5 are the four orb emitters, matching kFirstEmitterPoint and emitter_count.
constexpr int32_t kJoints[6] = {22, 21, 35, 36, 37, 38};
constexpr int32_t kFirstEmitterPoint = 2;
constexpr int32_t kBoltFrom = 30, kBoltLateFrom = 60, kBoltEndFrom = 90;
// The orbs start at 73, before the bolts reach their last fade at 90, so both parts can run in the
// same frames.
constexpr int32_t kOrbFrom = 73, kBurstFrom = 124, kOrbEndFrom = 160;
// From 8 to nothing over its 50 frames, up, level, down, level.
constexpr FxCameraBob kBob = {
    .from = 125, .until = 174, .height = 8.0f, .frames = -50.0f, .fade = FxBobFade::scaled_first};
constexpr int32_t kCameraSlot = 0;
enum CameraValue { kSavedEye, kSavedInterest };

const FxBoltLook kBoltLook = {
    .ember_radius = 12.0f, .ember_size_var = 3.0f, .ember_size = 8.0f, .shard_lag = 3328, .shard_w = 1.2f,
    .light_rgb = {255, 32, 0},
};

const FxOrbLook kOrbLook = {
    .emitter_count = 4,
    .orb_wait = 1536,
    .orb_rim_rgba = {0, 32, 128, 128},
    .orb_edge_rgba = {0, 0, 128, 0},
    .puff_rgba = {32, 64, 128, 40},
    .streak_rgba = {128, 208, 255, 255},
    .sprite_core_rgba = {64, 96, 255, 48},
    .sprite_glow_rgba = {16, 32, 48, 128},
    .light_rgb = {0, 32, 255},
};

struct Work {
    EffectWorkHeader header;
    FxBoltPart bolts;
    FxOrbPart orbs;
};
static_assert(offsetof(Work, bolts) == kEffectWorkHeaderBytes);
static_assert(sizeof(Work) <= 0x8000);

}  // namespace

extern const uint32_t b123_work_size = 20524;

void b123_prolog() {}

void b123_epilog() { fx_bolt_module_epilog(); }

int32_t b123_main(void* work, int32_t command) {
    auto* w = static_cast<Work*>(work);
    EffectWorkHeader* h = &w->header;
    FxBoltPart* bolts = &w->bolts;
    FxOrbPart* orbs = &w->orbs;
    // A command of zero or more sets the effect up and returns; a negative one runs a frame.
    if (command >= 0) {
        // Both points start at zero, so a camera that is not there saves zeros instead of whatever
        // the work memory held.
        Vec eye = {}, interest = {};
        fx_host().camera_slot_eye(kCameraSlot, &eye);
        fx_host().camera_slot_interest(kCameraSlot, &interest);
        bolts->camera[kSavedEye] = eye, bolts->camera[kSavedInterest] = interest;
        fx_bolt_part_init(bolts, kBoltLook);
        fx_orb_part_init(orbs, kOrbLook);
        fx_frame_start(h);
        fx_frame_bind(kJoints, 6);
        return kFxGoOn;
    }
    fx_frame_tick_begin(h);
    // The limb is read after the frame begins and before the bolts are ticked, so they use this
    // frame's positions.
    fx_frame_owner_point(0, &bolts->limb_tip);
    fx_frame_owner_point(1, &bolts->limb_base);
    const int32_t f = h->frame;
    if (f >= kBoltFrom && bolts->phase <= kEffectPhaseFadeLast) fx_bolt_part_tick(h, bolts);
    // The emitters follow the body from the first frame, well before the orbs start at 73.
    fx_orb_emitters_follow(orbs, kFirstEmitterPoint);
    if (f >= kOrbFrom && orbs->phase <= kEffectPhaseFadeLast) fx_orb_part_tick(h, orbs);
    // The floors come after both part ticks, so a phase raised here is first seen by its part on
    // the next frame. They are applied again each frame, which is why they set a minimum and do
    // not assign the phase.
    if (f >= kBoltLateFrom) fx_phase_floor(&bolts->phase, kEffectPhaseFadeMiddle);
    if (f >= kBoltEndFrom) fx_phase_floor(&bolts->phase, kEffectPhaseFadeLast);
    if (f >= kBurstFrom) fx_phase_floor(&orbs->phase, kFxOrbBurst);
    if (f >= kOrbEndFrom) fx_phase_floor(&orbs->phase, kEffectPhaseFadeLast);
    // The orbs alone decide the end; the bolts' phase is not looked at.
    if (orbs->phase == kEffectPhaseEnded) {
        h->end_state = kEffectEndStateEnded;
    } else {
        fx_camera_bob(bolts->camera, kBob, f);
    }
    // For whole frames, above 299 is first met at 300.
    static constexpr FxEnding kEnding = {.cap = 299, .rule = FxCap::above, .hit_answer = kFxHit};
    return fx_frame_tick_end(h, kEnding);
}
