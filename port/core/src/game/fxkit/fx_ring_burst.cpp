#include "port/core/src/game/fxkit/fx_ring_burst.h"

#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_quads.h"

namespace {

constexpr int32_t kFull = 0x4000;
constexpr float kFullF = 16384.0f;
constexpr int32_t kBlendAdd = 1;
constexpr float kRayWidth = 4.0f;
constexpr int32_t kSegmentsMax = 16;
constexpr SBL_LightPointDesc kLight = {0.99f, 3.5f, 2};
constexpr int32_t kTextures[3] = {41, 7, 38};

struct BurstScratch {
    int32_t ring_pitch[kBurstRingsMax], ring_heading[kBurstRingsMax];
    Vec circles[kBurstRingsMax][3][kSegmentsMax + 1];  // inner, middle, outer
    uint8_t ring_alpha[kBurstRingsMax];
    Vec ray_outer[kBurstRaysMax], ray_inner[kBurstRaysMax];
    uint8_t ray_alpha[kBurstRaysMax];
};

int32_t clamp_full(int32_t v) { return v < 0 ? 0 : (v > kFull ? kFull : v); }
bool shown(int32_t v) { return v >= 1 && v <= kFull - 1; }

void rings_place(const BurstPart* b, const BurstShape& shape, BurstScratch* s) {
    const int64_t offset = (b->count & 1) != 0 ? shape.odd_offset : 0;
    for (int32_t k = 0; k < shape.rings; ++k) {
        const int32_t t = b->ring_t[k];
        const int32_t m = clamp_full(t);
        s->ring_pitch[k] = fx_angle(int64_t{k} * shape.ring_pitch);
        s->ring_heading[k] = fx_angle(int64_t{k} * shape.ring_heading);
        const float r = static_cast<float>(m) * b->ring_radius / kFullF;
        const float w = b->ring_width * static_cast<float>(m) / kFullF;
        const float radii[3] = {r - w, r, r + w};
        for (int32_t c = 0; c < 3; ++c) {
            for (int32_t p = 0; p <= shape.segments; ++p) {
                const int64_t a = offset + int64_t{p} * 0x10000 / shape.segments;
                s->circles[k][c][p] = {fx_sin16(a) * radii[c], 0.0f, fx_cos16(a) * radii[c]};
            }
        }
        s->ring_alpha[k] = t < 0x3000 ? b->ring_alpha : static_cast<uint8_t>((b->ring_alpha * (kFull - m)) >> 12);
    }
}

void rays_place(const BurstPart* b, const BurstShape& shape, BurstScratch* s) {
    for (int32_t i = 0; i < shape.rays; ++i) {
        const int32_t t = b->ray_t[i];
        const int32_t m = clamp_full(t);
        const int64_t q = i + 7;
        const int64_t pitch = shape.ray_pitch_base + int64_t{shape.ray_pitch_step} * i - shape.ray_pitch_third * (q / 3);
        const int64_t heading = 208593 + int64_t{29799} * i - 23305 * (q / 5);
        const Vec dir = {fx_sin16(heading) * fx_cos16(pitch), fx_sin16(pitch), fx_cos16(heading) * fx_cos16(pitch)};
        const float out = fx_sin16(m) * b->ray_radius;
        const int32_t lagged = m - shape.ray_lag > 0 ? m - shape.ray_lag : 0;
        const float in = fx_sin16(lagged) * b->ray_radius;
        const Vec& c = b->center;
        s->ray_outer[i] = {c.x + dir.x * out, c.y + dir.y * out, c.z + dir.z * out};
        s->ray_inner[i] = {c.x + dir.x * in, c.y + dir.y * in, c.z + dir.z * in};
        s->ray_alpha[i] = t < 0x2000 ? b->ray_alpha : static_cast<uint8_t>((b->ray_alpha * (kFull - m)) >> 14);
    }
}

FxRgba rgba(const uint8_t rgb[3], uint8_t a) { return {rgb[0], rgb[1], rgb[2], a}; }

void ring_bands_draw(EffectWorkHeader* h, const BurstPart* b, const BurstShape& shape, const BurstScratch& s) {
    FxQuadTexColours q;
    if (fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(b->tex_ring), kBlendAdd) == 0) {
        for (int32_t k = 0; k < shape.rings; ++k)
            if (shown(b->ring_t[k])) fx_note_untextured_skip();
        return;
    }
    for (int32_t k = 0; k < shape.rings; ++k) {
        if (!shown(b->ring_t[k])) continue;
        h->root_position = b->center;
        h->root_rotation[0] = s.ring_pitch[k];
        h->root_rotation[1] = s.ring_heading[k];
        h->root_rotation[2] = 0;
        fx_transform(h);
        const FxRgba mid = rgba(b->ring_color_mid, s.ring_alpha[k]), edge = rgba(b->ring_color_edge, 0);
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
                const Vec corners[4] = {from[p], from[p + 1], to[p + 1], to[p]};
                float depth = 0.0f;
                prim_view_transform(corners, h->root_modelview, &q, &depth);
                fx_host().prim_add(&q, fx_bucket(depth) - 1);
            }
        }
    }
}

void rays_draw(const EffectWorkHeader* h, const BurstPart* b, const BurstShape& shape, const BurstScratch& s) {
    FxQuadTexColours q;
    const bool textured = fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(b->tex_ray), kBlendAdd) != 0;
    for (int32_t i = 0; i < shape.rays; ++i) {
        if (!shown(b->ray_t[i])) continue;
        if (!textured) {
            fx_note_untextured_skip();
            continue;
        }
        Vec outer, inner;
        float pair[2] = {0.0f, 0.0f};
        point_view_transform(&s.ray_outer[i], h->view, &outer, &pair[0]);
        point_view_transform(&s.ray_inner[i], h->view, &inner, &pair[1]);
        Vec corners[4];
        fx_beam_quad(corners, outer, inner, pair, kRayWidth, kRayWidth);
        q.v[0].colour = q.v[1].colour = rgba(b->ray_color_outer, 0);
        q.v[2].colour = q.v[3].colour = rgba(b->ray_color_inner, s.ray_alpha[i]);
        for (int n = 0; n < 4; ++n) q.v[n].x = corners[n].x, q.v[n].y = corners[n].y, q.v[n].z = corners[n].z;
        fx_host().prim_add(&q, fx_bucket(pair[0]) - 1);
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
    std::memset(b, 0, sizeof(*b));
    uint32_t handles[3];
    fx_textures_take(handles, kTextures, 3);
    b->tex_cluster = handles[0], b->tex_ring = handles[1], b->tex_ray = handles[2];
    for (int32_t k = 0; k < shape.timers; ++k) b->cluster_t[k] = -512 * k;
    b->cluster_rate = 512;
    for (int32_t k = 0; k < shape.rings; ++k) b->ring_t[k] = -(k * kFull / shape.rings);
    b->ring_rate = 768;
    b->ring_radius = 50.0f, b->ring_width = 16.0f;
    std::memcpy(b->ring_color_mid, colours.ring_mid, 3);
    std::memcpy(b->ring_color_edge, colours.ring_edge, 3);
    b->ring_alpha = 0x80;
    for (int32_t k = 0; k < shape.rays; ++k) b->ray_t[k] = -(k * kFull / shape.rays);
    b->ray_rate = 768;
    b->ray_radius = 64.0f;
    std::memcpy(b->ray_color_inner, colours.ray_inner, 3);
    std::memcpy(b->ray_color_outer, colours.ray_outer, 3);
    b->ray_alpha = 0xFF;
    b->light_slot = kFxSecondLightSlot, b->light_flags = 4;
    std::memcpy(b->light_color, colours.light, 3);
}

void fx_burst_update(EffectWorkHeader* h, BurstPart* b, const BurstShape& shape) {
    b->center = h->target_point0;
    BurstScratch s;
    rings_place(b, shape, &s);
    rays_place(b, shape, &s);
    ring_bands_draw(h, b, shape, s);
    rays_draw(h, b, shape, s);
    const bool fading = b->phase == kEffectPhaseFadeLast;
    b->light_pos = b->center;
    int32_t& level = b->light_level;
    if (fading) {
        if (level > 0) level = level > 0x200 ? level - 0x200 : 0;
    } else if (level <= 0x3FFF) {
        level = (level < 0x3800 ? level : 0x3800) + 0x800;
    }
    fx_light_point(b->light_slot, static_cast<uint16_t>(b->light_flags), b->light_color, level, b->light_pos, kLight);
    const bool timers = counters_step(b->cluster_t, b->cluster_wraps, shape.timers, b->cluster_rate, fading);
    const bool rings = counters_step(b->ring_t, b->ring_wraps, shape.rings, b->ring_rate, fading);
    const bool rays = counters_step(b->ray_t, b->ray_wraps, shape.rays, b->ray_rate, fading);
    if (timers && rings && rays) b->phase = kEffectPhaseEnded;
    ++b->count;
}
