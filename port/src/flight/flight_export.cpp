// Writing one flight recording: the frame pictures on a small pool of writer
// threads, ticks.csv and pairs.bin on the caller's meanwhile, then presents.csv and
// summary.txt, which say which pictures were written.
//
// Threads: the save thread (or the self-check's thread) and the writer threads
// it starts; the job is read-only meanwhile.
#include <SDL3/SDL_cpuinfo.h>
#include <SDL3/SDL_timer.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/file_io.h"
#include "port/src/flight/flight_internal.h"
#include "port/src/flight/pairs_file.h"
#include "port/src/system/png_writer.h"
#include "port/src/system/os_services.h"

namespace {

// Upper limit for the writer threads, however many cores there are.
constexpr int kWritersMax = 8;
constexpr size_t kRowBytes = 1024;

void append(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Formats one row into a fixed buffer; anything beyond 1023 characters is cut. Texts of unknown
// length, such as setting values, are therefore added with += instead.
void append(std::string& out, const char* format, ...) {
    char row[kRowBytes];
    va_list args;
    va_start(args, format);
    std::vsnprintf(row, sizeof row, format, args);
    va_end(args);
    out += row;
}

bool write_whole(const std::string& path, const void* bytes, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    return platform::io::write_file_atomic(platform::io::utf8_to_path(path), std::vector<uint8_t>(p, p + size));
}

// Lives on the stack of flight_export, which joins the writers before it returns. The pointers
// stay fixed; the atomics hand out the work and collect the counts.
struct WriterShared {
    const flight::SaveJob* job;
    const std::vector<bool>* has_pixels;
    // Bytes and not vector<bool>: writers set neighbouring elements at the same time, which packed
    // bits would turn into a data race. has_pixels may be packed because the writers only read it.
    std::vector<uint8_t>* picture_written;  // by frame: 1 once its PNG is on the disk
    std::atomic<size_t> next{0};
    std::atomic<int32_t> written{0};
    std::atomic<int32_t> failed{0};
    std::atomic<int> first_error{0};  // of the first picture that could not be written
};

// The files of a recording that could not be written, and why the first one was not.
struct Unwritten {
    std::vector<const char*> files;
    int error = 0;

    // Keeps the error number of the first failure only; later ones just add their name.
    void note(bool written, const char* file, int error_number) {
        if (written) return;
        files.push_back(file);
        if (error == 0) error = error_number;
    }
    // Compares pointers, not characters, so it must be asked with the same constants that were
    // passed to note, such as kPairsBin. An equal text from elsewhere might not be found.
    bool has(const char* file) const {
        return std::find(files.begin(), files.end(), file) != files.end();
    }
    // In the order a recording's files are listed, whatever order they were written in.
    std::vector<std::string> in_order() const;
};

constexpr const char* kPresentsCsv = "presents.csv";
constexpr const char* kTicksCsv = "ticks.csv";
constexpr const char* kPairsBin = "pairs.bin";
constexpr const char* kSummaryTxt = "summary.txt";
// This order is the one in which messages and the summary list the files.
constexpr const char* kRecordingFiles[] = {kPresentsCsv, kTicksCsv, kPairsBin, kSummaryTxt};

std::vector<std::string> Unwritten::in_order() const {
    std::vector<std::string> out;
    for (const char* file : kRecordingFiles)
        if (has(file)) out.push_back(file);
    return out;
}

// "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& items) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += i + 1 == items.size() ? " and " : ", ";
        out += items[i];
    }
    return out;
}

// Each writer takes the next index until the list is used up, so a slow picture does not hold up
// the others. The PNG buffer is reused from picture to picture.
void flight_png_worker(WriterShared* shared) {
    const auto& frames = shared->job->frames;
    std::vector<uint8_t> png;
    for (;;) {
        // fetch_add gives an index to exactly one writer, so no two of them touch the same element
        // of picture_written.
        const size_t i = shared->next.fetch_add(1);
        if (i >= frames.size()) return;
        // Counts neither as written nor as failed; presents.csv gives the reason for such a frame.
        if (!(*shared->has_pixels)[i]) continue;
        const FlightFrame* f = frames[i];
        char name[32];
        // Numbered from 1, like the n column: index 0 becomes "/f00001.png".
        std::snprintf(name, sizeof name, "/f%05d.png", static_cast<int>(i + 1));
        if (!png_encode_rgb8(f->pixels.get(), f->width, f->height, png)) {
            // An encoding failure has no error number; if nothing else failed with one, the
            // messages fall back to EIO.
            ++shared->failed;
        } else if (write_whole(shared->job->folder + "/frames" + name, png.data(), png.size())) {
            (*shared->picture_written)[i] = 1;
            ++shared->written;
        } else {
            int none = 0;
            // Replaces the value only while it is still 0, so the first error stays whichever
            // writer hits the next one.
            shared->first_error.compare_exchange_strong(none, platform::io::last_write_error());
            ++shared->failed;
        }
    }
}

// One row per frame, with times in milliseconds from t_base, the start of the first frame. Fields
// are not quoted, so a frame's failure text must not contain a comma.
std::string presents_csv(const flight::SaveJob& job, const std::vector<bool>& has_pixels,
                         const std::vector<uint8_t>& picture_written, uint64_t t_base) {
    std::string out =
        "n,file,seq,tick,index_in_tick,path,alpha,interpolated,t_ms,begin_wait_ms,total_ms,gap_ms,done_ms,"
        "width,height,note\n";
    for (size_t i = 0; i < job.frames.size(); ++i) {
        const FlightFrame* f = job.frames[i];
        char file[32] = "";
        if (picture_written[i]) std::snprintf(file, sizeof file, "frames/f%05d.png", static_cast<int>(i + 1));
        // 0 means that no completion time was recorded, and the column is then left empty rather
        // than showing a false time.
        const uint64_t done = f->done_ns.load();
        char done_ms[32] = "";
        if (done != 0) std::snprintf(done_ms, sizeof done_ms, "%.3f", (static_cast<double>(done) - t_base) * 1e-6);
        // Converted to double before subtracting, so an earlier start would give a negative gap
        // and not a huge unsigned one. The first frame has no predecessor and gets 0.
        const double gap = i > 0 ? (static_cast<double>(f->start_ns) - job.frames[i - 1]->start_ns) * 1e-6 : 0.0;
        // The first condition that fits decides: a picture on the disk needs no note, then a
        // failed write comes before a failed capture, and what is left was still pending.
        const char* note = picture_written[i] ? ""
                           : has_pixels[i]    ? "the picture could not be written"
                           : f->failure != nullptr ? f->failure
                                                   : "the pixels had not arrived";
        // The tick is printed unsigned, so a frame with tick -1 shows 4294967295.
        append(out, "%d,%s,%llu,%u,%d,%s,%.4f,%d,%.3f,%.3f,%.3f,%.3f,%s,%u,%u,%s\n", static_cast<int>(i + 1), file,
               static_cast<unsigned long long>(f->seq), static_cast<uint32_t>(f->tick), f->index_in_tick,
               f->path == 1 ? "framegen" : "live", f->alpha, f->interpolated,
               (static_cast<double>(f->start_ns) - t_base) * 1e-6, f->begin_wait_ns * 1e-6, f->total_ns * 1e-6, gap,
               done_ms, f->width, f->height, note);
    }
    return out;
}

// One row per tick. A tick that began before the first frame gets a negative t_ms, which the
// conversion to double allows.
std::string ticks_csv(const flight::SaveJob& job, uint64_t t_base) {
    std::string out =
        "tick,scene,interp,cut,camera,walked,carried,stream_bytes,mats,pairs,moving,jumps,cam_rot_deg,"
        "cam_rel_trans,cam_inliers,cam_samples,t_ms,presents\n";
    for (const FlightTick& t : job.ticks) {
        const FramegenTickHeader& h = t.header;
        int presents = 0;
        // Goes through all frames for each tick. The tick kept from before the oldest frame can
        // show 0 presents.
        for (const FlightFrame* f : job.frames) presents += f->tick == h.tick ? 1 : 0;
        auto bit = [&h](uint32_t flag) { return (h.flags & flag) != 0 ? 1 : 0; };
        append(out, "%u,%d,%d,%d,%d,%d,%d,%u,%u,%d,%d,%d,%.3f,%.4f,%d,%d,%.3f,%d\n", static_cast<uint32_t>(h.tick),
               h.scene, bit(kTickInterpolated), bit(kTickCut), bit(kTickCameraMoved), bit(kTickWalked),
               bit(kTickCarried), h.stream_bytes, h.matrix_writes, static_cast<int>(h.paired),
               static_cast<int>(h.moving), static_cast<int>(h.jumped), h.camera_turn_deg, h.camera_move,
               h.camera_agreeing, h.camera_samples, (static_cast<double>(h.start_ns) - t_base) * 1e-6, presents);
    }
    return out;
}

// Builds the text before summary.txt itself is written, so it can name each missing file except
// itself.
std::string summary(const flight::SaveJob& job, const std::vector<bool>& has_pixels, int32_t failed,
                    const Unwritten& unwritten) {
    const int frames = static_cast<int>(job.frames.size());
    // A picture that could not be written still had its pixels: the line below says so.
    const int with_pixels = static_cast<int>(std::count(has_pixels.begin(), has_pixels.end(), true));
    int from_framegen = 0;
    for (const FlightFrame* f : job.frames) from_framegen += f->path == 1 ? 1 : 0;
    std::string out = "Flight recorder\n===============\n";
    append(out, "frames: %d (%d with pixels, %d without), %d from frame generation and %d from the live 30 Hz path\n",
           frames, with_pixels, frames - with_pixels, from_framegen, frames - from_framegen);
    // The size is taken from the first frame only.
    if (frames > 0) append(out, "size of a frame: %ux%u\n", job.frames[0]->width, job.frames[0]->height);
    const double span =
        frames >= 2 ? (static_cast<double>(job.frames.back()->start_ns) - job.frames[0]->start_ns) * 1e-9 : 0;
    // Frames are counted by the gaps between them: 289 frames over 2 s are 288 / 2 = 144 per
    // second.
    append(out, "covers %.3f s, %.1f frames per second on average\n", span, span > 0 ? (frames - 1) / span : 0.0);
    append(out, "ticks with pairing data: %d\n", static_cast<int>(job.ticks.size()));
    out += job.summary_line;
    append(out, "cost: %.3f ms per present on the game thread, %.3f ms to record the capture on the render thread\n",
           job.game_ms_per_present, job.render_ms_per_capture);
    out += "\nsettings of this run\n";
    for (const auto& [key, value] : job.settings) out += "  " + key + " = " + value + "\n";
    // Only the files that were written are listed; the others are named as missing.
    std::vector<std::string> files;
    if (!unwritten.has(kPresentsCsv)) files.push_back("presents.csv  one row per frame");
    if (!unwritten.has(kTicksCsv)) files.push_back("ticks.csv  one row per game tick");
    if (!unwritten.has(kPairsBin)) files.push_back("pairs.bin  the matrix pairing (see docs/flight-recorder.md)");
    out += "\nfiles\n";
    // Puts the names on one line: an indent before the first, a semicolon before each of the
    // others.
    for (size_t i = 0; i < files.size(); ++i) out += (i == 0 ? "  " : "; ") + files[i];
    if (!files.empty()) out += "\n";
    out += "  frames/       the frames as PNG, named like the n column of presents.csv\n";
    if (!unwritten.files.empty() || failed > 0) {
        std::vector<std::string> missing = unwritten.in_order();
        if (failed > 0) missing.push_back(std::to_string(failed) + " of the frames");
        // EIO stands in when something failed without leaving an error number.
        const int error = unwritten.error != 0 ? unwritten.error : EIO;
        out += "\nnot written: " + listed(missing) + " (" + std::strerror(error) + ")\n";
    }
    // No viewer ships with the program, so the summary names none; the document above
    // tells how to read the files.
    return out;
}

}  // namespace

// Writes the whole recording into job.folder and returns the message to show, with the byte span
// of the folder inside it. Only a failure to create the folders ends it early; after that a failed
// file is noted and the rest are still written.
FlightExportResult flight_export(const flight::SaveJob& job) {
    const uint64_t start = SDL_GetTicksNS();
    FlightExportResult result;
    const uint64_t t_base = job.frames.empty() ? 0 : job.frames[0]->start_ns;
    // Cleared first, so that a number left by an earlier call is not reported as the reason.
    errno = 0;
    if (!os_make_dirs(job.folder.c_str()) || !os_make_dirs((job.folder + "/frames").c_str())) {
        const int error = errno != 0 ? errno : EIO;
        const std::string before = "Could not create ";
        result.message = before + job.folder + " (" + std::strerror(error) + ")";
        result.message_path = {before.size(), before.size() + job.folder.size()};
        return result;
    }
    // The pixel states are read once, before the writers start. A picture that arrives later is
    // then treated as missing by the writers, presents.csv and the summary alike.
    std::vector<bool> has_pixels(job.frames.size());
    for (size_t i = 0; i < job.frames.size(); ++i)
        has_pixels[i] = job.frames[i]->pixel_state.load() == kPixelsArrived && job.frames[i]->pixels != nullptr;
    std::vector<uint8_t> picture_written(job.frames.size(), 0);
    WriterShared shared{.job = &job, .has_pixels = &has_pixels, .picture_written = &picture_written};
    // Half of the logical cores, between 1 and 8: 12 cores give 6 writers, 32 give 8, and a single
    // core still gives 1.
    const int writers = std::max(1, std::min(kWritersMax, SDL_GetNumLogicalCPUCores() / 2));
    std::vector<std::thread> threads;
    for (int i = 0; i < writers; ++i) threads.emplace_back(flight_png_worker, &shared);
    // A recording is whole only with every file: --framegen-offline needs pairs.bin, and
    // the csv files and the summary are how the pictures are read.
    Unwritten unwritten;
    // The error is read right after the write, before another write on this thread can replace it;
    // note ignores it when the file was written.
    const auto write_file = [&](const char* file, const void* bytes, size_t size) {
        const bool written = write_whole(job.folder + "/" + file, bytes, size);
        unwritten.note(written, file, platform::io::last_write_error());
    };
    // The tick files do not depend on the pictures, so this thread writes them while the writers
    // are busy.
    const std::string ticks = ticks_csv(job, t_base);
    write_file(kTicksCsv, ticks.data(), ticks.size());
    const std::vector<uint8_t> pairs = pairs_file_build(job.ticks, static_cast<uint32_t>(job.ticks.size()));
    write_file(kPairsBin, pairs.data(), pairs.size());
    // After the joins the counters are final and picture_written can be read without a lock.
    for (std::thread& t : threads) t.join();
    // Once the pictures are written: a row names only a picture that is there.
    const std::string presents = presents_csv(job, has_pixels, picture_written, t_base);
    write_file(kPresentsCsv, presents.data(), presents.size());
    result.written = shared.written.load();
    const int32_t failed = shared.failed.load();
    // An error from one of the files above comes first; a picture's error is used only when there
    // is none. This must happen before the summary is built, which prints the number.
    if (unwritten.error == 0) unwritten.error = shared.first_error.load();
    const std::string text = summary(job, has_pixels, failed, unwritten);
    write_file(kSummaryTxt, text.data(), text.size());
    // Counts every frame without a picture on the disk, whether its pixels were missing or its
    // write failed.
    result.without = static_cast<int32_t>(job.frames.size()) - result.written;
    // Frames whose pixels never arrived do not make the recording a failure; they are only
    // mentioned in the message.
    result.ok = failed == 0 && unwritten.files.empty();
    if (!result.ok) {
        std::vector<std::string> missing = unwritten.in_order();
        // The total covers the pictures that were tried: 3 failed and 397 written read "3 of 400
        // frames", with frames without pixels left out.
        if (failed > 0)
            missing.push_back(std::to_string(failed) + " of " + std::to_string(failed + result.written) + " frames");
        // What did land is said too: a player then knows what the folder holds.
        std::vector<std::string> landed;
        if (result.written > 0)
            landed.push_back(std::to_string(result.written) + (result.written == 1 ? " frame" : " frames"));
        for (const char* file : kRecordingFiles)
            if (!unwritten.has(file)) landed.push_back(file);
        const std::string before = "Could not write the whole recording to ";
        // The verb is singular only when one file alone is missing, since the entry for failed
        // frames reads as a plural.
        result.message = before + job.folder + ": " + listed(missing) +
                         (missing.size() == 1 && failed == 0 ? " was" : " were") + " not written (" +
                         std::strerror(unwritten.error != 0 ? unwritten.error : EIO) + ")";
        if (!landed.empty())
            result.message += "; " + listed(landed) + (landed.size() == 1 && result.written <= 1 ? " was" : " were") +
                              " written";
        result.message_path = {before.size(), before.size() + job.folder.size()};
        return result;
    }
    char before[64], after[64];
    std::snprintf(before, sizeof before, "Saved %d frames to ", result.written);
    // The buffers hold only the fixed words and the numbers. The folder is joined as a string, so
    // a long path is not cut.
    std::snprintf(after, sizeof after, " in %.1f s", (SDL_GetTicksNS() - start) * 1e-9);
    result.message = before + job.folder + after;
    // "Saved 432 frames to " has 20 bytes, so a folder of 30 bytes gets the span 20 to 50.
    result.message_path = {std::strlen(before), std::strlen(before) + job.folder.size()};
    // No write failed if this point is reached, so the count is exactly the frames without pixels.
    // The suffix goes at the end and does not move the path's span.
    if (result.without > 0) {
        char suffix[64];
        std::snprintf(suffix, sizeof suffix, " (%d without pixels)", result.without);
        result.message += suffix;
    }
    return result;
}
