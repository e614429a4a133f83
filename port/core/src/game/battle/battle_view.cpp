/*
 * Prepares the battle's 3D view. The per-frame hook places the monster models and aims the camera
 * once, with bits in the battle state's flags recording what is done, then steps the monsters'
 * fades. The fitting routine measures the living monsters of one mask through the current eye's
 * view, sets the eye at the distance that frames them, and then corrects it for the arena's limit
 * and for monsters blocking the line of sight.
 */
#include "port/core/src/game/battle/battle_view.h"

#include <cmath>

#include "port/core/include/game/sbl/mtx.h"
#include "port/core/src/game/battle/battle_arena.h"
#include "port/core/src/game/battle/battle_monsters.h"
#include "port/core/src/game/battle/battle_turns.h"
#include "port/core/src/game/model/model_objects.h"
#include "port/core/src/game/model/model_slots.h"
#include "port/core/src/game/state/game_rules.h"

namespace {

constexpr int32_t kPlaceWithEffects = 4;
// Keeps bits 0 to 3 and 7, so bits 4 to 6 are cleared before the first-frame flags go in.
constexpr uint8_t kFlagsKeptOnFirstFrame = 0x8F;
constexpr uint8_t kFlagsSetOnFirstFrame = kBattleFlagModelsPlaced | kBattleFlagWaitLoads;
constexpr float kWidenX = 5.0f;
constexpr float kWidenZ = 8.0f;
constexpr float kScreenWidth = 640.0f;
constexpr float kScreenHeight = 480.0f;
constexpr float kClearAbove = 20.0f;

bool effect_position(int32_t id) { return (id >= 161 && id <= 163) || (id >= 180 && id <= 182); }

// A monster's box: its size about its bounding sphere's centre.
bool monster_box(int32_t side, int32_t slot, ModelBounds* out) {
    return model_get_bounds(battle_unit_model(side, slot), out) != 0;
}

ModelBounds joined_box(MonsterMask mask) {
    ModelBounds joined = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    bool any = false;
    int32_t side = 0;
    int32_t slot = 0;
    while (battle_mask_pop(&mask, &side, &slot)) {
        ModelBounds box;
        if (!battle_monster_alive(side, slot) || !monster_box(side, slot, &box)) continue;
        // The first box is copied, not merged, so the zero box at the origin can't stretch the
        // result. A mask with no living, measurable monster returns that zero box unwidened.
        if (!any) {
            joined = box;
            any = true;
            continue;
        }
        joined.min = {std::fmin(joined.min.x, box.min.x), std::fmin(joined.min.y, box.min.y),
                      std::fmin(joined.min.z, box.min.z)};
        joined.max = {std::fmax(joined.max.x, box.max.x), std::fmax(joined.max.y, box.max.y),
                      std::fmax(joined.max.z, box.max.z)};
    }
    if (any) {
        joined.min.x -= kWidenX;
        joined.max.x += kWidenX;
        joined.min.z -= kWidenZ;
        joined.max.z += kWidenZ;
    }
    return joined;
}

// Whether the top view's segment from a to b crosses an edge of the box's footprint.
bool crosses_footprint(const Vec& a, const Vec& b, const ModelBounds& box) {
    // The ground's z goes into y, since the 2D test works on x and y. A segment wholly inside the
    // box meets no edge and gives false.
    const Vec from = {a.x, a.z, 0.0f};
    const Vec to = {b.x, b.z, 0.0f};
    const Vec corner[4] = {{box.min.x, box.min.z, 0.0f},
                           {box.max.x, box.min.z, 0.0f},
                           {box.max.x, box.max.z, 0.0f},
                           {box.min.x, box.max.z, 0.0f}};
    Vec hit;
    for (int32_t i = 0; i < 4; ++i) {
        if (segment_intersect_2d(&from, &to, &corner[i], &corner[(i + 1) % 4], &hit)) return true;
    }
    return false;
}

}  // namespace

void battle_draw_3d_hook() {
    BattleState& b = battle_state();
    if (!(b.flags & kBattleFlagModelsPlaced)) {
        battle_place_monster_models(kPlaceWithEffects);
        b.flags = static_cast<uint8_t>((b.flags & kFlagsKeptOnFirstFrame) | kFlagsSetOnFirstFrame);
    }
    if ((b.flags & kBattleFlagFirstLoad) && !(b.flags & kBattleFlagCameraPlaced)) {
        battle_camera_reset();
        battle_camera_aim(0, battle_mask_bit(0, 0), 0);
        b.flags |= kBattleFlagCameraPlaced;
    }
    battle_monsters_fade_step();
}

void battle_camera_fit(MonsterMask a, MonsterMask b, Vec* eye, const Vec* target, float extra) {
    if (eye == nullptr || target == nullptr) return;
    const float h0 = eye->y;
    const ModelBounds box = joined_box(a);
    const Vec up = {0.0f, 1.0f, 0.0f};
    Mtx view;
    MtxCameraLookAt(view, eye, &up, target);
    Vec lo;
    Vec hi;
    mtx_mult_vec(view, &box.min, &lo);
    mtx_mult_vec(view, &box.max, &hi);
    const Vec top[4] = {{box.min.x, box.max.y, box.min.z},
                        {box.max.x, box.max.y, box.min.z},
                        {box.max.x, box.max.y, box.max.z},
                        {box.min.x, box.max.y, box.max.z}};
    float top_z = 0.0f;
    for (int32_t i = 0; i < 4; ++i) {
        Vec v;
        mtx_mult_vec(view, &top[i], &v);
        top_z = i == 0 ? v.z : std::fmax(top_z, v.z);
    }
    Vec target_view;
    mtx_mult_vec(view, target, &target_view);
    // View units per pixel on the tighter axis: extents of 64 by 24 give max(0.1, 0.05) = 0.1.
    // Times the screen plane's depth, that is the distance at which the axis is filled. The last
    // term counts it from the nearest top corner instead of from the target.
    const float s = std::fmax(std::fabs(hi.x - lo.x) / kScreenWidth, std::fabs(hi.y - lo.y) / kScreenHeight);
    const float distance = s * kScreenPlaneDepth + extra + (top_z - target_view.z);

    Vec line;
    vec_sub(target, eye, &line);
    vec_normalize(&line, &line);
    vec_scale(&line, &line, distance);
    vec_sub(target, &line, eye);

    const BattleState& st = battle_state();
    const ArenaDef* arena = arena_def_get(st.arena);
    // Beyond cam_max the eye is pulled straight towards cam_center, onto that radius.
    if (arena != nullptr && vec_distance(eye, &st.cam_center) > arena->cam_max) {
        Vec back;
        vec_sub(&st.cam_center, eye, &back);
        vec_normalize(&back, &back);
        vec_scale(&back, &back, arena->cam_max);
        vec_sub(&st.cam_center, &back, eye);
    }
    // The height floor comes after both moves, so the eye ends no lower than it started.
    if (eye->y < h0) eye->y = h0;

    int32_t side = 0;
    int32_t slot = 0;
    while (battle_mask_pop(&b, &side, &slot)) {
        ModelBounds other;
        if (!battle_monster_alive(side, slot) ||
            effect_position(model_slot_get_card_pos(battle_unit_model(side, slot))) ||
            !monster_box(side, slot, &other)) {
            continue;
        }
        // The crossing test ignores height, so raising the eye leaves later tests unchanged. A box
        // top at 50 lifts an eye at 60 to 70.
        if (crosses_footprint(*eye, *target, other) && eye->y < other.max.y + kClearAbove) {
            eye->y = other.max.y + kClearAbove;
        }
    }
}
