#pragma once
// The bolt storm part: a flare and a light at the actor, a starburst and a
// shock ring around it, then sixteen glowing bolts shot one after another to
// the targets' start position, each arrival spreading a disc and a spark
// burst, until the module stops the storm and everything runs out and fades.
// A missing texture leaves the sparks and the starburst without one; they are
// queued all the same. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_family_kinds.h"
#include "port/core/src/game/fxkit/fx_work_header.h"

inline constexpr int32_t kFxStormBolts = 16;
inline constexpr int32_t kFxBoltPoints = 17;
inline constexpr int32_t kFxSparksPerBurst = 32;
inline constexpr int32_t kFxStarRays = 64;

enum FxBoltState : int32_t { kFxBoltFlying = 0, kFxBoltHeadArrived = 1, kFxBoltArrived = 2, kFxBoltFinished = 10 };
enum FxBurstState : int32_t { kFxBurstIdle = 0, kFxBurstRunning = 1, kFxBurstFinished = 2 };

struct FxStormPart {
    uint32_t tex_a, tex_b, tex_c;
    Vec pos;
    int32_t count;
    int32_t phase;
    int32_t clock;  // >= 0: the module raises the phase; < 0: the part raises it by the frame
    int32_t fade;
    uint32_t bolt_shape;
    int32_t bolt_state[kFxStormBolts];
    int32_t bolt_progress[kFxStormBolts];
    int32_t bolt_speed, bolt_spacing;
    float bolt_width, bolt_glow, bolt_jitter, bolt_bulge;
    FxRgba bolt_core_rgba, bolt_edge_rgba;
    Vec bolt_head[kFxStormBolts];
    float halo_inner[kFxStormBolts], halo_outer[kFxStormBolts];
    float halo_inner_base, halo_outer_base, halo_inner_grow, halo_outer_grow;
    FxRgba halo_core_rgba;
    uint8_t halo_edge_rgb[3], halo_edge_alpha;
    int32_t halo_spin;
    float halo_pulse;
    int32_t halo_ramp[kFxStormBolts];
    int32_t halo_step;
    float disc_inner_size, disc_band_size;
    Vec disc_centre[kFxStormBolts];
    int32_t disc_state[kFxStormBolts];
    uint8_t disc_edge_r[kFxStormBolts], disc_edge_g[kFxStormBolts], disc_edge_b[kFxStormBolts];
    uint8_t disc_inner_r[kFxStormBolts], disc_inner_g[kFxStormBolts], disc_inner_b[kFxStormBolts], disc_alpha[kFxStormBolts];
    int32_t disc_spin;
    int32_t disc_ramp[kFxStormBolts];
    int32_t disc_step;
    Vec spark_centre[kFxStormBolts];
    int32_t spark_ramp[kFxStormBolts];
    int32_t spark_step;
    uint16_t spark_state[kFxStormBolts];
    int32_t spark_spin;
    float spark_radius[kFxStormBolts], spark_base_width[kFxStormBolts], spark_tip_width[kFxStormBolts];
    uint8_t spark_core_r[kFxStormBolts], spark_core_g[kFxStormBolts], spark_core_b[kFxStormBolts];
    uint8_t spark_tip_r[kFxStormBolts], spark_tip_g[kFxStormBolts], spark_tip_b[kFxStormBolts];
    uint8_t spark_alpha;
    uint8_t unused0[3];
    Vec flare_centre;
    float flare_inner, flare_outer, flare_inner_size, flare_outer_size;
    FxRgba flare_core_rgba;
    uint8_t flare_core_alpha_max;
    uint8_t flare_edge_rgb[3], flare_edge_alpha, flare_edge_alpha_max;
    uint8_t bolt_joined;  // 1: a bolt segment's bands start on the previous segment's ends
    uint8_t unused1;
    int32_t flare_spin;
    float flare_pulse;
    int32_t flare_ramp, flare_step;
    int32_t star_ramp, star_step, star_spin;
    float star_base_max, star_tip_max, star_length;
    float star_base_width, star_tip_width;
    uint8_t star_core_rgb[3], star_tip_rgb[3];
    uint8_t star_alpha, star_alpha_max;
    FxShockRingPart ring;
    int32_t light_level;
    uint32_t light_slot, light_flags;
    uint8_t light_rgb[4];
    Vec light_pos;
};

// A module's constants for the storm; every other field starts at b018's value or 0.
struct FxStormLook {
    int32_t bolt_stagger;
    float bolt_width;
    FxRgba bolt_core_rgba, bolt_edge_rgba, halo_core_rgba;
    uint8_t halo_edge_rgb[3], halo_edge_alpha;
    float halo_pulse;
    int32_t halo_step;
    float disc_inner_size;
    uint8_t disc_edge_rgb[3], disc_inner_rgb[3];
    int32_t disc_step, spark_step;
    float spark_base_width[2], spark_tip_width[2];  // burst 0, the others
    uint8_t spark_core_rgb[3], spark_tip_rgb[3];
    uint8_t spark_alpha;
    FxRgba flare_core_rgba;
    uint8_t flare_edge_rgb[3];
    float star_base_max, star_tip_max, star_length;
    uint8_t star_core_rgb[3], star_tip_rgb[3];
    uint8_t star_alpha;
    uint8_t ring_outer_rgb[3], ring_inner_rgb[3];
    uint8_t light_rgb[3];
    uint8_t flare_edge_alpha = 0x80;
    // Sizes in which the later volleys differ; the defaults are b018's.
    int32_t bolt_spacing = 512;
    float bolt_glow = 10.0f, bolt_jitter = 10.0f;
    float disc_band_size = 6.0f;
    float spark_radius[2] = {30.0f, 75.0f};  // burst 0, the others
    float flare_sizes[2] = {5.0f, 12.0f};    // inner, outer
    float ring_sizes[2] = {50.0f, 8.0f};     // inner, band
    // Below 0 the part keeps its own stages by the frame; every module raises
    // them itself and leaves it 0.
    int32_t clock = 0;
    // b018's bolts run their bands on without seams, each segment starting on the
    // previous one's ends; the arc barrages and the later volleys draw every
    // segment from its own section, so their bends keep their notches and overlaps.
    bool bolt_joined = true;
};

// 1 when every texture was had.
int fx_storm_init(EffectWorkHeader* h, FxStormPart* part, const FxStormLook& look);
void fx_storm_update(EffectWorkHeader* h, FxStormPart* part);
