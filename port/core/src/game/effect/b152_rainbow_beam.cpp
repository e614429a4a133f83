// b152: streaks converge on the attacker and a white disc with a rainbow rim
// opens there, then a twisted rainbow tube shoots to where the target stood
// with hoops sliding along it, a disc riding its head, a shock ring and ray
// bursts at both ends; its tail follows it into the target and the discs fade.
// A tube or ray quad whose texture is missing is queued without one all the same.
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_converge.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_math.h"
#include "port/core/src/game/fxkit/fx_quads.h"

namespace {

constexpr int32_t kFull = 0x4000;
constexpr float kFullF = 16384.0f;
constexpr int32_t kBlendAdd = 1;
constexpr int32_t kColours = 8;
// Serves for the rings along the tube and for the points around it: 8 steps of 8192 close the
// circle, and 8 lags of 2048 add up to kFull.
constexpr int32_t kTubeRings = 9;
constexpr int32_t kDiscPoints = 17;
constexpr int32_t kHoops = 16;
constexpr int32_t kHoopCircles = 5;
constexpr int32_t kRays = 64;
constexpr int32_t kShockPoints = 25;
constexpr int32_t kOwnerJoints[] = {113};
constexpr int32_t kBeamFrom = 25;
constexpr int32_t kStreaksStop = 35;
constexpr FxEnding kEnding = {.cap = 0, .rule = FxCap::none, .hit_answer = kFxHit};
constexpr FxConvergeLook kStreaks = {176, 512, 80, 16.0f, 0.4f, 1536, {0x40, 0x40, 0x80, 0xFF}, {0x40, 0x40, 0x80, 0xFF}};
// The top plus one step is exactly kFull, 0x3D00 + 768 = 0x4000, so the fade cannot overshoot.
// From 0 it takes 22 steps.
constexpr int32_t kFadeTop = 0x3D00, kFadeStep = 768;

// The beam's phase switches, each from a lower phase only.
struct PhaseStep {
    int32_t frame, below, to;
};
// Phase 5 has no row, because advance enters it when the beam arrives. As 5 is not below 4, the
// first row cannot pull it back.
constexpr PhaseStep kPhases[] = {{44, 4, 4},
                                 {100, kEffectPhaseFadeFirst, kEffectPhaseFadeFirst},
                                 {110, kEffectPhaseFadeMiddle, kEffectPhaseFadeMiddle},
                                 {120, kEffectPhaseFadeLast, kEffectPhaseFadeLast}};

// Red, yellow, yellow-green, green, cyan, slate, blue, purple.
constexpr uint8_t kRainbow[kColours][3] = {{128, 0, 0}, {128, 128, 0}, {64, 128, 0}, {0, 128, 0},
                                           {0, 128, 128}, {64, 64, 128}, {0, 0, 128}, {128, 0, 128}};
constexpr uint8_t kGrey = 128, kWhite = 255;
constexpr uint8_t kHalfAlpha = 128;

struct BeamPart {
    uint32_t tex[3];  // the tube's, the rays', a third taken and never drawn
    int32_t age;
    int32_t phase;
    Vec from, to;
    int32_t fade;
    float hit_scale;
    // From 0 to kFull the head travels to the target; from there to 2 * kFull the tail follows it.
    int32_t beam_level, beam_step;
    float tube_radius;
    // In each pair the first entry goes around the tube and the second along it.
    int16_t tube_scroll[2], tube_size[2], tube_step[2];
    float disc_radii[4];  // tail inner, head inner, tail outer, head outer
    float disc_base[2];   // inner, outer
    uint8_t disc_centre_alpha, disc_rim_alpha;
    int32_t odd_turn;
    float odd_scale;
    int32_t disc_level, disc_step;
    // Runs past kFull: a hoop shows from 1 to kFull - 1 and spends the rest of its 32768-unit loop
    // hidden.
    int32_t hoop_level[kHoops];
    int32_t hoop_step;
    float hoop_radius, hoop_band, hoop_outer;
    int32_t burst_level[2];  // the attacker's, the target's
    int32_t burst_step, thinning, thinning_step, burst_spin;
    float burst_radius[2];
    float ray_width[4];  // centre: attacker, target; tip: attacker, target
    float shock_factor[2];
    int32_t shock_turn, shock_level, shock_step;
};

struct Work {
    EffectWorkHeader header;
    BeamPart beam;
    FxConvergePart streaks;
};
static_assert(sizeof(Work) <= 0x8000);

int32_t clamp_full(int32_t v) { return v < 0 ? 0 : (v > kFull ? kFull : v); }
bool odd(int32_t v) { return (v & 1) != 0; }
bool shown(int32_t v) { return v >= 1 && v <= kFull - 1; }
// Keeps the low 16 bits, so 40000 becomes -25536. The jump of 65536 is a whole multiple of the
// texture sizes 64 and 128, so it shifts the coordinates by whole repeats.
int16_t wrap16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }
// A value already above top comes back as top too. With the default, raised(16000, 512) gives
// 16384.
int32_t raised(int32_t v, int32_t step, int32_t top = kFull) { return v + step < top ? v + step : top; }
FxRgba rainbow(int32_t k, uint8_t alpha) {
    // k must not be negative, since the remainder would then be negative as well and point before
    // the table.
    const uint8_t* c = kRainbow[k % kColours];
    return {c[0], c[1], c[2], alpha};
}
Vec along(const Vec& from, const Vec& v, int32_t level) {
    // The clamp lets callers pass levels outside the range: -4096 gives the start point and 20000
    // the end point.
    const float share = static_cast<float>(clamp_full(level)) / kFullF;
    return {from.x + v.x * share, from.y + v.y * share, from.z + v.z * share};
}
Vec to_view(const Mtx m, const Vec& p, float* depth) {
    Vec out;
    point_view_transform(&p, m, &out, depth);
    return out;
}

void beam_create(EffectWorkHeader* h, BeamPart* b) {
    const int32_t textures[3] = {42, 37, 2};
    fx_textures_take(b->tex, textures, 3);
    h->root_scale = {1.0f, 1.0f, 1.0f};
    b->age = 0, b->phase = 0, b->fade = 0;
    b->hit_scale = 2.5f;
    b->beam_level = 0, b->beam_step = 2048;
    b->tube_radius = 1.0f;
    b->tube_scroll[0] = 1, b->tube_scroll[1] = 16;
    b->tube_size[0] = 64, b->tube_size[1] = 128;
    b->tube_step[0] = 16, b->tube_step[1] = 32;
    b->disc_base[0] = 4.0f, b->disc_base[1] = 8.0f;
    b->disc_centre_alpha = b->disc_rim_alpha = 255;
    b->odd_turn = 2048, b->odd_scale = 1.05f;
    b->disc_level = 0, b->disc_step = 512;
    // Sixteen hoops 2048 apart fill the 32768-unit loop exactly, so they stay evenly spaced when
    // advance wraps them, with about half of them showing at a time.
    for (int32_t i = 0; i < kHoops; ++i) b->hoop_level[i] = -2048 * i;
    b->hoop_step = 1536;
    b->hoop_radius = 2.0f, b->hoop_band = 1.0f, b->hoop_outer = 2.0f;
    b->burst_step = 4096, b->thinning = 0, b->thinning_step = 1024, b->burst_spin = 512;
    b->burst_radius[0] = 16.0f, b->burst_radius[1] = 40.0f;
    const float widths[4] = {1.0f, 2.5f, 1.0f, 2.5f};
    std::memcpy(b->ray_width, widths, sizeof widths);
    b->shock_factor[0] = 32.0f, b->shock_factor[1] = 8.0f;
    b->shock_turn = 1365, b->shock_level = 0, b->shock_step = 768;
}

// ---- drawing ----

void tube_draw(const EffectWorkHeader* h, const BeamPart& b, float length) {
    FxQuadTexColours q;
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(b.tex[0]), kBlendAdd);
    Vec ring[kTubeRings][kTubeRings];
    for (int32_t j = 0; j < kTubeRings; ++j) {
        // Ring 0 is the head, and each further ring lags by 2048. At level 4096 rings 0 to 2 sit
        // at 4096, 2048 and 0, and the rest are bunched at the start. At 2 * kFull even ring 8 has
        // reached the far end, so the tube has shrunk to nothing.
        const float y = static_cast<float>(clamp_full(b.beam_level - 2048 * j)) * length / kFullF;
        for (int32_t i = 0; i < kTubeRings; ++i) {
            // The step of 10371 from ring to ring twists the tube, and the age term spins the
            // whole of it by 2450 units a tick.
            const int64_t a = int64_t{10371} * j + int64_t{8192} * i - int64_t{2450} * b.age;
            ring[j][i] = {fx_sin16(a) * b.tube_radius, y, fx_cos16(a) * b.tube_radius};
        }
    }
    const int32_t su = b.age * b.tube_scroll[0], sv = b.age * b.tube_scroll[1];
    const float tw = b.tube_size[0], th = b.tube_size[1];
    const int16_t du = b.tube_step[0], dv = b.tube_step[1];
    for (int32_t j = 0; j + 1 < kTubeRings; ++j) {
        for (int32_t k = 0; k + 1 < kTubeRings; ++k) {
            const Vec at[4] = {ring[j][k], ring[j][k + 1], ring[j + 1][k + 1], ring[j + 1][k]};
            float depth = 0.0f;
            prim_view_transform(at, h->root_modelview, &q, &depth);
            // Index 8 wraps to colour 0, so both sides of the seam where the circle closes have
            // the same colour.
            const int32_t colours[4] = {k, k + 1, k + 1, k};
            for (int n = 0; n < 4; ++n) q.v[n].colour = rainbow(colours[n], kHalfAlpha);
            // Two layers scrolling around the tube in opposite ways.
            const int16_t lefts[2] = {wrap16(du * k + su), wrap16(du * k - su)};
            // The second layer starts one row further on, but both move the same way along the
            // tube.
            const int16_t tops[2] = {wrap16(dv * j - sv), wrap16(dv * (j + 1) - sv)};
            for (int layer = 0; layer < 2; ++layer) {
                // A quad covers a quarter of the texture each way, 16 / 64 and 32 / 128, so eight
                // quads repeat it twice. The sums are done in int and cannot overflow 16 bits.
                const float u0 = lefts[layer] / tw, u1 = (lefts[layer] + du) / tw;
                const float v0 = tops[layer] / th, v1 = (tops[layer] + dv) / th;
                const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
                for (int n = 0; n < 4; ++n) q.v[n].u = us[n], q.v[n].v = vs[n];
                // Positions and colours stay in q from above; between the two layers just the
                // texture coordinates change.
                fx_host().prim_add(&q, fx_bucket(depth));
            }
        }
    }
}

void disc_draw(const EffectWorkHeader* h, const BeamPart& b, const Vec& centre_at, float inner, float outer,
               float bias) {
    const bool flicker = odd(b.age);
    // On top of the half-sector flicker on odd ages, the rim turns by 5431 units a tick.
    const int64_t t = (flicker ? b.odd_turn : 0) + int64_t{5431} * b.age;
    const float m = flicker ? b.odd_scale : 1.0f;
    float depth = 0.0f;
    const Vec c = to_view(h->view, centre_at, &depth);
    Vec in[kDiscPoints], out[kDiscPoints];
    for (int32_t k = 0; k < kDiscPoints; ++k) {
        const int64_t a = t + int64_t{4096} * k;
        in[k] = {c.x + fx_sin16(a) * inner * m, c.y + fx_cos16(a) * inner * m, c.z};
        out[k] = {c.x + fx_sin16(a) * outer * m, c.y + fx_cos16(a) * outer * m, c.z};
    }
    FxQuadColours q;
    fx_quad_colours_prepare(&q, kFxCameraSpace, kBlendAdd);
    const auto put = [&](int n, const Vec& p, const FxRgba& colour) {
        q.v[n].colour = colour;
        q.v[n].x = p.x, q.v[n].y = p.y, q.v[n].z = p.z;
    };
    // The whole disc goes into one bucket. beam_tick passes the head's outer radius as bias, 20 at
    // the hit, and 0 for the tail.
    const int32_t bucket = fx_bucket(depth, static_cast<float>(fx_trunc(bias)));
    const FxRgba white = {kWhite, kWhite, kWhite, b.disc_centre_alpha};
    for (int32_t f = 0; f < 8; ++f) {
        put(0, c, white);
        // The sixteen sectors run through the eight colours twice. Point 16 gets colour 0 like
        // point 0, so the rim closes without a seam.
        for (int n = 1; n < 4; ++n) put(n, in[2 * f + n - 1], rainbow(2 * f + n - 1, b.disc_rim_alpha));
        fx_host().prim_add(&q, bucket);
    }
    for (int32_t k = 0; k + 1 < kDiscPoints; ++k) {
        put(0, in[k], rainbow(k, b.disc_rim_alpha));
        put(1, in[k + 1], rainbow(k + 1, b.disc_rim_alpha));
        put(2, out[k + 1], rainbow(k + 1, 0));
        put(3, out[k], rainbow(k, 0));
        fx_host().prim_add(&q, bucket);
    }
}

void hoops_draw(const EffectWorkHeader* h, const BeamPart& b, float length) {
    FxQuadColours q;
    fx_quad_colours_prepare(&q, kFxCameraSpace, kBlendAdd);
    // Added to the hoop radius of 2, these give circles of radius 0, 1, 2, 3 and 4, so the
    // innermost band closes on the beam's axis.
    const float offsets[kHoopCircles] = {-b.hoop_outer, -b.hoop_band, 0.0f, b.hoop_band, b.hoop_outer};
    const FxRgba grey = {kGrey, kGrey, kGrey, kHalfAlpha}, clear = {0, 0, 0, 0};
    for (int32_t i = 0; i < kHoops; ++i) {
        if (!shown(b.hoop_level[i])) continue;
        const float y = static_cast<float>(clamp_full(b.hoop_level[i])) * length / kFullF;
        Vec circle[kHoopCircles][kDiscPoints];
        for (int32_t c = 0; c < kHoopCircles; ++c)
            for (int32_t k = 0; k < kDiscPoints; ++k) {
                const int64_t a = int64_t{4096} * k;
                const float r = b.hoop_radius + offsets[c];
                circle[c][k] = {fx_sin16(a) * r, y, fx_cos16(a) * r};
            }
        const FxRgba colour = rainbow(i, kHalfAlpha);
        // From the inside out the hoop goes from clear to its colour, to grey in the middle, and
        // back. Neighbouring bands have the same colour on the circle they share.
        const FxRgba bands[4][2] = {{clear, colour}, {colour, grey}, {grey, colour}, {colour, clear}};
        for (int32_t band = 0; band < 4; ++band)
            for (int32_t n = 0; n + 1 < kDiscPoints; ++n) {
                const Vec at[4] = {circle[band][n], circle[band][n + 1], circle[band + 1][n + 1], circle[band + 1][n]};
                float depth = 0.0f;
                prim_view_transform(at, h->root_modelview, &q, &depth);
                // Corners 0 and 1 lie on the band's inner circle, 2 and 3 on its outer one.
                for (int v = 0; v < 4; ++v) q.v[v].colour = bands[band][v < 2 ? 0 : 1];
                fx_host().prim_add(&q, fx_bucket(depth) - 1);
            }
    }
}

void bursts_draw(const EffectWorkHeader* h, const BeamPart& b) {
    FxQuadTexColours q;
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(b.tex[1]), kBlendAdd);
    const int64_t spin = int64_t{b.burst_spin} * b.age;
    // Here the even ages are the larger ones, the opposite of the discs' flicker.
    const float swell = odd(b.age) ? 1.0f : 1.05f;
    const Vec centres[2] = {b.from, b.to};
    for (int burst = 0; burst < 2; ++burst) {
        if (b.burst_level[burst] <= 0) continue;
        const float radius = static_cast<float>(b.burst_level[burst]) * b.burst_radius[burst] / kFullF * swell;
        float depth[2] = {0.0f, 0.0f};
        const Vec c = to_view(h->view, centres[burst], &depth[0]);
        for (int32_t r = 0; r < kRays; ++r) {
            // The number runs on through both bursts, so the target's rays, 64 to 127, get their
            // own directions and colours order instead of copying the attacker's.
            const int32_t i = kRays * burst + r;
            const int64_t lat = 22627 + int64_t{9048} * i + spin, az = 25430 + int64_t{21336} * i + spin;
            // The factors on radius form a unit vector, minus cos(az) * cos(lat), sin(lat) and
            // sin(az) * cos(lat), so the tips lie on a sphere round the centre.
            const Vec tip = {centres[burst].x + radius * fx_sin16(az - 0x4000) * fx_cos16(lat),
                             centres[burst].y + radius * fx_sin16(lat),
                             centres[burst].z + radius * fx_sin16(az) * fx_cos16(lat)};
            const Vec p = to_view(h->view, tip, &depth[1]);
            Vec corners[4];
            // The pair's first depth keeps the nearest met so far in this burst.
            fx_beam_quad(corners, c, p, depth, b.ray_width[burst], b.ray_width[2 + burst]);
            const FxRgba root = {kGrey, kGrey, kGrey, kHalfAlpha};
            for (int n = 0; n < 4; ++n) {
                q.v[n].x = corners[n].x, q.v[n].y = corners[n].y, q.v[n].z = corners[n].z;
                // Corners 0 and 1 are the root at the centre; the other two have zero alpha, so
                // the ray fades out towards its tip.
                q.v[n].colour = n < 2 ? root : rainbow(i, 0);
            }
            fx_host().prim_add(&q, fx_bucket(depth[0]));
        }
    }
}

void shock_draw(const EffectWorkHeader* h, const BeamPart& b) {
    if (!shown(b.shock_level)) return;
    // 1365 is half of one of the 24 segments, as 65536 / 24 is about 2731, so the ring's corners
    // jump between two sets of positions on alternate ages.
    const int64_t t = odd(b.age) ? b.shock_turn : 0;
    const float level = static_cast<float>(b.shock_level) / kFullF;
    // The band widens as the ring grows: 16 to 20 at half level, nearly 32 to 40 at the end.
    const float inner = b.shock_factor[0] * level, outer = (b.shock_factor[0] + b.shock_factor[1]) * level;
    // Constant for the first half, then falling in a straight line: at 0x3000 it is 4096 * 128 /
    // 8192 = 64. At 0x2000 the second formula gives 128 as well, so there is no jump.
    const uint8_t alpha = b.shock_level < 0x2000 ? kHalfAlpha
                                                 : static_cast<uint8_t>((kFull - b.shock_level) * kHalfAlpha / 8192);
    float depth = 0.0f;
    const Vec c = to_view(h->view, b.from, &depth);
    Vec in[kShockPoints], out[kShockPoints];
    for (int32_t n = 0; n < kShockPoints; ++n) {
        // Multiplying before dividing makes n = 24 land exactly on 65536. A step rounded down to
        // 2730 would end 16 units short and leave a gap.
        const int64_t a = t + int64_t{0x10000} * n / 24;
        in[n] = {c.x + fx_sin16(a) * inner, c.y + fx_cos16(a) * inner, c.z};
        out[n] = {c.x + fx_sin16(a) * outer, c.y + fx_cos16(a) * outer, c.z};
    }
    // The inner edge's colour follows the age through the rainbow's reds and greens.
    const uint8_t* e = kRainbow[b.age % kColours];
    // Age 2, for example, gives 64, 128, 0. The alpha is 0 on this edge, so the tint shows just in
    // the blend towards the grey outer edge.
    const FxRgba edge = {e[0], e[1], kRainbow[0][2], 0}, grey = {kGrey, kGrey, kGrey, alpha};
    FxQuadColours q;
    fx_quad_colours_prepare(&q, kFxCameraSpace, kBlendAdd);
    const Vec* corners[4];
    for (int32_t n = 0; n + 1 < kShockPoints; ++n) {
        corners[0] = &in[n], corners[1] = &in[n + 1], corners[2] = &out[n + 1], corners[3] = &out[n];
        for (int v = 0; v < 4; ++v) {
            q.v[v].x = corners[v]->x, q.v[v].y = corners[v]->y, q.v[v].z = corners[v]->z;
            q.v[v].colour = v < 2 ? edge : grey;
        }
        fx_host().prim_add(&q, fx_bucket(depth) - 1);
    }
}

// ---- the beam's tick ----

void set_head(BeamPart* b, float inner, float outer) { b->disc_radii[1] = inner, b->disc_radii[3] = outer; }

// Runs on every tick from the beam's arrival until the last fade begins, so the flag is renewed
// each time. The target's burst is at full size after four calls.
void hit_step(EffectWorkHeader* h, BeamPart* b) {
    b->burst_level[1] = raised(b->burst_level[1], b->burst_step);
    h->hit = 1;
    // This gives radii of 10 and 20, the same that fade_step starts from at f = 0.
    set_head(b, b->hit_scale * b->disc_base[0], b->hit_scale * b->disc_base[1]);
}

void fade_step(BeamPart* b, int32_t f) {
    const float g = static_cast<float>(f) / kFullF;
    // At f = 0 this is 16 * 2.5 = 40, the radius set by beam_create, so the fade begins without a
    // jump; at kFull it is 80. The widths and the head's radii double in the same way.
    b->burst_radius[1] = (16.0f + 16.0f * g) * b->hit_scale;
    b->ray_width[1] = b->ray_width[3] = (1.0f + 1.0f * g) * b->hit_scale;
    set_head(b, (b->disc_base[0] + b->disc_base[0] * g) * b->hit_scale,
             (b->disc_base[1] + b->disc_base[1] * g) * b->hit_scale);
    // Half way, 255 * 8192 >> 14 gives 127, and at kFull it is 0. Both discs use these alphas, but
    // the tail's radii are already 0 in this phase.
    b->disc_centre_alpha = b->disc_rim_alpha = static_cast<uint8_t>((255 * (kFull - f)) >> 14);
}

// Goes through the phases by early returns: phase 0 grows the tail disc, phase 4 sends the beam
// out, and later ones hit and then fade. The step order matters, since the radii set near the top
// may be overwritten further down.
void advance(EffectWorkHeader* h, BeamPart* b, int32_t f) {
    int32_t p = b->phase;
    if (p >= kEffectPhaseFadeLast) {
        b->disc_radii[0] = b->disc_radii[2] = 0.0f;
    } else {
        b->disc_radii[0] = b->disc_base[0] * static_cast<float>(b->disc_level) / kFullF;
        b->disc_radii[2] = b->disc_base[1] * static_cast<float>(b->disc_level) / kFullF;
        // The radii above use the level from before this raise. At 512 a tick the disc needs 32
        // ticks to reach full size.
        b->disc_level = raised(b->disc_level, b->disc_step);
        if (p == 0) {
            set_head(b, 0.0f, 0.0f);
            return;
        }
        if (p < kEffectPhaseFadeFirst) b->burst_level[0] = raised(b->burst_level[0], b->burst_step);
    }
    if (p >= kEffectPhaseFadeFirst) {
        // The attacker's rays go from width 1 to 0 in 16 ticks, at root and tip alike, while the
        // burst keeps its length.
        b->thinning = raised(b->thinning, b->thinning_step);
        b->ray_width[0] = b->ray_width[2] = static_cast<float>(kFull - b->thinning) / kFullF;
    }
    // Not reached in phase 0, so the ring starts with the beam. It runs once: after 22 ticks the
    // level stays at kFull, where shock_draw draws nothing.
    b->shock_level = raised(b->shock_level, b->shock_step);
    if (p < 4) {
        set_head(b, 0.0f, 0.0f);
        return;
    }
    if (p <= kEffectPhaseFadeFirst) {
        b->beam_level += b->beam_step;
        if (b->beam_level >= kFull) {
            b->beam_level = kFull;
            // The local copy changes along with the field, so the phase 4 return below is passed
            // over and the hit begins in this same tick, the eighth at 2048 a tick.
            if (p == 4) b->phase = p = 5;
        }
        // The hoops loop over 32768 units and keep their remainder: 31744 + 1536 = 33280 becomes
        // 512, which preserves the spacing.
        for (int32_t& level : b->hoop_level)
            if ((level += b->hoop_step) > 32767) level -= 32768;
        if (p == 4) {
            // While the beam is on its way both discs have the full base size, whatever the tail
            // disc had grown to above.
            b->disc_radii[0] = b->disc_radii[1] = b->disc_base[0];
            b->disc_radii[2] = b->disc_radii[3] = b->disc_base[1];
            return;
        }
        hit_step(h, b);
        return;
    }
    // Past kFull the tail leaves the attacker and needs 11 ticks to reach the target. The hoops no
    // longer wrap either, so none sets out again from the start.
    b->beam_level = raised(b->beam_level, 1536, 2 * kFull);
    for (int32_t& level : b->hoop_level) level = raised(level, b->hoop_step, 2 * kFull);
    if (p == kEffectPhaseFadeMiddle) {
        hit_step(h, b);
    } else {
        fade_step(b, f);
    }
}

void beam_tick(EffectWorkHeader* h, BeamPart* b) {
    const int32_t f = b->fade < kFull ? b->fade : kFull;
    // Both ends follow the fighters until the last fade, then stay where they were.
    if (b->phase <= kEffectPhaseFadeMiddle) b->from = h->actor_point, b->to = h->target_point0;
    h->root_position = b->from;
    fx_beam_aim(&b->from, &b->to, &h->root_rotation[0], &h->root_rotation[1]);
    h->root_rotation[2] = 0;
    fx_transform(h);
    Vec v;
    vec_sub(&b->to, &b->from, &v);
    const float length = vec_mag(&v);

    // At 2 * kFull the nine rings coincide at the target, so there is no tube left to draw.
    if (b->beam_level >= 1 && b->beam_level <= 2 * kFull - 1) tube_draw(h, *b, length);
    // The tail's level is kFull behind the head's, and along clamps it. It sits at the attacker
    // until the head has arrived; a beam level of 20480 then puts it at 4096, a quarter of the
    // way.
    disc_draw(h, *b, along(b->from, v, b->beam_level - kFull), b->disc_radii[0], b->disc_radii[2], 0.0f);
    disc_draw(h, *b, along(b->from, v, b->beam_level), b->disc_radii[1], b->disc_radii[3], b->disc_radii[3]);
    hoops_draw(h, *b, length);
    bursts_draw(h, *b);
    shock_draw(h, *b);

    advance(h, b, f);
    // Comes after the drawing and advance, so the tick with a full fade still draws once. The hit
    // flag, up since the beam arrived, is dropped here.
    if (b->fade >= kFull) {
        b->fade = kFull;
        b->phase = kEffectPhaseEnded;
        h->hit = 0;
    }
    ++b->age;
}

}  // namespace

extern const uint32_t b152_work_size = 1596;

void b152_prolog() {}

void b152_epilog() { fx_release_lights(1); }

int32_t b152_main(void* work, int32_t command) {
    auto* w = static_cast<Work*>(work);
    EffectWorkHeader* h = &w->header;
    if (command >= 0) {
        std::memset(&w->beam, 0, sizeof w->beam);
        std::memset(&w->streaks, 0, sizeof w->streaks);
        // Also writes root_scale into the header, which is not cleared by the two calls above.
        beam_create(h, &w->beam);
        fx_converge_init(&w->streaks, kStreaks);
        fx_frame_start(h);
        fx_frame_bind(kOwnerJoints, 1);
        return kFxGoOn;
    }
    // Copied before the tick begins, so the frame tests below work from one and the same value.
    const int32_t f = h->frame;
    fx_frame_tick_begin(h);
    if (w->streaks.phase <= kEffectPhaseFadeLast) fx_converge_update(h, &w->streaks);
    BeamPart& b = w->beam;
    if (f >= kBeamFrom && b.phase <= kEffectPhaseFadeLast) beam_tick(h, &b);
    if (f >= kStreaksStop) fx_phase_floor(&w->streaks.phase, kEffectPhaseFadeLast);
    // The rows rise in frame and phase, so skipped frames are caught up in one pass.
    // kEffectPhaseEnded has to rank above the phases in the table, or this loop would overwrite
    // it.
    for (const PhaseStep& step : kPhases)
        if (f >= step.frame && b.phase < step.below) b.phase = step.to;
    if (b.phase == kEffectPhaseEnded) {
        h->end_state = kEffectEndStateEnded;
    } else if (b.phase == kEffectPhaseFadeLast) {
        // Runs in the same call that enters the last fade, so the first fading tick already works
        // with 768. The tick after kFull is reached ends the beam.
        b.fade = (b.fade < kFadeTop ? b.fade : kFadeTop) + kFadeStep;
    }
    return fx_frame_tick_end(h, kEnding);
}
