/*
 * Sets camera 0 on every call, either to the saved pair or to that pair lifted by a faded sine.
 */
#include "port/core/src/game/fxkit/fx_camera_bob.h"

#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_host.h"

namespace {

constexpr int32_t kCameraSlot = 0;
enum CameraValue { kSavedEye, kSavedInterest, kMovedEye, kMovedInterest };

float faded_height(const FxCameraBob& bob, int32_t frame) {
    const float elapsed = static_cast<float>(frame - bob.from);
    switch (bob.fade) {
        case FxBobFade::scaled_first:
            // Height 8 with frames -4 gives 6 at elapsed 1 and 0 at elapsed 4. Either fade needs
            // frames other than its default of 0.
            return elapsed * bob.height / bob.frames + bob.height;
        case FxBobFade::height_less:
            return bob.height - bob.height * elapsed / bob.frames;
        case FxBobFade::none:
            break;
    }
    return bob.height;
}

}  // namespace

void fx_camera_bob(Vec* camera, const FxCameraBob& bob, int32_t frame) {
    const FxHost& host = fx_host();
    if (frame < bob.from || frame > bob.until) {
        host.camera_set_eye(kCameraSlot, &camera[kSavedEye]);
        host.camera_set_interest(kCameraSlot, &camera[kSavedInterest]);
        return;
    }
    // The phase comes from the frame number itself, not from bob.from: frames 0, 1, 2, 3 give
    // factors 1, 0, -1, 0.
    const float dy = faded_height(bob, frame) * fx_sin16(int64_t{frame} * 0x4000 + 0x4000);
    const Vec& eye = camera[kSavedEye];
    const Vec& interest = camera[kSavedInterest];
    // Built from the saved pair each time, so lifts never add up.
    camera[kMovedEye] = {eye.x, eye.y + dy, eye.z};
    camera[kMovedInterest] = {interest.x, interest.y + dy, interest.z};
    host.camera_set_eye(kCameraSlot, &camera[kMovedEye]);
    host.camera_set_interest(kCameraSlot, &camera[kMovedInterest]);
}
