#pragma once
// The main of z261 and z273, one build around two auras: each tick reads
// every target's point, follows the actor with the particle pair, updates the
// aura from a frame on and then plays, stops and fades it on its schedule; the
// aura is drawn at every target on the ground under its point, scaled by the
// target's size, and fades out under its master level. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_actor_rows.h"
#include "port/core/src/game/fxkit/fx_ground_aura.h"

// The frames from which the main moves the phases on; each only forwards.
struct FxAuraSchedule {
    int32_t aura_from;  // the aura updates
    int32_t play_from;  // its phase leaves the first, 0, for 1
    int32_t stop_from;  // the pair fades, and the aura's phase is at least 0xFFFE
    int32_t fade_from;  // an aura at 0xFFFE fades out, 0xFFFF
};

// The aura part keeps the targets' points (`target_point`) and its phase word
// (`phase`); its start takes the start argument and answers 0 when a texture
// is missing.
template <class Aura>
struct FxAuraModule {
    int32_t actor_joint;
    FxAuraSchedule schedule;
    int (*start)(Aura* aura, int32_t variant);
    void (*update)(EffectWorkHeader* h, Aura* aura);
};

template <class Aura>
struct FxAuraWork {
    EffectWorkHeader header;
    Aura aura;
    FxParticlePair pair;
};

// The tick's first steps: the frame's, every target's point, the pair's anchor.
void fx_aura_tick_begin(EffectWorkHeader* h, Vec target_points[kEffectWorkRows], FxParticlePair* pair);
void fx_aura_schedule(int32_t frame, const FxAuraSchedule& schedule, int32_t* aura_phase, FxParticlePair* pair);
int32_t fx_aura_tick_end(EffectWorkHeader* h, int32_t aura_phase);

// Places the root on the ground under target i's point, scaled by the target's
// footprint over `size_per_scale` (1 for a monster without a size record) and
// upright by `height_stretch` more; gives the place and the size.
void fx_aura_at_target(EffectWorkHeader* h, int32_t i, const Vec& point, float size_per_scale, float height_stretch,
                       Vec* position, float* size);
// The master level lowered by `step`; at 0 the aura has ended.
void fx_aura_fade(int32_t* master, int32_t step, int32_t* phase);

template <class Aura>
int32_t fx_aura_main(void* work, int32_t command, const FxAuraModule<Aura>& m) {
    auto* w = static_cast<FxAuraWork<Aura>*>(work);
    EffectWorkHeader* h = &w->header;
    if (command >= 0) {
        fx_header_start_joints(h, &m.actor_joint, 1);
        if (!m.start(&w->aura, command)) return kFxFinished;
        return fx_particle_pair_init(h, &w->pair) ? kFxGoOn : kFxFinished;
    }
    const int32_t frame = h->frame;
    fx_aura_tick_begin(h, w->aura.target_point, &w->pair);
    if (frame >= m.schedule.aura_from && w->aura.phase <= kEffectPhaseFadeLast) m.update(h, &w->aura);
    fx_aura_schedule(frame, m.schedule, &w->aura.phase, &w->pair);
    return fx_aura_tick_end(h, w->aura.phase);
}
