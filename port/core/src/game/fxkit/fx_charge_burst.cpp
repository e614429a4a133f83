/*
 * Runs a charge at the attacker that travels to the target and bursts there. Create fills the part
 * with its starting values; each update then aims two frames, builds all geometry into a stack
 * Scratch, draws it, and only afterwards advances the ramps and progress counters. The phase
 * decides which counters move, and the comparisons rely on the phase values rising in order.
 * Streaks count progress up to 0x4000, or 0x8000 for the rain, and start below zero to stagger
 * their entry.
 */
#include "port/core/src/game/fxkit/fx_charge_burst.h"

#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_math.h"

namespace {

constexpr int32_t kFull = 0x4000;
constexpr float kFullF = 16384.0f;
// Two lives of kFull: the first half of a rain run climbs from the attacker, the second comes down
// on the target.
constexpr int32_t kRainRun = 0x8000;
constexpr int32_t kBlendAdd = 1;
constexpr int32_t kRainPoints = 11;
constexpr float kRiseHeight = 100.0f, kFallHeight = 150.0f;
constexpr float kRainSwell = 1.8f, kRainReach = 1.2f;
constexpr SBL_LightPointDesc kLight = {0.99f, 3.5f, 2};

int32_t clamp_life(int32_t v) { return v < 0 ? 0 : (v > kFull ? kFull : v); }
int32_t up(int32_t v, int32_t step) { return v + step > kFull ? kFull : v + step; }
int32_t down(int32_t v, int32_t step) { return v - step < 0 ? 0 : v - step; }
bool odd(int32_t v) { return (v & 1) != 0; }
void queue(const void* prim, int32_t bucket) { fx_host().prim_add(prim, bucket); }

// The geometry of one update. Rain points are local to one of the two rain frames; gather points
// are in world space.
struct Scratch {
    Vec target;
    FxStrandBundleGeom<kFxChargeBurstStrands> burst;
    FxStrandBundleGeom<kFxGatherStreaks> gather;
    FxDiscRows halos[2];
    FxDiscRows pops[kFxClusterDiscs];
    uint8_t pop_core_alpha[kFxClusterDiscs], pop_edge_alpha[kFxClusterDiscs];
    Vec rain[kFxRainStreaks][kRainPoints];
    uint8_t rain_alpha[kFxRainStreaks];
    int32_t rain_half[kFxRainStreaks];
    FxBurstGeom sphere;
    FxShockRingGeom shock;
};

// A frame at `base` whose y axis runs to `tip`; its camera-space matrix.
void frame_to(EffectWorkHeader* h, FxChargeBurstPart* p, int k, const Vec& base, const Vec& tip) {
    p->rain_base[k] = base;
    p->rain_tip[k] = tip;
    vec_sub(&tip, &base, &p->rain_dir[k]);
    p->rain_len[k] = vec_mag(&p->rain_dir[k]);
    // The header's root is borrowed to get a matrix out of fx_transform. The second call
    // overwrites the first, so each matrix is copied to the part at once, and the header is left
    // holding frame 1.
    h->root_position = base;
    fx_beam_aim(&base, &tip, &h->root_rotation[0], &h->root_rotation[1]);
    h->root_rotation[2] = 0;
    fx_transform(h);
    MtxCopy34(h->root_modelview, p->rain_mtx[k]);
}

void gather_place(const FxChargeBurstPart& p, Scratch* s) {
    const auto& g = p.gather;
    for (int32_t i = 0; i < kFxGatherStreaks; ++i) {
        for (int32_t j = 0; j < kFxStrandPoints; ++j) {
            // Each point trails the one before by the spacing. At progress 4096 and spacing 848,
            // point 1 is at 3248, while point 5 would be at -144 and clamps to 0.
            const int32_t l = clamp_life(g.progress[i] - j * g.spacing);
            const FxSpread a = fx_spread_angles(g.laps[i], i, l, kFxSwarmSeeds);
            // The radius shrinks from full at life 0 to nothing at kFull, which draws the streak
            // into the centre.
            const float r = g.radius * static_cast<float>(kFull - l) / kFullF;
            const Vec& c = p.gather_center;
            s->gather.points[i][j] = {c.x + r * fx_sin16(a.polar) * fx_sin16(a.azimuth), c.y + r * fx_cos16(a.polar),
                                      c.z + r * fx_sin16(a.polar) * fx_cos16(a.azimuth)};
        }
        const int32_t life = g.progress[i];
        const int32_t l = clamp_life(life);
        uint8_t alpha = g.alpha_max;
        // Alpha rises over the first eighth of the life and falls over the last quarter. With
        // alpha_max 96, both life 1024 and life 14336 give 48.
        if (life <= 0x7FF) {
            alpha = static_cast<uint8_t>((l * g.alpha_max) >> 11);
        } else if (life >= 0x3000) {
            alpha = static_cast<uint8_t>(((kFull - l) * g.alpha_max) >> 12);
        }
        s->gather.alpha[i] = alpha;
    }
}

void rain_place(const FxChargeBurstPart& p, Scratch* s) {
    const auto& r = p.rain;
    for (int32_t i = 0; i < kFxRainStreaks; ++i) {
        // Progress 20000 is in the second half, at life 3616 of the fall.
        const int32_t half = r.progress[i] >= kFull ? 1 : 0;
        const int32_t l0 = r.progress[i] - kFull * half;
        const FxSeeds seeds = fx_seeds(r.laps[i], i, kFxRibbonSeeds);
        // Odd streaks wind the other way.
        const int64_t sign = odd(i) ? -1 : 1;
        for (int32_t j = 0; j < kRainPoints; ++j) {
            const int64_t l = clamp_life(l0 - j * r.spacing);
            const int64_t w0 = sign * fx_trunc(768.0f * fx_sin16(23 * l + seeds.c));
            const int64_t w1 = sign * fx_trunc(2816.0f * fx_sin16(8 * l + seeds.c));
            const int64_t w2 = sign * fx_trunc(768.0f * fx_cos16(23 * l + seeds.b));
            const int64_t theta = seeds.d + w0 + w1;
            // On the climb the radius swells and narrows again: at full life the angle is 1.8 *
            // 16384, or 162 degrees, which leaves about 0.31 of it. At life 0 it is zero, so the
            // points of a streak yet to start all fall on the base and need no skip when drawn.
            const float rho = half == 0 ? r.radius * fx_sin16(fx_trunc(kRainSwell * static_cast<float>(l))) : r.radius;
            s->rain[i][j] = {fx_sin16(seeds.b + w0 + w1) * fx_sin16(theta) * rho,
                             p.rain_len[half] * kRainReach * static_cast<float>(l) / kFullF,
                             fx_cos16(seeds.b + w1 + w2) * fx_sin16(theta) * rho};
        }
        // Fades over the last quarter of each half; a streak held at kRainRun has alpha 0.
        s->rain_alpha[i] = l0 < 0x3000 ? r.alpha_max : static_cast<uint8_t>((kFull - l0) * r.alpha_max / 4096);
        s->rain_half[i] = half;
    }
}

// Quads along each streak's trail, each at the nearer end of its segment; a
// texture gone since the start leaves them queued without one.
struct Streaks {
    GfxQuadTex q;

    // One prepared quad serves a whole bundle. Call colour before a streak's segments, since
    // segment fills only the corners.
    explicit Streaks(uint32_t handle) { fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(handle), kBlendAdd); }
    void segment(const Mtx m, const Vec& p0, const Vec& p1, int32_t k, float w0, float w1) {
        float depth[2];
        Vec a, b;
        point_view_transform(&p0, m, &a, &depth[0]);
        point_view_transform(&p1, m, &b, &depth[1]);
        Vec corners[4];
        fx_beam_quad(corners, a, b, depth, w0, w1);
        // A segment covers a quarter of the texture's v, so the ten segments of a rain streak run
        // from 0 to 2.5.
        const float v0 = static_cast<float>(k) / 4, v1 = static_cast<float>(k + 1) / 4;
        const float us[4] = {0, 1, 1, 0}, vs[4] = {v0, v0, v1, v1};
        for (int n = 0; n < 4; ++n) q.corners[n] = {us[n], vs[n], corners[n].x, corners[n].y, corners[n].z};
        queue(&q, fx_bucket(depth[0]));
    }
    void colour(const uint8_t rgb[3], uint8_t alpha) {
        const FxRgba c = {rgb[0], rgb[1], rgb[2], alpha};
        std::memcpy(&q.colour, &c, sizeof c);
    }
};

void gather_draw(const EffectWorkHeader* h, const FxChargeBurstPart& p, const Scratch& s) {
    Streaks st(p.streak_tex);
    for (int32_t i = 0; i < kFxGatherStreaks; ++i) {
        // Leaves out streaks that have not started and those that run has stopped at kFull.
        if (p.gather.progress[i] < 0 || p.gather.progress[i] > kFull - 1) continue;
        st.colour(p.gather.rgb, s.gather.alpha[i]);
        for (int32_t k = 0; k + 1 < kFxStrandPoints; ++k)
            st.segment(h->view, s.gather.points[i][k], s.gather.points[i][k + 1], k, p.gather.width, p.gather.width);
    }
}

void rain_draw(const FxChargeBurstPart& p, const Scratch& s) {
    // The points are local, so each streak uses the matrix of the half it is in; the width drops
    // to 0 at both ends to give it points.
    Streaks st(p.streak_tex);
    const float w = p.rain.width;
    for (int32_t i = 0; i < kFxRainStreaks; ++i) {
        st.colour(p.rain.rgb, s.rain_alpha[i]);
        for (int32_t k = 0; k + 1 < kRainPoints; ++k)
            st.segment(p.rain_mtx[s.rain_half[i]], s.rain[i][k], s.rain[i][k + 1], k, k == 0 ? 0.0f : w,
                       k == kRainPoints - 2 ? 0.0f : w);
    }
}

// Sends the light on every update, even at level 0. It waits at the attacker, crosses while the
// phase is raining, and then stays at the target.
void light(FxChargeBurstPart* p, const Vec& attacker, const Vec& target, int32_t n) {
    p->light_pos = attacker;
    int32_t& level = p->light_level;
    if (n <= kFxBurstCharging) {
        level = level + 256 < 256 ? level + 256 : 256;
    } else if (n == kFxBurstGlowing) {
        level = level + 2048 < 8192 ? level + 2048 : 8192;
    } else if (n == kFxBurstRaining) {
        // Uses the rain's own speed and a run of the same 0x8000, so the light crosses at the pace
        // of a rain streak. Travel 16384 puts it halfway.
        p->light_travel = fx_angle(int64_t{p->light_travel} + p->rain.speed);
        const int32_t t = p->light_travel < 0 ? 0 : (p->light_travel > kRainRun ? kRainRun : p->light_travel);
        const float share = static_cast<float>(t) / 32768.0f;
        p->light_pos = {attacker.x + (target.x - attacker.x) * share, attacker.y + (target.y - attacker.y) * share,
                        attacker.z + (target.z - attacker.z) * share};
        level = kFull;
    } else {
        p->light_pos = target;
        if (n <= kEffectPhaseFadeMiddle) {
            level = kFull;
        } else if (level > 0) {
            // At a fade_step of 1024 a full level takes 16 updates to go out.
            level = down(level, p->fade_step);
        }
    }
    fx_light_point(p->light_slot, static_cast<uint16_t>(p->light_flags), p->light_color, level, p->light_pos, kLight);
}

// Lives that start a new run at `limit`, or (held) stop there.
template <int32_t N>
void run(FxStrandBundlePart<N>* s, int32_t limit, bool hold) {
    // Subtracting the limit instead of zeroing keeps the stagger between streaks: 16000 plus a
    // speed of 1152 passes 16384 and restarts at 768. The higher lap count gives the new run other
    // angles.
    for (int32_t i = 0; i < N; ++i) {
        s->progress[i] += s->speed;
        if (s->progress[i] < limit) continue;
        // Holding lets each streak finish its current run before it stops, so a bundle thins out
        // streak by streak.
        if (hold) {
            s->progress[i] = limit;
        } else {
            s->progress[i] -= limit;
            ++s->laps[i];
        }
    }
}

// Advances the state for the next update. The attacker's gather, halo and rain wind down from the
// middle fade, the target's burst, halo and discs only from the last one.
void levels(EffectWorkHeader* h, FxChargeBurstPart* p, int32_t n) {
    if (n < 1) return;
    const bool winding = n >= kEffectPhaseFadeMiddle;  // the attacker side winds down
    const bool fading = n >= kEffectPhaseFadeLast;
    run(&p->gather, kFull, winding);
    if (n >= kFxBurstCharging)
        p->halo.ramp[0] = winding ? down(p->halo.ramp[0], p->fade_step) : up(p->halo.ramp[0], p->halo.ramp_speed);
    if (n >= kFxBurstRaining) run(&p->rain, kRainRun, winding);
    if (n >= kFxBurstHitting) {
        // Raised again on every update of these phases, so clearing it elsewhere does not last
        // until the last fade begins.
        if (!fading) h->hit = 1;
        run(&p->burst, kFull, fading);
        p->halo.ramp[1] = fading ? down(p->halo.ramp[1], p->fade_step) : up(p->halo.ramp[1], p->halo.ramp_speed);
        for (int32_t k = 0; k < kFxClusterDiscs; ++k) {
            p->pop.progress[k] += p->pop.speed;
            if (p->pop.progress[k] < kFull) continue;
            if (fading) {
                p->pop.progress[k] = kFull;
            } else {
                p->pop.progress[k] -= kFull;
                ++p->pop.laps[k];
            }
        }
    }
    if (n >= kFxBurstGlowing) {
        if (winding) {
            p->sphere.ramp = kFull;
            // The sphere closes at a quarter of its opening speed: 4 updates to open at 4096 a
            // step, 16 to fade.
            p->sphere.fade = up(p->sphere.fade, p->sphere.ramp_speed / 4);
        } else {
            p->sphere.ramp = up(p->sphere.ramp, p->sphere.ramp_speed);
        }
        p->shock.ramp = up(p->shock.ramp, p->shock.ramp_speed);
    }
}

}  // namespace

void fx_charge_burst_update(EffectWorkHeader* h, FxChargeBurstPart* p) {
    // Read once, so the light and the levels of this update see the same phase even when it ends
    // below.
    const int32_t n = p->phase;
    const Vec attacker = h->actor_point;
    Scratch s;
    s.target = h->target_point0;
    // Both frames come first: the builders below read rain_base and rain_len, and rain_draw reads
    // the matrices. Frame 1 points down, from 150 above the target to the target itself.
    frame_to(h, p, 0, attacker, {attacker.x, attacker.y + kRiseHeight, attacker.z});
    frame_to(h, p, 1, {s.target.x, s.target.y + kFallHeight, s.target.z}, s.target);

    fx_swarm_build(p->burst, s.target, &s.burst);
    gather_place(*p, &s);
    fx_twin_rings_build(p->tick, &p->halo, p->rain_base[0], s.target, s.halos);
    fx_discs_build(p->tick, &p->pop, s.target, s.pops, s.pop_core_alpha, s.pop_edge_alpha);
    rain_place(*p, &s);
    fx_burst_build(p->tick, p->sphere, p->rain_base[0], &s.sphere);
    fx_shock_ring_build(p->tick, p->shock, p->rain_base[0], &s.shock);

    fx_strands_draw(h, p->burst, p->streak_tex, s.burst);
    gather_draw(h, *p, s);
    rain_draw(*p, s);
    fx_shock_ring_draw(h, p->shock, s.shock);
    fx_twin_rings_draw(h, p->halo, s.halos, FxHaloBias::exact);
    fx_discs_draw(h, p->pop, s.pops, s.pop_core_alpha, s.pop_edge_alpha);
    fx_burst_draw(h, p->sphere, p->sphere_tex, s.sphere);

    light(p, attacker, s.target, n);
    // Runs after the drawing, so what is drawn is the state before this step.
    levels(h, p, n);
    if (n >= kEffectPhaseFadeLast) {
        // With fade_step 1024 the sixteenth of these updates reaches kFull, ends the part and
        // drops the hit. The halos, losing the same step, are down to 0 by then.
        p->end_fade += p->fade_step;
        if (p->end_fade >= kFull) {
            p->end_fade = kFull;
            p->phase = kEffectPhaseEnded;
            h->hit = 0;
        }
    }
    ++p->tick;
}

namespace {

template <int32_t N>
void strands_start(FxStrandBundlePart<N>* s, int32_t step, int32_t gap, float radius, float width, uint8_t alpha) {
    // Spreads the starts evenly over one run: with N = 8, streak 1 begins at -2048 and streak 4 at
    // -8192.
    for (int32_t i = 0; i < N; ++i) s->progress[i] = -(0x4000 * i / N), s->laps[i] = 0;
    s->speed = step, s->spacing = gap, s->radius = radius, s->width = width;
    s->rgb[0] = s->rgb[1] = s->rgb[2] = 128;
    s->alpha_max = alpha;
}

}  // namespace

int32_t fx_charge_burst_create(EffectWorkHeader* h, FxChargeBurstPart* p, const FxChargeBurstLook& look) {
    const int32_t textures[4] = {1, 37, 36, 23};
    uint32_t handles[4];
    const int all = fx_textures_take(handles, textures, 4);
    p->extra_tex = handles[0], p->sphere_tex = handles[1], p->streak_tex = handles[2], p->extra_tex2 = handles[3];
    h->root_scale = {1.0f, 1.0f, 1.0f};
    p->tick = 0, p->phase = 0, p->end_fade = 0, p->fade_step = 1024;
    strands_start(&p->burst, 1152, 768, 60.0f, 0.6f, 96);
    strands_start(&p->gather, 1152, 848, look.gather_radius, 0.3f, 96);
    const FxRgba core = {223, 239, 255, 128}, rim = {0, 32, 255, 128};
    p->halo.size[0] = look.halo_size[0], p->halo.size[1] = look.halo_size[1];
    p->halo.halo_factor = look.halo_factor, p->halo.flicker_angle = 2048, p->halo.flicker_scale = 1.05f;
    p->halo.ramp[0] = p->halo.ramp[1] = 0, p->halo.ramp_speed = look.halo_ramp_speed;
    p->halo.core_rgba = core, p->halo.edge_rgba = rim;
    for (int32_t k = 0; k < kFxClusterDiscs; ++k) {
        // Disc k enters 1024 * k behind disc 0. At speed 1536 a run from 0 takes 11 updates.
        p->pop.size[k] = look.pop_size, p->pop.progress[k] = -1024 * k, p->pop.laps[k] = 0;
    }
    p->pop.halo_factor = 2.0f, p->pop.flicker_angle = 2048, p->pop.flicker_scale = 1.05f;
    p->pop.speed = 1536;
    p->pop.core_rgba = core, p->pop.edge_rgba = rim;
    for (int32_t i = 0; i < kFxRainStreaks; ++i) p->rain.progress[i] = -1024 * i, p->rain.laps[i] = 0;
    p->rain.speed = look.rain_speed, p->rain.spacing = look.rain_spacing, p->rain.radius = 32.0f, p->rain.width = 4.0f;
    p->rain.rgb[0] = p->rain.rgb[1] = p->rain.rgb[2] = 128, p->rain.alpha_max = 96;
    p->sphere = {.ramp = 0, .ramp_speed = 4096, .fade = 0, .spin = 512, .base_width = look.sphere_base_width,
                 .tip_width = look.sphere_tip_width, .length = look.sphere_length, .core_rgb = {112, 120, 128},
                 .tip_rgb = {16, 64, 255}, .alpha = 255, .unused0 = 0};
    // The ring opens over 32 updates, 512 a step.
    p->shock = {.inner_size = 80.0f, .band_size = 8.0f, .outer_rgb = {96, 112, 128}, .inner_rgb = {16, 64, 128},
                .alpha_max = 128, .unused0 = 0, .spin = 1024, .ramp = 0, .ramp_speed = 512};
    p->light_level = 0, p->light_travel = 0, p->light_slot = kFxLightSlot, p->light_flags = 4;
    p->light_color[0] = 32, p->light_color[1] = 64, p->light_color[2] = 255;
    // The part is filled in either case, so a failed texture take shows only in the returned
    // value.
    return all ? kFxGoOn : kFxFinished;
}
