/*
 * Turns counters kept in the part into points and then into additive quads, once a tick. The
 * update aims the model at the target, fills a scratch on the stack with geometry, draws from it
 * and only then advances the counters, so a picture shows the state the previous tick left.
 * Progress runs on a scale where 0x4000 is complete. A tendril that passes the target starts its
 * ring and burst on the next tick, through state words shared by the step and geometry functions.
 * The start function has to fill the part before the first update.
 */
#include "port/core/src/game/fxkit/fx_tendrils.h"

#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_body_arcs.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_math.h"
#include "port/core/src/game/fxkit/fx_surge.h"

namespace {

constexpr int32_t kFull = 0x4000;
constexpr float kPerFull = 1.0f / 16384.0f;
constexpr int32_t kBlendAdd = 1;
// The tail is sixteen lags behind the head. tendrils_step works out the end of a lap with a
// literal 16, which has to change along with this number.
constexpr int32_t kPoints = 17;  // a tendril's, head first
constexpr int32_t kSegments = kPoints - 1;
constexpr int32_t kDiscPoints = 17;
constexpr int32_t kRingPoints = kFxRingPoints;
constexpr int32_t kBurstRays = 32;
constexpr int32_t kFlareRays = 64;
constexpr float kEvenTickGrowth = 1.05f;
constexpr float kStripStep = 0.25f;
constexpr SBL_LightPointDesc kLight = {0.99f, 3.5f, 2};

// kJustPassed lasts one tick, which lets tendril_rings and tendril_bursts take the head's position
// once per pass.
enum Stage : int32_t { kFlying = 0, kJustPassed = 1, kPassed = 2 };
// Used by both rings and bursts. A finished ring waits in kDone until its tendril passes the
// target again, while a finished burst returns to kReady unless the part is fading.
enum Launch : int32_t { kReady = 0, kRunning = 1, kDone = 2 };

// Not initialised, so the geometry functions have to run before the draws that read their results.
// The tendril points begin in model space and strips_draw overwrites them with camera-space ones,
// so code that needs the model-space heads must read them before that.
struct Scratch {
    float aim_len;
    Vec tendril[kFxTendrils][kPoints];
    float tendril_depth[kFxTendrils][kPoints];
    float disc_x[kFxTendrils][2][kDiscPoints], disc_y[kFxTendrils][2][kDiscPoints];
    float ring_x[kFxTendrils][2][kRingPoints], ring_y[kFxTendrils][2][kRingPoints];
    uint8_t ring_fade[kFxTendrils];
    Vec burst[kFxTendrils][kBurstRays];
    bool burst_on[kFxTendrils];
    uint8_t burst_fade[kFxTendrils];
    float aura_x[2][kDiscPoints], aura_y[2][kDiscPoints];
    Vec flare_centre;
    Vec flare[kFlareRays];
    bool flare_on;
    uint8_t flare_fade;
    FxRingBandPoints wave;
};

bool odd(int32_t n) { return (n & 1) != 0; }
Vec add(const Vec& a, const Vec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec scaled(const Vec& v, float s) { return {v.x * s, v.y * s, v.z * s}; }
void rgb3(uint8_t out[3], uint8_t r, uint8_t g, uint8_t b) { out[0] = r, out[1] = g, out[2] = b; }

// ---- geometry ----

void tendril_points(const FxTendrilPart* p, Scratch* s) {
    // Each point follows the head's path some way behind: point j is at the head's progress less j
    // lags, clamped to the ends of the path. With a lag of 1024 and the head at 4096, points 0 to
    // 4 are at 4096, 3072, 2048, 1024 and 0, and the other twelve stay bunched at the start.
    for (int32_t i = 0; i < kFxTendrils; ++i) {
        const int32_t head = p->tendril_progress[i] > 0 ? p->tendril_progress[i] : 0;
        const int64_t h = int64_t{37429} * i;
        const int64_t c = i % 3 + 5;
        const int64_t sign = odd(i) ? 1 : -1;  // even tendrils wiggle the other way
        const Vec sway = {fx_sin16(9048 + int64_t{30819} * i), fx_cos16(22627 + int64_t{26723} * i),
                          fx_sin16(39011 + int64_t{39030} * i)};
        for (int32_t j = 0; j < kPoints; ++j) {
            const int64_t trail = int64_t{head} - int64_t{j} * p->tendril_lag;
            const int64_t at = trail < 0 ? 0 : (trail > kFull ? kFull : trail);
            // The bow is half a sine wave along the path: at 8192 the angle is a quarter turn and
            // the radius is the whole bulge, while at 0 and at 0x4000 it is back to nothing.
            const float r = p->bulge * fx_sin16(2 * at);
            const float y = static_cast<float>(at) * s->aim_len * kPerFull;
            const Vec base = {fx_sin16(h) * r, y, fx_cos16(h) * r};
            const Vec w1 = odd(i) ? Vec{6.0f * fx_sin16(c * at), 0.0f, 6.0f * fx_sin16(-5 * at)}
                                  : Vec{6.0f * fx_sin16(-c * at), 0.0f, 6.0f * fx_sin16(4 * at)};
            const Vec w2 = {3.0f * fx_sin16(sign * 504 * at), 0.0f, 3.0f * fx_sin16(-sign * 432 * at)};
            // Sway grows with progress, so the tendrils leave from one point but arrive spread
            // about the target.
            const float reach = p->sway_reach * static_cast<float>(at) * kPerFull;
            s->tendril[i][j] = add(add(add(base, w1), w2), scaled(sway, reach));
        }
    }
}

void circle(float xs[], float ys[], int32_t count, int64_t turn, int64_t step, float r) {
    for (int32_t k = 0; k < count; ++k) {
        xs[k] = fx_sin16(turn + step * k) * r;
        ys[k] = fx_cos16(turn + step * k) * r;
    }
}

void tendril_discs(FxTendrilPart* p, Scratch* s) {
    // Odd ticks turn the outline by flicker_turn and enlarge it by flicker_scale, which makes the
    // disc shimmer. The radii stored in the part leave the scale out, so the sort offset in
    // discs_draw does not flicker with it.
    const bool flicker = odd(p->tick_count);
    const int64_t a = flicker ? p->flicker_turn : 0;
    const float g = flicker ? p->flicker_scale : 1.0f;
    for (int32_t i = 0; i < kFxTendrils; ++i) {
        p->tendril_head[i] = s->tendril[i][0];
        const float w = static_cast<float>(p->disc_grow[i]);
        // With the starting values a half-grown disc, w at 8192, has an inner radius of 24 * 0.5 +
        // 4 = 16 and an outer one of 64 * 0.5 + 16 = 48.
        p->disc_inner[i] = p->disc_inner_gain * w / 16384.0f + p->disc_inner_base;
        p->disc_outer[i] = w * p->disc_outer_gain / 16384.0f + p->disc_outer_base;
        const float radii[2] = {p->disc_inner[i], p->disc_outer[i]};
        for (int32_t o = 0; o < 2; ++o)
            for (int32_t k = 0; k < kDiscPoints; ++k) {
                s->disc_x[i][o][k] = fx_sin16(a + 4096 * k) * radii[o] * g;
                s->disc_y[i][o][k] = fx_cos16(a + 4096 * k) * radii[o] * g;
            }
    }
}

uint8_t ring_fade(int32_t d, uint8_t alpha) {
    // Holds alpha for the first half of the spread, then drops in a straight line to 0 at 0x4000.
    // An alpha of 128 with d at 12288 gives 4096 * 128 / 8192 = 64. A d beyond 0x4000 would turn
    // negative and wrap in the cast, so the counters passed in must stop there.
    return static_cast<uint8_t>(d < 8192 ? alpha : (kFull - d) * alpha / 8192);
}

void tendril_rings(FxTendrilPart* p, Scratch* s) {
    // The centre is taken once, with the head clamped to the far end of its path, and then kept
    // while the tendril travels on. It is in model space, so the ring still moves when the
    // attacker or the aim does.
    for (int32_t k = 0; k < kFxTendrils; ++k)
        if (p->tendril_state[k] == kJustPassed && p->ring_state[k] == kReady) {
            p->ring_centre[k] = s->tendril[k][0];
            p->ring_state[k] = kRunning;
        }
    const int64_t a = odd(p->tick_count) ? p->ring_flicker_turn : 0;
    for (int32_t k = 0; k < kFxTendrils; ++k) {
        const int32_t d = p->ring_progress[k];
        s->ring_fade[k] = ring_fade(d, p->ring_alpha[k]);
        const float inner = static_cast<float>(d) * p->ring_reach / 16384.0f;
        const float outer = inner + p->ring_band * static_cast<float>(d) / 16384.0f;
        circle(s->ring_x[k][0], s->ring_y[k][0], kRingPoints, a, 2048, inner);
        circle(s->ring_x[k][1], s->ring_y[k][1], kRingPoints, a, 2048, outer);
    }
}

void tendril_bursts(FxTendrilPart* p, Scratch* s) {
    for (int32_t k = 0; k < kFxTendrils; ++k)
        if (p->tendril_state[k] == kJustPassed && p->burst_state[k] == kReady) {
            p->burst_centre[k] = s->tendril[k][0];
            p->burst_state[k] = kRunning;
        }
    const int64_t n = p->tick_count;
    for (int32_t k = 0; k < kFxTendrils; ++k) {
        // Each burst gets its own run of 32 indices, so no two share one; the 32 has to match
        // kBurstRays.
        const int64_t b = 7 + 32 * k;
        int32_t d = p->burst_progress[k];
        s->burst_on[k] = d >= 0;
        d = d > 0 ? d : 0;
        const float size = odd(p->tick_count) ? p->burst_size[k] : p->burst_size[k] * kEvenTickGrowth;
        const float m = static_cast<float>(d) * size / 16384.0f;
        for (int32_t j = 0; j < kBurstRays; ++j) {
            // The two angles act as latitude and longitude, so the vector has length one before m
            // scales it and a burst's rays all reach equally far. The second angle turns at a
            // quarter of the first one's rate, so the rays tumble rather than spin about one axis.
            const int64_t e = int64_t{p->burst_turn} * n + 25477 * (b + j);
            const int64_t f = int64_t{p->burst_turn / 4} * n - 27804 * (b + j);
            const float cos_e = fx_cos16(e);
            s->burst[k][j] = add(p->burst_centre[k], scaled({fx_sin16(f) * cos_e, fx_sin16(e), cos_e * fx_cos16(f)}, m));
        }
        // Alpha holds for three quarters of the spread and fades over the last 4096: at d 14336 an
        // alpha of 255 becomes 2048 * 255 / 4096 = 127.
        s->burst_fade[k] = static_cast<uint8_t>(d < 0x3000 ? p->burst_alpha : (kFull - d) * p->burst_alpha / 4096);
    }
}

void aura_outline(FxTendrilPart* p, Scratch* s) {
    p->aura_pos = p->model_pos_copy;
    const bool flicker = odd(p->tick_count);
    const float g = flicker ? p->aura_flicker_scale : 1.0f;
    const int64_t a = flicker ? p->aura_flicker_turn : 0;
    for (int32_t o = 0; o < 2; ++o) circle(s->aura_x[o], s->aura_y[o], kDiscPoints, a, 4096, p->aura_radius[o] * g);
}

void aura_flare(const EffectWorkHeader* h, const FxTendrilPart* p, Scratch* s) {
    const int32_t c = p->flare_progress;
    s->flare_on = c >= 0;
    const int32_t d = c >= 0 ? c : 0;
    // This centre is in world space, unlike those of the tendril bursts, so aura_flare_draw passes
    // the view matrix and not the root's modelview.
    s->flare_centre = h->root_position;
    const int64_t n = p->tick_count;
    const float r = odd(p->tick_count) ? p->flare_radius : p->flare_radius * kEvenTickGrowth;
    const float m = r * static_cast<float>(d) / 16384.0f;
    for (int32_t j = 0; j < kFlareRays; ++j) {
        const int64_t e = n * p->flare_turn - 1885 + int64_t{25477} * j;
        const int64_t f = n * (p->flare_turn / 4) + 18364 - int64_t{27804} * j;
        const float sin_e = fx_sin16(e);
        s->flare[j] = add(s->flare_centre, scaled({-fx_cos16(f) * sin_e, -fx_cos16(e), sin_e * fx_sin16(f)}, m));
    }
    s->flare_fade = p->flare_alpha;
}

void aura_wave(const FxTendrilPart* p, Scratch* s) {
    s->wave.centre = p->model_pos_copy;
    const int64_t a = odd(p->tick_count) ? p->wave_flicker_turn : 0;
    const int32_t f = p->wave_progress;
    // The wave runs once and its counter then rests at 0x4000, where this alpha is 0.
    s->wave.alpha = ring_fade(f, p->wave_alpha);
    const float inner = static_cast<float>(f) * p->wave_reach / 16384.0f;
    const float outer = inner + p->wave_band * static_cast<float>(f) / 16384.0f;
    circle(s->wave.first_x, s->wave.first_y, kRingPoints, a, 2048, inner);
    circle(s->wave.second_x, s->wave.second_y, kRingPoints, a, 2048, outer);
}

// ---- draws ----

void put(FxQuadColours* q, int32_t i, const Vec& p, FxRgba colour) {
    q->v[i].x = p.x, q->v[i].y = p.y, q->v[i].z = p.z;
    q->v[i].colour = colour;
}

void put_tex(FxQuadTexColours* q, int32_t i, const Vec& p, float u, float v, FxRgba colour) {
    q->v[i].x = p.x, q->v[i].y = p.y, q->v[i].z = p.z;
    q->v[i].u = u, q->v[i].v = v;
    q->v[i].colour = colour;
}

FxRgba with_alpha(FxRgba c, uint8_t a) { return {c.r, c.g, c.b, a}; }

void strips_draw(const EffectWorkHeader* h, const FxTendrilPart* p, Scratch* s) {
    FxQuadTexColours core;
    fx_quad_tex_colours_prepare(&core, kFxCameraSpace, fx_texture(p->tendril_tex), kBlendAdd);
    FxQuadColours halo;
    fx_quad_colours_prepare(&halo, kFxCameraSpace, kBlendAdd);
    const float shift = fx_div(static_cast<float>(p->tex_shift), static_cast<float>(p->tex_span));
    const FxRgba glow = p->halo_colour, edge = with_alpha(p->halo_colour, 0);
    for (int32_t i = 0; i < kFxTendrils; ++i) {
        for (int32_t j = 0; j < kPoints; ++j) {
            Vec c;
            point_view_transform(&s->tendril[i][j], h->root_modelview, &c, &s->tendril_depth[i][j]);
            s->tendril[i][j] = c;
        }
        Vec prev[12];
        for (int32_t k = 0; k < kSegments; ++k) {
            Vec out[12];
            float depth[2] = {s->tendril_depth[i][k], s->tendril_depth[i][k + 1]};
            fx_strip_segment(out, s->tendril[i][k], s->tendril[i][k + 1], depth, p->strip_width, p->strip_width,
                             p->halo_factor);
            const bool first = k == 0, last = k == kSegments - 1;
            const int32_t bucket = fx_bucket(depth[0]);
            // Four segments cover one length of the texture, as v rises by 0.25 in each. Adding i
            // starts every tendril a quarter further along than the one before it.
            const float va = static_cast<float>(k + i) * kStripStep - shift, vb = va + kStripStep;
            const FxRgba far = last ? with_alpha(p->strip_colour, 0) : p->strip_colour;
            // The near edge reuses the previous segment's far edge, so a bend leaves no gap.
            // Corners run round the quad, which is why old corner 3 meets new corner 0 and old
            // corner 2 meets new corner 1.
            put_tex(&core, 0, first ? out[0] : prev[3], 0.0f, va, p->strip_colour);
            put_tex(&core, 1, first ? out[1] : prev[2], 1.0f, va, p->strip_colour);
            put_tex(&core, 2, out[2], 1.0f, vb, far);
            put_tex(&core, 3, out[3], 0.0f, vb, far);
            fx_host().prim_add(&core, bucket);
            const FxRgba centre_far = last ? edge : glow;
            for (int32_t side = 0; side < 2; ++side) {
                const int32_t o = 4 + 4 * side;  // this side's four corners in `out`
                put(&halo, 0, first ? out[o] : prev[o + 3], edge);
                put(&halo, 1, first ? out[o + 1] : prev[o + 2], glow);
                put(&halo, 2, out[o + 2], centre_far);
                put(&halo, 3, out[o + 3], edge);
                fx_host().prim_add(&halo, bucket);
            }
            std::memcpy(prev, out, sizeof out);
        }
    }
}

// A disc from a centre colour to a rim colour, and its rim fading to nothing,
// round the camera-space point c.
void disc_draw(const Vec& c, const float (&x)[2][kDiscPoints], const float (&y)[2][kDiscPoints], FxRgba core,
               FxRgba rim, int32_t bucket) {
    FxQuadColours q;
    fx_quad_colours_prepare(&q, kFxCameraSpace, kBlendAdd);
    const auto at = [&](int32_t o, int32_t m) { return Vec{c.x + x[o][m], c.y + y[o][m], c.z}; };
    // Each quad joins the centre to three neighbouring rim points, so eight quads cover the
    // sixteen steps. This needs kDiscPoints to be odd, or the last step would be left open.
    for (int32_t m = 0; m + 2 < kDiscPoints; m += 2) {
        put(&q, 0, c, core);
        put(&q, 1, at(0, m), rim);
        put(&q, 2, at(0, m + 1), rim);
        put(&q, 3, at(0, m + 2), rim);
        fx_host().prim_add(&q, bucket);
    }
    const FxRgba none = {0, 0, 0, 0};
    for (int32_t m = 0; m + 1 < kDiscPoints; ++m) {
        put(&q, 0, at(0, m), rim);
        put(&q, 1, at(0, m + 1), rim);
        put(&q, 2, at(1, m + 1), none);
        put(&q, 3, at(1, m), none);
        fx_host().prim_add(&q, bucket);
    }
}

void discs_draw(const EffectWorkHeader* h, const FxTendrilPart* p, const Scratch& s) {
    for (int32_t i = 0; i < kFxTendrils; ++i) {
        // A disc shows at its base radii while the head is in flight, because disc_grow stays 0
        // until the target is passed. It goes once fully grown, which also hides the discs of
        // tendrils parked by the fade.
        if (p->tendril_progress[i] <= 0 || p->disc_grow[i] > kFull - 1) continue;
        Vec c;
        float d = 0.0f;
        point_view_transform(&p->tendril_head[i], h->root_modelview, &c, &d);
        const int32_t bucket = fx_angle(int64_t{fx_bucket(d)} - fx_trunc(p->disc_outer[i]));
        disc_draw(c, s.disc_x[i], s.disc_y[i], p->disc_core_colour, p->disc_rim_colour, bucket);
    }
}

void rings_draw(const EffectWorkHeader* h, const FxTendrilPart* p, const Scratch& s) {
    FxQuadColours q;
    fx_quad_colours_prepare(&q, kFxCameraSpace, kBlendAdd);
    for (int32_t k = 0; k < kFxTendrils; ++k) {
        // Waiting and finished rings both hold progress 0, so this test covers them without
        // reading the state.
        if (p->ring_progress[k] < 1 || p->ring_progress[k] > kFull - 1) continue;
        Vec c;
        float d = 0.0f;
        point_view_transform(&p->ring_centre[k], h->root_modelview, &c, &d);
        const FxRgba inner = {p->ring_inner_rgb[k][0], p->ring_inner_rgb[k][1], p->ring_inner_rgb[k][2], 0};
        const FxRgba outer = {p->ring_outer_rgb[k][0], p->ring_outer_rgb[k][1], p->ring_outer_rgb[k][2],
                              s.ring_fade[k]};
        const auto at = [&](int32_t o, int32_t m) { return Vec{c.x + s.ring_x[k][o][m], c.y + s.ring_y[k][o][m], c.z}; };
        const int32_t bucket = fx_angle(int64_t{fx_bucket(d)} - 1);
        for (int32_t m = 0; m + 1 < kRingPoints; ++m) {
            put(&q, 0, at(0, m), inner);
            put(&q, 1, at(0, m + 1), inner);
            put(&q, 2, at(1, m + 1), outer);
            put(&q, 3, at(1, m), outer);
            fx_host().prim_add(&q, bucket);
        }
    }
}

// Rays from the camera-space centre c to the world tips through `mtx`, each
// sorted by the nearest depth met so far.
void rays_draw(FxQuadTexColours* q, const Vec& centre, const Vec* tips, int32_t count, const Mtx mtx,
               FxRgba core, FxRgba tip, float width_in, float width_out) {
    Vec c;
    float depth[2] = {0.0f, 0.0f};
    point_view_transform(&centre, mtx, &c, &depth[0]);
    for (int32_t j = 0; j < count; ++j) {
        Vec t, corners[4];
        point_view_transform(&tips[j], mtx, &t, &depth[1]);
        fx_beam_quad(corners, c, t, depth, width_in, width_out);
        const FxRgba colours[4] = {core, core, tip, tip};
        for (int32_t n = 0; n < 4; ++n) {
            q->v[n].x = corners[n].x, q->v[n].y = corners[n].y, q->v[n].z = corners[n].z;
            q->v[n].colour = colours[n];
        }
        fx_host().prim_add(q, fx_bucket(depth[0]));
    }
}

void bursts_draw(const EffectWorkHeader* h, const FxTendrilPart* p, const Scratch& s) {
    FxQuadTexColours q;
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(p->ray_tex), kBlendAdd);
    for (int32_t k = 0; k < kFxTendrils; ++k) {
        if (!s.burst_on[k]) continue;
        const FxRgba core = {p->burst_core_rgb[k][0], p->burst_core_rgb[k][1], p->burst_core_rgb[k][2], s.burst_fade[k]};
        const FxRgba tip = {p->burst_tip_rgb[k][0], p->burst_tip_rgb[k][1], p->burst_tip_rgb[k][2], 0};
        rays_draw(&q, p->burst_centre[k], s.burst[k], kBurstRays, h->root_modelview, core, tip,
                  p->burst_width_in[k], p->burst_width_out[k]);
    }
}

void aura_disc_draw(const EffectWorkHeader* h, const FxTendrilPart* p, const Scratch& s) {
    Vec c;
    float d = 0.0f;
    point_view_transform(&p->aura_pos, h->view, &c, &d);
    const int32_t bucket = fx_angle(int64_t{fx_bucket(d)} - fx_trunc(p->aura_radius[1]));
    disc_draw(c, s.aura_x, s.aura_y, p->aura_core_colour, p->aura_rim_colour, bucket);
}

void aura_flare_draw(const EffectWorkHeader* h, const FxTendrilPart* p, const Scratch& s) {
    if (!s.flare_on) return;
    FxQuadTexColours q;
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(p->ray_tex), kBlendAdd);
    const FxRgba core = {p->flare_core_rgb[0], p->flare_core_rgb[1], p->flare_core_rgb[2], s.flare_fade};
    const FxRgba tip = {p->flare_tip_rgb[0], p->flare_tip_rgb[1], p->flare_tip_rgb[2], 0};
    rays_draw(&q, s.flare_centre, s.flare, kFlareRays, h->view, core, tip, p->flare_width_in,
              p->flare_width_out);
}

// ---- the counters ----

void light(const EffectWorkHeader* h, FxTendrilPart* p, int32_t t) {
    if (t > kEffectPhaseFadeLast) return;
    // From the tendrils' flight on the light stays on the aura rather than following the attacker.
    p->light_pos = t < kFxTendrilFly ? h->actor_point : p->aura_pos;
    int32_t& v = p->light_level;
    // Capping the level before adding gives each stage its own ceiling: the swell climbs by 0x400
    // a tick to 0x1000, and phases 1 to 3 take that to 0x1800 in one tick and leave it there.
    // Flight sets 0x2000, and the phases from the strike up to the fade set the full 0x4000.
    if (t == kFxTendrilSwell) {
        if (v <= 0xFFF) v = (v < 0xC00 ? v : 0xC00) + 0x400;
    } else if (t >= 1 && t <= 3) {
        if (v <= 0x17FF) v = (v < 0x1000 ? v : 0x1000) + 0x800;
    } else if (t == kFxTendrilFly) {
        v = 0x2000;
    } else if (t < kEffectPhaseFadeLast) {
        v = kFull;
    } else {
        // Only the fade phase itself gets here. The level loses 0x200 a tick and stops at 0, so a
        // full light is out after 32 ticks.
        v = v < 0x200 ? 0 : v - 0x200;
    }
    fx_light_point(p->light_slot, static_cast<uint16_t>(p->light_flags), p->light_rgb, v, p->light_pos, kLight);
}

// The tendrils' flight; the number that have stopped for good.
int32_t tendrils_step(FxTendrilPart* p, int32_t* t) {
    // A lap ends when the tail, sixteen lags behind, has reached the target too. The starting
    // values give 16 * 1024 + 16384 = 32768, which is 32 ticks at a step of 1024.
    const int32_t end = 16 * p->tendril_lag + kFull;
    int32_t stopped = 0;
    for (int32_t i = 0; i < kFxTendrils; ++i) {
        int32_t at = p->tendril_progress[i];
        // Once fading, a tendril that is still waiting jumps to the end instead of flying out.
        // That value is past 0x4000, so it still goes through kJustPassed below and starts the
        // ring that has to finish before the part can end.
        at = (*t >= kEffectPhaseFadeLast && at < 0) ? end : at + p->tendril_step;
        p->tendril_progress[i] = at;
        if (at > kFull) {
            // The ring is made ready here and not when it finishes, which ties it to one start per
            // pass.
            if (p->tendril_state[i] == kFlying) {
                p->tendril_state[i] = kJustPassed;
                p->ring_state[i] = kReady;
                p->ring_progress[i] = 0;
            } else {
                p->tendril_state[i] = kPassed;
            }
            // The first head to arrive begins the strike. Writing the caller's t as well as the
            // phase lets the update raise hit in this same tick.
            if (*t == kFxTendrilFly) p->phase = *t = kFxTendrilStrike;
            p->disc_grow[i] = p->disc_grow[i] + p->disc_grow_step < kFull ? p->disc_grow[i] + p->disc_grow_step : kFull;
        }
        if (at >= end) {
            if (*t < kEffectPhaseFadeLast) {
                // Carrying the overshoot into the next lap keeps the spacing between tendrils.
                p->tendril_progress[i] = at - end;
                p->tendril_state[i] = kFlying;
                p->disc_grow[i] = 0;
            } else {
                p->tendril_progress[i] = end;
                // A parked tendril comes back here on each later tick, so the result is the total
                // stopped and not the number newly stopped.
                ++stopped;
                p->disc_grow[i] = kFull;
            }
        }
    }
    return stopped;
}

// The rings' and bursts' spread; while fading the number of rings done, and the aura and flare fade.
int32_t rings_bursts_step(FxTendrilPart* p, int32_t t) {
    const bool fading = t >= kEffectPhaseFadeLast;
    for (int32_t k = 0; k < kFxTendrils; ++k) {
        if (p->ring_state[k] != kRunning) continue;
        p->ring_progress[k] += p->ring_step;
        if (p->ring_progress[k] >= kFull) p->ring_progress[k] = 0, p->ring_state[k] = kDone;
    }
    for (int32_t k = 0; k < kFxTendrils; ++k) {
        if (p->burst_state[k] != kRunning) continue;
        p->burst_progress[k] += p->burst_step;
        // Landing exactly on 0x4000 does not end a burst, so at 1024 a tick it takes seventeen
        // steps; a ring ends as soon as it reaches that value.
        if (p->burst_progress[k] > kFull) p->burst_progress[k] = 0, p->burst_state[k] = fading ? kDone : kReady;
    }
    if (!fading) return 0;
    int32_t done = 0;
    for (int32_t k = 0; k < kFxTendrils; ++k) done += p->ring_state[k] == kDone ? 1 : 0;
    const int32_t spent = p->fade_timer;
    // The first half of the fade timer shrinks the aura and the flare's rays, the second lowers
    // their alphas. At 4096 left is 12288, so the outer aura radius of 24 becomes 18; at 24576
    // after is 8192, so a flare alpha of 255 becomes 127.
    const int32_t left = kFull - (spent < kFull ? spent : kFull);
    for (int32_t o = 0; o < 2; ++o) p->aura_radius[o] = p->aura_radius_full[o] * static_cast<float>(left) / 16384.0f;
    p->flare_width_in = p->flare_width_in_full * static_cast<float>(left) / 16384.0f;
    p->flare_width_out = p->flare_width_out_full * static_cast<float>(left) / 16384.0f;
    if (spent >= kFull) {
        const int32_t after = kFxTendrilFadeFull - spent > 0 ? kFxTendrilFadeFull - spent : 0;
        p->flare_alpha = static_cast<uint8_t>(p->flare_alpha_full * after / kFull);
        p->aura_core_colour.a = static_cast<uint8_t>(p->aura_core_alpha_full * after / kFull);
        p->aura_rim_colour.a = static_cast<uint8_t>(p->aura_rim_alpha_full * after / kFull);
    }
    return done;
}

}  // namespace

void fx_tendril_part_start(EffectWorkHeader* h, FxTendrilPart* p) {
    // The states, progress counters and light level that are not set below rely on this zero:
    // tendrils flying, rings and bursts ready, light out.
    std::memset(p, 0, sizeof *p);
    const int32_t textures[3] = {49, 37, 36};
    uint32_t handles[3];
    fx_textures_take(handles, textures, 3);
    p->tex = handles[0], p->ray_tex = handles[1], p->tendril_tex = handles[2];
    p->phase = kFxTendrilSwell;
    // Staggers the starts by a twelfth of the 32768 lap, so the tendrils follow one another and
    // fill it evenly. Tendril 1 begins at -2730 and tendril 11 at -30037.
    for (int32_t i = 0; i < kFxTendrils; ++i) p->tendril_progress[i] = -(i * kFull / 6);
    p->tendril_step = 1024, p->tendril_lag = 1024;
    p->strip_width = 2.0f, p->halo_factor = 2.0f, p->sway_reach = 24.0f, p->bulge = 32.0f;
    p->strip_colour = {0x40, 0x60, 0x80, 0x80};
    p->halo_colour = {0x00, 0x10, 0x80, 0x80};
    p->tex_span = 128, p->tex_shift = 0;
    p->disc_inner_base = 4.0f, p->disc_outer_base = 16.0f, p->disc_inner_gain = 24.0f, p->disc_outer_gain = 64.0f;
    p->disc_core_colour = {0xD0, 0xD0, 0xFF, 0xFF};
    p->disc_rim_colour = {0x00, 0x20, 0xFF, 0x80};
    p->flicker_turn = 2048, p->flicker_scale = 1.1f;
    p->disc_grow_step = 1024;
    p->ring_reach = 80.0f, p->ring_band = 8.0f;
    for (int32_t k = 0; k < kFxTendrils; ++k) {
        rgb3(p->ring_outer_rgb[k], 0x20, 0x40, 0x80);
        rgb3(p->ring_inner_rgb[k], 0x00, 0x00, 0x80);
        p->ring_alpha[k] = 0x80;
        p->burst_size[k] = k == 0 ? 40.0f : 100.0f;
        p->burst_width_in[k] = k == 0 ? 1.0f : 2.5f;
        p->burst_width_out[k] = k == 0 ? 3.0f : 7.5f;
        rgb3(p->burst_core_rgb[k], 0x70, 0x70, 0x80);
        rgb3(p->burst_tip_rgb[k], 0x00, 0x40, 0xFF);
    }
    p->ring_flicker_turn = 1024;
    p->ring_step = 512;
    p->burst_step = 1024;
    p->burst_turn = 768;
    p->burst_alpha = 0xFF;
    p->aura_radius_full[0] = 10.0f, p->aura_radius_full[1] = 24.0f;
    p->aura_core_colour = {0xD0, 0xD0, 0xFF, 0xFF};
    p->aura_core_alpha_full = 0xFF;
    p->aura_rim_colour = {0x00, 0x20, 0xFF, 0x80};
    p->aura_rim_alpha_full = 0x80;
    p->aura_flicker_turn = 2048, p->aura_flicker_scale = 1.05f;
    p->aura_grow_step = 512;
    p->flare_step = 4096;
    p->flare_turn = 512;
    p->flare_width_in_full = p->flare_width_in = 1.0f;
    p->flare_width_out_full = p->flare_width_out = 3.0f;
    p->flare_radius = 40.0f;
    rgb3(p->flare_core_rgb, 0x70, 0x70, 0x80);
    rgb3(p->flare_tip_rgb, 0x00, 0x40, 0xFF);
    p->flare_alpha = p->flare_alpha_full = 0xFF;
    p->wave_reach = 80.0f, p->wave_band = 8.0f;
    rgb3(p->wave_outer_rgb, 0x20, 0x40, 0x80);
    rgb3(p->wave_inner_rgb, 0x00, 0x00, 0x80);
    p->wave_alpha = 0x80;
    p->wave_flicker_turn = 1024;
    p->wave_step = 512;
    p->light_slot = kFxLightSlot, p->light_flags = 4;
    rgb3(p->light_rgb, 0x00, 0x40, 0xFF);
    h->root_scale = {1.0f, 1.0f, 1.0f};
}

void fx_tendril_part_update(EffectWorkHeader* h, FxTendrilPart* p) {
    // This copy keeps the phase from the start of the tick until tendrils_step raises it. The
    // update itself makes just two changes of phase, from flight to strike and to the end; the
    // others have to come from its owner.
    int32_t t = p->phase;
    h->root_position = h->actor_point;
    p->model_pos_copy = h->root_position;
    int32_t pitch = 0, heading = 0;
    fx_beam_aim(&h->actor_point, &h->target_point0, &pitch, &heading);
    h->root_rotation[0] = pitch, h->root_rotation[1] = heading, h->root_rotation[2] = 0;
    fx_transform(h);
    Scratch s;
    Vec aim;
    vec_sub(&h->target_point0, &h->root_position, &aim);
    // Tendrils are built along model y, so this distance is where their path ends at full
    // progress.
    s.aim_len = vec_mag(&aim);
    tendril_points(p, &s);
    tendril_discs(p, &s);
    tendril_rings(p, &s);
    tendril_bursts(p, &s);
    aura_outline(p, &s);
    aura_flare(h, p, &s);
    aura_wave(p, &s);
    strips_draw(h, p, &s);
    discs_draw(h, p, s);
    rings_draw(h, p, s);
    bursts_draw(h, p, s);
    aura_disc_draw(h, p, s);
    aura_flare_draw(h, p, s);
    fx_ring_band_draw(h, p->wave_progress, p->wave_inner_rgb, p->wave_outer_rgb, s.wave);
    light(h, p, t);

    int32_t stopped = 0, rings_done = 0;
    if (t == kFxTendrilSwell) {
        // The radius is set before the counter rises, so the first tick gives 0 and, at 512 a
        // tick, full size comes on the 33rd. Leaving the swell sooner keeps the aura at the size
        // it had reached until the fade.
        for (int32_t o = 0; o < 2; ++o)
            p->aura_radius[o] = p->aura_radius_full[o] * static_cast<float>(p->aura_grow) * kPerFull;
        p->aura_grow = p->aura_grow + p->aura_grow_step < kFull ? p->aura_grow + p->aura_grow_step : kFull;
    } else {
        p->flare_progress = p->flare_progress + p->flare_step > kFull ? kFull : p->flare_progress + p->flare_step;
        if (t >= kFxTendrilWave)
            p->wave_progress = p->wave_progress + p->wave_step < kFull ? p->wave_progress + p->wave_step : kFull;
        if (t >= kFxTendrilFly) {
            stopped = tendrils_step(p, &t);
            rings_done = rings_bursts_step(p, t);
            if (t >= kFxTendrilStrike && t <= kEffectPhaseFadeLast) h->hit = 1;
        }
    }
    // All of these tests are needed: a finished ring may belong to an earlier lap while its
    // tendril is still flying, and the timer may fill before the last ring is done.
    if (t >= kEffectPhaseFadeLast && stopped == kFxTendrils && rings_done == kFxTendrils &&
        p->fade_timer >= kFxTendrilFadeFull) {
        p->fade_timer = kFxTendrilFadeFull;
        p->phase = kEffectPhaseEnded;
        // Clears the hit raised above in the same tick, so the part does not end with it set.
        h->hit = 0;
    }
    ++p->tick_count;
}
