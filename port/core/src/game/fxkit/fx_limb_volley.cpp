/*
 * Plays an effect in which emitters on limbs flash, shed embers and send orbs to a target point,
 * where streaks, sprites and a light follow. Each particle is driven by a signed life counter,
 * from which the geometry functions derive place, size and alpha into a stack Scratch that the
 * draw functions then read. The step functions advance the lives after drawing and recycle
 * particles until the phase calls for an end. The part has to be initialised first, because the
 * loops over emitters depend on its count. The phase is otherwise moved from outside; the code
 * here resets it and marks the end.
 */
#include "port/core/src/game/fxkit/fx_limb_volley.h"

#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_math.h"
#include "port/core/src/game/fxkit/fx_orb_swarm.h"
#include "port/core/src/game/fxkit/fx_particle_sets.h"

namespace {

// One full life, and at the same time a quarter turn in 16-bit angles, so fx_sin16(life) eases
// from 0 to 1 across a life. A life at or below 0 is still waiting to start.
constexpr int32_t kFull = 0x4000;
constexpr float kFullF = 16384.0f;
// An orb's counter spans two lives: up to 0x4000 it flies, and from there to 0x8000 it swells at
// the far end.
constexpr int32_t kOrbEnd = 0x8000;
constexpr int32_t kBlendAdd = 1;
constexpr int32_t kLightSlot = 3;
constexpr int32_t kLightFlags = 4;
constexpr SBL_LightPointDesc kLight = {0.99f, 3.5f, 2};
// How far a streak's tail trails its head in life units: 3328 of 16384, about a fifth of the full
// reach.
constexpr int32_t kStreakLag = 3328;
constexpr int32_t kCoreFadeFrom = 0x2200, kCoreFadeTo = 0x3200;
constexpr int32_t kLightRise = 0x1000, kLightFall = 0x300;
constexpr int32_t kTextures[5] = {5, 41, 1, 22, 45};
// The flash fades out from level 3 and is gone from level 7; embers respawn
// into the rising set from level 10.
constexpr int32_t kFlashFullTo = 2, kFlashGone = 7, kFlashFadeSpan = 10, kRecycleLevel = 10;

enum LightState : int32_t { kLightIdle = 0, kLightRising = 1, kLightFalling = 2 };

// Values derived anew on each tick and dropped after drawing. Nothing is initialised here, so a
// draw function may run only once the matching geometry function has filled its arrays on the same
// tick.
struct Scratch {
    float dist[kFxVolleyEmitters];
    Vec flash_start[kFxVolleyEmitters], flash_end[kFxVolleyEmitters];
    uint8_t flash_alpha[kFxVolleyEmitters];
    Vec ember_pos[kFxVolleyEmitters][kFxVolleyEmbers];
    float ember_size[kFxVolleyEmitters][kFxVolleyEmbers];
    uint8_t ember_alpha[kFxVolleyEmitters][kFxVolleyEmbers];
    Vec orb_pos[kFxVolleyEmitters];
    float orb_radius[kFxVolleyEmitters][2];
    uint8_t orb_alpha[kFxVolleyEmitters][2];
    Vec streak_head[kFxVolleyStreaks], streak_tail[kFxVolleyStreaks];
    float streak_width[kFxVolleyStreaks];
    uint8_t streak_alpha[kFxVolleyStreaks];
    Vec sprite_pos[kFxVolleySprites];
    float sprite_size[kFxVolleySprites];
    uint8_t sprite_core_alpha[kFxVolleySprites], sprite_glow_alpha[kFxVolleySprites];
};

int32_t clamp_full(int32_t v) { return v < 0 ? 0 : (v > kFull ? kFull : v); }
bool odd(int32_t v) { return (v & 1) != 0; }
// Both ends are excluded: 0 and below means waiting, and 0x4000 is where finished particles are
// parked, so neither gets drawn.
bool shown(int32_t v) { return v >= 1 && v <= kFull - 1; }
Vec plus(const Vec& a, const Vec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec times(const Vec& v, float s) { return {v.x * s, v.y * s, v.z * s}; }
// Holds the full alpha for the first half of a life, then falls linearly to 0 at 0x4000. With full
// 128 and t 0x3000 the result is 128 * 0x1000 >> 13 = 64.
uint8_t fade_half(uint8_t full, int32_t t) { return t < 0x2000 ? full : static_cast<uint8_t>((full * (kFull - t)) >> 13); }
// A unit direction made from two angles that advance by fixed steps per index, which scatters
// neighbours over a sphere. It depends on n alone, so a particle keeps its direction between ticks
// without storing it.
Vec shell(int32_t n) {
    const int64_t a = 22627 + int64_t{9048} * n, b = 9046 + int64_t{21336} * n;
    return {fx_sin16(b) * fx_sin16(a), fx_cos16(a), fx_cos16(b) * fx_sin16(a)};
}
float wobble(int32_t n) { return fx_sin16(21539 + int64_t{22611} * n); }
// Clamps the count to 1 through 4. Every loop over emitters goes through this, which keeps the
// indices inside the fixed arrays whatever emitter_count holds; a count of 0 still runs one
// emitter.
int32_t emitters(const FxLimbVolleyPart* p) {
    return p->emitter_count < 1 ? 1 : (p->emitter_count > kFxVolleyEmitters ? kFxVolleyEmitters : p->emitter_count);
}
// The life gained per tick. It grows with the part's age when accel is positive and is the plain
// rate when accel is 0.
int32_t step_of(int32_t age, int32_t accel, int32_t rate) { return fx_angle(int64_t{age} * accel + rate); }

void emitter_frames(EffectWorkHeader* h, FxLimbVolleyPart* p, Scratch* s) {
    for (int32_t j = 0; j < emitters(p); ++j) {
        // The target point is read again on each tick, so burst_pos follows it, while particles
        // already under way keep the origin stored for them.
        p->burst_pos = h->target_point0;
        vec_sub(&p->burst_pos, &p->emitter_pos[j], &p->aim);
        s->dist[j] = vec_mag(&p->aim);
        int32_t pitch = 0, heading = 0;
        fx_beam_aim(&p->emitter_pos[j], &p->burst_pos, &pitch, &heading);
        h->root_rotation[0] = pitch, h->root_rotation[1] = heading, h->root_rotation[2] = 0;
        // The header's root transform is borrowed to build a matrix for each emitter, turned so
        // that +Y runs along the line to the burst point. It has to be copied out before the next
        // pass overwrites it, and after the loop the header still holds the last emitter's
        // transform.
        h->root_position = p->emitter_pos[j];
        h->root_scale = {1.0f, 1.0f, 1.0f};
        fx_transform(h);
        std::memcpy(p->emitter_mtx[j], h->root_modelview, sizeof(Mtx));
    }
}

void flash_geometry(const FxLimbVolleyPart* p, Scratch* s) {
    for (int32_t j = 0; j < emitters(p); ++j) {
        const int32_t level = p->emitter_level[j];
        float reach = p->flash_reach;
        // From level 2 the spike lengthens; flash_draw applies the same factor to its width and to
        // the round flash, so the shapes grow together.
        if (level >= 2) reach *= p->flash_grow;
        Vec limb;
        vec_sub(&p->limb_tip[j], &p->limb_base[j], &limb);
        s->flash_start[j] = p->emitter_pos[j];
        // The reach is a multiple of the limb vector, so the spike points along the limb and its
        // length scales with the limb's.
        s->flash_end[j] = plus(p->emitter_pos[j], times(limb, reach));
        const uint8_t a = p->flash_rgba.a;
        const int32_t left = kFlashGone - level > 0 ? kFlashGone - level : 0;
        // The divisor is 10 although at most 4 levels remain, so the alpha drops at once instead
        // of easing from full. With a = 200, level 2 gives 200, level 3 gives 200 * 4 / 10 = 80,
        // level 6 gives 20 and level 7 gives 0.
        s->flash_alpha[j] = level <= kFlashFullTo ? a : static_cast<uint8_t>(a * left / kFlashFadeSpan);
    }
}

void ember_geometry(FxLimbVolleyPart* p, Scratch* s) {
    for (int32_t j = 0; j < emitters(p); ++j) {
        for (int32_t k = 0; k < kFxVolleyEmbers; ++k) {
            // Numbers the embers across all emitters, so ember k of one emitter gets another
            // direction and size than ember k of the next.
            const int32_t n = kFxVolleyEmbers * j + k;
            int32_t t = p->ember_life[j][k];
            if (t > kFull) t = kFull;
            // A waiting ember is pinned to its emitter on each tick. Once its life is positive the
            // origin stays put, so it flies from where it was born even if the limb moves on.
            if (t <= 0) {
                p->ember_origin[j][k] = p->emitter_pos[j];
                t = 0;
            }
            const bool recycled = p->ember_recycled[j][k] != 0;
            const float rho = fx_sin16(t) * (recycled ? p->ember2_radius : p->ember_radius);
            const int64_t a = 22627 + int64_t{9048} * n, b = 9046 + int64_t{21336} * n;
            Vec offset = {fx_sin16(b) * fx_sin16(a) * rho, fx_cos16(a) * rho, fx_cos16(b) * fx_sin16(a) * rho};
            uint8_t source;
            if (recycled) {
                // Recycled embers also climb in proportion to life, on top of the eased spread: at
                // t = 0x2000 the lift is half of ember2_rise.
                offset.y += static_cast<float>(t) * p->ember2_rise / kFullF;
                s->ember_size[j][k] = (wobble(n) * p->ember2_size_var + p->ember2_size) * fx_sin16(t) + p->ember_size_min;
                source = p->ember2_rgba.a;
            } else {
                s->ember_size[j][k] = (wobble(n) * p->ember_size_var + p->ember_size) * fx_sin16(t) + p->ember_size_min;
                source = p->ember_rgba.a;
            }
            s->ember_pos[j][k] = plus(p->ember_origin[j][k], offset);
            s->ember_alpha[j][k] = fade_half(source, t);
        }
    }
}

void orb_geometry(const FxLimbVolleyPart* p, Scratch* s) {
    for (int32_t j = 0; j < emitters(p); ++j) {
        const int32_t g = p->orb_life[j];
        // Splits the one counter into flight e and swell f. At g = 0x5000, e is held at 0x4000, so
        // the orb sits at the target, and f is 0x1000, a quarter of the swell.
        const int32_t e = clamp_full(g), f = clamp_full(fx_angle(int64_t{g} - kFull));
        // The position is in the emitter's own frame, where +Y leads to the target. The sideways
        // arc uses twice the angle, so it is 0 at both ends of the flight and greatest halfway.
        s->orb_pos[j] = {0.0f, static_cast<float>(e) * s->dist[j] / kFullF, -fx_sin16(2 * int64_t{e}) * p->orb_arc};
        float inner = p->orb_inner, outer = p->orb_outer;
        if (g >= kFull) {
            // With the default swell of 6 and f = 0x1000, grow is 6 / 4 + 1 = 2.5, which takes the
            // default radii 2 and 10 to 5 and 25.
            const float grow = p->orb_swell * static_cast<float>(f) / kFullF + 1.0f;
            inner *= grow, outer *= grow;
        }
        if (odd(p->age)) inner *= p->orb_flicker, outer *= p->orb_flicker;
        s->orb_radius[j][0] = inner, s->orb_radius[j][1] = outer;
        const uint8_t core = p->orb_core_rgba.a, rim = p->orb_rim_rgba.a;
        // Full alpha for three quarters of the swell, then linear to 0 over the last 0x1000 units:
        // core 255 at f = 0x3800 gives 255 * 0x800 >> 12 = 127.
        s->orb_alpha[j][0] = f < 0x3000 ? core : static_cast<uint8_t>((core * (kFull - f)) >> 12);
        s->orb_alpha[j][1] = f < 0x3000 ? rim : static_cast<uint8_t>((rim * (kFull - f)) >> 12);
    }
}

// A point `along` life units out from `at` in direction u.
Vec streak_point(const Vec& at, const Vec& u, float along, float len, FxVolleyStreakReach reach) {
    if (reach == FxVolleyStreakReach::distance) return plus(at, times(u, along * len / kFullF));
    return {at.x + u.x * along * len / kFullF, at.y + u.y * along * len / kFullF, at.z + u.z * along * len / kFullF};
}

void streak_geometry(FxLimbVolleyPart* p, Scratch* s, FxVolleyStreakReach reach) {
    for (int32_t k = 0; k < kFxVolleyStreaks; ++k) {
        int32_t t = p->streak_life[k];
        if (t > kFull) t = kFull;
        // As with embers, the origin tracks the burst point until the streak starts and is then
        // left alone.
        if (t <= 0) {
            p->streak_origin[k] = p->burst_pos;
            t = 0;
        }
        s->streak_width[k] = fx_sin16(t) * (wobble(k) * p->streak_w_var + p->streak_w) + p->streak_w_min;
        const Vec u = shell(k);
        s->streak_head[k] = streak_point(p->streak_origin[k], u, static_cast<float>(t), p->streak_len, reach);
        // The lagged value is not clamped, so a young streak's tail lies behind its origin. With a
        // length of 48, t = 4096 puts the head 12 units out and the tail 2.25, while t = 1024 puts
        // the tail at -6.75.
        s->streak_tail[k] = streak_point(p->streak_origin[k], u, static_cast<float>(t - kStreakLag), p->streak_len, reach);
        uint8_t alpha = fade_half(p->streak_rgba.a, t);
        // Halves the alpha on odd ticks. The part's initial state has streak_flicker at 0, so this
        // stays off unless the field is set afterwards.
        if (p->streak_flicker != 0.0f && odd(p->age)) alpha /= 2;
        s->streak_alpha[k] = alpha;
    }
}

void sprite_geometry(FxLimbVolleyPart* p, Scratch* s) {
    for (int32_t k = 0; k < kFxVolleySprites; ++k) {
        int32_t t = p->sprite_life[k];
        if (t > kFull) t = kFull;
        if (t <= 0) {
            p->sprite_origin[k] = p->burst_pos;
            t = 0;
        }
        const Vec u = shell(k);
        const float st = fx_sin16(t);
        s->sprite_pos[k] = {p->sprite_origin[k].x + u.x * st * p->sprite_reach,
                            p->sprite_origin[k].y + u.y * st * p->sprite_reach,
                            p->sprite_origin[k].z + u.z * st * p->sprite_reach};
        s->sprite_size[k] = st * (wobble(k) * p->sprite_size_var + p->sprite_size) + p->sprite_size_min;
        const uint8_t a1 = p->sprite_core_rgba.a, a2 = p->sprite_glow_rgba.a;
        if (t < kCoreFadeFrom) {
            s->sprite_core_alpha[k] = a1;
        } else {
            // The core is gone from 0x3200 on, while the glow below is still near its peak, so the
            // sprite changes from one look to the other.
            const int32_t left = kCoreFadeTo - t > 0 ? kCoreFadeTo - t : 0;
            s->sprite_core_alpha[k] = static_cast<uint8_t>(((a1 * left) >> 9) / 7);
        }
        // The glow is a ramp up and down in the second half of the life: 0 until 0x2000, full at
        // 0x3000, back to 0 at 0x4000. With a2 = 128 both t = 0x2800 and t = 0x3800 give 64.
        uint8_t glow = 0;
        if (t >= 0x3000) {
            glow = static_cast<uint8_t>(((kFull - t) * a2) >> 12);
        } else if (t >= 0x2000) {
            glow = static_cast<uint8_t>(((t - 0x2000) * a2) >> 12);
        }
        s->sprite_glow_alpha[k] = glow;
    }
}

void flash_draw(const EffectWorkHeader* h, const FxLimbVolleyPart* p, const Scratch& s) {
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(p->tex[0]), kBlendAdd);
    const int64_t turn = fx_angle(int64_t{p->age} * p->flash_spin) - 0x2000;
    for (int32_t j = 0; j < emitters(p); ++j) {
        const int32_t level = p->emitter_level[j];
        // Level 0 means the emitter has not fired yet; an alpha of 0 means its flash has already
        // faded out.
        if (level <= 0 || s.flash_alpha[j] == 0) continue;
        float width = p->flash_width, blob = p->flash_size;
        if (level >= 2) width *= p->flash_grow, blob *= p->flash_grow;
        float depth[2] = {0.0f, 0.0f};
        Vec start, end;
        point_view_transform(&s.flash_start[j], h->view, &start, &depth[0]);
        point_view_transform(&s.flash_end[j], h->view, &end, &depth[1]);
        const FxRgba colour = {p->flash_rgba.r, p->flash_rgba.g, p->flash_rgba.b, s.flash_alpha[j]};
        std::memcpy(&q.colour, &colour, sizeof colour);
        fx_sprite_corners(&q, start, blob, turn);
        fx_host().prim_add(&q, fx_bucket(depth[0], blob));
        Vec band[4];
        fx_beam_quad(band, start, end, depth, width, width);
        // The spike is a triangle: the two corners beside the emitter and the tip.
        const Vec spike[4] = {band[0], end, band[1], start};
        for (int i = 0; i < 4; ++i) q.corners[i].x = spike[i].x, q.corners[i].y = spike[i].y, q.corners[i].z = spike[i].z;
        fx_host().prim_add(&q, fx_bucket(depth[0]));
    }
}

void ember_draw(const EffectWorkHeader* h, const FxLimbVolleyPart* p, const Scratch& s) {
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(p->tex[1]), kBlendAdd);
    const int64_t spin = fx_angle(int64_t{p->age} * p->ember_spin);
    for (int32_t j = 0; j < emitters(p); ++j) {
        for (int32_t k = 0; k < kFxVolleyEmbers; ++k) {
            if (!shown(p->ember_life[j][k])) continue;
            const FxRgba colour = {p->ember_rgba.r, p->ember_rgba.g, p->ember_rgba.b, s.ember_alpha[j][k]};
            std::memcpy(&q.colour, &colour, sizeof colour);
            Vec c;
            float depth = 0.0f;
            point_view_transform(&s.ember_pos[j][k], h->view, &c, &depth);
            // A fixed tilt for each index on top of the shared spin, so the embers' quads do not
            // all face the same way up.
            const int64_t turn = spin - 0x2000 + int64_t{8352} * k - int64_t{6384} * (k / 3);
            fx_sprite_corners(&q, c, s.ember_size[j][k], turn);
            fx_host().prim_add(&q, fx_bucket(depth, s.ember_size[j][k]));
        }
    }
}

void orb_draw(const FxLimbVolleyPart* p, const Scratch& s) {
    FxQuadColours q;
    fx_quad_colours_prepare(&q, kFxCameraSpace, kBlendAdd);
    for (int32_t j = 0; j < emitters(p); ++j) {
        // Orbs have their own range test because their life runs to 0x8000; shown() would hide
        // them through the whole swell.
        if (p->orb_life[j] < 1 || p->orb_life[j] > kOrbEnd - 1) continue;
        const FxRgba core = {p->orb_core_rgba.r, p->orb_core_rgba.g, p->orb_core_rgba.b, s.orb_alpha[j][0]};
        const FxRgba rim = {p->orb_rim_rgba.r, p->orb_rim_rgba.g, p->orb_rim_rgba.b, s.orb_alpha[j][1]};
        // Relies on the matrix that emitter_frames stored on this tick, since the orb's position
        // is relative to it.
        fx_orb_disc_draw(&q, p->emitter_mtx[j], s.orb_pos[j], s.orb_radius[j], core, rim, p->orb_edge_rgba, odd(p->age));
    }
}

void burst_draw(const EffectWorkHeader* h, const FxLimbVolleyPart* p, const Scratch& s) {
    const FxRgba sr = p->streak_rgba, core = p->sprite_core_rgba;
    fx_streak_set_draw(h->view, {.life = p->streak_life, .head = s.streak_head, .tail = s.streak_tail,
                                 .width = s.streak_width, .alpha = s.streak_alpha, .count = kFxVolleyStreaks,
                                 .tex = p->tex[4], .rgb = {sr.r, sr.g, sr.b},
                                 .rect = {p->streak_uv[0], p->streak_uv[1], p->streak_uv_size[0], p->streak_uv_size[1]},
                                 .tex_size = {p->streak_tex_size[0], p->streak_tex_size[1]}});
    fx_sprite_set_draw(h->view, {.life = p->sprite_life, .centre = s.sprite_pos, .size = s.sprite_size,
                                 .core_alpha = s.sprite_core_alpha, .glow_alpha = s.sprite_glow_alpha,
                                 .count = kFxVolleySprites, .age = p->age, .spin = p->sprite_spin,
                                 .tex_odd = p->tex[1], .tex_even = p->tex[2], .core_rgb = {core.r, core.g, core.b},
                                 .glow_rgba = p->sprite_glow_rgba});
}

void light_step(FxLimbVolleyPart* p) {
    p->light_pos = p->burst_pos;
    if (p->light_state == kLightFalling) {
        // Falls by 0x300 a tick and lands on exactly 0 with the state back to idle. From 0x4000
        // that takes 22 ticks: 21 steps leave 256, and the next one finishes.
        if (p->light_level >= 0) {
            const int32_t before = p->light_level;
            p->light_level -= kLightFall;
            if (before <= kLightFall) p->light_state = kLightIdle, p->light_level = 0;
        }
    } else if (p->light_state == kLightRising) {
        // Capping the old level at 0x3000 before adding 0x1000 makes 0x4000 a fixed point: 0,
        // 0x1000, 0x2000, 0x3000, 0x4000, and then 0x4000 again on each later tick.
        if (p->light_level <= kFull) p->light_level = (p->light_level < 0x3000 ? p->light_level : 0x3000) + kLightRise;
    }
    // Submitted on every tick, even while idle at level 0.
    fx_light_point(p->light_slot, static_cast<uint16_t>(p->light_flags), p->light_rgb, p->light_level, p->light_pos,
                   kLight);
}

// The embers' and orbs' lives; the embers ended on this tick.
int32_t emitter_lives_step(FxLimbVolleyPart* p) {
    const bool ending = p->phase > kEffectPhaseFadeMiddle;
    int32_t ended = 0;
    for (int32_t j = 0; j < emitters(p); ++j) {
        const int32_t level = p->emitter_level[j];
        // Until an emitter's level leaves 0 its embers do not age, so their staggered start counts
        // from the moment it fires.
        if (level == 0) continue;
        for (int32_t k = 0; k < kFxVolleyEmbers; ++k) {
            int32_t& life = p->ember_life[j][k];
            // When ending, an ember that never started is treated as finished at once, so the end
            // need not wait for its delay to run out.
            if (ending && life < 0) {
                life = kFull;
            } else {
                const bool recycled = p->ember_recycled[j][k] != 0;
                // First-generation embers speed up with age if ember_accel is set; recycled ones
                // keep the constant rate.
                life = fx_angle(int64_t{life} + (recycled ? p->ember_rate : step_of(p->age, p->ember_accel, p->ember_rate)));
                if (life < kFull) continue;
            }
            if (level < kRecycleLevel) {
                // Subtracting a full life instead of zeroing keeps the overshoot, and with it the
                // spacing between embers. At rate 640 a life of 16000 becomes 16640 and restarts
                // at 256.
                life -= kFull;
                p->ember_origin[j][k] = p->emitter_pos[j];
            } else if (ending) {
                // Parked at exactly 0x4000, where it is not drawn. With a positive step it passes
                // the limit again on the next tick, so the returned count covers all embers parked
                // so far, not just new ones.
                life = kFull;
                ++ended;
            } else {
                life -= kFull;
                p->ember_origin[j][k] = p->emitter_pos[j];
                p->ember_recycled[j][k] = 1;
            }
        }
    }
    for (int32_t j = 0; j < emitters(p); ++j) {
        if (p->emitter_level[j] == 0) continue;
        int32_t& orb = p->orb_life[j];
        // The rate switches once the orb has arrived. At the initial swell rate of 2048 the swell
        // from 0x4000 to 0x8000 takes 8 ticks, and the cap below then holds the orb at its undrawn
        // end value.
        orb = fx_angle(int64_t{orb} + (orb >= kFull ? p->orb_swell_rate : p->orb_rise_rate));
        if (orb > kOrbEnd) orb = kOrbEnd;
    }
    return ended;
}

// The burst's lives; whether every streak, and every sprite, ended on this tick.
void burst_lives_step(FxLimbVolleyPart* p, bool* streaks_ended, bool* sprites_ended) {
    const bool ending = p->phase > kEffectPhaseFadeMiddle;
    int32_t streaks = 0, sprites = 0;
    const int32_t streak_step = step_of(p->age, p->streak_accel, p->streak_rate);
    for (int32_t k = 0; k < kFxVolleyStreaks; ++k) {
        int32_t& life = p->streak_life[k];
        // A streak still waiting is finished and counted on this same tick; a waiting sprite is
        // parked here too but joins the count later.
        if (ending && life < 0) {
            life = kFull;
            ++streaks;
            continue;
        }
        life = fx_angle(int64_t{life} + streak_step);
        if (life < kFull) continue;
        if (ending) {
            life = kFull;
            ++streaks;
        } else {
            life -= kFull;
            p->streak_origin[k] = p->burst_pos;
        }
    }
    const int32_t sprite_step = step_of(p->age, p->sprite_accel, p->sprite_rate);
    for (int32_t k = 0; k < kFxVolleySprites; ++k) {
        int32_t& life = p->sprite_life[k];
        if (ending && life < 0) {
            life = kFull;  // counts from the next tick
            continue;
        }
        life = fx_angle(int64_t{life} + sprite_step);
        // The test is strict, unlike the streaks' one: a sprite that lands on exactly 0x4000 stays
        // there for a tick and is wrapped or counted on the next. At rate 512 with no acceleration
        // the first sprite does this after 32 ticks.
        if (life <= kFull) continue;
        if (ending) {
            life = kFull;
            ++sprites;
        } else {
            life -= kFull;
            p->sprite_origin[k] = p->burst_pos;
        }
    }
    *streaks_ended = streaks == kFxVolleyStreaks;
    *sprites_ended = sprites == kFxVolleySprites;
}

}  // namespace

void fx_volley_part_init(FxLimbVolleyPart* p, const FxVolleyLook& look) {
    Vec camera[4];
    // The camera values have to be set aside because the clear below wipes the whole part. Fields
    // not assigned afterwards start at 0, among them age, phase, the levels and the accelerations,
    // so a caller's own values for these must be written after this call.
    std::memcpy(camera, p->camera, sizeof camera);
    std::memset(p, 0, sizeof(*p));
    std::memcpy(p->camera, camera, sizeof camera);
    fx_textures_take(p->tex, kTextures, 5);
    p->emitter_count = look.emitter_count;
    p->orb_rise_rate = look.orb_rise_rate, p->orb_swell_rate = 2048;
    p->orb_arc = look.orb_arc;
    p->flash_width = look.flash_width, p->flash_reach = look.flash_reach, p->flash_size = look.flash_size;
    p->flash_grow = look.flash_grow;
    p->flash_spin = 29575;
    p->flash_rgba = look.flash_rgba;
    for (auto& emitter : p->ember_life)
        for (int32_t k = 0; k < kFxVolleyEmbers; ++k) emitter[k] = -256 * k;
    p->ember_rate = 640;
    p->ember_radius = 8.0f, p->ember_size_var = 2.0f, p->ember_size_min = 0.5f, p->ember_size = 8.0f;
    p->ember_rgba = {128, 112, 96, 8};
    p->ember2_rise = 15.0f, p->ember2_radius = 2.0f, p->ember2_size_var = 0.2f, p->ember2_size = 2.5f;
    p->ember2_rgba = {128, 112, 96, 8};
    p->orb_inner = look.orb_inner, p->orb_outer = look.orb_outer, p->orb_swell = look.orb_swell;
    p->orb_flicker = 1.15f;
    p->orb_core_rgba = {128, 128, 128, 255};
    p->orb_rim_rgba = look.orb_rim_rgba, p->orb_edge_rgba = look.orb_edge_rgba;
    for (int32_t k = 0; k < kFxVolleyStreaks; ++k) p->streak_life[k] = -128 * k;
    p->streak_rate = 1043;
    p->streak_len = 48.0f, p->streak_w_min = 0.5f, p->streak_w = 1.5f, p->streak_w_var = 0.2f;
    p->streak_rgba = look.streak_rgba;
    p->streak_tex_size[0] = 128.0f, p->streak_tex_size[1] = 64.0f;
    p->streak_uv[0] = 16, p->streak_uv[1] = 0, p->streak_uv_size[0] = 16, p->streak_uv_size[1] = 16;
    // Multiplies before dividing to keep the spacing even in integers: sprite 1 starts at -170 and
    // sprite 95 at -16213.
    for (int32_t k = 0; k < kFxVolleySprites; ++k) p->sprite_life[k] = -(kFull * k / kFxVolleySprites);
    p->sprite_rate = 512;
    p->sprite_reach = 32.0f, p->sprite_size_min = 6.0f, p->sprite_size = 20.0f, p->sprite_size_var = 2.0f;
    p->sprite_core_rgba = look.sprite_core_rgba, p->sprite_glow_rgba = look.sprite_glow_rgba;
    p->light_slot = kLightSlot, p->light_flags = kLightFlags;
    for (int i = 0; i < 3; ++i) p->light_rgb[i] = look.light_rgb[i];
}

// Needs emitter_count to be set already, and emitter_points must hold an entry for each emitter in
// use.
void fx_volley_limbs_read(FxLimbVolleyPart* p, const int32_t* emitter_points) {
    for (int32_t j = 0; j < emitters(p); ++j) {
        fx_frame_owner_point(2 * j, &p->limb_tip[j]);
        fx_frame_owner_point(2 * j + 1, &p->limb_base[j]);
    }
    for (int32_t j = 0; j < emitters(p); ++j) fx_frame_owner_point(emitter_points[j], &p->emitter_pos[j]);
}

void fx_volley_levels_raise(FxLimbVolleyPart* p, const int32_t* from, int32_t frame) {
    for (int32_t j = 0; j < emitters(p); ++j) {
        // A call adds at most one level, so an emitter needs 13 calls to reach the top. The levels
        // act as a clock for the flash and for ember recycling.
        if (frame >= from[j] && p->emitter_level[j] < kFxVolleyLevelTop) ++p->emitter_level[j];
    }
}

// The order matters: the frames give the distances, matrices and burst point that the geometry
// uses, and the geometry fills what the drawing reads. Lives advance last, so a tick shows the
// state left by the one before it.
void fx_volley_update(EffectWorkHeader* h, FxLimbVolleyPart* p, FxVolleyStreakReach reach) {
    Scratch s;
    emitter_frames(h, p, &s);
    // Both flags are taken once and used for geometry and drawing alike, so the scratch arrays of
    // a skipped stage are never read.
    const bool flashing = p->phase <= kEffectPhaseFadeFirst;
    const bool bursting = p->phase >= kFxVolleyBurst;
    if (flashing) flash_geometry(p, &s);
    ember_geometry(p, &s);
    orb_geometry(p, &s);
    if (bursting) {
        streak_geometry(p, &s, reach);
        sprite_geometry(p, &s);
    }
    if (flashing) flash_draw(h, p, s);
    ember_draw(h, p, s);
    orb_draw(p, s);
    if (bursting) burst_draw(h, p, s);
    light_step(p);
    const int32_t embers_ended = emitter_lives_step(p);
    if (!bursting) {
        // The age has to advance on this early path as well, since flicker, spin and acceleration
        // depend on it. The hit flag is left untouched before the burst.
        ++p->age;
        return;
    }
    h->hit = p->phase < kEffectPhaseFadeLast ? 1 : 0;
    // The light was already stepped above, so a state chosen here first shows in its level on the
    // next tick.
    if (p->phase > kEffectPhaseFadeMiddle) {
        p->light_state = kLightFalling;
    } else if (p->light_state == kLightIdle) {
        p->light_state = kLightRising;
    }
    bool streaks_ended = false, sprites_ended = false;
    burst_lives_step(p, &streaks_ended, &sprites_ended);
    ++p->age;
    // Two of the three sets complete on one tick; the ember set counts only at exactly one emitter's worth.
    const int32_t complete = (embers_ended == kFxVolleyEmbers ? 1 : 0) + (streaks_ended ? 1 : 0) + (sprites_ended ? 1 : 0);
    if (complete == 2) {
        p->phase = kEffectPhaseEnded;
        h->hit = 0;
    }
}
