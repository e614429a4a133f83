#include "port/core/src/game/effect/effect_modules.h"

#include "port/core/src/game/effect/effect_work.h"

void effect_runner_reset() {}
void effect_modules_mark_idle() {}
void effect_modules_frame() {}
void effect_modules_unload_all() {
    // No effect runs after this, so no work area still holds a texture handle.
    effect_texture_handles_clear();
}
void effect_module_end_matching(int32_t, int32_t) {}
void effect_model_camera_release() {}
void effect_model_camera_update() {}
