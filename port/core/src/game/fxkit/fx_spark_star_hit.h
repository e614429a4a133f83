#pragma once
// The hit of b076 and b077 at the target: a flash, a growing glow, a spinning
// star of rays, red bouncing sparks and an orange light. The two differ in the
// flash's wait and the rays' tip colour. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_ray_burst.h"
#include "port/core/src/game/fxkit/fx_rings.h"
#include "port/core/src/game/fxkit/fx_sprite_pool.h"
#include "port/core/src/game/fxkit/fx_timeline.h"

inline constexpr int32_t kFxSparkStarHalos = 4;
inline constexpr int32_t kFxSparkStarRays = 2;
inline constexpr int32_t kFxSparkStarSparks = 150;

struct FxSparkStarParts {
    FxRing* halos;
    FxRayBurst* rays;
    FxSprite* sparks;
    uint32_t spark_texture;
    const uint8_t* random;
    FxPointLight* light;
};

struct FxSparkStarLook {
    uint8_t flash_delay;
    FxRgba ray_tip;
};

void fx_spark_star_hit(const FxSparkStarParts& parts, const FxSparkStarLook& look, const Vec& c);
