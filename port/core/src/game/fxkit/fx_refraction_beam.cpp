/*
 * Each tick rebuilds the whole beam as points in its own frame, draws them through the root
 * matrix, and only then advances the counters for the next tick. Progress values share one scale,
 * 0 to 0x4000, which drives the length, the closing and the cycles of the sprites. The phase word
 * orders it all: the tube grows, becomes full, closes from its base, and ends when the last burst
 * has run out. A main may raise the phase from outside while the part's own schedule also runs.
 * The plain module at the end is such a main.
 */
#include "port/core/src/game/fxkit/fx_refraction_beam.h"

#include <cstddef>
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_math.h"
#include "port/core/src/game/fxkit/fx_strip_sprites.h"

namespace {

// Full progress is also a quarter turn on the 65536-step angle scale, so a progress value can be
// passed straight to `fx_sin16` to ease from 0 to 1, or to 1 - cos for a slower start.
constexpr int32_t kFull = 0x4000;
constexpr float kFullF = 16384.0f;
// Bounds the tube arrays below, which hold one more ring than there are rows; a shape's
// `tube_rows` must lie between 1 and this.
constexpr int32_t kMaxTubeRows = 32;
constexpr int32_t kRingPoints = 13;  // the last closes the ring
constexpr int32_t kSegments = kRingPoints - 1;
constexpr int32_t kSparklePoints = 16;
constexpr int32_t kBurstPoints = 16;
constexpr int32_t kBlendAlpha = 0;
constexpr int32_t kBlendAdd = 1;
constexpr int32_t kLightRiseStep = 0x400;
constexpr int32_t kLightRiseLast = 0xC00;
constexpr int32_t kLightFullest = 0xFFF;
constexpr int32_t kLightFallStep = 0x200;
constexpr int32_t kOwnGrowCount = 80;
constexpr int32_t kOwnCloseCount = 200;
constexpr int32_t kOwnCloseFade = 272;
constexpr int32_t kOwnFadeStep = 16;
constexpr int32_t kJitterStart = 1059;
constexpr int32_t kSparkleJitterStep = 1107;
constexpr int32_t kJitterStep = 6227;
constexpr int32_t kSetTurn = 30008;
constexpr int32_t kRingTurn = 27011;
constexpr int32_t kPointTurn = 4096;
constexpr float kBurstSwing = 1.7f;
constexpr float kWaveB = 0.7f;
constexpr FxRgba kRefractionRgba = {0x80, 0x90, 0xA0, 0x60};
constexpr SBL_LightPointDesc kLight = {0.99f, 3.5f, 2};
constexpr int32_t kTextures[3] = {49, 37, 44};

// Scratch points of one tick, kept on the stack of `beam_part_update`. `near` is the distance from
// the part's position to the beam's base and `far` the distance from the base to the tip; both
// must be set before the build functions run.
struct BeamGeometry {
    float near, far;
    Vec tube_a[kMaxTubeRows + 1][kRingPoints];
    Vec tube_b[kMaxTubeRows + 1][kRingPoints];
    Vec sparkle_pts[kBeamSparkleRings][kSparklePoints];
    float sparkle_sizes[kBeamSparkleRings][kSparklePoints];
    Vec burst_pts[kBeamBursts][kBurstPoints];
    float burst_sizes[kBeamBursts][kBurstPoints];
    uint8_t burst_alpha[kBeamBursts];
    Vec base_ring_pts[kBeamRingSprites], tip_ring_pts[kBeamRingSprites];
    float base_ring_sizes[kBeamRingSprites], tip_ring_sizes[kBeamRingSprites];
};

int32_t clamp_full(int32_t v) { return v < 0 ? 0 : (v > kFull ? kFull : v); }
// Both ends of a cycle are hidden, so a jump from 0x4000 back to the start is not seen, and items
// with a negative start offset stay hidden until their turn.
bool shown(int32_t v) { return v >= 1 && v <= kFull - 1; }
float fabs_(float v) { return v < 0.0f ? -v : v; }

float distance(const Vec& a, const Vec& b) {
    Vec d;
    vec_sub(&a, &b, &d);
    return vec_mag(&d);
}

// Builds two grids of rings with the same heights but different radii: `tube_a` is where the tube
// is drawn, `tube_b` where the refraction looks up the screen. Growth stretches the fixed number
// of rows rather than adding rows.
void build_tube(const BeamPart* p, const BeamShape& shape, BeamGeometry* g) {
    const int32_t c = clamp_full(p->grow);
    const float length = static_cast<float>(c) * g->far / kFullF;
    const float row_share = 1.0f / static_cast<float>(shape.tube_rows);
    // One and a half turns of the wave over the whole tube: 3072 a row with 32 rows, 6144 with 16.
    const int32_t wave_turn = 0x18000 / shape.tube_rows;
    for (int32_t i = 0; i <= shape.tube_rows; ++i) {
        const float y = static_cast<float>(i) * length * row_share + g->near;
        // Subtracting the tick count moves the wave along the tube; the 64-bit products keep a
        // long count from overflowing.
        const int64_t w = int64_t{wave_turn} * i - int64_t{p->count} * p->tube_spin;
        float ra = p->tube_radius + p->tube_wave * fx_sin16(w);
        float rb = p->tube_radius + p->tube_wave * kWaveB * fx_cos16(w);
        if (shape.flared) {
            // The shift by four divides by the flared shape's 16 rows: at full growth row 16 gives
            // 0x4000, a cosine of 0 and the whole flare. A flared shape with another row count
            // would need another divisor.
            const float flare = (1.0f - fx_cos16((int64_t{c} * i) >> 4)) * p->tube_flare;
            ra += flare;
            rb += flare;
        }
        for (int32_t j = 0; j < kRingPoints; ++j) {
            const int64_t t = int64_t{65536} * j / kSegments;
            g->tube_a[i][j] = {fx_sin16(t) * ra, y, fx_cos16(t) * ra};
            g->tube_b[i][j] = {fx_sin16(t) * rb, y, fx_cos16(t) * rb};
        }
    }
}

void build_sparkles(const BeamPart* p, const BeamShape& shape, BeamGeometry* g) {
    // The jitter angle restarts at the same value on every call, so each point keeps its own
    // radius from tick to tick instead of flickering.
    int64_t phi = kJitterStart;
    for (int32_t k = 0; k < kBeamSparkleRings; ++k) {
        const int32_t s = clamp_full(p->sparkle_pos[k]);
        const float y = static_cast<float>(s) * g->far / kFullF + g->near;
        // The same curve as the tube's flare, taken at the ring's own position, so the ring stays
        // with the widening wall as it travels.
        const float flare = shape.flared ? (1.0f - fx_cos16(s)) * p->tube_flare : 0.0f;
        for (int32_t m = 0; m < kSparklePoints; ++m) {
            // Sixteen points at 4096 close one full turn; the per-ring offset keeps neighbouring
            // rings from lining up.
            const int64_t t = int64_t{kSetTurn} * k + int64_t{kPointTurn} * m;
            g->sparkle_sizes[k][m] = fabs_(fx_sin16(t) * p->sparkle_size_wave) + p->sparkle_size;
            float r = fabs_(fx_sin16(phi) * p->sparkle_radius_wave) + p->sparkle_radius;
            if (shape.flared) r += flare;
            g->sparkle_pts[k][m] = {fx_sin16(t) * r, y, fx_cos16(t) * r};
            phi = fx_angle(phi + kSparkleJitterStep);
        }
    }
}

// The first pass builds the base ring, the second the tip ring at the current length. The jitter
// angle runs on from one pass to the next, so the two rings get different radii.
void build_rings(const BeamPart* p, BeamGeometry* g) {
    int64_t phi = kJitterStart;
    for (int32_t pass = 0; pass < 2; ++pass) {
        const float y = pass == 0 ? g->near : static_cast<float>(p->grow) * g->far / kFullF + g->near;
        Vec* pts = pass == 0 ? g->base_ring_pts : g->tip_ring_pts;
        float* sizes = pass == 0 ? g->base_ring_sizes : g->tip_ring_sizes;
        for (int32_t i = 0; i < kBeamRingSprites; ++i) {
            const int32_t s = clamp_full(p->ring_pos[i]);
            // The sine carries each sprite from the axis out to its full radius over one cycle; a
            // negative position is clamped to 0 and stays on the axis.
            const float r = (fabs_(fx_sin16(phi) * p->ring_radius_wave) + p->ring_radius) * fx_sin16(s);
            const int64_t t = (pass == 0 ? 0 : kSetTurn) + int64_t{kRingTurn} * i;
            pts[i] = {fx_sin16(t) * r, y, fx_cos16(t) * r};
            sizes[i] = fabs_(fx_sin16(t) * p->ring_size_wave) + p->ring_size;
            phi = fx_angle(phi + kJitterStep);
        }
    }
}

void build_bursts(const BeamPart* p, BeamGeometry* g) {
    int64_t phi = kJitterStart;
    const uint8_t alpha = p->burst_rgba.a;
    for (int32_t k = 0; k < kBeamBursts; ++k) {
        const int32_t raw = p->burst_pos[k];
        const int32_t s = clamp_full(raw);
        // Swings past the quarter turn: the pull along z peaks near s = 9638 and has dropped to
        // about 0.45 of `burst_back` at 0x4000, where the swing is 27852.
        const int32_t swing = fx_trunc(static_cast<float>(s) * kBurstSwing);
        const float out = fx_sin16(s);
        for (int32_t m = 0; m < kBurstPoints; ++m) {
            const int64_t t = int64_t{kSetTurn} * k + int64_t{kPointTurn} * m;
            g->burst_sizes[k][m] = fabs_(fx_sin16(t) * p->burst_size_wave) + p->burst_size;
            const float jitter = fx_sin16(phi);
            const float r = (fabs_(jitter * p->burst_wave) + p->burst_radius) * out;
            // The jitter sets both radius and height, so points further out also lie further above
            // or below the burst's middle. Adding `near` to `far` keeps the bursts at the tip
            // while the base slides in.
            const float y = jitter * out * p->burst_wave + out * p->burst_rise + g->far + g->near;
            g->burst_pts[k][m] = {fx_sin16(t) * r, y, fx_cos16(t) * r - fx_sin16(swing) * p->burst_back};
            phi = fx_angle(phi + kJitterStep);
        }
        // The fade covers the last quarter and joins without a step: at 0x3000 the factor is
        // 0x1000 >> 12, or 1. With alpha 64, position 0x3800 gives 32.
        g->burst_alpha[k] = raw < 0x3000 ? alpha : static_cast<uint8_t>(((kFull - s) * alpha) >> 12);
    }
}

void draw_sparkles(const EffectWorkHeader* h, const BeamPart* p, const BeamGeometry& g) {
    FxStripSprites sprites(h, p->sprite_tex);
    sprites.colour(p->sparkle_rgba);
    for (int32_t k = 0; k < kBeamSparkleRings; ++k) {
        if (!shown(p->sparkle_pos[k])) continue;
        for (int32_t m = 0; m < kSparklePoints; ++m)
            sprites.put(g.sparkle_pts[k][m], g.sparkle_sizes[k][m], k, m, std::nullopt, p->depth_bias,
                        p->sparkle_depth_bias);
    }
}

void draw_rings(const EffectWorkHeader* h, const BeamPart* p, const BeamShape& shape, const BeamGeometry& g) {
    FxStripSprites sprites(h, p->sprite_tex);
    sprites.colour(p->ring_rgba);
    const float min_depth = shape.ring_depth_factor * p->min_depth;
    // At zero growth the tip ring would lie in the plane of the base ring, so only the base is
    // drawn.
    const int32_t passes = p->grow > 0 ? 2 : 1;
    for (int32_t pass = 0; pass < passes; ++pass) {
        const Vec* pts = pass == 0 ? g.base_ring_pts : g.tip_ring_pts;
        const float* sizes = pass == 0 ? g.base_ring_sizes : g.tip_ring_sizes;
        for (int32_t i = 0; i < kBeamRingSprites; ++i) {
            if (shown(p->ring_pos[i])) sprites.put(pts[i], sizes[i], pass, i, min_depth, p->ring_depth_bias);
        }
    }
}

void draw_bursts(const EffectWorkHeader* h, const BeamPart* p, const BeamGeometry& g) {
    FxStripSprites sprites(h, p->sprite_tex);
    for (int32_t k = 0; k < kBeamBursts; ++k) {
        if (!shown(p->burst_pos[k])) continue;
        // Set per burst, since each one fades by its own position.
        sprites.colour({p->burst_rgba.r, p->burst_rgba.g, p->burst_rgba.b, g.burst_alpha[k]});
        for (int32_t m = 0; m < kBurstPoints; ++m)
            sprites.put(g.burst_pts[k][m], g.burst_sizes[k][m], k, m, p->min_depth, 0.0f);
    }
}

// Clears the alpha on the outer edge of the first and last rows so the tube's open ends fade out.
// Corners 0 and 1 must be on the near ring and 2 and 3 on the far one, as `draw_tube` orders them.
void cell_colours(FxQuadTexColours* q, FxRgba near, FxRgba far, int32_t row, int32_t last_row) {
    if (row == 0) near.a = 0;
    if (row == last_row) far.a = 0;
    q->v[0].colour = q->v[1].colour = near;
    q->v[2].colour = q->v[3].colour = far;
}

// Folds a running texture offset into 16 bits, so it stays small however long the beam lives;
// 40000 becomes -25536. With a divisor of 128, the jump of 65536 is a whole 512 in texture units.
float signed16(int64_t v) { return static_cast<float>(static_cast<int16_t>(static_cast<uint16_t>(v))); }

void draw_tube(EffectWorkHeader* h, BeamPart* p, const BeamShape& shape, const BeamGeometry& g) {
    if (p->grow <= 0) return;
    FxQuadTexColours layer;
    fx_quad_tex_colours_prepare(&layer, kFxCameraSpace, fx_texture(p->tube_tex), kBlendAdd);
    FxQuadTexColours refraction;
    fx_quad_tex_colours_prepare(&refraction, kFxCameraSpace, nullptr, kBlendAlpha);
    fx_copy_quad_preset(&refraction, kBlendAlpha);
    const int32_t last_row = shape.tube_rows - 1;
    const float u_div = p->tube_u_div, v_div = p->tube_v_div;
    for (int32_t i = 0; i < shape.tube_rows; ++i) {
        for (int32_t j = 0; j < kSegments; ++j) {
            const Vec a[4] = {g.tube_a[i][j], g.tube_a[i][j + 1], g.tube_a[i + 1][j + 1], g.tube_a[i + 1][j]};
            const Vec b[4] = {g.tube_b[i][j], g.tube_b[i][j + 1], g.tube_b[i + 1][j + 1], g.tube_b[i + 1][j]};
            float d = 0.0f;
            cell_colours(&layer, p->tube_near_rgba, p->tube_far_rgba, i, last_row);
            const float un = signed16(int64_t{p->count} * p->tube_u_speed + int64_t{p->tube_u_step} * j);
            const float vn = signed16(int64_t{p->tube_v_step} * i - int64_t{p->count} * p->tube_v_speed);
            // The far corners add the step to the wrapped value instead of wrapping on their own,
            // so one quad never straddles the jump.
            const float u[4] = {un, un + p->tube_u_step, un + p->tube_u_step, un};
            const float v[4] = {vn, vn, vn + p->tube_v_step, vn + p->tube_v_step};
            for (int n = 0; n < 4; ++n) layer.v[n].u = u[n] / u_div, layer.v[n].v = v[n] / v_div;
            prim_view_transform(a, h->root_modelview, &layer, &d);
            fx_host().prim_add(&layer, fx_bucket(d, p->depth_bias));
            cell_colours(&refraction, kRefractionRgba, kRefractionRgba, i, last_row);
            // The quad goes through two transforms. The first places it on grid b, and those
            // positions are saved to give the screen coordinates; the second moves the corners to
            // grid a and leaves the coordinates. The gap between the grids is the visible
            // distortion, so this order must hold.
            prim_view_transform(b, h->root_modelview, &refraction, nullptr);
            const Vec seen[4] = {
                {refraction.v[0].x, refraction.v[0].y, refraction.v[0].z},
                {refraction.v[1].x, refraction.v[1].y, refraction.v[1].z},
                {refraction.v[2].x, refraction.v[2].y, refraction.v[2].z},
                {refraction.v[3].x, refraction.v[3].y, refraction.v[3].z},
            };
            fx_quad_screen_uv(&refraction, seen);
            prim_view_transform(a, h->root_modelview, &refraction, &d);
            // Gathers the deepest quad, which later chooses the bucket of the screen copy.
            if (d > p->max_depth) p->max_depth = d;
            fx_host().prim_add(&refraction, fx_bucket(d, p->depth_bias));
        }
    }
}

// Rises by 0x400 a tick while charging, reaching 0x1000 in four ticks, then falls by 0x200 a tick
// in every later phase, taking eight ticks from full to 0. Both directions clamp before stepping,
// so the level stays in range.
void light(BeamPart* p) {
    if (p->phase == kBeamCharging) {
        if (p->light_level <= kLightFullest)
            p->light_level = (p->light_level < kLightRiseLast ? p->light_level : kLightRiseLast) + kLightRiseStep;
    } else {
        p->light_level = p->light_level < kLightFallStep ? 0 : p->light_level - kLightFallStep;
    }
    p->light_pos = p->pos;
    fx_light_point(p->light_slot, static_cast<uint16_t>(p->light_flags), p->light_rgb, p->light_level, p->light_pos,
                   kLight);
}

// Subtracts a full cycle instead of resetting to 0, which keeps the spacing between items: 16000 +
// 1317 becomes 933. One subtraction is enough only while the step is at most a full cycle.
int32_t wrapped(int32_t v) { return v > kFull ? v - kFull : v; }

}  // namespace

void beam_part_start(BeamPart* p, const BeamStart& v) {
    // Clears the counters and flags that get no value below, among them `count`, `grow`, `fade`,
    // `light_level` and `burst_done`.
    std::memset(p, 0, sizeof(*p));
    uint32_t handles[3];
    fx_textures_take(handles, kTextures, 3);
    p->tube_tex = handles[0], p->spare_tex = handles[1], p->sprite_tex = handles[2];
    p->phase = kBeamCharging;
    p->self_schedule = -1;
    p->min_depth = 30.0f, p->depth_bias = 10.0f;
    p->grow_step = v.step;
    p->tube_flare = v.tube_flare, p->tube_radius = v.tube_radius, p->tube_wave = v.tube_wave;
    p->tube_spin = 4200;
    p->tube_u_speed = 1, p->tube_v_speed = 16, p->tube_u_div = 128, p->tube_v_div = 128;
    p->tube_u_step = 20, p->tube_v_step = v.tube_v_step;
    p->tube_near_rgba = p->tube_far_rgba = {0x60, 0x70, 0x80, 0x30};
    p->sparkle_depth_bias = 15.0f;
    // The negative offsets bring the rings in one after another. 32 rings at 512 fill exactly one
    // cycle of 0x4000, so the spacing stays even after wrapping; the 16 bursts at 1024 and the 48
    // ring sprites at a third of 1024 do the same.
    for (int32_t k = 0; k < kBeamSparkleRings; ++k) p->sparkle_pos[k] = -512 * k;
    p->sparkle_step = v.step;
    p->sparkle_radius_wave = v.sparkle_radius_wave, p->sparkle_radius = v.sparkle_radius;
    p->sparkle_size_wave = v.sparkle_size_wave, p->sparkle_size = v.sparkle_size;
    p->sparkle_rgba = v.sparkle_rgba;
    for (int32_t k = 0; k < kBeamBursts; ++k) p->burst_pos[k] = -1024 * k;
    p->burst_step = 768;
    p->burst_wave = 16.0f, p->burst_radius = v.burst_radius;
    p->burst_size_wave = v.burst_size_wave, p->burst_size = v.burst_size;
    p->burst_rise = v.burst_rise, p->burst_back = v.burst_back;
    p->burst_rgba = {0x60, 0x70, 0x80, 0x40};
    p->ring_depth_bias = v.ring_depth_bias;
    // Multiplying before dividing spreads the rounding: the offsets are 0, 341, 682, 1024 and so
    // on, with no growing error.
    for (int32_t i = 0; i < kBeamRingSprites; ++i) p->ring_pos[i] = -(1024 * i / 3);
    p->ring_step = 1024;
    p->ring_radius_wave = v.ring_radius_wave, p->ring_radius = v.ring_radius;
    p->ring_size_wave = v.ring_size_wave, p->ring_size = v.ring_size;
    p->ring_rgba = v.ring_rgba;
    p->light_slot = kFxLightSlot, p->light_flags = 4;
    p->light_rgb[0] = 0, p->light_rgb[1] = 64, p->light_rgb[2] = 255;
}

void beam_part_update(EffectWorkHeader* h, BeamPart* p, const BeamShape& shape) {
    // In later phases the part stops following the actor and keeps its last position.
    if (p->phase <= kEffectPhaseFadeMiddle) p->pos = h->actor_point;
    const Vec tip = h->target_point0;
    BeamGeometry g;
    g.near = 0.0f;
    g.far = distance(tip, p->pos);
    fx_beam_aim(&p->pos, &tip, &h->root_rotation[0], &h->root_rotation[1]);
    h->root_rotation[2] = 0;
    h->root_position = p->pos;
    // Must follow the rotation and position above, and come before the draws, which read the root
    // matrix.
    fx_transform(h);

    bool front = true;
    // While closing, the base moves along the line to the tip. With a distance of 100 and `fade`
    // at 0x1000, `near` is 25 and `far` 75; their sum stays the full distance, so the tip doesn't
    // move.
    if (p->phase >= kBeamClosing) {
        // The clamp is needed because the part's own step can carry `fade` past full, for example
        // to 0x4010.
        const float c = static_cast<float>(clamp_full(p->fade));
        const Vec base = {p->pos.x + (tip.x - p->pos.x) * c / kFullF, p->pos.y + (tip.y - p->pos.y) * c / kFullF,
                          p->pos.z + (tip.z - p->pos.z) * c / kFullF};
        g.near = distance(base, p->pos);
        g.far = distance(tip, base);
        // Once the base has reached the tip, the tube, sparkles and rings are dropped and only the
        // bursts play out.
        front = p->fade < kFull;
    }
    // Reset before the tube is drawn; when no tube is drawn it stays 0 and the screen copy is
    // queued for that depth.
    p->max_depth = 0.0f;
    build_tube(p, shape, &g);
    build_sparkles(p, shape, &g);
    build_rings(p, &g);
    build_bursts(p, &g);
    if (front) {
        draw_tube(h, p, shape, g);
        draw_sparkles(h, p, g);
        draw_rings(h, p, shape, g);
    }
    draw_bursts(h, p, g);
    fx_host().efb_copy(kFxScreenCopyTarget, fx_bucket(p->max_depth, p->depth_bias));
    light(p);

    bool finished = false;
    if (p->phase >= kBeamGrowing) {
        // At 1317 a tick the length passes 0x4000 on the 13th growing tick and is cut back to it.
        p->grow += p->grow_step;
        if (p->grow > kFull) {
            p->grow = kFull;
            // The test keeps a beam that is already closing from being set back to full.
            if (p->phase <= kBeamGrowing) p->phase = kBeamFull;
        }
        for (int32_t& s : p->sparkle_pos) s = wrapped(s + p->sparkle_step);
        if (p->phase >= kBeamFull) {
            // Assumed finished until a burst that is not done clears it.
            finished = true;
            for (int32_t k = 0; k < kBeamBursts; ++k) {
                int32_t& b = p->burst_pos[k];
                b += p->burst_step;
                if (b > kFull) {
                    // Bursts repeat while the base is still on its way. Afterwards each runs to
                    // the end of its cycle and parks at 0x4000, where `shown` hides it, so the
                    // beam ends only when the slowest is through.
                    if (p->fade < kFull) {
                        b -= kFull;
                    } else {
                        b = kFull;
                        p->burst_done[k] = 1;
                    }
                }
                if (p->burst_done[k] == 0) finished = false;
            }
            h->hit = 1;
        }
    }
    // Outside the phase test, so the base ring already moves while the beam is charging.
    for (int32_t& r : p->ring_pos) r = wrapped(r + p->ring_step);
    // Runs beside any schedule of the main. The first closing tick adds 272 to `fade`, later ones
    // 16; if the main raised the phase to closing, only the 16 is added here, on top of the main's
    // own step.
    if (p->self_schedule < 0) {
        if (p->count >= kOwnGrowCount && p->phase < kBeamGrowing) p->phase = kBeamGrowing;
        if (p->count >= kOwnCloseCount && p->phase >= kBeamGrowing && p->phase < kBeamClosing) {
            p->phase = kBeamClosing;
            p->fade += kOwnCloseFade;
        } else if (p->phase == kBeamClosing) {
            p->fade += kOwnFadeStep;
        }
    }
    // Comes after the hit was raised above, so the last tick leaves it cleared.
    if (finished) {
        p->fade = kFull;
        p->phase = kBeamEnded;
        h->hit = 0;
    }
    ++p->count;
}

void beam_fade_step(BeamPart* p, int32_t step) {
    // Limits before adding: 0x3E00 with a step of 0x500 is first lowered to 0x3B00 and lands on
    // 0x4000. The step must lie between 0 and 0x4000.
    p->fade = (p->fade < kFull - step ? p->fade : kFull - step) + step;
}

namespace {

struct PlainBeamWork {
    EffectWorkHeader header;
    BeamPart beam;
};
// The part must start directly behind the header, with no padding between them.
static_assert(offsetof(PlainBeamWork, beam) == kEffectWorkHeaderBytes);
static_assert(sizeof(PlainBeamWork) <= 0x8000);

constexpr int32_t kPlainOwnerJoints[] = {1};
constexpr int32_t kPlainUpdateFrom = 20;
constexpr int32_t kPlainGrowFrom = 60;
constexpr int32_t kPlainCloseFrom = 116;
constexpr int32_t kPlainFadeStep = 0x500;
constexpr FxEnding kPlainEnding = {.cap = 300, .rule = FxCap::above, .hit_answer = kFxHit};

}  // namespace

// A non-negative command starts the beam; a negative one runs a tick. The phase is raised after
// the part's update, so growth and closing show from the following update on.
int32_t beam_plain_module_main(void* work, int32_t command) {
    auto* w = static_cast<PlainBeamWork*>(work);
    EffectWorkHeader* h = &w->header;
    BeamPart* beam = &w->beam;
    if (command >= 0) {
        beam_part_start(beam, {});
        fx_frame_start(h);
        fx_frame_bind(kPlainOwnerJoints, 1);
        return kFxGoOn;
    }
    fx_frame_tick_begin(h);
    const int32_t f = h->frame;
    if (f >= kPlainUpdateFrom && beam->phase <= kBeamClosing) beam_part_update(h, beam, kBeamPlain);
    if (f >= kPlainGrowFrom) {
        // A floor, not an assignment: the beam may already be full or closing, and must not fall
        // back to growing.
        fx_phase_floor(&beam->phase, kBeamGrowing);
        if (f >= kPlainCloseFrom) fx_phase_floor(&beam->phase, kBeamClosing);
    }
    if (beam->phase == kBeamEnded) {
        h->end_state = kEffectEndStateEnded;
    } else if (beam->phase == kBeamClosing) {
        // Starts on the tick that sets the closing phase. `fade` is 0x500 after frame 116, then
        // gains 0x510 a tick with the part's own 16, and reaches 0x4000 on frame 128.
        beam_fade_step(beam, kPlainFadeStep);
    }
    return fx_frame_tick_end(h, kPlainEnding);
}
