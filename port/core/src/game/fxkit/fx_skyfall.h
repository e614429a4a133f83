#pragma once
// The skyfall: spark trails gather on the actor, a halo, a shock ring and a
// shell of rays open there, streaks climb a column above the actor and fall
// down a second one onto the target, and there a halo, ripples and a burst of
// spark trails open while the light rides over. One part record drives every
// set; its modules' shared main runs it on a fixed schedule. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_shock_ring.h"

inline constexpr int32_t kSkyBurstTrails = 100;
inline constexpr int32_t kSkyGatherTrails = 80;
inline constexpr int32_t kSkyRipples = 16;
inline constexpr int32_t kSkyStreaks = 32;
inline constexpr int32_t kSkyColumns = 2;

enum SkyfallPhase : int32_t {
    kSkyCharging = 0,
    kSkyGathering = 1,
    kSkyPowering = 3,
    kSkyTransfer = 4,
    kSkyImpact = 5,
    kSkyWindDown = kEffectPhaseFadeMiddle,
    kSkyDying = kEffectPhaseFadeLast,
    kSkyEnded = kEffectPhaseEnded,
};

struct SkyfallPart {
    uint32_t tex_spare_a;
    uint32_t tex_rays;
    uint32_t tex_trails;  // of the burst, gather and streak quads
    uint32_t tex_spare_b;
    int32_t count;
    int32_t phase;
    int32_t end_fade;
    int32_t fade_step;
    int32_t burst_life[kSkyBurstTrails];
    int32_t burst_cycle[kSkyBurstTrails];
    int32_t burst_step, burst_point_step;
    float burst_reach, burst_width;
    FxRgba burst_colour;
    Vec gather_centre;
    int32_t gather_life[kSkyGatherTrails];
    int32_t gather_cycle[kSkyGatherTrails];
    int32_t gather_step, gather_point_step;
    float gather_reach, gather_width;
    FxRgba gather_colour;
    Vec halo_centre[2];
    float halo_radius[2];
    float halo_outer_ratio;
    int32_t halo_shift;
    float halo_flicker;
    int32_t halo_level[2];
    int32_t halo_level_step;
    FxRgba halo_centre_colour, halo_edge_colour;
    Vec ripple_centre[kSkyRipples];
    float ripple_radius[kSkyRipples];
    float ripple_outer_ratio;
    int32_t ripple_shift;
    float ripple_flicker;
    int32_t ripple_life[kSkyRipples];
    int32_t ripple_step;
    int32_t ripple_cycle[kSkyRipples];
    FxRgba ripple_centre_colour, ripple_edge_colour;
    Mtx column_mtx[kSkyColumns];
    Vec column_from[kSkyColumns], column_to[kSkyColumns], column_dir[kSkyColumns];
    float column_len[kSkyColumns];
    int32_t streak_life[kSkyStreaks];  // 0..0x8000, from 0x4000 in the second column
    int32_t streak_cycle[kSkyStreaks];
    int32_t streak_step, streak_point_step;
    float streak_radius, streak_width;
    FxRgba streak_colour;
    int32_t shell_level, shell_level_step, shell_fade, shell_spin;
    float ray_width_in, ray_width_out, shell_radius;
    uint8_t ray_colour_in[3], ray_colour_out[3];
    uint8_t ray_alpha;
    RingParams shock;
    int32_t shock_step;
    int32_t light_level;
    int32_t light_travel;  // 0x8000 all the way from the actor to the target
    int32_t light_slot, light_flags;
    uint8_t light_rgb[3];
    Vec light_pos;
};

// The values in which the twins differ.
struct SkyfallModule {
    int32_t actor_joint;  // of owner points 0 and 1
    int32_t schedule[6];  // the frames T1 to T6
    int32_t trails_texture;
    FxRgba centre_colour, edge_colour;  // of the halos and the ripples
    FxRgba streak_colour;
    uint8_t ray_colour_in[3], ray_colour_out[3];
    uint8_t shock_outer[3], shock_inner[3];
    uint8_t light_rgb[3];
};

struct SkyfallWork {
    EffectWorkHeader header;
    SkyfallPart part;
};
static_assert(sizeof(SkyfallWork) <= 0x8000);

int32_t skyfall_module_main(void* work, int32_t command, const SkyfallModule& module);
