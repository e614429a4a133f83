/*
 * Runs a storm of bolts from the actor to a target, with a halo, a disc and a spark burst for each
 * bolt, and a flare, a star and a ring at the actor. fx_storm_init copies a look into the part;
 * each fx_storm_update then aims the root at the target, builds all shapes into a Scratch on the
 * stack, draws them, and last moves the ramps and phases on. What is drawn is therefore the state
 * left by the tick before. Bolts, halos, discs and sparks live in the root's frame, the flare and
 * star in the world. Ramps run from 0 to 0x4000, and the counter's parity makes the shapes
 * flicker.
 */
#include "port/core/src/game/fxkit/fx_storm.h"

#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_math.h"

namespace {

constexpr int32_t kFull = 0x4000;
constexpr float kFullF = 16384.0f;
// The fade runs twice as far as the other ramps: up to 0x4000 it shrinks the flare and star, from
// there to 0x8000 it takes their alpha down.
constexpr int32_t kFadeEnd = 0x8000;
constexpr int32_t kBlendAdd = 1;
constexpr int32_t kTextures[3] = {49, 37, 2};
constexpr SBL_LightPointDesc kLight = {0.99f, 3.5f, 2};
constexpr int32_t kCirclePoints = 17;
constexpr int32_t kDiscPoints = 33;
constexpr int32_t kCircleStep = 4096;
constexpr int32_t kDiscStep = 2048;
constexpr float kStretch = 1.05f;  // sparks and starburst on even ticks
constexpr int32_t kHitting = 5;
constexpr int32_t kBoltShapeArc = 3;
// The frames of a self-timed part's stages and its fade per tick.
constexpr int32_t kOwnGathers = 150, kOwnWidens = 158, kOwnShoots = 162, kOwnStops = 222;
// From 0 to kFadeEnd this takes 32 ticks.
constexpr int32_t kOwnFadeStep = 0x400;

// One tick's geometry, handed from the builds to the draws. The bolts' points change meaning on
// the way: they are in the root's frame until draw_bolts replaces them with camera-space ones.
struct Scratch {
    float length;
    Vec bolts[kFxStormBolts][kFxBoltPoints];
    float halo_x[kFxStormBolts][2][kCirclePoints], halo_y[kFxStormBolts][2][kCirclePoints];
    uint8_t halo_alpha[kFxStormBolts][2];
    float disc_x[kFxStormBolts][2][kDiscPoints], disc_y[kFxStormBolts][2][kDiscPoints];
    uint8_t disc_alpha[kFxStormBolts];
    Vec sparks[kFxStormBolts][kFxSparksPerBurst];
    uint8_t spark_alpha[kFxStormBolts];
    float flare_x[2][kCirclePoints], flare_y[2][kCirclePoints];
    Vec star_centre;
    Vec star_tips[kFxStarRays];
    bool star_visible;
    uint8_t star_alpha;
    FxShockRingGeom ring;
};

bool odd(int32_t v) { return (v & 1) != 0; }
int32_t clamp_ramp(int32_t v) { return v < 0 ? 0 : (v > kFull ? kFull : v); }
void queue(const void* prim, int32_t bucket) { fx_host().prim_add(prim, bucket); }
Vec to_view(const Mtx m, const Vec& p, float* depth) {
    Vec out;
    point_view_transform(&p, m, &out, depth);
    return out;
}
FxRgba rgba(const uint8_t rgb[3], uint8_t a) { return {rgb[0], rgb[1], rgb[2], a}; }

// A full turn is 65536, so 17 points at 4096 or 33 at 2048 end on the angle they began with. The
// repeated last point closes the outline without a wrap in the drawing loops.
void circle(float* x, float* y, int32_t points, int32_t step, int64_t start, float radius) {
    for (int32_t k = 0; k < points; ++k) {
        const int64_t a = start + int64_t{step} * k;
        x[k] = fx_sin16(a) * radius;
        y[k] = fx_cos16(a) * radius;
    }
}

// ---- builds ----

float bolt_height(uint32_t shape, int32_t bolt, int32_t q, float length) {
    // Shape 2 mixes the two curves: odd bolts take the arc, even ones the swinging path of shape
    // 1.
    if (shape == 2) shape = odd(bolt) ? kBoltShapeArc : 1;
    switch (shape) {
        case 0: return length * static_cast<float>(q) / kFullF;
        // All the curves end at the full length when q is 0x4000. This one first swings back
        // behind the start: at q = 0x2000 it stands at about -0.35 of the length, and at the end
        // sin(0xC000) = -1 makes it the whole length.
        case 1: return -fx_sin16(int64_t{3} * q) * static_cast<float>(q) * length / kFullF;
        default: return length * (1.0f - fx_cos16(q));
    }
}

// Point 0 is the head, and point j repeats the head's path j spacings later: with progress 0x2000
// and spacing 0x200, point 4 stands at 0x1800. Points that have not set out are clamped to the
// start, those that have arrived to the end.
void build_bolts(const FxStormPart* p, Scratch* s) {
    for (int32_t i = 0; i < kFxStormBolts; ++i) {
        const int64_t az = int64_t{37429} * i, jx = 9048 + int64_t{30819} * i;
        const int64_t jy = 22627 + int64_t{26723} * i, jz = 39011 + int64_t{39030} * i;
        const int32_t progress = p->bolt_progress[i] > 0 ? p->bolt_progress[i] : 0;
        for (int32_t j = 0; j < kFxBoltPoints; ++j) {
            const int32_t q = clamp_ramp(progress - j * p->bolt_spacing);
            const float h = bolt_height(p->bolt_shape, i, q, s->length);
            // The bulge is zero at both ends and widest halfway, at q = 0x2000, so bolts part from
            // the axis and close on it again.
            const float r = fx_sin16(int64_t{2} * q) * p->bolt_bulge;
            // Grows with the way covered, and its direction is fixed by the bolt's index. Bolts
            // leave from one point but end scattered around the target.
            const float jitter = static_cast<float>(q) * p->bolt_jitter / kFullF;
            s->bolts[i][j] = {fx_sin16(az) * r + fx_sin16(jx) * jitter, h + fx_cos16(jy) * jitter,
                              fx_cos16(az) * r + fx_sin16(jz) * jitter};
        }
    }
}

// Holds the alpha up to `from`, then lowers it to zero at 0x4000. The step at `from` stays smooth
// only if from + over is 0x4000, as in both uses: 128 at c = 0x3800, from 0x3000 over 4096, gives
// 128 * 2048 / 4096 = 64.
uint8_t faded(uint8_t alpha, int32_t c, int32_t from, int32_t over) {
    return c < from ? alpha : static_cast<uint8_t>(alpha * clamp_ramp(kFull - c) / over);
}

void build_halos(FxStormPart* p, Scratch* s) {
    const int32_t turn = odd(p->count) ? p->halo_spin : 0;
    const float f = odd(p->count) ? p->halo_pulse : 1.0f;
    for (int32_t i = 0; i < kFxStormBolts; ++i) {
        // The head is kept in the part because draw_bolts overwrites the scratch points before
        // draw_halos needs this place in the root's frame.
        p->bolt_head[i] = s->bolts[i][0];
        const int32_t c = p->halo_ramp[i];
        p->halo_inner[i] = p->halo_inner_base + p->halo_inner_grow * static_cast<float>(c) / kFullF;
        p->halo_outer[i] = p->halo_outer_base + p->halo_outer_grow * static_cast<float>(c) / kFullF;
        // The pulse scales the outline alone; the stored radii stay without it, so the bucket
        // shift in draw_halos does not flicker with the shape.
        circle(s->halo_x[i][0], s->halo_y[i][0], kCirclePoints, kCircleStep, turn, p->halo_inner[i] * f);
        circle(s->halo_x[i][1], s->halo_y[i][1], kCirclePoints, kCircleStep, turn, p->halo_outer[i] * f);
        s->halo_alpha[i][0] = faded(p->halo_core_rgba.a, c, 0x3000, 4096);
        s->halo_alpha[i][1] = faded(p->halo_edge_alpha, c, 0x3000, 4096);
    }
}

void build_discs(FxStormPart* p, Scratch* s) {
    const int32_t turn = odd(p->count) ? p->disc_spin : 0;
    // cycle() leaves a bolt in the head-arrived state for just one update, so the centre is caught
    // once per arrival and the disc then stays there while the bolt goes on. build_sparks relies
    // on the same single tick.
    for (int32_t i = 0; i < kFxStormBolts; ++i)
        if (p->bolt_state[i] == kFxBoltHeadArrived) p->disc_centre[i] = s->bolts[i][0], p->disc_state[i] = kFxBurstRunning;
    for (int32_t i = 0; i < kFxStormBolts; ++i) {
        const float c = static_cast<float>(p->disc_ramp[i]);
        const float inner = c * p->disc_inner_size / kFullF;
        const float outer = inner + c * p->disc_band_size / kFullF;
        circle(s->disc_x[i][0], s->disc_y[i][0], kDiscPoints, kDiscStep, turn, inner);
        circle(s->disc_x[i][1], s->disc_y[i][1], kDiscPoints, kDiscStep, turn, outer);
        s->disc_alpha[i] = faded(p->disc_alpha[i], p->disc_ramp[i], 0x2000, 8192);
    }
}

// Points on a sphere, n from `first`, turning with the part's counter.
Vec sphere_point(const Vec& centre, float radius, int64_t n, int32_t spin, int32_t count) {
    // The multiples of n scatter the points, and the counter turns them all alike, the second
    // angle at a quarter of the spin: with spin 768 they move by 768 and 192 a tick. The distance
    // from the centre is the radius whatever the angles are.
    const int64_t e = 25477 * n + int64_t{spin} * count, h = 37732 * n + int64_t{spin / 4} * count;
    return {centre.x + radius * fx_sin16(h) * fx_cos16(e), centre.y + radius * fx_sin16(e),
            centre.z + radius * fx_cos16(h) * fx_cos16(e)};
}

void build_sparks(FxStormPart* p, Scratch* s) {
    for (int32_t i = 0; i < kFxStormBolts; ++i)
        if (p->bolt_state[i] == kFxBoltHeadArrived) p->spark_centre[i] = s->bolts[i][0], p->spark_state[i] = kFxBurstRunning;
    // Even ticks are the longer ones here, while halos, discs and flare change on odd ticks.
    const float g = odd(p->count) ? 1.0f : kStretch;
    for (int32_t i = 0; i < kFxStormBolts; ++i) {
        const int32_t ramp = p->spark_ramp[i] > 0 ? p->spark_ramp[i] : 0;
        const float r = p->spark_radius[i] * g * static_cast<float>(ramp) / kFullF;
        for (int32_t k = 0; k < kFxSparksPerBurst; ++k)
            s->sparks[i][k] = sphere_point(p->spark_centre[i], r, 7 + int64_t{kFxSparksPerBurst} * i + k, p->spark_spin,
                                           p->count);
        // Holds until 0x3000, then falls over the last quarter: at 0x3C00, 1024 / 4096 leaves a
        // quarter of the alpha. The difference stays positive because cycle() resets a ramp before
        // it reaches 0x4000.
        s->spark_alpha[i] = p->spark_ramp[i] < 0x3000 ? p->spark_alpha
                                                      : static_cast<uint8_t>(p->spark_alpha * (kFull - ramp) / 4096);
    }
}

void build_flare(FxStormPart* p, Scratch* s) {
    // This is a world position, which is why draw_flare goes through h->view and not the root's
    // matrix. The radii used below were set by ramps_and_end on the tick before.
    p->flare_centre = p->pos;
    const int32_t turn = odd(p->count) ? p->flare_spin : 0;
    const float f = odd(p->count) ? p->flare_pulse : 1.0f;
    circle(s->flare_x[0], s->flare_y[0], kCirclePoints, kCircleStep, turn, p->flare_inner * f);
    circle(s->flare_x[1], s->flare_y[1], kCirclePoints, kCircleStep, turn, p->flare_outer * f);
}

void build_star(const EffectWorkHeader* h, const FxStormPart* p, Scratch* s) {
    // A negative ramp hides the star altogether; at zero it is queued with rays of no length.
    s->star_visible = p->star_ramp >= 0;
    const float g = odd(p->count) ? 1.0f : kStretch;
    const float m = p->star_length * g * static_cast<float>(p->star_ramp > 0 ? p->star_ramp : 0) / kFullF;
    s->star_centre = h->root_position;
    for (int32_t k = 0; k < kFxStarRays; ++k) s->star_tips[k] = sphere_point(s->star_centre, m, 7 + k, p->star_spin, p->count);
    s->star_alpha = p->star_alpha;
}

// ---- draws ----

void fan_and_band(const Vec& c, const float* in_x, const float* in_y, const float* out_x, const float* out_y,
                  FxRgba centre, FxRgba rim, int32_t bucket) {
    FxQuadColours q;
    fx_quad_colours_prepare(&q, kFxCameraSpace, kBlendAdd);
    const auto at = [&](const float* x, const float* y, int32_t k) { return Vec{c.x + x[k], c.y + y[k], c.z}; };
    // Each quad takes the centre and three rim points, covering two steps of the outline, so 8
    // quads fill the 16 steps. The band below needs one quad per step.
    for (int32_t k = 0; k < kCirclePoints - 1; k += 2) {
        q.v[0] = {centre, c.x, c.y, c.z};
        for (int n = 1; n < 4; ++n) {
            const Vec p = at(in_x, in_y, k + n - 1);
            q.v[n] = {rim, p.x, p.y, p.z};
        }
        queue(&q, bucket);
    }
    // Under additive blending a colour of zero adds nothing, so the band runs out softly at its
    // outer edge.
    const FxRgba clear = {0, 0, 0, 0};
    for (int32_t k = 0; k < kCirclePoints - 1; ++k) {
        const Vec p[4] = {at(in_x, in_y, k), at(in_x, in_y, k + 1), at(out_x, out_y, k + 1), at(out_x, out_y, k)};
        for (int n = 0; n < 4; ++n) q.v[n] = {n < 2 ? rim : clear, p[n].x, p[n].y, p[n].z};
        queue(&q, bucket);
    }
}

void draw_bolts(const EffectWorkHeader* h, const FxStormPart* p, Scratch* s) {
    FxQuadColours q;
    fx_quad_colours_prepare(&q, kFxCameraSpace, kBlendAdd);
    const FxRgba clear = {0, 0, 0, 0};
    for (int32_t i = 0; i < kFxStormBolts; ++i) {
        float depth[kFxBoltPoints];
        // Converts the points in place, so it may run only once per build, and nothing after it
        // can take s->bolts for root-frame places.
        for (int32_t j = 0; j < kFxBoltPoints; ++j) s->bolts[i][j] = to_view(h->root_modelview, s->bolts[i][j], &depth[j]);
        uint8_t core[kFxBoltPoints], edge[kFxBoltPoints];
        for (int32_t j = 0; j < kFxBoltPoints; ++j) {
            // The alpha falls off by an equal share per point from head to tail.
            core[j] = static_cast<uint8_t>((kFxBoltPoints - j) * p->bolt_core_rgba.a / 16);
            edge[j] = static_cast<uint8_t>((kFxBoltPoints - j) * p->bolt_edge_rgba.a / 16);
        }
        const FxRgba& cr = p->bolt_core_rgba;
        const FxRgba& er = p->bolt_edge_rgba;
        // The 16 corners make four bands of four. The first two run between edge and core colour,
        // the last two from the edge colour out to nothing. Going band by band lets each one carry
        // its previous corners along the whole bolt.
        for (int b = 0; b < 4; ++b) {
            Vec last[4] = {};
            for (int32_t j = 0; j < kFxBoltPoints - 1; ++j) {
                Vec out[16];
                // A fresh copy for each segment, so the projected depths remain as they are for
                // the other bands.
                float pair[2] = {depth[j], depth[j + 1]};
                fx_glow_band_quads(out, s->bolts[i][j], s->bolts[i][j + 1], pair, p->bolt_width, p->bolt_width,
                                   p->bolt_glow);
                const Vec* c = &out[4 * b];
                // A joined bolt starts each segment on the previous segment's end corners, which
                // closes the gap where the path bends. The first segment has none to start from.
                // Corners 3 and 2 go to places 0 and 1 so that the sides match up.
                const bool join = p->bolt_joined && j > 0;
                const Vec v[4] = {join ? last[3] : c[0], join ? last[2] : c[1], c[2], c[3]};
                FxRgba colours[4];
                if (b < 2) {
                    colours[0] = {er.r, er.g, er.b, edge[j]};
                    colours[1] = {cr.r, cr.g, cr.b, core[j]};
                    colours[2] = {cr.r, cr.g, cr.b, core[j + 1]};
                    colours[3] = {er.r, er.g, er.b, edge[j + 1]};
                } else {
                    colours[0] = colours[3] = clear;
                    colours[1] = {er.r, er.g, er.b, edge[j]};
                    colours[2] = {er.r, er.g, er.b, edge[j + 1]};
                }
                for (int n = 0; n < 4; ++n) q.v[n] = {colours[n], v[n].x, v[n].y, v[n].z};
                queue(&q, fx_bucket(pair[0]));
                for (int n = 0; n < 4; ++n) last[n] = c[n];
            }
        }
    }
}

void draw_halos(const EffectWorkHeader* h, const FxStormPart* p, const Scratch& s) {
    for (int32_t i = 0; i < kFxStormBolts; ++i) {
        // A halo shows from the moment its bolt sets out, though its ramp moves only after the
        // head arrives; a full ramp means it has faded away.
        if (p->bolt_progress[i] <= 0 || p->halo_ramp[i] > kFull - 1) continue;
        float depth = 0.0f;
        const Vec c = to_view(h->root_modelview, p->bolt_head[i], &depth);
        int32_t bucket = fx_bucket(depth);
        // Bolt 0 keeps the bucket of its own depth; the others are shifted by their outer radius
        // in whole buckets.
        if (i > 0) bucket -= fx_trunc(p->halo_outer[i]);
        fan_and_band(c, s.halo_x[i][0], s.halo_y[i][0], s.halo_x[i][1], s.halo_y[i][1],
                     {p->halo_core_rgba.r, p->halo_core_rgba.g, p->halo_core_rgba.b, s.halo_alpha[i][0]},
                     rgba(p->halo_edge_rgb, s.halo_alpha[i][1]), bucket);
    }
}

void draw_discs(const EffectWorkHeader* h, const FxStormPart* p, const Scratch& s) {
    FxQuadColours q;
    fx_quad_colours_prepare(&q, kFxCameraSpace, kBlendAdd);
    for (int32_t i = 0; i < kFxStormBolts; ++i) {
        // A ramp of 0 stands for a disc that is idle or has only just been started, so nothing is
        // queued for it.
        if (p->disc_ramp[i] < 1 || p->disc_ramp[i] > kFull - 1) continue;
        float depth = 0.0f;
        const Vec c = to_view(h->root_modelview, p->disc_centre[i], &depth);
        // The inner edge has alpha 0 and the outer edge carries the fade, so the middle of the
        // disc stays open.
        const FxRgba inner = {p->disc_inner_r[i], p->disc_inner_g[i], p->disc_inner_b[i], 0};
        const FxRgba edge = {p->disc_edge_r[i], p->disc_edge_g[i], p->disc_edge_b[i], s.disc_alpha[i]};
        const float* ix = s.disc_x[i][0];
        const float* iy = s.disc_y[i][0];
        const float* ox = s.disc_x[i][1];
        const float* oy = s.disc_y[i][1];
        for (int32_t k = 0; k < kDiscPoints - 1; ++k) {
            q.v[0] = {inner, c.x + ix[k], c.y + iy[k], c.z};
            q.v[1] = {inner, c.x + ix[k + 1], c.y + iy[k + 1], c.z};
            q.v[2] = {edge, c.x + ox[k + 1], c.y + oy[k + 1], c.z};
            q.v[3] = {edge, c.x + ox[k], c.y + oy[k], c.z};
            queue(&q, fx_bucket(depth) - 1);
        }
    }
}

// Rays from a centre to tips, each sorted by the nearest depth met so far.
void draw_rays(FxQuadTexColours* q, const Mtx m, const Vec& centre, const Vec* tips, int32_t count, float base_w,
               float tip_w, FxRgba core, FxRgba tip) {
    float depth[2];
    // The centre's depth is set once, outside the loop: what fx_beam_quad leaves in depth[0] goes
    // on to the next ray, so the order of the tips matters for the sorting.
    const Vec c = to_view(m, centre, &depth[0]);
    for (int32_t k = 0; k < count; ++k) {
        const Vec t = to_view(m, tips[k], &depth[1]);
        Vec corners[4];
        fx_beam_quad(corners, c, t, depth, base_w, tip_w);
        for (int n = 0; n < 4; ++n) {
            q->v[n].colour = n < 2 ? core : tip;
            q->v[n].x = corners[n].x, q->v[n].y = corners[n].y, q->v[n].z = corners[n].z;
        }
        queue(q, fx_bucket(depth[0]));
    }
}

void draw_sparks(const EffectWorkHeader* h, const FxStormPart* p, const Scratch& s) {
    FxQuadTexColours q;
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(p->tex_b), kBlendAdd);
    for (int32_t i = 0; i < kFxStormBolts; ++i) {
        if (p->spark_ramp[i] < 1 || p->spark_ramp[i] > kFull - 1) continue;
        // The centre was taken from a bolt's head, so it is in the root's frame and needs
        // root_modelview; a burst therefore moves along when the root is aimed anew.
        draw_rays(&q, h->root_modelview, p->spark_centre[i], s.sparks[i], kFxSparksPerBurst, p->spark_base_width[i],
                  p->spark_tip_width[i], {p->spark_core_r[i], p->spark_core_g[i], p->spark_core_b[i], s.spark_alpha[i]},
                  {p->spark_tip_r[i], p->spark_tip_g[i], p->spark_tip_b[i], 0});
    }
}

void draw_flare(const EffectWorkHeader* h, const FxStormPart* p, const Scratch& s) {
    float depth = 0.0f;
    const Vec c = to_view(h->view, p->flare_centre, &depth);
    fan_and_band(c, s.flare_x[0], s.flare_y[0], s.flare_x[1], s.flare_y[1], p->flare_core_rgba,
                 rgba(p->flare_edge_rgb, p->flare_edge_alpha), fx_bucket(depth));
}

void draw_star(const EffectWorkHeader* h, const FxStormPart* p, const Scratch& s) {
    if (!s.star_visible) return;
    FxQuadTexColours q;
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(p->tex_b), kBlendAdd);
    draw_rays(&q, h->view, s.star_centre, s.star_tips, kFxStarRays, p->star_base_width, p->star_tip_width,
              rgba(p->star_core_rgb, s.star_alpha), rgba(p->star_tip_rgb, 0));
}

// ---- the update's steps ----

void light(const EffectWorkHeader* h, FxStormPart* p) {
    // From the bolts' stage on the light stays at the actor, where the flare burns.
    p->light_pos = h->actor_point;
    int32_t& level = p->light_level;
    // The level climbs by 0x400 a tick to 0x1000 in phase 0 and by 0x800 to 0x1800 in phases 1 to
    // 3. The cap before the addition keeps it from overshooting: 0xE00 is lowered to 0xC00 and
    // then reaches 0x1000 exactly.
    if (p->phase == 0) {
        if (level <= 0xFFF) level = (level < 0xC00 ? level : 0xC00) + 0x400;
    } else if (p->phase <= 3) {
        if (level <= 0x17FF) level = (level < 0x1000 ? level : 0x1000) + 0x800;
    } else if (p->phase == kEffectPhaseFadeLast) {
        // Falls by 0x200 a tick, so from the full 0x4000 it takes 32 ticks to go out.
        if (level > 0) level = level > 0x200 ? level - 0x200 : 0;
    } else {
        level = p->phase == 4 ? 0x2000 : kFull;
    }
    fx_light_point(static_cast<int32_t>(p->light_slot), static_cast<uint16_t>(p->light_flags), p->light_rgb, level,
                   p->light_pos, kLight);
}

// The bolts, discs and bursts; true once every one has finished.
bool cycle(FxStormPart* p) {
    // A point j places behind the head arrives at 0x4000 + j * spacing, so at this progress the
    // point 16 places back has arrived too.
    const int32_t restart = kFull + 16 * p->bolt_spacing;
    bool done = true;
    for (int32_t i = 0; i < kFxStormBolts; ++i) {
        // A bolt still waiting when the stop comes skips its flight. It stands at the end at once
        // and still passes through the arrival states below, so its bursts are started.
        if (p->phase >= kEffectPhaseFadeLast && p->bolt_progress[i] < 0) p->bolt_progress[i] = restart;
        else p->bolt_progress[i] += p->bolt_speed;
        if (p->bolt_progress[i] >= kFull) {
            if (p->bolt_state[i] == kFxBoltFlying) {
                // The state set here is read by the next update's builds, which fix the burst
                // centres; the update after that moves it on and starts both ramps from zero.
                p->bolt_state[i] = kFxBoltHeadArrived;
            } else if (p->bolt_state[i] == kFxBoltHeadArrived) {
                p->bolt_state[i] = kFxBoltArrived;
                p->spark_ramp[i] = 0;
                p->disc_ramp[i] = 0;
            }
            // The first head to arrive turns the shooting into hitting. ramps_and_end tests the
            // phase after this call, so the hit is raised on the same tick.
            if (p->phase == 4) p->phase = kHitting;
            p->halo_ramp[i] = p->halo_ramp[i] + p->halo_step > kFull ? kFull : p->halo_ramp[i] + p->halo_step;
        }
        // Both the tail and the halo must be through, so the slower of the two decides when a bolt
        // may start again.
        if (p->bolt_progress[i] >= restart && p->halo_ramp[i] >= kFull) {
            if (p->phase < kEffectPhaseFadeLast) {
                p->bolt_progress[i] = 0, p->bolt_state[i] = kFxBoltFlying, p->halo_ramp[i] = 0;
            } else {
                // Pinned again on each tick, since the progress is raised at the top of the loop
                // even for a finished bolt.
                p->bolt_progress[i] = restart, p->halo_ramp[i] = kFull, p->bolt_state[i] = kFxBoltFinished;
            }
        }
        if (p->bolt_state[i] != kFxBoltFinished) done = false;
    }
    const bool stopping = p->phase >= kEffectPhaseFadeLast;
    for (int32_t i = 0; i < kFxStormBolts; ++i) {
        if (p->disc_state[i] == kFxBurstRunning) {
            p->disc_ramp[i] += p->disc_step;
            // While the storm goes on an ended burst returns to idle and waits for the next
            // arrival; once stopping it counts as finished.
            if (p->disc_ramp[i] >= kFull) p->disc_ramp[i] = 0, p->disc_state[i] = stopping ? kFxBurstFinished : kFxBurstIdle;
        }
        if (p->disc_state[i] != kFxBurstFinished) done = false;
    }
    for (int32_t i = 0; i < kFxStormBolts; ++i) {
        if (p->spark_state[i] == kFxBurstRunning) {
            p->spark_ramp[i] += p->spark_step;
            if (p->spark_ramp[i] > kFull - 1) p->spark_ramp[i] = 0, p->spark_state[i] = stopping ? kFxBurstFinished : kFxBurstIdle;
        }
        // A burst not running when the stop comes has nothing to play out. A later arrival can
        // still set it running, and because `done` is worked out afresh each tick, the end then
        // waits for it.
        if (stopping && p->spark_state[i] == kFxBurstIdle) p->spark_state[i] = kFxBurstFinished;
        if (p->spark_state[i] != kFxBurstFinished) done = false;
    }
    return done;
}

// A part whose clock is negative keeps its own time: it moves through the
// stages by the module's frame and fades by itself once stopping.
void own_stages(const EffectWorkHeader* h, FxStormPart* p) {
    // With a clock of zero or more, phase and fade are not moved on here, and this function leaves
    // them alone.
    if (p->clock >= 0) return;
    const int32_t f = h->frame;
    // The tests stand in order of stage so that one call can pass several: at frame 160 a part in
    // phase 0 goes to 1 and then to 2. Phase 3 is not touched before the stop.
    if (f >= kOwnGathers && p->phase <= 0) p->phase = 1;
    if (f >= kOwnWidens && p->phase == 1) p->phase = 2;
    if (f >= kOwnShoots && p->phase < 3) p->phase = 4;
    if (f >= kOwnStops && p->phase < kEffectPhaseFadeLast) p->phase = kEffectPhaseFadeLast;
    if (p->phase == kEffectPhaseFadeLast) p->fade += kOwnFadeStep;
}

// Moves the ramps on after the drawing and decides when the part ends. Phase 0 only lets the flare
// grow; the star starts with phase 1, the ring with phase 2 and the bolts with phase 4.
void ramps_and_end(EffectWorkHeader* h, FxStormPart* p) {
    if (p->phase == 0) {
        // The size is taken before the ramp is raised, so a ramp starting at 0 gives a flare of no
        // size first and reaches 0x4000 after 32 steps of 512. If the phase moves on sooner, the
        // flare keeps the size it has.
        p->flare_inner = static_cast<float>(p->flare_ramp) * p->flare_inner_size / kFullF;
        p->flare_outer = static_cast<float>(p->flare_ramp) * p->flare_outer_size / kFullF;
        p->flare_ramp = p->flare_ramp + p->flare_step > kFull ? kFull : p->flare_ramp + p->flare_step;
        own_stages(h, p);
        return;
    }
    p->star_ramp += p->star_step;
    if (p->star_ramp > kFull) p->star_ramp = kFull;
    if (p->phase >= 2) p->ring.ramp = p->ring.ramp + p->ring.ramp_speed > kFull ? kFull : p->ring.ramp + p->ring.ramp_speed;
    // The phase test must stay on the left: cycle() changes the bolts and must not run before the
    // shooting stage.
    const bool done = p->phase >= 4 && cycle(p);
    if (p->phase >= kEffectPhaseFadeLast) {
        // Sizes shrink over the first half of the fade, and always from their full values: a fade
        // of 0x1000 leaves three quarters, 0x4000 and beyond leave nothing.
        const int32_t m = kFull - (p->fade < kFull ? p->fade : kFull);
        const float share = static_cast<float>(m) / kFullF;
        p->flare_inner = p->flare_inner_size * share, p->flare_outer = p->flare_outer_size * share;
        p->star_base_width = p->star_base_max * share, p->star_tip_width = p->star_tip_max * share;
        if (p->fade >= kFull) {
            const int32_t m2 = kFadeEnd - p->fade;
            // Worked out from the stored maximum rather than the current alpha, so the scaling
            // does not pile up from tick to tick: at fade 0x6000, m2 is 0x2000 and half remains.
            p->star_alpha = static_cast<uint8_t>(p->star_alpha_max * m2 / kFull);
            p->flare_core_rgba.a = static_cast<uint8_t>(p->flare_core_alpha_max * m2 / kFull);
            p->flare_edge_alpha = static_cast<uint8_t>(p->flare_edge_alpha_max * m2 / kFull);
        }
    } else if (p->phase >= kHitting) {
        // Raised anew on each tick of the hitting stage. The fading branch does not touch it, so
        // it stands until the end below clears it.
        h->hit = 1;
    }
    own_stages(h, p);
    // Both the bolts and the fade must be through; whichever ends first waits for the other.
    // own_stages runs before this test so that its last fade step counts on the same tick.
    if (done && p->fade >= kFadeEnd) {
        p->fade = kFadeEnd;
        p->phase = kEffectPhaseEnded;
        h->hit = 0;
    }
}

void copy3(uint8_t* to, const uint8_t* from) { std::memcpy(to, from, 3); }

}  // namespace

// Copies the look and the fixed values into the part. It does not write phase, count, fade, the
// burst states or the ramps of halos, discs, sparks, flare and star, so these must already hold
// their start values. The result of taking the textures is passed back, and the part is filled in
// whatever it is.
int fx_storm_init(EffectWorkHeader* h, FxStormPart* p, const FxStormLook& l) {
    uint32_t handles[3];
    const int all = fx_textures_take(handles, kTextures, 3);
    p->tex_a = handles[0], p->tex_b = handles[1], p->tex_c = handles[2];
    p->clock = l.clock;
    p->bolt_joined = l.bolt_joined ? 1 : 0;
    h->root_scale = {1.0f, 1.0f, 1.0f};
    p->bolt_shape = kBoltShapeArc;
    // A negative progress is a wait: with a stagger of 2048, bolt 3 starts at -6144 and at 1024 a
    // tick reaches 0 after 6 ticks.
    for (int32_t i = 0; i < kFxStormBolts; ++i) p->bolt_progress[i] = -l.bolt_stagger * i;
    p->bolt_speed = 1024, p->bolt_spacing = l.bolt_spacing;
    p->bolt_width = l.bolt_width, p->bolt_glow = l.bolt_glow, p->bolt_jitter = l.bolt_jitter, p->bolt_bulge = 40.0f;
    p->bolt_core_rgba = l.bolt_core_rgba, p->bolt_edge_rgba = l.bolt_edge_rgba;
    p->halo_inner_base = 3.0f, p->halo_outer_base = 6.0f, p->halo_inner_grow = 6.0f, p->halo_outer_grow = 12.0f;
    p->halo_core_rgba = l.halo_core_rgba;
    copy3(p->halo_edge_rgb, l.halo_edge_rgb);
    p->halo_edge_alpha = l.halo_edge_alpha;
    p->halo_spin = 2048, p->halo_pulse = l.halo_pulse, p->halo_step = l.halo_step;
    p->disc_inner_size = l.disc_inner_size, p->disc_band_size = l.disc_band_size;
    for (int32_t i = 0; i < kFxStormBolts; ++i) {
        p->disc_edge_r[i] = l.disc_edge_rgb[0], p->disc_edge_g[i] = l.disc_edge_rgb[1], p->disc_edge_b[i] = l.disc_edge_rgb[2];
        p->disc_inner_r[i] = l.disc_inner_rgb[0], p->disc_inner_g[i] = l.disc_inner_rgb[1];
        p->disc_inner_b[i] = l.disc_inner_rgb[2];
        p->disc_alpha[i] = 0x80;
        // Bolt 0 has a burst size of its own; all the others share the second set of the look.
        const int burst = i == 0 ? 0 : 1;
        p->spark_radius[i] = l.spark_radius[burst];
        p->spark_base_width[i] = l.spark_base_width[burst], p->spark_tip_width[i] = l.spark_tip_width[burst];
        p->spark_core_r[i] = l.spark_core_rgb[0], p->spark_core_g[i] = l.spark_core_rgb[1];
        p->spark_core_b[i] = l.spark_core_rgb[2];
        p->spark_tip_r[i] = l.spark_tip_rgb[0], p->spark_tip_g[i] = l.spark_tip_rgb[1], p->spark_tip_b[i] = l.spark_tip_rgb[2];
    }
    p->disc_spin = 1024, p->disc_step = l.disc_step;
    p->spark_step = l.spark_step, p->spark_spin = 768, p->spark_alpha = l.spark_alpha;
    p->flare_inner_size = l.flare_sizes[0], p->flare_outer_size = l.flare_sizes[1];
    p->flare_core_rgba = l.flare_core_rgba;
    p->flare_core_alpha_max = l.flare_core_rgba.a;
    copy3(p->flare_edge_rgb, l.flare_edge_rgb);
    // The maximum is kept beside the live value because the fade overwrites the live one.
    p->flare_edge_alpha = p->flare_edge_alpha_max = l.flare_edge_alpha;
    p->flare_spin = 2048, p->flare_pulse = 1.05f, p->flare_step = 512;
    p->star_step = 4096, p->star_spin = 512;
    p->star_base_max = p->star_base_width = l.star_base_max;
    p->star_tip_max = p->star_tip_width = l.star_tip_max;
    p->star_length = l.star_length;
    copy3(p->star_core_rgb, l.star_core_rgb);
    copy3(p->star_tip_rgb, l.star_tip_rgb);
    p->star_alpha = p->star_alpha_max = l.star_alpha;
    p->ring = {.inner_size = l.ring_sizes[0], .band_size = l.ring_sizes[1], .outer_rgb = {l.ring_outer_rgb[0], l.ring_outer_rgb[1], l.ring_outer_rgb[2]},
               .inner_rgb = {l.ring_inner_rgb[0], l.ring_inner_rgb[1], l.ring_inner_rgb[2]}, .alpha_max = 0x80,
               .unused0 = 0, .spin = 1024, .ramp = 0, .ramp_speed = 512};
    p->light_slot = kFxLightSlot, p->light_flags = 4;
    copy3(p->light_rgb, l.light_rgb);
    return all;
}

// One tick of the storm. Aim, builds, draws and state changes must keep this order, since each
// group reads what the one before it left.
void fx_storm_update(EffectWorkHeader* h, FxStormPart* p) {
    Scratch s;
    // Read anew each tick, so the bolts follow both ends as they move.
    const Vec from = h->actor_point, to = h->target_point0;
    h->root_position = from;
    p->pos = from;
    Vec dir;
    vec_sub(&to, &from, &dir);
    // The root carries no stretch for the distance; its scale stays 1 and the length enters
    // through bolt_height.
    s.length = vec_mag(&dir);
    fx_beam_aim(&from, &to, &h->root_rotation[0], &h->root_rotation[1]);
    h->root_rotation[2] = 0;
    fx_transform(h);

    // The bolts come first because halos, discs and sparks take their centres from the heads built
    // here.
    build_bolts(p, &s);
    build_halos(p, &s);
    build_discs(p, &s);
    build_sparks(p, &s);
    build_flare(p, &s);
    build_star(h, p, &s);
    fx_shock_ring_build(p->count, p->ring, p->pos, &s.ring);

    draw_bolts(h, p, &s);
    draw_halos(h, p, s);
    draw_discs(h, p, s);
    draw_sparks(h, p, s);
    draw_flare(h, p, s);
    draw_star(h, p, s);
    fx_shock_ring_draw(h, p->ring, s.ring);

    light(h, p);
    ramps_and_end(h, p);
    // Raised last, so that all builds of one tick see the same parity and the same turn.
    ++p->count;
}
