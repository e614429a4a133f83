/*
 * Records a game tick's GX stream in place of drawing it and prepares it for the presents.
 * framegen_begin_tick chooses between live drawing and recording, framegen_draw_done and
 * framegen_end_tick move the FIFO's pending bytes into the current tick, and the end then walks
 * the stream, pairs it with the previous tick and marks it ready. Begin swaps the two ticks, so
 * what one end leaves behind is what the next one pairs against. Stopping or dropping breaks that
 * chain by clearing the complete flag, and the next recorded tick is then not interpolated.
 */
#include "port/src/framegen/framegen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/base/env_switches.h"
#include "platform/gfx/renderer.h"
#include "platform/gx/cp_registers.h"
#include "platform/gx/fifo.h"
#include "platform/gx/gx.h"
#include "platform/gx/post_tex_mtx.h"
#include "port/core/src/game/draw/display_layer.h"
#include "port/core/src/game/draw/gxstate.h"
#include "port/src/crash/crash_handler.h"
#include "port/src/flight/flight.h"
#include "port/src/framegen/blend.h"
#include "port/src/framegen/copy_images.h"
#include "port/src/framegen/driver_state.h"
#include "port/src/framegen/pair_records.h"
#include "port/src/framegen/pairing.h"
#include "port/src/framegen/placed.h"
#include "port/src/framegen/stream_walk.h"
#include "port/src/framegen/switches.h"
#include "port/src/pacing/fast_forward.h"
#include "port/src/pacing/frame_pacing.h"

namespace {

constexpr uint64_t kStreamInitialBytes = 1u << 20;
constexpr size_t kStreamSlackBytes = 64;
// A sixtieth of a second rounded down, so two retraces make 33,333,332 ns.
constexpr uint64_t kNsPerRetrace = 16'666'666;
// A draw-done token is a GX register write: one opcode byte, then four bytes of register number
// and value.
constexpr size_t kDrawDoneTokenBytes = 5;
constexpr size_t kRecordSlack = 1024;

FramegenDriver g_driver;

// Flight recorder save at a planned game frame (PORT_FLIGHT_SAVE_AT), read at the first tick.
bool g_save_at_read = false;
FlightSaveAt g_save_at;

// Unsigned counters of the renderer, for the "before tick" trace.
uint32_t g_seen_skipped = 0, g_seen_created = 0;

std::vector<FramegenPairRecord> g_records;

// Doubles from at least 1 MiB until the request fits: 3,000,000 bytes needed lead from 1,048,576
// over 2,097,152 to 4,194,304. A resize may move the bytes, so a pointer into the stream must be
// taken again after this call; offsets stay valid.
void grow_stream(FramegenTick* tick, size_t needed) {
    if (tick->stream.size() >= needed) return;
    size_t size = std::max<size_t>(tick->stream.size(), kStreamInitialBytes);
    while (size < needed) size *= 2;
    try {
        tick->stream.resize(size);
    } catch (const std::bad_alloc&) {
        framegen_out_of_memory(size);
    }
}

// Appends the FIFO's pending bytes to the stream and then empties the FIFO, so that the same
// commands are not captured twice. replay_length is set to the recorded length again, so whatever
// followed the recorded part before is no longer replayed.
void capture_fifo(FramegenTick* tick) {
    uint32_t n = platform_gx_fifo_pending_size();
    if (n == 0) return;
    grow_stream(tick, tick->recorded_length + n + kStreamSlackBytes);
    std::memcpy(tick->stream.data() + tick->recorded_length, platform::gx::fifo::buffer_data(), n);
    tick->recorded_length += n;
    tick->replay_length = tick->recorded_length;
    platform_gx_fifo_clear();
}

// The switch is parsed at the first call only; changing it later has no effect.
void save_at_step(int32_t tick, int32_t scene) {
    if (!g_save_at_read) {
        g_save_at_read = true;
        g_save_at = framegen_parse_save_at(platform::env_switch_nonempty(platform::EnvSwitch::FlightSaveAt));
    }
    if (!framegen_save_at_due(g_save_at, tick, scene)) return;
    const int started = port_flight_save();
    std::printf("[framegen] game frame %d: flight recorder save %s\n", tick, started ? "started" : "not started");
}

// Clearing complete in both ticks keeps a tick recorded after a stretch of live frames from being
// paired with one from before it.
void stop(FramegenDriver& d) {
    d.recording = false;
    d.running = false;
    d.current->complete = 0;
    d.previous->complete = 0;
    d.retry = false;
    framegen_copy_images_reset();
}

void clear_stats(FramegenDriver& d) { d.sums = FramegenSums{}; }

// Sets the lengths to 0 but leaves the stream's size and bytes alone, so the next recording writes
// over the old buffer and allocates only when it outgrows it.
void empty_tick(FramegenTick* t) {
    t->recorded_length = t->replay_length = 0;
    t->matrices.clear();
    t->blends.clear();
    t->blend_list.clear();
    t->shadows.clear();
    t->moving_shadows = 0;
    t->tex_refs.clear();
    t->draw_done_offsets.clear();
    t->complete = 0;
    t->walked = 0;
    t->runs_built = false;
}

void dump_stream(const FramegenTick& t, int32_t tick) {
    const char* dir = platform::env_switch_nonempty(platform::EnvSwitch::FramegenDumpDir);
    if (dir == nullptr || !framegen_tick_selected(tick)) return;
    // The widest tick number has 11 characters, so the name takes at most 2 + 11 + 4 and a
    // terminator, 18 bytes.
    char name[24];
    std::snprintf(name, sizeof name, "/t%05d.bin", tick);
    const std::string path = std::string(dir) + name;  // whole, at any depth
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(t.stream.data(), 1, t.recorded_length, f);
        std::fclose(f);
    }
}

void record_pairs(FramegenDriver& d) {
    if (!port_flight_recording()) return;
    const FramegenTick& t = *d.current;
    const size_t n = t.matrices.size();
    // The extra entry keeps the array non-empty for a tick without matrices, and the slack spares
    // a resize at small increases: 500 matrices make 1524 entries, enough for later ticks of up to
    // 1523.
    if (g_records.size() < n + 1) {
        try {
            g_records.resize(n + kRecordSlack);
        } catch (const std::bad_alloc&) {
            return;  // the recorder misses one tick's pairing, the game goes on
        }
    }
    // Without interpolation the previous tick may be incomplete or of another scene, so its
    // partners must not be looked up and null goes in its place.
    framegen_fill_pair_records(t, d.interpolated ? d.previous : nullptr, d.interpolated, g_records.data());
    FramegenTickHeader header{};
    framegen_fill_tick_header(t, d.interpolated, &header);
    header.tick = d.tick;
    header.scene = d.scene;
    header.stream_bytes = static_cast<uint32_t>(t.recorded_length);
    header.start_ns = d.tick_start_ns;
    if (d.carried) header.flags |= kTickCarried;
    port_flight_push_tick(header, g_records.data());
}

void trace_tick(const FramegenDriver& d) {
    const FramegenTick& t = *d.current;
    std::printf(
        "[framegen] tick %d scene %d: %u bytes, %d matrices (%d indexed loads), %d paired, %d moving, %d jumped, "
        "motion avg %.5f max %.4f of the distance, turn up to %.1f deg, camera %s (%d of %d samples agree: turn "
        "%.2f deg, move %.3f of the distance)%s%s%s\n",
        d.tick, d.scene, static_cast<unsigned>(t.recorded_length), static_cast<int>(t.matrices.size()), t.indexed_loads,
        static_cast<int>(t.paired), static_cast<int>(t.moving), static_cast<int>(t.jumped), t.motion_avg, t.motion_max,
        t.turn_max, t.camera.moved ? "moved" : "still or not found", t.camera.agreeing, t.camera.samples,
        t.camera.turn_deg, t.camera.move, t.cut ? ", CUT" : "", d.interpolated ? "" : ", not interpolated",
        t.walked ? "" : ", WALK FAILED");
    int paired = 0, moving = 0;
    for (const FramegenShadowMatrix& s : t.shadows) {
        paired += s.partner >= 0 ? 1 : 0;
        moving += s.moving;
    }
    if (!t.placed.empty()) {
        int placed_paired = 0;
        for (const FramegenPlacedDraw& p : t.placed) placed_paired += p.partner >= 0 ? 1 : 0;
        std::printf("[framegen] tick %d draws of vertices the game placed itself: %d, %d paired, %d moving\n", d.tick,
                    static_cast<int>(t.placed.size()), placed_paired, static_cast<int>(t.placed_moving.size()));
    }
    if (!t.shadows.empty() || d.noted_count > 0)
        std::printf(
            "[framegen] tick %d shadow texture matrices: %d noted by the game, %d writes, %d paired, %d moving\n",
            d.tick, d.noted_count, static_cast<int>(t.shadows.size()), paired, moving);
}

}  // namespace

// Formats into a buffer on the stack, because another allocation could fail as well. grow_stream
// relies on this not returning: its caller copies into the stream straight afterwards.
[[noreturn]] void framegen_out_of_memory(size_t bytes) {
    char message[96];
    std::snprintf(message, sizeof message, "[framegen] out of memory (%zu bytes)\n", bytes);
    std::fputs(message, stderr);
    crash_fatal(message, nullptr, nullptr, false);
}

FramegenDriver& framegen_driver() { return g_driver; }

// Takes effect at the next framegen_begin_tick and holds until it is set again.
void framegen_set_frame_kind(int32_t kind) { g_driver.kind = kind; }

int framegen_recording() { return g_driver.recording ? 1 : 0; }

int framegen_begin_tick(int32_t tick, int32_t scene, int32_t retraces_per_tick) {
    FramegenDriver& d = g_driver;
    const FramegenSwitches& sw = framegen_switches();
    const FramegenSettings& settings = framegen_settings();
    // Comes before the return for live drawing, so a planned save also happens at a tick that is
    // not recorded.
    save_at_step(tick, scene);
    const int32_t kind = d.kind;
    const bool at_30 = settings.fps_index == 0;
    // The silent kind is recorded at any frame rate setting. The shown kind is drawn live even
    // when the force switch is on, and any other kind is drawn live at setting index 0 unless
    // forced.
    if (kind != kFrameKindSilent && ((!sw.force && at_30) || kind == kFrameKindShown)) {
        stop(d);
        return 0;
    }
    d.running = true;
    framegen_copy_images_tick_start(d.last_tick_presents);
    framegen_update_period();
    if (sw.stats_from > 0 && tick == sw.stats_from) clear_stats(d);
    if (sw.trace > 0) {
        platform::gfx::LiveStats& live = platform::gfx::live_stats();
        uint32_t skipped = live.skipped_draws.load(), created = live.pipelines_created.load();
        if (skipped != g_seen_skipped || created != g_seen_created)
            std::printf("[framegen] before tick %d: %u draws skipped, %u pipelines created, %u queued\n", tick,
                        skipped - g_seen_skipped, created - g_seen_created, live.pipelines_queued.load());
        // The counters are unsigned, so the differences printed above stay right even when a
        // counter wraps.
        g_seen_skipped = skipped;
        g_seen_created = created;
    }
    // Must be saved before the new scene is stored: framegen_end_tick compares the two and does
    // not interpolate across a change.
    d.previous_scene = d.scene;
    d.tick = tick;
    d.scene = scene;
    // A count of zero or less is taken as 2 retraces, which is 33,333,332 ns; a count of 1 gives
    // 16,666,666 ns.
    d.tick_period_ns = static_cast<uint64_t>(retraces_per_tick > 0 ? retraces_per_tick : 2) * kNsPerRetrace;
    d.tick_start_ns = port_now_ns();
    // presents_this_tick still holds the count from before this tick. Resetting it first would
    // count every tick as one without a present.
    if (d.presents_this_tick == 0) ++d.ticks_without_present;
    d.last_tick_presents = d.presents_this_tick;
    d.presents_this_tick = 0;
    d.interpolated = false;
    d.tick_ready = false;
    d.present_failed = false;
    d.wait_allowed = false;
    d.made = d.planned = 0;
    d.recording = true;
    // On a retry the ticks are not swapped and the current one is not emptied: the new commands go
    // behind the recorded ones, and the start layout and the noted shadow matrices stay, since
    // they belong to the beginning of that same stream.
    if (d.retry) {
        d.current->replay_length = d.current->recorded_length;
        d.carried = true;
    } else {
        std::swap(d.current, d.previous);
        empty_tick(d.current);
        const GXStateBlock& gx = platform::gx::state();
        // A GX draw command does not carry the size of its vertices; that follows from descriptors
        // and formats which may have been set before the recording began. They are taken here,
        // before the game adds commands, so that the stream can be read from its first byte.
        platform::gx::VertexLayout& layout = d.current->start_layout;
        layout.descriptor_low = gx.vtx_desc_low;
        layout.descriptor_high = gx.vtx_desc_high;
        for (uint32_t f = 0; f < platform::gx::cp::kVertexFormats; ++f) {
            layout.formats_a[f] = gx.vtx_attr_fmt_a[f];
            layout.formats_b[f] = gx.vtx_attr_fmt_b[f];
            layout.formats_c[f] = gx.vtx_attr_fmt_c[f];
        }
        d.noted_count = 0;
        d.carried = false;
    }
    return 1;
}

void framegen_draw_done() {
    FramegenDriver& d = g_driver;
    // An offscreen pass left open would take the rest of the frame's drawing.
    display_end_frame_check();
    if (!d.recording) {
        GXSetDrawDoneAndWait();
        return;
    }
    // Drawing still held in the HUD batch belongs before the token, so it is flushed first; the
    // capture then takes both in order.
    hud_batch_flush();
    GXSetDrawDoneAsync();
    capture_fifo(d.current);
    // The token is not executed now: the callback runs here, as the game expects.
    platform::gx::fifo::DrawDoneCallback callback = GXSwapDrawDoneCallback(nullptr);
    // The swap with null serves only to read the callback. It is put back before the call, so the
    // game finds it installed and a callback that replaces itself is not undone.
    GXSwapDrawDoneCallback(callback);
    if (callback != nullptr) callback();
}

// Does nothing unless a tick is being recorded, so a second call is harmless to the sums. The
// steps build on each other: capture the rest, walk, pair, clear the tokens, append the restores,
// record. tick_ready is set only after all of them.
void framegen_end_tick(int may_interpolate) {
    FramegenDriver& d = g_driver;
    if (!d.recording) return;
    const FramegenSwitches& sw = framegen_switches();
    FramegenTick* t = d.current;
    hud_batch_flush();
    capture_fifo(t);
    d.recording = false;
    const uint64_t end = port_now_ns();
    const uint64_t tick_ns = end - d.tick_start_ns;
    ++d.sums.ticks;
    d.sums.tick_ns_sum += tick_ns;
    d.sums.tick_ns_max = std::max(d.sums.tick_ns_max, tick_ns);
    // Written before the walk and the token clearing, so this call's later steps do not show in
    // the file.
    dump_stream(*t, d.tick);

    const uint64_t walk_start = port_now_ns();
    // After a failed walk the copy images are not scanned and the tick is not interpolated. It
    // still becomes complete, but the walked flag also keeps the next tick from using it as a
    // partner.
    t->walked = framegen_walk_stream(t, t->stream.data(), t->recorded_length, d.noted, d.noted_count) != 0;
    if (t->walked)
        framegen_scan_copy_images(t);
    else
        ++d.sums.walk_failures;
    const uint64_t walk_ns = port_now_ns() - walk_start;

    const FramegenSettings& settings = framegen_settings();
    // Every condition guards the pairing: both ticks must be walked, the previous one complete,
    // and the scene unchanged. A retried stream also holds the bytes of an earlier tick and so
    // does not match a single previous tick. An alpha switch of 1 or more turns interpolation off.
    d.interpolated = may_interpolate && settings.interpolation && t->walked && !d.retry &&
                     d.scene == d.previous_scene && d.previous->complete && d.previous->walked && sw.alpha < 1;
    const uint64_t pair_start = port_now_ns();
    // The results are cleared first because a retried tick still carries those of its earlier end.
    t->camera = FramegenCamera{};
    t->camera.rotation[3] = 1;
    t->paired = t->moving = t->jumped = t->cut = 0;
    t->motion_max = t->motion_avg = t->turn_max = 0;
    t->blend_list.clear();
    if (d.interpolated) {
        // When this finds a cut, the shadow matrices and the placed draws are not paired either.
        // d.interpolated stays true in that case; the cut is told by t->cut.
        framegen_pair_ticks(t, d.previous);
        if (!t->cut) framegen_pair_shadow_matrices(t, *d.previous);
        if (!t->cut) framegen_pair_placed(t, *d.previous);
    } else {
        framegen_build_runs(t);
        framegen_mark_not_interpolated(t);
    }
    const uint64_t pair_ns = port_now_ns() - pair_start;
    // A zero byte is a no-op in a GX command stream. Overwriting the token's 5 bytes, rather than
    // removing them, keeps later offsets valid, and a replay does not signal draw done again; the
    // callback has already run in framegen_draw_done.
    for (int32_t offset : t->draw_done_offsets) std::memset(t->stream.data() + offset, 0, kDrawDoneTokenBytes);
    framegen_append_restores(t);
    t->complete = 1;
    record_pairs(d);
    d.stream_blended = false;
    d.tick_ready = true;

    // Runs from the start of the walk to here, so it also covers clearing the tokens, the restores
    // and the flight record, and is no smaller than the walk and pairing times together.
    const uint64_t prepare_ns = port_now_ns() - walk_start;
    ++d.sums.prepare_count;
    d.sums.prepare_ns_sum += prepare_ns;
    d.sums.prepare_ns_max = std::max(d.sums.prepare_ns_max, prepare_ns);
    d.sums.walk_ns_sum += walk_ns;
    d.sums.pairing_ns_sum += pair_ns;
    d.last_stream_bytes = static_cast<uint32_t>(t->recorded_length);
    d.last_matrices = static_cast<uint32_t>(t->matrices.size());
    d.last_paired = t->paired;
    d.last_moving = t->moving;
    d.last_jumped = t->jumped;
    d.last_cut = static_cast<int32_t>(t->cut);
    if (sw.trace >= 1) trace_tick(d);
}

// The FIFO is cleared along with the tick, as commands left in it would end up in the next
// recording or be drawn. The emptied tick is not complete, so the tick after it is not
// interpolated.
void framegen_drop_tick() {
    FramegenDriver& d = g_driver;
    d.recording = false;
    platform_gx_fifo_clear();
    empty_tick(d.current);
    d.tick_ready = false;
}

void framegen_note_shadow_matrix(const float m[12]) {
    FramegenDriver& d = g_driver;
    if (!d.recording || !framegen_switches().shadow || d.noted_count >= kNotedShadowsMax) return;
    // The comparison is by bytes: matrices that differ only in 0.0 and -0.0 are both kept. The
    // size is that of the 12 floats in the table, because m is only a pointer here.
    for (int i = 0; i < d.noted_count; ++i)
        if (std::memcmp(d.noted[i], m, sizeof d.noted[i]) == 0) return;
    std::memcpy(d.noted[d.noted_count++], m, sizeof d.noted[0]);
}

void framegen_install_hooks() { platform::gx::set_post_tex_mtx_sink(framegen_note_shadow_matrix); }

void framegen_clear_stats() { clear_stats(g_driver); }

void framegen_get_stats(FramegenStats* out) {
    const FramegenDriver& d = g_driver;
    const FramegenSums& s = d.sums;
    // Nanoseconds times 1e-6 are milliseconds: 30,000,000 ns over 2 presents give 15 ms. A count
    // of 0 gives 0 instead of a division by zero.
    auto avg_ms = [](uint64_t sum_ns, uint64_t count) { return count > 0 ? sum_ns * 1e-6 / count : 0.0; };
    FramegenStats st{};
    st.ticks = s.ticks;
    st.presents = s.presents;
    // This counter is reset only when the next recorded tick begins, so between ticks it holds the
    // count of the one just presented.
    st.last_tick_presents = d.presents_this_tick;
    st.stream_bytes = d.last_stream_bytes;
    st.matrices = d.last_matrices;
    st.paired = d.last_paired;
    st.moving = d.last_moving;
    st.refused_as_jumps = d.last_jumped;
    st.last_was_cut = d.last_cut;
    st.walk_failures = s.walk_failures;
    st.streams_not_walked = s.walk_failures;
    st.matrices_written = s.matrices_written;
    st.matrices_interpolated = s.matrices_written;
    st.placed_interpolated = s.placed_written;
    st.fps_setting = framegen_fps_of_index(framegen_settings().fps_index);
    st.display_hz = d.refresh_hz;
    st.target_ms = d.nominal_ns * 1e-6;
    st.period_ms = d.period_ns * 1e-6;
    st.begin_frame_wait_ms = d.smoothed_wait_ns > 0 ? d.smoothed_wait_ns * 1e-6 : 0;
    st.presents_waited = s.waited;
    st.first_presents_left_out = s.first_left_out;
    st.frames_left_out_in_waits = s.left_out_in_waits;
    st.present_avg_ms = avg_ms(s.present_ns_sum, s.presents);
    st.present_worst_ms = s.present_ns_max * 1e-6;
    st.tick_avg_ms = avg_ms(s.tick_ns_sum, s.ticks);
    st.tick_worst_ms = s.tick_ns_max * 1e-6;
    st.frames_started_late = s.started_late;
    st.skipped_for_retrace = s.left_out_in_waits;
    if (s.spacing_count > 0) {
        st.spacing_avg_ms = s.spacing_sum / s.spacing_count * 1e-6;
        if (s.spacing_count > 1) {
            double mean = s.spacing_sum / s.spacing_count;
            // Mean of the squares less the square of the mean: spacings of 16 and 18 ms give 290 -
            // 289 = 1, a deviation of 1 ms. Rounding can push nearly equal spacings slightly below
            // zero, and the square root would then be NaN.
            double var = std::max(0.0, s.spacing_sq_sum / s.spacing_count - mean * mean);
            st.spacing_stddev_ms = std::sqrt(var) * 1e-6;
        }
    }
    st.spacing_longest_ms = s.spacing_max * 1e-6;
    st.gaps_over_one_and_a_half_periods = s.gaps;
    st.prepare_avg_ms = avg_ms(s.prepare_ns_sum, s.prepare_count);
    st.prepare_worst_ms = s.prepare_ns_max * 1e-6;
    st.walk_avg_ms = avg_ms(s.walk_ns_sum, s.prepare_count);
    st.pairing_avg_ms = avg_ms(s.pairing_ns_sum, s.prepare_count);
    st.begin_frame_ms = avg_ms(s.begin_ns_sum, s.presents);
    st.patch_ms = avg_ms(s.patch_ns_sum, s.presents);
    st.stream_ms = avg_ms(s.replay_ns_sum, s.presents);
    st.menu_ms = avg_ms(s.capture_ns_sum, s.presents);
    st.end_frame_ms = avg_ms(s.end_ns_sum, s.presents);
    *out = st;
}
