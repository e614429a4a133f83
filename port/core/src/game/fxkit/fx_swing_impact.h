#pragma once
// The swing and blow of b165 and b174: a ribbon trail between two of the
// attacker's joints, then at the target a turning star of rays, a growing halo
// under a short flash, a hundred bouncing sparks and a point light. The two
// differ in the values below; what else each draws is its own. Main thread
// only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_ray_burst.h"
#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_sprite_pool.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_trail.h"

inline constexpr int32_t kFxSwingSparks = 100;
inline constexpr int32_t kFxSwingTrailPoints = 20;
inline constexpr int32_t kFxSwingHalos = 3;

struct FxSwingImpactParts {
    FxRayBurst* rays;
    FxRing* halos;  // kFxSwingHalos: the halo in the first, the flash in the next free one
    FxSprite* sparks;  // kFxSwingSparks
    uint32_t spark_texture;
    const uint8_t* random;
    FxPointLight* light;
};

struct FxSwingImpactLook {
    float height;  // of the blow, in place of the target centre's
    FxRgba ray_tip, ray_centre;
    uint8_t rays;
    float ray_rise;  // 0 counts as 1
    float ray_reach;
    FxRingArm halo, flash;
    FxRgba spark_colour;
    float spark_size, spark_gravity;
    FxRgba light_colour;
};

// The blow at the target's centre at the look's height; gives that point.
Vec fx_swing_impact(MonsterMask target, const FxSwingImpactParts& parts, const FxSwingImpactLook& look);
