#pragma once
// The main of the special attacks that gather sparks at the actor, throw a
// glowing projectile trailed by flames and sparks to the ground below the
// targets' centre, with a shock ring and a light at the actor, and raise an
// eruption there that holds the hit: the projectile part first in the work
// area, the eruption, then the gathering ring. The module ends on frame 150.
// A missing texture leaves the projectile's flames and sparks without one;
// they are queued all the same. Main thread only.
#include <cstdint>

// A module's timeline, in header frames before the tick's raise.
struct FxProjectileEruptionTimes {
    int32_t first;      // the ring and the projectile are updated from here
    int32_t eruption;   // the eruption is updated from here
    int32_t ring_fade;
    int32_t launch;
    int32_t eruption_fade;
};

struct FxProjectileEruptionModule {
    const int32_t* joints;  // the actor's points 0, 1, ... bound to these
    int32_t joint_count;
    FxProjectileEruptionTimes times;
};

int32_t fx_projectile_eruption_main(void* work, int32_t command, const FxProjectileEruptionModule& module);
