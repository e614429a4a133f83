#pragma once
// The battle and effect runtime's calls in the frame loop: the effect cameras
// (effect_camera.h) and the effect gallery, which asks for no screenshot.
// Main thread only.
#include <cstdint>

#include "port/core/src/game/draw/effect_camera.h"

void effect_scene_camera_setup();
// An effect's own view with the lights kept: the camera's push and pop, and the
// eight light slots with them. Pop gives back the slots in use at the push and
// removes lights added since; 0 when the camera's stack is full or empty.
int effect_camera_push(const Vec* eye, const Vec* interest, const Vec* up, const float (*projection)[4]);
int effect_camera_pop();
void fxgallery_frame(int32_t n, int32_t scene);
// A PNG path to save at tick n, or null.
const char* fxgallery_screenshot(int32_t n);
