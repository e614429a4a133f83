#pragma once
// The travelling bolt: in a frame whose origin is the actor's point and whose
// +y axis points at a target point that can run on along the targets, a tail
// glow at the origin and a head glow that runs out to the point, a beam body
// and a textured tube between them, a ray burst at each end and a shock ring
// at the origin, under an orange-red light. The module raises its phase and
// sets its travel flag; the bolt raises 4 to 5 itself when its head arrives
// and holds the hit from then on. It never ends. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_work_header.h"

// Phases the module raises, besides the shared fading ones.
inline constexpr int32_t kFxBoltBursting = 2;
inline constexpr int32_t kFxBoltRunning = 4;
inline constexpr int32_t kFxTravelBoltArrived = 5;

// The values in which the bolts differ.
struct FxTravelBoltLook {
    float glow_radii[4];  // tail inner, tail outer, head inner, head outer
    float tube_radius;
    float beam_width;
    float burst_radius[2];        // at the origin, at the target point
    float burst_centre_width[2];  // the rays' width where they start
};

struct FxTravelBoltPart {
    uint32_t tex[3];
    Vec target[kEffectWorkRows];  // the targets' points with y 0
    Vec travel_point;
    int32_t travel;               // 0..0x4000 between two target points
    int32_t travel_flag;
    int32_t travel_leg;
    Vec origin;
    int32_t age;
    int32_t phase;
    int32_t head_run, tail_run;
    int32_t tail_glow, head_glow;
    int32_t glow_fade;
    int32_t burst_size[2];
    int32_t burst_fade[2];
    int32_t shock_size;
    int32_t light;
    FxTravelBoltLook look;
};

// Textures 18, 37 and 2 and the start values; 1 when every texture was had.
int fx_travel_bolt_start(EffectWorkHeader* h, FxTravelBoltPart* part, const FxTravelBoltLook& look);
// One update: the travelling point, the frame, the draws, the light, then the counters.
void fx_travel_bolt_update(EffectWorkHeader* h, FxTravelBoltPart* part);
