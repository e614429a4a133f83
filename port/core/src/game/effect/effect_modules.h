#pragma once
// The effect runner's steps that the scene machine calls.
// Until it is built these are the least the machine needs: they take their
// arguments and draw nothing. Main thread only.
#include <cstdint>

void effect_runner_reset();
void effect_modules_mark_idle();
void effect_modules_frame();
void effect_modules_unload_all();
void effect_module_end_matching(int32_t module, int32_t arg);
void effect_model_camera_release();
void effect_model_camera_update();
