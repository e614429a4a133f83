#include "port/src/framegen/framegen.h"

#include "platform/core/platform.h"
#include "port/src/frame/fast_forward.h"
#include "port/src/frame/frame_pacing.h"

namespace {

int32_t g_kind = kFrameKindNormal;
int g_recording = 0;

}  // namespace

void framegen_set_frame_kind(int32_t kind) { g_kind = kind; }

int framegen_begin_tick(int32_t, int32_t, int32_t) {
    // Silent fast-forward ticks are always recorded; a normal tick is recorded only
    // to draw frames in between, and none are drawn.
    g_recording = g_kind == kFrameKindSilent ? 1 : 0;
    return g_recording;
}

int framegen_recording() { return g_recording; }

void framegen_drop_tick() { g_recording = 0; }

void framegen_end_tick(int) { g_recording = 0; }

void framegen_present_frames() {}

void framegen_present_tick_once() {
    // The tick's picture was drawn into the frame the SDK holds; show it live.
    if (!platform_begin_frame()) return;
    platform_end_frame();
}

void framegen_set_wait_presents(int) {}

// No frames are generated, so there is nothing to report.
void framegen_stats(FramegenStats* out) { *out = FramegenStats{}; }

void framegen_wait_until(uint64_t deadline_ns) { port_sleep_until(deadline_ns); }

void framegen_flush_unpaced() {}

void port_flight_capture(int32_t, int32_t, float, uint64_t) {}
void port_flight_note_present_time(uint64_t) {}
void port_flight_on_event(const PlatformEvent*) {}
