/*
 * Lays out, draws and advances one charged-shot effect: a haze along the attacker-to-target line,
 * a core part of the way along it, and streaks, halos, a sphere and a shock disc at that point or
 * round the target. A command of zero or more creates the part; a negative one runs an update,
 * then raises the phase from a frame table, so a new phase acts from the next update. Updates draw
 * the current levels and lives before advancing them. Both aimed frames pass through the header's
 * one root transform, so the first is copied out before the second overwrites it.
 */
#include "port/core/src/game/fxkit/fx_charge_shot.h"

#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_math.h"

namespace {

// Full scale of the levels, ramps and lives here; read as a 16-bit angle, the same number is a
// quarter turn.
constexpr int32_t kFull = 0x4000;
constexpr float kFullF = 16384.0f;
constexpr int32_t kBlendAlpha = 0;
constexpr int32_t kBlendAdd = 1;
constexpr int32_t kTextures[4] = {1, 37, 36, 57};
constexpr float kChargeShare = 0.4f;
// Multiplies a life before it is used as an angle: 1.5 * 0x4000 is 0x6000, or 135 degrees, so the
// swell peaks two thirds of the way through a life and is back to about 0.71 at its end.
constexpr float kShotSwell = 1.5f;
// Streaks overshoot: a point draws level with the target at a life of about 12603 (16384 / 1.3)
// and ends 30 percent beyond it.
constexpr float kShotReach = 1.3f;
constexpr int32_t kShotQuads = kFxShotPoints - 1;

// The part's phases.
constexpr int32_t kHaze = 1, kCore = 2, kCharged = 3, kShooting = 4, kHitting = 5;

// The first update comes while the phase is still 0, so it places everything but advances only the
// tick.
constexpr int32_t kUpdatesFrom = 10;
constexpr int32_t kEndFrame = 180;
constexpr int32_t kOwnerJoints[2] = {1, 1};

// The haze's fixed angle sequences in the point's index.
constexpr int64_t kHazeLean = 0x9863, kHazeLeanStep = 0x2358;
constexpr int64_t kHazeTurn = 0x2356, kHazeTurnStep = 0x5358;
// The step between neighbouring points itself grows: from point 0 to 1 the angle drops by 0xAC76,
// from 1 to 2 by 0xAC76 + 0x5853 = 0x104C9, which is 0x04C9 past a whole turn.
constexpr int64_t kHazeWobbleStep = 0xAC76, kHazeWobbleGrowth = 0x5853;

// Clamping lets a step that does not divide kFull still land on it: 768 a tick gives 16128 after
// 21 ticks and 16384 on the 22nd.
int32_t raised(int32_t v, int32_t step) { return v + step > kFull ? kFull : v + step; }
int32_t lowered(int32_t v, int32_t step) { return v - step < 0 ? 0 : v - step; }
int32_t clamp_life(int32_t v) { return v < 0 ? 0 : (v > kFull ? kFull : v); }
// The division truncates, so a faint colour appears late: with a top of 20, a level of 768 gives 0
// and 1536 gives 1.
uint8_t level_alpha(uint8_t top, int32_t level) { return static_cast<uint8_t>(top * level / kFull); }
// Holds the top for three quarters of the life, then falls to 0 at kFull: a top of 96 at life
// 0x3800 gives 2048 * 96 / 4096 = 48. A negative life also returns the top; a waiting streak is
// instead collapsed onto its frame's origin by the clamp in shots_place.
uint8_t fading_alpha(int32_t life, uint8_t top) {
    return life < 0x3000 ? top : static_cast<uint8_t>((kFull - life) * top / 4096);
}
void queue(const void* prim, int32_t bucket) { fx_host().prim_add(prim, bucket); }
Vec to_view(const Mtx m, const Vec& p, float* depth) {
    Vec out;
    point_view_transform(&p, m, &out, depth);
    return out;
}

// Lays a frame whose origin is `from` and whose local y runs toward `to`; the frame is left in the root modelview.
void aim_frame(EffectWorkHeader* h, const Vec& from, const Vec& to) {
    h->root_position = from;
    fx_beam_aim(&from, &to, &h->root_rotation[0], &h->root_rotation[1]);
    // fx_beam_aim is given only the first two angles; the third is zeroed so that a roll left in
    // the header cannot tilt the frame.
    h->root_rotation[2] = 0;
    fx_transform(h);
}

// Lives that start a new run at the full value, or (fading) stop there.
void run_lives(int32_t* life, int32_t* cycle, int32_t n, int32_t step, bool wrap) {
    // A life that starts below zero delays its entry until it has climbed past 0. Wrapping keeps
    // the excess, 16000 + 1152 becoming 768 and not 0, so entries keep their spacing. One
    // subtraction is enough while the step is smaller than kFull.
    for (int32_t i = 0; i < n; ++i) {
        life[i] += step;
        if (life[i] < kFull) continue;
        if (wrap) {
            life[i] -= kFull;
            ++cycle[i];
        } else {
            // At this value fading_alpha gives 0, so a shot streak finishes its run and vanishes
            // instead of being cut off midway.
            life[i] = kFull;
        }
    }
}

// One tick's haze: centres in the haze frame, half sizes to be added in view space, and a single
// alpha for all points.
struct Haze {
    Vec point[kFxHazePoints];
    float half_w[kFxHazePoints], half_h[kFxHazePoints];
    uint8_t alpha;
};

void haze_place(const FxChargeShotPart& p, Haze* out) {
    Vec angles = {0.0f, 0.0f, 0.0f};
    fx_host().camera_angles(&angles);
    // The camera's y angle goes from radians to a 16-bit angle (pi becomes 0x8000) and splits the
    // wobble between local x and y; at 0 the wobble is all along x.
    const int32_t a = fx_trunc(angles.y * 32768.0f / kPi);
    const float across_x = fx_cos16(a), across_y = -fx_sin16(a);
    for (int64_t i = 0; i < kFxHazePoints; ++i) {
        const int64_t u = kHazeLean + kHazeLeanStep * i;
        const int64_t v = kHazeTurn + kHazeTurnStep * i;
        // Only this angle depends on the tick, so the wobble is the haze's sole motion within its
        // frame. The 64-bit product keeps tick times spin from overflowing.
        const int64_t w = int64_t{p.tick} * p.haze_spin - (kHazeWobbleStep * i + kHazeWobbleGrowth * i * (i - 1) / 2);
        const float s = fx_sin16(u - 0x4000);
        const float wobble = p.haze_wobble * fx_sin16(w);
        // Points are spaced 1/128 of the span apart before the wobble, so the last one stands at
        // 127/128 of the way and not on the target.
        out->point[i] = {p.haze_radius * s * fx_sin16(v) + wobble * across_x,
                         p.span_len * static_cast<float>(i) / 128.0f + wobble * across_y,
                         p.haze_radius * s * fx_cos16(v)};
        // With the create values the half width runs from 16 to 20 and the half height from 5 to
        // 8.
        out->half_w[i] = p.haze_half_w + p.haze_half_w_var * (s < 0.0f ? -s : s);
        const float sv = fx_sin16(v);
        out->half_h[i] = p.haze_half_h + p.haze_half_h_var * (sv < 0.0f ? -sv : sv);
    }
    out->alpha = level_alpha(p.haze_color.a, p.haze_level);
}

void haze_draw(const FxChargeShotPart& p, const Haze& haze) {
    if (haze.alpha == 0) return;
    GfxRectTex r;
    // A texture gone since the start leaves the haze queued without one.
    fx_rect_tex_prepare(&r, kFxCameraSpace, fx_texture(p.haze_tex), kBlendAlpha);
    const FxRgba colour = {p.haze_color.r, p.haze_color.g, p.haze_color.b, haze.alpha};
    std::memcpy(&r.colour, &colour, sizeof colour);
    for (int32_t i = 0; i < kFxHazePoints; ++i) {
        float depth = 0.0f;
        const Vec c = to_view(p.haze_mtx, haze.point[i], &depth);
        // The half sizes are added after the view transform, so each rectangle faces the camera
        // however the haze frame is turned.
        r.x0 = c.x - haze.half_w[i], r.y0 = c.y + haze.half_h[i], r.z0 = c.z;
        r.x1 = c.x + haze.half_w[i], r.y1 = c.y - haze.half_h[i], r.z1 = c.z;
        queue(&r, fx_bucket(depth));
    }
}

struct Shots {
    Vec point[kFxShotStreaks][kFxShotPoints];  // in the shot frame, +y toward the target
    uint8_t alpha[kFxShotStreaks];
};

void shots_place(const FxChargeShotPart& p, Shots* out) {
    for (int32_t i = 0; i < kFxShotStreaks; ++i) {
        out->alpha[i] = fading_alpha(p.shot_life[i], p.shot_color.a);
        for (int32_t j = 0; j < kFxShotPoints; ++j) {
            // Each point trails the one before by shot_gap. With a gap of 848 and a life of 4000,
            // points 0 to 4 have lives 4000, 3152, 2304, 1456 and 608 and the rest clamp to 0, so
            // a streak grows out of the origin.
            const int32_t l = clamp_life(p.shot_life[i] - j * p.shot_gap);
            const float r = p.shot_radius * fx_sin16(fx_trunc(kShotSwell * static_cast<float>(l)));
            const FxSpread a = fx_spread_angles(p.shot_cycle[i], i, l, kFxRibbonSeeds);
            // The spread angles move a point only sideways; its distance toward the target comes
            // from its life alone.
            out->point[i][j] = {r * fx_sin16(a.polar) * fx_sin16(a.azimuth),
                                kShotReach * p.shot_len * static_cast<float>(l) / kFullF,
                                r * fx_sin16(a.polar) * fx_cos16(a.azimuth)};
        }
    }
}

void shots_draw(const FxChargeShotPart& p, const Shots& shots) {
    GfxQuadTex q;
    // A texture gone since the start leaves the streaks queued without one.
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(p.streak_tex), kBlendAdd);
    for (int32_t i = 0; i < kFxShotStreaks; ++i) {
        const FxRgba colour = {p.shot_color.r, p.shot_color.g, p.shot_color.b, shots.alpha[i]};
        std::memcpy(&q.colour, &colour, sizeof colour);
        Vec previous[4] = {};
        for (int32_t j = 0; j < kShotQuads; ++j) {
            float depth[2];
            const Vec a = to_view(p.shot_mtx, shots.point[i][j], &depth[0]);
            const Vec b = to_view(p.shot_mtx, shots.point[i][j + 1], &depth[1]);
            Vec corners[4];
            fx_beam_quad(corners, a, b, depth, p.shot_width, p.shot_width);
            // Later quads start at the previous one's far corners, so the streak is continuous.
            const Vec v[4] = {j == 0 ? corners[0] : previous[3], j == 0 ? corners[1] : previous[2], corners[2],
                              corners[3]};
            // The texture's v gains a quarter per quad, so the ten quads of a streak run from 0 to
            // 2.5.
            const float v0 = static_cast<float>(j) / 4, v1 = static_cast<float>(j + 1) / 4;
            const float us[4] = {0, 1, 1, 0}, vs[4] = {v0, v0, v1, v1};
            for (int n = 0; n < 4; ++n) q.corners[n] = {us[n], vs[n], v[n].x, v[n].y, v[n].z};
            // Point j has the greater life of the two, so each quad is sorted by its end nearer
            // the streak's head.
            queue(&q, fx_bucket(depth[0]));
            for (int n = 0; n < 4; ++n) previous[n] = corners[n];
        }
    }
}

void core_draw(const EffectWorkHeader* h, const FxChargeShotPart& p) {
    const uint8_t alpha = level_alpha(p.core_color.a, p.core_level);
    if (alpha == 0) return;
    float depth = 0.0f;
    // The core point is in world space, so it goes through the header's view and not through an
    // aimed frame.
    const Vec c = to_view(h->view, p.core_pos, &depth);
    const int32_t bucket = fx_bucket(depth);
    const auto rect = [&](const uint8_t rgb[3], int32_t blend) {
        GfxRectTex r;
        // A texture gone since the start leaves the core queued without one.
        fx_rect_tex_prepare(&r, kFxCameraSpace, fx_texture(p.core_tex), blend);
        const FxRgba colour = {rgb[0], rgb[1], rgb[2], alpha};
        std::memcpy(&r.colour, &colour, sizeof colour);
        r.x0 = c.x - p.core_half_w, r.y0 = c.y + p.core_half_h, r.z0 = c.z;
        r.x1 = c.x + p.core_half_w, r.y1 = c.y - p.core_half_h, r.z1 = c.z;
        queue(&r, bucket);
    };
    // From the charged phase on, an additive rectangle joins the plain one with the same place,
    // bucket and alpha.
    if (p.phase >= kCharged) rect(p.core_add_color, kBlendAdd);
    const uint8_t plain[3] = {p.core_color.r, p.core_color.g, p.core_color.b};
    rect(plain, kBlendAlpha);
}

// The phase tests add up: a phase of 4 also runs the steps for 2 and 3. Above
// kEffectPhaseFadeMiddle the second half runs instead, winding most values down.
void advance(EffectWorkHeader* h, FxChargeShotPart* p) {
    const int32_t phase = p->phase;
    if (phase <= 0) return;
    if (phase <= kEffectPhaseFadeMiddle) {
        p->haze_level = raised(p->haze_level, p->haze_step);
        if (phase >= kCore) p->core_level = raised(p->core_level, p->core_step);
        if (phase >= kCharged) p->halo.ramp[0] = raised(p->halo.ramp[0], p->halo.ramp_speed);
        if (phase >= kShooting) run_lives(p->shot_life, p->shot_cycle, kFxShotStreaks, p->shot_step, true);
        if (phase >= kHitting) {
            // Raised again by every update from the hitting phase on, fade included, so clearing
            // it lasts only once the updates have stopped.
            h->hit = 1;
            run_lives(p->burst.progress, p->burst.laps, kFxWideSwarmStrands, p->burst.speed, true);
            p->halo.ramp[1] = raised(p->halo.ramp[1], p->halo.ramp_speed);
        }
        if (phase >= kCharged) {
            p->sphere.ramp = raised(p->sphere.ramp, p->sphere.ramp_speed);
            p->shock.ramp = raised(p->shock.ramp, p->shock.ramp_speed);
        }
        return;
    }
    // From full, the haze and core need 22 updates to reach 0 at 768 a step, which fits in the 30
    // frames between the fade at 150 and the end at 180.
    p->haze_level = lowered(p->haze_level, p->haze_step);
    p->core_level = lowered(p->core_level, p->core_step);
    p->halo.ramp[0] = lowered(p->halo.ramp[0], p->halo.ramp_speed / 2);
    run_lives(p->shot_life, p->shot_cycle, kFxShotStreaks, p->shot_step, false);
    h->hit = 1;
    run_lives(p->burst.progress, p->burst.laps, kFxWideSwarmStrands, p->burst.speed, false);
    p->halo.ramp[1] = lowered(p->halo.ramp[1], p->halo.ramp_speed);
    // The ramp is pinned at full so that from here on only the fade value changes the sphere.
    p->sphere.ramp = kFull;
    p->sphere.fade = raised(p->sphere.fade, p->sphere.ramp_speed / 2);
    p->shock.ramp = raised(p->shock.ramp, p->shock.ramp_speed);
}

}  // namespace

// Sets every create value even when a texture is missing and reports that only through the result.
int32_t fx_charge_shot_create(EffectWorkHeader* h, FxChargeShotPart* p, const FxChargeShotSizes& z) {
    uint32_t handles[4];
    const int all = fx_textures_take(handles, kTextures, 4);
    p->haze_tex = handles[0], p->sphere_tex = handles[1], p->streak_tex = handles[2], p->core_tex = handles[3];
    h->root_scale = {1.0f, 1.0f, 1.0f};
    p->tick = 0, p->phase = 0;
    p->haze_spin = 256, p->haze_level = 0, p->haze_step = 768;
    p->haze_radius = 20.0f, p->haze_wobble = 16.0f;
    p->haze_half_w = 16.0f, p->haze_half_w_var = 4.0f, p->haze_half_h = 5.0f, p->haze_half_h_var = 3.0f;
    p->haze_color = {20, 16, 24, 20};
    p->core_level = 0, p->core_step = 768;
    p->core_half_w = z.core_half_w, p->core_half_h = z.core_half_h;
    p->core_color = {128, 128, 128, 128};
    p->core_add_color[0] = p->core_add_color[1] = p->core_add_color[2] = 128;
    // Starting points are spread back over one whole lap, so the strands come in one after another
    // and stay spread when they wrap.
    for (int32_t i = 0; i < kFxWideSwarmStrands; ++i) p->burst.progress[i] = -(kFull * i / kFxWideSwarmStrands), p->burst.laps[i] = 0;
    p->burst.speed = 1152, p->burst.spacing = 768;
    p->burst.radius = z.burst_radius, p->burst.width = z.burst_width;
    p->burst.rgb[0] = 128, p->burst.rgb[1] = 128, p->burst.rgb[2] = 48, p->burst.alpha_max = 96;
    p->halo.size[0] = 6.0f, p->halo.size[1] = 10.0f;
    p->halo.halo_factor = 2.0f, p->halo.flicker_angle = 2048, p->halo.flicker_scale = 1.05f;
    p->halo.ramp[0] = p->halo.ramp[1] = 0, p->halo.ramp_speed = 4096;
    p->halo.core_rgba = {255, 239, 223, 128}, p->halo.edge_rgba = {255, 255, 64, 128};
    // Streak 31 starts at -15872. Since 32 * 512 is exactly kFull, the stagger fills one run
    // evenly and stays even across wraps; changing the count or the 512 alone breaks that.
    for (int32_t i = 0; i < kFxShotStreaks; ++i) p->shot_life[i] = -512 * i, p->shot_cycle[i] = 0;
    p->shot_step = 1152, p->shot_gap = 848;
    p->shot_radius = 16.0f, p->shot_width = z.shot_width;
    p->shot_color = {128, 128, 48, 96};
    p->sphere = {.ramp = 0, .ramp_speed = 4096, .fade = 0, .spin = 512, .base_width = z.sphere_root_width,
                 .tip_width = 1.0f, .length = z.sphere_radius, .core_rgb = {128, 128, 112}, .tip_rgb = {255, 255, 64},
                 .alpha = 255, .unused0 = 0};
    p->shock = {.inner_size = 60.0f, .band_size = z.shock_width, .outer_rgb = {96, 96, 64}, .inner_rgb = {96, 96, 32},
                .alpha_max = 128, .unused0 = 0, .spin = 1024, .ramp = 0, .ramp_speed = 512};
    return all ? kFxGoOn : kFxFinished;
}

void fx_charge_shot_update(EffectWorkHeader* h, FxChargeShotPart* p) {
    const Vec attacker = h->actor_point0, target = h->target_point0;
    Vec span;
    vec_sub(&target, &attacker, &span);
    p->span_len = vec_mag(&span);
    aim_frame(h, attacker, target);
    MtxCopy34(h->root_modelview, p->haze_mtx);

    Vec share;
    vec_scale(&span, &share, kChargeShare);
    vec_add(&attacker, &share, &p->core_pos);
    // The drop comes before the shot frame is aimed, so the streaks leave from the lowered point.
    // With the attacker at (0, 0, 0), the target at (100, 0, 0) and a half height of 8, the core
    // is at (40, 0, -8) and the shot direction is (60, 0, 8), about 60.5 long.
    p->core_pos.z -= p->core_half_h;
    p->shot_origin = p->core_pos;
    vec_sub(&target, &p->shot_origin, &p->shot_dir);
    p->shot_len = vec_mag(&p->shot_dir);
    aim_frame(h, p->core_pos, target);
    MtxCopy34(h->root_modelview, p->shot_mtx);

    Haze haze;
    FxStrandBundleGeom<kFxWideSwarmStrands> burst;
    FxDiscRows halos[2];
    Shots shots;
    FxBurstGeom sphere;
    FxShockRingGeom shock;
    haze_place(*p, &haze);
    fx_swarm_build(p->burst, target, &burst);
    fx_twin_rings_build(p->tick, &p->halo, p->core_pos, target, halos);
    shots_place(*p, &shots);
    fx_burst_build(p->tick, p->sphere, p->core_pos, &sphere);
    fx_shock_ring_build(p->tick, p->shock, p->core_pos, &shock);

    haze_draw(*p, haze);
    fx_strands_draw(h, p->burst, p->streak_tex, burst);
    shots_draw(*p, shots);
    fx_shock_ring_draw(h, p->shock, shock);
    fx_twin_rings_draw(h, p->halo, halos, FxHaloBias::whole);
    fx_burst_draw(h, p->sphere, p->sphere_tex, sphere);
    core_draw(h, *p);

    advance(h, p);
    ++p->tick;
}

int32_t fx_charge_shot_module_main(void* work, int32_t command, const FxChargeShotModule& m) {
    auto* w = static_cast<FxChargeShotWork*>(work);
    EffectWorkHeader* h = &w->header;
    FxChargeShotPart* p = &w->part;
    if (command >= 0) {
        // Also zeroes what create leaves alone, such as the matrices and lengths that the first
        // update fills in.
        std::memset(p, 0, sizeof *p);
        const int32_t created = fx_charge_shot_create(h, p, m.sizes);
        // A missing texture leaves here, before the frame is started or the joints are bound.
        if (created != kFxGoOn) return created;
        fx_frame_start(h);
        fx_frame_bind(kOwnerJoints, 2);
        return kFxGoOn;
    }
    const int32_t f = h->frame;
    fx_frame_tick_begin(h);
    if (f >= kUpdatesFrom && p->phase <= kEffectPhaseFadeLast) fx_charge_shot_update(h, p);
    const struct {
        int32_t frame, phase;
    } schedule[] = {{kUpdatesFrom, kHaze}, {30, kCore},          {49, kCharged},
                    {68, kShooting},       {m.hit_from, kHitting}, {150, kEffectPhaseFadeLast}};
    // Every entry whose frame has come is applied on each tick; the floor only raises the phase,
    // so repeats change nothing. A hit_from of 100 takes effect after frame 100's update, so the
    // hit flag first goes up in the update after that.
    for (const auto& step : schedule)
        if (f >= step.frame) fx_phase_floor(&p->phase, step.phase);
    // The equality test lets this run once. The ended phase also stops the updates, so nothing
    // here raises the hit again.
    if (f >= kEndFrame && p->phase == kEffectPhaseFadeLast) {
        p->phase = kEffectPhaseEnded;
        h->hit = 0;
    }
    if (p->phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    return fx_frame_tick_end(h, m.ending);
}
