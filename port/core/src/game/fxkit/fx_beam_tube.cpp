/*
 * Draws a beam as a tube with sprites around it and moves its state on by one tick per call. The
 * update aims the root from source to target, lets the build step lay out all points in that space
 * with y running along the beam, queues the tube, the sprites and the screen copy, and only then
 * advances the lives and phases. Lives run up to 0x4000, and a negative life is a wait before the
 * first start. Phases are raised by the update itself, by the part's own schedule when that is
 * switched on, and by the caller.
 */
#include "port/core/src/game/fxkit/fx_beam_tube.h"


#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_math.h"
#include "port/core/src/game/fxkit/fx_strip_sprites.h"

namespace {

constexpr int32_t kFull = 0x4000;
constexpr float kFullF = 16384.0f;
constexpr int32_t kBlendAlpha = 0;
constexpr int32_t kBlendAdd = 1;
constexpr int32_t kTubeRings = 33;  // ring 32 closes the tube at its far end
constexpr int32_t kTubePoints = 13;  // point 12 closes each ring
constexpr int32_t kRingSprites = 16;
constexpr int32_t kSplashSprites = 16;
constexpr float kRefractWobble = 0.7f;
constexpr float kSplashFall = 1.7f;
constexpr FxRgba kRefractColour = {0x80, 0x90, 0xA0, 0x60};
constexpr SBL_LightPointDesc kLight = {0.99f, 3.5f, 2};
constexpr int32_t kSelfGrow = 80, kSelfRetract = 200;
constexpr int32_t kRetractCreep = 0x10, kRetractJump = 0x110;
// Top plus step is exactly 0x4000, so the retract step can't carry the tail past the target.
constexpr int32_t kRetractStep = 0x500, kRetractTop = 0x3B00;

int32_t clamp_life(int32_t v) { return v < 0 ? 0 : (v > kFull ? kFull : v); }
float absf(float v) { return v < 0.0f ? -v : v; }
// Keeps the low 16 bits as a signed number: 40000 becomes -25536.
int16_t wrap16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }
// Leaves out both ends of the range, so a life that waits at or below 0 and one held at 0x4000 are
// not drawn.
bool shown(int32_t life) { return life >= 1 && life <= kFull - 1; }
Vec ring_point(int64_t angle, float radius, float y) { return {fx_sin16(angle) * radius, y, fx_cos16(angle) * radius}; }

struct Sprite {
    Vec at;
    float size;
};

// One tick's geometry, rebuilt on the stack on every update; roughly 24 KB, so mind the stack when
// raising a count. The two distances run along the beam: from the source to the tail, and from the
// tail to the target.
struct Scratch {
    float travelled, remaining;
    Vec skin[kTubeRings][kTubePoints], refract[kTubeRings][kTubePoints];
    Sprite ring[kFxTubeRings][kRingSprites];
    Sprite rim[2][kFxTubeRims];
    Sprite splash[kFxTubeSplash][kSplashSprites];
    uint8_t splash_alpha[kFxTubeSplash];
};

void build(const FxBeamTubePart& p, Scratch* s) {
    // The part of the way the tube covers so far: with 100 remaining and a reach of 0x2000 it is
    // 50 long.
    const float len = s->remaining * static_cast<float>(clamp_life(p.reach)) / kFullF;
    for (int32_t r = 0; r < kTubeRings; ++r) {
        // The ripple's angle grows by 0xC00 a ring, 0x18000 over the 32 steps, so one and a half
        // waves lie along the tube and move with the tick. The 64-bit product keeps a long-running
        // tick from overflowing.
        const int64_t w = fx_angle(int64_t{0xC00} * r - int64_t{p.tick} * p.twist_rate);
        const float y = s->travelled + static_cast<float>(r) * len / 32.0f;
        const float ra = p.tube_radius + p.tube_wobble * fx_sin16(w);
        // Cosine against the skin's sine: this surface ripples a quarter wave apart from the skin,
        // and the gap between the two is what displaces the screen behind.
        const float rb = p.tube_radius + kRefractWobble * p.tube_wobble * fx_cos16(w);
        for (int32_t j = 0; j < kTubePoints; ++j) {
            const int64_t a = int64_t{0x10000} * j / 12;
            s->skin[r][j] = ring_point(a, ra, y);
            s->refract[r][j] = ring_point(a, rb, y);
        }
    }
    for (int32_t c = 0; c < kFxTubeRings; ++c) {
        // Rings travel the whole way from tail to target, not just the length grown so far.
        const float y = s->travelled + static_cast<float>(clamp_life(p.ring_life[c])) * s->remaining / kFullF;
        for (int32_t k = 0; k < kRingSprites; ++k) {
            const int32_t n = kRingSprites * c + k;
            // The 16 sprites stand 0x1000 apart, a full turn together, and each ring is turned by
            // 0x7538 against the one before so that they don't line up. The second angle only
            // feeds the radius jitter.
            const int64_t g = int64_t{0x7538} * c + int64_t{0x1000} * k, d = 0x423 + int64_t{0x453} * n;
            const float radius = p.ring_radius + p.ring_radius_jitter * absf(fx_sin16(d));
            s->ring[c][k] = {ring_point(g, radius, y), p.ring_size + p.ring_size_jitter * absf(fx_sin16(g))};
        }
    }
    const float ends[2] = {s->travelled, s->travelled + static_cast<float>(p.reach) * s->remaining / kFullF};
    for (int rim = 0; rim < 2; ++rim)
        for (int32_t i = 0; i < kFxTubeRims; ++i) {
            const int64_t b = (rim == 0 ? 0 : 0x7538) + int64_t{0x6983} * i;
            const int64_t d = (rim == 0 ? 0x423 : 0x93B3) + int64_t{0x1853} * i;
            // The sine of the life opens each rim sprite from the axis out to its full radius.
            const float radius = (p.rim_radius + p.rim_radius_jitter * absf(fx_sin16(d))) *
                                 fx_sin16(clamp_life(p.rim_life[i]));
            s->rim[rim][i] = {ring_point(b, radius, ends[rim]), p.rim_size + p.rim_size_jitter * absf(fx_sin16(b))};
        }
    for (int32_t c = 0; c < kFxTubeSplash; ++c) {
        const int32_t e = clamp_life(p.splash_life[c]);
        // Runs the fall's sine past its peak: a full life gives 27852, about 153 degrees, so the
        // offset along z is largest near a life of 9637 and then shrinks.
        const int32_t e2 = fx_trunc(static_cast<float>(e) * kSplashFall);
        const float se = fx_sin16(e);
        for (int32_t k = 0; k < kSplashSprites; ++k) {
            const int32_t n = kSplashSprites * c + k;
            const int64_t g = int64_t{0x7538} * c + int64_t{0x1000} * k, d = 0x423 + int64_t{0x1853} * n;
            const float radius = (p.splash_radius + p.splash_radius_jitter * absf(fx_sin16(d))) * se;
            const Vec at = {fx_sin16(g) * radius,
                            s->travelled + s->remaining + se * (p.splash_rise + p.splash_radius_jitter * fx_sin16(d)),
                            fx_cos16(g) * radius - fx_sin16(e2) * p.splash_lift};
            s->splash[c][k] = {at, p.splash_size + p.splash_size_jitter * absf(fx_sin16(g))};
        }
        const uint8_t peak = p.splash_color.a;
        // Holds the peak until 0x3000 and fades over the last quarter: at 0x3000 the formula still
        // gives the peak, at 0x3800 half of it.
        s->splash_alpha[c] = p.splash_life[c] < 0x3000 ? peak : static_cast<uint8_t>(((kFull - e) * peak) >> 12);
    }
}

void tube_draw(EffectWorkHeader* h, FxBeamTubePart* p, const Scratch& s) {
    // Until it has some reach the tube has no length, and nothing is queued for it.
    if (p->reach <= 0) return;
    FxQuadTexColours skin, refract;
    fx_quad_tex_colours_prepare(&skin, kFxCameraSpace, fx_texture(p->tube_tex), kBlendAdd);
    fx_quad_tex_colours_prepare(&refract, kFxCameraSpace, nullptr, kBlendAlpha);
    fx_copy_quad_preset(&refract, kBlendAlpha);
    const float tw = p->tube_tex_size[0], th = p->tube_tex_size[1];
    const int16_t cu = p->tube_cell[0], cv = p->tube_cell[1];
    for (int32_t r = 0; r + 1 < kTubeRings; ++r) {
        FxRgba near = p->tube_color_near, far = p->tube_color_far;
        FxRgba refract_near = kRefractColour, refract_far = kRefractColour;
        // The tube fades out at both ends.
        if (r == 0) near.a = 0, refract_near.a = 0;
        // The last strip is 31, between rings 31 and 32.
        if (r == kTubeRings - 2) far.a = 0, refract_far.a = 0;
        for (int n = 0; n < 4; ++n) {
            skin.v[n].colour = n < 2 ? near : far;
            refract.v[n].colour = n < 2 ? refract_near : refract_far;
        }
        for (int32_t j = 0; j + 1 < kTubePoints; ++j) {
            // Both coordinates come from the cell's index, so neighbouring quads share their edge
            // values: at tick 0 with a cell 20 wide, quad 3 spans 60 to 80 and quad 4 starts at
            // 80.
            const int16_t u = wrap16(cu * j + p->tick * p->scroll_rate[0]);
            const int16_t v = wrap16(cv * r - p->tick * p->scroll_rate[1]);
            const float u0 = fx_div(static_cast<float>(u), tw), u1 = fx_div(static_cast<float>(wrap16(u + cu)), tw);
            const float v0 = fx_div(static_cast<float>(v), th), v1 = fx_div(static_cast<float>(wrap16(v + cv)), th);
            const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
            for (int n = 0; n < 4; ++n) skin.v[n].u = us[n], skin.v[n].v = vs[n];
            const Vec at[4] = {s.skin[r][j], s.skin[r][j + 1], s.skin[r + 1][j + 1], s.skin[r + 1][j]};
            float depth = 0.0f;
            prim_view_transform(at, h->root_modelview, &skin, &depth);
            fx_host().prim_add(&skin, fx_bucket(depth, p->bucket_bias));
            const Vec from[4] = {s.refract[r][j], s.refract[r][j + 1], s.refract[r + 1][j + 1], s.refract[r + 1][j]};
            // The quad is placed twice. The first pass puts it on the rippled inner points, whose
            // positions are saved to pick the part of the screen to show; the second moves it onto
            // the skin's points, where it is drawn. Swapping the passes would lose the
            // displacement.
            prim_view_transform(from, h->root_modelview, &refract, nullptr);
            Vec shown_from[4];
            for (int n = 0; n < 4; ++n) shown_from[n] = {refract.v[n].x, refract.v[n].y, refract.v[n].z};
            fx_quad_screen_uv(&refract, shown_from);
            prim_view_transform(at, h->root_modelview, &refract, &depth);
            // Gathers the largest depth of the layer, from which the update then picks the bucket
            // of the screen copy.
            if (depth > p->copy_depth) p->copy_depth = depth;
            fx_host().prim_add(&refract, fx_bucket(depth, p->bucket_bias));
        }
    }
}

void sprites_draw(const EffectWorkHeader* h, const FxBeamTubePart& p, const Scratch& s, bool all) {
    if (all) {
        FxStripSprites rings(h, p.sprite_tex);
        rings.colour(p.ring_color);
        for (int32_t c = 0; c < kFxTubeRings; ++c) {
            if (!shown(p.ring_life[c])) continue;
            for (int32_t k = 0; k < kRingSprites; ++k)
                rings.put(s.ring[c][k].at, s.ring[c][k].size, c, k, std::nullopt, p.bucket_bias, p.ring_bias);
        }
        FxStripSprites rims(h, p.sprite_tex);
        rims.colour(p.rim_color);
        for (int rim = 0; rim < 2; ++rim) {
            // The far rim waits for the tube to have some reach; before that both ends would lie
            // on the same spot.
            if (rim == 1 && p.reach <= 0) continue;
            for (int32_t i = 0; i < kFxTubeRims; ++i) {
                const Sprite& r = s.rim[rim][i];
                if (shown(p.rim_life[i])) rims.put(r.at, r.size, rim, i, p.near_cull, p.rim_bias);
            }
        }
    }
    FxStripSprites splash(h, p.sprite_tex);
    for (int32_t c = 0; c < kFxTubeSplash; ++c) {
        if (!shown(p.splash_life[c])) continue;
        splash.colour({p.splash_color.r, p.splash_color.g, p.splash_color.b, s.splash_alpha[c]});
        for (int32_t k = 0; k < kSplashSprites; ++k)
            splash.put(s.splash[c][k].at, s.splash[c][k].size, c, k, p.near_cull, 0.0f);
    }
}

void light(FxBeamTubePart* p) {
    p->light_pos = p->source;
    int32_t& level = p->light_level;
    if (p->phase <= kFxTubeCharge) {
        // Climbs 0, 0x400, 0x800, 0xC00, 0x1000 and stops there; capping the old level at 0xC00
        // keeps an uneven start from passing 0x1000. Once charging is over it falls by 0x200 a
        // tick, 8 ticks from the top.
        if (level <= 0xFFF) level = (level < 0xC00 ? level : 0xC00) + 0x400;
    } else if (level > 0) {
        level = level - 0x200 < 0 ? 0 : level - 0x200;
    }
    fx_light_point(p->light_slot, static_cast<uint16_t>(p->light_flags), p->light_color, level, p->light_pos, kLight);
}

// Growth starts at tick 80 and the retreat at tick 200, unless the caller raised the phase
// earlier. The jump of 0x110 is added only on the tick that starts the retreat here; on later
// ticks the early returns add the creep of 0x10.
void self_schedule(FxBeamTubePart* p) {
    if (p->tick < kSelfGrow) {
        if (p->phase == kEffectPhaseFadeLast) p->retract += kRetractCreep;
        return;
    }
    if (p->phase == kEffectPhaseFadeLast) {
        p->retract += kRetractCreep;
        return;
    }
    if (p->phase < kFxTubeGrowing) p->phase = kFxTubeGrowing;
    if (p->tick >= kSelfRetract) {
        p->phase = kEffectPhaseFadeLast;
        p->retract += kRetractJump;
    }
}

}  // namespace

void fx_beam_tube_update(EffectWorkHeader* h, FxBeamTubePart* p) {
    const Vec target = h->target_point0;
    // The source stays put once the tail runs, so the share of the way behind the tail is measured
    // from a fixed start.
    if (p->phase <= kEffectPhaseFadeMiddle) p->source = h->actor_point;
    Vec d;
    vec_sub(&target, &p->source, &d);
    const float length = vec_mag(&d);
    h->root_position = p->source;
    fx_beam_aim(&p->source, &target, &h->root_rotation[0], &h->root_rotation[1]);
    h->root_rotation[2] = 0;
    fx_transform(h);
    Scratch s;
    bool all = true;
    s.travelled = 0.0f, s.remaining = length;
    if (p->phase == kEffectPhaseFadeLast) {
        const float share = static_cast<float>(clamp_life(p->retract)) / kFullF;
        const Vec tail = {p->source.x + d.x * share, p->source.y + d.y * share, p->source.z + d.z * share};
        Vec gone, left;
        vec_sub(&tail, &p->source, &gone);
        vec_sub(&target, &tail, &left);
        s.travelled = vec_mag(&gone), s.remaining = vec_mag(&left);
        // With the tail at the target the tube, rings and rims are dropped, while the bursts play
        // on.
        all = p->retract < kFull;
    }
    p->copy_depth = 0.0f;
    build(*p, &s);
    if (all) tube_draw(h, p, s);
    sprites_draw(h, *p, s, all);
    fx_host().efb_copy(kFxScreenCopyTarget, fx_bucket(p->copy_depth, p->bucket_bias));
    light(p);

    if (p->phase >= kFxTubeGrowing) {
        p->reach += p->reach_step;
        if (p->reach > kFull) {
            // The test is for more than full: with a step of 0x400 the 16th update brings the
            // reach to 0x4000 and the 17th marks it as reached. A phase that is already further on
            // is left as it is.
            p->reach = kFull;
            if (p->phase <= kFxTubeGrowing) p->phase = kFxTubeReached;
        }
        for (int32_t& life : p->ring_life)
            if ((life += p->ring_step) > kFull) life -= kFull;
    }
    // Taken after the growth above, so the hit and the first burst step fall in the very tick that
    // reaches the target, and kept fixed while the schedule below may change the phase.
    const bool splashing = p->phase >= kFxTubeReached;
    bool all_done = true;
    if (splashing) {
        for (int32_t c = 0; c < kFxTubeSplash; ++c) {
            int32_t& life = p->splash_life[c];
            if ((life += p->splash_step) > kFull) {
                // Bursts repeat until the tail has arrived; from then on each one ends with its
                // current life. A finished burst is pinned at full, which hides it, and comes
                // through here again on each tick.
                if (p->retract < kFull) {
                    life -= kFull;
                } else {
                    life = kFull;
                    p->splash_done[c] = 1;
                }
            }
            if (p->splash_done[c] != 1) all_done = false;
        }
    }
    // Unlike the rings, the rims run from the first update, so the near one already spreads during
    // the charge.
    for (int32_t& life : p->rim_life)
        if ((life += p->rim_step) > kFull) life -= kFull;
    if (splashing) h->hit = 1;
    if (p->self_schedule < 0) self_schedule(p);
    if (splashing && all_done) {
        // The creep may have taken the value past 0x4000; this brings it back to exactly full.
        p->retract = kFull;
        p->phase = kEffectPhaseEnded;
        h->hit = 0;
    }
    ++p->tick;
}

void fx_beam_tube_retract_step(FxBeamTubePart* p) {
    p->retract = (p->retract < kRetractTop ? p->retract : kRetractTop) + kRetractStep;
}
