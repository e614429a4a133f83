#pragma once
// The main of the warp-beam modules: charged beams sent from joints of the
// attacker to where the target stood, while the picture around the attacker
// shimmers with its own silhouette and an orange light burns there. The
// modules differ in their joints and number of beams, the beams' and the
// silhouette's look, their frames and their cap. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_beam_burst.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_silhouette.h"

// The first frame of each switch of the beam's phase.
struct FxWarpBeamSchedule {
    int32_t shoots;  // phase 4: the head runs to the target
    int32_t fade_first, fade_middle, fade_last;
    int32_t hit_cleared;
    int32_t cap;  // the tick whose advanced frame passes it answers 5
};

inline constexpr int32_t kFxWarpMaxBeams = 2;

// The beam of the modules with one beam.
inline constexpr FxBeamValues kFxWarpBeam = {
    .textures = {18, 37, 2},
    .glow_radii = {5, 10, 10, 20},
    .glow_centre = {255, 192, 160, 255},
    .glow_rim = {255, 64, 0, 128},
    .core_radius = 4.0f,
    .core_size = {64, 64},
    .core_cell = {16, 16},
    .core_colour = {128, 64, 16, 255},
    .ribbon_half_width = 2.0f,
    .ribbon_spine = {128, 96, 64, 128},
    .ribbon_edge = {128, 48, 0, 128},
    .ray_root = {1.0f, 1.5f},
    .ray_tip = {2.0f, 3.0f},
    .ray_root_rgb = {128, 112, 96},
    .ray_tip_rgb = {128, 64, 0},
    .flash_radius = 64.0f,
    .flash_width = 10.0f,
    .flash_outer_rgb = {128, 64, 64},
    .flash_inner_rgb = {255, 96, 0},
    .light_rgb = {255, 64, 0},
};

struct FxWarpBeamModule {
    // The light's and the warp's point, then each beam's launch point.
    int32_t joints[1 + kFxWarpMaxBeams];
    int32_t beam_count = 1;
    FxWarpBeamSchedule schedule;
    uint8_t warp_colour[3];
    float warp_half_size[2];
    float warp_grow[2];  // x, y
    int32_t warp_front_echoes = 4;  // the first echoes sort in front of the point, the rest behind
    FxBeamValues beam = kFxWarpBeam;
    // The warp's point is read once more before the silhouette, tracing a second miss.
    bool rereads_warp_point = true;
    // Whose growth and fade decide whether each spray shows.
    FxFanGate spray_gate;
};

int32_t fx_warp_beam_main(void* work, int32_t command, const FxWarpBeamModule& module);
