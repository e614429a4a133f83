/*
 * Computes the points, widths and alphas of each attack part from its parameter block, then
 * projects them and queues additive quads. In a tick the build must come before the draw, which
 * reads the geometry just filled in; the twin rings and the disc cluster also take their centres
 * from the part, where the build wrote them. Strand and ribbon paths follow from lap, index and
 * progress alone, so nothing is stored here between ticks. Progress, ramps and fades count 0x4000
 * as their full value.
 */
#include "port/core/src/game/fxkit/fx_family_kinds.h"

#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"

namespace {

constexpr int32_t kFull = 0x4000;
constexpr float kFullF = 16384.0f;
constexpr int32_t kBlendAdd = 1;
constexpr int32_t kDiscStep = 4096;
constexpr int32_t kRingStep = 0x800;
constexpr float kBurstStretch = 1.05f;
constexpr int32_t kBurstFirstTurn = -1885, kBurstSecondTurn = 18364;
constexpr int32_t kBurstTurnStep = 25477, kBurstSecondStep = 37732;
constexpr float kClusterReach = 24.0f;
constexpr float kRibbonSwell = 1.8f;
constexpr float kRibbonReach = 1.2f;
constexpr int32_t kPoleLow = 4097, kPoleBandLow = 28673, kPoleBandHigh = 36864, kPoleShift = 12288;

// Trail points depend on the lower bound: progress less i spacings is negative until the head has
// gone far enough, and such points wait at the start of the path.
int32_t clamp_ramp(int32_t v) { return v < 0 ? 0 : (v > kFull ? kFull : v); }
bool odd(int32_t v) { return (v & 1) != 0; }
Vec plus(const Vec& a, float x, float y, float z) { return {a.x + x, a.y + y, a.z + z}; }
void queue(const void* prim, int32_t bucket) { fx_host().prim_add(prim, bucket); }
Vec to_view(const Mtx m, const Vec& p, float* depth) {
    Vec out;
    point_view_transform(&p, m, &out, depth);
    return out;
}


// Holds `top` for three quarters of the run, then falls to zero: at 0x3800 a top of 200 gives 2048
// * 200 / 4096 = 100. Progress must not pass 0x4000, or the negative result wraps in the cast.
uint8_t fading_alpha(int32_t progress, uint8_t top) {
    return progress < 0x3000 ? top : static_cast<uint8_t>((kFull - progress) * top / 4096);
}

void disc_rows(FxDiscRows* rows, int32_t turn, float r, float k, float halo_factor) {
    rows->halo_radius = r * k * halo_factor;
    const float radii[2] = {r * k, r * halo_factor * k * k};
    for (int row = 0; row < 2; ++row)
        for (int32_t i = 0; i < kFxDiscPoints; ++i) {
            // Sixteen steps of 4096 make a whole turn of 65536, so the seventeenth point falls on
            // the first and closes the circle.
            const int64_t a = turn + int64_t{kDiscStep} * i;
            rows->x[row][i] = fx_sin16(a) * radii[row];
            rows->y[row][i] = fx_cos16(a) * radii[row];
        }
}

// One glow disc: a fan from the centre and a halo ring around it.
void draw_disc(const Mtx view, const Vec& centre, const FxDiscRows& rows, float bias, FxRgba core, FxRgba edge) {
    float d = 0.0f;
    const Vec c = to_view(view, centre, &d);
    const int32_t bucket = fx_bucket(d, bias);
    FxQuadColours q;
    fx_quad_colours_prepare(&q, kFxCameraSpace, kBlendAdd);
    // The offsets are added after the view transform, so the disc stays parallel to the screen
    // however the view turns.
    const auto at = [&](int row, int32_t i) { return Vec{c.x + rows.x[row][i], c.y + rows.y[row][i], c.z}; };
    // Each quad takes the centre and three neighbouring rim points, hence the step of 2.
    for (int32_t i = 0; i < kFxDiscPoints - 1; i += 2) {
        q.v[0] = {core, c.x, c.y, c.z};
        for (int v = 1; v < 4; ++v) {
            const Vec p = at(0, i + v - 1);
            q.v[v] = {edge, p.x, p.y, p.z};
        }
        queue(&q, bucket);
    }
    const FxRgba clear = {edge.r, edge.g, edge.b, 0};
    for (int32_t i = 0; i < kFxDiscPoints - 1; ++i) {
        const Vec p[4] = {at(0, i), at(0, i + 1), at(1, i + 1), at(1, i)};
        for (int v = 0; v < 4; ++v) q.v[v] = {v < 2 ? edge : clear, p[v].x, p[v].y, p[v].z};
        queue(&q, bucket);
    }
}

}  // namespace

// The same lap and index give the same seeds, so a path holds for a lap and changes with the next.
// Near the poles of a, at 0 and 32768, the azimuth b hardly moves a point, so d steps away from
// them. On lap 0 element 3 has a = 67881, which is 2345 past a whole turn and below 4097, and b =
// 27138, so d is a + 27138 % 12288 = a + 2562.
FxSeeds fx_seeds(int32_t laps, int32_t k, const FxSeedMultipliers& m) {
    const auto wrap = [](int64_t v) { return int64_t{fx_angle(v)}; };
    FxSeeds s;
    // The products are taken in 64 bits; 69136 laps times 31062 would already overflow 32.
    s.a = wrap(int64_t{laps} * m.ma + int64_t{k} * 22627);
    s.b = wrap(int64_t{laps} * m.mb + int64_t{k} * 9046);
    s.c = wrap(int64_t{laps} * m.mc + int64_t{k} * 21539);
    const int64_t r = s.a % 65536;
    const bool pole = r < kPoleLow || (r >= kPoleBandLow && r < kPoleBandHigh);
    s.d = pole ? s.a + s.b % kPoleShift : s.a;
    return s;
}

// A slow and a fast wave bend each angle: over a full life 6 * l makes one and a half turns and 32
// * l eight. The azimuth's waves run a quarter turn ahead of the polar ones. fx_swarm_build writes
// out the same sums itself, so the wobble must change in both places if the paths are to agree.
FxSpread fx_spread_angles(int32_t laps, int32_t index, int32_t life, const FxSeedMultipliers& m) {
    const FxSeeds s = fx_seeds(laps, index, m);
    const int64_t sign = odd(index) ? -1 : 1;
    const int64_t l = life;
    const int64_t w0 = sign * fx_trunc(1792.0f * fx_sin16(s.c + 6 * l));
    const int64_t w1 = sign * fx_trunc(336.0f * fx_sin16(s.c + 32 * l));
    const int64_t w2 = sign * fx_trunc(1536.0f * fx_sin16(s.c + 0x4000 + 6 * l));
    const int64_t w3 = sign * fx_trunc(336.0f * fx_sin16(s.c + 0x4000 + 32 * l));
    return {s.d + w0 + w1, s.b + w2 + w3};
}

// The outer radius is built on the inner one: at ramp 0x2000 an inner size of 40 and a band of 20
// give radii of 20 and 30. The spin is not accumulated; the ring alternates between angle 0 and
// `spin` on even and odd ticks.
void fx_shock_ring_build(int32_t counter, const FxShockRingPart& p, const Vec& centre, FxShockRingGeom* g) {
    int64_t a = odd(counter) ? p.spin : 0;
    g->centre = centre;
    // Full alpha for the first half, then down to zero: at 0x3000 an alpha_max of 200 gives 4096 *
    // 200 / 8192 = 100.
    g->alpha = p.ramp < 0x2000 ? p.alpha_max : static_cast<uint8_t>(clamp_ramp(kFull - p.ramp) * p.alpha_max / 8192);
    const float r_in = static_cast<float>(p.ramp) * p.inner_size / kFullF;
    const float r_out = r_in + static_cast<float>(p.ramp) * p.band_size / kFullF;
    // One point more than there are segments, because the draw reads i + 1 for the last of them.
    for (int32_t i = 0; i <= kFxRingSegments; ++i, a += kRingStep) {
        g->inner_x[i] = fx_sin16(a) * r_in, g->inner_y[i] = fx_cos16(a) * r_in;
        g->outer_x[i] = fx_sin16(a) * r_out, g->outer_y[i] = fx_cos16(a) * r_out;
    }
}

void fx_shock_ring_draw(const EffectWorkHeader* h, const FxShockRingPart& p, const FxShockRingGeom& g) {
    if (p.ramp <= 0 || p.ramp >= kFull) return;
    float d = 0.0f;
    const Vec c = to_view(h->view, g.centre, &d);
    FxQuadColours q;
    fx_quad_colours_prepare(&q, kFxCameraSpace, kBlendAdd);
    const FxRgba inner = {p.inner_rgb[0], p.inner_rgb[1], p.inner_rgb[2], 0};
    const FxRgba outer = {p.outer_rgb[0], p.outer_rgb[1], p.outer_rgb[2], g.alpha};
    for (int32_t i = 0; i < kFxRingSegments; ++i) {
        q.v[0] = {inner, c.x + g.inner_x[i], c.y + g.inner_y[i], c.z};
        q.v[1] = {inner, c.x + g.inner_x[i + 1], c.y + g.inner_y[i + 1], c.z};
        q.v[2] = {outer, c.x + g.outer_x[i + 1], c.y + g.outer_y[i + 1], c.z};
        q.v[3] = {outer, c.x + g.outer_x[i], c.y + g.outer_y[i], c.z};
        queue(&q, fx_bucket(d) - 1);
    }
}

// Odd ticks take the part's flicker turn and scale, even ticks none, so the discs alternate
// between two shapes. The ramps are not clamped here; a disc keeps within its size only while the
// owner holds them to 0x4000.
void fx_twin_rings_build(int32_t counter, FxTwinRingsPart* p, const Vec& actor, const Vec& target, FxDiscRows rows[2]) {
    const int32_t turn = odd(counter) ? p->flicker_angle : 0;
    const float k = odd(counter) ? p->flicker_scale : 1.0f;
    p->centre[0] = actor;
    p->centre[1] = target;
    for (int j = 0; j < 2; ++j)
        disc_rows(&rows[j], turn, static_cast<float>(p->ramp[j]) * p->size[j] / kFullF, k, p->halo_factor);
}

void fx_twin_rings_draw(const EffectWorkHeader* h, const FxTwinRingsPart& p, const FxDiscRows rows[2], FxHaloBias bias) {
    for (int j = 0; j < 2; ++j) {
        float e = 2.0f * rows[j].halo_radius;
        // The fraction goes before the bucket is chosen: a halo radius of 10.3 gives a bias of 20
        // instead of 20.6.
        if (bias == FxHaloBias::whole) e = static_cast<float>(fx_trunc(e));
        draw_disc(h->view, p.centre[j], rows[j], e, p.core_rgba, p.edge_rgba);
    }
}

// All rays share one length and differ only in direction, e being the polar angle and f the
// azimuth, each advanced by a fixed step per ray. Even ticks are 1.05 times longer, so the burst
// pulses.
void fx_burst_build(int32_t counter, const FxBurstPart& p, const Vec& centre, FxBurstGeom* g) {
    const float length = odd(counter) ? p.length : p.length * kBurstStretch;
    g->centre = centre;
    // A negative ramp hides the burst, so it can serve as a delay. There is no upper clamp: past
    // 0x4000 the rays go on growing.
    g->visible = p.ramp >= 0 ? 1 : 0;
    const float m = p.ramp >= 0 ? length * static_cast<float>(p.ramp) / kFullF : 0.0f;
    int64_t e = int64_t{counter} * p.spin + kBurstFirstTurn;
    int64_t f = int64_t{counter} * (p.spin / 4) + kBurstSecondTurn;
    for (int32_t i = 0; i < kFxBurstRays; ++i, e += kBurstTurnStep, f += kBurstSecondStep) {
        // Minus the sine a quarter turn back is the cosine, so ce and cf are the cosines of e and
        // f.
        const float se = fx_sin16(e), ce = -fx_sin16(e - 0x4000);
        const float sf = fx_sin16(f), cf = -fx_sin16(f - 0x4000);
        g->tips[i] = plus(centre, -cf * se * m, -ce * m, sf * se * m);
    }
    g->alpha = p.alpha;
    // The fade narrows the rays and leaves their alpha alone: at 0x1000 the widths are 12288 /
    // 16384 = 0.75 of the part's.
    const float thin = static_cast<float>(clamp_ramp(kFull - p.fade)) / kFullF;
    g->base_width = thin * p.base_width;
    g->tip_width = thin * p.tip_width;
}

void fx_burst_draw(const EffectWorkHeader* h, const FxBurstPart& p, uint32_t texture, const FxBurstGeom& g) {
    if (!g.visible) return;
    FxQuadTexColours q;
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(texture), kBlendAdd);
    const FxRgba core = {p.core_rgb[0], p.core_rgb[1], p.core_rgb[2], g.alpha};
    const FxRgba tip = {p.tip_rgb[0], p.tip_rgb[1], p.tip_rgb[2], 0};
    float depth[2];
    const Vec c = to_view(h->view, g.centre, &depth[0]);
    for (int32_t i = 0; i < kFxBurstRays; ++i) {
        const Vec t = to_view(h->view, g.tips[i], &depth[1]);
        Vec corners[4];
        fx_beam_quad(corners, c, t, depth, g.base_width, g.tip_width);
        // Corners 0 and 1 lie at the centre and 2 and 3 at the tip, where alpha 0 lets the ray die
        // away.
        for (int v = 0; v < 4; ++v) {
            q.v[v].colour = v < 2 ? core : tip;
            q.v[v].x = corners[v].x, q.v[v].y = corners[v].y, q.v[v].z = corners[v].z;
        }
        queue(&q, fx_bucket(depth[0]));
    }
}

// Point 0 is the head, and each later point is the same path one spacing earlier, so the tail
// follows the head's track. With progress 1000 and spacing 300 the points stand at 1000, 700, 400
// and 100 and the last three at 0, where the radius is 0 and they lie on `to`.
template <int32_t N>
void fx_swarm_build(const FxStrandBundlePart<N>& p, const Vec& to, FxStrandBundleGeom<N>* g) {
    for (int32_t k = 0; k < N; ++k) {
        const FxSeeds s = fx_seeds(p.laps[k], k, kFxSwarmSeeds);
        g->alpha[k] = fading_alpha(p.progress[k], p.alpha_max);
        const int32_t sign = odd(k) ? -1 : 1;
        for (int32_t i = 0; i < kFxStrandPoints; ++i) {
            const int64_t pc = clamp_ramp(p.progress[k] - i * p.spacing);
            const float r = p.radius * static_cast<float>(pc) / kFullF;
            const int64_t w0 = sign * fx_trunc(1792.0f * fx_sin16(s.c + 6 * pc));
            const int64_t w1 = sign * fx_trunc(336.0f * fx_sin16(s.c + 32 * pc));
            const int64_t w2 = sign * fx_trunc(1536.0f * fx_sin16(s.c + 0x4000 + 6 * pc));
            const int64_t w3 = sign * fx_trunc(336.0f * fx_sin16(s.c + 0x4000 + 32 * pc));
            const int64_t big_p = s.d + w0 + w1, big_q = s.b + w2 + w3;
            g->points[k][i] = plus(to, r * fx_sin16(big_p) * fx_sin16(big_q), r * fx_cos16(big_p),
                                   r * fx_sin16(big_p) * fx_cos16(big_q));
        }
    }
}

// The radius shrinks as progress grows, so clamped tail points wait at the outer end of the path
// and the strand closes on `centre` at 0x4000. The wobble has rates and sizes of its own, apart
// from those of fx_swarm_build.
void fx_swarm_inner_build(const FxSwarmPart& p, const Vec& centre, FxSwarmGeom* g) {
    for (int32_t k = 0; k < kFxSwarmStrands; ++k) {
        const FxSeeds s = fx_seeds(p.laps[k], k, kFxSwarmSeeds);
        g->alpha[k] = fading_alpha(p.progress[k], p.alpha_max);
        const int32_t sign = odd(k) ? -1 : 1;
        for (int32_t i = 0; i < kFxStrandPoints; ++i) {
            const int64_t pc = clamp_ramp(p.progress[k] - i * p.spacing);
            const float r = p.radius * static_cast<float>(kFull - pc) / kFullF;
            const int64_t w0 = sign * fx_trunc(1024.0f * fx_sin16(s.c + 7 * pc));
            const int64_t w1 = sign * fx_trunc(336.0f * fx_sin16(s.c + 29 * pc));
            const int64_t w2 = sign * fx_trunc(1024.0f * fx_sin16(s.c + 0x4000 + 7 * pc));
            const int64_t w3 = sign * fx_trunc(336.0f * fx_sin16(s.c + 0x4000 + 29 * pc));
            const float lean = fx_sin16(s.d + w2 + w3);
            g->points[k][i] = plus(centre, r * lean * fx_sin16(s.b + w0 + w1), r * fx_cos16(s.d + w0 + w1),
                                   r * lean * fx_cos16(s.b + w2 + w3));
        }
    }
}

template <int32_t N>
void fx_strands_draw(const EffectWorkHeader* h, const FxStrandBundlePart<N>& p, uint32_t texture,
                     const FxStrandBundleGeom<N>& g) {
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(texture), kBlendAdd);
    for (int32_t s = 0; s < N; ++s) {
        const FxRgba colour = {p.rgb[0], p.rgb[1], p.rgb[2], g.alpha[s]};
        std::memcpy(&q.colour, &colour, sizeof colour);
        for (int32_t i = 0; i < kFxStrandPoints - 1; ++i) {
            float depth[2];
            const Vec a = to_view(h->view, g.points[s][i], &depth[0]);
            const Vec b = to_view(h->view, g.points[s][i + 1], &depth[1]);
            Vec corners[4];
            fx_beam_quad(corners, a, b, depth, p.width, p.width);
            // Each segment takes a quarter of the texture's length, so the six of a strand run v
            // from 0 to 1.5.
            const float v0 = static_cast<float>(i) / 4, v1 = static_cast<float>(i + 1) / 4;
            const float us[4] = {0, 1, 1, 0}, vs[4] = {v0, v0, v1, v1};
            for (int v = 0; v < 4; ++v) q.corners[v] = {us[v], vs[v], corners[v].x, corners[v].y, corners[v].z};
            queue(&q, fx_bucket(depth[0]));
        }
    }
}

// The template bodies are in this source file, so other files can link only the strand counts
// instantiated here; a new count needs its own build and draw entries.
template void fx_swarm_build(const FxSwarmPart&, const Vec&, FxSwarmGeom*);
template void fx_swarm_build(const FxWideSwarmPart&, const Vec&, FxWideSwarmGeom*);
template void fx_strands_draw(const EffectWorkHeader*, const FxSwarmPart&, uint32_t, const FxSwarmGeom&);
template void fx_strands_draw(const EffectWorkHeader*, const FxWideSwarmPart&, uint32_t, const FxWideSwarmGeom&);
template void fx_swarm_build(const FxStrandBundlePart<kFxChargeBurstStrands>&, const Vec&,
                             FxStrandBundleGeom<kFxChargeBurstStrands>*);
template void fx_strands_draw(const EffectWorkHeader*, const FxStrandBundlePart<kFxChargeBurstStrands>&, uint32_t,
                              const FxStrandBundleGeom<kFxChargeBurstStrands>&);

// A disc's place comes from its seeds alone, on a sphere of radius 24 about `to`: it keeps its
// offset while it grows and takes another when its lap count changes.
void fx_discs_build(int32_t counter, FxDiscClusterPart* p, const Vec& to, FxDiscRows rows[kFxClusterDiscs],
                    uint8_t core_alpha[kFxClusterDiscs], uint8_t edge_alpha[kFxClusterDiscs]) {
    const int32_t turn = odd(counter) ? p->flicker_angle : 0;
    const float k = odd(counter) ? p->flicker_scale : 1.0f;
    for (int32_t i = 0; i < kFxClusterDiscs; ++i) {
        const FxSeeds s = fx_seeds(p->laps[i], i, kFxSwarmSeeds);
        const int32_t pc = clamp_ramp(p->progress[i]);
        const float sa = fx_sin16(s.a);
        p->centre[i] = plus(to, kClusterReach * fx_sin16(s.b) * sa, kClusterReach * fx_cos16(s.a),
                            kClusterReach * fx_cos16(s.b) * sa);
        disc_rows(&rows[i], turn, static_cast<float>(pc) * p->size[i] / kFullF, k, p->halo_factor);
        const bool fading = p->progress[i] > 0x2FFF;
        // The product comes before the shift: at 0x3800 an alpha of 128 gives 128 * 2048 >> 12 =
        // 64.
        core_alpha[i] = fading ? static_cast<uint8_t>(p->core_rgba.a * (kFull - pc) >> 12) : p->core_rgba.a;
        edge_alpha[i] = fading ? static_cast<uint8_t>(p->edge_rgba.a * (kFull - pc) >> 12) : p->edge_rgba.a;
    }
}

void fx_discs_draw(const EffectWorkHeader* h, const FxDiscClusterPart& p, const FxDiscRows rows[kFxClusterDiscs],
                   const uint8_t core_alpha[kFxClusterDiscs], const uint8_t edge_alpha[kFxClusterDiscs]) {
    for (int32_t i = 0; i < kFxClusterDiscs; ++i) {
        const FxRgba core = {p.core_rgba.r, p.core_rgba.g, p.core_rgba.b, core_alpha[i]};
        const FxRgba edge = {p.edge_rgba.r, p.edge_rgba.g, p.edge_rgba.b, edge_alpha[i]};
        draw_disc(h->view, p.centre[i], rows[i], 2.0f * rows[i].halo_radius, core, edge);
    }
}

// A ribbon starts on the aim line, swells and draws in again: 1.8 * pc reaches a quarter turn near
// pc 9102, where the radius is largest, and ends at 29491, short of the half turn at 32768. Its
// far end lies at 1.2 times the aim length.
void fx_ribbons_build(const FxRibbonBundlePart& p, float aim_length, FxRibbonGeom* g) {
    for (int32_t s = 0; s < kFxRibbons; ++s) {
        const FxSeeds seed = fx_seeds(p.laps[s], s, kFxRibbonSeeds);
        g->alpha[s] = fading_alpha(p.progress[s], p.alpha_max);
        const int32_t sign = odd(s) ? -1 : 1;
        for (int32_t i = 0; i < kFxRibbonPoints; ++i) {
            const int64_t pc = clamp_ramp(p.progress[s] - i * p.spacing);
            const float r = p.radius * fx_sin16(fx_trunc(kRibbonSwell * static_cast<float>(pc)));
            const int64_t va = sign * fx_trunc(2816.0f * fx_sin16(seed.c + 8 * pc));
            const int64_t vb = sign * fx_trunc(768.0f * fx_sin16(seed.c + 23 * pc));
            const int64_t vc = sign * fx_trunc(768.0f * fx_sin16(seed.b + 0x4000 + 23 * pc));
            const float sp = fx_sin16(seed.d + va + vb);
            g->points[s][i] = {r * sp * fx_sin16(seed.b + va + vb),
                               kRibbonReach * aim_length * static_cast<float>(pc) / kFullF,
                               r * sp * fx_cos16(seed.b + va + vc)};
        }
    }
}

// The points are projected with aim_mtx alone, so it must take model space straight to camera
// space, the header's view included.
void fx_ribbons_draw(const FxRibbonBundlePart& p, const Mtx aim_mtx, uint32_t texture, const FxRibbonGeom& g) {
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(texture), kBlendAdd);
    const int32_t last = kFxRibbonPoints - 2;
    for (int32_t s = 0; s < kFxRibbons; ++s) {
        const FxRgba colour = {p.rgb[0], p.rgb[1], p.rgb[2], g.alpha[s]};
        std::memcpy(&q.colour, &colour, sizeof colour);
        Vec previous[4] = {};
        for (int32_t i = 0; i <= last; ++i) {
            float depth[2];
            const Vec a = to_view(aim_mtx, g.points[s][i], &depth[0]);
            const Vec b = to_view(aim_mtx, g.points[s][i + 1], &depth[1]);
            // Zero width at the two ends brings the ribbon to a point.
            const float wa = i == 0 ? 0.0f : p.width, wb = i == last ? 0.0f : p.width;
            Vec corners[4];
            fx_beam_quad(corners, a, b, depth, wa, wb);
            const float v0 = static_cast<float>(i) / 4, v1 = static_cast<float>(i + 1) / 4;
            const float us[4] = {0, 1, 1, 0}, vs[4] = {v0, v0, v1, v1};
            // Middle segments join the previous one's far corners, so the ribbon is continuous.
            const bool joined = i > 0 && i < last;
            // Corners run round the quad, so far corner 3 meets the next segment's corner 0, and 2
            // meets 1. The first and last segments keep their own corners.
            const Vec v[4] = {joined ? previous[3] : corners[0], joined ? previous[2] : corners[1], corners[2],
                              corners[3]};
            for (int n = 0; n < 4; ++n) q.corners[n] = {us[n], vs[n], v[n].x, v[n].y, v[n].z};
            queue(&q, fx_bucket(depth[0]));
            for (int n = 0; n < 4; ++n) previous[n] = corners[n];
        }
    }
}
