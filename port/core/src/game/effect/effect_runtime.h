#pragma once
// The effect camera beyond the two camera slots (draw/effect_camera.h): the
// stack on which an effect pushes its own view of the current camera, saving the
// eight light slots with it, and the model camera, the camera of a model row
// with its own animation, which some effects and scenes look through.
// Slot -1 stands for the current camera while the stack is not empty, else for
// the model camera while one plays, else for the selected slot. Main thread only.
#include <cstdint>

#include "game/sbl/cobj.h"
#include "port/core/src/game/draw/effect_camera.h"
#include "port/core/src/game/model/light_slots.h"

inline constexpr int32_t kEffectCameraStackDepth = 4;

struct EffectCameraStackRecord {
    Vec eye;
    Vec interest;
    uint16_t scissor[4];  // left, right, top, bottom
    float viewport[4];    // left, right, top, bottom
    LightDesc lights[kLightSlots];  // kind kLightNone: the slot was empty
};

// Empties the stack, stops the model camera and the camera moves, puts the
// effect camera in front of the slots and gives the fog the game's projection;
// once, from game_init, after effect_camera_init.
void effect_runtime_init();

// Pushes the current camera's view and the light slots, then applies what is
// given (null keeps it) and makes the camera current again: 1, or 0 when there
// is no current camera or the stack is full (nothing changes). A set without
// lights still answers 1, so that the caller's pop balances the push.
int effect_camera_push(const Vec* eye, const Vec* interest, const uint16_t scissor[4], const int16_t viewport[4]);
// Gives the top record back to the current camera and the light slots: 1, or 0
// when there is no current camera, the stack is empty or no light slot holds a
// light once it is restored (the record is given back all the same).
int effect_camera_pop();
int32_t effect_camera_stack_depth();

// The model row's camera becomes the effect camera, its camera animation 0 to 8
// (another number: none) started at frame value1 with rate value2: 1, or 0 when
// the row has no camera.
int effect_model_camera_start(int32_t row, int32_t animation, float value1, float value2);
int effect_model_camera_release();
int effect_model_camera_active();
// The model row whose camera plays, -1 none.
int32_t effect_model_camera_row();
// Once a frame before the 3D pass: steps the camera's animations, releases it at
// their end, follows the model and makes the camera current.
int effect_model_camera_update();
