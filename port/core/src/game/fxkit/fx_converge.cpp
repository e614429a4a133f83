/*
 * Runs 128 ribbon streaks from a sphere onto the actor's point. An update takes the centre from
 * the work header, builds the points and alphas, draws them, and only then moves the progress
 * values, so a frame shows the progress left by the update before. A streak's direction comes from
 * its index alone, which makes it repeat the same path. The phase decides whether a finished
 * streak starts over or parks, and once all are parked the part ends.
 */
#include "port/core/src/game/fxkit/fx_converge.h"

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"

namespace {

constexpr int32_t kFull = 0x4000;
constexpr int32_t kTexture = 38;
constexpr int32_t kBlendAdd = 1;
constexpr int64_t kElevationStep = 25477, kAzimuthStep = 37732;

// Rebuilt on every update. The rows hold kFxConvergePoints entries, so a shape must not ask for
// more points than that.
struct Scratch {
    Vec points[kFxConvergeStreaks][kFxConvergePoints];
    bool drawn[kFxConvergeStreaks][kFxConvergePoints];
    uint8_t alpha[kFxConvergeStreaks][kFxConvergePoints];
};

void build(const FxConvergePart* p, int32_t points, Scratch* s) {
    const uint8_t top = p->head_rgba.a;
    for (int32_t i = 0; i < kFxConvergeStreaks; ++i) {
        const int64_t e = kElevationStep * i, h = kAzimuthStep * i;
        for (int32_t k = 0; k < points; ++k) {
            const int32_t d = p->progress[i] - k * p->spacing;
            int32_t q = 0;
            if (d < 0) {
                // A point that has yet to set off waits on the sphere at zero alpha but counts as
                // drawn, so the segment behind a moving point fades out towards it.
                s->drawn[i][k] = true, s->alpha[i][k] = 0;
            } else if (d < kFull) {
                q = d;
                s->drawn[i][k] = true;
                // Alpha climbs over the first half of the run: with a top of 200, a point at 4096
                // gets 100, and from 8192 on it holds 200.
                s->alpha[i][k] = q <= 0x1FFF ? static_cast<uint8_t>(top * q / 8192) : top;
            } else {
                q = kFull;
                s->drawn[i][k] = false, s->alpha[i][k] = top;
            }
            const float r = fx_cos16(q) * p->radius;
            s->points[i][k] = {p->centre.x + fx_sin16(h) * fx_cos16(e) * r, p->centre.y + fx_sin16(e) * r,
                               p->centre.z + fx_cos16(h) * fx_cos16(e) * r + fx_sin16(int64_t{2} * q) * p->lift};
        }
    }
}

Vec facing(const Vec& p, const Vec& eye, const Vec& along, float width) {
    Vec to_p, n;
    vec_sub(&p, &eye, &to_p);
    vec_cross(&to_p, &along, &n);
    vec_normalize(&n, &n);
    return {n.x * width, n.y * width, n.z * width};
}

void draw(const EffectWorkHeader* h, const FxConvergePart* p, const FxConvergeShape& shape, const Scratch& s) {
    FxQuadTexColours q;
    fx_quad_tex_colours_prepare(&q, kFxWorldSpace, fx_texture(p->tex), kBlendAdd);
    Vec eye{};
    fx_host().camera_eye(&eye);
    for (int32_t i = 0; i < kFxConvergeStreaks; ++i) {
        Vec last[4] = {};
        for (int32_t k = 0; k < shape.points - 1; ++k) {
            // With a positive spacing, point k + 1 is the rear one. Once it reaches the centre
            // both ends coincide and nothing is left to show; while only the front point has
            // arrived, the segment is still drawn.
            if (!s.drawn[i][k + 1]) continue;
            const Vec& a = s.points[i][k];
            const Vec& b = s.points[i][k + 1];
            Vec scratch;
            float d0 = 0.0f, d1 = 0.0f;
            point_view_transform(&a, h->view, &scratch, &d0);
            point_view_transform(&b, h->view, &scratch, &d1);
            Vec along;
            vec_sub(&a, &b, &along);
            const Vec wa = facing(a, eye, along, p->width), wb = facing(b, eye, along, p->width);
            const Vec c[4] = {{a.x + wa.x, a.y + wa.y, a.z + wa.z}, {a.x - wa.x, a.y - wa.y, a.z - wa.z},
                              {b.x - wb.x, b.y - wb.y, b.z - wb.z}, {b.x + wb.x, b.y + wb.y, b.z + wb.z}};
            // A segment after a drawn one starts where that one ended: the ribbon has no seam.
            const bool joined = k > 0 && s.drawn[i][k - 1];
            const Vec v[4] = {joined ? last[3] : c[0], joined ? last[2] : c[1], c[2], c[3]};
            const float v0 = static_cast<float>(k) * shape.tex_span, v1 = static_cast<float>(k + 1) * shape.tex_span;
            const float us[4] = {0, 1, 1, 0}, vs[4] = {v0, v0, v1, v1};
            for (int n = 0; n < 4; ++n) {
                const FxRgba& rgb = n < 2 ? p->head_rgba : p->tail_rgba;
                const uint8_t alpha = n < 2 ? s.alpha[i][k] : s.alpha[i][k + 1];
                q.v[n] = {{rgb.r, rgb.g, rgb.b, alpha}, us[n], vs[n], v[n].x, v[n].y, v[n].z};
            }
            fx_host().prim_add(&q, fx_bucket(d0 > d1 ? d0 : d1));
            for (int n = 0; n < 4; ++n) last[n] = c[n];
        }
    }
}

}  // namespace

int fx_converge_init(FxConvergePart* p, const FxConvergeLook& look) {
    const int all = fx_textures_take(&p->tex, &kTexture, 1);
    p->count = 0;
    p->phase = 0;
    for (int32_t i = 0; i < kFxConvergeStreaks; ++i) p->progress[i] = -look.stagger * i;
    p->speed = look.speed, p->accel = look.accel;
    p->radius = look.radius, p->width = look.width;
    p->spacing = look.spacing;
    p->lift = 0.0f;
    p->head_rgba = look.head_rgba, p->tail_rgba = look.tail_rgba;
    return all;
}

void fx_converge_update(const EffectWorkHeader* h, FxConvergePart* p, const FxConvergeShape& shape) {
    p->centre = h->actor_point;
    Scratch s;
    build(p, shape.points, &s);
    draw(h, p, shape, s);
    // The progress at which the default shape's fifth point also reaches the centre: a spacing of
    // 1000 gives 16384 + 4000 = 20384.
    const int64_t limit = kFull + int64_t{shape.limit_spacings} * p->spacing;
    const int64_t step = int64_t{p->accel} * p->count + p->speed;
    int32_t parked = 0;
    for (int32_t& progress : p->progress) {
        const int64_t v = progress + step;
        if (v <= limit) {
            progress = static_cast<int32_t>(v);
        } else if (p->phase != kEffectPhaseFadeLast) {
            // Keeps the overshoot so that the streaks hold their offsets: 20400 against a limit of
            // 20384 restarts at 16.
            progress = static_cast<int32_t>(v - limit);
        } else {
            // A positive step pushes a parked streak over the limit again on the next update, so
            // it is counted afresh each time and the total can reach 128.
            progress = static_cast<int32_t>(limit);
            ++parked;
        }
    }
    if (parked == kFxConvergeStreaks) p->phase = kEffectPhaseEnded;
    ++p->count;
}
