// z061: 128 blue streaks gather into the actor; a glow disc grows at its
// point, a ball of spark beams bursts out of it and a shock ring spreads while
// a blue light burns there; then sixteen curved bolts leave one after another,
// each to one target in turn, and every landing makes a shock ring and a burst
// of spark beams. The bolts loop until the fade; the hit holds from the first
// landing to the fade, and the effect ends once every bolt, ring and burst has
// finished. Everything stays where the monsters stood on the first tick.
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_actor_rows.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_gather_streaks.h"
#include "port/core/src/game/fxkit/fx_glow_disc.h"
#include "port/core/src/game/fxkit/fx_math.h"
#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_shock_ring.h"

namespace {

constexpr int32_t kJoints[] = {35};
// No frame cap is set, so the end hangs on bolt_update reaching kEffectPhaseEnded, which tick
// turns into end_state. A counter that never reports done would hold the effect in its fade phase.
constexpr FxEnding kEnding = {0, FxCap::none, kFxHit};

constexpr int32_t kTextureCount = 3;
constexpr int32_t kTextures[kTextureCount] = {49, 37, 2};
constexpr int32_t kTexSpark = 1;

// The bolt part updates from frame 15 but keeps phase 0 until the switch at 50. The core disc
// needs 33 updates in phase 0 to reach full size: 16384 / 512 steps, plus one because the size is
// read before the counter moves. A much earlier switch would freeze it part-grown.
constexpr int32_t kStreakFirst = 10, kBoltFirst = 15, kStreakFade = 40;
// Bolt phases: the orb, the core ring, the bolts, the first landing.
constexpr int32_t kOrb = 1, kCoreRing = 2, kBolts = 4, kLanded = 5;
struct Switch {
    int32_t frame, phase;
};
// Rows must rise in both frame and phase, because tick walks the whole table again on each call
// and applies all rows whose frame has come.
constexpr Switch kBoltSwitches[] = {{50, kOrb}, {58, kCoreRing}, {62, kBolts}, {122, kEffectPhaseFadeLast}};

constexpr int32_t kLife = 0x4000;
constexpr int32_t kBoltCount = 16, kBoltPoints = 17, kBoltSegments = kBoltPoints - 1;
// A head moves 1024 a tick and the points lie 1024 apart, so each point is where the head was one
// tick earlier per step back. The gap of 2048 makes each bolt leave two ticks after the one
// before.
constexpr int32_t kBoltStep = 1024, kSpacing = 1024, kBoltGap = 2048;
// The head arrives at 16384, but the last of the 17 points trails it by 16 * 1024, so the whole
// bolt has run in at 32768. That is 16 ticks of flight and 16 more for the tail.
constexpr int32_t kRunEnd = kBoltSegments * kSpacing + kLife;
// kJustLanded lasts from one update to the next, long enough for impact_shapes to see it once.
// kFinished is reached in the fade alone; before that a landed bolt goes back to kFlying.
enum BoltState : int32_t { kFlying = 0, kJustLanded = 1, kLandedBefore = 2, kFinished = 10 };
enum LoopState : int32_t { kIdle = 0, kRunning = 1, kDone = 2 };
constexpr float kCoreWidth = 1.0f, kFringe = 4.0f, kDrift = 10.0f, kArc = 40.0f;
constexpr FxRgba kBoltCore = {0x70, 0x70, 0x80, 0x80}, kBoltEdge = {0x00, 0x20, 0x80, 0x80};

constexpr int32_t kHeadGrowthStep = 0x400;
constexpr float kHeadInner = 3.0f, kHeadOuter = 6.0f, kHeadInnerGrowth = 6.0f, kHeadOuterGrowth = 12.0f;
constexpr FxRgba kGlowCentre = {0xD0, 0xD0, 0xFF, 255}, kGlowRim = {0x00, 0x20, 0xFF, 128};
constexpr FxRgba kBlack = {0, 0, 0, 0};
constexpr int32_t kGlowTurn = 0x800;
constexpr float kHeadFlicker = 1.1f, kCoreFlicker = 1.05f;

constexpr int32_t kRingStep = 512, kBurstStep = 0x400;
constexpr RingParams kImpactRing = {80.0f, 8.0f, {0x20, 0x40, 0x80}, {0x00, 0x00, 0x80}, 128, 0, 0x400, 0};
constexpr RingParams kCoreRingLook = {80.0f, 8.0f, {0x20, 0x40, 0x80}, {0x00, 0x00, 0x80}, 128, 0, 1024, 0};

constexpr int32_t kBurstBeams = 32, kOrbBeams = 64;
constexpr int32_t kBurstSpin = 768, kOrbSpin = 512;
constexpr float kFirstBurstRadius = 40.0f, kBurstRadius = 100.0f, kFirstBurstWidth = 1.0f, kBurstWidth = 2.5f;
constexpr float kEvenGrowth = 1.05f;
constexpr FxRgba kSparkCentre = {0x70, 0x70, 0x80, 255}, kSparkTip = {0x00, 0x40, 0xFF, 0};

constexpr float kCoreInner = 10.0f, kCoreOuter = 24.0f;
constexpr int32_t kCoreGrowthStep = 512, kOrbGrowthStep = 4096, kCoreRingStep = 512;
constexpr float kOrbRadius = 40.0f, kOrbWidthCentre = 1.0f, kOrbWidthTip = 3.0f;

constexpr uint8_t kLightColour[3] = {0x00, 0x40, 0xFF};
constexpr uint16_t kLightFlags = 4;
constexpr SBL_LightPointDesc kLight = {0.99f, 3.5f, 2};

constexpr GatherValues kStreakValues = {176, 768, 60, 24.0f, 0.4f, 0.0f, 1536, {0x40, 0x40, 0x80, 255}, {0x40, 0x40, 0x80, 0}};

// What must last between ticks. Most counters run from 0 to kLife, but progress starts negative
// for a waiting bolt and runs to kRunEnd, and fade runs to 0x8000. Ring and burst centres are
// stored because a ring takes 32 ticks to spread, while its bolt starts over 16 ticks after
// landing.
struct BoltPart {
    uint32_t tex[kTextureCount];
    Vec centre;
    int32_t age;
    int32_t phase;
    int32_t fade;
    Vec target[kEffectWorkRows];
    Mtx target_mtx[kEffectWorkRows];
    int32_t bolt_target[kBoltCount];
    int32_t state[kBoltCount];
    int32_t progress[kBoltCount];
    int32_t head_growth[kBoltCount];
    Vec ring_centre[kBoltCount];
    int32_t ring_state[kBoltCount];
    int32_t ring_growth[kBoltCount];
    Vec burst_centre[kBoltCount];
    int32_t burst_growth[kBoltCount];
    int32_t burst_state[kBoltCount];
    float core_inner, core_outer;
    uint8_t core_centre_alpha, core_rim_alpha, orb_alpha, pad;
    int32_t core_growth;
    int32_t orb_growth;
    float orb_width_centre, orb_width_tip;
    int32_t core_ring_growth;
    int32_t light;
};

// The work block is read through this struct from the first call on, so a changed member moves the
// ones after it. The shared frame helpers are handed the header, the gather helpers the streaks.
struct Layout {
    EffectWorkHeader header;
    BoltPart bolt;
    GatherPart streaks;
};
// Longer per-bolt or per-target arrays stop the build here instead of overrunning the limit
// unnoticed.
static_assert(sizeof(Layout) <= 4324);

// Rebuilt in each update and never carried over. Bolts, heads, impact rings and bursts are in the
// frame of the bolt's target and need its matrix to be drawn; the core, orb and core ring are
// placed by the actor's point and drawn with the plain view matrix.
struct Scratch {
    float dist[kEffectWorkRows];
    Vec bolt[kBoltCount][kBoltPoints];  // in the target's frame
    DiscShape head[kBoltCount];
    float head_outer[kBoltCount];
    uint8_t head_alpha[kBoltCount][2];
    RingShape ring[kBoltCount];
    Vec burst[kBoltCount][kBurstBeams];
    uint8_t burst_alpha[kBoltCount];
    DiscShape core;
    Vec orb[kOrbBeams];
    RingShape core_ring;
};

int32_t clamp_life(int32_t c) { return c < 0 ? 0 : (c > kLife ? kLife : c); }
// Progress is fixed point with 16384 as 1.0, so 4096 gives 0.25.
float share(int32_t c) { return static_cast<float>(c) / 16384.0f; }
// Stops exactly on kLife; bolt_loop compares head_growth with kLife for equality and relies on
// that.
int32_t grow(int32_t v, int32_t step) { return v + step > kLife ? kLife : v + step; }
bool odd(int32_t age) { return (age & 1) != 0; }
// Takes the look by value, so the constant tables keep their own progress while each ring gets its
// current one.
RingParams at(RingParams look, int32_t progress) {
    look.progress = progress;
    return look;
}
// A bolt's matrix, or none when it has no target to fly to.
const float (*bolt_mtx(const EffectWorkHeader* h, const BoltPart* p, int32_t j))[4] {
    const int32_t t = p->bolt_target[j];
    // With no targets start_bolts gives bolt j the target j, which can't be below a count of 0.
    // Such bolts still run through their counters, so the effect can end, but nothing of them is
    // drawn.
    return t < h->target_count ? p->target_mtx[t] : nullptr;
}

int start_bolts(const EffectWorkHeader* h, BoltPart* p) {
    // Clearing comes first, as the texture handles and all the start values below are written into
    // the same struct.
    std::memset(p, 0, sizeof(*p));
    const int all = fx_textures_take(p->tex, kTextures, kTextureCount);
    const int32_t n = h->target_count;
    for (int32_t j = 0; j < kBoltCount; ++j) {
        // Targets are dealt out in turn: with three targets, bolts 0, 3, 6 and so on share the
        // first one.
        p->bolt_target[j] = n > 0 ? j % n : j;
        // Bolt 15 starts at -30720 and so needs 30 ticks before its head leaves the actor.
        p->progress[j] = -kBoltGap * j;
    }
    p->core_centre_alpha = kGlowCentre.a;
    p->core_rim_alpha = kGlowRim.a;
    p->orb_alpha = kSparkCentre.a;
    p->orb_width_centre = kOrbWidthCentre;
    p->orb_width_tip = kOrbWidthTip;
    return all;
}

// --- Shapes ----------------------------------------------------------------

void bolt_paths(const BoltPart* p, Scratch* s) {
    for (int32_t j = 0; j < kBoltCount; ++j) {
        const int32_t t = p->bolt_target[j];
        const float dist = t < kEffectWorkRows ? s->dist[t] : 0.0f;
        const int64_t a = int64_t{0x9235} * j;
        const int64_t d1 = 0x2358 + int64_t{0x7863} * j, d2 = 0x9863 + int64_t{0x6863} * j,
                      d3 = 0x9863 + int64_t{0x9876} * j;
        // A waiting bolt has negative progress; holding its head at 0 keeps all its points
        // together at the start.
        const int32_t head = p->progress[j] > 0 ? p->progress[j] : 0;
        for (int32_t k = 0; k < kBoltPoints; ++k) {
            // The clamp lets the tail run in after the head has stopped. With the head at 20480,
            // points 0 to 4 sit on 16384 at the far end, point 5 is at 15360 and point 16 at 4096.
            const int32_t q = clamp_life(head - k * kSpacing);
            // A full turn is 65536, so 2q covers half a turn over the flight: the sideways arc is
            // 0 at both ends and 40 halfway.
            const float arc = kArc * fx_sin16(2 * int64_t{q});
            // Even bolts first swing back behind the actor, then shoot forward.
            const float y = (j & 1) == 0 ? -fx_sin16(3 * int64_t{q}) * dist * share(q) : dist * (1.0f - fx_cos16(q));
            // Drift grows with q and is not taken back, so bolts sharing a target land at slightly
            // different points around it.
            const float drift = kDrift * share(q);
            // The frame's y axis points at the target. For even bolts, a third of the way gives 3q
            // a quarter turn and y of -dist / 3; at the end it is three quarters of a turn, whose
            // sine is -1, and y is dist. Odd bolts ease from 0 to dist without the swing back.
            s->bolt[j][k] = {fx_sin16(a) * arc + drift * fx_sin16(d1), y + drift * fx_sin16(d2),
                             fx_cos16(a) * arc + drift * fx_sin16(d3)};
        }
    }
}

// head_growth stays 0 until the landing, so in flight the glow keeps its base radii of 3 and 6;
// afterwards it swells to 9 and 18. Odd ticks turn and enlarge the disc slightly, which makes it
// flicker.
void head_glow_shape(const BoltPart* p, Scratch* s) {
    const int64_t turn = odd(p->age) ? kGlowTurn : 0;
    const float flicker = odd(p->age) ? kHeadFlicker : 1.0f;
    for (int32_t i = 0; i < kBoltCount; ++i) {
        const int32_t c = p->head_growth[i];
        const float inner = kHeadInner + kHeadInnerGrowth * share(c);
        s->head_outer[i] = kHeadOuter + kHeadOuterGrowth * share(c);
        fx_disc_points(&s->head[i], turn, inner, s->head_outer[i], flicker);
        // The last quarter of the growth fades out: at 0x3000 the factor is 4096 / 4096, so the
        // alpha carries on from full without a jump, and at 0x3800 a centre alpha of 255 has
        // become 127.
        const bool fading = c > 0x2FFF;
        s->head_alpha[i][0] = static_cast<uint8_t>(fading ? kGlowCentre.a * (kLife - c) / 4096 : kGlowCentre.a);
        s->head_alpha[i][1] = static_cast<uint8_t>(fading ? kGlowRim.a * (kLife - c) / 4096 : kGlowRim.a);
    }
}

void impact_shapes(BoltPart* p, Scratch* s) {
    for (int32_t j = 0; j < kBoltCount; ++j) {
        // bolt_loop sets this state at the end of one update and drops it in the next, so a
        // landing starts its ring and burst once. By now point 0 is clamped to the end of the
        // path, which makes it the landing point.
        if (p->state[j] != kJustLanded) continue;
        p->ring_centre[j] = p->burst_centre[j] = s->bolt[j][0];
        p->ring_state[j] = p->burst_state[j] = kRunning;
    }
    for (int32_t i = 0; i < kBoltCount; ++i) {
        fx_ring_points(at(kImpactRing, p->ring_growth[i]), p->age, p->ring_centre[i], &s->ring[i]);
        // Odd and even ticks differ by 5 percent in radius, which makes the beams shiver in
        // length.
        const int32_t e = p->burst_growth[i] > 0 ? p->burst_growth[i] : 0;
        const float radius = i == 0 ? kFirstBurstRadius : kBurstRadius;
        const float rho = radius * (odd(p->age) ? 1.0f : kEvenGrowth) * share(e);
        // Numbers the beams of all bursts in one sequence so that no two share a starting
        // direction: burst 0 ends with 7 + 31 = 38 and burst 1 begins with 7 + 32 = 39.
        const int64_t q = 7 + 32 * int64_t{i};
        for (int32_t k = 0; k < kBurstBeams; ++k) {
            // f and h act as latitude and longitude on a sphere of radius rho. The multipliers
            // scatter the beams over it, and the age terms turn all of them together.
            const int64_t f = q * 0x6385 + int64_t{kBurstSpin} * p->age + int64_t{k} * 0x6385;
            const int64_t h = q * 0x9364 + int64_t{kBurstSpin / 4} * p->age + int64_t{k} * 0x9364;
            const Vec& c = p->burst_centre[i];
            s->burst[i][k] = {c.x + rho * fx_cos16(f) * fx_sin16(h), c.y + rho * fx_sin16(f),
                              c.z + rho * fx_cos16(f) * fx_cos16(h)};
        }
        // Full alpha for three quarters of the burst, then a straight fall to 0 at kLife.
        s->burst_alpha[i] =
            static_cast<uint8_t>(p->burst_growth[i] < 0x3000 ? kSparkCentre.a : (kLife - e) * kSparkCentre.a / 4096);
    }
}

void core_shapes(const EffectWorkHeader* h, const BoltPart* p, Scratch* s) {
    fx_disc_points(&s->core, odd(p->age) ? kGlowTurn : 0, p->core_inner, p->core_outer,
                   odd(p->age) ? kCoreFlicker : 1.0f);
    // orb_growth stays 0 until phase kOrb, which keeps the beams at zero length; from then on it
    // is full after four steps of 4096.
    const float rho = kOrbRadius * (odd(p->age) ? 1.0f : kEvenGrowth) * share(p->orb_growth > 0 ? p->orb_growth : 0);
    const Vec& c = h->root_position;
    for (int32_t k = 0; k < kOrbBeams; ++k) {
        const int64_t f = 0xF8A3 + int64_t{kOrbSpin} * p->age + int64_t{k} * 0x6385;
        const int64_t g = 0x47BC + int64_t{kOrbSpin / 4} * p->age + int64_t{k} * 0x9364;
        s->orb[k] = {c.x - rho * fx_cos16(g) * fx_sin16(f), c.y - rho * fx_cos16(f), c.z + rho * fx_sin16(g) * fx_sin16(f)};
    }
    fx_ring_points(at(kCoreRingLook, p->core_ring_growth), p->age, p->centre, &s->core_ring);
}

// --- Draws -----------------------------------------------------------------

uint8_t trail_alpha(uint8_t alpha, int32_t m) { return static_cast<uint8_t>(((kBoltPoints - m) * alpha) >> 4); }

// Each bolt is drawn as four strips side by side along its length. Points are taken to camera
// space once and shared by all four strips.
void bolt_draw(const EffectWorkHeader* h, const BoltPart* p, const Scratch& s) {
    FxQuadColours q;
    fx_quad_colours_prepare(&q, kFxCameraSpace, 1);
    const auto tint = [](FxRgba c, uint8_t a) { return FxRgba{c.r, c.g, c.b, a}; };
    for (int32_t j = 0; j < kBoltCount; ++j) {
        const auto m = bolt_mtx(h, p, j);
        if (m == nullptr) continue;
        Vec c[kBoltPoints];
        float depth[kBoltPoints];
        for (int32_t k = 0; k < kBoltPoints; ++k) point_view_transform(&s.bolt[j][k], m, &c[k], &depth[k]);
        // The strip is the outer loop because last has to follow one strip from segment to
        // segment; it starts afresh for the next strip.
        for (int32_t quad = 0; quad < 4; ++quad) {
            Vec last[2] = {};
            for (int32_t k = 0; k < kBoltSegments; ++k) {
                Vec corners[16];
                // Built anew for each segment, so a segment is filed by its own depths and not by
                // those of its neighbours.
                float pair[2] = {depth[k], depth[k + 1]};
                fx_glow_band_quads(corners, c[k], c[k + 1], pair, kCoreWidth, kCoreWidth, kFringe);
                Vec* v = &corners[4 * quad];
                // Reuses the far corners of the previous segment as the near corners of this one.
                // Each segment computes its own width direction, so without this the strip would
                // crack open at bends.
                if (k > 0) v[0] = last[0], v[1] = last[1];
                last[0] = v[3], last[1] = v[2];
                // trail_alpha gives (17 - k) * 128 / 16, so 136 at the head and 8 at the last
                // point. A base alpha above 240 would overflow the byte at the head.
                const FxRgba edge0 = tint(kBoltEdge, trail_alpha(kBoltEdge.a, k));
                const FxRgba edge1 = tint(kBoltEdge, trail_alpha(kBoltEdge.a, k + 1));
                // Corners 0 and 1 belong to point k, 2 and 3 to point k + 1. Strips 0 and 1 run
                // from edge colour to core colour, strips 2 and 3 from transparent black to edge
                // colour.
                const FxRgba colours[4] = {
                    quad < 2 ? edge0 : kBlack, quad < 2 ? tint(kBoltCore, trail_alpha(kBoltCore.a, k)) : edge0,
                    quad < 2 ? tint(kBoltCore, trail_alpha(kBoltCore.a, k + 1)) : edge1, quad < 2 ? edge1 : kBlack};
                for (int n = 0; n < 4; ++n) {
                    q.v[n].colour = colours[n];
                    q.v[n].x = v[n].x, q.v[n].y = v[n].y, q.v[n].z = v[n].z;
                }
                fx_host().prim_add(&q, fx_bucket(pair[0]));
            }
        }
    }
}

void glow_draw(const Mtx m, const Vec& centre, int32_t bias, FxRgba inner, FxRgba rim, const DiscShape& shape) {
    Vec c;
    float depth = 0.0f;
    point_view_transform(&centre, m, &c, &depth);
    fx_glow_disc_draw(c, fx_bucket(depth) - bias, inner, rim, kBlack, shape);
}

// Beams from a centre to each of its points; each is filed by the nearest
// depth met so far, the centre's included.
void spark_beams(const Mtx m, FxQuadTexColours* q, const Vec& centre, const Vec* points,
                 int32_t count, float w_centre, float w_tip, uint8_t alpha) {
    Vec c;
    float pair[2] = {0.0f, 0.0f};
    point_view_transform(&centre, m, &c, &pair[0]);
    for (int32_t k = 0; k < count; ++k) {
        Vec tip;
        point_view_transform(&points[k], m, &tip, &pair[1]);
        Vec corners[4];
        fx_beam_quad(corners, c, tip, pair, w_centre, w_tip);
        for (int n = 0; n < 4; ++n) {
            // The two corners at the centre carry the changing alpha; the tip colour has alpha 0,
            // so each beam thins out to nothing along its length.
            q->v[n].colour = n < 2 ? FxRgba{kSparkCentre.r, kSparkCentre.g, kSparkCentre.b, alpha} : kSparkTip;
            q->v[n].x = corners[n].x, q->v[n].y = corners[n].y, q->v[n].z = corners[n].z;
        }
        fx_host().prim_add(q, fx_bucket(pair[0]));
    }
}

void impact_draws(const EffectWorkHeader* h, const BoltPart* p, const Scratch& s) {
    for (int32_t i = 0; i < kBoltCount; ++i) {
        const auto m = bolt_mtx(h, p, i);
        // The head glow shows from the moment the bolt leaves until its growth is complete, so it
        // covers both the flight and the swelling after the landing.
        if (m == nullptr || p->progress[i] <= 0 || p->head_growth[i] > kLife - 1) continue;
        // All bolts but the first are filed lower than their depth alone would give, by the whole
        // part of their outer radius.
        const int32_t bias = i == 0 ? 0 : fx_trunc(s.head_outer[i]);
        glow_draw(m, s.bolt[i][0], bias, {kGlowCentre.r, kGlowCentre.g, kGlowCentre.b, s.head_alpha[i][0]},
                  {kGlowRim.r, kGlowRim.g, kGlowRim.b, s.head_alpha[i][1]}, s.head[i]);
    }
    for (int32_t i = 0; i < kBoltCount; ++i) {
        const auto m = bolt_mtx(h, p, i);
        if (m != nullptr) fx_ring_draw(m, at(kImpactRing, p->ring_growth[i]), s.ring[i]);
    }
    FxQuadTexColours q;
    // A texture gone since the start leaves the bursts queued without one.
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(p->tex[kTexSpark]), 1);
    for (int32_t i = 0; i < kBoltCount; ++i) {
        const auto m = bolt_mtx(h, p, i);
        // A finished burst is put back to 0, so this range test also hides idle ones.
        if (m == nullptr || p->burst_growth[i] < 1 || p->burst_growth[i] > kLife - 1) continue;
        const float width = i == 0 ? kFirstBurstWidth : kBurstWidth;
        spark_beams(m, &q, p->burst_centre[i], s.burst[i], kBurstBeams, width, width, s.burst_alpha[i]);
    }
}

void core_draws(const EffectWorkHeader* h, const BoltPart* p, const Scratch& s) {
    glow_draw(h->view, p->centre, 0, {kGlowCentre.r, kGlowCentre.g, kGlowCentre.b, p->core_centre_alpha},
              {kGlowRim.r, kGlowRim.g, kGlowRim.b, p->core_rim_alpha}, s.core);
    if (p->orb_growth >= 0) {
        FxQuadTexColours q;
        // A texture gone since the start leaves the orb queued without one.
        fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(p->tex[kTexSpark]), 1);
        spark_beams(h->view, &q, h->root_position, s.orb, kOrbBeams, p->orb_width_centre, p->orb_width_tip,
                    p->orb_alpha);
    }
    fx_ring_draw(h->view, at(kCoreRingLook, p->core_ring_growth), s.core_ring);
}

// --- Counters --------------------------------------------------------------

void light(BoltPart* p, int32_t phase) {
    // The level climbs by stage: to 0x1000 in steps of 0x400 while the disc grows, to 0x1800 in
    // steps of 0x800, to 0x2000 when the bolts leave and to 0x4000 from the first landing. In the
    // last fade it loses 0x200 a tick, so it takes 32 ticks to go out.
    int32_t& v = p->light;
    if (phase == 0) {
        if (v <= 0xFFF) v = (v < 0xC00 ? v : 0xC00) + 0x400;
    } else if (phase < kBolts) {
        if (v <= 0x17FF) v = (v < 0x1000 ? v : 0x1000) + 0x800;
    } else if (phase == kBolts) {
        v = 0x2000;
    } else if (phase < kEffectPhaseFadeLast) {
        v = kLife;
    } else {
        v = v > 0x200 ? v - 0x200 : 0;
    }
    // The light stays on the actor's point, where the core glow burns.
    fx_light_point(kFxLightSlot, kLightFlags, kLightColour, v, p->centre, kLight);
}

// Returns true once all bolts are kFinished, which takes the last fade phase.
bool bolt_loop(BoltPart* p, int32_t phase) {
    const bool fading = phase == kEffectPhaseFadeLast;
    int32_t done = 0;
    for (int32_t j = 0; j < kBoltCount; ++j) {
        int32_t& q = p->progress[j];
        // In the fade a bolt that has not yet left jumps to the end of its run. It still counts as
        // landing, which matters because its ring can reach kDone only by running.
        q = fading && q < 0 ? kRunEnd : q + kBoltStep;
        if (q >= kLife) {
            // The growths are zeroed one update after the landing, when impact_shapes has already
            // set the new centres and before ring_loop and burst_loop take their first step.
            if (p->state[j] == kFlying) {
                p->state[j] = kJustLanded;
            } else if (p->state[j] == kJustLanded) {
                p->state[j] = kLandedBefore;
                p->ring_growth[j] = p->burst_growth[j] = 0;
            }
            if (phase == kBolts) p->phase = kLanded;
            p->head_growth[j] = grow(p->head_growth[j], kHeadGrowthStep);
        }
        // Both conditions are needed for a bolt that jumped to kRunEnd: its tail is in at once,
        // but its glow still needs 16 ticks to swell and fade.
        if (q >= kRunEnd && p->head_growth[j] == kLife) {
            if (!fading) {
                // Restarts at 0 rather than at the bolt's starting gap. All bolts repeat every 32
                // ticks, so their two-tick spacing holds by itself.
                q = 0, p->state[j] = kFlying, p->head_growth[j] = 0;
            } else {
                q = kRunEnd, p->state[j] = kFinished;
            }
        }
        if (p->state[j] == kFinished) ++done;
    }
    return done == kBoltCount;
}

bool ring_loop(BoltPart* p, bool fading) {
    int32_t done = 0;
    for (int32_t i = 0; i < kBoltCount; ++i) {
        if (p->ring_state[i] == kRunning) {
            p->ring_growth[i] += kRingStep;
            // A ring that ends before the fade goes idle and waits for the next landing. Idle
            // rings are not counted as done, even in the fade.
            if (p->ring_growth[i] >= kLife) p->ring_growth[i] = 0, p->ring_state[i] = fading ? kDone : kIdle;
        }
        if (p->ring_state[i] == kDone) ++done;
    }
    return done == kBoltCount;
}

bool burst_loop(BoltPart* p, bool fading) {
    int32_t done = 0;
    for (int32_t i = 0; i < kBoltCount; ++i) {
        if (p->burst_state[i] == kRunning) {
            p->burst_growth[i] += kBurstStep;
            // Unlike rings, a burst found idle in the fade is marked done at once. A later landing
            // sets it running again, so the result means the end only together with that of
            // bolt_loop.
            if (p->burst_growth[i] > kLife - 1) p->burst_growth[i] = 0, p->burst_state[i] = fading ? kDone : kIdle;
        } else if (fading && p->burst_state[i] == kIdle) {
            p->burst_state[i] = kDone;
        }
        if (p->burst_state[i] == kDone) ++done;
    }
    return done == kBoltCount;
}

// Works in two halves: up to 0x4000 the disc radii and beam widths shrink to 0, from there to
// 0x8000 the alphas fall. At 0x2000 the sizes are halved with the alphas untouched.
void fade_shrink(BoltPart* p) {
    const int32_t c = p->fade;
    const float k = share(kLife - (c < kLife ? c : kLife));
    p->core_inner = kCoreInner * k, p->core_outer = kCoreOuter * k;
    p->orb_width_centre = kOrbWidthCentre * k, p->orb_width_tip = kOrbWidthTip * k;
    if (c >= kLife) {
        const int32_t d = 0x8000 - c;
        p->orb_alpha = static_cast<uint8_t>(kSparkCentre.a * d / 16384);
        p->core_centre_alpha = static_cast<uint8_t>(kGlowCentre.a * d / 16384);
        p->core_rim_alpha = static_cast<uint8_t>(kGlowRim.a * d / 16384);
    }
}

void bolt_update(EffectWorkHeader* h, BoltPart* p) {
    // Held for the whole update, because bolt_loop may raise p->phase midway and the steps after
    // it should still act on the phase the tick began with.
    const int32_t phase = p->phase;
    const Vec origin = h->actor_point;
    h->root_position = origin;
    p->centre = origin;
    Scratch s;
    // One matrix per target, not per bolt. Rotation and modelview in the header are reused for
    // each target, so the result must be copied out before the next aim overwrites it.
    for (int32_t t = 0; t < h->target_count; ++t) {
        Vec v;
        vec_sub(&p->target[t], &origin, &v);
        s.dist[t] = vec_mag(&v);
        fx_beam_aim(&origin, &p->target[t], &h->root_rotation[0], &h->root_rotation[1]);
        h->root_rotation[2] = 0;
        fx_transform(h);
        MtxCopy34(h->root_modelview, p->target_mtx[t]);
    }
    // bolt_paths has to come first: impact_shapes reads landing points from it, and the draws need
    // all the shapes. Counters move after the drawing, so a tick shows the values left by the one
    // before.
    bolt_paths(p, &s);
    head_glow_shape(p, &s);
    impact_shapes(p, &s);
    core_shapes(h, p, &s);
    bolt_draw(h, p, s);
    impact_draws(h, p, s);
    core_draws(h, p, s);
    light(p, phase);
    if (phase == 0) {
        // Runs in phase 0 alone; later the radii stay as they are until fade_shrink takes them
        // over.
        p->core_inner = kCoreInner * share(p->core_growth);
        p->core_outer = kCoreOuter * share(p->core_growth);
        p->core_growth = grow(p->core_growth, kCoreGrowthStep);
    }
    if (phase >= kOrb) p->orb_growth = grow(p->orb_growth, kOrbGrowthStep);
    if (phase >= kCoreRing) p->core_ring_growth = grow(p->core_ring_growth, kCoreRingStep);
    bool all_done = false;
    if (phase >= kBolts) {
        const bool fading = phase == kEffectPhaseFadeLast;
        // The three results are stored before they are combined. Calling the functions inside the
        // && would skip the later ones while bolts remain, and rings and bursts would stand still.
        // bolt_loop goes first because it resets the growths the others step.
        const bool bolts = bolt_loop(p, phase);
        const bool rings = ring_loop(p, fading);
        const bool bursts = burst_loop(p, fading);
        all_done = bolts && rings && bursts;
        if (fading) fade_shrink(p);
        // Reads p->phase, not the held copy, so the hit is raised on the very tick of the first
        // landing.
        if (p->phase >= kLanded && p->phase <= kEffectPhaseFadeMiddle) h->hit = 1;
    }
    if (phase == kEffectPhaseFadeLast) p->fade += 0x400;
    // all_done can come true before the counter is full or after it, and both are awaited so that
    // the core has faded as well.
    if (p->fade >= 0x8000 && all_done) {
        p->fade = 0x8000;
        p->phase = kEffectPhaseEnded;
        h->hit = 0;
    }
    p->age += 1;
}

int32_t tick(Layout* l) {
    EffectWorkHeader* h = &l->header;
    BoltPart* p = &l->bolt;
    fx_frame_tick_camera(h);
    // The whole attack stays where the monsters stood on the first tick.
    if (h->frame == 0) fx_frame_owner_point(0, &h->actor_point);
    // Refreshes the target points ahead of bolt_update, which measures distances and aims from
    // them.
    fx_header_target_points(h, p->target);
    fx_frame_aim(h);
    // Updates come before the phase changes below, so a switch made on frame 50 is first acted on
    // in the next tick.
    if (h->frame >= kStreakFirst && l->streaks.phase <= kEffectPhaseFadeLast) fx_gather_update(h, &l->streaks);
    if (h->frame >= kBoltFirst && p->phase <= kEffectPhaseFadeLast) bolt_update(h, p);
    if (h->frame >= kStreakFade) fx_phase_floor(&l->streaks.phase, kEffectPhaseFadeLast);
    for (const Switch& s : kBoltSwitches) {
        // Relies on the floor never lowering a phase: the row for frame 62 is applied again on
        // later ticks and must not undo the kLanded that bolt_loop has set.
        if (h->frame >= s.frame) fx_phase_floor(&p->phase, s.phase);
    }
    if (p->phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    if (p->phase == kEffectPhaseFadeLast) {
        // Adds to the 0x400 of bolt_update, so a full fade tick moves 0xA00 in the first half and
        // 0x700 in the second. The cap at 0x8000 keeps 0x8000 - c in fade_shrink from going
        // negative while bolts are still finishing.
        p->fade += p->fade < kLife ? 0x600 : 0x300;
        if (p->fade > 0x8000) p->fade = 0x8000;
    }
    return fx_frame_tick_end(h, kEnding);
}

}  // namespace

extern const uint32_t z061_work_size = kEffectWorkHeaderBytes;

void z061_prolog() {}

void z061_epilog() { fx_release_lights(1); }

// A negative command is a tick; any other sets the block up from scratch. The start reports
// finished if the bolt textures or the streak texture can't be had.
int32_t z061_main(void* work, int32_t command) {
    auto* l = static_cast<Layout*>(work);
    if (command < 0) return tick(l);
    fx_header_start_joints(&l->header, kJoints, 1);
    if (!start_bolts(&l->header, &l->bolt)) return kFxFinished;
    fx_gather_init(&l->streaks, kStreakValues);
    return l->streaks.texture != 0 ? kFxGoOn : kFxFinished;
}
