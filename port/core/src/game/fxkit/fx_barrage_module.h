#pragma once
// The main of the shot-barrage modules: the ember cloud, the barrage and the
// blast on the frame, with each module's lights, shots and last frame.
// Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_barrage.h"
#include "port/core/src/game/fxkit/fx_frame.h"

inline constexpr int32_t kFxBarrageShotsMax = 4;

struct FxBarrageModule {
    int32_t barrage_light_slot;
    uint8_t barrage_light_rgb[3];
    FxBlastLook blast;
    int32_t blast_light_slot;
    uint8_t blast_light_rgb[3];
    float ember_rise;
    bool ember_at_point1;  // the embers gather at owner point 1, not the actor's point
    int32_t joints[3];
    int32_t joint_count;
    int32_t ember_from, ember_stop;
    int32_t shot_frames[kFxBarrageShotsMax];  // shot n starts on its frame
    int32_t shot_count;
    int32_t last_frame;
    bool overlay;  // raises the game's overlay level on every tick
};

struct FxBarrageWork {
    EffectWorkHeader header;
    FxBarragePart barrage;
    FxBlastPart blast;
    FxEmberPart ember;
};
static_assert(sizeof(FxBarrageWork) <= 0x8000);

int32_t fx_barrage_module_main(void* work, int32_t command, const FxBarrageModule& module);
