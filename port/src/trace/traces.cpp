/*
 * Keeps the Developer flag and appends one row per call to the frame-times file, whose path comes
 * from an environment switch. The switch is looked up on the first trace_frame_times call; after
 * that a null file pointer alone decides that a call does nothing. g_frame_times remembers when
 * the last row was taken, so intervals run from call to call. trace_reset_for_tests closes the
 * file and clears that state, which makes the next call look the switch up again.
 */
#include "port/src/trace/traces.h"

#include <cstdlib>

#include "platform/base/env_switches.h"
#include "platform/gfx/renderer.h"
#include "port/src/pacing/frame_pacing.h"

namespace {

int g_developer_mode = 0;

// The frame-times file, opened on the first call.
struct FrameTimes {
    // Set before the lookup, so an unset switch or a failed open is not tried again every frame.
    bool read = false;
    FILE* file = nullptr;
    uint64_t last_ns = 0;
    bool any_row = false;
};
FrameTimes g_frame_times;

}  // namespace

void trace_set_developer_mode(int on) { g_developer_mode = on ? 1 : 0; }

int trace_developer_mode() { return g_developer_mode; }

int trace_evt_on() { return trace_level(kTraceEvt) != 0 ? 1 : 0; }

void trace_write_frame_times_row(FILE* file, int32_t n, double work_ms, double interval_ms,
                                 const TraceFrameCounters* counters) {
    const TraceFrameCounters c = counters != nullptr ? *counters : TraceFrameCounters{};
    std::fprintf(file, "%d %.3f %.3f %u %u %u %u %u %u %u %u %u\n", n, work_ms, interval_ms, c.queued_pipelines,
                 c.created_pipelines, c.finished_pipelines, c.skipped_draws, c.vertex_bytes, c.index_bytes,
                 c.storage_bytes, c.uniform_bytes, c.draw_calls);
}

void trace_frame_times(int32_t n, uint64_t work_ns) {
    if (!g_frame_times.read) {
        g_frame_times.read = true;
        const char* path = platform::env_switch(platform::EnvSwitch::FrameTimes);
        // A file that cannot be opened switches the feature off for the run, silently.
        if (path != nullptr && *path != '\0') g_frame_times.file = std::fopen(path, "w");
        if (g_frame_times.file != nullptr)
            std::fprintf(g_frame_times.file,
                         "frame work_ms interval_ms queued_pipelines created_pipelines finished_pipelines "
                         "skipped_draws vertex_bytes index_bytes storage_bytes uniform_bytes draw_calls\n");
    }
    if (g_frame_times.file == nullptr) return;
    const uint64_t now = port_now_ns();
    // The first row has no predecessor and gets 0.0; later, 16,700,000 ns since the last call
    // gives 16.700.
    const double interval_ms = g_frame_times.any_row ? static_cast<double>(now - g_frame_times.last_ns) / 1e6 : 0.0;
    g_frame_times.last_ns = now;
    g_frame_times.any_row = true;
    const platform::gfx::FrameStats stats = platform::gfx::frame_stats();
    const TraceFrameCounters counters{stats.pipelines_queued, stats.pipelines_created, stats.pipelines_finished,
                                      stats.skipped_draws,    stats.vertex_bytes,      stats.index_bytes,
                                      stats.storage_bytes,    stats.uniform_bytes,     stats.draw_calls};
    trace_write_frame_times_row(g_frame_times.file, n, static_cast<double>(work_ns) / 1e6, interval_ms, &counters);
    // With frames 0, 60, 120 and so on flushed, an abrupt exit can lose only the rows after the
    // last flush.
    if (n % kFrameTimesFlushEveryFrames == 0) std::fflush(g_frame_times.file);
}

void trace_reset_for_tests() {
    trace_channels_reset_for_tests();
    if (g_frame_times.file != nullptr) std::fclose(g_frame_times.file);
    g_frame_times = FrameTimes{};
    frame_diagnostics_reset_for_tests();
}
