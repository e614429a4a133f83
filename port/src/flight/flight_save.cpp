// The flight recorder's save: the ring is frozen and handed to a job that a
// thread of its own writes into a dated folder while the game keeps running.
//
// Threads: port_flight_save on the main thread; flight_save_job_run on the save thread.
#include <SDL3/SDL_time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "port/src/flight/flight_internal.h"
#include "port/src/overlay/notices.h"
#include "port/src/settings/settings.h"
#include "port/src/system/os_services.h"
#include "port/src/system/paths.h"

namespace {

// Writes the recent frames to disk without copying their pixels. port_flight_save takes the frame
// pointers and ticks under the ring lock, sets the state to kFlightSaving, fills in folder,
// settings and summary, and starts the thread. flight_save_job_run exports, returns the frames to
// the free list and lets recording go on or finishes turning it off. The saving flag spans both
// and keeps a second save out until the first is done.
constexpr size_t kToastBytes = 300;
constexpr size_t kSummaryLineBytes = 600;
constexpr int kFlightFolderTries = 99;

// format must hold exactly one %s. The finished line is passed on as an argument, so a percent
// sign in the text isn't read as a format.
void toast(const char* format, const char* text) {
    char line[kToastBytes];
    std::snprintf(line, sizeof line, format, text);
    menu_toast("%s", line);
}

// Four groups are kept by prefix and one key by its full name: "audio.mute" passes, any other
// "audio." key doesn't.
bool kept_setting(const char* key) {
    for (const char* prefix : {"graphics.", "display.", "dev.", "effects."})
        if (std::strncmp(key, prefix, std::strlen(prefix)) == 0) return true;
    return std::strcmp(key, "audio.mute") == 0;
}

// A choice or text setting without a string falls through to the integer form. Floats use %g, so
// 0.5 gives "0.5" and 1.0 gives "1".
std::string setting_text(const SettingDesc* desc) {
    char text[64];
    const char* named = nullptr;
    if (desc->type == SettingType::Choice)
        named = settings_get_choice_name(desc->key);
    else if (desc->type == SettingType::Text)
        named = settings_get_string(desc->key);
    if (named != nullptr) return named;
    if (desc->type == SettingType::Float)
        std::snprintf(text, sizeof text, "%g", settings_get_float(desc->key));
    else
        std::snprintf(text, sizeof text, "%d", settings_get_int(desc->key));
    return text;
}

// A span of a message as far as a shorter copy of it kept it.
TextSpan kept_span(TextSpan span, size_t kept) { return {std::min(span.begin, kept), std::min(span.end, kept)}; }

}  // namespace

// Local time with zero-padded parts, so 9:05:03 ends in "090503" and the names sort by time. If
// the clock can't be read the fixed text stands in, and flight_new_folder still numbers repeats.
std::string port_flight_stamp() {
    SDL_Time now = 0;
    SDL_DateTime dt{};
    if (!SDL_GetCurrentTime(&now) || !SDL_TimeToDateTime(now, &dt, true)) return "00000000_000000";
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d_%02d%02d%02d", dt.year, dt.month, dt.day, dt.hour, dt.minute,
                  dt.second);
    return text;
}

// The result needs a trailing separator because flight_new_folder appends "flight" directly:
// "shots" becomes "shots/", then "shots/flight".
std::string port_flight_base_dir() {
    const char* shots = settings_get_string("dev.screenshot_dir");
    if (shots == nullptr || shots[0] == '\0') return paths_writable_root();
    std::string dir = shots;
    if (dir.back() != '/' && dir.back() != '\\') dir += '/';
    return dir;
}

// Tries the plain stamp, then "_2" up to "_99", and takes the first it can create. The plain name
// is also the fallback, so the result alone doesn't tell that the folder exists.
std::string flight_new_folder(const std::string& base, const std::string& stamp) {
    const std::string parent = base + "flight";
    const std::string plain = parent + "/" + stamp;
    // Two saves in one second get folders of their own: the second never writes into the first's.
    if (!os_make_dirs(parent.c_str())) return plain;  // the save reports the folder it could not make
    for (int n = 1; n <= kFlightFolderTries; ++n) {
        const std::string folder = n == 1 ? plain : plain + "_" + std::to_string(n);
        if (os_make_new_dir(folder.c_str())) return folder;
    }
    return plain;
}

void flight_save_job_run(std::shared_ptr<flight::SaveJob> job) {
    FlightRecorder& r = flight_recorder();
    // The export runs without the ring lock, so slow disk writes don't hold up threads that need
    // it.
    const FlightExportResult result = flight_export(*job);
    {
        std::lock_guard lock(r.ring_lock);
        std::snprintf(r.last_folder, sizeof r.last_folder, "%s", job->folder.c_str());
        r.last_written = result.written;
        std::snprintf(r.last_message, sizeof r.last_message, "%s", result.message.c_str());
        std::snprintf(r.pending, sizeof r.pending, "%s", result.message.c_str());
        // The two copies are cut at different lengths, so each gets its own span: a path at 20 to
        // 230 becomes 20 to 199 in last_message and stays whole in pending.
        r.last_message_path = kept_span(result.message_path, std::strlen(r.last_message));
        r.pending_path = kept_span(result.message_path, std::strlen(r.pending));
        // The job's pointers are the ones still in the ring, so both steps share one lock: no
        // other holder sees a frame in both lists. Clearing relies on the ring having gained
        // nothing since the save began.
        for (FlightFrame* f : job->frames) r.free_list.push_back(f);
        r.ring.clear();
        r.ticks.clear();
        r.tick_records = 0;
        // A state set by someone else during the export is left alone. If the recorder was
        // disabled meanwhile, turning it off is completed here, now that the export no longer
        // reads the frames.
        if (r.state.load() == kFlightSaving) {
            if (r.enabled.load()) {
                r.state.store(kFlightRecording);
            } else {
                r.state.store(kFlightOff);
                port_flight_empty_ring(r);
                port_flight_drop_frames(r, 0, 0);
            }
        }
    }
    std::printf("[flight] %s\n", result.message.c_str());
    // Raised after the text is in place. saving is cleared last, as from then on port_flight_save
    // may join this thread.
    r.pending_flag.store(true);
    r.saving.store(false);
}

// Returns 1 once the save thread is started and 0 otherwise, with a toast for each refusal except
// a recorder not started or a save still running.
int port_flight_save() {
    FlightRecorder& r = flight_recorder();
    if (!r.started || r.saving.load()) return 0;
    port_flight_refresh_settings();
    // The last save's thread has finished its work but is still joinable, and assigning over a
    // joinable std::thread ends the program.
    if (r.save_thread.joinable()) r.save_thread.join();
    const uint32_t state = r.state.load();
    if (state == kFlightUnavailable) {
        toast("The flight recorder is unavailable: %s", r.unavailable);
        return 0;
    }
    if (state == kFlightOff) {
        toast("%s", "The flight recorder is off: turn it on in Settings > Developer first");
        return 0;
    }
    auto job = std::make_shared<flight::SaveJob>();
    {
        std::lock_guard lock(r.ring_lock);
        if (r.ring.empty()) {
            toast("%s", "The flight recorder has no frames yet");
            return 0;
        }
        // Only pointers are copied, so the frames must not be reused before the job returns them.
        // The ticks are real copies.
        job->frames.assign(r.ring.begin(), r.ring.end());
        job->ticks.assign(r.ticks.begin(), r.ticks.end());
        job->captured = r.captured.load();
        job->dropped = r.dropped_no_buffer.load();
        job->other = r.dropped_other.load();
        const uint64_t gc = r.game_count.load(), rc = r.render_count.load();
        // Nanoseconds to milliseconds per call: 50,000,000 ns over 100 presents is 0.5. A zero
        // count gives 0 instead of a division by zero.
        job->game_ms_per_present = gc > 0 ? r.game_ns.load() * 1e-6 / gc : 0;
        job->render_ms_per_capture = rc > 0 ? r.render_ns.load() * 1e-6 / rc : 0;
        // Set under the same lock as the copy, so whoever takes the lock next already sees that a
        // save is under way.
        r.state.store(kFlightSaving);
        r.saving.store(true);
    }
    job->folder = flight_new_folder(port_flight_base_dir(), port_flight_stamp());
    for (size_t i = 0; i < settings_count(); ++i) {
        const SettingDesc* desc = settings_descriptor_at(i);
        if (desc != nullptr && kept_setting(desc->key)) job->settings.emplace_back(desc->key, setting_text(desc));
    }
    FlightStatus status;
    port_flight_status(&status);
    char line[kSummaryLineBytes];
    std::snprintf(line, sizeof line,
                  "recorder: %d s, %s frames of %dx%d, key %s; ring %.0f MB for %d frames; captured %llu, dropped (no "
                  "read-back buffer) %llu, other %llu\n",
                  r.seconds, flight_scale_name(r.scale), status.width, status.height, r.key_text, status.megabytes,
                  status.frames, static_cast<unsigned long long>(status.captured),
                  static_cast<unsigned long long>(status.dropped_no_buffer),
                  static_cast<unsigned long long>(status.dropped_other));
    job->summary_line = line;
    menu_toast_path(PathText()
                        .add("Saving " + std::to_string(job->frames.size()) + " frames to ")
                        .add_path(job->folder)
                        .add(" ..."));
    // Started last, when the job is complete. The thread holds its own shared pointer, so the job
    // outlives this function.
    r.save_thread = std::thread(flight_save_job_run, job);
    return 1;
}
