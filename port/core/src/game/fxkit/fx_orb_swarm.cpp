/*
 * Flies orbs from the emitters to the target, where they swell and fade while trailing puffs, and
 * plays a burst of streaks, sprites and a point light at the target. fx_orb_part_init sets the
 * values and staggers the starts, fx_orb_emitters_follow keeps waiting emitters on the owner's
 * points, and fx_orb_part_tick runs one tick. A tick turns the life counters into positions, sizes
 * and alphas in a Scratch, draws from it, and only then advances the lives. A life at or below
 * zero is still waiting. After init zeroes the phase, the only value set here is
 * kEffectPhaseEnded, so the caller must raise it to start and end the burst.
 */
#include "port/core/src/game/fxkit/fx_orb_swarm.h"

#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_math.h"
#include "port/core/src/game/fxkit/fx_particle_sets.h"

namespace {

// One particle life and also a quarter turn in the 16-bit angles, so a life can go straight into
// fx_sin16 and rise from 0 to 1 over its span.
constexpr int32_t kFull = 0x4000;
constexpr float kFullF = 16384.0f;
// An orb lives two spans: up to kFull it flies, from there to kOrbEnd it swells in place and
// fades.
constexpr int32_t kOrbEnd = 0x8000;
constexpr int32_t kBlendAdd = 1;
constexpr int32_t kLightSlot = 3;
constexpr int32_t kLightFlags = 4;
constexpr SBL_LightPointDesc kLight = {0.99f, 3.5f, 2};
constexpr int32_t kStreakLag = 3328;
constexpr int32_t kCoreFadeFrom = 0x2200, kCoreFadeTo = 0x3200, kCoreFadeSpan = 3584;
constexpr int32_t kLightRise = 0x1000, kLightFall = 0x300;
constexpr int32_t kTextures[5] = {46, 41, 1, 22, 45};

// burst_cycle moves idle to rising, burst_spend forces falling, and light_step returns to idle
// once the level is used up.
enum LightState : int32_t { kLightIdle = 0, kLightRising = 1, kLightFalling = 2 };

// Values of a single tick, not cleared beforehand. Entries past emitters() stay unset, and the
// streak and sprite arrays are filled only while bursting, so drawing must keep to the same limits
// and the same condition.
struct Scratch {
    float dist[kFxOrbEmitters];
    Vec orb_pos[kFxOrbEmitters];
    float orb_radius[kFxOrbEmitters][2];
    uint8_t orb_alpha[kFxOrbEmitters][2];
    Vec puff_pos[kFxOrbEmitters][kFxOrbPuffs];
    float puff_sizes[kFxOrbEmitters][kFxOrbPuffs];
    uint8_t puff_alpha[kFxOrbEmitters][kFxOrbPuffs];
    Vec streak_head[kFxOrbStreaks], streak_tail[kFxOrbStreaks];
    float streak_widths[kFxOrbStreaks];
    uint8_t streak_alpha[kFxOrbStreaks];
    Vec sprite_pos[kFxOrbSprites];
    float sprite_sizes[kFxOrbSprites];
    uint8_t sprite_core_alpha[kFxOrbSprites], sprite_glow_alpha[kFxOrbSprites];
};

int32_t clamp_full(int32_t v) { return v < 0 ? 0 : (v > kFull ? kFull : v); }
bool odd(int32_t v) { return (v & 1) != 0; }
Vec plus(const Vec& a, const Vec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec times(const Vec& v, float s) { return {v.x * s, v.y * s, v.z * s}; }
uint8_t fade13(uint8_t full, int32_t t) { return static_cast<uint8_t>((full * (kFull - t)) >> 13); }
uint8_t fade_half(uint8_t full, int32_t t) { return t < 0x2000 ? full : fade13(full, t); }
// The shell direction of element n: polar angle A, azimuth B.
Vec shell(int32_t n) {
    // The angles depend on n alone, so a particle takes the same direction in every cycle without
    // storing it. The result has length 1, which lets callers scale it by a plain distance.
    const int64_t a = 22627 + int64_t{9048} * n, b = 9046 + int64_t{21336} * n;
    return {fx_sin16(b) * fx_sin16(a), fx_cos16(a), fx_cos16(b) * fx_sin16(a)};
}
float wobble(int32_t n) { return fx_sin16(21539 + int64_t{22611} * n); }
// Keeps loops inside the fixed arrays. The lower bound of 1 also matters: emitter_frames sets
// burst_pos inside its loop, so even a count of 0 gives the burst a position.
int32_t emitters(const FxOrbPart* p) {
    return p->emitter_count < 1 ? 1 : (p->emitter_count > kFxOrbEmitters ? kFxOrbEmitters : p->emitter_count);
}

// Builds one matrix per emitter by passing its aim through the header's root transform. The
// header's root fields and p->aim are overwritten each round and end up holding the last emitter's
// values.
void emitter_frames(EffectWorkHeader* h, FxOrbPart* p, Scratch* s) {
    for (int32_t j = 0; j < emitters(p); ++j) {
        p->burst_pos = h->target_point0;
        vec_sub(&p->burst_pos, &p->emitter_pos[j], &p->aim);
        s->dist[j] = vec_mag(&p->aim);
        int32_t pitch = 0, heading = 0;
        fx_beam_aim(&p->emitter_pos[j], &p->burst_pos, &pitch, &heading);
        h->root_rotation[0] = pitch, h->root_rotation[1] = heading, h->root_rotation[2] = 0;
        h->root_position = p->emitter_pos[j];
        h->root_scale = {1.0f, 1.0f, 1.0f};
        fx_transform(h);
        std::memcpy(p->emitter_mtx[j], h->root_modelview, sizeof(Mtx));
    }
}

void orb_update(const FxOrbPart* p, Scratch* s) {
    for (int32_t j = 0; j < emitters(p); ++j) {
        const int32_t g = p->orb_life[j];
        // Splits the life into flight e and swelling f, each 0 to 0x4000. A life of 0x5000 gives e
        // = 0x4000 (arrived) and f = 0x1000 (a quarter swollen).
        const int32_t e = clamp_full(g), f = clamp_full(fx_angle(int64_t{g} - kFull));
        const int64_t sway = 0x4000 + int64_t{0x3832} * j;
        // Sine of twice the flight angle is zero at both ends and 1 halfway, so the sideways
        // offset vanishes at the emitter and at the target.
        const float sw = fx_sin16(2 * int64_t{e});
        // Local y is the way to the target, eased by the cosine: at e = 0x2000 the orb has covered
        // only about 0.29 of the distance. Emitter 0 is then off by x = 0 and z = 24 - 16 = 8 with
        // the values from init.
        s->orb_pos[j] = {sw * p->orb_sway * fx_sin16(sway - 0x4000), (1.0f - fx_cos16(e)) * s->dist[j],
                         sw * p->orb_sway * fx_sin16(sway) - sw * p->orb_arc};
        // With a swell of 6 the factor runs from 1 to 7, taking the outer radius from 10 to 70.
        const float grow = 1.0f + p->orb_swell * static_cast<float>(f) / kFullF;
        float inner = p->orb_inner * grow, outer = p->orb_outer * grow;
        if (odd(p->age)) inner *= p->orb_flicker, outer *= p->orb_flicker;
        s->orb_radius[j][0] = inner, s->orb_radius[j][1] = outer;
        const uint8_t core = p->orb_core_rgba.a, rim = p->orb_rim_rgba.a;
        // Both branches meet at f = 0x3000, where 0x1000 >> 12 is a factor of 1; the last quarter
        // then falls to 0.
        s->orb_alpha[j][0] = f < 0x3000 ? core : static_cast<uint8_t>((core * (kFull - f)) >> 12);
        s->orb_alpha[j][1] = f < 0x3000 ? rim : static_cast<uint8_t>((rim * (kFull - f)) >> 12);
    }
}

void puff_update(FxOrbPart* p, Scratch* s) {
    for (int32_t j = 0; j < emitters(p); ++j) {
        for (int32_t k = 0; k < kFxOrbPuffs; ++k) {
            const int32_t n = kFxOrbPuffs * j + k;
            int32_t t = p->puff_life[j][k];
            if (t > kFull) t = kFull;
            // A waiting puff rides along with its orb. Once its life is positive the origin stays
            // put, which leaves the puffs behind as a trail.
            if (t <= 0) {
                p->puff_origin[j][k] = s->orb_pos[j];
                t = 0;
            }
            const float tf = static_cast<float>(t);
            const float r = p->puff_radius + p->puff_radius_grow * tf / kFullF;
            s->puff_pos[j][k] = plus(p->puff_origin[j][k], times(shell(n), r));
            s->puff_sizes[j][k] = p->puff_size_min + (p->puff_size + p->puff_size_var * wobble(n)) * tf / kFullF;
            s->puff_alpha[j][k] = fade_half(p->puff_rgba.a, t);
        }
    }
}

void streak_update(FxOrbPart* p, Scratch* s) {
    for (int32_t k = 0; k < kFxOrbStreaks; ++k) {
        int32_t t = p->streak_life[k];
        if (t > kFull) t = kFull;
        // burst_pos is renewed every tick, so waiting streaks follow the target while running ones
        // keep the place they started from.
        if (t <= 0) {
            p->streak_origin[k] = p->burst_pos;
            t = 0;
        }
        s->streak_widths[k] = fx_sin16(t) * (p->streak_w + p->streak_w_var * wobble(k)) + p->streak_w_min;
        const Vec u = shell(k);
        s->streak_head[k] = plus(p->streak_origin[k], times(u, static_cast<float>(t) * p->streak_len / kFullF));
        // The tail uses the same line with an earlier life, so the streak keeps a constant length:
        // 3328 * 48 / 16384 = 9.75. At t = 0 the tail therefore lies behind the origin.
        s->streak_tail[k] =
            plus(p->streak_origin[k], times(u, static_cast<float>(t - kStreakLag) * p->streak_len / kFullF));
        s->streak_alpha[k] = fade_half(p->streak_rgba.a, t);
    }
}

void sprite_update(FxOrbPart* p, Scratch* s) {
    for (int32_t k = 0; k < kFxOrbSprites; ++k) {
        int32_t t = p->sprite_life[k];
        if (t > kFull) t = kFull;
        if (t <= 0) {
            p->sprite_origin[k] = p->burst_pos;
            t = 0;
        }
        s->sprite_sizes[k] = fx_sin16(t) * (p->sprite_size + p->sprite_size_var * wobble(k)) + p->sprite_size_min;
        s->sprite_pos[k] = plus(p->sprite_origin[k], times(shell(k), fx_sin16(t) * p->sprite_reach));
        const uint8_t a1 = p->sprite_core_rgba.a, a2 = p->sprite_glow_rgba.a;
        if (t < kCoreFadeFrom) {
            s->sprite_core_alpha[k] = a1;
        } else {
            const int32_t left = kCoreFadeTo - t > 0 ? kCoreFadeTo - t : 0;
            s->sprite_core_alpha[k] = static_cast<uint8_t>(a1 * left / kCoreFadeSpan);
        }
        uint8_t glow = 0;
        // The glow climbs from 0 at 0x2000 to its full alpha at 0x3000 and is back at 0 at 0x4000.
        if (t >= 0x3000) {
            glow = static_cast<uint8_t>(((kFull - t) * a2) >> 12);
        } else if (t >= 0x2000) {
            glow = static_cast<uint8_t>(((t - 0x2000) * a2) >> 12);
        }
        s->sprite_glow_alpha[k] = glow;
    }
}

void orb_discs_draw(const FxOrbPart* p, const Scratch& s) {
    FxQuadColours q;
    fx_quad_colours_prepare(&q, kFxCameraSpace, kBlendAdd);
    for (int32_t j = 0; j < emitters(p); ++j) {
        // Skips orbs that still wait and those held at kOrbEnd.
        if (p->orb_life[j] < 1 || p->orb_life[j] > kOrbEnd - 1) continue;
        const FxRgba core = {p->orb_core_rgba.r, p->orb_core_rgba.g, p->orb_core_rgba.b, s.orb_alpha[j][0]};
        const FxRgba rim = {p->orb_rim_rgba.r, p->orb_rim_rgba.g, p->orb_rim_rgba.b, s.orb_alpha[j][1]};
        fx_orb_disc_draw(&q, p->emitter_mtx[j], s.orb_pos[j], s.orb_radius[j], core, rim, p->orb_edge_rgba, odd(p->age));
    }
}

void puff_draw(const FxOrbPart* p, const Scratch& s) {
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(p->tex[1]), kBlendAdd);
    const int64_t spin = fx_angle(int64_t{p->age} * p->puff_spin);
    for (int32_t j = 0; j < emitters(p); ++j) {
        // All puffs of an emitter share one turn; the j terms set the emitters apart. Emitter 1 is
        // 0x1850 + 0x850 = 0x20A0 ahead of emitter 0.
        const int64_t turn = spin + int64_t{0x1850} * j + int64_t{0x850} * (j % 3) - 0x2000;
        for (int32_t k = 0; k < kFxOrbPuffs; ++k) {
            const int32_t life = p->puff_life[j][k];
            if (life < 1 || life > kFull - 1) continue;
            const FxRgba colour = {p->puff_rgba.r, p->puff_rgba.g, p->puff_rgba.b, s.puff_alpha[j][k]};
            std::memcpy(&q.colour, &colour, sizeof colour);
            Vec c;
            float depth = 0.0f;
            point_view_transform(&s.puff_pos[j][k], p->emitter_mtx[j], &c, &depth);
            fx_sprite_corners(&q, c, s.puff_sizes[j][k], turn);
            fx_host().prim_add(&q, fx_bucket(depth, s.puff_sizes[j][k]));
        }
    }
}

void burst_draw(const EffectWorkHeader* h, const FxOrbPart* p, const Scratch& s) {
    const FxRgba sr = p->streak_rgba, core = p->sprite_core_rgba;
    fx_streak_set_draw(h->view, {.life = p->streak_life, .head = s.streak_head, .tail = s.streak_tail,
                                 .width = s.streak_widths, .alpha = s.streak_alpha, .count = kFxOrbStreaks,
                                 .tex = p->tex[4], .rgb = {sr.r, sr.g, sr.b},
                                 .rect = {p->streak_uv[0], p->streak_uv[1], p->streak_uv_size[0], p->streak_uv_size[1]},
                                 .tex_size = {p->streak_tex_size[0], p->streak_tex_size[1]}});
    fx_sprite_set_draw(h->view, {.life = p->sprite_life, .centre = s.sprite_pos, .size = s.sprite_sizes,
                                 .core_alpha = s.sprite_core_alpha, .glow_alpha = s.sprite_glow_alpha,
                                 .count = kFxOrbSprites, .age = p->age, .spin = p->sprite_spin,
                                 .tex_odd = p->tex[1], .tex_even = p->tex[2], .core_rgb = {core.r, core.g, core.b},
                                 .glow_rgba = p->sprite_glow_rgba});
}

void light_step(FxOrbPart* p) {
    p->light_pos = p->burst_pos;
    if (p->light_state == kLightRising) {
        // Capping before adding makes the level stop at exactly 0x4000: four ticks from 0, then
        // 0x3000 + 0x1000 again on each later tick.
        if (p->light_level <= kFull) p->light_level = (p->light_level < 0x3000 ? p->light_level : 0x3000) + kLightRise;
    } else if (p->light_state == kLightFalling) {
        if (p->light_level >= 0) {
            const int32_t before = p->light_level;
            p->light_level -= kLightFall;
            // Tests the level before the subtraction, so a remainder below one step ends at 0 and
            // not below. From 0x4000 this takes 22 ticks.
            if (before <= kLightFall) p->light_state = kLightIdle, p->light_level = 0;
        }
    }
    fx_light_point(p->light_slot, static_cast<uint16_t>(p->light_flags), p->light_rgb, p->light_level, p->light_pos,
                   kLight);
}

void lives_step(FxOrbPart* p, const Scratch& s) {
    for (int32_t j = 0; j < emitters(p); ++j) {
        int32_t& orb = p->orb_life[j];
        // The rate follows the life before the step. With init's rates the flight takes 49 ticks
        // (49 * 336 = 16464) and the swelling 8 more, the last one cut to kOrbEnd.
        orb = fx_angle(int64_t{orb} + (orb < kFull ? p->orb_rise_rate : p->orb_swell_rate));
        if (orb > kOrbEnd) orb = kOrbEnd;
        for (int32_t k = 0; k < kFxOrbPuffs; ++k) {
            int32_t& life = p->puff_life[j][k];
            // Uses the orb life just advanced; puffs of an orb that is still waiting do not age.
            if (orb >= 0) life = fx_angle(int64_t{life} + p->puff_rate);
            if (life < kFull) continue;
            // While the orb lives, a finished puff starts over and keeps the excess. After that it
            // is parked at kFull, which puff_draw skips.
            if (orb >= kOrbEnd) {
                life = kFull;
            } else {
                life -= kFull;
            }
            // Needed because a restarted life is usually positive already (26 * 633 - 16384 = 74),
            // so puff_update would not move the origin itself.
            p->puff_origin[j][k] = s.orb_pos[j];
        }
    }
}

// The burst's lives while it runs: they cycle from the target.
void burst_cycle(FxOrbPart* p) {
    if (p->light_state == kLightIdle) p->light_state = kLightRising;
    // The step grows with age if an accel is set; init leaves both at zero. burst_spend must use
    // the same formula, or the speed would jump when the ending begins.
    const int32_t streak_step = fx_angle(int64_t{p->age} * p->streak_accel + p->streak_rate);
    for (int32_t k = 0; k < kFxOrbStreaks; ++k) {
        int32_t& life = p->streak_life[k];
        life = fx_angle(int64_t{life} + streak_step);
        if (life >= kFull) {
            life -= kFull;
            p->streak_origin[k] = p->burst_pos;
            ++p->streak_spawns[k];
        }
    }
    const int32_t sprite_step = fx_angle(int64_t{p->age} * p->sprite_accel + p->sprite_rate);
    for (int32_t k = 0; k < kFxOrbSprites; ++k) {
        int32_t& life = p->sprite_life[k];
        life = fx_angle(int64_t{life} + sprite_step);
        if (life > kFull) {
            life -= kFull;
            p->sprite_origin[k] = p->burst_pos;
            ++p->sprite_spawns[k];
        }
    }
}

// The burst's lives while it ends; 1 when every one is spent.
bool burst_spend(FxOrbPart* p) {
    // Set on every ending tick, so the light cannot rise again; at level 0 light_step just drops
    // it back to idle.
    p->light_state = kLightFalling;
    // Counted afresh each tick: a streak parked at kFull passes the limit again and is counted
    // again, so the total is reached only when all are done together.
    int32_t spent = 0;
    const int32_t streak_step = fx_angle(int64_t{p->age} * p->streak_accel + p->streak_rate);
    for (int32_t& life : p->streak_life) {
        if (life < 0) {
            life = kFull;
            ++spent;
        } else {
            life = fx_angle(int64_t{life} + streak_step);
            if (life >= kFull) life = kFull, ++spent;
        }
    }
    const int32_t sprite_step = fx_angle(int64_t{p->age} * p->sprite_accel + p->sprite_rate);
    for (int32_t& life : p->sprite_life) {
        if (life < 0) {
            life = kFull;  // counts from the next tick
        } else {
            life = fx_angle(int64_t{life} + sprite_step);
            // A parked sprite counts only if the step carries it past kFull, so the sprite step
            // must stay above zero or the burst never ends.
            if (life > kFull) life = kFull, ++spent;
        }
    }
    return spent == kFxOrbStreaks + kFxOrbSprites;
}

}  // namespace

void fx_orb_part_init(FxOrbPart* p, const FxOrbLook& look) {
    Vec camera[4];
    // The camera vectors are carried over the memset. Everything else not set below, such as age,
    // phase, light level and emitter positions, starts at zero.
    std::memcpy(camera, p->camera, sizeof camera);
    std::memset(p, 0, sizeof(*p));
    std::memcpy(p->camera, camera, sizeof camera);
    fx_textures_take(p->tex, kTextures, 5);
    p->emitter_count = look.emitter_count;
    // Emitter j starts later by orb_wait / orb_rise_rate ticks per index: a wait of 3360 at rate
    // 336 delays each orb by 10 ticks more than the one before.
    for (int32_t j = 0; j < kFxOrbEmitters; ++j) p->orb_life[j] = -look.orb_wait * j;
    p->orb_rise_rate = 336, p->orb_swell_rate = 2048;
    p->orb_sway = 24.0f, p->orb_arc = 16.0f, p->orb_inner = 2.0f, p->orb_outer = 10.0f;
    p->orb_swell = 6.0f, p->orb_flicker = 1.15f;
    p->orb_core_rgba = {128, 128, 128, 255};
    p->orb_rim_rgba = look.orb_rim_rgba, p->orb_edge_rgba = look.orb_edge_rgba;
    for (auto& emitter : p->puff_life)
        for (int32_t k = 0; k < kFxOrbPuffs; ++k) emitter[k] = -512 * k;
    p->puff_rate = 633, p->puff_spin = 280;
    p->puff_radius = 1.0f, p->puff_radius_grow = 2.5f, p->puff_size_min = 4.0f, p->puff_size = 8.0f;
    p->puff_size_var = 1.0f;
    p->puff_rgba = look.puff_rgba;
    for (int32_t k = 0; k < kFxOrbStreaks; ++k) p->streak_life[k] = -128 * k;
    p->streak_rate = 1043;
    p->streak_len = 48.0f, p->streak_w_min = 0.5f, p->streak_w = 1.5f, p->streak_w_var = 0.2f;
    p->streak_rgba = look.streak_rgba;
    p->streak_tex_size[0] = 128.0f, p->streak_tex_size[1] = 64.0f;
    p->streak_uv[0] = 16, p->streak_uv[1] = 0, p->streak_uv_size[0] = 16, p->streak_uv_size[1] = 16;
    // At 512 per tick, three more sprites start each tick: the lives begin at 0, -170, -341, -512.
    for (int32_t k = 0; k < kFxOrbSprites; ++k) p->sprite_life[k] = -(512 * k / 3);
    p->sprite_rate = 512;
    p->sprite_reach = 32.0f, p->sprite_size_min = 6.0f, p->sprite_size = 20.0f, p->sprite_size_var = 2.0f;
    p->sprite_core_rgba = look.sprite_core_rgba, p->sprite_glow_rgba = look.sprite_glow_rgba;
    p->light_slot = kLightSlot, p->light_flags = kLightFlags;
    for (int i = 0; i < 3; ++i) p->light_rgb[i] = look.light_rgb[i];
}

void fx_orb_emitters_follow(FxOrbPart* p, int32_t first_point) {
    for (int32_t j = 0; j < emitters(p); ++j) {
        // An emitter freezes once its orb has left, so the start of the path no longer moves with
        // the owner. Call this before the first tick: emitter 0 begins at life 0, is past it after
        // one tick and would keep its zeroed position.
        if (p->orb_life[j] <= 0) fx_frame_owner_point(first_point + j, &p->emitter_pos[j]);
    }
}

void fx_orb_part_tick(EffectWorkHeader* h, FxOrbPart* p) {
    Scratch s;
    // Must come first: orb_update needs the distances, the draws need the matrices, and the burst
    // needs burst_pos.
    emitter_frames(h, p, &s);
    orb_update(p, &s);
    puff_update(p, &s);
    const bool bursting = p->phase >= kFxOrbBurst;
    if (bursting) {
        streak_update(p, &s);
        sprite_update(p, &s);
    }
    orb_discs_draw(p, s);
    puff_draw(p, s);
    if (bursting) burst_draw(h, p, s);
    light_step(p);
    lives_step(p, s);
    // Before the burst only orbs, puffs and age advance; the hit flag and the burst's lives are
    // left alone.
    if (!bursting) {
        ++p->age;
        return;
    }
    h->hit = p->phase < kEffectPhaseFadeLast ? 1 : 0;
    const bool ending = p->phase > kEffectPhaseFadeMiddle;
    bool spent = false;
    if (ending) {
        spent = burst_spend(p);
    } else {
        burst_cycle(p);
    }
    // Raised after drawing and stepping, since flicker, spin and the burst steps all read the same
    // age within a tick.
    ++p->age;
    if (spent) {
        p->phase = kEffectPhaseEnded;
        h->hit = 0;
    }
}

namespace {

constexpr int32_t kDiscSegments = 16;
constexpr int32_t kFanQuads = 8;

void put(FxQuadColours* q, int n, const Vec& at, FxRgba colour) {
    q->v[n].colour = colour;
    q->v[n].x = at.x, q->v[n].y = at.y, q->v[n].z = at.z;
}

}  // namespace

// Draws a camera-facing disc of a filled core and a ring around it that blends from rim to edge.
// Only the centre goes through the matrix; the points are laid out around it in view space at one
// depth.
void fx_orb_disc_draw(FxQuadColours* q, const Mtx m, const Vec& local, const float radius[2], FxRgba core, FxRgba rim,
                      FxRgba edge, bool turned) {
    const float r1 = radius[0], r2 = radius[1];
    Vec c;
    float depth = 0.0f;
    point_view_transform(&local, m, &c, &depth);
    // Half a segment, so alternating `turned` shifts the corners between the previous ones.
    const int32_t base = turned ? 0x800 : 0;
    // One point more than segments: the last repeats the first and closes the circle without
    // wrapping the index.
    Vec ring[kDiscSegments + 1], outer[kDiscSegments + 1];
    for (int32_t k = 0; k <= kDiscSegments; ++k) {
        const int32_t angle = base + 0x1000 * k;
        const float sn = fx_sin16(angle), cs = fx_cos16(angle);
        ring[k] = {c.x + r1 * sn, c.y + r1 * cs, c.z};
        outer[k] = {c.x + r2 * sn, c.y + r2 * cs, c.z};
    }
    const int32_t bucket = fx_bucket(depth, static_cast<float>(fx_trunc(r2)));
    // Each quad spans the centre and three neighbouring ring points, covering two segments, so 8
    // quads close all 16.
    for (int32_t f = 0; f < kFanQuads; ++f) {
        put(q, 0, c, core);
        put(q, 1, ring[2 * f], rim);
        put(q, 2, ring[2 * f + 1], rim);
        put(q, 3, ring[2 * f + 2], rim);
        fx_host().prim_add(q, bucket);
    }
    for (int32_t k = 0; k < kDiscSegments; ++k) {
        put(q, 0, ring[k], rim);
        put(q, 1, ring[k + 1], rim);
        put(q, 2, outer[k + 1], edge);
        put(q, 3, outer[k], edge);
        fx_host().prim_add(q, bucket);
    }
}
