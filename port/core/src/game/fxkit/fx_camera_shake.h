#pragma once
// The effect camera swung up and down with a shrinking amplitude after an
// impact, each swing measured from where the effect's start found the camera,
// and put back there at the end. Main thread only.
#include <cstdint>

#include "platform/gx/gx.h"

struct FxCameraShake {
    uint8_t life;  // 0 idle
    uint8_t delay;
    uint8_t life0;
    uint8_t pad;
    Vec eye;       // as the start found them
    Vec interest;
    float amplitude;
    float decay;  // on every second swing; 0 keeps the amplitude
};
static_assert(sizeof(FxCameraShake) == 36);

// Saves the effect camera's eye and interest, at the module's start.
void fx_camera_shake_save(FxCameraShake* shake);
// Arms the shake; the saved eye and interest stay.
void fx_camera_shake_arm(FxCameraShake* shake, uint8_t life, uint8_t delay, float amplitude, float decay);
void fx_camera_shake_update(FxCameraShake* shake);
