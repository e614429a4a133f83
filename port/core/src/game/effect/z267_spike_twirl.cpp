// z267: from the acting monster a glow disc swells, 32 spikes turn outward, the
// picture twirls about it and twelve tilted rings spread that magnify what lies
// behind them; bursts of sprites fly off every target, the whole screen ripples
// faintly and a point light rises at the targets' centre. Hit on ticks 46 to
// 109; it ends by itself on tick 119, long before its cap of 250.
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/effect/effect_work.h"
#include "port/core/src/game/fxkit/fx_actor_rows.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_glow_disc.h"
#include "port/core/src/game/fxkit/fx_sprite_sets.h"

namespace {

constexpr int32_t kActorJoint = 1;
// The order matters: part_init() hands the textures out by index, so entry 1 goes to the spikes
// and entry 3 to the burst sprites.
constexpr int32_t kTextures[5] = {46, 37, 1, 18, 45};
constexpr FxEnding kEnding = {250, FxCap::at_least, kFxHit};
constexpr SBL_LightPointDesc kLight = {0.99f, 3.5f, 2};
constexpr int32_t kBlendAdd = 1, kBlendAlpha = 0;

// The schedule: from each frame on, the phase is raised to at least its stage.
constexpr int32_t kGrowFrom = 10, kSpreadFrom = 30, kStrikeFrom = 45, kWaneFrom = 90, kFadeFrom = 100;
// advance() compares these with <= and == against the shared kEffectPhase values, so their numeric
// order is part of the logic, not just their identity.
enum Phase : int32_t { kTwirling = 0, kGrowing = 1, kSpreading = 2, kStriking = 3 };

constexpr int32_t kSpikes = 32;
constexpr int32_t kBurstSprites = 64;
// The 33 points are 32 segments of 0x800 plus a repeat of the first point at 0x10000, which closes
// each circle. The 17 alphas are one for the centre plus one for each of the 16 rings.
constexpr int32_t kTwirlRings = 16, kTwirlPoints = 33, kTwirlAlphas = 17, kTwirlOpaqueRings = 8;
// Point 24 repeats point 0 a full turn later, so segment n can use n + 1 without wrapping.
constexpr int32_t kRings = 12, kRingPoints = 25, kRingSegments = 24;
constexpr float kRingInnerRadius = 150.0f, kRingOuterRadius = 182.0f;
constexpr int32_t kRingFading = 0x3000;
// 33 rows bound 32 strips, and 32 steps of 15 run from y 240 down to -240. A change to the row
// count or to kRippleRowStep must keep that product at twice kHalfH, or the grid no longer spans
// that height.
constexpr int32_t kRippleRows = 33, kRippleStrips = 32, kRippleColumns = 3;
constexpr float kRippleRowStep = 15.0f, kRippleWobble = 8.0f;
constexpr float kFocal = 633.0f, kHalfW = 320.0f, kHalfH = 240.0f;
constexpr float kEvenSpikeReach = 1.05f, kRingMagnify = 0.6f;
constexpr int32_t kBurstRoll = 0x1DCAB;  // the x turn the rings' last build leaves behind
constexpr int32_t kLightRise = 0x1000, kLightRiseCeiling = 0x3000, kLightFall = 0x300;

enum LightState : int32_t { kLightOff = 0, kLightRising = 1, kLightFalling = 2 };

// State that lasts from tick to tick. part_init() clears it with memset, so members must stay
// plain data, and any rate not set there stays zero. The levels and phases are fixed point with
// 16384 as one, and angles take 0x10000 as a full turn.
struct Part {
    uint32_t tex_spare_46, tex_spike, tex_spare_1, tex_burst, tex_spare_45;
    float copy_depth;
    Vec origin;
    Vec centre;
    // Set by update() just before each draw_bursts() call to select the row of target_matrix.
    int32_t target_index;
    Vec target_pos[kEffectWorkRows];
    int32_t ticks;
    int32_t phase;
    // Follows the actor on every update, unlike origin, which stops following in the last fade.
    // The twirl is drawn here, the first disc and the spikes at origin.
    Vec origin_now;
    int32_t disc_fall_step;
    Vec disc_pos[2];
    float disc_radius[2];
    float disc_halo;
    int32_t disc_odd_angle;
    float disc_odd_scale;
    int32_t disc_level[2];
    int32_t disc_rise_step;
    FxRgba disc_centre_rgba, disc_rim_rgba;
    int32_t spike_level, spike_step, spike_thin, spike_spin;
    float spike_width[2];
    float spike_length;
    uint8_t spike_root_rgba[4], spike_tip_rgba[4];
    int32_t twirl_opacity, twirl_opacity_step;
    float twirl_plain_x[kTwirlRings][kTwirlPoints], twirl_plain_y[kTwirlRings][kTwirlPoints];
    float twirl_twist_x[kTwirlRings][kTwirlPoints], twirl_twist_y[kTwirlRings][kTwirlPoints];
    int32_t twirl_spin;
    float twirl_radius[2];
    float twirl_growth;
    int32_t twirl_level, twirl_step;
    uint8_t twirl_rgb[3];
    uint8_t twirl_alpha;
    uint8_t twirl_ring_alpha[kTwirlAlphas];
    Mtx ring_matrix[kRings];
    Vec ring_pos[kRings];
    Vec ring_inner[kRingPoints], ring_outer[kRingPoints];
    // Negative values are a delay before the ring starts; from zero up the value is the ring's
    // age, which drives its scale and alpha.
    int32_t ring_phase[kRings];
    int32_t ring_speed;
    uint8_t ring_rgba[8];  // inner and outer interleaved: R R G G B B A A
    int32_t ripple_rate_x, ripple_rate_y, ripple_level, ripple_step;
    uint8_t ripple_rgba[2][4];
    Mtx target_matrix[kEffectWorkRows];
    int32_t burst_phase[kBurstSprites];
    int32_t burst_speed, burst_accel, burst_spin;
    float burst_radius;
    float burst_size_base, burst_size_grow, burst_size_var;
    uint8_t burst_rgba[4];
    int32_t light_state, light_level, light_slot, light_flags;
    uint8_t light_rgb[3];
    Vec light_pos;
};

struct Layout {
    EffectWorkHeader header;
    Part part;
};
// z267_main() casts the work pointer straight to Layout, so both the header and the part have to
// fit in the slot area.
static_assert(sizeof(Layout) <= kEffectSlotAreaBytes);

// Per-tick results handed from the build functions to the draw functions. update() leaves it
// uninitialised, so every build has to run before the first draw reads it.
struct Scratch {
    DiscShape disc[2];
    float disc_halo_radius[2];
    Vec spike_origin;
    Vec spike_tip[kSpikes];
    bool spike_on;
    uint8_t spike_root_alpha;
    float spike_w[2];
    Vec burst_offset[kBurstSprites];
    float burst_size[kBurstSprites];
    uint8_t burst_alpha[kBurstSprites];
    uint8_t ring_alpha[kRings][2];
    Vec ripple_base[kRippleColumns][kRippleRows], ripple_a[kRippleColumns][kRippleRows],
        ripple_b[kRippleColumns][kRippleRows];
    uint8_t ripple_alpha[2];
};

// Both helpers clamp, so levels can be stepped again after reaching an end without overshooting.
// They expect a step that isn't negative.
int32_t rise(int32_t level, int32_t step) { return level + step < kFxLifeFull ? level + step : kFxLifeFull; }
int32_t fall(int32_t level, int32_t step) { return level - step > 0 ? level - step : 0; }

void set_rgba(uint8_t out[4], uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    out[0] = r, out[1] = g, out[2] = b, out[3] = a;
}

int part_init(Part* p) {
    std::memset(p, 0, sizeof(*p));
    uint32_t tex[5];
    const int all = fx_textures_take(tex, kTextures, 5);
    p->tex_spare_46 = tex[0], p->tex_spike = tex[1], p->tex_spare_1 = tex[2], p->tex_burst = tex[3];
    p->tex_spare_45 = tex[4];
    p->disc_fall_step = 1024;
    p->disc_radius[0] = 5.0f, p->disc_radius[1] = 10.0f;
    p->disc_halo = 2.0f;
    p->disc_odd_angle = 2048, p->disc_odd_scale = 1.05f;
    p->disc_rise_step = 1024;
    p->disc_centre_rgba = {0x60, 0x55, 0x50, 0x80};
    p->disc_rim_rgba = {0x60, 0x40, 0x00, 0x40};
    p->spike_step = 4096, p->spike_spin = 512;
    p->spike_width[0] = p->spike_width[1] = 4.0f;
    p->spike_length = 200.0f;
    set_rgba(p->spike_root_rgba, 0x70, 0x65, 0x60, 0x60);
    set_rgba(p->spike_tip_rgba, 0x70, 0x60, 0x30, 0x60);
    p->twirl_opacity_step = 1024;
    p->twirl_spin = 512;
    p->twirl_radius[0] = p->twirl_radius[1] = 10.0f;
    p->twirl_growth = 2.0f;
    p->twirl_step = 512;
    p->twirl_rgb[0] = 0x80, p->twirl_rgb[1] = 0x68, p->twirl_rgb[2] = 0x20;
    p->twirl_alpha = 0x60;
    // The same curve that build_twirl() computes at full opacity: flat at 0x60, then down by 0x0C
    // an entry to zero. build_twirl() rewrites the array before each draw.
    const uint8_t ring_alpha[kTwirlAlphas] = {0x60, 0x60, 0x60, 0x60, 0x60, 0x60, 0x60, 0x60, 0x60,
                                              0x54, 0x48, 0x3C, 0x30, 0x24, 0x18, 0x0C, 0x00};
    std::memcpy(p->twirl_ring_alpha, ring_alpha, sizeof ring_alpha);
    for (int32_t n = 0; n < kRingPoints; ++n) {
        // Widened to 64 bits and multiplied before dividing, so the angles are exact: n = 6 gives
        // 0x4000, a quarter turn, and n = 24 gives 0x10000, back at the start.
        const int64_t a = int64_t{0x10000} * n / kRingSegments;
        p->ring_inner[n] = {kRingInnerRadius * fx_sin16(a), 0.0f, kRingInnerRadius * fx_cos16(a)};
        p->ring_outer[n] = {kRingOuterRadius * fx_sin16(a), 0.0f, kRingOuterRadius * fx_cos16(a)};
    }
    // Spaces the ring starts evenly over one life. With a full life of 16384, ring 1 begins at
    // -1365 and ring 11 at -15018; at 768 a tick, ring 1 becomes positive on its second step.
    for (int32_t i = 0; i < kRings; ++i) p->ring_phase[i] = -(kFxLifeFull * i / kRings);
    p->ring_speed = 768;
    const uint8_t ring_rgba[8] = {0x80, 0x90, 0x80, 0x90, 0x60, 0x80, 0x00, 0x80};
    std::memcpy(p->ring_rgba, ring_rgba, sizeof ring_rgba);
    p->ripple_rate_x = 3416, p->ripple_rate_y = 2661;
    p->ripple_step = 1024;
    for (auto& c : p->ripple_rgba) set_rgba(c, 0xA0, 0x90, 0x80, 0x40);
    // Staggers the sprites by 256 each. The last one starts at -16128 and, at 903 a tick, turns
    // positive on its 18th step, so the burst builds up as a stream and not as one puff.
    for (int32_t k = 0; k < kBurstSprites; ++k) p->burst_phase[k] = -256 * k;
    p->burst_speed = 903;
    p->burst_radius = 32.0f;
    p->burst_size_base = 4.0f, p->burst_size_grow = 12.0f, p->burst_size_var = 4.0f;
    set_rgba(p->burst_rgba, 0x70, 0x60, 0x50, 0x40);
    p->light_slot = kFxLightSlot;
    p->light_flags = 4;
    p->light_rgb[0] = 0xA0, p->light_rgb[1] = 0xA0, p->light_rgb[2] = 0x80;
    return all;
}

Vec view_point(const EffectWorkHeader& h, const Vec& p, float* depth) {
    Vec out = {};
    point_view_transform(&p, h.view, &out, depth);
    return out;
}

// Places one disc at the actor and one at the targets' centre. The halo radius that comes back is
// kept because draw_discs() uses it as a depth allowance when it picks the bucket.
void build_discs(Part* p, Scratch* s) {
    p->disc_pos[0] = p->origin;
    p->disc_pos[1] = p->centre;
    for (int d = 0; d < 2; ++d) {
        s->disc_halo_radius[d] = fx_flicker_circles(&s->disc[d], p->ticks, p->disc_level[d], p->disc_radius[d],
                                                    p->disc_halo, p->disc_odd_angle, p->disc_odd_scale,
                                                    kFxDiscSegments);
    }
}

// Computes the spikes in world space from the tick count alone, so no per-spike state is stored.
// Angle a is the elevation and b the heading; together they make a unit direction that is scaled
// by the length.
void build_spikes(const Part& p, Scratch* s) {
    s->spike_origin = p.origin;
    // Even ticks stretch the spikes by five percent, so they flicker: at full level the length
    // alternates between 200 and 210.
    const float reach = (p.ticks & 1) ? 1.0f : kEvenSpikeReach;
    const int32_t level = p.spike_level > 0 ? p.spike_level : 0;
    const float length = p.spike_length * reach * static_cast<float>(level) / 16384.0f;
    s->spike_on = p.spike_level >= 0;
    // Elevation advances 512 a tick, a full turn in 128 ticks, and heading a quarter as fast. The
    // 64-bit products keep the growing tick count from overflowing.
    int64_t a = int64_t{p.spike_spin} * p.ticks + 0x2B8A3, b = int64_t{p.spike_spin / 4} * p.ticks + 0x07BC;
    const Vec& o = p.origin;
    for (int32_t n = 0; n < kSpikes; ++n) {
        s->spike_tip[n] = {o.x + fx_sin16(b) * fx_cos16(a) * length, o.y + fx_sin16(a) * length,
                           o.z + fx_cos16(b) * fx_cos16(a) * length};
        // Large uneven steps scatter neighbouring spikes over the sphere instead of lining them
        // up.
        a += 0x6385, b += 0x9364;
    }
    s->spike_root_alpha = p.spike_root_rgba[3];
    for (int j = 0; j < 2; ++j) {
        // The width falls to zero as spike_thin rises to full. This is how the spikes vanish in
        // the fades, since their length is held at full there.
        s->spike_w[j] = static_cast<float>(kFxLifeFull - p.spike_thin) * p.spike_width[j] / 16384.0f;
    }
}

// Turns each sprite's phase into an offset, size and alpha. The offsets are relative to a target,
// so one build serves all targets and only the matrix differs between them.
void build_burst(const Part& p, Scratch* s) {
    for (int64_t k = 0; k < kBurstSprites; ++k) {
        int32_t ph = p.burst_phase[k];
        // Sprites that haven't started are still negative here; clamping a local copy keeps the
        // arithmetic in range without losing the remaining delay.
        ph = ph < 0 ? 0 : (ph > kFxLifeFull ? kFxLifeFull : ph);
        // A full life is a quarter turn, so e runs from 0 to 1 and slows towards the end: sprites
        // shoot out fast and then settle at burst_radius.
        const float e = fx_sin16(ph);
        const int64_t a = 0x9863 + 0x2358 * k, b = 0x2356 + 0x5358 * k, c = 0x5423 + 0x5853 * k;
        // At the end of its life a sprite measures 4 + 12 plus or minus up to 4, so between 12 and
        // 20, with c giving each one its own share.
        s->burst_size[k] = e * (p.burst_size_var * fx_sin16(c) + p.burst_size_grow) + p.burst_size_base;
        const float r = e * p.burst_radius;
        const float q = fx_sin16(a - 0x4000) * r;
        s->burst_offset[k] = {fx_sin16(b) * q, fx_sin16(a) * r, fx_cos16(b) * q};
        const int32_t full = p.burst_rgba[3];
        // Opaque for the first half of life, then linear to zero. With full = 0x40, phase 0x2000
        // still gives 64, 0x3000 gives 32 and 0x4000 gives 0, so there is no jump at the switch.
        s->burst_alpha[k] = static_cast<uint8_t>(ph < 0x2000 ? full : ((kFxLifeFull - ph) * full) >> 13);
    }
}

// Builds two sets of circles about the same centre: the plain set is where the mesh is drawn, the
// twisted set is where the picture is sampled. Their difference in angle is the twirl.
void build_twirl(Part* p) {
    // Grows from 1 to 3 with the level, so the outermost circle goes from radius 10 to 30.
    const float growth = 1.0f + p->twirl_growth * static_cast<float>(p->twirl_level) / 16384.0f;
    const int32_t a = p->twirl_alpha;
    const int64_t o = p->twirl_opacity;
    for (int32_t m = 0; m < kTwirlAlphas; ++m) {
        // Entry 0 is the centre and entry r + 1 is ring r. With a = 0x60, entries up to 8 keep
        // 0x60, entry 12 has 0x30 and entry 16 has 0, so the mesh's outer edge blends into the
        // untouched picture.
        const int64_t shade = m < kTwirlOpaqueRings ? a : a - a * (m - kTwirlOpaqueRings) / kTwirlOpaqueRings;
        p->twirl_ring_alpha[m] = static_cast<uint8_t>(shade * o / 16384);
    }
    const float sin_w_scale = 16384.0f;
    for (int32_t r = 0; r < kTwirlRings; ++r) {
        const float reach = static_cast<float>(r + 1) * 0.0625f;
        const float rx = p->twirl_radius[0] * growth * reach, ry = p->twirl_radius[1] * growth * reach;
        const int64_t w = int64_t{p->twirl_spin} * p->ticks + int64_t{0x2453} * r;
        // The sine is scaled to 16384, so a ring swings at most a quarter turn either way. The
        // offset per ring in w makes neighbouring rings swing out of step.
        const float swing = fx_sin16(w) * sin_w_scale;
        for (int32_t m = 0; m < kTwirlPoints; ++m) {
            const int64_t theta = int64_t{0x800} * m;
            const int64_t t = fx_trunc(swing + static_cast<float>(theta));
            p->twirl_plain_x[r][m] = rx * fx_cos16(theta);
            p->twirl_plain_y[r][m] = rx * fx_sin16(theta);
            p->twirl_twist_x[r][m] = ry * fx_cos16(t);
            p->twirl_twist_y[r][m] = ry * fx_sin16(t);
        }
    }
}

// Lays a flat grid over the view and two displaced copies of it. As in the twirl, the flat grid
// gives positions and the copies give the sampling points. The copies use sine and cosine of the
// same angle, so they wobble a quarter turn apart.
void build_ripple(const Part& p, Scratch* s) {
    int64_t a = int64_t{p.ripple_rate_y} * p.ticks + 0x7886, b = int64_t{p.ripple_rate_x} * p.ticks + 0x7583;
    const float xs[kRippleColumns] = {-kHalfW, 0.0f, kHalfW};
    for (int32_t i = 0; i < kRippleRows; ++i) {
        const float y = kHalfH - kRippleRowStep * static_cast<float>(i);
        const bool inner_row = i > 0 && i < kRippleRows - 1;
        for (int32_t c = 0; c < kRippleColumns; ++c) {
            const Vec base = {xs[c], y, -kFocal};
            s->ripple_base[c][i] = base;
            float ax = 0.0f, bx = 0.0f, ay = kRippleWobble * fx_sin16(a), by = kRippleWobble * fx_cos16(a);
            // Only the middle column is shifted sideways; the outer two keep their x, so sampling
            // isn't pushed past the left and right edges. The middle column's first and last rows
            // also keep their y.
            if (c == 1) {
                ax = kRippleWobble * fx_sin16(b - 0x4000), bx = kRippleWobble * fx_sin16(b);
                if (!inner_row) ay = by = 0.0f;
            }
            s->ripple_a[c][i] = {base.x + ax, base.y + ay, base.z};
            s->ripple_b[c][i] = {base.x + bx, base.y + by, base.z};
        }
        a += 0x1353, b += 0x2353;
    }
    for (int j = 0; j < 2; ++j) {
        s->ripple_alpha[j] = static_cast<uint8_t>(int64_t{p.ripple_rgba[j][3]} * p.ripple_level / 16384);
    }
}

// Borrows the header's root transform to compute a matrix per ring and leaves the last ring's
// values in it. Code that runs later must set position, rotation and scale again before calling
// fx_transform().
void build_rings(EffectWorkHeader* h, Part* p, Scratch* s) {
    for (int32_t i = 0; i < kRings; ++i) {
        int32_t ph = p->ring_phase[i];
        if (ph <= 0) {
            // A ring that hasn't started follows the actor. Once its phase is positive the
            // position is left alone, so it spreads from where the actor stood at its start.
            p->ring_pos[i] = h->actor_point;
            ph = 0;
        } else if (ph > kFxLifeFull) {
            ph = kFxLifeFull;
        }
        h->root_rotation[0] = 0x5863 + 0x2358 * i;
        h->root_rotation[1] = 0x2356 + 0x5358 * i;
        h->root_rotation[2] = 0;
        h->root_position = p->ring_pos[i];
        // Doubles as the growth: the ring geometry is built once at full size, and age scales it
        // up from nothing.
        const float scale = static_cast<float>(ph) / 16384.0f;
        h->root_scale = {scale, scale, scale};
        fx_transform(h);
        MtxCopy34(h->root_modelview, p->ring_matrix[i]);
        for (int j = 0; j < 2; ++j) {
            const int32_t full = p->ring_rgba[6 + j];
            // Holds full alpha for three quarters of the life, then drops linearly. For the outer
            // edge, with full = 0x80, phase 0x3800 gives 2048 * 128 >> 12 = 64. The inner edge has
            // full = 0, so it stays transparent throughout.
            s->ring_alpha[i][j] = static_cast<uint8_t>(ph < kRingFading ? full : (full * (kFxLifeFull - ph)) >> 12);
        }
    }
}

void draw_discs(const EffectWorkHeader& h, const Part& p, const Scratch& s) {
    const FxRgba rim = p.disc_rim_rgba;
    for (int d = 0; d < 2; ++d) {
        float depth = 0.0f;
        const Vec c = view_point(h, p.disc_pos[d], &depth);
        const int32_t bucket = fx_bucket(depth, 2.0f * s.disc_halo_radius[d]);
        fx_glow_disc_draw(c, bucket, p.disc_centre_rgba, rim, {rim.r, rim.g, rim.b, 0}, s.disc[d]);
    }
}

// Draws each spike as a beam from the shared origin to its tip. The tip colour gets alpha 0, so
// the spike fades out along its length.
void draw_spikes(const EffectWorkHeader& h, const Part& p, const Scratch& s) {
    if (!s.spike_on) return;
    FxQuadTexColours q;
    // A texture gone since the start leaves the spikes queued without one.
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(p.tex_spike), kBlendAdd);
    const uint8_t* rr = p.spike_root_rgba;
    const uint8_t* tr = p.spike_tip_rgba;
    const FxRgba root = {rr[0], rr[1], rr[2], s.spike_root_alpha}, tip = {tr[0], tr[1], tr[2], 0};
    float running = 0.0f;
    const Vec r = view_point(h, s.spike_origin, &running);
    for (int32_t n = 0; n < kSpikes; ++n) {
        float tip_depth = 0.0f;
        const Vec t = view_point(h, s.spike_tip[n], &tip_depth);
        Vec corners[4];
        float depths[2] = {running, tip_depth};
        fx_beam_quad(corners, r, t, depths, s.spike_w[0], s.spike_w[1]);
        // Not reset between spikes: each lies in the bucket of the nearest end so far.
        running = depths[0];
        for (int k = 0; k < 4; ++k) {
            q.v[k].colour = k < 2 ? root : tip;
            q.v[k].x = corners[k].x, q.v[k].y = corners[k].y, q.v[k].z = corners[k].z;
        }
        fx_host().prim_add(&q, fx_bucket(running));
    }
}

// Draws the sprites for the one target in target_index, whose target_matrix row must already be
// filled. Each centre is transformed first and the square is built around it afterwards, so the
// sprites face the camera.
void draw_bursts(const Part& p, const Scratch& s) {
    GfxQuadTex q;
    // A texture gone since the start leaves the burst queued without one.
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(p.tex_burst), kBlendAdd);
    const int32_t t = p.target_index;
    for (int64_t k = 0; k < kBurstSprites; ++k) {
        if (!fx_sprite_alive(p.burst_phase[k])) continue;
        const FxRgba colour = {p.burst_rgba[0], p.burst_rgba[1], p.burst_rgba[2], s.burst_alpha[k]};
        std::memcpy(&q.colour, &colour, sizeof colour);
        Vec c = {};
        float depth = 0.0f;
        point_view_transform(&s.burst_offset[k], p.target_matrix[t], &c, &depth);
        const float size = s.burst_size[k];
        // burst_spin is left at zero by part_init(), so the angle depends on k alone and each
        // sprite keeps its own fixed tilt.
        const int64_t theta = int64_t{p.ticks} * p.burst_spin + 0x20A0 * k - 0x18F0 * (k / 3);
        // The square's corners sit an eighth of a turn before its angle.
        fx_sprite_corners(&q, c, size, theta - 0x2000);
        fx_host().prim_add(&q, fx_bucket(depth, size));
    }
}

void prepare_copy_quad(FxQuadTexColours* q, int32_t blend) {
    fx_quad_tex_colours_prepare(q, kFxCameraSpace, nullptr, blend);
    fx_copy_quad_preset(q, blend);
}

// Draws a disc of screen-picture quads facing the camera: a fan in the middle, then 15 bands of 32
// quads out to the edge.
void draw_twirl(const EffectWorkHeader& h, const Part& p) {
    FxQuadTexColours q;
    prepare_copy_quad(&q, kBlendAdd);
    float unused_depth = 0.0f;
    const Vec c = view_point(h, p.origin_now, &unused_depth);
    const int32_t bucket = fx_bucket(p.copy_depth);
    struct Corner {
        int32_t ring;  // -1: the centre
        int32_t point;
    };
    auto quad = [&](const Corner (&corners)[4], uint8_t alpha01, uint8_t alpha23) {
        Vec plain[4], twisted[4];
        for (int n = 0; n < 4; ++n) {
            const Corner& k = corners[n];
            const bool centre = k.ring < 0;
            const float px = centre ? 0.0f : p.twirl_plain_x[k.ring][k.point];
            const float py = centre ? 0.0f : p.twirl_plain_y[k.ring][k.point];
            const float tx = centre ? 0.0f : p.twirl_twist_x[k.ring][k.point];
            const float ty = centre ? 0.0f : p.twirl_twist_y[k.ring][k.point];
            plain[n] = {c.x + px, c.y + py, c.z};
            twisted[n] = {c.x + tx, c.y + ty, c.z};
        }
        // The texture coordinates come from the twisted points and the positions from the plain
        // ones, so each spot shows the picture from a spot turned about the centre. Swapping the
        // two would distort the mesh's outline instead of the picture.
        fx_quad_screen_uv_scaled(&q, twisted, 1.0f);
        for (int n = 0; n < 4; ++n) {
            q.v[n].x = plain[n].x, q.v[n].y = plain[n].y, q.v[n].z = plain[n].z;
            q.v[n].colour = {p.twirl_rgb[0], p.twirl_rgb[1], p.twirl_rgb[2], n < 2 ? alpha01 : alpha23};
        }
        fx_host().prim_add(&q, bucket);
    };
    for (int32_t m = 0; m + 2 < kTwirlPoints; m += 2) {
        // Each quad covers two segments, so 16 of them close the circle. The first rim point
        // shares alpha entry 0 with the centre; this leaves no seam because entries 0 and 1 are
        // equal while kTwirlOpaqueRings is above zero.
        quad({{-1, 0}, {0, m}, {0, m + 1}, {0, m + 2}}, p.twirl_ring_alpha[0], p.twirl_ring_alpha[1]);
    }
    for (int32_t r = 1; r < kTwirlRings; ++r) {
        for (int32_t m = 0; m + 1 < kTwirlPoints; ++m) {
            // Corners 0 and 1 lie on ring r - 1, whose alpha is entry r, and corners 2 and 3 on
            // ring r with entry r + 1. Adjacent bands therefore agree along their shared circle.
            quad({{r - 1, m}, {r - 1, m + 1}, {r, m + 1}, {r, m}}, p.twirl_ring_alpha[r], p.twirl_ring_alpha[r + 1]);
        }
    }
}

// Draws the grid twice on the same positions, once additive and once alpha blended, each sampling
// its own displaced copy. Alpha peaks at 0x40, which keeps the ripple faint.
void draw_ripple(const Part& p, const Scratch& s) {
    FxQuadTexColours a, b;
    prepare_copy_quad(&a, kBlendAdd);
    prepare_copy_quad(&b, kBlendAlpha);
    const FxRgba ca = {p.ripple_rgba[0][0], p.ripple_rgba[0][1], p.ripple_rgba[0][2], s.ripple_alpha[0]};
    const FxRgba cb = {p.ripple_rgba[1][0], p.ripple_rgba[1][1], p.ripple_rgba[1][2], s.ripple_alpha[1]};
    for (int32_t half = 0; half < 2; ++half) {
        const int32_t c0 = half, c1 = half + 1;
        for (int32_t i = 0; i < kRippleStrips; ++i) {
            const Vec wa[4] = {s.ripple_a[c0][i], s.ripple_a[c1][i], s.ripple_a[c1][i + 1], s.ripple_a[c0][i + 1]};
            const Vec wb[4] = {s.ripple_b[c0][i], s.ripple_b[c1][i], s.ripple_b[c1][i + 1], s.ripple_b[c0][i + 1]};
            const Vec base[4] = {s.ripple_base[c0][i], s.ripple_base[c1][i], s.ripple_base[c1][i + 1],
                                 s.ripple_base[c0][i + 1]};
            fx_quad_screen_uv_scaled(&a, wa, 1.0f);
            fx_quad_screen_uv_scaled(&b, wb, 1.0f);
            for (int n = 0; n < 4; ++n) {
                a.v[n].x = b.v[n].x = base[n].x, a.v[n].y = b.v[n].y = base[n].y, a.v[n].z = b.v[n].z = base[n].z;
                a.v[n].colour = ca, b.v[n].colour = cb;
            }
            fx_host().prim_add(&a, 0);
            fx_host().prim_add(&b, 0);
        }
    }
    fx_host().efb_copy(kFxScreenCopyTarget, 0);
}

void draw_rings(const Part& p, const Scratch& s) {
    FxQuadTexColours q;
    prepare_copy_quad(&q, kBlendAlpha);
    const uint8_t* c = p.ring_rgba;
    const int32_t bucket = fx_bucket(p.copy_depth);
    for (int32_t i = 0; i < kRings; ++i) {
        if (!fx_sprite_alive(p.ring_phase[i])) continue;
        const FxRgba inner = {c[0], c[2], c[4], s.ring_alpha[i][0]}, outer = {c[1], c[3], c[5], s.ring_alpha[i][1]};
        for (int32_t n = 0; n < kRingSegments; ++n) {
            const Vec corners[4] = {p.ring_inner[n], p.ring_inner[n + 1], p.ring_outer[n + 1], p.ring_outer[n]};
            prim_view_transform(corners, p.ring_matrix[i], &q, nullptr);
            // The picture is sampled where the ring itself appears on screen, but with coordinates
            // scaled by 0.6. Each quad then shows a patch smaller than itself, which looks
            // enlarged.
            Vec seen[4];
            for (int k = 0; k < 4; ++k) seen[k] = {q.v[k].x, q.v[k].y, q.v[k].z};
            fx_quad_screen_uv_scaled(&q, seen, kRingMagnify);
            for (int k = 0; k < 4; ++k) q.v[k].colour = k < 2 ? inner : outer;
            fx_host().prim_add(&q, bucket);
        }
    }
}

// Moves the light level by its state and submits the light at the targets' centre. It runs before
// advance(), so a state set there takes effect on the next tick.
void light(Part* p) {
    p->light_pos = p->centre;
    if (p->light_state == kLightFalling && p->light_level >= 0) {
        const int32_t before = p->light_level;
        p->light_level -= kLightFall;
        // The last step ends at exactly zero: a level of 0x300 or less switches the light off
        // instead of going negative.
        if (before <= kLightFall) p->light_state = kLightOff, p->light_level = 0;
    } else if (p->light_state == kLightRising && p->light_level <= kFxLifeFull) {
        // Capping before adding makes the level climb 0x1000, 0x2000, 0x3000, 0x4000 and then stay
        // at 0x4000, with no separate holding state.
        p->light_level = (p->light_level < kLightRiseCeiling ? p->light_level : kLightRiseCeiling) + kLightRise;
    }
    fx_light_point(p->light_slot, static_cast<uint16_t>(p->light_flags), p->light_rgb, p->light_level, p->light_pos,
                   kLight);
}

// The levels by phase; the hit flag while the blow lands. 1 when every ring
// and sprite has finished in the last fade.
bool advance(EffectWorkHeader* h, Part* p) {
    const int32_t ph = p->phase;
    if (ph == kTwirling) {
        // Opacity rises only in this phase. Later phases hold whatever it reached, until the last
        // fade lowers it.
        if (p->twirl_opacity < kFxLifeFull) p->twirl_opacity = rise(p->twirl_opacity, p->twirl_opacity_step);
        return false;
    }
    if (ph == kGrowing) {
        p->disc_level[0] = rise(p->disc_level[0], p->disc_rise_step);
        p->twirl_level = rise(p->twirl_level, p->twirl_step);
        return false;
    }
    if (p->light_state == kLightOff) p->light_state = kLightRising;
    // Also handles a light that has already gone out in the last fade: the line above sets it
    // rising, this one turns it to falling at level 0, and light() switches it off again.
    if (ph == kEffectPhaseFadeLast && p->light_state == kLightRising) p->light_state = kLightFalling;
    if (ph <= kEffectPhaseFadeFirst) {
        p->disc_level[0] = rise(p->disc_level[0], p->disc_rise_step);
        p->spike_level = rise(p->spike_level, p->spike_step);
    } else {
        p->disc_level[0] = fall(p->disc_level[0], p->disc_fall_step);
        // Length is pinned at full while the thinning takes over. At 4096 / 4 = 1024 a tick, the
        // spikes are gone after 16 ticks.
        p->spike_level = kFxLifeFull;
        p->spike_thin = rise(p->spike_thin, p->spike_step / 4);
    }
    if (ph == kEffectPhaseFadeLast) {
        if (p->twirl_opacity > 0) p->twirl_opacity = fall(p->twirl_opacity, p->twirl_opacity_step);
        p->twirl_level = fall(p->twirl_level, p->twirl_step);
    } else {
        p->twirl_level = rise(p->twirl_level, p->twirl_step);
    }
    int32_t rings_done = 0;
    for (int32_t i = 0; i < kRings; ++i) {
        int32_t& r = p->ring_phase[i];
        r += p->ring_speed;
        // Up to the first fade stage rings restart without pause. Subtracting a full life instead
        // of zeroing keeps the overshoot and thus the spacing: 16000 + 768 becomes 384. The new
        // cycle starts from the actor's current position.
        if (ph <= kEffectPhaseFadeFirst) {
            if (r >= kFxLifeFull) {
                r -= kFxLifeFull;
                p->ring_pos[i] = h->actor_point;
            }
        } else if (r >= kFxLifeFull) {
            // Finished rings are pinned at full, so each is stepped, clamped and counted again
            // every tick; rings_done is a fresh total, not a running one.
            r = kFxLifeFull;
            ++rings_done;
        }
    }
    p->ripple_level = ph <= kEffectPhaseFadeMiddle ? rise(p->ripple_level, p->ripple_step)
                                                   : fall(p->ripple_level, p->ripple_step);
    // Rings and ripple already run in the spreading stage, but the burst phases and the hit flag
    // wait for the strike.
    if (ph == kSpreading) return false;
    const int64_t step = p->burst_speed + int64_t{p->ticks} * p->burst_accel;
    const bool rings_running = rings_done < kRings;
    if (ph == kEffectPhaseFadeLast) {
        if (rings_running) h->hit = 1;
        int32_t sprites_done = 0;
        for (int32_t& b : p->burst_phase) {
            // In the last fade a sprite still waiting to start is retired at once, so the effect
            // doesn't wait for it to play. A running one needs at most 19 steps of 903 to reach
            // 16384.
            const int64_t next = b < 0 ? kFxLifeFull : b + step;
            b = next >= kFxLifeFull ? kFxLifeFull : static_cast<int32_t>(next);
            sprites_done += b == kFxLifeFull;
        }
        return !rings_running && sprites_done == kBurstSprites;
    }
    // In the middle fade the hit flag is raised only while some ring is still running; in the
    // strike and first fade stages it doesn't depend on the rings.
    if (ph != kEffectPhaseFadeMiddle || rings_running) h->hit = 1;
    for (int32_t& b : p->burst_phase) {
        // Delayed sprites simply climb through zero here, and finished ones wrap with their
        // overshoot kept, so the stream goes on evenly.
        const int64_t next = b + step;
        b = static_cast<int32_t>(next >= kFxLifeFull ? next - kFxLifeFull : next);
    }
    return false;
}

// One tick of work: take positions, build, draw, then step the levels. Drawing therefore shows the
// levels left by the previous tick, and ticks changes only after everything that reads it.
void update(EffectWorkHeader* h, Part* p) {
    p->origin_now = h->actor_point;
    p->centre = h->target_point0;
    // Freezes the origin in the last fade, so the first disc and the spikes fade in place even if
    // the actor moves away.
    if (p->phase <= kEffectPhaseFadeMiddle) p->origin = h->actor_point;
    float origin_depth = 0.0f, centre_depth = 0.0f;
    view_point(*h, p->origin, &origin_depth);
    view_point(*h, p->centre, &centre_depth);
    // Takes the actor's depth only when it is less than that of the targets' centre, otherwise 0.
    // The twirl, the rings and the closing screen copy all take their bucket from this value.
    p->copy_depth = origin_depth < centre_depth ? origin_depth : 0.0f;
    fx_host().efb_copy(kFxScreenCopyTarget, -1);
    Scratch s;
    build_discs(p, &s);
    build_spikes(*p, &s);
    build_burst(*p, &s);
    build_twirl(p);
    build_ripple(*p, &s);
    build_rings(h, p, &s);
    draw_discs(*h, *p, s);
    draw_spikes(*h, *p, s);
    // The second bound protects target_pos and target_matrix, which have kEffectWorkRows entries.
    for (int32_t t = 0; t < h->target_count && t < kEffectWorkRows; ++t) {
        p->target_index = t;
        // The whole root transform is set again for each target because build_rings() has
        // overwritten it.
        h->root_position = p->target_pos[t];
        h->root_scale = {1.0f, 1.0f, 1.0f};
        h->root_rotation[0] = kBurstRoll;
        h->root_rotation[1] = h->root_rotation[2] = 0;
        fx_transform(h);
        MtxCopy34(h->root_modelview, p->target_matrix[t]);
        draw_bursts(*p, s);
    }
    draw_twirl(*h, *p);
    draw_ripple(*p, s);
    draw_rings(*p, s);
    fx_host().efb_copy(kFxScreenCopyTarget, fx_bucket(p->copy_depth));
    light(p);
    const bool finished = advance(h, p);
    p->ticks += 1;
    if (finished) {
        p->phase = kEffectPhaseEnded;
        h->hit = 0;
    }
}

// Refreshes the actor and target points before update(), which reads them, and raises the phase
// after it. An ended part is no longer updated or drawn, but the frame's closing call still runs.
int32_t tick(Layout* l) {
    EffectWorkHeader* h = &l->header;
    Part* p = &l->part;
    const int32_t frame = h->frame;
    fx_frame_tick_camera(h);
    fx_frame_owner_point(0, &h->actor_point);
    fx_header_target_points(h, p->target_pos);
    fx_frame_aim(h);
    if (p->phase < kEffectPhaseEnded) update(h, p);
    if (frame >= kGrowFrom) fx_phase_floor(&p->phase, kGrowing);
    if (frame >= kSpreadFrom) fx_phase_floor(&p->phase, kSpreading);
    if (frame >= kStrikeFrom) fx_phase_floor(&p->phase, kStriking);
    if (frame >= kWaneFrom) fx_phase_floor(&p->phase, kEffectPhaseFadeMiddle);
    if (frame >= kFadeFrom) fx_phase_floor(&p->phase, kEffectPhaseFadeLast);
    if (p->phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    return fx_frame_tick_end(h, kEnding);
}

}  // namespace

extern const uint32_t z267_work_size = kEffectWorkHeaderBytes;

void z267_prolog() {}

void z267_epilog() { fx_release_lights(1); }

// A negative command runs one tick; any other value starts the effect. Starting prepares the
// header and then the part, and reports the effect as finished at once if part_init() returns 0
// from taking its textures.
int32_t z267_main(void* work, int32_t command) {
    auto* l = static_cast<Layout*>(work);
    if (command < 0) return tick(l);
    fx_header_start_joints(&l->header, &kActorJoint, 1);
    return part_init(&l->part) ? kFxGoOn : kFxFinished;
}
