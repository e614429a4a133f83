// z269: an energy aura wraps the acting monster: a pulsing sphere of two
// scrolling layers, streaks that shoot out along wandering curves, a blue glow,
// funnel rings and sparks that close in on its feet, and a blue light on the
// first target; from tick 25 two blue, enlarged echoes of the monster's own
// picture wobble over it. Never a hit; it ends on tick 172.
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/effect/effect_work.h"
#include "port/core/src/game/fxkit/fx_actor_rows.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_glow_disc.h"
#include "port/core/src/game/fxkit/fx_ground_aura.h"
#include "port/core/src/game/fxkit/fx_seeded_strands.h"
#include "port/core/src/game/fxkit/fx_silhouette.h"
#include "port/core/src/game/fxkit/fx_sprite_sets.h"

namespace {

// Each tick reads the actor and target points into the work header. The aura's update then turns
// its stored phases and levels into geometry in a stack Scratch, queues that for drawing, and
// moves the state on afterwards for the next tick. The aura and the echo picture share the header
// but keep a phase of their own, which the frame number pushes forward late in the tick, so a new
// phase shows from the next tick. Both parts must be set up before the first tick, and the effect
// reports its end once both phases have ended.
constexpr int32_t kActorJoint = 1;
constexpr int32_t kEchoTexture = 23;
constexpr int32_t kAuraTextures[6] = {45, 49, 1, 43, 36, 18};
constexpr FxEnding kEnding = {300, FxCap::at_least, kFxHit};
constexpr SBL_LightPointDesc kLight = {0.99f, 3.5f, 2};
constexpr int32_t kBlendAlpha = 0, kBlendAdd = 1;

// The schedule.
constexpr int32_t kEchoFrom = 25, kEchoFadeFrom = 100;
// These frames are tested after the aura's update, so the phase set on frame 70 is first seen by
// the update of the next tick. The fade from 150 needs 22 steps of 768 to use up a master level of
// 16384 (21 steps leave 256), which gives the end on 172.
constexpr int32_t kBuildFrom = 70, kHoldFrom = 140, kFadeFrom = 150;
constexpr int32_t kBuilding = 1;
constexpr int32_t kEchoesDrawn = 2;

// One more point than bands each way, so that band i can read row i + 1 and the last column closes
// on the first.
constexpr int32_t kSphereBands = 16, kSpherePoints = kSphereBands + 1;
constexpr int32_t kStreaks = 64, kStreakPoints = 7;
constexpr int32_t kFunnels = 10, kFunnelPoints = 9;
constexpr int32_t kSparks = 96;
constexpr float kOddStreakWidth = 0.3f, kFunnelFlare = 0.3f, kFunnelTexBottom = 0.95f;
constexpr float kSparkLift = 4.0f, kBigSparkScale = 1.5f;
constexpr int32_t kGlowBiasBuckets = 8;
constexpr int32_t kTexScrollPerTick = 4;

// Chosen at the end of light(), so a state acts on the level one tick after it is picked.
enum LightState : int32_t { kLightOff = 0, kLightRising = 1, kLightFalling = 2 };

// State that lasts from tick to tick. Phases and levels run up to kFxLifeFull, used here as 16384,
// and a negative phase is a delay before the piece sets off. The master level scales the alpha of
// the sphere, the funnels and the sparks; the streaks and the glow run out by their own counters
// in advance().
struct Aura {
    uint32_t tex_spare, tex_sphere, tex_spark, tex_funnel, tex_streak, tex_spark_big;
    Vec centre, ground, light_pos;
    int32_t ticks;
    int32_t phase;
    int32_t master, fade_step;
    int32_t sphere_level, grow_step;
    float sphere_radius_h, sphere_radius_v, sphere_odd_scale;
    uint8_t sphere_rgb[6];  // R1 R2 G1 G2 B1 B2
    uint8_t sphere_alpha[2];
    int32_t sphere_blend;
    int16_t tex_size[2];
    uint16_t tex_origin[2];
    int16_t tex_cells[2];
    int32_t streak_phase[kStreaks], streak_cycle[kStreaks];
    // The spacing is how far, in phase units, each further point of a streak lags behind the one
    // before it.
    int32_t streak_speed, streak_spacing;
    float streak_length, streak_width;
    FxRgba streak_rgba;
    Vec glow_centre;
    float glow_radius, glow_halo;
    int32_t glow_odd_angle;
    float glow_odd_scale;
    int32_t glow_level, glow_step;
    FxRgba glow_centre_rgba, glow_rim_rgba;
    int32_t funnel_phase[kFunnels];
    int32_t funnel_speed, funnel_spin;
    float funnel_radius, funnel_height;
    uint8_t funnel_rgba[4];
    int32_t spark_phase[kSparks];
    int32_t spark_speed, spark_spin;
    float spark_radius_base, spark_radius_amp, spark_width_base, spark_width_amp;
    uint8_t spark_rgba[4], spark_big_rgba[4];
    int32_t light_state, light_level, light_slot, light_flags;
    uint8_t light_rgb[3];
    Vec light_at;
};

struct Echo {
    uint32_t tex_spare;
    FxSilhouettePart picture;
};

struct Layout {
    EffectWorkHeader header;
    Aura aura;
    Echo echo;
};
// The work size given to the outside is that of the header alone, so this check is what holds the
// aura and the echo within the slot area. A field added to either counts against it.
static_assert(sizeof(Layout) <= kEffectSlotAreaBytes);

// Lives on the stack for one tick and is not cleared, so a draw function may read only what its
// build function has filled before it.
struct Scratch {
    Vec sphere_grid[kSpherePoints][kSpherePoints];
    uint8_t sphere_layer_alpha[2];
    Vec streak_point[kStreaks][kStreakPoints];
    uint8_t streak_alpha[kStreaks];
    DiscShape glow;
    float glow_bias;
    Vec funnel_inner[kFunnels][kFunnelPoints], funnel_outer[kFunnels][kFunnelPoints];
    uint8_t funnel_alpha[kFunnels];
    Vec spark_point[kSparks], spark_point2[kSparks];
    float spark_size[kSparks];
    uint8_t spark_alpha[kSparks];
};

// Makes a usable level out of a delayed or overrun phase: -256 gives 0, so a piece that has not
// set off rests at its start.
int32_t clamp_level(int32_t v) { return v < 0 ? 0 : (v > kFxLifeFull ? kFxLifeFull : v); }
// Steps up and sticks at the top: 16000 + 1024 gives 16384, and further calls leave it there.
int32_t rise(int32_t level, int32_t step) { return level + step < kFxLifeFull ? level + step : kFxLifeFull; }
Vec plus(const Vec& a, const Vec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// Clears the picture first, so its phase starts at 0. The result tells whether the texture was
// had, and z269_main finishes the effect when it is 0.
int echo_init(Echo* e) {
    std::memset(e, 0, sizeof(*e));
    const int had = fx_textures_take(&e->tex_spare, &kEchoTexture, 1);
    FxSilhouettePart& p = e->picture;
    p.wobble_speed = 898;
    p.echo_depth[0] = -10.0f;
    for (int32_t i = 1; i < kFxEchoes; ++i) p.echo_depth[i] = 10.0f;
    p.half_size[0] = 80.0f, p.half_size[1] = 50.0f;
    p.fade_step = 512;
    p.echo_grow[0] = p.echo_grow[1] = 10.0f;
    // An even ramp: the last echo gets 14336 and those before it an equal share less each. The
    // multiplication has to come before the integer division, or the smaller shares would be cut
    // to 0.
    for (int32_t i = 0; i < kFxEchoes; ++i) p.echo_level[i] = 14336 * (i + 1) / kFxEchoes;
    p.wobble_x = p.wobble_y = 0.05f;
    p.echo_color[0] = 0x60, p.echo_color[1] = 0x80, p.echo_color[2] = 0xFF;
    p.alpha_max = 255;
    return had;
}

// Whatever is not set here stays zero from the memset, among it the phase, the tick count, the
// sphere and glow levels and the light state. The textures arrive in the order of kAuraTextures,
// so the assignments from tex[] must be changed together with that table.
int aura_init(Aura* a) {
    std::memset(a, 0, sizeof(*a));
    uint32_t tex[6];
    const int all = fx_textures_take(tex, kAuraTextures, 6);
    a->tex_spare = tex[0], a->tex_sphere = tex[1], a->tex_spark = tex[2], a->tex_funnel = tex[3];
    a->tex_streak = tex[4], a->tex_spark_big = tex[5];
    a->master = kFxLifeFull, a->fade_step = 768;
    a->grow_step = 1024;
    a->sphere_radius_h = a->sphere_radius_v = 40.0f, a->sphere_odd_scale = 1.02f;
    std::memset(a->sphere_rgb, 0x80, sizeof a->sphere_rgb);
    a->sphere_alpha[0] = a->sphere_alpha[1] = 0x40;
    a->sphere_blend = kBlendAdd;
    a->tex_size[0] = a->tex_size[1] = 128;
    a->tex_cells[0] = a->tex_cells[1] = 8;
    // Streak i waits 256 * i units. At 1152 a step, streak 63 starts from -16128 and reaches 0
    // after 14 steps.
    for (int32_t i = 0; i < kStreaks; ++i) a->streak_phase[i] = -256 * i;
    a->streak_speed = 1152, a->streak_spacing = 1024;
    a->streak_length = 80.0f, a->streak_width = 1.5f;
    a->streak_rgba = {0x80, 0x80, 0x80, 0x60};
    a->glow_radius = 16.0f, a->glow_halo = 2.0f;
    a->glow_odd_angle = 2048, a->glow_odd_scale = 1.05f;
    a->glow_step = 1024;
    a->glow_centre_rgba = {0xB0, 0xB0, 0xFF, 0x80};
    a->glow_rim_rgba = {0x00, 0x40, 0xFF, 0x80};
    // Spreads the ten funnels evenly over one cycle, about 1638 apart. The wrap in advance() takes
    // off exactly one cycle, so the spacing lasts.
    for (int32_t i = 0; i < kFunnels; ++i) a->funnel_phase[i] = -(kFxLifeFull * i / kFunnels);
    a->funnel_speed = 768, a->funnel_spin = 1536;
    a->funnel_radius = 64.0f, a->funnel_height = 32.0f;
    a->funnel_rgba[0] = 0x20, a->funnel_rgba[1] = 0x60, a->funnel_rgba[2] = 0x80, a->funnel_rgba[3] = 0x40;
    // The same even spread for 96 sparks, about 171 apart; at 768 a tick, four or five set off on
    // each tick.
    for (int32_t i = 0; i < kSparks; ++i) a->spark_phase[i] = -(kFxLifeFull * i / kSparks);
    a->spark_speed = 768, a->spark_spin = 512;
    a->spark_radius_base = 1.0f, a->spark_radius_amp = 64.0f;
    a->spark_width_base = 10.0f, a->spark_width_amp = 8.0f;
    const uint8_t spark[4] = {0x70, 0x80, 0xFF, 0x40}, big[4] = {0x70, 0x80, 0xFF, 0x80};
    std::memcpy(a->spark_rgba, spark, 4);
    std::memcpy(a->spark_big_rgba, big, 4);
    a->light_slot = kFxLightSlot;
    a->light_flags = 4;
    a->light_rgb[0] = 0x00, a->light_rgb[1] = 0x20, a->light_rgb[2] = 0xFF;
    return all;
}

// Angles count 65536 to the turn: latitude covers half a turn in 16 steps of 2048, longitude a
// whole one in 16 steps of 4096. Taking the sine of the level makes the growth quick at first and
// slow at the end: level 8192 is an eighth of a turn, so the radius is 40 * 0.707, about 28. Odd
// ticks multiply by 1.02, so a full sphere pulses between 40 and 40.8.
void build_sphere(const Aura& a, Scratch* s) {
    const float grow = fx_sin16(clamp_level(a.sphere_level));
    const float odd = (a.ticks & 1) ? a.sphere_odd_scale : 1.0f;
    const float rh = a.sphere_radius_h * grow * odd, rv = a.sphere_radius_v * grow * odd;
    for (int32_t i = 0; i < kSpherePoints; ++i) {
        const int64_t lat = int64_t{2048} * i;
        for (int32_t j = 0; j < kSpherePoints; ++j) {
            const int64_t lon = int64_t{4096} * j;
            const Vec o = {fx_sin16(lon) * fx_sin16(lat) * rh, fx_cos16(lat) * rv, fx_cos16(lon) * fx_sin16(lat) * rh};
            s->sphere_grid[i][j] = plus(a.centre, o);
        }
    }
    for (int k = 0; k < 2; ++k) s->sphere_layer_alpha[k] = fx_faded_alpha(a.sphere_alpha[k], a.master);
}

// The points of a streak sample one curve at phases 1024 apart, so the tail follows the head. With
// the head at 8192 its distance is 40, and the seventh point, at 2048, is at 10. The seed takes in
// the cycle count, so the curve holds during a run and changes on the next.
void build_streaks(const Aura& a, Scratch* s) {
    for (int32_t b = 0; b < kStreaks; ++b) {
        const FxSeed seed = fx_seed(a.streak_cycle[b], b);
        const int32_t c0 = a.streak_phase[b];
        for (int32_t k = 0; k < kStreakPoints; ++k) {
            // Points whose turn has not come are held at 0, which makes the streak grow out of the
            // centre instead of appearing at full length.
            const int32_t c = clamp_level(c0 - a.streak_spacing * k);
            const float r = a.streak_length * static_cast<float>(c) / 16384.0f;
            s->streak_point[b][k] = plus(a.centre, fx_strand_offset(seed, (b & 1) != 0, c, r));
        }
        s->streak_alpha[b] = fx_strand_alpha(c0, a.streak_rgba.a);
    }
}

// Each funnel is a band over half a turn, eight segments of 4096, whose upper edge is 1.3 times as
// wide as the lower one and 32 units higher. It narrows as its phase grows: at 8192 the radii are
// 32 and 41.6, at 16384 both are 0. The set spins by 1536 a tick, once round in about 43 ticks.
void build_funnel(const Aura& a, Scratch* s) {
    const int32_t full = a.funnel_rgba[3] * a.master / kFxLifeFull;
    const int64_t base_turn = int64_t{a.ticks} * a.funnel_spin + 34099;
    for (int32_t i = 0; i < kFunnels; ++i) {
        const int64_t turn = base_turn + int64_t{25907} * i;
        const int32_t e = a.funnel_phase[i], g = clamp_level(e), left = kFxLifeFull - g;
        const float r_in = a.funnel_radius * static_cast<float>(left) / 16384.0f;
        const float r_out = (a.funnel_radius + kFunnelFlare * a.funnel_radius) * static_cast<float>(left) / 16384.0f;
        for (int32_t j = 0; j < kFunnelPoints; ++j) {
            const int64_t t = turn + int64_t{4096} * j;
            s->funnel_inner[i][j] = plus(a.ground, {r_in * fx_sin16(t), 0.0f, r_in * fx_cos16(t)});
            s->funnel_outer[i][j] = plus(a.ground, {r_out * fx_sin16(t), a.funnel_height, r_out * fx_cos16(t)});
        }
        // Fades in over the first 4096 of the phase and out over the last 4096, which hides the
        // jump from the narrowest ring back to the widest. With a full alpha of 64, phases 2048
        // and 14336 both give 32. A delayed funnel has g = 0 and so stays invisible.
        const int32_t alpha = e >= 0x3001 ? left * full / 4096 : (e > 0x1000 ? full : g * full / 4096);
        s->funnel_alpha[i] = static_cast<uint8_t>(alpha);
    }
}

// The quarter sine takes a spark from radius 65 and size 18 down to radius 1 and size 10, slowly
// at first and faster towards the feet. At phase 8192 the swell is 0.707, so the radius is about
// 46 and the size about 15.7.
void build_sparks(const Aura& a, Scratch* s) {
    const int32_t full = a.spark_rgba[3] * a.master / kFxLifeFull;
    for (int64_t i = 0; i < kSparks; ++i) {
        const int32_t e = a.spark_phase[i], g = clamp_level(e);
        const float swell = fx_sin16(kFxLifeFull - g);
        const float r = a.spark_radius_base + a.spark_radius_amp * swell;
        // The term that is quadratic in i scatters the sparks round the circle instead of setting
        // them at one constant angle from each other; the spin then turns them all alike.
        const int64_t m = 33618 - 23521 * (i * (i - 1) / 2) + int64_t{a.spark_spin} * a.ticks;
        s->spark_point[i] = plus(a.ground, {r * fx_sin16(m), kSparkLift, r * fx_cos16(m)});
        // The two offsets lie 16384 apart, a quarter turn, so the second sine serves as the cosine
        // of m + 17240. This point is therefore on the same circle, about 95 degrees further
        // round.
        s->spark_point2[i] = plus(a.ground, {r * fx_sin16(m + 17240), kSparkLift, r * fx_sin16(m + 33624)});
        s->spark_size[i] = a.spark_width_base + a.spark_width_amp * swell;
        // Fades in over the first half of the cycle, so phase 4096 gives half the full alpha, and
        // then holds. A delayed spark gets 0.
        s->spark_alpha[i] = static_cast<uint8_t>(e > 0x2000 ? full : g * full / 8192);
    }
}

// Queues 16 by 16 quads that carry both texture layers. A size of 128 over 8 cells gives 16 texels
// a quad, so the picture repeats twice round the sphere and twice from pole to pole.
void draw_sphere(const EffectWorkHeader& h, const Aura& a, const Scratch& s) {
    FxQuadTexColours q;
    // A texture gone since the start leaves the sphere queued without one.
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(a.tex_sphere), a.sphere_blend);
    // The sphere alone keeps the depth compare.
    q.head.tag &= ~(static_cast<uint32_t>(kFxCompareAlways) << 12);
    const int32_t w = a.tex_size[0], hgt = a.tex_size[1];
    const int32_t nx = a.tex_cells[0], ny = a.tex_cells[1];
    // At 4 texels a tick the shift comes back to 0 every 32 ticks. The test for 0 keeps the
    // remainder from dividing by zero when no size is set.
    const int32_t su = (kTexScrollPerTick * a.ticks) % (w != 0 ? w : 1);
    const int32_t sv = (kTexScrollPerTick * a.ticks) % (hgt != 0 ? hgt : 1);
    const int16_t step[2] = {static_cast<int16_t>(fx_div(w, nx)), static_cast<int16_t>(fx_div(hgt, ny))};
    const int16_t size[2] = {a.tex_size[0], a.tex_size[1]};
    const bool clear[4] = {false, false, false, false};
    const uint8_t* rgb = a.sphere_rgb;
    for (int32_t i = 0; i < kSphereBands; ++i) {
        const int32_t v = fx_div(hgt * i, ny) + a.tex_origin[1];
        for (int32_t j = 0; j < kSphereBands; ++j) {
            const int32_t u = fx_div(w * j, nx) + a.tex_origin[0];
            const Vec corners[4] = {s.sphere_grid[i][j], s.sphere_grid[i][j + 1], s.sphere_grid[i + 1][j + 1],
                                    s.sphere_grid[i + 1][j]};
            // The colours are interleaved by layer, hence the even entries here and the odd ones
            // in the second layer. The layers slide in opposite directions: on tick 10 they stand
            // at +40 and -40.
            const FxScrollLayer layers[2] = {{{rgb[0], rgb[2], rgb[4], s.sphere_layer_alpha[0]}, u + su, v + sv},
                                             {{rgb[1], rgb[3], rgb[5], s.sphere_layer_alpha[1]}, u - su, v - sv}};
            fx_scroll_layers_add(&q, corners, h.view, layers, step, size, clear);
        }
    }
}

// The width flickers between 1.5 on even ticks and 0.45 on odd ones. The points go over as one
// flat run of 64 * 7, so the array in Scratch has to keep its order of streak first, point second.
void draw_streaks(const EffectWorkHeader& h, const Aura& a, const Scratch& s) {
    const float width = (a.ticks & 1) ? a.streak_width * kOddStreakWidth : a.streak_width;
    const FxStrandSet set = {&s.streak_point[0][0], s.streak_alpha, kStreaks, kStreakPoints,
                             a.streak_rgba, width, a.tex_streak};
    fx_strands_draw(set, h.view);
}

// The outermost colour is the rim's with alpha 0, so the halo fades away without changing hue. The
// bias in the scratch is the one the flicker call returned along with the circles.
void draw_glow(const EffectWorkHeader& h, const Aura& a, const Scratch& s) {
    Vec c = {};
    float depth = 0.0f;
    point_view_transform(&a.glow_centre, h.view, &c, &depth);
    const FxRgba rim = a.glow_rim_rgba;
    fx_glow_disc_draw(c, fx_bucket(depth, kGlowBiasBuckets * s.glow_bias), a.glow_centre_rgba, rim,
                      {rim.r, rim.g, rim.b, 0}, s.glow);
}

// One quad is refilled for every segment; its colour, texture coordinates and corners must all be
// set before it is queued. The picture runs once along the half turn, from v = 0 on the lower edge
// to 0.95 on the upper.
void draw_funnel(const EffectWorkHeader& h, const Aura& a, const Scratch& s) {
    FxQuadTexColours q;
    // A texture gone since the start leaves the funnels queued without one.
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(a.tex_funnel), kBlendAdd);
    constexpr int32_t kSegments = kFunnelPoints - 1;
    for (int32_t i = 0; i < kFunnels; ++i) {
        const FxRgba colour = {a.funnel_rgba[0], a.funnel_rgba[1], a.funnel_rgba[2], s.funnel_alpha[i]};
        for (int32_t j = 0; j < kSegments; ++j) {
            const float u0 = static_cast<float>(j) / kSegments, u1 = static_cast<float>(j + 1) / kSegments;
            const float us[4] = {u0, u1, u1, u0}, vs[4] = {0.0f, 0.0f, kFunnelTexBottom, kFunnelTexBottom};
            for (int n = 0; n < 4; ++n) q.v[n].colour = colour, q.v[n].u = us[n], q.v[n].v = vs[n];
            const Vec corners[4] = {s.funnel_inner[i][j], s.funnel_inner[i][j + 1], s.funnel_outer[i][j + 1],
                                    s.funnel_outer[i][j]};
            float depth = 0.0f;
            prim_view_transform(corners, h.view, &q, &depth);
            fx_host().prim_add(&q, fx_bucket(depth));
        }
    }
}

void draw_sparks(const EffectWorkHeader& h, const Aura& a, const Scratch& s) {
    GfxQuadTex small, big;
    // A texture gone since the start leaves the sparks queued without one.
    fx_quad_tex_prepare(&small, kFxCameraSpace, fx_texture(a.tex_spark), kBlendAlpha);
    fx_quad_tex_prepare(&big, kFxCameraSpace, fx_texture(a.tex_spark_big), kBlendAdd);
    auto add = [&](GfxQuadTex* q, const Vec& at, float size, int64_t turn, const FxRgba& colour) {
        Vec c = {};
        float depth = 0.0f;
        point_view_transform(&at, h.view, &c, &depth);
        std::memcpy(&q->colour, &colour, sizeof colour);
        fx_sprite_corners(q, c, size, turn);
        fx_host().prim_add(q, fx_bucket(depth));
    };
    for (int64_t i = 0; i < kSparks; ++i) {
        if (!fx_sprite_alive(a.spark_phase[i])) continue;
        // Depends on the spark's number alone, so a spark keeps its tilt from tick to tick.
        const int64_t turn = -8192 + 20800 * i - 6384 * (i / 3);
        const FxRgba colour = {a.spark_rgba[0], a.spark_rgba[1], a.spark_rgba[2], s.spark_alpha[i]};
        add(&small, s.spark_point[i], s.spark_size[i], turn, colour);
        // Two sparks in three, 64 of the 96, also get a picture 1.5 times as large at the second
        // point, with the same tilt and the same alpha.
        if (i % 3 != 0) {
            const FxRgba big_colour = {a.spark_big_rgba[0], a.spark_big_rgba[1], a.spark_big_rgba[2], s.spark_alpha[i]};
            add(&big, s.spark_point2[i], kBigSparkScale * s.spark_size[i], turn, big_colour);
        }
    }
}

// Moves the level by the state picked on the tick before, hands the light over and then picks the
// next state from the phase. While the phase is 0 the state stays off and a level of 0 is handed
// over.
void light(Aura* a) {
    a->light_at = a->light_pos;
    if (a->light_state == kLightFalling && a->light_level >= 0) {
        a->light_level -= a->fade_step;
        if (a->light_level <= 0) a->light_state = kLightOff, a->light_level = 0;
    }
    if (a->light_state == kLightRising && a->light_level <= kFxLifeFull) {
        a->light_level = rise(a->light_level, a->grow_step);
    }
    fx_light_point(a->light_slot, static_cast<uint16_t>(a->light_flags), a->light_rgb, a->light_level, a->light_at,
                   kLight);
    if (a->phase > 0) a->light_state = a->phase >= kEffectPhaseFadeLast ? kLightFalling : kLightRising;
}

// Funnels and sparks cycle from the first tick on, whatever the phase, while the sphere, the
// streaks and the glow wait for kBuilding. It has to run after drawing, because the scratch was
// built from the counters as they were.
void advance(Aura* a) {
    if (a->phase >= kBuilding) {
        a->sphere_level = rise(a->sphere_level, a->grow_step);
        for (int32_t b = 0; b < kStreaks; ++b) {
            int32_t& t = a->streak_phase[b];
            if (a->phase < kEffectPhaseFadeLast) {
                t += a->streak_speed;
                // The overshoot is kept, so the pace stays even: 15600 + 1152 = 16752 becomes 368.
                // The new cycle number changes the seed and with it the curve.
                if (t >= kFxLifeFull) t -= kFxLifeFull, a->streak_cycle[b] += 1;
            } else {
                // In the last fade no streak starts again. A run from 0 takes at most 15 steps of
                // 1152, fewer than the 22 of the fade, so the streaks finish in time.
                t = rise(t, a->streak_speed);
            }
        }
        // Reaches full after 16 steps of 1024; in the last fade it drops by 768 a step and is held
        // at 0.
        a->glow_level = a->phase <= kEffectPhaseFadeMiddle ? rise(a->glow_level, a->glow_step)
                                                           : (a->glow_level - a->fade_step > 0 ? a->glow_level - a->fade_step : 0);
    }
    for (int32_t& t : a->funnel_phase) {
        t += a->funnel_speed;
        if (t >= kFxLifeFull) t -= kFxLifeFull;
    }
    for (int32_t& t : a->spark_phase) {
        t += a->spark_speed;
        if (t >= kFxLifeFull) t -= kFxLifeFull;
    }
    a->ticks += 1;
    if (a->phase >= kEffectPhaseFadeLast) {
        a->master -= a->fade_step;
        if (a->master <= 0) a->phase = kEffectPhaseEnded;
    }
}

void aura_update(const EffectWorkHeader& h, Aura* a) {
    a->light_pos = h.target_point0;
    // The aura follows the actor until the last fade and then stays where it was, though the
    // light's point is still read on each tick. The ground point takes height 0 below the centre,
    // whatever the actor's own height.
    if (a->phase <= kEffectPhaseFadeMiddle) {
        a->centre = h.actor_point;
        a->ground = {a->centre.x, 0.0f, a->centre.z};
    }
    Scratch s;
    build_sphere(*a, &s);
    build_streaks(*a, &s);
    a->glow_centre = a->centre;
    s.glow_bias = fx_flicker_circles(&s.glow, a->ticks, a->glow_level, a->glow_radius, a->glow_halo,
                                     a->glow_odd_angle, a->glow_odd_scale, kFxDiscSegments);
    build_funnel(*a, &s);
    build_sparks(*a, &s);
    draw_sphere(h, *a, s);
    draw_streaks(h, *a, s);
    draw_glow(h, *a, s);
    draw_funnel(h, *a, s);
    draw_sparks(h, *a, s);
    fx_host().efb_copy(kFxScreenCopyTarget, 0);
    light(a);
    advance(a);
}

int32_t tick(Layout* l) {
    EffectWorkHeader* h = &l->header;
    Aura* a = &l->aura;
    FxSilhouettePart* echo = &l->echo.picture;
    // Taken once at the top, so that all the schedule tests of this tick use the same number.
    const int32_t frame = h->frame;
    fx_frame_tick_camera(h);
    fx_frame_owner_point(0, &h->actor_point);
    fx_frame_target_point(h);
    fx_frame_aim(h);
    if (a->phase <= kEffectPhaseFadeLast) aura_update(*h, a);
    if (frame >= kEchoFrom && echo->phase <= kEffectPhaseFadeLast) {
        // Kept from before the pass, because the pass itself carries the phase on to its end. Only
        // a picture that was not yet in the last phase is put there, so its ending is not undone.
        const int32_t was = echo->phase;
        fx_silhouette_pass(h, echo, h->actor_point, kEchoesDrawn);
        if (frame >= kEchoFadeFrom && was <= kEffectPhaseFadeMiddle) echo->phase = kEffectPhaseFadeLast;
    }
    if (frame >= kBuildFrom) {
        // These floors are applied again on every later tick, so they must leave a higher phase
        // alone.
        fx_phase_floor(&a->phase, kBuilding);
        if (frame >= kHoldFrom) fx_phase_floor(&a->phase, kEffectPhaseFadeMiddle);
        // The exact test lets the last fade begin once; an aura that has already ended is not
        // drawn back into it.
        if (frame >= kFadeFrom && a->phase == kEffectPhaseFadeMiddle) a->phase = kEffectPhaseFadeLast;
    }
    if (a->phase == kEffectPhaseEnded && echo->phase == kEffectPhaseEnded) {
        h->end_state = kEffectEndStateEnded;
        h->hit = 0;
    }
    return fx_frame_tick_end(h, kEnding);
}

}  // namespace

extern const uint32_t z269_work_size = kEffectWorkHeaderBytes;

void z269_prolog() {}

void z269_epilog() { fx_release_lights(1); }

// A negative command runs one tick, any other sets the effect up. If either part fails to get its
// textures the effect finishes at once.
int32_t z269_main(void* work, int32_t command) {
    auto* l = static_cast<Layout*>(work);
    if (command < 0) return tick(l);
    fx_header_start_joints(&l->header, &kActorJoint, 1);
    if (!echo_init(&l->echo)) return kFxFinished;
    return aura_init(&l->aura) ? kFxGoOn : kFxFinished;
}
