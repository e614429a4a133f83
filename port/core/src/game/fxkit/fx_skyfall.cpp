/*
 * Runs an effect of two columns, one rising from the actor and one falling on the target, with
 * trails, streaks, halos, ripples, rays, a ring and a light around them. A call with a command of
 * 0 or more sets the part up; the others tick it. From frame 10, update works out a tick's
 * geometry on the stack, draws it and moves the counters, then schedule lets the frame number push
 * the phase forward. The phase is the shared state: light and counters choose their work by it,
 * and its last value ends the module.
 */
#include "port/core/src/game/fxkit/fx_skyfall.h"

#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_element_hash.h"
#include "port/core/src/game/fxkit/fx_glow_disc.h"
#include "port/core/src/game/fxkit/fx_math.h"
#include "port/core/src/game/fxkit/fx_ray_fan.h"

namespace {

constexpr int32_t kFull = 0x4000;
constexpr int32_t kStreakRun = 0x8000;
constexpr float kInvFull = 1.0f / 16384.0f;
constexpr int32_t kTrailPoints = 7;
constexpr int32_t kStreakPoints = 11;
constexpr int32_t kRays = 64;
constexpr int32_t kBlendAdd = 1;
constexpr int32_t kFirstUpdate = 10;
constexpr float kColumnRise = 100.0f;
constexpr float kColumnDrop = 150.0f;
constexpr float kRippleDistance = 24.0f;
constexpr float kEvenGrowth = 1.05f;
constexpr int32_t kChargeLight = 256;
constexpr SBL_LightPointDesc kLight = {0.99f, 3.5f, 2};
constexpr int32_t kOwnerPoints = 3;
constexpr int32_t kGatherPoint = 2;
constexpr int32_t kGatherJoint = 1;

// One tick's geometry, filled by the build functions and read by the draw functions. Points are in
// world space except `streak_point`, which is in the space of the column given by `streak_column`,
// so its points must go through that column's matrix and not the view.
struct SkyfallGeometry {
    Vec actor, target;
    Vec burst_point[kSkyBurstTrails][kTrailPoints];
    uint8_t burst_alpha[kSkyBurstTrails];
    Vec gather_point[kSkyGatherTrails][kTrailPoints];
    uint8_t gather_alpha[kSkyGatherTrails];
    float halo_outer_radius[2];
    DiscShape halos[2];
    float ripple_outer_radius[kSkyRipples];
    DiscShape ripples[kSkyRipples];
    uint8_t ripple_centre_alpha[kSkyRipples], ripple_edge_alpha[kSkyRipples];
    Vec streak_point[kSkyStreaks][kStreakPoints];
    uint8_t streak_alpha[kSkyStreaks];
    int32_t streak_column[kSkyStreaks];
    Vec ray_centre;
    Vec ray_end[kRays];
    int32_t ray_on;
    uint8_t ray_alpha;
    float ray_width_in, ray_width_out;
    RingShape shock_shape;
};

int32_t clamp(int32_t v, int32_t top) { return v < 0 ? 0 : (v > top ? top : v); }
int32_t at_most(int32_t v, int32_t top) { return v > top ? top : v; }
bool odd(int32_t count) { return (count & 1) != 0; }

// Meant for lives from 0x3000 on: at 0x3800 an alpha of 96 gives 2048 * 96 / 4096 = 48, and past
// 0x4000 the result stays 0. Below 0x3000 the quotient would exceed `alpha`, so callers test the
// life first.
uint8_t tail_fade(int32_t life, uint8_t alpha) {
    return static_cast<uint8_t>((kFull - at_most(life, kFull)) * alpha / 4096);
}

Vec spark_point(const Vec& centre, float rho, int64_t phi, int64_t theta) {
    return {centre.x + rho * fx_sin16(phi) * fx_sin16(theta), centre.y + rho * fx_cos16(phi),
            centre.z + rho * fx_sin16(phi) * fx_cos16(theta)};
}

// The points of a spark trail: out from the centre (burst) or in onto it (gather).
void trail_points(Vec out[kTrailPoints], const Vec& centre, int32_t life, int32_t cycle, int32_t k, int32_t step,
                  float reach, bool inward) {
    const FxElementHash h = fx_trail_hash(cycle, k);
    const int32_t m = fx_off_poles(h);
    for (int32_t j = 0; j < kTrailPoints; ++j) {
        // Point j trails the head by j steps. With life 4096 and step 768 the points stand at
        // 4096, 3328 and so on to 256, and the last, at -512, is held at 0.
        const int32_t g = clamp(life - j * step, kFull);
        // Angles and radius hang on g alone, not on j, so the later points run along the path the
        // head has already taken.
        int32_t w0 = fx_trunc(1792.0f * fx_sin16(int64_t{h.r} + 6 * g));
        int32_t w1 = fx_trunc(336.0f * fx_sin16(int64_t{h.r} + 32 * g));
        int32_t w2 = fx_trunc(1536.0f * fx_cos16(int64_t{h.r} + 6 * g));
        int32_t w3 = fx_trunc(336.0f * fx_cos16(int64_t{h.r} + 32 * g));
        if (odd(k)) w0 = -w0, w1 = -w1, w2 = -w2, w3 = -w3;
        const float rho = reach * static_cast<float>(inward ? kFull - g : g) * kInvFull;
        out[j] = spark_point(centre, rho, int64_t{m} + w0 + w1, int64_t{h.l} + w2 + w3);
    }
}

void build_burst(const SkyfallPart* p, SkyfallGeometry* g) {
    const uint8_t a = p->burst_colour.a;
    for (int32_t k = 0; k < kSkyBurstTrails; ++k) {
        const int32_t life = p->burst_life[k];
        trail_points(g->burst_point[k], g->target, life, p->burst_cycle[k], k, p->burst_point_step, p->burst_reach,
                     false);
        g->burst_alpha[k] = life < 0x3000 ? a : tail_fade(life, a);
    }
}

void build_gather(const SkyfallPart* p, SkyfallGeometry* g) {
    const uint8_t a = p->gather_colour.a;
    for (int32_t k = 0; k < kSkyGatherTrails; ++k) {
        const int32_t life = p->gather_life[k];
        trail_points(g->gather_point[k], p->gather_centre, life, p->gather_cycle[k], k, p->gather_point_step,
                     p->gather_reach, true);
        // Unlike the burst, the gather also fades in: a life of 1024 with alpha 96 gives 48, and a
        // negative life counts as 0.
        if (life <= 0x7FF) {
            g->gather_alpha[k] = static_cast<uint8_t>((life > 0 ? life : 0) * a / 2048);
        } else {
            g->gather_alpha[k] = life < 0x3000 ? a : tail_fade(life, a);
        }
    }
}

void build_halos(SkyfallPart* p, SkyfallGeometry* g) {
    const int64_t s = odd(p->count) ? p->halo_shift : 0;
    const float f = odd(p->count) ? p->halo_flicker : 1.0f;
    p->halo_centre[0] = p->column_from[0];
    p->halo_centre[1] = g->target;
    for (int32_t h = 0; h < 2; ++h) {
        const float r0 = static_cast<float>(p->halo_level[h]) * p->halo_radius[h] * kInvFull * f;
        g->halo_outer_radius[h] = fx_glow_circles(&g->halos[h], s, r0, p->halo_outer_ratio, f);
    }
}

void build_ripples(SkyfallPart* p, SkyfallGeometry* g) {
    const int64_t s = odd(p->count) ? p->ripple_shift : 0;
    const float f = odd(p->count) ? p->ripple_flicker : 1.0f;
    for (int32_t k = 0; k < kSkyRipples; ++k) {
        const int32_t life = p->ripple_life[k];
        const FxElementHash h = fx_trail_hash(p->ripple_cycle[k], k);
        const Vec& t = g->target;
        p->ripple_centre[k] = {t.x + kRippleDistance * fx_sin16(h.m) * fx_sin16(h.l),
                               t.y + kRippleDistance * fx_cos16(h.m),
                               t.z + kRippleDistance * fx_sin16(h.m) * fx_cos16(h.l)};
        // Ripples still waiting have a negative life and so a radius of 0. The fade below uses the
        // clamped value, which keeps the alpha from going negative.
        const int32_t grown = clamp(life, kFull);
        const float r0 = static_cast<float>(grown) * p->ripple_radius[k] * kInvFull * f;
        g->ripple_outer_radius[k] = fx_glow_circles(&g->ripples[k], s, r0, p->ripple_outer_ratio, f);
        const uint8_t ac = p->ripple_centre_colour.a, ae = p->ripple_edge_colour.a;
        g->ripple_centre_alpha[k] = life > 0x2FFF ? static_cast<uint8_t>(ac * (kFull - grown) / 4096) : ac;
        g->ripple_edge_alpha[k] = life > 0x2FFF ? static_cast<uint8_t>(ae * (kFull - grown) / 4096) : ae;
    }
}

void build_columns(const SkyfallPart* p, SkyfallGeometry* g) {
    const uint8_t a = p->streak_colour.a;
    for (int32_t k = 0; k < kSkyStreaks; ++k) {
        const int32_t life = p->streak_life[k];
        // A streak's life covers both columns in turn: 20000 falls in the second, with s0 = 20000
        // - 16384 = 3616 along it. A life stopped at 0x8000 gives s0 = 0x4000, where the alpha is
        // 0.
        const int32_t c = life >= kFull ? 1 : 0;
        g->streak_column[k] = c;
        const int32_t s0 = life - kFull * c;
        const FxElementHash h = fx_streak_hash(p->streak_cycle[k], k);
        const int32_t m = fx_off_poles(h);
        for (int32_t j = 0; j < kStreakPoints; ++j) {
            const int32_t gl = clamp(s0 - j * p->streak_point_step, kFull);
            // In the first column the radius opens from 0, is widest near gl 9102, a quarter turn
            // after the factor 1.8, and closes to just under a third at the end; in the second it
            // stays constant.
            const float radius =
                life <= 0x3FFF ? p->streak_radius * fx_sin16(fx_trunc(static_cast<float>(gl) * 1.8f)) : p->streak_radius;
            int32_t w0 = fx_trunc(768.0f * fx_sin16(int64_t{h.r} + 23 * gl));
            int32_t w1 = fx_trunc(2816.0f * fx_sin16(int64_t{h.r} + 8 * gl));
            int32_t w2 = fx_trunc(768.0f * fx_cos16(int64_t{h.l} + 23 * gl));
            if (odd(k)) w0 = -w0, w1 = -w1, w2 = -w2;
            const int64_t phi = int64_t{m} + w0 + w1;
            // Height runs along the column, and the factor 1.2 carries the head a fifth of the
            // column's length past its end.
            g->streak_point[k][j] = {radius * fx_sin16(phi) * fx_sin16(int64_t{h.l} + w0 + w1),
                                     1.2f * p->column_len[c] * static_cast<float>(gl) * kInvFull,
                                     radius * fx_sin16(phi) * fx_cos16(int64_t{h.l} + w1 + w2)};
        }
        g->streak_alpha[k] = s0 < 0x3000 ? a : tail_fade(s0, a);
    }
}

void build_shell(const SkyfallPart* p, SkyfallGeometry* g) {
    // The shell swells on even ticks, the halos and ripples on odd ones, so the two do not swell
    // together.
    const float growth = odd(p->count) ? 1.0f : kEvenGrowth;
    const int32_t level = p->shell_level > 0 ? p->shell_level : 0;
    const float rho = p->shell_radius * growth * static_cast<float>(level) * kInvFull;
    g->ray_on = p->shell_level >= 0 ? 1 : 0;
    g->ray_centre = p->column_from[0];
    // The start angles come from the tick count and each ray adds fixed strides, so the 64
    // directions are rebuilt with no stored state and shift from tick to tick.
    int64_t theta = int64_t{p->shell_spin} * p->count - 1885;
    int64_t phi = int64_t{p->shell_spin / 4} * p->count + 18364;
    for (int32_t j = 0; j < kRays; ++j) {
        const Vec& c = g->ray_centre;
        g->ray_end[j] = {c.x + rho * fx_sin16(theta) * fx_sin16(phi - 0x4000), c.y + rho * fx_sin16(theta - 0x4000),
                         c.z + rho * fx_sin16(theta) * fx_sin16(phi)};
        theta = fx_angle(theta + 25477);
        phi = fx_angle(phi + 37732);
    }
    g->ray_alpha = p->ray_alpha;
    const float left = static_cast<float>(kFull - p->shell_fade);
    // The widths shrink to nothing as shell_fade nears 0x4000: at 4096 an outer width of 1 is down
    // to 0.75. Radius and alpha are left alone.
    g->ray_width_in = left * p->ray_width_in * kInvFull;
    g->ray_width_out = left * p->ray_width_out * kInvFull;
}

// One textured quad for every segment of a set of trails; a texture gone since
// the start leaves them queued without one.
class TrailDrawer {
public:
    explicit TrailDrawer(const SkyfallPart* p) {
        fx_quad_tex_prepare(&q_, kFxCameraSpace, fx_texture(p->tex_trails), kBlendAdd);
    }

    void colour(FxRgba c) { std::memcpy(&q_.colour, &c, sizeof c); }

    // Segment j from a to b (camera space); `joined` takes corners 0 and 1 from
    // the previous segment's 3 and 2.
    void segment(const Vec& a, float da, const Vec& b, float db, int32_t j, float wa, float wb, bool joined) {
        float pair[2] = {da, db};
        Vec corners[4];
        fx_beam_quad(corners, a, b, pair, wa, wb);
        // Corners 3 and 2 belong to b's end. They are stored on unjoined segments too, so the next
        // one can join without a gap.
        if (joined) corners[0] = last_[0], corners[1] = last_[1];
        last_[0] = corners[3], last_[1] = corners[2];
        const float v0 = static_cast<float>(j) / 4.0f, v1 = static_cast<float>(j + 1) / 4.0f;
        const float u[4] = {0.0f, 1.0f, 1.0f, 0.0f}, v[4] = {v0, v0, v1, v1};
        for (int n = 0; n < 4; ++n) {
            q_.corners[n].s = u[n], q_.corners[n].t = v[n];
            q_.corners[n].x = corners[n].x, q_.corners[n].y = corners[n].y, q_.corners[n].z = corners[n].z;
        }
        fx_host().prim_add(&q_, fx_bucket(pair[0]));
    }

    void trail(const Mtx m, const Vec* points, int32_t count, float width) {
        for (int32_t j = 0; j + 1 < count; ++j) {
            Vec a, b;
            float da = 0.0f, db = 0.0f;
            point_view_transform(&points[j], m, &a, &da);
            point_view_transform(&points[j + 1], m, &b, &db);
            segment(a, da, b, db, j, width, width, false);
        }
    }

private:
    GfxQuadTex q_;
    Vec last_[2] = {};
};

FxRgba with_alpha(FxRgba c, uint8_t a) {
    c.a = a;
    return c;
}

void draw_burst(const EffectWorkHeader* h, const SkyfallPart* p, const SkyfallGeometry& g) {
    TrailDrawer trails(p);
    for (int32_t k = 0; k < kSkyBurstTrails; ++k) {
        trails.colour(with_alpha(p->burst_colour, g.burst_alpha[k]));
        trails.trail(h->view, g.burst_point[k], kTrailPoints, p->burst_width);
    }
}

void draw_gather(const EffectWorkHeader* h, const SkyfallPart* p, const SkyfallGeometry& g) {
    TrailDrawer trails(p);
    for (int32_t k = 0; k < kSkyGatherTrails; ++k) {
        // Trails that have not started or have finished are left out; a held life sits at exactly
        // 0x4000 and is skipped here.
        if (p->gather_life[k] < 0 || p->gather_life[k] > kFull - 1) continue;
        trails.colour(with_alpha(p->gather_colour, g.gather_alpha[k]));
        trails.trail(h->view, g.gather_point[k], kTrailPoints, p->gather_width);
    }
}

void draw_columns(const SkyfallPart* p, const SkyfallGeometry& g) {
    TrailDrawer trails(p);
    constexpr int32_t kLast = kStreakPoints - 2;
    for (int32_t k = 0; k < kSkyStreaks; ++k) {
        trails.colour(with_alpha(p->streak_colour, g.streak_alpha[k]));
        const Mtx& m = p->column_mtx[g.streak_column[k]];
        for (int32_t j = 0; j <= kLast; ++j) {
            Vec a, b;
            float da = 0.0f, db = 0.0f;
            point_view_transform(&g.streak_point[k][j], m, &a, &da);
            point_view_transform(&g.streak_point[k][j + 1], m, &b, &db);
            // Width is 0 at the first and last point, which brings the streak to a tip at both
            // ends.
            const float wa = j == 0 ? 0.0f : p->streak_width;
            const float wb = j == kLast ? 0.0f : p->streak_width;
            // Segments 1 to 8 reuse the corners before them; the first has none, and the last
            // builds its own pair.
            trails.segment(a, da, b, db, j, wa, wb, j > 0 && j < kLast);
        }
    }
}

void draw_disc(const EffectWorkHeader* h, const Vec& centre, float outer_radius, FxRgba centre_colour, FxRgba edge,
               const DiscShape& shape) {
    Vec c;
    float d = 0.0f;
    point_view_transform(&centre, h->view, &c, &d);
    // The bucket is pulled toward the viewer by twice the outer radius: depth 100 and radius 12
    // give (100 - 24) * 4 = 304 instead of 400.
    fx_glow_disc_draw(c, fx_trunc((d - 2.0f * outer_radius) * 4.0f), centre_colour, edge, with_alpha(edge, 0),
                      shape);
}

void draw_halos(const EffectWorkHeader* h, const SkyfallPart* p, const SkyfallGeometry& g) {
    for (int32_t k = 0; k < 2; ++k)
        draw_disc(h, p->halo_centre[k], g.halo_outer_radius[k], p->halo_centre_colour, p->halo_edge_colour,
                  g.halos[k]);
}

void draw_ripples(const EffectWorkHeader* h, const SkyfallPart* p, const SkyfallGeometry& g) {
    for (int32_t k = 0; k < kSkyRipples; ++k)
        draw_disc(h, p->ripple_centre[k], g.ripple_outer_radius[k],
                  with_alpha(p->ripple_centre_colour, g.ripple_centre_alpha[k]),
                  with_alpha(p->ripple_edge_colour, g.ripple_edge_alpha[k]), g.ripples[k]);
}

void draw_rays(const EffectWorkHeader* h, const SkyfallPart* p, const SkyfallGeometry& g) {
    if (g.ray_on == 0) return;
    const FxRayFan fan = {
        .centre = &g.ray_centre,
        .ends = g.ray_end,
        .count = kRays,
        .width_in = g.ray_width_in,
        .width_out = g.ray_width_out,
        .near_rgb = p->ray_colour_in,
        .far_rgb = p->ray_colour_out,
        .alpha = g.ray_alpha,
        .fixed_depth = nullptr,
    };
    fx_ray_fan_draw(h->view, p->tex_rays, fan);
}

// Must run before the build functions that read column_from[0] and column_len. It borrows the
// header's root rotation and position to have fx_transform build each matrix, so afterwards those
// root fields belong to the second column.
void columns(EffectWorkHeader* h, SkyfallPart* p, const SkyfallGeometry& g) {
    p->column_from[0] = g.actor;
    p->column_to[0] = {g.actor.x, g.actor.y + kColumnRise, g.actor.z};
    p->column_from[1] = {g.target.x, g.target.y + kColumnDrop, g.target.z};
    p->column_to[1] = g.target;
    for (int32_t c = 0; c < kSkyColumns; ++c) {
        vec_sub(&p->column_to[c], &p->column_from[c], &p->column_dir[c]);
        p->column_len[c] = vec_mag(&p->column_dir[c]);
        fx_beam_aim(&p->column_from[c], &p->column_to[c], &h->root_rotation[0], &h->root_rotation[1]);
        h->root_rotation[2] = 0;
        h->root_position = p->column_from[c];
        fx_transform(h);
        MtxCopy34(h->root_modelview, p->column_mtx[c]);
    }
}

void light(SkyfallPart* p, const SkyfallGeometry& g) {
    const int32_t phase = p->phase;
    int32_t& level = p->light_level;
    p->light_pos = g.actor;
    if (phase <= 2) {
        level = kChargeLight;
    } else if (phase == kSkyPowering) {
        // Rises from 256 through 2304, 4352 and 6400 to the cap of 8192 on the fourth tick.
        level = at_most(level + 2048, 8192);
    } else if (phase == kSkyTransfer) {
        // The light goes straight from actor to target, not along the columns. At 1104 a tick it
        // takes 30 ticks to cover 0x8000, and the clamp holds it at the target after that.
        p->light_travel += p->streak_step;
        const float s = static_cast<float>(clamp(p->light_travel, kStreakRun));
        const Vec& a = g.actor;
        const Vec& t = g.target;
        p->light_pos = {a.x + (t.x - a.x) * s / 32768.0f, a.y + (t.y - a.y) * s / 32768.0f,
                        a.z + (t.z - a.z) * s / 32768.0f};
        level = kFull;
    } else {
        p->light_pos = g.target;
        level = phase <= kSkyWindDown ? kFull : (level - p->fade_step > 0 ? level - p->fade_step : 0);
    }
    fx_light_point(p->light_slot, static_cast<uint16_t>(p->light_flags), p->light_rgb, level, p->light_pos, kLight);
}

// Moves a set of lives on by `step`: past `run` they start again (counting the
// run) or, when `hold`, stay at its end.
void lives_step(int32_t* lives, int32_t* cycles, int32_t n, int32_t step, int32_t run, bool hold) {
    for (int32_t k = 0; k < n; ++k) {
        lives[k] += step;
        if (lives[k] < run) continue;
        if (hold) {
            lives[k] = run;
        } else {
            // The overshoot is carried over: 16000 + 1152 = 17152 restarts at 768, which keeps the
            // spacing between elements. The raised cycle gives the next run a new hash input.
            lives[k] -= run;
            ++cycles[k];
        }
    }
}

void counters(EffectWorkHeader* h, SkyfallPart* p) {
    const int32_t phase = p->phase;
    // Holding from the wind-down on lets each trail finish its run without starting another.
    if (phase >= kSkyGathering)
        lives_step(p->gather_life, p->gather_cycle, kSkyGatherTrails, p->gather_step, kFull, phase >= kSkyWindDown);
    if (phase <= kSkyGathering) return;  // nothing further moves before the power-up
    if (phase >= kSkyWindDown) {
        // The actor's halo and the streaks wind down a phase before the target's halo and the
        // ripples; streak lives stop at the end of their run, where they are clear.
        p->halo_level[0] = p->halo_level[0] - p->fade_step > 0 ? p->halo_level[0] - p->fade_step : 0;
        for (int32_t& s : p->streak_life) s = at_most(s + p->streak_step, kStreakRun);
    } else {
        p->halo_level[0] = at_most(p->halo_level[0] + p->halo_level_step, kFull);
        if (phase >= kSkyTransfer)
            lives_step(p->streak_life, p->streak_cycle, kSkyStreaks, p->streak_step, kStreakRun, false);
    }
    if (phase >= kSkyImpact) {
        // Raised while the impact and the wind-down last; nothing in these counters lowers it
        // until the phase becomes kSkyEnded.
        if (phase <= kSkyWindDown) h->hit = 1;
        lives_step(p->burst_life, p->burst_cycle, kSkyBurstTrails, p->burst_step, kFull, phase == kSkyDying);
    }
    bool shell_fades = false;
    if (phase >= kSkyDying) {
        p->halo_level[1] = p->halo_level[1] - p->fade_step > 0 ? p->halo_level[1] - p->fade_step : 0;
        for (int32_t& r : p->ripple_life) r = at_most(r + p->ripple_step, kFull);
        shell_fades = true;
    } else if (phase >= kSkyImpact) {
        p->halo_level[1] = at_most(p->halo_level[1] + p->halo_level_step, kFull);
        lives_step(p->ripple_life, p->ripple_cycle, kSkyRipples, p->ripple_step, kFull, false);
        shell_fades = phase == kSkyWindDown;
    }
    if (shell_fades) {
        // The level is pinned at full so the shell keeps its size while its rays thin out; a step
        // of 4096 / 4 = 1024 takes 16 ticks.
        p->shell_level = kFull;
        p->shell_fade = at_most(p->shell_fade + p->shell_level_step / 4, kFull);
    } else {
        p->shell_level = at_most(p->shell_level + p->shell_level_step, kFull);
    }
    // Moves once the phase is past gathering and is never reset, so the ring runs once, 32 ticks
    // at 512; at 0 and at 0x4000 fx_ring_draw draws nothing.
    p->shock.progress = at_most(p->shock.progress + p->shock_step, kFull);
    if (phase >= kSkyDying) {
        p->end_fade += p->fade_step;
        if (p->end_fade >= kFull) {
            p->end_fade = kFull;
            p->phase = kSkyEnded;
            h->hit = 0;
        }
    }
}

// Order matters: columns sets what the build functions read, the draws use the finished geometry,
// and counters comes last so the draws show the lives the tick began with. Raising `count` flips
// the odd and even flicker for the next tick.
void update(EffectWorkHeader* h, SkyfallPart* p) {
    SkyfallGeometry g;
    g.actor = h->actor_point;
    g.target = h->target_point0;
    columns(h, p, g);
    build_burst(p, &g);
    build_gather(p, &g);
    build_halos(p, &g);
    build_ripples(p, &g);
    build_columns(p, &g);
    build_shell(p, &g);
    fx_ring_points(p->shock, p->count, p->column_from[0], &g.shock_shape);
    draw_burst(h, p, g);
    draw_gather(h, p, g);
    draw_columns(p, g);
    fx_ring_draw(h->view, p->shock, g.shock_shape);
    draw_halos(h, p, g);
    draw_ripples(h, p, g);
    draw_rays(h, p, g);
    light(p, g);
    counters(h, p);
    ++p->count;
}

// Clears the part first, so whatever is not set below, such as cycles, count and levels, starts at
// 0. The result is that of fx_textures_take; on 0 the caller gives up the module, though the
// remaining fields are filled regardless.
int init(SkyfallPart* p, const SkyfallModule& m) {
    std::memset(p, 0, sizeof(*p));
    const int32_t textures[4] = {1, 37, m.trails_texture, 23};
    uint32_t handles[4];
    const int all = fx_textures_take(handles, textures, 4);
    p->tex_spare_a = handles[0], p->tex_rays = handles[1], p->tex_trails = handles[2], p->tex_spare_b = handles[3];
    p->fade_step = 1024;
    // Negative lives stagger the start, spread evenly over one run of 0x4000: the trail half way
    // through the set begins at -8192.
    for (int32_t k = 0; k < kSkyBurstTrails; ++k) p->burst_life[k] = -(kFull * k / kSkyBurstTrails);
    p->burst_step = 1152, p->burst_point_step = 768;
    p->burst_reach = 60.0f, p->burst_width = 0.6f;
    p->burst_colour = {0x80, 0x80, 0x80, 0x60};
    for (int32_t k = 0; k < kSkyGatherTrails; ++k) p->gather_life[k] = -(kFull * k / kSkyGatherTrails);
    p->gather_step = 1152, p->gather_point_step = 848;
    p->gather_reach = 20.0f, p->gather_width = 0.3f;
    p->gather_colour = {0x80, 0x80, 0x80, 0x60};
    p->halo_radius[0] = 6.0f, p->halo_radius[1] = 12.0f;
    p->halo_outer_ratio = 2.0f, p->halo_shift = 0x800, p->halo_flicker = 1.05f;
    p->halo_level_step = 4096;
    p->halo_centre_colour = p->ripple_centre_colour = m.centre_colour;
    p->halo_edge_colour = p->ripple_edge_colour = m.edge_colour;
    for (int32_t k = 0; k < kSkyRipples; ++k) p->ripple_radius[k] = 10.0f, p->ripple_life[k] = -1024 * k;
    p->ripple_outer_ratio = 2.0f, p->ripple_shift = 0x800, p->ripple_flicker = 1.05f;
    p->ripple_step = 1536;
    for (int32_t k = 0; k < kSkyStreaks; ++k) p->streak_life[k] = -1024 * k;
    p->streak_step = 1104, p->streak_point_step = 896;
    p->streak_radius = 32.0f, p->streak_width = 4.0f;
    p->streak_colour = m.streak_colour;
    p->shell_level_step = 4096, p->shell_spin = 512;
    p->ray_width_in = 0.5f, p->ray_width_out = 1.0f, p->shell_radius = 30.0f;
    std::memcpy(p->ray_colour_in, m.ray_colour_in, 3);
    std::memcpy(p->ray_colour_out, m.ray_colour_out, 3);
    p->ray_alpha = 0xFF;
    p->shock = {.radius = 80.0f, .width = 8.0f, .outer_rgb = {}, .inner_rgb = {}, .full_alpha = 0x80, .pad = 0,
                .spin = 1024, .progress = 0};
    std::memcpy(p->shock.outer_rgb, m.shock_outer, 3);
    std::memcpy(p->shock.inner_rgb, m.shock_inner, 3);
    p->shock_step = 512;
    p->light_slot = kFxLightSlot, p->light_flags = 4;
    std::memcpy(p->light_rgb, m.light_rgb, 3);
    return all;
}

// The schedule after the update: each step waits for its frame, and the first
// that is not due ends it for the tick.
void schedule(EffectWorkHeader* h, SkyfallPart* p, const int32_t t[6], int32_t f) {
    // Phases only move forward, and each step that is due lets the next be tested in the same
    // tick, so a late frame can pass several at once. The frames in `t` are expected to rise: a
    // large early entry holds back those after it.
    int32_t& phase = p->phase;
    if (phase <= kSkyCharging) phase = kSkyGathering;
    if (f <= t[0]) return;
    if (phase < kSkyPowering) phase = kSkyPowering;
    if (f <= t[1]) return;
    if (phase <= kSkyPowering) phase = kSkyTransfer;
    if (f <= t[2]) return;
    if (phase < kSkyImpact) phase = kSkyImpact;
    if (f <= t[3]) return;
    if (phase < kSkyWindDown) phase = kSkyWindDown;
    if (f <= t[4]) return;
    if (phase <= kSkyWindDown) phase = kSkyDying;
    // The last step is due on its frame itself, the earlier ones only on the frame after theirs.
    if (f < t[5]) return;
    if (phase < kSkyEnded) {
        phase = kSkyEnded;
        h->hit = 0;
    }
}

}  // namespace

int32_t skyfall_module_main(void* work, int32_t command, const SkyfallModule& m) {
    auto* w = static_cast<SkyfallWork*>(work);
    EffectWorkHeader* h = &w->header;
    SkyfallPart* p = &w->part;
    if (command >= 0) {
        if (!init(p, m)) return kFxFinished;
        fx_frame_start(h);
        // The order fixes the point indices: entry 2 is the one kGatherPoint asks for on each
        // tick.
        const int32_t joints[kOwnerPoints] = {m.actor_joint, m.actor_joint, kGatherJoint};
        fx_frame_bind(joints, kOwnerPoints);
        return kFxGoOn;
    }
    fx_frame_tick_begin(h);
    fx_frame_owner_point(kGatherPoint, &p->gather_centre);
    const int32_t f = h->frame;
    if (f >= kFirstUpdate) {
        // The update runs before the schedule, so a phase the schedule sets first takes effect on
        // the next tick; once ended, nothing more is drawn.
        if (p->phase <= kSkyDying) update(h, p);
        schedule(h, p, m.schedule, f);
    }
    // Either counters or the schedule may have set the end, so it is passed to the header here,
    // ahead of the call that gives the tick's answer.
    if (p->phase == kSkyEnded) h->end_state = kEffectEndStateEnded;
    static constexpr FxEnding kEnding = {.cap = 299, .rule = FxCap::above, .hit_answer = kFxHit};
    return fx_frame_tick_end(h, kEnding);
}
