#pragma once
// Frame generation and the flight recorder as the frame loop and the retrace wait
// call them. No frames are drawn between ticks: the only ticks recorded are the
// silent fast-forward ticks, which are dropped or presented once, and the waits
// are plain sleeps. The flight recorder keeps nothing. Main thread only.
#include <cstdint>

struct PlatformEvent;

struct FramegenStats {
    uint64_t ticks;     // ticks recorded
    uint64_t presents;  // frames presented for them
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
