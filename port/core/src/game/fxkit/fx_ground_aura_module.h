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

// The aura part keeps the targets' points (`target_point`), its phase word
// (`phase`), its place and size at the target drawn (`position`, `size`) and
// its tick count (`ticks`). Each tick builds the scratch once and draws it at
// every target.
template <class Aura, class Scratch>
struct FxAuraModule {
    int32_t actor_joint;
    FxAuraSchedule schedule;
    float size_per_scale;  // the footprint that draws at 1
    float height_stretch;  // upright, over the size
    int (*start)(Aura* aura, int32_t variant);  // 0 when a texture is missing
    void (*build)(const Aura& aura, Scratch* s);
    void (*draw)(EffectWorkHeader* h, Aura* aura, Scratch* s, int32_t target);
    void (*advance)(Aura* aura);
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

// The aura's motes: squares of one atlas cell that face the camera, each drawn
// while its phase is 1 to 0x3FFF, with its size times `size_scale`, turned by
// `roll_step` a tick and by its index.
struct FxAuraMotes {
    uint32_t texture;
    const int16_t* atlas_size;  // width, height
    const int16_t* cell;        // its top left corner
    const int16_t* cell_size;
    int32_t count;
    const int32_t* phases;
    const Vec* points;
    const float* sizes;
    float size_scale;
    const FxRgba* colours;
    int32_t ticks, roll_step;
};
void fx_aura_motes_draw(const FxAuraMotes& motes, const Mtx m);

template <class Aura, class Scratch>
void fx_aura_update(EffectWorkHeader* h, Aura* a, const FxAuraModule<Aura, Scratch>& m) {
    Scratch s;
    m.build(*a, &s);
    for (int32_t i = 0; i < h->target_count && i < kEffectWorkRows; ++i) {
        fx_aura_at_target(h, i, a->target_point[i], m.size_per_scale, m.height_stretch, &a->position, &a->size);
        m.draw(h, a, &s, i);
    }
    m.advance(a);
    a->ticks += 1;
}

template <class Aura, class Scratch>
int32_t fx_aura_main(void* work, int32_t command, const FxAuraModule<Aura, Scratch>& m) {
    auto* w = static_cast<FxAuraWork<Aura>*>(work);
    EffectWorkHeader* h = &w->header;
    if (command >= 0) {
        fx_header_start_joints(h, &m.actor_joint, 1);
        if (!m.start(&w->aura, command)) return kFxFinished;
        return fx_particle_pair_init(h, &w->pair) ? kFxGoOn : kFxFinished;
    }
    const int32_t frame = h->frame;
    fx_aura_tick_begin(h, w->aura.target_point, &w->pair);
    if (frame >= m.schedule.aura_from && w->aura.phase <= kEffectPhaseFadeLast) fx_aura_update(h, &w->aura, m);
    fx_aura_schedule(frame, m.schedule, &w->aura.phase, &w->pair);
    return fx_aura_tick_end(h, w->aura.phase);
}
