/*
 * Animates and draws a whirlwind whose pieces each carry a life counter that starts at zero or
 * below, climbs to 0x4000 and wraps. Create loads the counters and constants into the part. Update
 * then finds the foot, turns the lives into positions, sizes and alphas in a scratch area, queues
 * quads from it, and only after that advances the counters. The owner steers through the part's
 * fields: moving lets the foot travel, and phase decides which counters run and when the fade
 * begins. The place functions must follow the new head, since every position is built on it.
 */
#include "port/core/src/game/fxkit/fx_whirlwind.h"

#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"

namespace {

// The full length of a life, and also the whole of fade and orbit_level. As a 16-bit binary angle
// it is a quarter turn, which cos_life relies on.
constexpr int32_t kFull = 0x4000;
constexpr float kFullF = 16384.0f;
constexpr int32_t kBlendAlpha = 0;
constexpr int32_t kBlendAdd = 1;
constexpr int32_t kFunnelRings = kFxWhirlRings;
// One more than the 16 steps of 0x1000 in a full turn, so the last point falls on the first and
// the band closes.
constexpr int32_t kRingPoints = 17;
constexpr int32_t kSparkRings = kFxWhirlSparkRings;
constexpr int32_t kEmberRings = kFxWhirlEmberRings;
constexpr int32_t kCones = kFxWhirlCones;
// Eight steps of 0x800 make a quarter turn, so a cone is an open arc and not a closed ring.
constexpr int32_t kConePoints = 9;
constexpr int32_t kMotes = kFxWhirlMotes;
constexpr float kMoteHeight = 4.0f;
constexpr float kBigMote = 1.5f;
constexpr float kConeFlare = 0.3f;
constexpr float kConeTexBottom = 0.95f;

struct Sprite {
    Vec at;
    float size;
};

// The geometry of one update, about 27 KB on the stack. The place functions fill it before the
// draw functions read it, and nothing in it is carried to the next update.
struct Scratch {
    Vec funnel[kFunnelRings][kRingPoints], funnel_top[kFunnelRings][kRingPoints];
    uint8_t funnel_alpha[kFunnelRings][2];
    Sprite spark[kSparkRings][kSparkRings];
    uint8_t spark_alpha[kSparkRings];
    Sprite ember[kEmberRings][kEmberRings];
    uint8_t ember_alpha[kEmberRings];
    Vec cone_in[kCones][kConePoints], cone_out[kCones][kConePoints];
    uint8_t cone_alpha[kCones];
    Vec mote[kMotes][2];
    float mote_size[kMotes];
    uint8_t mote_alpha[kMotes];
};

int32_t clamp_life(int32_t v) { return v < 0 ? 0 : (v > kFull ? kFull : v); }
float absf(float v) { return v < 0.0f ? -v : v; }
// The cosine as the sine of what is left of the quarter turn: 1 at life 0, falling to 0 at kFull.
float cos_life(int32_t o) { return fx_sin16(kFull - o); }
// Keeps the low 16 bits, so 32768 becomes -32768, whereas saturate16 stops at 32767.
int16_t wrap16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }
int16_t saturate16(float v) {
    const int32_t i = fx_trunc(v);
    return static_cast<int16_t>(i < -32768 ? -32768 : (i > 32767 ? 32767 : i));
}
Vec plus(const Vec& a, const Vec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

template <int32_t N>
void rings_fill(FxWhirlSpriteRings<N>* r, const FxWhirlRingValues& v) {
    // Both forms spread the lives evenly over one full life, so a ring is always at some stage of
    // the climb once all have started. The 16 spark rings are 1024 apart; the 10 ember rings start
    // at 0, -1638, -3276 and so on.
    for (int32_t i = 0; i < N; ++i) r->life[i] = N == kSparkRings ? -1024 * i : -(kFull * i / N);
    r->step = v.step, r->spin = v.spin;
    r->radius = v.radius, r->growth = v.growth, r->jitter = v.jitter;
    r->size = v.size, r->size_growth = v.size_growth, r->size_jitter = v.size_jitter;
    std::memcpy(r->color, v.colour, 3);
    r->alpha = v.alpha;
}

// The circling offset of a ring at clamped life o: older rings are turned further.
Vec orbit(const FxWhirlwindPart& w, int32_t o) {
    // The radius swells with orbit_level, from 0 to the whole orbit_radius at kFull. The twist
    // adds to the angle in proportion to life: with twist_level at 0x10000, a ring at half life
    // stands half a turn ahead of the foot.
    const float c = static_cast<float>(w.orbit_level) * w.orbit_radius / kFullF;
    const int64_t u = int64_t{w.orbit_angle} + int64_t{w.twist_level} * o / kFull;
    return {fx_sin16(u) * c, 0.0f, fx_cos16(u) * c};
}

// Scales an alpha by the fade: 48 at a fade of 8192 gives 24. The place functions take it as the
// full strength that a life can then only lower.
uint8_t level(uint8_t alpha, int32_t fade) { return static_cast<uint8_t>(alpha * fade / kFull); }

// Places each ring by its life, then finds the edge its band is joined to. The second loop needs
// the points of every ring, because ring i joins ring i + 1 and the last joins ring 0.
void place_funnel(const FxWhirlwindPart& w, Scratch* s) {
    const int32_t e = level(w.funnel_alpha, w.fade);
    for (int32_t i = 0; i < kFunnelRings; ++i) {
        const int32_t o = clamp_life(w.ring_life[i]);
        const float r = w.ring_growth * static_cast<float>(o) / kFullF + w.ring_radius;
        const float h = w.funnel_height * static_cast<float>(o) / kFullF;
        const Vec around = plus(orbit(w, o), w.head);
        for (int32_t k = 0; k < kRingPoints; ++k) {
            const int64_t a = int64_t{0x1000} * k;
            s->funnel[i][k] = plus({fx_sin16(a) * r, h, fx_cos16(a) * r}, around);
        }
        // Ring 0 leads the climb, and until the first wrap no ring is above it. Its own edge is
        // clear for that time, so the rising top of the funnel blends out instead of ending in a
        // hard line.
        if (i == 0 && w.ring_wrapped == 0) {
            s->funnel_alpha[i][0] = 0;
        } else {
            s->funnel_alpha[i][0] = static_cast<uint8_t>(w.ring_life[i] < 0x3000 ? e : (kFull - o) * e / kFull);
        }
    }
    for (int32_t i = 0; i < kFunnelRings; ++i) {
        const int32_t n = (i + 1) % kFunnelRings;
        // Ring n follows 512 behind ring i, so a larger life means that i has wrapped and n has
        // not. Taking off a full life restores the order: with ring i at 256 and n at 16128, l
        // becomes -256.
        int32_t l = w.ring_life[n];
        if (l > w.ring_life[i]) l -= kFull;
        // The following ring has not left the ground, so the band hangs straight down from ring i
        // to height 0. Without this the lowest ring would float or be joined to one at the top.
        if (l < 1) {
            for (int32_t k = 0; k < kRingPoints; ++k) s->funnel_top[i][k] = {s->funnel[i][k].x, 0.0f, s->funnel[i][k].z};
            s->funnel_alpha[i][1] = static_cast<uint8_t>(e);
        } else {
            for (int32_t k = 0; k < kRingPoints; ++k) s->funnel_top[i][k] = s->funnel[n][k];
            const int32_t m = l < kFull ? l : kFull;
            s->funnel_alpha[i][1] = static_cast<uint8_t>(l <= 0x2FFF ? e : (kFull - m) * e / kFull);
        }
    }
}

// Places N rings of N sprites each, evenly spaced around the circle. A ring rises and widens with
// its life and shares the funnel's orbit, so the sprites stay with the bands at the same height.
template <int32_t N>
void place_rings(const FxWhirlwindPart& w, const FxWhirlSpriteRings<N>& r, Sprite (*out)[N], uint8_t* alpha) {
    const int32_t e = level(r.alpha, w.fade);
    const int64_t a0 = int64_t{w.tick} * r.spin;
    for (int32_t i = 0; i < N; ++i) {
        const int32_t o = clamp_life(r.life[i]);
        const float of = static_cast<float>(o);
        // A fixed scatter from -1 to 1 that depends only on the sprite's index, so a sprite keeps
        // its jitter from one update to the next. A per-update random number would make it
        // flicker. Index 0 of the ring sets the radius that all its sprites share.
        const auto g = [&](int32_t j) { return fx_sin16(0x5423 + int64_t{N * i + j} * 0x5853); };
        const float radius = (absf(g(0) * r.jitter) + r.growth) * of / kFullF + r.radius;
        const float h = w.funnel_height * of / kFullF;
        const Vec around = plus(orbit(w, o), w.head);
        for (int32_t j = 0; j < N; ++j) {
            const int64_t a = a0 + int64_t{0x10000} * j / N;
            out[i][j] = {plus({fx_sin16(a) * radius, h, fx_cos16(a) * radius}, around),
                         (absf(g(j) * r.size_jitter) + r.size_growth) * of / kFullF + r.size};
        }
        // Full strength up to life 0x3000, then down to nothing over the last quarter: at 0x3800
        // half of e is left.
        alpha[i] = static_cast<uint8_t>(r.life[i] < 0x3000 ? e : (kFull - o) * e / 4096);
    }
}

// Here a growing life shrinks the radius, from cone_radius at 0 to nothing at kFull, so the arcs
// close in on the foot. The outer edge is 1.3 times as wide and lies at cone_height, the inner one
// on the ground. The arcs follow head alone, without the orbit.
void place_cones(const FxWhirlwindPart& w, Scratch* s) {
    const int32_t e = level(w.cone_alpha, w.fade);
    for (int32_t i = 0; i < kCones; ++i) {
        const int64_t t = int64_t{w.tick} * w.cone_spin + 0x8533 + int64_t{0x6533} * i;
        const int32_t life = w.cone_life[i];
        const int32_t o = clamp_life(life);
        const float left = static_cast<float>(kFull - o);
        const float ri = w.cone_radius * left / kFullF;
        const float ro = (w.cone_radius * kConeFlare + w.cone_radius) * left / kFullF;
        for (int32_t j = 0; j < kConePoints; ++j) {
            const int64_t a = t + int64_t{0x800} * j;
            s->cone_in[i][j] = plus({fx_sin16(a) * ri, 0.0f, fx_cos16(a) * ri}, w.head);
            s->cone_out[i][j] = plus({fx_sin16(a) * ro, w.cone_height, fx_cos16(a) * ro}, w.head);
        }
        // Alpha rises over the first quarter of the life, holds, and falls over the last. A cone
        // still waiting at a negative life has o at 0 and so alpha 0.
        s->cone_alpha[i] = static_cast<uint8_t>(life <= 0x1000 ? o * e / 4096 : (life <= 0x3000 ? e : (kFull - o) * e / 4096));
    }
}

// Each mote spirals inwards as the cosine of its life falls: with the values of create the radius
// goes from 65 to 1 and the size from 18 to 10. Alpha rises over the first half of the life and
// then holds until the wrap.
void place_motes(const FxWhirlwindPart& w, Scratch* s) {
    const int32_t e = level(w.mote_color[3], w.fade);
    const int64_t a = int64_t{w.tick} * w.mote_spin;
    for (int32_t i = 0; i < kMotes; ++i) {
        // The multiplier grows with the triangular numbers 0, 0, 1, 3, 6, which scatters the
        // starting angles. The product needs 64 bits: for mote 159 it is the constant times 12561,
        // far beyond 32.
        const int64_t q = 0x8352 + int64_t{0x75CA41F} * (int64_t{i} * (i - 1) / 2);
        const int32_t o = clamp_life(w.mote_life[i]);
        const float c = cos_life(o);
        const float r = c * w.mote_radius[1] + w.mote_radius[0];
        s->mote[i][0] = plus({fx_sin16(a + q) * r, kMoteHeight, fx_sin16(a + q + 0x4000) * r}, w.head);
        // The second point lies on the same circle, 0x4358 further round; draw_motes uses it for
        // the larger sprite.
        s->mote[i][1] = plus({fx_sin16(a + q + 0x4358) * r, kMoteHeight, fx_sin16(a + q + 0x8358) * r}, w.head);
        s->mote_size[i] = c * w.mote_size[1] + w.mote_size[0];
        s->mote_alpha[i] = static_cast<uint8_t>(w.mote_life[i] <= 0x2000 ? o * e / 8192 : e);
    }
}

void draw_funnel(const EffectWorkHeader* h, const FxWhirlwindPart& w, const Scratch& s) {
    FxQuadTexColours q;
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(w.funnel_tex), w.additive ? kBlendAdd : kBlendAlpha);
    const float t = static_cast<float>(w.tick);
    // The scroll stops at the 16-bit limit instead of wrapping: at 8 texels a tick it stands still
    // from tick 4096.
    const int16_t u_scroll[2] = {saturate16(w.funnel_scroll[0] * t), saturate16(w.funnel_scroll[1] * t)};
    const int16_t v_scroll[2] = {saturate16(w.funnel_scroll[2] * t), saturate16(w.funnel_scroll[3] * t)};
    const int16_t cw = w.funnel_cell[0], ch = w.funnel_cell[1];
    const float tw = w.funnel_tex_size[0], th = w.funnel_tex_size[1];
    for (int32_t i = 0; i < kFunnelRings; ++i) {
        const FxRgba low = {w.funnel_low_color[0], w.funnel_low_color[1], w.funnel_low_color[2], s.funnel_alpha[i][0]};
        const FxRgba high = {w.funnel_high_color[0], w.funnel_high_color[1], w.funnel_high_color[2],
                             s.funnel_alpha[i][1]};
        // Vertices 0 and 1 lie on the ring itself and take its alpha; 2 and 3 lie on the joined
        // edge and take the other. Both hold for the whole band, so they are set once for each
        // ring.
        for (int n = 0; n < 4; ++n) q.v[n].colour = n < 2 ? low : high;
        for (int32_t k = 0; k + 1 < kRingPoints; ++k) {
            const Vec at[4] = {s.funnel[i][k], s.funnel[i][k + 1], s.funnel_top[i][k + 1], s.funnel_top[i][k]};
            float depth = 0.0f;
            prim_view_transform(at, h->view, &q, &depth);
            // Both layers use the same corners, transformed once, and differ only in their texture
            // coordinates. The second starts one cell further along v and has its own scroll
            // speeds.
            for (int layer = 0; layer < 2; ++layer) {
                // A cell of 8 texels in a texture 64 wide is an eighth of it, so the 16 segments
                // carry the texture twice around the ring.
                const int16_t u = wrap16(k * cw + u_scroll[layer]);
                const int16_t v = wrap16((i + layer) * ch + v_scroll[layer]);
                const float u0 = fx_div(static_cast<float>(u), tw), u1 = fx_div(static_cast<float>(wrap16(u + cw)), tw);
                const float v0 = fx_div(static_cast<float>(v), th), v1 = fx_div(static_cast<float>(wrap16(v + ch)), th);
                const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
                for (int n = 0; n < 4; ++n) q.v[n].u = us[n], q.v[n].v = vs[n];
                fx_host().prim_add(&q, fx_bucket(depth));
            }
        }
    }
}

// One camera-facing sprite, turned by its fixed angle θ.
struct Sprites {
    const EffectWorkHeader* h;
    GfxQuadTex q;

    // Texture and blend are set once here; each sprite then replaces only the colour and the
    // corners.
    Sprites(const EffectWorkHeader* header, uint32_t handle, int32_t blend) : h(header) {
        fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(handle), blend);
    }
    void sprite(const Vec& at, float size, const uint8_t rgb[3], uint8_t alpha, int64_t theta) {
        const FxRgba colour = {rgb[0], rgb[1], rgb[2], alpha};
        std::memcpy(&q.colour, &colour, sizeof colour);
        Vec c;
        float depth = 0.0f;
        // Only the centre goes through the view. The corners are laid out around it afterwards in
        // camera space, which keeps the sprite facing the camera.
        point_view_transform(&at, h->view, &c, &depth);
        fx_sprite_corners(&q, c, size, theta - 0x2000);
        fx_host().prim_add(&q, fx_bucket(depth));
    }
};

template <int32_t N>
void draw_rings(const EffectWorkHeader* h, const FxWhirlSpriteRings<N>& r, uint32_t texture, int32_t blend,
                const Sprite (*in)[N], const uint8_t* alpha) {
    Sprites layer(h, texture, blend);
    for (int32_t i = 0; i < N; ++i) {
        // Rings still waiting and rings exactly at the end of their life draw nothing.
        if (r.life[i] < 1 || r.life[i] > kFull - 1) continue;
        for (int32_t j = 0; j < N; ++j) {
            // The angle depends only on the indices, so sprites differ from each other but do not
            // spin. For i = 1 and j = 4 it is 0x8280 - 0x18F0 + 0x48F0 = 0xB280.
            const int64_t theta = int64_t{0x20A0} * j - int64_t{0x18F0} * (j / 3) + int64_t{0x48F0} * i;
            layer.sprite(in[i][j].at, in[i][j].size, r.color, alpha[i], theta);
        }
    }
}

void draw_cones(const EffectWorkHeader* h, const FxWhirlwindPart& w, const Scratch& s) {
    FxQuadTexColours q;
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(w.cone_tex), kBlendAdd);
    for (int32_t i = 0; i < kCones; ++i) {
        // Cones are not skipped by life as the sprites are; a waiting one is queued with alpha 0.
        const FxRgba colour = {w.cone_color[0], w.cone_color[1], w.cone_color[2], s.cone_alpha[i]};
        for (int n = 0; n < 4; ++n) q.v[n].colour = colour;
        for (int32_t k = 0; k + 1 < kConePoints; ++k) {
            const float u0 = static_cast<float>(k) / 8.0f, u1 = static_cast<float>(k + 1) / 8.0f;
            const float us[4] = {u0, u1, u1, u0}, vs[4] = {0.0f, 0.0f, kConeTexBottom, kConeTexBottom};
            for (int n = 0; n < 4; ++n) q.v[n].u = us[n], q.v[n].v = vs[n];
            const Vec at[4] = {s.cone_in[i][k], s.cone_in[i][k + 1], s.cone_out[i][k + 1], s.cone_out[i][k]};
            float depth = 0.0f;
            prim_view_transform(at, h->view, &q, &depth);
            fx_host().prim_add(&q, fx_bucket(depth));
        }
    }
}

void draw_motes(const EffectWorkHeader* h, const FxWhirlwindPart& w, const Scratch& s) {
    Sprites small(h, w.spark_tex, w.additive ? kBlendAdd : kBlendAlpha);
    Sprites big(h, w.ember_tex, kBlendAdd);
    for (int32_t i = 0; i < kMotes; ++i) {
        if (w.mote_life[i] < 1 || w.mote_life[i] > kFull - 1) continue;
        const int64_t theta = int64_t{0x5140} * i - int64_t{0x18F0} * (i / 3);
        small.sprite(s.mote[i][0], s.mote_size[i], w.mote_color, s.mote_alpha[i], theta);
        // Odd motes get a second, larger sprite, which is additive whatever the part's additive
        // field says.
        if (i & 1) big.sprite(s.mote[i][1], kBigMote * s.mote_size[i], w.mote_big_color, s.mote_alpha[i], theta);
    }
}

// Taking off a full life rather than setting 0 keeps the spacing between the lives. With at_full a
// life that lands on 16384 becomes 0 at once; without it the life rests there for one update and
// wraps on the next.
template <int32_t N>
void age(int32_t* life, int32_t step, bool at_full) {
    for (int32_t i = 0; i < N; ++i) {
        life[i] += step;
        if (at_full ? life[i] >= kFull : life[i] > kFull) life[i] -= kFull;
    }
}

}  // namespace

void fx_whirlwind_update(EffectWorkHeader* h, FxWhirlwindPart* w) {
    // At kEffectPhaseFadeLast the ends are held, so a fading whirlwind no longer follows the
    // actor.
    if (w->phase <= kEffectPhaseFadeMiddle) w->source = h->actor_point, w->target = h->target_point0;
    Vec d;
    vec_sub(&w->target, &w->source, &d);
    // Eases the travel in and out: 0 gives 0, 0x4000 half the way and 0x8000 all of it. The wobble
    // runs through one whole sine over the trip, so it is 0 at the start, in the middle and on
    // arrival.
    const int32_t eased = fx_trunc((1.0f - fx_cos16(w->travel)) * kFullF);
    w->head = {w->source.x + d.x * static_cast<float>(eased) / 32768.0f + fx_sin16(int64_t{2} * w->travel) * w->wobble,
               0.0f, w->source.z + d.z * static_cast<float>(eased) / 32768.0f};
    Scratch s;
    place_funnel(*w, &s);
    place_rings(*w, w->spark_ring, s.spark, s.spark_alpha);
    place_rings(*w, w->ember_ring, s.ember, s.ember_alpha);
    place_cones(*w, &s);
    place_motes(*w, &s);
    draw_funnel(h, *w, s);
    draw_rings(h, w->spark_ring, w->spark_tex, w->additive ? kBlendAdd : kBlendAlpha, s.spark, s.spark_alpha);
    draw_rings(h, w->ember_ring, w->ember_tex, kBlendAdd, s.ember, s.ember_alpha);
    draw_cones(h, *w, s);
    draw_motes(h, *w, s);

    // Create leaves moving at 0 and this function only reads it, so the foot waits until the owner
    // sets it. Travel is held at the end, and the hit is raised again in each update after
    // arrival.
    if (w->moving != 0) {
        w->travel += w->travel_step;
        if (w->travel >= kFxWhirlTrip) {
            w->travel = kFxWhirlTrip;
            h->hit = 1;
        }
    }
    // In phase 0 the funnel and the sprite rings stay at their starting lives while cones and
    // motes already run. The fading phases are above 0 too, so everything keeps moving as it
    // fades.
    if (w->phase > 0) {
        w->twist_level = w->twist_level + w->twist_step > w->twist_max ? w->twist_max : w->twist_level + w->twist_step;
        w->orbit_level = w->orbit_level + w->orbit_level_step > kFull ? kFull : w->orbit_level + w->orbit_level_step;
        for (int32_t& life : w->ring_life) {
            if ((life += w->ring_step) > kFull) life -= kFull, w->ring_wrapped = 1;
        }
        w->orbit_angle = fx_angle(int64_t{w->orbit_angle} + w->orbit_step);
        age<kSparkRings>(w->spark_ring.life, w->spark_ring.step, false);
        age<kEmberRings>(w->ember_ring.life, w->ember_ring.step, false);
    }
    if (w->phase >= 0) {
        age<kCones>(w->cone_life, w->cone_step, true);
        age<kMotes>(w->mote_life, w->mote_step, true);
        // The fade falls only from kEffectPhaseFadeLast on. From 16384 in steps of 512 it reaches
        // 0 after 32 updates, and the 33rd ends the part. The hit is cleared here, after the
        // travel step above, which would otherwise raise it again in the same update.
        if (w->phase >= kEffectPhaseFadeLast && (w->fade -= w->fade_step) < 0) {
            w->fade = 0;
            w->phase = kEffectPhaseEnded;
            h->hit = 0;
        }
    }
    ++w->tick;
}

// Leaves source, target and head alone; the first update fills them, so it must come before phase
// is set to kEffectPhaseFadeLast.
int fx_whirlwind_create(FxWhirlwindPart* w, const FxWhirlwindValues& v) {
    const int32_t textures[5] = {59, 37, 1, 43, 18};
    uint32_t handles[5];
    const int all = fx_textures_take(handles, textures, 5);
    w->funnel_tex = handles[0], w->spare_tex = handles[1], w->spark_tex = handles[2];
    w->cone_tex = handles[3], w->ember_tex = handles[4];
    w->travel = v.travel, w->moving = 0, w->travel_step = v.travel_step;
    w->wobble = v.wobble;
    w->tick = 0, w->phase = 0, w->additive = 1;
    w->fade = kFull, w->fade_step = 512;
    w->twist_level = 0, w->twist_step = v.twist_step, w->twist_max = 0x10000;
    w->orbit_angle = 0, w->orbit_step = 768;
    w->orbit_radius = v.orbit_radius;
    w->orbit_level = 0, w->orbit_level_step = 1536;
    w->ring_radius = v.ring_radius, w->ring_growth = v.ring_growth;
    // The 32 rings 512 apart fill exactly one full life, which place_funnel needs to join the last
    // ring to ring 0 at the same distance.
    for (int32_t i = 0; i < kFunnelRings; ++i) w->ring_life[i] = -512 * i;
    w->ring_step = v.ring_step;
    w->funnel_height = 150.0f;
    w->ring_wrapped = 0;
    const float scroll[4] = {4.0f, 2.0f, 8.0f, 4.0f};
    std::memcpy(w->funnel_scroll, scroll, sizeof scroll);
    w->funnel_tex_size[0] = 64, w->funnel_tex_size[1] = 128;
    w->funnel_cell[0] = w->funnel_cell[1] = 8;
    const uint8_t red[3] = {0xFF, 0x40, 0x20};
    std::memcpy(w->funnel_low_color, v.funnel_colour, 3);
    std::memcpy(w->funnel_high_color, v.funnel_colour, 3);
    w->funnel_alpha = v.funnel_alpha;
    rings_fill(&w->spark_ring, v.spark_ring);
    rings_fill(&w->ember_ring, v.ember_ring);
    for (int32_t i = 0; i < kCones; ++i) w->cone_life[i] = -1024 * i;
    w->cone_step = 768, w->cone_spin = 1536;
    w->cone_radius = 64.0f, w->cone_height = 30.0f;
    std::memcpy(w->cone_color, red, 3);
    w->cone_alpha = v.cone_alpha;
    for (int32_t i = 0; i < kMotes; ++i) w->mote_life[i] = -(kFull * i / kMotes);
    w->mote_step = 768, w->mote_spin = 512;
    w->mote_radius[0] = 1.0f, w->mote_radius[1] = 64.0f;
    w->mote_size[0] = 10.0f, w->mote_size[1] = 8.0f;
    std::memcpy(w->mote_color, red, 3);
    w->mote_color[3] = v.mote_alpha;
    std::memcpy(w->mote_big_color, red, 3);
    return all;
}
