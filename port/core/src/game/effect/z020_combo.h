#pragma once
// z020's part record and the tick's scratch, with the layouts and draws of its
// part update: the cut-in panels and flash, the two spark sets with their
// glints, the burst with its shadows, the black disc, the tendrils, the rays,
// the swirling ripple and the lens rings that show the screen copy. Each draws
// from a filled part record and the tick's layouts. Main thread only.
#include <cstdint>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_orb_lens.h"
#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_ring_outline.h"
#include "port/core/src/game/fxkit/fx_work_header.h"
#include "port/core/src/game/state/battle_state.h"

namespace z020 {

inline constexpr int32_t kSparkSets = 2, kSparks = 80, kBursts = 96;
inline constexpr int32_t kTendrils = 32, kTendrilPoints = 9, kSpokes = 32;
inline constexpr int32_t kLenses = 8, kLensPoints = 25;

struct ComboPart {
    // Monsters and points.
    int32_t model_a, model_b, model_c;  // -1: not among the monsters
    int32_t id_a, id_b, id_c;
    MonsterMask mask_a, mask_b;  // their points are read through these
    Vec home_a, home_b, home_c;
    uint32_t tex_glint, tex_burst, tex_extra, tex_spoke, tex_tendril, tex_spark, capture_tex, tex_panel;
    float depth;  // of the screen copy's prims
    Vec a_point0, a_point1, b_point0, b_hand;
    Vec gather;  // between the two hands: where the charge forms
    int32_t side_a;
    Vec path_from, path_to, path_dir;
    int32_t pass;
    int32_t stage_a, stage_b;
    Vec target_points[kEffectWorkRows];
    int32_t tick, phase;
    // Cut-in and flash.
    int32_t panel_slide[2];
    int32_t panel_alpha, panel_level;
    int32_t flash_alpha, flash_level;
    // The black disc.
    Vec disc_center;
    float ring_size, ring_ratio;
    int32_t twist_angle;
    float twist_scale;
    int32_t ring_grow[2], ring_grow_step;
    FxRgba disc_centre_color, disc_rim_color;
    // Path and ripple: the ripple's regular grid is drawn, its wobbled grid sampled.
    Mtx part_mtx;
    int32_t path_t[2], path_t_step[2];
    int32_t ripple_level, ripple_level_step;
    FxLensShape ripple;
    int32_t ripple_wobble_step;
    float ripple_size, ripple_warp_size;
    int32_t ripple_grow[2], ripple_grow_step[2];
    uint8_t ripple_rgb[3];
    uint8_t ripple_alpha;
    uint8_t ripple_ring_alpha[kFxLensAlphas];
    // Tendrils.
    int32_t tendril_t[2][kTendrils], tendril_count[2][kTendrils];
    int32_t tendril_step, tendril_gap;
    float tendril_size, tendril_width;
    FxRgba tendril_color;
    int32_t screen_blend;
    // Lens rings.
    Mtx lens_mtx[kLenses];
    Vec lens_pos[kLenses];
    Vec lens_shape_in[kLensPoints], lens_shape_out[kLensPoints];
    Vec lens_sample_in[kLensPoints], lens_sample_out[kLensPoints];
    int32_t lens_t[kLenses], lens_step;
    FxRgba lens_inner, lens_outer;
    // Sparks, two sets.
    Vec spark_start[kSparkSets][kSparks];
    int32_t spark_timer[kSparkSets][kSparks];
    int16_t spark_boost[kSparkSets][kSparks];
    float spark_flicker;
    int32_t spark_step, spark_spin_step;
    float spark_radius_min, spark_radius_amp, spark_boost_factor;
    float spark_size_min, spark_size_amp, spark_size_wobble;
    uint8_t spark_alpha;
    // Rays.
    int32_t spoke_radius_level, spoke_radius_step, spoke_width_level, spoke_spin_step;
    float spoke_width_in, spoke_width_out, spoke_orbit;
    uint8_t spoke_rgb[3], spoke_alpha;
    // The burst.
    Vec burst_start[kBursts];
    int32_t burst_timer[kBursts];
    int16_t burst_boost[kBursts];
    float burst_flicker;
    int32_t burst_step, burst_spin_step;
    float burst_radius_min, burst_radius_amp, burst_boost_factor;
    float burst_size_min, burst_size_amp, burst_size_wobble;
    uint8_t burst_rgb[3], burst_alpha;
    // The light.
    int32_t light_state, light_level, light_slot, light_flags;
    uint8_t light_rgb[3];
    Vec light_pos;
};
static_assert(kEffectWorkHeaderBytes + sizeof(ComboPart) <= 17776);

struct ComboScratch {
    Vec pos;  // this pass's place on the path
    float ring_outer;
    FxRingOutline ring;
    Vec spoke_center;
    Vec spoke_end[kSpokes];
    uint8_t spoke_center_alpha;
    float width_center, width_end;
    Vec ripple_center;
    Vec spark_pos[kSparks];
    float spark_size[kSparks];
    uint8_t spark_alphas[kSparks];
    Vec burst_pos[kBursts], burst_shadow_pos[kBursts];
    float burst_size[kBursts];
    uint8_t burst_alphas[kBursts];
    Vec tendril_points[kTendrils * kTendrilPoints];
    uint8_t tendril_alpha[kTendrils];
    uint8_t lens_alpha[kLenses][2];
};

// The lens rings' drawn and sampled circles, once at the start.
void fx_lens_shapes_fill(ComboPart* part);

// The panels and the flash on the screen plane at depth `focal`; `aspect` is
// the camera's width over height.
void fx_cut_in_draw(const ComboPart& part, float focal, float aspect);

// Layouts, in the order of the part update's first pass.
void fx_spark_shell_layout(ComboPart* part, ComboScratch* scratch);
void fx_burst_shell_layout(ComboPart* part, ComboScratch* scratch);
void fx_ripple_layout(ComboPart* part, ComboScratch* scratch);
void fx_ring_outline_build(ComboPart* part, ComboScratch* scratch);
void fx_tendril_layout(const ComboPart& part, ComboScratch* scratch);
void fx_spoke_orbit_layout(const ComboPart& part, ComboScratch* scratch);
void fx_lens_layout(EffectWorkHeader* header, ComboPart* part, ComboScratch* scratch);

// Draws, in the order of the part update's first pass.
void fx_spark_set_draw(const EffectWorkHeader* header, const ComboPart& part, const ComboScratch& scratch);
void fx_combo_spoke_draw(const EffectWorkHeader* header, const ComboPart& part, const ComboScratch& scratch);
void fx_burst_set_draw(const EffectWorkHeader* header, const ComboPart& part, const ComboScratch& scratch);
void fx_shade_disc_draw(const EffectWorkHeader* header, const ComboPart& part, const ComboScratch& scratch);
void fx_tendril_draw(const EffectWorkHeader* header, const ComboPart& part, const ComboScratch& scratch);
void fx_ripple_draw(const ComboPart& part, const ComboScratch& scratch);
void fx_lens_draw(const ComboPart& part, const ComboScratch& scratch);

}  // namespace z020
