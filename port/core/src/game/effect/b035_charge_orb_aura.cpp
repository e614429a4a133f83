// b035: an aura of the attacker's own image glows round it while sparks close
// in on a point between its joints and form a shell round a glow; the orb
// flies on a wave to the target, where a twisting lens and tendrils open.
// A quad whose texture is missing is queued without one all the same.
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_family_kinds.h"
#include "port/core/src/game/fxkit/fx_math.h"
#include "port/core/src/game/fxkit/fx_silhouette.h"

namespace {

// Serves both as the full value of levels, lives and progress and as a quarter turn, because
// fx_sin16 takes 0x10000 as a whole turn. Expressions such as fx_sin16(kFull - d) need both
// meanings at once, so it can't be rescaled by itself.
constexpr int32_t kFull = 0x4000;
constexpr float kFullF = 16384.0f;
constexpr int32_t kBlendAlpha = 0;
constexpr int32_t kBlendAdd = 1;
constexpr int32_t kSparks = 128;
constexpr int32_t kTendrils = 64;
constexpr int32_t kTendrilPoints = 7;
constexpr int32_t kLensRings = 16;
constexpr int32_t kLensPoints = 33;
// One more than the rings: entry 0 is the lens centre and entry r + 1 is the outer edge of ring r.
constexpr int32_t kLensEdges = 17;
// Sixteen segments of 0x1000 make a whole turn, so the last point falls on the first and closes
// the circle. The 33 lens points close their 32 segments of 2048 in the same way.
constexpr int32_t kGlowPoints = 17;
constexpr int32_t kAtlasCells = 4;
constexpr int64_t kLensTwistTurn = 5173;
constexpr float kTendrilThin = 0.3f;
constexpr float kFlickerSize = 1.2f, kFlickerAlpha = 0.7f;
constexpr float kOrbRaise = 5.0f;
// Points are asked for by their index in this list, so the order matters: b035_main reads indices
// 1 and 2, which are joints 21 and 60.
constexpr int32_t kOwnerJoints[] = {4, 21, 60};
constexpr int32_t kFirstFrame = 10;
constexpr int32_t kSpareStop = 150, kAuraStop = 240, kEndFrame = 300;
constexpr FxEnding kEnding = {.cap = 350, .rule = FxCap::at_least, .hit_answer = kFxHit};

// The orb's phases: idle, forming, shell, flying, landed (the hit), twisting.
enum OrbPhase : int32_t { kIdle = 0, kForming = 1, kShell = 2, kFlying = 3, kLanded = 5, kTwisting = 6 };

// State that lasts from tick to tick. b035_main zeroes it and orb_create fills it; after that
// place writes the glow centre and lens tables, orb_update the end points, matrix and tick, and
// advance the levels and lives.
struct ChargeOrbPart {
    uint32_t extra_tex, extra_tex2, extra_tex3, spark_tex, tendril_tex;
    Vec source, target, dir;
    int32_t tick;
    int32_t phase;
    Vec glow_center;
    float glow_radius, glow_halo_ratio;
    int32_t glow_odd_turn;
    float glow_odd_scale;
    int32_t glow_level, glow_step;
    FxRgba glow_center_color, glow_rim_color;
    int32_t copy_blend;
    Mtx beam_mtx;
    int32_t head_progress, head_step;
    int32_t lens_alpha_level, lens_alpha_step;
    // The first index picks the coordinate: 0 and 1 are x and y of where a point is drawn, 2 and 3
    // are x and y of where the screen copy is sampled for it. All are offsets from the lens centre
    // in camera space.
    float lens_rings[4][kLensRings][kLensPoints];
    int32_t lens_twist, lens_twist_cap, lens_twist_step;
    float lens_draw_radius, lens_sample_radius;
    int32_t lens_size, lens_size_cap, lens_size_step;
    uint8_t lens_color[3], lens_alpha;
    uint8_t lens_ring_alpha[kLensEdges];
    uint8_t unused0[3];
    // A life below 0 is a delay before the tendril starts; the cycle counts its finished runs and
    // is handed to fx_spread_angles with its index.
    int32_t tendril_life[kTendrils], tendril_cycle[kTendrils];
    int32_t tendril_step, tendril_spacing;
    float tendril_reach, tendril_width;
    uint8_t tendril_color[3], tendril_alpha;
    int32_t spark_life[kSparks];
    float spark_flicker;
    int32_t spark_stop;
    int32_t spark_step, spark_accel, spark_spin;
    float spark_radius, head_wave;
    float spark_size[3];
    int32_t spark_pulse_angle, spark_pulse_step;
    float spark_pulse;
    uint8_t spark_color[3];
    uint8_t spark_level, spark_level_max, spark_level_step;
    uint8_t unused1[2];
    int32_t atlas_cells;
    float atlas_size[2];
    int16_t atlas_u[kAtlasCells], atlas_v[kAtlasCells], atlas_w[kAtlasCells], atlas_h[kAtlasCells];
};

// A record that takes two textures and keeps the attacker's points; nothing draws it.
struct SparePart {
    uint32_t tex[2];
    int32_t phase;
    Vec points[2];
};

struct Work {
    EffectWorkHeader header;
    ChargeOrbPart orb;
    FxSilhouettePart aura;
    SparePart spare;
};
static_assert(sizeof(Work) <= 0x8000);

// Positions, sizes and alphas of a single tick, held on orb_update's stack. Nothing clears them,
// so head_pos must be set before place runs, and place must run before draw.
struct Scratch {
    float beam_length;
    Vec head_pos;
    float glow_sin[2][kGlowPoints], glow_cos[2][kGlowPoints];
    Vec tendril[kTendrils][kTendrilPoints];
    uint8_t tendril_alpha[kTendrils];
    Vec spark[kSparks];
    float spark_size[kSparks];
    uint8_t spark_alpha[kSparks];
};

int32_t raised(int32_t v, int32_t step, int32_t top = kFull) { return v + step > top ? top : v + step; }
int32_t lowered(int32_t v, int32_t step) { return v - step < 0 ? 0 : v - step; }
// Lives may be negative while they wait, so place clamps them before using them as a distance or
// an angle.
int32_t clamp_life(int32_t v) { return v < 0 ? 0 : (v > kFull ? kFull : v); }
bool odd(int32_t v) { return (v & 1) != 0; }

// Every field is set even when a texture can't be taken. The result only tells b035_main whether
// to go on to the aura and the spare record; the orb itself starts in kIdle either way.
int32_t orb_create(ChargeOrbPart* o) {
    const int32_t textures[5] = {45, 40, 1, 1, 36};
    uint32_t h[5];
    const int all = fx_textures_take(h, textures, 5);
    o->extra_tex = h[0], o->extra_tex2 = h[1], o->extra_tex3 = h[2], o->spark_tex = h[3], o->tendril_tex = h[4];
    o->tick = 0, o->phase = kIdle;
    o->glow_radius = 2.0f, o->glow_halo_ratio = 2.0f, o->glow_odd_turn = 2048, o->glow_odd_scale = 1.05f;
    o->glow_level = 0, o->glow_step = 0x200;
    o->glow_center_color = {0xFF, 0xB0, 0xFF, 0x80}, o->glow_rim_color = {0xFF, 0x00, 0xFF, 0x40};
    o->copy_blend = 0;
    o->head_progress = 80, o->head_step = 640;
    o->lens_alpha_level = 0, o->lens_alpha_step = 0x200;
    o->lens_twist = 0, o->lens_twist_cap = 0x6000, o->lens_twist_step = 336;
    o->lens_draw_radius = 24.0f, o->lens_sample_radius = 22.0f;
    o->lens_size = kFull, o->lens_size_cap = kFull, o->lens_size_step = 0x400;
    o->lens_color[0] = 0xFF, o->lens_color[1] = 0x80, o->lens_color[2] = 0xFF, o->lens_alpha = 0xFF;
    // Staggered starts: at 1152 a tick, tendril 63 begins at -16128 and needs 14 ticks to reach 0.
    for (int32_t j = 0; j < kTendrils; ++j) o->tendril_life[j] = -256 * j, o->tendril_cycle[j] = 0;
    o->tendril_step = 1152, o->tendril_spacing = 768;
    o->tendril_reach = 60.0f, o->tendril_width = 0.5f;
    o->tendril_color[0] = o->tendril_color[1] = o->tendril_color[2] = 0x80, o->tendril_alpha = 0x60;
    // The sparks start 128 apart, half a step, so two more set out on each idle tick.
    for (int32_t i = 0; i < kSparks; ++i) o->spark_life[i] = -128 * i;
    o->spark_flicker = 0.0f, o->spark_stop = 0;
    o->spark_step = 256, o->spark_accel = 0, o->spark_spin = 0;
    o->spark_radius = 40.0f, o->head_wave = 4.0f;
    o->spark_size[0] = 5.0f, o->spark_size[1] = 6.0f, o->spark_size[2] = 2.0f;
    o->spark_pulse_angle = 0, o->spark_pulse_step = 1664, o->spark_pulse = 1.0f;
    o->spark_color[0] = 0x50, o->spark_color[1] = 0x00, o->spark_color[2] = 0x50;
    o->spark_level = 10, o->spark_level_max = 10, o->spark_level_step = 1;
    o->atlas_cells = 1, o->atlas_size[0] = 64.0f, o->atlas_size[1] = 64.0f;
    const int16_t u[4] = {0, 32, 64, 96}, v[4] = {0, 32, 32, 32}, w[4] = {64, 32, 32, 32};
    std::memcpy(o->atlas_u, u, sizeof u), std::memcpy(o->atlas_v, v, sizeof v);
    std::memcpy(o->atlas_w, w, sizeof w), std::memcpy(o->atlas_h, w, sizeof w);
    return all ? kFxGoOn : kFxFinished;
}

uint32_t aura_create(FxSilhouettePart* a) {
    const int32_t texture = 23;
    fx_textures_take(&a->model_tex, &texture, 1);
    a->wobble_speed = 898, a->tick = 0, a->phase = 0;
    a->echo_depth[0] = -10.0f;
    for (int32_t i = 1; i < kFxEchoes; ++i) a->echo_depth[i] = 10.0f;
    a->half_size[0] = a->half_size[1] = 14.0f;
    a->fade_step = 512;
    a->echo_grow[0] = 5.0f, a->echo_grow[1] = 2.0f;
    // Tenths of 14336 with the fraction dropped, rising from 1433 to 14336. The byte copy below
    // needs echo_level to hold elements of the same size.
    const int32_t levels[kFxEchoes] = {1433, 2867, 4300, 5734, 7168, 8601, 10035, 11468, 12902, 14336};
    std::memcpy(a->echo_level, levels, sizeof levels);
    a->wobble_x = a->wobble_y = 0.5f, a->wobble_angle = 0;
    a->echo_color[0] = 0x60, a->echo_color[1] = 0x60, a->echo_color[2] = 0xFF;
    a->alpha = 0, a->alpha_max = 0x80, a->fade = 0;
    return a->model_tex;
}

void spare_create(EffectWorkHeader* h, SparePart* s) {
    const int32_t textures[2] = {58, 40};
    fx_textures_take(s->tex, textures, 2);
    s->phase = 0;
    h->root_scale = {1.0f, 1.0f, 1.0f};
}

// Turns the current levels and lives into points, sizes and alphas for draw. It runs before
// advance, so a tick shows the state that the previous tick left.
void place(ChargeOrbPart* o, Scratch* s) {
    // The glow circles round the head.
    const int32_t start = odd(o->tick) ? o->glow_odd_turn : 0;
    const float m = odd(o->tick) ? o->glow_odd_scale : 1.0f;
    o->glow_center = s->head_pos;
    // At level 0x4000 the radii are 2 and 4. On odd ticks the scale enters r1 twice, through r0
    // and again by itself, giving 2.1 and 4.41, and the circle is turned by half a segment, so the
    // glow shimmers.
    const float r0 = static_cast<float>(o->glow_level) * o->glow_radius / kFullF * m;
    const float r1 = r0 * o->glow_halo_ratio * m;
    for (int32_t j = 0; j < kGlowPoints; ++j) {
        const int64_t t = start + int64_t{0x1000} * j;
        s->glow_sin[0][j] = fx_sin16(t) * r0, s->glow_cos[0][j] = fx_cos16(t) * r0;
        s->glow_sin[1][j] = fx_sin16(t) * r1, s->glow_cos[1][j] = fx_cos16(t) * r1;
    }
    // The tendrils round the head without its wave.
    const float hp = static_cast<float>(o->head_progress) / kFullF;
    const Vec centre = {o->source.x + o->dir.x * hp, o->source.y + o->dir.y * hp, o->source.z + o->dir.z * hp};
    const float reach = fx_div(static_cast<float>(o->lens_size) * o->tendril_reach, static_cast<float>(o->lens_size_cap));
    for (int32_t j = 0; j < kTendrils; ++j) {
        const int32_t run = clamp_life(o->tendril_life[j]);
        for (int32_t k = 0; k < kTendrilPoints; ++k) {
            // Point 0 is the tip and each later point trails it by the spacing, held at the centre
            // until its turn. With run 2000 the distances are 2000, 1232, 464 and then 0, so the
            // tendril grows out of the centre.
            const int32_t g = run - k * o->tendril_spacing < 0 ? 0 : run - k * o->tendril_spacing;
            const FxSpread a = fx_spread_angles(o->tendril_cycle[j], j, g, kFxSwarmSeeds);
            const float rho = reach * static_cast<float>(g) / kFullF;
            s->tendril[j][k] = {centre.x + fx_sin16(a.azimuth) * fx_sin16(a.polar) * rho,
                                centre.y + fx_cos16(a.polar) * rho,
                                centre.z + fx_cos16(a.azimuth) * fx_sin16(a.polar) * rho};
        }
        const int32_t life = o->tendril_life[j];
        // Full alpha up to three quarters of the run, then a linear fall to 0: at life 0x3800 it
        // is 2048 * 96 / 4096 = 48. The guard also keeps negative lives out of the formula.
        s->tendril_alpha[j] = life < 0x3000 ? o->tendril_alpha
                                            : static_cast<uint8_t>((kFull - life) * o->tendril_alpha / 4096);
    }
    // The lens: fixed rings, each turned by an angle that grows with the twist.
    const int32_t a = o->lens_alpha;
    for (int32_t e = 0; e < kLensEdges; ++e) {
        // Edges 0 to 8 keep the whole alpha, and the outer half then falls to 0 at edge 16, so the
        // lens has no hard rim. With 255, edge 12 gets 255 - 127 = 128.
        const int32_t v = e <= 7 ? a : a - (e - 8) * a / 8;
        o->lens_ring_alpha[e] = static_cast<uint8_t>(int64_t{v} * o->lens_alpha_level / kFull);
    }
    for (int32_t r = 0; r < kLensRings; ++r) {
        const float n = static_cast<float>(r + 1);
        // Ring radii grow evenly from 1.5 to 24, while the sampled ones end at 22. The copy is
        // thus stretched slightly outward even without any twist.
        const float ra = static_cast<float>(o->lens_size) * o->lens_draw_radius / kFullF * n / 16.0f;
        const float rb = static_cast<float>(o->lens_size) * o->lens_sample_radius / kFullF * n / 16.0f;
        // The sine gives each ring its own share of the twist, and its sign. Ring 0 stays still,
        // ring 3 turns by nearly the whole amount and ring 9 almost as far the other way, which
        // smears the image between them.
        const float twist = fx_sin16(kLensTwistTurn * r) * static_cast<float>(o->lens_twist);
        for (int32_t k = 0; k < kLensPoints; ++k) {
            const int32_t t = 2048 * k;
            const int32_t t2 = fx_trunc(static_cast<float>(t) + twist);
            o->lens_rings[0][r][k] = fx_cos16(t) * ra, o->lens_rings[1][r][k] = fx_sin16(t) * ra;
            o->lens_rings[2][r][k] = fx_cos16(t2) * rb, o->lens_rings[3][r][k] = fx_sin16(t2) * rb;
        }
    }
    // The sparks close in on the head.
    for (int32_t i = 0; i < kSparks; ++i) {
        const int32_t d = clamp_life(o->spark_life[i]);
        // Multiples of the index stand in for random numbers, so a spark keeps its direction from
        // tick to tick without storing it. Theta is its elevation, psi its azimuth, and kappa
        // varies its size.
        const int64_t theta = 39011 + int64_t{9048} * i, psi = 9046 + int64_t{21336} * i;
        const int64_t kappa = 21539 + int64_t{22611} * i;
        // The distance eases from 40 at life 0 to 0 at 0x4000. Half-way, at 0x2000, the sine is
        // about 0.707 and the distance about 11.7, which is the radius of the shell.
        const float r = (1.0f - fx_sin16(0x8000 - d)) * o->spark_radius;
        const float lean = fx_sin16(theta - 0x4000);
        const Vec& hp3 = s->head_pos;
        s->spark[i] = {hp3.x + fx_sin16(psi) * lean * r, hp3.y + fx_sin16(theta) * r, hp3.z + fx_cos16(psi) * lean * r};
        // Sparks shrink as they close in: with the values from orb_create, between 8 and 14 at
        // life 0 and exactly 5 at the centre.
        float size = o->spark_size[0] + fx_sin16(kFull - d) * (o->spark_size[1] + o->spark_size[2] * fx_sin16(kappa) +
                                                               o->spark_pulse * fx_sin16(kappa + o->spark_pulse_angle));
        // Fades in over the first half of the life. With level 10, a life of 0x1000 gives 4096 *
        // 10 >> 13 = 5.
        uint8_t alpha = o->spark_life[i] > 0x2000 ? o->spark_level : static_cast<uint8_t>((d * o->spark_level) >> 13);
        if (o->spark_flicker != 0.0f && odd(o->tick)) {
            size *= kFlickerSize;
            alpha = static_cast<uint8_t>(fx_trunc(static_cast<float>(alpha) * kFlickerAlpha));
        }
        s->spark_size[i] = size, s->spark_alpha[i] = alpha;
    }
}

// Queues the glow, tendrils, sparks and lens from what place computed and changes no effect state.
// The phase isn't tested: parts whose time hasn't come stay hidden through zero levels, zero
// lengths or lives out of range.
void draw(const EffectWorkHeader* h, const ChargeOrbPart& o, const Scratch& s) {
    const FxHost& host = fx_host();
    // The glow, on top.
    FxQuadColours glow;
    fx_quad_colours_prepare(&glow, kFxCameraSpace, kBlendAdd);
    Vec c;
    float depth = 0.0f;
    point_view_transform(&o.glow_center, h->view, &c, &depth);
    const FxRgba rim = o.glow_rim_color, clear = {rim.r, rim.g, rim.b, 0};
    // The offsets are added after the view transform, so the circles face the camera from any
    // angle.
    const auto ring = [&](int n, int32_t k) { return Vec{c.x + s.glow_sin[n][k], c.y + s.glow_cos[n][k], c.z}; };
    // The disc is a fan in which each quad covers two segments, hence the step of 2: eight quads
    // for sixteen segments. An odd segment count would leave a gap.
    for (int32_t k = 0; k + 2 < kGlowPoints; k += 2) {
        const Vec v[4] = {c, ring(0, k), ring(0, k + 1), ring(0, k + 2)};
        for (int n = 0; n < 4; ++n) glow.v[n] = {n == 0 ? o.glow_center_color : rim, v[n].x, v[n].y, v[n].z};
        host.prim_add(&glow, 0);
    }
    for (int32_t k = 0; k + 1 < kGlowPoints; ++k) {
        const Vec v[4] = {ring(0, k), ring(0, k + 1), ring(1, k + 1), ring(1, k)};
        for (int n = 0; n < 4; ++n) glow.v[n] = {n < 2 ? rim : clear, v[n].x, v[n].y, v[n].z};
        host.prim_add(&glow, 0);
    }
    // The tendrils, each quad at its nearer end.
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(o.tendril_tex), kBlendAdd);
    const float width = odd(o.tick) ? o.tendril_width * kTendrilThin : o.tendril_width;
    for (int32_t j = 0; j < kTendrils; ++j) {
        const FxRgba colour = {o.tendril_color[0], o.tendril_color[1], o.tendril_color[2], s.tendril_alpha[j]};
        std::memcpy(&q.colour, &colour, sizeof colour);
        for (int32_t k = 0; k + 1 < kTendrilPoints; ++k) {
            float pair[2];
            Vec a, b;
            point_view_transform(&s.tendril[j][k], h->view, &a, &pair[0]);
            point_view_transform(&s.tendril[j][k + 1], h->view, &b, &pair[1]);
            Vec corners[4];
            fx_beam_quad(corners, a, b, pair, width, width);
            // The texture runs once over four segments, so the six segments of a tendril reach 1.5
            // and rely on it repeating or clamping acceptably.
            const float v0 = static_cast<float>(k) / 4, v1 = static_cast<float>(k + 1) / 4;
            const float us[4] = {0, 1, 1, 0}, vs[4] = {v0, v0, v1, v1};
            for (int n = 0; n < 4; ++n) q.corners[n] = {us[n], vs[n], corners[n].x, corners[n].y, corners[n].z};
            host.prim_add(&q, fx_bucket(pair[0]));
        }
    }
    // The sparks, cell 0 of the atlas.
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(o.spark_tex), kBlendAdd);
    const float u0 = fx_div(static_cast<float>(o.atlas_u[0]), o.atlas_size[0]);
    const float u1 = fx_div(static_cast<float>(o.atlas_u[0] + o.atlas_w[0]), o.atlas_size[0]);
    const float v0 = fx_div(static_cast<float>(o.atlas_v[0]), o.atlas_size[1]);
    const float v1 = fx_div(static_cast<float>(o.atlas_v[0] + o.atlas_h[0]), o.atlas_size[1]);
    const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
    for (int n = 0; n < 4; ++n) q.corners[n].s = us[n], q.corners[n].t = vs[n];
    for (int32_t i = 0; i < kSparks; ++i) {
        // Skips sparks still waiting or already at the centre. Those held at 0x2000 for the shell
        // pass.
        if (o.spark_life[i] < 1 || o.spark_life[i] > kFull - 1) continue;
        const FxRgba colour = {o.spark_color[0], o.spark_color[1], o.spark_color[2], s.spark_alpha[i]};
        std::memcpy(&q.colour, &colour, sizeof colour);
        Vec p;
        float d = 0.0f;
        point_view_transform(&s.spark[i], h->view, &p, &d);
        // i / 3 is an integer division, so the second term steps once every three sparks and
        // breaks up the even spacing of their turns.
        const int64_t turn = int64_t{o.tick} * o.spark_spin - 0x2000 + int64_t{8352} * i - int64_t{6384} * (i / 3);
        fx_sprite_corners(&q, p, s.spark_size[i], turn);
        host.prim_add(&q, fx_bucket(d, s.spark_size[i]));
    }
    // The lens at the target, showing the copy as it is held when drawn.
    FxQuadTexColours lens;
    fx_quad_tex_colours_prepare(&lens, kFxCameraSpace, nullptr, kBlendAlpha);
    fx_efb_copy_prim(&lens, kFxCopyAsHeld, o.copy_blend != 0 ? kBlendAdd : kBlendAlpha);
    const Vec origin = {0.0f, 0.0f, 0.0f};
    Vec centre;
    // beam_mtx has its origin at the target, so transforming the zero point gives the lens centre
    // in camera space.
    point_view_transform(&origin, o.beam_mtx, &centre, &depth);
    const auto drawn = [&](int32_t r, int32_t k) {
        return Vec{centre.x + o.lens_rings[0][r][k], centre.y + o.lens_rings[1][r][k], centre.z};
    };
    const auto sampled = [&](int32_t r, int32_t k) {
        return Vec{centre.x + o.lens_rings[2][r][k], centre.y + o.lens_rings[3][r][k], centre.z};
    };
    // Texture coordinates come from the sample points and positions from the drawn ones; the
    // difference between the two is what bends the image.
    const auto emit = [&](const Vec sample[4], const Vec at[4]) {
        fx_quad_screen_uv(&lens, sample);
        for (int n = 0; n < 4; ++n) lens.v[n].x = at[n].x, lens.v[n].y = at[n].y, lens.v[n].z = at[n].z;
        host.prim_add(&lens, 0);
    };
    const auto colours = [&](uint8_t first, uint8_t second, bool fan) {
        for (int n = 0; n < 4; ++n) {
            const uint8_t alpha = fan ? (n == 0 ? first : second) : (n < 2 ? first : second);
            lens.v[n].colour = {o.lens_color[0], o.lens_color[1], o.lens_color[2], alpha};
        }
    };
    colours(o.lens_ring_alpha[0], o.lens_ring_alpha[1], true);
    for (int32_t k = 0; k + 2 < kLensPoints; k += 2) {
        const Vec sample[4] = {centre, sampled(0, k), sampled(0, k + 1), sampled(0, k + 2)};
        const Vec at[4] = {centre, drawn(0, k), drawn(0, k + 1), drawn(0, k + 2)};
        emit(sample, at);
    }
    for (int32_t r = 1; r < kLensRings; ++r) {
        // A band runs from ring r - 1 to ring r, whose edges are entries r and r + 1. For the last
        // ring that is entry 16, the transparent rim.
        colours(o.lens_ring_alpha[r], o.lens_ring_alpha[r + 1], false);
        for (int32_t k = 0; k + 1 < kLensPoints; ++k) {
            const Vec sample[4] = {sampled(r - 1, k), sampled(r - 1, k + 1), sampled(r, k + 1), sampled(r, k)};
            const Vec at[4] = {drawn(r - 1, k), drawn(r - 1, k + 1), drawn(r, k + 1), drawn(r, k)};
            emit(sample, at);
        }
    }
}

// Moves the state on by one tick for the current phase. Phases are compared by order, not just for
// equality, so a new one must take a value that fits between its neighbours.
void advance(EffectWorkHeader* h, ChargeOrbPart* o) {
    const int32_t n = o->phase;
    if (n < kLanded) {
        o->spark_level = static_cast<uint8_t>(o->spark_level + o->spark_level_step > o->spark_level_max
                                                  ? o->spark_level_max
                                                  : o->spark_level + o->spark_level_step);
    } else {
        // Raised again on every tick from landing on. In the fade it drops to 0 once the spark
        // level does, which takes ten ticks from level 10.
        h->hit = 1;
        if (n >= kEffectPhaseFadeLast) {
            // Worked out as a signed int, since a uint8_t would wrap from 0 to 255 and light the
            // sparks again.
            const int32_t level = o->spark_level - o->spark_level_step;
            o->spark_level = static_cast<uint8_t>(level > 0 ? level : 0);
            if (level <= 0) h->hit = 0;
        }
    }
    if (n >= kShell) o->spark_pulse_angle = fx_angle(int64_t{o->spark_pulse_angle} + o->spark_pulse_step);
    // From 80 at 640 a tick the orb arrives after 26 ticks, ahead of the landing in the schedule,
    // and then waits at the target.
    if (n >= kFlying) o->head_progress = raised(o->head_progress, o->head_step);
    const int64_t step = o->spark_step + int64_t{o->tick} * o->spark_accel;
    if (n == kIdle) {
        for (int32_t& life : o->spark_life)
            if ((life = fx_angle(life + step)) >= kFull) life -= kFull;
    } else if (n == kForming) {
        // Each spark stops half-way in.
        for (int32_t& life : o->spark_life) {
            life = fx_angle(life + step);
            // A spark that has already passed this point is set back to it, so both early and late
            // sparks end on the same shell. Later phases leave the lives alone, which holds the
            // shell.
            if (life >= 0x2000) life = 0x2000;
        }
    }
    if (n == kIdle) return;
    if (n < kLanded) {
        o->glow_level = raised(o->glow_level, o->glow_step);
    } else {
        // Landing doubles the glow's radii at once, to 4 and 8; the fade then takes 1024 a tick
        // and needs 32 ticks to reach 0.
        o->glow_level = n < kEffectPhaseFadeLast ? 2 * kFull : lowered(o->glow_level, 2 * o->glow_step);
    }
    if (n < kLanded) return;
    if (n >= kTwisting) o->lens_twist = raised(o->lens_twist, o->lens_twist_step, o->lens_twist_cap);
    o->lens_size = raised(o->lens_size, o->lens_size_step, o->lens_size_cap);
    if (n < kEffectPhaseFadeLast) {
        o->lens_alpha_level = raised(o->lens_alpha_level, 2 * o->lens_alpha_step);
        for (int32_t j = 0; j < kTendrils; ++j) {
            // Subtracting a full run, not resetting to 0, keeps the overshoot and with it the
            // stagger between tendrils.
            if ((o->tendril_life[j] += o->tendril_step) >= kFull) o->tendril_life[j] -= kFull, ++o->tendril_cycle[j];
        }
    } else {
        o->lens_alpha_level = lowered(o->lens_alpha_level, o->lens_alpha_step);
        // Here the lives stop at kFull, where the alpha is 0, so each tendril finishes its run and
        // doesn't start another.
        for (int32_t& life : o->tendril_life) life = raised(life, o->tendril_step);
    }
}

// Runs one tick of the orb: end points and matrix first, then place, draw and the screen copy, and
// advance last.
void orb_update(EffectWorkHeader* h, ChargeOrbPart* o) {
    o->target = h->target_point0;
    // The source follows the attacker only while idle. From kForming on it stays put, so the shell
    // and the flight don't shift with the attacker, while the target is still tracked.
    if (o->phase <= kIdle) o->source = h->actor_point;
    vec_sub(&o->target, &o->source, &o->dir);
    Scratch s;
    s.beam_length = vec_mag(&o->dir);
    h->root_position = o->target;
    h->root_scale = {1.0f, 1.0f, 1.0f};
    fx_beam_aim(&o->source, &o->target, &h->root_rotation[0], &h->root_rotation[1]);
    h->root_rotation[2] = 0;
    fx_transform(h);
    MtxCopy34(h->root_modelview, o->beam_mtx);
    const float hp = static_cast<float>(o->head_progress);
    // The wave takes four times the progress as its angle, one whole turn over the flight: +4 at a
    // quarter, -4 at three quarters and 0 on arrival, so the orb ends exactly on the target.
    s.head_pos = {o->source.x + o->dir.x * hp / kFullF,
                  o->source.y + o->dir.y * hp / kFullF + fx_sin16(int64_t{4} * o->head_progress) * o->head_wave,
                  o->source.z + o->dir.z * hp / kFullF};
    place(o, &s);
    draw(h, *o, s);
    fx_host().efb_copy(kFxScreenCopyTarget, 0);
    if (o->phase >= 0) advance(h, o);
    ++o->tick;
}

Vec midpoint_raised(const Vec& a, const Vec& b) {
    return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f + kOrbRaise, (a.z + b.z) * 0.5f};
}

}  // namespace

extern const uint32_t b035_work_size = 780;

void b035_prolog() {}

void b035_epilog() { fx_release_lights(1); }

// A command of 0 or more sets the effect up and a negative one runs a tick. Setup clears the three
// parts but not the header.
int32_t b035_main(void* work, int32_t command) {
    auto* w = static_cast<Work*>(work);
    EffectWorkHeader* h = &w->header;
    if (command >= 0) {
        std::memset(&w->orb, 0, sizeof w->orb);
        std::memset(&w->aura, 0, sizeof w->aura);
        std::memset(&w->spare, 0, sizeof w->spare);
        // Records that are not set up stay ended, so that no pass runs on them.
        w->aura.phase = kEffectPhaseEnded;
        w->spare.phase = kEffectPhaseEnded;
        // The chain stops at the first failure, leaving the later records in the ended phase set
        // above. It must therefore come after those assignments, because the create functions set
        // the phase back to 0.
        if (orb_create(&w->orb) == kFxGoOn && aura_create(&w->aura) != 0) spare_create(h, &w->spare);
        fx_frame_start(h);
        fx_frame_bind(kOwnerJoints, 3);
        return kFxGoOn;
    }
    const int32_t f = h->frame;
    fx_frame_tick_begin(h);
    if (f >= kFirstFrame) {
        if (w->spare.phase <= kEffectPhaseFadeLast) {
            fx_frame_owner_point(1, &w->spare.points[0]);
            fx_frame_owner_point(2, &w->spare.points[1]);
        }
        // Must come before the orb's block, which overwrites actor_point with the raised midpoint
        // between the joints.
        if (w->aura.phase <= kEffectPhaseFadeLast) fx_silhouette_pass(h, &w->aura, h->actor_point);
        ChargeOrbPart& o = w->orb;
        if (o.phase <= kEffectPhaseFadeLast) {
            // A point not found this tick counts where the attacker's point 0 is.
            Vec p1 = h->actor_point, p2 = h->actor_point;
            fx_frame_owner_point(1, &p1);
            fx_frame_owner_point(2, &p2);
            h->actor_point = midpoint_raised(p1, p2);
            orb_update(h, &o);
        }
        if (f >= kSpareStop) fx_phase_floor(&w->spare.phase, kEffectPhaseFadeLast);
        if (f >= kAuraStop) fx_phase_floor(&w->aura.phase, kEffectPhaseFadeLast);
        const struct {
            int32_t frame, phase;
        } schedule[] = {{50, kForming}, {120, kShell}, {152, kFlying}, {188, kLanded}, {200, kTwisting},
                        {250, kEffectPhaseFadeLast}};
        // Every step already reached is applied again on each tick, so this relies on
        // fx_phase_floor leaving a higher phase as it is. As it follows orb_update, a new phase
        // first shows on the next tick.
        for (const auto& step : schedule)
            if (f >= step.frame) fx_phase_floor(&o.phase, step.phase);
        if (f >= kEndFrame) h->end_state = kEffectEndStateEnded, h->hit = 0;
    }
    return fx_frame_tick_end(h, kEnding);
}
