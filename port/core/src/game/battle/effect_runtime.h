#pragma once
// The battle and effect runtime's calls in the frame loop: the effect cameras and
// the effect gallery. No camera is available, so the loop skips the passes that
// need one, and the gallery asks for no screenshot.
// Main thread only.
#include <cstdint>

// Slot 0 the scene camera, 1 the HUD camera; 0 when no camera is available.
int effect_camera_select(int32_t slot);
void effect_camera_end();
void effect_scene_camera_setup();
void fxgallery_frame(int32_t n, int32_t scene);
// A PNG path to save at tick n, or null.
const char* fxgallery_screenshot(int32_t n);
