// b017: streaks gather on the attacker under a growing blue light, a halo
// ring spreads, then a sagging beam runs to the target and lands there, where
// a dome rises and crowns and rings ripple over the ground until it fades.
// A quad whose texture is missing is queued without one all the same.
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_converge.h"
#include "port/core/src/game/fxkit/fx_family_kinds.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_quads.h"

namespace {

// Runs a beam, a ground splash and gathering streaks in one Work block, each with its own phase.
// On each frame b017_main updates the streaks, then the beam, then the splash once the beam is
// landing, and afterwards raises phases by frame number, so a raised phase acts from the next
// frame. Beam and splash work alike: they build geometry in a scratch struct from the stored
// ramps, draw it, and only then move the ramps on. The effect ends when both have reached their
// ended phase, or at a last frame.
constexpr int32_t kFull = 0x4000;
// Ramps go from 0 to kFull, meaning 0 to 1. The fade goes twice as far: its first half shrinks the
// beam at the attacker and swells it at the target, its second half takes the opacity away.
constexpr int32_t kFadeEnd = 0x8000;
constexpr float kFullF = 16384.0f;
constexpr int32_t kBlendAdd = 1;

// ---- the arc beam ----

constexpr int32_t kPathPoints = 17;
// Sixteen steps of 1024 make exactly kFull, so a sweep of kFull puts the first path point on the
// target and the last on the attacker. Step and point count must change together.
constexpr int32_t kPathStep = 1024;
// Twenty-four steps round the circle, plus the first point again to close it.
constexpr int32_t kDiscEntries = 25;
constexpr int32_t kSpikes = 48;
constexpr float kGroundCeiling = 16.0f;  // the beam lands no higher than this
constexpr SBL_LightPointDesc kLight = {0.99f, 3.5f, 2};

// Beam stages.
enum BeamPhase : int32_t {
    kBeamCharging = 0,
    kBeamCloud = 1,
    kBeamHalo = 2,
    // Phases are compared by order, and the value 3 has no name here, so the tests against 3 mean
    // anything before travelling.
    kBeamTravelling = 4,
    kBeamLanding = 5,
    kBeamLanded = 6,
};

// The state kept from frame to frame. In the arrays of two, index 0 is the tail at the attacker
// and index 1 the head on its way to the target.
struct ArcBeamPart {
    uint32_t tex[3];
    Vec origin;
    int32_t count;
    int32_t phase;
    float spread;
    // Moved on by b017_main and read by beam_update, so this value has two owners.
    int32_t fade;
    float sag;
    int32_t sweep, sweep_speed;
    float band_width_max, band_width, glow_factor;
    FxRgba band_core_rgba, band_edge_rgba;
    Vec tail_point, head_point;
    float disc_radius[2], glow_radius[2];
    float disc_radius_base, glow_radius_base;
    FxRgba disc_centre_rgba;
    uint8_t disc_centre_alpha_max;
    FxRgba disc_rim_rgba;
    uint8_t disc_rim_alpha_max;
    int32_t flicker_angle;
    float flicker_scale;
    int32_t disc_grow, disc_grow_speed;
    int32_t spike_ramp[2];
    int32_t spike_ramp_speed, spike_spin;
    // The sizes the fade works from: length, width at the base and width at the tip, in that
    // order.
    float spike_base[3];
    float spike_length[2], spike_base_width[2], spike_tip_width[2];
    // The colour channel comes first and the end of the beam second.
    uint8_t spike_core_rgb[3][2], spike_tip_rgb[3][2];
    uint8_t spike_alpha, spike_alpha_max;
    FxShockRingPart halo;
    int32_t light_level, light_slot, light_flags;
    uint8_t light_rgb[3];
    Vec light_pos;
};

// Offsets in camera space without a depth, so a circle added to a transformed centre faces the
// viewer.
struct Circle {
    float x[kDiscEntries], y[kDiscEntries];
};

struct SpikeCloud {
    Vec centre;
    bool visible;
    Vec tips[kSpikes];
};

// Rebuilt in full on every update and passed from the build steps to the draw steps; nothing in it
// lasts beyond the frame.
struct BeamScratch {
    Vec from, to, dir;
    Vec path[kPathPoints];
    Circle disc[2], glow[2];
    SpikeCloud clouds[2];
    uint8_t spike_alpha;
    FxShockRingGeom halo;
};

// Caps at kFull but has no lower limit, so a negative ramp simply climbs.
int32_t raised(int32_t v, int32_t step) { return v + step > kFull ? kFull : v + step; }
int32_t clamp_ramp(int32_t v) { return v < 0 ? 0 : (v > kFull ? kFull : v); }
Vec plus(const Vec& a, const Vec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

void beam_init(EffectWorkHeader* h, ArcBeamPart* b) {
    const int32_t textures[3] = {49, 37, 2};
    fx_textures_take(b->tex, textures, 3);
    b->count = 0, b->phase = kBeamCharging;
    b->spread = 2.0f, b->fade = 0, b->sag = 10.0f;
    b->sweep = 0, b->sweep_speed = 1536;
    b->band_width_max = 4.0f, b->band_width = 4.0f, b->glow_factor = 6.0f;
    b->band_core_rgba = {0xFF, 0x80, 0x60, 0x80};
    b->band_edge_rgba = {0x80, 0x20, 0x00, 0x80};
    b->disc_radius_base = 10.0f, b->glow_radius_base = 24.0f;
    b->disc_centre_rgba = {0xFF, 0xD0, 0xD0, 0xFF};
    b->disc_centre_alpha_max = 0xFF;
    b->disc_rim_rgba = {0xFF, 0x20, 0x00, 0x80};
    b->disc_rim_alpha_max = 0x80;
    // Half of one of the 24 circle steps, 65536 / 48, so every second frame the corners lie
    // between those of the frame before.
    b->flicker_angle = 1365, b->flicker_scale = 1.05f;
    b->disc_grow = 0, b->disc_grow_speed = 512;
    b->spike_ramp_speed = 4096, b->spike_spin = 512;
    b->spike_base[0] = 48.0f, b->spike_base[1] = 1.0f, b->spike_base[2] = 4.0f;
    b->spike_length[0] = 48.0f, b->spike_length[1] = 96.0f;
    b->spike_base_width[0] = 1.0f, b->spike_base_width[1] = 2.0f;
    b->spike_tip_width[0] = 4.0f, b->spike_tip_width[1] = 8.0f;
    const uint8_t core[3] = {0x80, 0x70, 0x60}, tip[3] = {0xFF, 0x40, 0x00};
    for (int c = 0; c < 3; ++c) {
        b->spike_core_rgb[c][0] = b->spike_core_rgb[c][1] = core[c];
        b->spike_tip_rgb[c][0] = b->spike_tip_rgb[c][1] = tip[c];
    }
    b->spike_alpha = 0xFF, b->spike_alpha_max = 0xFF;
    b->halo = {.inner_size = 64.0f, .band_size = 8.0f, .outer_rgb = {0x80, 0x60, 0x40},
               .inner_rgb = {0xFF, 0x20, 0x00}, .alpha_max = 0x80, .unused0 = 0, .spin = 1024, .ramp = 0,
               .ramp_speed = 768};
    b->light_level = 0, b->light_slot = kFxLightSlot, b->light_flags = 4;
    b->light_rgb[0] = 0x00, b->light_rgb[1] = 0x40, b->light_rgb[2] = 0xFF;
    h->root_scale = {1.0f, 1.0f, 1.0f};
}

// Each point trails the one before it by one step along the sweep. At a sweep of 4096, point 0 is
// a quarter of the way, point 1 is at 3072, and points 4 to 16 are held at the attacker, so the
// beam grows out of it. In the fade the sweep passes kFull: at 24576 the head stays on the target
// while the last point is already halfway there.
void path_build(const ArcBeamPart* b, BeamScratch* s) {
    for (int32_t k = 0; k < kPathPoints; ++k) {
        const int32_t q = clamp_ramp(fx_angle(int64_t{b->sweep} - int64_t{kPathStep} * k));
        const float t = static_cast<float>(q);
        // The sine of twice q covers half a turn over the path, so the sag is zero at both ends
        // and largest, 10 units down, in the middle.
        s->path[k] = {s->from.x + s->dir.x * t / kFullF,
                      s->from.y + (s->dir.y * t / kFullF - fx_sin16(int64_t{2} * q) * b->sag),
                      s->from.z + s->dir.z * t / kFullF};
    }
}

void circle(Circle* c, int32_t start, float r) {
    for (int32_t i = 0; i < kDiscEntries; ++i) {
        // 65536 is a full turn, so entry 24 falls on entry 0 again. Multiplying before dividing
        // keeps the rounding from adding up.
        const int64_t a = start + int64_t{65536} * i / 24;
        c->x[i] = fx_sin16(a) * r, c->y[i] = fx_sin16(a + 0x4000) * r;
    }
}

void discs_build(ArcBeamPart* b, BeamScratch* s) {
    // Odd frames turn the circles and enlarge them by a twentieth, which makes them flicker.
    const bool odd = (b->count & 1) != 0;
    const int32_t a0 = odd ? b->flicker_angle : 0;
    const float scale = odd ? b->flicker_scale : 1.0f;
    // The path runs backwards from the head, so the last point is the tail. Both are kept in the
    // part because the disc drawing and the light read them there.
    b->tail_point = s->path[kPathPoints - 1];
    b->head_point = s->path[0];
    for (int j = 0; j < 2; ++j) {
        circle(&s->disc[j], a0, b->disc_radius[j] * scale);
        circle(&s->glow[j], a0, b->glow_radius[j] * scale);
    }
}

void spikes_build(const ArcBeamPart* b, BeamScratch* s) {
    const int64_t n = b->count;
    // The spikes swell on even counts and the discs on odd ones, so the two flicker in turn.
    const float factor = (n & 1) == 0 ? 1.05f : 1.0f;
    const int64_t e0[2] = {n * b->spike_spin - 1885, n * b->spike_spin - 24173};
    const int64_t f0[2] = {n * (b->spike_spin / 4) + 18364, n * (b->spike_spin / 4) - 5508};
    for (int j = 0; j < 2; ++j) {
        SpikeCloud& c = s->clouds[j];
        c.centre = s->path[j == 0 ? kPathPoints - 1 : 0];
        // A ramp of 0 counts as visible; its spikes then have no length and sit on the centre.
        c.visible = b->spike_ramp[j] >= 0;
        // With a length of 48, a ramp of 0x2000 and an even count this gives 48 * 1.05 * 0.5 =
        // 25.2.
        const float m = c.visible ? b->spike_length[j] * factor * static_cast<float>(b->spike_ramp[j]) / kFullF : 0.0f;
        int64_t e = fx_angle(e0[j]), f = fx_angle(f0[j]);
        for (int32_t i = 0; i < kSpikes; ++i) {
            // Two angles place the tip on a sphere of radius m about the centre.
            c.tips[i] = plus(c.centre, {fx_sin16(f - 0x4000) * fx_sin16(e) * m, fx_sin16(e - 0x4000) * m,
                                        fx_sin16(f) * fx_sin16(e) * m});
            // The large uneven strides scatter neighbouring spikes over the sphere instead of
            // lining them up.
            e = fx_angle(e + 25477), f = fx_angle(f + 37732);
        }
    }
    s->spike_alpha = b->spike_alpha;
}

void set_vertex(FxQuadColours* q, int n, const Vec& p, const FxRgba& colour) {
    q->v[n].colour = colour;
    q->v[n].x = p.x, q->v[n].y = p.y, q->v[n].z = p.z;
}

FxRgba with_alpha(const FxRgba& c, uint8_t a) { return {c.r, c.g, c.b, a}; }

void band_draw(const EffectWorkHeader* h, const ArcBeamPart* b, const BeamScratch& s) {
    FxQuadColours q;
    fx_quad_colours_prepare(&q, kFxCameraSpace, kBlendAdd);
    Vec p[kPathPoints];
    float d[kPathPoints];
    // Transformed once up front, since each inner point is the end of one segment and the start of
    // the next.
    for (int32_t k = 0; k < kPathPoints; ++k) point_view_transform(&s.path[k], h->view, &p[k], &d[k]);
    const FxRgba none = {0, 0, 0, 0};
    Vec prev[16] = {};
    for (int32_t j = 0; j + 1 < kPathPoints; ++j) {
        // The outermost two points get an alpha of 0, so the band fades in at the head and out at
        // the tail.
        const uint8_t core0 = j == 0 ? 0 : b->band_core_rgba.a, edge0 = j == 0 ? 0 : b->band_edge_rgba.a;
        const bool last = j + 1 == kPathPoints - 1;
        const uint8_t core1 = last ? 0 : b->band_core_rgba.a, edge1 = last ? 0 : b->band_edge_rgba.a;
        Vec corners[16];
        float depth[2] = {d[j], d[j + 1]};
        fx_glow_band_quads(corners, p[j], p[j + 1], depth, b->band_width, b->band_width, b->glow_factor);
        // Read after the quads are built, as the call is handed the depths and may change them.
        const int32_t bucket = fx_bucket(depth[0]);
        const FxRgba band[4] = {with_alpha(b->band_edge_rgba, edge0), with_alpha(b->band_core_rgba, core0),
                                with_alpha(b->band_core_rgba, core1), with_alpha(b->band_edge_rgba, edge1)};
        // The first two quads carry the band itself; the last two are the glow, running from the
        // edge colour to nothing.
        const FxRgba glow[4] = {none, with_alpha(b->band_edge_rgba, edge0), with_alpha(b->band_edge_rgba, edge1), none};
        for (int quad = 0; quad < 4; ++quad) {
            const int o = quad * 4;
            const FxRgba* colours = quad < 2 ? band : glow;
            // After the first segment a quad starts where the last one ended: the band has no gaps.
            set_vertex(&q, 0, j > 0 ? prev[o + 3] : corners[o], colours[0]);
            set_vertex(&q, 1, j > 0 ? prev[o + 2] : corners[o + 1], colours[1]);
            set_vertex(&q, 2, corners[o + 2], colours[2]);
            set_vertex(&q, 3, corners[o + 3], colours[3]);
            fx_host().prim_add(&q, bucket);
        }
        // Keeps the corners as computed for this segment; their far pair becomes the near pair of
        // the next one.
        std::memcpy(prev, corners, sizeof prev);
    }
}

void discs_draw(const EffectWorkHeader* h, const ArcBeamPart* b, const BeamScratch& s) {
    FxQuadColours q;
    fx_quad_colours_prepare(&q, kFxCameraSpace, kBlendAdd);
    const FxRgba none = {0, 0, 0, 0};
    const Vec centres[2] = {b->tail_point, b->head_point};
    // The head's bucket is lowered by the whole part of its glow radius, 24 for a radius of 24;
    // the tail keeps its own.
    const int32_t bias[2] = {0, fx_trunc(b->glow_radius[1])};
    for (int j = 0; j < 2; ++j) {
        Vec c;
        float d = 0.0f;
        point_view_transform(&centres[j], h->view, &c, &d);
        const int32_t bucket = fx_angle(int64_t{fx_bucket(d)} - bias[j]);
        const Circle& disc = s.disc[j];
        const Circle& glow = s.glow[j];
        auto at = [&](const Circle& t, int32_t i) { return Vec{c.x + t.x[i], c.y + t.y[i], c.z}; };
        // One quad holds the centre and three rim points, so it covers two steps of the circle and
        // twelve quads fill the disc.
        for (int32_t i = 0; i + 2 < kDiscEntries; i += 2) {
            set_vertex(&q, 0, c, b->disc_centre_rgba);
            set_vertex(&q, 1, at(disc, i), b->disc_rim_rgba);
            set_vertex(&q, 2, at(disc, i + 1), b->disc_rim_rgba);
            set_vertex(&q, 3, at(disc, i + 2), b->disc_rim_rgba);
            fx_host().prim_add(&q, bucket);
        }
        // The glow runs from the rim colour to full transparency, starting on the disc's own rim
        // points so that no gap shows.
        for (int32_t i = 0; i + 1 < kDiscEntries; ++i) {
            set_vertex(&q, 0, at(disc, i), b->disc_rim_rgba);
            set_vertex(&q, 1, at(disc, i + 1), b->disc_rim_rgba);
            set_vertex(&q, 2, at(glow, i + 1), none);
            set_vertex(&q, 3, at(glow, i), none);
            fx_host().prim_add(&q, bucket);
        }
    }
}

void spikes_draw(const EffectWorkHeader* h, const ArcBeamPart* b, const BeamScratch& s) {
    FxQuadTexColours q;
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(b->tex[1]), kBlendAdd);
    for (int j = 0; j < 2; ++j) {
        const SpikeCloud& cloud = s.clouds[j];
        if (!cloud.visible) continue;
        const FxRgba core = {b->spike_core_rgb[0][j], b->spike_core_rgb[1][j], b->spike_core_rgb[2][j], s.spike_alpha};
        // An alpha of 0 lets each spike fade out towards its tip.
        const FxRgba tip = {b->spike_tip_rgb[0][j], b->spike_tip_rgb[1][j], b->spike_tip_rgb[2][j], 0};
        Vec c;
        float dc = 0.0f;
        point_view_transform(&cloud.centre, h->view, &c, &dc);
        for (int32_t i = 0; i < kSpikes; ++i) {
            Vec t;
            float dt = 0.0f;
            point_view_transform(&cloud.tips[i], h->view, &t, &dt);
            Vec quad[4];
            float depth[2] = {dc, dt};
            fx_beam_quad(quad, c, t, depth, b->spike_base_width[j], b->spike_tip_width[j]);
            dc = depth[0];  // the nearest depth so far places every later ray
            for (int n = 0; n < 4; ++n) {
                q.v[n].colour = n < 2 ? core : tip;
                q.v[n].x = quad[n].x, q.v[n].y = quad[n].y, q.v[n].z = quad[n].z;
            }
            fx_host().prim_add(&q, fx_bucket(dc));
        }
    }
}

// The light climbs by stages: in steps of 1024 to 4096 while charging, in steps of 2048 to 6144
// until the beam sets off, then 8192 in flight and full strength after landing. During the fade it
// loses 512 a frame, so full strength takes 32 frames to go dark.
void beam_light(const EffectWorkHeader* h, ArcBeamPart* b, int32_t p) {
    if (p > kEffectPhaseFadeLast) return;
    // The light stays with the attacker until the beam travels, then follows the head.
    b->light_pos = p <= 3 ? h->actor_point : b->head_point;
    int32_t& level = b->light_level;
    if (p <= kBeamCharging) {
        if (level <= 4095) level = (level < 3072 ? level : 3072) + 1024;
    } else if (p <= 3) {
        if (level <= 6143) level = (level < 4096 ? level : 4096) + 2048;
    } else if (p == kBeamTravelling) {
        level = 8192;
    } else if (p <= kEffectPhaseFadeMiddle) {
        level = kFull;
    } else {
        level = level - 512 < 0 ? 0 : level - 512;
    }
    fx_light_point(b->light_slot, static_cast<uint16_t>(b->light_flags), b->light_rgb, level, b->light_pos, kLight);
}

float share(float base, int32_t part) { return base * static_cast<float>(part) / kFullF; }
// The part must lie between 0 and kFull, or the result no longer fits a byte. An alpha of 0x80
// with a part of 0x2000 gives 64.
uint8_t share(uint8_t base, int32_t part) { return static_cast<uint8_t>(base * part / kFull); }

// The tail's sizes shrink with w from full to nothing, while the head's grow with d from their
// landed size to twice that. At a fade of 0 the head's formulas give the sizes it already has,
// such as 2 * 10 = 20 for the disc, so the change starts without a jump.
void beam_fade(ArcBeamPart* b) {
    const int32_t f = b->fade;
    const int32_t m = f < kFull ? f : kFull;
    const int32_t w = kFull - m, d = kFull + m;
    // The whole fade value is added each time, so the tail sets off slowly and speeds up towards
    // the target. The sum is made in 64 bits before it is capped.
    b->sweep = static_cast<int32_t>(int64_t{b->sweep} + f > kFadeEnd ? kFadeEnd : int64_t{b->sweep} + f);
    b->disc_radius[0] = share(b->disc_radius_base, w);
    b->glow_radius[0] = share(b->glow_radius_base, w);
    b->disc_radius[1] = b->spread * b->disc_radius_base * static_cast<float>(d) / kFullF;
    b->glow_radius[1] = b->spread * b->glow_radius_base * static_cast<float>(d) / kFullF;
    b->spike_length[1] = b->spread * b->spike_base[0] * static_cast<float>(d) / kFullF;
    b->spike_base_width[0] = share(b->spike_base[1], w);
    b->spike_base_width[1] = b->spread * b->spike_base[1] * static_cast<float>(d) / kFullF;
    b->spike_tip_width[0] = share(b->spike_base[2], w);
    b->spike_tip_width[1] = b->spread * b->spike_base[2] * static_cast<float>(d) / kFullF;
    b->band_width = share(b->band_width_max, w);
    if (f >= kFull) {
        // Falls from kFull to 0 over the second half of the fade, so the alphas start to drop only
        // after the tail has shrunk away.
        const int32_t k = kFadeEnd - f;
        b->spike_alpha = share(b->spike_alpha_max, k);
        b->disc_centre_rgba.a = share(b->disc_centre_alpha_max, k);
        b->disc_rim_rgba.a = share(b->disc_rim_alpha_max, k);
    }
}

void beam_update(EffectWorkHeader* h, ArcBeamPart* b) {
    // The phase as it was when the update began. The tests below use it, so a phase set further
    // down takes full effect on the next frame.
    const int32_t p = b->phase;
    BeamScratch s;
    s.from = h->actor_point;
    s.to = h->target_point0;
    // A high target point is brought down to the ceiling, so the beam ends near the ground where
    // the splash opens.
    if (s.to.y > kGroundCeiling) s.to.y = kGroundCeiling;
    s.dir = {s.to.x - s.from.x, s.to.y - s.from.y, s.to.z - s.from.z};
    b->origin = h->actor_point;
    path_build(b, &s);
    discs_build(b, &s);
    spikes_build(b, &s);
    fx_shock_ring_build(b->count, b->halo, h->actor_point, &s.halo);
    band_draw(h, b, s);
    discs_draw(h, b, s);
    spikes_draw(h, b, s);
    fx_shock_ring_draw(h, b->halo, s.halo);
    beam_light(h, b, p);

    // Also set further down on the frame the beam arrives, so that the landing work starts at
    // once.
    bool landing = p == kBeamLanding;
    if (p == kBeamCharging) {
        // The size is taken before the ramp moves. At 512 a frame the ramp needs 32 updates to
        // fill, so the discs are fully grown on the update of frame 32.
        b->disc_radius[0] = share(b->disc_radius_base, b->disc_grow);
        b->glow_radius[0] = share(b->glow_radius_base, b->disc_grow);
        b->disc_grow = raised(b->disc_grow, b->disc_grow_speed);
    } else if (p >= kBeamCloud) {
        b->spike_ramp[0] = raised(b->spike_ramp[0], b->spike_ramp_speed);
        if (p >= kBeamHalo) b->halo.ramp = raised(b->halo.ramp, b->halo.ramp_speed);
        if (p == kBeamTravelling) {
            b->disc_radius[0] = b->disc_radius[1] = b->disc_radius_base;
            b->glow_radius[0] = b->glow_radius[1] = b->glow_radius_base;
            b->sweep += b->sweep_speed;
            // At 1536 a frame the sweep passes kFull on the eleventh step, 16896, and is cut back
            // to it.
            if (b->sweep > kFull) {
                b->sweep = kFull;
                b->phase = kBeamLanding;
                landing = true;
            }
        }
        // Comes after the travelling branch, which resets the head to its plain size; on the
        // arrival frame this must have the last word.
        if (landing) {
            b->disc_radius[1] = b->disc_radius_base * b->spread;
            b->glow_radius[1] = b->glow_radius_base * b->spread;
            b->spike_ramp[1] += b->spike_ramp_speed;
            // Reaching kFull exactly is not enough: at 4096 a step the ramp stands at kFull after
            // four steps, and the fifth moves the phase on.
            if (b->spike_ramp[1] > kFull) {
                b->spike_ramp[1] = kFull;
                b->phase = kBeamLanded;
            }
        }
        if (p >= kEffectPhaseFadeLast) beam_fade(b);
    }
    // The hit is raised from the arrival frame on, throughout the landed time and the fade.
    if ((p >= kBeamLanding && p <= kEffectPhaseFadeLast) || (p == kBeamTravelling && landing)) h->hit = 1;
    // Must follow the line above, which may just have raised the hit again on the last fading
    // frame.
    if (b->fade >= kFadeEnd) {
        b->fade = kFadeEnd;
        b->phase = kEffectPhaseEnded;
        h->hit = 0;
    }
    ++b->count;
}

// ---- the splash below the target ----

constexpr int32_t kRipples = 5;
// Serves both directions of the dome: 16 steps of 2048 go from top to bottom, and 16 of 4096 go
// once round.
constexpr int32_t kDomeRows = 17;
constexpr int32_t kCrownPoints = 9;
constexpr int32_t kRingPoints = 17;
constexpr int32_t kDomeAlphaStep = 4;
constexpr int32_t kDomeAlphaGone = 5;

// Five ripples share one look and differ only in their ramps. The crowns and the rings on the
// ground each have a group of their own.
struct RippleGroup {
    int32_t ripple[kRipples];
    int32_t ripple_speed;
    float ripple_radius, ripple_height;
    int16_t uv_scroll[2], uv_div[2], uv_cell[2];
    FxRgba main_rgba, fringe_rgba;
};

struct SplashPart {
    uint32_t tex[3];
    Vec centre;
    int32_t count;
    int32_t phase;
    int32_t dome_ramp, dome_ramp_speed;
    float dome_radius, dome_rise;
    int16_t uv_scroll[2], uv_div[2], uv_cell[2], uv_offset2[2];
    FxRgba dome_upper_rgba, dome_lower_rgba;
    RippleGroup crowns, ground_rings;
};

struct RippleAlphas {
    uint8_t main, fringe;
};

struct SplashScratch {
    Vec dome[kDomeRows][kDomeRows];
    Vec crown_inner[kRipples][kCrownPoints], crown_outer[kRipples][kCrownPoints];
    RippleAlphas crown_alpha[kRipples];
    Vec ring[kRipples][3][kRingPoints];
    RippleAlphas ring_alpha[kRipples];
};

void ripple_group_init(RippleGroup* g, int16_t cell_u) {
    // Starts the ripples a fifth of a ramp apart, at 0, -3276, -6553, -9830 and -13107. At a speed
    // of 512 the second one first shows after seven steps.
    for (int32_t n = 0; n < kRipples; ++n) g->ripple[n] = -(kFull * n / kRipples);
    g->ripple_speed = 512;
    g->ripple_radius = 64.0f, g->ripple_height = 32.0f;
    g->uv_scroll[0] = 1, g->uv_scroll[1] = 1;
    g->uv_div[0] = 128, g->uv_div[1] = 64;
    g->uv_cell[0] = cell_u, g->uv_cell[1] = 64;
    g->main_rgba = {0xFF, 0x40, 0x00, 0x80};
    g->fringe_rgba = {0x80, 0x20, 0x00, 0x00};
}

void splash_init(SplashPart* s) {
    const int32_t textures[3] = {46, 46, 46};
    fx_textures_take(s->tex, textures, 3);
    s->count = 0, s->phase = 0;
    s->dome_ramp = 0, s->dome_ramp_speed = 1024;
    s->dome_radius = 40.0f, s->dome_rise = 16.0f;
    s->uv_scroll[0] = 1, s->uv_scroll[1] = -2;
    s->uv_div[0] = 128, s->uv_div[1] = 64;
    s->uv_cell[0] = 8, s->uv_cell[1] = 4;
    s->uv_offset2[0] = 16, s->uv_offset2[1] = 32;
    s->dome_upper_rgba = {0xFF, 0x40, 0x80, 0x80};
    s->dome_lower_rgba = {0x80, 0x40, 0x80, 0x80};
    ripple_group_init(&s->crowns, 16);
    ripple_group_init(&s->ground_rings, 8);
}

// Opacity is full for the first half of the ramp and then falls evenly to 0: at 0x3000 there is
// 4096 left, so 0x80 becomes 64. At 0x2000 the formula still gives the full value, so there is no
// step.
RippleAlphas ripple_alphas(const RippleGroup& g, int32_t v) {
    if (v <= 0x1FFF) return {g.main_rgba.a, g.fringe_rgba.a};
    const int32_t left = kFull - clamp_ramp(v);
    return {static_cast<uint8_t>(g.main_rgba.a * left / 8192), static_cast<uint8_t>(g.fringe_rgba.a * left / 8192)};
}

// Hides ripples still waiting below zero as well as those parked at kFull during the fade.
bool ripple_shown(int32_t v) { return v >= 1 && v <= kFull - 1; }

void splash_build(SplashScratch* s, const SplashPart* p) {
    const int32_t ramp = clamp_ramp(p->dome_ramp);
    float r = p->dome_radius * static_cast<float>(ramp) / kFullF;
    // Odd frames make the dome one hundredth larger, a slight shimmer.
    if (p->count & 1) r *= 1.01f;
    const float rise = p->dome_rise * static_cast<float>(ramp) / kFullF;
    for (int32_t i = 0; i < kDomeRows; ++i) {
        const int64_t a = int64_t{2048} * i;
        for (int32_t j = 0; j < kDomeRows; ++j) {
            const int64_t b = int64_t{4096} * j;
            // Row 0 is the top and the last row the bottom. At full size the top stands 40 + 16 =
            // 56 above the centre and the bottom 24 below it.
            s->dome[i][j] = plus(p->centre, {fx_sin16(b) * fx_sin16(a) * r, fx_sin16(a + 0x4000) * r + rise,
                                             fx_sin16(b + 0x4000) * fx_sin16(a) * r});
        }
    }
    for (int32_t n = 0; n < kRipples; ++n) {
        const RippleGroup& g = p->crowns;
        const float t = static_cast<float>(clamp_ramp(g.ripple[n])) / kFullF;
        // Radius and height grow together, so a crown opens and rises at once; its outer edge is a
        // fifth wider than its foot.
        const float radius = g.ripple_radius * t, height = g.ripple_height * t;
        for (int32_t k = 0; k < kCrownPoints; ++k) {
            const int64_t a = int64_t{4096} * k;
            s->crown_inner[n][k] = plus(p->centre, {fx_sin16(a) * radius, 0.0f, fx_sin16(a + 0x4000) * radius});
            s->crown_outer[n][k] =
                plus(p->centre, {fx_sin16(a) * (1.2f * radius), height, fx_sin16(a + 0x4000) * (1.2f * radius)});
        }
        s->crown_alpha[n] = ripple_alphas(g, g.ripple[n]);
    }
    for (int32_t n = 0; n < kRipples; ++n) {
        const RippleGroup& g = p->ground_rings;
        const float x = g.ripple_radius * static_cast<float>(clamp_ramp(g.ripple[n])) / kFullF;
        // Three circles bound two bands: halfway along the ramp x is 32 and the radii are 19.2, 32
        // and 44.8.
        const float radii[3] = {0.6f * x, x, 1.4f * x};
        for (int row = 0; row < 3; ++row) {
            for (int32_t k = 0; k < kRingPoints; ++k) {
                const int64_t a = int64_t{4096} * k;
                s->ring[n][row][k] =
                    plus(p->centre, {fx_sin16(a) * radii[row], 0.0f, fx_sin16(a + 0x4000) * radii[row]});
            }
        }
        s->ring_alpha[n] = ripple_alphas(g, g.ripple[n]);
    }
}

// Texture coordinates are 16-bit sums, as the texture scroll wraps.
int16_t s16(int64_t v) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(v))); }

struct UvRect {
    int16_t ua, va;
};

// Turns a corner and a cell size in texels into fractions of div: ua = 11, a cell of 8 and a div
// of 128 give 11/128 and 19/128. The corner order matches the one place uses.
void set_uv(FxQuadTexColours* q, UvRect r, const int16_t cell[2], const int16_t div[2]) {
    const int16_t ub = s16(int64_t{r.ua} + cell[0]), vb = s16(int64_t{r.va} + cell[1]);
    const float du = div[0], dv = div[1];
    const float u0 = fx_div(static_cast<float>(r.ua), du), u1 = fx_div(static_cast<float>(ub), du);
    const float v0 = fx_div(static_cast<float>(r.va), dv), v1 = fx_div(static_cast<float>(vb), dv);
    q->v[0].u = u0, q->v[0].v = v0;
    q->v[1].u = u1, q->v[1].v = v0;
    q->v[2].u = u1, q->v[2].v = v1;
    q->v[3].u = u0, q->v[3].v = v1;
}

// The first colour goes to the edge between the first two corners, the second to the opposite
// edge, so callers must pass corners to place in that order.
void set_colours(FxQuadTexColours* q, const FxRgba& a, const FxRgba& b) {
    q->v[0].colour = q->v[1].colour = a;
    q->v[2].colour = q->v[3].colour = b;
}

// Places the quad's corners in camera space; the bucket of their mean depth.
int32_t place(const EffectWorkHeader* h, FxQuadTexColours* q, const Vec& a, const Vec& b, const Vec& c, const Vec& d) {
    const Vec corners[4] = {a, b, c, d};
    float depth = 0.0f;
    prim_view_transform(corners, h->view, q, &depth);
    return fx_bucket(depth);
}

// The dome and the crowns keep the usual depth comparison.
void compare_depth(FxQuadTexColours* q) { q->head.tag &= ~(static_cast<uint32_t>(kFxCompareAlways) << 12); }

void dome_draw(const EffectWorkHeader* h, const SplashPart* p, const SplashScratch& s) {
    FxQuadTexColours q;
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(p->tex[0]), kBlendAdd);
    // Has to follow the prepare call, since it clears bits in the tag of the quad being set up.
    compare_depth(&q);
    set_colours(&q, p->dome_upper_rgba, p->dome_lower_rgba);
    // The scroll is worked out afresh from the count, so no running offset has to be stored.
    const int16_t u = s16(int64_t{p->uv_scroll[0]} * p->count), v = s16(int64_t{p->uv_scroll[1]} * p->count);
    const int16_t cu = p->uv_cell[0], cv = p->uv_cell[1];
    for (int32_t i = 0; i + 1 < kDomeRows; ++i) {
        for (int32_t j = 0; j + 1 < kDomeRows; ++j) {
            const int32_t bucket = place(h, &q, s.dome[i][j], s.dome[i][j + 1], s.dome[i + 1][j + 1], s.dome[i + 1][j]);
            set_uv(&q, {s16(int64_t{cu} * j + u), s16(int64_t{cv} * i - v)}, p->uv_cell, p->uv_div);
            fx_host().prim_add(&q, bucket);
            // The same quad is added a second time, with the scroll in u reversed and the cell
            // shifted by an offset and one row. The two layers slide across each other and add up
            // to a moving pattern.
            set_uv(&q, {s16(int64_t{cu} * j - u + p->uv_offset2[0]), s16(int64_t{cv} * (i + 1) - v + p->uv_offset2[1])},
                   p->uv_cell, p->uv_div);
            fx_host().prim_add(&q, bucket);
        }
    }
}

void crowns_draw(const EffectWorkHeader* h, const SplashPart* p, const SplashScratch& s) {
    const RippleGroup& g = p->crowns;
    FxQuadTexColours q;
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(p->tex[1]), kBlendAdd);
    compare_depth(&q);
    const int16_t u = s16(int64_t{g.uv_scroll[0]} * p->count), v = s16(int64_t{g.uv_scroll[1]} * p->count);
    const int16_t cu = g.uv_cell[0], cv = g.uv_cell[1];
    for (int32_t n = 0; n < kRipples; ++n) {
        if (!ripple_shown(g.ripple[n])) continue;
        set_colours(&q, with_alpha(g.main_rgba, s.crown_alpha[n].main), with_alpha(g.fringe_rgba, s.crown_alpha[n].fringe));
        for (int32_t k = 0; k + 1 < kCrownPoints; ++k) {
            const int32_t bucket = place(h, &q, s.crown_inner[n][k], s.crown_inner[n][k + 1], s.crown_outer[n][k + 1],
                                         s.crown_outer[n][k]);
            // Adding the ripple's number shifts its texture columns, so the crowns do not all show
            // the same picture.
            const int64_t c = n + 1 + k;
            set_uv(&q, {s16(cu * c + u), s16(int64_t{cv} * n - v)}, g.uv_cell, g.uv_div);
            fx_host().prim_add(&q, bucket);
            set_uv(&q, {s16(cu * c - u), s16(int64_t{cv} * (n + 1) - v)}, g.uv_cell, g.uv_div);
            fx_host().prim_add(&q, bucket);
        }
    }
}

void ground_rings_draw(const EffectWorkHeader* h, const SplashPart* p, const SplashScratch& s) {
    const RippleGroup& g = p->ground_rings;
    FxQuadTexColours q;
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(p->tex[2]), kBlendAdd);
    const int16_t u = s16(int64_t{g.uv_scroll[0]} * p->count), v = s16(int64_t{g.uv_scroll[1]} * p->count);
    const int16_t cu = g.uv_cell[0], cv = g.uv_cell[1];
    for (int32_t n = 0; n < kRipples; ++n) {
        if (!ripple_shown(g.ripple[n])) continue;
        const FxRgba main = with_alpha(g.main_rgba, s.ring_alpha[n].main);
        const FxRgba fringe = with_alpha(g.fringe_rgba, s.ring_alpha[n].fringe);
        // The inner band rises from the fringe to the bright circle, the outer falls off again.
        for (int band = 0; band < 2; ++band) {
            // Both bands share the middle circle, and both give it the main colour, so no seam
            // shows between them.
            const Vec* in = s.ring[n][band];
            const Vec* out = s.ring[n][band + 1];
            set_colours(&q, band == 0 ? fringe : main, band == 0 ? main : fringe);
            for (int32_t k = 0; k + 1 < kRingPoints; ++k) {
                const int32_t bucket = place(h, &q, in[k], in[k + 1], out[k + 1], out[k]);
                set_uv(&q, {s16(int64_t{cu} * (n + 1 + k) + u), s16(int64_t{cv} * (n + band) - v)}, g.uv_cell, g.uv_div);
                fx_host().prim_add(&q, bucket);
            }
        }
    }
}

// all_out is only ever cleared here, so the caller sets it to true first and passes it through
// both groups; it stays true only if every ripple has finished.
void ripples_advance(RippleGroup* g, bool fading, bool* all_out) {
    for (int32_t& r : g->ripple) {
        r += g->ripple_speed;
        if (!fading) {
            // Subtracting instead of resetting keeps the ripples evenly spaced: 16200 + 512 =
            // 16712 goes on at 328.
            if (r > kFull) r -= kFull;
        } else if (r >= kFull) {
            // In the fade a finished ripple is parked here, where ripple_shown hides it, rather
            // than sent round again.
            r = kFull;
        } else {
            *all_out = false;
        }
    }
}

void splash_update(const EffectWorkHeader* h, SplashPart* p) {
    // Takes only x and z from the target, so the splash lies at height 0 even when the target
    // point is higher.
    p->centre = {h->target_point0.x, 0.0f, h->target_point0.z};
    SplashScratch s;
    splash_build(&s, p);
    dome_draw(h, p, s);
    crowns_draw(h, p, s);
    ground_rings_draw(h, p, s);
    bool all_out = true;
    if (p->phase <= kEffectPhaseFadeMiddle) {
        p->dome_ramp = raised(p->dome_ramp, p->dome_ramp_speed);
        ripples_advance(&p->crowns, false, &all_out);
        ripples_advance(&p->ground_rings, false, &all_out);
    } else {
        // The old values are kept for the end test below. The check before subtracting stops the
        // bytes from wrapping round to nearly full.
        const uint8_t a = p->dome_upper_rgba.a, b = p->dome_lower_rgba.a;
        p->dome_upper_rgba.a = a < kDomeAlphaStep ? 0 : a - kDomeAlphaStep;
        p->dome_lower_rgba.a = b < kDomeAlphaStep ? 0 : b - kDomeAlphaStep;
        ripples_advance(&p->crowns, true, &all_out);
        ripples_advance(&p->ground_rings, true, &all_out);
        // An old alpha of 4 or less has just become 0, so the splash ends on the frame that takes
        // the last of the dome away, provided the ripples are out too.
        if (a < kDomeAlphaGone && b < kDomeAlphaGone && all_out) p->phase = kEffectPhaseEnded;
    }
    ++p->count;
}

// ---- the module ----

constexpr int32_t kOwnerJoints[] = {78};
constexpr int32_t kStreaksStop = 30;
constexpr int32_t kCloudAt = 32;
constexpr int32_t kHaloFrom = 33;
constexpr int32_t kTravelFrom = 68;
constexpr int32_t kFadeFrom = 200;
constexpr int32_t kLastFrame = 501;
// The first half of the fade takes 16 steps and the second, slower half 22, so the beam needs 38
// frames to go.
constexpr int32_t kFadeStepEarly = 1024, kFadeStepLate = 768;
// Gives no cap of its own; the end comes from end_state, with kLastFrame as the limit tested in
// b017_main.
constexpr FxEnding kEnding = {.cap = 0, .rule = FxCap::none, .hit_answer = kFxHit};
// Two points a streak, wrapping one spacing past the centre.
constexpr FxConvergeShape kStreakShape = {2, 1, 1.0f};

const FxConvergeLook kStreaks = {.stagger = 150, .speed = 1024, .accel = 20, .radius = 32.0f, .width = 0.8f,
                                 .spacing = 2816, .head_rgba = {0xFF, 0x80, 0x40, 0xFF},
                                 .tail_rgba = {0x80, 0x20, 0x10, 0xFF}};

struct Work {
    EffectWorkHeader header;
    ArcBeamPart beam;
    SplashPart splash;
    FxConvergePart streaks;
};
static_assert(sizeof(Work) <= 0x8000);

}  // namespace

extern const uint32_t b017_work_size = 1096;

void b017_prolog() {}

void b017_epilog() { fx_release_lights(1); }

int32_t b017_main(void* work, int32_t command) {
    auto* w = static_cast<Work*>(work);
    EffectWorkHeader* h = &w->header;
    // A command of zero or more sets up, a negative one runs a frame. Parts are cleared before
    // their setup because the setups leave some fields at zero, such as the spike ramps.
    if (command >= 0) {
        std::memset(&w->beam, 0, sizeof w->beam);
        std::memset(&w->splash, 0, sizeof w->splash);
        std::memset(&w->streaks, 0, sizeof w->streaks);
        fx_frame_start(h);
        fx_converge_init(&w->streaks, kStreaks);
        beam_init(h, &w->beam);
        splash_init(&w->splash);
        fx_frame_bind(kOwnerJoints, 1);
        return kFxGoOn;
    }
    const int32_t f = h->frame;
    fx_frame_tick_begin(h);
    ArcBeamPart& beam = w->beam;
    if (w->streaks.phase <= kEffectPhaseFadeLast) fx_converge_update(h, &w->streaks, kStreakShape);
    // Unlike the streaks, the beam is updated even after it has ended, since the splash may still
    // be fading.
    beam_update(h, &beam);
    // Tests the phase the beam has just left behind, so the splash opens on the very frame the
    // beam arrives.
    if (beam.phase >= kBeamLanding) splash_update(h, &w->splash);
    if (f >= kStreaksStop) fx_phase_floor(&w->streaks.phase, kEffectPhaseFadeLast);
    if (f == kCloudAt) fx_phase_floor(&beam.phase, kBeamCloud);
    if (f >= kHaloFrom) fx_phase_floor(&beam.phase, kBeamHalo);
    if (f >= kTravelFrom) fx_phase_floor(&beam.phase, kBeamTravelling);
    // The splash is sent into its fade only on the frame that really raises the beam's phase.
    // Doing it on every later frame would overwrite the splash's ended phase, and the test for
    // both being over would not be met.
    if (f >= kFadeFrom && fx_phase_floor(&beam.phase, kEffectPhaseFadeLast)) w->splash.phase = kEffectPhaseFadeLast;
    if (beam.phase >= kEffectPhaseFadeLast) {
        beam.fade += beam.fade < kFull ? kFadeStepEarly : kFadeStepLate;
        if (beam.fade > kFadeEnd) beam.fade = kFadeEnd;
        // Beam and splash fade at their own pace, so the effect waits for the later of the two.
        if (beam.phase == kEffectPhaseEnded && w->splash.phase == kEffectPhaseEnded) {
            h->end_state = kEffectEndStateEnded;
            h->hit = 0;
        }
        // Ends the effect at this frame even if one of the two has not finished.
        if (f >= kLastFrame) {
            h->end_state = kEffectEndStateEnded;
            h->hit = 0;
        }
    }
    return fx_frame_tick_end(h, kEnding);
}
