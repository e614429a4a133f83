#pragma once
// The blast beam: a charge at the actor (a growing disc, a burst of rays and
// a shock ring), then a textured tube and a glowing core that shoot to where
// the target stood on the first tick, a disc riding the tip and bands running
// along the tube, a second burst at the target, and a fade in which the whole
// part slides into the target. Its modules' shared main runs it beside the
// gathering streaks. A missing tube texture leaves the tube's quads without
// one; they are queued all the same. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_gather_streaks.h"
#include "port/core/src/game/fxkit/fx_quads.h"

inline constexpr int32_t kBlastBands = 8;

enum BlastPhase : int32_t {
    kBlastCharging = 0,
    kBlastBursting = 1,
    kBlastRinging = 2,
    kBlastExtending = 4,
    kBlastHit = 5,
    kBlastHeld = 6,
    kBlastFading = kEffectPhaseFadeLast,
    kBlastEnded = kEffectPhaseEnded,
};

struct BlastBeamPart {
    uint32_t tex_tube;
    uint32_t tex_ray;
    uint32_t tex_spare;
    Vec pos;
    int32_t count;
    int32_t phase;
    float hit_scale;  // of the tip disc and the target burst over the base ones
    int32_t fade;     // 0..0x8000
    int32_t tube_extend, tube_extend_step;
    float tube_radius_full;  // 0: no tube
    float tube_radius;
    uint16_t tube_u_speed, tube_v_speed;
    uint16_t tube_tex_w, tube_tex_h;
    int16_t tube_u_step, tube_v_step;
    FxRgba tube_colour_near, tube_colour_far;
    int32_t core_extend, core_extend_step;
    float core_width_full, core_width, core_fringe;
    FxRgba core_colour_centre, core_colour_edge;
    Vec base_centre, head_centre;
    float disc_radius[4];  // base inner, tip inner, base outer, tip outer
    float disc_inner_full, disc_outer_full;
    FxRgba disc_colour_centre;
    uint8_t disc_centre_alpha_full;
    FxRgba disc_colour_rim;
    uint8_t disc_rim_alpha_full;
    int32_t jitter_angle;
    float jitter_scale;
    int32_t grow, grow_step;
    int32_t band_pos[kBlastBands];  // 0..0x4000 along the beam
    int32_t band_speed;
    float band_radius[kBlastBands];
    float band_width_inner_full, band_width_outer_full;  // an outer of 0: no bands
    float band_width_inner, band_width_outer;
    FxRgba band_colour_mid;
    uint8_t band_mid_alpha_full;
    FxRgba band_colour_side;
    uint8_t band_side_alpha_full;
    int32_t band_jitter_angle;
    int32_t burst_grow[2];  // the origin's burst, the target's
    int32_t burst_grow_step;
    int32_t burst_spin;
    float burst_radius_ref, ray_width_inner_ref, ray_width_outer_ref;
    float burst_radius[2], ray_width_inner[2], ray_width_outer[2];
    uint8_t ray_colour_inner[2][3], ray_colour_outer[2][3];
    uint8_t ray_alpha, ray_alpha_full;
    float shock_radius, shock_width;
    uint8_t shock_colour_mid[3], shock_colour_side[3];
    uint8_t shock_alpha_full;
    int32_t shock_jitter_angle;
    int32_t shock_grow, shock_grow_step;
    int32_t light_level, light_slot, light_flags;
    uint8_t light_rgb[3];
    Vec light_pos;
};

// The values in which the twins differ.
struct BlastBeamLook {
    float tube_radius;
    FxRgba tube_colour;
    float core_width;
    FxRgba core_colour_centre, core_colour_edge;
    float disc_inner, disc_outer;
    FxRgba disc_colour_centre, disc_colour_rim;
    float band_width_outer;
    FxRgba band_colour_mid, band_colour_side;
    float burst_radius, ray_width_outer;
    uint8_t ray_colour_inner[3], ray_colour_outer[3];
    float shock_radius, shock_width;
    uint8_t shock_colour_mid[3], shock_colour_side[3];
    uint8_t light_rgb[3];
    bool takes_spare_texture = true;  // a third texture that nothing draws with
};

struct BlastBeamModule {
    BlastBeamLook look;
    GatherValues gather;
    int32_t joints[2];
    int32_t joint_count;  // 2: the actor is the midpoint of owner points 0 and 1
    int32_t gather_from;
    int32_t gather_gate;  // the streaks are updated while their phase is at most this
    int32_t gather_finish_from;
    int32_t beam_from, extend_from, fade_from;
};

struct BlastBeamWork {
    EffectWorkHeader header;
    BlastBeamPart beam;
    GatherPart gather;
};
static_assert(sizeof(BlastBeamWork) <= 0x8000);

int32_t blast_beam_module_main(void* work, int32_t command, const BlastBeamModule& module);
