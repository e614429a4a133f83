// z171's pieces: each monster's sparks, orb disc, refraction vortex and wisps,
// and the burst particles, refraction shells and rays at the targets' centre.
// A texture that no longer resolves leaves its quads without one; they are
// queued all the same.
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/effect/z171_pair_orbs.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_sprite_sets.h"

namespace z171 {
namespace {

// A quarter turn on the 16-bit angle scale and also the full value of the life counters and growth
// ramps here. That double use lets a life counter go straight into fx_sin16 as an ease-out: 0
// gives 0, 0x2000 about 0.71, 0x4000 gives 1. Counters may start below zero, which is a delay
// before birth. The step functions advance the counters in Work, the build functions turn them
// into positions, sizes and alphas, mostly in Scratch, and the draw functions queue quads from
// those, so a build must come before its draw.
constexpr int32_t kFull = 0x4000;
constexpr int32_t kBlendCopy = 0, kBlendAdd = 1, kBlendDim = 2;
// The wisp alpha is already 0 from 16384 on, so the last 6144 units are an unseen pause, four
// ticks at the starting speed of 1536, before the wisp sets out again.
constexpr int32_t kWispCycle = 22528;  // eight spacings past the whole life
constexpr int32_t kWispLag = 768;
constexpr float kSparkFlickerSize = 1.5f, kSparkFlickerAlpha = 0.5f;
constexpr float kRayEvenReach = 1.2f, kRayOddWidth = 1.2f;
constexpr float kWispOddWidth = 0.09f;
constexpr int32_t kVortexTurn = 0x2453;
constexpr float kShellIn = 64.0f, kShellOut = 84.0f, kShellInSample = 1.3f, kShellOutSample = 0.7f;
constexpr uint8_t kSparkAlpha = 0x80, kBurstAlpha = 0x40, kWispAlpha = 0x60;
constexpr uint8_t kBurstRgb[3] = {0x10, 0x20, 0x80};
constexpr uint8_t kShellInner[3] = {0x80, 0x40, 0x20}, kShellOuter[3] = {0xFF, 0xA0, 0x80};

bool odd(int32_t n) { return (n & 1) != 0; }
int32_t clamp_life(int32_t v) { return v < 0 ? 0 : (v > kFull ? kFull : v); }
Vec plus(const Vec& a, const Vec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
// Holds full alpha for the first half of a life, then falls in a straight line to 0: with full
// 0x80, t = 0x3000 gives 64. Callers cap t at kFull first, since a larger t would go negative and
// wrap in the cast to a byte.
uint8_t tail_alpha(int32_t t, int32_t full) { return static_cast<uint8_t>(t < 0x2000 ? full : ((kFull - t) * full) >> 13); }

// The turn that puts a square's first corner at (c, d) with c = sin(g - 1/4 turn), d = sin g.
int64_t square_turn(int64_t g) { return g - 0x4000; }
// Spreads the squares' angles by index so that neighbours do not line up. Every third index steps
// back by 0x18F0: 0, 1, 2 and 3 give 0x2000, 0x40A0, 0x6140 and 0x68F0.
int64_t square_angle(int32_t i) { return 0x2000 + int64_t{0x20A0} * i - int64_t{0x18F0} * (i / 3); }

void add_square(GfxQuadTex* q, const Mtx view, const Vec& at, float half, int64_t g, FxRgba colour) {
    std::memcpy(&q->colour, &colour, sizeof colour);
    Vec v;
    float z = 0.0f;
    point_view_transform(&at, view, &v, &z);
    fx_sprite_corners(q, v, half, square_turn(g));
    fx_host().prim_add(q, fx_bucket(z, half));
}

// A quad showing copy target 3 with the refraction parts' blend.
void copy_quad(const Work& w, FxQuadTexColours* q) {
    // Shared by the vortex and the shells, so changing refraction_blend changes both. parts_start
    // leaves it 0, which selects the copy blend.
    const int32_t blend = w.wisps.refraction_blend != 0 ? kBlendAdd : kBlendCopy;
    fx_quad_tex_colours_prepare(q, kFxCameraSpace, nullptr, blend);
    fx_copy_quad_preset(q, blend);
}

// A flat circle about the y axis in steps of 1/24 turn. Point 6 lies at (r, 0, 0), and an index of
// 24 would fall on point 0 again, which is what closes a band drawn between neighbouring points.
void circle(Vec out[kShellPoints], float r) {
    for (int32_t k = 0; k < kShellPoints; ++k) {
        const int64_t a = int64_t{k} * 0x10000 / 24;
        out[k] = {fx_sin16(a) * r, 0.0f, fx_sin16(a + 0x4000) * r};
    }
}

// A particle's offset from its emission point: its azimuth a2, elevation a1, distance r.
Vec spray(int64_t a1, int64_t a2, float r) {
    // sin(a1 - quarter turn) is minus the cosine of a1, so the offset keeps length r but points
    // opposite to azimuth a2 while that cosine is positive.
    const float c = fx_sin16(a1 - 0x4000) * r;
    return {fx_sin16(a2) * c, fx_sin16(a1) * r, fx_sin16(a2 + 0x4000) * c};
}

}  // namespace

// Sets the starting state that the build and step functions rely on. Staggered negative counters
// take the place of separate start times, so speeds, spacings and counter offsets have to be tuned
// together.
void parts_start(Work* w) {
    Cast& c = w->cast;
    c.side = 0;
    c.side_phase[0] = c.side_phase[1] = kOrbWaiting;
    c.ticks = 0, c.phase = kPanelsIn;
    c.travel[0] = c.travel[1] = 0;
    c.travel_speed[0] = c.travel_speed[1] = 1024;
    w->screen = {kFull, kFull, 128, kFull, 128, 0};
    Orb& o = w->orb;
    o.ring_scale = 2.0f, o.halo_scale = 2.0f, o.odd_twist = 2048, o.odd_scale = 1.05f;
    // At 512 a tick the disc takes 32 ticks to reach kFull. The strengths below use the same scale
    // but differ by side: 1024 fills in 16 ticks, 384 in 43.
    o.ring_size[0] = o.ring_size[1] = 0, o.ring_growth = 512;
    constexpr uint8_t kInner[8] = {0x90, 0x80, 0x80, 0x80, 0xA0, 0xA0, 0x70, 0x70};
    constexpr uint8_t kOuter[8] = {0xA0, 0x00, 0x00, 0x40, 0xFF, 0xFF, 0x80, 0x80};
    std::memcpy(o.inner_rgba, kInner, sizeof kInner);
    std::memcpy(o.outer_rgba, kOuter, sizeof kOuter);
    Vortex& v = w->vortex;
    v.vortex_fade = 0, v.vortex_fade_step = 512, v.wobble_speed = 1024;
    v.plain_radius = 3.5f, v.wobble_radius = 3.5f;
    v.strength[0] = v.strength[1] = 0;
    v.strength_step[0] = 1024, v.strength_step[1] = 384;
    v.vortex_rgb[0] = v.vortex_rgb[1] = v.vortex_rgb[2] = 0x80;
    v.vortex_alpha = 96;
    // Flat at 96 for the first eight entries, then down by 12 an entry: entry 12 holds 48 and
    // entry 16 holds 0. There is one entry more than there are rings because each ring shades from
    // its own entry to the next. vortex_build rewrites the table with the fade applied.
    for (int32_t i = 0; i <= kVortexRings; ++i) v.ring_alpha[i] = static_cast<uint8_t>(i < 8 ? 96 : 96 - 96 * (i - 8) / 8);
    Wisps& ws = w->wisps;
    for (int32_t s = 0; s < kSides; ++s) {
        // A wisp with a negative count has its whole trail clamped onto the orb's centre. At 1536
        // a tick, wisp 1 leaves after one tick and wisp 3, starting at -2112, after two.
        for (int32_t k = 0; k < kWisps; ++k) ws.wisp_count[s][k] = -704 * k, ws.wisp_restarts[s][k] = 0;
    }
    ws.wisp_speed = 1536, ws.wisp_spacing = 768, ws.wisp_distance = 40.0f, ws.wisp_width = 0.3f;
    ws.wisp_rgba[0] = 0x40, ws.wisp_rgba[1] = 0x60, ws.wisp_rgba[2] = 0xFF, ws.wisp_rgba[3] = 0x60;
    ws.refraction_blend = 0;
    Shells& sh = w->shells;
    // The 64 and 84 circles are where a shell's band is drawn; the 83 and 59 circles are where it
    // looks up the picture. The inner edge samples farther out (64 x 1.3 = 83.2) and the outer
    // edge farther in (84 x 0.7 = 58.8), so the background appears turned inside out across the
    // band.
    circle(sh.ring_64, kShellIn);
    circle(sh.ring_84, kShellOut);
    circle(sh.ring_83, kShellIn * kShellInSample);
    circle(sh.ring_59, kShellOut * kShellOutSample);
    // Shell 1 starts at -2048 and at 1104 a tick turns positive on its second step, at 160.
    for (int32_t m = 0; m < kShells; ++m) sh.shell_count[m] = -2048 * m;
    sh.shell_speed = 1104;
    w->rays = {0, 2048, 0, 645, 2.0f, 8.0f, 80.0f, {0x40, 0x40, 0xFF}, 0x80};
    for (int32_t s = 0; s < kSides; ++s) {
        // Spreads the births evenly over one life, so once all are running the sparks form a
        // steady stream instead of pulsing together. The burst particles below are spread the same
        // way.
        for (int32_t i = 0; i < kSparks; ++i) w->sparks.spark_count[s][i] = -(kFull * i / kSparks);
    }
    w->sparks.spark_speed = 647;
    for (int32_t i = 0; i < kBursts; ++i) w->burst.burst_count[i] = -(kFull * i / kBursts);
    w->burst.burst_speed = 1063;
    w->light.light_slot = kFxLightSlot, w->light.light_flags = 4;
}

// ---- each monster's pieces ---------------------------------------------------

void sparks_build(Work* w, Scratch* s) {
    // Works on the side named by cast.side and fills Scratch arrays that have no side index. Build
    // and draw must therefore both run for one side before the other side is built, or its sparks
    // are overwritten.
    const int32_t side = w->cast.side;
    const bool flicker = odd(w->cast.ticks);
    for (int32_t i = 0; i < kSparks; ++i) {
        const int32_t count = w->sparks.spark_count[side][i];
        int32_t t = count > kFull ? kFull : count;
        // Until its count reaches 1 a spark keeps taking the current emission point. From then on
        // the point is frozen, so a spark already in flight does not follow a moving monster.
        if (count < 1) {
            t = 0;
            w->sparks.spark_pos[side][i] = w->cast.emit_points[side];
        }
        // Direction and size depend on the index alone, so a spark repeats the same path in each
        // life, and no random draws are used.
        const int64_t a1 = 0x9863 + int64_t{0x2358} * i, a2 = 0x2356 + int64_t{0x5358} * i;
        const int64_t a3 = 0x5423 + int64_t{0x5853} * i;
        const float sn = fx_sin16(t);
        // The distance eases out from 4 to 16 units as the sine goes from 0 to 1. The half size
        // starts at 2 and ends between 3 and 5, depending on a3.
        s->spark_point[i] = plus(w->sparks.spark_pos[side][i], spray(a1, a2, sn * 12.0f + 4.0f));
        float half = sn * (1.0f * fx_sin16(a3) + 2.0f) + 2.0f;
        uint8_t alpha = tail_alpha(t, kSparkAlpha);
        // On odd ticks the sparks are half as large again and half as opaque, which makes them
        // shimmer.
        if (flicker) {
            half *= kSparkFlickerSize;
            alpha = static_cast<uint8_t>(fx_trunc(static_cast<float>(alpha) * kSparkFlickerAlpha));
        }
        s->spark_size[i] = half, s->spark_alpha[i] = alpha;
    }
}

void sparks_draw(const Work& w, const Scratch& s) {
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(w.cast.spark_tex), kBlendAdd);
    const int32_t side = w.cast.side;
    for (int32_t i = 0; i < kSparks; ++i) {
        if (!fx_sprite_alive(w.sparks.spark_count[side][i])) continue;
        // Odd sparks are neutral grey on both sides. Even ones lose one channel: blue on side 0,
        // leaving yellow, and red on side 1, leaving cyan.
        const uint8_t b = (i & 1) != 0 ? 0x80 : 0x00;
        const FxRgba colour = side == 0 ? FxRgba{0x80, 0x80, b, s.spark_alpha[i]} : FxRgba{b, 0x80, 0x80, s.spark_alpha[i]};
        // The tick term turns every square by 1024 a tick, one full turn in 64 ticks.
        add_square(&q, w.header.view, s.spark_point[i], s.spark_size[i],
                   int64_t{w.cast.ticks} * 1024 + square_angle(i), colour);
    }
}

// The flicker factor enters the halo twice, once through r and once directly. At full size with
// the starting scales, even ticks give radii 2 and 4, odd ticks 2.1 and 4.41. The odd twist of
// 2048 is half the point spacing, so the corners of the outline alternate from tick to tick.
void orb_rings_build(const Work& w, Scratch* s) {
    const bool flicker = odd(w.cast.ticks);
    const int64_t start = flicker ? w.orb.odd_twist : 0;
    const float factor = flicker ? w.orb.odd_scale : 1.0f;
    const float r = static_cast<float>(w.orb.ring_size[w.cast.side]) * w.orb.ring_scale / 16384.0f * factor;
    const float halo = r * w.orb.halo_scale * factor;
    for (int32_t k = 0; k < kOrbPoints; ++k) {
        const int64_t a = start + int64_t{0x1000} * k;
        s->disc[0][k][0] = fx_sin16(a) * r, s->disc[0][k][1] = fx_sin16(a + 0x4000) * r;
        s->disc[1][k][0] = fx_sin16(a) * halo, s->disc[1][k][1] = fx_sin16(a + 0x4000) * halo;
    }
}

void orb_draw(const Work& w, const Scratch& s) {
    const int32_t side = w.cast.side;
    const uint8_t* in = w.orb.inner_rgba;
    const uint8_t* out = w.orb.outer_rgba;
    // The colour tables are stored by channel with the two sides next to each other: red at 0 and
    // 1, green at 2 and 3, and so on. With the starting tables, side 1's rim reads entries 1, 3, 5
    // and 7: 0x00, 0x40, 0xFF, 0x80.
    const FxRgba centre = {in[side], in[2 + side], in[4 + side], in[6 + side]};
    const FxRgba rim = {out[side], out[2 + side], out[4 + side], out[6 + side]};
    const FxRgba clear = {rim.r, rim.g, rim.b, 0};
    Vec v;
    float z = 0.0f;
    // Only the centre is transformed; the ring offsets are added in camera space, so the disc
    // faces the viewer from any angle. s.orb_pos must have been filled in beforehand, as neither
    // this function nor orb_rings_build writes it.
    point_view_transform(&s.orb_pos, w.header.view, &v, &z);
    FxQuadColours q;
    fx_quad_colours_prepare(&q, kFxCameraSpace, kBlendAdd);
    const auto put = [&](int n, int ring, int32_t k, FxRgba colour) {
        q.v[n].colour = colour;
        q.v[n].x = v.x + s.disc[ring][k][0], q.v[n].y = v.y + s.disc[ring][k][1], q.v[n].z = z;
    };
    // Each quad covers two slices of the disc, the centre plus three rim points, hence the step of
    // 2. The halo loop below takes one slice at a time and fades from the rim colour to the same
    // colour at alpha 0.
    for (int32_t k = 0; k + 2 < kOrbPoints; k += 2) {
        q.v[0].colour = centre;
        q.v[0].x = v.x, q.v[0].y = v.y, q.v[0].z = z;
        put(1, 0, k, rim), put(2, 0, k + 1, rim), put(3, 0, k + 2, rim);
        fx_host().prim_add(&q, 0);
    }
    for (int32_t k = 0; k + 1 < kOrbPoints; ++k) {
        put(0, 0, k, rim), put(1, 0, k + 1, rim), put(2, 1, k + 1, clear), put(3, 1, k, clear);
        fx_host().prim_add(&q, 0);
    }
}

// Lays each wisp's trail along a curling path out from the orb, for the side in cast.side. It
// reads s->orb_pos, which must be set first, and its results hold for that side alone.
void wisps_build(const Work& w, Scratch* s) {
    const int32_t side = w.cast.side;
    const float strength = static_cast<float>(w.vortex.strength[side]);
    for (int32_t k = 0; k < kWisps; ++k) {
        // The restart number feeds all three angles, so a wisp takes a new path each time orb_step
        // sends it round again but keeps one path within a run.
        const int32_t e = w.wisps.wisp_count[side][k];
        const int64_t restarts = w.wisps.wisp_restarts[side][k];
        const int32_t u = fx_angle(0x7863 * restarts + int64_t{0x5863} * k);
        const int32_t wa = fx_angle(0x7956 * restarts + int64_t{0x2356} * k);
        const int32_t v = fx_angle(0x7623 * restarts + int64_t{0x5423} * k);
        const int32_t um = u % 0x10000;
        // Away from straight up and down.
        const int64_t base = um <= 0x1000 || (um >= 0x7001 && um <= 0x8FFF) ? int64_t{u} + wa % 0x3000 : int64_t{u};
        const float sign = (k & 1) != 0 ? -1.0f : 1.0f;
        int32_t ej = clamp_life(e);
        for (int32_t j = 0; j < kWispPoints; ++j) {
            const int64_t e64 = ej;
            // Two motions are added to each angle: a slow sway of 1.5 turns over a life, up to
            // about 10 degrees, and a tight curl of 8 turns, about 2 degrees wide. The sign
            // mirrors odd wisps, so neighbours curl in opposite senses.
            const int64_t d1 = fx_trunc(fx_sin16(6 * e64 + v + 0x4000) * 1536.0f * sign);
            const int64_t d2 = fx_trunc(fx_sin16(32 * e64 + v) * 336.0f * sign);
            const int64_t d3 = fx_trunc(fx_sin16(32 * e64 + v + 0x4000) * 336.0f * sign);
            const int64_t d4 = fx_trunc(fx_sin16(6 * e64 + v) * 1792.0f * sign);
            const int64_t el = base + d2 + d4, az = int64_t{wa} + d1 + d3;
            // Life and orb strength both scale the distance, so the wisps lengthen as the orb
            // grows. With wisp_distance 40, both at full give 40 and both at half give 10.
            const float d = static_cast<float>(ej) * strength * w.wisps.wisp_distance / 16384.0f / 16384.0f;
            s->wisp_point[k][j] = plus(s->orb_pos, {d * fx_sin16(az) * fx_sin16(el), d * fx_sin16(el + 0x4000),
                                                    d * fx_sin16(az + 0x4000) * fx_sin16(el)});
            // Each further point is where the head was one spacing earlier, so the trail follows
            // the head's own path. For a head at 1536 the points sit at 1536, 768, 0, 0 and so on,
            // bunched at the centre.
            ej = clamp_life(ej - w.wisps.wisp_spacing);
        }
        // Full alpha for three quarters of the life, then a straight fade: e = 0x3800 gives 48. It
        // stays 0 from kFull on, which hides the jump back to the centre on a restart.
        s->wisp_alpha[k] = static_cast<uint8_t>(e <= 0x2FFF ? kWispAlpha : (e < kFull ? (kFull - e) * kWispAlpha / 4096 : 0));
    }
}

void wisps_draw(const Work& w, const Scratch& s) {
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(w.cast.wisp_tex), kBlendAdd);
    const float width = odd(w.cast.ticks) ? kWispOddWidth : w.wisps.wisp_width;
    for (int32_t k = 0; k < kWisps; ++k) {
        const FxRgba colour = {w.wisps.wisp_rgba[0], w.wisps.wisp_rgba[1], w.wisps.wisp_rgba[2], s.wisp_alpha[k]};
        std::memcpy(&q.colour, &colour, sizeof colour);
        for (int32_t j = 0; j + 1 < kWispPoints; ++j) {
            Vec a, b;
            float depths[2] = {0.0f, 0.0f};
            point_view_transform(&s.wisp_point[k][j], w.header.view, &a, &depths[0]);
            point_view_transform(&s.wisp_point[k][j + 1], w.header.view, &b, &depths[1]);
            Vec corners[4];
            fx_beam_quad(corners, a, b, depths, width, width);
            // One length of the texture spans four segments, and v runs on along the trail without
            // a break at the joints.
            const float v0 = 0.25f * static_cast<float>(j), v1 = 0.25f * static_cast<float>(j + 1);
            const float us[4] = {0.0f, 1.0f, 1.0f, 0.0f}, vs[4] = {v0, v0, v1, v1};
            for (int n = 0; n < 4; ++n) {
                q.corners[n].s = us[n], q.corners[n].t = vs[n];
                q.corners[n].x = corners[n].x, q.corners[n].y = corners[n].y, q.corners[n].z = corners[n].z;
            }
            fx_host().prim_add(&q, 0);
        }
    }
}

// Builds two versions of the same rings: plain is where the quads are drawn, wobble is where they
// look up the picture. The difference between them is the whole refraction effect, so any change
// to ring or point spacing must be made to both.
void vortex_build(Work* w, Scratch* s) {
    Vortex& v = w->vortex;
    const int64_t n = w->cast.ticks;
    const float strength = static_cast<float>(v.strength[0]);
    const float flicker = odd(w->cast.ticks) ? 1.05f : 1.0f;
    const float rw = v.wobble_radius * strength / 16384.0f * flicker;
    const float rp = strength * v.plain_radius / 16384.0f * flicker;
    for (int32_t i = 0; i <= kVortexRings; ++i) {
        // For example, ring 12 with vortex_alpha 96 has a base of 48, and at a half-grown fade of
        // 8192 that becomes 24.
        const int32_t base = i < 8 ? v.vortex_alpha : v.vortex_alpha - (v.vortex_alpha * (i - 8)) / 8;
        v.ring_alpha[i] = static_cast<uint8_t>(base * v.vortex_fade / 16384);
    }
    for (int32_t i = 0; i < kVortexRings; ++i) {
        const float share = static_cast<float>(i + 1) / 16.0f;
        // Each ring swings a quarter turn either way, offset in phase from its neighbour, so the
        // picture shears between rings instead of turning as one. At the starting speed of 1024 a
        // swing repeats every 64 ticks.
        const float swing = fx_sin16(int64_t{kVortexTurn} * i + v.wobble_speed * n);
        for (int32_t j = 0; j < kVortexPoints; ++j) {
            const int64_t q = int64_t{0x800} * j;
            s->plain[i][j][0] = fx_sin16(q + 0x4000) * rp * share;
            s->plain[i][j][1] = fx_sin16(q) * rp * share;
            const int64_t qw = fx_trunc(swing * 16384.0f + static_cast<float>(q));
            s->wobble[i][j][0] = fx_sin16(qw + 0x4000) * rw * share;
            s->wobble[i][j][1] = fx_sin16(qw) * rw * share;
        }
    }
}

void vortex_draw(const Work& w, const Scratch& s) {
    const Vec origin = {0.0f, 0.0f, 0.0f};
    Vec c;
    float cz = 0.0f;
    point_view_transform(&origin, w.cast.pass_matrix, &c, &cz);
    FxQuadTexColours q;
    copy_quad(w, &q);
    const uint8_t* rgb = w.vortex.vortex_rgb;
    const uint8_t* alpha = w.vortex.ring_alpha;
    const int32_t bucket = fx_bucket(w.cast.depth);
    const auto at = [&](const float off[2]) { return Vec{c.x + off[0], c.y + off[1], c.z}; };
    const auto shade = [&](int n, uint8_t a) { q.v[n].colour = {rgb[0], rgb[1], rgb[2], a}; };
    const auto add = [&](const Vec looked[4], const Vec drawn[4]) {
        // Texture coordinates come from the looked-up positions and the corners from the drawn
        // ones; swapping the two would move the vortex's outline and leave its sampling still.
        fx_quad_screen_uv(&q, looked);
        for (int n = 0; n < 4; ++n) q.v[n].x = drawn[n].x, q.v[n].y = drawn[n].y, q.v[n].z = drawn[n].z;
        fx_host().prim_add(&q, bucket);
    };
    // The innermost ring is a fan about the centre, two slices to a quad. The rings after it are
    // strips between neighbouring outlines, each starting at the alpha the previous one ended
    // with, so no seam shows.
    shade(0, alpha[0]), shade(1, alpha[1]), shade(2, alpha[1]), shade(3, alpha[1]);
    for (int32_t j = 0; j + 2 < kVortexPoints; j += 2) {
        const Vec looked[4] = {c, at(s.wobble[0][j]), at(s.wobble[0][j + 1]), at(s.wobble[0][j + 2])};
        const Vec drawn[4] = {c, at(s.plain[0][j]), at(s.plain[0][j + 1]), at(s.plain[0][j + 2])};
        add(looked, drawn);
    }
    for (int32_t i = 1; i < kVortexRings; ++i) {
        shade(0, alpha[i]), shade(1, alpha[i]), shade(2, alpha[i + 1]), shade(3, alpha[i + 1]);
        for (int32_t j = 0; j + 1 < kVortexPoints; ++j) {
            const Vec looked[4] = {at(s.wobble[i - 1][j]), at(s.wobble[i - 1][j + 1]), at(s.wobble[i][j + 1]),
                                   at(s.wobble[i][j])};
            const Vec drawn[4] = {at(s.plain[i - 1][j]), at(s.plain[i - 1][j + 1]), at(s.plain[i][j + 1]),
                                  at(s.plain[i][j])};
            add(looked, drawn);
        }
    }
}

// Advances both sides whatever cast.side holds, so it belongs once in a tick, not once for each
// side.
void spark_step(Work* w) {
    for (int32_t m = 0; m < kSides; ++m) {
        for (int32_t i = 0; i < kSparks; ++i) {
            int32_t& count = w->sparks.spark_count[m][i];
            count += w->sparks.spark_speed;
            if (count < kFull) continue;
            // Before the orb flies, a finished spark is born again at the current emission point
            // and keeps its overshoot: 16000 + 647 becomes 263, which preserves the even spacing.
            // Afterwards it is parked at kFull, where its alpha is 0. The comparison relies on the
            // phase values being in time order.
            if (w->cast.side_phase[m] < kOrbFlying) {
                count -= kFull;
                w->sparks.spark_pos[m][i] = w->cast.emit_points[m];
            } else {
                count = kFull;
            }
        }
    }
}

void orb_step(Work* w) {
    for (int32_t m = 0; m < kSides; ++m) {
        if (w->cast.side_phase[m] <= kOrbWaiting) continue;
        const auto grow = [](int32_t* v, int32_t step) { *v = *v + step > kFull ? kFull : *v + step; };
        grow(&w->orb.ring_size[m], w->orb.ring_growth);
        // The fade is one value shared by both sides, so it advances twice in a tick once both
        // have left the waiting phase. Ring size and strength are kept by side.
        grow(&w->vortex.vortex_fade, w->vortex.vortex_fade_step);
        grow(&w->vortex.strength[m], w->vortex.strength_step[m]);
        for (int32_t k = 0; k < kWisps; ++k) {
            int32_t& e = w->wisps.wisp_count[m][k];
            e += w->wisps.wisp_speed;
            if (e > kWispCycle) {
                e -= kWispCycle;
                w->wisps.wisp_restarts[m][k] += 1;
            }
        }
    }
}

// ---- the burst at the targets' centre -------------------------------------------

void burst_build(Work* w, Scratch* s) {
    // Same scheme as sparks_build, on a larger scale: distance goes from 8 to 56, and the half
    // size from 8 to between 28 and 36. Unborn particles follow the targets' centre.
    for (int32_t i = 0; i < kBursts; ++i) {
        const int32_t count = w->burst.burst_count[i];
        int32_t t = count > kFull ? kFull : count;
        if (count < 1) {
            t = 0;
            w->burst.burst_pos[i] = w->cast.pass_target;
        }
        const int64_t a1 = 0x9863 + int64_t{0x2358} * i, a2 = 0x2356 + int64_t{0x5358} * i;
        const int64_t a3 = 0x5423 + int64_t{0x5853} * i;
        const float sn = fx_sin16(t), r = sn * 48.0f + 8.0f;
        s->burst_point[i] = plus(w->burst.burst_pos[i], spray(a1, a2, r));
        // The same offset turned, from the world's origin.
        const float c = fx_sin16(a1 - 0x4000) * r;
        s->burst_second[i] = {fx_sin16(a2 + 0x3587) * c, fx_sin16(a1) * r, fx_sin16(a2 + 0xA575) * c};
        s->burst_size[i] = sn * (4.0f * fx_sin16(a3) + 24.0f) + 8.0f;
        s->burst_alpha[i] = tail_alpha(t, kBurstAlpha);
    }
}

void burst_draw(const Work& w, const Scratch& s) {
    GfxQuadTex bright, dim;
    const void* tex = fx_texture(w.cast.burst_tex);
    fx_quad_tex_prepare(&bright, kFxCameraSpace, tex, kBlendAdd);
    fx_quad_tex_prepare(&dim, kFxCameraSpace, tex, kBlendDim);
    for (int32_t i = 0; i < kBursts; ++i) {
        if (!fx_sprite_alive(w.burst.burst_count[i])) continue;
        const uint8_t a = s.burst_alpha[i];
        add_square(&bright, w.header.view, s.burst_point[i], s.burst_size[i], square_angle(i),
                   {kBurstRgb[0], kBurstRgb[1], kBurstRgb[2], a});
        // Odd particles get a second, dim square. Its colour is scaled by the alpha, so it fades
        // with the bright one; at the peak alpha of 64 it is exactly 18, 14, 10.
        if ((i & 1) == 0) continue;
        const FxRgba shadow = {static_cast<uint8_t>(18 * a / 64), static_cast<uint8_t>(14 * a / 64),
                               static_cast<uint8_t>(10 * a / 64), a};
        add_square(&dim, w.header.view, s.burst_second[i], s.burst_size[i], square_angle(i), shadow);
    }
}

void rays_build(const Work& w, Scratch* s) {
    const Rays& r = w.rays;
    const int64_t n = w.cast.ticks;
    // Even ticks lengthen the rays by 1.2 and odd ticks widen them by 1.2, so long thin rays
    // alternate with short broad ones.
    const float radius = static_cast<float>(r.ray_growth) * r.ray_radius / 16384.0f * (odd(w.cast.ticks) ? 1.0f : kRayEvenReach);
    s->ray_centre = w.cast.pass_target;
    for (int32_t i = 0; i < kRays; ++i) {
        // The two angles have different index steps, which scatters the rays over a sphere, while
        // the shared spin term turns them all at the same rate. Every tip lies at distance radius
        // from the centre.
        const int64_t e = r.ray_spin * n + int64_t{0x3585} * i, d = r.ray_spin * n + int64_t{0x7682} * i;
        const float cd = fx_sin16(d + 0x4000);
        s->ray_tip[i] = plus(s->ray_centre, {fx_sin16(e) * cd * radius, fx_sin16(d) * radius,
                                              fx_sin16(e + 0x4000) * cd * radius});
    }
    const float flicker = odd(w.cast.ticks) ? kRayOddWidth : 1.0f;
    s->ray_root_width = static_cast<float>(r.ray_width_fade) * r.ray_width_root / 16384.0f * flicker;
    s->ray_tip_width = static_cast<float>(r.ray_width_fade) * r.ray_width_tip / 16384.0f * flicker;
}

void rays_draw(const Work& w, const Scratch& s) {
    if (w.rays.ray_growth <= 0) return;
    FxQuadTexColours q;
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(w.cast.ray_tex), kBlendAdd);
    constexpr float kU[4] = {0.0f, 1.0f, 1.0f, 0.0f};
    const FxRgba root = {w.rays.ray_rgb[0], w.rays.ray_rgb[1], w.rays.ray_rgb[2], w.rays.ray_alpha};
    const FxRgba tip = {root.r, root.g, root.b, 0};
    // v is fixed at 0.5, so the texture varies only across a ray's width; the fading along its
    // length comes from the tip's alpha of 0.
    for (int n = 0; n < 4; ++n) q.v[n].u = kU[n], q.v[n].v = 0.5f, q.v[n].colour = n < 2 ? root : tip;
    Vec c;
    float zc = 0.0f;
    point_view_transform(&s.ray_centre, w.header.view, &c, &zc);
    for (int32_t i = 0; i < kRays; ++i) {
        Vec p;
        float depths[2] = {zc, 0.0f};
        point_view_transform(&s.ray_tip[i], w.header.view, &p, &depths[1]);
        Vec corners[4];
        fx_beam_quad(corners, c, p, depths, s.ray_root_width, s.ray_tip_width);
        for (int n = 0; n < 4; ++n) q.v[n].x = corners[n].x, q.v[n].y = corners[n].y, q.v[n].z = corners[n].z;
        fx_host().prim_add(&q, fx_bucket(depths[0]));
    }
}

// Borrows the effect header's root transform as working space, once for each shell, and leaves the
// last shell's rotation, scale and position in it. Anything that needs the effect's own root
// transform must set it again afterwards.
void shells_build(Work* w, Scratch* s) {
    EffectWorkHeader* h = &w->header;
    for (int64_t m = 0; m < kShells; ++m) {
        const int32_t count = w->shells.shell_count[m];
        int32_t t = clamp_life(count);
        if (count < 1) {
            t = 0;
            w->shells.shell_pos[m] = h->target_point;
        }
        h->root_rotation[0] = fx_angle(0x5863 + 0x2358 * m);
        h->root_rotation[1] = fx_angle(0x2356 + 0x5358 * m);
        h->root_rotation[2] = 0;
        const float scale = static_cast<float>(t) / 16384.0f;
        h->root_scale = {scale, scale, scale};
        h->root_position = w->shells.shell_pos[m];
        fx_transform(h);
        // Each matrix has to be copied out before the next pass, because fx_transform works from
        // the one header that all shells share.
        std::memcpy(w->shells.shell_matrix[m], h->root_modelview, sizeof(Mtx));
        // Fades in over the first quarter of a life, holds for half and fades out over the last
        // quarter: with full 255, both 0x800 and 0x3800 give 127. The inner edge passes 0 and so
        // stays transparent, giving the band a soft inside.
        const auto faded = [t](int32_t full) {
            if (t < 0x1000) return static_cast<uint8_t>((full * t) >> 12);
            if (t < 0x3000) return static_cast<uint8_t>(full);
            return static_cast<uint8_t>((full * (kFull - t)) >> 12);
        };
        s->shell_alpha[m][0] = faded(0), s->shell_alpha[m][1] = faded(255);
    }
}

void shells_draw(const Work& w, const Scratch& s) {
    FxQuadTexColours q;
    copy_quad(w, &q);
    const Shells& sh = w.shells;
    const int32_t bucket = fx_bucket(w.cast.depth);
    for (int32_t m = 0; m < kShells; ++m) {
        if (!fx_sprite_alive(sh.shell_count[m])) continue;
        q.v[0].colour = q.v[1].colour = {kShellInner[0], kShellInner[1], kShellInner[2], s.shell_alpha[m][0]};
        q.v[2].colour = q.v[3].colour = {kShellOuter[0], kShellOuter[1], kShellOuter[2], s.shell_alpha[m][1]};
        for (int32_t k = 0; k + 1 < kShellPoints; ++k) {
            // Both sets of corners go through the same shell matrix, so the sampled band keeps its
            // proportion to the drawn one at any size or tilt.
            const Vec looked[4] = {sh.ring_83[k], sh.ring_83[k + 1], sh.ring_59[k + 1], sh.ring_59[k]};
            Vec seen[4];
            for (int n = 0; n < 4; ++n) {
                float unused = 0.0f;
                point_view_transform(&looked[n], sh.shell_matrix[m], &seen[n], &unused);
            }
            fx_quad_screen_uv(&q, seen);
            const Vec band[4] = {sh.ring_64[k], sh.ring_64[k + 1], sh.ring_84[k + 1], sh.ring_84[k]};
            float depth = 0.0f;
            prim_view_transform(band, sh.shell_matrix[m], &q, &depth);
            // All bands share the bucket taken from cast.depth, and the depth returned by the
            // transform is left unused, so one shell is not split across buckets.
            fx_host().prim_add(&q, bucket);
        }
    }
}

void ray_burst_step(Work* w) {
    Rays& r = w->rays;
    const int32_t phase = w->cast.phase;
    if (phase < kFlashOnly) {
        // Clamping before the step keeps both directions in range: the width reaches 0x4000 in
        // four ticks from 0 and stays there. From kFlashOnly on it loses 0x500 a tick, reaching 0
        // in 13 ticks from full, while the length jumps to full and holds.
        r.ray_width_fade = (r.ray_width_fade < 0x3000 ? r.ray_width_fade : 0x3000) + 0x1000;
        r.ray_growth = r.ray_growth + r.ray_growth_step > kFull ? kFull : r.ray_growth + r.ray_growth_step;
    } else {
        r.ray_growth = kFull;
        r.ray_width_fade = (r.ray_width_fade > 0x500 ? r.ray_width_fade : 0x500) - 0x500;
    }
    for (int32_t i = 0; i < kBursts; ++i) {
        int32_t& count = w->burst.burst_count[i];
        count += w->burst.burst_speed;
        if (count < kFull) continue;
        // Particles are born again only during kBursting. In any other phase they finish their
        // current life and stop at kFull, so the burst thins out instead of vanishing at once.
        if (phase == kBursting) {
            count -= kFull;
            w->burst.burst_pos[i] = w->cast.pass_target;
        } else {
            count = kFull;
        }
    }
}

void shell_step(Work* w) {
    for (int32_t m = 0; m < kShells; ++m) {
        int32_t& count = w->shells.shell_count[m];
        count += w->shells.shell_speed;
        if (count < kFull) continue;
        // A shell relaunches in every phase before kClosing, at the target point of that moment.
        // From 0 it takes 15 steps to 16560 and restarts at 176; after closing begins it stops at
        // kFull, where its alpha is 0.
        if (w->cast.phase < kClosing) {
            count -= kFull;
            w->shells.shell_pos[m] = w->header.target_point;
        } else {
            count = kFull;
        }
    }
}

}  // namespace z171
