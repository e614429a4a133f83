#include "port/core/src/game/battle/effect_runtime.h"

int effect_camera_select(int32_t) { return 0; }
void effect_camera_end() {}
void effect_scene_camera_setup() {}
void fxgallery_frame(int32_t, int32_t) {}
const char* fxgallery_screenshot(int32_t) { return nullptr; }
