/*
 * Runs a bolt from the actor's point to a travelling target point and draws it from counters held
 * in the part. An update settles the two end points and the root transform, fills a Scratch with
 * the shapes' points and alphas, draws from it, and then advances the counters, so a frame shows
 * the run, size and fade values the previous update left. Counters are fixed point with 0x4000 for
 * 1, and angles take 65536 for a full turn. The phase decides which counters move, and odd and
 * even ages alternate for the flicker.
 */
#include "port/core/src/game/fxkit/fx_travel_bolt.h"

#include <cmath>
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_glow_disc.h"
#include "port/core/src/game/fxkit/fx_math.h"
#include "port/core/src/game/fxkit/fx_quads.h"

namespace {

constexpr int32_t kTextureCount = 3;
constexpr int32_t kTextures[kTextureCount] = {18, 37, 2};
constexpr int32_t kTexTube = 0, kTexRay = 1;

constexpr int32_t kFull = 0x4000;
// Added or taken once an update, so a full run lasts 16384 / 2048 = 8 updates and a leg between
// two targets 16.
constexpr int32_t kTravelStep = 1024, kRunStep = 2048, kTailGlowStep = 768, kGlowFadeStep = 2048;
constexpr int32_t kRayStep = 4096, kLateStep = 1024, kShockStep = 768;
constexpr float kFlicker = 1.1f, kHeadSize = 1.5f, kRayFlicker = 1.05f;
// The shock turn is about half of one ring segment, 65536 / 24 = 2730; the ray spin needs 128
// updates for a full turn.
constexpr int32_t kRimTurn = 128, kShockTurn = 1365, kRaySpin = 512;
constexpr FxRgba kGlowCore = {255, 192, 160, 255}, kGlowRim = {128, 32, 0, 128};
constexpr int32_t kBeamPoints = 9;
constexpr float kFringe = 3.0f;
constexpr FxRgba kBeamCentre = {128, 112, 96, 128}, kBeamEdge = {255, 32, 0, 128}, kClear = {0, 0, 0, 0};
// Counts both the sides and the rings. The 8192 and 0.125 in tube_points are a full turn and the
// whole length divided by 8, so they must change with it.
constexpr int32_t kTubeSides = 8;
constexpr int32_t kTubeScrollU = 1, kTubeScrollV = 16, kTubeStepU = 16, kTubeStepV = 16;
constexpr float kTubeDivU = 16384.0f, kTubeDivV = 64.0f;
constexpr FxRgba kTube = {255, 64, 32, 128};
constexpr int32_t kRays = 64;
constexpr float kRayTipWidth[2] = {2.0f, 3.0f};
constexpr uint8_t kRayCentre[3] = {128, 112, 96}, kRayTip[3] = {255, 64, 0};
constexpr uint8_t kRayAlpha = 64;
constexpr float kShockRadius = 64.0f, kShockWidth = 10.0f;
constexpr int32_t kShockSegments = 24;
constexpr uint8_t kShockOuter[3] = {128, 96, 64}, kShockInner[3] = {255, 16, 0}, kShockAlpha = 128;
constexpr uint8_t kLightColour[3] = {255, 32, 0};
constexpr uint16_t kLightFlags = 4;
constexpr SBL_LightPointDesc kLight = {0.99f, 3.5f, 2};
constexpr int32_t kBlendAdd = 1;

int32_t clamp_full(int32_t v) { return v < 0 ? 0 : (v > kFull ? kFull : v); }
// Does not clamp: 24576 gives 1.5. Callers that need 0 to 1 pass the value through clamp_full
// first.
float share(int32_t v) { return static_cast<float>(v) / 16384.0f; }
// Also pulls a value already above `top` back down to it.
int32_t up_to(int32_t v, int32_t step, int32_t top) { return v + step > top ? top : v + step; }
int32_t down_to_zero(int32_t v, int32_t step) { return v - step < 0 ? 0 : v - step; }
// Wraps as a 16-bit counter does: 32768 becomes -32768, which as an angle is the same direction.
int16_t s16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(v))); }
Vec scaled(const Vec& v, float s) { return {v.x * s, v.y * s, v.z * s}; }
Vec plus(const Vec& a, const Vec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// Lives for one update: the functions ending in _points fill it and those ending in _draw only
// read it, so each shape's points must come before its draw. The rings hold one point more than
// they have segments, so that the last can repeat the first.
struct Scratch {
    Mtx local;  // the bolt's frame to camera space
    Vec v;      // the travelling point less the origin
    float length;
    Vec glow_centre[2];
    DiscShape glow[2];
    uint8_t core_alpha, rim_alpha;
    Vec beam[kBeamPoints];
    Vec tube[kTubeSides + 1][kTubeSides + 1];
    Vec ray[2][kRays];
    uint8_t ray_alpha[2];
    float shock_inner[kShockSegments + 1][2], shock_outer[kShockSegments + 1][2];
    uint8_t shock_alpha;
};

bool odd(const FxTravelBoltPart* p) { return (p->age & 1) != 0; }

void travel(const EffectWorkHeader* h, FxTravelBoltPart* p) {
    if (h->target_count <= 1) {
        p->travel_point = p->target[0];
        return;
    }
    // Leg s joins targets s and s + 1, so three targets make legs 0 and 1. The point is placed
    // before the counter moves on.
    const int32_t s = p->travel_leg;
    const Vec& a = p->target[s];
    const Vec& b = p->target[s + 1];
    p->travel_point = plus(a, scaled({b.x - a.x, b.y - a.y, b.z - a.z}, share(clamp_full(p->travel))));
    if (p->travel_flag != 0) p->travel += kTravelStep;
    if (p->travel >= kFull) {
        // The excess over a full leg carries into the next one. On the last leg the counter holds
        // at full, which keeps s + 1 within the targets.
        if (s < h->target_count - 2) {
            p->travel -= kFull;
            p->travel_leg += 1;
        } else {
            p->travel = kFull;
        }
    }
}

// Both glows sit on the local +y axis: with length 200 and a head run of 8192, the head is at y
// 100. Sizes are clamped only from below, because the head glow grows past 1.
void glow_points(const FxTravelBoltPart* p, Scratch* s) {
    const int32_t runs[2] = {p->tail_run, p->head_run}, sizes[2] = {p->tail_glow, p->head_glow};
    const int64_t turn = odd(p) ? kRimTurn : 0;
    for (int g = 0; g < 2; ++g) {
        s->glow_centre[g] = {0.0f, s->length * share(clamp_full(runs[g])), 0.0f};
        const float size = share(sizes[g] > 0 ? sizes[g] : 0);
        fx_disc_points(&s->glow[g], turn, p->look.glow_radii[2 * g] * size, p->look.glow_radii[2 * g + 1] * size,
                       odd(p) ? kFlicker : 1.0f);
    }
    // At a fade of 8192 the core gets 255 * 8192 / 16384 = 127. Dividing the fade first would give
    // 0 for all values below full.
    s->core_alpha = static_cast<uint8_t>(kGlowCore.a * p->glow_fade / 16384);
    s->rim_alpha = static_cast<uint8_t>(kGlowRim.a * p->glow_fade / 16384);
}

void glow_draw(const FxTravelBoltPart* p, const Scratch& s) {
    const FxRgba core = {kGlowCore.r, kGlowCore.g, kGlowCore.b, s.core_alpha};
    const FxRgba rim = {kGlowRim.r, kGlowRim.g, kGlowRim.b, s.rim_alpha};
    const FxRgba halo = {kGlowRim.r, kGlowRim.g, kGlowRim.b, 0};
    for (int g = 0; g < 2; ++g) {
        Vec c;
        float depth = 0.0f;
        point_view_transform(&s.glow_centre[g], s.local, &c, &depth);
        const float bias = g == 0 ? 0.0f : static_cast<float>(fx_trunc(p->look.glow_radii[3]));
        fx_glow_disc_draw(c, fx_bucket(depth, bias), core, rim, halo, s.glow[g]);
    }
}

void beam_points(const FxTravelBoltPart* p, Scratch* s) {
    const Vec from = plus(p->origin, scaled(s->v, share(clamp_full(p->tail_run))));
    const Vec span = scaled(s->v, share(clamp_full(p->head_run - p->tail_run)));
    for (int32_t i = 0; i < kBeamPoints; ++i) s->beam[i] = plus(from, scaled(span, static_cast<float>(i) / 8.0f));
}

void beam_draw(const EffectWorkHeader* h, const FxTravelBoltPart* p, const Scratch& s) {
    FxQuadColours q;
    fx_quad_colours_prepare(&q, kFxWorldSpace, kBlendAdd);
    float depth[kBeamPoints];
    // Only the depth is wanted here, since these quads are queued in world space. The last point
    // is not transformed and borrows the depth of the one before.
    for (int32_t i = 0; i + 1 < kBeamPoints; ++i) {
        Vec unused;
        point_view_transform(&s.beam[i], h->view, &unused, &depth[i]);
    }
    depth[kBeamPoints - 1] = depth[kBeamPoints - 2];
    const float w = p->look.beam_width * (odd(p) ? kFlicker : 1.0f);
    for (int32_t i = 0; i + 1 < kBeamPoints; ++i) {
        Vec corners[16];
        float pair[2] = {depth[i], depth[i + 1]};
        fx_ribbon_quads(corners, s.beam[i], s.beam[i + 1], pair, w, w, kFringe);
        const int32_t bucket = fx_bucket(pair[0]);
        // Quads 0 and 1 shade from edge to centre, 2 and 3 from clear to edge, so the beam fades
        // out over its fringe.
        for (int32_t quad = 0; quad < 4; ++quad) {
            const FxRgba colours[4] = {quad < 2 ? kBeamEdge : kClear, quad < 2 ? kBeamCentre : kBeamEdge,
                                       quad < 2 ? kBeamCentre : kBeamEdge, quad < 2 ? kBeamEdge : kClear};
            for (int n = 0; n < 4; ++n) {
                const Vec& c = corners[4 * quad + n];
                q.v[n].colour = colours[n];
                q.v[n].x = c.x, q.v[n].y = c.y, q.v[n].z = c.z;
            }
            fx_host().prim_add(&q, bucket);
        }
    }
}

void tube_points(const FxTravelBoltPart* p, Scratch* s) {
    const float start = share(clamp_full(p->tail_run)) * s->length;
    const float span = share(clamp_full(p->head_run - p->tail_run)) * s->length;
    const float r = p->look.tube_radius;
    // At j = 8 the angle is 65536, back on the first point, so the last side can use i + 1 without
    // a wrap. Positions are in the bolt's frame, with y along it.
    for (int32_t m = 0; m <= kTubeSides; ++m) {
        for (int32_t j = 0; j <= kTubeSides; ++j) {
            s->tube[m][j] = {fx_sin16(8192 * j) * r, start + static_cast<float>(m) * 0.125f * span,
                             fx_cos16(8192 * j) * r};
        }
    }
}

void tube_draw(const FxTravelBoltPart* p, const Scratch& s) {
    FxQuadTexColours q;
    // A texture gone since the start leaves the tube queued without one.
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(p->tex[kTexTube]), kBlendAdd);
    for (auto& v : q.v) v.colour = kTube;
    const int32_t u0 = s16(p->age * kTubeScrollU), v0 = s16(p->age * kTubeScrollV);
    const auto set_uv = [&](int32_t u, int32_t v) {
        const float us[4] = {static_cast<float>(u), static_cast<float>(u + kTubeStepU), static_cast<float>(u + kTubeStepU),
                             static_cast<float>(u)};
        const float vs[4] = {static_cast<float>(v), static_cast<float>(v), static_cast<float>(v + kTubeStepV),
                             static_cast<float>(v + kTubeStepV)};
        for (int n = 0; n < 4; ++n) q.v[n].u = us[n] / kTubeDivU, q.v[n].v = vs[n] / kTubeDivV;
    };
    for (int32_t m = 0; m < kTubeSides; ++m) {
        // A ring covers 16 / 64 = 0.25 of v and an update scrolls by the same amount, so the
        // pattern is back in step after four updates. A 16-bit wrap does not show: 65536 is 1024
        // whole units of v and 4 of u.
        const int32_t va = s16(m * kTubeStepV - v0), vb = s16((m + 1) * kTubeStepV - v0);
        for (int32_t i = 0; i < kTubeSides; ++i) {
            const Vec corners[4] = {s.tube[m][i], s.tube[m][i + 1], s.tube[m + 1][i + 1], s.tube[m + 1][i]};
            float depth = 0.0f;
            prim_view_transform(corners, s.local, &q, &depth);
            const int32_t bucket = fx_bucket(depth);
            // Two copies scrolling apart, one ring out of step.
            set_uv(s16(i * kTubeStepU + u0), va);
            fx_host().prim_add(&q, bucket);
            set_uv(s16(i * kTubeStepU - u0), vb);
            fx_host().prim_add(&q, bucket);
        }
    }
}

void ray_points(const FxTravelBoltPart* p, Scratch* s) {
    const int64_t a = s16(p->age * kRaySpin);
    const float flicker = odd(p) ? kRayFlicker : 1.0f;
    const float rho1 = static_cast<float>(p->burst_size[0] > 0 ? p->burst_size[0] : 0) *
                       (p->look.burst_radius[0] * flicker) / 16384.0f;
    const float rho2 = static_cast<float>(p->burst_size[1] > 0 ? p->burst_size[1] : 0) *
                       (p->look.burst_radius[1] * flicker) / 16384.0f;
    for (int32_t k = 0; k < kRays; ++k) {
        // Directions follow from the age and k alone, so the 64 rays need neither stored nor
        // random data.
        int64_t t = a + int64_t{25477} * k - 18269, f = a - int64_t{27804} * k + 1980;
        s->ray[0][k] = plus(p->origin, {rho1 * fx_cos16(t) * fx_sin16(f), rho1 * fx_sin16(t), rho1 * fx_cos16(t) * fx_cos16(f)});
        t = a + int64_t{25477} * k - 26141, f = a - int64_t{27804} * k - 8004;
        // The second burst is a flattened upper half-sphere.
        s->ray[1][k] = plus(p->travel_point, {0.5f * rho2 * fx_cos16(t) * fx_sin16(f), rho2 * std::fabs(fx_sin16(t)),
                                              0.5f * rho2 * fx_cos16(t) * fx_cos16(f)});
    }
    for (int b = 0; b < 2; ++b) s->ray_alpha[b] = static_cast<uint8_t>(kRayAlpha * p->burst_fade[b] / 16384);
}

void ray_draw(const EffectWorkHeader* h, const FxTravelBoltPart* p, const Scratch& s) {
    FxQuadTexColours q;
    // A texture gone since the start leaves the rays queued without one.
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(p->tex[kTexRay]), kBlendAdd);
    const Vec centres[2] = {p->origin, p->travel_point};
    for (int b = 0; b < 2; ++b) {
        // The second burst keeps size 0 until the phase reaches kFxTravelBoltArrived, so its rays
        // are skipped until then.
        if (p->burst_size[b] <= 0 || p->burst_fade[b] <= 0) continue;
        const float size = share(p->burst_size[b]);
        Vec c;
        float pair[2] = {0.0f, 0.0f};
        point_view_transform(&centres[b], h->view, &c, &pair[0]);
        for (int n = 0; n < 4; ++n) {
            q.v[n].colour = n < 2 ? FxRgba{kRayCentre[0], kRayCentre[1], kRayCentre[2], s.ray_alpha[b]}
                                  : FxRgba{kRayTip[0], kRayTip[1], kRayTip[2], 0};
        }
        for (int32_t k = 0; k < kRays; ++k) {
            Vec tip;
            point_view_transform(&s.ray[b][k], h->view, &tip, &pair[1]);
            Vec corners[4];
            fx_beam_quad(corners, c, tip, pair, p->look.burst_centre_width[b] * size, kRayTipWidth[b] * size);
            for (int n = 0; n < 4; ++n) q.v[n].x = corners[n].x, q.v[n].y = corners[n].y, q.v[n].z = corners[n].z;
            fx_host().prim_add(&q, fx_bucket(pair[0]));
        }
    }
}

void shock_points(const FxTravelBoltPart* p, Scratch* s) {
    // Odd updates turn the ring by half a segment, putting its corners where the middles of its
    // sides were.
    const int64_t a = odd(p) ? kShockTurn : 0;
    const int32_t g = p->shock_size;
    // Full alpha up to half size, then a straight fall to 0: at 12288 it is 4096 * 128 / 8192 =
    // 64. At 8192 both branches give 128, so there is no jump.
    s->shock_alpha = static_cast<uint8_t>(g < 8192 ? kShockAlpha : (16384 - g) * kShockAlpha / 8192);
    const float inner = kShockRadius * share(g), outer = inner + kShockWidth * share(g);
    for (int32_t k = 0; k <= kShockSegments; ++k) {
        const int64_t b = s16(static_cast<int32_t>(a + int64_t{k} * 65536 / kShockSegments));
        s->shock_inner[k][0] = fx_sin16(b) * inner, s->shock_inner[k][1] = fx_cos16(b) * inner;
        s->shock_outer[k][0] = fx_sin16(b) * outer, s->shock_outer[k][1] = fx_cos16(b) * outer;
    }
}

void shock_draw(const EffectWorkHeader* h, const FxTravelBoltPart* p, const Scratch& s) {
    if (p->shock_size <= 0) return;
    FxQuadColours q;
    fx_quad_colours_prepare(&q, kFxCameraSpace, kBlendAdd);
    Vec c;
    float depth = 0.0f;
    point_view_transform(&p->origin, h->view, &c, &depth);
    const FxRgba inner = {kShockInner[0], kShockInner[1], kShockInner[2], 0};
    const FxRgba outer = {kShockOuter[0], kShockOuter[1], kShockOuter[2], s.shock_alpha};
    const int32_t bucket = fx_bucket(depth) - 1;
    for (int32_t k = 0; k < kShockSegments; ++k) {
        const float* at[4] = {s.shock_inner[k], s.shock_inner[k + 1], s.shock_outer[k + 1], s.shock_outer[k]};
        for (int n = 0; n < 4; ++n) {
            q.v[n].colour = n < 2 ? inner : outer;
            // Offsets are added in camera space with one z for all corners, so the ring stays flat
            // and faces the camera.
            q.v[n].x = c.x + at[n][0], q.v[n].y = c.y + at[n][1], q.v[n].z = c.z;
        }
        fx_host().prim_add(&q, bucket);
    }
}

void light(const EffectWorkHeader* h, FxTravelBoltPart* p) {
    const int32_t phase = p->phase;
    int32_t& i = p->light;
    if (phase <= 0) {
        // Climbs to 4096 and stays: from 3500 the smaller 3072 is used, giving 4096 and not 4524.
        // The next branch does the same up to 6144.
        if (i <= 4095) i = (i < 3072 ? i : 3072) + 1024;
    } else if (phase < kFxBoltRunning) {
        if (i <= 6143) i = (i < 4096 ? i : 4096) + 2048;
    } else if (phase == kFxBoltRunning) {
        i = 8192;
    } else if (phase < kEffectPhaseFadeLast) {
        i = kFull;
    } else if (i > 0) {
        // From full this would take 32 updates, but the update stops calling here once the phase
        // passes kEffectPhaseFadeLast.
        i = down_to_zero(i, 512);
    }
    fx_light_point(kFxLightSlot, kLightFlags, kLightColour, i, h->actor_point, kLight);
}

void counters(EffectWorkHeader* h, FxTravelBoltPart* p) {
    int32_t phase = p->phase;
    // A negative phase holds these counters still, while the travel, the draws and the age go on.
    if (phase < 0) return;
    if (phase >= kFxBoltRunning) {
        p->head_run = up_to(p->head_run, kRunStep, kFull);
        if (p->head_run == kFull && phase == kFxBoltRunning) {
            // The local copy is raised too, so the second burst and the hit below start in this
            // same update.
            p->phase = phase = kFxTravelBoltArrived;
        } else if (phase >= kEffectPhaseFadeMiddle) {
            p->tail_run = up_to(p->tail_run, kRunStep, kFull);
        }
    }
    p->tail_glow = up_to(p->tail_glow, kTailGlowStep, kFull);
    if (phase == 0) return;
    const int32_t head = fx_trunc(16384.0f * kHeadSize);
    if (phase == kFxBoltRunning) {
        p->head_glow = kFull;
    } else if (phase >= kFxTravelBoltArrived) {
        p->head_glow = head;
        if (phase >= kEffectPhaseFadeLast) {
            p->tail_glow = down_to_zero(p->tail_glow, kTailGlowStep);
            // Built from constants and not accumulated: 24576 from arrival on, then 768 * 1.5 +
            // 24576 = 25728 in the last fade.
            const int32_t grown = fx_trunc(static_cast<float>(kTailGlowStep) * kHeadSize + static_cast<float>(head));
            const int32_t top = fx_trunc(32768.0f * kHeadSize);
            p->head_glow = grown < top ? grown : top;
            // Reaches 0 after eight updates, and the alpha of both glows with it.
            p->glow_fade = down_to_zero(p->glow_fade, kGlowFadeStep);
        }
    }
    if (phase >= 1) p->burst_size[0] = up_to(p->burst_size[0], kRayStep, kFull);
    if (phase >= kEffectPhaseFadeFirst) p->burst_fade[0] = down_to_zero(p->burst_fade[0], kLateStep);
    if (phase >= kFxTravelBoltArrived) {
        p->burst_size[1] = up_to(p->burst_size[1], kRayStep, kFull);
        if (phase >= kEffectPhaseFadeLast) {
            p->burst_size[1] = up_to(p->burst_size[1], kLateStep, 0x8000);
            p->burst_fade[1] = down_to_zero(p->burst_fade[1], kLateStep);
        }
    }
    if (phase >= 1) p->shock_size = up_to(p->shock_size, kShockStep, kFull);
    // Set again in each update of this range, so clearing it once does not end it.
    if (phase >= kFxTravelBoltArrived && phase <= kEffectPhaseFadeLast) h->hit = 1;
}

}  // namespace

int fx_travel_bolt_start(EffectWorkHeader* h, FxTravelBoltPart* p, const FxTravelBoltLook& look) {
    // Clears the targets as well, so they must be filled in after this call. Sizes and phase begin
    // at 0.
    std::memset(p, 0, sizeof(*p));
    const int all = fx_textures_take(p->tex, kTextures, kTextureCount);
    p->glow_fade = kFull;
    p->burst_fade[0] = p->burst_fade[1] = kFull;
    p->look = look;
    h->root_scale = {1.0f, 1.0f, 1.0f};
    return all;
}

void fx_travel_bolt_update(EffectWorkHeader* h, FxTravelBoltPart* p) {
    // Past this phase the origin keeps the last point it was given, even if the actor moves.
    if (p->phase <= kEffectPhaseFadeMiddle) p->origin = h->actor_point;
    travel(h, p);
    Scratch s;
    s.v = {p->travel_point.x - p->origin.x, p->travel_point.y - p->origin.y, p->travel_point.z - p->origin.z};
    s.length = vec_mag(&s.v);
    h->root_position = p->origin;
    fx_beam_aim(&p->origin, &p->travel_point, &h->root_rotation[0], &h->root_rotation[1]);
    h->root_rotation[2] = 0;
    h->root_scale = {1.0f, 1.0f, 1.0f};
    // Needs the position, rotation and scale set above, and must come before the copy, because the
    // glows and the tube are placed through that matrix.
    fx_transform(h);
    MtxCopy34(h->root_modelview, s.local);
    glow_points(p, &s);
    beam_points(p, &s);
    tube_points(p, &s);
    ray_points(p, &s);
    shock_points(p, &s);
    glow_draw(p, s);
    beam_draw(h, p, s);
    tube_draw(p, s);
    ray_draw(h, p, s);
    shock_draw(h, p, s);
    if (p->phase <= kEffectPhaseFadeLast) light(h, p);
    counters(h, p);
    // Comes last so that all shapes of one update see the same odd or even age.
    p->age += 1;
}
