// b127: sparks and glows gather on the attacker, then a comet flies to the
// target, where its head bursts into streaks and sprites under an orange light
// while the camera shakes; the scene's veil is raised while it runs.
#include <cstddef>
#include <cstring>

#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_camera_bob.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_comet_streams.h"
#include "port/core/src/game/fxkit/fx_gather.h"

namespace {

// Runs a gathering and a comet that share the header's actor point, each with its own phase. The
// start saves the camera's eye and interest in the comet part, and the ticks bob the camera from
// them until the comet ends, which also ends the effect. In a tick the point is shifted first,
// then the two parts advance, and after that the frame marks move their phases. The ticks raise
// the overlay level and the epilog puts it back to 0, so the two belong together.
constexpr int32_t kJoint = 25;
constexpr int32_t kStreams = 1;
constexpr int32_t kStep = 1152;
constexpr float kActorShift = 2.0f;
constexpr int32_t kRingFrom = 10, kCometFrom = 50, kRingEndFrom = 80, kLaunchFrom = 100;
constexpr int32_t kBurstFrom = 116, kLateFrom = 130, kEndFrom = 150;
// The frame count takes in both bounds: 154 - 118 + 1 = 37. Move a bound and it has to move too.
constexpr FxCameraBob kBob = {
    .from = 118, .until = 154, .height = 5.0f, .frames = 37.0f, .fade = FxBobFade::height_less};
constexpr int32_t kOverlayLevel = 1;
constexpr int32_t kCameraSlot = 0;
enum CameraValue { kSavedEye, kSavedInterest };

const FxGatherLook kRing = {
    .first = {.speed = 768, .accel = 20, .spin = 512, .radius = 18.0f, .size_wobble = 0.5f, .size_base = 1.0f,
              .colour = {128, 128, 128, 128}},
    .second = {.speed = 768, .accel = 20, .spin = 0, .radius = 16.0f, .size_wobble = 3.0f, .size_base = 8.0f,
               .colour = {128, 96, 64, 16}},
    .atlas_w = 128.0f,
    .atlas_h = 64.0f,
    .cell_u = 32,
    .cell_v = 16,
    .cell_w = 16,
    .cell_h = 16,
};

struct Work {
    EffectWorkHeader header;
    FxCometPart comet;
    FxGatherPart ring;
};
static_assert(offsetof(Work, comet) == kEffectWorkHeaderBytes);
static_assert(sizeof(Work) <= 0x8000);

}  // namespace

extern const uint32_t b127_work_size = 11612;

void b127_prolog() {}

void b127_epilog() {
    fx_host().set_overlay_level(0);
    fx_release_lights(1);
}

int32_t b127_main(void* work, int32_t command) {
    auto* w = static_cast<Work*>(work);
    EffectWorkHeader* h = &w->header;
    FxCometPart* comet = &w->comet;
    FxGatherPart* ring = &w->ring;
    if (command >= 0) {
        Vec eye = {}, interest = {};
        fx_host().camera_slot_eye(kCameraSlot, &eye);
        fx_host().camera_slot_interest(kCameraSlot, &interest);
        // Stored before fx_comet_part_init, so that call must leave camera alone or the bob loses
        // its saved view.
        comet->camera[kSavedEye] = eye, comet->camera[kSavedInterest] = interest;
        if (fx_comet_part_init(comet, kStreams, kStep) == kFxGoOn) {
            fx_gather_start(ring, kRing);
        } else {
            // Without the comet's textures the gathering is not filled: it stays idle.
            std::memset(ring, 0, sizeof(*ring));
            // The tick only advances phases up to kEffectPhaseFadeLast, so this value keeps the
            // zeroed ring from being run.
            ring->phase = kEffectPhaseEnded;
        }
        fx_frame_start(h);
        fx_frame_bind(&kJoint, 1);
        return kFxGoOn;
    }
    fx_frame_tick_begin(h);
    // The gathering and the comet start a little off the joint.
    h->actor_point.x += h->actor_point.z < 0.0f ? -kActorShift : kActorShift;
    // The x shift takes its side from the sign of z: a point at (10, 30, -5) moves to (8, 28, -5),
    // and z = 0 goes to the positive side.
    h->actor_point.y -= kActorShift;
    const int32_t f = h->frame;
    if (f >= kRingFrom && ring->phase <= kEffectPhaseFadeLast) fx_gather_tick(h, ring);
    if (f >= kCometFrom && comet->phase <= kEffectPhaseFadeLast) fx_comet_part_tick(h, comet);
    fx_host().set_overlay_level(kOverlayLevel);
    if (f >= kRingEndFrom) fx_phase_floor(&ring->phase, kEffectPhaseFadeLast);
    if (f >= kLaunchFrom && comet->active[0] == 0) comet->active[0] = 1;
    if (f >= kBurstFrom) fx_phase_floor(&comet->phase, kFxCometBursting);
    if (f >= kLateFrom) fx_phase_floor(&comet->phase, kEffectPhaseFadeMiddle);
    // Only the middle fade is moved on. A plain store without the test would bring a comet that
    // has already ended back into its last fade.
    if (f >= kEndFrom && comet->phase == kEffectPhaseFadeMiddle) comet->phase = kEffectPhaseFadeLast;
    if (comet->phase == kEffectPhaseEnded) {
        h->end_state = kEffectEndStateEnded;
    } else {
        fx_camera_bob(comet->camera, kBob, f);
    }
    static constexpr FxEnding kEnding = {.cap = 299, .rule = FxCap::above, .hit_answer = kFxHit};
    return fx_frame_tick_end(h, kEnding);
}
