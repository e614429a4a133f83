/*
 * Each update turns a set of progress counters into sprite positions, sizes and alphas, queues
 * those sprites for drawing, and then steps the counters for the next update. The counters live in
 * the part and carry over; the computed values live in a scratch block on the stack that lasts for
 * one update. A counter below zero is a start delay, 0 to 0x4000 is one life, and what happens
 * past the end depends on the set: wrap while running, hold once finishing. Initialise the part
 * before the first update, and reset a gathering before passing it in.
 */
#include "port/core/src/game/fxkit/fx_comet_splash.h"

#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_math.h"
#include "port/core/src/game/fxkit/fx_spray_aura.h"

namespace {

// One life in progress units. The same number is a quarter turn for the sine helpers, so
// fx_sin16(progress) eases from 0 to 1 over a life without any conversion.
constexpr int32_t kFull = 0x4000;
constexpr int32_t kAfter = 0x8000;
constexpr float kInvFull = 1.0f / 16384.0f;
constexpr int32_t kBlendAdd = 1;

// Filled by the place functions and read by the draw functions of the same update. It is not
// cleared: rows past comet_count, and the gather arrays when there is no gathering, hold nothing
// usable, so drawing must keep to the bounds used for placing.
struct Scratch {
    float distance[kCometsMax];
    Vec glitter_at[kCometsMax][kCometGlitter];
    float glitter_size[kCometsMax][kCometGlitter];
    uint8_t glitter_alpha[kCometsMax][kCometGlitter];
    Vec puff_at[kCometsMax][kCometPuffs];
    float puff_size[kCometsMax][kCometPuffs];
    uint8_t puff_alpha[kCometsMax][kCometPuffs];
    Vec drop_at[kSplashDrops];
    float drop_size[kSplashDrops];
    uint8_t drop_alpha[kSplashDrops];
    Vec droplet_at[kSplashDrops][kSplashDroplets];
    float droplet_size[kSplashDrops][kSplashDroplets];
    uint8_t droplet_alpha[kSplashDrops][kSplashDroplets];
    Vec gather_at[kGatherSprites];
    float gather_size[kGatherSprites];
    uint8_t gather_alpha[kGatherSprites];
};

// Folds the delay and the overshoot into the ends of a life: -512 becomes 0 and 0x4100 becomes
// 0x4000.
int32_t clamp_full(int32_t v) { return v < 0 ? 0 : (v > kFull ? kFull : v); }
// Both ends are excluded, so a sprite that still waits and one held at 0x4000 are skipped alike.
bool shown(int32_t v) { return v >= 1 && v <= kFull - 1; }
float fabs_(float v) { return v < 0.0f ? -v : v; }

// Point at distance r from o: a tilts away from the y axis and b turns around it. The squares of
// the three factors add up to 1, so r is the true distance.
Vec out_from(const Vec& o, float r, int64_t a, int64_t b) {
    const float q = fx_sin16(a) * r;
    return {o.x + fx_sin16(b) * q, o.y + fx_cos16(a) * r, o.z + fx_cos16(b) * q};
}

// left counts down from 0x2000, which gives the full alpha; 0x1000 with alpha 175 gives 87.
// Callers pass at most 0x2000, as a larger value could exceed what eight bits hold.
uint8_t fade13(uint8_t full, int32_t left) { return static_cast<uint8_t>((left * full) >> 13); }

// Works in each comet's own space, where y is the way travelled; comets_draw applies the matching
// comet matrix later. comet_count must not exceed kCometsMax, since it bounds loops over fixed
// arrays.
void comets_place(CometSplashPart* p, Scratch* s) {
    for (int32_t k = 0; k < p->comet_count; ++k) {
        const int32_t c = clamp_full(p->comet_prog[k]);
        // The doubled angle makes half a sine wave over the flight: at 0x2000 the head is halfway
        // and off the line by the full arc_height, at 0x4000 it is back on the line at the full
        // distance.
        p->comet_head[k] = {0.0f, static_cast<float>(c) * s->distance[k] * kInvFull,
                            fx_sin16(int64_t{2} * c) * -p->arc_height};
        const Vec& head = p->comet_head[k];
        for (int32_t m = 0; m < kCometGlitter; ++m) {
            const int64_t j = kCometGlitter * k + m;
            // Fixed multiples of the sprite's index scatter the directions without random state,
            // so a sprite keeps its direction from update to update. j runs on across comets,
            // which gives them different patterns.
            const int64_t a = 22627 + 9048 * j, b = 9046 + 21336 * j, cc = 21539 + 22611 * j;
            const int32_t v = p->glitter_prog[k][m];
            const int32_t hh = clamp_full(v);
            const float share = static_cast<float>(hh) * kInvFull;
            s->glitter_at[k][m] = out_from(head, p->glitter_radius_grow * share + p->glitter_radius_base, a, b);
            s->glitter_size[k][m] =
                (fx_sin16(cc) * p->glitter_size_swing + p->glitter_size_grow) * share + p->glitter_size_base;
            // Full alpha for the first half of the life, then a straight fade to 0.
            s->glitter_alpha[k][m] = v < 0x2000 ? p->glitter_color.a : fade13(p->glitter_color.a, kFull - hh);
        }
        for (int32_t m = 0; m < kCometPuffs; ++m) {
            const int64_t j = kCometPuffs * k + m;
            const int64_t a = 22627 + 9048 * j, b = 9046 + 21336 * j, cc = 21539 + 22611 * j;
            const int32_t v = p->puff_prog[k][m];
            int32_t hh = 0;
            // A waiting puff rides along with the head. Once its counter is positive the stored
            // point stays put, which leaves the puff behind as a trail, whereas glitter is placed
            // around the moving head.
            if (v <= 0) {
                p->puff_pos[k][m] = head;
            } else {
                hh = clamp_full(v);
            }
            const float share = static_cast<float>(hh) * kInvFull;
            s->puff_at[k][m] = out_from(p->puff_pos[k][m], p->puff_radius_grow * share + p->puff_radius_base, a, b);
            s->puff_size[k][m] = (fx_sin16(cc) * p->puff_size_swing + p->puff_size_grow) * share + p->puff_size_base;
            s->puff_alpha[k][m] = hh < 0x2000 ? p->puff_color.a : fade13(p->puff_color.a, kFull - hh);
        }
    }
}

// Where a drop is at progress h, from the target.
Vec drop_offset(const CometSplashPart* p, int32_t i, int32_t h) {
    // The reach lies between half and all of splash_reach, depending on i. The y offset follows
    // 5/4 of the progress, so it peaks at about 0x3333 and has begun to drop again when the life
    // ends.
    const int64_t alpha = int64_t{85523} * i, e = int64_t{30821} * i;
    const float reach = fabs_(fx_sin16(e)) * p->splash_reach * 0.5f + p->splash_reach * 0.5f;
    const float rise = fabs_(fx_cos16(e)) * p->splash_height;
    return {fx_sin16(alpha) * fx_sin16(h) * reach, fx_sin16(5 * h / 4) * rise, fx_cos16(alpha) * fx_sin16(h) * reach};
}

void splash_place(const EffectWorkHeader* h, CometSplashPart* p, Scratch* s) {
    const Vec& t = h->target_point0;
    for (int32_t i = 0; i < kSplashDrops; ++i) {
        const int32_t v = p->splash_prog[i];
        const int32_t hh = clamp_full(v);
        const Vec o = drop_offset(p, i, hh);
        s->drop_at[i] = {t.x + o.x, t.y + o.y, t.z + o.z};
        s->drop_size[i] = p->splash_size - p->splash_shrink * static_cast<float>(hh) * kInvFull;
        // The fade takes the last quarter only, hence the shift by 12: with 0x800 left the alpha
        // is half.
        s->drop_alpha[i] = v < 0x3000 ? p->splash_color.a
                                      : static_cast<uint8_t>(((kFull - hh) * p->splash_color.a) >> 12);
        for (int32_t j = 0; j < kSplashDroplets; ++j) {
            const int32_t d = p->droplet_prog[i][j];
            // While a droplet waits, its seed follows the parent drop's progress. From 0 on the
            // seed is frozen, so the droplet spreads from the place where the drop was, not from
            // where it is now.
            if (d < 0) p->droplet_seed[i][j] = p->splash_prog[i];
            const int32_t seed = p->droplet_seed[i][j];
            const int32_t f = clamp_full(seed), n = clamp_full(d);
            const int64_t w = int64_t{85523} * j;
            const Vec base = drop_offset(p, i, f);
            const float q = p->droplet_spread * static_cast<float>(n) * kInvFull;
            // Tilt and turn share the angle w. The vector still has length 1, so q is the distance
            // from the shedding point.
            const Vec off = {fx_sin16(w) * fx_sin16(w) * q, fx_cos16(w) * q, fx_cos16(w) * fx_sin16(w) * q};
            s->droplet_at[i][j] = {t.x + base.x + off.x, t.y + base.y + off.y, t.z + base.z + off.z};
            s->droplet_size[i][j] = q + p->droplet_size;
            // Two fades multiply: the parent's age at shedding, then the droplet's own age. With
            // alpha 175, a seed of 0x3000 gives 87, and a droplet progress of 0x3000 brings that
            // to 43. A seed of 0x4000 gives 0.
            const uint8_t a1 = seed < 0x2000 ? p->droplet_color.a : fade13(p->droplet_color.a, kFull - f);
            s->droplet_alpha[i][j] = d < 0x2000 ? a1 : fade13(a1, kFull - n);
        }
    }
}

// Runs inward: f falls from 1 to 0 as the progress rises, shrinking distance and size together,
// until the sprite reaches the actor's point with size 0.
void gather_place(const EffectWorkHeader* h, const CometGather& g, Scratch* s) {
    for (int32_t m = 0; m < kGatherSprites; ++m) {
        const int64_t a = 39011 + int64_t{9048} * m, b = 9046 + int64_t{21336} * m, c = 21539 + int64_t{22611} * m;
        const int32_t v = g.prog[m];
        const int32_t e = clamp_full(v);
        const float f = fx_sin16(kFull - e);
        const float r = g.radius * f;
        // A quarter turn back makes this the negative cosine of a, which pairs with the sine used
        // for y and keeps the distance at r.
        const float q = fx_sin16(a - 0x4000) * r;
        const Vec& o = h->actor_point;
        s->gather_at[m] = {o.x + fx_sin16(b) * q, o.y + fx_sin16(a) * r, o.z + fx_cos16(b) * q};
        s->gather_size[m] = (fx_sin16(c) * g.size_swing + g.size) * f;
        // Here the first half fades in rather than the second half out; a waiting sprite has e = 0
        // and so alpha 0.
        s->gather_alpha[m] = v >= 0x2000 ? g.color.a : static_cast<uint8_t>((e * g.color.a) >> 13);
    }
}

// One prepared quad serves a whole set. Each draw overwrites its colour and corners, while texture
// and blend stay as the constructor set them.
class Sprites {
public:
    Sprites(const CometSplashPart* p, bool compare_always) {
        std::memset(&q_, 0, sizeof q_);
        fx_quad_tex_prepare(&q_, kFxCameraSpace, fx_texture(p->tex[p->drawn_tex]), kBlendAdd);
        if (!compare_always) q_.head.tag &= ~kPrimCompareAlways;
    }
    // at must be in the space that m maps to the view. The alpha argument replaces the one inside
    // rgb, and less_size decides whether the sprite's size also goes into the choice of bucket.
    void draw(const Mtx m, const Vec& at, float size, int64_t theta, FxRgba rgb, uint8_t alpha, bool less_size) {
        const FxRgba colour = {rgb.r, rgb.g, rgb.b, alpha};
        std::memcpy(&q_.colour, &colour, sizeof colour);
        Vec c;
        float depth = 0.0f;
        point_view_transform(&at, m, &c, &depth);
        fx_sprite_corners(&q_, c, size, theta);
        fx_host().prim_add(&q_, less_size ? fx_bucket(depth, size) : fx_bucket(depth));
    }

private:
    GfxQuadTex q_;
};

void comets_draw(const CometSplashPart* p, const Scratch& s) {
    Sprites glitter(p, true);
    for (int32_t k = 0; k < p->comet_count; ++k) {
        // Glitter and puff counters also run while a comet waits, so this test is what keeps them
        // off the screen until launch.
        if (p->comet_prog[k] <= 0) continue;
        const int64_t theta = int64_t{p->counter} * p->glitter_spin + 6224 * k + (k % 3) * 2128 - 0x2000;
        for (int32_t m = 0; m < kCometGlitter; ++m) {
            if (!shown(p->glitter_prog[k][m])) continue;
            glitter.draw(p->comet_mtx[k], s.glitter_at[k][m], s.glitter_size[k][m], theta, p->glitter_color,
                         s.glitter_alpha[k][m], true);
        }
    }
    Sprites puffs(p, true);
    for (int32_t k = 0; k < p->comet_count; ++k) {
        if (p->comet_prog[k] <= 0) continue;
        const int64_t theta = int64_t{p->counter} * p->puff_spin + 6224 * k + (k % 3) * 2128 - 0x2000;
        for (int32_t m = 0; m < kCometPuffs; ++m) {
            if (!shown(p->puff_prog[k][m])) continue;
            puffs.draw(p->comet_mtx[k], s.puff_at[k][m], s.puff_size[k][m], theta, p->puff_color,
                       s.puff_alpha[k][m], true);
        }
    }
}

// Positions come from the target point directly, so h->view is used instead of a comet matrix.
// Before the splash its counters stand at 0 or below, and nothing is queued.
void splash_draw(const EffectWorkHeader* h, const CometSplashPart* p, const Scratch& s) {
    Sprites drops(p, true);
    Sprites droplets(p, false);
    for (int32_t i = 0; i < kSplashDrops; ++i) {
        // Held drops pass this test, but their alpha is 0 by then.
        if (p->splash_prog[i] <= 0) continue;
        // The same angle as the droplets' formula below, written differently: for i = 7 both give
        // 227718. A drop and its droplets therefore share one orientation, and a change to one
        // needs the other.
        const int64_t theta = int64_t{52995} * i - int64_t{i / 5} * 135055 - 0x2000;
        drops.draw(h->view, s.drop_at[i], s.drop_size[i], theta, p->splash_color, s.drop_alpha[i], false);
    }
    for (int32_t i = 0; i < kSplashDrops; ++i) {
        const int64_t theta = int64_t{25984} * i + (i % 5) * 27011 - 0x2000;
        for (int32_t j = 0; j < kSplashDroplets; ++j) {
            if (!shown(p->droplet_prog[i][j])) continue;
            droplets.draw(h->view, s.droplet_at[i][j], s.droplet_size[i][j], theta, p->droplet_color,
                          s.droplet_alpha[i][j], false);
        }
    }
}

// Cycling values of one set: wrap while the comet runs, hold once it is done;
// the number held.
int32_t cycle(int32_t* values, int32_t n, int32_t step, int32_t comet_prog, Vec* drop_at, const Vec& head) {
    int32_t held = 0;
    for (int32_t m = 0; m < n; ++m) {
        int32_t& v = values[m];
        v += step;
        if (v < kFull) continue;
        // The wrapped value is usually above 0 already (16300 + 407 becomes 323), so comets_place
        // would not take a new point for the puff; it has to be stored here.
        if (drop_at != nullptr) drop_at[m] = head;
        if (comet_prog >= kAfter) {
            // A held value passes the end again on each later call, so the count covers all values
            // at rest, not just new arrivals.
            v = kFull;
            ++held;
        } else {
            v -= kFull;
        }
    }
    return held;
}

void gather_step(CometGather* g) {
    if (g->state == kGatherOff) return;
    int32_t held = 0;
    for (int32_t m = 0; m < kGatherSprites; ++m) {
        int32_t& v = g->prog[m];
        // Sprites that have not started when finishing begins skip their life and count as done at
        // once.
        if (g->state == kGatherFinishing && v < 0) {
            v = kFull;
            ++held;
            continue;
        }
        // The step grows by accel with each update since the reset.
        v = fx_angle(int64_t{v} + g->speed + int64_t{g->counter} * g->accel);
        if (v <= kFull - 1) continue;
        if (g->state == kGatherCycling) {
            v -= kFull;
            ++g->cycles[m];
        } else {
            v = kFull;
            ++held;
        }
    }
    if (held == kGatherSprites) g->state = kGatherOff;
}

}  // namespace

// Clears everything first, so phase is kCometFlying and comet_go is 0: a comet waits at the actor
// until its comet_go is set.
void fx_comet_splash_init(CometSplashPart* p, const CometSplashValues& v) {
    std::memset(p, 0, sizeof(*p));
    fx_textures_take(p->tex, v.textures, 5);
    p->drawn_tex = 3;
    p->comet_count = v.comet_count;
    // The second speed applies after arrival: 0x4000 to 0x8000 takes 8 updates. The flight at the
    // default 256 takes 64.
    p->comet_speed[0] = v.flight_speed, p->comet_speed[1] = 2048;
    p->arc_height = v.arc_height;
    for (int32_t k = 0; k < p->comet_count; ++k) {
        // The delays spread a set evenly over one life: 32 times 512, like 64 times 256 for the
        // puffs, is 0x4000. After the start-up a set therefore flows steadily.
        for (int32_t m = 0; m < kCometGlitter; ++m) p->glitter_prog[k][m] = -512 * m;
        for (int32_t m = 0; m < kCometPuffs; ++m) p->puff_prog[k][m] = -256 * m;
    }
    p->glitter_speed = 1145, p->glitter_spin = 280;
    p->glitter_radius_base = 1.0f, p->glitter_radius_grow = 3.0f;
    p->glitter_size_base = v.glitter_size_base, p->glitter_size_grow = v.glitter_size_grow;
    p->glitter_size_swing = v.glitter_size_swing;
    p->glitter_color = v.glitter_color;
    p->puff_speed = v.puff_speed, p->puff_spin = 32;
    p->puff_radius_base = 2.0f, p->puff_radius_grow = 3.0f;
    p->puff_size_base = 6.0f, p->puff_size_grow = v.puff_size_grow, p->puff_size_swing = 2.0f;
    p->puff_color = v.puff_color;
    for (int32_t i = 0; i < kSplashDrops; ++i) {
        p->splash_prog[i] = -(kFull * i / kSplashDrops);
        // Droplet 0 starts together with its drop and each further one 1024 later.
        for (int32_t j = 0; j < kSplashDroplets; ++j) p->droplet_prog[i][j] = -1024 * j - (kFull * i / kSplashDrops);
    }
    p->splash_speed = v.splash_speed;
    p->splash_reach = v.splash_reach, p->splash_height = v.splash_height;
    p->splash_size = v.splash_size, p->splash_shrink = v.splash_shrink;
    p->splash_color = v.splash_color;
    p->droplet_speed = v.droplet_speed;
    p->droplet_spread = 12.0f, p->droplet_size = 4.0f;
    p->droplet_color = v.droplet_color;
}

// Touches state and counters only; speeds, radius, sizes and colour stay as the caller set them.
void fx_comet_gather_reset(CometGather* g) {
    g->state = kGatherCycling;
    g->counter = 0;
    for (int32_t m = 0; m < kGatherSprites; ++m) g->prog[m] = -128 * m, g->cycles[m] = 0;
}

// Placing and drawing use the counters as the last update left them; stepping comes last, so that
// sprites, alphas and matrices belong to one moment.
void fx_comet_update(EffectWorkHeader* h, CometSplashPart* p, CometGather* gather) {
    Scratch s;
    for (int32_t k = 0; k < p->comet_count; ++k) {
        p->comet_target = h->target_point0;
        // The anchor follows the actor until launch and is then fixed, while the target is read
        // again every update; the distance is renewed with it, so the head still ends on the
        // target.
        if (p->comet_prog[k] <= 0) p->comet_anchor[k] = h->actor_point;
        vec_sub(&p->comet_target, &p->comet_anchor[k], &p->comet_aim);
        s.distance[k] = vec_mag(&p->comet_aim);
        fx_beam_aim(&p->comet_anchor[k], &p->comet_target, &h->root_rotation[0], &h->root_rotation[1]);
        h->root_rotation[2] = 0;
        // The header's root transform is borrowed for each comet in turn, so its matrix must be
        // copied out before the next pass overwrites it. Afterwards the header holds the last
        // comet's values.
        h->root_position = p->comet_anchor[k];
        h->root_scale = {1.0f, 1.0f, 1.0f};
        fx_transform(h);
        MtxCopy34(h->root_modelview, p->comet_mtx[k]);
    }
    comets_place(p, &s);
    splash_place(h, p, &s);
    if (gather != nullptr) gather_place(h, *gather, &s);
    comets_draw(p, s);
    splash_draw(h, p, s);
    if (gather != nullptr) {
        fx_spin_sprites_draw(h->view, {.positions = s.gather_at, .sizes = s.gather_size, .alphas = s.gather_alpha,
                                       .counters = gather->prog, .count = kGatherSprites,
                                       .turn = fx_angle(int64_t{gather->spin} * p->counter),
                                       .tex = p->tex[1], .colour = gather->color, .size_bias = 1.0f});
    }

    for (int32_t k = 0; k < p->comet_count; ++k) {
        if (p->comet_go[k] == 0) continue;
        int32_t& c = p->comet_prog[k];
        c += c < kFull ? p->comet_speed[0] : p->comet_speed[1];
        if (c > kAfter) c = kAfter;
    }
    int32_t glitter_held = 0, puffs_held = 0;
    for (int32_t k = 0; k < p->comet_count; ++k) {
        glitter_held += cycle(p->glitter_prog[k], kCometGlitter, p->glitter_speed, p->comet_prog[k], nullptr, {});
        puffs_held += cycle(p->puff_prog[k], kCometPuffs, p->puff_speed, p->comet_prog[k], p->puff_pos[k],
                            p->comet_head[k]);
    }
    // Sprites hold only after their comet reaches 0x8000, so a comet that was not launched keeps
    // this false and the effect running.
    const bool comets_done = glitter_held == kCometGlitter * p->comet_count && puffs_held == kCometPuffs * p->comet_count;
    bool splash_done = false;
    if (p->phase > kCometFlying) {
        h->hit = p->phase < kCometFading ? 1 : 0;
        const bool fading = p->phase >= kCometFading;
        int32_t drops_held = 0;
        for (int32_t& v : p->splash_prog) {
            v += p->splash_speed;
            if (v < kFull) continue;
            if (fading) {
                v = kFull;
                ++drops_held;
            } else {
                v -= kFull;
            }
        }
        const bool drops_done = drops_held == kSplashDrops;
        int32_t droplets_held = 0;
        for (int32_t i = 0; i < kSplashDrops; ++i) {
            for (int32_t j = 0; j < kSplashDroplets; ++j) {
                int32_t& v = p->droplet_prog[i][j];
                v += p->droplet_speed;
                if (v < kFull) continue;
                // Droplets keep cycling until all drops are at rest, and only then settle one by
                // one.
                if (drops_done) {
                    v = kFull;
                    ++droplets_held;
                } else {
                    v -= kFull;
                }
                // Retaken at the end of a life because the wrapped counter may already be past 0,
                // where splash_place leaves the seed alone.
                p->droplet_seed[i][j] = p->splash_prog[i];
            }
        }
        splash_done = drops_done && droplets_held == kSplashDrops * kSplashDroplets;
    } else if (gather == nullptr) {
        ++p->counter;
        return;
    }
    // Steps before its counter rises, so the first step after a reset is speed alone.
    if (gather != nullptr) gather_step(gather);
    ++p->counter;
    if (gather != nullptr) ++gather->counter;
    // The gathering has no say in the end; one that is still running does not delay it.
    if (p->phase > kCometFlying && comets_done && splash_done) {
        p->phase = kCometEnded;
        h->hit = 0;
    }
}
