#pragma once
// The work area of the timeline modules that keep their records at its start
// and the point light and random bytes at its end: the room between is the
// declared size's rest, which nothing touches.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_timeline.h"

template <class Work, uint32_t kSize>
struct FxTimelineLayout {
    Work w;
    uint8_t spare[kSize - sizeof(Work) - sizeof(FxPointLight) - kFxRandomBytes];
    FxPointLight light;
    uint8_t random[kFxRandomBytes];
};
