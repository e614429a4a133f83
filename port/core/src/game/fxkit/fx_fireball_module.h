#pragma once
// The main of b001 and b003: sparks gather at the attacker, glowing shots fly
// to where the target stood and burst there. b003 is b001 with three shots
// from the middle of three points and a longer hit; the modules differ in the
// values below. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_gather.h"

struct FxFireballModule {
    const int32_t* joints;
    // 1: the attacker's point; 3: the mean of its points 0 to 2, a point not
    // found counting as point 0.
    int32_t joint_count;
    int32_t shot_count, shot_speed;
    FxGatherLook gather;
    int32_t gather_from, volley_from, gather_finish;
    int32_t release[3];  // the ticks that release shots 0 to 2 (-1 never)
    int32_t hitting;
    int32_t still_hitting;  // -1: none
    int32_t finish;
};

int32_t fx_fireball_main(void* work, int32_t command, const FxFireballModule& m);
