#pragma once
// The main of the modules that gather sprites into the attacker and then send
// the wave shot along the line to the target: the same schedule with each
// module's frames, joint, textures and colours. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_quads.h"

struct FxWaveShotModule {
    int32_t joint;  // of the owner's point 0
    // Taken at the start in this order; only the last, the flecks', is drawn.
    const int32_t* textures;
    int32_t texture_count;
    // Frames: the gathering runs from gather_from and fades from gather_stop;
    // the waves leave from waves_from, hit from hit_from and stop leaving
    // from waves_stop.
    int32_t gather_from, gather_stop, waves_from, hit_from, waves_stop;
    FxRgba ring_a_color, ring_b_color, outline_color, fleck_color;
    int16_t fleck_atlas_rect[4];  // u, v, width, height of the fleck cell
    FxRgba gather_first_colour, gather_second_colour;  // the rest of the gathering is alike
};

// The work-size word of these modules.
inline constexpr uint32_t kFxWaveShotWorkSize = 7204;

int32_t fx_wave_shot_module_main(void* work, int32_t command, const FxWaveShotModule& m);
