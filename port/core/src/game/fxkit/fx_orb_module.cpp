/*
 * Runs an orb-volley module: a command of zero or more sets up both parts and binds the joints,
 * and a negative one plays a tick. In a tick both parts are updated first and the frame schedule
 * moves their phases afterwards, so a new phase shows in the next tick's update. The module ends
 * when the volley's phase does.
 */
#include "port/core/src/game/fxkit/fx_orb_module.h"

#include <cstring>

namespace {

constexpr int32_t kHitting = 5;
constexpr FxEnding kEnding = {.cap = 300, .rule = FxCap::at_least, .hit_answer = kFxHit};

int32_t start(FxOrbWork* w, const FxOrbModule& m) {
    std::memset(&w->volley, 0, sizeof w->volley);
    std::memset(&w->gather, 0, sizeof w->gather);
    if (fx_orb_volley_setup(&w->volley, m.volley)) {
        fx_gather_start(&w->gather, m.gather);
    } else {
        // Without the volley's textures the gathering sprites are not started: they stay hidden.
        w->gather.phase = kEffectPhaseEnded;
    }
    fx_frame_start(&w->header);
    fx_frame_bind(m.joints, m.joint_count);
    return kFxGoOn;
}

}  // namespace

int32_t fx_orb_module_main(void* work, int32_t command, const FxOrbModule& m) {
    auto* w = static_cast<FxOrbWork*>(work);
    if (command >= 0) return start(w, m);
    EffectWorkHeader* h = &w->header;
    const int32_t f = h->frame;
    fx_frame_tick_begin(h);
    if (m.joint_count == 3) fx_frame_actor_at_owner_mean(h);
    if (w->gather.phase <= kEffectPhaseFadeLast) fx_gather_tick(h, &w->gather);
    if (f >= m.volley_from && w->volley.phase <= kEffectPhaseFadeLast) fx_orb_volley_update(h, &w->volley);
    // The later thresholds are looked at only once gather_stop is reached, so a smaller value in
    // one of them has no effect before that frame.
    if (f >= m.gather_stop) {
        fx_phase_floor(&w->gather.phase, kEffectPhaseFadeLast);
        if (f >= m.impact_from) fx_phase_floor(&w->volley.phase, kHitting);
        if (f >= m.no_restart_from) fx_phase_floor(&w->volley.phase, kEffectPhaseFadeMiddle);
        if (f >= m.finish_from) fx_phase_floor(&w->volley.phase, kEffectPhaseFadeLast);
    }
    if (w->volley.phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    return fx_frame_tick_end(h, kEnding);
}
