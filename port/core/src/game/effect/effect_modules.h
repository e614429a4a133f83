#pragma once
// The effect runner's steps that the scene machine calls.
// Until it is built these are the least the machine needs: they take their
// arguments and draw nothing. Main thread only.
#include <cstdint>

// A module main's answers; any answer but kEffectAnswerFinished is kept as the
// slot's result for the battle to read.
enum EffectAnswer : int32_t {
    kEffectAnswerGoOn = 0,
    kEffectAnswerHitFrame = 1,  // the timeline modules' hit frames, and b007, b010, b011
    kEffectAnswerHit = 3,       // a part's hit window is open
    kEffectAnswerFinished = 5,
};

void effect_runner_reset();
void effect_modules_mark_idle();
void effect_modules_frame();
void effect_modules_unload_all();
void effect_module_end_matching(int32_t module, int32_t arg);
void effect_model_camera_release();
void effect_model_camera_update();
