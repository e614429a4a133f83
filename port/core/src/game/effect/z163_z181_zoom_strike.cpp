// z163 and z181: under a red radial zoom of the screen about the actor,
// streaks spiral in onto the actor and a disc grows on it; then two beams per
// target (one rising from the actor, one coming down onto the target) carry
// crawling bolts while rays and a shock ring burst from the actor and a light
// travels to the targets; then streaks, discs and small discs at every target
// on the hit frames 166 to 200, and everything fades out by frame 222. z181 is
// z163 with some pieces larger.
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/effect/effect_work.h"
#include "port/core/src/game/fxkit/fx_actor_rows.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_glow_disc.h"
#include "port/core/src/game/fxkit/fx_host.h"
#include "port/core/src/game/fxkit/fx_math.h"
#include "port/core/src/game/fxkit/fx_quads.h"

namespace {

// Every value in which the two modules differ.
struct Sizes {
    float rise_height;  // end of the rising beam above the actor
    float fall_height;  // start of the falling beam above the target
    float burst_width;
    // Bolts swing out up to bolt_radius from their beam's axis.
    float bolt_radius, bolt_width;
    // The small discs sit on a sphere of this second radius about each target.
    float small_disc_size, small_disc_sphere;
    float ray_width_in, ray_radius;
};

// Filled by position, so a new field in Sizes must be added at the same place in both rows.
constexpr Sizes kZ163 = {100.0f, 150.0f, 1.0f, 64.0f, 10.0f, 20.0f, 24.0f, 10.0f, 400.0f};
constexpr Sizes kZ181 = {400.0f, 500.0f, 2.0f, 200.0f, 20.0f, 200.0f, 240.0f, 20.0f, 800.0f};

constexpr int32_t kActorJoint = 17;
constexpr int32_t kBlurTexture = 23;
constexpr int32_t kMainTextures[4] = {1, 37, 65, 23};
constexpr FxEnding kEnding = {300, FxCap::at_least, kFxHit};
constexpr int32_t kOverlayLevel = 4;
// Full ramp and also a quarter turn of the 16-bit angles, so a ramp can go straight into fx_sin16.
constexpr int32_t kFull = 0x4000;
constexpr int32_t kBlend = 1;

// The schedule.
constexpr int32_t kGatherPhase = 1, kDiscPhase = 2, kBoltsPhase = 4, kHitPhase = 5;
// schedule runs at the end of a tick, so a phase begins to show one frame after its number here:
// the hit set on 165 covers 166 to 200, and the fade starts on 201.
constexpr int32_t kMoveFrom = 40, kDiscFrom = 50, kBoltsFrom = 120, kHitFrom = 165, kFadeFrom = 200;

// Beam 0 rises from the actor and beam 1 comes down on a target; the bolts change between them on
// each lap.
constexpr int32_t kSegments = 2;
constexpr int32_t kBursts = 64, kBurstPoints = 5;
// The gathers and the bolts share the Group type, whose arrays hold kBursts entries, so neither
// count may go above 64.
constexpr int32_t kGathers = 48, kGatherPoints = 7;
constexpr int32_t kBolts = 40, kBoltPoints = 16;
constexpr int32_t kSmallDiscs = 10, kSmallDiscSegments = 12;
// 33 points make 32 quads: the last point is a full turn on (32 x 0x800 = 0x10000) and closes the
// ring.
constexpr int32_t kRays = 48, kRingPoints = 33;
constexpr float kBoltReach = 1.2f;
// The fades take up the last quarter of a ramp, 4096 long, which is why the alpha code shifts by
// 12 or divides by 4096.
constexpr int32_t kFadeStart = 0x3000;
constexpr int32_t kGrowStep = 512;

// Two full ramps. At the bolts' speed of 1408 the light needs 24 ticks for the way to the targets.
constexpr int32_t kTravelFull = 0x8000;
constexpr int32_t kLightGlow = 256;
constexpr uint16_t kLightFlags = 4;
constexpr SBL_LightPointDesc kLightDesc = {0.99f, 3.5f, 2};

constexpr int32_t kLayers = 4;
constexpr float kScreenZ = -633.0f, kHalfW = 320.0f, kHalfH = 240.0f;
constexpr int32_t kBlurBucket = -1;
constexpr int32_t kBlurStep = 256;

struct Group {
    int32_t progress[kBursts];  // the smaller groups use the first entries
    // Laps finished so far. They go into the seeds, so each lap takes a new path.
    int32_t wraps[kBursts];
    // Spacing is how far each point of a streak trails the one ahead of it, in units of progress.
    int32_t speed, spacing;
    float radius, width;
    FxRgba colour;
};

// Entry 0 belongs to the actor and entry 1 to the targets, which share one size and one growth.
struct Discs {
    Vec centre[2];
    float size[2];
    float outer_scale;
    int32_t flicker_angle;
    float flicker_scale;
    int32_t grow[2];
    int32_t grow_step;
    FxRgba centre_colour, rim_colour;
};

struct SmallDiscs {
    // Offsets from a target, not places in the arena; the draw adds each target's position.
    Vec pos[kSmallDiscs];
    float size[kSmallDiscs];
    float outer_scale;
    int32_t flicker_angle;
    float flicker_scale;
    int32_t progress[kSmallDiscs];
    int32_t speed;
    int32_t wraps[kSmallDiscs];
    FxRgba centre_colour, rim_colour;
};

struct Rays {
    // grow brings the rays out at the bolts phase and shrink narrows them during the fade; spin is
    // the turn per tick.
    int32_t grow, speed, shrink, spin;
    float width_in, width_out, radius;
    uint8_t centre_rgb[3], tip_rgb[3];
    uint8_t centre_alpha;
};

struct ShockRing {
    float radius, width;
    uint8_t outer_rgb[3], inner_rgb[3];
    uint8_t base_alpha;
    int32_t flicker_angle;
    int32_t grow, grow_step;
};

struct Light {
    int32_t level, travel, slot, flags;
    uint8_t rgb[3];
    Vec pos;
};

struct Main {
    uint32_t tex_spare_a, tex_rays, tex_streak, tex_spare_b;
    // count goes up by one per update and its parity drives the flicker; fade runs to kFull and
    // then ends the effect.
    int32_t count, phase, fade, fade_step;
    Vec target_pos[kEffectWorkRows];
    // The view of each beam, rebuilt by aim_beams in every update and used by bolts_draw in place
    // of the camera's view.
    Mtx beam_mtx[kSegments][kEffectWorkRows];
    Group burst, gather;
    Discs discs;
    SmallDiscs small_discs;
    Vec beam_start[kSegments], beam_end[kSegments];
    Group bolts;
    Rays rays;
    ShockRing ring;
    Light light;
};

struct Blur {
    uint32_t tex;
    int32_t count, phase;
    MonsterMask mask;
    int32_t side, slot;
    int32_t model_row;
    float margin_scale;
    // layer_size sets how far each layer is stretched and stays fixed; layer_ramp is its changing
    // strength.
    int32_t layer_size[kLayers];
    uint8_t tint[3];
    uint8_t base_alpha;
    int32_t layer_ramp[kLayers];
};

struct Layout {
    EffectWorkHeader header;
    Main main;
    Blur blur;
};
static_assert(sizeof(Layout) <= kEffectSlotAreaBytes);

// The geometry of one update: the build functions fill it and the draws read it, so every build
// must run before its draw.
struct Scratch {
    Vec actor, centre;
    // Filled only for the targets present; the bolts scale their length by it.
    float seg_len[kSegments][kEffectWorkRows];
    Vec burst_pts[kBursts][kBurstPoints];
    uint8_t burst_alpha[kBursts];
    Vec gather_pts[kGathers][kGatherPoints];
    uint8_t gather_alpha[kGathers];
    DiscShape disc[2];
    float disc_outer[2];
    DiscShape small_disc[kSmallDiscs];
    float small_disc_outer[kSmallDiscs];
    uint8_t small_centre_alpha[kSmallDiscs], small_rim_alpha[kSmallDiscs];
    Vec bolt_pts[kBolts][kBoltPoints];
    uint8_t bolt_alpha[kBolts];
    Vec ray_centre;
    Vec ray_tips[kRays];
    int32_t ray_visible;
    uint8_t ray_alpha;
    float ray_width_in, ray_width_out;
    Vec ring_centre;
    float ring_inner_x[kRingPoints], ring_outer_x[kRingPoints];
    float ring_inner_y[kRingPoints], ring_outer_y[kRingPoints];
    uint8_t ring_alpha;
};

// Takes 64 bits so that callers can add or subtract before the clamp without overflow.
int32_t clamp_ramp(int64_t v) { return v < 0 ? 0 : (v > kFull ? kFull : static_cast<int32_t>(v)); }
Vec plus(const Vec& a, const Vec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
int32_t targets_of(const EffectWorkHeader& h) {
    // The rows set the size of the target arrays, so every loop over targets takes its bound from
    // here.
    return h.target_count < 0 ? 0 : (h.target_count > kEffectWorkRows ? kEffectWorkRows : h.target_count);
}
bool odd(int32_t count) { return (count & 1) != 0; }

// ---- the screen blur ----

int blur_init(Blur* b) {
    std::memset(b, 0, sizeof(*b));
    b->margin_scale = 80.0f;
    // 4096 to 16384, which with the margin scale of 80 stretches the four layers by 20, 40, 60 and
    // 80 units on each side.
    for (int32_t k = 0; k < kLayers; ++k) b->layer_size[k] = 4096 * (k + 1);
    b->tint[0] = 0xFF, b->tint[1] = 0x40, b->tint[2] = 0x40;
    b->base_alpha = 0x20;
    return fx_textures_take(&b->tex, &kBlurTexture, 1);
}

// Each layer is the screen copy stretched out by its margin about the actor's
// screen point: the copy's edges go to the enlarged rectangle's while the
// point under the actor keeps its place.
void blur_draw(const EffectWorkHeader& h, Blur* b) {
    const FxHost& host = fx_host();
    MonsterMask mask = b->mask;
    int32_t side = b->side, slot = b->slot;
    // The stored side and slot change only when the pop succeeds; otherwise the last good pair
    // still finds the model.
    if (host.mask_pop(&mask, &side, &slot)) b->side = side, b->slot = slot;
    b->model_row = host.unit_model(b->side, b->slot);
    b->tex = host.model_render(b->model_row);
    host.screen_copy_and_clear();

    FxQuadTexColours q;
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, nullptr, kBlend);
    fx_copy_quad_preset(&q, kBlend);
    const Vec screen[4] = {{-kHalfW, kHalfH, kScreenZ}, {kHalfW, kHalfH, kScreenZ}, {kHalfW, -kHalfH, kScreenZ},
                           {-kHalfW, -kHalfH, kScreenZ}};
    for (int32_t k = 0; k < kLayers; ++k) {
        const float m = static_cast<float>(b->layer_size[k] < 0 ? 0 : b->layer_size[k]) * b->margin_scale / 16384.0f;
        const Vec big[4] = {{-(kHalfW + m), kHalfH + m, kScreenZ}, {kHalfW + m, kHalfH + m, kScreenZ},
                            {kHalfW + m, -(kHalfH + m), kScreenZ}, {-(kHalfW + m), -(kHalfH + m), kScreenZ}};
        // The strength follows the ramp: half way, at 0x2000, a layer has alpha 0x20 / 2 = 16.
        const int64_t alpha = int64_t{b->base_alpha} * b->layer_ramp[k] / 16384;
        const FxRgba colour = {b->tint[0], b->tint[1], b->tint[2], static_cast<uint8_t>(alpha)};
        for (auto& v : q.v) v.colour = colour;
        Vec p;
        float depth = 0.0f;
        point_view_transform(&h.actor_point, h.view, &p, &depth);
        // Sets all four corners to the unstretched screen again. It has to be done for each layer,
        // since the code below leaves corner 0 with the actor's coordinates.
        fx_quad_screen_uv(&q, screen);
        // Carries the actor's point along its line of sight onto the plane of the blur quads.
        const float f = fx_div(kScreenZ, p.z);
        // The picture runs from 0 to 1 across and from the top down: x = 0 gives u = 0.5 and y =
        // 240 gives v = 0.
        const float u = p.x * f / (2.0f * kHalfW) + 0.5f, v = 1.0f - (p.y * f / (2.0f * kHalfH) + 0.5f);
        p = {p.x * f, p.y * f, kScreenZ};
        auto place = [&](const Vec& a, const Vec& b1, const Vec& c, const Vec& d) {
            const Vec at[4] = {a, b1, c, d};
            for (int n = 0; n < 4; ++n) q.v[n].x = at[n].x, q.v[n].y = at[n].y, q.v[n].z = at[n].z;
            host.prim_add(&q, kBlurBucket);
        };
        const float u2 = q.v[2].u, v2 = q.v[2].v;
        // The layer is drawn as two quads that share the edge between corners 1 and 3, each with
        // the actor's point as its inner corner. Corner 2 needs its own coordinates back before
        // the second quad.
        q.v[2].u = u, q.v[2].v = v;
        place(big[0], big[1], p, big[3]);
        q.v[2].u = u2, q.v[2].v = v2;
        q.v[0].u = u, q.v[0].v = v;
        place(p, big[1], big[2], big[3]);
    }
}

void blur_step(const EffectWorkHeader& h, Blur* b, MonsterMask owner) {
    b->mask = owner;
    // Drawn before the ramps move, so the first tick shows the layers with alpha 0.
    blur_draw(h, b);
    for (int32_t& r : b->layer_ramp) {
        if (b->phase == 1) {
            // The cap is applied before the step, so the ramp stops exactly at 0x4000, after 64
            // ticks.
            r = (r < 0x3F00 ? r : 0x3F00) + kBlurStep;
        } else if (b->phase == 2) {
            r = r > kBlurStep - 1 ? r - kBlurStep : kFull;
        }
    }
    b->count += 1;
}

// ---- start ----

void group_init(Group* g, int32_t n, int32_t wrap, int32_t speed, int32_t spacing, float radius, float width) {
    for (int32_t k = 0; k < n; ++k) {
        // Spreads the starts evenly over one wrap, element 0 first. With a wrap of 16384 + 6 x
        // 1159 = 23338 and 48 streaks, each begins about 486 behind the last.
        g->progress[k] = static_cast<int32_t>(-int64_t{wrap} * k / n);
        g->wraps[k] = 0;
    }
    g->speed = speed, g->spacing = spacing, g->radius = radius, g->width = width;
    g->colour = {0x80, 0x80, 0x80, 0x60};
}

int main_init(Layout* l, const Sizes& z) {
    Main& m = l->main;
    std::memset(&m, 0, sizeof m);
    uint32_t tex[4];
    const int all = fx_textures_take(tex, kMainTextures, 4);
    m.tex_spare_a = tex[0], m.tex_rays = tex[1], m.tex_streak = tex[2], m.tex_spare_b = tex[3];
    l->header.root_scale = {1.0f, 1.0f, 1.0f};
    // 16384 / 768 is a little over 21, so the fade takes 22 ticks.
    m.fade_step = 768;
    group_init(&m.burst, kBursts, kFull + kBursts * 1159, 1664, 1159, 80.0f, z.burst_width);
    // The six extra spacings give the last of the seven points time to reach the actor before the
    // streak restarts; advance uses the same length.
    group_init(&m.gather, kGathers, kFull + 6 * 1159, 1664, 1159, 150.0f, 2.0f);
    group_init(&m.bolts, kBolts, 2 * kFull + kBolts * 896, 1408, 896, z.bolt_radius, z.bolt_width);
    Discs& d = m.discs;
    d.size[0] = 15.0f, d.size[1] = 30.0f;
    d.outer_scale = 2.0f, d.flicker_angle = 0x800, d.flicker_scale = 1.05f, d.grow_step = kGrowStep;
    d.centre_colour = {0xFF, 0xEF, 0xDF, 0x80};
    d.rim_colour = {0xFF, 0x20, 0x00, 0x80};
    SmallDiscs& s = m.small_discs;
    for (int32_t k = 0; k < kSmallDiscs; ++k) {
        s.size[k] = z.small_disc_size;
        // Ten discs a tenth of a ramp apart, the last starting at -14745.
        s.progress[k] = -kFull * k / kSmallDiscs;
    }
    s.outer_scale = 2.0f, s.flicker_angle = 0x0AAA, s.flicker_scale = 1.05f, s.speed = 1536;
    s.centre_colour = d.centre_colour, s.rim_colour = d.rim_colour;
    Rays& r = m.rays;
    r.speed = 4096, r.spin = 512, r.width_in = z.ray_width_in, r.width_out = 20.0f, r.radius = z.ray_radius;
    r.centre_rgb[0] = 0x80, r.centre_rgb[1] = 0x78, r.centre_rgb[2] = 0x70;
    r.tip_rgb[0] = 0xFF, r.tip_rgb[1] = 0x40, r.tip_rgb[2] = 0x10;
    r.centre_alpha = 0xFF;
    ShockRing& g = m.ring;
    g.radius = 800.0f, g.width = 80.0f;
    g.outer_rgb[0] = 0x80, g.outer_rgb[1] = 0x70, g.outer_rgb[2] = 0x60;
    g.inner_rgb[0] = 0x80, g.inner_rgb[1] = 0x40, g.inner_rgb[2] = 0x00;
    g.base_alpha = 0x80, g.flicker_angle = 1024, g.grow_step = kGrowStep;
    Light& t = m.light;
    t.slot = kFxLightSlot, t.flags = kLightFlags;
    t.rgb[0] = 0x20, t.rgb[1] = 0x40, t.rgb[2] = 0xFF;
    // The fields are filled in even when a texture was missing; the caller then finishes the
    // effect on this result.
    return all;
}

// ---- the beams ----

void aim_beams(Layout* l, Scratch* s, const Sizes& z) {
    EffectWorkHeader& h = l->header;
    Main& m = l->main;
    // With no target the loop does not run and neither lengths nor matrices are set, so the bolts
    // must not be drawn.
    for (int32_t i = 0; i < targets_of(h); ++i) {
        m.beam_start[0] = s->actor;
        // The end lies at z 0 and not at the actor's own z, so the beam leans towards the middle
        // line when the actor stands off it.
        m.beam_end[0] = {s->actor.x, s->actor.y + z.rise_height, 0.0f};
        m.beam_start[1] = plus(m.target_pos[i], {0.0f, z.fall_height, 0.0f});
        m.beam_end[1] = m.target_pos[i];
        for (int32_t seg = 0; seg < kSegments; ++seg) {
            Vec dir;
            vec_sub(&m.beam_end[seg], &m.beam_start[seg], &dir);
            s->seg_len[seg][i] = vec_mag(&dir);
            int32_t pitch = 0, yaw = 0;
            fx_beam_aim(&m.beam_start[seg], &m.beam_end[seg], &pitch, &yaw);
            // The header's root is borrowed to build each beam's matrix and keeps the values of
            // the last beam afterwards. The result is copied out at once, because the next pass
            // overwrites it.
            h.root_rotation[0] = pitch, h.root_rotation[1] = yaw, h.root_rotation[2] = 0;
            h.root_position = m.beam_start[seg];
            fx_transform(&h);
            MtxCopy34(h.root_modelview, m.beam_mtx[seg][i]);
        }
    }
}

// ---- streaks and bolts ----

struct Seed {
    int64_t theta0, a2, a3;
    // Odd elements wobble the opposite way to even ones.
    int32_t sign;
};

// A seed that lands near a pole of its sphere is moved off it.
Seed seed_of(int64_t a1, int64_t a2, int64_t a3, int32_t n) {
    // For streak 3 on its first lap a1 is 67881, which is 2345 past a full turn and so near the
    // pole; 27138 % 12288 = 2562 is added and theta0 becomes 70443. Near a pole the other angle
    // hardly moves the point and the path would bunch up.
    const int64_t m = a1 % 0x10000;
    const int64_t theta0 = (m <= 0x1000 || (m >= 0x7001 && m <= 0x8FFF)) ? a1 + a2 % 0x3000 : a1;
    return {theta0, a2, a3, (n & 1) ? -1 : 1};
}

Seed streak_seed(int64_t w, int32_t n) {
    // w is the lap and n the element: a new lap shifts all three angles, and elements of the same
    // lap are spread by the other multiples.
    return seed_of(30819 * w + int64_t{22627} * n, 31062 * w + int64_t{9046} * n, 30243 * w + int64_t{21539} * n, n);
}

Vec wobble(const Seed& e, int32_t t, float r) {
    // Two waves, a small quick one (32 t) and a wide slow one (6 t), bend the path. The result
    // depends on t alone for a given seed, so trailing points worked out at earlier t follow the
    // path of the head.
    const int64_t w1 = e.sign * fx_trunc(336.0f * fx_sin16(e.a3 + 32 * int64_t{t}));
    const int64_t w2 = e.sign * fx_trunc(1792.0f * fx_sin16(e.a3 + 6 * int64_t{t}));
    const int64_t w3 = e.sign * fx_trunc(336.0f * fx_cos16(e.a3 + 32 * int64_t{t}));
    const int64_t w4 = e.sign * fx_trunc(1536.0f * fx_cos16(e.a3 + 6 * int64_t{t}));
    const int64_t theta = e.theta0 + w1 + w2, phi = e.a2 + w3 + w4;
    return {fx_sin16(phi) * fx_sin16(theta) * r, fx_cos16(theta) * r, fx_cos16(phi) * fx_sin16(theta) * r};
}

int32_t point_progress(const Group& g, int32_t n, int32_t j) {
    // At progress 5000 with a spacing of 1159 the points stand at 5000, 3841, 2682, 1523, 364, 0
    // and 0: a streak unfolds from its start and gathers again at its end.
    return clamp_ramp(int64_t{g.progress[n]} - int64_t{j} * g.spacing);
}

void gather_build(const Main& m, Scratch* s) {
    const Group& g = m.gather;
    const int32_t a = g.colour.a;
    for (int32_t n = 0; n < kGathers; ++n) {
        const Seed e = streak_seed(g.wraps[n], n);
        for (int32_t j = 0; j < kGatherPoints; ++j) {
            const int32_t t = point_progress(g, n, j);
            // The radius falls as the progress rises, from 150 to 0, which draws the streaks in;
            // burst_build does the reverse.
            const float r = g.radius * static_cast<float>(kFull - t) / 16384.0f;
            s->gather_pts[n][j] = plus(s->actor, wobble(e, t, r));
        }
        const int32_t p = g.progress[n], c = clamp_ramp(p);
        // Fades in over the first 2048, holds, and fades out over the last 4096: at 1024 the alpha
        // is 1024 x 96 / 2048 = 48. The clamped c gives 0 for the stretch beyond kFull.
        s->gather_alpha[n] = static_cast<uint8_t>(p <= 0x7FF ? (c * a) >> 11 : p < kFadeStart ? a : ((kFull - c) * a) >> 12);
    }
}

void burst_build(const Main& m, Scratch* s) {
    const Group& g = m.burst;
    const int32_t a = g.colour.a;
    for (int32_t n = 0; n < kBursts; ++n) {
        const Seed e = streak_seed(g.wraps[n], n);
        for (int32_t j = 0; j < kBurstPoints; ++j) {
            const int32_t t = point_progress(g, n, j);
            // Only the offset from the centre, since one set of streaks is drawn at every target.
            s->burst_pts[n][j] = wobble(e, t, static_cast<float>(t) * g.radius / 16384.0f);
        }
        const int64_t p = g.progress[n];
        // advance keeps the burst's progress at kFull or below, so the difference does not go
        // negative.
        s->burst_alpha[n] = static_cast<uint8_t>(p < kFadeStart ? a : (kFull - p) * a / 4096);
    }
}

// The segment and the target a bolt runs on; with no target its own index,
// which the draw then leaves alone.
void bolt_place(const Main& m, int32_t n, int32_t targets, int32_t* seg, int32_t* target) {
    *seg = m.bolts.wraps[n] % kSegments;
    // C++ keeps the sign of the dividend in a remainder, and the result is used as an index, so it
    // is brought back into 0 to kSegments - 1.
    if (*seg < 0) *seg += kSegments;
    *target = targets > 0 ? n % targets : n;
}

void bolts_build(const Main& m, int32_t targets, Scratch* s) {
    const Group& g = m.bolts;
    for (int32_t n = 0; n < kBolts; ++n) {
        const int64_t w = g.wraps[n];
        const Seed e = seed_of(2147 * w + int64_t{22627} * n, 2390 * w + int64_t{9046} * n, 1571 * w + int64_t{21539} * n, n);
        int32_t seg = 0, i = 0;
        bolt_place(m, n, targets, &seg, &i);
        const float len = targets > 0 ? s->seg_len[seg][i] : 0.0f;
        for (int32_t j = 0; j < kBoltPoints; ++j) {
            const int64_t t = point_progress(g, n, j);
            // Holds the bolt to the axis at its start, lets it swing widest at about 9100, a bit
            // past half way, and draws it in to some 31 percent of the radius at the end.
            const float env = fx_sin16(static_cast<int64_t>(static_cast<double>(t) * 1.8));
            const int64_t u0 = e.sign * fx_trunc(1024.0f * fx_sin16(e.a3 + 27 * t));
            const int64_t u1 = e.sign * fx_trunc(2816.0f * fx_sin16(e.a3 + 9 * t));
            const int64_t ee = e.sign * fx_trunc(1024.0f * fx_sin16(e.a2 + 0x4000 + 27 * t));
            const float q = fx_sin16(e.theta0 + u0 + u1) * env * g.radius;
            // Coordinates of the beam's own space, with y along the beam; they mean nothing until
            // bolts_draw applies the beam matrix. The reach of 1.2 carries a bolt a fifth beyond
            // the beam's end.
            s->bolt_pts[n][j] = {fx_sin16(e.a2 + u0 + u1) * q, len * kBoltReach * static_cast<float>(t) / 16384.0f,
                                 fx_sin16(e.a2 + 0x4000 + u1 + ee) * q};
        }
        const int32_t p = g.progress[n];
        s->bolt_alpha[n] = static_cast<uint8_t>(p < kFadeStart ? g.colour.a : ((kFull - clamp_ramp(p)) * g.colour.a) >> 12);
    }
}

void set_strip_uv(GfxQuadTex* q, int32_t j) {
    // Each segment covers a quarter of the texture's height, so v goes past 1 from the fifth
    // segment on and relies on the texture repeating.
    const float v0 = static_cast<float>(j) / 4.0f, v1 = static_cast<float>(j + 1) / 4.0f;
    const float us[4] = {0.0f, 1.0f, 1.0f, 0.0f}, vs[4] = {v0, v0, v1, v1};
    for (int n = 0; n < 4; ++n) q->corners[n].s = us[n], q->corners[n].t = vs[n];
}

void set_corners(GfxQuadTex* q, const Vec corners[4]) {
    for (int n = 0; n < 4; ++n) q->corners[n].x = corners[n].x, q->corners[n].y = corners[n].y, q->corners[n].z = corners[n].z;
}

void set_colour(GfxQuadTex* q, const FxRgba& rgb, uint8_t alpha) {
    const FxRgba colour = {rgb.r, rgb.g, rgb.b, alpha};
    // The colour is copied as bytes in the order r, g, b, a.
    std::memcpy(&q->colour, &colour, sizeof colour);
}

void streak_segment(GfxQuadTex* q, const Vec& pa, const Vec& pb, const Mtx mtx, float width, int32_t j) {
    Vec a, b, corners[4];
    float depth[2] = {0.0f, 0.0f};
    point_view_transform(&pa, mtx, &a, &depth[0]);
    point_view_transform(&pb, mtx, &b, &depth[1]);
    fx_beam_quad(corners, a, b, depth, width, width);
    set_corners(q, corners);
    set_strip_uv(q, j);
    // Read after fx_beam_quad, which puts the nearer of the two depths in the first entry.
    fx_host().prim_add(q, fx_bucket(depth[0]));
}

void gather_draw(const Layout& l, const Scratch& s) {
    const Group& g = l.main.gather;
    GfxQuadTex q;
    // A texture gone since the start leaves the gathering streaks queued without one.
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(l.main.tex_streak), kBlend);
    for (int32_t n = 0; n < kGathers; ++n) {
        // Skips streaks that have not started and those in the tail of their lap beyond kFull,
        // where the alpha is 0 anyway.
        if (g.progress[n] < 0 || g.progress[n] >= kFull) continue;
        set_colour(&q, g.colour, s.gather_alpha[n]);
        for (int32_t j = 0; j + 1 < kGatherPoints; ++j)
            streak_segment(&q, s.gather_pts[n][j], s.gather_pts[n][j + 1], l.header.view, g.width, j);
    }
}

void burst_draw(const Layout& l, const Scratch& s) {
    const Group& g = l.main.burst;
    const int32_t targets = targets_of(l.header);
    if (targets == 0) return;
    GfxQuadTex q;
    // A texture gone since the start leaves the burst's streaks queued without one.
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(l.main.tex_streak), kBlend);
    for (int32_t n = 0; n < kBursts; ++n) {
        // Set for each streak and not for each target: the copies at all targets look alike.
        set_colour(&q, g.colour, s.burst_alpha[n]);
        for (int32_t i = 0; i < targets; ++i) {
            for (int32_t j = 0; j + 1 < kBurstPoints; ++j) {
                streak_segment(&q, plus(l.main.target_pos[i], s.burst_pts[n][j]),
                               plus(l.main.target_pos[i], s.burst_pts[n][j + 1]), l.header.view, g.width, j);
            }
        }
    }
}

void bolts_draw(const Layout& l, const Scratch& s) {
    const Main& m = l.main;
    const int32_t targets = targets_of(l.header);
    // With no target no beam was aimed, so there is nothing for a bolt to run on.
    if (targets == 0) return;
    GfxQuadTex q;
    // A texture gone since the start leaves the bolts queued without one.
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(m.tex_streak), kBlend);
    const Group& g = m.bolts;
    for (int32_t n = 0; n < kBolts; ++n) {
        int32_t seg = 0, i = 0;
        // The same choice as in bolts_build, and it must stay so: the points were scaled with the
        // length of that beam and are now turned by its matrix.
        bolt_place(m, n, targets, &seg, &i);
        set_colour(&q, g.colour, s.bolt_alpha[n]);
        Vec prev[4] = {};
        for (int32_t j = 0; j + 1 < kBoltPoints; ++j) {
            Vec a, b;
            float depth[2] = {0.0f, 0.0f};
            point_view_transform(&s.bolt_pts[n][j], m.beam_mtx[seg][i], &a, &depth[0]);
            point_view_transform(&s.bolt_pts[n][j + 1], m.beam_mtx[seg][i], &b, &depth[1]);
            const bool first = j == 0, last = j + 2 == kBoltPoints;
            Vec own[4];
            // The first segment starts and the last one ends at zero width, so a bolt is pointed
            // at both ends.
            fx_beam_quad(own, a, b, depth, first ? 0.0f : g.width, last ? 0.0f : g.width);
            if (first || last) {
                set_corners(&q, own);
            } else {
                // Joined to the segment before, so that the strip has no gaps.
                const Vec joined[4] = {prev[3], prev[2], own[2], own[3]};
                set_corners(&q, joined);
            }
            set_strip_uv(&q, j);
            fx_host().prim_add(&q, fx_bucket(depth[0]));
            // Corners 0 and 1 are a segment's start, 3 and 2 its end on the same sides. The
            // segment's own corners are kept rather than the joined ones, so the next one meets
            // its true end.
            for (int k = 0; k < 4; ++k) prev[k] = own[k];
        }
    }
}

// ---- discs, rays and ring ----

void discs_build(Main* m, Scratch* s) {
    Discs& d = m->discs;
    d.centre[0] = s->actor;
    d.centre[1] = s->centre;
    for (int32_t k = 0; k < 2; ++k) {
        // The tick count is passed on for the flicker, and the growth ramp scales the circles, so
        // a disc with no growth yet has no extent.
        s->disc_outer[k] = fx_flicker_circles(&s->disc[k], m->count, d.grow[k], d.size[k], d.outer_scale,
                                              d.flicker_angle, d.flicker_scale, kFxDiscSegments);
    }
}

void small_discs_build(Main* m, Scratch* s, const Sizes& z) {
    SmallDiscs& d = m->small_discs;
    for (int32_t k = 0; k < kSmallDiscs; ++k) {
        const int32_t p = d.progress[k];
        const int64_t w = d.wraps[k];
        // The lap is part of both angles, so a disc comes up at another place on the sphere each
        // time it restarts.
        const int64_t e = 30819 * w + int64_t{22627} * k, h = 31062 * w + int64_t{9046} * k;
        const float r = z.small_disc_sphere;
        // Worked out from the unclamped laps and not the progress, so a disc stays put while it
        // grows.
        d.pos[k] = {r * fx_sin16(e) * fx_sin16(h), r * fx_cos16(e), r * fx_sin16(e) * fx_cos16(h)};
        const int32_t c = clamp_ramp(p);
        s->small_disc_outer[k] = fx_flicker_circles(&s->small_disc[k], m->count, c, d.size[k], d.outer_scale,
                                                    d.flicker_angle, d.flicker_scale, kSmallDiscSegments);
        const bool fading = p > kFadeStart - 1;
        // The last quarter of the ramp fades centre and rim; at 14336, half way through it, each
        // alpha is half.
        s->small_centre_alpha[k] =
            fading ? static_cast<uint8_t>((d.centre_colour.a * (kFull - c)) >> 12) : d.centre_colour.a;
        s->small_rim_alpha[k] = fading ? static_cast<uint8_t>((d.rim_colour.a * (kFull - c)) >> 12) : d.rim_colour.a;
    }
}

void rays_build(const Main& m, Scratch* s) {
    const Rays& r = m.rays;
    // Even ticks draw the rays five percent longer, which makes them flicker.
    float radius = odd(m.count) ? r.radius : r.radius * 1.05f;
    s->ray_visible = r.grow >= 0;
    radius = s->ray_visible ? radius * static_cast<float>(r.grow) / 16384.0f : 0.0f;
    s->ray_centre = s->actor;
    // The whole star turns by spin each tick in one angle and by a quarter of that in the other,
    // 512 and 128.
    int64_t e = int64_t{m.count} * r.spin - 1885, f = int64_t{m.count} * (r.spin / 4) + 18364;
    for (int32_t k = 0; k < kRays; ++k) {
        const Vec off = {fx_sin16(f - 0x4000) * fx_sin16(e) * radius, fx_sin16(e - 0x4000) * radius,
                         fx_sin16(f) * fx_sin16(e) * radius};
        s->ray_tips[k] = plus(s->ray_centre, off);
        // Large fixed steps scatter the 48 rays over the sphere in the same pattern each tick; the
        // mask keeps both angles within one turn.
        e = (e + 25477) & 0xFFFF, f = (f + 37732) & 0xFFFF;
    }
    s->ray_alpha = r.centre_alpha;
    // Both widths go to 0 as shrink fills up, 16 ticks into the fade, since shrink grows by a
    // quarter of the speed of 4096.
    s->ray_width_in = static_cast<float>(kFull - r.shrink) * r.width_in / 16384.0f;
    s->ray_width_out = static_cast<float>(kFull - r.shrink) * r.width_out / 16384.0f;
}

void ring_build(const Main& m, Scratch* s) {
    const ShockRing& r = m.ring;
    // On odd ticks the ring is turned by 1024, half the 0x800 between its points, so its corners
    // jump to and fro.
    const int64_t a = odd(m.count) ? r.flicker_angle : 0;
    s->ring_centre = s->actor;
    const int32_t g = r.grow;
    // Full for the first half and then down to 0. At 0x2000 the ring reaches from 400 to 440 units
    // with alpha 128.
    s->ring_alpha = static_cast<uint8_t>(g < 0x2000 ? r.base_alpha : (int64_t{kFull} - g) * r.base_alpha / 8192);
    const float rin = static_cast<float>(g) * r.radius / 16384.0f;
    const float rout = rin + static_cast<float>(g) * r.width / 16384.0f;
    for (int32_t k = 0; k < kRingPoints; ++k) {
        const int64_t angle = a + int64_t{k} * 0x800;
        s->ring_inner_x[k] = fx_sin16(angle) * rin, s->ring_outer_x[k] = fx_sin16(angle) * rout;
        s->ring_inner_y[k] = fx_cos16(angle) * rin, s->ring_outer_y[k] = fx_cos16(angle) * rout;
    }
}

void disc_at(const EffectWorkHeader& h, const Vec& at, const DiscShape& shape, float outer, FxRgba centre, FxRgba rim) {
    Vec c;
    float depth = 0.0f;
    point_view_transform(&at, h.view, &c, &depth);
    // The rim's colour with alpha 0, so that the glow ends without a hard edge.
    const FxRgba outside = {rim.r, rim.g, rim.b, 0};
    fx_glow_disc_draw(c, fx_bucket(depth, 2.0f * outer), centre, rim, outside, shape);
}

void discs_draw(Layout* l, const Scratch& s) {
    Discs& d = l->main.discs;
    disc_at(l->header, d.centre[0], s.disc[0], s.disc_outer[0], d.centre_colour, d.rim_colour);
    for (int32_t i = 0; i < targets_of(l->header); ++i) {
        // One shape serves all the targets. The centre set by discs_build is overwritten here and
        // ends up at the last target.
        d.centre[1] = l->main.target_pos[i];
        disc_at(l->header, d.centre[1], s.disc[1], s.disc_outer[1], d.centre_colour, d.rim_colour);
    }
}

void small_discs_draw(const Layout& l, const Scratch& s) {
    const SmallDiscs& d = l.main.small_discs;
    for (int32_t k = 0; k < kSmallDiscs; ++k) {
        const FxRgba centre = {d.centre_colour.r, d.centre_colour.g, d.centre_colour.b, s.small_centre_alpha[k]};
        const FxRgba rim = {d.rim_colour.r, d.rim_colour.g, d.rim_colour.b, s.small_rim_alpha[k]};
        for (int32_t i = 0; i < targets_of(l.header); ++i)
            disc_at(l.header, plus(l.main.target_pos[i], d.pos[k]), s.small_disc[k], s.small_disc_outer[k], centre, rim);
    }
}

void rays_draw(const Layout& l, const Scratch& s) {
    if (!s.ray_visible) return;
    const Rays& r = l.main.rays;
    FxQuadTexColours q;
    // A texture gone since the start leaves the rays queued without one.
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(l.main.tex_rays), kBlend);
    const FxRgba inner = {r.centre_rgb[0], r.centre_rgb[1], r.centre_rgb[2], s.ray_alpha};
    const FxRgba tip = {r.tip_rgb[0], r.tip_rgb[1], r.tip_rgb[2], 0};
    // Corners 0 and 1 lie at the star's centre and 2 and 3 at the tip. The colours are the same
    // for every ray, so they are set once before the loop.
    q.v[0].colour = q.v[1].colour = inner;
    q.v[2].colour = q.v[3].colour = tip;
    Vec a;
    float depth[2] = {0.0f, 0.0f};
    point_view_transform(&s.ray_centre, l.header.view, &a, &depth[0]);
    for (int32_t k = 0; k < kRays; ++k) {
        Vec b, corners[4];
        point_view_transform(&s.ray_tips[k], l.header.view, &b, &depth[1]);
        // depth[0] keeps the nearest depth met so far: each ray's bucket uses it.
        fx_beam_quad(corners, a, b, depth, s.ray_width_in, s.ray_width_out);
        for (int n = 0; n < 4; ++n) q.v[n].x = corners[n].x, q.v[n].y = corners[n].y, q.v[n].z = corners[n].z;
        fx_host().prim_add(&q, fx_bucket(depth[0]));
    }
}

void ring_draw(const Layout& l, const Scratch& s) {
    const ShockRing& r = l.main.ring;
    // The growth stops at kFull, where the ring is no longer drawn; at 512 a tick it lasts about
    // 32 ticks.
    if (r.grow < 1 || r.grow > kFull - 1) return;
    FxQuadColours q;
    fx_quad_colours_prepare(&q, kFxCameraSpace, kBlend);
    Vec c;
    float depth = 0.0f;
    point_view_transform(&s.ring_centre, l.header.view, &c, &depth);
    q.v[0].colour = q.v[1].colour = FxRgba{r.inner_rgb[0], r.inner_rgb[1], r.inner_rgb[2], 0};
    q.v[2].colour = q.v[3].colour = FxRgba{r.outer_rgb[0], r.outer_rgb[1], r.outer_rgb[2], s.ring_alpha};
    const int32_t bucket = fx_bucket(depth) - 1;
    for (int32_t k = 0; k + 1 < kRingPoints; ++k) {
        const float xs[4] = {s.ring_inner_x[k], s.ring_inner_x[k + 1], s.ring_outer_x[k + 1], s.ring_outer_x[k]};
        const float ys[4] = {s.ring_inner_y[k], s.ring_inner_y[k + 1], s.ring_outer_y[k + 1], s.ring_outer_y[k]};
        // The offsets are added in camera space, after the view transform, so the ring faces the
        // viewer from any angle.
        for (int n = 0; n < 4; ++n) q.v[n].x = c.x + xs[n], q.v[n].y = c.y + ys[n], q.v[n].z = c.z;
        fx_host().prim_add(&q, bucket);
    }
}

// ---- the light and the advance ----

void light_step(Main* m, const Scratch& s) {
    Light& g = m->light;
    // The light rests at the actor unless a later phase below moves it.
    g.pos = s.actor;
    const int32_t ph = m->phase;
    if (ph <= kDiscPhase) {
        // Works out to 256 from the first tick on, a faint glow of one 64th of the full level.
        g.level = g.level + kLightGlow < kLightGlow ? g.level + kLightGlow : kLightGlow;
    } else if (ph == kBoltsPhase) {
        // Moves at the bolts' speed, so the light sets out along with them; past kTravelFull it
        // waits at the targets' point.
        g.travel += m->bolts.speed;
        const int32_t t = g.travel < 0 ? 0 : (g.travel > kTravelFull ? kTravelFull : g.travel);
        const float f = static_cast<float>(t) / 32768.0f;
        g.pos = {s.actor.x + (s.centre.x - s.actor.x) * f, s.actor.y + (s.centre.y - s.actor.y) * f,
                 s.actor.z + (s.centre.z - s.actor.z) * f};
        g.level = kFull;
    } else if (ph == kHitPhase) {
        g.pos = s.centre;
        g.level = kFull;
    } else if (ph == kEffectPhaseFadeLast) {
        g.pos = s.centre;
        // Stops at exactly 0 even when the last step is larger than what is left.
        if (g.level > 0) g.level = g.level > m->fade_step ? g.level - m->fade_step : 0;
    }
    fx_light_point(g.slot, static_cast<uint16_t>(g.flags), g.rgb, g.level, g.pos, kLightDesc);
}

// progress += speed; at `wrap` or past it the element restarts (counted) or,
// without restart, stays at `wrap`.
void step(int32_t* progress, int32_t* wraps, int32_t speed, int32_t wrap, bool restart) {
    // 64 bits keep the sum from overflowing before it is compared with the wrap.
    int64_t next = int64_t{*progress} + speed;
    if (next >= wrap) {
        if (restart) {
            // The overshoot is kept so that the elements stay apart as they began: a small disc at
            // 15360 plus 1536 restarts at 512. Should a step span more than a lap, the result is
            // held just under the wrap.
            next -= wrap;
            if (next >= wrap) next = wrap - 1;
            *wraps += 1;
        } else {
            next = wrap;
        }
    }
    *progress = static_cast<int32_t>(next);
}

void step_group(Group* g, int32_t n, int32_t wrap, bool restart) {
    for (int32_t k = 0; k < n; ++k) step(&g->progress[k], &g->wraps[k], g->speed, wrap, restart);
}

int32_t grow(int32_t v, int32_t by) { return clamp_ramp(int64_t{v} + by); }

void advance(EffectWorkHeader* h, Main* m) {
    // The phase is read once, so the whole update works with the one it began with even though the
    // end is set below.
    const int32_t ph = m->phase;
    const bool fading = ph == kEffectPhaseFadeLast;
    // While fading nothing restarts: each element finishes its lap and is then parked at the wrap.
    step_group(&m->gather, kGathers, kFull + 6 * m->gather.spacing, !fading);
    Discs& d = m->discs;
    if (ph >= kDiscPhase) d.grow[0] = grow(d.grow[0], fading ? -m->fade_step : d.grow_step);
    // A lap is 16384 + 40 x 896 = 52224 long, about 37 ticks, and a bolt shows for the first 12 or
    // so of them; the rest is its pause.
    if (ph >= kBoltsPhase) step_group(&m->bolts, kBolts, kFull + kBolts * m->bolts.spacing, !fading);
    if (ph == kHitPhase) h->hit = 1;
    if (ph >= kHitPhase) {
        step_group(&m->burst, kBursts, kFull, !fading);
        d.grow[1] = grow(d.grow[1], fading ? -m->fade_step : d.grow_step);
        SmallDiscs& s = m->small_discs;
        for (int32_t k = 0; k < kSmallDiscs; ++k) step(&s.progress[k], &s.wraps[k], s.speed, kFull, !fading);
    }
    Rays& r = m->rays;
    // The rays shoot out in 4 ticks and are held at full length in the fade, where they go by
    // getting thinner.
    if (ph >= kBoltsPhase) r.grow = fading ? kFull : grow(r.grow, r.speed);
    if (fading) r.shrink = grow(r.shrink, r.speed / 4);
    if (ph >= kBoltsPhase) m->ring.grow = grow(m->ring.grow, m->ring.grow_step);
    if (fading) {
        // The 22nd step reaches kFull. The phase is changed here, and tick then reports the end in
        // the same frame.
        m->fade += m->fade_step;
        if (m->fade >= kFull) {
            m->fade = kFull;
            m->phase = kEffectPhaseEnded;
            h->hit = 0;
        }
    }
}

void main_update(Layout* l, const Sizes& z) {
    Main& m = l->main;
    Scratch s{};
    s.actor = l->header.actor_point;
    s.centre = l->header.target_point0;
    // Must come first: bolts_build needs the beam lengths and bolts_draw the matrices made here.
    aim_beams(l, &s, z);
    const int32_t targets = targets_of(l->header);
    gather_build(m, &s);
    discs_build(&m, &s);
    bolts_build(m, targets, &s);
    rays_build(m, &s);
    ring_build(m, &s);
    small_discs_build(&m, &s, z);
    burst_build(m, &s);
    gather_draw(*l, s);
    bolts_draw(*l, s);
    ring_draw(*l, s);
    rays_draw(*l, s);
    discs_draw(l, s);
    small_discs_draw(*l, s);
    burst_draw(*l, s);
    light_step(&m, s);
    // Drawing goes on from the first tick, but nothing moves until schedule has left phase 0.
    // Being last, the advance shows in the next update.
    if (m.phase > 0) advance(&l->header, &m);
    m.count += 1;
}

void schedule(Layout* l, int32_t frame) {
    Blur& b = l->blur;
    if (b.phase <= 0) b.phase = 1;
    const bool late = frame >= kFadeFrom;
    if (late && b.phase == 1) b.phase = 2;
    // The blur starts with the first tick, while the main part waits for frame 40.
    if (frame < kMoveFrom && !late) return;
    int32_t& ph = l->main.phase;
    if (ph == kEffectPhaseEnded) return;
    if (ph <= 0) ph = kGatherPhase;
    // The tests run in a chain, so a late call passes through several phases at once: at frame 170
    // it goes from gathering straight to the hit.
    if (ph == kGatherPhase && frame >= kDiscFrom) ph = kDiscPhase;
    if (ph == kDiscPhase && frame >= kBoltsFrom) ph = kBoltsPhase;
    if (ph == kBoltsPhase && frame >= kHitFrom) ph = kHitPhase;
    // Applies whatever phase was reached, so no piece can hold up the fade.
    if (late && ph < kEffectPhaseFadeLast) ph = kEffectPhaseFadeLast;
}

int32_t tick(Layout* l, const Sizes& z) {
    EffectWorkHeader* h = &l->header;
    Main& m = l->main;
    // Taken before the frame calls below, so that schedule works with the number this tick started
    // on.
    const int32_t frame = h->frame;
    fx_frame_tick_camera(h);
    const MonsterMask owner = fx_host().owner_mask();
    fx_frame_owner_point(0, &h->actor_point);
    fx_header_target_points(h, m.target_pos);
    fx_frame_aim(h);
    // Set again each tick; the epilog puts it back to 0.
    fx_host().set_overlay_level(kOverlayLevel);
    if (l->blur.phase <= kEffectPhaseFadeLast) blur_step(*h, &l->blur, owner);
    if (m.phase <= kEffectPhaseFadeLast) main_update(l, z);
    // After both updates, so that a new phase is drawn and advanced from the next tick on.
    schedule(l, frame);
    if (m.phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    return fx_frame_tick_end(h, kEnding);
}

int32_t zoom_strike_main(void* work, int32_t command, const Sizes& z) {
    auto* l = static_cast<Layout*>(work);
    // A negative command runs a tick; any other starts the effect.
    if (command < 0) return tick(l, z);
    fx_header_start_joints(&l->header, &kActorJoint, 1);
    // Without the blur's texture the main part is not set up at all and the effect finishes at
    // once.
    if (!blur_init(&l->blur)) return kFxFinished;
    return main_init(l, z) ? kFxGoOn : kFxFinished;
}

void zoom_strike_epilog() {
    // The overlay level outlasts the effect unless it is reset here.
    fx_host().set_overlay_level(0);
    fx_release_lights(1);
}

}  // namespace

extern const uint32_t z163_work_size = kEffectWorkHeaderBytes;
extern const uint32_t z181_work_size = kEffectWorkHeaderBytes;

void z163_prolog() {}
void z181_prolog() {}

void z163_epilog() { zoom_strike_epilog(); }
void z181_epilog() { zoom_strike_epilog(); }

// The two effects differ in nothing but the sizes handed over, so a change to the shared code
// shows in both.
int32_t z163_main(void* work, int32_t command) { return zoom_strike_main(work, command, kZ163); }
int32_t z181_main(void* work, int32_t command) { return zoom_strike_main(work, command, kZ181); }
