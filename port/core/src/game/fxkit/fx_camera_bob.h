#pragma once
// The camera bob of the part-based modules: within its frames the saved eye
// and interest of camera 0 rise and fall together by a height that may fade,
// a quarter turn a frame; outside them the saved points stand. Main thread only.
#include <cstdint>

#include "platform/gx/gx.h"

// How the height fades over the bob; each keeps its modules' own rounding.
enum class FxBobFade : uint8_t {
    none,  // the full height throughout
    // elapsed * height / frames + height: fades to nothing when `frames` is
    // negative.
    scaled_first,
    // height - height * elapsed / frames
    height_less,
};

struct FxCameraBob {
    int32_t from, until;  // both frames bob
    float height;
    float frames = 0.0f;
    FxBobFade fade = FxBobFade::none;
};

// `camera` holds the saved eye and interest, then the moved pair it fills.
void fx_camera_bob(Vec* camera, const FxCameraBob& bob, int32_t frame);
