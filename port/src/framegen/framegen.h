#pragma once
// Frame generation and the flight recorder as the frame loop and the retrace wait
// call them. No frames are drawn between ticks: the only ticks recorded are the
// silent fast-forward ticks, which are dropped or presented once, and the waits
// are plain sleeps. The flight recorder keeps nothing. Main thread only.
#include <cstdint>

struct PlatformEvent;

// What the frame loop's status lines and end-of-run report tell of frame generation;
// times in milliseconds.
struct FramegenStats {
    uint64_t ticks;     // ticks recorded
    uint64_t presents;  // frames presented for them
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
    uint64_t matrices_interpolated;
    uint64_t streams_not_walked;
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
// Non-zero when frame generation records this tick instead of the live present.
int framegen_begin_tick(int32_t n, int32_t scene, int32_t interval);
int framegen_recording();
void framegen_drop_tick();
void framegen_end_tick(int normal);
void framegen_present_frames();
void framegen_present_tick_once();
void framegen_set_wait_presents(int on);
void framegen_stats(FramegenStats* out);
void framegen_wait_until(uint64_t deadline_ns);
void framegen_flush_unpaced();

void port_flight_capture(int32_t frame, int32_t sub_frame, float factor, uint64_t begin_ns);
void port_flight_note_present_time(uint64_t ns);
void port_flight_on_event(const PlatformEvent* event);
