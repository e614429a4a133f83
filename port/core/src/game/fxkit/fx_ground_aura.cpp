/*
 * Builds and draws a flat shaded ring on the ground, and offers related helpers for fading
 * colours, scrolling texture layers and a pair of particle blocks. The ring takes two calls: build
 * writes the circles one after another into the caller's array, and draw reads them back with the
 * same point count.
 */
#include "port/core/src/game/fxkit/fx_ground_aura.h"

#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"

namespace {

constexpr int32_t kLevelFull = 0x4000;
constexpr int32_t kPairTextures[2] = {45, 37};

int32_t clamp_level(int32_t v) { return v < 0 ? 0 : (v > kLevelFull ? kLevelFull : v); }

}  // namespace

// A master of 0x4000 is full strength, and 0x2000 turns 128 into 64. Values outside 0 to 0x4000
// can wrap in the cast to a byte.
uint8_t fx_faded_alpha(uint8_t alpha, int32_t master) { return static_cast<uint8_t>(alpha * master / kLevelFull); }

// Scales the colour by faded / stored, so 200 with 128 faded to 64 becomes 100. The test for 0
// guards the division; the vertex alpha passes through unscaled.
FxRgba fx_faded_colour(const uint8_t rgb[3], uint8_t stored, uint8_t faded, uint8_t vertex_alpha) {
    if (stored == 0) return {0, 0, 0, vertex_alpha};
    const auto scale = [&](uint8_t c) { return static_cast<uint8_t>(static_cast<uint32_t>(c) * faded / stored); };
    return {scale(rgb[0]), scale(rgb[1]), scale(rgb[2]), vertex_alpha};
}

// Circle 2 lies at the radius itself and the others a spacing apart around it: radius 10 and
// spacing 2 put circle 0 at 6. The level eases them all out from a single point. It needs at least
// 2 points, and room in out for the circles times the points.
void fx_ground_ring_build(int32_t level, float radius, float spacing, int32_t points, Vec* out) {
    const float g = fx_sin16(clamp_level(level));
    // The last point comes back to the first, so one fewer step makes the full turn: 33 points
    // give 2048 each.
    const int64_t step = 0x10000 / (points - 1);
    for (int32_t c = 0; c < kFxGroundRingCircles; ++c) {
        const float r = g * (static_cast<float>(c - 2) * spacing + radius);
        for (int32_t j = 0; j < points; ++j) {
            out[c * points + j] = {fx_sin16(step * j) * r, 0.0f, fx_sin16(step * j + 0x4000) * r};
        }
    }
}

void fx_ground_ring_draw(const Vec* circles, int32_t points, FxRgba centre, FxRgba edge, int32_t blend, const Mtx m) {
    FxQuadColours q;
    fx_quad_colours_prepare(&q, kFxCameraSpace, blend);
    const FxRgba clear = {edge.r, edge.g, edge.b, 0};
    // Each band's outer colour is the next band's inner one, so the shading is continuous: clear
    // at both rims and centre in the middle. Four entries serve four bands, so another circle
    // would need another entry.
    const FxRgba inner[4] = {clear, edge, centre, edge}, outer[4] = {edge, centre, edge, clear};
    for (int32_t b = 0; b + 1 < kFxGroundRingCircles; ++b) {
        q.v[0].colour = q.v[1].colour = inner[b];
        q.v[2].colour = q.v[3].colour = outer[b];
        const Vec* in = circles + b * points;
        const Vec* out = circles + (b + 1) * points;
        for (int32_t j = 0; j + 1 < points; ++j) {
            const Vec corners[4] = {in[j], in[j + 1], out[j + 1], out[j]};
            float depth = 0.0f;
            prim_view_transform(corners, m, &q, &depth);
            fx_host().prim_add(&q, fx_bucket(depth));
        }
    }
}

void fx_scroll_layers_add(FxQuadTexColours* q, const Vec corners[4], const Mtx m, const FxScrollLayer layers[2],
                          const int16_t step[2], const int16_t size[2], const bool clear[4]) {
    float depth = 0.0f;
    // Placed once for both layers, which therefore share the same corners and depth; only the
    // texture window and colour change. With u = 96, a step of 32 and a size of 128, u runs from
    // 0.75 to 1.
    prim_view_transform(corners, m, q, &depth);
    const float su = size[0], sv = size[1];
    for (int l = 0; l < 2; ++l) {
        const FxScrollLayer& layer = layers[l];
        const float ul = fx_div(static_cast<float>(layer.u), su), ur = fx_div(static_cast<float>(layer.u + step[0]), su);
        const float vt = fx_div(static_cast<float>(layer.v), sv), vb = fx_div(static_cast<float>(layer.v + step[1]), sv);
        const float us[4] = {ul, ur, ur, ul}, vs[4] = {vt, vt, vb, vb};
        for (int k = 0; k < 4; ++k) {
            q->v[k].u = us[k], q->v[k].v = vs[k];
            q->v[k].colour = layer.colour;
            if (clear[k]) q->v[k].colour.a = 0;
        }
        fx_host().prim_add(q, fx_bucket(depth));
    }
}

int fx_particle_pair_init(EffectWorkHeader* h, FxParticlePair* p) {
    std::memset(p, 0, sizeof(*p));
    uint32_t tex[2];
    const int all = fx_textures_take(tex, kPairTextures, 2);
    p->tex_a = tex[0], p->tex_b = tex[1];
    h->root_scale = {1.0f, 1.0f, 1.0f};
    p->count = 1;
    for (FxParticleBlock& b : p->blocks) {
        // Staggers the particles: number 3 starts at -192.
        for (int32_t i = 0; i < kFxPairParticles; ++i) b.phases[i] = -64 * i;
        b.spin = 0, b.turn = 338;
        b.reach = 5.0f, b.size = 0.5f, b.fade = 1.0f;
    }
    FxParticleBlock& one = p->blocks[0];
    one.scale = 1.0f, one.step = 384, one.spread = 16;
    one.rgba[0] = one.rgba[1] = one.rgba[2] = one.rgba[3] = 0x80;
    one.atlas[0] = 128.0f, one.atlas[1] = 64.0f;
    one.cell[0] = 64, one.cell[1] = 32, one.cell_size[0] = 32, one.cell_size[1] = 32;
    FxParticleBlock& two = p->blocks[1];
    // The second block sets no scale, atlas or cell, so those stay 0 from the memset.
    two.step = 512, two.spread = 0;
    two.rgba[0] = 0x40, two.rgba[1] = 0xFF, two.rgba[2] = 0x40, two.rgba[3] = 0x80;
    return all;
}
