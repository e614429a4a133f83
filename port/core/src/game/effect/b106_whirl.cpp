// b106: a whirl stands on the ground at the attacker, a tube of rising rings
// with spinning sprites, closing fans and circling sparks, then travels along
// the ground to the target and stays on it until it fades.
#include <cstddef>
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_sprite_pairs.h"

namespace {

// One full run of a progress counter, and also a quarter turn in 16-bit angles, which the
// fx_sin16(kFull - m) easings rely on.
constexpr int32_t kFull = 0x4000;
constexpr float kFullF = 16384.0f;
// Half a turn, because update feeds the travel counter into a cosine to ease the movement.
constexpr int32_t kArrived = 0x8000;
constexpr int32_t kTubeRings = 32;
// Sixteen steps of 0x1000 make a whole turn, so the seventeenth point falls on the first and
// closes the tube.
constexpr int32_t kTubePoints = 17;
constexpr int32_t kRings = 16;
constexpr int32_t kRingSprites = 16;
// Serves both as the number of debris rings and as the number of sprites in each.
constexpr int32_t kDebris = 10;
constexpr int32_t kFans = 16;
// Eight steps of 2048 make each fan a quarter turn wide.
constexpr int32_t kFanPoints = 9;
constexpr int32_t kSparks = 160;
constexpr int32_t kSecondTextures = 5;
constexpr float kSparkLift = 4.0f;
constexpr float kFanWiden = 0.3f;
constexpr float kFanV = 0.95f;
constexpr int32_t kBlendAlpha = 0;
constexpr int32_t kBlendAdd = 1;
constexpr int32_t kUpdateFrom = 20, kLaunchFrom = 35, kRiseFrom = 60, kFadeFrom = 300;
constexpr int32_t kOwnerJoints[] = {1};
constexpr int32_t kTextures[5] = {42, 37, 1, 43, 18};
constexpr int32_t kSecondRecordTextures[kSecondTextures] = {45, 40, 1, 45, 36};

// The last two values come from the shared effect phases. Code below tests ranges of phases, so
// kRising has to stay between kStanding and kFading.
enum WhirlPhase : int32_t { kStanding = 0, kRising = 1, kFading = kEffectPhaseFadeLast, kEnded = kEffectPhaseEnded };

struct WhirlPart {
    uint32_t tex_tube, tex_spare, tex_sprite, tex_fan, tex_debris;
    Vec head;  // the whirl's ground point
    int32_t travel;  // 0x8000 arrived
    int32_t launched;
    int32_t travel_rate;
    float wobble;
    int32_t count;
    int32_t phase;
    int32_t additive;
    Vec from, to;
    int32_t master;  // of every alpha, 0x4000 full
    int32_t master_fade;
    // Twist between the bottom and the top of the whirl. At its maximum of 0x10000 the axis makes
    // one complete turn over its height.
    int32_t swirl, swirl_rate, swirl_max;
    int32_t spin, spin_rate;
    float sway_radius;
    int32_t sway, sway_rate;
    float tube_radius_base, tube_radius_grow;
    // Progress of each ring from the ground to the top. Ring i + 1 follows ring i by 512, and 32 *
    // 512 = 0x4000, so the rings fill one run evenly.
    int32_t tube_t[kTubeRings];
    int32_t tube_rate;
    float rise;
    // Set by the first ring that passes the top and not cleared again until the next start.
    int32_t tube_wrapped;
    float scroll_u1, scroll_u2, scroll_v1, scroll_v2;
    int16_t tube_tex_size[2], tube_window[2];
    FxRgba tube_color_ring, tube_color_trail;
    int32_t ring_t[kRings];
    int32_t ring_rate, ring_spin;
    float ring_radius_base, ring_radius_grow, ring_radius_var;
    float ring_size_base, ring_size_grow, ring_size_var;
    FxRgba ring_color;
    int32_t debris_t[kDebris];
    int32_t debris_rate, debris_spin;
    float debris_radius_base, debris_radius_grow, debris_radius_var;
    float debris_size_base, debris_size_grow, debris_size_var;
    FxRgba debris_color;
    int32_t fan_t[kFans];
    int32_t fan_rate, fan_spin;
    float fan_radius, fan_height;
    FxRgba fan_color;
    int32_t spark_t[kSparks];
    int32_t spark_rate, spark_spin;
    float spark_radius_base, spark_radius, spark_size_base, spark_size_grow;
    FxRgba spark_color, spark_glow_color;
};

// Textures the start takes for a record that no tick reads.
struct SecondRecord {
    uint32_t textures[kSecondTextures];
};

struct Work {
    EffectWorkHeader header;
    WhirlPart whirl;
    SecondRecord second;
};
static_assert(offsetof(Work, whirl) == kEffectWorkHeaderBytes);
static_assert(sizeof(Work) <= 0x8000);

// Lives for a single update: the place functions fill it and the draw functions read it, so
// placing has to come first.
struct Scratch {
    Vec ring_points[kTubeRings][kTubePoints], trail_points[kTubeRings][kTubePoints];
    uint8_t ring_alpha[kTubeRings], trail_alpha[kTubeRings];
    Vec sprite_at[kRings][kRingSprites];
    float sprite_size[kRings][kRingSprites];
    uint8_t sprite_alpha[kRings];
    Vec debris_at[kDebris][kDebris];
    float debris_size[kDebris][kDebris];
    uint8_t debris_alpha[kDebris];
    Vec fan_inner[kFans][kFanPoints], fan_outer[kFans][kFanPoints];
    uint8_t fan_alpha[kFans];
    Vec spark_at[kSparks], spark_glow_at[kSparks];
    float spark_size[kSparks];
    FxRgba spark_colour[kSparks], spark_glow_colour[kSparks];
};

int32_t clamp_full(int32_t v) { return v < 0 ? 0 : (v > kFull ? kFull : v); }
float fabs_(float v) { return v < 0.0f ? -v : v; }
bool shown(int32_t v) { return v >= 1 && v <= kFull - 1; }
int32_t blend_of(const WhirlPart* p) { return p->additive != 0 ? kBlendAdd : kBlendAlpha; }

// Clears the part, which also puts it in kStanding with no travel, and sets the tuning values. The
// result is that of taking the five textures, and b106_main gives up when it is zero.
int init(WhirlPart* p) {
    std::memset(p, 0, sizeof(*p));
    uint32_t handles[5];
    const int all = fx_textures_take(handles, kTextures, 5);
    p->tex_tube = handles[0], p->tex_spare = handles[1], p->tex_sprite = handles[2], p->tex_fan = handles[3],
    p->tex_debris = handles[4];
    p->travel_rate = 160, p->wobble = 20.0f;
    p->master = kFull, p->master_fade = 512;
    p->swirl_rate = 512, p->swirl_max = 0x10000;
    p->spin_rate = 768;
    p->sway_radius = 8.0f, p->sway_rate = 1536;
    p->tube_radius_base = 10.0f, p->tube_radius_grow = 8.0f;
    // Counters start at 0 or below, so the rings leave the ground one after another instead of
    // together.
    for (int32_t k = 0; k < kTubeRings; ++k) p->tube_t[k] = -512 * k;
    p->tube_rate = 256;
    p->rise = 150.0f;
    p->scroll_u1 = 4.0f, p->scroll_u2 = 2.0f, p->scroll_v1 = 8.0f, p->scroll_v2 = 4.0f;
    p->tube_tex_size[0] = p->tube_tex_size[1] = 128;
    p->tube_window[0] = 16, p->tube_window[1] = 8;
    p->tube_color_ring = p->tube_color_trail = {0x80, 0x80, 0x60, 0x18};
    for (int32_t k = 0; k < kRings; ++k) p->ring_t[k] = -1024 * k;
    p->ring_rate = 256, p->ring_spin = 2688;
    p->ring_radius_base = 8.0f, p->ring_radius_grow = 8.0f, p->ring_radius_var = 1.0f;
    p->ring_size_base = 12.0f, p->ring_size_grow = 4.0f, p->ring_size_var = 2.0f;
    p->ring_color = {0x80, 0x80, 0x60, 0x14};
    // Ten rings do not divide 0x4000 evenly, so the product is taken before the division; the
    // rounding error then does not add up along the rings.
    for (int32_t k = 0; k < kDebris; ++k) p->debris_t[k] = -(kFull * k / kDebris);
    p->debris_rate = 256, p->debris_spin = 3456;
    p->debris_radius_base = 20.0f, p->debris_radius_grow = 8.0f, p->debris_radius_var = 1.0f;
    p->debris_size_base = 16.0f, p->debris_size_grow = 4.0f, p->debris_size_var = 4.0f;
    p->debris_color = {0x80, 0x80, 0x60, 0x18};
    for (int32_t k = 0; k < kFans; ++k) p->fan_t[k] = -1024 * k;
    p->fan_rate = 768, p->fan_spin = 1536;
    p->fan_radius = 64.0f, p->fan_height = 20.0f;
    p->fan_color = {0x80, 0x80, 0x60, 0x30};
    for (int32_t k = 0; k < kSparks; ++k) p->spark_t[k] = -(kFull * k / kSparks);
    p->spark_rate = 768, p->spark_spin = 512;
    p->spark_radius_base = 1.0f, p->spark_radius = 64.0f, p->spark_size_base = 10.0f, p->spark_size_grow = 8.0f;
    p->spark_color = p->spark_glow_color = {0x80, 0x80, 0x60, 0x20};
    return all;
}

// Scales a colour's own alpha by the master fade: 24 at a master of 0x2000 gives 24 * 8192 / 16384
// = 12.
int32_t alpha_base(const WhirlPart* p, FxRgba c) { return c.a * p->master / kFull; }
float height(const WhirlPart* p, int32_t m) { return static_cast<float>(m) * p->rise / kFullF; }

// The head plus the sway of an element at progress m.
Vec swayed(const WhirlPart* p, int32_t m) {
    // The higher the element, the further its sway is turned, which bends the axis into a helix;
    // spin turns the whole helix. Tube, ring sprites and debris all use this, which keeps them on
    // the same axis.
    const int64_t theta = int64_t{p->swirl} * m / kFull + p->spin;
    const float s = static_cast<float>(p->sway) * p->sway_radius / kFullF;
    return {p->head.x + fx_sin16(theta) * s, p->head.y, p->head.z + fx_cos16(theta) * s};
}

// Builds the 32 bands of the tube. Band i has ring i as its upper edge and a trail as its lower
// edge, normally the outline of the ring that follows it.
void tube_place(const WhirlPart* p, Scratch* s) {
    const int32_t a = alpha_base(p, p->tube_color_trail);
    for (int32_t i = 0; i < kTubeRings; ++i) {
        const int32_t t = p->tube_t[i];
        const int32_t m = clamp_full(t);
        const float r = p->tube_radius_grow * static_cast<float>(m) / kFullF + p->tube_radius_base;
        const Vec base = swayed(p, m);
        for (int32_t k = 0; k < kTubePoints; ++k) {
            const int64_t angle = int64_t{0x1000} * k;
            s->ring_points[i][k] = {base.x + fx_sin16(angle) * r, base.y + height(p, m), base.z + fx_cos16(angle) * r};
        }
        // Until a ring has wrapped, ring 0 is the open top of a tube that is still growing, and
        // zero alpha softens that edge. Afterwards it is a ring like the others.
        if (i == 0 && p->tube_wrapped == 0) {
            s->ring_alpha[i] = 0;
        } else {
            s->ring_alpha[i] = static_cast<uint8_t>(t < 0x3000 ? a : (kFull - m) * a / kFull);
        }
    }
    for (int32_t i = 0; i < kTubeRings; ++i) {
        const int32_t next = (i + 1) % kTubeRings;
        const int32_t t = p->tube_t[i], n = p->tube_t[next];
        // When ring i has wrapped and the next one has not, the next is really one run behind.
        // With t = 256 and n = 16128, l becomes -256; without this the band would stretch from the
        // ground to the top.
        const int32_t l = t >= n ? n : n - kFull;
        const int32_t m2 = clamp_full(l);
        const float h = height(p, m2);
        // If the follower has not left the ground, the lower edge is ring i's own outline dropped
        // to height 0. Before the rise this coincides with the ring itself, so the bands have no
        // area.
        const Vec* from = l <= 0 ? s->ring_points[i] : s->ring_points[next];
        for (int32_t k = 0; k < kTubePoints; ++k) s->trail_points[i][k] = {from[k].x, h, from[k].z};
        s->trail_alpha[i] = static_cast<uint8_t>(l < 0x3000 ? a : (kFull - m2) * a / kFull);
    }
}

// Settings that let the ring sprites and the debris share one placement function; counters points
// into the WhirlPart and is only read.
struct SpriteRings {
    const int32_t* counters;
    int32_t rings, sprites;
    int32_t spin;
    float radius_base, radius_grow, radius_var, size_base, size_grow, size_var;
    FxRgba colour;
    bool even_sixteenths;  // sprite angles every 4096, else a tenth of a turn apart
    int64_t g_step;        // of a ring's angle seed
};

// Places the sprites of each ring around the swayed axis. The output arrays are flat, with sprite
// j of ring i at i * sprites + j, and sprites_draw reads them with the same indexing.
void sprite_rings_place(const WhirlPart* p, const SpriteRings& r, Vec* at, float* size, uint8_t* alpha) {
    const int64_t c = int64_t{p->count} * r.spin;
    const int32_t a = alpha_base(p, r.colour);
    for (int32_t i = 0; i < r.rings; ++i) {
        const int32_t t = r.counters[i];
        const int32_t m = clamp_full(t);
        const int64_t g = 21539 + r.g_step * i;
        // The absolute value means the variation only ever widens a ring. It is scaled by m too,
        // so each ring leaves the ground at the base radius.
        const float radius = (fabs_(fx_sin16(g) * r.radius_var) + r.radius_grow) * static_cast<float>(m) / kFullF +
                             r.radius_base;
        const Vec base = swayed(p, m);
        for (int32_t j = 0; j < r.sprites; ++j) {
            const int64_t angle = c + (r.even_sixteenths ? int64_t{4096} * j : int64_t{65536} * j / r.sprites);
            at[i * r.sprites + j] = {base.x + fx_sin16(angle) * radius, base.y + height(p, m),
                                     base.z + fx_cos16(angle) * radius};
            // The caller sets g_step to sprites * 22611, so the seed runs on from one ring to the
            // next and sprites do not repeat their sizes ring by ring.
            size[i * r.sprites + j] =
                (fabs_(fx_sin16(g + int64_t{22611} * j) * r.size_var) + r.size_grow) * static_cast<float>(m) / kFullF +
                r.size_base;
        }
        // Full alpha up to 0x3000, then a fade over the last 4096: at 0x3000 the factor is 4096 /
        // 4096 = 1, so there is no step, and at kFull it is 0.
        alpha[i] = static_cast<uint8_t>(t < 0x3000 ? a : (kFull - m) * a / 4096);
    }
}

// Each fan is a slanted quarter ring, with its inner edge on the ground and its outer edge raised,
// that spins while it closes on the head.
void fans_place(const WhirlPart* p, Scratch* s) {
    const int32_t a = alpha_base(p, p->fan_color);
    for (int32_t i = 0; i < kFans; ++i) {
        const int32_t t = p->fan_t[i];
        const int32_t m = clamp_full(t);
        // The radii follow the remaining progress. With the start values they shrink from 64
        // inside and 83.2 outside down to 0.
        const int32_t h = kFull - m;
        const float r_in = p->fan_radius * static_cast<float>(h) / kFullF;
        const float r_out = (kFanWiden * p->fan_radius + p->fan_radius) * static_cast<float>(h) / kFullF;
        for (int32_t j = 0; j < kFanPoints; ++j) {
            const int64_t angle = int64_t{p->count} * p->fan_spin + 34099 + int64_t{25907} * i + int64_t{2048} * j;
            s->fan_inner[i][j] = {p->head.x + fx_sin16(angle) * r_in, p->head.y, p->head.z + fx_cos16(angle) * r_in};
            s->fan_outer[i][j] = {p->head.x + fx_sin16(angle) * r_out, p->head.y + p->fan_height,
                                  p->head.z + fx_cos16(angle) * r_out};
        }
        // Fades in up to 0x1000 and out from 0x3000. A fan that still waits has m = 0 and so gets
        // zero alpha, which is how fans_draw can manage without a shown() test.
        s->fan_alpha[i] = static_cast<uint8_t>(t > 0x3000 ? h * a / 4096 : (t > 0x1000 ? a : m * a / 4096));
    }
}

// Sparks circle just above the ground and are drawn inward, each with a glow that runs ahead of it
// on the same circle.
void sparks_place(const WhirlPart* p, Scratch* s) {
    const int64_t c = int64_t{p->count} * p->spark_spin;
    const int32_t a = alpha_base(p, p->spark_color);
    for (int32_t i = 0; i < kSparks; ++i) {
        const int32_t t = p->spark_t[i];
        const int32_t m = clamp_full(t);
        // The offset between neighbours grows with i, so the sparks do not form a regular pattern.
        // The cast keeps the low 16 bits, which drops whole turns only.
        const int64_t b = static_cast<uint16_t>(33618 - 23521 * int64_t{i} * (i - 1) / 2);
        // Falls from 65 to 1 with the start values, slowly at first and fastest near the centre.
        const float rho = fx_sin16(kFull - m) * p->spark_radius + p->spark_radius_base;
        s->spark_at[i] = {p->head.x + fx_sin16(c + b) * rho, p->head.y + kSparkLift,
                          p->head.z + fx_cos16(c + b) * rho};
        // 33624 is 17240 plus a quarter turn, so the second sine acts as a cosine: the glow lies
        // on the spark's circle, 17240 ahead of it.
        s->spark_glow_at[i] = {p->head.x + fx_sin16(c + b + 17240) * rho, p->head.y + kSparkLift,
                               p->head.z + fx_sin16(c + b + 33624) * rho};
        s->spark_size[i] = fx_sin16(kFull - m) * p->spark_size_grow + p->spark_size_base;
        // Fades in over the first half of the run and then holds. The glow gets the same value, so
        // the alpha in spark_glow_color is not used for it.
        const uint8_t alpha = static_cast<uint8_t>(t > 0x2000 ? a : m * a / 8192);
        s->spark_colour[i] = {p->spark_color.r, p->spark_color.g, p->spark_color.b, alpha};
        s->spark_glow_colour[i] = {p->spark_glow_color.r, p->spark_glow_color.g, p->spark_glow_color.b, alpha};
    }
}

// Draws each quad of the tube twice with the same corners and colours but different texture
// scrolling, so that two patterns slide over each other.
void tube_draw(const EffectWorkHeader* h, const WhirlPart* p, const Scratch& s) {
    // A texture gone since the start leaves the tube queued without one.
    FxQuadTexColours q;
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(p->tex_tube), blend_of(p));
    const float size_u = p->tube_tex_size[0], size_v = p->tube_tex_size[1];
    const int32_t win_u = p->tube_window[0], win_v = p->tube_window[1];
    const int32_t u1 = fx_trunc(static_cast<float>(p->count) * p->scroll_u1);
    const int32_t v1 = fx_trunc(static_cast<float>(p->count) * p->scroll_v1);
    const int32_t u2 = fx_trunc(static_cast<float>(p->count) * p->scroll_u2);
    const int32_t v2 = fx_trunc(static_cast<float>(p->count) * p->scroll_v2);
    // Changes only the texture coordinates of the shared quad, so colours and transformed corners
    // must be set before it is called.
    auto layer = [&](int32_t u, int32_t v, int32_t bucket) {
        const float us[4] = {static_cast<float>(u), static_cast<float>(u + win_u), static_cast<float>(u + win_u),
                             static_cast<float>(u)};
        const float vs[4] = {static_cast<float>(v), static_cast<float>(v), static_cast<float>(v + win_v),
                             static_cast<float>(v + win_v)};
        // The window is in texels: 16 of 128 covers an eighth of the texture per quad. Sixteen
        // quads cover two whole widths, so the pattern meets itself at the seam.
        for (int n = 0; n < 4; ++n) q.v[n].u = us[n] / size_u, q.v[n].v = vs[n] / size_v;
        fx_host().prim_add(&q, bucket);
    };
    for (int32_t i = 0; i < kTubeRings; ++i) {
        const FxRgba ring = {p->tube_color_ring.r, p->tube_color_ring.g, p->tube_color_ring.b, s.ring_alpha[i]};
        const FxRgba trail = {p->tube_color_trail.r, p->tube_color_trail.g, p->tube_color_trail.b, s.trail_alpha[i]};
        q.v[0].colour = q.v[1].colour = ring;
        q.v[2].colour = q.v[3].colour = trail;
        // Stops one short because each quad also uses point k + 1.
        for (int32_t k = 0; k + 1 < kTubePoints; ++k) {
            const Vec corners[4] = {s.ring_points[i][k], s.ring_points[i][k + 1], s.trail_points[i][k + 1],
                                    s.trail_points[i][k]};
            float depth = 0.0f;
            prim_view_transform(corners, h->view, &q, &depth);
            const int32_t bucket = fx_bucket(depth);
            layer(static_cast<int16_t>(win_u * k + u1), static_cast<int16_t>(win_v * i + v1), bucket);
            layer(static_cast<int16_t>(win_u * k + u2), static_cast<int16_t>(win_v * (i + 1) + v2), bucket);
        }
    }
}

void sprites_draw(const EffectWorkHeader* h, const int32_t* counters, int32_t rings, int32_t sprites, const Vec* at,
                  const float* size, const uint8_t* alpha, uint32_t tex, int32_t blend, FxRgba colour) {
    // A texture gone since the start leaves the sprites queued without one.
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(tex), blend);
    for (int32_t i = 0; i < rings; ++i) {
        // Skips whole rings that wait on the ground or stand exactly at the top.
        if (!shown(counters[i])) continue;
        const FxRgba c = {colour.r, colour.g, colour.b, alpha[i]};
        std::memcpy(&q.colour, &c, sizeof c);
        for (int32_t j = 0; j < sprites; ++j) {
            Vec centre;
            float depth = 0.0f;
            point_view_transform(&at[i * sprites + j], h->view, &centre, &depth);
            // A fixed tilt for each sprite, with a jump after every third one, so that neighbours
            // do not show the same image orientation.
            const int64_t turn = int64_t{18672} * i + int64_t{8352} * j - int64_t{6384} * (j / 3) - 0x2000;
            fx_sprite_corners(&q, centre, size[i * sprites + j], turn);
            fx_host().prim_add(&q, fx_bucket(depth));
        }
    }
}

void fans_draw(const EffectWorkHeader* h, const WhirlPart* p, const Scratch& s) {
    // A texture gone since the start leaves the fans queued without one.
    FxQuadTexColours q;
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(p->tex_fan), kBlendAdd);
    for (int32_t i = 0; i < kFans; ++i) {
        const FxRgba c = {p->fan_color.r, p->fan_color.g, p->fan_color.b, s.fan_alpha[i]};
        for (int32_t k = 0; k + 1 < kFanPoints; ++k) {
            // Spreads the texture once over the eight quads of a fan, from 0 at the first edge to
            // 1 at the last.
            const float ua = static_cast<float>(k) / 8.0f, ub = static_cast<float>(k + 1) / 8.0f;
            const float u[4] = {ua, ub, ub, ua}, v[4] = {0.0f, 0.0f, kFanV, kFanV};
            for (int n = 0; n < 4; ++n) q.v[n].colour = c, q.v[n].u = u[n], q.v[n].v = v[n];
            const Vec corners[4] = {s.fan_inner[i][k], s.fan_inner[i][k + 1], s.fan_outer[i][k + 1],
                                    s.fan_outer[i][k]};
            float depth = 0.0f;
            prim_view_transform(corners, h->view, &q, &depth);
            fx_host().prim_add(&q, fx_bucket(depth));
        }
    }
}

// Advances looping counters. The overshoot is carried over, which preserves their spacing, but
// only one run is subtracted, so rate must stay below kFull.
void wrap_after(int32_t* t, int32_t n, int32_t rate, bool at_full, int32_t* wrapped) {
    for (int32_t i = 0; i < n; ++i) {
        t[i] += rate;
        // With at_full a counter that lands exactly on kFull goes to 0 at once; without it, the
        // counter stays at the top for one tick and wraps on the next.
        if (at_full ? t[i] >= kFull : t[i] > kFull) {
            t[i] -= kFull;
            if (wrapped != nullptr) *wrapped = 1;
        }
    }
}

// Places and draws the whirl from the current counters and advances them afterwards, so the first
// update shows the start values.
void update(EffectWorkHeader* h, WhirlPart* p) {
    // The end points follow attacker and target until the fade begins. From then on they are
    // frozen, and the whirl dies out where it is.
    if (p->phase <= kEffectPhaseFadeMiddle) {
        p->from = h->actor_point;
        p->to = h->target_point0;
    }
    Vec d;
    vec_sub(&p->to, &p->from, &d);
    // Eases the travel at both ends: f is 0 at travel 0, 16384 (halfway) at 0x4000 and 32768
    // (arrived) at 0x8000.
    const float f = static_cast<float>(fx_trunc((1.0f - fx_cos16(p->travel)) * kFullF));
    // The sideways wobble uses twice the angle, so it vanishes at the start, the middle and the
    // end, and the head lands exactly on the target. Height is held at 0.
    p->head = {p->from.x + d.x * f / 32768.0f + fx_sin16(int64_t{2} * p->travel) * p->wobble, 0.0f,
               p->from.z + d.z * f / 32768.0f};
    Scratch s;
    tube_place(p, &s);
    const SpriteRings rings = {p->ring_t, kRings, kRingSprites, p->ring_spin, p->ring_radius_base,
                               p->ring_radius_grow, p->ring_radius_var, p->ring_size_base, p->ring_size_grow,
                               p->ring_size_var, p->ring_color, true, int64_t{16} * 22611};
    const SpriteRings debris = {p->debris_t, kDebris, kDebris, p->debris_spin, p->debris_radius_base,
                                p->debris_radius_grow, p->debris_radius_var, p->debris_size_base,
                                p->debris_size_grow, p->debris_size_var, p->debris_color, false,
                                int64_t{kDebris} * 22611};
    sprite_rings_place(p, rings, &s.sprite_at[0][0], &s.sprite_size[0][0], s.sprite_alpha);
    sprite_rings_place(p, debris, &s.debris_at[0][0], &s.debris_size[0][0], s.debris_alpha);
    fans_place(p, &s);
    sparks_place(p, &s);
    tube_draw(h, p, s);
    sprites_draw(h, p->ring_t, kRings, kRingSprites, &s.sprite_at[0][0], &s.sprite_size[0][0], s.sprite_alpha,
                 p->tex_sprite, blend_of(p), p->ring_color);
    sprites_draw(h, p->debris_t, kDebris, kDebris, &s.debris_at[0][0], &s.debris_size[0][0], s.debris_alpha,
                 p->tex_debris, kBlendAdd, p->debris_color);
    fans_draw(h, p, s);
    // The sparks pass their raw counters along with the finished positions, so spark_t must not be
    // advanced before this call.
    fx_sprite_pairs_draw(h->view, {.positions = s.spark_at, .sizes = s.spark_size, .counters = p->spark_t,
                                   .count = kSparks, .colours = s.spark_colour, .glow_colours = s.spark_glow_colour,
                                   .glow_points = s.spark_glow_at, .glow_factor = 1.5f, .glow_depth_bias = 0.0f,
                                   .turn_step = 20800, .turn_skip = 6384, .turn_every = 3,
                                   .sprite_tex = p->tex_sprite, .glow_tex = p->tex_debris,
                                   .sprite_blend = blend_of(p), .glow_blend = kBlendAdd});
    if (p->launched > 0) {
        p->travel += p->travel_rate;
        // From 0 at 160 per tick this takes 205 ticks. Clamping holds the head on the target, and
        // since the counter reaches the limit again on each later tick, the hit flag keeps being
        // set.
        if (p->travel >= kArrived) {
            p->travel = kArrived;
            h->hit = 1;
        }
    }
    // Tube, ring sprites, debris and sway stay still until the rise begins, while the fans and
    // sparks below already run when the whirl is standing.
    if (p->phase > kStanding) {
        // With a step of 512, the twist takes 128 ticks to build up to its full turn, whereas the
        // sway reaches its full width in 11.
        p->swirl = p->swirl + p->swirl_rate > p->swirl_max ? p->swirl_max : p->swirl + p->swirl_rate;
        p->sway = p->sway + p->sway_rate > kFull ? kFull : p->sway + p->sway_rate;
        // Only the tube passes a wrapped flag, which tube_place needs for its top edge.
        wrap_after(p->tube_t, kTubeRings, p->tube_rate, false, &p->tube_wrapped);
        p->spin = fx_angle(int64_t{p->spin} + p->spin_rate);
        wrap_after(p->ring_t, kRings, p->ring_rate, false, nullptr);
        wrap_after(p->debris_t, kDebris, p->debris_rate, false, nullptr);
    }
    if (p->phase >= kStanding) {
        wrap_after(p->fan_t, kFans, p->fan_rate, true, nullptr);
        wrap_after(p->spark_t, kSparks, p->spark_rate, true, nullptr);
    }
    if (p->phase >= kFading) {
        // From 0x4000 at 512 per tick, the master is 0 after 32 ticks and falls below 0 on the
        // 33rd, which ends the whirl.
        p->master -= p->master_fade;
        if (p->master < 0) {
            p->master = 0;
            p->phase = kEnded;
            // This has to come after the travel step, which has just set the flag again on a whirl
            // that has arrived.
            h->hit = 0;
        }
    }
    ++p->count;
}

}  // namespace

extern const uint32_t b106_work_size = 7752;

void b106_prolog() {}

void b106_epilog() { fx_release_lights(1); }

// A command of 0 or more starts the effect, and a negative one runs a tick. If either set of
// textures cannot be taken, the start reports the effect as finished.
int32_t b106_main(void* work, int32_t command) {
    auto* w = static_cast<Work*>(work);
    EffectWorkHeader* h = &w->header;
    WhirlPart* p = &w->whirl;
    if (command >= 0) {
        fx_frame_start(h);
        fx_frame_bind(kOwnerJoints, 1);
        if (!init(p)) return kFxFinished;
        return fx_textures_take(w->second.textures, kSecondRecordTextures, kSecondTextures) ? kFxGoOn : kFxFinished;
    }
    fx_frame_tick_begin(h);
    const int32_t f = h->frame;
    // Nothing is placed or drawn before frame 20, and the counters stand still until then as well.
    if (f >= kUpdateFrom) {
        update(h, p);
        // Launch, rise and fade are set after the update, so they take effect on the next tick. At
        // one frame per tick, the launch at 35 brings the whirl to the target around frame 240,
        // well before the fade at 300.
        if (f >= kLaunchFrom && p->launched <= 0) p->launched = 1;
        if (f >= kRiseFrom && p->phase <= kStanding) p->phase = kRising;
        // The upper limit keeps a whirl that is already fading or has ended from being put back
        // into the fade.
        if (f >= kFadeFrom && p->phase >= kRising && p->phase <= kEffectPhaseFadeMiddle) p->phase = kFading;
    }
    // Tested after the update, so the tick that uses up the master fade is also the one that
    // reports the end.
    if (p->phase == kEnded) h->end_state = kEffectEndStateEnded;
    static constexpr FxEnding kEnding = {.cap = 400, .rule = FxCap::above, .hit_answer = kFxHit};
    return fx_frame_tick_end(h, kEnding);
}
