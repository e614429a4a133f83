#pragma once
// The blow of b051, b064, b067 and b072 at the target: a pale flash, four
// streak bursts and thirty puffs that spread and swell, before each module's
// own flying pieces and light. The modules differ in the values below. Main
// thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_spin_sprites.h"
#include "port/core/src/game/fxkit/fx_streak_bursts.h"

inline constexpr int32_t kFxPuffBlowHalos = 2;
inline constexpr int32_t kFxPuffBlowPuffs = 30;
inline constexpr int32_t kFxPuffBlowStreaks = 8;

struct FxPuffBlowLook {
    FxRgba flash_band = {64, 0, 64, 64};
    // Streak bursts' `head_color`: red and green from their base plus 0..63,
    // then blue.
    uint8_t streak_red_base, streak_green_base, streak_head_blue;
    uint8_t streak_head_alpha = 192;
    FxRgba streak_tail_color;
    uint8_t streak_count;
    int32_t streak_lag = 12;
    float streak_half_width;
    uint8_t puff_life_base;  // plus 0..7
    // With `puff_jitter`, red, green and blue are each raised by 0..15.
    FxRgba puff_colour;
    bool puff_jitter;
    float puff_growth;
    int32_t puff_spread;  // hundredths, the whole range of each axis
};

// The pools the blow takes from; `puff_texture` and `streak_texture` are handles.
struct FxPuffBlowParts {
    FxRing* halos;
    FxSpinSprite* puffs;
    FxStreakBurst* streaks;
    uint32_t streak_texture, puff_texture;
    uint8_t* random;
};

void fx_puff_blow_impact(const FxPuffBlowParts& parts, const FxPuffBlowLook& look, const Vec& p);
