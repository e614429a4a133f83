#pragma once
// The main of the modules whose one part is the beam tube: the tube's own
// values, its textures and joints, where the tube starts, and the frames on
// which the module raises the tube's phases ahead of the part's own schedule.
// Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_beam_tube.h"

// The tube part's start values that a module chooses; the rest are the same
// in every module.
struct FxBeamTubeLook {
    float bucket_bias;
    int32_t reach_step;
    float tube_radius, tube_wobble;
    FxRgba tube_color;  // near and far alike
    float ring_bias;
    int32_t ring_step;
    float ring_radius_jitter, ring_radius, ring_size_jitter, ring_size;
    FxRgba ring_color;
    float splash_radius_jitter, splash_radius, splash_size_jitter, splash_size;
    float splash_rise, splash_lift;
    FxRgba splash_color;
    float rim_bias;
    float rim_radius_jitter, rim_radius, rim_size_jitter, rim_size;
    FxRgba rim_color;
};

// Where the tube starts on each tick.
enum class FxBeamTubeSource {
    owner_point,      // the owner's point 0, until `actor_until`
    owner_points_mid  // halfway between the owner's points 0 and 1; point 2 is read and not used
};

struct FxBeamTubeModule {
    // The skin's texture first and the sprites' last; one between them is
    // taken with them and never drawn.
    const int32_t* textures;
    int32_t texture_count;  // 2 or 3
    const int32_t* owner_joints;
    int32_t joint_count;
    FxBeamTubeSource source;
    int32_t actor_until;  // the last frame that moves the start, for `owner_point`
    int32_t tube_from;    // the first frame the part runs
    int32_t grow_from;    // the first frame the tube is made to grow
    int32_t retract_from; // the first frame its tail is made to run into the target
    FxBeamTubeLook look;
};

int32_t fx_beam_tube_main(void* work, int32_t command, const FxBeamTubeModule& module);
