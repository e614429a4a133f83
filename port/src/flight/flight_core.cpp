// The flight recorder's core: settings, the ring of captured frames, the tick
// data, the capture and present-time calls, the save key, status, start and stop.
//
// Threads: the main thread, except where the GPU part and the save thread reach
// frames through the ring lock (see flight_internal.h).
#include <SDL3/SDL_events.h>
#include <SDL3/SDL_keyboard.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "platform/start/platform.h"
#include "platform/base/text_copy.h"
#include "platform/gpu/render_worker.h"
#include "port/src/flight/flight_internal.h"
#include "port/src/flight/gpu_report.h"
#include "port/src/pacing/frame_pacing.h"
#include "port/src/trace/traces.h"
#include "port/src/overlay/menu_calls.h"
#include "port/src/overlay/notices.h"
#include "port/src/settings/settings.h"

namespace {

constexpr uint64_t kNsPerSecond = 1'000'000'000ull;
constexpr uint64_t kShutdownWaitNs = 3'000'000'000ull;
// With kTickRecordsExtra this caps the tick list: 3 seconds allow 3 * 40 + 16 = 136 ticks.
constexpr int32_t kTickRecordsPerSecond = 40;
constexpr int32_t kTickRecordsExtra = 16;

// The index is the value of dev.flight_scale and is shared with kScaleFactors: 1 means "half" and
// 0.5, so both arrays must keep the same order.
const char* const kScaleNames[] = {"full", "half", "quarter", nullptr};
const double kScaleFactors[] = {1.0, 0.5, 0.25};

const SettingDesc kFlightSettings[] = {
    {.key = "dev.flight_enabled",
     .type = SettingType::Bool,
     .section = "Developer",
     .label = "Flight recorder",
     .help = "Keeps every frame that is presented for the last few seconds (and how the frame generation paired the "
             "matrices) in memory, so that a key press saves exactly what was on the screen. Off by default: it "
             "needs hundreds of megabytes (docs/flight-recorder.md)."},
    {.key = "dev.flight_seconds",
     .type = SettingType::Int,
     .section = "Developer",
     .label = "Seconds to keep",
     .int_default = 3,
     .int_min = 1,
     .int_max = 20,
     .help = "How many seconds of presented frames the ring holds. At 144 frames per second a second of half-size "
             "frames of a 1080p window is about 214 MB."},
    {.key = "dev.flight_scale",
     .type = SettingType::Choice,
     .section = "Developer",
     .label = "Size of a recorded frame",
     .int_default = 1,
     .choices = kScaleNames,
     .help = "full = the size of the picture in the window, half = half of that on each side (960x540 for a 1080p "
             "window), quarter = a quarter. The frames are shrunk on the GPU."},
    {.key = "dev.flight_key",
     .type = SettingType::Text,
     .section = "Developer",
     .label = "Save key",
     .text_default = "F10",
     .help = "SDL key name that saves the recorded frames to a new folder under flight/ (in the game's data "
             "folder, or below dev.screenshot_dir)."},
};

FlightRecorder g_recorder;

}  // namespace

FlightRecorder& flight_recorder() { return g_recorder; }

const char* flight_scale_name(int32_t scale) { return scale >= 0 && scale <= 2 ? kScaleNames[scale] : "half"; }

void port_flight_register_settings() {
    for (const SettingDesc& desc : kFlightSettings) settings_register(&desc);
}

// The reason is kept as a pointer, so it must outlive the frame; callers pass literals. It is
// stored before the state, so whoever sees kPixelsFailed also finds the reason.
void flight_frame_fail(FlightFrame* f, const char* why) {
    f->failure = why;
    f->pixel_state.store(kPixelsFailed);
}

// Subtracts the frame's own size, because the ring's width and height may already be those of a
// new size. The caller must take the pointer out of its list.
void port_flight_free_frame(FlightRecorder& r, FlightFrame* f) {
    r.ring_bytes -= uint64_t{f->width} * f->height * kFlightPixelBytes;
    delete f;
}

// Retired frames were dropped while still busy. Their memory stays counted in ring_bytes until
// busy falls to 0 and a later call frees them here.
void port_flight_free_retired(FlightRecorder& r) {
    std::erase_if(r.retired, [&r](FlightFrame* f) {
        if (f->busy.load() != 0) return false;
        port_flight_free_frame(r, f);
        return true;
    });
}

// Gives up every buffer of the old size and makes w x h the size of the ring. Idle frames are
// freed at once; busy ones are still in use by a capture or a save, so they move to the retired
// list. The caller holds the ring lock.
void port_flight_drop_frames(FlightRecorder& r, uint32_t w, uint32_t h) {
    r.queued_last.store(nullptr);
    auto drop = [&r](FlightFrame* f) {
        if (f->busy.load() != 0)
            r.retired.push_back(f);
        else
            port_flight_free_frame(r, f);
    };
    for (FlightFrame* f : r.ring) drop(f);
    for (FlightFrame* f : r.free_list) drop(f);
    r.ring.clear();
    r.free_list.clear();
    r.width = w;
    r.height = h;
}

// Empties the ring but keeps the buffers for reuse, so ring_bytes does not change. A busy frame
// may land in the free list too, which is why port_flight_take_frame checks busy before it reuses
// one.
void port_flight_empty_ring(FlightRecorder& r) {
    r.queued_last.store(nullptr);
    for (FlightFrame* f : r.ring) r.free_list.push_back(f);
    r.ring.clear();
    r.ticks.clear();
    r.tick_records = 0;
}

// Keeps the tick list within its cap and drops ticks that are older than the recorded frames need.
// tick_records is kept equal to the sum of the records in the list.
void port_flight_trim_ticks(FlightRecorder& r) {
    const size_t cap = static_cast<size_t>(r.seconds) * kTickRecordsPerSecond + kTickRecordsExtra;
    auto drop_oldest = [&r] {
        r.tick_records -= r.ticks.front().records.size();
        r.ticks.pop_front();
    };
    while (r.ticks.size() > cap) drop_oldest();
    // Without a frame, or when the oldest frame has tick -1, there is no tick to compare against
    // and only the cap applies.
    if (r.ring.empty() || r.ring.front()->tick == -1) return;
    // The test looks at the second tick, so one tick before the oldest frame's stays. With ticks
    // 97 to 102 and an oldest frame of tick 100, 97 and 98 go, and 99 stays in front of 100.
    const uint32_t oldest_frame_tick = static_cast<uint32_t>(r.ring.front()->tick);
    while (r.ticks.size() >= 3 && static_cast<uint32_t>(r.ticks[1].header.tick) < oldest_frame_tick) drop_oldest();
}

// Returns a frame that is already at the back of the ring with its state reset, or null when the
// memory cap is reached or an allocation fails. It first lets old frames go, then reuses a free
// buffer, and allocates only when none is idle. The caller holds the ring lock.
FlightFrame* port_flight_take_frame(FlightRecorder& r, uint32_t w, uint32_t h, uint64_t start_ns) {
    if (w != r.width || h != r.height) port_flight_drop_frames(r, w, h);
    port_flight_free_retired(r);
    const uint64_t frame_bytes = uint64_t{w} * h * kFlightPixelBytes;
    const uint64_t horizon = static_cast<uint64_t>(r.seconds) * kNsPerSecond;
    // Frames leave only from the front, so the ring stays one unbroken run in time. A busy oldest
    // frame therefore ends the loop, even when younger ones could go.
    while (!r.ring.empty()) {
        FlightFrame* oldest = r.ring.front();
        if (oldest->busy.load() != 0) break;
        // The difference is unsigned, so start times must not run backwards from one present to
        // the next.
        const bool aged = start_ns - oldest->start_ns > horizon;
        // The memory cap evicts a frame only when no buffer is free. The evicted one then fills
        // the free list, which ends this condition on the next pass.
        const bool over_cap = r.free_list.empty() && r.ring_bytes + frame_bytes > kFlightRingCapBytes;
        if (!aged && !over_cap) break;
        r.free_list.push_back(oldest);
        r.ring.pop_front();
    }
    FlightFrame* f = nullptr;
    for (auto it = r.free_list.rbegin(); it != r.free_list.rend(); ++it) {
        if ((*it)->busy.load() != 0) continue;
        f = *it;
        // Turns the reverse iterator into a forward one to the same element; it.base() alone would
        // point one element behind it.
        r.free_list.erase(std::next(it).base());
        break;
    }
    if (f == nullptr) {
        // Checked again because the free list can hold nothing but busy frames, or the loop above
        // may have stopped at a busy one.
        if (r.ring_bytes + frame_bytes > kFlightRingCapBytes) return nullptr;
        f = new (std::nothrow) FlightFrame;
        if (f == nullptr) return nullptr;
        f->pixels.reset(new (std::nothrow) uint8_t[frame_bytes]);
        if (f->pixels == nullptr) {
            delete f;
            return nullptr;
        }
        // The size is set only on allocation. A reused buffer already has it, since a change of
        // size drops all the old buffers first.
        f->width = w;
        f->height = h;
        r.ring_bytes += frame_bytes;
    }
    // Clears what the buffer's previous use left behind, before the frame enters the ring.
    f->pixel_state.store(kPixelsPending);
    f->slot.store(-1);
    f->failure = nullptr;
    f->done_ns.store(0);
    f->total_ns = 0;
    r.ring.push_back(f);
    return f;
}

// Cheap enough to call on each present: it returns at once while the settings' generation is
// unchanged. The comparison is made in 64 bits, so the -1 that the shutdown stores matches no
// generation and forces a fresh read.
void port_flight_refresh_settings() {
    FlightRecorder& r = g_recorder;
    const uint32_t generation = settings_generation();
    if (r.settings_generation == static_cast<int64_t>(generation)) return;
    r.settings_generation = generation;
    const bool was_on = r.enabled.load();
    const bool on = settings_get_int("dev.flight_enabled") != 0;
    r.seconds = settings_get_int("dev.flight_seconds");
    r.scale = settings_get_int("dev.flight_scale");
    const char* key = settings_get_string("dev.flight_key");
    platform::copy_text(r.key_text, sizeof r.key_text, key != nullptr ? key : "");
    // An empty text and a name SDL does not know both end as scancode 0, which the event handler
    // takes as "no key".
    r.key_scancode = r.key_text[0] != '\0' ? static_cast<int32_t>(SDL_GetScancodeFromName(r.key_text)) : 0;
    r.enabled.store(on);
    // During a save the new values are stored, but the state and the frames are left alone,
    // because the save still reads them.
    if (r.state.load() == kFlightSaving) return;
    if (on && !was_on) {
        flight_gpu_request_prepare();
        r.state.store(kFlightRecording);
        std::printf("[flight] recorder on: %d s, %s frames, save key %s\n", r.seconds, flight_scale_name(r.scale),
                    r.key_text);
    } else if (!on && was_on) {
        std::lock_guard lock(r.ring_lock);
        // The ring's frames go to the free list first, then the drop frees or retires everything.
        // The size 0x0 makes the next capture start with fresh buffers.
        port_flight_empty_ring(r);
        port_flight_drop_frames(r, 0, 0);
        r.state.store(kFlightOff);
        std::printf("[flight] recorder off\n");
    }
}

// While the state stays unavailable, further calls keep the first reason and print nothing more.
// It takes the ring lock itself, because port_flight_status copies the text under that lock.
void port_flight_set_unavailable(const char* reason) {
    FlightRecorder& r = g_recorder;
    std::lock_guard lock(r.ring_lock);
    if (r.state.load() != kFlightUnavailable) {
        platform::copy_text(r.unavailable, sizeof r.unavailable, reason);
        std::printf("[flight] recorder unavailable: %s\n", reason);
    }
    r.state.store(kFlightUnavailable);
}

// Shows a message that was left in the recorder on the main thread. The exchange clears the flag,
// so one message gives one toast, and the lock is released before the menu is called.
void port_flight_show_message() {
    FlightRecorder& r = g_recorder;
    if (!r.pending_flag.exchange(false)) return;
    PathText text;
    {
        std::lock_guard lock(r.ring_lock);
        const std::string_view pending(r.pending);
        // The span was set with the message; kept inside it, whatever wrote the message.
        const size_t end = std::min<size_t>(r.pending_path.end, pending.size());
        // The begin is limited by the end that was already limited, so the middle part cannot get
        // a negative length: a span of 20 to 60 in a message of 40 bytes becomes 20 to 40.
        const size_t begin = std::min<size_t>(r.pending_path.begin, end);
        text.add(pending.substr(0, begin)).add_path(pending.substr(begin, end - begin)).add(pending.substr(end));
    }
    menu_toast_path(text);
}

// Called for a present; returns 1 when a capture was queued and 0 otherwise. It also picks up
// changed settings and shows pending messages, so both happen even while nothing is recorded.
int port_flight_capture(const FlightPresent& present) {
    FlightRecorder& r = g_recorder;
    if (!r.started) return 0;
    port_flight_refresh_settings();
    port_flight_show_message();
    if (r.state.load() != kFlightRecording) {
        // Without this, the present time that follows would be written to a frame of an earlier
        // capture.
        r.queued_last.store(nullptr);
        // The save thread may retire frames meanwhile: the list is read under the lock.
        std::lock_guard lock(r.ring_lock);
        if (!r.retired.empty()) port_flight_free_retired(r);
        return 0;
    }
    const uint64_t queued_ns = port_now_ns();
    uint32_t pw = 0, ph = 0, fw = 0, fh = 0;
    bool format_ok = true;
    if (!flight_presented_picture_size(&pw, &ph, &fw, &fh, &format_ok) || pw == 0) {
        ++r.dropped_other;
        r.queued_last.store(nullptr);
        return 0;
    }
    if (!format_ok) {
        port_flight_set_unavailable("the picture is not an 8-bit RGBA or BGRA texture");
        return 0;
    }
    const double s = kScaleFactors[r.scale >= 0 && r.scale <= 2 ? r.scale : 1];
    // Rounds to the nearest pixel, then down to a multiple of 4, with 4 as the smallest width:
    // 1366 at half size gives 683, then 680. The height is only rounded and is at least 2.
    uint32_t w = static_cast<uint32_t>(fw * s + 0.5) & ~3u;
    if (w < 5) w = 4;
    uint32_t h = static_cast<uint32_t>(fh * s + 0.5);
    if (h < 3) h = 2;
    FlightFrame* f;
    uint64_t seq;
    {
        std::lock_guard lock(r.ring_lock);
        f = port_flight_take_frame(r, w, h, present.start_ns);
        // The number advances even when no frame could be taken, so a gap in the seq column of
        // presents.csv shows where a present was lost.
        seq = ++r.seq;
        if (f == nullptr) {
            // Taking a frame may have evicted old ones even though it returned null, so the ticks
            // are trimmed here as well.
            port_flight_trim_ticks(r);
        } else {
            // Set while the lock is still held: from here on the frame can be neither reused nor
            // freed until busy is 0 again.
            f->busy.store(1);
            r.queued_last.store(f);
            f->seq = seq;
            f->tick = present.tick;
            f->index_in_tick = present.index_in_tick;
            f->alpha = present.alpha;
            f->interpolated = present.interpolated;
            f->path = present.path;
            f->start_ns = present.start_ns;
            f->begin_wait_ns = present.begin_wait_ns;
            f->queued_ns = queued_ns;
            port_flight_trim_ticks(r);
        }
    }
    if (f == nullptr) {
        ++r.dropped_other;
        r.queued_last.store(nullptr);
        return 0;
    }
    if (!flight_gpu_queue_capture(f, w, h, seq)) {
        // The frame stays in the ring, so a recording lists it with this reason. No capture will
        // finish it, so busy is cleared here, after the failure is stored.
        flight_frame_fail(f, "Platform could not queue the capture (no open render pass)");
        f->busy.store(0);
        ++r.dropped_other;
        r.queued_last.store(nullptr);
        return 0;
    }
    // Only presents whose capture was queued count towards the average cost.
    r.game_ns += port_now_ns() - queued_ns;
    ++r.game_count;
    return 1;
}

// The first load avoids the lock when nothing was queued. The pointer is taken again under the
// lock, because dropping frames clears queued_last under that lock before it frees them; the
// exchange also makes sure that one capture gets one time.
void port_flight_note_present_time(uint64_t total_ns) {
    FlightRecorder& r = g_recorder;
    if (r.queued_last.load() == nullptr) return;
    std::lock_guard lock(r.ring_lock);
    if (FlightFrame* f = r.queued_last.exchange(nullptr)) f->total_ns = total_ns;
}

bool port_flight_recording() {
    FlightRecorder& r = g_recorder;
    if (!r.started) return false;
    port_flight_refresh_settings();
    return r.state.load() == kFlightRecording;
}

// The caller passes at least header.matrix_writes records. They are copied before the lock is
// taken, so the lock is held only for the move into the list.
void port_flight_push_tick(const FramegenTickHeader& header, const FramegenPairRecord* records) {
    FlightRecorder& r = g_recorder;
    if (r.state.load() != kFlightRecording) return;
    FlightTick tick;
    tick.header = header;
    tick.records.assign(records, records + header.matrix_writes);
    std::lock_guard lock(r.ring_lock);
    r.tick_records += tick.records.size();
    r.ticks.push_back(std::move(tick));
    port_flight_trim_ticks(r);
}

// Does nothing during a save, which still reads the frames. The buffers are kept for reuse, so the
// megabytes shown do not fall.
void port_flight_clear() {
    FlightRecorder& r = g_recorder;
    if (r.state.load() == kFlightSaving) return;
    std::lock_guard lock(r.ring_lock);
    port_flight_empty_ring(r);
}

// Fills everything under one hold of the ring lock, so the frame count, the seconds and the texts
// belong together.
void port_flight_status(FlightStatus* out) {
    FlightRecorder& r = g_recorder;
    std::memset(out, 0, sizeof *out);
    std::lock_guard lock(r.ring_lock);
    out->state = r.state.load();
    out->frames = static_cast<int32_t>(r.ring.size());
    for (const FlightFrame* f : r.ring) out->frames_with_pixels += f->pixel_state.load() == kPixelsArrived ? 1 : 0;
    // Measured between the starts of the oldest and the newest frame, so a single frame gives 0.
    if (r.ring.size() >= 2) out->seconds = (r.ring.back()->start_ns - r.ring.front()->start_ns) * 1e-9;
    // Includes free and retired buffers, so it can be above what the held frames need.
    out->megabytes = r.ring_bytes / 1048576.0;
    out->width = static_cast<int32_t>(r.width);
    out->height = static_cast<int32_t>(r.height);
    out->captured = r.captured.load();
    out->dropped_no_buffer = r.dropped_no_buffer.load();
    out->dropped_other = r.dropped_other.load();
    const uint64_t rc = r.render_count.load(), gc = r.game_count.load();
    // Total nanoseconds over the count, in milliseconds: 6,000,000 ns over 3 captures give 2 ms.
    out->render_ms_per_capture = rc > 0 ? r.render_ns.load() * 1e-6 / rc : 0;
    out->game_ms_per_present = gc > 0 ? r.game_ns.load() * 1e-6 / gc : 0;
    out->ticks = static_cast<int32_t>(r.ticks.size());
    platform::copy_text(out->unavailable_reason, sizeof out->unavailable_reason, r.unavailable);
    platform::copy_text(out->last_folder, sizeof out->last_folder, r.last_folder);
    out->last_written = r.last_written;
    platform::copy_text(out->last_message, sizeof out->last_message, r.last_message);
    out->last_message_path = r.last_message_path;
}

void port_flight_on_event(const PlatformEvent* event) {
    FlightRecorder& r = g_recorder;
    if (!r.started || event->type != kPlatformEventSDL) return;
    SDL_Event sdl;
    // The event arrives as raw payload bytes; copying them into an SDL_Event avoids reading them
    // through a pointer of another type.
    std::memcpy(&sdl, event->payload, sizeof sdl);
    // Key repeats are skipped, so holding the key down does not ask for another save.
    if (sdl.type != SDL_EVENT_KEY_DOWN || sdl.key.repeat) return;
    port_flight_refresh_settings();
    if (r.key_scancode == 0 || static_cast<int32_t>(sdl.key.scancode) != r.key_scancode) return;
    // The key is ignored outside developer mode, and while the menu is waiting for a new binding
    // or taking text, where the same key press has another meaning.
    if (!trace_developer_mode() || menu_calls().rebinding_active() || menu_calls().ui_wants_text_input()) return;
    port_flight_save();
}

void port_flight_init() {
    FlightRecorder& r = g_recorder;
    if (r.started) return;
    r.started = true;
    // An exit that skips the shutdown must not destroy joinable threads (which aborts).
    static const bool guard = std::atexit(port_flight_stop_threads) == 0;
    (void)guard;
    port_gpu_report();
    if (!flight_gpu_register()) port_flight_set_unavailable("Platform refused the encoder task");
    flight_collector_start();
    port_flight_refresh_settings();
}

void port_flight_stop_threads() {
    FlightRecorder& r = g_recorder;
    // A thread cannot join itself, so when the save thread is the one that ends the process, it is
    // detached instead. After a normal shutdown this runs again at exit and finds no save thread
    // to join.
    if (r.save_thread.joinable()) {
        if (r.save_thread.get_id() == std::this_thread::get_id())
            r.save_thread.detach();
        else
            r.save_thread.join();
    }
    flight_collector_stop();
}

// The order matters: the save thread is joined first because it reads the frames, then the
// captures under way get time to finish, and only then are buffers and GPU objects released.
void port_flight_shutdown() {
    FlightRecorder& r = g_recorder;
    if (!r.started) return;
    r.started = false;
    if (r.save_thread.joinable()) r.save_thread.join();
    r.state.store(kFlightOff);
    // Makes the next start read the settings again, even if their generation has not changed.
    r.settings_generation = -1;
    r.enabled.store(false);
    r.seconds = 3;
    r.scale = 1;
    r.key_scancode = 0;
    platform::gfx::render_worker::drain();
    const uint64_t wait_start = port_now_ns();
    int32_t busy = 0;
    for (;;) {
        busy = 0;
        {
            // The lock covers only the count and is released before the sleep, so other threads
            // can get at the frames in between.
            std::lock_guard lock(r.ring_lock);
            auto count = [&busy](FlightFrame* f) { busy += f->busy.load() != 0 ? 1 : 0; };
            for (FlightFrame* f : r.ring) count(f);
            for (FlightFrame* f : r.free_list) count(f);
            for (FlightFrame* f : r.retired) count(f);
        }
        // Polls about once per millisecond and gives up after 3 seconds, so a capture that never
        // completes cannot hang the exit.
        if (busy == 0 || port_now_ns() - wait_start > kShutdownWaitNs) break;
        flight_gpu_process_events();
        port_sleep_until(port_now_ns() + 1'000'000);
    }
    flight_collector_stop();
    flight_gpu_unregister();
    std::lock_guard lock(r.ring_lock);
    port_flight_empty_ring(r);
    port_flight_drop_frames(r, 0, 0);
    // A capture that is still open may yet write to its frame, so the retired frames and the GPU
    // objects are not released on this path.
    if (busy > 0) {
        std::printf("[flight] shutdown: %d capture(s) never completed; their memory is left to the process exit\n",
                    busy);
        return;
    }
    for (FlightFrame* f : r.free_list) port_flight_free_frame(r, f);
    for (FlightFrame* f : r.retired) port_flight_free_frame(r, f);
    r.free_list.clear();
    r.retired.clear();
    r.ring_bytes = 0;
    flight_gpu_release();
}
