#pragma once
// The burst of sparks, motes, spiralling streamers and tilted shock rings that
// bend the screen copy behind them: while the attack charges, sparks and motes
// fly in onto the actor; once restarted at the beam's head, everything bursts
// out of the head. The restart takes the textures again without checking
// them: a quad whose texture is gone by then is queued without one. Main
// thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_work_header.h"

// The burst's stages.
enum FxHeadBurstPhase : int32_t {
    kFxBurstCharging = 0,
    kFxBurstChargeEnding = 1,
    kFxBurstImpact = 2,
    kFxBurstRunningOut = kEffectPhaseFadeLast,
};

// The sizes in which the attacks that share the burst differ.
struct FxHeadBurstSizes {
    float ring_inner, ring_outer;                                // band radii; the screen is looked up at 1.3 and 0.7 times them
    float spark_reach;                                           // flight distance at the end of a life
    float spark_size_swing, spark_size_grow, spark_size_base;    // (|swing sin c| + grow) s + base
    float mote_reach, mote_reach_base;                           // reach s + base
    float mote_size_swing, mote_size_offset, mote_size_base;     // (swing sin c + offset) s + base
    float streamer_radius;
    float streamer_width_odd, streamer_width_even;
};

inline constexpr int32_t kFxBurstStreamers = 64;
inline constexpr int32_t kFxBurstRings = 8;
inline constexpr int32_t kFxBurstCirclePoints = 25;  // the last closing the circle
inline constexpr int32_t kFxBurstSparks = 40;
inline constexpr int32_t kFxBurstMotes = 128;

struct FxHeadBurst {
    uint32_t tex[5];  // [1] sparks, [3] motes, [4] streamers; [0] and [2] only taken
    Vec anchor;       // the actor's point 0
    Vec anchor1;      // the actor's point 1, read by the module every tick
    Vec head;         // the beam's head, copied from the relay every tick
    int32_t count;
    int32_t phase;
    int32_t streamer_progress[kFxBurstStreamers];
    int32_t streamer_wraps[kFxBurstStreamers];
    Vec ring_centre[kFxBurstRings];
    Vec ring_inner[kFxBurstCirclePoints];
    Vec ring_outer[kFxBurstCirclePoints];
    Vec ring_uv_inner[kFxBurstCirclePoints];
    Vec ring_uv_outer[kFxBurstCirclePoints];
    int32_t ring_progress[kFxBurstRings];
    Vec spark_pos[kFxBurstSparks];
    int32_t spark_progress[kFxBurstSparks];
    Vec mote_pos[kFxBurstMotes];
    int32_t mote_progress[kFxBurstMotes];
};

// Takes the textures and sets the lives, count, phase and circles anew;
// positions, centres and anchors keep their values. 1 when every texture was had.
int fx_head_burst_init(FxHeadBurst* burst, const FxHeadBurstSizes& sizes);
// One tick: drawing between two screen copies, then the lives; the hit flag
// while it bursts. The head comes from the header's frame-0 target point,
// where the module relays it.
void fx_head_burst_update(EffectWorkHeader* header, FxHeadBurst* burst, const FxHeadBurstSizes& sizes);
