#pragma once
// The vertical camera shake of the timeline modules: the camera in use (slot
// -1) is saved at the start, then moved down and up by an amplitude that decays
// on every second step, and put back on the last. Main thread only.
#include <cstdint>

#include "platform/gx/gx.h"

inline constexpr int32_t kFxEffectCamera = -1;

struct FxCameraShake {
    uint8_t life;  // 0 idle
    uint8_t delay;
    uint8_t life0;
    uint8_t pad;
    Vec eye;       // saved at the start
    Vec interest;
    float amplitude;  // the current offset; decays in place
    float decay;      // on every second step; 0 keeps the amplitude
};
static_assert(sizeof(FxCameraShake) == 36);

// Saves the camera in use into the record; what it cannot read stays as it was.
void fx_camera_shake_save(FxCameraShake* shake);
// Arms the shake, keeping the saved camera.
void fx_camera_shake_arm(FxCameraShake* shake, uint8_t life, uint8_t delay, float amplitude, float decay);
// One tick: the camera offset by this step's amount, or put back on the last step.
void fx_camera_shake_step(FxCameraShake* shake);
