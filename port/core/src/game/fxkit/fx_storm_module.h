#pragma once
// The main of the bolt-storm modules: the converging streaks and the bolt
// storm on the frame, with each module's way of placing the actor, its frames
// and its frame cap. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_converge.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_storm.h"

inline constexpr int32_t kFxStormStagesMax = 4;

// Where the actor's point comes from: owner point 0 read after the aim while
// the frame is at most `actor_until`; the midpoint of owner points 0 and 1
// taken before the aim while the frame is below it; or that midpoint taken
// after the aim while the frame is at most it. A midpoint with a point not
// found keeps the actor where it was.
enum class FxStormActor { point_after_aim, midpoint_before_aim, midpoint_after_aim };

// The arc barrages' values under their own record's names: what b018's record
// calls the bolts' halos and discs, the centre's flare, star and ring are
// their head flares and shock rings, halo, glow rays and shock disc.
struct FxArcBarrageLook {
    int32_t bolt_stagger;  // bolt k's `bolt_life` starts at -k times this
    float bolt_core_width;
    FxRgba bolt_core_color, bolt_edge_color;
    FxRgba flare_color;
    uint8_t flare_rim_color[3], flare_rim_alpha;
    float flare_flicker_scale;
    int32_t flare_growth_step;
    float ring_radius_growth;
    uint8_t ring_outer_color[3], ring_inner_color[3];
    int32_t ring_step;
    int32_t spark_step;
    float spark_near_width[2], spark_far_width[2];  // burst 0, the others
    uint8_t spark_near_color[3], spark_far_color[3];
    uint8_t spark_alpha;
    FxRgba halo_color;
    uint8_t halo_rim_color[3], halo_rim_alpha;
    float glow_width_base[2];  // at the centre, at the tip
    float glow_radius;
    uint8_t glow_near_color[3], glow_far_color[3];
    uint8_t glow_alpha;
    uint8_t disc_outer_color[3], disc_inner_color[3];
    uint8_t light_color[3];
};

FxStormLook fx_arc_barrage_look(const FxArcBarrageLook& look);

struct FxStormModule {
    FxStormLook storm;
    FxConvergeLook converge;
    int32_t joints[2];
    int32_t joint_count;
    FxStormActor actor;
    int32_t actor_until;
    int32_t converge_from, storm_from, converge_stop;
    struct Stage {
        int32_t frame, phase;
    } stages[kFxStormStagesMax];
    int32_t stage_count;
    FxEnding ending;
};

struct FxStormWork {
    EffectWorkHeader header;
    FxStormPart storm;
    FxConvergePart converge;
};
static_assert(sizeof(FxStormWork) <= 0x8000);

int32_t fx_storm_module_main(void* work, int32_t command, const FxStormModule& module);
