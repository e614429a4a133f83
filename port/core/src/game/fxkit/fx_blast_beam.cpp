/*
 * Runs the blast beam beside its gathering streaks: a charge, a burst with a shock ring, the shot,
 * the hit and a fade into the target. Each beam update works out the points of its elements into
 * one geometry record on the stack, queues the quads from it, sets the light, and only then moves
 * the ramps and the phase. What a stage step changes is therefore seen on the next update. Some
 * phases follow when a ramp runs out, while the shot and the fade are set off by the module's
 * frame numbers. The parity of the update count drives the flicker.
 */
#include "port/core/src/game/fxkit/fx_blast_beam.h"

#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_glow_disc.h"
#include "port/core/src/game/fxkit/fx_math.h"
#include "port/core/src/game/fxkit/fx_ray_fan.h"

namespace {

// Ramps count from 0 to 0x4000 for 0 to 1, and kRamp turns them into floats: 0x1000 becomes 0.25.
constexpr int32_t kFull = 0x4000;
// The fade has two halves of 0x4000. In the first the origin slides to the target and the base
// side shrinks; in the second the discs, bands and rays lose their alpha.
constexpr int32_t kFadeEnd = 0x8000;
// Twice the beam's length, so a band spends half of each run past the target, where it isn't
// drawn.
constexpr int32_t kBandRun = 0x8000;
constexpr float kRamp = 1.0f / 16384.0f;
constexpr int32_t kTubeRings = 9;
// Angles count 65536 to a turn, so 16 steps of 0x1000 close a ring and the 17th point repeats the
// first. The drawing loops pair k with k + 1 and need that repeat.
constexpr int32_t kRingPoints = 17;
constexpr int32_t kCorePoints = 9;
constexpr int32_t kBandRings = 5;
constexpr int32_t kRays = 64;
constexpr int32_t kShockRings = 3;
constexpr int32_t kShockPoints = 25;
constexpr int32_t kBlendAdd = 1;
constexpr float kFlicker = 1.05f;
constexpr FxRgba kClear = {0, 0, 0, 0};
constexpr SBL_LightPointDesc kLight = {0.99f, 3.5f, 2};
constexpr int32_t kTextures[3] = {49, 37, 2};
// The bursts' fixed directions: first angle, second angle, each plus a step per ray.
constexpr int64_t kBurstPhi[2] = {0x2B8A3, 0x1B99E3};
// Values above 65536 hold whole turns as well: 0x407BC is four turns and 0x7BC.
constexpr int64_t kBurstLambda[2] = {0x407BC, 0x28E0BC};
constexpr int64_t kRayPhiStep = 0x6385, kRayLambdaStep = 0x9364;

// Built anew on each update. Tube and bands lie in the beam's own space with y running towards the
// target, core and ray points in world space, and the shock ring is kept as x and y offsets from
// its centre in camera space.
struct BlastBeamGeometry {
    // Not normalised: it spans the whole way from origin to target, so a share of 1 along it lands
    // on the target.
    Vec direction;
    float length;
    Vec tube[kTubeRings][kRingPoints];
    Vec core[kCorePoints];
    DiscShape base, tip;
    Vec bands[kBlastBands][kBandRings][kRingPoints];
    Vec ray_centre[2];
    Vec rays[2][kRays];
    uint8_t ray_alpha[2];
    float shock_x[kShockRings][kShockPoints], shock_y[kShockRings][kShockPoints];
    uint8_t shock_alpha;
};

int32_t clamp_full(int32_t v) { return v < 0 ? 0 : (v > kFull ? kFull : v); }
bool odd(int32_t count) { return (count & 1) != 0; }
float ramp(int32_t r) { return static_cast<float>(r) * kRamp; }
Vec along(const Vec& from, const Vec& d, float s) { return {from.x + d.x * s, from.y + d.y * s, from.z + d.z * s}; }
FxRgba rgba(const uint8_t rgb[3], uint8_t a) { return {rgb[0], rgb[1], rgb[2], a}; }

// Lays nine rings evenly over the part of the beam reached so far, so the tube stretches as it
// shoots out instead of gaining rings. With tube_extend at 0x800 the length is an eighth of the
// full one and the last ring stands there.
void build_tube(const BlastBeamPart* p, BlastBeamGeometry* g) {
    const float length = static_cast<float>(clamp_full(p->tube_extend)) * g->length * kRamp;
    for (int32_t i = 0; i < kTubeRings; ++i) {
        const float y = static_cast<float>(i) * length * 0.125f;
        for (int32_t k = 0; k < kRingPoints; ++k) {
            const int64_t t = int64_t{0x1000} * k;
            g->tube[i][k] = {p->tube_radius * fx_sin16(t), y, p->tube_radius * fx_cos16(t)};
        }
    }
}

// Spreads nine points from the origin to the core's head in the same stretching way, but directly
// in world space, since the core is drawn without the root's transform.
void build_core(const BlastBeamPart* p, BlastBeamGeometry* g) {
    const float e = ramp(clamp_full(p->core_extend));
    for (int32_t n = 0; n < kCorePoints; ++n) {
        const Vec& d = g->direction;
        const float s = static_cast<float>(n) * 0.125f;
        g->core[n] = {p->pos.x + d.x * e * s, p->pos.y + d.y * e * s, p->pos.z + d.z * e * s};
    }
}

// Also writes base_centre and head_centre into the part: draw_discs takes its centres from them,
// and light follows the head, so this has to run before both. On odd counts both discs are turned
// and scaled by the jitter values.
void build_discs(BlastBeamPart* p, BlastBeamGeometry* g) {
    const int64_t offset = odd(p->count) ? p->jitter_angle : 0;
    const float factor = odd(p->count) ? p->jitter_scale : 1.0f;
    p->base_centre = p->pos;
    p->head_centre = along(p->pos, g->direction, ramp(p->core_extend > 0 ? p->core_extend : 0));
    fx_disc_points(&g->base, offset, p->disc_radius[0], p->disc_radius[2], factor);
    fx_disc_points(&g->tip, offset, p->disc_radius[1], p->disc_radius[3], factor);
}

// All five rings of a band share one height, which makes the band a flat collar across the beam,
// not a sleeve along it. Positions off the beam are clamped to an end here, and draw_bands leaves
// those bands out by the unclamped position.
void build_bands(const BlastBeamPart* p, BlastBeamGeometry* g) {
    const int64_t offset = odd(p->count) ? p->band_jitter_angle : 0;
    for (int32_t i = 0; i < kBlastBands; ++i) {
        const float h = ramp(clamp_full(p->band_pos[i])) * g->length;
        const float r = p->band_radius[i];
        const float radii[kBandRings] = {r - p->band_width_outer, r - p->band_width_inner, r,
                                         r + p->band_width_inner, r + p->band_width_outer};
        for (int32_t j = 0; j < kBandRings; ++j) {
            for (int32_t k = 0; k < kRingPoints; ++k) {
                const int64_t t = offset + int64_t{0x1000} * k;
                g->bands[i][j][k] = {radii[j] * fx_sin16(t), h, radii[j] * fx_cos16(t)};
            }
        }
    }
}

// Scatters the ray ends over a sphere round each centre. Index and count alone give the
// directions, so a ray keeps its place in the pattern from update to update while burst_spin turns
// both angles. A burst whose ramp is 0 has all its ends on the centre.
void build_rays(const EffectWorkHeader* h, const BlastBeamPart* p, BlastBeamGeometry* g) {
    const int64_t s = int64_t{p->count} * p->burst_spin;
    g->ray_centre[0] = h->root_position;
    g->ray_centre[1] = h->target_point0;
    for (int32_t b = 0; b < 2; ++b) {
        // Here the larger size falls on even counts, while the discs and the core swell on odd
        // ones.
        const float growth = odd(p->count) ? 1.0f : kFlicker;
        const float r = p->burst_radius[b] * growth * ramp(p->burst_grow[b]);
        const Vec& c = g->ray_centre[b];
        for (int32_t i = 0; i < kRays; ++i) {
            const int64_t phi = s + kBurstPhi[b] + kRayPhiStep * i;
            const int64_t lambda = s + kBurstLambda[b] + kRayLambdaStep * i;
            g->rays[b][i] = {c.x + r * (fx_cos16(phi) * fx_sin16(lambda)), c.y + r * fx_sin16(phi),
                             c.z + r * (fx_cos16(phi) * fx_cos16(lambda))};
        }
        g->ray_alpha[b] = p->ray_alpha;
    }
}

// Radius and width grow together with the ramp. The alpha holds up to 0x2000 and then falls in a
// line to 0 at 0x4000: with a full alpha of 0x80, a ramp of 0x3000 gives 4096 * 128 / 8192 = 64.
void build_shock(const BlastBeamPart* p, BlastBeamGeometry* g) {
    const int64_t offset = odd(p->count) ? p->shock_jitter_angle : 0;
    const int32_t grow = p->shock_grow;
    g->shock_alpha = grow < 0x2000 ? p->shock_alpha_full
                                   : static_cast<uint8_t>((kFull - grow) * p->shock_alpha_full / 8192);
    const float r = p->shock_radius * ramp(grow);
    const float w = p->shock_width * ramp(grow);
    const float radii[kShockRings] = {r, r + w, r + 2.0f * w};
    for (int32_t j = 0; j < kShockRings; ++j) {
        for (int32_t k = 0; k < kShockPoints; ++k) {
            // Multiplied before dividing, so that the last of the 25 points comes to exactly 65536
            // and closes the ring.
            const int64_t t = offset + int64_t{65536} * k / (kShockPoints - 1);
            g->shock_x[j][k] = radii[j] * fx_sin16(t);
            g->shock_y[j][k] = radii[j] * fx_cos16(t);
        }
    }
}

// Queues each tube quad twice with added blending. The two layers scroll opposite ways round the
// tube and alike along it, the second starting one ring further on in v.
void draw_tube(const EffectWorkHeader* h, const BlastBeamPart* p, const BlastBeamGeometry& g) {
    FxQuadTexColours q;
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(p->tex_tube), kBlendAdd);
    q.v[0].colour = q.v[1].colour = p->tube_colour_near;
    q.v[2].colour = q.v[3].colour = p->tube_colour_far;
    // The scroll wraps at 65536, a whole number of 128-texel textures, so with the sizes set in
    // init the wrap doesn't show.
    const int32_t su = static_cast<uint16_t>(p->count * p->tube_u_speed);
    const int32_t sv = static_cast<uint16_t>(p->count * p->tube_v_speed);
    const int32_t du = p->tube_u_step, dv = p->tube_v_step;
    const float w = p->tube_tex_w, hgt = p->tube_tex_h;
    // The far edge is the near edge plus the step, taken after the caller's cast to 16 bits, so a
    // wrap can't fall inside a quad and smear the texture across it. With steps of 16 and 32
    // texels, the 16 columns and 8 rows each cover 256 texels, two widths of the texture.
    auto layer = [&](int32_t u, int32_t v, float depth) {
        const float us[4] = {static_cast<float>(u), static_cast<float>(u + du), static_cast<float>(u + du),
                             static_cast<float>(u)};
        const float vs[4] = {static_cast<float>(v), static_cast<float>(v), static_cast<float>(v + dv),
                             static_cast<float>(v + dv)};
        for (int n = 0; n < 4; ++n) q.v[n].u = us[n] / w, q.v[n].v = vs[n] / hgt;
        fx_host().prim_add(&q, fx_bucket(depth));
    };
    for (int32_t i = 0; i + 1 < kTubeRings; ++i) {
        for (int32_t k = 0; k + 1 < kRingPoints; ++k) {
            const Vec corners[4] = {g.tube[i][k], g.tube[i][k + 1], g.tube[i + 1][k + 1], g.tube[i + 1][k]};
            float depth = 0.0f;
            // Both layers share the corners and the depth found here; layer changes only the
            // texture coordinates.
            prim_view_transform(corners, h->root_modelview, &q, &depth);
            layer(static_cast<int16_t>(k * du + su), static_cast<int16_t>(i * dv - sv), depth);
            layer(static_cast<int16_t>(k * du - su), static_cast<int16_t>((i + 1) * dv - sv), depth);
        }
    }
}

void draw_core(const EffectWorkHeader* h, const BlastBeamPart* p, const BlastBeamGeometry& g) {
    FxQuadColours q;
    fx_quad_colours_prepare(&q, kFxWorldSpace, kBlendAdd);
    const float w = p->core_width * (odd(p->count) ? kFlicker : 1.0f);
    float depths[kCorePoints];
    for (int32_t n = 0; n < kCorePoints; ++n) {
        Vec unused;
        point_view_transform(&g.core[n], h->view, &unused, &depths[n]);
    }
    const FxRgba centre = p->core_colour_centre, edge = p->core_colour_edge;
    // One row for each quad of a ribbon piece, in the order fx_ribbon_quads fills the corners: two
    // quads between edge and centre colour, then two fringe quads that run out to nothing.
    const FxRgba colours[4][4] = {
        {edge, centre, centre, edge}, {edge, centre, centre, edge}, {kClear, edge, edge, kClear}, {kClear, edge, edge, kClear}};
    for (int32_t n = 0; n + 1 < kCorePoints; ++n) {
        // Neighbouring pieces share a point and its depth, and all four quads of a piece go into
        // one bucket.
        float pair[2] = {depths[n], depths[n + 1]};
        Vec corners[16];
        fx_ribbon_quads(corners, g.core[n], g.core[n + 1], pair, w, w, p->core_fringe);
        const int32_t bucket = fx_bucket(pair[0]);
        for (int32_t quad = 0; quad < 4; ++quad) {
            for (int v = 0; v < 4; ++v) {
                const Vec& c = corners[4 * quad + v];
                q.v[v].colour = colours[quad][v];
                q.v[v].x = c.x, q.v[v].y = c.y, q.v[v].z = c.z;
            }
            fx_host().prim_add(&q, bucket);
        }
    }
}

void draw_discs(const EffectWorkHeader* h, const BlastBeamPart* p, const BlastBeamGeometry& g) {
    const Vec* centres[2] = {&p->base_centre, &p->head_centre};
    const DiscShape* shapes[2] = {&g.base, &g.tip};
    // The tip disc's bucket is lowered by its outer radius in whole units; the base disc keeps the
    // bucket of its depth.
    const int32_t adjust[2] = {0, fx_trunc(p->disc_radius[3])};
    for (int32_t d = 0; d < 2; ++d) {
        Vec c;
        float depth = 0.0f;
        point_view_transform(centres[d], h->view, &c, &depth);
        fx_glow_disc_draw(c, fx_bucket(depth) - adjust[d], p->disc_colour_centre, p->disc_colour_rim, kClear,
                          *shapes[d]);
    }
}

void draw_bands(const EffectWorkHeader* h, const BlastBeamPart* p, const BlastBeamGeometry& g) {
    FxQuadColours q;
    fx_quad_colours_prepare(&q, kFxCameraSpace, kBlendAdd);
    const FxRgba mid = p->band_colour_mid, side = p->band_colour_side;
    // Four strips from the inner ring to the outer one: clear, side, mid, side, clear. The added
    // light thus peaks on the band's middle radius and has no hard rim.
    const FxRgba colours[4][2] = {{kClear, side}, {side, mid}, {mid, side}, {side, kClear}};
    for (int32_t i = 0; i < kBlastBands; ++i) {
        // Leaves out bands still waiting before the origin or running on past the target, as well
        // as those exactly at either end.
        if (p->band_pos[i] < 1 || p->band_pos[i] > kFull - 1) continue;
        for (int32_t j = 0; j + 1 < kBandRings; ++j) {
            q.v[0].colour = q.v[1].colour = colours[j][0];
            q.v[2].colour = q.v[3].colour = colours[j][1];
            for (int32_t k = 0; k + 1 < kRingPoints; ++k) {
                const Vec corners[4] = {g.bands[i][j][k], g.bands[i][j][k + 1], g.bands[i][j + 1][k + 1],
                                        g.bands[i][j + 1][k]};
                float depth = 0.0f;
                prim_view_transform(corners, h->root_modelview, &q, &depth);
                fx_host().prim_add(&q, fx_bucket(depth) - 1);
            }
        }
    }
}

void draw_rays(const EffectWorkHeader* h, const BlastBeamPart* p, const BlastBeamGeometry& g) {
    for (int32_t b = 0; b < 2; ++b) {
        const FxRayFan fan = {
            .centre = &g.ray_centre[b],
            .ends = g.rays[b],
            .count = kRays,
            .width_in = p->ray_width_inner[b],
            .width_out = p->ray_width_outer[b],
            .near_rgb = p->ray_colour_inner[b],
            .far_rgb = p->ray_colour_outer[b],
            .alpha = g.ray_alpha[b],
            .fixed_depth = nullptr,
        };
        fx_ray_fan_draw(h->view, p->tex_ray, fan);
    }
}

// The ring always faces the camera, because its offsets are added to the centre after the view
// transform and z stays the same. Only the middle ring has alpha, so the light fades both inwards
// and outwards.
void draw_shock(const EffectWorkHeader* h, const BlastBeamPart* p, const BlastBeamGeometry& g) {
    if (p->shock_grow <= 0) return;
    Vec c;
    float depth = 0.0f;
    point_view_transform(&p->pos, h->view, &c, &depth);
    FxQuadColours q;
    fx_quad_colours_prepare(&q, kFxCameraSpace, kBlendAdd);
    const FxRgba mid = rgba(p->shock_colour_mid, g.shock_alpha), side = rgba(p->shock_colour_side, 0);
    const int32_t bucket = fx_bucket(depth) - 1;
    auto quad = [&](int32_t ring, int32_t k, FxRgba inner, FxRgba outer) {
        const float x[4] = {g.shock_x[ring][k], g.shock_x[ring][k + 1], g.shock_x[ring + 1][k + 1],
                            g.shock_x[ring + 1][k]};
        const float y[4] = {g.shock_y[ring][k], g.shock_y[ring][k + 1], g.shock_y[ring + 1][k + 1],
                            g.shock_y[ring + 1][k]};
        for (int n = 0; n < 4; ++n) {
            q.v[n].colour = n < 2 ? inner : outer;
            q.v[n].x = c.x + x[n], q.v[n].y = c.y + y[n], q.v[n].z = c.z;
        }
        fx_host().prim_add(&q, bucket);
    };
    for (int32_t k = 0; k + 1 < kShockPoints; ++k) {
        quad(0, k, side, mid);
        quad(1, k, mid, side);
    }
}

// Moves the light's level towards the phase's value. Charging climbs by 0x400 to 0x1000, the
// phases up to 3 by 0x800 to 0x1800, then the level jumps to 0x2000 for the shot and to 0x4000
// from the hit on. It runs before stages, so it goes by the phase that was just drawn.
void light(const EffectWorkHeader* h, BlastBeamPart* p) {
    const int32_t phase = p->phase;
    p->light_pos = phase <= 3 ? h->actor_point : p->head_centre;
    int32_t& level = p->light_level;
    if (phase == kBlastCharging) {
        if (level <= 0xFFF) level = (level < 0xC00 ? level : 0xC00) + 0x400;
    } else if (phase <= 3) {
        if (level <= 0x17FF) level = (level < 0x1000 ? level : 0x1000) + 0x800;
    } else if (phase == kBlastExtending) {
        level = 0x2000;
    } else if (phase < kBlastFading) {
        level = kFull;
    } else if (level > 0) {
        // From 0x4000 this takes 32 updates, as many as the fade: 11 steps of 0x600 and 21 of
        // 0x300 bring fade to its end. The light goes out on the beam's last update.
        level = level > 0x200 ? level - 0x200 : 0;
    }
    fx_light_point(p->light_slot, static_cast<uint16_t>(p->light_flags), p->light_rgb, level, p->light_pos, kLight);
}

// In the first half v falls from 1 to 0 for the origin's side and the beam's widths, while b rises
// from 1 to 2 for the target's side. At a fade of 0x2000 the base disc is half its full size and
// the tip disc 2.5 * 1.5 = 3.75 times it.
void fade_values(BlastBeamPart* p) {
    const int32_t m = p->fade < kFull ? p->fade : kFull;
    const float v = ramp(kFull - m), b = ramp(kFull + m), o = p->hit_scale;
    p->disc_radius[0] = p->disc_inner_full * v;
    p->disc_radius[1] = o * p->disc_inner_full * b;
    p->disc_radius[2] = p->disc_outer_full * v;
    p->disc_radius[3] = o * p->disc_outer_full * b;
    p->burst_radius[1] = o * p->burst_radius_ref * b;
    p->ray_width_inner[0] = p->ray_width_inner_ref * v;
    p->ray_width_inner[1] = o * p->ray_width_inner_ref * b;
    p->ray_width_outer[0] = p->ray_width_outer_ref * v;
    p->ray_width_outer[1] = o * p->ray_width_outer_ref * b;
    p->core_width = p->core_width_full * v;
    p->tube_radius = p->tube_radius_full * v;
    p->band_width_inner = p->band_width_inner_full * v;
    p->band_width_outer = p->band_width_outer_full * v;
    if (p->fade < kFull) return;
    // Alphas are worked out from the stored full values, not from the last result, so rounding
    // doesn't add up. The rays are gone by 0x7000, before the rest: at 0x6000 a full 255 gives 85
    // for the rays and 127 for a disc.
    const int32_t k = kFadeEnd - p->fade;
    const int32_t rays_left = 0x7000 - p->fade > 0 ? 0x7000 - p->fade : 0;
    p->ray_alpha = static_cast<uint8_t>(rays_left * p->ray_alpha_full / 0x3000);
    p->disc_colour_centre.a = static_cast<uint8_t>((p->disc_centre_alpha_full * k) >> 14);
    p->disc_colour_rim.a = static_cast<uint8_t>((p->disc_rim_alpha_full * k) >> 14);
    p->band_colour_mid.a = static_cast<uint8_t>((p->band_mid_alpha_full * k) >> 14);
    p->band_colour_side.a = static_cast<uint8_t>((p->band_side_alpha_full * k) >> 14);
}

// The stage step; the elements were drawn before it with the ramps it found.
void stages(EffectWorkHeader* h, BlastBeamPart* p) {
    // A local copy of the phase lets one update run on into the stage it has just reached, so no
    // update is lost between stages.
    int32_t phase = p->phase;
    bool hit_step = true;
    if (phase == kBlastCharging) {
        p->disc_radius[0] = p->disc_inner_full * ramp(p->grow);
        p->disc_radius[2] = p->disc_outer_full * ramp(p->grow);
        p->grow += p->grow_step;
        // Tested with > and not >=: the radii above use grow before its step, so the disc gets one
        // update at exactly full size. Steps of 0x200 make the charge 33 updates long.
        if (p->grow > kFull) {
            p->grow = kFull;
            phase = p->phase = kBlastBursting;
        } else {
            return;
        }
    }
    p->burst_grow[0] += p->burst_grow_step;
    if (p->burst_grow[0] > kFull) {
        p->burst_grow[0] = kFull;
        if (phase == kBlastBursting) phase = p->phase = kBlastRinging;
    }
    p->shock_grow = p->shock_grow + p->shock_grow_step > kFull ? kFull : p->shock_grow + p->shock_grow_step;
    // Ringing has no way on from here. The beam waits until the module's main raises the phase to
    // kBlastExtending at extend_from.
    if (phase < kBlastExtending) return;
    if (phase == kBlastExtending) {
        p->disc_radius[0] = p->disc_radius[1] = p->disc_inner_full;
        p->disc_radius[2] = p->disc_radius[3] = p->disc_outer_full;
        p->core_extend = p->core_extend + p->core_extend_step > kFull ? kFull : p->core_extend + p->core_extend_step;
        p->tube_extend += p->tube_extend_step;
        // Eight steps of 0x800 fill the ramp and the ninth goes over it, which makes the hit; the
        // hit block below then runs on this same update.
        if (p->tube_extend > kFull) {
            p->tube_extend = kFull;
            phase = p->phase = kBlastHit;
        }
    }
    for (int32_t& b : p->band_pos) {
        b += p->band_speed;
        // Subtracts the run instead of setting 0, so the spacing survives: 0x8100 becomes 0x100.
        // Eight bands 0x1000 apart fill the run of 0x8000 evenly.
        if (b > kBandRun) b -= kBandRun;
    }
    if (phase == kBlastHit) {
        p->disc_radius[1] = p->disc_inner_full * p->hit_scale;
        p->disc_radius[3] = p->hit_scale * p->disc_outer_full;
        p->burst_grow[1] += p->burst_grow_step;
        if (p->burst_grow[1] > kFull) {
            p->burst_grow[1] = kFull;
            // Only the stored phase moves on; the local one stays at the hit for the rest of this
            // update.
            p->phase = kBlastHeld;
        }
        h->hit = 1;
        hit_step = false;
    } else if (phase >= kBlastFading) {
        fade_values(p);
    }
    // Together with the hit block this sets h->hit on each update from the hit through the fade.
    // update clears it when the fade is over.
    if (hit_step && phase >= kBlastHit && phase <= kBlastFading) h->hit = 1;
}

// Sets the root first, then builds, draws, lights and steps. The builders need g.direction and
// g.length, and the tube and bands are drawn through root_modelview, so position and rotation must
// be set before fx_transform.
void update(EffectWorkHeader* h, BlastBeamPart* p) {
    BlastBeamGeometry g;
    const Vec goal = h->target_point0;
    Vec origin = h->actor_point;
    if (p->phase >= kBlastFading) {
        Vec slide;
        vec_sub(&goal, &h->actor_point, &slide);
        // The slide is over when fade reaches 0x4000. From then on the origin sits on the target
        // and the beam's length is 0.
        origin = along(origin, slide, ramp(p->fade < kFull ? p->fade : kFull));
    }
    h->root_position = origin;
    p->pos = origin;
    vec_sub(&goal, &origin, &g.direction);
    g.length = vec_mag(&g.direction);
    // Aimed from the actor's point and not from the sliding origin, which ends on the target and
    // would leave no direction to aim along.
    fx_beam_aim(&h->actor_point, &goal, &h->root_rotation[0], &h->root_rotation[1]);
    h->root_rotation[2] = 0;
    fx_transform(h);

    build_tube(p, &g);
    build_core(p, &g);
    build_discs(p, &g);
    build_bands(p, &g);
    build_rays(h, p, &g);
    build_shock(p, &g);
    if (p->tube_radius_full > 0.0f) draw_tube(h, p, g);
    draw_core(h, p, g);
    draw_discs(h, p, g);
    if (p->band_width_outer_full > 0.0f) draw_bands(h, p, g);
    draw_rays(h, p, g);
    draw_shock(h, p, g);

    light(h, p);
    stages(h, p);
    if (p->fade >= kFadeEnd) {
        p->fade = kFadeEnd;
        p->phase = kBlastEnded;
        h->hit = 0;
    }
    // Raised last, so that everything in one update sees the same parity.
    ++p->count;
}

// The zeroing matters: it sets the phase to charging and leaves ramps, disc radii and the light's
// level at 0, to be grown by stages and light.
void init(BlastBeamPart* p, const BlastBeamLook& look) {
    std::memset(p, 0, sizeof(*p));
    uint32_t handles[3] = {0, 0, 0};
    fx_textures_take(handles, kTextures, look.takes_spare_texture ? 3 : 2);
    p->tex_tube = handles[0], p->tex_ray = handles[1], p->tex_spare = handles[2];
    p->hit_scale = 2.5f;
    p->tube_extend_step = 0x800;
    p->tube_radius_full = p->tube_radius = look.tube_radius;
    p->tube_u_speed = 1, p->tube_v_speed = 16, p->tube_tex_w = 128, p->tube_tex_h = 128;
    p->tube_u_step = 16, p->tube_v_step = 32;
    p->tube_colour_near = p->tube_colour_far = look.tube_colour;
    p->core_extend_step = 0x800;
    p->core_width_full = p->core_width = look.core_width;
    p->core_fringe = 6.0f;
    p->core_colour_centre = look.core_colour_centre, p->core_colour_edge = look.core_colour_edge;
    p->disc_inner_full = look.disc_inner, p->disc_outer_full = look.disc_outer;
    p->disc_colour_centre = look.disc_colour_centre, p->disc_centre_alpha_full = look.disc_colour_centre.a;
    p->disc_colour_rim = look.disc_colour_rim, p->disc_rim_alpha_full = look.disc_colour_rim.a;
    p->jitter_angle = 0x800, p->jitter_scale = 1.05f;
    p->grow_step = 0x200;
    // The bands start in a queue behind the origin and enter the beam one after another.
    for (int32_t i = 0; i < kBlastBands; ++i) p->band_pos[i] = -0x1000 * i, p->band_radius[i] = 12.0f;
    p->band_speed = 0x500;
    p->band_width_inner_full = p->band_width_inner = 2.0f;
    p->band_width_outer_full = p->band_width_outer = look.band_width_outer;
    p->band_colour_mid = look.band_colour_mid, p->band_mid_alpha_full = look.band_colour_mid.a;
    p->band_colour_side = look.band_colour_side, p->band_side_alpha_full = look.band_colour_side.a;
    p->burst_grow_step = 0x1000, p->burst_spin = 0x200;
    p->burst_radius_ref = look.burst_radius;
    p->ray_width_inner_ref = 1.0f;
    p->ray_width_outer_ref = look.ray_width_outer;
    for (int32_t b = 0; b < 2; ++b) {
        // hit_scale has to be set before this loop, since it sizes the target's burst.
        const float scale = b == 0 ? 1.0f : p->hit_scale;
        p->burst_radius[b] = p->burst_radius_ref * scale;
        p->ray_width_inner[b] = p->ray_width_inner_ref * scale;
        p->ray_width_outer[b] = p->ray_width_outer_ref * scale;
        std::memcpy(p->ray_colour_inner[b], look.ray_colour_inner, 3);
        std::memcpy(p->ray_colour_outer[b], look.ray_colour_outer, 3);
    }
    p->ray_alpha = p->ray_alpha_full = 0xFF;
    p->shock_radius = look.shock_radius, p->shock_width = look.shock_width;
    std::memcpy(p->shock_colour_mid, look.shock_colour_mid, 3);
    std::memcpy(p->shock_colour_side, look.shock_colour_side, 3);
    p->shock_alpha_full = 0x80;
    p->shock_jitter_angle = 0x555, p->shock_grow_step = 0x400;
    p->light_slot = kFxLightSlot, p->light_flags = 4;
    std::memcpy(p->light_rgb, look.light_rgb, 3);
}

// The actor's point: the midpoint of owner points 0 and 1 (a point not found
// stands where the actor last was), or owner point 0.
void actor(EffectWorkHeader* h, int32_t points) {
    if (points < 2) {
        fx_frame_owner_point(0, &h->actor_point);
        return;
    }
    // With just one point found, the result lies halfway between that point and the last place,
    // and so closes in on it tick by tick.
    Vec a = h->actor_point, b = h->actor_point;
    fx_frame_owner_point(0, &a);
    fx_frame_owner_point(1, &b);
    h->actor_point = {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f};
}

}  // namespace

// A command of 0 or more sets the work up; a negative one runs a tick. The updates come before the
// phase floors, so a phase raised at its frame number is first drawn on the next tick. It is the
// beam's end, not the streaks', that sets the end state here.
int32_t blast_beam_module_main(void* work, int32_t command, const BlastBeamModule& m) {
    auto* w = static_cast<BlastBeamWork*>(work);
    EffectWorkHeader* h = &w->header;
    BlastBeamPart* beam = &w->beam;
    GatherPart* gather = &w->gather;
    if (command >= 0) {
        init(beam, m.look);
        fx_gather_init(gather, m.gather);
        fx_frame_start(h);
        fx_frame_bind(m.joints, m.joint_count);
        return kFxGoOn;
    }
    fx_frame_tick_camera(h);
    actor(h, m.joint_count);
    fx_frame_target_point(h);
    fx_frame_aim(h);
    const int32_t f = h->frame;
    if (f >= m.gather_from && gather->phase <= m.gather_gate) fx_gather_update(h, gather);
    if (f >= m.beam_from && beam->phase <= kBlastFading) update(h, beam);
    if (f >= m.gather_finish_from) fx_phase_floor(&gather->phase, kEffectPhaseFadeLast);
    if (f >= m.extend_from) fx_phase_floor(&beam->phase, kBlastExtending);
    if (f >= m.fade_from) fx_phase_floor(&beam->phase, kBlastFading);
    if (beam->phase == kBlastEnded) {
        h->end_state = kEffectEndStateEnded;
    } else if (beam->phase == kBlastFading) {
        // Steps after the update, twice as fast through the slide as through the loss of alpha.
        // The cap makes the value land on kFadeEnd, which the next update takes as the end.
        beam->fade += beam->fade < kFull ? 0x600 : 0x300;
        if (beam->fade > kFadeEnd) beam->fade = kFadeEnd;
    }
    static constexpr FxEnding kEnding = {.cap = 0, .rule = FxCap::none, .hit_answer = kFxHit};
    return fx_frame_tick_end(h, kEnding);
}
