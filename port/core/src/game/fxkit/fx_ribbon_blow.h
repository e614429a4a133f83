#pragma once
// The main of the timeline modules whose attacker trails a ribbon between two
// joints before a blow that opens a turning star of rays at the target under a
// glow, with bursts of streaks, sparks thrown up and down by the facing, rising
// crossed quads, maybe spreading rings and a second flash, and a point light.
// The modules differ in numbers alone. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_cross_columns.h"
#include "port/core/src/game/fxkit/fx_ground_burst.h"
#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_ray_burst.h"
#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_spin_sprites.h"
#include "port/core/src/game/fxkit/fx_streak_bursts.h"
#include "port/core/src/game/fxkit/fx_tilt_rings.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_trail.h"

inline constexpr int32_t kFxRibbonBlowSparks = 140, kFxRibbonBlowNodes = 20, kFxRibbonBlowDiscs = 3, kFxRibbonBlowStreaks = 4;

struct FxRibbonBlowModule {
    uint32_t work_size;
    const FxPointBind* points;  // the owner's points 0 and 1
    int32_t dust_ticks[2];
    uint8_t dust_kinds[2];
    int32_t ribbon_tick;
    uint8_t ribbon_life;
    FxRgba ribbon_colour_b;
    int32_t blow_tick;
    int32_t end_tick;
    float height;  // of the blow's centre
    float star_rise, star_reach, star_half_width;
    uint8_t glow_life;
    float glow_growth;
    bool flash;  // a wide short flash beside the glow
    uint8_t streak_life;  // plus 0 to 7
    uint8_t streak_count;
    uint8_t streak_cell;
    int32_t streak_tail;
    float streak_half_width, streak_width_step;
    FxRgba streak_tail_colour;
    int32_t rings;  // 0, or 4 records of which the blow spreads three
    FxRgba light_colour;
};

// The bytes that the head, the texture words and the pools take, with `rings`
// ring records; the light and the random bytes close the record behind them.
constexpr uint32_t fx_ribbon_blow_pools(int32_t rings) {
    return static_cast<uint32_t>(sizeof(FxTimelineHead) + 4 * sizeof(uint32_t) + kFxRibbonBlowSparks * sizeof(FxSpinSprite) +
                                 kFxRibbonBlowNodes * sizeof(FxTrailPoint) + sizeof(FxTrail) + kFxRibbonBlowDiscs * sizeof(FxRing) +
                                 rings * sizeof(FxTiltRing) + sizeof(FxRayBurst) + sizeof(FxCrossColumns) +
                                 kFxRibbonBlowStreaks * sizeof(FxStreakBurst) + sizeof(FxGroundBurst));
}

int32_t fx_ribbon_blow_main(void* work, int32_t command, const FxRibbonBlowModule& m);
