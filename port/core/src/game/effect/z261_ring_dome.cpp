// z261: an aura on the ground under every target: a ring band widens, eight
// rings fall one after another from above the target to the ground, a dome of
// two scrolling layers rises, and sixty motes circle in on shrinking orbits.
// The start argument picks one of four colourings. No hit; it ends once the
// aura has faded, on frame 172.
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/effect/effect_work.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_ground_aura_module.h"
#include "port/core/src/game/fxkit/fx_sprite_sets.h"

namespace {

constexpr int32_t kActorJoint = 111;
constexpr int32_t kTextures[4] = {4, 58, 45, 7};
// Frame numbers. The fade starts at 150 and takes 22 ticks of 768 to empty a level of 16384, which
// gives the end on frame 172.
constexpr FxAuraSchedule kSchedule = {.aura_from = 10, .play_from = 60, .stop_from = 120, .fade_from = 150};

constexpr int32_t kPoints = 17;  // per circle, the last closing it
constexpr int32_t kFallingRings = 8, kFallCircles = 3;
constexpr int32_t kDomeRows = 9, kDomePoints = 11;
constexpr int32_t kMotes = 60;
constexpr float kSizePerScale = 30.0f, kHeightStretch = 3.0f;
constexpr float kPerLevel = 6.1035156e-05f;
constexpr float kMoteOrbitFloor = 10.0f;
constexpr float kOddMoteGrowth = 1.5f;
constexpr int16_t kSecondLayerShift = 4;

// The aura's phase words.
enum Phase : int32_t {
    kRingGrowing = 0,
    kRingsFalling = 1,
    kDomeRising = 2,
    kDomeUp = 3,
    kMotesStopping = kEffectPhaseFadeMiddle,
};

// What lasts from tick to tick: the levels and phases that advance steps, and the sizes, speeds
// and colours that aura_init sets for the build and draw functions to read.
struct Aura {
    uint32_t tex_spare_a, tex_dome, tex_mote, tex_spare_b;
    Vec target_point[kEffectWorkRows];
    Vec position;
    int32_t target_index;
    int32_t blend;
    int32_t phase;
    int32_t ticks;
    int32_t master, fade_step;
    float size;
    int32_t ring_level, ring_step;
    float ring_radius, ring_spacing;
    uint8_t ring_rgba[8];
    // Below zero a ring is still waiting; from there up to kFxLifeFull it falls. mote_phase counts
    // the same way.
    int32_t fall_phase[kFallingRings];
    int32_t fall_step;
    float fall_height, fall_radius, fall_spacing;
    uint8_t fall_rgba[8];
    int32_t dome_level, dome_step;
    float dome_radius, dome_height;
    uint8_t dome_rgb[6];  // R1 R2 G1 G2 B1 B2
    uint8_t dome_alpha[2];
    int16_t tex_size[2], tex_origin[2], tex_step[2];
    int32_t mote_phase[kMotes];
    int32_t mote_step, mote_spin_base, mote_spin_spread, mote_roll_step;
    float mote_orbit_amp, mote_orbit_base, mote_size_base, mote_size_amp, mote_size_wobble;
    uint8_t mote_rgba[4];
    int16_t atlas_size[2], atlas_cell[2], atlas_cell_size[2];
};

static_assert(sizeof(FxAuraWork<Aura>) <= kEffectSlotAreaBytes);

// Working geometry, not state. build fills the ring, falling-ring and dome points, which do not
// depend on the target; draw refills the mote arrays for the target it is given.
struct Scratch {
    Vec ring_points[kFxGroundRingCircles * kPoints];
    Vec fall_points[kFallingRings][kFallCircles][kPoints];
    Vec dome_points[kDomeRows][kDomePoints];
    Vec mote_point[kMotes];
    float mote_size[kMotes];
    FxRgba mote_colour[kMotes];
};

// The colourings by start argument: ring centre and edge, falling ring centre
// and edge, dome layers (R1 R2 G1 G2 B1 B2), the motes' atlas cell.
struct Colouring {
    uint8_t ring[8], fall[8], dome[6];
    int16_t cell[2];
};
constexpr Colouring kColourings[4] = {
    {{0x80, 0x60, 0x60, 0x80, 0x80, 0x10, 0x00, 0x80}, {0x80, 0x60, 0x60, 0x80, 0x80, 0x10, 0x00, 0x00},
     {0x80, 0x80, 0x30, 0x30, 0x10, 0x10}, {0, 32}},
    {{0x80, 0x70, 0x60, 0x80, 0x80, 0x60, 0x00, 0x80}, {0x80, 0x60, 0x40, 0x80, 0x80, 0x60, 0x00, 0x00},
     {0x80, 0x80, 0x60, 0x60, 0x20, 0x20}, {64, 0}},
    {{0x60, 0x80, 0x60, 0x80, 0x00, 0x80, 0x20, 0x80}, {0x60, 0x80, 0x60, 0x80, 0x00, 0x80, 0x20, 0x00},
     {0x00, 0x00, 0x80, 0x80, 0x40, 0x20}, {96, 32}},
    {{0x70, 0x60, 0x80, 0x80, 0x60, 0x10, 0x80, 0x80}, {0x70, 0x60, 0x80, 0x80, 0x60, 0x10, 0x80, 0x00},
     {0x60, 0x60, 0x10, 0x10, 0x80, 0x80}, {96, 32}},
};

int32_t clamp_level(int32_t v) { return v < 0 ? 0 : (v > kFxLifeFull ? kFxLifeFull : v); }
float abs_of(float v) { return v < 0.0f ? -v : v; }

int aura_init(Aura* a, int32_t variant) {
    std::memset(a, 0, sizeof(*a));
    uint32_t tex[4];
    const int all = fx_textures_take(tex, kTextures, 4);
    a->tex_spare_a = tex[0], a->tex_dome = tex[1], a->tex_mote = tex[2], a->tex_spare_b = tex[3];
    // An argument outside 0 to 2, -1 or 7 for example, gets the last colouring, so the index
    // cannot leave the table.
    const Colouring& c = kColourings[variant >= 0 && variant <= 2 ? variant : 3];
    a->blend = 1;
    a->master = kFxLifeFull, a->fade_step = 768;
    a->ring_step = 512, a->ring_radius = 20.0f, a->ring_spacing = 4.0f;
    std::memcpy(a->ring_rgba, c.ring, sizeof c.ring);
    // The rings start 2048 apart, an eighth of a full fall; at 384 a tick they set off five or six
    // ticks after one another. Ring 7 waits at -14336.
    for (int32_t r = 0; r < kFallingRings; ++r) a->fall_phase[r] = -2048 * r;
    a->fall_step = 384, a->fall_height = 50.0f, a->fall_radius = 20.0f, a->fall_spacing = 4.8f;
    std::memcpy(a->fall_rgba, c.fall, sizeof c.fall);
    a->dome_step = 512, a->dome_radius = 20.0f, a->dome_height = 20.0f;
    std::memcpy(a->dome_rgb, c.dome, sizeof c.dome);
    a->dome_alpha[0] = a->dome_alpha[1] = 0x80;
    a->tex_size[0] = a->tex_size[1] = 64;
    a->tex_step[0] = 6, a->tex_step[1] = 32;
    // Spreads the motes evenly over one life: mote 0 starts at 0, mote 30 half a life behind it.
    for (int32_t k = 0; k < kMotes; ++k) a->mote_phase[k] = -(kFxLifeFull * k / kMotes);
    a->mote_step = 640, a->mote_spin_base = 896, a->mote_spin_spread = 768, a->mote_roll_step = 768;
    a->mote_orbit_amp = 40.0f, a->mote_orbit_base = 8.0f;
    a->mote_size_base = 2.0f, a->mote_size_amp = 3.0f, a->mote_size_wobble = 2.0f;
    a->mote_rgba[0] = a->mote_rgba[1] = a->mote_rgba[2] = 0x80, a->mote_rgba[3] = 0xFF;
    a->atlas_size[0] = 128, a->atlas_size[1] = 64;
    a->atlas_cell[0] = c.cell[0], a->atlas_cell[1] = c.cell[1];
    a->atlas_cell_size[0] = a->atlas_cell_size[1] = 32;
    return all;
}

void build_falling_rings(const Aura& a, Scratch* s) {
    for (int32_t r = 0; r < kFallingRings; ++r) {
        const int32_t p = a.fall_phase[r];
        // A waiting ring stays at full height and a finished one is on the ground; between the two
        // it falls evenly, so at half of kFxLifeFull it is 25 high out of 50.
        const int32_t left = p <= 0 ? kFxLifeFull : (p > kFxLifeFull ? 0 : kFxLifeFull - p);
        const float h = static_cast<float>(left) * a.fall_height * kPerLevel;
        for (int32_t c = 0; c < kFallCircles; ++c) {
            const float radius = static_cast<float>(c - 1) * a.fall_spacing + a.fall_radius;
            for (int32_t j = 0; j < kPoints; ++j) {
                // 0x10000 is a full turn, so point 16 lands on point 0 and closes the circle.
                // Adding 0x4000, a quarter turn, makes the sine a cosine.
                const int64_t angle = int64_t{0x1000} * j;
                s->fall_points[r][c][j] = {fx_sin16(angle) * radius, h, fx_sin16(angle + 0x4000) * radius};
            }
        }
    }
}

void build_dome(const Aura& a, Scratch* s) {
    const int32_t n = clamp_level(a.dome_level);
    const float top = fx_sin16(n) * a.dome_height;
    for (int32_t i = 0; i < kDomeRows; ++i) {
        // Row 0 is the crown and row 8 the rim. At full level the rows step from 90 degrees down
        // to 0, so the crown has radius 0 and height 20. At half level rows 4 to 8 are floored to
        // 0 and lie together on the rim at ground level, while row 0 stands 10 high with a radius
        // of about 14.
        const int32_t e = n - 0x800 * i > 0 ? n - 0x800 * i : 0;
        const float height = fx_sin16(e) * top, radius = fx_sin16(int64_t{e} + 0x4000) * a.dome_radius;
        for (int32_t k = 0; k < kDomePoints; ++k) {
            const int64_t angle = int64_t{0x10000} * k / (kDomePoints - 1);
            s->dome_points[i][k] = {fx_sin16(angle) * radius, height, fx_sin16(angle + 0x4000) * radius};
        }
    }
}

void build_motes(const Aura& a, Scratch* s) {
    const int64_t i = a.target_index;
    const uint8_t faded = fx_faded_alpha(a.mote_rgba[3], a.master);
    const float ticks = static_cast<float>(a.ticks);
    for (int64_t k = 0; k < kMotes; ++k) {
        // These three numbers depend on the mote and target index alone, so a mote keeps its path
        // from pass to pass without stored random state. f sets how steeply its orbit lifts, d its
        // starting angle, and e varies its speed and size.
        const int64_t f = 22627 * (i + 1) + 9048 * k * (k + 1) / 2;
        const int64_t d = 45230 + 9046 * i + 21336 * k + 4952 * k * (k - 1) / 2;
        const int64_t e = 150773 + 21539 * i + 22611 * k + 13144 * k * (k - 1) / 2;
        const int32_t p = a.mote_phase[k];
        const int32_t u = clamp_level(p);
        // w falls from 1 to 0 along a sine as the phase goes from 0 to full, and orbit and size
        // shrink with it: q goes from 50 down to 10.
        const float w = fx_sin16(kFxLifeFull - u);
        // Adds 896 to 1664 a tick in 65536ths of a turn, so one circuit takes between about 39 and
        // 73 ticks. Multiplying by ticks instead of adding up a stored angle gives the same place
        // however often the motes are built.
        const int64_t turn = fx_trunc(abs_of(fx_sin16(e) * static_cast<float>(a.mote_spin_spread)) * ticks +
                                      static_cast<float>(a.mote_spin_base) * ticks);
        const float q = a.mote_orbit_amp * w + kMoteOrbitFloor;
        const float height = abs_of(fx_sin16(f) * q);
        const float reach = (q + a.mote_orbit_base) * fx_sin16(f + 0x4000);
        s->mote_point[k] = {fx_sin16(d + turn) * reach, height, fx_sin16(d + turn + 0x4000) * reach};
        float size = ((abs_of(fx_sin16(e) * a.mote_size_wobble) + a.mote_size_amp) * w + a.mote_size_base) * a.size;
        // Alpha climbs over the first half of the life: with faded at 255, phase 0x1000 gives 127
        // and 0x2000 gives 255. A waiting mote has u = 0 and so alpha 0.
        uint8_t alpha = p < 0x2001 ? static_cast<uint8_t>((u * faded) >> 13) : a.mote_rgba[3];
        // Odd ticks draw the motes half as large again at half the alpha, which makes them
        // flicker.
        if (a.ticks & 1) {
            size *= kOddMoteGrowth;
            alpha = static_cast<uint8_t>(alpha >> 1);
        }
        s->mote_size[k] = size;
        s->mote_colour[k] = fx_faded_colour(a.mote_rgba, a.mote_rgba[3], alpha, alpha);
    }
}

void draw_ground_ring(const Aura& a, const Scratch& s, const Mtx m) {
    const uint8_t centre = fx_faded_alpha(a.ring_rgba[3], a.master), edge = fx_faded_alpha(a.ring_rgba[7], a.master);
    fx_ground_ring_draw(s.ring_points, kPoints, fx_faded_colour(&a.ring_rgba[0], a.ring_rgba[3], centre, centre),
                        fx_faded_colour(&a.ring_rgba[4], a.ring_rgba[7], edge, edge), a.blend, m);
}

void draw_falling_rings(const Aura& a, const Scratch& s, const Mtx m) {
    const uint8_t centre = fx_faded_alpha(a.fall_rgba[3], a.master), edge = fx_faded_alpha(a.fall_rgba[7], a.master);
    const FxRgba c = fx_faded_colour(&a.fall_rgba[0], a.fall_rgba[3], centre, centre);
    const FxRgba e = fx_faded_colour(&a.fall_rgba[4], a.fall_rgba[7], edge, edge);
    FxQuadColours q;
    fx_quad_colours_prepare(&q, kFxCameraSpace, a.blend);
    for (int32_t r = 0; r < kFallingRings; ++r) {
        if (a.fall_phase[r] < 1 || a.fall_phase[r] > kFxLifeFull - 1) continue;
        for (int32_t band = 0; band + 1 < kFallCircles; ++band) {
            // The two bands mirror each other: the edge colour on the innermost and outermost
            // circles, the centre colour on the one they share. Vertices 0 and 1 lie on a band's
            // inner circle, 2 and 3 on its outer one, matching the corner order below.
            q.v[0].colour = q.v[1].colour = band == 0 ? e : c;
            q.v[2].colour = q.v[3].colour = band == 0 ? c : e;
            const Vec* in = s.fall_points[r][band];
            const Vec* out = s.fall_points[r][band + 1];
            for (int32_t j = 0; j + 1 < kPoints; ++j) {
                const Vec corners[4] = {in[j], in[j + 1], out[j + 1], out[j]};
                float depth = 0.0f;
                prim_view_transform(corners, m, &q, &depth);
                fx_host().prim_add(&q, fx_bucket(depth));
            }
        }
    }
}

void draw_dome(const Aura& a, const Scratch& s, const Mtx m) {
    FxQuadTexColours q;
    // A blend of -1 leaves the template's.
    const int32_t blend = a.blend == -1 ? 0 : a.blend;
    // A texture gone since the start leaves the dome queued without one.
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(a.tex_dome), blend);
    const int32_t tu = a.tex_size[0] != 0 ? a.ticks % a.tex_size[0] : 0;
    const int32_t tv = a.tex_size[1] != 0 ? a.ticks % a.tex_size[1] : 0;
    uint8_t alpha[2];
    FxRgba colour[2];
    for (int l = 0; l < 2; ++l) {
        alpha[l] = fx_faded_alpha(a.dome_alpha[l], a.master);
        const uint8_t rgb[3] = {a.dome_rgb[l], a.dome_rgb[2 + l], a.dome_rgb[4 + l]};
        colour[l] = fx_faded_colour(rgb, a.dome_alpha[l], alpha[l], alpha[l]);
    }
    // The layers slide opposite ways in u: on tick 70 a texture 64 wide gives offsets of 6 and -6.
    // In v both move the same way.
    const int16_t u1 = static_cast<int16_t>(a.tex_origin[0] + tu), u2 = static_cast<int16_t>(a.tex_origin[0] - tu);
    int16_t v_top = static_cast<int16_t>(a.tex_origin[1] - tv);
    for (int32_t b = 0; b + 1 < kDomeRows; ++b) {
        const bool lowest = b + 2 == kDomeRows;
        const bool clear[4] = {lowest, lowest, false, false};
        for (int32_t k = 0; k + 1 < kDomePoints; ++k) {
            const int32_t uk = k * a.tex_size[0] / (kDomePoints - 1);
            const Vec corners[4] = {s.dome_points[b][k], s.dome_points[b][k + 1], s.dome_points[b + 1][k + 1],
                                    s.dome_points[b + 1][k]};
            const FxScrollLayer layers[2] = {{colour[0], u1 + uk, v_top},
                                             {colour[1], u2 + uk, static_cast<int16_t>(v_top + kSecondLayerShift)}};
            fx_scroll_layers_add(&q, corners, m, layers, a.tex_step, a.tex_size, clear);
        }
        v_top = static_cast<int16_t>(v_top + a.tex_step[1]);
    }
}

void draw_motes(const Aura& a, const Scratch& s, const Mtx m) {
    fx_aura_motes_draw({a.tex_mote, a.atlas_size, a.atlas_cell, a.atlas_cell_size, kMotes, a.mote_phase, s.mote_point,
                        s.mote_size, 1.0f, s.mote_colour, a.ticks, a.mote_roll_step},
                       m);
}

void advance(Aura* a) {
    if (a->phase < kRingGrowing) return;
    // The ring has to be fully grown before anything else starts, 32 ticks at 512 each. The tick
    // that completes it runs on into the steps below.
    if (a->phase == kRingGrowing) {
        a->ring_level += a->ring_step;
        if (a->ring_level < kFxLifeFull) return;
        a->ring_level = kFxLifeFull;
        a->phase = kRingsFalling;
    }
    for (int32_t r = 0; r < kFallingRings; ++r) {
        int32_t& p = a->fall_phase[r];
        p += a->fall_step;
        if (p < kFxLifeFull) continue;
        if (a->phase < kDomeUp) {
            // Subtracting instead of setting zero keeps the overshoot, and with it the spacing
            // between the rings: ring 0 reaches 16512 after 43 ticks and goes on from 128.
            p -= kFxLifeFull;
            // Ring 0's first landing starts the dome, which takes its first step in this same
            // call.
            if (r == 0 && a->phase == kRingsFalling) a->phase = kDomeRising;
        } else {
            // Once the dome is up, a ring finishes its fall and then holds the full value, which
            // draw_falling_rings skips.
            p = kFxLifeFull;
        }
    }
    if (a->phase >= kDomeRising && a->phase <= kMotesStopping) {
        a->dome_level += a->dome_step;
        if (a->dome_level >= kFxLifeFull) {
            a->dome_level = kFxLifeFull;
            if (a->phase == kDomeRising) a->phase = kDomeUp;
        }
    }
    for (int32_t& p : a->mote_phase) {
        p += a->mote_step;
        if (p < kFxLifeFull) continue;
        // Wraps like the rings, but the motes keep starting new orbits until kMotesStopping; from
        // then on they finish the current one and hold.
        p = a->phase < kMotesStopping ? p - kFxLifeFull : kFxLifeFull;
    }
    if (a->phase < kEffectPhaseFadeLast) return;
    fx_aura_fade(&a->master, a->fade_step, &a->phase);
}

void build(const Aura& a, Scratch* s) {
    fx_ground_ring_build(a.ring_level, a.ring_radius, a.ring_spacing, kPoints, s->ring_points);
    build_falling_rings(a, s);
    build_dome(a, s);
}

// The motes' pattern differs from target to target.
void draw(EffectWorkHeader* h, Aura* a, Scratch* s, int32_t target) {
    // Has to come before build_motes, which reads the index from the aura. The mote arrays in s
    // then hold this target's motes until the next call overwrites them.
    a->target_index = target;
    build_motes(*a, s);
    draw_ground_ring(*a, *s, h->root_modelview);
    draw_falling_rings(*a, *s, h->root_modelview);
    draw_dome(*a, *s, h->root_modelview);
    draw_motes(*a, *s, h->root_modelview);
}

constexpr FxAuraModule<Aura, Scratch> kModule = {
    .actor_joint = kActorJoint, .schedule = kSchedule,
    .size_per_scale = kSizePerScale, .height_stretch = kHeightStretch,
    .start = aura_init, .build = build, .draw = draw, .advance = advance};

}  // namespace

// A const at namespace scope has internal linkage unless it is declared extern. The value is the
// header's size; the whole work record is checked against the slot area by the static_assert
// above.
extern const uint32_t z261_work_size = kEffectWorkHeaderBytes;

void z261_prolog() {}

void z261_epilog() { fx_release_lights(1); }

int32_t z261_main(void* work, int32_t command) { return fx_aura_main(work, command, kModule); }
