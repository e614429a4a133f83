/*
 * Runs a beam and a burst side by side in one work block. A command of zero or more starts both; a
 * negative one draws and steps the beam, then the burst, and afterwards moves their phases by
 * frame number, so a scheduled switch shows from the next tick. The end state follows the beam's
 * phase alone.
 */
#include "port/core/src/game/fxkit/fx_charged_beam_module.h"

#include <cstddef>
#include <cstring>

namespace {

struct BeamPart {
    FxBeamHead head;
    FxBeamBody body;
};

struct BurstPart {
    FxBurstHead head;
    FxBurstBody body;
};

struct Work {
    EffectWorkHeader header;
    BeamPart beam;
    BurstPart burst;
};
// These pin the block's layout: a member that changes size or place stops the build.
static_assert(offsetof(Work, beam) == 780);
static_assert(offsetof(Work, burst) == 1224);
static_assert(sizeof(Work) == 6816);

int32_t start(Work* w, const FxChargedBeamModule& m) {
    fx_frame_start(&w->header);
    fx_frame_bind(&m.joint, 1);
    std::memset(&w->beam, 0, sizeof w->beam);
    if (!fx_beam_start(&w->beam.head, &w->beam.body, m.near_fan_radius, m.far_fan_radius, m.beam)) return kFxFinished;
    std::memset(&w->burst, 0, sizeof w->burst);
    if (!fx_burst_start(&w->burst.head, &w->burst.body, m.burst.start.echo, m.burst)) return kFxFinished;
    return kFxGoOn;
}

void beam_update(EffectWorkHeader* h, BeamPart* p, const FxBeamLook& look) {
    // From the last fade phase on, the beam keeps the end points it had and no longer follows the
    // actor or the target.
    if (p->head.phase <= kEffectPhaseFadeMiddle) {
        p->body.from = h->actor_point;
        p->body.to = h->target_point0;
    }
    fx_beam_draw(h, &p->head, &p->body, look);
    fx_beam_step(h, &p->head, &p->body);
}

void burst_update(EffectWorkHeader* h, BurstPart* p) {
    FxBurstBody* b = &p->body;
    b->actor = h->actor_point;
    b->target = h->target_point0;
    const Vec spawn = b->phase < 2 ? b->actor : b->target;
    fx_host().efb_copy(kFxScreenCopyTarget, -1);
    fx_burst_draw_cloud(h, &p->head, b, spawn);
    fx_burst_draw_rings(h, &p->head, b, spawn);
    fx_host().efb_copy(kFxScreenCopyTarget, 0);
    fx_burst_step(h, b, spawn);
}

void schedule(Work* w, const FxChargedBeamModule& m) {
    const FxChargedBeamSchedule& s = m.schedule;
    EffectWorkHeader& h = w->header;
    int32_t& beam = w->beam.head.phase;
    int32_t& burst = w->burst.body.phase;
    if (h.frame >= s.burst_gathers) fx_phase_floor(&burst, 1);
    if (h.frame >= s.beam_charges) fx_phase_floor(&beam, 2);
    if (h.frame >= s.beam_shoots) fx_phase_floor(&beam, 4);
    // The test on the burst's phase makes the restart happen once. The phase is set after the
    // call, so it ends at 2 whatever the restart wrote.
    if (h.frame >= s.burst_restarts && burst < 2) {
        fx_burst_restart(&w->burst.body, m.burst);
        burst = 2;
    }
    if (h.frame >= s.beam_fade_first) fx_phase_floor(&beam, kEffectPhaseFadeFirst);
    // Only a beam in its first fade phase moves on, so one already in the last is not pulled back.
    if (h.frame >= s.beam_fade_middle && beam == kEffectPhaseFadeFirst) beam = kEffectPhaseFadeMiddle;
    if (h.frame >= s.beam_fade_last) fx_phase_floor(&beam, kEffectPhaseFadeLast);
    if (h.frame >= s.burst_fades) fx_phase_floor(&burst, kEffectPhaseFadeLast);
    // Comes after both parts have stepped, so a hit raised in this tick is cleared before
    // fx_frame_tick_end.
    if (h.frame >= s.hit_cleared) h.hit = 0;
}

}  // namespace

int32_t fx_charged_beam_main(void* work, int32_t command, const FxChargedBeamModule& m) {
    auto* w = static_cast<Work*>(work);
    if (command >= 0) return start(w, m);
    EffectWorkHeader* h = &w->header;
    fx_frame_tick_begin(h);
    beam_update(h, &w->beam, m.look);
    burst_update(h, &w->burst);
    schedule(w, m);
    // The schedule goes no further than kEffectPhaseFadeLast, so the ended phase has to come from
    // the beam's own calls.
    if (w->beam.head.phase >= kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    const FxEnding ending = {.cap = m.cap, .rule = FxCap::above, .hit_answer = kFxHit};
    return fx_frame_tick_end(h, ending);
}
