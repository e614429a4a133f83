#pragma once
// A monster mask turned into the place, rotation and attachment points of a
// battle monster's model, for effects that start beams at the actor's hand and
// aim them at the target's middle. Each works on the mask's first monster (side
// 0 slots 0 to 2, then side 1); the mask is not changed. Every operation gives 0
// and writes nothing for an empty mask. Main thread only.
#include <cstdint>

#include "platform/gx/gx.h"
#include "port/core/src/game/state/battle_state.h"

inline constexpr int32_t kEffectJointMax = 32766;

// Where a battle monster's front lies for a facing: its formation home plus half
// its height and depth, turned (the battle's own rule, installed by the game's
// start-up, since the effects sit below the battle).
using BattleFrontPoint = int (*)(int32_t side, int32_t slot, const Vec* rotation, Vec* out);
void effect_set_front_point_source(BattleFrontPoint source);

// The aim point of the mask's first monster: its front, facing back along the
// battle's attack direction. Writes nothing for an empty mask; answers the front
// point's answer (callers ignore it).
int battle_mask_center(MonsterMask mask, Vec* out);

// 1 and the centre of the model's bounding sphere; 0 without bounds.
int battle_mask_position(MonsterMask mask, Vec* out);
int battle_mask_get_rot(MonsterMask mask, Vec* out);
// Null sets no rotation.
int battle_mask_set_rot(MonsterMask mask, const Vec* rotation);
// Binds attachment point 0 to 15 to a joint up to kEffectJointMax; 0 when the model is missing or not ready.
int battle_mask_bind_point(MonsterMask mask, int32_t point, int32_t joint);
// 1 and the point's world position once the model layer has resolved it.
int battle_mask_point_position(MonsterMask mask, int32_t point, Vec* out);
// A timed copy of the model from a start to an end colour (null: its own colour
// at alpha 128 and 0), with a negative mode taking the model's own, an optional
// 32-byte joint mask, and the flag that the copy stands on its own.
int battle_mask_model_copy_add(MonsterMask mask, int32_t duration, int32_t mode, const uint8_t* start,
                               const uint8_t* end, const uint8_t* joints, int flag);
