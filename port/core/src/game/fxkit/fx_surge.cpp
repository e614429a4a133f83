/*
 * Draws and times a surge between an actor point and a target: strands closing on a source point,
 * a twisting bolt along the aim, rays, a shock ring and glows, with strands and flashes bursting
 * at the target. An update first works out the points into a scratch record, then queues the
 * quads, sets the light and last advances the counters, so a tick draws what the one before left.
 * The phase decides which counters move, and the module main raises it from a table of frames.
 */
#include "port/core/src/game/fxkit/fx_surge.h"

#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_math.h"

namespace {

// The end of the run for progress, level and fade counters alike; dividing by kFullF turns one
// into a share from 0 to 1. Angles use another scale, 65536 to the full turn.
constexpr int32_t kFull = 0x4000;
constexpr float kFullF = 16384.0f;
constexpr int32_t kBlendAdd = 1;
constexpr int32_t kStrandPoints = 7;
constexpr int32_t kBoltPoints = 9;
constexpr int32_t kRays = 64;
// Sixteen steps of 4096 make a full turn, so the last point repeats the first and the draws can
// read point n + 1 without wrapping.
constexpr int32_t kCirclePoints = 17;
constexpr int32_t kFlashSphere = 24;
constexpr int32_t kTextures[4] = {1, 37, 36, 23};
constexpr int32_t kStartFrame = 10;
constexpr SBL_LightPointDesc kLight = {0.99f, 3.5f, 2};
constexpr int32_t kLightSlot = 3;
constexpr int32_t kLightFlags = 4;
constexpr int32_t kLightIdleLevel = 256, kLightChargeStep = 2048, kLightChargeTop = 6144, kLightDim = 1024;
constexpr int32_t kRingShrink = 2048;
constexpr float kRayBreath = 1.05f;
// The bolt overshoots: its head passes the target at progress 16384 / 1.2, about 13653.
constexpr float kBoltReach = 1.2f;
// Stretches the swing's sine: it peaks near progress 9102 and at 16384 has reached angle 29491,
// short of the half turn, so the bolt's far end still swings a little.
constexpr float kBoltSwell = 1.8f;

// The phases are compared with < and <=, so their numeric order is their order in time. The last
// two share the values of the common fade phases, which lets the module main test the part against
// those.
enum SurgePhase : int32_t {
    kGathering = 1,
    kGlowing = 2,
    kCharging = 3,
    kFlying = 4,
    kBursting = 5,
    kRunOut = kEffectPhaseFadeMiddle,
    kDying = kEffectPhaseFadeLast,
};

struct Rings {
    float x[2][kCirclePoints], y[2][kCirclePoints];  // inner, then outer
};

// One tick's points and alphas, kept on the stack and not cleared. The seven point functions fill
// it, and they must all run before a draw or the light reads it.
struct Scratch {
    Vec actor, target;
    Vec burst_points[kFxSurgeStrands][kStrandPoints];
    uint8_t burst_alpha[kFxSurgeStrands];
    Vec gather_points[kFxSurgeStrands][kStrandPoints];
    uint8_t gather_alpha[kFxSurgeStrands];
    float glow_band[2];
    Rings glow_rings[2];
    float flash_band[kFxSurgeFlashes];
    Rings flash_rings[kFxSurgeFlashes];
    uint8_t flash_center_alpha[kFxSurgeFlashes], flash_rim_alpha[kFxSurgeFlashes];
    Vec bolt_points[kFxSurgeBolts][kBoltPoints];
    uint8_t bolt_alpha[kFxSurgeBolts];
    Vec ray_center;
    Vec ray_points[kRays];
    int32_t ray_on;
    uint8_t ray_draw_alpha;
    float ray_draw_width_in, ray_draw_width_out;
    FxRingBandPoints shock;
};

int32_t clamp_full(int32_t v) { return v < 0 ? 0 : (v > kFull ? kFull : v); }
bool odd(int32_t v) { return (v & 1) != 0; }
float sn(int64_t a) { return fx_sin16(a); }
float cs(int64_t a) { return fx_cos16(a); }
int32_t itrunc(float v) { return fx_trunc(v); }
Vec plus(const Vec& a, const Vec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// Full alpha up to three quarters of the run, then a straight fall to 0 at the end: progress 14336
// with a full alpha of 96 gives 2048 * 96 / 4096 = 48. Progress must not pass kFull, or the
// product turns negative. Negative progress gives full alpha, but the strand's points then all
// coincide.
uint8_t strand_alpha(int32_t progress, uint8_t full) {
    return progress < 0x3000 ? full : static_cast<uint8_t>((kFull - progress) * full / 4096);
}

struct Seeds {
    int32_t a0, h2, h3;
};
// Hashes the lap c and the index k into three angles. The same pair gives the same angles on every
// tick, so a strand keeps its path through a lap without storing it, and takes a new one when its
// lap count rises.
Seeds seeds(int32_t c, int32_t k, const int32_t mul[3]) {
    const int32_t h1 = fx_angle(int64_t{c} * mul[0] + int64_t{k} * 22627);
    const int32_t h2 = fx_angle(int64_t{c} * mul[1] + int64_t{k} * 9046);
    const int32_t h3 = fx_angle(int64_t{c} * mul[2] + int64_t{k} * 21539);
    const int32_t m = h1 % 65536, n = h2 % 12288;
    // Angles near 0 and near the half turn have a sine close to zero and would crowd the strands
    // along the axis, so these are moved on by n. With c = 0 and k = 3, h1 leaves 2345 and is
    // shifted; h2 is 27138 and n 2562, so a0 comes to 4907 within the turn.
    const bool shifted = m < 4097 || (m >= 28673 && m <= 36863);
    return {shifted ? fx_angle(int64_t{h1} + n) : h1, h2, h3};
}
constexpr int32_t kStrandSeeds[3] = {30819, 31062, 30243};
constexpr int32_t kBoltSeeds[3] = {2147, 2390, 1571};

// The head of a strand sits at its progress and six more points trail it, each one step further
// back on the same path. The path is a function of progress alone within a lap: radius from the
// target outward, plus a slow and a fast wobble on both angles. Odd strands wobble the other way.
void burst_points(const FxSurgePart* p, Scratch* s) {
    const FxSurgeStrands& set = p->burst;
    for (int32_t k = 0; k < kFxSurgeStrands; ++k) {
        const Seeds sd = seeds(set.cycle[k], k, kStrandSeeds);
        const int32_t sign = odd(k) ? -1 : 1;
        int32_t pj = clamp_full(set.progress[k]);
        for (int32_t j = 0; j < kStrandPoints; ++j) {
            // With the head at 8192 and a step of 768, the seven points lie at 0.5 down to 3584 /
            // 16384, about 0.22, of the radius.
            const float r = set.radius * static_cast<float>(pj) / kFullF;
            const int64_t q = pj;
            const int32_t i0 = sign * itrunc(sn(6 * q + sd.h3) * 1792.0f), i1 = sign * itrunc(sn(32 * q + sd.h3) * 336.0f);
            const int32_t i2 = sign * itrunc(cs(6 * q + sd.h3) * 1536.0f), i3 = sign * itrunc(cs(32 * q + sd.h3) * 336.0f);
            const int64_t t = int64_t{sd.a0} + i0 + i1, f = int64_t{sd.h2} + i2 + i3;
            s->burst_points[k][j] = {s->target.x + sn(f) * sn(t) * r, s->target.y + cs(t) * r,
                                     s->target.z + cs(f) * sn(t) * r};
            // The clamp holds the tail at the target until the head has drawn far enough ahead, so
            // a strand grows out of the centre instead of appearing at full length.
            pj = clamp_full(pj - set.step);
        }
        s->burst_alpha[k] = strand_alpha(set.progress[k], set.color.a);
    }
}

// The reverse of burst_points: the radius shrinks as progress grows, so strands start at the rim
// and close on source_pos. Waiting strands, with negative progress, rest as a single point on the
// rim.
void gather_points(const FxSurgePart* p, Scratch* s) {
    const FxSurgeStrands& set = p->gather;
    for (int32_t k = 0; k < kFxSurgeStrands; ++k) {
        const Seeds sd = seeds(set.cycle[k], k, kStrandSeeds);
        const int32_t sign = odd(k) ? -1 : 1;
        int32_t pj = clamp_full(set.progress[k]);
        for (int32_t j = 0; j < kStrandPoints; ++j) {
            const float r = set.radius * static_cast<float>(kFull - pj) / kFullF;
            const int64_t q = pj;
            const int32_t i0 = sign * itrunc(sn(7 * q + sd.h3) * 1024.0f), i1 = sign * itrunc(sn(29 * q + sd.h3) * 336.0f);
            const int32_t i2 = sign * itrunc(cs(7 * q + sd.h3) * 1024.0f), i3 = sign * itrunc(cs(29 * q + sd.h3) * 336.0f);
            // The sine and cosine wobbles are mixed across the axes, so a point does not keep
            // exactly to distance r; the path twists as it closes in.
            const int64_t ha = int64_t{sd.h2} + i0 + i1, hb = int64_t{sd.h2} + i2 + i3;
            const int64_t aa = int64_t{sd.a0} + i0 + i1, ab = int64_t{sd.a0} + i2 + i3;
            s->gather_points[k][j] = {p->source_pos.x + sn(ha) * sn(ab) * r, p->source_pos.y + cs(aa) * r,
                                      p->source_pos.z + cs(hb) * sn(ab) * r};
            pj = clamp_full(pj - set.step);
        }
        s->gather_alpha[k] = strand_alpha(set.progress[k], set.color.a);
    }
}

// The inner and outer circles of a ring of base radius b; the band radius.
float ring_points(float b, float outer_scale, bool flicker, float flicker_scale, int32_t flicker_turn, Rings* rings) {
    // On flicker ticks the scale enters the outer circle twice. A base of 6 with an outer scale of
    // 2 and a flicker of 1.05 gives inner 6.3, band 12.6 and outer 13.23; on the other ticks these
    // are 6, 12 and 12.
    const float g = flicker ? flicker_scale : 1.0f;
    const int32_t a = flicker ? flicker_turn : 0;
    const float inner = b * g;
    const float band = inner * outer_scale;
    const float outer = band * g;
    for (int32_t n = 0; n < kCirclePoints; ++n) {
        const int64_t angle = int64_t{a} + 4096 * n;
        rings->x[0][n] = sn(angle) * inner, rings->y[0][n] = cs(angle) * inner;
        rings->x[1][n] = sn(angle) * outer, rings->y[1][n] = cs(angle) * outer;
    }
    return band;
}

// Needs p->origin already set for this tick. A glow's level scales its radius, so level 0 shrinks
// the rings to a point.
void glow_points(FxSurgePart* p, Scratch* s) {
    p->glow_pos[0] = p->origin;
    p->glow_pos[1] = s->target;
    for (int i = 0; i < 2; ++i) {
        const float b = static_cast<float>(p->glow_level[i]) * p->glow_radius[i] / kFullF;
        s->glow_band[i] = ring_points(b, p->glow_outer_scale, odd(p->tick_count), p->glow_flicker_scale,
                                      p->glow_flicker_turn, &s->glow_rings[i]);
    }
}

// Places each flash on a sphere of radius 24 about the target. Its angles come from its lap and
// index alone, so it stays put while it grows and jumps to a new spot when its level wraps.
void flash_points(FxSurgePart* p, Scratch* s) {
    for (int32_t i = 0; i < kFxSurgeFlashes; ++i) {
        const int64_t c = p->flash_cycle[i];
        const int64_t e = c * 30819 + int64_t{i} * 22627, l = c * 31062 + int64_t{i} * 9046;
        const float r = static_cast<float>(kFlashSphere);
        p->flash_pos[i] = {s->target.x + sn(l) * sn(e) * r, s->target.y + cs(e) * r, s->target.z + cs(l) * sn(e) * r};
        const int32_t level = clamp_full(p->flash_level[i]);
        const float b = static_cast<float>(level) * p->flash_radius[i] / kFullF;
        s->flash_band[i] = ring_points(b, p->flash_outer_scale, odd(p->tick_count), p->flash_flicker_scale,
                                       p->flash_flicker_turn, &s->flash_rings[i]);
        const uint8_t ca = p->flash_center_color.a, ra = p->flash_rim_color.a;
        // The same fade as the strands', over the last quarter: level 14336 with alpha 128 gives
        // 128 * 2048 >> 12 = 64. A negative level counts as full alpha but has radius 0.
        const bool full = p->flash_level[i] <= 0x2FFF;
        s->flash_center_alpha[i] = full ? ca : static_cast<uint8_t>((ca * (kFull - level)) >> 12);
        s->flash_rim_alpha[i] = full ? ra : static_cast<uint8_t>((ra * (kFull - level)) >> 12);
    }
}

// Builds the bolts in the aim's own frame, with y running from the actor towards the target and x
// and z holding the swing. They are therefore drawn with aim_mtx, not with the view matrix the
// other points use.
void bolt_points(const FxSurgePart* p, Scratch* s) {
    const FxSurgeBolts& set = p->bolt;
    for (int32_t k = 0; k < kFxSurgeBolts; ++k) {
        const Seeds sd = seeds(set.cycle[k], k, kBoltSeeds);
        const int32_t sign = odd(k) ? -1 : 1;
        int32_t pj = clamp_full(set.progress[k]);
        for (int32_t j = 0; j < kBoltPoints; ++j) {
            // The swing is zero at progress 0, so the bolts all leave from the same point whatever
            // their seeds.
            const float swing = sn(itrunc(static_cast<float>(pj) * kBoltSwell)) * set.amplitude;
            const int64_t q = pj;
            const int32_t i0 = sign * itrunc(sn(8 * q + sd.h3) * 2816.0f), i1 = sign * itrunc(sn(23 * q + sd.h3) * 768.0f);
            const int32_t i2 = sign * itrunc(cs(23 * q + sd.h2) * 768.0f);
            const int64_t a = int64_t{sd.a0} + i0 + i1;
            s->bolt_points[k][j] = {sn(int64_t{sd.h2} + i0 + i1) * sn(a) * swing,
                                    p->aim_len * kBoltReach * static_cast<float>(pj) / kFullF,
                                    cs(int64_t{sd.h2} + i0 + i2) * sn(a) * swing};
            pj = clamp_full(pj - set.step);
        }
        s->bolt_alpha[k] = strand_alpha(set.progress[k], set.color.a);
    }
}

// Spreads 64 ray tips about the origin. Both angles start from the tick count, so the whole set
// turns from tick to tick, the second angle at a quarter of the spin.
void ray_points(const FxSurgePart* p, Scratch* s) {
    const int64_t n = p->tick_count;
    const float r0 = odd(p->tick_count) ? p->ray_radius : p->ray_radius * kRayBreath;
    // Size 0 still counts as on and gives rays of no length; only a negative size turns them off.
    s->ray_on = p->ray_size < 0 ? 0 : 1;
    const float r = s->ray_on ? r0 * static_cast<float>(p->ray_size) / kFullF : 0.0f;
    int64_t e = int64_t{p->ray_spin} * n - 1885, f = int64_t{p->ray_spin / 4} * n + 18364;
    s->ray_center = p->origin;
    for (int32_t m = 0; m < kRays; ++m) {
        s->ray_points[m] = {p->origin.x + -cs(f) * sn(e) * r, p->origin.y + -cs(e) * r, p->origin.z + sn(f) * sn(e) * r};
        // Fixed steps scatter the directions without a table. Each ray builds on the one before,
        // so a change to either step or to the loop's order moves the whole set.
        e = fx_angle(e + 25477), f = fx_angle(f + 37732);
    }
    s->ray_draw_alpha = p->ray_alpha;
    // The fade narrows the rays and leaves their length and alpha alone: a fade of 8192 halves
    // both widths, and 16384 brings them to zero.
    const float left = static_cast<float>(kFull - p->ray_fade);
    s->ray_draw_width_in = left * p->ray_width_in / kFullF;
    s->ray_draw_width_out = left * p->ray_width_out / kFullF;
}

void shock_points(const FxSurgePart* p, Scratch* s) {
    FxRingBandPoints& band = s->shock;
    band.centre = p->origin;
    // A spin of 1024 is half the spacing of 2048 between points, so the ring's corners shift by
    // half a segment on every other tick.
    const int32_t a = odd(p->tick_count) ? p->shock_spin : 0;
    const int32_t level = p->shock_level;
    // The ring fades over the second half of its growth: level 12288 with alpha 128 gives 4096 *
    // 128 / 8192 = 64, and a full level gives 0. That is why the ring can stay at its full level
    // afterwards without showing.
    band.alpha = level < 0x2000 ? p->shock_alpha : static_cast<uint8_t>((kFull - level) * p->shock_alpha / 8192);
    const float ri = static_cast<float>(level) * p->shock_radius / kFullF;
    const float w = static_cast<float>(level) * p->shock_width / kFullF;
    for (int32_t n = 0; n < kFxRingPoints; ++n) {
        const int64_t angle = int64_t{a} + 2048 * n;
        band.first_x[n] = sn(angle) * ri, band.first_y[n] = cs(angle) * ri;
        band.second_x[n] = sn(angle) * (ri + w), band.second_y[n] = cs(angle) * (ri + w);
    }
}

// One segment covers a quarter of the texture's height, and v is not folded back: segment 5 spans
// 1.25 to 1.5.
void set_uv(GfxQuadTex* q, int32_t segment) {
    const float v0 = static_cast<float>(segment) / 4.0f, v1 = static_cast<float>(segment + 1) / 4.0f;
    const float u[4] = {0.0f, 1.0f, 1.0f, 0.0f}, v[4] = {v0, v0, v1, v1};
    for (int i = 0; i < 4; ++i) q->corners[i].s = u[i], q->corners[i].t = v[i];
}

void set_corners(GfxQuadTex* q, const Vec c[4]) {
    for (int i = 0; i < 4; ++i) q->corners[i].x = c[i].x, q->corners[i].y = c[i].y, q->corners[i].z = c[i].z;
}

void set_colour(GfxQuadTex* q, const FxRgba& rgb, uint8_t alpha) {
    const FxRgba c = {rgb.r, rgb.g, rgb.b, alpha};
    std::memcpy(&q->colour, &c, sizeof c);
}

// Draws six joined pieces for each strand from points already in world space. One quad is reused
// throughout, with only its colour, corners and texture rows rewritten between pieces.
void strands_draw(const EffectWorkHeader* h, const FxSurgePart* p, const FxSurgeStrands& set,
                  const Vec points[][kStrandPoints], const uint8_t* alpha) {
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(p->surge_tex[2]), kBlendAdd);
    for (int32_t k = 0; k < kFxSurgeStrands; ++k) {
        set_colour(&q, set.color, alpha[k]);
        for (int32_t seg = 0; seg < kStrandPoints - 1; ++seg) {
            Vec a, b;
            // Reset for each piece, so one piece's bucket does not depend on another's; ray_draw
            // does the opposite.
            float depth[2] = {0.0f, 0.0f};
            point_view_transform(&points[k][seg], h->view, &a, &depth[0]);
            point_view_transform(&points[k][seg + 1], h->view, &b, &depth[1]);
            Vec c[4];
            fx_beam_quad(c, a, b, depth, set.width, set.width);
            set_uv(&q, seg);
            set_corners(&q, c);
            fx_host().prim_add(&q, fx_bucket(depth[0]));
        }
    }
}

void bolt_draw(const FxSurgePart* p, const Scratch& s) {
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(p->surge_tex[2]), kBlendAdd);
    const float w = p->bolt.width;
    for (int32_t k = 0; k < kFxSurgeBolts; ++k) {
        set_colour(&q, p->bolt.color, s.bolt_alpha[k]);
        Vec previous[4];
        for (int32_t seg = 0; seg < kBoltPoints - 1; ++seg) {
            Vec a, b;
            float depth[2] = {0.0f, 0.0f};
            point_view_transform(&s.bolt_points[k][seg], p->aim_mtx, &a, &depth[0]);
            point_view_transform(&s.bolt_points[k][seg + 1], p->aim_mtx, &b, &depth[1]);
            // The bolt tapers to a point at both ends: the first piece starts with width 0 and the
            // last one ends with it.
            const float wa = seg == 0 ? 0.0f : w, wb = seg == kBoltPoints - 2 ? 0.0f : w;
            Vec c[4];
            fx_beam_quad(c, a, b, depth, wa, wb);
            Vec drawn[4] = {c[0], c[1], c[2], c[3]};
            // The middle segments start where the one before ended, so the strip stays joined.
            if (seg > 0 && seg < kBoltPoints - 2) drawn[0] = previous[3], drawn[1] = previous[2];
            // Keeps the piece's own corners, not the joined ones in drawn. Only corners 2 and 3,
            // the far end, are read by the next piece.
            std::memcpy(previous, c, sizeof previous);
            set_uv(&q, seg);
            set_corners(&q, drawn);
            fx_host().prim_add(&q, fx_bucket(depth[0]));
        }
    }
}

void put(FxQuadColours* q, int n, const Vec& c, float dx, float dy, FxRgba colour) {
    q->v[n].colour = colour;
    q->v[n].x = c.x + dx, q->v[n].y = c.y + dy, q->v[n].z = c.z;
}

// Draws a bright disc with a soft band round it. The ring offsets are added after the centre is
// brought to camera space, so the disc faces the camera at a single depth, and one bucket, offset
// by twice the band radius, serves all its quads.
void ring_disc_draw(FxQuadColours* q, const Mtx view, const Vec& centre, float band, const Rings& r, FxRgba middle,
                    FxRgba rim) {
    Vec c;
    float depth = 0.0f;
    point_view_transform(&centre, view, &c, &depth);
    const int32_t bucket = fx_bucket(depth, 2.0f * band);
    const FxRgba edge = {rim.r, rim.g, rim.b, 0};
    // One quad covers two of the sixteen segments: the centre and three rim points. For m = 7
    // these are points 14, 15 and 16, the last closing the circle.
    for (int32_t m = 0; m < 8; ++m) {
        q->v[0].colour = middle;
        q->v[0].x = c.x, q->v[0].y = c.y, q->v[0].z = c.z;
        for (int32_t v = 1; v < 4; ++v) put(q, v, c, r.x[0][2 * m + v - 1], r.y[0][2 * m + v - 1], rim);
        fx_host().prim_add(q, bucket);
    }
    // The band fades outward because its outer corners carry the rim's colour with alpha 0.
    for (int32_t n = 0; n < 16; ++n) {
        put(q, 0, c, r.x[0][n], r.y[0][n], rim);
        put(q, 1, c, r.x[0][n + 1], r.y[0][n + 1], rim);
        put(q, 2, c, r.x[1][n + 1], r.y[1][n + 1], edge);
        put(q, 3, c, r.x[1][n], r.y[1][n], edge);
        fx_host().prim_add(q, bucket);
    }
}

// The two glows keep a constant alpha and vanish by shrinking, while the flashes keep their size
// and take a fading alpha from the scratch record.
void rings_draw(const EffectWorkHeader* h, const FxSurgePart* p, const Scratch& s) {
    FxQuadColours q;
    fx_quad_colours_prepare(&q, kFxCameraSpace, kBlendAdd);
    for (int i = 0; i < 2; ++i)
        ring_disc_draw(&q, h->view, p->glow_pos[i], s.glow_band[i], s.glow_rings[i], p->glow_center_color, p->glow_rim_color);
    const FxRgba cc = p->flash_center_color, rc = p->flash_rim_color;
    for (int32_t i = 0; i < kFxSurgeFlashes; ++i) {
        ring_disc_draw(&q, h->view, p->flash_pos[i], s.flash_band[i], s.flash_rings[i],
                       {cc.r, cc.g, cc.b, s.flash_center_alpha[i]}, {rc.r, rc.g, rc.b, s.flash_rim_alpha[i]});
    }
}

void ray_draw(const EffectWorkHeader* h, const FxSurgePart* p, const Scratch& s) {
    if (s.ray_on == 0) return;
    FxQuadTexColours q;
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(p->surge_tex[1]), kBlendAdd);
    const float u[4] = {0.0f, 1.0f, 1.0f, 0.0f}, v[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    const uint8_t* in = p->ray_inner_color;
    const uint8_t* out = p->ray_outer_color;
    for (int i = 0; i < 4; ++i) {
        q.v[i].u = u[i], q.v[i].v = v[i];
        // Corners 0 and 1 lie at the centre and 2 and 3 at the tip, where the alpha is 0, so a ray
        // dissolves outward.
        q.v[i].colour = i < 2 ? FxRgba{in[0], in[1], in[2], s.ray_draw_alpha} : FxRgba{out[0], out[1], out[2], 0};
    }
    Vec centre;
    float depth[2] = {0.0f, 0.0f};
    point_view_transform(&s.ray_center, h->view, &centre, &depth[0]);
    for (int32_t m = 0; m < kRays; ++m) {
        Vec tip;
        point_view_transform(&s.ray_points[m], h->view, &tip, &depth[1]);
        Vec c[4];
        // depth[0] is kept from ray to ray: each ray sorts by the nearest depth so far.
        fx_beam_quad(c, centre, tip, depth, s.ray_draw_width_in, s.ray_draw_width_out);
        for (int i = 0; i < 4; ++i) q.v[i].x = c[i].x, q.v[i].y = c[i].y, q.v[i].z = c[i].z;
        fx_host().prim_add(&q, fx_bucket(depth[0]));
    }
}

// Sets the light for the phase and sends it on every update. It waits at the actor, travels with
// the flight, then stays at the target until it has faded.
void light_step(FxSurgePart* p, const Scratch& s) {
    const int32_t phase = p->phase;
    p->light_pos = s.actor;
    if (phase <= kGlowing) {
        // From a level of 0 or more this gives 256 at once and holds it there.
        p->light_level = p->light_level + kLightIdleLevel < kLightIdleLevel ? p->light_level + kLightIdleLevel
                                                                             : kLightIdleLevel;
    } else if (phase == kCharging) {
        // The cap applies before the step, so the level settles at 8192: from 256 it goes 2304,
        // 4352, 6400, 8192 and stays.
        p->light_level = (p->light_level < kLightChargeTop ? p->light_level : kLightChargeTop) + kLightChargeStep;
    } else if (phase == kFlying) {
        p->light_travel = fx_angle(int64_t{p->light_travel} + p->bolt.speed);
        // The travel counter may run past kFull while the phase lasts; the clamp keeps the light
        // from passing the target.
        const float t = static_cast<float>(clamp_full(p->light_travel));
        p->light_pos = {s.actor.x + p->aim_dir.x * t / kFullF, s.actor.y + p->aim_dir.y * t / kFullF,
                        s.actor.z + p->aim_dir.z * t / kFullF};
        p->light_level = kFull;
    } else if (phase < kDying) {
        p->light_pos = s.target;
        p->light_level = kFull;
    } else {
        p->light_pos = s.target;
        // From the full 16384 the light takes sixteen ticks to go out, and the last step is cut to
        // land on 0.
        if (p->light_level > 0) p->light_level = p->light_level < kLightDim ? 0 : p->light_level - kLightDim;
    }
    fx_light_point(p->light_slot, static_cast<uint16_t>(p->light_flags), p->light_color, p->light_level, p->light_pos,
                   kLight);
}

// Moves repeating counters. Keeping the excess preserves the spacing between them: 16128 plus 1152
// is 17280, which wraps to 896. A single subtraction is enough only while the speed is at most
// kFull. The raised lap count gives the next run new seeds.
void wrap(int32_t* progress, int32_t* cycle, int32_t count, int32_t speed) {
    for (int32_t k = 0; k < count; ++k) {
        progress[k] = fx_angle(int64_t{progress[k]} + speed);
        if (progress[k] >= kFull) progress[k] -= kFull, ++cycle[k];
    }
}

// Lets counters finish the lap they are in and then hold at kFull, where strands, bolts and
// flashes have alpha 0. The lap count is left alone, so the paths do not jump during the fade.
void run_out(int32_t* progress, int32_t count, int32_t speed) {
    for (int32_t k = 0; k < count; ++k) {
        const int32_t next = fx_angle(int64_t{progress[k]} + speed);
        progress[k] = next > kFull ? kFull : next;
    }
}

int32_t grow(int32_t level, int32_t speed) {
    const int32_t next = fx_angle(int64_t{level} + speed);
    return next > kFull ? kFull : next;
}
int32_t shrink(int32_t level) { return level <= kRingShrink ? 0 : level - kRingShrink; }

// Advances what the phase allows, and nothing before kGathering. The gathering strands and bolts
// stop repeating after the first fade phase, the burst strands and flashes one phase later, after
// kRunOut, so the target goes on bursting while the source dies down.
void counters_step(EffectWorkHeader* h, FxSurgePart* p) {
    const int32_t phase = p->phase;
    if (phase < kGathering) return;
    if (phase <= kEffectPhaseFadeFirst) {
        wrap(p->gather.progress, p->gather.cycle, kFxSurgeStrands, p->gather.speed);
    } else {
        run_out(p->gather.progress, kFxSurgeStrands, p->gather.speed);
    }
    if (phase == kGathering) return;
    if (phase <= kEffectPhaseFadeFirst) {
        p->glow_level[0] = grow(p->glow_level[0], p->glow_speed);
        // Bolts wait for kFlying, though the first glow already grows from kGlowing.
        if (phase >= kFlying) wrap(p->bolt.progress, p->bolt.cycle, kFxSurgeBolts, p->bolt.speed);
    } else {
        p->glow_level[0] = shrink(p->glow_level[0]);
        run_out(p->bolt.progress, kFxSurgeBolts, p->bolt.speed);
    }
    if (phase >= kBursting) {
        if (phase <= kRunOut) {
            // Raised again on every tick from kBursting to kRunOut; the module main clears it when
            // the part ends.
            h->hit = 1;
            wrap(p->burst.progress, p->burst.cycle, kFxSurgeStrands, p->burst.speed);
        } else {
            run_out(p->burst.progress, kFxSurgeStrands, p->burst.speed);
        }
        if (phase <= kRunOut) {
            p->glow_level[1] = grow(p->glow_level[1], p->glow_speed);
            wrap(p->flash_level, p->flash_cycle, kFxSurgeFlashes, p->flash_speed);
        } else {
            p->glow_level[1] = shrink(p->glow_level[1]);
            run_out(p->flash_level, kFxSurgeFlashes, p->flash_speed);
        }
    }
    if (phase >= kCharging && phase <= kEffectPhaseFadeFirst) {
        p->ray_size = grow(p->ray_size, p->ray_speed);
    } else if (phase >= kRunOut) {
        // Full length is forced here, so the fade starts from complete rays even if the phase was
        // raised before they had grown.
        p->ray_size = kFull;
        p->ray_fade = grow(p->ray_fade, p->ray_speed);
    }
    // The shock ring runs once: at a speed of 512 it reaches the full level in 32 ticks and then
    // holds there, invisible.
    if (phase >= kCharging) p->shock_level = grow(p->shock_level, p->shock_speed);
}

void strands_init(FxSurgeStrands* set, int32_t step, float radius, float width) {
    // Negative starts stagger the strands. With k = 4 the progress is -1024, and the first step of
    // 1152 brings it to 128, while strand 0 is already at 1152.
    for (int32_t k = 0; k < kFxSurgeStrands; ++k) set->progress[k] = -256 * k;
    set->speed = 1152, set->step = step, set->radius = radius, set->width = width;
    set->color = {128, 128, 128, 96};
}

int32_t surge_start(FxSurgePart* p, const FxSurgeLook& look) {
    // Must come first: it clears the phase, laps, levels and tick count on which the later steps
    // build, and the texture handles are stored in this same record.
    std::memset(p, 0, sizeof(*p));
    // A missing texture does not stop the set-up; the part is filled in completely and the result
    // is told only at the end.
    const int all = fx_textures_take(p->surge_tex, kTextures, 4);
    strands_init(&p->burst, 768, look.burst_radius, look.burst_width);
    strands_init(&p->gather, 848, look.gather_radius, look.gather_width);
    p->glow_radius[0] = 6.0f, p->glow_radius[1] = 12.0f;
    p->glow_outer_scale = 2.0f, p->glow_flicker_turn = 2048, p->glow_flicker_scale = 1.05f;
    p->glow_speed = look.glow_speed;
    p->glow_center_color = {223, 239, 255, 128};
    p->glow_rim_color = {0, 32, 255, 128};
    for (int32_t i = 0; i < kFxSurgeFlashes; ++i) {
        p->flash_radius[i] = look.flash_radius;
        // Staggers the flashes as the strands are, so they do not burst together.
        p->flash_level[i] = -1024 * i;
    }
    p->flash_outer_scale = 2.0f, p->flash_flicker_turn = 2048, p->flash_flicker_scale = 1.05f;
    p->flash_speed = 1280;
    p->flash_center_color = {223, 239, 255, 128};
    p->flash_rim_color = {0, 32, 255, 128};
    for (int32_t k = 0; k < kFxSurgeBolts; ++k) p->bolt.progress[k] = -512 * k;
    // Eight steps of 1024 make a bolt's tail half a run long.
    p->bolt.speed = look.bolt_speed, p->bolt.step = 1024, p->bolt.amplitude = 32.0f, p->bolt.width = look.bolt_width;
    p->bolt.color = {128, 128, 128, 96};
    p->ray_speed = 4096, p->ray_spin = 512;
    p->ray_width_in = look.ray_width_in, p->ray_width_out = look.ray_width_out, p->ray_radius = 30.0f;
    const uint8_t ray_in[3] = {112, 120, 128}, ray_out[3] = {16, 64, 255};
    std::memcpy(p->ray_inner_color, ray_in, 3), std::memcpy(p->ray_outer_color, ray_out, 3);
    p->ray_alpha = 255;
    p->shock_radius = 80.0f, p->shock_width = look.shock_width;
    const uint8_t shock_out[3] = {96, 112, 128}, shock_in[3] = {16, 64, 128};
    std::memcpy(p->shock_outer_color, shock_out, 3), std::memcpy(p->shock_inner_color, shock_in, 3);
    p->shock_alpha = 128, p->shock_spin = 1024, p->shock_speed = 512;
    p->light_slot = kLightSlot, p->light_flags = kLightFlags;
    p->light_color[0] = 32, p->light_color[1] = 64, p->light_color[2] = 255;
    return all ? kFxGoOn : kFxFinished;
}

// Draws one tick from the header's actor and target points, which must be final by now. The aim
// frame and the origin come first because the glows, bolts, rays and shock ring are built from
// them.
void surge_update(EffectWorkHeader* h, FxSurgePart* p) {
    const Vec a = h->actor_point, t = h->target_point0;
    int32_t pitch = 0, heading = 0;
    fx_beam_aim(&a, &t, &pitch, &heading);
    h->root_position = a;
    h->root_rotation[0] = pitch, h->root_rotation[1] = heading, h->root_rotation[2] = 0;
    fx_transform(h);
    p->origin = a;
    // Left at full length on purpose of use: the light multiplies it by a share from 0 to 1 to
    // move between actor and target, and its length gives the bolts their reach.
    vec_sub(&t, &a, &p->aim_dir);
    p->aim_len = vec_mag(&p->aim_dir);
    // Copied only after fx_transform has worked on the root position and angles set above;
    // bolt_draw reads this copy.
    std::memcpy(p->aim_mtx, h->root_modelview, sizeof(Mtx));
    Scratch s;
    s.actor = a, s.target = t;
    burst_points(p, &s);
    gather_points(p, &s);
    glow_points(p, &s);
    flash_points(p, &s);
    bolt_points(p, &s);
    ray_points(p, &s);
    shock_points(p, &s);
    strands_draw(h, p, p->burst, s.burst_points, s.burst_alpha);
    strands_draw(h, p, p->gather, s.gather_points, s.gather_alpha);
    bolt_draw(p, s);
    fx_ring_band_draw(h, p->shock_level, p->shock_inner_color, p->shock_outer_color, s.shock);
    rings_draw(h, p, s);
    ray_draw(h, p, s);
    light_step(p, s);
    // Comes after the draws and the light, so new counter values show on the next tick.
    counters_step(h, p);
    // Its parity drives the flicker of the glows, flashes, rays and shock ring, and its value
    // turns the rays.
    ++p->tick_count;
}

// The fallback is loaded first, so it stands whenever the call leaves the point unwritten.
Vec owner_point_or(int32_t point, const Vec& fallback) {
    Vec v = fallback;
    fx_frame_owner_point(point, &v);
    return v;
}

}  // namespace

// A command of zero or more starts the part, and the frame and joints only once that has
// succeeded; a negative one runs a tick. The tick settles the actor and source points, updates the
// part, raises its phase and closes the frame.
int32_t fx_surge_module_main(void* work, int32_t command, const FxSurgeModule& m) {
    auto* w = static_cast<FxSurgeWork*>(work);
    EffectWorkHeader* h = &w->header;
    FxSurgePart* p = &w->part;
    if (command >= 0) {
        const int32_t started = surge_start(p, m.look);
        if (started != kFxGoOn) return started;
        fx_frame_start(h);
        fx_frame_bind(m.joints, m.joint_count);
        return kFxGoOn;
    }
    if (m.actor == FxSurgeActor::mean_of_four) {
        fx_frame_tick_camera(h);
        // Read before the four points because this place is their fallback: a point that is not
        // written then counts as point 0 in the mean.
        fx_frame_owner_point(0, &h->actor_point);
        fx_frame_target_point(h);
        Vec pts[4];
        for (int32_t i = 0; i < 4; ++i) pts[i] = owner_point_or(i, h->actor_point);
        const Vec sum = plus(plus(pts[0], pts[1]), plus(pts[2], pts[3]));
        h->actor_point = {sum.x * 0.25f, sum.y * 0.25f, sum.z * 0.25f};
        // Follows the change of the actor point, so that the aim is taken from the mean and not
        // from point 0.
        fx_frame_aim(h);
        p->source_pos = h->actor_point;
    } else {
        fx_frame_tick_begin(h);
        const Vec p0 = owner_point_or(0, h->actor_point), p1 = owner_point_or(1, h->actor_point);
        const Vec sum = plus(p0, p1);
        h->actor_point = {sum.x * 0.5f, sum.y * 0.5f, sum.z * 0.5f};
        // In this mode the gathering strands close on point 2, apart from the midpoint from which
        // the bolts and rays leave.
        fx_frame_owner_point(2, &p->source_pos);
    }
    const int32_t f = h->frame;
    if (f >= kStartFrame) {
        // Updates before the steps below, so a phase raised on this tick is first drawn and
        // counted on the next. Past the last fade phase nothing is drawn.
        if (p->phase <= kEffectPhaseFadeLast) surge_update(h, p);
        for (int32_t i = 0; i < m.step_count; ++i) {
            // The whole table is tried on every tick. Steps whose frame has passed are skipped
            // when the phase is not raised by them, and several can take effect in one tick, in
            // table order.
            if (f < m.steps[i].frame || !fx_phase_floor(&p->phase, m.steps[i].phase)) continue;
            if (m.steps[i].phase == kEffectPhaseEnded) {
                h->hit = 0;
                h->end_state = kEffectEndStateEnded;
            }
        }
    }
    if (p->phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    static constexpr FxEnding kEnding = {.cap = 299, .rule = FxCap::above, .hit_answer = kFxHit};
    return fx_frame_tick_end(h, kEnding);
}
