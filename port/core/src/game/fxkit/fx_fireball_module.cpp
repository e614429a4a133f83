/*
 * Runs an effect of two parts, a gathering cloud and a volley of shots, from a table of tick
 * numbers. A non-negative command sets up the work block; other calls run one tick, in which both
 * parts are ticked from their start ticks on and schedule then raises their phases from the same
 * frame number. The end of the volley ends the whole effect.
 */
#include "port/core/src/game/fxkit/fx_fireball_module.h"

#include <cstddef>
#include <cstring>

#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_volley.h"

namespace {

struct Work {
    EffectWorkHeader header;
    FxVolleyPart volley;
    FxGatherPart gather;
};
// A change to the header's size, or a member put before `volley`, stops the build here.
static_assert(offsetof(Work, volley) == 780);
static_assert(sizeof(Work) <= 0x8000);

constexpr FxEnding kEnding = {.cap = 299, .rule = FxCap::above, .hit_answer = kFxHit};

int32_t start(Work* w, const FxFireballModule& m) {
    std::memset(&w->volley, 0, sizeof w->volley);
    std::memset(&w->gather, 0, sizeof w->gather);
    if (fx_volley_start(&w->volley, m.shot_count, m.shot_speed)) {
        fx_gather_start(&w->gather, m.gather);
    } else {
        // Without the volley's textures the gathering cloud is not started: it stays hidden.
        w->gather.phase = kEffectPhaseEnded;
    }
    fx_frame_start(&w->header);
    fx_frame_bind(m.joints, m.joint_count);
    return kFxGoOn;
}

void schedule(Work* w, const FxFireballModule& m, int32_t t) {
    if (t >= m.gather_finish) fx_phase_floor(&w->gather.phase, kEffectPhaseFadeLast);
    // The test for -1 is needed because t >= -1 would hold at once and release an unused shot on
    // the first tick.
    for (int32_t s = 0; s < 3; ++s)
        if (m.release[s] >= 0 && t >= m.release[s]) w->volley.shot_active[s] = 1;
    if (t >= m.hitting) fx_phase_floor(&w->volley.phase, 5);
    if (m.still_hitting >= 0 && t >= m.still_hitting) fx_phase_floor(&w->volley.phase, kEffectPhaseFadeMiddle);
    if (t >= m.finish) fx_phase_floor(&w->volley.phase, kEffectPhaseFadeLast);
}

}  // namespace

int32_t fx_fireball_main(void* work, int32_t command, const FxFireballModule& m) {
    auto* w = static_cast<Work*>(work);
    if (command >= 0) return start(w, m);
    EffectWorkHeader* h = &w->header;
    const int32_t t = h->frame;
    fx_frame_tick_begin(h);
    if (m.joint_count == 3) fx_frame_actor_at_owner_mean(h);
    if (t >= m.gather_from && w->gather.phase <= kEffectPhaseFadeLast) fx_gather_tick(h, &w->gather);
    if (t >= m.volley_from && w->volley.phase <= kEffectPhaseFadeLast) fx_volley_tick(h, &w->volley);
    // Runs after the parts have ticked, so a phase raised now is first seen by them on the next
    // call.
    schedule(w, m, t);
    if (w->volley.phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    return fx_frame_tick_end(h, kEnding);
}
