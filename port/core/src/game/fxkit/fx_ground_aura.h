#pragma once
// What the ground auras of the special attacks share: the faded alphas and
// colours under a master level, the ring band on the ground (five circles
// drawn as four bands, clear at both rims), the two-layer textured quads that
// scroll in opposite directions, and the pair of particle emitters such a
// module sets up beside its aura and never draws. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_quads.h"

inline constexpr int32_t kFxGroundRingCircles = 5;

// alpha x master / 0x4000.
uint8_t fx_faded_alpha(uint8_t alpha, int32_t master);
// The colour `rgb` scaled by faded / stored (black when stored is 0), with `vertex_alpha`.
FxRgba fx_faded_colour(const uint8_t rgb[3], uint8_t stored, uint8_t faded, uint8_t vertex_alpha);

// The ground ring's five circles of `points` points (the last closing the
// circle) at radii sin16(level) x ((c - 2) x spacing + radius), in `out`
// circle by circle.
void fx_ground_ring_build(int32_t level, float radius, float spacing, int32_t points, Vec* out);
// Its four bands through `m`, each quad bucketed by its depth: clear edge to
// edge, edge to centre, centre to edge, edge to clear. The colours carry the
// vertex alphas of the centre and the edge.
void fx_ground_ring_draw(const Vec* circles, int32_t points, FxRgba centre, FxRgba edge, int32_t blend, const Mtx m);

// One layer of a two-layer scrolling quad: its colour (with alpha) and the
// texel place of its top left corner.
struct FxScrollLayer {
    FxRgba colour;
    int32_t u, v;
};
// The quad's corners through `m`, added once per layer into the same bucket,
// each layer's texel rectangle `step` wide and high, divided by `size`; the
// corners marked clear take alpha 0.
void fx_scroll_layers_add(FxQuadTexColours* q, const Vec corners[4], const Mtx m, const FxScrollLayer layers[2],
                          const int16_t step[2], const int16_t size[2], const bool clear[4]);

// Two emitter blocks of 256 particles that a module starts beside its aura and
// never advances or draws; the main follows the actor with `anchor`.
inline constexpr int32_t kFxPairParticles = 256;
struct FxParticleBlock {
    Vec positions[kFxPairParticles];
    int32_t phases[kFxPairParticles];
    uint16_t counters[kFxPairParticles];
    float scale;
    int32_t step, spin, turn, spread;
    float reach, size, fade;
    uint8_t rgba[4];
    float atlas[2];
    int16_t cell[2], cell_size[2];
};
struct FxParticlePair {
    uint32_t tex_a, tex_b;
    int32_t phase;
    int32_t counters[2];
    Vec anchor;
    int32_t count;
    FxParticleBlock blocks[2];
};
// Takes textures 45 and 37, puts the header's scale back to 1 and sets the
// start values; 1 when both textures were had.
int fx_particle_pair_init(EffectWorkHeader* header, FxParticlePair* pair);
