// b137: bolts crackle over the attacker's body; then an aura swells on it, a
// flare of rays bursts out and a wave ring spreads, and twelve glowing
// tendrils lash out one after another, bow round the line to the target and
// strike it, flashing a disc, a shock ring and a burst of rays where each
// arrives, until they fade.
#include <cstring>

#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_body_arcs.h"
#include "port/core/src/game/fxkit/fx_tendrils.h"

namespace {

constexpr int32_t kOwnerJoints[] = {1};
constexpr FxEnding kEnding = {.cap = 300, .rule = FxCap::above, .hit_answer = kFxHit};
// The schedule's frames: the tendril part runs from the first; the flare, the
// wave and the flight start on the next three; both parts fade from the last.
constexpr int32_t kTendrilsFrom = 25;
constexpr int32_t kFlareAt = 54, kWaveAt = 55, kFlyFrom = 56;
constexpr int32_t kFadeFrom = 120;
constexpr int32_t kFadeTimerStep = 0x800;

struct Work {
    EffectWorkHeader header;
    FxTendrilPart tendrils;
    FxArcPart arcs;
};
static_assert(sizeof(Work) <= 0x8000);

void schedule(int32_t f, FxTendrilPart* t, FxArcPart* a) {
    if (f < kTendrilsFrom) return;
    if (f == kFlareAt) fx_phase_floor(&t->phase, kFxTendrilFlare);
    if (f == kWaveAt) fx_phase_floor(&t->phase, kFxTendrilWave);
    if (f >= kFlyFrom) fx_phase_floor(&t->phase, kFxTendrilFly);
    if (f >= kFadeFrom) {
        fx_phase_floor(&a->phase, kEffectPhaseFadeLast);
        fx_phase_floor(&t->phase, kEffectPhaseFadeLast);
    }
}

}  // namespace

extern const uint32_t b137_work_size = 780;

void b137_prolog() {}

void b137_epilog() { fx_release_lights(1); }

int32_t b137_main(void* work, int32_t command) {
    auto* w = static_cast<Work*>(work);
    EffectWorkHeader* h = &w->header;
    if (command >= 0) {
        fx_frame_start(h);
        fx_tendril_part_start(h, &w->tendrils);
        fx_arc_part_start(h, &w->arcs);
        fx_frame_bind(kOwnerJoints, 1);
        return kFxGoOn;
    }
    const int32_t f = h->frame;
    fx_frame_tick_begin(h);
    if (w->arcs.phase <= kEffectPhaseFadeLast) fx_arc_part_update(h, &w->arcs);
    if (f >= kTendrilsFrom && w->tendrils.phase <= kEffectPhaseFadeLast) fx_tendril_part_update(h, &w->tendrils);
    schedule(f, &w->tendrils, &w->arcs);
    if (w->tendrils.phase == kEffectPhaseEnded) {
        h->end_state = kEffectEndStateEnded;
    } else if (w->tendrils.phase == kEffectPhaseFadeLast) {
        const int32_t spent = w->tendrils.fade_timer;
        w->tendrils.fade_timer = (spent < kFxTendrilFadeFull - kFadeTimerStep ? spent : kFxTendrilFadeFull - kFadeTimerStep) +
                                 kFadeTimerStep;
    }
    return fx_frame_tick_end(h, kEnding);
}
