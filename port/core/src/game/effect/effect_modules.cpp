#include "port/core/src/game/effect/effect_modules.h"

void effect_runner_reset() {}
void effect_modules_mark_idle() {}
void effect_modules_frame() {}
void effect_modules_unload_all() {}
void effect_module_end_matching(int32_t, int32_t) {}
void effect_model_camera_release() {}
void effect_model_camera_update() {}
