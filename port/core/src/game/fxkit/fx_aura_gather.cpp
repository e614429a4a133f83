/*
 * Draws an aura around one centre from four parts: wobbling streaks that run inwards, a textured
 * sphere in two layers, strands that shoot outwards and a flickering disc in the middle.
 * fx_aura_update builds one tick's points and alphas into a Mesh on the stack, draws from it and
 * lets advance() move the counters for the next tick. fx_aura_schedule raises the phase by frame
 * number, and advance() reads from the phase which parts run, renew themselves or fade.
 * fx_aura_init must come first, since sizes, speeds and textures are read from the part.
 */
#include "port/core/src/game/fxkit/fx_aura_gather.h"

#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_sprite_sets.h"
#include "port/core/src/game/fxkit/fx_glow_disc.h"
#include "port/core/src/game/fxkit/fx_seeded_strands.h"

namespace {

constexpr int32_t kDiscSegments = 12;
constexpr int32_t kTextures[5] = {45, 58, 1, 45, 36};
constexpr int32_t kSphereTex = 1, kStrandTex = 4;
constexpr int32_t kStreakPoints = 11, kStrandPoints = 11;
// 13 rows and columns of corners bound 12 by 12 quads. The last column repeats the first
// longitude, which closes the sphere.
constexpr int32_t kSphereRings = 13, kSphereBands = 12;
constexpr int32_t kFadeFrom = 0x3000;
constexpr uint8_t kStreakRimGrey = 0x80;
constexpr float kOddStrandWidth = 0.3f;
constexpr float kDiscDepthReach = 8.0f;
constexpr int16_t kSecondLayerShift = 4;

struct Mesh {
    Vec streak_points[kFxAuraStreaks][kStreakPoints];
    float streak_width[kFxAuraStreaks][kStreakPoints];
    uint8_t streak_alpha[kFxAuraStreaks][kStreakPoints];
    Vec sphere[kSphereRings][kSphereRings];
    uint8_t layer_alpha[2];
    Vec strand_points[kFxAuraStrands][kStrandPoints];
    uint8_t strand_alpha[kFxAuraStrands];
    DiscShape rings;
    float disc_outer_base;
};

int32_t clamp_life(int32_t t) { return t < 0 ? 0 : (t > kFxLifeFull ? kFxLifeFull : t); }
int32_t min_of(int32_t a, int32_t b) { return a < b ? a : b; }
int32_t max_of(int32_t a, int32_t b) { return a > b ? a : b; }
Vec plus(const Vec& a, const Vec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
// The progress at which the last point has reached the centre too: 2048 * 10 + 0x4000 = 36864, or
// 48 ticks at 768.
int32_t streak_lap(const FxAuraPart& a) { return a.streak_spacing * (kStreakPoints - 1) + kFxLifeFull; }

// Point 0 leads. u is the way a point still has to go: at progress 0 the head is at the full
// radius of 50, at 0x4000 it is in the centre, and point i lags by i * streak_spacing. The width
// shrinks with the distance, down to nothing at the centre.
void build_streaks(const FxAuraPart& a, Mesh* m) {
    const uint8_t full = a.streak_colour.a;
    for (int32_t c = 0; c < kFxAuraStreaks; ++c) {
        // The number of laps goes into the seed, so a streak can come in from another direction
        // each time round.
        const FxSeed seed = fx_seed(a.streak_wraps[c], c);
        const int64_t sign = (c & 1) ? -1 : 1;
        for (int32_t i = 0; i < kStreakPoints; ++i) {
            const int32_t u = kFxLifeFull - a.streak_progress[c] + i * a.streak_spacing;
            const int64_t t = clamp_life(u);
            const int64_t v = int64_t{a.count} * 512 + 21539 + int64_t{54384} * c + int64_t{4944} * i;
            // Two wobbles bend the direction. The one of 1280, about 7 degrees, depends on the
            // distance alone and gives a lap a fixed curve; the one of 512 also moves with count
            // and ripples along the streak. sign mirrors both on odd streaks.
            const int64_t p1 = fx_trunc(1280.0f * fx_sin16(seed.wobble + 5 * t)), p2 = fx_trunc(512.0f * fx_sin16(v));
            const int64_t q1 = fx_trunc(1280.0f * fx_cos16(seed.wobble + 5 * t)), q2 = fx_trunc(512.0f * fx_cos16(v));
            const int64_t theta = seed.polar + sign * (p1 + p2), phi = seed.azimuth + sign * (q1 + q2);
            const float r = static_cast<float>(t) * a.streak_radius / 16384.0f;
            const Vec o = {fx_sin16(phi) * fx_sin16(theta) * r, fx_cos16(theta) * r, fx_cos16(phi) * fx_sin16(theta) * r};
            m->streak_points[c][i] = plus(a.aura_centre, o);
            m->streak_width[c][i] = static_cast<float>(t) * a.streak_width / 16384.0f;
            uint8_t alpha = 0;
            // Both ends are clear, so the strip has no hard edge there. Between them a point fades
            // in over the outer quarter of the way: at u = 0x3800 a full alpha of 0x80 gives 64.
            // Past the full radius t is clamped and the alpha is 0.
            if (i != 0 && i != kStreakPoints - 1) {
                alpha = u < kFadeFrom ? full : static_cast<uint8_t>(((kFxLifeFull - t) * full) >> 12);
            }
            m->streak_alpha[c][i] = alpha;
        }
    }
}

// The sine of grow eases the growth out: at half of grow the radius is already 0.71 of the full
// one, about 17 of 24. On odd ticks the sphere swells by sphere_flicker.
void build_sphere(const FxAuraPart& a, Mesh* m) {
    const float s = fx_sin16(clamp_life(a.grow));
    const float flicker = (a.count & 1) ? a.sphere_flicker : 1.0f;
    const float rh = s * a.sphere_radius_h * flicker, rv = s * a.sphere_radius_v * flicker;
    for (int32_t i = 0; i < kSphereRings; ++i) {
        const int64_t pol = int64_t{i} * 0x8000 / kSphereBands;
        for (int32_t n = 0; n < kSphereRings; ++n) {
            const int64_t lon = int64_t{n} * 0x10000 / kSphereBands;
            const Vec o = {fx_sin16(lon) * fx_sin16(pol) * rh, fx_cos16(pol) * rv, fx_cos16(lon) * fx_sin16(pol) * rh};
            m->sphere[i][n] = plus(a.aura_centre, o);
        }
    }
    // Valid for updates before the ended phase, because the last fade step can take fade below
    // zero, to -512 with the default step of 768.
    for (int j = 0; j < 2; ++j) m->layer_alpha[j] = static_cast<uint8_t>(a.sphere_alpha[j] * a.fade / 16384);
}

// These run outwards, unlike the streaks: point 0 is the farthest and the others follow 768 apart,
// held at the centre by the clamp until their turn.
void build_strands(const FxAuraPart& a, Mesh* m) {
    for (int32_t k = 0; k < kFxAuraStrands; ++k) {
        const FxSeed seed = fx_seed(a.strand_wraps[k], k);
        for (int32_t i = 0; i < kStrandPoints; ++i) {
            const int32_t t = clamp_life(a.strand_progress[k] - i * a.strand_spacing);
            const float r = static_cast<float>(t) * a.strand_radius / 16384.0f;
            m->strand_points[k][i] = plus(a.aura_centre, fx_strand_offset(seed, (k & 1) != 0, t, r));
        }
        m->strand_alpha[k] = fx_strand_alpha(a.strand_progress[k], a.strand_colour.a);
    }
}

void draw_streaks(const EffectWorkHeader& h, const FxAuraPart& a, const Mesh& m) {
    FxQuadTexColours q;
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, nullptr, a.streak_blend);
    fx_copy_quad_preset(&q, a.streak_blend);
    const FxRgba spine = a.streak_colour;
    for (int32_t c = 0; c < kFxAuraStreaks; ++c) {
        if (a.streak_progress[c] <= 0) continue;
        Vec prev_plus{}, prev_minus{};
        for (int32_t i = 0; i + 1 < kStreakPoints; ++i) {
            float depths[2] = {0.0f, 0.0f};
            Vec pa, pb;
            point_view_transform(&m.streak_points[c][i], h.view, &pa, &depths[0]);
            point_view_transform(&m.streak_points[c][i + 1], h.view, &pb, &depths[1]);
            // A segment has its inner point's width at both ends. The taper comes from the start
            // corners, which are taken over from the segment before.
            const float w = m.streak_width[c][i];
            Vec uv_quad[4], pos[4];
            // The quad behind the texture coordinates is 0.8 times as wide as the one drawn, and
            // both halves of a segment share it.
            fx_beam_quad(uv_quad, pa, pb, depths, w * a.streak_uv_scale, w * a.streak_uv_scale);
            fx_beam_quad(pos, pa, pb, depths, w, w);
            // Each segment starts where the last one ended, so the streak is one strip.
            if (i > 0) pos[0] = prev_plus, pos[1] = prev_minus;
            prev_plus = pos[3], prev_minus = pos[2];
            const uint8_t alpha_a = m.streak_alpha[c][i], alpha_b = m.streak_alpha[c][i + 1];
            const FxRgba spine_a = {spine.r, spine.g, spine.b, alpha_a}, spine_b = {spine.r, spine.g, spine.b, alpha_b};
            const FxRgba rim_a = {kStreakRimGrey, kStreakRimGrey, kStreakRimGrey, alpha_a};
            const FxRgba rim_b = {kStreakRimGrey, kStreakRimGrey, kStreakRimGrey, alpha_b};
            // Splits the segment along its middle line, so that the streak's colour lies on the
            // spine and blends to grey at both rims.
            const Vec halves[2][4] = {{pos[0], pa, pb, pos[3]}, {pa, pos[1], pos[2], pb}};
            const FxRgba colours[2][4] = {{rim_a, spine_a, spine_b, rim_b}, {spine_a, rim_a, rim_b, spine_b}};
            for (int half = 0; half < 2; ++half) {
                fx_quad_screen_uv(&q, uv_quad);
                for (int n = 0; n < 4; ++n) {
                    q.v[n].colour = colours[half][n];
                    q.v[n].x = halves[half][n].x, q.v[n].y = halves[half][n].y, q.v[n].z = halves[half][n].z;
                }
                fx_host().prim_add(&q, 0);
            }
        }
    }
}

void draw_sphere(const EffectWorkHeader& h, const FxAuraPart& a, const Mesh& m) {
    FxQuadTexColours q;
    // A texture gone since the start leaves the sphere queued without one.
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(a.tex[kSphereTex]), a.sphere_blend);
    const int32_t size_u = a.uv_size[0], size_v = a.uv_size[1];
    // The scroll moves by one unit a tick and wraps at uv_size. The test for zero keeps the
    // remainder from dividing by zero.
    const int32_t cu = size_u != 0 ? a.count % size_u : 0, cv = size_v != 0 ? a.count % size_v : 0;
    const float su = static_cast<float>(size_u), sv = static_cast<float>(size_v);
    // sphere_rgb interleaves the layers, even entries for the first and odd ones for the second.
    // The defaults give {0x80, 0x00, 0x40} and {0x40, 0x00, 0x80}.
    const FxRgba layer[2] = {{a.sphere_rgb[0], a.sphere_rgb[2], a.sphere_rgb[4], m.layer_alpha[0]},
                             {a.sphere_rgb[1], a.sphere_rgb[3], a.sphere_rgb[5], m.layer_alpha[1]}};
    // The layers scroll in opposite directions along u and together along v.
    const int32_t u_shift[2] = {a.uv_offset[0] + cu, a.uv_offset[0] - cu};
    for (int32_t i = 0; i < kSphereBands; ++i) {
        const int16_t band_v = static_cast<int16_t>(a.uv_offset[1] - cv + i * a.uv_cell[1]);
        for (int32_t n = 0; n < kSphereBands; ++n) {
            const int32_t s_n = n * size_u / kSphereBands;
            const Vec corners[4] = {m.sphere[i][n], m.sphere[i][n + 1], m.sphere[i + 1][n + 1], m.sphere[i + 1][n]};
            for (int l = 0; l < 2; ++l) {
                float depth = 0.0f;
                prim_view_transform(corners, h.view, &q, &depth);
                // With cells 8 high, the second layer is half a cell off the first.
                const int16_t va = l == 0 ? band_v : static_cast<int16_t>(band_v + kSecondLayerShift);
                const float ua = fx_div(static_cast<float>(s_n + u_shift[l]), su);
                const float ub = fx_div(static_cast<float>(s_n + u_shift[l] + a.uv_cell[0]), su);
                const float v0 = fx_div(static_cast<float>(va), sv), v1 = fx_div(static_cast<float>(va + a.uv_cell[1]), sv);
                const float us[4] = {ua, ub, ub, ua}, vs[4] = {v0, v0, v1, v1};
                for (int k = 0; k < 4; ++k) q.v[k].u = us[k], q.v[k].v = vs[k], q.v[k].colour = layer[l];
                fx_host().prim_add(&q, fx_bucket(depth));
            }
        }
    }
}

void draw_disc(const EffectWorkHeader& h, const FxAuraPart& a, const Mesh& m) {
    Vec c;
    float depth = 0.0f;
    point_view_transform(&a.disc_centre, h.view, &c, &depth);
    const FxRgba rim = a.disc_rim_colour;
    fx_glow_disc_draw(c, fx_bucket(depth, kDiscDepthReach * m.disc_outer_base), a.disc_centre_colour, rim,
                      {rim.r, rim.g, rim.b, 0}, m.rings);
}

// Streaks move in every phase. The sphere, strands and disc stand still until kFxAuraStreaksOnly
// is over, and keep running while the streaks stop.
void advance(EffectWorkHeader* h, FxAuraPart* a) {
    const int32_t lap = streak_lap(*a);
    if (a->phase < kFxAuraStreaksStopping) {
        for (int32_t c = 0; c < kFxAuraStreaks; ++c) {
            a->streak_progress[c] += a->streak_speed;
            if (a->streak_progress[c] >= lap) {
                // Subtracting the lap keeps the remainder, so the spacing between streaks stays
                // even from lap to lap.
                a->streak_progress[c] -= lap;
                a->streak_wraps[c] += 1;
            }
        }
        if (a->phase == kFxAuraStreaksOnly) return;
    } else {
        // No new laps: each streak runs to the end of its current one and is held there, where all
        // its points are at the centre with no width. One still waiting with negative progress
        // comes in once.
        for (int32_t& p : a->streak_progress) p = min_of(p + a->streak_speed, lap);
    }
    a->grow = min_of(a->grow + a->grow_step, kFxLifeFull);
    if (a->phase >= kEffectPhaseFadeLast) {
        // Strands finish their current life and are not renewed. The disc shrinks by the same step
        // as the fade, so from full both reach zero in 22 ticks.
        for (int32_t& p : a->strand_progress) p = min_of(p + a->strand_speed, kFxLifeFull);
        a->disc_grow = max_of(a->disc_grow - a->fade_step, 0);
        a->fade -= a->fade_step;
        if (a->fade <= 0) {
            a->phase = kEffectPhaseEnded;
            h->hit = 0;
        }
        return;
    }
    for (int32_t k = 0; k < kFxAuraStrands; ++k) {
        a->strand_progress[k] += a->strand_speed;
        // A strand starts its next life with the remainder, and the raised count changes its seed.
        if (a->strand_progress[k] > kFxLifeFull - 1) {
            a->strand_progress[k] -= kFxLifeFull;
            a->strand_wraps[k] += 1;
        }
    }
    a->disc_grow = min_of(a->disc_grow + a->disc_grow_step, kFxLifeFull);
}

}  // namespace

int fx_aura_init(FxAuraPart* a) {
    std::memset(a, 0, sizeof(*a));
    // The result is handed to the caller, but the rest is set up whatever it is.
    const int all = fx_textures_take(a->tex, kTextures, 5);
    a->fade = 0x4000, a->fade_step = 768;
    // The negative starts hold the streaks back three ticks apart (2304 / 768); draw_streaks skips
    // a streak until its progress is above zero.
    for (int32_t c = 0; c < kFxAuraStreaks; ++c) a->streak_progress[c] = -2304 * c;
    a->streak_speed = 768, a->streak_spacing = 2048;
    a->streak_radius = 50.0f, a->streak_width = 8.0f, a->streak_uv_scale = 0.8f;
    a->streak_colour = {0x40, 0x00, 0x40, 0x80};
    a->grow_step = 1024;
    a->sphere_radius_h = 24.0f, a->sphere_radius_v = 24.0f, a->sphere_flicker = 1.02f;
    const uint8_t rgb[6] = {0x80, 0x40, 0x00, 0x00, 0x40, 0x80};
    std::memcpy(a->sphere_rgb, rgb, sizeof rgb);
    a->sphere_alpha[0] = 0x80, a->sphere_alpha[1] = 0x80;
    a->uv_size[0] = 64, a->uv_size[1] = 64;
    a->uv_cell[0] = 5, a->uv_cell[1] = 8;
    // Spreads the strands evenly over one life, which is 16 ticks at 1024.
    for (int32_t k = 0; k < kFxAuraStrands; ++k) a->strand_progress[k] = -(kFxLifeFull * k / kFxAuraStrands);
    a->strand_speed = 1024, a->strand_spacing = 768;
    a->strand_radius = 40.0f, a->strand_width = 0.5f;
    a->strand_colour = {0x80, 0x80, 0x80, 0x60};
    a->disc_radius = 3.0f, a->disc_outer_scale = 2.0f;
    a->disc_flicker_angle = 0x0AAA, a->disc_flicker_scale = 1.05f;
    a->disc_grow_step = 1024;
    a->disc_centre_colour = {0xFF, 0xB0, 0xFF, 0x80};
    a->disc_rim_colour = {0xFF, 0x40, 0xFF, 0x80};
    return all;
}

void fx_aura_update(EffectWorkHeader* h, FxAuraPart* a) {
    // The aura follows the actor until the last fade begins, then stays where it was.
    if (a->phase < kEffectPhaseFadeLast) a->aura_centre = h->actor_point;
    Mesh m;
    build_streaks(*a, &m);
    build_sphere(*a, &m);
    build_strands(*a, &m);
    a->disc_centre = a->aura_centre;
    m.disc_outer_base = fx_flicker_circles(&m.rings, a->count, a->disc_grow, a->disc_radius, a->disc_outer_scale,
                                           a->disc_flicker_angle, a->disc_flicker_scale, kDiscSegments);
    draw_streaks(*h, *a, m);
    draw_sphere(*h, *a, m);
    // On odd ticks the strands are thinner, 0.15 instead of 0.5, which makes them flicker.
    const float width = (a->count & 1) ? a->strand_width * kOddStrandWidth : a->strand_width;
    fx_strands_draw({&m.strand_points[0][0], m.strand_alpha, kFxAuraStrands, kStrandPoints, a->strand_colour, width,
                     a->tex[kStrandTex]},
                    h->view);
    draw_disc(*h, *a, m);
    fx_host().efb_copy(kFxScreenCopyTarget, 0);
    // Comes after the drawing, so a tick is drawn from the state it began with.
    advance(h, a);
    a->count += 1;
}

// Meant to be called again as the frames go on; a late first call at frame 100 or later goes
// straight to the last fade.
void fx_aura_schedule(FxAuraPart* a, int32_t frame) {
    if (a->phase == kEffectPhaseEnded) return;
    if (frame >= 25) fx_phase_floor(&a->phase, kFxAuraPlaying);
    // A plain assignment, so the test must keep it from pulling a later phase back.
    if (frame >= 80 && a->phase <= kEffectPhaseFadeFirst) a->phase = kFxAuraStreaksStopping;
    if (frame >= 100) fx_phase_floor(&a->phase, kEffectPhaseFadeLast);
}
