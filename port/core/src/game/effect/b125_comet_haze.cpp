// b125: motes gather on the attacker and rise, a comet flies to the target
// and bursts there, and the picture behind the target swirls and is torn by
// refracting rings while rays open round it under an orange light.
#include <cstddef>
#include <cstring>

#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_comet_streams.h"
#include "port/core/src/game/fxkit/fx_haze.h"

namespace {

// Runs the haze and the comet on one frame counter. A command of zero or more fills the work and
// binds the joint, a negative one plays a tick. Each tick first advances the parts from the phases
// they hold, then schedule() moves those phases on by frame, so a change shows on the next tick.
// The effect ends with the comet; the haze is not waited for.
constexpr int32_t kJoint = 102;
constexpr int32_t kStreams = 2;
constexpr int32_t kStep = 768;
constexpr int32_t kHazeFrom = 15, kCometFrom = 80, kScheduleFrom = 50, kRiseFrom = 68, kLaunchFrom = 93;
constexpr int32_t kBurstFrom = 116, kEndFrom = 140;
constexpr int32_t kGathered = 1, kRestarted = 2, kRising = 3;
constexpr FxEnding kEnding = {.cap = 299, .rule = FxCap::above, .hit_answer = kFxHit};

struct Work {
    EffectWorkHeader header;
    FxCometPart comet;
    FxHazePart haze;
};
static_assert(offsetof(Work, comet) == kEffectWorkHeaderBytes);
static_assert(sizeof(Work) <= 0x8000);

void schedule(FxCometPart* comet, FxHazePart* haze, int32_t f) {
    if (haze->phase <= 0) haze->phase = kGathered;
    if (f >= kRiseFrom && haze->phase == kGathered) {
        // The phase test makes the restart happen once: kRising replaces kGathered right away, so
        // the next tick does not restart the motes again.
        fx_haze_motes_restart(haze);
        haze->phase = kRising;
    }
    if (haze->phase == kRestarted) haze->phase = kRising;
    if (f >= kLaunchFrom && comet->active[0] == 0) comet->active[0] = 1;
    if (f < kBurstFrom) return;
    // The test on the comet also guards the haze: both are moved on together, once, and a comet
    // already further along is not pulled back to its burst.
    if (comet->phase < kFxCometBursting) {
        comet->phase = kFxCometBursting;
        fx_phase_floor(&haze->phase, kFxHazeBursting);
    }
    if (f >= kEndFrom && comet->phase < kEffectPhaseFadeLast) {
        comet->phase = kEffectPhaseFadeLast;
        fx_phase_floor(&haze->phase, kEffectPhaseFadeLast);
    }
}

}  // namespace

extern const uint32_t b125_work_size = 780;

void b125_prolog() {}

void b125_epilog() { fx_release_lights(2); }

int32_t b125_main(void* work, int32_t command) {
    auto* w = static_cast<Work*>(work);
    EffectWorkHeader* h = &w->header;
    if (command >= 0) {
        std::memset(w->comet.camera, 0, sizeof w->comet.camera);
        if (fx_comet_part_init(&w->comet, kStreams, kStep) == kFxGoOn) {
            fx_haze_part_init(&w->haze);
        } else {
            // Without the comet's textures the haze is not filled: it stays idle.
            std::memset(&w->haze, 0, sizeof w->haze);
            // Has to come after the memset, which leaves phase 0: schedule() takes that for a new
            // haze and turns it into kGathered.
            w->haze.phase = kEffectPhaseEnded;
        }
        fx_frame_start(h);
        fx_frame_bind(&kJoint, 1);
        return kFxGoOn;
    }
    fx_frame_tick_begin(h);
    const int32_t f = h->frame;
    if (f >= kHazeFrom) {
        if (w->haze.phase <= kEffectPhaseFadeLast) fx_haze_part_tick(h, &w->haze);
        if (f >= kCometFrom && w->comet.phase <= kEffectPhaseFadeLast) fx_comet_part_tick(h, &w->comet);
        if (f >= kScheduleFrom) schedule(&w->comet, &w->haze, f);
    }
    if (w->comet.phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    return fx_frame_tick_end(h, kEnding);
}
