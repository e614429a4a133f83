#include "port/core/src/game/effect/effect_runtime.h"

void effect_scene_camera_setup() {}
void fxgallery_frame(int32_t, int32_t) {}
const char* fxgallery_screenshot(int32_t) { return nullptr; }
