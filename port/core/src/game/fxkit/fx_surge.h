#pragma once
// The surge: energy strands gather into the attacker, a glowing ring grows
// there with a star of rays and a widening shock ring, zigzag bolts and a
// light fly to where the target stood, and strands and flashes burst there
// under a second glowing ring while the target counts as hit. The module's
// schedule moves the phase; with the main of the modules that run it. A
// texture that resolves to nothing leaves the quads that show it without one;
// they are queued all the same. Main thread only.
#include <cstddef>
#include <cstdint>

#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_ring_band.h"

inline constexpr int32_t kFxSurgeStrands = 64;
inline constexpr int32_t kFxSurgeBolts = 32;
inline constexpr int32_t kFxSurgeFlashes = 16;

struct FxSurgeStrands {
    int32_t progress[kFxSurgeStrands];
    int32_t cycle[kFxSurgeStrands];
    int32_t speed, step;
    float radius, width;
    FxRgba color;
};

struct FxSurgeBolts {
    int32_t progress[kFxSurgeBolts];
    int32_t cycle[kFxSurgeBolts];
    int32_t speed, step;
    float amplitude, width;
    FxRgba color;
};

struct FxSurgePart {
    uint32_t surge_tex[4];  // -, rays, strands, -
    int32_t tick_count;
    int32_t phase;
    FxSurgeStrands burst;
    Vec source_pos;
    FxSurgeStrands gather;
    Vec glow_pos[2];
    float glow_radius[2];
    float glow_outer_scale;
    int32_t glow_flicker_turn;
    float glow_flicker_scale;
    int32_t glow_level[2];
    int32_t glow_speed;
    FxRgba glow_center_color, glow_rim_color;
    Vec flash_pos[kFxSurgeFlashes];
    float flash_radius[kFxSurgeFlashes];
    float flash_outer_scale;
    int32_t flash_flicker_turn;
    float flash_flicker_scale;
    int32_t flash_level[kFxSurgeFlashes];
    int32_t flash_speed;
    int32_t flash_cycle[kFxSurgeFlashes];
    FxRgba flash_center_color, flash_rim_color;
    Mtx aim_mtx;
    Vec origin;
    Vec aim_dir;
    float aim_len;
    FxSurgeBolts bolt;
    int32_t ray_size, ray_speed, ray_fade, ray_spin;
    float ray_width_in, ray_width_out, ray_radius;
    uint8_t ray_inner_color[3], ray_outer_color[3];
    uint8_t ray_alpha;
    float shock_radius, shock_width;
    uint8_t shock_outer_color[3], shock_inner_color[3];
    uint8_t shock_alpha;
    int32_t shock_spin, shock_level, shock_speed;
    int32_t light_level, light_travel, light_slot, light_flags;
    uint8_t light_color[3];
    Vec light_pos;
};

struct FxSurgeWork {
    EffectWorkHeader header;
    FxSurgePart part;
};
static_assert(offsetof(FxSurgeWork, part) == kEffectWorkHeaderBytes);
static_assert(sizeof(FxSurgeWork) <= 0x8000);

// The start values in which the modules differ.
struct FxSurgeLook {
    float burst_radius, burst_width, gather_radius, gather_width;
    int32_t glow_speed;
    float flash_radius;
    int32_t bolt_speed;
    float bolt_width, ray_width_in, ray_width_out, shock_width;
};

// How a module places the attacker: the mean of owner points 0 to 3 before
// the aim, or the midpoint of owner points 0 and 1 after it with point 2 as the
// gathering's centre.
enum class FxSurgeActor { mean_of_four, midpoint_of_two };

struct FxSurgeModule {
    FxSurgeLook look;
    int32_t joints[4];
    int32_t joint_count;
    FxSurgeActor actor;
    struct Step {
        int32_t frame, phase;
    } steps[8];
    int32_t step_count;
};

int32_t fx_surge_module_main(void* work, int32_t command, const FxSurgeModule& module);
