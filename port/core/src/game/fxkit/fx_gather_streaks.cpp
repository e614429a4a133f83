/*
 * Moves 128 ribbons along fixed paths from a sphere to the actor's point and queues them as
 * textured quads. Each update turns every streak's single progress value into five trail points
 * with alpha, draws the segments between them, and only then advances the progress, so a tick
 * shows the state the previous one left. Init must have filled the part first, since the step, the
 * limit and the shape all come from its values.
 */
#include "port/core/src/game/fxkit/fx_gather_streaks.h"

#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"

namespace {

constexpr int32_t kFull = 0x4000;
constexpr int32_t kTexture = 38;
constexpr int32_t kBlendAdd = 1;
// A quarter of the texture per segment: the four segments between five trail points use it up
// exactly once, so this value and kGatherTrail belong together.
constexpr float kSegmentV = 0.25f;

int32_t clamp_full(int32_t v) { return v < 0 ? 0 : (v > kFull ? kFull : v); }

// The offset is at right angles to both the line of sight and the ribbon, which turns the ribbon's
// flat side to the eye. Each end needs its own, as the line of sight differs between them.
Vec facing_offset(const Vec& p, const Vec& eye, const Vec& along, float half_width) {
    Vec to, n;
    vec_sub(&p, &eye, &to);
    vec_cross(&to, &along, &n);
    vec_normalize(&n, &n);
    return {n.x * half_width, n.y * half_width, n.z * half_width};
}

void draw(const EffectWorkHeader* h, const GatherPart* part, const GatherShape& shape) {
    FxQuadTexColours q;
    fx_quad_tex_colours_prepare(&q, kFxWorldSpace, fx_texture(part->texture), kBlendAdd);
    Vec eye{};
    fx_host().camera_eye(&eye);
    const FxRgba head = part->head_colour, tail = part->tail_colour;
    for (int32_t i = 0; i < kGatherStreaks; ++i) {
        Vec last[2] = {};  // the previous segment's corners 3 and 2
        for (int32_t j = 0; j + 1 < kGatherTrail; ++j) {
            // Point j + 1 trails behind point j, so a segment is dropped only when its rear end
            // has reached the centre too.
            if (!shape.shown[i][j + 1]) continue;
            const Vec& a = shape.points[i][j];
            const Vec& b = shape.points[i][j + 1];
            float da = 0.0f, db = 0.0f;
            Vec unused;
            // Only the depths are wanted here; the quad's corners stay in world space.
            point_view_transform(&a, h->view, &unused, &da);
            point_view_transform(&b, h->view, &unused, &db);
            Vec along;
            vec_sub(&a, &b, &along);
            const Vec n1 = facing_offset(a, eye, along, part->half_width);
            const Vec n2 = facing_offset(b, eye, along, part->half_width);
            Vec corners[4] = {
                {a.x + n1.x, a.y + n1.y, a.z + n1.z},
                {a.x - n1.x, a.y - n1.y, a.z - n1.z},
                {b.x - n2.x, b.y - n2.y, b.z - n2.z},
                {b.x + n2.x, b.y + n2.y, b.z + n2.z},
            };
            // Reuses the previous segment's rear corners so that a bend leaves no gap. With a
            // positive trail_step, point j - 1 being shown means that segment j - 1 was drawn and
            // has filled last.
            if (j > 0 && shape.shown[i][j - 1]) corners[0] = last[0], corners[1] = last[1];
            last[0] = corners[3], last[1] = corners[2];
            const float v0 = static_cast<float>(j) * kSegmentV, v1 = static_cast<float>(j + 1) * kSegmentV;
            const float u[4] = {0.0f, 1.0f, 1.0f, 0.0f};
            const float v[4] = {v0, v0, v1, v1};
            for (int n = 0; n < 4; ++n) {
                q.v[n].u = u[n], q.v[n].v = v[n];
                q.v[n].x = corners[n].x, q.v[n].y = corners[n].y, q.v[n].z = corners[n].z;
            }
            // The colour runs from head to tail anew in each segment, while the alpha follows the
            // whole streak. The alpha of tail_colour is not read.
            q.v[0].colour = q.v[1].colour = {head.r, head.g, head.b, shape.alpha[i][j]};
            q.v[2].colour = q.v[3].colour = {tail.r, tail.g, tail.b, shape.alpha[i][j + 1]};
            fx_host().prim_add(&q, fx_bucket(da > db ? da : db));
        }
    }
}

}  // namespace

void fx_gather_init(GatherPart* part, const GatherValues& v) {
    // What is not set below stays 0, including bulge, so the paths are straight unless the caller
    // sets bulge afterwards.
    std::memset(part, 0, sizeof(*part));
    fx_textures_take(&part->texture, &kTexture, 1);
    part->flag = 1;
    for (int32_t i = 0; i < kGatherStreaks; ++i) part->progress[i] = -v.stagger * i;
    part->base_speed = v.base_speed;
    part->acceleration = v.acceleration;
    part->radius = v.radius;
    part->half_width = v.half_width;
    part->spare_size = v.spare_size;
    part->trail_step = v.trail_step;
    part->spare_a[0] = part->spare_a[1] = 32;
    part->spare_c[0] = part->spare_c[1] = 32;
    part->head_colour = v.head_colour;
    part->tail_colour = v.tail_colour;
}

void fx_gather_points(const GatherPart* part, GatherShape* shape) {
    const uint8_t full = part->head_colour.a;
    for (int32_t i = 0; i < kGatherStreaks; ++i) {
        // Fixed multiples of i give the streaks different directions, and each streak the same one
        // on every lap.
        const int64_t b = int64_t{25477} * i, c = int64_t{37732} * i;
        for (int32_t j = 0; j < kGatherTrail; ++j) {
            const int32_t e = part->progress[i] - j * part->trail_step;
            shape->shown[i][j] = e < kFull ? 1 : 0;
            // Fades in over the first half of the path: with a full alpha of 128, e = 4096 gives
            // 64. Streaks not yet started are shown with alpha 0.
            shape->alpha[i][j] = e < 0 ? 0 : (e <= 0x1FFF ? static_cast<uint8_t>((full * e) >> 13) : full);
            const int32_t s = clamp_full(e);
            // 0x4000 is a quarter turn, so the cosine takes the radius from full to 0. The sine of
            // the doubled angle below is 0 at both ends, so the bulge bends the path without
            // moving its ends.
            const float r = part->radius * fx_cos16(s);
            const Vec& o = part->centre;
            shape->points[i][j] = {o.x + fx_sin16(c) * fx_cos16(b) * r, o.y + fx_sin16(b) * r,
                                   o.z + (fx_cos16(c) * fx_cos16(b) * r + fx_sin16(int64_t{2} * s) * part->bulge)};
        }
    }
}

void fx_gather_update(const EffectWorkHeader* h, GatherPart* part) {
    part->centre = h->actor_point;
    GatherShape shape;
    fx_gather_points(part, &shape);
    draw(h, part, shape);
    // The last trail point lags four steps behind the head. With a trail_step of 512 the limit is
    // 18432.
    const int32_t limit = 4 * part->trail_step + kFull;
    const int64_t step = int64_t{part->base_speed} + int64_t{part->acceleration} * part->counter;
    int32_t finished = 0;
    for (int32_t i = 0; i < kGatherStreaks; ++i) {
        int32_t& p = part->progress[i];
        p = fx_angle(int64_t{p} + step);
        if (p <= limit) continue;
        if (part->phase != kEffectPhaseFadeLast) {
            // Keeps the overshoot, so the stagger survives the lap: with a limit of 18432, 18500
            // becomes 68.
            p -= limit;
        } else {
            // At the limit no point of the streak is shown. A positive step pushes it past the
            // limit again on every tick, so finished can be counted afresh each time; laps goes up
            // each time as well.
            p = limit;
            ++finished;
        }
        ++part->laps[i];
    }
    if (finished == kGatherStreaks) part->phase = kEffectPhaseEnded;
    ++part->counter;
}
