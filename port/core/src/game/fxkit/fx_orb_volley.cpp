/*
 * Runs an orb volley as a per-tick simulation: strands of orbs fly from the actor to the target
 * dragging sparks, and from phase 5 on streaks and puffs burst at the target under a point light.
 * Motion is driven by integer lives, where a value of zero or less means waiting, 0x4000 is a full
 * run, and a strand's first orb goes on to 0x8000. Each update turns the lives into positions,
 * sizes and alphas in a Scratch, draws from that, and then advances the lives for the next tick.
 * Setup has to run first, because its starting lives make the first update fill in the origins and
 * anchors.
 */
#include "port/core/src/game/fxkit/fx_orb_volley.h"

#include <cmath>
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"

namespace {

// One full life. As an angle it is a quarter turn, so fx_sin16(life) eases from 0 at birth to 1 at
// the end.
constexpr int32_t kFull = 0x4000;
// The first orb of a strand has a second 0x4000 of life after it arrives, in which it swells at
// the target and fades.
constexpr int32_t kHeadEnd = 0x8000;
constexpr float kUnit = 1.0f / 16384.0f;
constexpr int32_t kBlendAdd = 1;
constexpr int32_t kBlendDark = 2;
constexpr int32_t kHitting = 5;
constexpr SBL_LightPointDesc kLight = {0.99f, 3.5f, 2};
constexpr int32_t kRingPoints = 17;
// How far, in life units, a streak's tail runs behind its tip. With a radius of 48 the streak is
// 0xD00 / 0x4000 * 48 = 9.75 units long at any age.
constexpr int32_t kStreakLag = 0xD00;
// Indices into the part's tex array, in the order of the texture list in fx_orb_volley_setup; slot
// 1 holds the look's puff_texture.
enum Tex { kGlowOddTex = 1, kGlowEvenTex = 2, kStreakTex = 4, kSparkTex = 5 };
// The two start angles lie a quarter turn apart, which build_puffs takes back, so puff k flies in
// the same direction as streak k.
constexpr int64_t kThetaSpark = 0x5863, kThetaPuff = 0x9863;

// One tick's derived values, written by the build functions and read by the draw functions and
// step_strands. It starts uninitialised, and the streak and puff arrays are filled only on impact
// ticks, so nothing may read them on other ticks.
struct Scratch {
    Vec orb[kFxStrands][kFxStrandOrbs];
    float r_in[kFxStrands][kFxStrandOrbs], r_out[kFxStrands][kFxStrandOrbs];
    uint8_t orb_alpha[kFxStrands][kFxStrandOrbs][3];
    Vec spark[kFxStrands][kFxStrandSparks];
    float spark_size[kFxStrands][kFxStrandSparks];
    uint8_t spark_alpha[kFxStrands][kFxStrandSparks];
    Vec lead[kFxImpactStreaks], trail[kFxImpactStreaks];
    float streak_width[kFxImpactStreaks];
    uint8_t streak_alpha[kFxImpactStreaks];
    Vec puff[kFxImpactPuffs];
    float puff_size[kFxImpactPuffs];
    uint8_t glow_alpha[kFxImpactPuffs], dark_alpha[kFxImpactPuffs];
};

int32_t clamp_ramp(int32_t v) { return v < 0 ? 0 : (v > kFull ? kFull : v); }
bool odd(int32_t v) { return (v & 1) != 0; }
// Both ends are excluded: a life of 0 or less is still waiting, and one parked at 0x4000 is
// finished, so neither is drawn.
bool alive(int32_t life) { return life >= 1 && life <= kFull - 1; }
Vec plus(const Vec& a, const Vec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
void queue(const void* prim, int32_t bucket) { fx_host().prim_add(prim, bucket); }
Vec to_view(const Mtx m, const Vec& p, float* depth) {
    Vec out;
    point_view_transform(&p, m, &out, depth);
    return out;
}
// Scales a colour channel by part / whole, so a channel of 0x10 at alpha 0x40 of 0x80 becomes 8. A
// zero whole gives 0 instead of a division by zero.
uint8_t share(uint8_t v, int32_t part, int32_t whole) { return whole == 0 ? 0 : static_cast<uint8_t>(v * part / whole); }
// Limits the count to the array size, so that loops over strands stay in bounds whatever
// strand_count holds.
int32_t strands(const FxOrbVolleyPart* p) {
    return p->strand_count < 0 ? 0 : (p->strand_count > kFxStrands ? kFxStrands : p->strand_count);
}
void rect_uv(GfxQuadTex* q, float u, float v, float w, float h, float tw, float th) {
    const float l = u / tw, r = (u + w) / tw, t = v / th, b = (v + h) / th;
    q->corners[0].s = l, q->corners[0].t = t;
    q->corners[1].s = r, q->corners[1].t = t;
    q->corners[2].s = r, q->corners[2].t = b;
    q->corners[3].s = l, q->corners[3].t = b;
}

// Places each orb on the straight line from its strand's origin to the current target, so orbs
// already in flight shift sideways when the target moves. A waiting orb clamps to the origin and
// an arrived one to the target. The radii are a tenth larger on odd ticks, which makes the orbs
// pulse.
void build_orbs(const FxOrbVolleyPart* p, Scratch* s) {
    const float pulse = odd(p->count) ? 1.1f : 1.0f;
    for (int32_t i = 0; i < strands(p); ++i) {
        Vec d;
        vec_sub(&p->target, &p->origin[i], &d);
        for (int32_t k = 0; k < kFxStrandOrbs; ++k) {
            const int32_t v = p->orb_life[i][k];
            const int32_t e = clamp_ramp(v), g = clamp_ramp(v - kFull);
            const float ef = static_cast<float>(e);
            s->orb[i][k] = {d.x * ef * kUnit + p->origin[i].x, d.y * ef * kUnit + p->origin[i].y,
                            d.z * ef * kUnit + p->origin[i].z};
            float grow = pulse;
            // Swelling starts from a factor of 1 on arrival, so there is no jump in size; with an
            // orb_grow of 1 the radius nears double by the end. Lives of the following orbs are
            // capped at 0x4000, so in practice this swells the first orb.
            if (v >= kFull) grow *= p->orb_grow * static_cast<float>(g) * kUnit + 1.0f;
            s->r_in[i][k] = p->orb_radius_in * p->orb_scale[k] * grow;
            s->r_out[i][k] = p->orb_radius_out * p->orb_scale[k] * grow;
            for (int c = 0; c < 3; ++c)
                s->orb_alpha[i][k][c] = g >= 0x3000 ? static_cast<uint8_t>(p->orb_alpha[k][c] * (kFull - g) >> 12)
                                                    : p->orb_alpha[k][c];
        }
    }
}

// Offsets base by r along a direction computed from n alone. The same n gives the same direction
// each tick, so a particle moves along a straight ray as r grows, without any stored velocity.
Vec scatter(const Vec& base, int64_t n, int64_t theta0, float r) {
    const int64_t theta = theta0 + 0x2358 * n, phi = 0x2356 + 0x5358 * n;
    return plus(base, {fx_sin16(phi) * (fx_sin16(theta) * r), fx_cos16(theta) * r, fx_cos16(phi) * (fx_sin16(theta) * r)});
}

// Needs build_orbs to have run for this tick, since a waiting spark is pinned to its strand's
// first orb through s->orb. Once its life passes 0 the anchor stays put, so the spark is left
// behind while the orb flies on.
void build_sparks(FxOrbVolleyPart* p, Scratch* s) {
    for (int32_t i = 0; i < kFxStrands; ++i) {
        for (int32_t j = 0; j < kFxStrandSparks; ++j) {
            const int32_t t = p->spark_life[i][j];
            int32_t tt = t > kFull ? kFull : t;
            if (t < 1) p->spark_anchor[i][j] = s->orb[i][0], tt = 0;
            // Numbers the sparks across strands, so that two strands do not repeat the same set of
            // directions and sizes.
            const int64_t n = int64_t{kFxStrandSparks} * i + j;
            const float ps = fx_sin16(0x5423 + 0x5853 * n), st = fx_sin16(tt);
            const float r = (std::fabs(ps * p->spark_r_wave) + p->spark_r_grow) * st + p->spark_r_base;
            s->spark_size[i][j] = (std::fabs(ps * p->spark_size_wave) + p->spark_size_grow) * st + p->spark_size_base;
            s->spark[i][j] = scatter(p->spark_anchor[i][j], n, kThetaSpark, r);
            // Full alpha for the first half of the life, then a linear fade: with a maximum of
            // 0x80, a spark at 0x3000 has 0x40.
            s->spark_alpha[i][j] = tt < 0x2000 ? p->spark_alpha_max
                                               : static_cast<uint8_t>(((kFull - tt) * p->spark_alpha_max) >> 13);
        }
    }
}

// Gives each streak a tip and a tail on one ray from its centre. The centre follows the target
// while the streak waits and is then held until the life wraps, so a streak under way does not
// move with the target.
void build_streaks(FxOrbVolleyPart* p, Scratch* s) {
    for (int32_t k = 0; k < kFxImpactStreaks; ++k) {
        const int32_t t = p->streak_life[k];
        int32_t tt = t > kFull ? kFull : t;
        if (t < 1) p->streak_centre[k] = p->target, tt = 0;
        const int64_t theta = kThetaSpark + 0x2358 * int64_t{k}, phi = 0x2356 + 0x5358 * int64_t{k};
        const float psi = fx_sin16(0x5423 + 0x5853 * int64_t{k});
        s->streak_width[k] = fx_sin16(tt) * (psi * p->streak_size_wave + p->streak_size_grow) + p->streak_size_base;
        const Vec d = {fx_sin16(theta) * fx_sin16(phi), fx_cos16(theta), fx_sin16(theta) * fx_cos16(phi)};
        const float lead = static_cast<float>(tt) * p->streak_radius * kUnit;
        // While tt is below the lag this is negative, which puts the tail on the far side of the
        // centre and keeps the streak's length constant from birth.
        const float back = static_cast<float>(tt - kStreakLag) * p->streak_radius * kUnit;
        s->lead[k] = plus(p->streak_centre[k], {d.x * lead, d.y * lead, d.z * lead});
        s->trail[k] = plus(p->streak_centre[k], {d.x * back, d.y * back, d.z * back});
        uint8_t alpha = tt < 0x2000 ? p->streak_alpha_max
                                    : static_cast<uint8_t>(((kFull - tt) * p->streak_alpha_max) >> 13);
        // A non-zero streak_flicker works as a switch: it halves the alpha on odd ticks, whatever
        // its size.
        if (p->streak_flicker != 0.0f && odd(p->count)) alpha = static_cast<uint8_t>(alpha * 0.5f);
        s->streak_alpha[k] = alpha;
    }
}

// Unlike streaks, puffs are placed around the current target each tick, so the whole cloud moves
// with it. Distance and size both ease out with the sine of the life.
void build_puffs(const FxOrbVolleyPart* p, Scratch* s) {
    for (int32_t k = 0; k < kFxImpactPuffs; ++k) {
        const int32_t t = p->puff_life[k];
        const int32_t e = clamp_ramp(t);
        const float se = fx_sin16(e);
        const int64_t theta = kThetaPuff + 0x2358 * int64_t{k}, phi = 0x2356 + 0x5358 * int64_t{k};
        const float r = se * p->puff_radius;
        // Subtracting the quarter turn makes this the horizontal part of a unit direction whose
        // vertical part is fx_sin16(theta); without it the two would not form a sphere.
        const float w = fx_sin16(theta - 0x4000) * r;
        s->puff[k] = plus(p->target, {fx_sin16(phi) * w, fx_sin16(theta) * r, fx_cos16(phi) * w});
        s->puff_size[k] = se * (fx_sin16(0x5423 + 0x5853 * int64_t{k}) * p->puff_size_wave + p->puff_size_grow) +
                          p->puff_size_base;
        const int32_t left = 0x3200 - e > 0 ? 0x3200 - e : 0;
        // Holds the maximum up to 0x21FF, then falls to 0 at 0x3200. The falling formula starts at
        // 8/7 of the maximum: at 0x2200 a maximum of 0x20 gives 36, and one of 255 gives 291,
        // which is why the value is capped before it is narrowed to a byte.
        const int32_t glow = t <= 0x21FF ? p->glow_alpha_max : ((p->glow_alpha_max * left) >> 9) / 7;
        s->glow_alpha[k] = static_cast<uint8_t>(glow > 255 ? 255 : glow);
        // The dark layer comes in as the glow goes out: nothing before 0x2000, the full maximum at
        // 0x3000, and back to 0 at 0x4000. With a maximum of 0x80 it is 0x40 at 0x2800.
        if (t < 0x2000) s->dark_alpha[k] = 0;
        else if (t <= 0x2FFF) s->dark_alpha[k] = static_cast<uint8_t>(((e - 0x2000) * p->dark_alpha_max) >> 12);
        else s->dark_alpha[k] = static_cast<uint8_t>(((kFull - e) * p->dark_alpha_max) >> 12);
    }
}

void draw_orbs(const EffectWorkHeader* h, const FxOrbVolleyPart* p, const Scratch& s) {
    FxQuadColours q;
    fx_quad_colours_prepare(&q, kFxCameraSpace, kBlendAdd);
    // Half of one 0x1000 segment, so the ring's corners alternate between two positions from tick
    // to tick.
    const int32_t b = odd(p->count) ? 0x800 : 0;
    const uint8_t* rgb = p->orb_rgb;
    for (int32_t i = 0; i < strands(p); ++i) {
        for (int32_t k = 0; k < kFxStrandOrbs; ++k) {
            const int32_t v = p->orb_life[i][k];
            // A following orb vanishes on reaching the target, while the first one stays visible
            // through its swell.
            if (v <= 0 || v >= (k == 0 ? kHeadEnd : kFull)) continue;
            const uint8_t* a = s.orb_alpha[i][k];
            // orb_rgb is stored by channel: three reds, three greens, three blues, each in the
            // order centre, inner ring, outer edge. The values from setup give a centre of 0x80,
            // 0x80, 0x80 and a ring of 0xFF, 0x20, 0x00.
            const FxRgba c0 = {rgb[0], rgb[3], rgb[6], a[0]}, c1 = {rgb[1], rgb[4], rgb[7], a[1]};
            const FxRgba c2 = {rgb[2], rgb[5], rgb[8], a[2]};
            float depth = 0.0f;
            const Vec c = to_view(h->view, s.orb[i][k], &depth);
            Vec in[kRingPoints], out[kRingPoints];
            // Sixteen segments need seventeen points; the last lies a full turn from the first, so
            // the loops below close the ring without wrapping an index.
            for (int32_t m = 0; m < kRingPoints; ++m) {
                const int64_t ang = b + int64_t{0x1000} * m;
                in[m] = {c.x + s.r_in[i][k] * fx_sin16(ang), c.y + s.r_in[i][k] * fx_cos16(ang), c.z};
                out[m] = {c.x + s.r_out[i][k] * fx_sin16(ang), c.y + s.r_out[i][k] * fx_cos16(ang), c.z};
            }
            // One bucket serves the orb's 24 quads, which keeps its core and halo together in the
            // draw order.
            const int32_t bucket = fx_bucket(depth, static_cast<float>(fx_trunc(s.r_out[i][k])));
            // Each quad is the centre plus three neighbouring ring points and so covers two
            // segments; eight of them fill the disc.
            for (int32_t m = 0; m < 8; ++m) {
                q.v[0] = {c0, c.x, c.y, c.z};
                for (int n = 1; n < 4; ++n) q.v[n] = {c1, in[2 * m + n - 1].x, in[2 * m + n - 1].y, in[2 * m + n - 1].z};
                queue(&q, bucket);
            }
            for (int32_t m = 0; m < kRingPoints - 1; ++m) {
                q.v[0] = {c1, in[m].x, in[m].y, in[m].z};
                q.v[1] = {c1, in[m + 1].x, in[m + 1].y, in[m + 1].z};
                q.v[2] = {c2, out[m + 1].x, out[m + 1].y, out[m + 1].z};
                q.v[3] = {c2, out[m].x, out[m].y, out[m].z};
                queue(&q, bucket);
            }
        }
    }
}

void draw_sparks(const EffectWorkHeader* h, const FxOrbVolleyPart* p, const Scratch& s) {
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(p->tex[kSparkTex]), kBlendAdd);
    // spark_rects has one column per frame and four columns, so the count is held to 1 to 4; this
    // also keeps the modulo below from dividing by zero.
    const int32_t frames = p->spark_frames < 1 ? 1 : (p->spark_frames > 4 ? 4 : p->spark_frames);
    for (int32_t i = 0; i < kFxStrands; ++i) {
        const int32_t f = i % frames;
        // The rows of spark_rects are x, y, width and height. Column 0 from setup is 0, 0, 64, 64,
        // which on a 64 by 64 texture is the whole image.
        rect_uv(&q, p->spark_rects[0][f], p->spark_rects[1][f], p->spark_rects[2][f], p->spark_rects[3][f],
                p->spark_tex_w, p->spark_tex_h);
        const int64_t roll = int64_t{p->count} * p->spark_spin + 0x1850 * int64_t{i} + 0x850 * int64_t{i % 3} - 0x2000;
        for (int32_t j = 0; j < kFxStrandSparks; ++j) {
            if (!alive(p->spark_life[i][j])) continue;
            const FxRgba colour = {p->spark_rgb[0], p->spark_rgb[1], p->spark_rgb[2], s.spark_alpha[i][j]};
            float depth = 0.0f;
            const Vec c = to_view(h->view, s.spark[i][j], &depth);
            fx_sprite_corners(&q, c, s.spark_size[i][j], roll);
            std::memcpy(&q.colour, &colour, sizeof colour);
            queue(&q, fx_bucket(depth, s.spark_size[i][j]));
        }
    }
}

void draw_streaks(const EffectWorkHeader* h, const FxOrbVolleyPart* p, const Scratch& s) {
    FxQuadTexColours q;
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(p->tex[kStreakTex]), kBlendAdd);
    const int16_t* r = p->streak_uv_rect;
    // The rect is x, y, width, height in texels. Setup's 16, 0, 16, 16 on a 128 by 64 texture
    // gives u from 0.125 to 0.25 and v from 0 to 0.25.
    const float l = r[0] / p->streak_tex_w, rt = (r[0] + r[2]) / p->streak_tex_w;
    const float t = r[1] / p->streak_tex_h, b = (r[1] + r[3]) / p->streak_tex_h;
    const float us[4] = {l, rt, rt, l}, vs[4] = {t, t, b, b};
    for (int32_t k = 0; k < kFxImpactStreaks; ++k) {
        if (!alive(p->streak_life[k])) continue;
        float depth[2];
        const Vec a = to_view(h->view, s.lead[k], &depth[0]);
        const Vec bb = to_view(h->view, s.trail[k], &depth[1]);
        Vec corners[4];
        fx_beam_quad(corners, a, bb, depth, s.streak_width[k], s.streak_width[k] * 0.7f);
        for (int n = 0; n < 4; ++n) {
            // The first two corners carry the streak's alpha and the last two none, so the streak
            // fades out along its length.
            const FxRgba colour = {p->streak_rgb[0], p->streak_rgb[1], p->streak_rgb[2], n < 2 ? s.streak_alpha[k] : uint8_t{0}};
            q.v[n] = {colour, us[n], vs[n], corners[n].x, corners[n].y, corners[n].z};
        }
        queue(&q, fx_bucket(depth[0]));
    }
}

// Draws up to two layers per puff. Odd and even puffs glow with different textures, and odd ones
// also get a dark sprite half as large again. The layers are tested separately because the glow is
// gone by 0x3200 while the dark layer lasts almost to 0x4000.
void draw_puffs(const EffectWorkHeader* h, const FxOrbVolleyPart* p, const Scratch& s) {
    GfxQuadTex qa, qb, qc;
    fx_quad_tex_prepare(&qa, kFxCameraSpace, fx_texture(p->tex[kGlowOddTex]), kBlendAdd);
    fx_quad_tex_prepare(&qb, kFxCameraSpace, fx_texture(p->tex[kGlowEvenTex]), kBlendAdd);
    fx_quad_tex_prepare(&qc, kFxCameraSpace, fx_texture(p->tex[kGlowEvenTex]), kBlendDark);
    for (int32_t k = 0; k < kFxImpactPuffs; ++k) {
        if (!alive(p->puff_life[k])) continue;
        const int64_t roll = int64_t{p->count} * p->puff_spin - 0x2000 + 0x20A0 * int64_t{k} - 0x18F0 * int64_t{k / 3};
        float depth = 0.0f;
        const Vec c = to_view(h->view, s.puff[k], &depth);
        const float size = s.puff_size[k];
        const int32_t bucket = fx_bucket(depth, size);
        const bool odd_k = odd(k);
        if (s.glow_alpha[k] != 0) {
            GfxQuadTex* q = odd_k ? &qa : &qb;
            const FxRgba colour = {p->glow_rgb[0], p->glow_rgb[1], p->glow_rgb[2], s.glow_alpha[k]};
            fx_sprite_corners(q, c, size, roll);
            std::memcpy(&q->colour, &colour, sizeof colour);
            queue(q, bucket);
        }
        if (!odd_k || s.dark_alpha[k] == 0) continue;
        const uint8_t d = s.dark_alpha[k];
        // The colour is scaled down along with the alpha, so the dark layer's colour fades in and
        // out in step with it.
        const FxRgba colour = {share(p->dark_rgb[0], d, p->dark_alpha_max), share(p->dark_rgb[1], d, p->dark_alpha_max),
                               share(p->dark_rgb[2], d, p->dark_alpha_max), d};
        fx_sprite_corners(&qc, c, size * 1.5f, roll);
        std::memcpy(&qc.colour, &colour, sizeof colour);
        queue(&qc, bucket);
    }
}

// Ramps the level by light_state. State 1 climbs 0x1000 a tick and holds at 0x4000 after four
// ticks from zero; state 2 drops 0x300 a tick, taking 22 ticks from full, and then returns to
// state 0. The light is submitted each tick, even at level 0.
void light(FxOrbVolleyPart* p) {
    p->light_pos = p->target;
    int32_t& level = p->light_level;
    if (p->light_state == 1) {
        if (level <= kFull) level = (level < 0x3000 ? level : 0x3000) + 0x1000;
    } else if (p->light_state == 2 && level >= 0) {
        const int32_t before = level;
        level -= 0x300;
        if (before <= 0x300) p->light_state = 0, level = 0;
    }
    fx_light_point(p->light_slot, static_cast<uint16_t>(p->light_flags), p->light_rgb, level, p->light_pos, kLight);
}

// Sends a strand off again from where the actor is now. Setup's extra delay per strand is not
// repeated, since strands restart when their own first orb finishes and so stay staggered.
void restart_strand(const EffectWorkHeader* h, FxOrbVolleyPart* p, int32_t i) {
    p->origin[i] = h->actor_point;
    // Follower k trails the first orb by k eighths of orb_spacing. The last one lands before the
    // first orb reaches 0x8000 as long as orb_spacing is at most 18724; with more, a restart cuts
    // it off in flight.
    for (int32_t k = 0; k < kFxStrandOrbs; ++k) p->orb_life[i][k] = -(k * p->orb_spacing) / 8;
    for (int32_t j = 0; j < kFxStrandSparks; ++j) p->spark_life[i][j] = -0x200 * j;
}

// Moves the sparks before the orbs, so that the head life tested here matches the positions in
// s.orb that were drawn this tick.
void step_strands(const EffectWorkHeader* h, FxOrbVolleyPart* p, const Scratch& s) {
    for (int32_t i = 0; i < strands(p); ++i) {
        const int32_t head = p->orb_life[i][0];
        if (head <= 0) continue;
        for (int32_t j = 0; j < kFxStrandSparks; ++j) {
            int32_t& t = p->spark_life[i][j];
            t += p->spark_speed;
            if (t < kFull) continue;
            // While the first orb is in flight a spent spark starts over and keeps the excess, so
            // 0x4100 becomes 0x100 and the spacing between sparks survives. After the orb's
            // arrival sparks are parked as finished until the strand restarts.
            t = head >= kFull ? kFull : t - kFull;
            // Spreads the reborn sparks over the four leading orbs of the strand.
            p->spark_anchor[i][j] = s.orb[i][j % 4];
        }
    }
    for (int32_t i = 0; i < strands(p); ++i) {
        const int32_t head = p->orb_life[i][0] + p->orb_speed;
        for (int32_t k = 0; k < kFxStrandOrbs; ++k) {
            const int32_t cap = k == 0 ? kHeadEnd : kFull;
            const int32_t v = p->orb_life[i][k] + p->orb_speed;
            p->orb_life[i][k] = v > cap ? cap : v;
        }
        // From kEffectPhaseFadeMiddle on, strands are no longer restarted; their lives stay at the
        // caps, where the orbs are not drawn.
        if (p->phase < kEffectPhaseFadeMiddle && head >= kHeadEnd) restart_strand(h, p, i);
    }
}

// The impact's lives; true once every streak and puff has finished.
bool step_impact(FxOrbVolleyPart* p) {
    const bool finishing = p->phase == kEffectPhaseFadeLast;
    int32_t done = 0;
    const int32_t streak_step = fx_angle(p->streak_speed + int64_t{p->streak_accel} * p->count);
    for (int32_t k = 0; k < kFxImpactStreaks; ++k) {
        int32_t& t = p->streak_life[k];
        // In the last phase a streak that has not started is counted as finished at once, so the
        // ending does not wait for its delay.
        if (finishing && t < 0) {
            t = kFull, ++done;
            continue;
        }
        t += streak_step;
        if (t < kFull) continue;
        if (finishing) t = kFull, ++done;
        else t -= kFull, p->streak_centre[k] = p->target;
    }
    // This step must be positive for the part to end: a puff resting exactly at 0x4000 is counted
    // only after a further step takes it past. At a step of 512 a puff at life 0 when the last
    // phase begins is counted on the 33rd tick.
    const int32_t puff_step = fx_angle(p->puff_speed + int64_t{p->puff_accel} * p->count);
    for (int32_t& t : p->puff_life) {
        if (finishing && t < 0) {
            t = kFull;
            continue;
        }
        t += puff_step;
        if (t <= kFull) continue;
        if (finishing) t = kFull, ++done;
        else t -= kFull;
    }
    return done == kFxImpactStreaks + kFxImpactPuffs;
}

}  // namespace

// Writes the start values and returns what fx_textures_take reports. It leaves the target,
// origins, spark anchors and streak centres alone; the update fills them before use because the
// lives set here start at zero or below.
int fx_orb_volley_setup(FxOrbVolleyPart* p, const FxOrbVolleyLook& l) {
    const int32_t textures[6] = {5, l.puff_texture, 1, 22, 45, 18};
    const int all = fx_textures_take(p->tex, textures, 6);
    p->count = 0, p->phase = 0, p->strand_count = kFxStrands;
    p->orb_speed = l.orb_speed, p->orb_spacing = l.orb_spacing;
    for (int32_t s = 0; s < kFxStrands; ++s) {
        // Strands leave 0x1000 apart. With an orb_spacing of 0x800, orb 3 of strand 2 starts at
        // -0x2000 - 0x300 = -0x2300.
        for (int32_t k = 0; k < kFxStrandOrbs; ++k) p->orb_life[s][k] = -0x1000 * s - (k * l.orb_spacing) / 8;
        for (int32_t j = 0; j < kFxStrandSparks; ++j) p->spark_life[s][j] = -0x200 * j;
    }
    p->orb_radius_in = l.orb_radius_in, p->orb_radius_out = l.orb_radius_out, p->orb_grow = l.orb_grow;
    const float scales[kFxStrandOrbs] = {1.0f, 0.9625f, 0.925f, 0.8875f, 0.85f, 0.8125f, 0.775f, 0.7375f};
    std::memcpy(p->orb_scale, scales, sizeof scales);
    const uint8_t rgb[9] = {0x80, 0xFF, 0xFF, 0x80, 0x20, 0x20, 0x80, 0x00, 0x00};
    std::memcpy(p->orb_rgb, rgb, sizeof rgb);
    for (int32_t k = 0; k < kFxStrandOrbs; ++k) {
        // The first orb is a special case because 0x100 would wrap to 0 in a byte. Later orbs dim
        // from 0xE0 down to 0x20.
        p->orb_alpha[k][0] = static_cast<uint8_t>(k == 0 ? 0xFF : 0x100 - 0x20 * k);
        p->orb_alpha[k][1] = static_cast<uint8_t>(0x80 - 0x10 * k);
        p->orb_alpha[k][2] = 0;
    }
    p->spark_speed = l.spark_speed, p->spark_spin = l.spark_spin;
    p->spark_r_base = l.spark_r_base, p->spark_r_grow = l.spark_r_grow, p->spark_r_wave = l.spark_r_wave;
    p->spark_size_base = l.spark_size_base, p->spark_size_grow = l.spark_size_grow;
    p->spark_size_wave = l.spark_size_wave;
    std::memcpy(p->spark_rgb, l.spark_rgb, 3);
    p->spark_alpha_max = 0x80;
    p->spark_frames = 1;
    p->spark_tex_w = 64.0f, p->spark_tex_h = 64.0f;
    const int16_t rects[4][4] = {{0, 32, 64, 0}, {0, 32, 0, 32}, {64, 32, 32, 32}, {64, 32, 32, 32}};
    std::memcpy(p->spark_rects, rects, sizeof rects);
    for (int32_t k = 0; k < kFxImpactStreaks; ++k) p->streak_life[k] = -128 * k, p->puff_life[k] = -128 * k;
    p->streak_flicker = 0.0f;
    p->streak_speed = 1043, p->streak_accel = 0;
    p->streak_radius = 48.0f;
    p->streak_size_base = 0.5f, p->streak_size_grow = 1.5f, p->streak_size_wave = 0.2f;
    p->streak_rgb[0] = 0xFF, p->streak_rgb[1] = 0xD0, p->streak_rgb[2] = 0x80, p->streak_alpha_max = 0xFF;
    p->streak_tex_w = 128.0f, p->streak_tex_h = 64.0f;
    const int16_t uv[4] = {16, 0, 16, 16};
    std::memcpy(p->streak_uv_rect, uv, sizeof uv);
    p->puff_speed = 512, p->puff_accel = 0, p->puff_spin = 0;
    p->puff_radius = 32.0f;
    p->puff_size_base = 8.0f, p->puff_size_grow = 12.0f, p->puff_size_wave = 4.0f;
    p->glow_rgb[0] = 0xFF, p->glow_rgb[1] = 0x60, p->glow_rgb[2] = 0x30, p->glow_alpha_max = 0x20;
    p->dark_rgb[0] = 0x08, p->dark_rgb[1] = 0x10, p->dark_rgb[2] = 0x10, p->dark_alpha_max = 0x80;
    p->light_state = 0, p->light_level = 0, p->light_slot = kFxLightSlot, p->light_flags = 4;
    p->light_rgb[0] = 0xFF, p->light_rgb[1] = 0x20, p->light_rgb[2] = 0x00;
    return all;
}

// The order matters: target and origins are set before positions are built, drawing reads those
// positions, and the lives advance last so that what was drawn matches them. The impact test is
// taken once, which keeps the building and drawing of streaks and puffs paired.
void fx_orb_volley_update(EffectWorkHeader* h, FxOrbVolleyPart* p) {
    p->target = h->target_point0;
    for (int32_t i = 0; i < strands(p); ++i)
        if (p->orb_life[i][0] <= 0) p->origin[i] = h->actor_point;
    Scratch s;
    const bool impact = p->phase >= kHitting;
    build_orbs(p, &s);
    build_sparks(p, &s);
    if (impact) {
        build_streaks(p, &s);
        build_puffs(p, &s);
    }
    draw_orbs(h, p, s);
    draw_sparks(h, p, s);
    if (impact) {
        draw_streaks(h, p, s);
        draw_puffs(h, p, s);
    }
    light(p);
    step_strands(h, p, s);
    if (!impact) {
        ++p->count;
        return;
    }
    // The hit flag is first written at impact, stays raised until the last phase, and is then
    // lowered while the remaining streaks and puffs run out.
    h->hit = p->phase < kEffectPhaseFadeLast ? 1 : 0;
    // These states are set after light() has run, so the light responds from the next tick.
    if (p->phase <= kEffectPhaseFadeMiddle && p->light_state == 0) p->light_state = 1;
    if (p->phase == kEffectPhaseFadeLast) p->light_state = 2;
    const bool done = step_impact(p);
    ++p->count;
    if (done) {
        p->phase = kEffectPhaseEnded;
        h->hit = 0;
    }
}
