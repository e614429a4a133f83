#include "port/core/src/game/fxkit/fx_camera_shake.h"

#include "port/core/src/game/fxkit/fx_host.h"

namespace {

void place(const FxCameraShake& s, float offset) {
    const Vec eye = {s.eye.x, s.eye.y + offset, s.eye.z};
    const Vec interest = {s.interest.x, s.interest.y + offset, s.interest.z};
    fx_host().camera_set_eye(kFxEffectCamera, &eye);
    fx_host().camera_set_interest(kFxEffectCamera, &interest);
}

}  // namespace

void fx_camera_shake_save(FxCameraShake* s) {
    fx_host().camera_slot_eye(kFxEffectCamera, &s->eye);
    fx_host().camera_slot_interest(kFxEffectCamera, &s->interest);
}

void fx_camera_shake_arm(FxCameraShake* s, uint8_t life, uint8_t delay, float amplitude, float decay) {
    s->life = s->life0 = life;
    s->delay = delay;
    s->amplitude = amplitude;
    s->decay = decay;
}

void fx_camera_shake_step(FxCameraShake* s) {
    if (s->life == 0) return;
    if (s->delay > 0) {
        --s->delay;
        return;
    }
    const uint8_t life = --s->life;
    if (life == 0) {
        place(*s, 0.0f);
        return;
    }
    float offset = s->amplitude;
    if ((s->life0 - life) & 1) {
        if (s->decay != 0.0f) s->amplitude *= s->decay;
        offset = -s->amplitude;
    }
    place(*s, offset);
}
