// z121: a whirlwind. Motes swirl and funnel arcs close in at the actor's feet;
// then a twisting tube of rings rises from the ground with two layers of debris
// circling it, drawn in two scrolling layers and once more as a haze that shows
// the screen behind it displaced. From frame 71 its foot swings over to the
// first target, and the hit holds from its arrival until the fade has run
// out, which ends the module. A texture that no longer resolves leaves its
// quads without one; they are queued all the same.
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_actor_rows.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_view_sprite.h"

namespace {

constexpr int32_t kJoints[] = {1};
constexpr FxEnding kEnding = {299, FxCap::above, kFxHit};
// Never drawn, yet the attack cannot start without it.
constexpr int32_t kSpareTexture = 23;

constexpr int32_t kTextureCount = 6;
constexpr int32_t kTextures[kTextureCount] = {42, 37, 58, 43, 18, 42};
constexpr int32_t kTexTube = 0, kTexInner = 2, kTexFunnel = 3, kTexOuter = 4;

constexpr int32_t kCircling = 1, kRising = 2;  // phases: funnel and swirl run; the tube rises
// Both are tested after update, so the swing and the travel first advance one tick later.
constexpr int32_t kSwingFrame = 70, kTravelFrame = 150;

// A counter's whole life and a quarter turn; a full turn is 0x10000.
constexpr int32_t kLife = 0x4000;
// kRingPoints is kSegments + 1: the last point repeats the first one's angle, which closes the
// ring and lets the draw loop read j + 1.
constexpr int32_t kRings = 16, kRingPoints = 13, kSegments = 12, kInnerRings = 16, kOuterRings = 10, kMotes = 8;
constexpr int32_t kArcs = 16, kArcPoints = 9, kSwirls = 160;
// The swing covers half a turn in 86 updates (32768 / 384, rounded up). Travel takes 32 updates
// for each segment.
constexpr int32_t kSwingStep = 384, kSwingEnd = 0x8000, kTravelStep = 512, kFadeStep = 512;
constexpr int32_t kTwistStep = 512, kTwistLimit = 0x10000, kSpinStep = 768, kWobbleStep = 1536;
constexpr int32_t kRingStep = 512, kDebrisStep = 512, kFunnelStep = 768, kSwirlStep = 768;
constexpr float kBulge = 20.0f, kWobble = 8.0f, kTubeRadius = 8.0f, kTubeGrowth = 8.0f, kRise = 150.0f;
constexpr int32_t kTubeAlpha = 32, kHazeAlpha = 80;
constexpr FxRgba kSand = {128, 112, 80, 0}, kHaze = {128, 112, 96, 0};
constexpr float kFunnelRadius = 64.0f, kFunnelHeight = 20.0f;
constexpr int32_t kFunnelAlpha = 16, kSwirlAlpha = 64;
constexpr int32_t kBlendTube = 0, kBlendAdd = 1;

// One debris layer. The radius starts at base and gains growth plus up to spread on the way up,
// and the size does the same with its own three values. For kInner the radius goes from 8 at the
// foot to between 16 and 17 at the top.
struct Debris {
    float base, growth, spread, size, size_growth, size_spread;
    // spin is the angle added per update of age, peak the alpha before fading.
    int32_t spin, peak;
    FxRgba colour;
    // texture is a slot in WhirlwindPart::tex, not a texture number.
    int32_t texture, blend;
};
constexpr Debris kInner = {8.0f, 8.0f, 1.0f, 12.0f, 4.0f, 2.0f, 2688, 40, {128, 112, 80, 0}, kTexInner, kBlendTube};
constexpr Debris kOuter = {20.0f, 8.0f, 1.0f, 16.0f, 4.0f, 4.0f, 3456, 48, {128, 96, 72, 0}, kTexOuter, kBlendAdd};

// State kept between updates. The counter arrays hold negative values while an element waits for
// its first run, then cycle through one life.
struct WhirlwindPart {
    uint32_t spare_tex;
    uint32_t tex[kTextureCount];
    Vec base;
    // Runs from 0 to kSwingEnd; update turns it into the foot's position between actor and lead.
    int32_t swing;
    int32_t swing_on;
    int32_t age;
    int32_t phase;
    Vec target[kEffectWorkRows];
    // The point the foot swings towards: the first target, then a point running along the targets
    // once travel_on is set.
    Vec lead;
    int32_t travel;
    int32_t travel_on;
    int32_t travel_index;
    // Starts at kLife and scales every layer's alpha through faded, so lowering it dims the whole
    // effect together.
    int32_t fade;
    // How far the sway angle at the top runs ahead of the angle at the foot.
    int32_t twist;
    int32_t spin;
    int32_t wobble;
    int32_t tube[kRings];
    // Stays 0 until a ring first passes the top; tube_points uses it to hide the leading edge of
    // the rising tube.
    int32_t first_pass;
    int32_t inner[kInnerRings];
    int32_t outer[kOuterRings];
    int32_t funnel[kArcs];
    int32_t swirl[kSwirls];
};

struct Layout {
    EffectWorkHeader header;
    WhirlwindPart part;
};
static_assert(sizeof(Layout) <= 2396);

// Geometry for a single update, filled by the points functions and then read by the draws. The
// shifted copies serve only to pick which part of the screen the haze shows.
struct Scratch {
    Vec ring[kRings][kRingPoints], ring_shifted[kRings][kRingPoints];
    Vec lower[kRings][kRingPoints], lower_shifted[kRings][kRingPoints];
    uint8_t ring_alpha[kRings], band_alpha[kRings];
    Vec inner[kInnerRings][kMotes], outer[kOuterRings][kMotes];
    float inner_size[kInnerRings][kMotes], outer_size[kOuterRings][kMotes];
    uint8_t inner_alpha[kInnerRings], outer_alpha[kOuterRings];
    Vec arc_inner[kArcs][kArcPoints], arc_outer[kArcs][kArcPoints];
    uint8_t arc_alpha[kArcs];
    Vec swirl[kSwirls], swirl_glow[kSwirls];
    float swirl_size[kSwirls];
    uint8_t swirl_alpha[kSwirls];
};

int32_t clamp_life(int32_t c) { return c < 0 ? 0 : (c > kLife ? kLife : c); }
float share(int32_t c) { return static_cast<float>(c) / 16384.0f; }
Vec plus(const Vec& a, const Vec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
// Wraps to 16 bits. Since 65536 is a multiple of both 64 and 128, a scroll value that wraps still
// lands on the same spot of the texture.
int16_t s16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(v))); }
// At full fade this returns the peak itself; at half, a peak of 32 gives (32 * 8192) >> 14 = 16.
int32_t faded(const WhirlwindPart* p, int32_t peak) { return (peak * p->fade) >> 14; }

// Returns zero if the spare texture or the set of six cannot be taken, and z121_main then finishes
// instead of going on.
int start_part(EffectWorkHeader* h, WhirlwindPart* p) {
    std::memset(p, 0, sizeof(*p));
    if (!fx_textures_take(&p->spare_tex, &kSpareTexture, 1)) return 0;
    const int all = fx_textures_take(p->tex, kTextures, kTextureCount);
    h->root_scale = {1.0f, 1.0f, 1.0f};
    p->fade = kLife;
    // One loop serves three arrays because kRings, kInnerRings and kArcs are equal at 16; changing
    // one count needs a loop of its own. Sixteen steps of 1024 make up one life, so the rings rise
    // evenly spaced.
    for (int32_t r = 0; r < kRings; ++r) p->tube[r] = p->inner[r] = p->funnel[r] = -1024 * r;
    // Ten rings share the same life, hence 16384 / 10 = 1638.4 between them.
    for (int32_t r = 0; r < kOuterRings; ++r) p->outer[r] = -fx_trunc(1638.4f * static_cast<float>(r));
    for (int32_t k = 0; k < kSwirls; ++k) p->swirl[k] = -(kLife * k / kSwirls);
    return all;
}

// --- Points ----------------------------------------------------------------

// Where a ring at progress `p` sways off the tube's axis.
Vec wobble(const WhirlwindPart* p, int32_t progress) {
    const float r = static_cast<float>(p->wobble) * kWobble / 16384.0f;
    // The angle grows with height: at the foot it is spin alone, and at the top, with twist at its
    // limit of 0x10000, it is one full turn further on.
    const int64_t phi = ((int64_t{p->twist} * progress) >> 14) + p->spin;
    return {fx_sin16(phi) * r, 0.0f, fx_cos16(phi) * r};
}

// Swings between 0.8 and 1.0, each ring out of step with the next, which makes the haze ripple.
float shift(const WhirlwindPart* p, int32_t r) { return 0.9f + 0.1f * fx_sin16(int64_t{p->age} * 1024 + int64_t{0x1557} * r); }

// Works in two passes, since the lower edge of a band is copied from the next ring and needs every
// ring placed first.
void tube_points(const WhirlwindPart* p, Scratch* s) {
    const int32_t a = faded(p, kTubeAlpha);
    for (int32_t r = 0; r < kRings; ++r) {
        const int32_t c = p->tube[r], q = clamp_life(c);
        const float rho = kTubeRadius + kTubeGrowth * share(q);
        const Vec at = plus(plus(p->base, wobble(p, q)), {0.0f, kRise * share(q), 0.0f});
        const float f = shift(p, r);
        for (int32_t j = 0; j < kRingPoints; ++j) {
            const int64_t t = int64_t{j} * 0x10000 / kSegments;
            const Vec pt = {at.x + rho * fx_sin16(t), at.y, at.z + rho * fx_cos16(t)};
            s->ring[r][j] = pt;
            s->ring_shifted[r][j] = {pt.x * f, pt.y, pt.z * f};
        }
        // A waiting ring keeps full alpha but lies flat on the ground with both edges in the same
        // place, so its band covers no area. Ring 0 leads the rise, so its upper edge stays
        // transparent until the first wrap.
        s->ring_alpha[r] = static_cast<uint8_t>(r == 0 && p->first_pass == 0 ? 0 : (c < 0x3000 ? a : ((kLife - q) * a) >> 14));
    }
    for (int32_t r = 0; r < kRings; ++r) {
        const int32_t n = (r + 1) % kRings;
        // Ring n normally follows below ring r. When r has wrapped and n is still near the top, n
        // is taken one life earlier: with r at 512 and n at 15872, e is -512 and the band reaches
        // down to the ground.
        const int32_t e = p->tube[r] >= p->tube[n] ? p->tube[n] : p->tube[n] - kLife;
        const int32_t q = clamp_life(e);
        const float y = kRise * share(q), f = shift(p, r + 1);
        for (int32_t j = 0; j < kRingPoints; ++j) {
            // With e at 0 or below the next ring gives no usable outline, so the band drops
            // straight down from its own ring.
            const Vec& from = e <= 0 ? s->ring[r][j] : s->ring[n][j];
            s->lower[r][j] = {from.x, y, from.z};
            s->lower_shifted[r][j] = {from.x * f, y, from.z * f};
        }
        s->band_alpha[r] = static_cast<uint8_t>(e < 0x3000 ? a : ((kLife - q) * a) >> 14);
    }
}

void debris_points(const WhirlwindPart* p, const Debris& d, const int32_t* counters, int32_t rings, Vec (*out)[kMotes],
                   float (*size)[kMotes], uint8_t* alpha) {
    const int32_t a = faded(p, d.peak);
    for (int32_t r = 0; r < rings; ++r) {
        const int32_t c = counters[r], q = clamp_life(c);
        // A fixed angle per ring that varies radius and size between rings without storing
        // anything.
        const int64_t e = 0x5423 + int64_t{0xC298} * r;
        const float rho = (std::fabs(fx_sin16(e) * d.spread) + d.growth) * share(q) + d.base;
        const Vec at = plus(plus(p->base, wobble(p, q)), {0.0f, kRise * share(q), 0.0f});
        for (int32_t j = 0; j < kMotes; ++j) {
            // Eight motes 0x2000 apart fill one full turn, and age carries them round together.
            const int64_t t = int64_t{p->age} * d.spin + 0x2000 * int64_t{j};
            out[r][j] = {at.x + rho * fx_sin16(t), at.y, at.z + rho * fx_cos16(t)};
            size[r][j] = (std::fabs(fx_sin16(e + int64_t{0x5853} * j) * d.size_spread) + d.size_growth) * share(q) + d.size;
        }
        // Full alpha for three quarters of the life, then a fall to 0: with a at 40 and c at
        // 0x3800 this gives (2048 * 40) >> 12 = 20.
        alpha[r] = static_cast<uint8_t>(c < 0x3000 ? a : ((kLife - q) * a) >> 12);
    }
}

void funnel_points(const WhirlwindPart* p, Scratch* s) {
    const int32_t a = faded(p, kFunnelAlpha);
    for (int32_t r = 0; r < kArcs; ++r) {
        const int32_t c = p->funnel[r], q = clamp_life(c);
        // Both radii shrink to 0 as the counter runs, from 64 on the ground and 83.2 at the raised
        // edge, so an arc closes in on the foot.
        const float ri = kFunnelRadius * share(kLife - q), ro = (kFunnelRadius * 0.3f + kFunnelRadius) * share(kLife - q);
        for (int32_t j = 0; j < kArcPoints; ++j) {
            // Nine points 0x800 apart cover a quarter turn.
            const int64_t t = int64_t{p->age} * 1536 + 0x8533 + int64_t{0x6533} * r + 0x800 * int64_t{j};
            s->arc_inner[r][j] = plus(p->base, {ri * fx_sin16(t), 0.0f, ri * fx_cos16(t)});
            s->arc_outer[r][j] = plus(p->base, {ro * fx_sin16(t), kFunnelHeight, ro * fx_cos16(t)});
        }
        // Fades in over the first quarter, holds, and fades out over the last. A waiting arc has q
        // at 0 and so alpha 0, which funnel_draw relies on.
        s->arc_alpha[r] = static_cast<uint8_t>(c <= 0x1000 ? (q * a) >> 12 : (c <= 0x3000 ? a : ((kLife - q) * a) >> 12));
    }
}

void swirl_points(const WhirlwindPart* p, Scratch* s) {
    const int32_t a = faded(p, kSwirlAlpha);
    for (int32_t k = 0; k < kSwirls; ++k) {
        const int32_t c = p->swirl[k], q = clamp_life(c);
        // The multiplier grows with k, so neighbouring motes do not line up in a regular pattern;
        // the mask keeps the start angle within one turn.
        const int64_t t = (0x8352 + int64_t{0xA41F} * k * (k - 1) / 2 + int64_t{p->age} * 512) & 0xFFFF;
        // Each mote spirals in from 65 units to 1.
        const float rho = fx_sin16(kLife - q) * 64.0f + 1.0f;
        s->swirl[k] = plus(p->base, {rho * fx_sin16(t), 4.0f, rho * fx_cos16(t)});
        // The two offsets differ by a quarter turn, so the second sine acts as a cosine. The glow
        // therefore circles at the mote's radius, about 95 degrees round from it.
        s->swirl_glow[k] = plus(p->base, {rho * fx_sin16(t + 0x4358), 4.0f, rho * fx_sin16(t + 0x8358)});
        s->swirl_size[k] = fx_sin16(kLife - q) * 8.0f + 10.0f;
        // Alpha rises over the first half and then holds, so a mote reaches the centre at full
        // strength before it starts again.
        s->swirl_alpha[k] = static_cast<uint8_t>(c <= 0x2000 ? (q * a) >> 13 : a);
    }
}

// --- Draws -----------------------------------------------------------------

FxRgba tint(FxRgba c, uint8_t a) { return {c.r, c.g, c.b, a}; }

void tube_draw(const EffectWorkHeader* h, const WhirlwindPart* p, const Scratch& s) {
    FxQuadTexColours x, y;
    fx_quad_tex_colours_prepare(&x, kFxCameraSpace, fx_texture(p->tex[kTexTube]), kBlendTube);
    fx_quad_tex_colours_prepare(&y, kFxCameraSpace, nullptr, kBlendTube);
    // The haze quad has no texture of its own; this sets it up to show the screen copy made in
    // update.
    fx_copy_quad_preset(&y, kBlendTube);
    const int32_t su = fx_trunc(4.0f * static_cast<float>(p->age)), sv = fx_trunc(8.0f * static_cast<float>(p->age));
    for (int32_t r = 0; r < kRings; ++r) {
        // Scales the tube's alpha to the haze's: a ring at 32 gives 32 * 80 / 32 = 80.
        const FxRgba haze_ring = tint(kHaze, static_cast<uint8_t>(s.ring_alpha[r] * kHazeAlpha / kTubeAlpha));
        const FxRgba haze_band = tint(kHaze, static_cast<uint8_t>(s.band_alpha[r] * kHazeAlpha / kTubeAlpha));
        for (int32_t j = 0; j < kSegments; ++j) {
            const Vec corners[4] = {s.ring[r][j], s.ring[r][j + 1], s.lower[r][j + 1], s.lower[r][j]};
            const Vec shifted[4] = {s.ring_shifted[r][j], s.ring_shifted[r][j + 1], s.lower_shifted[r][j + 1],
                                    s.lower_shifted[r][j]};
            float depth = 0.0f;
            prim_view_transform(corners, h->view, &x, &depth);
            // The first two corners lie on the ring and the last two on the lower edge, so alpha
            // blends down the band.
            for (int n = 0; n < 4; ++n) x.v[n].colour = tint(kSand, n < 2 ? s.ring_alpha[r] : s.band_alpha[r]);
            const int32_t v = s16(128 * r / 16 + sv);
            // Two layers scrolling in opposite directions.
            for (int32_t u : {s16(64 * j / 12 + su), s16(64 * j / 12 - su)}) {
                const float us[4] = {static_cast<float>(u), static_cast<float>(u + 5), static_cast<float>(u + 5),
                                     static_cast<float>(u)};
                const float vs[4] = {static_cast<float>(v), static_cast<float>(v), static_cast<float>(v + 8),
                                     static_cast<float>(v + 8)};
                for (int n = 0; n < 4; ++n) x.v[n].u = us[n] / 64.0f, x.v[n].v = vs[n] / 128.0f;
                fx_host().prim_add(&x, fx_bucket(depth));
            }
            Vec cam[4];
            for (int n = 0; n < 4; ++n) point_view_transform(&shifted[n], h->view, &cam[n], nullptr);
            // Texture coordinates come from the shifted points, while the loop below takes
            // positions from x. The haze thus sits exactly on the tube but shows the screen from
            // slightly beside it, and it needs x transformed first.
            fx_quad_screen_uv(&y, cam);
            for (int n = 0; n < 4; ++n) {
                y.v[n].x = x.v[n].x, y.v[n].y = x.v[n].y, y.v[n].z = x.v[n].z;
                y.v[n].colour = n < 2 ? haze_ring : haze_band;
            }
            fx_host().prim_add(&y, fx_bucket(depth + 2.0f));
        }
    }
}

FxViewSprite sprite(const EffectWorkHeader* h, uint32_t tex, int32_t blend, bool compare_always) {
    FxViewSprite out = fx_view_sprite(h, tex, blend, false);
    if (!compare_always) out.q.head.tag &= ~kPrimCompareAlways;
    return out;
}

// A waiting counter and one that has just reached kLife both count as not running.
bool running(int32_t c) { return c >= 1 && c <= kLife - 1; }

void debris_draw(const EffectWorkHeader* h, const WhirlwindPart* p, const Debris& d, const int32_t* counters,
                 int32_t rings, const Vec (*at)[kMotes], const float (*size)[kMotes], const uint8_t* alpha) {
    FxViewSprite sp = sprite(h, p->tex[d.texture], d.blend, true);
    for (int32_t r = 0; r < rings; ++r) {
        if (!running(counters[r])) continue;
        for (int32_t j = 0; j < kMotes; ++j) {
            sp.put(at[r][j], size[r][j], tint(d.colour, alpha[r]),
                   int64_t{0x48F0} * r + int64_t{0x20A0} * j - int64_t{0x18F0} * (j / 3));
        }
    }
}

void funnel_draw(const EffectWorkHeader* h, const WhirlwindPart* p, const Scratch& s) {
    FxQuadTexColours q;
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(p->tex[kTexFunnel]), kBlendAdd);
    // With this flag cleared the funnel does not use the compare-always setting, unlike the debris
    // sprites, which keep it.
    q.head.tag &= ~kPrimCompareAlways;
    // Every arc is drawn; its alpha hides one that waits or has closed.
    for (int32_t r = 0; r < kArcs; ++r) {
        for (auto& v : q.v) v.colour = tint(kSand, s.arc_alpha[r]);
        for (int32_t j = 0; j + 1 < kArcPoints; ++j) {
            // Eight segments of 0.125 lay the texture once along the arc.
            const float u0 = 0.125f * static_cast<float>(j), u1 = 0.125f * static_cast<float>(j + 1);
            const float us[4] = {u0, u1, u1, u0}, vs[4] = {0.0f, 0.0f, 0.95f, 0.95f};
            for (int n = 0; n < 4; ++n) q.v[n].u = us[n], q.v[n].v = vs[n];
            const Vec corners[4] = {s.arc_inner[r][j], s.arc_inner[r][j + 1], s.arc_outer[r][j + 1], s.arc_outer[r][j]};
            float depth = 0.0f;
            prim_view_transform(corners, h->view, &q, &depth);
            fx_host().prim_add(&q, fx_bucket(depth));
            fx_host().prim_add(&q, 0);
        }
    }
}

void swirl_draw(const EffectWorkHeader* h, const WhirlwindPart* p, const Scratch& s) {
    FxViewSprite mote = sprite(h, p->tex[kTexInner], kBlendTube, false);
    FxViewSprite glow = sprite(h, p->tex[kTexOuter], kBlendAdd, false);
    for (int32_t k = 0; k < kSwirls; ++k) {
        if (!running(p->swirl[k])) continue;
        const int64_t turn = int64_t{0x5140} * k - int64_t{0x18F0} * (k / 3);
        mote.put(s.swirl[k], s.swirl_size[k], tint(kSand, s.swirl_alpha[k]), turn);
        // Only motes with an odd index carry a glow, 80 of the 160, half as large again as the
        // mote.
        if ((k & 1) != 0) glow.put(s.swirl_glow[k], 1.5f * s.swirl_size[k], tint(kSand, s.swirl_alpha[k]), turn);
    }
}

// --- The update ------------------------------------------------------------

void lead(const EffectWorkHeader* h, WhirlwindPart* p) {
    const int32_t n = h->target_count;
    // With one target or none there is no segment to run along, and the code below would read past
    // the first target.
    if (n <= 1) {
        p->lead = p->target[0];
        return;
    }
    const Vec& a = p->target[p->travel_index];
    const Vec& b = p->target[p->travel_index + 1];
    const float t = share(clamp_life(p->travel));
    p->lead = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    // Advanced after the point is placed, so a release shows one update later. Past the last
    // segment the counter is held at kLife.
    if (p->travel_on != 0) p->travel += kTravelStep;
    if (p->travel >= kLife) {
        if (p->travel_index < n - 2) {
            p->travel -= kLife;
            p->travel_index += 1;
        } else {
            p->travel = kLife;
        }
    }
}

// Subtracting a life instead of resetting keeps the spacing between counters. Waiting counters
// just climb, and wrap_above decides whether kLife itself is a value they can hold.
void cycle(int32_t* counters, int32_t count, int32_t step, int32_t wrap_above) {
    for (int32_t i = 0; i < count; ++i) {
        counters[i] += step;
        if (counters[i] > wrap_above) counters[i] -= kLife;
    }
}

void update(EffectWorkHeader* h, WhirlwindPart* p) {
    const Vec actor = h->actor_point;
    lead(h, p);
    // The foot swings from under the actor to under the lead point, bulging along x.
    const float q = static_cast<float>(fx_trunc((1.0f - fx_cos16(p->swing)) * 16384.0f)) / 32768.0f;
    // q eases from 0 through one half at swing 0x4000 to 1 at 0x8000. The bulge is +20 at 0x2000,
    // 0 midway and -20 at 0x6000, so the path is an S that meets both ends exactly. The foot is
    // kept at height 0.
    p->base = {actor.x + (p->lead.x - actor.x) * q + fx_sin16(2 * int64_t{p->swing}) * kBulge, 0.0f,
               actor.z + (p->lead.z - actor.z) * q};
    // The haze quads sample this copy, so it is requested before any of this update's quads are
    // queued.
    fx_host().efb_copy(kFxScreenCopyTarget, -1);
    Scratch s;
    // Points and draws both use the counters as they stand now; advancing them earlier would let a
    // sprite be tested with one value and placed with another.
    tube_points(p, &s);
    debris_points(p, kInner, p->inner, kInnerRings, s.inner, s.inner_size, s.inner_alpha);
    debris_points(p, kOuter, p->outer, kOuterRings, s.outer, s.outer_size, s.outer_alpha);
    funnel_points(p, &s);
    swirl_points(p, &s);
    tube_draw(h, p, s);
    debris_draw(h, p, kInner, p->inner, kInnerRings, s.inner, s.inner_size, s.inner_alpha);
    debris_draw(h, p, kOuter, p->outer, kOuterRings, s.outer, s.outer_size, s.outer_alpha);
    funnel_draw(h, p, s);
    swirl_draw(h, p, s);
    if (p->swing_on != 0) {
        p->swing += kSwingStep;
        if (p->swing >= kSwingEnd) {
            p->swing = kSwingEnd;
            // Set again in each update after arrival, so the clearing in the fade step has to come
            // later in this function to win in the last update.
            h->hit = 1;
        }
    }
    if (p->phase >= kRising) {
        p->twist = p->twist + kTwistStep > kTwistLimit ? kTwistLimit : p->twist + kTwistStep;
        p->wobble = p->wobble + kWobbleStep > kLife ? kLife : p->wobble + kWobbleStep;
        for (int32_t& r : p->tube) {
            r += kRingStep;
            // Ring 0 starts ahead of the others and is the first to get here, which ends the
            // hiding of its upper edge.
            if (r > kLife) r -= kLife, p->first_pass = 1;
        }
        p->spin += kSpinStep;
        cycle(p->inner, kInnerRings, kDebrisStep, kLife);
        cycle(p->outer, kOuterRings, kDebrisStep, kLife);
    }
    if (p->phase >= kCircling) {
        cycle(p->funnel, kArcs, kFunnelStep, kLife - 1);
        cycle(p->swirl, kSwirls, kSwirlStep, kLife - 1);
    }
    // Movement carries on during the fade. From 16384 in steps of 512, fade reaches 0 on the 32nd
    // update and goes below it on the 33rd, which is when the phase ends.
    if (p->phase >= kEffectPhaseFadeLast) {
        p->fade -= kFadeStep;
        if (p->fade < 0) {
            p->fade = 0;
            p->phase = kEffectPhaseEnded;
            h->hit = 0;
        }
    }
    // Raised last, so every layer in one update is computed from the same age.
    p->age += 1;
}

int32_t tick(Layout* l) {
    EffectWorkHeader* h = &l->header;
    WhirlwindPart* p = &l->part;
    fx_frame_tick_camera(h);
    fx_frame_owner_point(0, &h->actor_point);
    fx_header_target_points(h, p->target);
    fx_frame_aim(h);
    if (p->phase <= kEffectPhaseFadeLast) update(h, p);
    const int32_t frame = h->frame;
    // The phase is raised after update has run, so each stage begins to move on the following
    // tick.
    if (frame >= 20) fx_phase_floor(&p->phase, kCircling);
    if (frame >= 50) fx_phase_floor(&p->phase, kRising);
    if (frame >= kSwingFrame && p->swing_on <= 0) p->swing_on = 1;
    if (frame >= kTravelFrame && p->travel_on <= 0) p->travel_on = 1;
    if (frame >= 220) fx_phase_floor(&p->phase, kEffectPhaseFadeMiddle);
    // Testing for the middle phase exactly keeps an ended effect from being set back to fading
    // while later frames still satisfy the comparison.
    if (frame >= 240 && p->phase == kEffectPhaseFadeMiddle) p->phase = kEffectPhaseFadeLast;
    if (p->phase == kEffectPhaseEnded) {
        h->end_state = kEffectEndStateEnded;
        h->hit = 0;
    }
    return fx_frame_tick_end(h, kEnding);
}

}  // namespace

extern const uint32_t z121_work_size = kEffectWorkHeaderBytes;

void z121_prolog() {}

void z121_epilog() { fx_release_lights(1); }

// A negative command runs one tick; any other starts the header's joints and then the part, whose
// result decides whether the effect goes on.
int32_t z121_main(void* work, int32_t command) {
    auto* l = static_cast<Layout*>(work);
    if (command < 0) return tick(l);
    fx_header_start_joints(&l->header, kJoints, 1);
    return start_part(&l->header, &l->part) ? kFxGoOn : kFxFinished;
}
