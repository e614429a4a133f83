/*
 * Swings the camera about a saved place: save records it, arm sets the swing, and update moves the
 * camera once per call. Save has to come before the first moving update, since place works from
 * the saved points.
 */
#include "port/core/src/game/fxkit/fx_camera_shake.h"

#include "port/core/src/game/fxkit/fx_host.h"

namespace {


void place(const FxCameraShake& s, float lift) {
    const Vec eye = {s.eye.x, s.eye.y + lift, s.eye.z};
    const Vec interest = {s.interest.x, s.interest.y + lift, s.interest.z};
    fx_host().camera_set_eye(kFxCameraInUse, &eye);
    fx_host().camera_set_interest(kFxCameraInUse, &interest);
}

}  // namespace

void fx_camera_shake_save(FxCameraShake* shake) {
    fx_host().camera_slot_eye(kFxCameraInUse, &shake->eye);
    fx_host().camera_slot_interest(kFxCameraInUse, &shake->interest);
}

void fx_camera_shake_arm(FxCameraShake* shake, uint8_t life, uint8_t delay, float amplitude, float decay) {
    shake->life = shake->life0 = life;
    shake->delay = delay;
    shake->amplitude = amplitude;
    shake->decay = decay;
}

// Life 4, amplitude 8 and decay 0.5 give lifts of -4, 4 and -2, then 0 on the last tick, which
// puts the camera back.
void fx_camera_shake_update(FxCameraShake* shake) {
    if (shake->life == 0) return;
    if (shake->delay > 0) {
        --shake->delay;
        return;
    }
    --shake->life;
    if (shake->life == 0) {
        place(*shake, 0.0f);
        return;
    }
    const int32_t k = static_cast<int32_t>(shake->life0) - shake->life;
    if (k & 1) {
        // The decay applies before the downward swing, so even the first swing is already reduced.
        if (shake->decay != 0.0f) shake->amplitude *= shake->decay;
        place(*shake, -shake->amplitude);
    } else {
        place(*shake, shake->amplitude);
    }
}
