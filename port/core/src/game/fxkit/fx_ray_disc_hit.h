#pragma once
// The hit of b131 and b138 at the target: a turning star of rays, a growing
// disc, four streak bursts one tick apart and bouncing sparks. The two differ
// in the rays' depth test, the colours and how many sparks fly. Main thread
// only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_ray_burst.h"
#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_sprite_pool.h"
#include "port/core/src/game/fxkit/fx_streak_bursts.h"

inline constexpr int32_t kFxRayDiscHitStreaks = 4;

struct FxRayDiscHitParts {
    FxRayBurst* rays;
    FxRing* disc;
    FxStreakBurst* streaks;
    FxSprite* sparks;
    int32_t spark_pool;
    uint32_t texture;  // of the streaks and sparks
    const uint8_t* random;
};

struct FxRayDiscHitLook {
    uint8_t ray_flags;
    FxRgba head_color, tail_color;
    int32_t sparks;
    FxRgba spark_colour;
};

void fx_ray_disc_hit(const FxRayDiscHitParts& parts, const FxRayDiscHitLook& look, const Vec& p);
