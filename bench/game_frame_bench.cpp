// Whole game frames of the title scene with the GPU out of the loop: the tick's steps
// (pad update, DVD pump, scene update, render and HUD passes, fades, the XFB copy)
// without presentation or retrace waits. Reported as "vs_game_rate": frames per
// second over the game's 30 a second.
#include <benchmark/benchmark.h>

#include <chrono>

#include "port/core/src/game/flow/game_core.h"

namespace {

constexpr double kGameFramesPerSecond = 30.0;

void title_frame() {
    pad_update();
    dvd_pump();
    scene_update();
    scene_render_pass();
    gxstate_begin_pass(1);
    display_hud_pass(1);
    scene_draw_3d();
    gxstate_begin_pass(0);
    display_hud_pass(2);
    scene_draw_3d_hudcam();
    display_hud_pass(0);
    gxstate_begin_pass(0);
    display_hud_pass(3);
    scene_draw_hud();
    fade_draw();
    fade_text_draw();
    prim_draw_main_table(1);
    display_hud_pass(0);
    if (game_screen_capture_requested() || game_get_screen_capture()) {
        gxstate_copy_efb_main(0, 1);
        game_request_screen_capture(0);
    }
    game_xfb_copy();
    game_set_frames_elapsed(2);
    game_set_frame_lock(game_lock_requested());
    game_frame_tick();
}

void BM_TitleSceneGameFrames(benchmark::State& state) {
    game_config_init();
    pad_init();
    fade_stop_all();
    scene_change(kSceneTitle, 0);
    fade_start(1, 0, 0, 0, 90, nullptr);
    fade_set_auto_stop(1);
    fade_set_hold(1, 1);
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        title_frame();
        benchmark::ClobberMemory();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() / state.iterations();
    if (seconds > 0.0) state.counters["vs_game_rate"] = 1.0 / seconds / kGameFramesPerSecond;
}

}  // namespace

BENCHMARK(BM_TitleSceneGameFrames)->Unit(benchmark::kMicrosecond);
