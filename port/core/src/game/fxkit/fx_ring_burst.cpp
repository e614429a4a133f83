/*
 * Runs a repeating burst around a target point from three sets of progress counters: sprite
 * clusters, tilted rings and rays. Each update works out positions and alphas into a scratch
 * record, draws from it, and only then moves the counters, so a frame shows the state from before
 * the step. Counters start below zero to stagger the parts and wrap round while the burst lasts.
 * In the fading phase they stop at the end instead, and once all three sets have run out the phase
 * becomes ended.
 */
#include "port/core/src/game/fxkit/fx_ring_burst.h"

#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_quads.h"

namespace {

// A whole life in progress units. As an angle it is a quarter turn, since 0x10000 is a full
// circle, so fx_sin16 of the progress climbs from 0 to 1 over a life.
constexpr int32_t kFull = 0x4000;
constexpr float kFullF = 16384.0f;
constexpr int32_t kBlendAdd = 1;
constexpr int32_t kSegmentsMax = 16;
constexpr int32_t kClusterSprites = 10;
constexpr float kClusterGlowSize = 1.5f;
constexpr float kClusterNearDepth = 20.0f;
constexpr int32_t kBlendSubtract = 2;
constexpr SBL_LightPointDesc kLight = {0.99f, 3.5f, 2};

// Results of a single update, passed from the placing functions to the drawing ones. The shape's
// counts have to stay within these array sizes. The cluster arrays are left unset when the shape
// has no clusters.
struct BurstScratch {
    Vec cluster_at[kBurstTimersMax][kClusterSprites];
    float cluster_size[kBurstTimersMax][kClusterSprites];
    uint8_t cluster_alpha[kBurstTimersMax], cluster_glow_alpha[kBurstTimersMax];
    int32_t ring_pitch[kBurstRingsMax], ring_heading[kBurstRingsMax];
    // One point more than the segments, so the last point closes the circle on the first.
    Vec circles[kBurstRingsMax][3][kSegmentsMax + 1];  // inner, middle, outer
    uint8_t ring_alpha[kBurstRingsMax];
    Vec ray_outer[kBurstRaysMax], ray_inner[kBurstRaysMax];
    uint8_t ray_alpha[kBurstRaysMax];
};

// Counters below zero are still waiting for their turn; for the arithmetic they count as 0.
int32_t clamp_full(int32_t v) { return v < 0 ? 0 : (v > kFull ? kFull : v); }
float fabsf_(float v) { return v < 0.0f ? -v : v; }
// Leaves out both ends of the life, so waiting parts and finished ones are not drawn.
bool shown(int32_t v) { return v >= 1 && v <= kFull - 1; }

void rings_place(const BurstPart* b, const BurstShape& shape, BurstScratch* s) {
    // The outline is turned by odd_offset on every second update.
    const int64_t offset = (b->count & 1) != 0 ? shape.odd_offset : 0;
    for (int32_t k = 0; k < shape.rings; ++k) {
        const int32_t t = b->ring_t[k];
        const int32_t m = clamp_full(t);
        s->ring_pitch[k] = fx_angle(int64_t{k} * shape.ring_pitch);
        s->ring_heading[k] = fx_angle(int64_t{k} * shape.ring_heading);
        // Radius and half width grow together from zero: at 0x2000 both are at half their full
        // value, and the inner circle lies at r - w.
        const float r = static_cast<float>(m) * b->ring_radius / kFullF;
        const float w = b->ring_width * static_cast<float>(m) / kFullF;
        const float radii[3] = {r - w, r, r + w};
        for (int32_t c = 0; c < 3; ++c) {
            for (int32_t p = 0; p <= shape.segments; ++p) {
                const int64_t a = offset + int64_t{p} * 0x10000 / shape.segments;
                s->circles[k][c][p] = {fx_sin16(a) * radii[c], 0.0f, fx_cos16(a) * radii[c]};
            }
        }
        // Full alpha up to 0x3000, then down to zero over the last quarter. An alpha of 128 is 64
        // at 0x3800.
        s->ring_alpha[k] = t < 0x3000 ? b->ring_alpha : static_cast<uint8_t>((b->ring_alpha * (kFull - m)) >> 12);
    }
}

void rays_place(const BurstPart* b, const BurstShape& shape, BurstScratch* s) {
    for (int32_t i = 0; i < shape.rays; ++i) {
        const int32_t t = b->ray_t[i];
        const int32_t m = clamp_full(t);
        // The whole-number divisions by 3 and 5 make the angles jump every few rays. For ray 0, q
        // is 7, so its heading is 208593 - 23305 = 185288. Nothing here depends on time, so a ray
        // keeps its direction through all its lives.
        const int64_t q = i + 7;
        const int64_t pitch = shape.ray_pitch_base + int64_t{shape.ray_pitch_step} * i - shape.ray_pitch_third * (q / 3);
        const int64_t heading = 208593 + int64_t{29799} * i - 23305 * (q / 5);
        const Vec dir = {fx_sin16(heading) * fx_cos16(pitch), fx_sin16(pitch), fx_cos16(heading) * fx_cos16(pitch)};
        // The sine makes the tip shoot out fast and slow down towards ray_radius.
        const float out = fx_sin16(m) * b->ray_radius;
        // The inner end follows the same path ray_lag later and waits at the centre until then.
        // With a lag of 0x1000 it has not yet moved at progress 0x800.
        const int32_t lagged = m - shape.ray_lag > 0 ? m - shape.ray_lag : 0;
        const float in = fx_sin16(lagged) * b->ray_radius;
        const Vec& c = b->center;
        s->ray_outer[i] = {c.x + dir.x * out, c.y + dir.y * out, c.z + dir.z * out};
        s->ray_inner[i] = {c.x + dir.x * in, c.y + dir.y * in, c.z + dir.z * in};
        s->ray_alpha[i] = t < 0x2000 ? b->ray_alpha : static_cast<uint8_t>((b->ray_alpha * (kFull - m)) >> 14);
    }
}

FxRgba rgba(const uint8_t rgb[3], uint8_t a) { return {rgb[0], rgb[1], rgb[2], a}; }

// Where a band or ray goes: 0 when it is not drawn.
bool bucket_of(const BurstShape& shape, float depth, int32_t* bucket) {
    // A near_depth of 0 turns the distance test off and draws one bucket nearer. Otherwise only
    // depths beyond near_depth are drawn; the bucket is written in both cases.
    if (shape.near_depth == 0.0f) {
        *bucket = fx_bucket(depth) - 1;
        return true;
    }
    *bucket = fx_bucket(depth, 1.0f);
    return depth > shape.near_depth;
}

// Rises over the first 0x800, holds until 0x2000, then falls to zero at the end. A full alpha of
// 48 gives 24 both at 0x400 and at 0x3000. A waiting counter takes the first branch with m at 0
// and yields 0.
uint8_t ramp_alpha(uint8_t full, int32_t t, int32_t m) {
    if (t < 0x800) return static_cast<uint8_t>((full * m) >> 11);
    if (t < 0x2000) return full;
    return static_cast<uint8_t>((full * (kFull - m)) >> 13);
}

void clusters_place(const BurstPart* b, const BurstShape& shape, BurstScratch* s) {
    // Grows with the update count and is added to both angles of every sprite, so the sprites keep
    // moving around their cluster's centre.
    const int64_t e = int64_t{b->cluster_spin} * b->count;
    for (int32_t i = 0; i < shape.timers; ++i) {
        const int32_t t = b->cluster_t[i];
        const int32_t m = clamp_full(t);
        const int64_t w = b->cluster_wraps[i];
        // The wrap count enters the angles, so a cluster comes out in another direction on each
        // new life.
        const int64_t a = 17235 * int64_t{i + 7} + 26722 * w, bb = 14642 * int64_t{i + 7} + 16933 * w;
        // With the values from fx_burst_init the distance runs from 10 to 34 over a life.
        const float r1 = fabsf_(fx_sin16(m) * b->cluster_radius) + b->cluster_radius_base;
        const Vec centre = {b->center.x + r1 * (fx_cos16(a) * fx_sin16(bb)), b->center.y + r1 * fx_sin16(a),
                            b->center.z + r1 * (fx_cos16(a) * fx_cos16(bb))};
        const float r2 = fabsf_(fx_sin16(m) * b->cluster_inner_ratio * b->cluster_radius) + b->cluster_radius_base;
        const float base = static_cast<float>(m) * b->cluster_size_grow / kFullF + b->cluster_size_base;
        // Sprite numbers continue from cluster to cluster, 7 to 16 for the first and 17 to 26 for
        // the second, and the factors g and h change as well, so the clusters do not share a
        // pattern.
        const int64_t l = 7 + 10 * int64_t{i}, g = 45125 + 25171 * int64_t{i}, h = 94 + 18738 * int64_t{i};
        for (int32_t j = 0; j < kClusterSprites; ++j) {
            const int64_t a1 = e + fx_angle((l + j) * g) + 13699 * w;
            const int64_t a2 = e + fx_angle((l + j) * h) + 26679 * w;
            s->cluster_at[i][j] = {centre.x + r2 * (fx_cos16(a1) * fx_sin16(a2)), centre.y + r2 * fx_sin16(a1),
                                   centre.z + r2 * (fx_cos16(a1) * fx_cos16(a2))};
            // The size swings with the sprite's own angle, by up to 0.3 of cluster_size_grow on
            // top of the base.
            s->cluster_size[i][j] = fabsf_(fx_sin16(a1) * 0.3f * b->cluster_size_grow) + base;
        }
        s->cluster_alpha[i] = ramp_alpha(b->cluster_color.a, t, m);
        s->cluster_glow_alpha[i] = ramp_alpha(b->cluster_glow_color.a, t, m);
    }
}

void clusters_draw(const EffectWorkHeader* h, const BurstPart* b, const BurstShape& shape, const BurstScratch& s) {
    GfxQuadTex sprite, glow;
    const void* texture = fx_texture(b->tex_cluster);
    fx_quad_tex_prepare(&sprite, kFxCameraSpace, texture, kBlendAdd);
    fx_quad_tex_prepare(&glow, kFxCameraSpace, texture, kBlendSubtract);
    const FxRgba& gc = b->cluster_glow_color;
    // The divisor for the glow colour below; 1 stands in for a zero alpha.
    const uint16_t full = gc.a != 0 ? gc.a : 1;
    for (int32_t i = 0; i < shape.timers; ++i) {
        if (!shown(b->cluster_t[i])) continue;
        const FxRgba colour = {b->cluster_color.r, b->cluster_color.g, b->cluster_color.b, s.cluster_alpha[i]};
        const uint16_t g = s.cluster_glow_alpha[i];
        // Scales the colour by the current share of the full alpha: red 16 at alpha 64 of 128
        // becomes 8. The largest product, 255 x 255, still fits 16 bits.
        const FxRgba glow_colour = {static_cast<uint8_t>(uint16_t(gc.r * g) / full),
                                    static_cast<uint8_t>(uint16_t(gc.g * g) / full),
                                    static_cast<uint8_t>(uint16_t(gc.b * g) / full), static_cast<uint8_t>(g)};
        for (int32_t j = 0; j < kClusterSprites; ++j) {
            Vec c;
            float depth = 0.0f;
            point_view_transform(&s.cluster_at[i][j], h->view, &c, &depth);
            const int64_t theta = int64_t{b->cluster_turn} * b->count + 344626 + 48062 * int64_t{i} + 26710 * int64_t{j};
            // Sprites at or nearer than this depth are left out, along with their glow.
            if (!(depth > kClusterNearDepth)) continue;
            std::memcpy(&sprite.colour, &colour, sizeof colour);
            fx_sprite_corners(&sprite, c, s.cluster_size[i][j], theta - 0x4000);
            fx_host().prim_add(&sprite, fx_bucket(depth));
            // Sprites 0, 3, 6 and 9 also get a subtractive copy, 1.5 times as large and in the
            // same bucket.
            if (j % 3 != 0 || g == 0) continue;
            std::memcpy(&glow.colour, &glow_colour, sizeof glow_colour);
            fx_sprite_corners(&glow, c, kClusterGlowSize * s.cluster_size[i][j], theta - 0x4000);
            fx_host().prim_add(&glow, fx_bucket(depth));
        }
    }
}

void ring_bands_draw(EffectWorkHeader* h, const BurstPart* b, const BurstShape& shape, const BurstScratch& s) {
    FxQuadTexColours q;
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(b->tex_ring), kBlendAdd);
    for (int32_t k = 0; k < shape.rings; ++k) {
        if (!shown(b->ring_t[k])) continue;
        // Each ring borrows the header's root transform. fx_transform must follow these writes, as
        // the quads below are placed with root_modelview. Afterwards the header keeps the last
        // drawn ring's values.
        h->root_position = b->center;
        h->root_rotation[0] = s.ring_pitch[k];
        h->root_rotation[1] = s.ring_heading[k];
        h->root_rotation[2] = 0;
        fx_transform(h);
        const FxRgba mid = rgba(b->ring_color_mid, s.ring_alpha[k]), edge = rgba(b->ring_color_edge, 0);
        // Band 0 joins the inner circle to the middle one and band 1 the middle to the outer. The
        // edges have alpha 0, so the ring is strongest in the middle and fades to both sides.
        for (int32_t band = 0; band < 2; ++band) {
            const Vec* from = s.circles[k][band];
            const Vec* to = s.circles[k][band + 1];
            const FxRgba near = band == 0 ? edge : mid, far = band == 0 ? mid : edge;
            const float v0 = band == 0 ? 0.0f : 0.5f, v1 = band == 0 ? 0.5f : 1.0f;
            const float u[4] = {0.0f, 1.0f, 1.0f, 0.0f}, v[4] = {v0, v0, v1, v1};
            for (int n = 0; n < 4; ++n) q.v[n].u = u[n], q.v[n].v = v[n];
            q.v[0].colour = q.v[1].colour = near;
            q.v[2].colour = q.v[3].colour = far;
            for (int32_t p = 0; p < shape.segments; ++p) {
                // The first two corners lie on from and the last two on to, in the order the
                // colours and texture coordinates were set.
                const Vec corners[4] = {from[p], from[p + 1], to[p + 1], to[p]};
                float depth = 0.0f;
                prim_view_transform(corners, h->root_modelview, &q, &depth);
                int32_t bucket = 0;
                if (bucket_of(shape, depth, &bucket)) fx_host().prim_add(&q, bucket);
            }
        }
    }
}

void rays_draw(const EffectWorkHeader* h, const BurstPart* b, const BurstShape& shape, const BurstScratch& s) {
    FxQuadTexColours q;
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(b->tex_ray), kBlendAdd);
    for (int32_t i = 0; i < shape.rays; ++i) {
        if (!shown(b->ray_t[i])) continue;
        Vec outer, inner;
        float pair[2] = {0.0f, 0.0f};
        point_view_transform(&s.ray_outer[i], h->view, &outer, &pair[0]);
        point_view_transform(&s.ray_inner[i], h->view, &inner, &pair[1]);
        Vec corners[4];
        fx_beam_quad(corners, outer, inner, pair, b->ray_width, b->ray_width);
        // The outer end has alpha 0, so the ray fades out towards its tip.
        q.v[0].colour = q.v[1].colour = rgba(b->ray_color_outer, 0);
        q.v[2].colour = q.v[3].colour = rgba(b->ray_color_inner, s.ray_alpha[i]);
        for (int n = 0; n < 4; ++n) q.v[n].x = corners[n].x, q.v[n].y = corners[n].y, q.v[n].z = corners[n].z;
        int32_t bucket = 0;
        // The ray is sorted, and tested against near_depth, by the depth of its outer end alone.
        if (bucket_of(shape, pair[0], &bucket)) fx_host().prim_add(&q, bucket);
    }
}

// Moves counters on; 1 when every one of them ran out in this update.
bool counters_step(int32_t* t, int32_t* wraps, int32_t n, int32_t rate, bool fading) {
    bool all = true;
    for (int32_t i = 0; i < n; ++i) {
        t[i] += rate;
        if (t[i] <= kFull) {
            all = false;
        } else if (fading) {
            t[i] = kFull;
        } else {
            t[i] -= kFull;
            ++wraps[i];
            all = false;
        }
    }
    return all;
}

}  // namespace

void fx_burst_init(BurstPart* b, const BurstShape& shape, const BurstColours& colours) {
    // Clears the update count, wraps and light level too, so the light rises from dark.
    std::memset(b, 0, sizeof(*b));
    const int32_t textures[3] = {shape.cluster_texture, 7, 38};
    uint32_t handles[3];
    fx_textures_take(handles, textures, 3);
    b->tex_cluster = handles[0], b->tex_ring = handles[1], b->tex_ray = handles[2];
    // Without a fixed stagger the starts are spread evenly over one life: four timers begin at 0,
    // -0x1000, -0x2000 and -0x3000.
    for (int32_t k = 0; k < shape.timers; ++k)
        b->cluster_t[k] = shape.timer_stagger != 0 ? -shape.timer_stagger * k : -(k * kFull / shape.timers);
    // At 512 an update, a life of 0x4000 takes 32 updates.
    b->cluster_rate = 512;
    b->cluster_spin = 80, b->cluster_turn = 128;
    b->cluster_color = {0x80, 0x58, 0x40, 0x30};
    b->cluster_glow_color = {0x10, 0x18, 0x18, 0x80};
    b->cluster_radius = 24.0f, b->cluster_radius_base = 10.0f, b->cluster_inner_ratio = 0.8f;
    b->cluster_size_grow = 16.0f, b->cluster_size_base = 8.0f;
    for (int32_t k = 0; k < shape.rings; ++k) b->ring_t[k] = -(k * kFull / shape.rings);
    b->ring_rate = shape.ring_rate;
    b->ring_radius = shape.ring_radius, b->ring_width = shape.ring_width;
    // The colours are three bytes without alpha; the alpha is kept apart and worked out on each
    // update.
    std::memcpy(b->ring_color_mid, colours.ring_mid, 3);
    std::memcpy(b->ring_color_edge, colours.ring_edge, 3);
    b->ring_alpha = shape.ring_alpha;
    for (int32_t k = 0; k < shape.rays; ++k) b->ray_t[k] = -(k * kFull / shape.rays);
    b->ray_rate = shape.ray_rate;
    b->ray_radius = shape.ray_radius, b->ray_width = shape.ray_width;
    std::memcpy(b->ray_color_inner, colours.ray_inner, 3);
    std::memcpy(b->ray_color_outer, colours.ray_outer, 3);
    b->ray_alpha = 0xFF;
    b->light_slot = kFxSecondLightSlot, b->light_flags = 4;
    std::memcpy(b->light_color, colours.light, 3);
}

// Does one update, and has to follow fx_burst_init on the same part. The centre is read anew each
// time, so the burst moves with the target point.
void fx_burst_update(EffectWorkHeader* h, BurstPart* b, const BurstShape& shape) {
    b->center = h->target_point0;
    BurstScratch s;
    // This test and the one before clusters_draw have to agree, or the drawing would read scratch
    // values that were not set.
    if (shape.clusters) clusters_place(b, shape, &s);
    rings_place(b, shape, &s);
    rays_place(b, shape, &s);
    if (shape.clusters) clusters_draw(h, b, shape, s);
    ring_bands_draw(h, b, shape, s);
    rays_draw(h, b, shape, s);
    const bool fading = b->phase == kEffectPhaseFadeLast;
    b->light_pos = b->center;
    int32_t& level = b->light_level;
    if (fading) {
        // Falls by 0x200 and stops at 0, so from full brightness the light needs 32 updates to go
        // out.
        if (level > 0) level = level > 0x200 ? level - 0x200 : 0;
    } else if (level <= 0x3FFF) {
        // Capping at 0x3800 before adding 0x800 makes 0x4000 the highest level, reached from dark
        // in eight updates.
        level = (level < 0x3800 ? level : 0x3800) + 0x800;
    }
    fx_light_point(b->light_slot, static_cast<uint16_t>(b->light_flags), b->light_color, level, b->light_pos, kLight);
    // The three results are stored before they are combined. Calling counters_step inside the
    // condition would skip the later sets as soon as one returned false, and their counters would
    // stand still.
    const bool timers = counters_step(b->cluster_t, b->cluster_wraps, shape.timers, b->cluster_rate, fading);
    const bool rings = counters_step(b->ring_t, b->ring_wraps, shape.rings, b->ring_rate, fading);
    const bool rays = counters_step(b->ray_t, b->ray_wraps, shape.rays, b->ray_rate, fading);
    if (timers && rings && rays) b->phase = kEffectPhaseEnded;
    // Comes after the drawing; the count drives the cluster spin and the rings' alternate offset
    // in the next update.
    ++b->count;
}
