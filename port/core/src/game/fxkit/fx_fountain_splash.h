#pragma once
// The splash where a travelling bolt strikes: two fountains of 32 particles
// rise from the point the header's target_point0 holds, and a flat trail in
// the horizontal plane follows that point as it runs on. Raised to 0xFFFF no
// particle respawns; the part never ends. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_work_header.h"

inline constexpr int32_t kFxFountainParticles = 32;
inline constexpr int32_t kFxTrailPoints = 33;

// The values in which the splashes differ: each fountain's rise and spread.
struct FxFountainSplashLook {
    float rise[2];
    float spread[2];
};

struct FxFountainSplashPart {
    uint32_t tex[5];
    int32_t age;
    int32_t phase;
    Vec base[2][kFxFountainParticles];
    int32_t life[2][kFxFountainParticles];
    Vec trail[kFxTrailPoints];  // newest first
    int32_t drawn[kFxTrailPoints - 1];
    FxFountainSplashLook look;
};

// Textures 45, 40, 1, 18 and 36 and the start values; 1 when every texture was had.
int fx_fountain_splash_start(FxFountainSplashPart* part, const FxFountainSplashLook& look);
void fx_fountain_splash_update(const EffectWorkHeader* h, FxFountainSplashPart* part);

// The flat ribbon of a trail segment: two body and two fringe quads lying in
// the horizontal plane across a to b; 1 when the ends are at least 0.5 apart.
int fx_flat_ribbon(Vec corners[16], const Vec& a, const Vec& b, float wa, float wb, float fringe);
