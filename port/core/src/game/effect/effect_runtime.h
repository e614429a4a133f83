#pragma once
// The battle and effect runtime's calls in the frame loop: the effect cameras
// (effect_camera.h) and the effect gallery, which asks for no screenshot.
// Main thread only.
#include <cstdint>

#include "port/core/src/game/draw/effect_camera.h"

void effect_scene_camera_setup();
void fxgallery_frame(int32_t n, int32_t scene);
// A PNG path to save at tick n, or null.
const char* fxgallery_screenshot(int32_t n);
