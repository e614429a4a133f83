#pragma once
// The camera shake of the timeline modules: the effect camera moved up and down
// about the eye and interest it had when the module started, by an offset that
// alternates in sign and shrinks every second step, then put back. Nothing
// restores the camera when a shake is cut off by the module's end, a finish
// request or an abort. Main thread only.
#include <cstdint>

#include "platform/gx/gx.h"

struct FxCameraShake {
    uint8_t count;  // steps left; 0 idle
    uint8_t delay;
    uint8_t total;
    uint8_t pad;
    Vec saved_eye;
    Vec saved_interest;
    float amplitude;
    float decay;  // on every other step; 0 keeps the amplitude
};
static_assert(sizeof(FxCameraShake) == 36);

// Reads the effect camera's eye and interest, at the module's start.
void fx_camera_shake_save(FxCameraShake* shake);
// Arms the shake about the saved eye and interest.
void fx_camera_shake_arm(FxCameraShake* shake, uint8_t count, uint8_t delay, float amplitude, float decay);
// One tick: waits, moves the camera, or on the last step puts it back.
void fx_camera_shake_step(FxCameraShake* shake);
