// z020's layouts and draws: what its part update lays out and queues on each
// pass (see z020_combo.h). A texture that does not resolve (the panel tint's is
// never checked) leaves its quads without one; they are queued all the same.
#include <cstring>

#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/effect/z020_combo.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_part_shapes.h"
#include "port/core/src/game/fxkit/fx_sprite_sets.h"
#include "port/core/src/game/fxkit/fx_sprite_shell.h"

namespace z020 {
namespace {

constexpr int32_t kBlendAlpha = 0, kBlendAdd = 1, kBlendSubtract = 2;
// The compare code as it sits in a quad's head tag, from bit 12 up. fx_spark_set_draw uses it as a
// mask to clear, so the glints lose exactly these bits.
constexpr uint32_t kDepthTestOff = static_cast<uint32_t>(kFxCompareAlways) << 12;
// Turns a 14-bit timer or level into a fraction: 16384 gives 1, 8192 gives 0.5.
constexpr float kPerLife = 1.0f / 16384.0f;
constexpr int32_t kHalfLife = 0x2000, kLateLife = 0x3000, kEarlyLife = 0x1000;
constexpr float kHalfScreenH = 240.0f, kScreenH = 480.0f;
constexpr float kSparkFlickerSize = 1.5f, kSparkFlickerAlpha = 0.5f;
constexpr float kBurstFlickerSize = 1.2f, kBurstFlickerAlpha = 0.7f;
constexpr float kOddTickGrowth = 1.05f;  // the ripple's
constexpr float kEvenTickReach = 1.2f;   // the rays'
constexpr float kOddTickWidth = 1.2f;    // the rays'
constexpr float kOddTendrilWidth = 0.3f;
constexpr float kGlintOdd = 2.0f, kGlintEven = 1.0f;
constexpr int32_t kGlintTiles = 6;
// The glints' tiles on a 4 x 2 sheet: left, right, top, bottom.
constexpr float kGlintTile[kGlintTiles][4] = {{0.0f, 0.25f, 0.5f, 1.0f},  {0.25f, 0.5f, 0.5f, 1.0f},
                                              {0.5f, 0.75f, 0.5f, 1.0f},  {0.75f, 1.0f, 0.5f, 1.0f},
                                              {0.5f, 0.75f, 0.0f, 0.5f},  {0.75f, 1.0f, 0.0f, 0.5f}};
constexpr FxRgba kSparkColour[kSparkSets] = {{0x80, 0x60, 0x60, 0}, {0x80, 0x20, 0x80, 0}};
// The alpha here is the darkest a shadow gets. fx_burst_set_draw scales it by the sprite's alpha
// over burst_alpha, so a sprite at 40 out of 80 gets a shade of 64; a burst_alpha of zero is
// caught before the division.
constexpr FxRgba kBurstShadow = {0x0E, 0x12, 0x12, 0x80};
constexpr int32_t kRippleRingTurn = 0x2453;
// The samples cross over: the inner rim at 96 shows the screen from radius 115.2, the outer rim at
// 116 shows it from 92.8. The picture inside the band therefore runs backwards from rim to rim.
constexpr float kLensIn = 96.0f, kLensOut = 116.0f, kLensInSample = 1.2f, kLensOutSample = 0.8f;

bool odd(int32_t tick) { return (tick & 1) != 0; }
Vec plus(const Vec& a, const Vec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

void put(FxQuadColours* q, int32_t v, float x, float y, float z, FxRgba colour) {
    q->v[v].colour = colour;
    q->v[v].x = x, q->v[v].y = y, q->v[v].z = z;
}

void put(FxQuadTexColours* q, int32_t v, float x, float y, float z, float u, float t, FxRgba colour) {
    q->v[v] = {colour, u, t, x, y, z};
}

// A square sprite about a world point, turned by `turn`; its bucket lies `size` nearer.
void queue_square(const EffectWorkHeader* h, GfxQuadTex* q, const Vec& at, float size, float bucket_size,
                  int64_t turn, FxRgba colour) {
    // The four colour bytes are copied as they lie, so the quad's field must keep the same r, g,
    // b, a order as FxRgba.
    std::memcpy(&q->colour, &colour, sizeof colour);
    Vec c;
    float depth = 0.0f;
    point_view_transform(&at, h->view, &c, &depth);
    fx_sprite_corners(q, c, size, turn);
    // The bucket size is separate from the drawn size so that two sprites of different sizes at
    // one point can sort alike, as a spark and its glint do.
    fx_host().prim_add(q, fx_bucket(depth, bucket_size));
}

// A quad that shows copy target 3, the screen as it was before this frame's prims.
void screen_quad(FxQuadTexColours* q, int32_t blend) {
    fx_quad_tex_colours_prepare(q, kFxCameraSpace, nullptr, blend);
    fx_copy_quad_preset(q, blend);
}

}  // namespace

// Builds the lens rings in the lens's own space, flat in y = 0; the matrices from fx_lens_layout
// place and scale them later. The angle divides a full turn by kLensPoints - 1, so the last point
// falls on the first and closes the ring. fx_lens_draw relies on that: it joins neighbours only
// and has no wrap from last to first. These points must be filled before that draw reads them.
void fx_lens_shapes_fill(ComboPart* p) {
    for (int32_t k = 0; k < kLensPoints; ++k) {
        const int64_t e = int64_t{k} * 0x10000 / (kLensPoints - 1);
        const float s = fx_sin16(e), c = fx_cos16(e);
        p->lens_shape_in[k] = {s * kLensIn, 0.0f, c * kLensIn};
        p->lens_sample_in[k] = {s * kLensIn * kLensInSample, 0.0f, c * kLensIn * kLensInSample};
        p->lens_shape_out[k] = {s * kLensOut, 0.0f, c * kLensOut};
        p->lens_sample_out[k] = {s * kLensOut * kLensOutSample, 0.0f, c * kLensOut * kLensOutSample};
    }
}

// Lays camera-space quads at distance `focal`, 480 units high and 480 * aspect wide, so an aspect
// of 4/3 gives corners at x = -320 and 320. The flash and the panels have separate levels, and
// either may be drawn without the other. Everything goes into bucket 0.
void fx_cut_in_draw(const ComboPart& p, float focal, float aspect) {
    const float w = aspect * kHalfScreenH, z = -focal;
    if (p.flash_level != 0) {
        FxQuadColours q;
        fx_quad_colours_prepare(&q, kFxCameraSpace, kBlendAdd);
        // The level scales the alpha: level 8192 with alpha 128 gives 64. The product must stay
        // within a byte after the division, or the cast wraps.
        const FxRgba grey = {0x80, 0x80, 0x80, static_cast<uint8_t>(p.flash_level * p.flash_alpha / 16384)};
        put(&q, 0, -w, kHalfScreenH, z, grey);
        put(&q, 1, w, kHalfScreenH, z, grey);
        put(&q, 2, w, -kHalfScreenH, z, grey);
        put(&q, 3, -w, -kHalfScreenH, z, grey);
        fx_host().prim_add(&q, 0);
    }
    if (p.panel_level == 0) return;
    const uint8_t a = static_cast<uint8_t>(p.panel_level * p.panel_alpha / 16384);
    const FxRgba grey = {0x80, 0x80, 0x80, a}, cyan = {0x00, 0x80, 0x80, a}, violet = {0x60, 0x00, 0x80, a};
    // The two halves slide opposite ways, one towards positive y and the other towards negative. A
    // slide of 16384 moves a half by 480, its own height, which takes it clear of where it began;
    // 8192 moves it by 240.
    const float slide[2] = {static_cast<float>(p.panel_slide[0]) * kScreenH * kPerLife,
                            static_cast<float>(p.panel_slide[1]) * -kScreenH * kPerLife};
    const void* panel_texture = fx_texture(p.tex_panel);
    for (int32_t side = 0; side < 2; ++side) {
        const float left = side == 0 ? -w : 0.0f, right = side == 0 ? 0.0f : w, y0 = slide[side];
        // Each side samples its own half of the copied screen. The texture coordinates do not
        // follow the slide, so the picture travels with the panel and the two halves join up
        // seamlessly at slide 0.
        const float u0 = side == 0 ? 0.0f : 0.5f, u1 = u0 + 0.5f;
        FxQuadTexColours q;
        screen_quad(&q, kBlendAlpha);
        put(&q, 0, left, y0 + kHalfScreenH, z, u0, 0.0f, grey);
        put(&q, 1, right, y0 + kHalfScreenH, z, u1, 0.0f, grey);
        put(&q, 2, right, y0 - kHalfScreenH, z, u1, 1.0f, grey);
        put(&q, 3, left, y0 - kHalfScreenH, z, u0, 1.0f, grey);
        fx_host().prim_add(&q, 0);
        // The same quad is prepared again for the tint, which covers the very rectangle of the
        // screen piece. Its corners start at the lower left, so u runs up the panel and v across
        // it. `outer` colours the lower edge and `inner` the upper one on both sides; the swap by
        // side makes the two gradients run opposite ways.
        fx_quad_tex_colours_prepare(&q, kFxCameraSpace, panel_texture, kBlendAlpha);
        const FxRgba outer = side == 0 ? cyan : violet, inner = side == 0 ? violet : cyan;
        put(&q, 0, left, y0 - kHalfScreenH, z, 0.0f, 0.0f, outer);
        put(&q, 1, left, y0 + kHalfScreenH, z, 1.0f, 0.0f, inner);
        put(&q, 2, right, y0 + kHalfScreenH, z, 1.0f, 1.0f, inner);
        put(&q, 3, right, y0 - kHalfScreenH, z, 0.0f, 1.0f, outer);
        fx_host().prim_add(&q, 0);
    }
}

// Lays out only the set that `pass` selects, about a_point0 for set 0 and b_point0 otherwise. The
// scratch arrays hold one set at a time, so fx_spark_set_draw has to run with the same pass value
// before another pass lays out its own.
void fx_spark_shell_layout(ComboPart* p, ComboScratch* s) {
    const int32_t set = p->pass;
    const FxSpriteShell shell = {kSparks,
                                 p->spark_timer[set],
                                 p->spark_boost[set],
                                 p->spark_start[set],
                                 set == 0 ? p->a_point0 : p->b_point0,
                                 p->spark_radius_min,
                                 p->spark_radius_amp,
                                 p->spark_boost_factor,
                                 p->spark_size_min,
                                 p->spark_size_amp,
                                 p->spark_size_wobble,
                                 true,
                                 p->spark_alpha,
                                 p->spark_flicker,
                                 kSparkFlickerSize,
                                 kSparkFlickerAlpha,
                                 p->tick};
    fx_sprite_shell_layout(shell, s->spark_pos, s->spark_size, s->spark_alphas);
}

// Spreads the burst sprites over a growing sphere, each about its own start point, and leaves
// positions, sizes and alphas in the scratch for fx_burst_set_draw. Timers are clamped in a local
// copy; the part's own timers stay as they were.
void fx_burst_shell_layout(ComboPart* p, ComboScratch* s) {
    const bool flickers = p->burst_flicker != 0.0f && odd(p->tick);
    for (int32_t i = 0; i < kBursts; ++i) {
        int32_t t = p->burst_timer[i] > kFxLifeFull ? kFxLifeFull : p->burst_timer[i];
        if (t <= 0) {
            // The start follows path_to for as long as the timer has not begun, then stays put. A
            // running sprite thus keeps its birthplace while the path moves on.
            p->burst_start[i] = p->path_to;
            t = 0;
        }
        // Angles come from the index alone, by fixed steps. The directions look scattered, yet
        // each sprite keeps its own from tick to tick, which a random draw here would break.
        const int64_t e = 0x9863 + int64_t{0x2358} * i, z = 0x2356 + int64_t{0x5358} * i;
        const int64_t sd = 0x5423 + int64_t{0x5853} * i;
        const bool boosted = p->burst_boost[i] != 0;
        const float amp = boosted ? p->burst_radius_amp * p->burst_boost_factor : p->burst_radius_amp;
        // The timer is read as an angle, with 0x4000 a quarter turn, so growth starts fast and
        // eases out: at 0x2000 the sprite is already at 0.71 of its swing.
        const float st = fx_sin16(t);
        const float r = st * amp + p->burst_radius_min;
        // The sine a quarter turn back is minus the cosine, so y and h are the two legs of a
        // triangle with side r and the sprite lies at distance r from its start.
        const float y = fx_sin16(e) * r, h = fx_sin16(e - 0x4000) * r;
        const float swing = boosted ? p->burst_size_amp * 2.0f : p->burst_size_amp;
        float size = st * (p->burst_size_wobble * fx_sin16(sd) + swing) + p->burst_size_min;
        const Vec& start = p->burst_start[i];
        s->burst_pos[i] = plus(start, {fx_sin16(z) * h, y, fx_cos16(z) * h});
        // The shadow keeps the sprite's height, but its two sideways sines lie 0x6FEE apart
        // instead of a quarter turn, so it stands off to one side at a distance that varies from
        // sprite to sprite.
        s->burst_shadow_pos[i] = plus(start, {fx_sin16(z + 0x3587) * h, y, fx_sin16(z + 0xA575) * h});
        // Full alpha for the first half of life, then a straight fade; the shift by 13 divides by
        // the half life of 0x2000. With burst_alpha 128, a timer of 0x3000 gives 64.
        int32_t alpha = t < kHalfLife ? p->burst_alpha : ((kFxLifeFull - t) * p->burst_alpha) >> 13;
        // On flickering ticks the sprite swells to 1.2 of its size as it dims: alpha 128 becomes
        // 89, the fraction being cut off.
        if (flickers) {
            size *= kBurstFlickerSize;
            alpha = fx_trunc(static_cast<float>(alpha) * kBurstFlickerAlpha);
        }
        s->burst_size[i] = size;
        s->burst_alphas[i] = static_cast<uint8_t>(alpha);
    }
}

// Places the ripple's rings for the current pass and stores them, with their alphas, in the part
// for fx_ripple_draw. The centre is the origin of the part's own space, and the draw takes it
// through part_mtx.
void fx_ripple_layout(ComboPart* p, ComboScratch* s) {
    const float g = static_cast<float>(p->ripple_grow[p->pass]) * kPerLife;
    float draw = p->ripple_size * g, sample = p->ripple_warp_size * g;
    // Drawn and sampled sizes grow together, so the pulse does not change how strongly the ripple
    // warps the picture.
    if (odd(p->tick)) draw *= kOddTickGrowth, sample *= kOddTickGrowth;
    fx_lens_alphas(p->ripple_ring_alpha, p->ripple_alpha, p->ripple_level);
    // Each ring's sampled points swing up to a quarter turn either way, ring by ring.
    float twist[kFxLensRings];
    // The tick is widened before the multiplication, so a high tick count cannot overflow 32 bits.
    const int64_t w = int64_t{p->tick} * p->ripple_wobble_step;
    for (int32_t j = 0; j < kFxLensRings; ++j) twist[j] = fx_sin16(w + int64_t{j} * kRippleRingTurn) * 16384.0f;
    fx_lens_rings_place(&p->ripple, draw, sample, twist);
    s->ripple_center = {0.0f, 0.0f, 0.0f};
}

// Prepares what fx_shade_disc_draw needs: the centre goes into the part, the outline and its outer
// radius into the scratch. It reads s->pos, so that must be set first. One twist feeds both the
// radii, through its scale, and the outline, through its angle.
void fx_ring_outline_build(ComboPart* p, ComboScratch* s) {
    p->disc_center = s->pos;
    const FxOutlineTwist tw = fx_outline_twist(p->tick, p->twist_angle, p->twist_scale);
    const FxRimDiscRadii radii = fx_rim_disc_radii(p->ring_grow[0], p->ring_size, p->ring_ratio, tw.scale);
    s->ring_outer = radii.outer;
    fx_ring_outline_fill(tw.angle, radii.radius, &s->ring);
}

// Each tendril is a trail of one path. Its points are the same curve taken at ever earlier times,
// tendril_gap apart, so the tail follows where the head has been. Points from before the start
// clamp to time 0, where the radius is zero, and gather at s->pos.
void fx_tendril_layout(const ComboPart& p, ComboScratch* s) {
    const float reach = static_cast<float>(p.ripple_grow[0]) * p.tendril_size * kPerLife;
    for (int32_t j = 0; j < kTendrils; ++j) {
        const int64_t c = p.tendril_count[0][j], jj = j;
        // The three angles depend only on the tendril's index and its count. They hold still while
        // the count does, which keeps the path steady, and a new count sends the tendril another
        // way.
        const int32_t u = fx_angle(c * 0x7863 + jj * 0x5863);
        const int32_t v = fx_angle(jj * 0x2356 + c * 0x7956);
        const int32_t q = fx_angle(c * 0x7623 + jj * 0x5423);
        // The angle `u` is measured from the y axis, so values near 0 or 0x8000 point almost
        // straight up or down. Those are turned by up to 0x2FFF more: u = 0x0800 with v = 0x5000
        // gives 0x2800.
        const int32_t um = u % 0x10000;
        const bool bends = um <= 0x1000 || (um >= 0x7001 && um <= 0x8FFF);
        const int64_t a = int64_t{u} + (bends ? v % 0x3000 : 0);
        const int32_t sign = (j & 1) != 0 ? -1 : 1;
        int32_t t = p.tendril_t[0][j];
        for (int32_t n = 0; n < kTendrilPoints; ++n) {
            // The clamp comes before each use, since the step at the loop's end may take t below
            // zero. A head past full life is held at full, and the gaps are counted back from
            // there.
            t = t < 0 ? 0 : (t > kFxLifeFull ? kFxLifeFull : t);
            // Over a full life of 0x4000 the slow wave makes one and a half turns and the fast one
            // eight. The slow one sways the path by up to about 10 degrees, the fast one by about
            // 2.
            const int64_t t6 = int64_t{6} * t + q, t32 = int64_t{32} * t + q;
            const int64_t d0 = sign * fx_trunc(fx_sin16(t6 + 0x4000) * 1536.0f);
            const int64_t d1 = sign * fx_trunc(fx_sin16(t32) * 336.0f);
            const int64_t d2 = sign * fx_trunc(fx_sin16(t32 + 0x4000) * 336.0f);
            const int64_t d3 = sign * fx_trunc(fx_sin16(t6) * 1792.0f);
            const float r = static_cast<float>(t) * reach * kPerLife;
            const int64_t e = a + d1 + d3, z = int64_t{v} + d0 + d2;
            const float se = fx_sin16(e);
            s->tendril_points[j * kTendrilPoints + n] =
                plus(s->pos, {fx_sin16(z) * se * r, fx_cos16(e) * r, fx_cos16(z) * se * r});
            t -= p.tendril_gap;
        }
        // The fade goes by the head's raw timer, not the clamped one. It starts at 0x3000: with a
        // full alpha of 128, a head at 0x3800 gives 64, and from full life on the tendril is at 0.
        const int32_t lead = p.tendril_t[0][j];
        const uint8_t full = p.tendril_color.a;
        s->tendril_alpha[j] = lead < kLateLife    ? full
                              : lead < kFxLifeFull ? static_cast<uint8_t>((kFxLifeFull - lead) * full / 4096)
                                                   : 0;
    }
}

// Puts the spoke ends on a sphere about path_to, with `a` as the angle around and `b` as the
// height. All of them advance by the same spin while the two index steps keep them apart. Ends
// reach 1.2 times further on even ticks, and fx_combo_spoke_draw widens the spokes on odd ones, so
// length and width pulse in turn.
void fx_spoke_orbit_layout(const ComboPart& p, ComboScratch* s) {
    const int64_t rot = int64_t{p.tick} * p.spoke_spin_step;
    float r = static_cast<float>(p.spoke_radius_level) * p.spoke_orbit * kPerLife;
    if (!odd(p.tick)) r *= kEvenTickReach;
    s->spoke_center = p.path_to;
    for (int32_t n = 0; n < kSpokes; ++n) {
        const int64_t a = rot + int64_t{n} * 0x3585, b = rot + int64_t{n} * 0x7682;
        const float cb = fx_cos16(b);
        s->spoke_end[n] = plus(s->spoke_center, {fx_sin16(a) * cb * r, fx_sin16(b) * r, fx_cos16(a) * cb * r});
    }
    s->spoke_center_alpha = p.spoke_alpha;
    const float level = static_cast<float>(p.spoke_width_level);
    s->width_center = level * p.spoke_width_in * kPerLife;
    s->width_end = level * p.spoke_width_out * kPerLife;
}

// Borrows the header's root fields to build one matrix per lens, and leaves them set for the last
// lens. Anyone who needs the earlier root transform afterwards must set it again.
void fx_lens_layout(EffectWorkHeader* h, ComboPart* p, ComboScratch* s) {
    for (int32_t k = 0; k < kLenses; ++k) {
        int32_t t = p->lens_t[k];
        if (t <= 0) {
            // As with the bursts, the position tracks the target until the timer starts and is
            // then kept.
            p->lens_pos[k] = h->target_point;
            t = 0;
        } else if (t > kFxLifeFull - 1) {
            t = kFxLifeFull;
        }
        h->root_rotation[0] = 0x5863 + k * 0x2358;
        h->root_rotation[1] = 0x2356 + k * 0x5358;
        h->root_rotation[2] = 0;
        h->root_position = p->lens_pos[k];
        // The lens grows evenly with its life: at t = 0x2000 the scale is 0.5, which puts the
        // outer rim at 58.
        const float f = static_cast<float>(t) / 16384.0f;
        h->root_scale = {f, f, f};
        h->root_flags = 0;
        fx_transform(h);
        // The result is copied out because the next turn of the loop overwrites root_modelview.
        std::memcpy(p->lens_mtx[k], h->root_modelview, sizeof(Mtx));
        const uint8_t full[2] = {p->lens_inner.a, p->lens_outer.a};
        for (int32_t n = 0; n < 2; ++n) {
            const int32_t a = full[n];
            // Alpha rises over the first quarter of life, holds, and falls over the last; the
            // shift by 12 divides by that quarter, 0x1000. A full alpha of 128 gives 64 both at
            // 0x0800 and at 0x3800.
            s->lens_alpha[k][n] = static_cast<uint8_t>(t < kEarlyLife  ? (a * t) >> 12
                                                       : t < kLateLife ? a
                                                                       : (a * (kFxLifeFull - t)) >> 12);
        }
    }
}

// Draws the set that fx_spark_shell_layout has just laid out: first every living spark, then a
// glint on each, turned alike and with the spark's alpha.
void fx_spark_set_draw(const EffectWorkHeader* h, const ComboPart& p, const ComboScratch& s) {
    const int32_t set = p.pass;
    GfxQuadTex sprite, glint;
    fx_quad_tex_prepare(&sprite, kFxCameraSpace, fx_texture(p.tex_spark), kBlendAdd);
    fx_quad_tex_prepare(&glint, kFxCameraSpace, fx_texture(p.tex_glint), kBlendAdd);
    glint.head.tag &= ~kDepthTestOff;  // the glints hide behind what stands before them
    const int64_t spin = int64_t{p.tick} * p.spark_spin_step;
    const int32_t* timers = p.spark_timer[set];
    for (int32_t i = 0; i < kSparks; ++i) {
        if (!fx_sprite_alive(timers[i])) continue;
        FxRgba colour = kSparkColour[set];
        colour.a = s.spark_alphas[i];
        queue_square(h, &sprite, s.spark_pos[i], s.spark_size[i], s.spark_size[i], fx_sprite_set_turn(spin, i),
                     colour);
    }
    const float glint_size = odd(p.tick) ? kGlintOdd : kGlintEven;
    for (int32_t i = 0; i < kSparks; ++i) {
        if (!fx_sprite_alive(timers[i])) continue;
        const float* tile = kGlintTile[i % kGlintTiles];
        const float us[4] = {tile[0], tile[1], tile[1], tile[0]}, vs[4] = {tile[2], tile[2], tile[3], tile[3]};
        // Corners run left to right along the tile's top, then back along its bottom.
        for (int32_t c = 0; c < 4; ++c) glint.corners[c].s = us[c], glint.corners[c].t = vs[c];
        // The glint is drawn at its own small size but sorted by the spark's, so both land in the
        // same bucket.
        queue_square(h, &glint, s.spark_pos[i], glint_size, s.spark_size[i], fx_sprite_set_turn(spin, i),
                     {0x80, 0x80, 0x80, s.spark_alphas[i]});
    }
}

void fx_combo_spoke_draw(const EffectWorkHeader* h, const ComboPart& p, const ComboScratch& s) {
    if (p.spoke_radius_level <= 0) return;
    const float widen = odd(p.tick) ? kOddTickWidth : 1.0f;
    const FxSpokeFan fan = {p.tex_spoke,
                            s.spoke_center,
                            s.spoke_end,
                            kSpokes,
                            s.width_center * widen,
                            s.width_end * widen,
                            {p.spoke_rgb[0], p.spoke_rgb[1], p.spoke_rgb[2]},
                            {p.spoke_rgb[0], p.spoke_rgb[1], p.spoke_rgb[2]},
                            s.spoke_center_alpha,
                            0.5f,
                            0.5f};
    fx_spoke_fan_draw(h, fan);
}

// One quad serves both the additive sprites and their subtractive shadows. The blend must be set
// before each of the two draws, because the previous one leaves it on the other mode.
void fx_burst_set_draw(const EffectWorkHeader* h, const ComboPart& p, const ComboScratch& s) {
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(p.tex_burst), kBlendAdd);
    const int64_t spin = int64_t{p.tick} * p.burst_spin_step;
    for (int32_t i = 0; i < kBursts; ++i) {
        if (!fx_sprite_alive(p.burst_timer[i])) continue;
        const float size = s.burst_size[i];
        const uint8_t a = s.burst_alphas[i];
        const int64_t turn = fx_sprite_set_turn(spin, i);
        prim_set_blend(&q, kBlendAdd);
        queue_square(h, &q, s.burst_pos[i], size, size, turn, {p.burst_rgb[0], p.burst_rgb[1], p.burst_rgb[2], a});
        // The shadow darkens by the sprite's share of the burst's full alpha.
        const uint8_t shade = p.burst_alpha == 0 ? 0 : static_cast<uint8_t>(a * kBurstShadow.a / p.burst_alpha);
        prim_set_blend(&q, kBlendSubtract);
        queue_square(h, &q, s.burst_shadow_pos[i], size, size, turn,
                     {kBurstShadow.r, kBurstShadow.g, kBurstShadow.b, shade});
    }
}

void fx_shade_disc_draw(const EffectWorkHeader* h, const ComboPart& p, const ComboScratch& s) {
    // Scales each channel by alpha / 128, so a channel of 100 at alpha 64 becomes 50 and alpha
    // 0x80 leaves it alone. Channel times alpha must stay below 0x8000 to fit the byte.
    auto premultiplied = [](FxRgba c) {
        return FxRgba{static_cast<uint8_t>((c.r * c.a) >> 7), static_cast<uint8_t>((c.g * c.a) >> 7),
                      static_cast<uint8_t>((c.b * c.a) >> 7), c.a};
    };
    const FxDiscLook look = {premultiplied(p.disc_centre_color), premultiplied(p.disc_rim_color), false,
                             kBlendSubtract, false};
    fx_disc_draw(h, look, p.disc_center, s.ring, 2.0f * s.ring_outer);
}

// Hands over the points as fx_tendril_layout wrote them, tendril after tendril, with one segment
// fewer than points. On odd ticks the strips thin to 0.3 of their width.
void fx_tendril_draw(const EffectWorkHeader* h, const ComboPart& p, const ComboScratch& s) {
    const FxStripSet strips = {p.tex_tendril,
                               {p.tendril_color.r, p.tendril_color.g, p.tendril_color.b},
                               odd(p.tick) ? p.tendril_width * kOddTendrilWidth : p.tendril_width,
                               kTendrils,
                               kTendrilPoints - 1,
                               s.tendril_points,
                               s.tendril_alpha,
                               false};
    fx_strip_set_draw(h, strips);
}

// Only the centre is transformed here; its depth is dropped and the ripple sorts by the part's
// own. The leading :: on the call selects the shared lens draw, as the plain name would find the
// one in this namespace.
void fx_ripple_draw(const ComboPart& p, const ComboScratch& s) {
    Vec c;
    float unused_depth = 0.0f;
    point_view_transform(&s.ripple_center, p.part_mtx, &c, &unused_depth);
    FxQuadTexColours q;
    screen_quad(&q, p.screen_blend);
    ::fx_lens_draw(&q, c, p.ripple, p.ripple_rgb, p.ripple_ring_alpha, fx_bucket(p.depth));
}

// Draws each living lens as a band of quads between its two rims. All of them share one bucket,
// taken from the part's depth, not from each lens's.
void fx_lens_draw(const ComboPart& p, const ComboScratch& s) {
    FxQuadTexColours q;
    screen_quad(&q, p.screen_blend);
    const int32_t bucket = fx_bucket(p.depth);
    for (int32_t k = 0; k < kLenses; ++k) {
        if (!fx_sprite_alive(p.lens_t[k])) continue;
        const FxRgba inner = {p.lens_inner.r, p.lens_inner.g, p.lens_inner.b, s.lens_alpha[k][0]};
        const FxRgba outer = {p.lens_outer.r, p.lens_outer.g, p.lens_outer.b, s.lens_alpha[k][1]};
        for (int32_t m = 0; m + 1 < kLensPoints; ++m) {
            const Vec sample[4] = {p.lens_sample_in[m], p.lens_sample_in[m + 1], p.lens_sample_out[m + 1],
                                   p.lens_sample_out[m]};
            const Vec shape[4] = {p.lens_shape_in[m], p.lens_shape_in[m + 1], p.lens_shape_out[m + 1],
                                  p.lens_shape_out[m]};
            Vec seen[4], at[4];
            float depth = 0.0f;
            for (int32_t n = 0; n < 4; ++n) {
                point_view_transform(&sample[n], p.lens_mtx[k], &seen[n], &depth);
                point_view_transform(&shape[n], p.lens_mtx[k], &at[n], &depth);
            }
            // The warp comes from using two point sets: the sampled points, projected, say which
            // part of the screen is shown, while the shape points say where it is drawn. Both go
            // through the same lens matrix, so the warp scales with the lens.
            fx_quad_screen_uv(&q, seen);
            for (int32_t n = 0; n < 4; ++n) {
                q.v[n].x = at[n].x, q.v[n].y = at[n].y, q.v[n].z = at[n].z;
                // The first two corners lie on the inner rim and the last two on the outer,
                // matching the order in `sample` and `shape`.
                q.v[n].colour = n < 2 ? inner : outer;
            }
            fx_host().prim_add(&q, bucket);
        }
    }
}

}  // namespace z020
