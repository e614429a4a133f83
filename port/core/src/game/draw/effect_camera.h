#pragma once
// The two battle camera slots that every frame draws through: slot 0 the 3D camera
// (a 4:3 frustum), slot 1 the HUD camera (orthographic over 640 x 480). Slot -1 is
// the effect camera: the selected slot while the effect layer has no camera of its
// own in front (effect_camera_set_effect_view_source). Operations give 0 (or none, 633, 4/3) for a slot without a camera.
// Main thread only.
#include <cstdint>

#include "game/sbl/cobj.h"
#include "game/sbl/desc.h"

struct BattleCameraSlot {
    SBL_CObjDesc camera;
    SBL_WObjDesc eye;
    SBL_WObjDesc interest;
    SBL_CObj* object;
};

// Builds both slots with their defaults; no slot is selected. Needs the base library.
void effect_camera_init();
// (Re)build slot 0 or 1 around copies of the two descriptions; 0 when either is missing.
int effect_camera_setup_3d(const SBL_WObjDesc* eye, const SBL_WObjDesc* interest);
int effect_camera_setup_hud(const SBL_WObjDesc* eye, const SBL_WObjDesc* interest);

// Slot 0 or 1 becomes the selected slot and the current camera; its answer.
int effect_camera_select(int32_t slot);
void effect_camera_end();
SBL_CObj* effect_camera_get(int32_t slot);
// The slot's record (-1: the selected slot's), or null.
const BattleCameraSlot* effect_camera_slot_desc(int32_t slot);

// The effect layer's camera that slot -1 stands for ahead of the selected slot
// (a pushed camera, a model camera), or null; the effect layer installs it.
using EffectViewSource = SBL_CObj* (*)();
void effect_camera_set_effect_view_source(EffectViewSource source);
// The selected slot, -1 before the first selection.
int32_t effect_camera_selected();

// Positions: null sets the slot's default.
int effect_camera_set_eye(int32_t slot, const Vec* eye);
int effect_camera_set_interest(int32_t slot, const Vec* interest);
int effect_camera_set_view(int32_t slot, const Vec* eye, const Vec* interest);
int effect_camera_get_eye(int32_t slot, Vec* out);
int effect_camera_get_interest(int32_t slot, Vec* out);
int effect_camera_set_eye_offset(int32_t slot, const Vec* offset);       // eye = interest - offset
int effect_camera_set_interest_offset(int32_t slot, const Vec* offset);  // interest = eye + offset
// The eye-to-interest distance; the unit direction into out when given.
float effect_camera_get_eye_vector(int32_t slot, Vec* out);
float effect_camera_aspect(int32_t slot);
float effect_camera_focal(int32_t slot);

// The current camera's matrices.
void effect_camera_view_mtx(Mtx out);
float (*effect_camera_view_mtx_ptr())[4];
int effect_camera_slot_view_mtx(int32_t slot, Mtx out);
float (*effect_camera_inv_view_mtx())[4];
void effect_camera_get_inv_view_mtx(Mtx out);
