#pragma once
// The spiralling motes of the long vortex effects: 192 motes start one after
// another on a sphere round a home point and spiral in onto it, shrinking and
// fading in; a mote that arrives starts again round the current home point.
// Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_work_header.h"

inline constexpr int32_t kFxVortexMotes = 192;

struct FxVortexMotes {
    Vec home[kFxVortexMotes];
    int32_t level[kFxVortexMotes];  // 16384 arrived; at most 0 not yet started
    int32_t step;                   // rise of a level per tick
    int32_t orbit_step;             // turn of the spirals per part frame
    int32_t spin;                   // turn of the squares per part frame
    float radius_min, radius;       // spiral radius at the end, and added at the start
    float size_min, size;           // half diagonal at the end, and added at the start
    float wobble;                   // per-mote size variation
    FxRgba rgba;
};

// A module's values for the motes.
struct FxVortexMotesLook {
    int32_t step, orbit_step, spin;
    float radius_min, radius, size_min, size, wobble;
    FxRgba rgba;
};

// One tick's laid-out motes.
struct FxVortexMoteTick {
    Vec position[kFxVortexMotes];
    float half_diagonal[kFxVortexMotes];
    uint8_t alpha[kFxVortexMotes];
};

// The staggered start levels and the look's values.
void fx_vortex_motes_init(FxVortexMotes* motes, const FxVortexMotesLook& look);
// Lays the motes out for part frame `frame`; a mote not yet started takes `home` as its centre.
void fx_vortex_motes_points(FxVortexMotes* motes, int32_t frame, const Vec& home, FxVortexMoteTick* out);
// Queues the motes in flight into the front bucket; `scaled` darkens each
// mote's colour with its alpha, else the colour stays whole.
void fx_vortex_motes_draw(const FxVortexMotes& motes, const FxVortexMoteTick& laid, const Mtx view, uint32_t tex,
                          int32_t frame, bool scaled);
// Every level rises a step; an arrived mote starts again round `home`.
void fx_vortex_motes_step(FxVortexMotes* motes, const Vec& home);
