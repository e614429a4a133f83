#include "port/core/src/game/battle/effect_runtime.h"

// The battle cameras' slots 0 (the scene) and 1 (the HUD) exist from start-up on;
// selecting one sets nothing up until the camera objects are built.
int effect_camera_select(int32_t slot) { return slot == 0 || slot == 1 ? 1 : 0; }
void effect_camera_end() {}
void effect_scene_camera_setup() {}
void fxgallery_frame(int32_t, int32_t) {}
const char* fxgallery_screenshot(int32_t) { return nullptr; }
