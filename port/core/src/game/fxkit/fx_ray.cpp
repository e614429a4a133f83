/*
 * Draws a ray from the actor to the target and steps it through its life: a growing disc, a spark
 * burst, the ray's run to the target, the landing and a fade. Each update fixes the two ends,
 * builds all shapes into a scratch block, queues them, sets the light and only then advances the
 * state, so a frame shows what the previous update left. fx_ray_create must fill the part first.
 * The phase numbers are compared by size, so their order matters. The fade value is moved by
 * fx_ray_fade_step or, with a negative schedule, by the part's own ticks.
 */
#include "port/core/src/game/fxkit/fx_ray.h"

#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_math.h"

namespace {

// The whole of every progress value here: growth, length, life and light level count from 0 to
// 0x4000, and dividing by kFullF turns them into a share of 0 to 1.
constexpr int32_t kFull = 0x4000;
constexpr float kFullF = 16384.0f;
constexpr int32_t kBlendAdd = 1;
// Sixteen steps of 0x1000 make a full turn of 0x10000; the seventeenth point repeats the first, so
// the loops close a circle without wrapping the index.
constexpr int32_t kCircle = 17;
// Nine circles bound eight sections. The 8.0f divisors in place() stand for that section count,
// for the tube and for the core's nine points alike, and must change with them.
constexpr int32_t kTubeCircles = 9;
constexpr int32_t kTubeSections = kTubeCircles - 1;
constexpr int32_t kCorePoints = 9;
constexpr int32_t kRingCircles = 5;
// Twenty-four steps plus the repeated first point; the divisor 24 in place() belongs to this
// count.
constexpr int32_t kShockPoints = 25;
constexpr int32_t kBurstRays = 64;
// A ring's cycle is twice as long as its visible run: it travels during the first 0x4000 and stays
// hidden for the second.
constexpr int32_t kRingRun = 0x8000;
constexpr float kFlicker = 1.05f;
// The fade has two halves. Steps of 0x600 pass 0x4000 on the 11th call (0x4200), then steps of
// 0x300 need 21 more to reach 0x8000, 32 calls in all.
constexpr int32_t kFadeFast = 0x600, kFadeSlow = 0x300, kFadeHalf = 0x4000, kFadeEnd = 0x8000;
constexpr SBL_LightPointDesc kLight = {0.99f, 3.5f, 2};
constexpr int64_t kDirStepE = 0x6385, kDirStepF = 0x9364;
// Each burst uses 64 direction indices, 7 to 70 and 71 to 134, so the two do not share a pattern.
constexpr int32_t kRootBurstFirst = 7, kTargetBurstFirst = 71;
// The part's own schedule, for a module that leaves its phases to it.
constexpr int32_t kOwnGrowTick = 80, kOwnFadeTick = 200;
// The tick that starts the part's own fade adds 0x110 at once; each later one adds 0x10.
constexpr int32_t kOwnFadeJump = 0x110, kOwnFadeStep = 0x10;

bool odd(int32_t v) { return (v & 1) != 0; }
// Rings start with negative lives and run on past the full value, so positions are taken from the
// clamped life.
int32_t clamp_life(int32_t v) { return v < 0 ? 0 : (v > kFull ? kFull : v); }
int32_t raised(int32_t v, int32_t step) { return v + step > kFull ? kFull : v + step; }
void queue(const void* prim, int32_t bucket) { fx_host().prim_add(prim, bucket); }
Vec to_view(const Mtx m, const Vec& p, float* depth) {
    Vec out;
    point_view_transform(&p, m, &out, depth);
    return out;
}
Vec along(const Vec& from, const Vec& d, float share) {
    return {from.x + d.x * share, from.y + d.y * share, from.z + d.z * share};
}
// Integer scaling that rounds down: scaled(128, 8192, 16384) is 64. The part must lie between 0
// and the whole, or the cut to eight bits wraps.
uint8_t scaled(uint8_t base, int32_t part, int32_t whole) { return static_cast<uint8_t>(base * part / whole); }

// A fixed unit direction of index n, spun by s1 and s2.
Vec direction(int64_t n, int64_t s1, int64_t s2) {
    // e is the elevation and f the heading, which keeps the result at unit length. The sums are
    // 64-bit, so a spin that grows with the tick does not overflow.
    const int64_t e = kDirStepE * n + s1, f = kDirStepF * n + s2;
    return {fx_sin16(f) * fx_cos16(e), fx_sin16(e), fx_cos16(f) * fx_cos16(e)};
}

// Shapes of a single update, filled by place() before any draw function reads them. The spaces
// differ: tube and rings are local to the root with y along the ray, core and bursts are in the
// world, and discs and shocks are x and y offsets added in camera space.
struct Scratch {
    Vec target;
    Vec diff;  // start_target_pos - mtx_pos
    float dist;
    Vec tube[kTubeCircles][kCircle];
    Vec core[kCorePoints];
    float disc_x[2][2][kCircle], disc_y[2][2][kCircle];  // disc, inner or outer circle
    Vec ring[kFxRayRings][kRingCircles][kCircle];
    struct Burst {
        Vec centre;
        Vec tips[kBurstRays];
        bool on;
    } burst[2];
    float shock_x[kFxRayShocks][3][kShockPoints], shock_y[kFxRayShocks][3][kShockPoints];
    uint8_t shock_alpha[kFxRayShocks];
};

// Four quads along the world-space segment p0 to p1, each side turned to the
// eye: two core halves out to the widths and two glow halves on to f times
// them. A segment of no length has no side, so its quads collapse onto it.
void sections_world(Vec out[16], const Vec& p0, const Vec& p1, float depth[2], float w0, float w1, float f) {
    Vec eye{};
    fx_host().camera_eye(&eye);
    Vec along_line, to0, to1, s0{}, s1{};
    vec_sub(&p0, &p1, &along_line);
    vec_sub(&p0, &eye, &to0);
    vec_sub(&p1, &eye, &to1);
    Vec n0, n1;
    vec_cross(&to0, &along_line, &n0);
    vec_cross(&to1, &along_line, &n1);
    // The cross product is zero when the ends coincide or the segment points at the eye. Before
    // the ray grows, core_len is 0 and all core points coincide, so this case is routine; the side
    // then stays zero instead of being normalised from nothing.
    if (vec_dot(&n0, &n0) > 0.0f) vec_normalize(&n0, &s0);
    if (vec_dot(&n1, &n1) > 0.0f) vec_normalize(&n1, &s1);
    const Vec a0 = {s0.x * w0, s0.y * w0, s0.z * w0}, a1 = {s1.x * w1, s1.y * w1, s1.z * w1};
    const auto at = [](const Vec& p, const Vec& a, float k) { return Vec{p.x + a.x * k, p.y + a.y * k, p.z + a.z * k}; };
    const Vec corners[16] = {
        at(p0, a0, 1.0f),  p0,               p1,               at(p1, a1, 1.0f),
        at(p0, a0, -1.0f), p0,               p1,               at(p1, a1, -1.0f),
        at(p0, a0, f),     at(p0, a0, 1.0f), at(p1, a1, 1.0f), at(p1, a1, f),
        at(p0, a0, -f),    at(p0, a0, -1.0f), at(p1, a1, -1.0f), at(p1, a1, -f),
    };
    for (int i = 0; i < 16; ++i) out[i] = corners[i];
    if (depth[1] > depth[0]) depth[0] = depth[1];
}

void place(const EffectWorkHeader* h, const FxRayPart& p, Scratch* s) {
    // The tube covers its share of the distance and the circles divide that evenly. With tube_len
    // 0x2000 and a distance of 80 it is 40 long, and circle 4 lies at y = 20.
    const float tube = static_cast<float>(clamp_life(p.tube_len)) * s->dist / kFullF;
    for (int32_t i = 0; i < kTubeCircles; ++i)
        for (int32_t j = 0; j < kCircle; ++j) {
            const int64_t a = int64_t{0x1000} * j;
            s->tube[i][j] = {fx_sin16(a) * p.tube_radius, tube * static_cast<float>(i) / 8.0f,
                             fx_cos16(a) * p.tube_radius};
        }
    const int32_t core = p.core_len < 1 ? 0 : clamp_life(p.core_len);
    for (int32_t k = 0; k < kCorePoints; ++k) {
        const float share = static_cast<float>(core) / kFullF * static_cast<float>(k) / 8.0f;
        s->core[k] = along(p.origin, s->diff, share);
    }
    // Odd ticks turn and swell the discs. The default angle 0x800 is half the spacing of the
    // circle's points, so the corners jump midway between their even places and the outline looks
    // rounder.
    const bool flick = odd(p.tick);
    const int64_t disc_turn = flick ? p.disc_flicker_angle : 0;
    const float disc_scale = flick ? p.disc_flicker_scale : 1.0f;
    for (int d = 0; d < 2; ++d)
        for (int32_t j = 0; j < kCircle; ++j) {
            const int64_t a = disc_turn + int64_t{0x1000} * j;
            for (int c = 0; c < 2; ++c) {
                // The radii are stored as near inner, far inner, near outer, far outer; d picks
                // the end and c the circle.
                const float r = p.disc_radius[d + 2 * c] * disc_scale;
                s->disc_x[d][c][j] = fx_sin16(a) * r, s->disc_y[d][c][j] = fx_cos16(a) * r;
            }
        }
    const int64_t ring_turn = flick ? p.ring_flicker_angle : 0;
    for (int32_t i = 0; i < kFxRayRings; ++i) {
        const float y = static_cast<float>(clamp_life(p.ring_life[i])) * s->dist / kFullF;
        const float r0 = p.ring_radius[i];
        // Five circles about the ring's radius, from the inner fringe to the outer one;
        // ring_width[0] has to be the smaller of the two widths to keep them in order.
        const float radii[kRingCircles] = {r0 - p.ring_width[1], r0 - p.ring_width[0], r0, r0 + p.ring_width[0],
                                           r0 + p.ring_width[1]};
        for (int c = 0; c < kRingCircles; ++c)
            for (int32_t j = 0; j < kCircle; ++j) {
                const int64_t a = ring_turn + int64_t{0x1000} * j;
                s->ring[i][c][j] = {fx_sin16(a) * radii[c], y, fx_cos16(a) * radii[c]};
            }
    }
    const int64_t spin = int64_t{p.burst_spin} * p.tick;
    const Vec centres[2] = {h->root_position, s->target};
    const int32_t first[2] = {kRootBurstFirst, kTargetBurstFirst};
    for (int b = 0; b < 2; ++b) {
        Scratch::Burst& out = s->burst[b];
        out.centre = centres[b];
        // A growth of 0 still counts as on, with all tips at the centre; a negative growth
        // switches the burst off.
        out.on = p.burst_growth[b] >= 0;
        float r = p.burst_radius[b] * static_cast<float>(p.burst_growth[b]) / kFullF;
        // The bursts swell on even ticks, opposite to the core and discs, so the parts do not all
        // pulse at once.
        if (!flick) r *= kFlicker;
        for (int32_t j = 0; j < kBurstRays; ++j) {
            const Vec v = direction(first[b] + j, spin, spin);
            out.tips[j] = {out.centre.x + r * v.x, out.centre.y + r * v.y, out.centre.z + r * v.z};
        }
    }
    const int64_t shock_turn = flick ? p.shock_flicker_angle : 0;
    for (int32_t k = 0; k < kFxRayShocks; ++k) {
        const int32_t pr = p.shock_progress[k];
        const float e = p.shock_band_full * static_cast<float>(pr) / kFullF;
        const float f = p.shock_radius_full * static_cast<float>(pr) / kFullF;
        // The band widens as the shock spreads, and the three circles lie one band width apart. At
        // half progress both the radius and the band are at half their full size.
        const float radii[3] = {f, e + f, 2.0f * e + f};
        for (int c = 0; c < 3; ++c)
            for (int32_t j = 0; j < kShockPoints; ++j) {
                const int64_t a = shock_turn + int64_t{0x10000} * j / 24;
                s->shock_x[k][c][j] = fx_sin16(a) * radii[c], s->shock_y[k][c][j] = fx_cos16(a) * radii[c];
            }
        // Full strength for the first half, then a straight fall to zero: at 0x3000, (0x4000 -
        // 0x3000) / 8192 is a half, so 128 becomes 64. At 0x2000 the two branches agree.
        s->shock_alpha[k] = pr < 0x2000 ? p.shock_alpha[k] : scaled(p.shock_alpha[k], kFull - clamp_life(pr), 8192);
    }
}

void tube_draw(const EffectWorkHeader* h, const FxRayPart& p, const Scratch& s) {
    FxQuadTexColours q;
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(p.tube_tex), kBlendAdd);
    const auto wrap16 = [](int64_t v) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(v))); };
    const int16_t us = wrap16(int64_t{p.tube_scroll[0]} * p.tick), vs = wrap16(int64_t{p.tube_scroll[1]} * p.tick);
    const int16_t cu = p.tube_cell[0], cv = p.tube_cell[1];
    const float tw = p.tube_tex_size[0], th = p.tube_tex_size[1];
    // The colours belong to the two edges of a section, so the run from near to far colour repeats
    // in each of the eight sections.
    for (int n = 0; n < 4; ++n) q.v[n].colour = n < 2 ? p.tube_near_color : p.tube_far_color;
    for (int32_t t = 0; t < kTubeSections; ++t) {
        for (int32_t j = 0; j + 1 < kCircle; ++j) {
            const Vec corners[4] = {s.tube[t][j], s.tube[t][j + 1], s.tube[t + 1][j + 1], s.tube[t + 1][j]};
            float depth = 0.0f;
            prim_view_transform(corners, h->root_modelview, &q, &depth);
            // The texture is laid on twice, scrolling in opposite directions round the tube, with
            // the second copy one cell further along. At tick 4 with the defaults, the first
            // quad's copies start at u 4/128 and -4/128, and at v -64/128 and -32/128.
            const int16_t u_first[2] = {wrap16(cu * j + us), wrap16(cu * j - us)};
            const int16_t v_first[2] = {wrap16(cv * t - vs), wrap16(cv * (t + 1) - vs)};
            for (int copy = 0; copy < 2; ++copy) {
                const float u0 = fx_div(static_cast<float>(u_first[copy]), tw);
                const float u1 = fx_div(static_cast<float>(wrap16(u_first[copy] + cu)), tw);
                const float v0 = fx_div(static_cast<float>(v_first[copy]), th);
                const float v1 = fx_div(static_cast<float>(wrap16(v_first[copy] + cv)), th);
                const float uu[4] = {u0, u1, u1, u0}, vv[4] = {v0, v0, v1, v1};
                for (int n = 0; n < 4; ++n) q.v[n].u = uu[n], q.v[n].v = vv[n];
                queue(&q, fx_bucket(depth));
            }
        }
    }
}

void core_draw(const EffectWorkHeader* h, const FxRayPart& p, const Scratch& s) {
    FxQuadColours q;
    fx_quad_colours_prepare(&q, kFxWorldSpace, kBlendAdd);
    const float w = odd(p.tick) ? p.core_width * kFlicker : p.core_width;
    float depth[kCorePoints];
    for (int32_t k = 0; k < kCorePoints; ++k) to_view(h->view, s.core[k], &depth[k]);
    const FxRgba none = {0, 0, 0, 0};
    // The body quads run from the edge colour to the bright axis and back, and the glow quads from
    // the edge colour to nothing. The order matches the corner order of sections_world.
    const FxRgba colours[4][4] = {{p.core_edge_color, p.core_color, p.core_color, p.core_edge_color},
                                  {p.core_edge_color, p.core_color, p.core_color, p.core_edge_color},
                                  {none, p.core_edge_color, p.core_edge_color, none},
                                  {none, p.core_edge_color, p.core_edge_color, none}};
    for (int32_t k = 0; k + 1 < kCorePoints; ++k) {
        // Made afresh for each segment, because sections_world overwrites the first depth and the
        // next segment needs the original value.
        float pair[2] = {depth[k], depth[k + 1]};
        Vec corners[16];
        sections_world(corners, s.core[k], s.core[k + 1], pair, w, w, p.core_glow_factor);
        for (int layer = 0; layer < 4; ++layer) {
            for (int n = 0; n < 4; ++n) {
                const Vec& c = corners[4 * layer + n];
                q.v[n] = {colours[layer][n], c.x, c.y, c.z};
            }
            queue(&q, fx_bucket(pair[0]));
        }
    }
}

void discs_draw(const EffectWorkHeader* h, const FxRayPart& p, const Scratch& s) {
    FxQuadColours q;
    fx_quad_colours_prepare(&q, kFxCameraSpace, kBlendAdd);
    const FxRgba rim = {p.disc_rim_color[0], p.disc_rim_color[1], p.disc_rim_color[2], p.disc_rim_alpha};
    const FxRgba none = {0, 0, 0, 0};
    for (int d = 0; d < 2; ++d) {
        float e = 0.0f;
        const Vec c = to_view(h->view, p.disc_pos[d], &e);
        // The far disc's bucket is lowered by its own outer radius. After landing, with the
        // defaults, that is 16 * 2.5 = 40 buckets.
        const int32_t bucket = fx_bucket(e) - (d == 1 ? fx_trunc(p.disc_radius[3]) : 0);
        const auto pt = [&](int circle, int32_t j) {
            return Vec{c.x + s.disc_x[d][circle][j], c.y + s.disc_y[d][circle][j], c.z};
        };
        // Each quad is two slices of the fan, the centre and three rim points, so j moves by two
        // and eight quads fill the disc.
        for (int32_t j = 0; j + 2 < kCircle; j += 2) {
            const Vec v[4] = {c, pt(0, j), pt(0, j + 1), pt(0, j + 2)};
            for (int n = 0; n < 4; ++n) q.v[n] = {n == 0 ? p.disc_color : rim, v[n].x, v[n].y, v[n].z};
            queue(&q, bucket);
        }
        for (int32_t j = 0; j + 1 < kCircle; ++j) {
            const Vec v[4] = {pt(0, j), pt(0, j + 1), pt(1, j + 1), pt(1, j)};
            for (int n = 0; n < 4; ++n) q.v[n] = {n < 2 ? rim : none, v[n].x, v[n].y, v[n].z};
            queue(&q, bucket);
        }
    }
}

void rings_draw(const EffectWorkHeader* h, const FxRayPart& p, const Scratch& s) {
    FxQuadColours q;
    fx_quad_colours_prepare(&q, kFxCameraSpace, kBlendAdd);
    const FxRgba none = {0, 0, 0, 0};
    const FxRgba circle_colour[kRingCircles] = {none, p.ring_edge_color, p.ring_mid_color, p.ring_edge_color, none};
    for (int32_t i = 0; i < kFxRayRings; ++i) {
        // Rings still waiting at the start, or already at the target, are skipped; their clamped
        // positions would otherwise pile up at the two ends.
        if (p.ring_life[i] < 1 || p.ring_life[i] > kFull - 1) continue;
        for (int b = 0; b + 1 < kRingCircles; ++b) {
            for (int n = 0; n < 4; ++n) q.v[n].colour = circle_colour[n < 2 ? b : b + 1];
            for (int32_t j = 0; j + 1 < kCircle; ++j) {
                const Vec corners[4] = {s.ring[i][b][j], s.ring[i][b][j + 1], s.ring[i][b + 1][j + 1],
                                        s.ring[i][b + 1][j]};
                float depth = 0.0f;
                prim_view_transform(corners, h->root_modelview, &q, &depth);
                queue(&q, fx_bucket(depth) - 1);
            }
        }
    }
}

void bursts_draw(const EffectWorkHeader* h, const FxRayPart& p, const Scratch& s) {
    FxQuadTexColours q;
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(p.spark_tex), kBlendAdd);
    const uint8_t* c = p.burst_colors;
    for (int b = 0; b < 2; ++b) {
        const Scratch::Burst& burst = s.burst[b];
        if (!burst.on) continue;
        // The colour table is grouped by channel, with the two bursts side by side: near red at 0
        // and 1, near green at 2 and 3, and so on, the far colours from 6.
        const FxRgba near = {c[b], c[2 + b], c[4 + b], p.burst_alpha};
        const FxRgba far = {c[6 + b], c[8 + b], c[10 + b], 0};
        float depth[2];
        const Vec centre = to_view(h->view, burst.centre, &depth[0]);
        for (int32_t j = 0; j < kBurstRays; ++j) {
            const Vec tip = to_view(h->view, burst.tips[j], &depth[1]);
            Vec corners[4];
            // fx_beam_quad writes the smaller depth back to depth[0], so the bucket follows the
            // smallest depth met so far in this burst, not that of the single ray.
            fx_beam_quad(corners, centre, tip, depth, p.burst_width[b], p.burst_width[2 + b]);
            for (int n = 0; n < 4; ++n) {
                q.v[n].colour = n < 2 ? near : far;
                q.v[n].x = corners[n].x, q.v[n].y = corners[n].y, q.v[n].z = corners[n].z;
            }
            queue(&q, fx_bucket(depth[0]));
        }
    }
}

void shocks_draw(const EffectWorkHeader* h, const FxRayPart& p, const Scratch& s) {
    FxQuadColours q;
    fx_quad_colours_prepare(&q, kFxCameraSpace, kBlendAdd);
    for (int32_t k = 0; k < kFxRayShocks; ++k) {
        // advance() raises just entry 0; the others start at 0 and stay undrawn unless something
        // else sets their progress.
        if (p.shock_progress[k] <= 0) continue;
        float e = 0.0f;
        const Vec c = to_view(h->view, p.origin, &e);
        const FxRgba inner = {p.shock_inner_r[k], p.shock_inner_g[k], p.shock_inner_b[k], 0};
        const FxRgba outer = {p.shock_outer_r[k], p.shock_outer_g[k], p.shock_outer_b[k], s.shock_alpha[k]};
        const auto pt = [&](int circle, int32_t j) {
            return Vec{c.x + s.shock_x[k][circle][j], c.y + s.shock_y[k][circle][j], c.z};
        };
        for (int band = 0; band < 2; ++band) {
            // The second band mirrors the first, so the middle circle is strongest and both
            // borders have zero alpha.
            const FxRgba first = band == 0 ? inner : outer, second = band == 0 ? outer : inner;
            for (int32_t j = 0; j + 1 < kShockPoints; ++j) {
                const Vec v[4] = {pt(band, j), pt(band, j + 1), pt(band + 1, j + 1), pt(band + 1, j)};
                for (int n = 0; n < 4; ++n) q.v[n] = {n < 2 ? first : second, v[n].x, v[n].y, v[n].z};
                queue(&q, fx_bucket(e) - 1);
            }
        }
    }
}

void light(const EffectWorkHeader* h, FxRayPart* p) {
    const int32_t n = p->phase;
    int32_t& level = p->light_level;
    if (n == kFxRayDisc) {
        // The cap before the addition makes the level land exactly on its limit: from 0 it takes
        // four updates to 0x1000 here, and the next branch goes on to 0x1800.
        if (level <= 0xFFF) level = (level < 0xC00 ? level : 0xC00) + 0x400;
    } else if (n <= 3) {
        if (level <= 0x17FF) level = (level < 0x1000 ? level : 0x1000) + 0x800;
    } else if (n == kFxRayGrowing) {
        level = 0x2000;
    } else if (n <= kEffectPhaseFadeMiddle) {
        level = kFull;
    } else {
        // From full, steps of 0x200 take 32 updates to reach zero.
        level = level - 0x200 < 0 ? 0 : level - 0x200;
    }
    // The light waits at the actor until the ray grows, then moves with the ray's tip.
    p->light_pos = n <= 3 ? h->actor_point : p->disc_pos[1];
    fx_light_point(p->light_slot, static_cast<uint16_t>(p->light_flags), p->light_color, level, p->light_pos, kLight);
}

void fade_sizes(FxRayPart* p) {
    // During the first half q falls from 1 to 0 and g rises from 1 to 2: what belongs to the near
    // end and the ray's thickness shrink away while the far disc and burst double in size.
    const int32_t m = p->fade < kFull ? p->fade : kFull;
    const float q = static_cast<float>(kFull - m) / kFullF, g = static_cast<float>(kFull + m) / kFullF;
    const float k = p->arrival_scale;
    p->disc_radius[0] = p->disc_full[0] * q, p->disc_radius[2] = p->disc_full[1] * q;
    p->disc_radius[1] = k * p->disc_full[0] * g, p->disc_radius[3] = k * p->disc_full[1] * g;
    p->burst_radius[1] = k * p->burst_radius_full * g;
    p->burst_width[0] = p->burst_width_base[0] * q, p->burst_width[2] = p->burst_width_base[1] * q;
    p->burst_width[1] = k * p->burst_width_base[0] * g, p->burst_width[3] = k * p->burst_width_base[1] * g;
    p->core_width = p->core_width_base * q;
    p->tube_radius = p->tube_radius_base * q;
    p->ring_width[0] = p->ring_width_base[0] * q, p->ring_width[1] = p->ring_width_base[1] * q;
    // The second half only lowers alphas. Core and tube need none of this, as their sizes are
    // already zero.
    if (p->fade < kFull) return;
    const int32_t left = kFadeEnd - p->fade;
    // The burst goes out before the rest, at 0x7000. At 0x5800, 6144 / 12288 leaves half, so 255
    // becomes 127. Working from the stored bases keeps repeated calls from compounding.
    p->burst_alpha = scaled(p->burst_alpha_base, 0x7000 - p->fade > 0 ? 0x7000 - p->fade : 0, 12288);
    p->disc_color.a = scaled(p->disc_alpha_base, left, kFull);
    p->disc_rim_alpha = scaled(p->disc_rim_alpha_base, left, kFull);
    p->ring_mid_color.a = scaled(p->ring_mid_alpha_base, left, kFull);
    p->ring_edge_color.a = scaled(p->ring_edge_alpha_base, left, kFull);
}

void advance(EffectWorkHeader* h, FxRayPart* p) {
    // The radii use the growth from before the step. With steps of 512, the 33rd update draws on
    // exactly 0x4000, passes the limit, and goes straight on to the first burst step below.
    if (p->phase == kFxRayDisc) {
        const float g = static_cast<float>(p->disc_growth);
        p->disc_radius[0] = p->disc_full[0] * g / kFullF;
        p->disc_radius[2] = p->disc_full[1] * g / kFullF;
        p->disc_growth += p->disc_growth_step;
        if (p->disc_growth <= kFull) return;
        p->disc_growth = kFull;
        p->phase = kFxRayBurst;
    }
    p->burst_growth[0] += p->burst_growth_step;
    if (p->burst_growth[0] > kFull) {
        p->burst_growth[0] = kFull;
        // The phase moves one past the burst and then holds; the module or own_schedule() has to
        // start the ray. Later updates pass here again and merely keep the growth at its cap.
        if (p->phase <= kFxRayBurst) ++p->phase;
    }
    p->shock_progress[0] = raised(p->shock_progress[0], p->shock_step);
    if (p->phase == kFxRayGrowing) {
        p->disc_radius[0] = p->disc_radius[1] = p->disc_full[0];
        p->disc_radius[2] = p->disc_radius[3] = p->disc_full[1];
        p->core_len = raised(p->core_len, p->core_len_step);
        p->tube_len += p->tube_len_step;
        // The test is for more than full, so with steps of 2048 the eighth update reaches the full
        // length and the ninth reports the landing, which the code below handles in that same
        // update.
        if (p->tube_len > kFull) {
            p->tube_len = kFull;
            p->phase = kFxRayLanded;
        }
    }
    if (p->phase < kFxRayGrowing) return;
    // Subtracting the run, instead of resetting to zero, keeps the rings' spacing: 32000 + 1280 is
    // 33280, which becomes 512.
    for (int32_t& life : p->ring_life)
        if ((life += p->ring_step) > kRingRun) life -= kRingRun;
    if (p->phase == kFxRayLanded) {
        p->disc_radius[1] = p->disc_full[0] * p->arrival_scale;
        p->disc_radius[3] = p->disc_full[1] * p->arrival_scale;
        p->burst_growth[1] += p->burst_growth_step;
        if (p->burst_growth[1] > kFull) {
            p->burst_growth[1] = kFull;
            p->phase = kFxRayOpen;
        }
    } else if (p->phase == kEffectPhaseFadeLast) {
        fade_sizes(p);
    }
    // Set on every update from the landing through the fade; fx_ray_update clears it when the fade
    // ends.
    if (p->phase >= kFxRayLanded && p->phase <= kEffectPhaseFadeLast) h->hit = 1;
}

// The phases by the part's own tick: the ray from tick 80, the fade from tick 200.
void own_schedule(FxRayPart* p) {
    // Both tests move the phase forward and never back. This runs after advance(), so a phase set
    // here first takes effect in the next update.
    if (p->tick >= kOwnGrowTick && p->phase < kFxRayGrowing) p->phase = kFxRayGrowing;
    if (p->tick >= kOwnFadeTick && p->phase < kEffectPhaseFadeLast) {
        p->phase = kEffectPhaseFadeLast;
        p->fade += kOwnFadeJump;
    } else if (p->phase == kEffectPhaseFadeLast) {
        p->fade += kOwnFadeStep;
    }
}

}  // namespace

void fx_ray_update(EffectWorkHeader* h, FxRayPart* p) {
    Scratch s;
    s.target = h->target_point0;
    Vec mtx_pos = h->actor_point;
    if (p->phase == kEffectPhaseFadeLast) {
        Vec run;
        vec_sub(&s.target, &h->actor_point, &run);
        // During the fade the near end travels to the target: at fade 0x2000 it is halfway, and
        // from 0x4000 on it sits there. Distance and shapes are measured from the moved point, so
        // they all shorten together.
        mtx_pos = along(h->actor_point, run, static_cast<float>(p->fade < kFull ? p->fade : kFull) / kFullF);
    }
    h->root_position = mtx_pos;
    p->origin = mtx_pos;
    vec_sub(&s.target, &mtx_pos, &s.diff);
    s.dist = vec_mag(&s.diff);
    // Aimed from the actor's point, not the moved near end, because that end meets the target
    // during the fade and would leave no direction.
    fx_beam_aim(&h->actor_point, &s.target, &h->root_rotation[0], &h->root_rotation[1]);
    h->root_rotation[2] = 0;
    // Comes after the root's position and rotation are set and before the tube and rings are drawn
    // with the root's matrix.
    fx_transform(h);
    p->disc_pos[0] = p->origin;
    p->disc_pos[1] = along(p->origin, s.diff, static_cast<float>(p->core_len > 0 ? p->core_len : 0) / kFullF);

    place(h, *p, &s);
    // A base radius of zero leaves the tube out altogether; a zero outer ring width does the same
    // for the rings.
    if (p->tube_radius_base > 0.0f) tube_draw(h, *p, s);
    core_draw(h, *p, s);
    discs_draw(h, *p, s);
    if (p->ring_width_base[1] > 0.0f) rings_draw(h, *p, s);
    bursts_draw(h, *p, s);
    shocks_draw(h, *p, s);

    light(h, p);
    advance(h, p);
    if (p->schedule < 0) own_schedule(p);
    // Must follow advance(), which sets the hit during the fade; the other way round, the ended
    // ray would keep its hit. The clamp also keeps later alpha sums from going negative.
    if (p->fade >= kFadeEnd) {
        p->fade = kFadeEnd;
        p->phase = kEffectPhaseEnded;
        h->hit = 0;
    }
    ++p->tick;
}

void fx_ray_fade_step(FxRayPart* p) {
    p->fade += p->fade < kFadeHalf ? kFadeFast : kFadeSlow;
    if (p->fade > kFadeEnd) p->fade = kFadeEnd;
}

void fx_ray_create(FxRayPart* r, const FxRayLook& look) {
    const int32_t textures[3] = {49, 37, 2};
    uint32_t handles[3];
    fx_textures_take(handles, textures, 3);
    r->tube_tex = handles[0], r->spark_tex = handles[1], r->aux_tex = handles[2];
    // Schedule 0 leaves the start of the ray and the fade to the module; a negative value set
    // afterwards turns on the part's own ticks.
    r->tick = 0, r->phase = kFxRayDisc, r->schedule = 0;
    r->arrival_scale = 2.5f;
    r->fade = 0;
    r->tube_len = 0, r->tube_len_step = 2048;
    r->tube_radius_base = r->tube_radius = 3.0f;
    r->tube_scroll[0] = 1, r->tube_scroll[1] = 16;
    r->tube_tex_size[0] = r->tube_tex_size[1] = 128;
    r->tube_cell[0] = 16, r->tube_cell[1] = 32;
    r->tube_near_color = look.tube_near_color, r->tube_far_color = look.tube_far_color;
    r->core_len = 0, r->core_len_step = 2048;
    r->core_width_base = r->core_width = 2.0f;
    r->core_glow_factor = look.core_glow_factor;
    r->core_color = look.core_color, r->core_edge_color = look.core_edge_color;
    for (float& radius : r->disc_radius) radius = 0.0f;
    r->disc_full[0] = 5.0f, r->disc_full[1] = 16.0f;
    r->disc_color = look.disc_color;
    // The fade counts down from this base, not from the look's alpha. A look whose disc alpha is
    // not 255, or whose ring alphas are not 128, changes strength abruptly when the second half of
    // the fade begins.
    r->disc_alpha_base = 255;
    std::memcpy(r->disc_rim_color, look.disc_rim_color, sizeof r->disc_rim_color);
    r->disc_rim_alpha = r->disc_rim_alpha_base = 128;
    r->disc_flicker_angle = 0x800, r->disc_flicker_scale = 1.05f;
    r->disc_growth = 0, r->disc_growth_step = 512;
    // Each ring starts 4096 behind the one before, so they leave the actor one after another.
    for (int32_t i = 0; i < kFxRayRings; ++i) r->ring_life[i] = -4096 * i, r->ring_radius[i] = look.ring_radius;
    r->ring_step = 1280;
    r->ring_width_base[0] = r->ring_width[0] = look.ring_width[0];
    r->ring_width_base[1] = r->ring_width[1] = look.ring_width[1];
    r->ring_mid_color = look.ring_mid_color, r->ring_mid_alpha_base = 128;
    r->ring_edge_color = look.ring_edge_color, r->ring_edge_alpha_base = 128;
    r->ring_flicker_angle = 0;
    r->burst_growth[0] = r->burst_growth[1] = 0;
    r->burst_growth_step = 4096, r->burst_spin = 512;
    r->burst_radius_full = look.burst_radius_full;
    r->burst_width_base[0] = look.burst_width_base[0], r->burst_width_base[1] = look.burst_width_base[1];
    r->burst_radius[0] = look.burst_radius[0], r->burst_radius[1] = look.burst_radius[1];
    std::memcpy(r->burst_width, look.burst_width, sizeof r->burst_width);
    std::memcpy(r->burst_colors, look.burst_colors, sizeof r->burst_colors);
    r->burst_alpha = r->burst_alpha_base = 255;
    r->shock_radius_full = look.shock_radius_full, r->shock_band_full = 3.0f;
    for (int32_t k = 0; k < kFxRayShocks; ++k) {
        r->shock_outer_r[k] = look.shock_outer_rgb[0], r->shock_outer_g[k] = look.shock_outer_rgb[1];
        r->shock_outer_b[k] = look.shock_outer_rgb[2];
        r->shock_inner_r[k] = look.shock_inner_rgb[0], r->shock_inner_g[k] = look.shock_inner_rgb[1];
        r->shock_inner_b[k] = look.shock_inner_rgb[2];
        r->shock_alpha[k] = 128;
        r->shock_progress[k] = 0;
    }
    // Half of the 24-point spacing (65536 / 24 is about 2731), so odd ticks put the shock's
    // corners midway between the even ones.
    r->shock_flicker_angle = 1365;
    r->shock_step = 1024;
    r->light_level = 0, r->light_slot = kFxLightSlot, r->light_flags = 4;
    std::memcpy(r->light_color, look.light_rgb, sizeof look.light_rgb);
}
