/*
 * Keeps the trace channels' levels, and writes the synchronisation lines and the frame-times file.
 * Levels start from environment variables, read together at the first query or change, and can
 * then be changed at run time through trace_set_level. They are atomics, so a query from another
 * thread is well defined. The frame-times file has its own switch and state, apart from the
 * channels, and opens at the first frame reported.
 */
#include "port/src/frame/traces.h"

#include <atomic>
#include <cstdlib>

#include "platform/core/env_switches.h"
#include "platform/gx/gx.h"
#include "port/src/frame/frame_pacing.h"
#include "port/src/framegen/framegen.h"

namespace {

// Rows are found by channel number, so their order must match the kTrace constants. Raising
// kTraceChannels without adding a row leaves a null variable name, which read_levels would pass to
// getenv.
const TraceChannelInfo kChannels[kTraceChannels] = {
    {"PORT_TRACE_DVD", "DVD lookups and TPL conversions",
     "file names that are not on the disc, TPL texture conversions", 0, 1},
    {"PORT_TRACE_MODEL", "Model archive conversions", "each SBL model archive converted to host layout", 0, 1},
    {"PORT_TRACE_PRIM", "2D prims (very noisy)",
     "every 2D prim before it goes to Platform; for attributing a malformed command stream", 0, 1},
    {"PORT_TRACE_DISPLAY", "Display changes", "window and framebuffer sizes, widescreen on and off, sub-viewports",
     0, 1},
    {"PORT_TRACE_HUD_FLUSH", "HUD batches", "each deferred HUD batch and what flushed it (widescreen)", 0, 1},
    {"PORT_TRACE_BIGPRIMS", "Screen-sized prims", "each distinct screen-sized or very wide prim, once", 0, 1},
    {"PORT_DEFER_HUD", "Defer the HUD pass in every mode",
     "a test of the deferral: the HUD is batched even without widescreen", 0, 1},
    {"PORT_GX_SYNC", "Drain the GX stream after each phase",
     "names the phase that wrote a malformed command stream; slows the game", 0, 1},
    {"PORT_TRACE_EVT", "Event and mission scripts", "script positions and window texts whenever they change", 0, 1},
    {"PORT_TRACE_UI", "Map menu state", "one line whenever the map menu state changes", 0, 1},
    {"PORT_TRACE_BATTLE", "Battle state", "one line whenever the battle state machine or a monster's HP changes",
     0, 1},
    {"PORT_TRACE_MAP", "Map units, every N frames", "the units on the map every N game frames (0 = off)", 1, 600},
    {"PORT_TRACE_SND", "Sound driver",
     "1: voice starts, reads and transfers; 2: also a state dump every 100 AX frames", 1, 2},
    {"PORT_TRACE_MODS", "Mod file hits", "every read served from a mod: whole-file opens and record overlaps", 0, 1},
    {"PORT_TRACE_EFFECTS", "Effect modules",
     "1: module loads and unloads, effect starts and ends (kind, id, module name, C or stub, result); 2: also every "
     "tick",
     1, 2},
    {"PORT_TRACE_MOUSE", "Mouse",
     "mouse buttons and the wheel, the pad values they become each tick, and the map pointer and menu items the "
     "pointer selects",
     0, 1},
    {"PORT_TRACE_HUD_ANCHOR", "HUD anchor changes",
     "each HUD group whose anchor (left, centre, right) changed from one frame to the next, with its box and members "
     "(widescreen)",
     0, 1},
};

std::atomic<int32_t> g_levels[kTraceChannels];
std::atomic<bool> g_levels_read{false};
int g_developer_mode = 0;

void read_levels() {
    for (int32_t i = 0; i < kTraceChannels; ++i)
        g_levels[i].store(trace_level_from_text(std::getenv(kChannels[i].variable), kChannels[i].is_number),
                          std::memory_order_relaxed);
    // Stored last, with release order: a thread that sees true through the acquire load in
    // ensure_levels also sees the levels stored above, which is why those can be relaxed.
    g_levels_read.store(true, std::memory_order_release);
}

void ensure_levels() {
    if (!g_levels_read.load(std::memory_order_acquire)) read_levels();
}

// The frame-times file, opened on the first call.
struct FrameTimes {
    // Set once opening was tried, whether or not it worked; `file` tells the result.
    bool read = false;
    FILE* file = nullptr;
    uint64_t last_ns = 0;
    bool any_row = false;
};
// Plain fields without a lock, so trace_frame_times must stay on one thread.
FrameTimes g_frame_times;

}  // namespace

int32_t trace_level_from_text(const char* text, int32_t is_number) {
    // Unset, empty and exactly "0" mean off. Otherwise a switch channel is on for any text, even
    // "off", while a number channel takes the parsed value: "30" gives 30 and "abc" gives 0.
    if (text == nullptr || *text == '\0' || (text[0] == '0' && text[1] == '\0')) return 0;
    return is_number ? std::atoi(text) : 1;
}

int32_t trace_level(int32_t channel) {
    if (channel < 0 || channel >= kTraceChannels) return 0;
    ensure_levels();
    return g_levels[channel].load(std::memory_order_relaxed);
}

void trace_set_level(int32_t channel, int32_t level) {
    if (channel < 0 || channel >= kTraceChannels) return;
    // The environment must be read before the store; otherwise the first later query would read it
    // and overwrite the level set here.
    ensure_levels();
    g_levels[channel].store(level < 0 ? 0 : level, std::memory_order_relaxed);
}

// Null past either end, so a caller can walk the channels from 0 until it gets null.
const TraceChannelInfo* trace_channel_info(int32_t channel) {
    return channel >= 0 && channel < kTraceChannels ? &kChannels[channel] : nullptr;
}

void trace_set_developer_mode(int on) { g_developer_mode = on ? 1 : 0; }

int trace_developer_mode() { return g_developer_mode; }

int trace_evt_on() { return trace_level(kTraceEvt) != 0 ? 1 : 0; }

void trace_sync_point(int32_t n, const char* phase) {
    // With the channel off this returns before touching the stream, so the calls can stay in the
    // frame's path.
    if (trace_level(kTraceGxSync) == 0) return;
    // A recorded tick's stream belongs to frame generation, which draws it later.
    if (!framegen_recording()) GXFlushAndWait();
    std::printf("[sync] frame %d after %s\n", n, phase);
}

void trace_write_frame_times_row(FILE* file, int32_t n, double work_ms, double interval_ms,
                                 const TraceFrameCounters* counters) {
    // Null counters become a zeroed set, so the row keeps its full number of columns.
    const TraceFrameCounters c = counters != nullptr ? *counters : TraceFrameCounters{};
    // The twelve columns must keep the order of the header written in trace_frame_times. Frame 60
    // with 4.2 ms of work, 16.7 ms after the last row and no counters gives "60 4.200 16.700" and
    // nine zeros.
    std::fprintf(file, "%d %.3f %.3f %u %u %u %u %u %u %u %u %u\n", n, work_ms, interval_ms, c.queued_pipelines,
                 c.created_pipelines, c.finished_pipelines, c.skipped_draws, c.vertex_bytes, c.index_bytes,
                 c.storage_bytes, c.uniform_bytes, c.draw_calls);
}

void trace_frame_times(int32_t n, uint64_t work_ns) {
    if (!g_frame_times.read) {
        // Set before the attempt, so a missing switch or a failed open isn't tried again on the
        // next frame.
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
    // Time since the previous row, not since the previous frame number: stamps 16,700,000 ns apart
    // give 16.7. The first row has nothing to measure from and gets 0.
    const double interval_ms = g_frame_times.any_row ? static_cast<double>(now - g_frame_times.last_ns) / 1e6 : 0.0;
    g_frame_times.last_ns = now;
    g_frame_times.any_row = true;
    // The renderer keeps no per-frame counters yet: its columns are 0.
    trace_write_frame_times_row(g_frame_times.file, n, static_cast<double>(work_ns) / 1e6, interval_ms, nullptr);
    // Flushing goes by the frame number, not by rows written; rows since the last flush may be
    // lost if the process dies.
    if (n % kFrameTimesFlushEveryFrames == 0) std::fflush(g_frame_times.file);
}

void trace_reset_for_tests() {
    // The old levels stay in place until the next query or change reads the environment again,
    // which also drops levels set by trace_set_level.
    g_levels_read.store(false, std::memory_order_release);
    if (g_frame_times.file != nullptr) std::fclose(g_frame_times.file);
    // Comes after the close, since it clears the handle. The next frame reported looks at the
    // switch again and, opening with "w", empties an existing file at that path.
    g_frame_times = FrameTimes{};
    frame_diagnostics_reset_for_tests();
}
