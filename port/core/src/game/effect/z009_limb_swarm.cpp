// z009: swarms of camera-facing sprites. An aura rises along the actor's limb
// from the first tick; from frame 28 a fan of sprites flies from the limb
// towards the targets' distance; from frame 55 shells and cores pulse round
// every target while it is hit; from frame 91 all of it fades, and the effect
// ends once the last sprite has run out.
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_actor_rows.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_sprite_sets.h"

namespace {

constexpr int32_t kJointLimbStart = 71, kJointLimbEnd = 70;
constexpr int32_t kTextureCount = 4;
constexpr int32_t kTextures[kTextureCount] = {46, 46, 18, 1};
constexpr int32_t kTexShell = 0, kTexFlip = 1, kTexGlow = 2;
constexpr FxEnding kEnding = {199, FxCap::above, kFxHit};

constexpr int32_t kRings = 16, kRingSprites = 10, kAura = kRings * kRingSprites;
constexpr int32_t kFanRows = 12, kFanRowSprites = 20, kFan = kFanRows * kFanRowSprites;
constexpr int32_t kGroups = 3, kGroupSprites = 80, kSwarm = kGroups * kGroupSprites;
constexpr int32_t kFlipCells = 4;
// Lives run from 0 to kFxLifeFull, 0x4000 by the 1 / 16384 scale. With the fade starting at 0x2000
// the remaining half is 2^13 long, which is what the shifts by 13 below divide out; moving
// kHalfLife alone would make alpha jump.
constexpr int32_t kHalfLife = 0x2000, kCoreFadeFrom = 0x3000;
constexpr int32_t kUpright = -0x2000;
constexpr float kPerLife = 6.103515625e-05f;  // 1 / 16384
constexpr float kFanReach = 1.5f;
constexpr float kAuraRise = 4.0f, kAura2Rise = 8.0f;
constexpr float kShellFlicker = 1.4f;

// Phase rules: from frame F a phase below P becomes P.
struct PhaseRule {
    int32_t from, phase;
};
// tick applies these after update, so a phase set on frame 27 is first seen by the next update.
// The rules rise and only ever raise the phase, so an effect that has already ended is not pulled
// back into the fade.
constexpr PhaseRule kRules[] = {{27, 1}, {31, 2}, {54, 3}, {90, kEffectPhaseFadeLast}};
constexpr int32_t kFanRunning = 1, kFanStopping = 2, kHitting = 3;

struct Swarm {
    int32_t timer[kSwarm];
    int32_t speed, accel, spin;
    float radius_amp, size_wobble, size;
    FxRgba colour;
};

// Holds what has to survive between ticks. start_part zeroes it, so a field not set there begins
// at 0, including phase, frame and the launched flags.
struct Part {
    uint32_t tex[kTextureCount];
    int32_t frame;
    int32_t phase;
    int32_t aura_on;
    Vec target_point[kEffectWorkRows];
    Vec aim_point;
    Vec limb0, limb1;
    int32_t fan_angle[kFan];
    // Base and velocity are frozen when a fan sprite launches, so it keeps its path even if the
    // limb or the target moves later. fan_launched at 0 asks lay_fan to take them again.
    Vec fan_base[kFan];
    Vec fan_velocity[kFan];
    int16_t fan_launched[kFan];
    int32_t fan_timer[kFan];
    int32_t fan_speed;
    float fan_radius, fan_radius_amp, fan_size, fan_size_amp;
    FxRgba fan_colour;
    int32_t flip_blend;
    int32_t aura_spread, aura_spread_step;
    Vec aura_base[kAura];
    int16_t aura_launched[kAura];
    int32_t aura_timer[kAura];
    int32_t aura_speed;
    float aura_radius, aura_radius_amp, aura_size, aura_size_amp;
    FxRgba aura_colour;
    int16_t flip_tex_w, flip_tex_h, flip_u, flip_v, flip_cell_w, flip_cell_h;
    float aura2_size, aura2_size_amp;
    FxRgba aura2_colour;
    Swarm shell;
    float shell_flicker;
    Swarm core;
};
static_assert(kEffectWorkHeaderBytes + sizeof(Part) <= 15052);

struct Layout {
    EffectWorkHeader header;
    Part part;
};

// One tick's sprites, laid out before they are drawn.
struct Scratch {
    // update leaves this uninitialised. The aura and fan arrays are then filled completely, the
    // shell and core arrays only for the target groups in play, so draw must stop at that same
    // group count.
    Vec fan_pos[kFan];
    float fan_size[kFan];
    uint8_t fan_alpha[kFan];
    Vec aura_pos[kAura];
    float aura_size[kAura];
    uint8_t aura_alpha[kAura];
    Vec aura2_pos[kAura];
    float aura2_size[kAura];
    uint8_t aura2_alpha[kAura];
    Vec shell_pos[kSwarm];
    float shell_size[kSwarm];
    uint8_t shell_alpha[kSwarm];
    Vec core_pos[kSwarm];
    float core_size[kSwarm];
    uint8_t core_alpha[kSwarm];
};

// A timer below 0 is a sprite still waiting for its turn; clamped, it is laid out as if just born.
int32_t clamp_life(int32_t t) { return t < 0 ? 0 : (t > kFxLifeFull ? kFxLifeFull : t); }
float share(int32_t t) { return static_cast<float>(t) * kPerLife; }
// Full alpha through the first half of life, then a straight fall to 0. With a = 0x80 and t =
// 0x3000 it gives 0x1000 * 0x80 >> 13 = 0x40.
uint8_t fade(uint8_t a, int32_t t) { return t < kHalfLife ? a : static_cast<uint8_t>(((kFxLifeFull - t) * a) >> 13); }

// The point of sphere index k at radius r about nothing: the sprites' shared scatter.
Vec scatter(int32_t k, float r) {
    // The direction depends on k alone, so a sprite moves straight outwards as r grows and no
    // direction has to be stored. The sines and cosines make a unit vector, so the offset's length
    // is r.
    const int64_t th = 0x5863 + int64_t{k} * 0x2358, ph = 0x2356 + int64_t{k} * 0x5358;
    return {fx_sin16(th) * r * fx_sin16(ph), r * fx_cos16(th), fx_sin16(th) * r * fx_cos16(ph)};
}

Vec along(const Vec& from, const Vec& d, float f) { return {from.x + d.x * f, from.y + d.y * f, from.z + d.z * f}; }

// Returns what fx_textures_take gave; on 0, z009_main reports the effect finished. It clears only
// Part, since z009_main has already started the header by then.
int start_part(Part* p) {
    std::memset(p, 0, sizeof(*p));
    const int all = fx_textures_take(p->tex, kTextures, kTextureCount);
    for (int32_t g = 0; g < kFanRows; ++g) {
        for (int32_t j = 0; j < kFanRowSprites; ++j) {
            const int32_t k = g * kFanRowSprites + j;
            // Heading in 65536ths of a turn. The 20 sprites of a row spread over almost 135
            // degrees, and each row is turned a little further than the last. For g = 6 and j = 10
            // it is 4096 + 614 + 12288 = 16998.
            p->fan_angle[k] = 0x1000 + 1228 * g / 12 + j * 24576 / 20;
            // Negative start values are launch delays. Sprite g = 3, j = 10 starts at -768 - 1536
            // = -2304, and at 384 a tick it first goes above 0 on the seventh advance.
            p->fan_timer[k] = -fx_trunc(76.8f * static_cast<float>(j)) - 512 * g;
        }
    }
    p->fan_speed = 384;
    p->fan_radius = 1.0f, p->fan_radius_amp = 6.0f, p->fan_size = 4.0f, p->fan_size_amp = 20.0f;
    p->fan_colour = {0x80, 0x50, 0x80, 0x80};
    p->flip_blend = 1;
    p->aura_spread_step = 0x400;
    // The ten sprites of a ring are a tenth of a life apart, e = 5 at -8192, so a running ring
    // shows ten different ages rather than pulsing as one.
    for (int32_t r = 0; r < kRings; ++r)
        for (int32_t e = 0; e < kRingSprites; ++e) p->aura_timer[r * kRingSprites + e] = -(e * 16384 / 10);
    p->aura_speed = 0x400;
    p->aura_radius = 0.5f, p->aura_radius_amp = 1.0f, p->aura_size = 4.0f, p->aura_size_amp = 4.0f;
    p->aura_colour = {0x80, 0x50, 0x80, 0x20};
    p->flip_tex_w = 128, p->flip_tex_h = 64, p->flip_cell_w = 32, p->flip_cell_h = 64;
    p->aura2_size = 4.0f, p->aura2_size_amp = 4.0f;
    p->aura2_colour = {0xFF, 0x40, 0x20, 0xFF};
    Swarm* swarms[2] = {&p->shell, &p->core};
    for (Swarm* s : swarms) {
        // Each group gets the same stagger, 80 sprites over one life: i = 40 and i = 120 both
        // start at -8192.
        for (int32_t i = 0; i < kSwarm; ++i) s->timer[i] = -fx_trunc(204.8f * static_cast<float>(i % kGroupSprites));
        s->speed = 0x280;
        s->size_wobble = 4.0f;
        s->size = 15.0f;
    }
    p->shell.radius_amp = 20.0f;
    p->shell.colour = {0x80, 0x50, 0x80, 0x80};
    p->core.radius_amp = 32.0f;
    p->core.colour = {0xFF, 0x40, 0x20, 0xFF};
    return all;
}

void lay_aura(Part* p, Scratch* s) {
    Vec d;
    vec_sub(&p->limb1, &p->limb0, &d);
    for (int32_t r = 0; r < kRings; ++r) {
        // With aura_spread at 0x2000, ring 0 sits half way along the limb, ring 4 a quarter of the
        // way, and ring 8 onwards still at limb0.
        const int32_t spread = clamp_life(p->aura_spread - 0x400 * r);
        const Vec c = along(p->limb0, d, static_cast<float>(spread) / 16384.0f);
        for (int32_t e = 0; e < kRingSprites; ++e) {
            const int32_t k = r * kRingSprites + e;
            int32_t t = p->aura_timer[k];
            // A waiting sprite follows its ring's point every tick; its base stays put only once
            // the timer is above 0.
            if (t <= 0) {
                t = 0;
                p->aura_base[k] = c;
                p->aura_launched[k] = 1;
            } else {
                t = clamp_life(t);
                // Reached after advance_aura has wrapped the timer and cleared the flag: the new
                // life starts from where the ring is now.
                if (p->aura_launched[k] == 0) p->aura_base[k] = c, p->aura_launched[k] = 1;
            }
            const float radius = p->aura_radius_amp * share(t) + p->aura_radius;
            const Vec o = scatter(k, radius);
            Vec& pos = s->aura_pos[k];
            pos = {p->aura_base[k].x + o.x, p->aura_base[k].y + o.y, p->aura_base[k].z + o.z};
            pos.y += fx_sin16(t) * kAuraRise;
            s->aura_size[k] = p->aura_size_amp * share(t) + p->aura_size;
            s->aura_alpha[k] = fade(p->aura_colour.a, t);
            // The second layer starts from the already raised position, so at the end of life it
            // stands 4 + 8 = 12 above the scattered point.
            s->aura2_pos[k] = {pos.x, pos.y + fx_sin16(t) * kAura2Rise, pos.z};
            s->aura2_size[k] = p->aura2_size_amp * share(t) + p->aura2_size;
            s->aura2_alpha[k] = fade(p->aura2_colour.a, t);
        }
    }
}

void lay_fan(Part* p, Scratch* s) {
    Vec d;
    vec_sub(&p->limb1, &p->limb0, &d);
    for (int32_t g = 0; g < kFanRows; ++g) {
        const Vec o = along(p->limb0, d, static_cast<float>(g) / 12.0f);
        const uint8_t a = p->fan_colour.a;
        // Later rows are fainter, down to just above half: from a = 0x80, row 6 gets 128 - 384 /
        // 12 = 96 and row 11 gets 70.
        const uint8_t row_alpha = static_cast<uint8_t>(a - ((a >> 1) * g) / 12);
        for (int32_t j = 0; j < kFanRowSprites; ++j) {
            const int32_t k = g * kFanRowSprites + j;
            int32_t t = p->fan_timer[k];
            // Clearing the flag while waiting makes the block below aim again each tick, so the
            // path is fixed by where limb and target stood on the last waiting tick.
            if (t <= 0) p->fan_launched[k] = 0, t = 0;
            t = clamp_life(t);
            if (p->fan_launched[k] == 0) {
                p->fan_base[k] = o;
                Vec v;
                vec_sub(&p->aim_point, &o, &v);
                const float length = vec_mag(&v);
                // The target gives only distance and height. The heading comes from fan_angle,
                // turned half round when limb0.z is 0 or more.
                const int64_t angle = p->fan_angle[k] + (p->limb0.z < 0.0f ? 0 : 0x8000);
                // Over a whole life the sprite covers 1.5 times the distance sideways but exactly
                // the height difference: with length 60 it goes out 90 and ends level with the aim
                // point, scatter aside.
                p->fan_velocity[k] = {fx_cos16(angle) * length * kFanReach, v.y, fx_sin16(angle) * length * kFanReach};
                p->fan_launched[k] = 1;
            }
            const float f = share(t);
            const Vec w = scatter(k, p->fan_radius_amp * f + p->fan_radius);
            const Vec at = along(p->fan_base[k], p->fan_velocity[k], f);
            s->fan_pos[k] = {at.x + w.x, at.y + w.y, at.z + w.z};
            s->fan_size[k] = p->fan_size_amp * f + p->fan_size;
            s->fan_alpha[k] = t < kHalfLife ? row_alpha : static_cast<uint8_t>((row_alpha * (kFxLifeFull - t)) >> 13);
        }
    }
}

void lay_swarm(const Part* p, const Swarm& w, bool core, int32_t groups, Vec* pos, float* size, uint8_t* alpha) {
    for (int32_t g = 0; g < groups; ++g) {
        for (int32_t i = 0; i < kGroupSprites; ++i) {
            const int32_t k = g * kGroupSprites + i;
            const int32_t raw = w.timer[k];
            const int32_t t = clamp_life(raw);
            // No base is stored, so the swarm stays on its target as that moves. The sine runs
            // over a quarter turn, taking the radius from 0 to radius_amp, and the size below
            // grows with it.
            const Vec o = scatter(k, fx_sin16(t) * w.radius_amp);
            pos[k] = {p->target_point[g].x + o.x, p->target_point[g].y + o.y, p->target_point[g].z + o.z};
            const int64_t ps = 0x5423 + int64_t{k} * 0x5853;
            size[k] = (fx_sin16(ps) * w.size_wobble + w.size) * fx_sin16(t);
            if (core) {
                alpha[k] = raw < kCoreFadeFrom ? w.colour.a : static_cast<uint8_t>((kFxLifeFull - t) * w.colour.a / 12288);
            } else {
                alpha[k] = raw < kHalfLife ? w.colour.a : static_cast<uint8_t>(((kFxLifeFull - t) * w.colour.a) >> 13);
                if (p->shell_flicker != 0.0f && (p->frame & 1)) size[k] *= kShellFlicker;
            }
        }
    }
}

struct Sprite {
    const Vec* pos;
    const float* size;
    const uint8_t* alpha;
    FxRgba colour;
};

void queue(const EffectWorkHeader* h, GfxQuadTex* q, const Sprite& s, int32_t i, int64_t turn, bool by_size) {
    const FxRgba colour = {s.colour.r, s.colour.g, s.colour.b, s.alpha[i]};
    std::memcpy(&q->colour, &colour, sizeof colour);
    Vec c;
    float depth = 0.0f;
    point_view_transform(&s.pos[i], h->view, &c, &depth);
    fx_sprite_corners(q, c, s.size[i], turn);
    fx_host().prim_add(q, fx_bucket(depth, by_size ? s.size[i] : 0.0f));
}

// The flip-book's cell `n` (of four side by side): its texture coordinates.
void flip(const Part* p, GfxQuadTex* q, int32_t n) {
    const int32_t w = p->flip_tex_w, cw = p->flip_cell_w;
    // Steps one cell each frame and wraps at the texture width; a width of 0 would make the
    // remainder undefined, hence the test. n = 3 on frame 2 gives (96 + 64) % 128 = 32, the second
    // cell.
    const int32_t offset = w > 0 ? (n * cw + (p->frame * cw) % w) % w : 0;
    const float tw = static_cast<float>(w), th = static_cast<float>(p->flip_tex_h);
    const float left = fx_div(static_cast<float>(p->flip_u + offset), tw);
    const float right = left + fx_div(static_cast<float>(cw), tw);
    const float top = fx_div(static_cast<float>(p->flip_v), th);
    const float bottom = fx_div(static_cast<float>(p->flip_v + p->flip_cell_h), th);
    q->corners[0].s = left, q->corners[0].t = top;
    q->corners[1].s = right, q->corners[1].t = top;
    q->corners[2].s = right, q->corners[2].t = bottom;
    q->corners[3].s = left, q->corners[3].t = bottom;
}

void draw(const EffectWorkHeader* h, const Part* p, const Scratch& s) {
    GfxQuadTex q;
    const int32_t flip_blend = p->flip_blend == -1 ? 0 : p->flip_blend;
    const Sprite aura = {s.aura_pos, s.aura_size, s.aura_alpha, p->aura_colour};
    // A texture gone since the start leaves the aura queued without one.
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(p->tex[kTexFlip]), flip_blend);
    for (int32_t k = 0; k < kAura; ++k) {
        if (!fx_sprite_alive(p->aura_timer[k])) continue;
        flip(p, &q, k / kRingSprites);
        queue(h, &q, aura, k, kUpright, true);
    }
    const Sprite aura2 = {s.aura2_pos, s.aura2_size, s.aura2_alpha, p->aura2_colour};
    // A texture gone since the start leaves the aura's second layer queued without one.
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(p->tex[kTexGlow]), 1);
    for (int32_t k = 0; k < kAura; ++k) {
        if (!fx_sprite_alive(p->aura_timer[k])) continue;
        const int32_t r = k / kRingSprites;
        queue(h, &q, aura2, k, int64_t{r % 5} * 0x6983 + int64_t{r} * 0x6580 - 0x2000, true);
    }
    const Sprite fan = {s.fan_pos, s.fan_size, s.fan_alpha, p->fan_colour};
    // A texture gone since the start leaves the fan queued without one.
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(p->tex[kTexFlip]), flip_blend);
    for (int32_t k = 0; k < kFan; ++k) {
        // A finished fan sprite is still queued, at alpha 0.
        if (p->fan_timer[k] < 1 || p->fan_timer[k] > kFxLifeFull) continue;
        flip(p, &q, k / kFanRowSprites);
        queue(h, &q, fan, k, kUpright, true);
    }
    // Must match the count update used to lay the swarms, as the arrays hold no values for higher
    // groups.
    const int32_t groups = h->target_count < kGroups ? h->target_count : kGroups;
    const Sprite shell = {s.shell_pos, s.shell_size, s.shell_alpha, p->shell.colour};
    // A texture gone since the start leaves the shells queued without one.
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(p->tex[kTexShell]), 1);
    for (int32_t g = 0; g < groups; ++g) {
        for (int32_t i = 0; i < kGroupSprites; ++i) {
            const int32_t k = g * kGroupSprites + i;
            if (!fx_sprite_alive(p->shell.timer[k])) continue;
            flip(p, &q, i);
            queue(h, &q, shell, k, fx_sprite_set_turn(int64_t{p->frame} * p->shell.spin, i), false);
        }
    }
    for (int32_t g = 0; g < groups; ++g) {
        const int32_t k = g * kGroupSprites;
        const FxSpriteSet cores = {p->tex[kTexGlow],
                                   {p->core.colour.r, p->core.colour.g, p->core.colour.b},
                                   fx_angle(int64_t{p->frame} * p->core.spin),
                                   kGroupSprites,
                                   &p->core.timer[k],
                                   &s.core_pos[k],
                                   &s.core_size[k],
                                   &s.core_alpha[k],
                                   nullptr};
        fx_sprite_set_draw(h, cores);
    }
}

// The aura's timers; true when every one has finished.
bool advance_aura(Part* p) {
    if (p->aura_on < 0) return false;
    p->aura_spread = p->aura_spread + p->aura_spread_step > kFxLifeFull ? kFxLifeFull
                                                                        : p->aura_spread + p->aura_spread_step;
    int32_t finished = 0;
    for (int32_t r = 0; r < kRings; ++r) {
        // A ring stands still until the spread gets to it: ring 5 starts on the fifth advance,
        // when the spread is 0x1400.
        if (0x400 * r > p->aura_spread) continue;
        for (int32_t e = 0; e < kRingSprites; ++e) {
            const int32_t k = r * kRingSprites + e;
            int32_t& t = p->aura_timer[k];
            t = fx_angle(int64_t{t} + p->aura_speed);
            if (t <= kFxLifeFull - 1) continue;
            if (p->phase < kEffectPhaseFadeLast) {
                // Subtracting rather than zeroing keeps the overshoot, so the stagger inside the
                // ring survives: 0x3E00 + 0x400 would become 0x200.
                t -= kFxLifeFull;
                p->aura_launched[k] = 0;
            } else {
                // A parked timer goes past the end again on the next tick and is counted again, so
                // finished equals kAura on any tick where all are parked, whenever each one got
                // there.
                t = kFxLifeFull;
                ++finished;
            }
        }
    }
    return finished == kAura;
}

// After kFanRunning no sprite restarts, but those still waiting go on to fly once. The last one,
// starting at -7091, needs 62 advances to run out.
bool advance_fan(Part* p) {
    if (p->phase <= 0) return false;
    int32_t finished = 0;
    for (int32_t k = 0; k < kFan; ++k) {
        int32_t& t = p->fan_timer[k];
        t = fx_angle(int64_t{t} + p->fan_speed);
        if (t <= kFxLifeFull - 1) continue;
        if (p->phase == kFanRunning) {
            t -= kFxLifeFull;
            p->fan_launched[k] = 0;
        } else {
            t = kFxLifeFull;
            ++finished;
        }
    }
    return finished == kFan;
}

// The shells' or cores' timers; the number that finished this tick.
int32_t advance_swarm(Part* p, Swarm& w, bool core, int32_t groups) {
    const int32_t step = fx_angle(int64_t{w.accel} * p->frame + w.speed);
    const bool fading = p->phase >= kEffectPhaseFadeLast;
    int32_t finished = 0;
    for (int32_t k = 0; k < groups * kGroupSprites; ++k) {
        int32_t& t = w.timer[k];
        if (!fading) {
            t = fx_angle(int64_t{t} + step);
            if (core ? t > kFxLifeFull : t >= kFxLifeFull) t -= kFxLifeFull;
        } else if (!core) {
            // Once fading, a shell that has not yet appeared is parked at once rather than
            // launched. Parked shells meet this test again every tick, so the count covers all of
            // them.
            if (t < 0 || int64_t{t} + step > kFxLifeFull - 1) {
                t = kFxLifeFull;
                ++finished;
            } else {
                t += step;
            }
        } else if (t < 0) {
            // Not counted on this tick: the next advance carries the core past the end and counts
            // it there.
            t = kFxLifeFull;
        } else {
            t = fx_angle(int64_t{t} + step);
            if (t > kFxLifeFull) {
                t = kFxLifeFull;
                ++finished;
            }
        }
    }
    return finished;
}

// Lays out, draws and then advances, so a tick shows the timers as the last one left them, and the
// very first shows the start values.
void update(EffectWorkHeader* h, Part* p) {
    p->aim_point = h->target_point0;
    Scratch s;
    lay_aura(p, &s);
    lay_fan(p, &s);
    const int32_t groups = h->target_count < kGroups ? h->target_count : kGroups;
    lay_swarm(p, p->shell, false, groups, s.shell_pos, s.shell_size, s.shell_alpha);
    lay_swarm(p, p->core, true, groups, s.core_pos, s.core_size, s.core_alpha);
    draw(h, p, s);

    const bool aura_done = advance_aura(p);
    const bool fan_done = advance_fan(p);
    int32_t shells = 0, cores = 0;
    if (p->phase >= kHitting) {
        if (p->phase < kEffectPhaseFadeLast) h->hit = 1;
        if (groups > 0) {
            shells = advance_swarm(p, p->shell, false, groups);
            cores = advance_swarm(p, p->core, true, groups);
        }
    }
    p->frame += 1;
    // With no targets both swarm counts and their goals are 0, so the ending then waits for the
    // aura and the fan alone.
    if (aura_done && fan_done && shells == kGroupSprites * groups && cores == kGroupSprites * groups) {
        p->phase = kEffectPhaseEnded;
        h->hit = 0;
    }
}

// The owner and target points are refreshed before update because launches and swarm positions
// read them. The phase rules come after it, so a rule does not change the phase in the middle of
// an update.
int32_t tick(Layout* l) {
    EffectWorkHeader* h = &l->header;
    Part* p = &l->part;
    fx_frame_tick_camera(h);
    fx_frame_owner_point(0, &h->actor_point);
    fx_header_target_points(h, p->target_point);
    fx_frame_aim(h);
    fx_frame_owner_point(0, &p->limb0);
    fx_frame_owner_point(1, &p->limb1);
    if (p->phase <= kEffectPhaseFadeLast) update(h, p);
    for (const PhaseRule& rule : kRules) {
        if (h->frame >= rule.from && p->phase < rule.phase) p->phase = rule.phase;
    }
    if (p->phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    return fx_frame_tick_end(h, kEnding);
}

}  // namespace

extern const uint32_t z009_work_size = kEffectWorkHeaderBytes;

void z009_prolog() {}

void z009_epilog() { fx_release_lights(1); }

// A command of 0 or above sets the effect up, a negative one runs a tick. The header has to be the
// first member of Layout, as both parts are reached through work.
int32_t z009_main(void* work, int32_t command) {
    auto* l = static_cast<Layout*>(work);
    if (command >= 0) {
        fx_header_start_rows(&l->header, kJointLimbStart, kJointLimbEnd);
        return start_part(&l->part) ? kFxGoOn : kFxFinished;
    }
    return tick(l);
}
