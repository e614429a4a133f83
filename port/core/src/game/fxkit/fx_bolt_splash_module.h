#pragma once
// The main of the special attacks that gather a ring of sprites into the
// actor, grow a travelling bolt there under its light, shoot its head to the
// first target and splash fountains and a trail where it strikes: the bolt
// first in the work area, the splash part, then the gathering ring. The bolt
// never ends, so the frame cap ends the module. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_fountain_splash.h"
#include "port/core/src/game/fxkit/fx_travel_bolt.h"

// A module's timeline, in header frames before the tick's raise.
struct FxBoltSplashTimes {
    int32_t ring_fade;
    int32_t bursting;     // the bolt's first burst and shock ring open
    int32_t running;      // the head runs out
    int32_t travel;       // the target point runs on along the targets
    int32_t fade_first;   // the first burst fades
    int32_t fade_middle;  // the tail runs up to the head
    int32_t fade_last;    // the light and the glows fade
    int32_t splash_first;
    int32_t splash_fade;  // no particle respawns
    int32_t hit_off;      // the hit is cleared on every tick from here
};

struct FxBoltSplashModule {
    const int32_t* joints;  // the actor's points 0, 1, ... bound to these
    int32_t joint_count;
    bool mid_point;         // the actor's place is midway between its points 0 and 1
    FxTravelBoltLook bolt;
    FxFountainSplashLook splash;
    FxBoltSplashTimes times;
};

inline constexpr FxTravelBoltLook kFxTravelBoltLook = {
    .glow_radii = {3.0f, 6.0f, 3.0f, 6.0f},
    .tube_radius = 0.8f,
    .beam_width = 0.8f,
    .burst_radius = {32.0f, 48.0f},
    .burst_centre_width = {2.0f, 3.0f},
};
inline constexpr FxFountainSplashLook kFxFountainSplashLook = {.rise = {40.0f, 64.0f}, .spread = {20.0f, 12.0f}};

int32_t fx_bolt_splash_main(void* work, int32_t command, const FxBoltSplashModule& module);
