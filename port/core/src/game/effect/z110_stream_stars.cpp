// z110: sparks spiral in on the actor while a glow disc swells on it; an orb of
// spark beams and a shock ring burst from it and a light leaves it for the
// targets; then pointed streams fly from the actor along the line to each
// target in turn and beyond, while at every target a glow swells, stars
// flicker and sparks burst outward under the hit. All of it fades and the
// effect ends 22 ticks after the fade begins. A texture that no longer resolves
// leaves its quads without one; they are queued all the same.
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_actor_rows.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_glow_disc.h"
#include "port/core/src/game/fxkit/fx_math.h"
#include "port/core/src/game/fxkit/fx_quads.h"

namespace {

// Keeps the particles as integer counters and rebuilds their shapes from these on every tick. tick
// reads the actor and target points, calls update, and only then raises the phase, so a new phase
// takes effect on the following tick. update fills a Scratch with shapes, queues quads from it,
// places the light and last steps the counters of the phases reached so far. When the fade counter
// is full, update marks the phase as ended and tick reports that in end_state.
constexpr int32_t kJoints[] = {1};
constexpr FxEnding kEnding = {249, FxCap::above, kFxHit};
struct Switch {
    int32_t frame, phase;
};
// The list climbs in both frame and phase. update compares phases with >=, so the fade phase has
// to stay above kStriking for the strike's groups to run on through it.
constexpr Switch kSwitches[] = {{10, 1}, {20, 2}, {54, 3}, {60, 4}, {72, 5}, {150, kEffectPhaseFadeLast}};
// What each phase starts: the gathering sparks, the actor's glow, the orb and
// ring, the streams, then the strike at the targets.
constexpr int32_t kGathering = 1, kGlowing = 2, kBursting = 3, kStreaming = 4, kStriking = 5;

constexpr int32_t kTextureCount = 4;
constexpr int32_t kTextures[kTextureCount] = {1, 37, 36, 23};
constexpr int32_t kTexOrb = 1, kTexSpark = 2;

// Counters are fixed point, with 0x4000 standing for 1.0: share turns 0x1000 into 0.25.
constexpr int32_t kLife = 0x4000;
constexpr int32_t kGatherSparks = 48, kBurstSparks = 32, kStreams = 32, kStars = 10, kOrbBeams = 48;
constexpr int32_t kSparkPoints = 7, kStreamPoints = 11, kStarPoints = 13;
constexpr int32_t kGatherStep = 1152, kGatherSpacing = 848, kBurstStep = 1152, kBurstSpacing = 768;
// A stream's counter runs past its visible life to 32 * 896 + 16384 = 45056. The 32 starts in
// start_part lie 1408 apart, and 32 * 1408 is 45056 too, so the streams are spread evenly over one
// cycle.
constexpr int32_t kStreamStep = 1104, kStreamSpacing = 896, kStreamEnd = 32 * kStreamSpacing + kLife;
// The fade lasts 22 ticks: 21 steps of 768 make 16128 and the next one passes 16384. kGlowFall has
// the same size, so a full glow reaches zero on that same tick.
constexpr int32_t kStarStep = 1536, kGlowStep = 512, kGlowFall = 768, kFadeStep = 768;
constexpr int32_t kOrbStep = 4096, kOrbFadeStep = 1024, kRingStep = 512;
constexpr float kGatherRadius = 20.0f, kGatherWidth = 0.3f, kBurstReach = 60.0f, kBurstWidth = 0.6f;
constexpr float kStreamSpread = 32.0f, kStreamWidth = 4.0f, kStreamReach = 1.2f;
constexpr float kGlowRadius[2] = {6.0f, 12.0f}, kRatio = 2.0f, kFlicker = 1.05f, kStarRadius = 10.0f, kStarReach = 24.0f;
// A whole turn is 65536. 0xAAA is half of a twelfth of that, so on odd ticks a star's corners fall
// midway between their even places.
constexpr int32_t kGlowTurn = 0x800, kStarTurn = 0xAAA;
constexpr uint8_t kParticleAlpha = 0x60;
constexpr FxRgba kParticle = {0x80, 0x80, 0x80, kParticleAlpha};
constexpr FxRgba kGlowCentre = {0xDF, 0xEF, 0xFF, 0x80}, kGlowRim = {0x00, 0x20, 0xFF, 0x80};
constexpr float kOrbRadius = 30.0f, kOrbCentreWidth = 0.5f, kOrbTipWidth = 1.0f;
constexpr FxRgba kOrbCentre = {0x60, 0x70, 0x80, 0xFF}, kOrbTip = {0x10, 0x40, 0xFF, 0};
constexpr float kRingRadius = 80.0f, kRingWidth = 8.0f;
constexpr FxRgba kRingOuter = {0x60, 0x70, 0x80, 0x80}, kRingInner = {0x10, 0x40, 0x80, 0};
constexpr int32_t kRingTurn = 2048;
constexpr uint8_t kLightColour[3] = {0x20, 0x40, 0xFF};
constexpr uint16_t kLightFlags = 4;
constexpr SBL_LightPointDesc kLight = {0.99f, 3.5f, 2};
constexpr int32_t kBlendAdd = 1;

struct StreamPart {
    uint32_t tex[kTextureCount];
    int32_t age;
    int32_t phase;
    int32_t fade;
    Vec target[kEffectWorkRows];
    // A counter is negative until its particle first sets off. The pass number goes up at each
    // wrap and selects a new path.
    int32_t burst[kBurstSparks], burst_pass[kBurstSparks];
    int32_t gather[kGatherSparks], gather_pass[kGatherSparks];
    int32_t glow_growth[2];  // the actor's, the targets'
    int32_t star[kStars], star_pass[kStars];
    int32_t stream[kStreams], stream_pass[kStreams];
    int32_t orb_growth, orb_fade;
    int32_t ring_growth;
    int32_t light, light_travel;
    Vec light_position;
};

struct Layout {
    EffectWorkHeader header;
    StreamPart part;
};
// Layout is laid over the raw work block that z110_main receives, so StreamPart can grow only up
// to this bound.
static_assert(sizeof(Layout) <= 2776);

// Lives for one call of update and is not cleared first. dist and target_mtx are filled only below
// target_count, so readers have to respect that count.
struct Scratch {
    Vec origin, start;
    Mtx target_mtx[kEffectWorkRows];
    float dist[kEffectWorkRows];
    Vec gather[kGatherSparks][kSparkPoints];
    uint8_t gather_alpha[kGatherSparks];
    Vec burst[kBurstSparks][kSparkPoints];
    uint8_t burst_alpha[kBurstSparks];
    Vec stream[kStreams][kStreamPoints];
    uint8_t stream_alpha[kStreams];
    DiscShape glow[2];
    float glow_allowance[2];
    Vec star_offset[kStars];
    float star_inner[kStars], star_outer[kStars], star_allowance[kStars];
    uint8_t star_alpha[kStars][2];
    Vec orb[kOrbBeams];
    float orb_width[2];
    float ring_inner[17][2], ring_outer[17][2];
    uint8_t ring_alpha;
};

// Lets the shapes ask for a trailing point at any time: it waits at 0 before setting off and rests
// at kLife after arriving.
int32_t clamp_life(int32_t c) { return c < 0 ? 0 : (c > kLife ? kLife : c); }
float share(int32_t c) { return static_cast<float>(c) / 16384.0f; }
bool odd(const StreamPart* p) { return (p->age & 1) != 0; }
Vec plus(const Vec& a, const Vec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec scaled(const Vec& v, float s) { return {v.x * s, v.y * s, v.z * s}; }

int start_part(EffectWorkHeader* h, StreamPart* p) {
    std::memset(p, 0, sizeof(*p));
    const int all = fx_textures_take(p->tex, kTextures, kTextureCount);
    h->root_scale = {1.0f, 1.0f, 1.0f};
    // Negative starts stagger the group. Spark 31 begins at -39680 and, at 1152 a tick, passes
    // zero on its 35th step.
    for (int32_t i = 0; i < kBurstSparks; ++i) p->burst[i] = -1280 * i;
    // 48 starts a third of 1024 apart fill one life of 16384, which keeps the flow of sparks even
    // across the wrap.
    for (int32_t i = 0; i < kGatherSparks; ++i) p->gather[i] = -(1024 * i / 3);
    for (int32_t i = 0; i < kStars; ++i) p->star[i] = -(kLife * i / kStars);
    for (int32_t i = 0; i < kStreams; ++i) p->stream[i] = -1408 * i;
    return all;
}

// --- Particle angles -------------------------------------------------------

struct Angles {
    int64_t a2, a3, base;
};

// The base angle is pushed out of two narrow sectors.
Angles angles(int64_t a1, int64_t a2, int64_t a3) {
    const int64_t low = a1 & 0xFFFF;
    // The direction's y is the cosine of this angle, so near 0 and 0x8000 a spark would head
    // almost straight up or down. Such a base moves on by a2 % 12288: 0x8000 with an a2 of 9046
    // becomes 41814.
    const bool pushed = low <= 0x1000 || (low >= 0x7001 && low <= 0x8FFF);
    return {a2, a3, a1 + (pushed ? a2 % 12288 : 0)};
}

// The angles depend on index and pass alone, with no random draw, so a spark keeps its path for a
// whole pass. The products are 64-bit to leave room as passes mount up.
Angles spark_angles(int32_t i, int32_t n) {
    return angles(int64_t{n} * 0x7863 + int64_t{i} * 0x5863, int64_t{n} * 0x7956 + int64_t{i} * 0x2356,
                  int64_t{n} * 0x7623 + int64_t{i} * 0x5423);
}

// Gives a unit direction for position s along a life. Because it depends on nothing that changes
// within a pass, an earlier s gives a point the head has already been through, which is what makes
// the trails follow their heads. Over one life the fast sway goes round 8 times, 32 * 16384 /
// 65536, and the slow one 1.5 times; odd sparks sway the opposite way.
Vec spark_direction(const Angles& g, int32_t i, int32_t s) {
    const int32_t sign = (i & 1) != 0 ? -1 : 1;
    const int64_t w = 32 * int64_t{s} + g.a3, v = 6 * int64_t{s} + g.a3;
    const int32_t u0 = sign * fx_trunc(336.0f * fx_sin16(w)), u1 = sign * fx_trunc(1536.0f * fx_cos16(v));
    const int32_t u2 = sign * fx_trunc(336.0f * fx_cos16(w)), u3 = sign * fx_trunc(1792.0f * fx_sin16(v));
    const int64_t theta = g.base + u0 + u3, phi = g.a2 + u1 + u2;
    return {fx_sin16(theta) * fx_sin16(phi), fx_cos16(theta), fx_sin16(theta) * fx_cos16(phi)};
}

// --- Shapes ----------------------------------------------------------------

void gather_shape(const StreamPart* p, Scratch* s) {
    for (int32_t i = 0; i < kGatherSparks; ++i) {
        const int32_t c = p->gather[i];
        const Angles g = spark_angles(i, p->gather_pass[i]);
        for (int32_t k = 0; k < kSparkPoints; ++k) {
            // Each point lags the one before by 848. With the head at 4096, its radius is 15,
            // while the last point, 5088 behind, still waits at 20.
            const int32_t at = clamp_life(c - k * kGatherSpacing);
            const float rho = kGatherRadius * share(kLife - at);
            s->gather[i][k] = plus(s->origin, scaled(spark_direction(g, i, at), rho));
        }
        const int32_t d = clamp_life(c);
        // Fades in over the first 2048 and out over the last 4096: a counter of 1152 gives 54, and
        // 0x3000 still gives the full 96. The clamped d makes a spark that has not set off give 0
        // instead of a negative value cut to a byte.
        s->gather_alpha[i] = static_cast<uint8_t>(
            c <= 0x7FF ? (d * kParticleAlpha) >> 11 : (c < 0x3000 ? kParticleAlpha : ((kLife - d) * kParticleAlpha) >> 12));
    }
}

// These points are relative to a target, so one set serves all of them and spark_trail adds the
// position. The alpha needs no clamp at the top, since run keeps the counter at or below kLife.
void burst_shape(const StreamPart* p, Scratch* s) {
    for (int32_t i = 0; i < kBurstSparks; ++i) {
        const int32_t c = p->burst[i];
        const Angles g = spark_angles(i, p->burst_pass[i]);
        for (int32_t k = 0; k < kSparkPoints; ++k) {
            const int32_t at = clamp_life(c - k * kBurstSpacing);
            s->burst[i][k] = scaled(spark_direction(g, i, at), kBurstReach * share(at));
        }
        s->burst_alpha[i] = static_cast<uint8_t>(c < 0x3000 ? kParticleAlpha : (kLife - c) * kParticleAlpha / 4096);
    }
}

void stream_shape(const EffectWorkHeader* h, const StreamPart* p, Scratch* s) {
    const int32_t n = h->target_count;
    for (int32_t i = 0; i < kStreams; ++i) {
        const int32_t c = p->stream[i], pass = p->stream_pass[i];
        // Streams are dealt to the targets in turn: with three targets, stream 4 goes to target 1.
        // particle_draws picks its matrix by the same i % n, and the two have to agree. The test
        // on n also prevents a division by zero.
        const float dist = n > 0 ? s->dist[i % n] : 0.0f;
        const Angles g = angles(int64_t{pass} * 0x0863 + int64_t{i} * 0x5863, int64_t{pass} * 0x0956 + int64_t{i} * 0x2356,
                                int64_t{pass} * 0x0623 + int64_t{i} * 0x5423);
        const int32_t sign = (i & 1) != 0 ? -1 : 1;
        for (int32_t k = 0; k < kStreamPoints; ++k) {
            const int32_t at = clamp_life(c - k * kStreamSpacing);
            // The sine peaks where 1.8 * at is a quarter turn, at about 9102. The stream is
            // therefore widest two thirds of the way to the target and has drawn in to a radius of
            // about 10 at its end.
            const float rho = kStreamSpread * fx_sin16(fx_trunc(1.8f * static_cast<float>(at)));
            const int32_t w1 = sign * fx_trunc(2816.0f * fx_sin16(g.a3 + 8 * int64_t{at}));
            const int32_t w2 = sign * fx_trunc(768.0f * fx_sin16(g.a3 + 23 * int64_t{at}));
            const int32_t w3 = sign * fx_trunc(768.0f * fx_sin16(g.a2 + 0x4000 + 23 * int64_t{at}));
            const int64_t theta = g.base + w1 + w2, phi = g.a2 + w1 + w2, psi = g.a2 + 0x4000 + w1 + w3;
            // y runs along the line to the target, and the target's matrix turns it into place. At
            // kLife it is 1.2 times the distance, a fifth beyond the target.
            s->stream[i][k] = {rho * fx_sin16(theta) * fx_sin16(phi), kStreamReach * dist * share(at),
                               rho * fx_sin16(theta) * fx_sin16(psi)};
        }
        // Stream counters go far past kLife, so the value is capped before the subtraction. A
        // spent stream stays at alpha 0 until it wraps.
        s->stream_alpha[i] = static_cast<uint8_t>(
            c < 0x3000 ? kParticleAlpha : ((kLife - (c < kLife ? c : kLife)) * kParticleAlpha) >> 12);
    }
}

void glow_and_star_shapes(const StreamPart* p, Scratch* s) {
    const float m = odd(p) ? kFlicker : 1.0f;
    for (int g = 0; g < 2; ++g) {
        const float base = share(p->glow_growth[g]) * kGlowRadius[g];
        // On odd ticks the disc is turned and enlarged. The outer radius takes m twice, so it
        // swells by about 10 percent against 5 for the inner one.
        fx_disc_points(&s->glow[g], odd(p) ? kGlowTurn : 0, base * m, base * m * kRatio * m, 1.0f);
        s->glow_allowance[g] = base * m * kRatio;
    }
    for (int32_t i = 0; i < kStars; ++i) {
        const int32_t c = p->star[i], n = p->star_pass[i];
        const int64_t e = int64_t{n} * 0x7863 + int64_t{i} * 0x5863, hh = int64_t{n} * 0x7956 + int64_t{i} * 0x2356;
        // The offset changes only with the pass, so a star grows in one place and reappears
        // elsewhere on the 24-unit sphere after a wrap.
        s->star_offset[i] = scaled({fx_sin16(e) * fx_sin16(hh), fx_cos16(e), fx_sin16(e) * fx_cos16(hh)}, kStarReach);
        const float base = static_cast<float>(clamp_life(c)) * kStarRadius / 16384.0f;
        s->star_inner[i] = base * m;
        s->star_outer[i] = base * m * kRatio * m;
        s->star_allowance[i] = base * m * kRatio;
        const bool fading = c > 0x2FFF;
        s->star_alpha[i][0] = static_cast<uint8_t>(fading ? (kGlowCentre.a * (kLife - clamp_life(c))) >> 12 : kGlowCentre.a);
        s->star_alpha[i][1] = static_cast<uint8_t>(fading ? (kGlowRim.a * (kLife - clamp_life(c))) >> 12 : kGlowRim.a);
    }
}

void orb_and_ring_shapes(const StreamPart* p, Scratch* s) {
    const float rho = kOrbRadius * (odd(p) ? 1.0f : kFlicker) * share(p->orb_growth > 0 ? p->orb_growth : 0);
    for (int32_t k = 0; k < kOrbBeams; ++k) {
        // Age turns the orb: f goes round once in 128 ticks and g once in 512, while the multiples
        // of k spread the beams.
        const int64_t f = 0xF8A3 + 512 * int64_t{p->age} + int64_t{k} * 0x6385;
        const int64_t g = 0x47BC + 128 * int64_t{p->age} + int64_t{k} * 0x9364;
        s->orb[k] = plus(s->origin, scaled({-fx_cos16(g) * fx_sin16(f), -fx_cos16(f), fx_sin16(g) * fx_sin16(f)}, rho));
    }
    // The orb's colours are fixed, so it fades by thinning: both widths reach zero after 16 steps
    // of orb_fade.
    const float narrow = share(kLife - p->orb_fade);
    s->orb_width[0] = narrow * kOrbCentreWidth;
    s->orb_width[1] = narrow * kOrbTipWidth;
    const int32_t g = p->ring_growth;
    s->ring_alpha = static_cast<uint8_t>(g >= 0x2000 ? kRingOuter.a * (kLife - g) / 8192 : kRingOuter.a);
    const float r = kRingRadius * share(g), w = kRingWidth * share(g);
    const int64_t a = odd(p) ? kRingTurn : 0;
    // Seventeen points serve sixteen quads. The last one is a whole turn on from the first and
    // closes the ring.
    for (int32_t k = 0; k < 17; ++k) {
        const int64_t t = a + int64_t{k} * 0x1000;
        s->ring_inner[k][0] = fx_sin16(t) * r, s->ring_inner[k][1] = fx_cos16(t) * r;
        s->ring_outer[k][0] = fx_sin16(t) * (r + w), s->ring_outer[k][1] = fx_cos16(t) * (r + w);
    }
}

// --- Draws -----------------------------------------------------------------

struct Beams {
    GfxQuadTex q;
};

Beams beams(uint32_t tex, FxRgba colour) {
    Beams b{};
    fx_quad_tex_prepare(&b.q, kFxCameraSpace, fx_texture(tex), kBlendAdd);
    std::memcpy(&b.q.colour, &colour, sizeof colour);
    return b;
}

void set_alpha(GfxQuadTex* q, uint8_t alpha) {
    const FxRgba colour = {kParticle.r, kParticle.g, kParticle.b, alpha};
    std::memcpy(&q->colour, &colour, sizeof colour);
}

// Each segment takes the next quarter of the texture and shares its edge value with its neighbour.
// Six spark segments reach 1.5 and ten stream segments 2.5, beyond the range from 0 to 1.
void segment_uv(GfxQuadTex* q, int32_t k) {
    const float v0 = static_cast<float>(k) / 4.0f, v1 = static_cast<float>(k + 1) / 4.0f;
    const float u[4] = {0.0f, 1.0f, 1.0f, 0.0f}, v[4] = {v0, v0, v1, v1};
    for (int n = 0; n < 4; ++n) q->corners[n].s = u[n], q->corners[n].t = v[n];
}

// A spark's trail of points as beams of one width, placed from `at`.
void spark_trail(Beams* b, const Mtx view, const Vec* points, const Vec& at, float width, uint8_t alpha) {
    set_alpha(&b->q, alpha);
    Vec c[kSparkPoints];
    float depth[kSparkPoints];
    for (int32_t k = 0; k < kSparkPoints; ++k) {
        const Vec p = plus(points[k], at);
        point_view_transform(&p, view, &c[k], &depth[k]);
    }
    for (int32_t k = 0; k + 1 < kSparkPoints; ++k) {
        Vec corners[4];
        float pair[2] = {depth[k], depth[k + 1]};
        fx_beam_quad(corners, c[k], c[k + 1], pair, width, width);
        segment_uv(&b->q, k);
        for (int n = 0; n < 4; ++n) b->q.corners[n].x = corners[n].x, b->q.corners[n].y = corners[n].y, b->q.corners[n].z = corners[n].z;
        fx_host().prim_add(&b->q, fx_bucket(pair[0]));
    }
}

void particle_draws(const EffectWorkHeader* h, const StreamPart* p, const Scratch& s) {
    Beams b = beams(p->tex[kTexSpark], kParticle);
    const Vec none = {0.0f, 0.0f, 0.0f};
    for (int32_t i = 0; i < kGatherSparks; ++i) {
        // Passes over sparks that have not set off and those that run has parked at kLife during
        // the fade.
        if (p->gather[i] < 0 || p->gather[i] > kLife - 1) continue;
        spark_trail(&b, h->view, s.gather[i], none, kGatherWidth, s.gather_alpha[i]);
    }
    const int32_t n = h->target_count;
    for (int32_t i = 0; i < kStreams && n > 0; ++i) {
        const float (*m)[4] = s.target_mtx[i % n];
        set_alpha(&b.q, s.stream_alpha[i]);
        Vec c[kStreamPoints];
        float depth[kStreamPoints];
        for (int32_t k = 0; k < kStreamPoints; ++k) point_view_transform(&s.stream[i][k], m, &c[k], &depth[k]);
        Vec last[2] = {};
        // Pointed at both ends, joined between.
        for (int32_t k = 0; k + 1 < kStreamPoints; ++k) {
            Vec corners[4];
            float pair[2] = {depth[k], depth[k + 1]};
            // Zero width at the start of segment 0 and the end of segment 9 makes the points. The
            // literals 9 and, below, 8 belong to a kStreamPoints of 11 and have to change with it.
            fx_beam_quad(corners, c[k], c[k + 1], pair, k == 0 ? 0.0f : kStreamWidth, k == 9 ? 0.0f : kStreamWidth);
            // A middle segment starts on the far edge of the one before, whose corners 3 and 2
            // become its 0 and 1, so a bend opens no gap.
            if (k >= 1 && k <= 8) corners[0] = last[0], corners[1] = last[1];
            last[0] = corners[3], last[1] = corners[2];
            segment_uv(&b.q, k);
            for (int v = 0; v < 4; ++v) b.q.corners[v].x = corners[v].x, b.q.corners[v].y = corners[v].y, b.q.corners[v].z = corners[v].z;
            fx_host().prim_add(&b.q, fx_bucket(pair[0]));
        }
    }
}

void ring_draw(const EffectWorkHeader* h, const StreamPart* p, const Scratch& s) {
    // ring_growth stops at kLife, which this test rejects, so the ring spreads once and is not
    // drawn again.
    if (p->ring_growth < 1 || p->ring_growth > kLife - 1) return;
    FxQuadColours q;
    fx_quad_colours_prepare(&q, kFxCameraSpace, kBlendAdd);
    Vec c;
    float depth = 0.0f;
    point_view_transform(&s.origin, h->view, &c, &depth);
    const FxRgba outer = {kRingOuter.r, kRingOuter.g, kRingOuter.b, s.ring_alpha};
    for (int32_t k = 0; k < 16; ++k) {
        const float* at[4] = {s.ring_inner[k], s.ring_inner[k + 1], s.ring_outer[k + 1], s.ring_outer[k]};
        for (int n = 0; n < 4; ++n) {
            q.v[n].colour = n < 2 ? kRingInner : outer;
            // The offsets are added after the view transform, at the centre's depth, so the ring
            // faces the camera.
            q.v[n].x = c.x + at[n][0], q.v[n].y = c.y + at[n][1], q.v[n].z = c.z;
        }
        fx_host().prim_add(&q, fx_bucket(depth) - 1);
    }
}

void orb_draw(const EffectWorkHeader* h, const StreamPart* p, const Scratch& s) {
    if (p->orb_growth < 0) return;
    FxQuadTexColours q;
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(p->tex[kTexOrb]), kBlendAdd);
    for (int n = 0; n < 4; ++n) q.v[n].colour = n < 2 ? kOrbCentre : kOrbTip;
    Vec c;
    float pair[2] = {0.0f, 0.0f};
    point_view_transform(&s.origin, h->view, &c, &pair[0]);
    for (int32_t k = 0; k < kOrbBeams; ++k) {
        Vec tip;
        point_view_transform(&s.orb[k], h->view, &tip, &pair[1]);
        Vec corners[4];
        fx_beam_quad(corners, c, tip, pair, s.orb_width[0], s.orb_width[1]);
        for (int n = 0; n < 4; ++n) q.v[n].x = corners[n].x, q.v[n].y = corners[n].y, q.v[n].z = corners[n].z;
        fx_host().prim_add(&q, fx_bucket(pair[0]));
    }
}

// A star: a 12-sided disc with a halo that fades out.
void star_disc(const Vec& c, int32_t bucket, FxRgba centre, FxRgba rim, float inner, float outer, int64_t turn) {
    FxQuadColours q;
    fx_quad_colours_prepare(&q, kFxCameraSpace, kBlendAdd);
    float ix[kStarPoints], iy[kStarPoints], ox[kStarPoints], oy[kStarPoints];
    for (int32_t j = 0; j < kStarPoints; ++j) {
        const int64_t t = turn + int64_t{j} * 65536 / 12;
        ix[j] = fx_sin16(t) * inner, iy[j] = fx_cos16(t) * inner;
        ox[j] = fx_sin16(t) * outer, oy[j] = fx_cos16(t) * outer;
    }
    const FxRgba clear = {rim.r, rim.g, rim.b, 0};
    const auto put = [&](int n, float x, float y, FxRgba colour) {
        q.v[n].colour = colour;
        q.v[n].x = c.x + x, q.v[n].y = c.y + y, q.v[n].z = c.z;
    };
    // Each quad spans the centre and three rim points, two of the twelve slices, so six quads fill
    // the disc. Overlapping them would show as brighter slices under additive blending.
    for (int32_t k = 0; k + 2 < kStarPoints; k += 2) {
        put(0, 0.0f, 0.0f, centre);
        for (int n = 1; n < 4; ++n) put(n, ix[k + n - 1], iy[k + n - 1], rim);
        fx_host().prim_add(&q, bucket);
    }
    for (int32_t k = 0; k + 1 < kStarPoints; ++k) {
        put(0, ix[k], iy[k], rim);
        put(1, ix[k + 1], iy[k + 1], rim);
        put(2, ox[k + 1], oy[k + 1], clear);
        put(3, ox[k], oy[k], clear);
        fx_host().prim_add(&q, bucket);
    }
}

void glow_draws(const EffectWorkHeader* h, const StreamPart* p, const Scratch& s) {
    const FxRgba halo = {kGlowRim.r, kGlowRim.g, kGlowRim.b, 0};
    const auto glow_at = [&](const Vec& world, int g) {
        Vec c;
        float depth = 0.0f;
        point_view_transform(&world, h->view, &c, &depth);
        fx_glow_disc_draw(c, fx_bucket(depth, 2.0f * s.glow_allowance[g]), kGlowCentre, kGlowRim, halo, s.glow[g]);
    };
    glow_at(s.origin, 0);
    for (int32_t t = 0; t < h->target_count; ++t) glow_at(p->target[t], 1);
    const int64_t turn = odd(p) ? kStarTurn : 0;
    for (int32_t i = 0; i < kStars; ++i) {
        const FxRgba centre = {kGlowCentre.r, kGlowCentre.g, kGlowCentre.b, s.star_alpha[i][0]};
        const FxRgba rim = {kGlowRim.r, kGlowRim.g, kGlowRim.b, s.star_alpha[i][1]};
        // Every target gets the same star pattern, since the offsets and sizes are worked out once
        // per star.
        for (int32_t t = 0; t < h->target_count; ++t) {
            const Vec world = plus(p->target[t], s.star_offset[i]);
            Vec c;
            float depth = 0.0f;
            point_view_transform(&world, h->view, &c, &depth);
            star_disc(c, fx_bucket(depth, 2.0f * s.star_allowance[i]), centre, rim, s.star_inner[i], s.star_outer[i], turn);
        }
    }
    Beams b = beams(p->tex[kTexSpark], kParticle);
    for (int32_t i = 0; i < kBurstSparks; ++i) {
        if (p->burst[i] < 0 || p->burst[i] > kLife - 1) continue;
        for (int32_t t = 0; t < h->target_count; ++t) spark_trail(&b, h->view, s.burst[i], p->target[t], kBurstWidth, s.burst_alpha[i]);
    }
}

// --- Counters --------------------------------------------------------------

// A group's counters: wrapping at `end` with a new pass while running, stopping there in the fade.
void run(int32_t* counters, int32_t* passes, int32_t count, int32_t step, int32_t end, bool fading) {
    for (int32_t i = 0; i < count; ++i) {
        counters[i] += step;
        if (counters[i] < end) continue;
        if (fading) {
            // Parks the particle instead of restarting it. Even a stream, at 1104 a tick, crosses
            // its visible life in 15 ticks, so those in flight finish within the 22 of the fade.
            counters[i] = end;
        } else {
            // Subtracting keeps the overshoot and so the spacing: a gathering spark at 16128 steps
            // to 17280 and restarts at 896.
            counters[i] -= end;
            passes[i] += 1;
        }
    }
}

void glow_step(int32_t* growth, bool fading) {
    *growth = fading ? (*growth > kGlowFall ? *growth - kGlowFall : 0) : (*growth + kGlowStep > kLife ? kLife : *growth + kGlowStep);
}

void light(StreamPart* p, const Scratch& s, int32_t phase) {
    int32_t& v = p->light;
    Vec position = s.origin;
    if (phase <= kGlowing) {
        // From the zero set at the start this gives 256 on every tick, a steady low level.
        v = (v < 0 ? v : 0) + 256;
    } else if (phase == kBursting) {
        // Climbs and then holds at 0x2000: from 256 it goes 2304, 4352, 6400, 8192, 8192.
        v = (v < 0x1800 ? v : 0x1800) + 0x800;
    } else if (phase == kStreaming) {
        // The light travels from the actor toward the targets' centre.
        p->light_travel += kStreamStep;
        // The whole way is 0x8000, or 30 ticks at 1104 each. The cap keeps the light from passing
        // s.start.
        const float f = static_cast<float>(p->light_travel < 0 ? 0 : (p->light_travel > 0x8000 ? 0x8000 : p->light_travel)) / 32768.0f;
        position = plus(s.origin, scaled({s.start.x - s.origin.x, s.start.y - s.origin.y, s.start.z - s.origin.z}, f));
        v = kLife;
    } else if (phase == kStriking) {
        position = s.start;
        v = kLife;
    } else {
        position = s.start;
        if (v > 0) v = v > kFadeStep ? v - kFadeStep : 0;
    }
    fx_light_point(kFxLightSlot, kLightFlags, kLightColour, v, position, kLight);
}

void update(EffectWorkHeader* h, StreamPart* p) {
    const int32_t phase = p->phase;
    const bool fading = phase == kEffectPhaseFadeLast;
    Scratch s;
    s.origin = h->actor_point;
    s.start = h->target_point0;
    for (int32_t t = 0; t < h->target_count; ++t) {
        Vec v;
        vec_sub(&p->target[t], &s.origin, &v);
        s.dist[t] = vec_mag(&v);
        // Borrows the header's root transform for each target in turn. The result has to be copied
        // out before the next target overwrites it, and the root is left aimed at the last one.
        fx_beam_aim(&s.origin, &p->target[t], &h->root_rotation[0], &h->root_rotation[1]);
        h->root_rotation[2] = 0;
        h->root_position = s.origin;
        h->root_scale = {1.0f, 1.0f, 1.0f};
        fx_transform(h);
        MtxCopy34(h->root_modelview, s.target_mtx[t]);
    }
    gather_shape(p, &s);
    glow_and_star_shapes(p, &s);
    stream_shape(h, p, &s);
    orb_and_ring_shapes(p, &s);
    burst_shape(p, &s);
    particle_draws(h, p, s);
    ring_draw(h, p, s);
    orb_draw(h, p, s);
    glow_draws(h, p, s);
    light(p, s, phase);
    // Counters step after the drawing, so a phase first shows its starting values. The >= tests
    // keep earlier groups running as later ones join.
    if (phase >= kGathering) run(p->gather, p->gather_pass, kGatherSparks, kGatherStep, kLife, fading);
    if (phase >= kGlowing) glow_step(&p->glow_growth[0], fading);
    if (phase >= kStreaming) run(p->stream, p->stream_pass, kStreams, kStreamStep, kStreamEnd, fading);
    if (phase >= kStriking) {
        // Raised on each tick from the strike up to the fade, then left standing until the fade is
        // complete.
        if (!fading) h->hit = 1;
        run(p->burst, p->burst_pass, kBurstSparks, kBurstStep, kLife, fading);
        glow_step(&p->glow_growth[1], fading);
        run(p->star, p->star_pass, kStars, kStarStep, kLife, fading);
    }
    if (phase >= kBursting) {
        if (!fading) {
            p->orb_growth = p->orb_growth + kOrbStep > kLife ? kLife : p->orb_growth + kOrbStep;
        } else {
            p->orb_growth = kLife;
            p->orb_fade = p->orb_fade + kOrbFadeStep > kLife ? kLife : p->orb_fade + kOrbFadeStep;
        }
        p->ring_growth = p->ring_growth + kRingStep > kLife ? kLife : p->ring_growth + kRingStep;
    }
    if (fading) {
        p->fade += kFadeStep;
        if (p->fade >= kLife) {
            p->fade = kLife;
            // The ended phase has to lie above the fade phase, because tick uses that comparison
            // to stop calling update.
            p->phase = kEffectPhaseEnded;
            h->hit = 0;
        }
    }
    p->age += 1;
}

int32_t tick(Layout* l) {
    EffectWorkHeader* h = &l->header;
    StreamPart* p = &l->part;
    fx_frame_tick_camera(h);
    // The actor and target points are refreshed here because update builds its shapes from them.
    fx_frame_owner_point(0, &h->actor_point);
    fx_header_target_points(h, p->target);
    fx_frame_aim(h);
    if (p->phase <= kEffectPhaseFadeLast) update(h, p);
    for (const Switch& s : kSwitches) {
        // Switches already passed are applied again on every tick, so this has to act as a floor
        // and leave a higher phase, such as the ended one, alone.
        if (h->frame >= s.frame) fx_phase_floor(&p->phase, s.phase);
    }
    if (p->phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    return fx_frame_tick_end(h, kEnding);
}

}  // namespace

extern const uint32_t z110_work_size = kEffectWorkHeaderBytes;

void z110_prolog() {}

void z110_epilog() { fx_release_lights(1); }

int32_t z110_main(void* work, int32_t command) {
    auto* l = static_cast<Layout*>(work);
    // A negative command runs a tick and any other starts the effect. The start reports finished
    // at once if fx_textures_take returned zero.
    if (command < 0) return tick(l);
    fx_header_start_joints(&l->header, kJoints, 1);
    return start_part(&l->header, &l->part) ? kFxGoOn : kFxFinished;
}
