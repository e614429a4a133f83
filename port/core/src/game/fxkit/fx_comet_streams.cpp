/*
 * Draws streams of discs that fly from the actor to the target with trailing sprites, and from the
 * bursting phase on adds streaks, a swarm and a point light at the target. Progress counters kept
 * in the part drive it all: below zero is a delay and 0x4000 ends a life. Each tick computes
 * positions, sizes and alphas into a scratch block, draws from it and then advances the counters,
 * so the drawing shows the state the previous tick left. Call the init first; a stream moves once
 * its active entry is set, and the phase is raised from outside until the sets have run out.
 */
#include "port/core/src/game/fxkit/fx_comet_streams.h"

#include <cmath>
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_orb_swarm.h"
#include "port/core/src/game/fxkit/fx_particle_sets.h"

namespace {

constexpr int32_t kFull = 0x4000;
// A stream's first node runs a second life after arrival, from 0x4000 to 0x8000, in which it
// swells and fades on the target.
constexpr int32_t kHeadEnd = 0x8000;
constexpr float kInvFull = 1.0f / 16384.0f;
constexpr int32_t kBlendAdd = 1;
constexpr int32_t kLightSlot = 3;
constexpr int32_t kLightFlags = 4;
constexpr SBL_LightPointDesc kLight = {0.99f, 3.5f, 2};
constexpr int32_t kTextures[6] = {5, 41, 1, 22, 45, 18};
// Progress by which a streak's tail lags its head. At the initial reach of 48 that is 9.75 units.
constexpr int32_t kBurstLag = 0xD00;
constexpr float kFlicker = 1.1f;
constexpr int32_t kCoreFadeFrom = 0x2200, kCoreFadeTo = 0x3200;
// Level change per tick: full brightness takes 4 ticks to reach and 22 to lose.
constexpr int32_t kLightRise = 0x1000, kLightFall = 0x300;

enum LightState : int32_t { kLightIdle = 0, kLightRising = 1, kLightFalling = 2 };

// Not cleared. Burst and swarm arrays are filled only while bursting, and stream rows only up to
// the clamped stream count. Trail sizes and alphas use the flat index n, positions use [j][k].
struct Scratch {
    Vec node_pos[kFxCometStreams][kFxCometNodes];
    float node_radius[kFxCometStreams][kFxCometNodes][2];
    uint8_t node_alphas[kFxCometStreams][kFxCometNodes][3];
    Vec trail_pos[kFxCometStreams][kFxCometTrail];
    float trail_sizes[kFxCometStreams * kFxCometTrail];
    uint8_t trail_alpha[kFxCometStreams * kFxCometTrail];
    Vec burst_head[kFxCometBurst], burst_tail[kFxCometBurst];
    float burst_widths[kFxCometBurst];
    uint8_t burst_alpha[kFxCometBurst];
    Vec swarm_pos[kFxCometSwarm];
    float swarm_sizes[kFxCometSwarm];
    uint8_t swarm_core_alpha[kFxCometSwarm], swarm_glow_alpha[kFxCometSwarm];
};

int32_t clamp_full(int32_t v) { return v < 0 ? 0 : (v > kFull ? kFull : v); }
bool odd(int32_t v) { return (v & 1) != 0; }
bool shown(int32_t v) { return v >= 1 && v <= kFull - 1; }
Vec plus(const Vec& a, const Vec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec times(const Vec& v, float s) { return {v.x * s, v.y * s, v.z * s}; }
// Expects t already clamped to 0..0x4000; beyond that range the subtraction would go negative and
// wrap in the cast.
uint8_t fade_half(uint8_t full, int32_t t) { return t < 0x2000 ? full : static_cast<uint8_t>(((kFull - t) * full) >> 13); }
// Keeps the count within 1 and the array size, so 0 still runs one stream.
int32_t streams(const FxCometPart* p) {
    return p->stream_count < 1 ? 1 : (p->stream_count > kFxCometStreams ? kFxCometStreams : p->stream_count);
}
// Particle n's spread angle and direction, shared by the trail, burst and swarm sets.
float spread(int32_t n) { return fx_sin16(0x5423 + int64_t{0x5853} * n); }
// Unit vector from two angles that depend on n alone. A particle's direction can thus be
// recomputed each tick instead of being stored.
Vec direction(int32_t n) {
    const int64_t b = 0x5863 + int64_t{0x2358} * n, c = 0x2356 + int64_t{0x5358} * n;
    return {fx_sin16(b) * fx_sin16(c), fx_cos16(b), fx_sin16(b) * fx_cos16(c)};
}
FxRgba disc_colour(const FxCometPart* p, int i, uint8_t alpha) { return {p->disc_r[i], p->disc_g[i], p->disc_b[i], alpha}; }

// Must run before trails_update, which takes the position of node 0 from the scratch block. The
// target is read anew each tick, so a moving target swings the whole line while the origin stays.
void nodes_update(const FxCometPart* p, Scratch* s) {
    for (int32_t j = 0; j < streams(p); ++j) {
        Vec d;
        vec_sub(&p->target, &p->origin[j], &d);
        for (int32_t k = 0; k < kFxCometNodes; ++k) {
            const int32_t at = p->node[j][k];
            // t is the share of the way. u is the part past arrival; it stays 0 for the later
            // nodes, whose counters are capped at 0x4000.
            const int32_t t = clamp_full(at), u = clamp_full(fx_angle(int64_t{at} - kFull));
            s->node_pos[j][k] = plus(p->origin[j], times(d, static_cast<float>(t) * kInvFull));
            float m = p->node_w * p->node_scale[k], r = p->node_h * p->node_scale[k];
            if (at >= kFull) {
                // With head_grow 8, a head at 0x6000 has u = 0x2000 and is drawn 5 times as large;
                // at 0x8000 the factor would be 9.
                const float grow = 1.0f + p->head_grow * static_cast<float>(u) / 16384.0f;
                m *= grow, r *= grow;
            }
            // The flicker comes after the growth, so it is a tenth of the current size on every
            // second tick.
            if (odd(p->tick)) m *= kFlicker, r *= kFlicker;
            s->node_radius[j][k][0] = m, s->node_radius[j][k][1] = r;
            for (int c = 0; c < 3; ++c) {
                const uint8_t a = p->node_alpha[k][c];
                // Fades over the last quarter of the second life: at u = 0x3800 half the alpha is
                // left.
                s->node_alphas[j][k][c] = u >= 0x3000 ? static_cast<uint8_t>((a * (kFull - u)) >> 12) : a;
            }
        }
    }
}

void trails_update(FxCometPart* p, Scratch* s) {
    for (int32_t j = 0; j < streams(p); ++j) {
        for (int32_t k = 0; k < kFxCometTrail; ++k) {
            const int32_t n = kFxCometTrail * j + k;
            const int32_t life = p->trail_life[j][k];
            int32_t t = clamp_full(life);
            // A waiting particle is carried along by the head. Its spawn point freezes once life
            // is positive, and the stream then leaves it behind.
            if (life <= 0) {
                p->trail_spawn[j][k] = s->node_pos[j][0];
                t = 0;
            }
            const float a = spread(n);
            // Element 0 is the start value, 1 the growth and 2 the extra growth that varies by
            // particle. With the initial 1, 1, 1 the reach goes from 1 to somewhere between 2 and
            // 3.
            const float reach = p->trail_radius[0] + (p->trail_radius[1] + std::fabs(p->trail_radius[2] * a)) * fx_sin16(t);
            s->trail_pos[j][k] = plus(p->trail_spawn[j][k], times(direction(n), reach));
            s->trail_sizes[n] = p->trail_size[0] + (p->trail_size[1] + std::fabs(p->trail_size[2] * a)) * fx_sin16(t);
            s->trail_alpha[n] = fade_half(p->trail_rgba.a, t);
        }
    }
}

void burst_update(FxCometPart* p, Scratch* s) {
    for (int32_t n = 0; n < kFxCometBurst; ++n) {
        const int32_t life = p->burst_life[n];
        int32_t t = clamp_full(life);
        if (life <= 0) {
            // Waiting streaks follow the target; one already flying keeps the point it started
            // from.
            p->burst_spawn[n] = p->target;
            t = 0;
        }
        // The spread keeps its sign here, so widths vary both ways: from 0.5 to between 1.8 and
        // 2.2 with the initial values.
        s->burst_widths[n] = (p->burst_width[2] * spread(n) + p->burst_width[1]) * fx_sin16(t) + p->burst_width[0];
        const Vec u = direction(n);
        s->burst_head[n] = plus(p->burst_spawn[n], times(u, static_cast<float>(t) * p->burst_reach / 16384.0f));
        // While t is below the lag the factor is negative, which puts the tail on the far side of
        // the spawn point, and the streak has its full length from the start.
        s->burst_tail[n] = plus(p->burst_spawn[n], times(u, static_cast<float>(t - kBurstLag) * p->burst_reach / 16384.0f));
        uint8_t alpha = fade_half(p->burst_rgba.a, t);
        // Off after init, which leaves burst_flicker at 0.
        if (p->burst_flicker != 0.0f && odd(p->tick)) alpha = static_cast<uint8_t>(static_cast<float>(alpha) * 0.5f);
        s->burst_alpha[n] = alpha;
    }
}

// Positions are taken from the current target with no stored spawn point, so the whole swarm moves
// with the target. The sine lets particles slow down as they near swarm_reach.
void swarm_update(const FxCometPart* p, Scratch* s) {
    for (int32_t n = 0; n < kFxCometSwarm; ++n) {
        const int32_t life = p->swarm_life[n];
        const int32_t t = clamp_full(life);
        s->swarm_sizes[n] = (p->swarm_size[2] * spread(n) + p->swarm_size[1]) * fx_sin16(t) + p->swarm_size[0];
        s->swarm_pos[n] = plus(p->target, times(direction(n), p->swarm_reach * fx_sin16(t)));
        const uint8_t a = p->swarm_core_rgba.a, g = p->swarm_glow_rgba.a;
        if (life < kCoreFadeFrom) {
            s->swarm_core_alpha[n] = a;
        } else {
            // The core is gone at 0x3200 and stays at 0 for the rest of the life. With alpha 32, t
            // = 0x2A00 leaves 18.
            const int32_t left = kCoreFadeTo - t > 0 ? kCoreFadeTo - t : 0;
            s->swarm_core_alpha[n] = static_cast<uint8_t>(((left * a) >> 9) / 7);
        }
        uint8_t glow = 0;
        // The glow takes over from the core: 0 up to 0x2000, full at 0x3000, 0 again at 0x4000.
        // With alpha 128 it is 64 at 0x2800.
        if (life > 0x2FFF) {
            glow = static_cast<uint8_t>(((kFull - t) * g) >> 12);
        } else if (life >= 0x2000) {
            glow = static_cast<uint8_t>(((t - 0x2000) * g) >> 12);
        }
        s->swarm_glow_alpha[n] = glow;
    }
}

void discs_draw(const EffectWorkHeader* h, const FxCometPart* p, const Scratch& s) {
    FxQuadColours q;
    fx_quad_colours_prepare(&q, kFxCameraSpace, kBlendAdd);
    for (int32_t j = 0; j < streams(p); ++j) {
        for (int32_t k = 0; k < kFxCometNodes; ++k) {
            const int32_t at = p->node[j][k];
            // Later nodes vanish on reaching the target, while the head stays visible through its
            // second life.
            const int32_t end = k == 0 ? kHeadEnd : kFull;
            if (at <= 0 || at >= end) continue;
            const uint8_t* a = s.node_alphas[j][k];
            fx_orb_disc_draw(&q, h->view, s.node_pos[j][k], s.node_radius[j][k], disc_colour(p, 0, a[0]),
                             disc_colour(p, 1, a[1]), disc_colour(p, 2, a[2]), odd(p->tick));
        }
    }
}

void trails_draw(const EffectWorkHeader* h, const FxCometPart* p, const Scratch& s) {
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(p->tex[5]), kBlendAdd);
    const int64_t spin = fx_angle(int64_t{p->tick} * p->trail_spin);
    const float w = p->trail_tex_size[0], hgt = p->trail_tex_size[1];
    // Goes over every stream slot, not just those in use. Unused slots are skipped because their
    // lives stay at 0 or below, so lowering stream_count during a run would let stale lives read
    // unfilled scratch values.
    for (int32_t j = 0; j < kFxCometStreams; ++j) {
        // Streams take their frames in rotation; with trail_frames at 1 they share frame 0. A
        // count of 0 or less uses the stream number itself.
        const int32_t f = p->trail_frames > 0 ? j % p->trail_frames : j;
        // Texel edges become fractions of the texture: frame 1 starts at 32 of 64 and is 32 wide,
        // so it covers 0.5 to 1.0.
        const float ul = p->trail_frame_x[f] / w, vt = p->trail_frame_y[f] / hgt;
        const float ur = (p->trail_frame_x[f] + p->trail_frame_w[f]) / w, vb = (p->trail_frame_y[f] + p->trail_frame_h[f]) / hgt;
        const float u[4] = {ul, ur, ur, ul}, v[4] = {vt, vt, vb, vb};
        for (int c = 0; c < 4; ++c) q.corners[c].s = u[c], q.corners[c].t = v[c];
        // One angle for the whole stream, so its sprites turn together while streams differ by a
        // fixed offset.
        const int64_t turn = spin + int64_t{0x1850} * j + int64_t{0x850} * (j % 3) - 0x2000;
        for (int32_t k = 0; k < kFxCometTrail; ++k) {
            if (!shown(p->trail_life[j][k])) continue;
            const int32_t n = kFxCometTrail * j + k;
            const FxRgba colour = {p->trail_rgba.r, p->trail_rgba.g, p->trail_rgba.b, s.trail_alpha[n]};
            std::memcpy(&q.colour, &colour, sizeof colour);
            Vec c;
            float depth = 0.0f;
            point_view_transform(&s.trail_pos[j][k], h->view, &c, &depth);
            fx_sprite_corners(&q, c, s.trail_sizes[n], turn);
            fx_host().prim_add(&q, fx_bucket(depth, s.trail_sizes[n]));
        }
    }
}

// Valid only after burst_update and swarm_update in the same tick, since it passes on pointers to
// what they filled.
void sets_draw(const EffectWorkHeader* h, const FxCometPart* p, const Scratch& s) {
    const FxRgba br = p->burst_rgba, core = p->swarm_core_rgba;
    fx_streak_set_draw(h->view, {.life = p->burst_life, .head = s.burst_head, .tail = s.burst_tail,
                                 .width = s.burst_widths, .alpha = s.burst_alpha, .count = kFxCometBurst,
                                 .tex = p->tex[4], .rgb = {br.r, br.g, br.b},
                                 .rect = {p->burst_rect[0], p->burst_rect[1], p->burst_rect[2], p->burst_rect[3]},
                                 .tex_size = {p->burst_tex_size[0], p->burst_tex_size[1]}});
    fx_sprite_set_draw(h->view, {.life = p->swarm_life, .centre = s.swarm_pos, .size = s.swarm_sizes,
                                 .core_alpha = s.swarm_core_alpha, .glow_alpha = s.swarm_glow_alpha,
                                 .count = kFxCometSwarm, .age = p->tick, .spin = p->swarm_spin,
                                 .tex_odd = p->tex[1], .tex_even = p->tex[2], .core_rgb = {core.r, core.g, core.b},
                                 .glow_rgba = p->swarm_glow_rgba});
}

void light_step(FxCometPart* p) {
    if (p->light_state == kLightRising && p->light_level <= kFull) {
        // Limiting the level before the addition makes the rise stop at exactly 0x4000, even from
        // an uneven level: 0x3800 also goes to 0x4000.
        p->light_level = (p->light_level < 0x3000 ? p->light_level : 0x3000) + kLightRise;
    }
    if (p->light_state == kLightFalling && p->light_level >= 0) {
        if (p->light_level > kLightFall) {
            p->light_level -= kLightFall;
        } else {
            // The last step would pass 0, so it ends the fall and returns to idle.
            p->light_state = kLightIdle, p->light_level = 0;
        }
    }
    p->light_pos = p->target;
    // Sent on every tick, also at level 0, with the light kept on the current target.
    fx_light_point(p->light_slot, static_cast<uint16_t>(p->light_flags), p->light_rgb, p->light_level, p->light_pos,
                   kLight);
}

void streams_advance(FxCometPart* p, const Scratch& s) {
    for (int32_t j = 0; j < streams(p); ++j) {
        // An inactive stream stays at its start, where its travel of 0 lets the origin keep
        // following the actor.
        if (p->active[j] == 0) continue;
        const auto capped = [&](int32_t v, int32_t cap) {
            const int32_t next = fx_angle(int64_t{v} + p->step);
            return next > cap ? cap : next;
        };
        // travel starts at 0 like node 0 and moves by the same step and cap. The tick reads it to
        // decide when the origin is frozen.
        p->travel[j] = capped(p->travel[j], kHeadEnd);
        p->node[j][0] = capped(p->node[j][0], kHeadEnd);
        // The later nodes started 256 apart, and the cap gathers them at the target one after
        // another.
        for (int32_t k = 1; k < kFxCometNodes; ++k) p->node[j][k] = capped(p->node[j][k], kFull);
        const bool arrived = p->node[j][0] >= kFull;
        for (int32_t k = 0; k < kFxCometTrail; ++k) {
            int32_t& life = p->trail_life[j][k];
            life = fx_angle(int64_t{life} + p->trail_step);
            if (life < kFull) continue;
            // Until the head arrives a particle starts over; afterwards it is parked at 0x4000,
            // where it is not drawn.
            life = arrived ? kFull : life - kFull;
            // Needed at the wrap because the new life is normally positive (16000 + 1576 becomes
            // 1192), and trails_update moves the spawn point only at 0 or below.
            p->trail_spawn[j][k] = s.node_pos[j][0];
        }
    }
}

// The burst and swarm lives; true when both sets ended on this tick.
bool sets_step(FxCometPart* p) {
    const bool ending = p->phase > kEffectPhaseFadeMiddle;
    int32_t bursts = 0, swarms = 0;
    // The step itself grows with the tick when an acceleration is set; init leaves it at 0.
    const int32_t burst_step = fx_angle(int64_t{p->tick} * p->burst_accel + p->burst_step);
    for (int32_t n = 0; n < kFxCometBurst; ++n) {
        int32_t& life = p->burst_life[n];
        // Streaks that have not started when the ending begins are dropped and counted right away.
        if (ending && life < 0) {
            life = kFull;
            ++bursts;
            continue;
        }
        life = fx_angle(int64_t{life} + burst_step);
        if (life < kFull) continue;
        if (ending) {
            life = kFull;
            ++bursts;
        } else {
            life -= kFull;
            // Same need as for the trail: a wrapped life above 0 would otherwise keep the old
            // spawn point.
            p->burst_spawn[n] = p->target;
        }
    }
    const int32_t swarm_step = fx_angle(int64_t{p->tick} * p->swarm_accel + p->swarm_step);
    for (int32_t& life : p->swarm_life) {
        if (ending && life < 0) {
            life = kFull;  // counts from the next tick
            continue;
        }
        life = fx_angle(int64_t{life} + swarm_step);
        // A life of exactly 0x4000 does not count yet, unlike for the streaks. A held particle is
        // counted because the next step carries it past the end, so the swarm's step must be
        // positive for the effect to finish.
        if (life <= kFull) continue;
        if (ending) {
            life = kFull;
            ++swarms;
        } else {
            life -= kFull;
        }
    }
    // Held entries are counted again each tick, so this turns true on the tick when the last one
    // of both sets comes to rest.
    return bursts == kFxCometBurst && swarms == kFxCometSwarm;
}

}  // namespace

// Fully sets up the part even when a texture is missing; the result then is kFxFinished, and the
// caller decides. Light, phase and active flags start at 0.
int32_t fx_comet_part_init(FxCometPart* p, int32_t stream_count, int32_t step) {
    Vec camera[4];
    // The camera points are the one thing that survives the clearing, so they are read out before
    // it and must already be set.
    std::memcpy(camera, p->camera, sizeof camera);
    std::memset(p, 0, sizeof(*p));
    std::memcpy(p->camera, camera, sizeof camera);
    const int all = fx_textures_take(p->tex, kTextures, 6);
    p->stream_count = stream_count;
    p->step = step;
    // Negative starts line the nodes up behind the head. Until a node's counter is positive it
    // sits at the origin and is not drawn.
    for (auto& stream : p->node)
        for (int32_t k = 0; k < kFxCometNodes; ++k) stream[k] = -256 * k;
    p->node_w = 1.5f, p->node_h = 3.0f;
    for (int32_t k = 0; k < kFxCometNodes; ++k) p->node_scale[k] = 1.0f - 0.01875f * static_cast<float>(k);
    p->head_grow = 8.0f;
    const uint8_t r[3] = {128, 255, 255}, g[3] = {128, 32, 32}, b[3] = {128, 0, 0};
    std::memcpy(p->disc_r, r, 3), std::memcpy(p->disc_g, g, 3), std::memcpy(p->disc_b, b, 3);
    p->node_alpha[0][0] = 255, p->node_alpha[0][1] = 128, p->node_alpha[0][2] = 0;
    // Starts at 1 because the formula would give 256 for node 0, which becomes 0 in eight bits;
    // the head has its own values above. Node 8 gets 128 and 64.
    for (int32_t k = 1; k < kFxCometNodes; ++k) {
        p->node_alpha[k][0] = static_cast<uint8_t>(256 - 16 * k);
        p->node_alpha[k][1] = static_cast<uint8_t>(128 - 8 * k);
        p->node_alpha[k][2] = 0;
    }
    // The product is formed before the division, so the delays run 0, -170, -341, -512 and do not
    // drift from an even spacing.
    for (auto& stream : p->trail_life)
        for (int32_t k = 0; k < kFxCometTrail; ++k) stream[k] = -512 * k / 3;
    p->trail_step = 1576, p->trail_spin = 128;
    p->trail_radius[0] = p->trail_radius[1] = p->trail_radius[2] = 1.0f;
    p->trail_size[0] = 4.0f, p->trail_size[1] = 2.0f, p->trail_size[2] = 2.0f;
    p->trail_rgba = {255, 80, 16, 128};
    p->trail_frames = 1;
    p->trail_tex_size[0] = 64.0f, p->trail_tex_size[1] = 64.0f;
    // The whole texture first, then three quarter-sized parts. With trail_frames at 1 just the
    // first is used.
    const int16_t fx[4] = {0, 32, 64, 0}, fy[4] = {0, 32, 0, 32}, fw[4] = {64, 32, 32, 32}, fh[4] = {64, 32, 32, 32};
    for (int i = 0; i < 4; ++i) {
        p->trail_frame_x[i] = fx[i], p->trail_frame_y[i] = fy[i], p->trail_frame_w[i] = fw[i], p->trail_frame_h[i] = fh[i];
    }
    for (int32_t n = 0; n < kFxCometBurst; ++n) p->burst_life[n] = -128 * n;
    p->burst_step = 1043;
    p->burst_reach = 48.0f;
    p->burst_width[0] = 0.5f, p->burst_width[1] = 1.5f, p->burst_width[2] = 0.2f;
    p->burst_rgba = {255, 208, 128, 255};
    p->burst_tex_size[0] = 128.0f, p->burst_tex_size[1] = 64.0f;
    p->burst_rect[0] = 16, p->burst_rect[1] = 0, p->burst_rect[2] = 16, p->burst_rect[3] = 16;
    for (int32_t n = 0; n < kFxCometSwarm; ++n) p->swarm_life[n] = -128 * n;
    p->swarm_step = 512;
    p->swarm_reach = 32.0f;
    p->swarm_size[0] = 8.0f, p->swarm_size[1] = 12.0f, p->swarm_size[2] = 4.0f;
    p->swarm_core_rgba = {255, 96, 48, 32};
    p->swarm_glow_rgba = {8, 16, 16, 128};
    p->light_slot = kLightSlot, p->light_flags = kLightFlags;
    p->light_rgb[0] = 255, p->light_rgb[1] = 32, p->light_rgb[2] = 0;
    return all ? kFxGoOn : kFxFinished;
}

// The order matters: nodes before trails, all placing before drawing, and advancing last, since it
// stores spawn points from this tick's node positions.
void fx_comet_part_tick(EffectWorkHeader* h, FxCometPart* p) {
    p->target = h->target_point0;
    for (int32_t j = 0; j < kFxCometStreams; ++j) {
        // Done for each slot before the nodes are placed, so a stream leaves from where the actor
        // is at launch and is not dragged along afterwards.
        if (p->travel[j] <= 0) p->origin[j] = h->actor_point;
    }
    Scratch s;
    nodes_update(p, &s);
    trails_update(p, &s);
    const bool bursting = p->phase >= kFxCometBursting;
    if (bursting) {
        burst_update(p, &s);
        swarm_update(p, &s);
    }
    discs_draw(h, p, s);
    trails_draw(h, p, s);
    if (bursting) sets_draw(h, p, s);
    light_step(p);
    streams_advance(p, s);
    // Before the bursting phase the sets do not age and hit is left untouched.
    if (!bursting) {
        ++p->tick;
        return;
    }
    h->hit = p->phase < kEffectPhaseFadeLast ? 1 : 0;
    if (p->phase > kEffectPhaseFadeMiddle) {
        // light_step has already run, so a change of state shows from the next tick. The rise
        // starts from idle only, which lets a rising or full light continue undisturbed.
        p->light_state = kLightFalling;
    } else if (p->light_state == kLightIdle) {
        p->light_state = kLightRising;
    }
    const bool spent = sets_step(p);
    ++p->tick;
    // Overrides the hit value set above, and the part counts as ended from here.
    if (spent) {
        p->phase = kEffectPhaseEnded;
        h->hit = 0;
    }
}
