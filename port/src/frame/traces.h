#pragma once
// Developer traces: seventeen channels switched on by their PORT_ variables, read
// once per process; the Developer flag; and the frame loop's diagnostics of the
// game's state, the GX sync points, the demo seed and the frame-times file.
//
// Threads: trace_level may be called from any thread (the first caller reads the
// environment; a simultaneous second reader writes the same values). Everything
// else runs on the main thread.
#include <cstdint>
#include <cstdio>

constexpr int32_t kTraceChannels = 17;
constexpr int32_t kDefaultSeedFrame = 1300;
constexpr int32_t kSeedReportDelayFrames = 450;
constexpr int32_t kSeedReportEveryFrames = 100;
constexpr int32_t kFrameTimesFlushEveryFrames = 60;

enum TraceChannel : int32_t {
    kTraceDvd = 0, kTraceModel = 1, kTracePrim = 2, kTraceDisplay = 3, kTraceHudFlush = 4, kTraceBigPrims = 5,
    kTraceDeferHud = 6, kTraceGxSync = 7, kTraceEvt = 8, kTraceUi = 9, kTraceBattle = 10, kTraceMap = 11,
    kTraceSnd = 12, kTraceMods = 13, kTraceEffects = 14, kTraceMouse = 15, kTraceHudAnchor = 16,
};

struct TraceChannelInfo {
    const char* variable;
    const char* label;
    const char* help;
    int32_t is_number;
    int32_t max;  // bounds the Developer tab's control only
};

int32_t trace_level(int32_t channel);  // 0 for a channel out of range
void trace_set_level(int32_t channel, int32_t level);
const TraceChannelInfo* trace_channel_info(int32_t channel);
// A channel's level from its variable's text: unset, empty or "0" is 0; a number
// channel takes the decimal value, the others 1.
int32_t trace_level_from_text(const char* text, int32_t is_number);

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
void trace_sync_point(int32_t n, const char* phase);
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
