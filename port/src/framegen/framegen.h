#pragma once
// Frame generation: each 30 Hz tick's GX stream is recorded instead of drawn,
// walked, paired with the previous tick's and then replayed once per shown
// frame, its matrices blended between the two ticks. The frame loop calls, per
// pass: framegen_set_frame_kind, framegen_begin_tick (0: draw live), the game
// tick with framegen_draw_done at its draw-done points, then framegen_end_tick
// with framegen_plan_presents and framegen_allow_wait_presents(1), or for a
// fast-forward tick not shown framegen_drop_tick or framegen_end_tick(0) with
// framegen_present_now; the retrace wait calls framegen_wait_presenting or
// framegen_present_rest; then framegen_allow_wait_presents(0).
//
// Threads: the main thread only.
#include <cstdint>

// What the frame loop's status lines and end-of-run report tell of frame generation;
// times in milliseconds.
struct FramegenStats {
    uint64_t ticks;     // ticks ended
    uint64_t presents;  // presents made
    // The last tick and its stream.
    int32_t last_tick_presents;
    uint32_t stream_bytes;
    uint32_t matrices;
    uint32_t paired;
    uint32_t moving;
    uint32_t refused_as_jumps;
    int32_t last_was_cut;
    uint64_t walk_failures;
    uint64_t matrices_written;
    uint64_t placed_interpolated;  // draws of vertices the game placed itself, blended at a present
    uint64_t matrices_interpolated;
    uint64_t streams_not_walked;
    int32_t fps_setting;
    // Pacing.
    double display_hz;
    double target_ms;
    double period_ms;
    double begin_frame_wait_ms;
    uint64_t presents_waited;
    uint64_t first_presents_left_out;
    uint64_t frames_left_out_in_waits;
    // Timing of presents and ticks.
    double present_avg_ms, present_worst_ms;
    double tick_avg_ms, tick_worst_ms;
    uint64_t frames_started_late;
    uint64_t skipped_for_retrace;
    double spacing_avg_ms, spacing_stddev_ms, spacing_longest_ms;
    uint64_t gaps_over_one_and_a_half_periods;
    double prepare_avg_ms, prepare_worst_ms, walk_avg_ms, pairing_avg_ms;
    // The parts of one present.
    double begin_frame_ms, patch_ms, stream_ms, menu_ms, end_frame_ms;
};

void framegen_set_frame_kind(int32_t kind);
// 1 when frame generation records this tick, 0 when the frame loop draws it live.
int framegen_begin_tick(int32_t tick, int32_t scene, int32_t retraces_per_tick);
int framegen_recording();
void framegen_draw_done();
// may_interpolate is 0 for the ticks of scene transitions.
void framegen_end_tick(int may_interpolate);
void framegen_drop_tick();
int framegen_present_now();
int framegen_plan_presents();
void framegen_allow_wait_presents(int flag);
void framegen_wait_presenting(uint64_t deadline_ns);
void framegen_present_rest();
int framegen_present(float alpha);
void framegen_get_stats(FramegenStats* out);
// Starts the counts of the status lines and the end-of-run report again.
void framegen_clear_stats();
// The SDK layer's post-transform texture-matrix hook hands noted shadow matrices here.
void framegen_note_shadow_matrix(const float m[12]);
// Installs the hook above with the SDK layer.
void framegen_install_hooks();
