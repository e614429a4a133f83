/*
 * Fills one constant table of function pointers through which effect modules reach the game's
 * masks, cameras, textures, draw queues, lights and models. Where a game function already has the
 * right shape the table points straight at it; otherwise a small adapter fixes the asset bank,
 * camera slot or ordering table, or turns a texture pointer into a 32-bit handle. The adapters
 * keep no state of their own, yet some leave state in the renderer: an opened model render has to
 * be closed through the copy-end entry.
 */
#include "port/core/src/game/effect/effect_fx_host.h"

#include "port/core/src/game/draw/asset_path.h"
#include "port/core/src/game/draw/effect_camera.h"
#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/effect/effect_camera_moves.h"
#include "port/core/src/game/effect/effect_mask.h"
#include "port/core/src/game/effect/effect_modules.h"
#include "port/core/src/game/effect/effect_runtime.h"
#include "port/core/src/game/effect/effect_textures.h"
#include "port/core/src/game/effect/effect_work.h"
#include "port/core/src/game/model/light_slots.h"
#include "port/core/src/game/model/model_objects.h"
#include "port/core/src/game/model/model_slots.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/game_state.h"

namespace {

constexpr int32_t kEffectCameraSlot = -1;
constexpr int32_t kScreenCopyTarget = 3;
constexpr int32_t kZModeCompareAlwaysAndWrite = 3;

// The skin step sits between the asset and the handle, so what a module holds stands for the skin
// step's answer, not for the asset itself.
uint32_t texture_take(int32_t index) {
    const void* texture = asset_get(kAssetBattleEffects, 0, index);
    return effect_texture_handle(effect_skin_texture(kAssetBattleEffects, 0, index, texture));
}

uint32_t system_texture_take(int32_t index) {
    const void* texture = asset_get(kAssetSystem, 0, index);
    return effect_texture_handle(effect_skin_texture(kAssetSystem, 0, index, texture));
}

constexpr uint32_t kConfigArena = 3;
// Read from the configuration on each call and not kept, so a module that asks again gets the
// current value.
int32_t arena() { return static_cast<int32_t>(game_config_get(kConfigArena)); }

int camera_eye(Vec* out) { return effect_camera_get_eye(kEffectCameraSlot, out); }

void prim_add_main(const void* prim, int32_t bucket) { prim_add(prim, prim_get_main_table(), bucket); }

void efb_copy_main(int32_t target, int32_t bucket) { gxstate_queue_efb_copy(target, prim_get_main_table(), bucket); }
void run_line_width(int32_t width, int32_t offset) { gxstate_queue_line_width(width, offset, nullptr, 0); }
// Like the other queueing run_ adapters, this passes a null table and bucket 0 where the _main
// ones name the main table. Nothing queued this way has a bucket of its own; run_link gives the
// whole run one.
void run_prim_add(const void* prim) { prim_add(prim, nullptr, 0); }
void run_link(void* run, int32_t bucket) { prim_link_table(run, prim_get_main_table(), bucket); }

int model_ghost(MonsterMask mask, int32_t life, int32_t mode, const uint8_t from[4], const uint8_t to[4],
                int32_t flag) {
    // The tint calls rewrite the colour in place, so they work on local copies and the caller's
    // arrays stay as they were. Both arrays must hold four bytes: null, which the mask function
    // accepts for the model's own colour, cannot be passed through here.
    uint8_t start[4] = {from[0], from[1], from[2], from[3]};
    uint8_t end[4] = {to[0], to[1], to[2], to[3]};
    effect_skin_tint_model_color(start);
    effect_skin_tint_model_color(end);
    return battle_mask_model_copy_add(mask, life, mode, start, end, nullptr, flag);
}

int monster_size(int32_t row, float out[3]) { return monster_def_get_size(model_slot_get_card_pos(row), out); }

// Leaves the screen copy open so that the caller can go on drawing into it; the caller must then
// end it through model_copy_end. model_render is the closed form, which ends the copy itself.
uint32_t model_render_open(int32_t row) { return effect_texture_handle(model_render_to_texture_simple(row, 0)); }

uint32_t model_render(int32_t row) {
    const uint32_t handle = model_render_open(row);
    model_screen_copy_end();
    return handle;
}

// Posed at the origin, unturned, at full size.
int model_render_posed(int32_t row, int32_t animation, float frame, int32_t shade) {
    ModelAnimCtrl control;
    // The initialiser runs first because just the index and the frame are set afterwards; the
    // other fields keep its defaults. The animation number is narrowed to eight signed bits, so it
    // has to stay within -128 to 127.
    model_anim_ctrl_init(&control);
    control.index = static_cast<int8_t>(animation);
    control.frame = frame;
    const ModelTransform at = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}};
    // A null answer returns before the end call, so the copy is ended just when a render took
    // place.
    if (model_render_to_texture(row, &control, &at, shade, nullptr, nullptr, nullptr, nullptr, 0) == nullptr) {
        return 0;
    }
    model_screen_copy_end();
    return 1;
}
uint32_t screen_copy_keep() {
    // Both screen copy entries use this one target, so a later copy replaces the picture an
    // earlier handle stands for.
    gxstate_copy_efb_target(kScreenCopyTarget, 0, 1);
    return effect_texture_handle(model_copy_target_get(kScreenCopyTarget));
}

// The copy has to come first, because the quad then overwrites the frame buffer. Colour and alpha
// writes are forced on and the depth test always passes and writes, so the clear does not depend
// on what was drawn before. The calls with -1 then let go of the three settings in reverse order;
// leaving before them would carry the forced state into later drawing.
void screen_copy_and_clear() {
    screen_copy_keep();
    gxstate_set_color_update(1);
    gxstate_set_alpha_update(1);
    gxstate_set_zmode(kZModeCompareAlwaysAndWrite);
    prim_draw_clear_quad();
    gxstate_set_zmode(-1);
    gxstate_set_alpha_update(-1);
    gxstate_set_color_update(-1);
}

void run_colour_update(int32_t on) { gxstate_queue_color_update(on, nullptr, 0); }
void run_alpha_update(int32_t on) { gxstate_queue_alpha_update(on, nullptr, 0); }

void trace_bind(int32_t point, int32_t joint, int bound) { effect_trace_point_bind(point, joint, bound); }
void trace_miss(int32_t point, int found) { effect_trace_point_miss(point, found); }

// Designated initialisers must follow the order in which FxHost declares its fields, and a field
// left out is null, so a new entry belongs at its declared place. texture_lookup shares
// texture_take's function, so a lookup goes through the asset and skin steps again.
const FxHost kGameHost = {
    .owner_mask = effect_module_get_owner_mask,
    .target_mask = effect_module_get_target_mask,
    .bind_point = battle_mask_bind_point,
    .point_position = battle_mask_point_position,
    .trace_point_bind = trace_bind,
    .trace_point_miss = trace_miss,
    .mask_position = battle_mask_position,
    .mask_center = battle_mask_center,
    .arena = arena,
    .camera_view_mtx = effect_camera_view_mtx,
    .camera_rotation_mtx = effect_camera_rotation_mtx,
    .camera_eye = camera_eye,
    .camera_angles = effect_camera_angles,
    .texture_take = texture_take,
    .texture_lookup = texture_take,
    .system_texture_take = system_texture_take,
    .texture_from_handle = effect_texture_from_handle,
    .prim_add = prim_add_main,
    .efb_copy = efb_copy_main,
    .run_begin = prim_queue_break,
    .run_line_width = run_line_width,
    .run_prim_add = run_prim_add,
    .run_link = run_link,
    .light_set_point = light_set_point,
    .light_use = light_use,
    .light_unuse = light_unuse,
    .light_slot_clear = light_slot_clear,
    .set_overlay_level = game_set_overlay_level,
    .mask_pop = battle_mask_pop,
    .unit_model = battle_unit_model,
    .monster_size = monster_size,
    .model_ghost = model_ghost,
    .model_render = model_render,
    .screen_copy_and_clear = screen_copy_and_clear,
    .camera_slot_eye = effect_camera_get_eye,
    .camera_slot_interest = effect_camera_get_interest,
    .camera_set_eye = effect_camera_set_eye,
    .camera_set_interest = effect_camera_set_interest,
    .screen_copy_keep = screen_copy_keep,
    .run_colour_update = run_colour_update,
    .run_alpha_update = run_alpha_update,
    .model_anim_play = model_anim_play,
    .model_anim_set = model_anim_set,
    .model_camera_release = effect_model_camera_release,
    .camera_aspect = effect_camera_aspect,
    .camera_focal = effect_camera_focal,
    .model_id = model_slot_get_id,
    .model_position = model_get_pos,
    .model_set_position = model_set_pos,
    .camera_push = effect_camera_push,
    .camera_pop = effect_camera_pop,
    .model_render_posed = model_render_posed,
    .model_camera_start = effect_model_camera_start,
    .mask_rotation = battle_mask_get_rot,
    .mask_set_rotation = battle_mask_set_rot,
    .model_set_point = model_set_point,
    .model_point_position = model_get_point_pos,
    .model_anim_seek = model_anim_seek,
    .model_render_open = model_render_open,
    .model_copy_end = model_screen_copy_end,
};

}  // namespace

const FxHost& effect_fx_host() { return kGameHost; }
