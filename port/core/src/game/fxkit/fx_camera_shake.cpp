#include "port/core/src/game/fxkit/fx_camera_shake.h"

#include "port/core/src/game/fxkit/fx_host.h"

namespace {

constexpr int32_t kEffectCamera = -1;

void place(const Vec& eye, const Vec& interest) {
    fx_host().camera_set_eye(kEffectCamera, &eye);
    fx_host().camera_set_interest(kEffectCamera, &interest);
}

}  // namespace

void fx_camera_shake_save(FxCameraShake* shake) {
    fx_host().camera_slot_eye(kEffectCamera, &shake->saved_eye);
    fx_host().camera_slot_interest(kEffectCamera, &shake->saved_interest);
}

void fx_camera_shake_arm(FxCameraShake* shake, uint8_t count, uint8_t delay, float amplitude, float decay) {
    shake->count = shake->total = count;
    shake->delay = delay;
    shake->amplitude = amplitude;
    shake->decay = decay;
}

void fx_camera_shake_step(FxCameraShake* shake) {
    if (shake->count == 0) return;
    if (shake->delay > 0) {
        --shake->delay;
        return;
    }
    --shake->count;
    if (shake->count == 0) {
        place(shake->saved_eye, shake->saved_interest);
        return;
    }
    float offset = shake->amplitude;
    if ((shake->total - shake->count) & 1) {
        if (shake->decay != 0.0f) shake->amplitude *= shake->decay;
        offset = -shake->amplitude;
    }
    const Vec& e = shake->saved_eye;
    const Vec& i = shake->saved_interest;
    place({e.x, e.y + offset, e.z}, {i.x, i.y + offset, i.z});
}
