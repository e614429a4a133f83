// z088: the actor draws power into three of its points, then sends three
// beams from them at a lead point that starts on the first target and runs
// from target to target; where they meet a burst of sparks, dust, wiggling
// strands and rings that bend the picture behind them plays under the hit. A
// blue light glows at the actor throughout; the frame cap ends the module. A
// texture that does not resolve (the burst takes its own again on frame 55)
// leaves its quads without one; they are queued all the same.
#include <cmath>
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_actor_rows.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_glow_disc.h"
#include "port/core/src/game/fxkit/fx_math.h"
#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_view_sprite.h"

namespace {

constexpr int32_t kSources = 3;
constexpr int32_t kJoints[kSources] = {48, 56, 66};
constexpr FxEnding kEnding = {200, FxCap::above, kFxHit};

constexpr int32_t kBeamTextureCount = 3, kBurstTextureCount = 5;
constexpr int32_t kBeamTextures[kBeamTextureCount] = {49, 37, 2};
constexpr int32_t kBurstTextures[kBurstTextureCount] = {45, 40, 1, 45, 36};
// The first two index kBeamTextures and the last three kBurstTextures, so the shared value 1 means
// entry 37 for the rays and entry 40 for the sparks.
constexpr int32_t kTexTube = 0, kTexRay = 1, kTexSpark = 1, kTexDust = 3, kTexStrand = 4;

// Beam phases: rays and shock ring, the beams shoot out, landed. Burst phases: settling, bursting.
constexpr int32_t kRaying = 2, kShooting = 4, kLanded = 5, kSettling = 1, kBursting = 2;

// The full value of the counters and fades, 1.0 in 1/16384 steps. It is also a quarter turn in the
// 65536-step angles, so fx_sin16 of a counter eases from 0 to 1 over one life.
constexpr int32_t kLife = 0x4000;
// Amounts added per update: a run of 2048 crosses kLife in 8 updates, a fade of 1024 in 16, the
// rays' 4096 in 4, and 768 in 22.
constexpr int32_t kRunStep = 2048, kRingScaleStep = 768, kFadeStep = 1024, kRayStep = 4096, kShockStep = 768;
// Crosses the gap between two neighbouring targets in 32 updates, however far apart they stand.
constexpr int32_t kTravelStep = 512;
constexpr float kFlicker = 1.1f, kRayFlicker = 1.05f, kLeadRing = 1.5f;
// Inner and outer radius, first for the ring at the source end and then for the one at the lead
// end.
constexpr float kRingRadii[2][2] = {{5.0f, 10.0f}, {10.0f, 20.0f}};
constexpr FxRgba kRingCentre = {160, 192, 255, 255}, kRingRim = {0, 32, 255, 128};
constexpr float kTubeRadius = 4.0f;
constexpr FxRgba kTube = {48, 48, 128, 128};
constexpr float kRibbonWidth = 2.0f, kRibbonFringe = 3.0f;
constexpr FxRgba kRibbonCore = {80, 80, 96, 128}, kRibbonEdge = {0, 0, 255, 128}, kClear = {0, 0, 0, 0};
constexpr int32_t kRays = 64;
// Index 0 is the fan at a source, index 1 the larger fan at the lead point.
constexpr float kRayRadius[2] = {40.0f, 60.0f}, kRayRoot[2] = {1.0f, 1.5f}, kRayTip[2] = {2.0f, 3.0f};
constexpr FxRgba kRayInner = {112, 112, 128, 128}, kRayOuter = {0, 64, 255, 0};
constexpr float kShockRadius = 64.0f, kShockWidth = 10.0f;
constexpr FxRgba kShockOuter = {64, 96, 128, 128}, kShockInner = {0, 16, 255, 0};
constexpr uint8_t kLightColour[3] = {0, 64, 255};
constexpr uint16_t kLightFlags = 4;
constexpr SBL_LightPointDesc kLight = {0.99f, 3.5f, 2};
constexpr int32_t kBlendAlpha = 0, kBlendAdd = 1, kBlendShade = 2;

// 25 circle points make 24 segments, the last point falling on the first to close the ring.
constexpr int32_t kSparks = 40, kDust = 128, kStrands = 64, kStrandPoints = 7, kRings = 8, kCirclePoints = 25;
constexpr int32_t kStrandStep = 1152, kStrandLag = 768, kRingStep = 768;
constexpr float kStrandLength = 60.0f, kStrandWidth = 0.5f;
constexpr FxRgba kStrand = {128, 128, 128, 96};
constexpr FxRgba kRingInner = {0, 128, 128, 0}, kRingOuter = {192, 208, 255, 128};
constexpr FxRgba kSparkColour = {80, 104, 128, 0}, kDustColour = {128, 128, 128, 128};
// The dust sprite uses a part of its texture, a quarter wide and half high.
constexpr float kDustU0 = 0.25f, kDustU1 = 0.5f, kDustV0 = 0.5f, kDustV1 = 1.0f;

// The burst part's values in its charge and in its burst.
struct BurstLook {
    // Counter advance per update; at 640 a spark lives about 26 updates, at 1408 about 12.
    int32_t spark_step;
    float spark_radius, spark_growth;
    // Also the divisor that scales the tint in particles(), so it must not be zero.
    uint8_t spark_alpha;
    uint8_t tint[3];
    int32_t dust_step;
    // Distance from the emitter is base plus up to span: the charge falls from 56 to 8, the burst
    // flies from 1 to 31.
    float dust_base, dust_span;
};
constexpr BurstLook kCharge = {640, 32.0f, 10.0f, 40, {32, 24, 16}, 1159, 8.0f, 48.0f};
constexpr BurstLook kBurst = {1408, 20.0f, 8.0f, 16, {16, 16, 16}, 1415, 1.0f, 30.0f};

// State kept between frames for the beams. z088_main clears it and then sets the fades, which have
// to start full; the other counters start at 0.
struct BeamPart {
    uint32_t tex[kBeamTextureCount];
    int32_t tick;
    int32_t phase;
    Vec target[kEffectWorkRows];
    Vec lead;
    // The lead point lies gap_fraction / kLife of the way from target[gap] to target[gap + 1]; it
    // stands still until travel_on is set.
    int32_t gap_fraction, travel_on, gap;
    Vec source[kSources];
    // Positions of the two beam ends along the line from source to lead point, 0 at the source and
    // kLife at the lead. The visible beam is the stretch between them.
    int32_t lead_run, tail_run;
    // Ring scales in kLife units; lead_ring goes above kLife, to 24576 for 1.5 times the size.
    int32_t tail_ring, lead_ring;
    int32_t ring_fade;
    int32_t ray_scale[2], ray_fade[2];
    int32_t shock;
    int32_t light;
};

// Wiped as a whole by start_burst, which runs once for the charge and again for the burst, so
// nothing here carries over from one to the other.
struct BurstPart {
    uint32_t tex[kBurstTextureCount];
    Vec source[kSources];
    int32_t tick;
    int32_t phase;
    // Picks the look, 0 for kCharge and otherwise kBurst. The direction of flight comes from phase
    // instead, so the two have to change together.
    int32_t mode;
    // strand is the progress of a strand and cycle counts its rebirths; strands() derives a new
    // direction from the cycle.
    int32_t strand[kStrands], cycle[kStrands];
    // Where each ring was born. It stays put while the ring grows, even as the lead point moves
    // on.
    Vec ring_pos[kRings];
    int32_t ring_timer[kRings];
    Vec spark_origin[kSparks];
    int32_t spark[kSparks];
    Vec dust_origin[kDust];
    int32_t dust[kDust];
};

struct Layout {
    EffectWorkHeader header;
    BeamPart beam;
    BurstPart burst;
};
static_assert(sizeof(Layout) <= 7006);

// Counters may be negative while they wait for their turn, so drawing code clamps them before
// using them as a share.
int32_t clamp_life(int32_t v) { return v < 0 ? 0 : (v > kLife ? kLife : v); }
float share(int32_t v) { return static_cast<float>(v) / 16384.0f; }
// Wraps to 16 bits through unsigned types, so that 40000 becomes -25536.
int16_t s16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(v))); }
Vec plus(const Vec& a, const Vec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec scaled(const Vec& v, float s) { return {v.x * s, v.y * s, v.z * s}; }
// Steps up but stops at top. A value already above top comes back as top, so the limit also pulls
// down.
int32_t up(int32_t v, int32_t step, int32_t top) { return v + step > top ? top : v + step; }
int32_t down(int32_t v, int32_t step) { return v - step < 0 ? 0 : v - step; }

// --- The beams -------------------------------------------------------------

struct Beam {
    Mtx m;
    Vec v;
    float length;
};

// Builds a space whose y axis runs from one end of the beam to the other, with y equal to the
// distance from the source. It borrows the header's root rotation, position and scale, which are
// overwritten here.
void beam_frame(EffectWorkHeader* h, const Vec& from, const Vec& to, Beam* b) {
    vec_sub(&to, &from, &b->v);
    b->length = vec_mag(&b->v);
    fx_beam_aim(&from, &to, &h->root_rotation[0], &h->root_rotation[1]);
    h->root_rotation[2] = 0;
    h->root_position = from;
    h->root_scale = {1.0f, 1.0f, 1.0f};
    fx_transform(h);
    // A copy is kept because the next beam, and later the refraction rings, reuse the same root
    // transform.
    MtxCopy34(h->root_modelview, b->m);
}

// Draws a glowing disc at each end of the beam, at the height its run has reached: with a length
// of 40 and a run of 8192 the centre lies at y = 20.
void end_rings(const BeamPart* p, int32_t source, const Beam& b) {
    const bool odd = (p->tick & 1) != 0;
    const uint8_t centre_alpha = static_cast<uint8_t>(255 * p->ring_fade / 16384);
    const uint8_t rim_alpha = static_cast<uint8_t>(128 * p->ring_fade / 16384);
    const int32_t runs[2] = {p->tail_run, p->lead_run}, scales[2] = {p->tail_ring, p->lead_ring};
    for (int r = 0; r < 2; ++r) {
        // The three beams share one lead ring once they have landed.
        if (r == 1 && source < kSources - 1 && p->phase >= kLanded) continue;
        // On odd ticks the rings grow by a tenth, which makes them flicker.
        const float scale = share(scales[r] > 0 ? scales[r] : 0) * (odd ? kFlicker : 1.0f);
        DiscShape shape;
        fx_disc_points(&shape, odd ? 128 : 0, kRingRadii[r][0] * scale, kRingRadii[r][1] * scale, 1.0f);
        const Vec centre = {0.0f, b.length * share(clamp_life(runs[r])), 0.0f};
        Vec c;
        float depth = 0.0f;
        point_view_transform(&centre, b.m, &c, &depth);
        const float bias = r == 1 ? 2.0f * static_cast<float>(fx_trunc(kRingRadii[1][1])) : 0.0f;
        fx_glow_disc_draw(c, fx_bucket(depth, bias), {kRingCentre.r, kRingCentre.g, kRingCentre.b, centre_alpha},
                          {kRingRim.r, kRingRim.g, kRingRim.b, rim_alpha}, {kRingRim.r, kRingRim.g, kRingRim.b, 0}, shape);
    }
}

// Draws the visible stretch of the beam twice over: a flat ribbon in world space, then a textured
// tube around it in the beam's own space. Until the lead end has left the source the span is 0 and
// both collapse to no length.
void ribbon_and_tube(const EffectWorkHeader* h, const BeamPart* p, const Vec& source, const Beam& b) {
    const bool odd = (p->tick & 1) != 0;
    const int32_t span = clamp_life(p->lead_run - p->tail_run);
    const Vec tail = plus(source, scaled(b.v, share(clamp_life(p->tail_run))));
    Vec path[9];
    for (int32_t k = 0; k < 9; ++k) path[k] = plus(tail, scaled(b.v, share(span) * static_cast<float>(k) / 8.0f));
    float depth[9];
    for (int32_t k = 0; k < 8; ++k) {
        Vec unused;
        point_view_transform(&path[k], h->view, &unused, &depth[k]);
    }
    // The loop above fills eight depths; the end point borrows its neighbour's, so the last
    // segment has the same depth at both ends.
    depth[8] = depth[7];
    FxQuadColours q;
    fx_quad_colours_prepare(&q, kFxWorldSpace, kBlendAdd);
    const float w = kRibbonWidth * (odd ? kFlicker : 1.0f);
    for (int32_t k = 0; k < 8; ++k) {
        Vec corners[16];
        float pair[2] = {depth[k], depth[k + 1]};
        fx_ribbon_quads(corners, path[k], path[k + 1], pair, w, w, kRibbonFringe);
        for (int32_t quad = 0; quad < 4; ++quad) {
            // Four quads per segment: the first two run from blue edge to pale core, the other two
            // from clear to the blue edge. The clear side is black, so under additive blending the
            // fringe melts into the background.
            const FxRgba colours[4] = {quad < 2 ? kRibbonEdge : kClear, quad < 2 ? kRibbonCore : kRibbonEdge,
                                       quad < 2 ? kRibbonCore : kRibbonEdge, quad < 2 ? kRibbonEdge : kClear};
            for (int n = 0; n < 4; ++n) {
                const Vec& c = corners[4 * quad + n];
                q.v[n].colour = colours[n];
                q.v[n].x = c.x, q.v[n].y = c.y, q.v[n].z = c.z;
            }
            fx_host().prim_add(&q, fx_bucket(pair[0]));
        }
    }
    FxQuadTexColours t;
    fx_quad_tex_colours_prepare(&t, kFxCameraSpace, fx_texture(p->tex[kTexTube]), kBlendAdd);
    for (auto& v : t.v) v.colour = kTube;
    Vec grid[9][9];
    for (int32_t i = 0; i < 9; ++i) {
        // Nine rows from the tail end to the lead end. With a length of 80, the tail at 0 and the
        // lead at kLife, they lie at 0, 10, 20 and so on up to 80.
        const float y = static_cast<float>(i) * (share(span) * b.length) * 0.125f + share(clamp_life(p->tail_run)) * b.length;
        // Columns stand an eighth of a turn apart, and the ninth repeats the first to close the
        // tube.
        for (int32_t j = 0; j < 9; ++j) grid[i][j] = {fx_sin16(j * 0x2000) * kTubeRadius, y, fx_cos16(j * 0x2000) * kTubeRadius};
    }
    // Scroll offsets in 1/128 of the texture: v moves a whole texture in 8 ticks, u in 128. A
    // 16-bit wrap shifts by 65536, which is 512 whole textures, so the pattern does not jump.
    const int32_t u0 = s16(p->tick), v0 = s16(p->tick * 16);
    const auto uv = [&](int32_t u, int32_t v) {
        const float us[4] = {static_cast<float>(u), static_cast<float>(u + 32), static_cast<float>(u + 32), static_cast<float>(u)};
        const float vs[4] = {static_cast<float>(v), static_cast<float>(v), static_cast<float>(v + 32), static_cast<float>(v + 32)};
        for (int n = 0; n < 4; ++n) t.v[n].u = us[n] / 128.0f, t.v[n].v = vs[n] / 128.0f;
    };
    for (int32_t i = 0; i < 8; ++i) {
        for (int32_t j = 0; j < 8; ++j) {
            const Vec corners[4] = {grid[i][j], grid[i][j + 1], grid[i + 1][j + 1], grid[i + 1][j]};
            float d = 0.0f;
            prim_view_transform(corners, b.m, &t, &d);
            // Each cell is queued twice with the same corners, the two layers turning in opposite
            // directions around the tube while both scroll the same way along it.
            uv(s16(j * 32 + u0), s16(i * 32 - v0));
            fx_host().prim_add(&t, fx_bucket(d));
            uv(s16(j * 32 - u0), s16((i + 1) * 32 - v0));
            fx_host().prim_add(&t, fx_bucket(d));
        }
    }
}

// Draws a fan of 64 rays at the source. A fan whose scale or fade is at zero is skipped, which
// keeps the lead fan hidden until the beams land.
void rays(const EffectWorkHeader* h, const BeamPart* p, int32_t source) {
    FxQuadTexColours q;
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(p->tex[kTexRay]), kBlendAdd);
    const bool odd = (p->tick & 1) != 0;
    const int64_t ang = int64_t{p->tick} * 512;
    // The last source also draws the fan at the lead point, so that this shared fan is drawn once
    // a frame and not three times.
    const int32_t bursts = source + 1 >= kSources ? 2 : 1;
    for (int32_t f = 0; f < bursts; ++f) {
        if (p->ray_scale[f] <= 0 || p->ray_fade[f] <= 0) continue;
        const Vec& centre = f == 0 ? p->source[source] : p->lead;
        const float r = kRayRadius[f] * (odd ? kRayFlicker : 1.0f) * share(p->ray_scale[f]);
        const uint8_t alpha = static_cast<uint8_t>(128 * p->ray_fade[f] / 16384);
        for (int n = 0; n < 4; ++n) q.v[n].colour = n < 2 ? FxRgba{kRayInner.r, kRayInner.g, kRayInner.b, alpha} : kRayOuter;
        Vec c;
        float pair[2] = {0.0f, 0.0f};
        point_view_transform(&centre, h->view, &c, &pair[0]);
        for (int32_t i = 0; i < kRays; ++i) {
            const int64_t n = 64 * int64_t{f} + i;
            // Directions come from the ray's index, not from random numbers, so a ray keeps its
            // place in the pattern from frame to frame. Adding ang to both angles moves the whole
            // fan, and 64-bit arithmetic leaves ample room for the products.
            const int64_t theta = ang + 0xB8A3 + n * 0x6385, phi = ang + 0x07BC + n * 0x9364;
            const Vec tip = plus(centre, scaled({fx_sin16(phi) * fx_cos16(theta), fx_sin16(theta), fx_cos16(phi) * fx_cos16(theta)}, r));
            Vec t;
            point_view_transform(&tip, h->view, &t, &pair[1]);
            Vec corners[4];
            fx_beam_quad(corners, c, t, pair, kRayRoot[f] * share(p->ray_scale[f]), kRayTip[f] * share(p->ray_scale[f]));
            for (int k = 0; k < 4; ++k) q.v[k].x = corners[k].x, q.v[k].y = corners[k].y, q.v[k].z = corners[k].z;
            fx_host().prim_add(&q, fx_bucket(pair[0]));
        }
    }
}

// Draws a flat ring that grows out of the source. Its offsets are added to the centre after the
// view transform, so it faces the camera whichever way the actor turns.
void shock(const EffectWorkHeader* h, const BeamPart* p, const Vec& source) {
    const int32_t g = p->shock;
    if (g <= 0) return;
    // 1365 is half of one of the 24 segments; switching to it on odd ticks makes the outline's
    // corners shimmer.
    const int64_t a = (p->tick & 1) != 0 ? 1365 : 0;
    const float inner = kShockRadius * share(g), outer = inner + kShockWidth * share(g);
    // Full strength for the first half of the growth, then a straight fade: 12288 gives (16384 -
    // 12288) * 128 / 8192 = 64, and kLife gives 0. The finished ring can therefore stay at kLife
    // without showing.
    const uint8_t alpha = static_cast<uint8_t>(g < 8192 ? kShockOuter.a : (kLife - g) * kShockOuter.a / 8192);
    FxQuadColours q;
    fx_quad_colours_prepare(&q, kFxCameraSpace, kBlendAdd);
    Vec c;
    float depth = 0.0f;
    point_view_transform(&source, h->view, &c, &depth);
    for (int32_t i = 0; i < 24; ++i) {
        const int64_t b0 = a + (int64_t{i} * 65536) / 24, b1 = a + (int64_t{i + 1} * 65536) / 24;
        const float xs[4] = {fx_sin16(b0) * inner, fx_sin16(b1) * inner, fx_sin16(b1) * outer, fx_sin16(b0) * outer};
        const float ys[4] = {fx_cos16(b0) * inner, fx_cos16(b1) * inner, fx_cos16(b1) * outer, fx_cos16(b0) * outer};
        for (int n = 0; n < 4; ++n) {
            q.v[n].colour = n < 2 ? kShockInner : FxRgba{kShockOuter.r, kShockOuter.g, kShockOuter.b, alpha};
            q.v[n].x = c.x + xs[n], q.v[n].y = c.y + ys[n], q.v[n].z = c.z;
        }
        fx_host().prim_add(&q, fx_bucket(depth) - 1);
    }
}

// Places the lead point first and advances the fraction afterwards, so a step shows on the next
// update. With one target or none it uses target[0] and does not travel.
void lead(const EffectWorkHeader* h, BeamPart* p) {
    const int32_t n = h->target_count;
    if (n <= 1) {
        p->lead = p->target[0];
        return;
    }
    const Vec& a = p->target[p->gap];
    const Vec& b = p->target[p->gap + 1];
    p->lead = plus(a, scaled({b.x - a.x, b.y - a.y, b.z - a.z}, share(clamp_life(p->gap_fraction))));
    if (p->travel_on != 0) p->gap_fraction += kTravelStep;
    if (p->gap_fraction >= kLife) {
        // The last gap is n - 2. With three targets, gap 0 hands over to gap 1, carrying the
        // remainder along; at the end of gap 1 the fraction is pinned at kLife and the lead rests
        // on target[2].
        if (p->gap < n - 2) {
            p->gap_fraction -= kLife;
            p->gap += 1;
        } else {
            p->gap_fraction = kLife;
        }
    }
}

// Draws the beams with the state as it stands, then moves the counters on for the next update.
// lead() has to come first because the three beams aim at the point it sets.
void beam_update(EffectWorkHeader* h, BeamPart* p) {
    lead(h, p);
    for (int32_t s = 0; s < kSources; ++s) {
        Beam b;
        beam_frame(h, p->source[s], p->lead, &b);
        end_rings(p, s, b);
        ribbon_and_tube(h, p, p->source[s], b);
        rays(h, p, s);
        shock(h, p, p->source[s]);
    }
    int32_t& i = p->light;
    const int32_t phase = p->phase;
    if (phase <= 0) {
        // Rises by 1024 an update to 4096. The next stage rises by 2048 to 6144, the shot jumps to
        // 8192 and the landing to full; the last fade takes 512 off per update, 32 updates from
        // full to dark.
        if (i <= 4095) i = (i < 3072 ? i : 3072) + 1024;
    } else if (phase < kShooting) {
        if (i <= 6143) i = (i < 4096 ? i : 4096) + 2048;
    } else if (phase == kShooting) {
        i = 8192;
    } else if (phase < kEffectPhaseFadeLast) {
        i = kLife;
    } else if (i > 0) {
        i = down(i, 512);
    }
    fx_light_point(kFxLightSlot, kLightFlags, kLightColour, i, h->actor_point, kLight);
    // A local copy, so that a landing found just below counts at once for the rings, rays and hit
    // of this same update.
    int32_t P = phase;
    if (P >= kShooting) {
        p->lead_run = up(p->lead_run, kRunStep, kLife);
        // Eight updates of 2048 bring the beam to the lead point. The phase test keeps the landing
        // from firing again later, which would throw a fading beam back to kLanded.
        if (p->lead_run == kLife && P <= kShooting) {
            p->phase = P = kLanded;
        } else if (P >= kEffectPhaseFadeMiddle) {
            // The source end now runs after the lead end, so the beam drains into the lead point
            // in eight updates.
            p->tail_run = up(p->tail_run, kRunStep, kLife);
        }
    }
    p->tail_ring = up(p->tail_ring, kRingScaleStep, kLife);
    if (P != 0) {
        if (P == kShooting) {
            p->lead_ring = kLife;
        } else if (P >= kLanded && P < kEffectPhaseFadeLast) {
            p->lead_ring = fx_trunc(16384.0f * kLeadRing);
        } else if (P >= kEffectPhaseFadeLast) {
            p->lead_ring = fx_trunc(768.0f * kLeadRing + 24576.0f);
            p->tail_ring = down(p->tail_ring, kRingScaleStep);
            p->ring_fade = down(p->ring_fade, kFadeStep);
        }
        p->ray_scale[0] = up(p->ray_scale[0], kRayStep, kLife);
        // The fans at the sources start to fade two stages before the one at the lead point, which
        // waits for the last fade.
        if (P >= kEffectPhaseFadeFirst) p->ray_fade[0] = down(p->ray_fade[0], kFadeStep);
        const bool landed = P >= kLanded;
        if (landed) {
            p->ray_scale[1] = up(p->ray_scale[1], kRayStep, kLife);
            if (P >= kEffectPhaseFadeLast) {
                p->ray_scale[1] = up(p->ray_scale[1], kFadeStep, 0x8000);
                p->ray_fade[1] = down(p->ray_fade[1], kFadeStep);
            }
        }
        p->shock = up(p->shock, kShockStep, kLife);
        // Raised again on each update from the landing through the last fade; tick() clears it
        // after the updates once the strike is over.
        if (landed && P <= kEffectPhaseFadeLast) h->hit = 1;
    }
    p->tick += 1;
}

// --- The burst -------------------------------------------------------------

int start_burst(BurstPart* p, int32_t mode) {
    // Clears the phase, tick, sources and textures too, so the textures are taken again below and
    // a caller that wants another phase must set it after this call.
    std::memset(p, 0, sizeof(*p));
    const int all = fx_textures_take(p->tex, kBurstTextures, kBurstTextureCount);
    p->mode = mode;
    // Negative starts stagger the births: strand k waits until 256 * k has been made up. The
    // sparks, dust and rings are spread the same way over a little less than one life, which gives
    // a steady flow and not one puff.
    for (int32_t k = 0; k < kStrands; ++k) p->strand[k] = -256 * k;
    for (int32_t m = 0; m < kRings; ++m) p->ring_timer[m] = -2048 * m;
    for (int32_t i = 0; i < kSparks; ++i) p->spark[i] = -(i * kLife / kSparks);
    for (int32_t i = 0; i < kDust; ++i) p->dust[i] = -128 * i;
    return all;
}

// A unit direction fixed by the index. turn swings it around the vertical axis without changing
// its height, which gives a spark's second glow its own place.
Vec outward(int32_t i, int64_t turn) {
    const int64_t theta = 0x9863 + int64_t{0x2358} * i, phi = 0x2356 + int64_t{0x5358} * i + turn;
    return {-fx_cos16(theta) * fx_sin16(phi), fx_sin16(theta), -fx_cos16(theta) * fx_cos16(phi)};
}

// A particle's progress as drawn: parked at the emitter until born, falling inward in the charge.
int32_t particle_progress(int32_t raw, bool charge, Vec* origin, const Vec& emitter) {
    // The stored counter is left alone; the clamping and reversal below affect just the value
    // drawn.
    int32_t q = raw;
    if (q <= 0) {
        *origin = emitter;
        q = 0;
    } else if (q > kLife) {
        q = kLife;
    }
    if (charge) {
        *origin = emitter;
        // Reversing the progress turns an outward flight into an inward one: a counter of 4096 is
        // drawn as 12288, still far out. The origin is reset to the emitter as well, so the charge
        // keeps up with the moving actor.
        q = kLife - q;
    }
    return q;
}

// Leaves out both ends: 0 and below is not yet born, and kLife is a particle held after its
// flight.
bool running(int32_t v) { return v >= 1 && v <= kLife - 1; }

// Draws sparks and dust around one emitter without moving their counters. The charge calls it once
// per source, so the three clouds share the same counters and move in step.
void particles(const EffectWorkHeader* h, BurstPart* p, const Vec& emitter) {
    const BurstLook& look = p->mode == 0 ? kCharge : kBurst;
    const bool charge = p->phase <= kSettling;
    const bool odd = (p->tick & 1) != 0;
    FxViewSprite spark = fx_view_sprite(h, p->tex[kTexSpark], kBlendAdd, true);
    FxViewSprite glow = fx_view_sprite(h, p->tex[kTexSpark], kBlendShade, true);
    const int64_t spark_turn = int64_t{p->tick} * 80;
    for (int32_t i = 0; i < kSparks; ++i) {
        const int32_t q = particle_progress(p->spark[i], charge, &p->spark_origin[i], emitter);
        const float rho = fx_sin16(q) * look.spark_radius;
        const Vec at = plus(p->spark_origin[i], scaled(outward(i, 0), rho));
        const Vec at2 = plus(p->spark_origin[i], scaled(outward(i, 0x4853), 1.2f * rho));
        const float size = (std::fabs(fx_sin16(0x5423 + int64_t{0x5853} * i) * 3.0f) + look.spark_growth) * fx_sin16(q) + 8.0f;
        // Full alpha up to half way, then a straight fade: 12288 with an alpha of 40 gives 20. In
        // the charge the progress runs backwards, so the sparks fade in as they approach.
        const uint8_t alpha = static_cast<uint8_t>(q < 8192 ? look.spark_alpha : ((kLife - q) * look.spark_alpha) >> 13);
        // The test comes after particle_progress because a waiting spark must still have its
        // origin moved to the emitter; otherwise it would be born at an old place.
        if (!running(p->spark[i])) continue;
        const int64_t turn = spark_turn + int64_t{0x20A0} * i - int64_t{0x18F0} * (i / 3);
        spark.put(at, size, {kSparkColour.r, kSparkColour.g, kSparkColour.b, alpha}, turn);
        // Only the odd sparks get the second, shaded glow.
        if ((i & 1) == 0) continue;
        // The tint fades with the alpha: at half strength {32, 24, 16} becomes {16, 12, 8}.
        const FxRgba tint = {static_cast<uint8_t>(fx_div(look.tint[0] * alpha, look.spark_alpha)),
                             static_cast<uint8_t>(fx_div(look.tint[1] * alpha, look.spark_alpha)),
                             static_cast<uint8_t>(fx_div(look.tint[2] * alpha, look.spark_alpha)), alpha};
        glow.put(at2, size, tint, turn);
    }
    FxViewSprite dust = fx_view_sprite(h, p->tex[kTexDust], kBlendAdd, true);
    const float us[4] = {kDustU0, kDustU1, kDustU1, kDustU0}, vs[4] = {kDustV0, kDustV0, kDustV1, kDustV1};
    for (int n = 0; n < 4; ++n) dust.q.corners[n].s = us[n], dust.q.corners[n].t = vs[n];
    const int64_t dust_turn = int64_t{p->tick} * 256;
    for (int32_t i = 0; i < kDust; ++i) {
        const int32_t q = particle_progress(p->dust[i], charge, &p->dust_origin[i], emitter);
        const float r = look.dust_base + fx_sin16(q) * look.dust_span;
        const Vec at = plus(p->dust_origin[i], scaled(outward(i, 0), r));
        // The hashed sine can make the first factor as low as -0.5, but the added 1 keeps the size
        // between 0.5 and 2.5 before the flicker.
        float size = (fx_sin16(0x5423 + int64_t{0x5853} * i) + 0.5f) * fx_sin16(q) + 1.0f;
        int32_t alpha = q < 8192 ? kDustColour.a : ((kLife - q) * kDustColour.a) >> 13;
        // Odd ticks draw the dust larger but fainter, so that 128 becomes 89.
        if (odd) size *= 1.2f, alpha = fx_trunc(static_cast<float>(alpha) * 0.7f);
        if (!running(p->dust[i])) continue;
        dust.put(at, size, {kDustColour.r, kDustColour.g, kDustColour.b, static_cast<uint8_t>(alpha)},
                 dust_turn + int64_t{0x20A0} * i - int64_t{0x18F0} * (i / 3));
    }
}

// Draws 64 thin wavering lines out of the emitter, each a chain of seven points joined by six
// quads that face the camera.
void strands(const EffectWorkHeader* h, const BurstPart* p, const Vec& emitter) {
    FxViewSprite s = fx_view_sprite(h, p->tex[kTexStrand], kBlendAdd, true);
    const float w = kStrandWidth * ((p->tick & 1) != 0 ? 0.3f : 1.0f);
    for (int32_t k = 0; k < kStrands; ++k) {
        const int32_t n = p->cycle[k];
        // Strand and cycle numbers are hashed into angles, so a reborn strand takes a new path.
        // The products are made unsigned because they may wrap, which would be undefined for
        // signed numbers.
        const int32_t a_word = static_cast<int32_t>(static_cast<uint32_t>(n) * 0x7863u + static_cast<uint32_t>(k) * 0x5863u);
        const int32_t bv = static_cast<int32_t>(static_cast<uint32_t>(n) * 0x7956u + static_cast<uint32_t>(k) * 0x2356u);
        const int32_t cv = static_cast<int32_t>(static_cast<uint32_t>(n) * 0x7623u + static_cast<uint32_t>(k) * 0x5423u);
        const int32_t a = a_word % 65536;
        // theta is measured from the vertical, so values near 0 or 0x8000 point almost straight up
        // or down. Those are shifted by a remainder of bv to thin out the bunching at the poles:
        // strand 3 in cycle 0 has a = 2345, and its theta0 is 67881 + 2562 = 70443.
        const int64_t theta0 = (a <= 0x1000 || (a >= 0x7001 && a <= 0x8FFF)) ? int64_t{a_word} + bv % 12288 : a_word;
        const int32_t sign = (k & 1) != 0 ? -1 : 1;
        Vec points[kStrandPoints];
        for (int32_t j = 0; j < kStrandPoints; ++j) {
            // Each point trails the one before by 768 and waits at the emitter until its turn. A
            // progress of 3072 puts the points at 3072, 2304, 1536, 768 and then 0 three times, so
            // the strand grows out of the emitter.
            const int32_t e = clamp_life(p->strand[k] - j * kStrandLag);
            // Two slow swings and two quick, smaller ones bend the path. They depend on e and not
            // on the tick, so the points follow one another along a fixed curve; sign mirrors the
            // bend for odd strands.
            const int32_t w0 = sign * fx_trunc(fx_cos16(6 * int64_t{e} + cv) * 1536.0f);
            const int32_t w1 = sign * fx_trunc(fx_sin16(32 * int64_t{e} + cv) * 336.0f);
            const int32_t w2 = sign * fx_trunc(fx_cos16(32 * int64_t{e} + cv) * 336.0f);
            const int32_t w3 = sign * fx_trunc(fx_sin16(6 * int64_t{e} + cv) * 1792.0f);
            const int64_t theta = theta0 + w1 + w3, phi = int64_t{bv} + w0 + w2;
            const float r = static_cast<float>(e) * kStrandLength / 16384.0f;
            points[j] = plus(emitter, scaled({fx_sin16(phi) * fx_sin16(theta), fx_cos16(theta), fx_cos16(phi) * fx_sin16(theta)}, r));
        }
        const int32_t v = p->strand[k];
        // Fades over the last quarter of the life: 14336 gives 2048 * 96 / 4096 = 48.
        const uint8_t alpha = static_cast<uint8_t>(v < 0x3000 ? kStrand.a : (kLife - v) * kStrand.a / 4096);
        const FxRgba colour = {kStrand.r, kStrand.g, kStrand.b, alpha};
        std::memcpy(&s.q.colour, &colour, sizeof colour);
        for (int32_t j = 0; j + 1 < kStrandPoints; ++j) {
            Vec a0, b0;
            float pair[2] = {0.0f, 0.0f};
            point_view_transform(&points[j], h->view, &a0, &pair[0]);
            point_view_transform(&points[j + 1], h->view, &b0, &pair[1]);
            Vec c[4];
            fx_beam_quad(c, a0, b0, pair, w, w);
            // A quarter of the texture per segment, one and a half textures over the whole strand.
            const float v0 = static_cast<float>(j) / 4.0f, v1 = static_cast<float>(j + 1) / 4.0f;
            const float u[4] = {0.0f, 1.0f, 1.0f, 0.0f}, vv[4] = {v0, v0, v1, v1};
            for (int n2 = 0; n2 < 4; ++n2) s.q.corners[n2] = {u[n2], vv[n2], c[n2].x, c[n2].y, c[n2].z};
            fx_host().prim_add(&s.q, fx_bucket(pair[0]));
        }
    }
}

// A point on a flat circle of 24 steps around the y axis; factor stretches the radius so the same
// step can give both a drawn corner and the place its picture comes from.
Vec circle(int32_t i, float r, float factor) {
    const int64_t a = int64_t{i} * 65536 / 24;
    return {fx_sin16(a) * r * factor, 0.0f, fx_cos16(a) * r * factor};
}

// Rings that show, on the band from 64 to 84, the picture on the band from 83.2 down to 58.8.
void refraction(EffectWorkHeader* h, BurstPart* p) {
    FxQuadTexColours q;
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, nullptr, kBlendAlpha);
    fx_copy_quad_preset(&q, kBlendAlpha);
    for (int32_t m = 0; m < kRings; ++m) {
        int32_t t = p->ring_timer[m];
        if (t <= 0) {
            // A waiting ring follows the lead point, so it is born where the beams meet at that
            // moment.
            p->ring_pos[m] = h->target_point0;
            t = 0;
        } else if (t > kLife) {
            t = kLife;
        }
        h->root_rotation[0] = fx_angle(22627 + int64_t{9048} * m);
        h->root_rotation[1] = fx_angle(9046 + int64_t{21336} * m);
        h->root_rotation[2] = 0;
        h->root_position = p->ring_pos[m];
        // The ring grows from nothing to its full radius of 84 over its life.
        h->root_scale = {share(t), share(t), share(t)};
        fx_transform(h);
        if (!running(p->ring_timer[m])) continue;
        const auto edge = [&](int32_t base) {
            // Fades in over the first quarter, holds, and fades out over the last: a base of 128
            // gives 64 at 2048 and again at 14336. The inner edge has a base of 0 and stays clear,
            // so the band has no hard inner border.
            return static_cast<uint8_t>(t < 0x1000 ? (base * t) >> 12 : (t < 0x3000 ? base : (base * (kLife - t)) >> 12));
        };
        const FxRgba inner = {kRingInner.r, kRingInner.g, kRingInner.b, edge(kRingInner.a)};
        const FxRgba outer = {kRingOuter.r, kRingOuter.g, kRingOuter.b, edge(kRingOuter.a)};
        for (int32_t j = 0; j + 1 < kCirclePoints; ++j) {
            const Vec sample[4] = {circle(j, 64.0f, 1.3f), circle(j + 1, 64.0f, 1.3f), circle(j + 1, 84.0f, 0.7f),
                                   circle(j, 84.0f, 0.7f)};
            const Vec drawn[4] = {circle(j, 64.0f, 1.0f), circle(j + 1, 64.0f, 1.0f), circle(j + 1, 84.0f, 1.0f),
                                  circle(j, 84.0f, 1.0f)};
            Vec cam[4];
            for (int n = 0; n < 4; ++n) point_view_transform(&sample[n], h->root_modelview, &cam[n], nullptr);
            // The texture coordinates come from the sample band's place on the screen and the
            // positions from the drawn band. Because the sample radii run the other way, the
            // picture appears flipped across the ring.
            fx_quad_screen_uv(&q, cam);
            prim_view_transform(drawn, h->root_modelview, &q, nullptr);
            for (int n = 0; n < 4; ++n) q.v[n].colour = n < 2 ? inner : outer;
            fx_host().prim_add(&q, 0);
        }
    }
}

// Draws the current state and then moves the counters on. Before the burst the particles play at
// the three sources; from then on they play at the lead point, joined by strands and rings.
void burst_update(EffectWorkHeader* h, BurstPart* p) {
    Vec emitter = h->target_point0;
    if (p->phase <= kSettling) {
        for (int32_t e = 0; e < kSources; ++e) {
            emitter = p->source[e];
            fx_host().efb_copy(kFxScreenCopyTarget, -1);
            particles(h, p, emitter);
        }
    } else {
        fx_host().efb_copy(kFxScreenCopyTarget, -1);
        particles(h, p, emitter);
        strands(h, p, emitter);
        refraction(h, p);
    }
    fx_host().efb_copy(kFxScreenCopyTarget, 0);
    const BurstLook& look = p->mode == 0 ? kCharge : kBurst;
    // Held counters stop at kLife, where running() hides them, so the flow dries up as the last
    // particles finish. In the other phases they start over.
    const bool hold = p->phase == kSettling || p->phase >= kEffectPhaseFadeLast;
    const auto advance = [&](int32_t* counters, Vec* origins, int32_t count, int32_t step) {
        for (int32_t i = 0; i < count; ++i) {
            counters[i] += step;
            if (counters[i] < kLife) continue;
            if (hold) {
                counters[i] = kLife;
            } else {
                // Subtracting keeps the overshoot and with it the spacing between particles: 16000
                // + 640 = 16640 goes on from 256. The new origin is fixed here, so a burst
                // particle does not follow the lead point in flight.
                counters[i] -= kLife;
                origins[i] = emitter;
            }
        }
    };
    advance(p->spark, p->spark_origin, kSparks, look.spark_step);
    advance(p->dust, p->dust_origin, kDust, look.dust_step);
    if (p->phase >= kBursting) {
        const bool fading = p->phase >= kEffectPhaseFadeLast;
        for (int32_t k = 0; k < kStrands; ++k) {
            p->strand[k] += kStrandStep;
            if (p->strand[k] < kLife) continue;
            if (fading) {
                p->strand[k] = kLife;
            } else {
                p->strand[k] -= kLife;
                // The next cycle number sends the reborn strand in another direction.
                p->cycle[k] += 1;
            }
        }
        for (int32_t m = 0; m < kRings; ++m) {
            p->ring_timer[m] += kRingStep;
            if (p->ring_timer[m] < kLife) continue;
            if (fading) {
                p->ring_timer[m] = kLife;
            } else {
                p->ring_timer[m] -= kLife;
                p->ring_pos[m] = h->target_point0;
            }
        }
        if (!fading) h->hit = 1;
    }
    p->tick += 1;
}

// Runs one frame: refreshes the points, draws and advances both parts, then raises the phases by
// frame number. A phase raised here therefore takes effect on the next frame.
int32_t tick(Layout* l) {
    EffectWorkHeader* h = &l->header;
    BeamPart* beam = &l->beam;
    BurstPart* burst = &l->burst;
    fx_frame_tick_camera(h);
    // The light stands at the actor's point 0.
    fx_frame_owner_point(0, &h->actor_point);
    fx_header_target_points(h, beam->target);
    fx_frame_aim(h);
    if (beam->phase < kEffectPhaseEnded) {
        // The sources follow the actor until the first fade has begun and then keep their last
        // place while the beams die away.
        if (beam->phase <= kEffectPhaseFadeFirst) {
            for (int32_t s = 0; s < kSources; ++s) fx_frame_owner_point(s, &beam->source[s]);
        }
        // Has to run before the burst, which takes the lead point computed in here as its emitter.
        beam_update(h, beam);
    }
    // The burst plays at the lead point.
    h->target_point0 = beam->lead;
    if (burst->phase <= kEffectPhaseFadeLast) {
        if (beam->phase <= kEffectPhaseFadeFirst) {
            for (int32_t s = 0; s < kSources; ++s) fx_frame_owner_point(s, &burst->source[s]);
        }
        burst_update(h, burst);
    }
    const int32_t f = h->frame;
    // From here the charge takes on no new particles and drains. These tests hold on all later
    // frames too, so they rely on fx_phase_floor not lowering a phase: the beam lands on its own
    // after frame 49 and must not fall back to kShooting.
    if (f >= 20) fx_phase_floor(&burst->phase, kSettling);
    if (f >= 30) fx_phase_floor(&beam->phase, kRaying);
    if (f >= 49) fx_phase_floor(&beam->phase, kShooting);
    if (f >= 55 && burst->phase <= kSettling) {
        start_burst(burst, 1);
        // Set after start_burst, which zeroes it. It also makes the test above fail from now on,
        // so the burst starts just once.
        burst->phase = kBursting;
    }
    if (f >= 60 && beam->travel_on == 0) beam->travel_on = 1;
    if (f >= 140) fx_phase_floor(&beam->phase, kEffectPhaseFadeFirst);
    if (f >= 150) fx_phase_floor(&beam->phase, kEffectPhaseFadeMiddle);
    if (f >= 160) fx_phase_floor(&beam->phase, kEffectPhaseFadeLast);
    if (f >= 170) fx_phase_floor(&burst->phase, kEffectPhaseFadeLast);
    // Comes after both updates because the beam still raises the hit during its last fade, which
    // begins at frame 160.
    if (f >= 175) h->hit = 0;
    return fx_frame_tick_end(h, kEnding);
}

}  // namespace

extern const uint32_t z088_work_size = kEffectWorkHeaderBytes;

void z088_prolog() {}

// One light is released, matching the single slot that beam_update lights.
void z088_epilog() { fx_release_lights(1); }

// A negative command runs a frame; any other sets the effect up, clearing both parts and reporting
// it finished at once if either set of textures cannot be taken.
int32_t z088_main(void* work, int32_t command) {
    auto* l = static_cast<Layout*>(work);
    if (command < 0) return tick(l);
    fx_header_start_joints(&l->header, kJoints, kSources);
    BeamPart* beam = &l->beam;
    std::memset(beam, 0, sizeof(*beam));
    if (!fx_textures_take(beam->tex, kBeamTextures, kBeamTextureCount)) return kFxFinished;
    // These fades count down, so they must start full; left at 0, the rays would be skipped and
    // the rings would have no alpha.
    beam->ring_fade = kLife;
    beam->ray_fade[0] = beam->ray_fade[1] = kLife;
    return start_burst(&l->burst, 0) ? kFxGoOn : kFxFinished;
}
