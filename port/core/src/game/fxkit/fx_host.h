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

struct FxHost {
    MonsterMask (*owner_mask)();
    MonsterMask (*target_mask)();
    // Non-zero when bound; 1 and the position, or 0 with out untouched.
    int (*bind_point)(MonsterMask mask, int32_t point, int32_t joint);
    int (*point_position)(MonsterMask mask, int32_t point, Vec* out);
    void (*trace_point_bind)(int32_t point, int32_t joint, int bound);
    void (*trace_point_miss)(int32_t point, int found);
    // The position and the centre of a mask's monsters; 1, or 0 with out untouched.
    int (*mask_position)(MonsterMask mask, Vec* out);
    int (*mask_center)(MonsterMask mask, Vec* out);
    // The battle arena's number (game config value 3).
    int32_t (*arena)();

    void (*camera_view_mtx)(Mtx out);
    int (*camera_rotation_mtx)(Mtx out);
    int (*camera_eye)(Vec* out);
    // Euler angles in radians of the camera's viewing direction (z 0).
    int (*camera_angles)(Vec* out);

    // The handle of battle effect texture `index` as the current skin shows it; 0 none.
    uint32_t (*texture_take)(int32_t index);
    // The same, looked up anew while the effect runs so that a skin's change shows.
    uint32_t (*texture_lookup)(int32_t index);
    // The handle of system texture `index`; 0 none.
    uint32_t (*system_texture_take)(int32_t index);
    // The texture of a handle, null for none.
    const void* (*texture_from_handle)(uint32_t handle);

    // Queues a prim or an EFB copy into the main ordering table.
    void (*prim_add)(const void* prim, int32_t bucket);
    void (*efb_copy)(int32_t target, int32_t bucket);
    // A run: prims and queued line widths kept in order and linked into one
    // bucket of the main ordering table together, so that the widths hold for
    // the run's lines alone.
    void* (*run_begin)();
    void (*run_line_width)(int32_t width, int32_t offset);
    void (*run_prim_add)(const void* prim);
    void (*run_link)(void* run, int32_t bucket);

    int (*light_set_point)(int32_t slot, uint16_t flags, const GXColor* colour, const SblVec* position,
                           const SBL_LightPointDesc* point);
    int (*light_use)(int32_t slot);
    int (*light_unuse)(int32_t slot);
    int (*light_slot_clear)(int32_t slot);

    // The game's overlay level, which some effects raise while they run.
    void (*set_overlay_level)(int32_t level);

    // The battle monster a mask's lowest bit names, taken out of the mask (1),
    // or 0 with nothing written; the model row that shows a monster (-1 none).
    int (*mask_pop)(MonsterMask* mask, int32_t* side, int32_t* slot);
    int32_t (*unit_model)(int32_t side, int32_t slot);
    // The three size values of the monster a model row shows; 1, or 0 with out untouched.
    int (*monster_size)(int32_t row, float out[3]);
    // Adds a fading afterimage of the mask's first monster in its current pose
    // for `life` ticks, its colours tinted by the running effect's skin; 1 when added.
    int (*model_ghost)(MonsterMask mask, int32_t life, int32_t mode, const uint8_t from[4], const uint8_t to[4],
                       int32_t flag);
    // Draws a model row alone into copy target 3 at once; the target's handle, 0 when nothing was drawn.
    uint32_t (*model_render)(int32_t row);
    // Copies the EFB into copy target 3 at once, then clears the screen's colour,
    // alpha and depth, with the write and depth modes put back afterwards.
    void (*screen_copy_and_clear)();
    // A battle camera slot's eye and interest point (-1: the effect camera);
    // 0 when the slot has no camera. A null position restores the slot's default.
    int (*camera_slot_eye)(int32_t slot, Vec* out);
    int (*camera_slot_interest)(int32_t slot, Vec* out);
    int (*camera_set_eye)(int32_t slot, const Vec* eye);
    int (*camera_set_interest)(int32_t slot, const Vec* interest);

    // The first monster of `mask` rendered into copy target 3: the handle of
    // that picture, 0 for none.
    uint32_t (*owner_picture)(MonsterMask mask);
    // Copies the screen into copy target 3 now and clears it for what follows.
    void (*screen_copy_now)();
    // Copies the screen into copy target 3 now, leaving the screen as it is.
    void (*screen_copy_keep)();
    // A run's switches of the colour and alpha writes: 1 on, 0 off, -1 back to the default.
    void (*run_colour_update)(int32_t on);
    void (*run_alpha_update)(int32_t on);
    // Starts animation `n` of a model row from its first frame, or sets it in place; 1 when done.
    int (*model_anim_play)(int32_t row, int32_t n);
    int (*model_anim_set)(int32_t row, int32_t n);
    // Hands the model camera that an effect took back to the battle.
    int (*model_camera_release)();
    // A camera slot's width over height and focal distance in screen pixels (-1: the camera in use).
    float (*camera_aspect)(int32_t slot);
    float (*camera_focal)(int32_t slot);
    // A model row's model id (-1 none); its position, and a new one; 1 when done.
    int32_t (*model_id)(int32_t row);
    int (*model_position)(int32_t row, Vec* out);
    int (*model_set_position)(int32_t row, const Vec* position);
    // An effect camera with its scissor and viewport (left, right, top, bottom)
    // pushed over the current one, and taken off; 1 when done.
    int (*camera_push)(const Vec* eye, const Vec* interest, const uint16_t scissor[4], const int16_t viewport[4]);
    int (*camera_pop)();
    // Draws a model row alone at the origin in `frame` of animation `animation`
    // into copy target 3 at once; 1 when it was drawn.
    int (*model_render_posed)(int32_t row, int32_t animation, float frame);
    // Lets a row's model camera drive the view (released by model_camera_release); 1 when started.
    int (*model_camera_start)(int32_t row, int32_t animation, float value1, float value2);
    // The Euler angles in radians of a mask's first monster; 1, or 0 with out untouched.
    int (*mask_rotation)(MonsterMask mask, Vec* out);
    int (*mask_set_rotation)(MonsterMask mask, const Vec* rotation);
};

// Installs the table (null: none); it must outlive every module call.
void fx_host_install(const FxHost* host);
// The installed table; a module is called only while one is installed.
const FxHost& fx_host();
// The installed table or null, for one who installs another for a while.
const FxHost* fx_host_installed();
