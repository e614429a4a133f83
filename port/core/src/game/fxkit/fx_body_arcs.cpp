/*
 * Each update turns six pairs of owner points into shaken strips, queues them as additive textured
 * quads, lights them and, once fading, thins them. The start call must come first, since the joint
 * table, texture handles and widths all come from it, and it binds the points the first update
 * reads. From then on every update draws with the points bound by the call before it and binds the
 * next ones itself. The shape of the bolts lives only in a Scratch on the stack, so nothing but
 * the counters, the light and the width carries over.
 */
#include "port/core/src/game/fxkit/fx_body_arcs.h"

#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_math.h"

namespace {

constexpr int32_t kPoints = 25;
constexpr int32_t kSegments = kPoints - 1;
constexpr int32_t kBlendAdd = 1;
constexpr int32_t kRunning = 0;
// The light moves by 0x800 of 0x4000 a tick, so it takes eight ticks from dark to full and eight
// back.
constexpr int32_t kLightStep = 0x800;
constexpr int32_t kLightFull = 0x4000;
// The thinning counts to 0x3A00 in steps of 0x600: the first fading tick leaves 14848/16384 of the
// base width, the tenth 1024/16384 and the eleventh nothing.
constexpr int32_t kFadeEnd = 0x3A00;
constexpr int32_t kFadeStep = 0x600;
constexpr float kDepthLead = 20.0f;  // the bolts sort a little in front of the body
constexpr SBL_LightPointDesc kLight = {0.99f, 3.5f, 2};
constexpr float kFocal = 633.0f;
constexpr float kScreenW = 640.0f, kScreenH = 480.0f;
constexpr float kPiF = 3.1415927f;

// At most kFxArcJointPairs entries fit the part's copy. The 21 entries share no factor with the
// strides 13 and 17, so the six bolts of one walk get six different pairs; with 17 entries the
// tick walk would give them all the same one.
constexpr FxJointPair kPairs[] = {{5, 9},   {11, 14}, {16, 19}, {21, 24}, {26, 29}, {31, 34}, {36, 39},
                                  {41, 44}, {44, 47}, {55, 56}, {58, 61}, {61, 62}, {1, 7},   {62, 5},
                                  {62, 11}, {62, 16}, {62, 21}, {62, 26}, {62, 31}, {62, 36}, {62, 41}};
constexpr int32_t kPairCount = static_cast<int32_t>(sizeof kPairs / sizeof kPairs[0]);
// The walk's base numbers and strides: at the start, then on every tick.
constexpr int64_t kStartBase = 91, kStartStride = 13;
constexpr int64_t kTickBase = 119, kTickStride = 17;

// The sway of a bolt's points: two sets of three sine rates, the second smaller.
constexpr int64_t kSwayRates[2][3] = {{7302, 8582, 7559}, {26704, 22320, 30752}};
constexpr float kSwayReach[2] = {1.5f, 0.6f};
constexpr int64_t kSwayTick = 13651, kSwayBolt = 37429;

// geometry fills the points in world space; draw overwrites them in camera space and fills the
// depths.
struct Scratch {
    Vec points[kFxArcBolts][kPoints];
    float depth[kFxArcBolts][kPoints];
};

void bind(MonsterMask owner, int32_t point, int32_t joint) {
    const FxHost& host = fx_host();
    host.trace_point_bind(point, joint, host.bind_point(owner, point, joint) != 0);
}

// Binds each bolt's two points to the pair the walk gives it.
void walk(const FxArcPart* p, int64_t base, int64_t stride) {
    // Guards the remainder below against a zero count.
    if (p->pair_count <= 0) return;
    const MonsterMask owner = fx_host().owner_mask();
    for (int32_t s = 0; s < kFxArcBolts && s < p->pair_count; ++s) {
        // On tick 0 the bases 119, 136 and 153 give bolts 0 to 2 the entries 14, 10 and 6; a tick
        // later they move on to 15, 11 and 7.
        const int64_t k = (base + stride * s) % p->pair_count;
        const FxJointPair& pair = p->joint_pairs[k];
        bind(owner, 2 * s + 1, pair.joint_a);
        bind(owner, 2 * s + 2, pair.joint_b);
    }
}

void geometry(const FxArcPart* p, Scratch* s) {
    const int64_t n = p->tick_count;
    for (int32_t b = 0; b < kFxArcBolts; ++b) {
        const Vec& from = p->bolt_from[b];
        const Vec d = {p->bolt_to[b].x - from.x, p->bolt_to[b].y - from.y, p->bolt_to[b].z - from.z};
        // Odd bolts sway the other way.
        const int64_t sign = (b & 1) != 0 ? -1 : 1;
        const int64_t at = sign * (kSwayTick * n + kSwayBolt * b);
        for (int32_t j = 0; j < kPoints; ++j) {
            const float fj = static_cast<float>(j);
            // The 25 points divide the bolt into 24 equal steps. The sway below is added at j = 0
            // and 24 as well, so the ends wander about their joints by up to 2.1 units an axis.
            Vec q = {from.x + d.x * fj / 24.0f, from.y + d.y * fj / 24.0f, from.z + d.z * fj / 24.0f};
            for (int32_t set = 0; set < 2; ++set) {
                const int64_t* rate = kSwayRates[set];
                q.x += kSwayReach[set] * fx_sin16(at + sign * rate[0] * j);
                q.y += kSwayReach[set] * fx_sin16(at + sign * rate[1] * j);
                q.z += kSwayReach[set] * fx_sin16(at + sign * rate[2] * j);
            }
            s->points[b][j] = q;
        }
    }
}

void set_corner(FxQuadTexColours* q, int32_t i, const Vec& p, float u, float v, FxRgba colour) {
    q->v[i].x = p.x, q->v[i].y = p.y, q->v[i].z = p.z;
    q->v[i].u = u, q->v[i].v = v;
    q->v[i].colour = colour;
}

void draw(const EffectWorkHeader* h, const FxArcPart* p, Scratch* s) {
    FxQuadTexColours q;
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(p->bolt_tex), kBlendAdd);
    // With a span of 128 and a divisor of 16 each segment covers 1/8 of the texture's length, so
    // the 24 segments run through it three times.
    const float step = fx_div(1.0f, static_cast<float>(fx_div(int32_t{p->tex_span}, int32_t{p->tex_div})));
    const float shift = fx_div(static_cast<float>(p->tex_shift), static_cast<float>(p->tex_span));
    FxRgba clear = p->bolt_colour;
    clear.a = 0;
    for (int32_t b = 0; b < kFxArcBolts; ++b) {
        for (int32_t j = 0; j < kPoints; ++j) {
            Vec c;
            point_view_transform(&s->points[b][j], h->view, &c, &s->depth[b][j]);
            s->points[b][j] = c;
        }
        Vec prev[12];
        for (int32_t k = 0; k < kSegments; ++k) {
            Vec out[12];
            // A copy, because fx_strip_segment raises depth[0] to the farther of the two.
            float depth[2] = {s->depth[b][k], s->depth[b][k + 1]};
            fx_strip_segment(out, s->points[b][k], s->points[b][k + 1], depth, p->width, p->width, p->halo_factor);
            // Each segment starts on the far edge of the one before, whose corners 3 and 2 meet
            // this one's 0 and 1; corners of its own would open gaps at the bends.
            const Vec& c0 = k == 0 ? out[0] : prev[3];
            const Vec& c1 = k == 0 ? out[1] : prev[2];
            const float va = static_cast<float>(k + b) * step - shift, vb = va + step;
            // The last segment runs out to zero alpha, so the tip has no hard edge.
            const FxRgba far = k == kSegments - 1 ? clear : p->bolt_colour;
            set_corner(&q, 0, c0, 0.0f, va, p->bolt_colour);
            set_corner(&q, 1, c1, 1.0f, va, p->bolt_colour);
            set_corner(&q, 2, out[2], 1.0f, vb, far);
            set_corner(&q, 3, out[3], 0.0f, vb, far);
            std::memcpy(prev, out, sizeof out);
            fx_host().prim_add(&q, fx_bucket(depth[0], kDepthLead));
        }
    }
}

void light(const EffectWorkHeader* h, FxArcPart* p) {
    if (p->phase > kEffectPhaseFadeLast) return;
    p->light_pos = h->actor_point;
    if (p->phase == kRunning) {
        if (p->light_level < kLightFull) {
            // Capping the start at 0x3800 makes the last step land exactly on 0x4000.
            const int32_t from = p->light_level < kLightFull - kLightStep ? p->light_level : kLightFull - kLightStep;
            p->light_level = from + kLightStep;
        }
    } else {
        p->light_level = p->light_level < kLightStep ? 0 : p->light_level - kLightStep;
    }
    fx_light_point(p->light_slot, static_cast<uint16_t>(p->light_flags), p->light_rgb, p->light_level, p->light_pos,
                   kLight);
}

}  // namespace

void fx_strip_segment(Vec out[12], const Vec& a, const Vec& b, float depth[2], float wa, float wb, float halo) {
    const float ka = fx_div(-kFocal, a.z), kb = fx_div(-kFocal, b.z);
    // Both points are projected and scaled by the screen's size, so the strip is widened across
    // its direction as seen on screen, not in space.
    const float dx = a.x * ka / kScreenW - b.x * kb / kScreenW;
    const float dy = a.y * ka / kScreenH - b.y * kb / kScreenH;
    // The angle is in units of 65536 a turn. For a segment level on screen it is a quarter turn,
    // 0x4000, which makes c zero and s -1 and so moves the corners straight up and down.
    const int32_t m = fx_trunc(fx_atan2(dx, dy) * 32768.0f / kPiF);
    const float c = fx_sin16(int64_t{m} + 0x4000), s = fx_sin16(int64_t{m} + 0x8000);
    // A full width to each side, not half of it.
    const auto at = [&](const Vec& p, float w) { return Vec{p.x + w * c, p.y + w * s, p.z}; };
    const Vec corners[12] = {
        at(a, wa),        at(a, -wa), at(b, -wb), at(b, wb),
        at(a, wa * halo), a,          b,          at(b, halo * wb),
        at(a, -(wa * halo)), a,       b,          at(b, -(halo * wb)),
    };
    std::memcpy(out, corners, sizeof corners);
    if (depth[1] > depth[0]) depth[0] = depth[1];
}

void fx_arc_part_start(EffectWorkHeader* h, FxArcPart* p) {
    std::memset(p, 0, sizeof *p);
    const int32_t textures[3] = {49, 37, 17};
    uint32_t handles[3];
    fx_textures_take(handles, textures, 3);
    p->tex[0] = handles[0], p->tex[1] = handles[1], p->bolt_tex = handles[2];
    p->tick_count = 0, p->phase = kRunning, p->fade = 0;
    p->pair_count = kPairCount;
    // The table and its count must be in place before walk, which binds nothing while the count is
    // zero.
    for (int32_t i = 0; i < kPairCount; ++i) p->joint_pairs[i] = kPairs[i];
    p->width_base = p->width = 0.2f;
    p->halo_factor = 2.0f;
    p->bolt_colour = {0x70, 0x70, 0x80, 0x80};
    p->tex_span = 128, p->tex_div = 16, p->tex_shift = 0;
    p->light_level = 0, p->light_slot = kFxLightSlot, p->light_flags = 4;
    p->light_rgb[0] = 0x00, p->light_rgb[1] = 0x40, p->light_rgb[2] = 0xFF;
    h->root_scale = {1.0f, 1.0f, 1.0f};
    walk(p, kStartBase, kStartStride);
}

void fx_arc_part_update(EffectWorkHeader* h, FxArcPart* p) {
    int32_t pitch = 0, heading = 0;
    h->root_position = h->actor_point;
    p->model_pos_copy = h->root_position;
    fx_beam_aim(&h->actor_point, &h->target_point0, &pitch, &heading);
    h->root_rotation[0] = pitch, h->root_rotation[1] = heading, h->root_rotation[2] = 0;
    fx_transform(h);
    for (int32_t b = 0; b < kFxArcBolts; ++b) {
        // Read before walk rebinds these points, so the bolts drawn now lie on the pairs chosen by
        // the previous walk.
        fx_frame_owner_point(2 * b + 1, &p->bolt_from[b]);
        fx_frame_owner_point(2 * b + 2, &p->bolt_to[b]);
    }
    Scratch s;
    geometry(p, &s);
    walk(p, int64_t{p->tick_count} + kTickBase, kTickStride);
    draw(h, p, &s);
    light(h, p);
    if (p->phase >= kEffectPhaseFadeLast) {
        // Computed after the draw, so a new width shows from the next tick. Holding the count at
        // 0x3A00 keeps the width at zero instead of letting it turn negative.
        const int32_t spent = p->fade < kFadeEnd ? p->fade : kFadeEnd;
        p->width = static_cast<float>(kFadeEnd - spent) * p->width_base * (1.0f / 16384.0f);
        p->fade = spent + kFadeStep;
    }
    ++p->tick_count;
}
