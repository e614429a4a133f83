#pragma once
// Developer traces: the Developer flag, and the frame loop's diagnostics of the
// game's state, the demo seed and the frame-times file (the trace channels
// themselves are platform/base/trace_channels.h; the GX sync points are the
// frame loop's own).
//
// Threads: the main thread.
#include <cstdint>
#include <cstdio>

#include "platform/base/trace_channels.h"

constexpr int32_t kDefaultSeedFrame = 1300;
constexpr int32_t kSeedReportDelayFrames = 450;
constexpr int32_t kSeedReportEveryFrames = 100;
constexpr int32_t kFrameTimesFlushEveryFrames = 60;

// Developer mode (--developer, --selftest): the menu shows its Developer tab while on.
void trace_set_developer_mode(int on);
int trace_developer_mode();

// The frame loop's diagnostics; each prints only when its channel is on.
int trace_evt_on();
void trace_evt_frame(int32_t n);
void trace_script_frame(int32_t n);
void trace_map_frame(int32_t n);
void trace_ui_frame(int32_t n);
void trace_battle_frame(int32_t n);
void port_seed_frame(int32_t n);
void trace_frame_times(int32_t n, uint64_t work_ns);

// The renderer's counters of one frame that the frame-times file records.
struct TraceFrameCounters {
    uint32_t queued_pipelines, created_pipelines, finished_pipelines, skipped_draws;
    uint32_t vertex_bytes, index_bytes, storage_bytes, uniform_bytes, draw_calls;
};
// One row of the frame-times file; counters null writes zeros.
void trace_write_frame_times_row(FILE* file, int32_t n, double work_ms, double interval_ms,
                                 const TraceFrameCounters* counters);

// Forgets every level, remembered state, the seed and the frame-times file, so
// that the next call reads the environment again. Tests only.
void trace_reset_for_tests();
void frame_diagnostics_reset_for_tests();
