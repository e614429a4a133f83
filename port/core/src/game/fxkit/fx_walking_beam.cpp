/*
 * Draws a beam from the actor's point to a head that walks from target to target, with flares at
 * both ends of the visible stretch, rays round origin and head, rings round the origin and a point
 * light. An update places origin and head, lets the build functions fill a Scratch, queues the
 * quads from it and then moves the ramps on for the next tick. Ribbon, rays and rings start from
 * world points, core and flares from a frame whose y axis runs along the beam. The phase word
 * drives the ramps; here it is changed only from extending to striking.
 */
#include "port/core/src/game/fxkit/fx_walking_beam.h"

#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_math.h"

namespace {

constexpr int32_t kTextures[3] = {49, 37, 2};
constexpr int32_t kFull = 0x4000;
constexpr float kPi = 3.1415927f;
constexpr int32_t kBlendAdd = 1;
constexpr SBL_LightPointDesc kLightDesc = {0.99f, 3.5f, 2};

constexpr int32_t kFlareRing = 17;       // points per flare ring, the last closing it
// Each fan quad spans two of the sixteen ring sides, so this is half of kFlareRing - 1.
constexpr int32_t kFlareFan = 8;
constexpr int32_t kRibbonPoints = 9;
constexpr int32_t kCoreGrid = 9;
constexpr int32_t kRays = 64;
constexpr int32_t kRingPoints = 25;      // the last closing the ring
constexpr float kTailFlareBias = 10.0f;
constexpr float kTipFlareBiasPerRadius = 3.0f;
constexpr float kRibbonBias = -10.0f;    // the ribbon and core sit nearer by 10
constexpr float kRaysFlicker = 1.05f;
// One over the eight segments between nine points; it must change together with kRibbonPoints and
// kCoreGrid.
constexpr float kSegmentShare = 0.125f;

// One tick's geometry. It is not cleared on creation, so `delta` and `len` must be set before the
// build functions and these must all run before the draws.
struct Scratch {
    Vec delta;
    float len;
    Vec flare_centre[2];
    float flare_ring[2][2][kFlareRing][2];  // flare, inner/outer, point, x/y
    uint8_t flare_centre_alpha, flare_rim_alpha;
    Vec ribbon[kRibbonPoints];
    Vec core[kCoreGrid][kCoreGrid];
    Vec ray_centre[2];
    Vec ray_end[2][kRays];
    uint8_t ray_alpha[2];
    Vec ring_centre[kFxBeamRings];
    float ring_in[kFxBeamRings][kRingPoints][2];
    float ring_out[kFxBeamRings][kRingPoints][2];
    uint8_t ring_alpha[kFxBeamRings];
};

int32_t clamp_full(int32_t v) { return v < 0 ? 0 : (v > kFull ? kFull : v); }
int32_t at_most(int32_t v, int32_t top) { return v > top ? top : v; }
int32_t at_least_zero(int32_t v) { return v < 0 ? 0 : v; }
// The bucket one step farther back (saturated).
int32_t bucket_behind(int32_t bucket) { return bucket == INT32_MIN ? bucket : bucket - 1; }
bool odd(int32_t count) { return (count & 1) != 0; }
Vec plus(const Vec& a, const Vec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec scaled(const Vec& a, float k) { return {a.x * k, a.y * k, a.z * k}; }
// Scales an alpha by a level: 0x80 at 0x2000 gives 0x40, and a level below 0 gives 0. The level
// must not exceed kFull, or the result may not fit a byte.
uint8_t faded(uint8_t alpha, int32_t level) { return static_cast<uint8_t>(alpha * at_least_zero(level) / kFull); }

void set_colour(FxRgba* c, uint8_t r, uint8_t g, uint8_t b, uint8_t a) { *c = {r, g, b, a}; }

// Places the head first and moves its progress afterwards, so a step shows on the next tick. Three
// targets make two segments, 0 and 1.
void advance_head(const EffectWorkHeader& h, FxWalkingBeam* b) {
    const int32_t n = h.target_count < kEffectWorkRows ? h.target_count : kEffectWorkRows;
    // With one target or none the head stands on the first entry, which must therefore be filled
    // in either case.
    if (n <= 1) {
        b->head = b->target_pos[0];
        return;
    }
    // Keeps `segment + 1` within the targets, also when their number has dropped since the last
    // tick.
    if (b->segment < 0 || b->segment > n - 2) b->segment = 0;
    const float t = static_cast<float>(clamp_full(b->seg_progress));
    const Vec& from = b->target_pos[b->segment];
    const Vec& to = b->target_pos[b->segment + 1];
    b->head = {from.x + (to.x - from.x) * t / 16384.0f, from.y + (to.y - from.y) * t / 16384.0f,
               from.z + (to.z - from.z) * t / 16384.0f};
    if (b->moving == 0) return;
    b->seg_progress += b->speed;
    if (b->seg_progress < kFull) return;
    if (b->segment < n - 2) {
        // Carries the overshoot into the next segment, so the pace stays even: 0x4100 becomes
        // 0x100 there.
        b->seg_progress -= kFull;
        b->segment += 1;
    } else {
        // Holds the head on the last target; the walk does not start over.
        b->seg_progress = kFull;
    }
}

// Turns the model's y axis from the origin towards the head. With scale 1 a length along that axis
// equals the world distance, which the core and the flares rely on.
void build_frame(EffectWorkHeader* h, FxWalkingBeam* b) {
    const Vec d = {b->head.x - b->origin.x, b->head.y - b->origin.y, b->head.z - b->origin.z};
    const float level = d.x * d.x + d.z * d.z;
    const float horizontal = level > 0.0f ? fx_sqrtf(level) : 0.0f;
    h->root_position = b->origin;
    h->root_scale = {1.0f, 1.0f, 1.0f};
    // Tilt away from straight up, from radians into 65536ths of a turn: a head straight above
    // gives 0, one at the origin's own height about 16384, a quarter turn.
    h->root_rotation[0] = fx_trunc(fx_atan2(horizontal, d.y) * 32768.0f / kPi);
    h->root_rotation[1] = fx_trunc(fx_atan2(d.x, d.z) * 32768.0f / kPi);
    h->root_rotation[2] = 0;
    fx_transform(h);
    // Kept for draw_core and draw_flares, which place their points through it.
    std::memcpy(b->model_view, h->root_modelview, sizeof(Mtx));
}

// Flare 0 sits at the tail, where the beam is retracted to, and flare 1 at the tip, where it is
// extended to. On odd ticks both are larger and slightly turned, which makes them flicker.
void build_flares(const FxWalkingBeam& b, Scratch* s) {
    const bool flicker = odd(b.count);
    const int32_t start = flicker ? b.flare_flicker_angle : 0;
    for (int g = 0; g < 2; ++g) {
        const float f = static_cast<float>(clamp_full(g == 0 ? b.retract : b.extend));
        s->flare_centre[g] = {0.0f, f * s->len / 16384.0f, 0.0f};
        // Has no upper limit, because the tip's size goes above kFull: at scale 1.5 it is 24576
        // during the strike.
        const float e = static_cast<float>(at_least_zero(g == 0 ? b.tail_flare_size : b.tip_flare_size));
        for (int k = 0; k < 2; ++k) {
            // The radii lie in pairs, inner then outer, the tail's before the tip's.
            float radius = b.flare_radius[2 * g + k] * e / 16384.0f;
            if (flicker) radius *= b.flicker_scale;
            for (int32_t m = 0; m < kFlareRing; ++m) {
                const int64_t a = int64_t{start} + int64_t{0x1000} * m;
                s->flare_ring[g][k][m][0] = radius * fx_sin16(a);
                s->flare_ring[g][k][m][1] = radius * fx_sin16(a + 0x4000);
            }
        }
    }
    s->flare_centre_alpha = faded(b.flare_centre_colour.a, b.flare_fade);
    s->flare_rim_alpha = faded(b.flare_rim_colour.a, b.flare_fade);
}

// The visible stretch: its start and its length, each in 16384ths of the way.
void stretch(const FxWalkingBeam& b, int32_t* start, int32_t* length) {
    *start = clamp_full(b.retract);
    *length = clamp_full(b.extend - b.retract);
}

// World points along the visible stretch. With `extend` at 0x4000 and `retract` at 0x1000 it
// starts a quarter of the way along and covers the other three quarters; once `retract` catches
// up, all nine points coincide.
void build_ribbon(const FxWalkingBeam& b, Scratch* s) {
    int32_t a, l;
    stretch(b, &a, &l);
    const Vec p = plus(b.origin, scaled(s->delta, static_cast<float>(a) / 16384.0f));
    const Vec step = scaled(scaled(s->delta, static_cast<float>(l) / 16384.0f), kSegmentShare);
    for (int32_t k = 0; k < kRibbonPoints; ++k) s->ribbon[k] = plus(p, scaled(step, static_cast<float>(k)));
}

// A tube along the model's y axis over the same stretch as the ribbon, so the two stay together.
// Rows follow the beam, columns go round it.
void build_core(const FxWalkingBeam& b, Scratch* s) {
    int32_t a, l;
    stretch(b, &a, &l);
    const float base = static_cast<float>(a) * s->len / 16384.0f;
    const float step = static_cast<float>(l) * s->len / 16384.0f * kSegmentShare;
    for (int32_t i = 0; i < kCoreGrid; ++i) {
        const float y = base + static_cast<float>(i) * step;
        for (int32_t j = 0; j < kCoreGrid; ++j) {
            // Eight steps of 0x2000 make a full turn, so the last column closes the tube.
            const int64_t angle = int64_t{0x2000} * j;
            s->core[i][j] = {b.core_radius * fx_sin16(angle), y, b.core_radius * fx_sin16(angle + 0x4000)};
        }
    }
}

// Set 0 surrounds the origin and set 1 the head. Both take the same spin and flicker but have
// their own size, fade and start angles.
void build_rays(const FxWalkingBeam& b, Scratch* s) {
    const int64_t d = int64_t{b.count} * b.rays_spin;
    const float flicker = odd(b.count) ? kRaysFlicker : 1.0f;
    const Vec centre[2] = {b.origin, b.head};
    const float radius[2] = {static_cast<float>(at_least_zero(b.rays_grow)) * b.rays_radius / 16384.0f * flicker,
                             static_cast<float>(at_least_zero(b.head_rays_grow)) * b.head_rays_radius / 16384.0f *
                                 flicker};
    const int64_t alpha_start[2] = {-18269, -26141}, beta_start[2] = {1980, -8004};
    for (int set = 0; set < 2; ++set) {
        s->ray_centre[set] = centre[set];
        for (int64_t i = 0; i < kRays; ++i) {
            // The large strides spread the 64 directions over the sphere without a table, and
            // adding `d` to both angles makes the whole set tumble.
            const int64_t al = d + alpha_start[set] + 25477 * i;
            const int64_t be = d + beta_start[set] - 27804 * i;
            const float r = radius[set], ca = fx_sin16(al + 0x4000);
            s->ray_end[set][i] = plus(centre[set], {fx_sin16(be) * ca * r, fx_sin16(al) * r,
                                                    fx_sin16(be + 0x4000) * ca * r});
        }
    }
    s->ray_alpha[0] = faded(b.rays_alpha, b.rays_fade);
    s->ray_alpha[1] = faded(b.rays_alpha, b.head_rays_fade);
}

// A ring's radius and width grow together from 0, while its alpha stays whole for the first half
// and then falls to 0 at full size.
void build_rings(const FxWalkingBeam& b, Scratch* s) {
    // The flicker angle set at the start, 1365, is about half of one of the 24 sides, so the
    // corners jump to the middle of the sides on odd ticks.
    const int64_t start = odd(b.count) ? b.ring_flicker_angle : 0;
    for (int32_t r = 0; r < kFxBeamRings; ++r) {
        s->ring_centre[r] = b.origin;
        const int32_t g = b.ring_grow[r];
        const float inner = b.ring_radius * static_cast<float>(g) / 16384.0f;
        const float outer = (b.ring_radius + b.ring_width) * static_cast<float>(g) / 16384.0f;
        for (int32_t k = 0; k < kRingPoints; ++k) {
            // Multiplying before dividing makes point 24 exactly 65536, which closes the ring
            // without a gap.
            const int64_t t = start + int64_t{k} * 65536 / 24;
            s->ring_in[r][k][0] = fx_sin16(t) * inner, s->ring_in[r][k][1] = fx_sin16(t + 0x4000) * inner;
            s->ring_out[r][k][0] = fx_sin16(t) * outer, s->ring_out[r][k][1] = fx_sin16(t + 0x4000) * outer;
        }
        const uint8_t full = b.ring_colours[6 * kFxBeamRings + r];
        // At 0x3000 with a full alpha of 0x80 this gives 4096 * 128 / 8192 = 64. At 0x2000 it
        // gives the full value, so both halves meet.
        s->ring_alpha[r] = g < 0x2000 ? full : static_cast<uint8_t>(at_least_zero(kFull - g) * full / 8192);
    }
}

void set_corners(FxQuadTexColours* q, const Vec c[4]) {
    for (int n = 0; n < 4; ++n) q->v[n].x = c[n].x, q->v[n].y = c[n].y, q->v[n].z = c[n].z;
}

void draw_rays(const EffectWorkHeader& h, const FxWalkingBeam& b, const Scratch& s) {
    FxQuadTexColours q;
    // A texture gone since the start leaves the rays queued without one.
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(b.tex_rays), kBlendAdd);
    // A set needs both size and fade above 0; otherwise none of its 64 quads is queued.
    const bool shown[2] = {b.rays_grow > 0 && b.rays_fade > 0, b.head_rays_grow > 0 && b.head_rays_fade > 0};
    const float grow[2] = {static_cast<float>(b.rays_grow), static_cast<float>(b.head_rays_grow)};
    const float base_w[2] = {b.rays_width_base, b.head_rays_width_base};
    const float tip_w[2] = {b.rays_width_tip, b.head_rays_width_tip};
    for (int set = 0; set < 2; ++set) {
        if (!shown[set]) continue;
        Vec c;
        float zc = 0.0f;
        point_view_transform(&s.ray_centre[set], h.view, &c, &zc);
        // The colours are stored channel by channel with the two sets side by side: entries 0, 2
        // and 4 are set 0's base, entries 6, 8 and 10 its tip. The tip's alpha of 0 lets the rays
        // run out softly.
        const FxRgba base = {b.rays_rgb[set], b.rays_rgb[2 + set], b.rays_rgb[4 + set], s.ray_alpha[set]};
        const FxRgba tip = {b.rays_rgb[6 + set], b.rays_rgb[8 + set], b.rays_rgb[10 + set], 0};
        q.v[0].colour = q.v[1].colour = base;
        q.v[2].colour = q.v[3].colour = tip;
        // The widths grow with the same level as the length, so a ray keeps its proportions.
        const float wa = base_w[set] * grow[set] / 16384.0f, wb = tip_w[set] * grow[set] / 16384.0f;
        for (int32_t i = 0; i < kRays; ++i) {
            Vec p;
            float zp = 0.0f;
            point_view_transform(&s.ray_end[set][i], h.view, &p, &zp);
            float depths[2] = {zc, zp};
            Vec corners[4];
            fx_beam_quad(corners, c, p, depths, wa, wb);
            zc = depths[0];  // the nearest depth met so far in the set
            set_corners(&q, corners);
            fx_host().prim_add(&q, fx_bucket(zc));
        }
    }
}

// Queues every cell of the tube twice, with texture layers that slide in opposite directions round
// the beam and in the same direction along it.
void draw_core(const FxWalkingBeam& b, const Scratch& s) {
    FxQuadTexColours q;
    // A texture gone since the start leaves the core queued without one.
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(b.tex_core), kBlendAdd);
    q.v[0].colour = q.v[1].colour = b.core_colour[0];
    q.v[2].colour = q.v[3].colour = b.core_colour[1];
    // The cast cuts the offset to 16 bits. With the texture size of 128 a wrap moves the
    // coordinate by 512 whole textures, so the pattern keeps its place.
    const int16_t su = static_cast<int16_t>(b.count * b.core_uv_speed[0]);
    const int16_t sv = static_cast<int16_t>(b.count * b.core_uv_speed[1]);
    const int32_t cu = b.core_uv_cell[0], cv = b.core_uv_cell[1];
    const float size_u = b.core_uv_size[0], size_v = b.core_uv_size[1];
    const auto layer = [&](int16_t u, int16_t v, float depth) {
        const float us[4] = {static_cast<float>(u), static_cast<float>(u + cu), static_cast<float>(u + cu),
                             static_cast<float>(u)};
        const float vs[4] = {static_cast<float>(v), static_cast<float>(v), static_cast<float>(v + cv),
                             static_cast<float>(v + cv)};
        // Scales texel positions to texture coordinates: a cell of 32 on a size of 128 covers a
        // quarter of the texture.
        for (int n = 0; n < 4; ++n) q.v[n].u = fx_div(us[n], size_u), q.v[n].v = fx_div(vs[n], size_v);
        fx_host().prim_add(&q, fx_bucket(depth, kRibbonBias));
    };
    for (int32_t m = 0; m + 1 < kCoreGrid; ++m) {
        for (int32_t i = 0; i + 1 < kCoreGrid; ++i) {
            const Vec corners[4] = {s.core[m][i], s.core[m][i + 1], s.core[m + 1][i + 1], s.core[m + 1][i]};
            float depth = 0.0f;
            // Done once per cell, since both layers have the same corners and depth.
            prim_view_transform(corners, b.model_view, &q, &depth);
            layer(static_cast<int16_t>(i * cu + su), static_cast<int16_t>(m * cv - sv), depth);
            // The second layer reads the texture one row further on, besides sliding the other way
            // round.
            layer(static_cast<int16_t>(i * cu - su), static_cast<int16_t>((m + 1) * cv - sv), depth);
        }
    }
}

// Lays four quads along each of the eight segments: two for the bright line and two for the wider
// glow beside it.
void draw_ribbon(const EffectWorkHeader& h, const FxWalkingBeam& b, const Scratch& s) {
    FxQuadColours q;
    fx_quad_colours_prepare(&q, kFxWorldSpace, kBlendAdd);
    float z[kRibbonPoints];
    for (int32_t k = 0; k + 1 < kRibbonPoints; ++k) {
        Vec unused;
        z[k] = 0.0f;
        point_view_transform(&s.ribbon[k], h.view, &unused, &z[k]);
    }
    // The loop above stops before the last point, which takes its neighbour's depth.
    z[kRibbonPoints - 1] = z[kRibbonPoints - 2];
    const float w = odd(b.count) ? b.ribbon_width * b.flicker_scale : b.ribbon_width;
    const FxRgba none = {0, 0, 0, 0};
    const FxRgba edge = b.ribbon_edge_colour, line = b.ribbon_centre_colour;
    // The first two quads run from the edge colour to the line, the last two from nothing to the
    // edge colour, so the glow fades outwards. The order must match that of the quads from
    // fx_ribbon_quads.
    const FxRgba colours[4][4] = {{edge, line, line, edge}, {edge, line, line, edge}, {none, edge, edge, none},
                                  {none, edge, edge, none}};
    for (int32_t k = 0; k + 1 < kRibbonPoints; ++k) {
        Vec quads[16];
        float depths[2] = {z[k], z[k + 1]};
        fx_ribbon_quads(quads, s.ribbon[k], s.ribbon[k + 1], depths, w, w, b.ribbon_glow_scale);
        for (int n = 0; n < 4; ++n) {
            for (int c = 0; c < 4; ++c) {
                q.v[c].colour = colours[n][c];
                q.v[c].x = quads[4 * n + c].x, q.v[c].y = quads[4 * n + c].y, q.v[c].z = quads[4 * n + c].z;
            }
            fx_host().prim_add(&q, fx_bucket(depths[0], kRibbonBias));
        }
    }
}

// Only the centre goes through the matrix. The ring offsets are added in camera space, so the
// flares face the camera whichever way the beam points.
void draw_flares(const FxWalkingBeam& b, const Scratch& s) {
    FxQuadColours q;
    fx_quad_colours_prepare(&q, kFxCameraSpace, kBlendAdd);
    const FxRgba centre = {b.flare_centre_colour.r, b.flare_centre_colour.g, b.flare_centre_colour.b,
                           s.flare_centre_alpha};
    const FxRgba rim = {b.flare_rim_colour.r, b.flare_rim_colour.g, b.flare_rim_colour.b, s.flare_rim_alpha};
    const FxRgba rim_clear = {rim.r, rim.g, rim.b, 0};
    for (int g = 0; g < 2; ++g) {
        Vec v;
        float z = 0.0f;
        point_view_transform(&s.flare_centre[g], b.model_view, &v, &z);
        // The tip's bias follows its outer radius, 3 for each unit, while the tail's is fixed.
        const float bias = g == 0 ? kTailFlareBias : kTipFlareBiasPerRadius * b.flare_radius[3];
        const auto at = [&](int k, int32_t m) {
            return Vec{v.x + s.flare_ring[g][k][m][0], v.y + s.flare_ring[g][k][m][1], v.z};
        };
        const auto put = [&](int c, const Vec& p, const FxRgba& colour) {
            q.v[c].colour = colour;
            q.v[c].x = p.x, q.v[c].y = p.y, q.v[c].z = p.z;
        };
        for (int32_t j = 0; j < kFlareFan; ++j) {
            put(0, v, centre);
            put(1, at(0, 2 * j), rim);
            put(2, at(0, 2 * j + 1), rim);
            put(3, at(0, 2 * j + 2), rim);
            fx_host().prim_add(&q, fx_bucket(z, bias));
        }
        // The band from the inner to the outer ring, fading to alpha 0 so that the flare has no
        // hard rim.
        for (int32_t m = 0; m + 1 < kFlareRing; ++m) {
            put(0, at(0, m), rim);
            put(1, at(0, m + 1), rim);
            put(2, at(1, m + 1), rim_clear);
            put(3, at(1, m), rim_clear);
            fx_host().prim_add(&q, fx_bucket(z, bias));
        }
    }
}

void draw_rings(const EffectWorkHeader& h, const FxWalkingBeam& b, const Scratch& s) {
    FxQuadColours q;
    fx_quad_colours_prepare(&q, kFxCameraSpace, kBlendAdd);
    for (int32_t r = 0; r < kFxBeamRings; ++r) {
        // A ring that has not begun to grow is skipped. The ramps here raise only the first ring's
        // level.
        if (b.ring_grow[r] <= 0) continue;
        Vec v;
        float z = 0.0f;
        point_view_transform(&s.ring_centre[r], h.view, &v, &z);
        const uint8_t* c = b.ring_colours;
        const int32_t n = kFxBeamRings;
        // The inner edge takes the second group of three colour planes with alpha 0, the outer
        // edge the first group with the ring's alpha, so a ring fades towards its middle.
        q.v[0].colour = q.v[1].colour = {c[3 * n + r], c[4 * n + r], c[5 * n + r], 0};
        q.v[2].colour = q.v[3].colour = {c[r], c[n + r], c[2 * n + r], s.ring_alpha[r]};
        for (int32_t m = 0; m + 1 < kRingPoints; ++m) {
            const float* pts[4] = {s.ring_in[r][m], s.ring_in[r][m + 1], s.ring_out[r][m + 1], s.ring_out[r][m]};
            for (int k = 0; k < 4; ++k) q.v[k].x = v.x + pts[k][0], q.v[k].y = v.y + pts[k][1], q.v[k].z = v.z;
            // One bucket farther back than their depth gives, unlike the other parts of the beam.
            fx_host().prim_add(&q, bucket_behind(fx_bucket(z)));
        }
    }
}

// Sets the light's level by phase and places it at the actor's point as it is now, even in the
// fade, when the beam's origin stands still.
void update_light(const EffectWorkHeader& h, FxWalkingBeam* b) {
    b->light_pos = h.actor_point;
    const int32_t p = b->phase;
    int32_t& level = b->light_level;
    if (p == kFxBeamGathering) {
        // Climbs by 0x400 to 0x1000 and stops. Limiting the level before adding keeps an uneven
        // one exact: 0xD00 also ends at 0x1000, and a higher one is left alone.
        if (level <= 0xFFF) level = at_most(level, 0xC00) + 0x400;
    } else if (p >= 1 && p <= 3) {
        // The same climb with a ceiling of 0x1800, which a level of 0x1000 reaches in one tick.
        if (level <= 0x17FF) level = at_most(level, 0x1000) + 0x800;
    } else if (p == kFxBeamExtending) {
        level = 0x2000;
    } else if (p >= kFxBeamStriking && p <= kFxBeamRetracting) {
        level = kFull;
    } else if (p == kFxBeamFading) {
        // From kFull this takes 32 ticks to reach 0.
        level = level >= 0x200 ? level - 0x200 : 0;
    }
    fx_light_point(b->light_slot, static_cast<uint16_t>(b->light_flags), b->light_rgb, level, b->light_pos,
                   kLightDesc);
}

// Moves the sizes and fades on after the draw. While gathering only the tail's flare grows.
void advance_ramps(EffectWorkHeader* h, FxWalkingBeam* b) {
    b->tail_flare_size = at_most(b->tail_flare_size + b->flare_step, kFull);
    if (b->phase == kFxBeamGathering) return;
    if (b->phase >= kFxBeamExtending) {
        b->extend = at_most(b->extend + b->extend_step, kFull);
        // With a step of 0x800 the beam is out after eight ticks, and this starts the strike
        // without the caller.
        if (b->extend >= kFull && b->phase == kFxBeamExtending) b->phase = kFxBeamStriking;
    }
    // Read only now, so that the strike's own ramps begin on the same tick on which the beam
    // arrives.
    const int32_t p = b->phase;
    if (p >= kFxBeamRetracting) b->retract = at_most(b->retract + b->retract_step, kFull);
    if (p == kFxBeamFading) b->tail_flare_size = at_least_zero(b->tail_flare_size - b->flare_step);
    if (p == kFxBeamExtending) {
        b->tip_flare_size = kFull;
    } else if (p >= kFxBeamStriking && p <= kFxBeamRetracting) {
        b->tip_flare_size = fx_trunc(16384.0f * b->tip_flare_scale);
    } else if (p == kFxBeamFading) {
        const int32_t grown = fx_trunc(static_cast<float>(b->flare_step) * b->tip_flare_scale + 24576.0f);
        const int32_t top = fx_trunc(32768.0f * b->tip_flare_scale);
        b->tip_flare_size = grown < top ? grown : top;
    }
    if (p == kFxBeamFading) b->flare_fade = at_least_zero(b->flare_fade - b->flare_fade_step);
    // The rays round the origin reach full size in four ticks of 0x1000, well before the beam
    // extends if the earlier phases last that long.
    if (p >= 1) b->rays_grow = at_most(b->rays_grow + b->rays_grow_step, kFull);
    if (p >= kFxBeamRaysFading) b->rays_fade = at_least_zero(b->rays_fade - b->rays_fade_step);
    if (p >= kFxBeamStriking) b->head_rays_grow = at_most(b->head_rays_grow + b->rays_grow_step, kFull);
    if (p == kFxBeamFading) {
        b->head_rays_grow = at_most(b->head_rays_grow + b->rays_fade_step, 2 * kFull);
        b->head_rays_fade = at_least_zero(b->head_rays_fade - b->rays_fade_step);
    }
    if (p >= 1) b->ring_grow[0] = at_most(b->ring_grow[0] + b->ring_grow_step, kFull);
    // Raised on every tick from strike to fade; nothing here clears it, so that is left to the
    // caller.
    if (p >= kFxBeamStriking && p <= kFxBeamFading) h->hit = 1;
}

}  // namespace

// Sets the start values without clearing the part: `target_pos` is not touched and must be filled
// by the first update. A missing texture shows only in the result, and all values are set
// regardless.
int fx_walking_beam_init(EffectWorkHeader* h, FxWalkingBeam* b, const FxWalkingBeamSizes& sizes) {
    uint32_t tex[3];
    const int all = fx_textures_take(tex, kTextures, 3);
    h->root_scale = {1.0f, 1.0f, 1.0f};
    b->tex_core = tex[0], b->tex_rays = tex[1], b->tex_spare = tex[2];
    // The head stays on the first target until `moving` is set; a speed of 512 then takes it
    // across a segment in 32 ticks.
    b->seg_progress = 0, b->moving = 0, b->segment = 0, b->speed = 512;
    b->count = 0, b->phase = kFxBeamGathering;
    b->flicker_scale = 1.1f, b->tip_flare_scale = 1.5f;
    b->extend = 0, b->extend_step = 0x800, b->retract = 0, b->retract_step = 0x800;
    b->tail_flare_size = 0, b->tip_flare_size = 0, b->flare_step = 0x300;
    std::memcpy(b->flare_radius, sizes.flare_radius, sizeof b->flare_radius);
    set_colour(&b->flare_centre_colour, 0xFF, 0xA0, 0xA0, 0xFF);
    set_colour(&b->flare_rim_colour, 0xFF, 0x40, 0x00, 0x80);
    b->flare_fade = kFull, b->flare_fade_step = 0x400, b->flare_flicker_angle = 128;
    b->core_radius = 10.0f;
    b->core_uv_speed[0] = 1, b->core_uv_speed[1] = 16;
    b->core_uv_size[0] = b->core_uv_size[1] = 128;
    b->core_uv_cell[0] = b->core_uv_cell[1] = 32;
    set_colour(&b->core_colour[0], 0x80, 0x40, 0x00, 0x80);
    b->core_colour[1] = b->core_colour[0];
    b->ribbon_width = 6.0f, b->ribbon_glow_scale = 3.0f;
    set_colour(&b->ribbon_centre_colour, 0x60, 0x50, 0x50, 0x80);
    set_colour(&b->ribbon_edge_colour, 0xFF, 0x40, 0x00, 0x80);
    b->rays_grow = 0, b->head_rays_grow = 0, b->rays_grow_step = 0x1000;
    b->rays_fade = kFull, b->head_rays_fade = kFull, b->rays_fade_step = 0x400, b->rays_spin = 256;
    b->rays_radius = sizes.rays_radius, b->head_rays_radius = sizes.head_rays_radius;
    b->rays_width_base = sizes.rays_width_base, b->head_rays_width_base = sizes.head_rays_width_base;
    b->rays_width_tip = sizes.rays_width_tip, b->head_rays_width_tip = sizes.head_rays_width_tip;
    constexpr uint8_t kRaysRgb[12] = {0x80, 0x80, 0x70, 0x70, 0x70, 0x70, 0xFF, 0xFF, 0x60, 0x60, 0x10, 0x10};
    std::memcpy(b->rays_rgb, kRaysRgb, sizeof kRaysRgb);
    b->rays_alpha = 0x80;
    b->ring_radius = 400.0f, b->ring_width = 40.0f;
    // One value per plane, repeated for every ring: the outer edge's red, green and blue, the
    // inner edge's, and last the alpha.
    constexpr uint8_t kRingPlanes[7] = {0x80, 0x40, 0x30, 0xFF, 0x60, 0x10, 0x80};
    for (int plane = 0; plane < 7; ++plane) {
        for (int r = 0; r < kFxBeamRings; ++r) b->ring_colours[plane * kFxBeamRings + r] = kRingPlanes[plane];
    }
    b->ring_flicker_angle = 1365;
    for (int32_t& g : b->ring_grow) g = 0;
    b->ring_grow_step = 0x300;
    b->light_level = 0, b->light_slot = kFxLightSlot, b->light_flags = 4;
    b->light_rgb[0] = 0xFF, b->light_rgb[1] = 0x80, b->light_rgb[2] = 0x10;
    return all;
}

// The order counts: the head is measured from this tick's origin, the build functions need `delta`
// and `len`, and the ramps come last so that all parts are drawn from the same state.
void fx_walking_beam_update(EffectWorkHeader* h, FxWalkingBeam* b) {
    // The origin follows the actor until the fade, when the beam stays where it last was.
    if (b->phase <= kFxBeamRetracting) b->origin = h->actor_point;
    advance_head(*h, b);
    Scratch s;
    vec_sub(&b->head, &b->origin, &s.delta);
    s.len = vec_mag(&s.delta);
    build_frame(h, b);
    build_flares(*b, &s);
    build_ribbon(*b, &s);
    build_core(*b, &s);
    build_rays(*b, &s);
    build_rings(*b, &s);
    draw_rays(*h, *b, s);
    draw_core(*b, s);
    draw_ribbon(*h, *b, s);
    draw_flares(*b, s);
    draw_rings(*h, *b, s);
    // Past the fade the light is no longer set, while the draws and ramps still run.
    if (b->phase <= kFxBeamFading) update_light(*h, b);
    advance_ramps(h, b);
    b->count += 1;
}
