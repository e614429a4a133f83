// b115: three flames on the attacker send three orbs along arcs to the
// target, where they bloom; rays and swirling puffs burst there under a violet
// light while the camera bobs, and sparks burst and rise at the attacker.
#include <cstddef>
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_glow_disc.h"
#include "port/core/src/game/fxkit/fx_math.h"
#include "port/core/src/game/fxkit/fx_quads.h"

namespace {

constexpr int32_t kFull = 0x4000;
constexpr float kFullF = 16384.0f;
constexpr int32_t kBloomEnd = 0x8000;
constexpr int32_t kSlots = 4;
constexpr int32_t kEmitters = 3;
constexpr int32_t kSparks = 64;
constexpr int32_t kRays = 128;
constexpr int32_t kPuffs = 96;
constexpr int32_t kAgeMax = 13;
constexpr int32_t kRisingAge = 10;
constexpr int32_t kRayTrail = 3328;
constexpr float kRayNarrowing = 0.7f;
constexpr float kPuffGlowSize = 1.5f;
constexpr int32_t kCameraSlot = 0;
constexpr int32_t kBlendAdd = 1;
constexpr int32_t kBlendSubtract = 2;
constexpr int32_t kUpdateFrom = 50, kAgeFrom = 85, kLandFrom = 99, kFadeFrom = 120;
constexpr int32_t kBobFrom = 100, kBobUntil = 134;
constexpr float kBobAmplitude = 8.0f, kBobFrames = 35.0f;
constexpr SBL_LightPointDesc kLight = {0.99f, 3.5f, 2};
constexpr int32_t kTextures[5] = {5, 41, 1, 22, 45};
constexpr int32_t kJoints[6] = {48, 47, 24, 23, 32, 30};
constexpr int32_t kEmitterPoints[kEmitters] = {0, 2, 3};

enum TriOrbPhase : int32_t { kFlying = 0, kLanded = 5, kFading = kEffectPhaseFadeLast, kEnded = kEffectPhaseEnded };
enum LightState : int32_t { kLightOff = 0, kLightRising = 1, kLightFading = 2 };

struct TriOrbPart {
    uint32_t tex_flare, tex_spark, tex_puff, tex_spare, tex_ray;
    Vec eye_saved, interest_saved, eye_shaken, interest_shaken;
    Vec emitters[kSlots];
    Vec target, to_target;
    Mtx aim_mtx[kSlots];
    int32_t count;
    int32_t phase;
    int32_t emitter_count;
    int32_t orb_t[kSlots];  // 0..0x4000 the flight, then the bloom to 0x8000
    int32_t orb_rate_fly, orb_rate_bloom;
    float orb_arc;
    int32_t age[kSlots];
    Vec tips[kSlots], roots[kSlots];
    float flare_width, flare_length, flare_size, flare_grow;
    int32_t flare_spin;
    FxRgba flare_color;
    Vec spark_pos[kSlots][kSparks];
    int32_t spark_t[kSlots][kSparks];
    uint16_t spark_rising[kSlots][kSparks];
    int32_t spark_rate, spark_accel, spark_spin;
    float spark_radius, spark_size_var, spark_size_base, spark_size_grow;
    FxRgba spark_color;
    float rise_height, rise_radius, rise_size_var, rise_size_grow;
    FxRgba rise_color;
    float orb_inner, orb_outer, orb_bloom, orb_flicker;
    FxRgba orb_core_color, orb_ring_color, orb_edge_color;
    Vec ray_at[kRays];
    int32_t ray_t[kRays];
    int32_t ray_rate, ray_accel;
    float ray_length, ray_width_base, ray_width_grow, ray_width_var;
    FxRgba ray_color;
    float ray_tex_size[2];
    int16_t ray_uv_base[2], ray_uv_span[2];
    Vec puff_at[kPuffs];
    int32_t puff_t[kPuffs];
    int32_t puff_rate, puff_accel, puff_spin;
    float puff_radius, puff_size_base, puff_size_grow, puff_size_var;
    FxRgba puff_color, puff_glow_color;
    int32_t light_state, light_level, light_slot, light_flags;
    uint8_t light_color[3];
    Vec light_pos;
};

struct Work {
    EffectWorkHeader header;
    TriOrbPart part;
};
static_assert(offsetof(Work, part) == kEffectWorkHeaderBytes);
static_assert(sizeof(Work) <= 0x8000);

struct Scratch {
    float distance[kSlots];
    Vec flare_base[kSlots], flare_tip[kSlots];
    uint8_t flare_alpha[kSlots];
    Vec spark_at[kSlots][kSparks];
    float spark_size[kSlots][kSparks];
    uint8_t spark_alpha[kSlots][kSparks];
    Vec orb_at[kSlots];
    float orb_inner[kSlots], orb_outer[kSlots];
    uint8_t orb_core_alpha[kSlots], orb_ring_alpha[kSlots];
    Vec ray_outer[kRays], ray_inner[kRays];
    float ray_width[kRays];
    uint8_t ray_alpha[kRays];
    Vec puff_at[kPuffs];
    float puff_size[kPuffs];
    uint8_t puff_alpha[kPuffs], puff_glow_alpha[kPuffs];
};

int32_t clamp_full(int32_t v) { return v < 0 ? 0 : (v > kFull ? kFull : v); }
bool shown(int32_t v) { return v >= 1 && v <= kFull - 1; }
bool odd(int32_t v) { return (v & 1) != 0; }
Vec plus(const Vec& a, const Vec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
uint8_t tail_fade(uint8_t full, int32_t m, int32_t shift) {
    return m < 0x2000 ? full : static_cast<uint8_t>(((kFull - m) * full) >> shift);
}

void init(TriOrbPart* p) {
    const Vec eye = p->eye_saved, interest = p->interest_saved;
    std::memset(p, 0, sizeof(*p));
    p->eye_saved = eye, p->interest_saved = interest;
    uint32_t handles[5];
    fx_textures_take(handles, kTextures, 5);
    p->tex_flare = handles[0], p->tex_spark = handles[1], p->tex_puff = handles[2], p->tex_spare = handles[3],
    p->tex_ray = handles[4];
    p->emitter_count = kEmitters;
    p->orb_rate_fly = 1104, p->orb_rate_bloom = 2048, p->orb_arc = 20.0f;
    p->flare_width = 12.0f, p->flare_length = 6.0f, p->flare_size = 8.0f, p->flare_grow = 1.5f;
    p->flare_spin = 29575;
    p->flare_color = {0x40, 0x20, 0xFF, 0xFF};
    for (int32_t e = 0; e < kEmitters; ++e)
        for (int32_t k = 0; k < kSparks; ++k) p->spark_t[e][k] = -256 * k;
    p->spark_rate = 640;
    p->spark_radius = 8.0f, p->spark_size_var = 2.0f, p->spark_size_base = 0.5f, p->spark_size_grow = 8.0f;
    p->spark_color = {0x80, 0x70, 0x60, 0x08};
    p->rise_height = 15.0f, p->rise_radius = 2.0f, p->rise_size_var = 0.2f, p->rise_size_grow = 2.5f;
    p->rise_color = {0x80, 0x70, 0x60, 0x08};
    p->orb_inner = 1.0f, p->orb_outer = 5.0f, p->orb_bloom = 12.0f, p->orb_flicker = 1.15f;
    p->orb_core_color = {0x80, 0x80, 0x80, 0xFF};
    p->orb_ring_color = {0x30, 0x10, 0x80, 0x80};
    p->orb_edge_color = {0x20, 0x00, 0x40, 0x00};
    for (int32_t k = 0; k < kRays; ++k) p->ray_t[k] = -128 * k;
    p->ray_rate = 1043;
    p->ray_length = 48.0f, p->ray_width_base = 0.5f, p->ray_width_grow = 1.5f, p->ray_width_var = 0.2f;
    p->ray_color = {0x60, 0x80, 0xFF, 0xFF};
    p->ray_tex_size[0] = 128.0f, p->ray_tex_size[1] = 64.0f;
    p->ray_uv_base[0] = 16, p->ray_uv_span[0] = p->ray_uv_span[1] = 16;
    for (int32_t k = 0; k < kPuffs; ++k) p->puff_t[k] = -(kFull * k / kPuffs);
    p->puff_rate = 512;
    p->puff_radius = 32.0f, p->puff_size_base = 6.0f, p->puff_size_grow = 20.0f, p->puff_size_var = 2.0f;
    p->puff_color = {0x60, 0x20, 0xFF, 0x30};
    p->puff_glow_color = {0x14, 0x10, 0x20, 0x80};
    p->light_slot = kFxLightSlot, p->light_flags = 4;
    p->light_color[0] = 0x40, p->light_color[1] = 0x00, p->light_color[2] = 0x80;
}

void flares_place(const TriOrbPart* p, Scratch* s) {
    const uint8_t full = p->flare_color.a;
    for (int32_t e = 0; e < p->emitter_count; ++e) {
        Vec d;
        vec_sub(&p->roots[e], &p->tips[e], &d);
        const float length = p->age[e] >= 2 ? p->flare_length * p->flare_grow : p->flare_length;
        s->flare_base[e] = p->emitters[e];
        s->flare_tip[e] = {p->emitters[e].x + d.x * length, p->emitters[e].y + d.y * length,
                           p->emitters[e].z + d.z * length};
        const int32_t left = 7 - p->age[e] > 0 ? 7 - p->age[e] : 0;
        s->flare_alpha[e] = p->age[e] <= 2 ? full : static_cast<uint8_t>(full * left / 10);
    }
}

void sparks_place(TriOrbPart* p, Scratch* s) {
    for (int32_t e = 0; e < p->emitter_count; ++e) {
        for (int32_t k = 0; k < kSparks; ++k) {
            const int64_t n = int64_t{kSparks} * e + k;
            const int64_t a = 22627 + 9048 * n, b = 21539 + 22611 * n, c = 9046 + 21336 * n;
            const int32_t v = p->spark_t[e][k];
            int32_t m = 0;
            if (v <= 0) {
                p->spark_pos[e][k] = p->emitters[e];
            } else {
                m = v < kFull ? v : kFull;
            }
            const bool rising = p->spark_rising[e][k] != 0;
            const float r = fx_sin16(m) * (rising ? p->rise_radius : p->spark_radius);
            const float lift = rising ? static_cast<float>(m) * p->rise_height / kFullF : 0.0f;
            const Vec offset = {fx_sin16(c) * fx_sin16(a) * r, rising ? lift + fx_cos16(a) * r : fx_cos16(a) * r,
                                fx_cos16(c) * fx_sin16(a) * r};
            s->spark_at[e][k] = plus(p->spark_pos[e][k], offset);
            const float var = rising ? p->rise_size_var : p->spark_size_var;
            const float grow = rising ? p->rise_size_grow : p->spark_size_grow;
            s->spark_size[e][k] = (fx_sin16(b) * var + grow) * fx_sin16(m) + p->spark_size_base;
            s->spark_alpha[e][k] = tail_fade(rising ? p->rise_color.a : p->spark_color.a, m, 13);
        }
    }
}

void orbs_place(const TriOrbPart* p, Scratch* s) {
    for (int32_t e = 0; e < p->emitter_count; ++e) {
        const int32_t o = p->orb_t[e];
        const int32_t m = clamp_full(o);
        s->orb_at[e] = {0.0f, static_cast<float>(m) * s->distance[e] / kFullF,
                        -fx_sin16(int64_t{2} * m) * p->orb_arc};
        const int32_t f = o > kBloomEnd ? kFull : (o > kFull ? o - kFull : 0);
        const float g = p->orb_bloom * static_cast<float>(f) / kFullF + 1.0f;
        s->orb_inner[e] = p->orb_inner * g;
        s->orb_outer[e] = p->orb_outer * g;
        if (odd(p->count)) s->orb_inner[e] *= p->orb_flicker, s->orb_outer[e] *= p->orb_flicker;
        const bool fading = f >= 0x3000;
        s->orb_core_alpha[e] = fading ? static_cast<uint8_t>((p->orb_core_color.a * (kFull - f)) >> 12) : p->orb_core_color.a;
        s->orb_ring_alpha[e] = fading ? static_cast<uint8_t>((p->orb_ring_color.a * (kFull - f)) >> 12) : p->orb_ring_color.a;
    }
}

void rays_place(TriOrbPart* p, Scratch* s) {
    for (int32_t k = 0; k < kRays; ++k) {
        const int64_t b = 22627 + int64_t{9048} * k, c = 9046 + int64_t{21336} * k;
        const int32_t v = p->ray_t[k];
        int32_t m = 0;
        if (v <= 0) {
            p->ray_at[k] = p->target;
        } else {
            m = v < kFull ? v : kFull;
        }
        s->ray_width[k] = fx_sin16(m) * (fx_sin16(21539 + int64_t{22611} * k) * p->ray_width_var + p->ray_width_grow) +
                          p->ray_width_base;
        const Vec u = {fx_sin16(c) * fx_sin16(b), fx_cos16(b), fx_cos16(c) * fx_sin16(b)};
        const float out = static_cast<float>(m), in = static_cast<float>(m - kRayTrail);
        const Vec& at = p->ray_at[k];
        s->ray_outer[k] = {at.x + u.x * out * p->ray_length / kFullF, at.y + u.y * out * p->ray_length / kFullF,
                           at.z + u.z * out * p->ray_length / kFullF};
        s->ray_inner[k] = {at.x + u.x * in * p->ray_length / kFullF, at.y + u.y * in * p->ray_length / kFullF,
                           at.z + u.z * in * p->ray_length / kFullF};
        s->ray_alpha[k] = tail_fade(p->ray_color.a, m, 13);
    }
}

void puffs_place(TriOrbPart* p, Scratch* s) {
    const uint8_t full = p->puff_color.a, glow = p->puff_glow_color.a;
    for (int32_t k = 0; k < kPuffs; ++k) {
        const int64_t a = 9046 + int64_t{21336} * k, b = 21539 + int64_t{22611} * k, c = 39011 + int64_t{9048} * k;
        const int32_t v = p->puff_t[k];
        int32_t m = 0;
        if (v <= 0) {
            p->puff_at[k] = p->target;
        } else {
            m = v < kFull ? v : kFull;
        }
        s->puff_size[k] = fx_sin16(m) * (fx_sin16(b) * p->puff_size_var + p->puff_size_grow) + p->puff_size_base;
        const float r = fx_sin16(m) * p->puff_radius;
        s->puff_at[k] = plus(p->puff_at[k], {fx_sin16(a) * fx_sin16(c - 0x4000) * r, fx_sin16(c) * r,
                                             fx_cos16(a) * fx_sin16(c - 0x4000) * r});
        const int32_t left = 0x3200 - m > 0 ? 0x3200 - m : 0;
        s->puff_alpha[k] = m <= 0x21FF ? full : static_cast<uint8_t>(((full * left) >> 9) / 7);
        if (m < 0x2000) {
            s->puff_glow_alpha[k] = 0;
        } else if (m < 0x3000) {
            s->puff_glow_alpha[k] = static_cast<uint8_t>(((m - 0x2000) * glow) >> 12);
        } else {
            s->puff_glow_alpha[k] = static_cast<uint8_t>(((kFull - m) * glow) >> 12);
        }
    }
}

void set_colour(GfxQuadTex* q, FxRgba c) { std::memcpy(&q->colour, &c, sizeof c); }

void flares_draw(const EffectWorkHeader* h, const TriOrbPart* p, const Scratch& s) {
    GfxQuadTex q;
    const bool ready = fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(p->tex_flare), kBlendAdd) != 0;
    const int64_t theta = int64_t{p->count} * p->flare_spin - 0x2000;
    for (int32_t e = 0; e < p->emitter_count; ++e) {
        if (p->age[e] == 0 || s.flare_alpha[e] == 0) continue;
        if (!ready) {
            fx_note_untextured_skip();
            fx_note_untextured_skip();
            continue;
        }
        const float w = p->age[e] == 1 ? p->flare_width : p->flare_width * p->flare_grow;
        const float size = p->age[e] == 1 ? p->flare_size : p->flare_grow * p->flare_size;
        Vec cb, ct;
        float pair[2] = {0.0f, 0.0f};
        point_view_transform(&s.flare_base[e], h->view, &cb, &pair[0]);
        point_view_transform(&s.flare_tip[e], h->view, &ct, &pair[1]);
        set_colour(&q, {p->flare_color.r, p->flare_color.g, p->flare_color.b, s.flare_alpha[e]});
        fx_sprite_corners(&q, cb, size, theta);
        fx_host().prim_add(&q, fx_bucket(pair[0], size));
        Vec corners[4];
        fx_beam_quad(corners, cb, ct, pair, w, w);
        const Vec flame[4] = {corners[0], ct, corners[1], cb};
        for (int n = 0; n < 4; ++n)
            q.corners[n].x = flame[n].x, q.corners[n].y = flame[n].y, q.corners[n].z = flame[n].z;
        fx_host().prim_add(&q, fx_bucket(pair[0]));
    }
}

void sparks_draw(const EffectWorkHeader* h, const TriOrbPart* p, const Scratch& s) {
    GfxQuadTex q;
    const bool ready = fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(p->tex_spark), kBlendAdd) != 0;
    for (int32_t e = 0; e < p->emitter_count; ++e) {
        for (int32_t k = 0; k < kSparks; ++k) {
            if (!shown(p->spark_t[e][k])) continue;
            if (!ready) {
                fx_note_untextured_skip();
                continue;
            }
            Vec c;
            float depth = 0.0f;
            point_view_transform(&s.spark_at[e][k], h->view, &c, &depth);
            set_colour(&q, {p->spark_color.r, p->spark_color.g, p->spark_color.b, s.spark_alpha[e][k]});
            const int64_t turn = int64_t{p->count} * p->spark_spin + int64_t{8352} * k - int64_t{6384} * (k / 3) - 0x2000;
            fx_sprite_corners(&q, c, s.spark_size[e][k], turn);
            fx_host().prim_add(&q, fx_bucket(depth, s.spark_size[e][k]));
        }
    }
}

void orbs_draw(const TriOrbPart* p, const Scratch& s) {
    for (int32_t e = 0; e < p->emitter_count; ++e) {
        if (p->orb_t[e] < 1 || p->orb_t[e] > kBloomEnd - 1) continue;
        Vec c;
        float depth = 0.0f;
        point_view_transform(&s.orb_at[e], p->aim_mtx[e], &c, &depth);
        DiscShape disc;
        fx_disc_points(&disc, odd(p->count) ? 0x800 : 0, s.orb_inner[e], s.orb_outer[e], 1.0f);
        const FxRgba core = {p->orb_core_color.r, p->orb_core_color.g, p->orb_core_color.b, s.orb_core_alpha[e]};
        const FxRgba ring = {p->orb_ring_color.r, p->orb_ring_color.g, p->orb_ring_color.b, s.orb_ring_alpha[e]};
        const FxRgba edge = {p->orb_edge_color.r, p->orb_edge_color.g, p->orb_edge_color.b, 0};
        fx_glow_disc_draw(c, fx_trunc((depth - static_cast<float>(fx_trunc(s.orb_outer[e]))) * 4.0f), core, ring, edge,
                          disc);
    }
}

void rays_draw(const EffectWorkHeader* h, const TriOrbPart* p, const Scratch& s) {
    FxQuadTexColours q;
    if (fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(p->tex_ray), kBlendAdd) == 0) {
        for (int32_t k = 0; k < kRays; ++k)
            if (shown(p->ray_t[k])) fx_note_untextured_skip();
        return;
    }
    const float w = p->ray_tex_size[0], hgt = p->ray_tex_size[1];
    const float u0 = p->ray_uv_base[0] / w, u1 = (p->ray_uv_base[0] + p->ray_uv_span[0]) / w;
    const float v0 = p->ray_uv_base[1] / hgt, v1 = (p->ray_uv_base[1] + p->ray_uv_span[1]) / hgt;
    const float u[4] = {u0, u1, u1, u0}, v[4] = {v0, v0, v1, v1};
    for (int n = 0; n < 4; ++n) q.v[n].u = u[n], q.v[n].v = v[n];
    for (int32_t k = 0; k < kRays; ++k) {
        if (!shown(p->ray_t[k])) continue;
        Vec co, ci;
        float pair[2] = {0.0f, 0.0f};
        point_view_transform(&s.ray_outer[k], h->view, &co, &pair[0]);
        point_view_transform(&s.ray_inner[k], h->view, &ci, &pair[1]);
        Vec corners[4];
        fx_beam_quad(corners, co, ci, pair, s.ray_width[k], kRayNarrowing * s.ray_width[k]);
        q.v[0].colour = q.v[1].colour = {p->ray_color.r, p->ray_color.g, p->ray_color.b, s.ray_alpha[k]};
        q.v[2].colour = q.v[3].colour = {p->ray_color.r, p->ray_color.g, p->ray_color.b, 0};
        for (int n = 0; n < 4; ++n) q.v[n].x = corners[n].x, q.v[n].y = corners[n].y, q.v[n].z = corners[n].z;
        fx_host().prim_add(&q, fx_bucket(pair[0]));
    }
}

void puffs_draw(const EffectWorkHeader* h, const TriOrbPart* p, const Scratch& s) {
    GfxQuadTex sparky, plain, glow;
    const bool sparky_ready = fx_quad_tex_prepare(&sparky, kFxCameraSpace, fx_texture(p->tex_spark), kBlendAdd) != 0;
    const bool plain_ready = fx_quad_tex_prepare(&plain, kFxCameraSpace, fx_texture(p->tex_puff), kBlendAdd) != 0;
    fx_quad_tex_prepare(&glow, kFxCameraSpace, fx_texture(p->tex_puff), kBlendSubtract);
    const FxRgba& gc = p->puff_glow_color;
    for (int32_t k = 0; k < kPuffs; ++k) {
        if (!shown(p->puff_t[k])) continue;
        Vec c;
        float depth = 0.0f;
        point_view_transform(&s.puff_at[k], h->view, &c, &depth);
        const float size = s.puff_size[k];
        const int64_t turn = int64_t{p->count} * p->puff_spin + int64_t{8352} * k - int64_t{6384} * (k / 3) - 0x2000;
        const int32_t bucket = fx_bucket(depth, size);
        GfxQuadTex& puff = odd(k) ? sparky : plain;
        const bool ready = odd(k) ? sparky_ready : plain_ready;
        const uint8_t a1 = s.puff_alpha[k], a2 = s.puff_glow_alpha[k];
        if (a1 != 0) {
            if (ready) {
                set_colour(&puff, {p->puff_color.r, p->puff_color.g, p->puff_color.b, a1});
                fx_sprite_corners(&puff, c, size, turn);
                fx_host().prim_add(&puff, bucket);
            } else {
                fx_note_untextured_skip();
            }
        }
        if (!odd(k) || a2 == 0) continue;
        if (!plain_ready) {
            fx_note_untextured_skip();
            continue;
        }
        const uint16_t full = gc.a;
        auto scaled = [&](uint8_t channel) {
            return full == 0 ? uint8_t{0} : static_cast<uint8_t>(static_cast<uint16_t>(channel * a2) / full);
        };
        set_colour(&glow, {scaled(gc.r), scaled(gc.g), scaled(gc.b), a2});
        fx_sprite_corners(&glow, c, kPuffGlowSize * size, turn);
        fx_host().prim_add(&glow, bucket);
    }
}

void light(TriOrbPart* p) {
    p->light_pos = p->target;
    int32_t& level = p->light_level;
    if (p->light_state == kLightRising) {
        if (level <= kFull) level = (level < 0x3000 ? level : 0x3000) + 0x1000;
    } else if (p->light_state == kLightFading && level >= 0) {
        if (level <= 0x300) {
            p->light_state = kLightOff;
            level = 0;
        } else {
            level -= 0x300;
        }
    }
    fx_light_point(p->light_slot, static_cast<uint16_t>(p->light_flags), p->light_color, level, p->light_pos, kLight);
}

// The sparks' lives; the number that ran out for good in this update.
int32_t sparks_step(TriOrbPart* p) {
    int32_t done = 0;
    for (int32_t e = 0; e < p->emitter_count; ++e) {
        if (p->age[e] == 0) continue;
        for (int32_t k = 0; k < kSparks; ++k) {
            int32_t& v = p->spark_t[e][k];
            if (p->phase >= kFading && v < 0) {
                v = kFull;
            } else {
                v += p->spark_rate;
                if (p->spark_rising[e][k] == 0) v = fx_angle(int64_t{v} + int64_t{p->count} * p->spark_accel);
                if (v < kFull) continue;
            }
            if (p->age[e] < kRisingAge) {
                v -= kFull;
                p->spark_pos[e][k] = p->emitters[e];
            } else if (p->phase <= kEffectPhaseFadeMiddle) {
                v -= kFull;
                p->spark_pos[e][k] = p->emitters[e];
                p->spark_rising[e][k] = 1;
            } else {
                v = kFull;
                ++done;
            }
        }
    }
    return done;
}

void update(EffectWorkHeader* h, TriOrbPart* p) {
    Scratch s;
    for (int32_t e = 0; e < p->emitter_count; ++e) {
        p->target = h->target_point0;
        vec_sub(&p->target, &p->emitters[e], &p->to_target);
        s.distance[e] = vec_mag(&p->to_target);
        fx_beam_aim(&p->emitters[e], &p->target, &h->root_rotation[0], &h->root_rotation[1]);
        h->root_rotation[2] = 0;
        h->root_position = p->emitters[e];
        h->root_scale = {1.0f, 1.0f, 1.0f};
        fx_transform(h);
        MtxCopy34(h->root_modelview, p->aim_mtx[e]);
    }
    const bool flames = p->phase <= kEffectPhaseFadeFirst;
    const bool landed = p->phase >= kLanded;
    if (flames) flares_place(p, &s);
    sparks_place(p, &s);
    orbs_place(p, &s);
    if (landed) {
        rays_place(p, &s);
        puffs_place(p, &s);
    }
    if (flames) flares_draw(h, p, s);
    sparks_draw(h, p, s);
    orbs_draw(p, s);
    if (landed) {
        rays_draw(h, p, s);
        puffs_draw(h, p, s);
    }
    light(p);
    const int32_t sparks_done = sparks_step(p);
    for (int32_t e = 0; e < p->emitter_count; ++e) {
        if (p->age[e] == 0) continue;
        int32_t& o = p->orb_t[e];
        o += o >= kFull ? p->orb_rate_bloom : p->orb_rate_fly;
        if (o >= kBloomEnd) o = kBloomEnd;
    }
    if (p->phase < kLanded) {
        ++p->count;
        return;
    }
    h->hit = p->phase < kFading ? 1 : 0;
    if (p->phase > kEffectPhaseFadeMiddle) {
        p->light_state = kLightFading;
    } else if (p->light_state == kLightOff) {
        p->light_state = kLightRising;
    }
    const bool fading = p->phase > kEffectPhaseFadeMiddle;
    int32_t rays_done = 0, puffs_done = 0;
    for (int32_t k = 0; k < kRays; ++k) {
        int32_t& v = p->ray_t[k];
        if (fading && v < 0) {
            v = kFull;
            ++rays_done;
            continue;
        }
        v = fx_angle(int64_t{v} + p->ray_rate + int64_t{p->count} * p->ray_accel);
        if (v < kFull) continue;
        if (fading) {
            v = kFull;
            ++rays_done;
        } else {
            v -= kFull;
            p->ray_at[k] = p->target;
        }
    }
    for (int32_t k = 0; k < kPuffs; ++k) {
        int32_t& v = p->puff_t[k];
        if (fading && v < 0) {
            v = kFull;
            continue;
        }
        v = fx_angle(int64_t{v} + p->puff_rate + int64_t{p->count} * p->puff_accel);
        if (v <= kFull) continue;
        if (fading) {
            v = kFull;
            ++puffs_done;
        } else {
            v -= kFull;
            p->puff_at[k] = p->target;
        }
    }
    ++p->count;
    // Exactly two of the three sets run out together; with these values the
    // sparks never finish on the update on which the rays do.
    const int32_t ended = (sparks_done == kSparks) + (rays_done == kRays) + (puffs_done == kPuffs);
    if (ended == 2) {
        p->phase = kEnded;
        h->hit = 0;
    }
}

void read_points(TriOrbPart* p) {
    for (int32_t e = 0; e < kEmitters; ++e) {
        fx_frame_owner_point(2 * e, &p->roots[e]);
        fx_frame_owner_point(2 * e + 1, &p->tips[e]);
    }
    for (int32_t e = 0; e < kEmitters; ++e) fx_frame_owner_point(kEmitterPoints[e], &p->emitters[e]);
}

void hold_camera(TriOrbPart* p, int32_t f) {
    const FxHost& host = fx_host();
    if (f < kBobFrom || f > kBobUntil) {
        host.camera_set_eye(kCameraSlot, &p->eye_saved);
        host.camera_set_interest(kCameraSlot, &p->interest_saved);
        return;
    }
    p->eye_shaken = p->eye_saved;
    p->interest_shaken = p->interest_saved;
    const float s = fx_sin16(int64_t{f} * 0x4000 + 0x4000);
    const float a = static_cast<float>(f - kBobFrom) * kBobAmplitude / -kBobFrames + kBobAmplitude;
    p->eye_shaken.y += a * s;
    p->interest_shaken.y += a * s;
    host.camera_set_eye(kCameraSlot, &p->eye_shaken);
    host.camera_set_interest(kCameraSlot, &p->interest_shaken);
}

}  // namespace

extern const uint32_t b115_work_size = 10396;

void b115_prolog() {}

void b115_epilog() {
    fx_host().set_overlay_level(0);
    fx_release_lights(1);
}

int32_t b115_main(void* work, int32_t command) {
    auto* w = static_cast<Work*>(work);
    EffectWorkHeader* h = &w->header;
    TriOrbPart* p = &w->part;
    if (command >= 0) {
        // A camera that is not there leaves the saved points as they were; it
        // then takes none of them back either.
        fx_host().camera_slot_eye(kCameraSlot, &p->eye_saved);
        fx_host().camera_slot_interest(kCameraSlot, &p->interest_saved);
        init(p);
        fx_frame_start(h);
        fx_frame_bind(kJoints, 6);
        return kFxGoOn;
    }
    fx_frame_tick_begin(h);
    read_points(p);
    const int32_t f = h->frame;
    if (f >= kAgeFrom) {
        if (p->age[1] <= kAgeMax - 1) ++p->age[0], ++p->age[1];
        if (p->age[2] <= kAgeMax - 1) ++p->age[2];
    }
    if (f >= kUpdateFrom && p->phase <= kFading) update(h, p);
    if (f >= kLandFrom) {
        if (p->phase < kLanded) {
            p->phase = f >= kFadeFrom ? kFading : kLanded;
        } else if (f >= kFadeFrom && p->phase < kFading) {
            p->phase = kFading;
        }
    }
    if (p->phase == kEnded) {
        h->end_state = kEffectEndStateEnded;
    } else {
        hold_camera(p, f);
    }
    static constexpr FxEnding kEnding = {.cap = 300, .rule = FxCap::at_least, .hit_answer = kFxHit};
    return fx_frame_tick_end(h, kEnding);
}
