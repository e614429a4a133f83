// z132: flickering strands curl out of the actor's hand and writhe along its
// arm; from frame 30 a knot of effects gathers there (a blue glow, burst
// strands and a swirling disc that shows a twisted copy of the screen behind
// it), travels to the targets' centre and strikes on frame 79: side beams of
// strands run to the targets, rings that bend the screen keep rising there and
// a blue light shines, until everything fades and the module ends on frame 200.
// Handles are not checked when drawing: a texture that does not resolve leaves
// its ribbons without one, and they are queued all the same.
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

constexpr int32_t kJoints[] = {54, 56};
constexpr FxEnding kEnding = {300, FxCap::above, kFxHit};
// The beam part is updated from frame 30, but its phase leaves 0 only on frame 40, so until then
// it is drawn at zero size and none of its growth counters move.
constexpr int32_t kBeamFirst = 30, kArcFade = 110, kEndFrame = 200;

constexpr int32_t kArcTextureCount = 4, kBeamTextureCount = 6;
constexpr int32_t kArcTextures[kArcTextureCount] = {1, 37, 36, 23};
constexpr int32_t kBeamTextures[kBeamTextureCount] = {45, 40, 1, 45, 36, 18};
constexpr int32_t kArcTexStrand = 2, kBeamTexStrand = 4;

// Beam phases: the knot gathers, travels, strikes.
constexpr int32_t kGathering = 1, kTravelling = 4, kStriking = 5;

// A life is 16384 steps, which share() maps to 0..1. Angles take 65536 to the full turn, so
// progress times a small factor feeds fx_sin16 directly: 6 times a life is 1.5 turns.
constexpr int32_t kLife = 0x4000;
constexpr int32_t kPoints = 9, kSegments = 8;
constexpr int32_t kBurstStrands = 16, kStrands = 32;

// step is the progress gained per update and spacing the progress by which each point lags the one
// ahead; colour.a is the alpha before the end-of-life fade.
struct StrandLook {
    int32_t step, spacing;
    float radius, width;
    FxRgba colour;
};
constexpr StrandLook kArcBurst = {1408, 896, 10.0f, 0.2f, {128, 128, 128, 96}};
constexpr StrandLook kArcBeam = {1152, 896, 2.5f, 0.2f, {128, 128, 128, 96}};
constexpr StrandLook kSide = {1152, 896, 12.0f, 3.5f, {128, 128, 128, 96}};
constexpr StrandLook kHead = {1536, 768, 60.0f, 0.5f, {64, 96, 255, 96}};
constexpr int32_t kBeamRun = 32 * 896 + kLife;  // a beam strand's pass
constexpr float kArcReach = 1.2f, kSideReach = 2.0f, kSideOffset = 32.0f;

constexpr int32_t kFadeStep = 1024, kGlowStep = 1024, kTravelStep = 1024, kVortexStep = 1024, kVortexStrikeStep = 8192;
constexpr int32_t kVortexFadeStep = 512, kEmitterStep = 640;
constexpr float kGlowRadius = 4.0f, kHalo = 2.0f, kFlicker = 1.05f;
constexpr int32_t kGlowTurn = 2048;
constexpr FxRgba kGlowCentre = {160, 160, 255, 128}, kGlowRim = {0, 48, 255, 128};
constexpr float kVortexDrawn = 16.0f, kVortexSample = 14.0f;
// 32 steps of 2048 make the full turn, and the 33rd point repeats the first to close the ring.
constexpr int32_t kVortexRings = 16, kVortexPoints = 33;
constexpr FxRgba kVortex = {16, 64, 128, 96};
// One more than the 24 steps ring_point divides the circle into; the two must change together.
constexpr int32_t kEmitters = 8, kEmitterPoints = 25;
constexpr float kEmitterInner = 64.0f, kEmitterOuter = 84.0f;
constexpr FxRgba kEmitterInnerColour = {32, 96, 208, 0}, kEmitterOuterColour = {224, 224, 255, 255};
constexpr uint8_t kLightColour[3] = {0, 32, 255};
constexpr uint16_t kLightFlags = 4;
constexpr SBL_LightPointDesc kLight = {0.99f, 3.5f, 2};
enum LightState : int32_t { kLightOff = 0, kLightRising = 1, kLightFalling = 2 };
constexpr int32_t kBlendAlpha = 0, kBlendAdd = 1;

// Progress is negative while a strand waits for its first start. laps counts restarts and seeds
// the angles, so a strand takes a new path on each pass without any stored random state.
template <int32_t N>
struct StrandSet {
    int32_t progress[N];
    int32_t laps[N];
};

struct ArcPart {
    uint32_t tex[kArcTextureCount];
    int32_t ticks;
    int32_t phase;
    Vec a, b;  // the actor's points 1 and 0
    int32_t fade;
    StrandSet<kBurstStrands> burst;
    StrandSet<kStrands> beam;
};

// glow and vortex are sizes: 0x4000 when gathered, 0x8000 after the strike. travel, light and
// vortex_fade stop at 0x4000.
struct BeamPart {
    uint32_t tex[kBeamTextureCount];
    Vec from, to;
    Vec target[kEffectWorkRows];
    int32_t ticks;
    int32_t phase;
    Vec held;
    int32_t glow;
    StrandSet<kStrands> side;
    int32_t travel;
    int32_t vortex_fade;
    int32_t vortex;
    StrandSet<kStrands> head;
    Vec emitter[kEmitters];
    int32_t emitter_progress[kEmitters];
    int32_t light_state;
    int32_t light;
};

struct Layout {
    EffectWorkHeader header;
    BeamPart beam;
    ArcPart arc;
};
static_assert(sizeof(Layout) <= 15183);

// Scratch for one set at a time. A 16-strand set fills only the first 16 rows, so the count given
// to draw_burst has to match the set.
struct Strands {
    Vec point[kStrands][kPoints];
    uint8_t alpha[kStrands];
};

int32_t clamp_life(int32_t v) { return v < 0 ? 0 : (v > kLife ? kLife : v); }
float share(int32_t v) { return static_cast<float>(v) / 16384.0f; }
// Keeps the low 32 bits. Callers multiply in 64 bits first, so a large lap count wraps here
// instead of overflowing a signed int.
int32_t wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }
Vec plus(const Vec& a, const Vec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// The line frame from f to t: its local y axis runs from f toward t.
float line_frame(EffectWorkHeader* h, const Vec& f, const Vec& t, Mtx out) {
    // The header's root rotation, position and scale are overwritten by every call. The result is
    // copied to out, which lets beam_update keep travel_mtx while it builds two more frames.
    fx_beam_aim(&f, &t, &h->root_rotation[0], &h->root_rotation[1]);
    h->root_rotation[2] = 0;
    h->root_position = f;
    h->root_scale = {1.0f, 1.0f, 1.0f};
    fx_transform(h);
    MtxCopy34(h->root_modelview, out);
    Vec d;
    vec_sub(&t, &f, &d);
    return vec_mag(&d);
}

// A strand's base angle, pushed out of two narrow sectors.
int64_t seeded(int32_t x0, int32_t y0) {
    const int32_t m = x0 % 65536, n = y0 % 12288;
    // Strand 3 on lap 0 has x0 = 67881 and y0 = 27138, so m = 2345 lies in the first sector, n =
    // 2562 is added, and the angle becomes 70443, or 4907 past a full turn. A negative x0 gives a
    // negative remainder and also takes the first test.
    return (m < 4097 || (m >= 28673 && m <= 36863)) ? int64_t{x0} + n : x0;
}

template <int32_t N>
void burst_strands(const StrandSet<N>& set, const StrandLook& look, const Vec& anchor, float radius, Strands* out) {
    for (int32_t j = 0; j < N; ++j) {
        const int32_t v = set.progress[j], laps = set.laps[j];
        const int32_t x0 = wrap32(int64_t{30819} * laps + int64_t{22627} * j);
        const int32_t y0 = wrap32(int64_t{31062} * laps + int64_t{9046} * j);
        const int32_t z0 = wrap32(int64_t{30243} * laps + int64_t{21539} * j);
        const int64_t x = seeded(x0, y0);
        const int32_t sign = (j & 1) != 0 ? -1 : 1;
        for (int32_t k = 0; k < kPoints; ++k) {
            // Point 0 leads and the others trail it. With spacing 896 and v = 3584, points 0 to 4
            // have t = 3584, 2688, 1792, 896 and 0; the rest also clamp to 0 and sit on the
            // anchor, so the strand grows out of it.
            const int32_t t = clamp_life(v - k * look.spacing);
            // A wide slow swing plus a small fast one bends each of the two angles. Both depend on
            // t alone, so every point follows the path the leading point took.
            const int32_t i0 = sign * fx_trunc(1792.0f * fx_sin16(int64_t{z0} + 6 * int64_t{t}));
            const int32_t i1 = sign * fx_trunc(336.0f * fx_sin16(int64_t{z0} + 32 * int64_t{t}));
            const int32_t i2 = sign * fx_trunc(1536.0f * fx_sin16(int64_t{z0} + 16384 + 6 * int64_t{t}));
            const int32_t i3 = sign * fx_trunc(336.0f * fx_sin16(int64_t{z0} + 16384 + 32 * int64_t{t}));
            const int64_t a = x + i0 + i1, b = int64_t{y0} + i2 + i3;
            const float r = radius * share(t);
            // The angles form a unit direction, so the point lies exactly r from the anchor
            // however much the strand writhes.
            out->point[j][k] = plus(anchor, {r * fx_sin16(a) * fx_sin16(b), r * fx_cos16(a), r * fx_sin16(a) * fx_cos16(b)});
        }
        // Alpha falls over the last quarter of the life: peak 96 at v = 14336 gives 96 * 2048 /
        // 4096 = 48. run() keeps v at or below kLife for these sets, so the result cannot go
        // negative.
        out->alpha[j] = static_cast<uint8_t>(v < 12288 ? look.colour.a : look.colour.a * (kLife - v) / 4096);
    }
}

// Works in the line's own frame: y is the way along the line, x and z the swirl around it. The
// caller supplies the frame's matrix when drawing.
void beam_strands(const StrandSet<kStrands>& set, const StrandLook& look, float length, float reach, Strands* out) {
    for (int32_t j = 0; j < kStrands; ++j) {
        const int32_t v = set.progress[j], laps = set.laps[j];
        const int32_t x0 = wrap32(int64_t{2147} * laps + int64_t{22627} * j);
        const int32_t y0 = wrap32(int64_t{2390} * laps + int64_t{9046} * j);
        const int32_t z0 = wrap32(int64_t{1571} * laps + int64_t{21539} * j);
        const int64_t x = seeded(x0, y0);
        const int32_t sign = (j & 1) != 0 ? -1 : 1;
        for (int32_t k = 0; k < kPoints; ++k) {
            const int32_t t = clamp_life(v - k * look.spacing);
            // This sine scales the distance from the axis, so a strand swells and narrows as it
            // goes; 1.8 times a life is 0.45 of a turn.
            const float s = fx_sin16(fx_trunc(static_cast<float>(t) * 1.8f + static_cast<float>(z0)));
            const int32_t p = sign * fx_trunc(2816.0f * fx_sin16(int64_t{z0} + 8 * int64_t{t}));
            const int32_t q = sign * fx_trunc(768.0f * fx_sin16(int64_t{z0} + 23 * int64_t{t}));
            const int32_t u = sign * fx_trunc(768.0f * fx_sin16(int64_t{y0} + 16384 + 23 * int64_t{t}));
            const float rho = s * look.radius * fx_sin16(x + p + q);
            // A reach above 1 carries strands past the line's end. With 2.0 they pass it at t =
            // 8192 at full alpha; with 1.2 at about t = 13653, where 96 has faded to about 64.
            out->point[j][k] = {rho * fx_sin16(int64_t{y0} + p + q), reach * length * share(t),
                                rho * fx_sin16(int64_t{y0} + 16384 + p + u)};
        }
        // Here v runs on to kBeamRun, far beyond kLife, so it is capped before the subtraction;
        // the strand then stays at alpha 0 until its next lap.
        out->alpha[j] = static_cast<uint8_t>(v < 12288 ? look.colour.a : look.colour.a * (kLife - (v < kLife ? v : kLife)) / 4096);
    }
}

struct Ribbon {
    GfxQuadTex q;
};

Ribbon ribbon(uint32_t tex) {
    Ribbon r{};
    fx_quad_tex_prepare(&r.q, kFxCameraSpace, fx_texture(tex), kBlendAdd);
    return r;
}

void set_segment(GfxQuadTex* q, const Vec c[4], int32_t s, FxRgba colour) {
    // The texture's v coordinate advances a quarter per segment, so the eight segments cover 0 to
    // 2. Corners 0 and 1 are the near end, 3 and 2 the far end on the same sides.
    const float v0 = static_cast<float>(s) / 4.0f, v1 = static_cast<float>(s + 1) / 4.0f;
    const float u[4] = {0.0f, 1.0f, 1.0f, 0.0f}, v[4] = {v0, v0, v1, v1};
    for (int n = 0; n < 4; ++n) q->corners[n] = {u[n], v[n], c[n].x, c[n].y, c[n].z};
    std::memcpy(&q->colour, &colour, sizeof colour);
}

// World-space ribbons of even width; at bucket 0 when `by_depth` is false.
void draw_burst(const EffectWorkHeader* h, Ribbon* r, const Strands& s, int32_t count, const StrandLook& look, float width,
                int32_t shift, bool by_depth) {
    for (int32_t j = 0; j < count; ++j) {
        // The shift dims the flicker frames: alpha 96 with shift 1 becomes 48.
        const FxRgba colour = {look.colour.r, look.colour.g, look.colour.b, static_cast<uint8_t>(s.alpha[j] >> shift)};
        for (int32_t k = 0; k < kSegments; ++k) {
            Vec a, b;
            float pair[2] = {0.0f, 0.0f};
            point_view_transform(&s.point[j][k], h->view, &a, &pair[0]);
            point_view_transform(&s.point[j][k + 1], h->view, &b, &pair[1]);
            Vec c[4];
            fx_beam_quad(c, a, b, pair, width, width);
            set_segment(&r->q, c, k, colour);
            fx_host().prim_add(&r->q, by_depth ? fx_bucket(pair[0]) : 0);
        }
    }
}

// Ribbons in a beam's frame, pointed at both ends and joined between.
void draw_beam_strands(Ribbon* r, const Strands& s, const StrandLook& look, const Mtx m, float width, int32_t shift) {
    for (int32_t j = 0; j < kStrands; ++j) {
        const FxRgba colour = {look.colour.r, look.colour.g, look.colour.b, static_cast<uint8_t>(s.alpha[j] >> shift)};
        Vec p[kPoints];
        float depth[kPoints];
        for (int32_t k = 0; k < kPoints; ++k) point_view_transform(&s.point[j][k], m, &p[k], &depth[k]);
        Vec last[2] = {};
        for (int32_t k = 0; k < kSegments; ++k) {
            float pair[2] = {depth[k], depth[k + 1]};
            Vec c[4];
            // Zero width at the first point and at the last makes the tips.
            fx_beam_quad(c, p[k], p[k + 1], pair, k == 0 ? 0.0f : width, k == kSegments - 1 ? 0.0f : width);
            // Corners 3 and 2 of the previous segment become corners 0 and 1 of this one, which
            // closes the gaps at bends. The first segment has no predecessor, and the last keeps
            // its own start corners.
            if (k >= 1 && k < kSegments - 1) c[0] = last[0], c[1] = last[1];
            last[0] = c[3], last[1] = c[2];
            set_segment(&r->q, c, k, colour);
            fx_host().prim_add(&r->q, fx_bucket(pair[0]));
        }
    }
}

template <int32_t N>
void run(StrandSet<N>* set, int32_t step, int32_t end, bool fading) {
    for (int32_t j = 0; j < N; ++j) {
        int32_t& v = set->progress[j];
        if (fading) {
            // While fading, strands run out and stop at end, where their alpha is 0; no new lap
            // begins.
            v = v + step > end ? end : v + step;
        } else {
            v += step;
            // Subtracting end rather than setting 0 keeps the remainder, and with it the stagger
            // between strands.
            if (v >= end) v -= end, set->laps[j] += 1;
        }
    }
}

// --- The arc ---------------------------------------------------------------

void arc_update(EffectWorkHeader* h, ArcPart* p) {
    Mtx m;
    const float length = line_frame(h, p->a, p->b, m);
    Strands burst, beam;
    burst_strands(p->burst, kArcBurst, p->b, kArcBurst.radius, &burst);
    beam_strands(p->beam, kArcBeam, length, kArcReach, &beam);
    // Every second update halves both width and alpha, which gives the flicker.
    const bool odd = (p->ticks & 1) != 0;
    const float width = odd ? kArcBurst.width * 0.5f : kArcBurst.width;
    Ribbon r = ribbon(p->tex[kArcTexStrand]);
    draw_burst(h, &r, burst, kBurstStrands, kArcBurst, width, odd ? 1 : 0, true);
    draw_beam_strands(&r, beam, kArcBeam, m, width, odd ? 1 : 0);
    const bool fading = p->phase >= kEffectPhaseFadeLast;
    run(&p->burst, kArcBurst.step, kLife, fading);
    run(&p->beam, kArcBeam.step, kBeamRun, fading);
    if (fading) {
        p->fade += kFadeStep;
        // The fade takes 16 updates. A beam strand just starting needs 15 updates of 1152 to reach
        // zero alpha and a burst strand 12 of 1408, so nothing visible is cut off when the phase
        // becomes ended.
        if (p->fade > kLife - 1) p->fade = kLife, p->phase = kEffectPhaseEnded;
    }
    p->ticks += 1;
}

// --- The beam: glow, emitters and vortex ------------------------------------

Vec ring_point(int32_t k, float r) {
    const int64_t a = int64_t{k} * 65536 / 24;
    return {fx_sin16(a) * r, 0.0f, fx_cos16(a) * r};
}

void draw_emitters(const EffectWorkHeader* h, const BeamPart* p) {
    FxQuadTexColours q;
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, nullptr, kBlendAlpha);
    fx_copy_quad_preset(&q, kBlendAlpha);
    for (int32_t e = 0; e < kEmitters; ++e) {
        int32_t c = p->emitter_progress[e];
        Vec position = p->emitter[e];
        if (c <= 0) {
            position = h->target_point;
            c = 0;
        } else if (c > kLife) {
            c = kLife;
        }
        // A copy of the header is transformed, so the rings leave the shared root fields alone.
        EffectWorkHeader scratch = *h;
        scratch.root_position = position;
        const float scale = share(c);
        scratch.root_scale = {scale, scale, scale};
        scratch.root_rotation[0] = fx_angle(22627 + int64_t{9048} * e);
        scratch.root_rotation[1] = fx_angle(9046 + int64_t{21336} * e);
        scratch.root_rotation[2] = 0;
        fx_transform(&scratch);
        // Rings that are waiting or finished are skipped; the test reads the stored progress
        // because c has been clamped.
        if (p->emitter_progress[e] < 1 || p->emitter_progress[e] > kLife - 1) continue;
        // Alpha rises over the first quarter of the life, holds, and falls over the last: the
        // outer edge's 255 is 127 at c = 2048. The inner peak is 0, so that edge stays transparent
        // and the band blends into the picture.
        const auto edge = [&](int32_t peak) { return c < 4096 ? peak * c / 4096 : (c < 12288 ? peak : peak * (kLife - c) / 4096); };
        const int32_t inner = edge(kEmitterInnerColour.a), outer = edge(kEmitterOuterColour.a);
        for (int32_t k = 0; k + 1 < kEmitterPoints; ++k) {
            // The band shows the screen behind a band whose edges are swapped and stretched.
            const Vec sample[4] = {ring_point(k, kEmitterInner * 1.3f), ring_point(k + 1, kEmitterInner * 1.3f),
                                   ring_point(k + 1, kEmitterOuter * 0.7f), ring_point(k, kEmitterOuter * 0.7f)};
            const Vec drawn[4] = {ring_point(k, kEmitterInner), ring_point(k + 1, kEmitterInner),
                                  ring_point(k + 1, kEmitterOuter), ring_point(k, kEmitterOuter)};
            Vec cam[4];
            for (int n = 0; n < 4; ++n) point_view_transform(&sample[n], scratch.root_modelview, &cam[n], nullptr);
            // Texture coordinates come from the sample corners (radii 83.2 and 58.8), while the
            // next call sets the positions from the drawn ones (64 and 84). That mismatch is what
            // bends the image.
            fx_quad_screen_uv(&q, cam);
            prim_view_transform(drawn, scratch.root_modelview, &q, nullptr);
            for (int n = 0; n < 4; ++n) {
                const FxRgba& base = n < 2 ? kEmitterInnerColour : kEmitterOuterColour;
                q.v[n].colour = {base.r, base.g, base.b, static_cast<uint8_t>(n < 2 ? inner : outer)};
            }
            fx_host().prim_add(&q, 0);
        }
    }
}

void draw_vortex(const BeamPart* p, const Mtx travel_mtx, float length) {
    // Radii are 16 drawn and 14 sampled at 0x4000, and double at 0x8000. Sampling a smaller circle
    // than is drawn magnifies the screen slightly.
    float ra = share(p->vortex) * kVortexDrawn, rb = kVortexSample * share(p->vortex);
    if (p->phase >= kStriking && (p->ticks & 1) != 0) ra *= kFlicker, rb *= kFlicker;
    uint8_t alpha[kVortexRings + 1];
    for (int32_t i = 0; i <= kVortexRings; ++i) {
        // Full alpha up to ring 8, then a linear fall: 48 at 12, 12 at 15 and 0 at 16, so the disc
        // has no hard rim. The array holds one entry more than there are rings because each band
        // reads i and i + 1.
        const int32_t a = i <= 7 ? kVortex.a : kVortex.a - ((i - 8) * kVortex.a) / 8;
        alpha[i] = static_cast<uint8_t>(a * p->vortex_fade / 16384);
    }
    // The centre is found along the line's y axis and moved to camera space; points are then
    // offset in camera x and y only, so the disc always faces the viewer.
    const Vec local = {0.0f, static_cast<float>(p->travel) * length / 16384.0f, 0.0f};
    Vec c;
    point_view_transform(&local, travel_mtx, &c, nullptr);
    const auto drawn = [&](int32_t i, int32_t k) {
        const int64_t a = 2048 * int64_t{k};
        const float r = ra * static_cast<float>(i + 1) / 16.0f;
        return Vec{c.x + fx_cos16(a) * r, c.y + fx_sin16(a) * r, c.z};
    };
    const auto sampled = [&](int32_t i, int32_t k) {
        const int64_t a = 2048 * int64_t{k};
        // Each ring samples at an angle turned by up to a quarter turn either way. The 9299 per
        // ring puts neighbours out of step, which makes the swirl, and 1024 per tick repeats it
        // every 64 ticks.
        const int64_t tau = fx_trunc(static_cast<float>(a) + 16384.0f * fx_sin16(9299 * int64_t{i} + 1024 * int64_t{p->ticks}));
        const float r = rb * static_cast<float>(i + 1) / 16.0f;
        return Vec{c.x + fx_cos16(tau) * r, c.y + fx_sin16(tau) * r, c.z};
    };
    FxQuadTexColours q;
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, nullptr, kBlendAlpha);
    fx_copy_quad_preset(&q, kBlendAlpha);
    const auto put = [&](const Vec d[4], const Vec s[4], uint8_t a01, uint8_t a23) {
        fx_quad_screen_uv(&q, s);
        for (int n = 0; n < 4; ++n) {
            q.v[n].x = d[n].x, q.v[n].y = d[n].y, q.v[n].z = d[n].z;
            q.v[n].colour = {kVortex.r, kVortex.g, kVortex.b, n < 2 ? a01 : a23};
        }
        fx_host().prim_add(&q, 0);
    };
    // The middle is a fan: each quad takes the centre and three neighbouring points of the first
    // ring, so 16 quads cover its 32 steps.
    for (int32_t m = 0; m < 16; ++m) {
        const Vec d[4] = {c, drawn(0, 2 * m), drawn(0, 2 * m + 1), drawn(0, 2 * m + 2)};
        const Vec s[4] = {c, sampled(0, 2 * m), sampled(0, 2 * m + 1), sampled(0, 2 * m + 2)};
        fx_quad_screen_uv(&q, s);
        for (int n = 0; n < 4; ++n) {
            q.v[n].x = d[n].x, q.v[n].y = d[n].y, q.v[n].z = d[n].z;
            q.v[n].colour = {kVortex.r, kVortex.g, kVortex.b, n == 0 ? alpha[0] : alpha[1]};
        }
        fx_host().prim_add(&q, 0);
    }
    // The other 15 rings are bands of 32 quads each, so the whole disc queues 496 quads per
    // update.
    for (int32_t i = 1; i < kVortexRings; ++i) {
        for (int32_t k = 0; k + 1 < kVortexPoints; ++k) {
            const Vec d[4] = {drawn(i - 1, k), drawn(i - 1, k + 1), drawn(i, k + 1), drawn(i, k)};
            const Vec s[4] = {sampled(i - 1, k), sampled(i - 1, k + 1), sampled(i, k + 1), sampled(i, k)};
            put(d, s, alpha[i], alpha[i + 1]);
        }
    }
}

void draw_glow(const EffectWorkHeader* h, const BeamPart* p, const Vec& head) {
    const bool odd = (p->ticks & 1) != 0;
    const float b = odd ? kFlicker : 1.0f;
    const float c = static_cast<float>(p->glow) * kGlowRadius / 16384.0f;
    DiscShape shape;
    // On odd ticks the first radius grows by 1.05 and the second by 1.05 twice: at glow 0x8000
    // they go from 8 and 16 to 8.4 and 17.64.
    fx_disc_points(&shape, odd ? kGlowTurn : 0, c * b, c * b * kHalo * b, 1.0f);
    Vec centre;
    point_view_transform(&head, h->view, &centre, nullptr);
    fx_glow_disc_draw(centre, 0, kGlowCentre, kGlowRim, {kGlowRim.r, kGlowRim.g, kGlowRim.b, 0}, shape);
}

void light(BeamPart* p) {
    int32_t& level = p->light;
    if (p->light_state == kLightFalling && level >= 0) {
        // Tested before subtracting, so the level lands on exactly 0. From 16384 the light is out
        // after 22 updates.
        const bool out = level <= 768;
        level -= 768;
        if (out) p->light_state = kLightOff, level = 0;
    } else if (p->light_state == kLightRising && level <= kLife) {
        // Capping at 12288 before adding makes the rise settle: 4096, 8192, 12288, 16384, then
        // 16384 again on every later update.
        level = (level < 12288 ? level : 12288) + 4096;
    }
    fx_light_point(kFxLightSlot, kLightFlags, kLightColour, level, p->to, kLight);
}

Vec side_end(const EffectWorkHeader* h, const BeamPart* p, int32_t s) {
    // Two side beams are drawn whatever the count: with three or more targets they go to entries 1
    // and 2, with two to entries 0 and 1. Otherwise they end 32 units either side of entry 0 along
    // x.
    if (h->target_count >= 3) return p->target[s + 1];
    if (h->target_count == 2) return p->target[s];
    return {p->target[0].x + (s == 0 ? kSideOffset : -kSideOffset), p->target[0].y, p->target[0].z};
}

void beam_update(EffectWorkHeader* h, BeamPart* p) {
    // The start point follows the actor until the knot sets off, then stays fixed so that its path
    // does not swing with the hand.
    if (p->phase <= 3) p->held = h->actor_point;
    p->to = h->target_point0;
    // The end of the drawing code below moves from to the targets' centre, so it is restored on
    // each update until the fade, when it is left there.
    if (p->phase < kEffectPhaseFadeLast) p->from = p->held;
    Mtx travel_mtx;
    const float length = line_frame(h, p->from, p->to, travel_mtx);
    const Vec head = {p->from.x + (p->to.x - p->from.x) * share(p->travel),
                      p->from.y + (p->to.y - p->from.y) * share(p->travel),
                      p->from.z + (p->to.z - p->from.z) * share(p->travel)};
    // Requested ahead of draw_emitters and draw_vortex, whose quads take their texture coordinates
    // from screen positions.
    fx_host().efb_copy(kFxScreenCopyTarget, -1);
    Strands strands;
    // The burst grows with the vortex: radius 30 at 0x4000 and 60 at 0x8000.
    burst_strands(p->head, kHead, head, static_cast<float>(p->vortex) * kHead.radius / 32768.0f, &strands);
    draw_glow(h, p, head);
    const bool odd = (p->ticks & 1) != 0;
    Ribbon r = ribbon(p->tex[kBeamTexStrand]);
    draw_burst(h, &r, strands, kStrands, kHead, odd ? kHead.width * 0.3f : kHead.width, 0, false);
    draw_emitters(h, p);
    draw_vortex(p, travel_mtx, length);
    // Once the knot has landed the line lies on the targets' centre.
    p->from = h->target_point0;
    for (int32_t s = 0; s < 2; ++s) {
        Mtx m;
        const float side = line_frame(h, p->to, side_end(h, p, s), m);
        beam_strands(p->side, kSide, side, kSideReach, &strands);
        draw_beam_strands(&r, strands, kSide, m, odd ? kSide.width * 0.5f : kSide.width, odd ? 1 : 0);
    }
    fx_host().efb_copy(kFxScreenCopyTarget, 0);
    light(p);
    // Drawing is done by now, so the steps below show on the next update. The local copy is kept
    // level with p->phase when the knot lands.
    int32_t phase = p->phase;
    if (phase > 0) {
        bool strike_steps = false;
        if (phase >= kStriking && phase <= kEffectPhaseFadeMiddle) {
            if (p->light_state == kLightOff) p->light_state = kLightRising;
            run(&p->side, kSide.step, kBeamRun, false);
            p->glow = 0x8000;
            strike_steps = true;
        } else if (phase < kStriking) {
            p->glow = p->glow + kGlowStep > kLife ? kLife : p->glow + kGlowStep;
            p->vortex = p->vortex + kVortexStep > kLife ? kLife : p->vortex + kVortexStep;
            if (phase == kTravelling) {
                p->travel += kTravelStep;
                // Travel takes 16 updates. On the landing update the local phase changes too, so
                // the hit and the rings start at once, while the strike growth below waits for the
                // next update.
                if (p->travel > kLife - 1) p->travel = kLife, p->phase = phase = kStriking;
            }
        } else {
            // Only a rising light is turned to falling; one that has gone out stays out for the
            // rest of the fade.
            if (p->light_state == kLightRising) p->light_state = kLightFalling;
            run(&p->side, kSide.step, kBeamRun, true);
            p->glow = p->glow > kGlowStep ? p->glow - kGlowStep : 0;
            strike_steps = true;
        }
        if (strike_steps) {
            // From the gathered size, two updates bring the vortex to double.
            p->vortex = p->vortex + kVortexStrikeStep > 0x8000 ? 0x8000 : p->vortex + kVortexStrikeStep;
            p->travel = p->travel + kTravelStep > kLife ? kLife : p->travel + kTravelStep;
        }
        const bool fading = phase == kEffectPhaseFadeLast;
        // The alpha jumps to full with the first phase, which does not show as a pop because the
        // disc is still tiny. In the last fade it takes 32 updates to reach 0, as does the glow
        // from 0x8000.
        p->vortex_fade = fading ? (p->vortex_fade > kVortexFadeStep ? p->vortex_fade - kVortexFadeStep : 0) : kLife;
        run(&p->head, kHead.step, kLife, fading);
        if (phase >= kStriking) {
            // Set on every update from the landing until the fade; tick() clears it on the closing
            // frame.
            if (!fading) h->hit = 1;
            for (int32_t e = 0; e < kEmitters; ++e) {
                int32_t& c = p->emitter_progress[e];
                c += kEmitterStep;
                if (c < kLife) continue;
                if (fading) {
                    c = kLife;
                } else {
                    c -= kLife;
                    // A restarted ring takes the target's position at that moment and keeps it for
                    // the whole pass, about 26 updates, even if the target moves.
                    p->emitter[e] = h->target_point;
                }
            }
        }
    }
    p->ticks += 1;
}

// Runs one frame: shared points are refreshed first because both parts read them, then the parts
// draw and step, and only then are phases raised. A phase set here therefore acts from the next
// frame.
int32_t tick(Layout* l) {
    EffectWorkHeader* h = &l->header;
    ArcPart* arc = &l->arc;
    BeamPart* beam = &l->beam;
    fx_frame_tick_camera(h);
    fx_frame_owner_point(0, &h->actor_point);
    fx_header_target_points(h, beam->target);
    fx_frame_aim(h);
    if (arc->phase <= kEffectPhaseFadeLast) {
        fx_frame_owner_point(1, &arc->a);
        fx_frame_owner_point(0, &arc->b);
        arc_update(h, arc);
    }
    if (h->frame >= kBeamFirst && beam->phase <= kEffectPhaseFadeLast) beam_update(h, beam);
    // This runs on every frame from 110 on, including those after the arc has ended, so it must
    // not lower a phase that is already past the fade.
    if (h->frame >= kArcFade) fx_phase_floor(&arc->phase, kEffectPhaseFadeLast);
    const int32_t f = h->frame;
    if (f >= 40) {
        int32_t& p = beam->phase;
        if (p <= 0) p = kGathering;
        // Set on frame 63, so the first travel step is on frame 64 and the sixteenth on frame 79.
        if (f > 62 && p < kTravelling) p = kTravelling;
        // A backstop: the knot normally lands by itself on frame 79, and this forces the strike if
        // it is still travelling on frame 85.
        if (f > 84 && p == kTravelling) p = kStriking;
        if (f > 149 && p <= kEffectPhaseFadeMiddle) p = kEffectPhaseFadeLast;
        // The test is for equality, so the frame counter has to pass through exactly 200 for this
        // ending to be taken.
        if (f == kEndFrame) {
            h->end_state = kEffectEndStateEnded;
            h->hit = 0;
            h->frame = kEndFrame + 1;
            return kFxFinished;
        }
    }
    return fx_frame_tick_end(h, kEnding);
}

}  // namespace

extern const uint32_t z132_work_size = kEffectWorkHeaderBytes;

void z132_prolog() {}

void z132_epilog() { fx_release_lights(2); }

// A negative command runs one frame; any other value clears both parts and starts the effect over.
int32_t z132_main(void* work, int32_t command) {
    auto* l = static_cast<Layout*>(work);
    if (command < 0) return tick(l);
    ArcPart* arc = &l->arc;
    BeamPart* beam = &l->beam;
    std::memset(arc, 0, sizeof(*arc));
    std::memset(beam, 0, sizeof(*beam));
    const bool arc_textures = fx_textures_take(arc->tex, kArcTextures, kArcTextureCount) != 0;
    l->header.root_scale = {1.0f, 1.0f, 1.0f};
    // Staggered starts spread the set evenly over one pass: 16 strands 1024 apart fill the 16384
    // of a life.
    for (int32_t j = 0; j < kBurstStrands; ++j) arc->burst.progress[j] = -1024 * j;
    // 32 * 1408 = 45056 = kBeamRun, so beam strands leave at equal intervals and about a dozen are
    // under way at a time. Changing the spacing, the count or this offset alone would bunch them.
    for (int32_t j = 0; j < kStrands; ++j) arc->beam.progress[j] = -1408 * j;
    if (arc_textures) {
        fx_textures_take(beam->tex, kBeamTextures, kBeamTextureCount);
        // The head set loops over one life, so its 32 strands are 512 apart; the side set uses the
        // long beam pass and the same offset as the arc's beam.
        for (int32_t j = 0; j < kStrands; ++j) beam->side.progress[j] = -1408 * j, beam->head.progress[j] = -512 * j;
        // Eight rings 2048 apart also fill one life, so a new one starts every few updates.
        for (int32_t e = 0; e < kEmitters; ++e) beam->emitter_progress[e] = -2048 * e;
    } else {
        // Without the arc's textures the beam part is not started: it stays ended
        // rather than run on what the slot held, and the arc runs with what it has.
        beam->phase = kEffectPhaseEnded;
    }
    fx_header_start_joints(&l->header, kJoints, 2);
    return kFxGoOn;
}
