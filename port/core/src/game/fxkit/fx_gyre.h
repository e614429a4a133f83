#pragma once
// The aimed gyre: 256 sprites sink from a sphere into the actor's point along
// their own lines, bobbing along an axis turned toward the target, faster on
// every new start, until the module raises phase to 0xFFFF; then each finishes
// its flight and the part ends (phase 0x10000). A missing texture leaves the
// sprites without one; they are queued all the same. Main thread only.
#include <cstdint>

#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/fxkit/fx_work_header.h"

inline constexpr int32_t kFxGyreSprites = 256;

struct FxGyrePart {
    uint32_t tex;
    Vec centre;                     // the actor's point of the last update
    int32_t life[kFxGyreSprites];   // 0x4000 a flight; negative not yet started
    int16_t gen[kFxGyreSprites];    // new starts so far; each gives a new line
    Vec spawn_pos[kFxGyreSprites];  // the actor's point when the sprite last waited or started again
    int32_t phase;
    int32_t aim_mode;  // 0: the actor's point to the target's first; else aux_pos_a to aux_pos_b
    int32_t count;
    int32_t sprite_count;
    int32_t step_base, step_accel;
    int32_t roll_spin, turn_spin;
    float radius, size_base, size_wave, lean, bob;
    FxRgba rgba;
    uint8_t alpha[kFxGyreSprites];
};
static_assert(sizeof(FxGyrePart) == 4936);

// The header's two extra points that some modules keep at the start of its
// module area, each at the start of its half.
inline constexpr uint32_t kFxAuxPosA = 0;
inline constexpr uint32_t kFxAuxPosB = 192;
Vec fx_aux_pos(const EffectWorkHeader* h, uint32_t at);
void fx_set_aux_pos(EffectWorkHeader* h, uint32_t at, const Vec& p);

// The values in which the gyres differ: the flight's step and its growth per
// update, the spin of the lines about the axis and the bob along it.
struct FxGyreLook {
    int32_t step_base = 768, step_accel = 5;
    int32_t turn_spin = 0;
    float bob = 15.0f;
};

// Texture 0, the lives staggered by 64, the root unscaled.
void fx_gyre_setup(EffectWorkHeader* h, FxGyrePart* part, const FxGyreLook& look = {});
// One update: the root placed and aimed, the sprites drawn through it, then
// their lives move on.
void fx_gyre_update(EffectWorkHeader* h, FxGyrePart* part);
