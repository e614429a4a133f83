// b009: the picture bends around the attacker in a swirling lens, the screen
// ripples in orange, lens rings spring from the attacker and sparks burst
// from the target. Everything but the sparks samples a copy of the screen.
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_quads.h"

namespace {

// Full scale for the levels and lives below. It is also a quarter of the 65536-unit turn, so the
// sine of a life eases from 0 to 1 as the life runs from 0 to full.
constexpr int32_t kFull = 0x4000;
constexpr float kFullF = 16384.0f;
constexpr int32_t kSparks = 128;
constexpr int32_t kSwirlRings = 16;
// 32 steps of 0x800 make a whole turn, and the extra point repeats the first to close the circle.
constexpr int32_t kSwirlPoints = 33;
// One more than the swirl rings: entry 0 belongs to the centre and entry m + 1 to the outer edge
// of ring m.
constexpr int32_t kAlphaEdges = 17;
constexpr int32_t kLensRings = 8;
constexpr int32_t kRingPoints = 25;
constexpr int32_t kWaveRows = 33;
constexpr int32_t kBlendAlpha = 0;
constexpr int32_t kBlendAdd = 1;
constexpr int32_t kFarBucket = -1;
constexpr SBL_LightPointDesc kLight = {0.99f, 3.5f, 2};

// The part's own stages. After them it uses the shared fade and ended phases, which share the same
// phase field and compare as later.
enum SwirlPhase : int32_t { kGathering = 0, kRingsSpring = 1, kSparksBurst = 2, kRingsStop = 3 };

// State that lasts between ticks. Levels run from 0 to kFull; a ring or spark life of zero or less
// means that it is still waiting for its turn.
struct LensSwirlPart {
    uint32_t tex[5];
    Vec target_anchor;
    int32_t count;
    int32_t phase;
    Vec actor_anchor;
    int32_t swirl_level, swirl_level_step;
    float swirl_pos_x[kSwirlRings][kSwirlPoints], swirl_pos_y[kSwirlRings][kSwirlPoints];
    float swirl_uv_x[kSwirlRings][kSwirlPoints], swirl_uv_y[kSwirlRings][kSwirlPoints];
    int32_t twist_speed;
    float swirl_radius, swirl_uv_radius, swirl_growth_gain;
    int32_t swirl_grow, swirl_grow_step;
    uint8_t swirl_rgb[3];
    uint8_t swirl_alpha;
    uint8_t swirl_alpha_table[kAlphaEdges];
    Mtx ring_mtx[kLensRings];
    Vec ring_pos[kLensRings];
    Vec ring_inner[kRingPoints], ring_outer[kRingPoints];
    int32_t ring_life[kLensRings];
    int32_t ring_step;
    uint8_t ring_colours[6];  // inner and outer channel by channel
    uint8_t ring_alpha_in, ring_alpha_out;
    int32_t wave_speed_b, wave_speed_a;
    int32_t wave_level, wave_level_step;
    FxRgba wave_rgba;
    Vec spark_origin[kSparks];
    int32_t spark_life[kSparks];
    int32_t spark_step, spark_step_growth;
    float spark_spread, spark_size_min, spark_size, spark_size_wobble;
    uint8_t spark_rgb[3];
    uint8_t spark_alpha;
    int32_t light_slot, light_flags;
    Vec light_pos;
};
// Keeps the header and the part together within the work size declared for this effect.
static_assert(kEffectWorkHeaderBytes + sizeof(LensSwirlPart) <= 12920);

struct Work {
    EffectWorkHeader header;
    LensSwirlPart part;
};

// Values derived afresh on each tick and kept on the stack: the build functions fill them, the
// draw functions read them, and nothing here survives the tick.
struct Scratch {
    Vec spark_at[kSparks];
    float spark_size[kSparks];
    uint8_t spark_alpha[kSparks];
    uint8_t ring_alpha[kLensRings][2];
    Vec wave_base[3][kWaveRows], wave_moved[3][kWaveRows];
    uint8_t wave_alpha;
};

// Stops exactly at kFull, which the equality test in all_at_full relies on.
int32_t raised(int32_t v, int32_t step) { return v + step > kFull ? kFull : v + step; }
int32_t lowered(int32_t v, int32_t step) { return v - step < 0 ? 0 : v - step; }

// Returns the result of taking the textures, and zero makes the start give up. The rest of the
// state is filled in either way.
int part_init(LensSwirlPart* p) {
    const int32_t textures[5] = {46, 42, 1, 18, 45};
    const int all = fx_textures_take(p->tex, textures, 5);
    p->count = 0, p->phase = kGathering;
    p->swirl_level = 0, p->swirl_level_step = 1024;
    p->twist_speed = 512;
    p->swirl_radius = 40.0f, p->swirl_uv_radius = 35.0f, p->swirl_growth_gain = 2.0f;
    p->swirl_grow = 0, p->swirl_grow_step = 512;
    p->swirl_rgb[0] = 255, p->swirl_rgb[1] = 96, p->swirl_rgb[2] = 16;
    p->swirl_alpha = 96;
    for (int32_t i = 0; i < kRingPoints; ++i) {
        // The 25th point lands on 65536, the same angle as the first, which closes the band. At i
        // = 6 the angle is 16384, so the inner point is (128, 0, 0) and the outer one (160, 0, 0).
        const int64_t t = int64_t{65536} * i / 24;
        p->ring_inner[i] = {128.0f * fx_sin16(t), 0.0f, 128.0f * fx_cos16(t)};
        p->ring_outer[i] = {160.0f * fx_sin16(t), 0.0f, 160.0f * fx_cos16(t)};
    }
    // Staggers the rings: ring 0 becomes visible after one step of 768, ring 1 after three (-2048
    // + 2304 = 256) and ring 7 after nineteen.
    for (int32_t k = 0; k < kLensRings; ++k) p->ring_life[k] = -2048 * k;
    p->ring_step = 768;
    // Inner and outer values alternate, so the inner edge is (255, 128, 8) and the outer edge
    // (255, 144, 6).
    const uint8_t colours[6] = {255, 255, 128, 144, 8, 6};
    std::memcpy(p->ring_colours, colours, sizeof colours);
    p->ring_alpha_in = 48, p->ring_alpha_out = 128;
    p->wave_speed_b = 3416, p->wave_speed_a = 2661;
    p->wave_level = 0, p->wave_level_step = 1024;
    p->wave_rgba = {176, 80, 0, 80};
    // Spreads the launches in the same way: spark 127 starts at -16256 and needs 19 steps of 903
    // to rise above zero.
    for (int32_t i = 0; i < kSparks; ++i) p->spark_life[i] = -128 * i;
    p->spark_step = 903, p->spark_step_growth = 0;
    p->spark_spread = 32.0f, p->spark_size_min = 4.0f, p->spark_size = 12.0f, p->spark_size_wobble = 2.0f;
    p->spark_rgb[0] = 255, p->spark_rgb[1] = 128, p->spark_rgb[2] = 32;
    p->spark_alpha = 255;
    p->light_slot = kFxLightSlot, p->light_flags = 4;
    return all;
}

// Each spark's direction comes from its index alone, through the angles b and c, so it flies the
// same way on each launch and no random state is kept.
void sparks_build(LensSwirlPart* p, Scratch* s) {
    for (int32_t i = 0; i < kSparks; ++i) {
        int32_t t = p->spark_life[i];
        if (t > kFull) t = kFull;
        // A waiting spark keeps following the target. Once its life is above zero the origin is
        // left alone, so a moving target does not drag sparks already in flight.
        if (t <= 0) p->spark_origin[i] = p->target_anchor, t = 0;
        const int64_t a = 21539 + int64_t{22611} * i, b = 9046 + int64_t{21336} * i, c = 39011 + int64_t{9048} * i;
        // The sine makes a spark leave fast and slow down as it nears the full spread of 32.
        const float r = p->spark_spread * fx_sin16(t);
        const Vec& o = p->spark_origin[i];
        s->spark_at[i] = {o.x + -fx_cos16(c) * fx_sin16(b) * r, o.y + fx_sin16(c) * r, o.z + -fx_cos16(c) * fx_cos16(b) * r};
        s->spark_size[i] = p->spark_size_min + fx_sin16(t) * (p->spark_size + p->spark_size_wobble * fx_sin16(a));
        // Full alpha for the first half of the life, then a straight fall to zero. At 0x2000 the
        // formula still gives 255, so there is no jump, and at 0x3000 it gives 127.
        s->spark_alpha[i] = t < 0x2000 ? p->spark_alpha : static_cast<uint8_t>(((kFull - t) * p->spark_alpha) >> 13);
    }
}

void swirl_build(LensSwirlPart* p) {
    // Runs from 1 to 3 as swirl_grow fills, so the outer radius goes from 40 to 120 and the
    // sampled radius from 35 to 105.
    const float h = static_cast<float>(p->swirl_grow) * p->swirl_growth_gain * (1.0f / kFullF) + 1.0f;
    for (int32_t k = 0; k < kAlphaEdges; ++k) {
        // The inner half keeps the full alpha of 96; beyond entry 8 it falls in a line to 0 at
        // entry 16, so the rim has no hard edge. Entry 12 gives 48.
        const int32_t v = k <= 8 ? p->swirl_alpha : p->swirl_alpha - (k - 8) * p->swirl_alpha / 8;
        p->swirl_alpha_table[k] = static_cast<uint8_t>(int64_t{v} * p->swirl_level / kFull);
    }
    for (int32_t m = 0; m < kSwirlRings; ++m) {
        const float step = static_cast<float>(m + 1) * 0.0625f;
        // The sampled circle is smaller than the drawn one, 35 against 40, so the picture appears
        // enlarged inside the swirl.
        const float r1 = p->swirl_radius * h * step, r2 = p->swirl_uv_radius * h * step;
        // Each ring is offset from its neighbour by about 51 degrees, so the twist runs through
        // the rings as a wave. The product is taken in 64 bits so that a long run cannot overflow
        // it.
        const int64_t phi = int64_t{p->count} * p->twist_speed + int64_t{9299} * m;
        for (int32_t j = 0; j < kSwirlPoints; ++j) {
            const int32_t theta = 0x800 * j;
            // The sampling angle swings up to a quarter turn either way around the drawn angle.
            const int32_t tau = fx_trunc(fx_sin16(phi) * kFullF + static_cast<float>(theta));
            p->swirl_pos_x[m][j] = fx_cos16(theta) * r1, p->swirl_pos_y[m][j] = fx_sin16(theta) * r1;
            p->swirl_uv_x[m][j] = fx_cos16(tau) * r2, p->swirl_uv_y[m][j] = fx_sin16(tau) * r2;
        }
    }
}

// Borrows the root transform in the header to work out one matrix per ring and copies each result
// into the part. After the loop the header's root fields hold the values of the last ring.
void rings_build(EffectWorkHeader* h, LensSwirlPart* p, Scratch* s) {
    for (int32_t k = 0; k < kLensRings; ++k) {
        int32_t c = p->ring_life[k];
        // A waiting ring stays on the attacker at scale zero; once started it keeps the place
        // where it sprang.
        if (c <= 0) p->ring_pos[k] = h->actor_point, c = 0;
        if (c > kFull) c = kFull;
        const float scale = static_cast<float>(c) / kFullF;
        h->root_position = p->ring_pos[k];
        h->root_rotation[0] = fx_angle(22627 + int64_t{9048} * k);
        h->root_rotation[1] = fx_angle(9046 + int64_t{21336} * k);
        h->root_rotation[2] = 0;
        h->root_scale = {scale, scale, scale};
        h->root_flags = 0;
        fx_transform(h);
        MtxCopy34(h->root_modelview, p->ring_mtx[k]);
        // The fade takes the last quarter of the life. At 0x3000 the alpha is still whole, and at
        // 0x3800 the outer 128 has dropped to 64.
        const bool fading = c > 0x2FFF;
        s->ring_alpha[k][0] = fading ? static_cast<uint8_t>((p->ring_alpha_in * (kFull - c)) >> 12) : p->ring_alpha_in;
        s->ring_alpha[k][1] = fading ? static_cast<uint8_t>((p->ring_alpha_out * (kFull - c)) >> 12) : p->ring_alpha_out;
    }
}

// Builds two grids in camera space: wave_base is where the picture is drawn and wave_moved is
// where it is sampled, so their difference is the ripple.
void wave_build(const LensSwirlPart* p, Scratch* s) {
    int64_t a = int64_t{p->count} * p->wave_speed_a + 30854, b = int64_t{p->count} * p->wave_speed_b + 30083;
    for (int32_t i = 0; i < kWaveRows; ++i) {
        // Goes down from 240 to -240 in 32 steps of 15.
        const float y = static_cast<float>(i) * -480.0f * 0.03125f + 240.0f;
        const float lift = 10.0f * fx_sin16(a);
        const float sway = -10.0f * fx_cos16(b);
        // In the middle column the top and bottom rows keep their height and only sway sideways.
        const bool edge = i == 0 || i == kWaveRows - 1;
        s->wave_base[0][i] = {-320.0f, y, -633.0f};
        s->wave_base[1][i] = {0.0f, y, -633.0f};
        s->wave_base[2][i] = {320.0f, y, -633.0f};
        s->wave_moved[0][i] = {-320.0f, y + lift, -633.0f};
        s->wave_moved[1][i] = {sway, edge ? y : y + lift, -633.0f};
        s->wave_moved[2][i] = {320.0f, y + lift, -633.0f};
        a = fx_angle(a + 4947), b = fx_angle(b + 9043);
    }
    s->wave_alpha = static_cast<uint8_t>(int64_t{p->wave_rgba.a} * p->wave_level / kFull);
}

void sparks_draw(const EffectWorkHeader* h, const LensSwirlPart* p, const Scratch& s) {
    // A texture gone since the start leaves the sparks queued without one.
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(p->tex[3]), kBlendAdd);
    for (int32_t i = 0; i < kSparks; ++i) {
        // Skips sparks that are waiting or finished, which would otherwise be drawn at their
        // smallest size or with no alpha.
        if (p->spark_life[i] < 1 || p->spark_life[i] > kFull - 1) continue;
        const FxRgba colour = {p->spark_rgb[0], p->spark_rgb[1], p->spark_rgb[2], s.spark_alpha[i]};
        std::memcpy(&q.colour, &colour, sizeof colour);
        Vec c;
        float d = 0.0f;
        point_view_transform(&s.spark_at[i], h->view, &c, &d);
        const int64_t turn = -0x2000 + int64_t{8352} * i - int64_t{6384} * (i / 3);
        fx_sprite_corners(&q, c, s.spark_size[i], turn);
        fx_host().prim_add(&q, fx_bucket(d, s.spark_size[i]));
    }
}

// A quad that shows the screen copy; depth compare always.
void copy_quad(FxQuadTexColours* q, int32_t blend) {
    // No texture is passed because the quad shows the screen copy, which the preset sets up after
    // this.
    fx_quad_tex_colours_prepare(q, kFxCameraSpace, nullptr, blend);
    fx_copy_quad_preset(q, blend);
}

// Corners 0 and 1 take the first colour and 2 and 3 the second, so callers that shade from the
// inside out must list the inner edge first.
void set_colours(FxQuadTexColours* q, FxRgba a, FxRgba b) {
    q->v[0].colour = q->v[1].colour = a;
    q->v[2].colour = q->v[3].colour = b;
}

void swirl_draw(const EffectWorkHeader* h, const LensSwirlPart* p) {
    FxQuadTexColours q;
    copy_quad(&q, kBlendAdd);
    Vec c;
    float d = 0.0f;
    // The offsets are added after the move to camera space, so the swirl faces the viewer from
    // whatever side it is seen.
    point_view_transform(&p->actor_anchor, h->view, &c, &d);
    auto pos = [&](int32_t m, int32_t j) { return Vec{c.x + p->swirl_pos_x[m][j], c.y + p->swirl_pos_y[m][j], c.z}; };
    auto uv = [&](int32_t m, int32_t j) { return Vec{c.x + p->swirl_uv_x[m][j], c.y + p->swirl_uv_y[m][j], c.z}; };
    auto colour = [&](int32_t k) { return FxRgba{p->swirl_rgb[0], p->swirl_rgb[1], p->swirl_rgb[2], p->swirl_alpha_table[k]}; };
    auto emit = [&](const Vec sample[4], const Vec at[4]) {
        // Texture coordinates come from the sample corners, and the positions are then replaced by
        // the drawn ones. The order matters, since the call also places the quad, as rings_draw
        // relies on.
        fx_quad_screen_uv_scaled(&q, sample, 1.0f);
        for (int n = 0; n < 4; ++n) q.v[n].x = at[n].x, q.v[n].y = at[n].y, q.v[n].z = at[n].z;
        fx_host().prim_add(&q, 0);
    };
    set_colours(&q, colour(0), colour(1));
    // Fills the centre with 16 quads, each taking two steps of the innermost circle. Two of their
    // corners use colour 0 and two use colour 1; these entries are equal, so no seam shows.
    for (int32_t j = 0; j + 2 < kSwirlPoints; j += 2) {
        const Vec sample[4] = {c, uv(0, j), uv(0, j + 1), uv(0, j + 2)};
        const Vec at[4] = {c, pos(0, j), pos(0, j + 1), pos(0, j + 2)};
        emit(sample, at);
    }
    // Ring m spans circles m - 1 and m, whose alphas are table entries m and m + 1, so
    // neighbouring rings meet with the same alpha.
    for (int32_t m = 1; m < kSwirlRings; ++m) {
        set_colours(&q, colour(m), colour(m + 1));
        for (int32_t j = 0; j + 1 < kSwirlPoints; ++j) {
            const Vec sample[4] = {uv(m - 1, j), uv(m - 1, j + 1), uv(m, j + 1), uv(m, j)};
            const Vec at[4] = {pos(m - 1, j), pos(m - 1, j + 1), pos(m, j + 1), pos(m, j)};
            emit(sample, at);
        }
    }
}

void rings_draw(const LensSwirlPart* p, const Scratch& s) {
    constexpr float kLens = 0.6f;
    FxQuadTexColours q;
    copy_quad(&q, kBlendAlpha);
    for (int32_t k = 0; k < kLensRings; ++k) {
        if (p->ring_life[k] < 1 || p->ring_life[k] > kFull - 1) continue;
        set_colours(&q, {p->ring_colours[0], p->ring_colours[2], p->ring_colours[4], s.ring_alpha[k][0]},
                    {p->ring_colours[1], p->ring_colours[3], p->ring_colours[5], s.ring_alpha[k][1]});
        for (int32_t j = 0; j + 1 < kRingPoints; ++j) {
            const Vec local[4] = {p->ring_inner[j], p->ring_inner[j + 1], p->ring_outer[j + 1], p->ring_outer[j]};
            Vec corners[4];
            for (int n = 0; n < 4; ++n) {
                float depth = 0.0f;
                point_view_transform(&local[n], p->ring_mtx[k], &corners[n], &depth);
            }
            // These quads are sampled and drawn from the same corners, so the bend comes from the
            // 0.6 scale alone; the swirl and the wave pass 1 and shift the sample corners instead.
            fx_quad_screen_uv_scaled(&q, corners, kLens);
            fx_host().prim_add(&q, 0);
        }
    }
}

void wave_draw(const LensSwirlPart* p, const Scratch& s) {
    FxQuadTexColours q;
    copy_quad(&q, kBlendAlpha);
    const FxRgba colour = {p->wave_rgba.r, p->wave_rgba.g, p->wave_rgba.b, s.wave_alpha};
    set_colours(&q, colour, colour);
    // Two strips of 32 quads cover the grid.
    for (int strip = 0; strip < 2; ++strip) {
        for (int32_t j = 0; j + 1 < kWaveRows; ++j) {
            const Vec sample[4] = {s.wave_moved[strip][j], s.wave_moved[strip + 1][j], s.wave_moved[strip + 1][j + 1],
                                   s.wave_moved[strip][j + 1]};
            const Vec at[4] = {s.wave_base[strip][j], s.wave_base[strip + 1][j], s.wave_base[strip + 1][j + 1],
                               s.wave_base[strip][j + 1]};
            fx_quad_screen_uv_scaled(&q, sample, 1.0f);
            for (int n = 0; n < 4; ++n) q.v[n].x = at[n].x, q.v[n].y = at[n].y, q.v[n].z = at[n].z;
            fx_host().prim_add(&q, 0);
        }
    }
    fx_host().efb_copy(kFxScreenCopyTarget, 0);
}

bool all_at_full(const int32_t* lives, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        if (lives[i] != kFull) return false;
    }
    return true;
}

// With wrap set, a ring that reaches full starts again from the attacker's present place and keeps
// the remainder, 16128 + 768 becoming 512, so the spacing between rings holds. Without it each
// ring runs out once and stays at full.
void rings_step(LensSwirlPart* p, const EffectWorkHeader* h, bool wrap) {
    for (int32_t k = 0; k < kLensRings; ++k) {
        int32_t& life = p->ring_life[k];
        if (!wrap) {
            life = raised(life, p->ring_step);
        } else if ((life += p->ring_step) >= kFull) {
            life -= kFull;
            p->ring_pos[k] = h->actor_point;
        }
    }
}

// One step serves the whole set, so the stagger between sparks is kept while they repeat. With the
// growth at 0 the step stays at 903.
void sparks_step(LensSwirlPart* p, bool again) {
    const int32_t step = fx_angle(int64_t{p->count} * p->spark_step_growth + p->spark_step);
    for (int32_t i = 0; i < kSparks; ++i) {
        int32_t& life = p->spark_life[i];
        if (!again && life < 0) {
            life = kFull;  // never started
            continue;
        }
        life = fx_angle(int64_t{life} + step);
        if (life < kFull) continue;
        if (again) {
            life -= kFull;
            p->spark_origin[i] = p->target_anchor;
        } else {
            life = kFull;
        }
    }
}

// Builds and draws from the present state first and steps it afterwards, so a change of level or
// life shows on the next tick. The build functions must run before the draws, which read what they
// leave.
void part_update(EffectWorkHeader* h, LensSwirlPart* p) {
    p->actor_anchor = h->actor_point;
    p->target_anchor = h->target_point0;
    fx_host().efb_copy(kFxScreenCopyTarget, kFarBucket);
    Scratch s;
    sparks_build(p, &s);
    swirl_build(p);
    rings_build(h, p, &s);
    wave_build(p, &s);
    sparks_draw(h, p, s);
    swirl_draw(h, p);
    rings_draw(p, s);
    wave_draw(p, s);
    fx_host().efb_copy(kFxScreenCopyTarget, 0);
    const int32_t phase = p->phase;
    if (phase <= kEffectPhaseFadeLast) {
        p->light_pos = p->target_anchor;
        const uint8_t black[3] = {0, 0, 0};
        fx_light_point(p->light_slot, static_cast<uint16_t>(p->light_flags), black, kFull, p->light_pos, kLight);
    }
    // While gathering only the swirl fades in, full after 16 ticks; rings, growth and wave wait
    // for the next phase.
    if (phase == kGathering) {
        p->swirl_level = raised(p->swirl_level, p->swirl_level_step);
    } else if (phase == kRingsSpring || phase == kSparksBurst) {
        p->swirl_grow = raised(p->swirl_grow, p->swirl_grow_step);
        rings_step(p, h, true);
        p->wave_level = raised(p->wave_level, p->wave_level_step);
        if (phase == kSparksBurst) {
            h->hit = 1;
            sparks_step(p, true);
        }
    } else if (phase >= kRingsStop && phase <= kEffectPhaseFadeMiddle) {
        p->swirl_grow = raised(p->swirl_grow, p->swirl_grow_step);
        rings_step(p, h, false);
        p->wave_level = raised(p->wave_level, p->wave_level_step);
        // The hit is raised while at least one ring is still running; sparks alone do not raise
        // it.
        if (!all_at_full(p->ring_life, kLensRings)) h->hit = 1;
        sparks_step(p, true);
    } else if (phase == kEffectPhaseFadeLast) {
        // The swirl's alpha is gone after 16 ticks but its size takes 32 to shrink, so it vanishes
        // while still wider than at the start.
        p->swirl_level = lowered(p->swirl_level, p->swirl_level_step);
        p->swirl_grow = lowered(p->swirl_grow, p->swirl_grow_step);
        rings_step(p, h, false);
        p->wave_level = lowered(p->wave_level, p->wave_level_step);
        if (!all_at_full(p->ring_life, kLensRings)) h->hit = 1;
        sparks_step(p, false);
        // The end waits for the slowest ring and spark, not for a fixed frame.
        if (all_at_full(p->ring_life, kLensRings) && all_at_full(p->spark_life, kSparks)) {
            p->phase = kEffectPhaseEnded;
            h->hit = 0;
        }
    }
    ++p->count;
}

constexpr int32_t kOwnerJoints[] = {1, 1};
constexpr int32_t kUpdateFrom = 10;
constexpr int32_t kCascadeFrom = 75;
constexpr int32_t kSparksFrom = 92;
constexpr int32_t kRingsStopFrom = 135;
constexpr int32_t kFadeFrom = 150;
constexpr FxEnding kEnding = {.cap = 300, .rule = FxCap::at_least, .hit_answer = kFxHit};

}  // namespace

extern const uint32_t b009_work_size = 12920;

void b009_prolog() {}

void b009_epilog() { fx_release_lights(1); }

// A start clears and fills the part, then sets up the frame; a tick updates the part first and
// moves its phase afterwards.
int32_t b009_main(void* work, int32_t command) {
    auto* w = static_cast<Work*>(work);
    EffectWorkHeader* h = &w->header;
    LensSwirlPart& p = w->part;
    if (command >= 0) {
        std::memset(&p, 0, sizeof p);
        if (!part_init(&p)) return kFxFinished;
        fx_frame_start(h);
        fx_frame_bind(kOwnerJoints, 2);
        return kFxGoOn;
    }
    // Read before fx_frame_tick_begin, so the thresholds below use the count as it stood before
    // that call.
    const int32_t f = h->frame;
    fx_frame_tick_begin(h);
    if (f >= kUpdateFrom && p.phase <= kEffectPhaseFadeLast) part_update(h, &p);
    bool cascaded = false;
    if (f >= kCascadeFrom) {
        const int32_t before = p.phase;
        // These tests follow one another, so a late part can pass through several phases in one
        // tick. From frame 92 a part still gathering goes to kRingsSpring and then straight to
        // kSparksBurst.
        if (p.phase == kGathering) p.phase = kRingsSpring;
        if (p.phase == kRingsSpring && f >= kSparksFrom) p.phase = kSparksBurst;
        if (f >= kRingsStopFrom) fx_phase_floor(&p.phase, kRingsStop);
        if (f >= kFadeFrom) fx_phase_floor(&p.phase, kEffectPhaseFadeLast);
        cascaded = p.phase != before;
    }
    // Holds back the end on a tick in which the schedule moved the phase. An end reached inside
    // part_update came before that comparison, so it is acted on at once.
    if (!cascaded && p.phase == kEffectPhaseEnded) {
        h->end_state = kEffectEndStateEnded;
        h->hit = 0;
    }
    return fx_frame_tick_end(h, kEnding);
}
