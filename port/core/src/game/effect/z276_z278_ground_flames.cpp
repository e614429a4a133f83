// z276 and z278, one module under two numbers: for 57 ticks flames and embers
// rise from the ground under every target while an orange light at the
// targets' centre fades in; from frame 31 they run out without restarting and
// the light fades. Hit on every tick up to frame 30.
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_actor_rows.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_sprite_sets.h"

namespace {

constexpr int32_t kActorJoint = 17;
constexpr int32_t kBlurTexture = 23;
constexpr int32_t kPartTextures[5] = {45, 40, 1, 18, 36};
constexpr FxEnding kEnding = {57, FxCap::at_least, kFxHit};
constexpr int32_t kFadeFrom = 30;
constexpr int32_t kOverlayLevel = 1;

constexpr int32_t kFlames = 64, kEmbers = 64;
constexpr int32_t kHalfLife = 0x2000;
constexpr int32_t kFlameBlend = 1, kGlowBlend = 2, kEmberBlend = 1;
constexpr float kGlowReach = 1.2f;
constexpr int32_t kEmberCells = 4;

enum LightState : int32_t { kLightOff = 0, kLightRising = 1, kLightFalling = 2 };
// The ceiling caps the level before the rise is added, so the sum stops at 0x3000 + 0x1000 =
// 0x4000, a full life. The light is at full strength after four rising ticks.
constexpr int32_t kLightRise = 0x1000, kLightRiseCeiling = 0x3000, kLightFall = 0x300;
constexpr uint16_t kLightFlags = 4;
constexpr SBL_LightPointDesc kLightDesc = {0.99f, 3.5f, 2};

struct Core {
    uint32_t spare_tex_a, flame_tex, spare_tex_b, ember_tex, spare_tex_c;
    Vec centre_copy;
    Vec target_points[kEffectWorkRows];
    int32_t ticks;
    int32_t phase;
};

// Unlike Core, this struct and Embers are not zeroed at the start. start_parts assigns each field,
// and a new one must be set there too.
struct Flames {
    int32_t count[kFlames];
    int32_t speed, spin;
    float rise, span, spread, size_base, size_term, size_wave;
    FxRgba rgba;
    uint8_t glow_rgb[3];
};

struct Embers {
    int32_t count[kEmbers];
    int32_t speed, spin;
    float rise, span, size_base, size_term, size_wave;
    FxRgba rgba;
    int32_t cells;
    float image_size[2];
    int16_t cell_x[kEmberCells], cell_y[kEmberCells], cell_w[kEmberCells], cell_h[kEmberCells];
};

struct Light {
    int32_t state, level, slot, flags;
    uint8_t rgb[3];
    Vec pos;
};

// Filled at the start and never drawn; its owner mask follows the caller's.
struct Blur {
    uint32_t tex;
    int32_t phase;
    MonsterMask owner_mask;
};

// Laid directly over the work memory that main receives, so the sum of all parts has to stay
// within the limit asserted below.
struct Layout {
    EffectWorkHeader header;
    Core core;
    Flames flames;
    Embers embers;
    Light light;
    Blur blur;
};
static_assert(sizeof(Layout) <= 4096);

// Offsets from a target's ground point, not places in the world. They are built once a tick and
// reused for each target, so all targets show the same flames.
struct Scratch {
    Vec flame_offset[kFlames], glow_offset[kFlames];
    float flame_size[kFlames];
    uint8_t flame_alpha[kFlames];
    Vec ember_offset[kEmbers];
    float ember_size[kEmbers];
    uint8_t ember_alpha[kEmbers];
};

int32_t clamp_life(int32_t t) { return t < 0 ? 0 : (t > kFxLifeFull ? kFxLifeFull : t); }
// Both ends are left out: 0 and below is a particle still waiting, and kFxLifeFull is where
// advance parks one that has run out.
bool drawn(int32_t counter) { return counter >= 1 && counter <= kFxLifeFull - 1; }
float abs_of(float v) { return v < 0.0f ? -v : v; }
// Constant for the first half of life, then linear down to 0. For a flame with alpha 0x20, t =
// 0x3000 gives 0x1000 * 32 >> 13 = 16.
uint8_t fade(int32_t full, int32_t t) {
    return static_cast<uint8_t>(t < kHalfLife ? full : ((kFxLifeFull - t) * full) >> 13);
}

int start_blur(Blur* b) {
    std::memset(b, 0, sizeof(*b));
    return fx_textures_take(&b->tex, &kBlurTexture, 1);
}

int start_parts(Layout* l) {
    Core& c = l->core;
    std::memset(&c, 0, sizeof c);
    uint32_t tex[5];
    const int all = fx_textures_take(tex, kPartTextures, 5);
    c.spare_tex_a = tex[0], c.flame_tex = tex[1], c.spare_tex_b = tex[2], c.ember_tex = tex[3], c.spare_tex_c = tex[4];

    Flames& f = l->flames;
    // Starts are 256 apart, so 64 flames span exactly one life. Flame 63 begins at -16128 and is
    // first drawn after 19 steps of 896.
    for (int32_t j = 0; j < kFlames; ++j) f.count[j] = -256 * j;
    f.speed = 896, f.spin = 80;
    f.rise = 32.0f, f.span = 12.0f, f.spread = 5.0f;
    f.size_base = 8.0f, f.size_term = 8.0f, f.size_wave = 4.0f;
    f.rgba = {0xB0, 0x40, 0x30, 0x20};
    f.glow_rgb[0] = 0x18, f.glow_rgb[1] = 0x14, f.glow_rgb[2] = 0x14;

    Embers& e = l->embers;
    for (int32_t j = 0; j < kEmbers; ++j) e.count[j] = -256 * j;
    e.speed = 1024, e.spin = 256;
    e.rise = 40.0f, e.span = 12.0f;
    e.size_base = 8.0f, e.size_term = 8.0f, e.size_wave = 4.0f;
    e.rgba = {0xFF, 0x40, 0x10, 0xFF};
    // With one cell every ember shows the whole 64 by 64 image; the three 32 by 32 cells below
    // come into use only with a larger count.
    e.cells = 1;
    e.image_size[0] = 64.0f, e.image_size[1] = 64.0f;
    const int16_t xs[kEmberCells] = {0, 32, 64, 0}, ys[kEmberCells] = {0, 32, 0, 32};
    const int16_t ws[kEmberCells] = {64, 32, 32, 32}, hs[kEmberCells] = {64, 32, 32, 32};
    for (int32_t k = 0; k < kEmberCells; ++k) e.cell_x[k] = xs[k], e.cell_y[k] = ys[k], e.cell_w[k] = ws[k], e.cell_h[k] = hs[k];

    Light& g = l->light;
    g = {};
    g.slot = kFxLightSlot, g.flags = kLightFlags;
    g.rgb[0] = 0xFF, g.rgb[1] = 0x20, g.rgb[2] = 0x00;
    return all;
}

void build_flames(const Flames& f, Scratch* s) {
    for (int32_t j = 0; j < kFlames; ++j) {
        const int32_t t = clamp_life(f.count[j]);
        // Fixed per-index angles stand in for random numbers: a scales reach and height, b is the
        // direction from the centre, c varies the size. They must not depend on time, or flames
        // would jump between ticks.
        const int64_t a = 0x4863 + int64_t{0x3358} * j, b = 0x3356 + int64_t{0x5358} * j;
        const int64_t c = 0x5423 + int64_t{0x4853} * j;
        const float st = fx_sin16(t);
        // The same sine feeds height and radius, so the tallest flames also end farthest out. At
        // the end of life the height lies between 20 and 44.
        const float y = abs_of(st * (f.span * fx_sin16(a) + f.rise));
        // Starts at 5 and ends between -7 and 17; a negative radius simply puts the flame on the
        // opposite side.
        const float r = f.span * fx_sin16(a) * st + f.spread;
        s->flame_offset[j] = {fx_sin16(b) * r, y, fx_sin16(b + 0x4000) * r};
        // The glow sits about 102 degrees further round than its flame, 1.2 times as far out and
        // as high, so the two don't cover each other.
        s->glow_offset[j] = {fx_sin16(b + 0x4853) * r * kGlowReach, y * kGlowReach,
                             fx_sin16(b + 0x8853) * r * kGlowReach};
        s->flame_size[j] = (abs_of(f.size_wave * fx_sin16(c)) + f.size_term) * st + f.size_base;
        s->flame_alpha[j] = fade(f.rgba.a, t);
    }
}

void build_embers(const Embers& e, Scratch* s) {
    for (int32_t j = 0; j < kEmbers; ++j) {
        const int32_t t = clamp_life(e.count[j]);
        const int64_t a = 0x5863 + int64_t{0x2358} * j, b = 0x2356 + int64_t{0x5358} * j;
        const int64_t c = 0x5423 + int64_t{0x5853} * j;
        const float st = fx_sin16(t);
        const float r = e.span * fx_sin16(a) * st + 10.0f;
        // The first term lifts every ember to at least 40 by the end of its life; the second adds
        // up to about 42 more, depending on the ember's angle.
        const float y = e.rise * st + abs_of(fx_sin16(a + 0x4000) * st * (e.span * fx_sin16(a) + e.rise));
        s->ember_offset[j] = {fx_sin16(b) * r, y, fx_sin16(b + 0x4000) * r};
        s->ember_size[j] = abs_of(st * (e.size_wave * fx_sin16(c) + e.size_term)) + e.size_base;
        s->ember_alpha[j] = fade(e.rgba.a, t);
    }
}

// A square turned by `turn` about the camera-space place of `at`, bucketed by
// its nearest depth.
void queue_square(const EffectWorkHeader& h, GfxQuadTex* q, const Vec& at, float size, int64_t turn, FxRgba colour) {
    Vec c;
    float depth = 0.0f;
    // Places here are in world space, so the plain view matrix is used. Size and turn apply after
    // it, which keeps the square facing the camera.
    point_view_transform(&at, h.view, &c, &depth);
    std::memcpy(&q->colour, &colour, sizeof colour);
    // The square's corners start a quarter turn before its spin angle.
    fx_sprite_corners(q, c, size, turn - 0x4000);
    fx_host().prim_add(q, fx_bucket(depth, size));
}

// Neighbours within a group of three differ by 0x20A0, but the integer division takes back 0x18F0
// at each new group. Without the tick part, j = 2 gives 24896 and j = 3 gives 26864, a step of
// only 1968.
int64_t spin_angle(int32_t ticks, int32_t spin, int32_t j) {
    return int64_t{ticks} * spin + 0x2000 + int64_t{0x20A0} * j - int64_t{0x18F0} * (j / 3);
}

Vec plus(const Vec& a, const Vec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

void draw_flames(const Layout& l, const Scratch& s, const Vec& emitter) {
    const Flames& f = l.flames;
    GfxQuadTex main, glow;
    const void* tex = fx_texture(l.core.flame_tex);
    // A texture gone since the start leaves the flames queued without one.
    fx_quad_tex_prepare(&main, kFxCameraSpace, tex, kFlameBlend);
    fx_quad_tex_prepare(&glow, kFxCameraSpace, tex, kGlowBlend);
    for (int32_t j = 0; j < kFlames; ++j) {
        if (!drawn(f.count[j])) continue;
        const int64_t turn = spin_angle(l.core.ticks, f.spin, j);
        const uint8_t alpha = s.flame_alpha[j];
        queue_square(l.header, &main, plus(emitter, s.flame_offset[j]), s.flame_size[j], turn,
                     {f.rgba.r, f.rgba.g, f.rgba.b, alpha});
        // Every fourth flame goes without a glow, which leaves 48 glows for 64 flames.
        if (j % 4 == 0) continue;
        // The glow's colour is dimmed along with its alpha: at alpha 16 of 32 the red 0x18 becomes
        // 12. The division requires the flames' base alpha to be non-zero.
        const FxRgba glow_colour = {static_cast<uint8_t>(f.glow_rgb[0] * alpha / f.rgba.a),
                                    static_cast<uint8_t>(f.glow_rgb[1] * alpha / f.rgba.a),
                                    static_cast<uint8_t>(f.glow_rgb[2] * alpha / f.rgba.a), alpha};
        queue_square(l.header, &glow, plus(emitter, s.glow_offset[j]), s.flame_size[j], turn, glow_colour);
    }
}

void draw_embers(const Layout& l, const Scratch& s, const Vec& emitter) {
    const Embers& e = l.embers;
    GfxQuadTex q;
    // A texture gone since the start leaves the embers queued without one.
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(l.core.ember_tex), kEmberBlend);
    const float iw = e.image_size[0], ih = e.image_size[1];
    for (int32_t j = 0; j < kEmbers; ++j) {
        if (!drawn(e.count[j])) continue;
        // A count outside 1 to kEmberCells falls back to cell 0, which prevents both a modulo by
        // zero and a read past the cell arrays.
        const int32_t k = e.cells > 0 && e.cells <= kEmberCells ? j % e.cells : 0;
        const float x = e.cell_x[k], y = e.cell_y[k], w = e.cell_w[k], h = e.cell_h[k];
        const float left = fx_div(x, iw), right = fx_div(x + w, iw);
        const float top = fx_div(y, ih), bottom = fx_div(y + h, ih);
        q.corners[0].s = left, q.corners[0].t = top;
        q.corners[1].s = right, q.corners[1].t = top;
        q.corners[2].s = right, q.corners[2].t = bottom;
        q.corners[3].s = left, q.corners[3].t = bottom;
        queue_square(l.header, &q, plus(emitter, s.ember_offset[j]), s.ember_size[j], spin_angle(l.core.ticks, e.spin, j),
                     {e.rgba.r, e.rgba.g, e.rgba.b, s.ember_alpha[j]});
    }
}

// The level moves first, then the light is set, and only then does the state change. A new state
// therefore shows one tick later: the first tick sets a light of level 0.
void light_step(Layout* l) {
    Light& g = l->light;
    g.pos = l->core.centre_copy;
    if (g.state == kLightRising && g.level <= kFxLifeFull) {
        g.level = (g.level < kLightRiseCeiling ? g.level : kLightRiseCeiling) + kLightRise;
    } else if (g.state == kLightFalling && g.level >= 0) {
        // The last step goes straight to 0, so the level can't turn negative. From 0x4000, 21
        // steps of 0x300 leave 256, and the 22nd switches the light off.
        if (g.level <= kLightFall) {
            g.state = kLightOff;
            g.level = 0;
        } else {
            g.level -= kLightFall;
        }
    }
    fx_light_point(g.slot, static_cast<uint16_t>(g.flags), g.rgb, g.level, g.pos, kLightDesc);
    // The light can go from off to rising only while the phase is below the last fade, so once it
    // has faded it stays dark.
    if (l->core.phase < kEffectPhaseFadeLast) {
        l->header.hit = 1;
        if (g.state == kLightOff) g.state = kLightRising;
    } else if (g.state == kLightRising) {
        g.state = kLightFalling;
    }
}

void advance(int32_t* counters, int32_t n, int32_t speed, bool restart) {
    for (int32_t j = 0; j < n; ++j) {
        int32_t& t = counters[j];
        t += speed;
        if (t < kFxLifeFull) continue;
        // Carrying the remainder over keeps the flights staggered: 16128 + 896 becomes 640, not 0.
        t = restart ? t - kFxLifeFull : kFxLifeFull;
    }
}

// Drawing uses the counters as the previous tick left them, since they advance at the end. On the
// first tick none is above 0, so no flame or ember appears yet.
void parts_tick(Layout* l) {
    Core& c = l->core;
    c.centre_copy = l->header.target_point0;
    Scratch s;
    build_flames(l->flames, &s);
    build_embers(l->embers, &s);
    // target_points has kEffectWorkRows entries, so a larger target count is cut off there.
    for (int32_t t = 0; t < l->header.target_count && t < kEffectWorkRows; ++t) {
        Vec emitter = c.target_points[t];
        // Flames start at ground height 0 even when the target's point lies higher.
        emitter.y = 0.0f;
        draw_flames(*l, s, emitter);
        draw_embers(*l, s, emitter);
    }
    light_step(l);
    const bool restart = c.phase < kEffectPhaseFadeLast;
    advance(l->flames.count, kFlames, l->flames.speed, restart);
    advance(l->embers.count, kEmbers, l->embers.speed, restart);
    c.ticks += 1;
}

int32_t tick(Layout* l) {
    EffectWorkHeader* h = &l->header;
    fx_frame_tick_camera(h);
    const MonsterMask owner = fx_host().owner_mask();
    fx_frame_owner_point(0, &h->actor_point);
    // Refreshed before parts_tick reads them, so the flames follow targets that move.
    fx_header_target_points(h, l->core.target_points);
    fx_frame_aim(h);
    fx_host().set_overlay_level(kOverlayLevel);
    if (l->blur.phase < kEffectPhaseEnded) l->blur.owner_mask = owner;
    if (l->core.phase < kEffectPhaseEnded) parts_tick(l);
    // Has to come after parts_tick: on frame 30 the particles still restart and the hit is still
    // set, and the change takes effect on frame 31. Moved above it, the last hit would be lost.
    if (h->frame >= kFadeFrom) fx_phase_floor(&l->core.phase, kEffectPhaseFadeLast);
    if (l->core.phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    return fx_frame_tick_end(h, kEnding);
}

// A command of 0 or more starts the effect, a negative one runs a tick. If a start step fails to
// get its textures, the effect reports itself finished at once.
int32_t ground_flames_main(void* work, int32_t command) {
    auto* l = static_cast<Layout*>(work);
    if (command >= 0) {
        fx_header_start_joints(&l->header, &kActorJoint, 1);
        if (!start_blur(&l->blur)) return kFxFinished;
        return start_parts(l) ? kFxGoOn : kFxFinished;
    }
    return tick(l);
}

// Takes back what the ticks set from outside this module's own memory: the overlay level, which
// tick raises on each call, and the light.
void ground_flames_epilog() {
    fx_host().set_overlay_level(0);
    fx_release_lights(1);
}

}  // namespace

extern const uint32_t z276_work_size = kEffectWorkHeaderBytes;
extern const uint32_t z278_work_size = kEffectWorkHeaderBytes;

void z276_prolog() {}
void z278_prolog() {}

void z276_epilog() { ground_flames_epilog(); }
void z278_epilog() { ground_flames_epilog(); }

int32_t z276_main(void* work, int32_t command) { return ground_flames_main(work, command); }
int32_t z278_main(void* work, int32_t command) { return ground_flames_main(work, command); }
