#pragma once
// Everything a part-based effect module asks of the world around it: the masks
// of the call, the monsters' attachment points and their traces, the effect
// camera, the battle effect textures, the light slots and the main ordering
// table. The effect runtime installs the game's table at its start; the effect
// test bench installs a recording one. Main thread only.
#include <cstdint>

#include "platform/gx/gx.h"
#include "game/sbl/desc.h"
#include "port/core/src/game/state/battle_state.h"

// The camera slot that names the camera in use.
inline constexpr int32_t kFxCameraInUse = -1;

// Shade modes of a posed model: the row's own (a status tint shows), or none.
inline constexpr int32_t kFxShadeOwn = -1;
inline constexpr int32_t kFxShadeNone = 4;

struct FxHost {
    MonsterMask (*owner_mask)() = nullptr;
    MonsterMask (*target_mask)() = nullptr;
    // Non-zero when bound; 1 and the position, or 0 with out untouched.
    int (*bind_point)(MonsterMask mask, int32_t point, int32_t joint) = nullptr;
    int (*point_position)(MonsterMask mask, int32_t point, Vec* out) = nullptr;
    void (*trace_point_bind)(int32_t point, int32_t joint, int bound) = nullptr;
    void (*trace_point_miss)(int32_t point, int found) = nullptr;
    // The position and the centre of a mask's monsters; 1, or 0 with out untouched.
    int (*mask_position)(MonsterMask mask, Vec* out) = nullptr;
    int (*mask_center)(MonsterMask mask, Vec* out) = nullptr;
    // The battle arena's number (game config value 3).
    int32_t (*arena)() = nullptr;

    void (*camera_view_mtx)(Mtx out) = nullptr;
    int (*camera_rotation_mtx)(Mtx out) = nullptr;
    int (*camera_eye)(Vec* out) = nullptr;
    // Euler angles in radians of the camera's viewing direction (z 0).
    int (*camera_angles)(Vec* out) = nullptr;

    // The handle of battle effect texture `index` as the current skin shows it; 0 none.
    uint32_t (*texture_take)(int32_t index) = nullptr;
    // The same, looked up anew while the effect runs so that a skin's change shows.
    uint32_t (*texture_lookup)(int32_t index) = nullptr;
    // The handle of system texture `index`; 0 none.
    uint32_t (*system_texture_take)(int32_t index) = nullptr;
    // The texture of a handle, null for none.
    const void* (*texture_from_handle)(uint32_t handle) = nullptr;

    // Queues a prim or an EFB copy into the main ordering table.
    void (*prim_add)(const void* prim, int32_t bucket) = nullptr;
    void (*efb_copy)(int32_t target, int32_t bucket) = nullptr;
    // A run: prims and queued line widths kept in order and linked into one
    // bucket of the main ordering table together, so that the widths hold for
    // the run's lines alone.
    void* (*run_begin)() = nullptr;
    void (*run_line_width)(int32_t width, int32_t offset) = nullptr;
    void (*run_prim_add)(const void* prim) = nullptr;
    void (*run_link)(void* run, int32_t bucket) = nullptr;

    int (*light_set_point)(int32_t slot, uint16_t flags, const GXColor* colour, const SblVec* position,
                           const SBL_LightPointDesc* point) = nullptr;
    int (*light_use)(int32_t slot) = nullptr;
    int (*light_unuse)(int32_t slot) = nullptr;
    int (*light_slot_clear)(int32_t slot) = nullptr;

    // The game's overlay level, which some effects raise while they run.
    void (*set_overlay_level)(int32_t level) = nullptr;

    // The battle monster a mask's lowest bit names, taken out of the mask (1),
    // or 0 with nothing written; the model row that shows a monster (-1 none).
    int (*mask_pop)(MonsterMask* mask, int32_t* side, int32_t* slot) = nullptr;
    int32_t (*unit_model)(int32_t side, int32_t slot) = nullptr;
    // The three size values of the monster a model row shows; 1, or 0 with out untouched.
    int (*monster_size)(int32_t row, float out[3]) = nullptr;
    // Adds a fading afterimage of the mask's first monster in its current pose
    // for `life` ticks, its colours tinted by the running effect's skin; 1 when added.
    int (*model_ghost)(MonsterMask mask, int32_t life, int32_t mode, const uint8_t from[4], const uint8_t to[4],
                       int32_t flag) = nullptr;
    // Draws a model row alone into copy target 3 at once; the target's handle, 0 when nothing was drawn.
    uint32_t (*model_render)(int32_t row) = nullptr;
    // Copies the EFB into copy target 3 at once, then clears the screen's colour,
    // alpha and depth, with the write and depth modes put back afterwards.
    void (*screen_copy_and_clear)() = nullptr;
    // A battle camera slot's eye and interest point (-1: the effect camera);
    // 0 when the slot has no camera. A null position restores the slot's default.
    int (*camera_slot_eye)(int32_t slot, Vec* out) = nullptr;
    int (*camera_slot_interest)(int32_t slot, Vec* out) = nullptr;
    int (*camera_set_eye)(int32_t slot, const Vec* eye) = nullptr;
    int (*camera_set_interest)(int32_t slot, const Vec* interest) = nullptr;

    // Copies the screen into copy target 3 now, leaving the screen as it is; the
    // target's handle, 0 when there is none.
    uint32_t (*screen_copy_keep)() = nullptr;
    // A run's switches of the colour and alpha writes: 1 on, 0 off, -1 back to the default.
    void (*run_colour_update)(int32_t on) = nullptr;
    void (*run_alpha_update)(int32_t on) = nullptr;
    // Starts animation `n` of a model row from its first frame, or sets it in place; 1 when done.
    int (*model_anim_play)(int32_t row, int32_t n) = nullptr;
    int (*model_anim_set)(int32_t row, int32_t n) = nullptr;
    // Hands the model camera that an effect took back to the battle.
    int (*model_camera_release)() = nullptr;
    // A camera slot's width over height and focal distance in screen pixels (-1: the camera in use).
    float (*camera_aspect)(int32_t slot) = nullptr;
    float (*camera_focal)(int32_t slot) = nullptr;
    // A model row's model id (-1 none); its position, and a new one; 1 when done.
    int32_t (*model_id)(int32_t row) = nullptr;
    int (*model_position)(int32_t row, Vec* out) = nullptr;
    int (*model_set_position)(int32_t row, const Vec* position) = nullptr;
    // An effect camera with its scissor and viewport (left, right, top, bottom)
    // pushed over the current one, and taken off; 1 when done.
    int (*camera_push)(const Vec* eye, const Vec* interest, const uint16_t scissor[4], const int16_t viewport[4]) = nullptr;
    int (*camera_pop)() = nullptr;
    // Draws a model row alone at the origin in `frame` of animation `animation`,
    // in shade mode `shade` (kFxShadeOwn, kFxShadeNone), into copy target 3 at
    // once; 1 when it was drawn.
    int (*model_render_posed)(int32_t row, int32_t animation, float frame, int32_t shade) = nullptr;
    // Lets a row's model camera drive the view (released by model_camera_release); 1 when started.
    int (*model_camera_start)(int32_t row, int32_t animation, float value1, float value2) = nullptr;
    // The Euler angles in radians of a mask's first monster; 1, or 0 with out untouched.
    int (*mask_rotation)(MonsterMask mask, Vec* out) = nullptr;
    int (*mask_set_rotation)(MonsterMask mask, const Vec* rotation) = nullptr;
    // Ties a model row's attachment point to one of its joints; 1 when the row's model is there.
    int (*model_set_point)(int32_t row, int32_t point, int32_t joint) = nullptr;
    // The world position of a model row's attachment point; 1, or 0 with out untouched.
    int (*model_point_position)(int32_t row, int32_t point, Vec* out) = nullptr;
    // Moves a model row's running animation to `frame`; 1 when done.
    int (*model_anim_seek)(int32_t row, float frame) = nullptr;
    // model_render without its end: the screen copy the draw opened stays open
    // until model_copy_end, for a module that ends it only when something was drawn.
    uint32_t (*model_render_open)(int32_t row) = nullptr;
    void (*model_copy_end)() = nullptr;
};

// Installs the table (null: none); it must outlive every module call.
void fx_host_install(const FxHost* host);
// The installed table; a module is called only while one is installed.
const FxHost& fx_host();
// The installed table or null, for one who installs another for a while.
const FxHost* fx_host_installed();
