/*
 * Resolves a monster mask to the model row of its first monster and passes the request on to the
 * model layer, turning its answer into 1 or 0. The aim point goes another way: it asks an
 * installed function for the monster's front, so it answers 0 until effect_set_front_point_source
 * has been called.
 */
#include "port/core/src/game/effect/effect_mask.h"

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_textures.h"
#include "port/core/src/game/model/model_objects.h"

namespace {

constexpr float kHalfTurn = 3.14159265358979f;
BattleFrontPoint g_front_point = nullptr;

// The model row of the mask's first monster, -1 for an empty mask.
int32_t first_row(MonsterMask mask) {
    int32_t side = 0, slot = 0;
    // The pop changes just this function's copy of the mask, taken by value, so the caller's mask
    // survives.
    return battle_mask_pop(&mask, &side, &slot) ? battle_unit_model(side, slot) : -1;
}

}  // namespace

void effect_set_front_point_source(BattleFrontPoint source) { g_front_point = source; }

int battle_mask_center(MonsterMask mask, Vec* out) {
    Vec angles;
    vec_to_euler(&battle_state().attack_dir, &angles);
    angles.y += kHalfTurn;  // face back along the attack
    int32_t side = 0, slot = 0;
    // The pop comes last because it fills side and slot for the call below; a null out or a
    // missing source answers 0 before it.
    if (out == nullptr || g_front_point == nullptr || !battle_mask_pop(&mask, &side, &slot)) return 0;
    return g_front_point(side, slot, &angles, out);
}

int battle_mask_position(MonsterMask mask, Vec* out) {
    const int32_t row = first_row(mask);
    return row >= 0 && model_get_bound_center(row, out) ? 1 : 0;
}

int battle_mask_get_rot(MonsterMask mask, Vec* out) {
    const int32_t row = first_row(mask);
    return row >= 0 && out != nullptr && model_get_rot(row, out) ? 1 : 0;
}

int battle_mask_set_rot(MonsterMask mask, const Vec* rotation) {
    const int32_t row = first_row(mask);
    return row >= 0 && model_set_rot(row, rotation) ? 1 : 0;
}

int battle_mask_bind_point(MonsterMask mask, int32_t point, int32_t joint) {
    const int32_t row = first_row(mask);
    // The joint limit is inclusive, the point limit is not: 32766 is accepted as a joint,
    // kEffectPoints is refused as a point.
    if (row < 0 || point < 0 || point >= kEffectPoints || joint < 0 || joint > kEffectJointMax) return 0;
    return model_set_point(row, point, joint) ? 1 : 0;
}

int battle_mask_point_position(MonsterMask mask, int32_t point, Vec* out) {
    const int32_t row = first_row(mask);
    return row >= 0 && model_get_point_pos(row, point, out) ? 1 : 0;
}

int battle_mask_model_copy_add(MonsterMask mask, int32_t duration, int32_t mode, const uint8_t* start,
                               const uint8_t* end, const uint8_t* joints, int flag) {
    const int32_t row = first_row(mask);
    return row >= 0 && model_add_afterimage(row, duration, mode, start, end, joints, flag) ? 1 : 0;
}
