#pragma once
// The two parts of the energy-beam modules: the beam (glows at both ends, a
// scrolling core, ribbons, fans of rays, a flash ring and the point light) and
// the burst (sparks, motes, swirling streaks and rings that bend the picture
// behind them). Modules that insert fields of their own into a part keep its
// head and body apart, so the part functions take both. A texture that
// resolves to nothing leaves the quads that show it without one; they are
// queued all the same. Main thread only.
#include <cstddef>
#include <cstdint>

#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_work_header.h"

// The first 96 bytes of a beam part.
struct FxBeamHead {
    uint32_t tex[3];  // core, rays, a third one taken but never drawn
    uint8_t unused0[8];
    Mtx mtx;  // the beam's model-view matrix
    uint8_t unused1[12];
    int32_t counter;  // updates; its lowest bit is the flicker bit
    int32_t phase;
    uint8_t unused2[4];
    float flicker;  // the glows' scale on odd updates
};
static_assert(sizeof(FxBeamHead) == 96);
static_assert(offsetof(FxBeamHead, mtx) == 20);
static_assert(offsetof(FxBeamHead, counter) == 80);

// The rest of a beam part, at its offset 96 in the first module that has it.
struct FxBeamBody {
    Vec from, to;
    float glow_h;  // the far glow's growth
    int32_t head, head_step, tail, tail_step;
    int32_t near_glow, far_glow, near_glow_step;
    float glow_radii[4];  // near disc, near halo, far disc, far halo
    FxRgba glow_centre, glow_rim;
    int32_t glow_fade, glow_fade_step;
    int32_t glow_turn;
    uint8_t unused0[8];
    float core_radius;
    uint16_t core_scroll[2];
    uint16_t core_size[2];
    uint16_t core_cell[2];
    FxRgba core_near, core_far;
    uint8_t unused1[4];
    float ribbon_half_width, ribbon_fringe;
    uint8_t unused2[12];
    FxRgba ribbon_spine, ribbon_edge;
    int32_t near_fan, far_fan, fan_step, near_fan_fade, far_fan_fade, fan_fade_step, fan_spin;
    uint8_t unused3[12];
    float near_fan_radius, far_fan_radius;
    float ray_root[2];  // near, far
    float ray_tip[2];
    uint8_t ray_colours[12];  // near and far interleaved: root R, G, B, tip R, G, B
    uint8_t ray_alpha;
    uint8_t unused4[15];
    float flash_radius, flash_width;
    uint8_t flash_colours[7][5];  // outer R, G, B, inner R, G, B, outer alpha; a byte per ring
    uint8_t unused5;
    int32_t flash_turn;
    int32_t flash_ramps[5];
    int32_t flash_step;
    int32_t light_ramp;
    int32_t light_slot, light_flags;
    uint8_t light_colour[4];
    Vec light_position;
};
static_assert(sizeof(FxBeamBody) == 348);
static_assert(offsetof(FxBeamBody, glow_radii) == 152 - 96);
static_assert(offsetof(FxBeamBody, core_radius) == 196 - 96);
static_assert(offsetof(FxBeamBody, ribbon_spine) == 244 - 96);
static_assert(offsetof(FxBeamBody, near_fan_radius) == 292 - 96);
static_assert(offsetof(FxBeamBody, flash_radius) == 344 - 96);
static_assert(offsetof(FxBeamBody, flash_turn) == 388 - 96);
static_assert(offsetof(FxBeamBody, light_ramp) == 416 - 96);
static_assert(offsetof(FxBeamBody, light_position) == 432 - 96);

// The first 20 bytes of a burst part: its textures.
struct FxBurstHead {
    uint32_t tex[5];  // two taken but never drawn, sparks, motes, swirls
};
static_assert(sizeof(FxBurstHead) == 20);

inline constexpr int32_t kFxSwirls = 64;
inline constexpr int32_t kFxRings = 8;
inline constexpr int32_t kFxShapePoints = 25;
inline constexpr int32_t kFxSparks = 40;
inline constexpr int32_t kFxMotes = 128;

// The rest of a burst part, at its offset 20 in the first module that has it.
struct FxBurstBody {
    Vec actor, target;
    uint8_t unused0[16];
    int32_t counter;
    int32_t phase;
    uint8_t unused1[128];
    int32_t swirl_ramps[kFxSwirls];
    int32_t swirl_turns[kFxSwirls];
    int32_t swirl_step, swirl_spacing;
    float swirl_radius, swirl_width;
    FxRgba swirl_colour;
    int32_t distortion_blend;
    Mtx ring_mtx[kFxRings];
    Vec ring_centres[kFxRings];
    Vec shape1_inner[kFxShapePoints];
    Vec shape2_inner[kFxShapePoints];
    Vec shape1_outer[kFxShapePoints];
    Vec shape2_outer[kFxShapePoints];
    int32_t ring_ramps[kFxRings];
    int32_t ring_step;
    uint8_t ring_colours[6];  // inner and outer interleaved: R, G, B
    uint8_t ring_alpha_inner, ring_alpha_outer;
    Vec spark_bases[kFxSparks];
    int32_t spark_ramps[kFxSparks];
    float spark_flicker;
    int32_t spark_step;
    uint8_t unused2[4];
    int32_t spark_spin;
    float spark_shape[4];  // spread, base size, size add, size wobble
    FxRgba spark_colour;
    uint8_t spark_echo[4];
    uint8_t echo_by_alpha;  // the echo's colour is scaled by the spark colour's alpha, not by 0x10
    uint8_t unused3[43];
    Vec mote_bases[kFxMotes];
    int32_t mote_ramps[kFxMotes];
    uint8_t unused4[256];
    float mote_flicker;
    int32_t mote_step;
    uint8_t unused5[4];
    int32_t mote_spin;
    float mote_base_distance, mote_spread;
    uint8_t unused6[4];
    float mote_base_size, mote_size_add, mote_wobble;
    FxRgba mote_colour;
    int32_t mote_cells;
    float mote_sheet[2];
    uint16_t mote_cell_table[16];  // u of cells 0 to 3, v, widths, heights
    uint8_t unused7[20];
};
static_assert(sizeof(FxBurstBody) == 5572);
static_assert(offsetof(FxBurstBody, phase) == 64 - 20);
static_assert(offsetof(FxBurstBody, swirl_ramps) == 196 - 20);
static_assert(offsetof(FxBurstBody, ring_mtx) == 732 - 20);
static_assert(offsetof(FxBurstBody, ring_ramps) == 2412 - 20);
static_assert(offsetof(FxBurstBody, spark_bases) == 2456 - 20);
static_assert(offsetof(FxBurstBody, spark_ramps) == 2936 - 20);
static_assert(offsetof(FxBurstBody, spark_shape) == 3112 - 20);
static_assert(offsetof(FxBurstBody, mote_bases) == 3180 - 20);
static_assert(offsetof(FxBurstBody, mote_ramps) == 4716 - 20);
static_assert(offsetof(FxBurstBody, mote_flicker) == 5484 - 20);
static_assert(offsetof(FxBurstBody, mote_cell_table) == 5540 - 20);

// What decides whether a fan of rays shows.
enum class FxFanGate {
    each_own,       // each fan while its own growth and fade are above 0
    near_for_both,  // both fans while the near fan's are, whatever the far fan's own
};

// How one beam of a module is drawn.
struct FxBeamLook {
    bool far_glow;           // the glow at the far end
    float far_glow_offset;   // taken from the far glow's depth for its bucket
    float core_offset;       // added to the core's depth for its bucket
    bool far_fan;            // the fan of rays at the far end
    FxFanGate fan_gate;
};

// The start values in which the beams of the modules differ; the defaults are
// b000's.
struct FxBeamValues {
    int32_t textures[3] = {49, 37, 2};
    float glow_radii[4] = {5, 10, 10, 20};
    FxRgba glow_centre = {0xA0, 0xC0, 0xFF, 0xFF}, glow_rim = {0x00, 0x20, 0xFF, 0x80};
    float core_radius = 4.0f;
    uint16_t core_size[2] = {128, 128}, core_cell[2] = {32, 32};
    FxRgba core_colour = {0x30, 0x30, 0x80, 0x80};
    float ribbon_half_width = 2.0f;
    FxRgba ribbon_spine = {0x50, 0x50, 0x60, 0x80}, ribbon_edge = {0x00, 0x00, 0xFF, 0x80};
    float ray_root[2] = {1.0f, 1.5f}, ray_tip[2] = {2.0f, 3.0f};
    uint8_t ray_root_rgb[3] = {0x70, 0x70, 0x80}, ray_tip_rgb[3] = {0x00, 0x40, 0xFF};
    float flash_radius = 64.0f, flash_width = 10.0f;
    uint8_t flash_outer_rgb[3] = {0x40, 0x60, 0x80}, flash_inner_rgb[3] = {0x00, 0x10, 0xFF};
    uint8_t light_rgb[3] = {0x00, 0x40, 0xFF};
};

// The beam's start: its textures (1 when all were had) and start values with
// the fans' radii.
int fx_beam_start(FxBeamHead* head, FxBeamBody* body, float near_fan_radius, float far_fan_radius,
                  const FxBeamValues& values = {});
// One beam from body->from to body->to: its matrix, geometry and draws.
void fx_beam_draw(EffectWorkHeader* h, FxBeamHead* head, FxBeamBody* body, const FxBeamLook& look);
// The light and the ramps, once an update, after the beams.
void fx_beam_step(EffectWorkHeader* h, FxBeamHead* head, FxBeamBody* body);

// The burst's looks at its start or after its restart.
struct FxBurstLook {
    float swirl_radius, swirl_width;
    FxRgba swirl_colour;
    float ring_radii[2];      // inner and outer; the screen is looked up at 1.3 and 0.7 times them
    uint8_t ring_colours[8];  // inner and outer interleaved: R, G, B, then the alphas
    int32_t spark_step;
    float spark_shape[4];
    FxRgba spark_colour;
    uint8_t echo[3];
    int32_t mote_step;
    float mote_base_distance, mote_spread;
    float mote_shape[3] = {1.0f, 0.5f, 1.0f};  // base size, size add, size wobble
};

// The local plane the burst's ring circles are laid in before each ring's
// matrix turns it.
enum class FxRingPlane {
    xy,  // point j = (sin a, cos a, 0) r
    xz,  // point j = (sin a, 0, cos a) r
};

// The burst's values in which the modules differ; the defaults are b000's.
struct FxBurstValues {
    FxBurstLook start = {60.0f, 0.5f, {0x80, 0x80, 0x80, 0x60}, {64.0f, 84.0f},
                         {0x00, 0xC0, 0x80, 0xD0, 0x80, 0xFF, 0x00, 0x80}, 0x580, {20, 8, 8, 3},
                         {0x50, 0x68, 0x80, 0x10}, {0x04, 0x04, 0x04}, 0x587, 1.0f, 30.0f};
    FxBurstLook restart = {80.0f, 0.8f, {0x80, 0x80, 0x80, 0x60}, {64.0f, 84.0f},
                           {0x00, 0xC0, 0x80, 0xD0, 0x80, 0xFF, 0x00, 0x80}, 0x280, {32, 8, 10, 3},
                           {0x50, 0x68, 0x80, 0x28}, {0x20, 0x18, 0x10}, 0x487, 8.0f, 48.0f};
    uint16_t mote_cell_table[16] = {32, 32, 64, 0, 32, 32, 0, 32, 32, 32, 32, 32, 32, 32, 32, 32};
    bool echo_by_alpha = false;
    FxRingPlane ring_plane = FxRingPlane::xy;
};

// The burst's start values (a restart keeps the textures and takes the
// restart's looks); 1 when every texture was had. `echo` stands for the start
// look's echo colour.
int fx_burst_start(FxBurstHead* head, FxBurstBody* body, const uint8_t echo[3], const FxBurstValues& values = {});
void fx_burst_restart(FxBurstBody* body, const FxBurstValues& values = {});
// The sparks and the motes about `spawn`.
void fx_burst_draw_cloud(const EffectWorkHeader* h, const FxBurstHead* head, FxBurstBody* body, const Vec& spawn);
// The swirls, the rings and the screen-bending bands about `spawn`.
void fx_burst_draw_rings(EffectWorkHeader* h, const FxBurstHead* head, FxBurstBody* body, const Vec& spawn);
// The ramps, once an update; wrapping elements restart at `spawn`.
void fx_burst_step(EffectWorkHeader* h, FxBurstBody* body, const Vec& spawn);
