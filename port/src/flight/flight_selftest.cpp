/*
 * Feeds the recorder 300 synthetic frames at 5 ms spacing, 1.5 seconds in all, with one tick
 * record per five frames, and checks that a one-second horizon trims ring and ticks alike. What is
 * left is exported twice: once whole, once as a pair of frames of which one has no pixels. The
 * test works on the same recorder that flight_recorder() gives the running program, so it empties
 * the ring before and after. Access to the ring and its lists happens under ring_lock, which is
 * released before each flight_export(). The remaining functions are read-only views of that
 * recorder and a restart of its threads.
 */
#include "port/src/flight/flight_selftest.h"

#include <cstdio>
#include <cstring>

#include "port/src/flight/flight_internal.h"

namespace {

constexpr int kFrames = 300;
constexpr uint32_t kWidth = 64, kHeight = 36;
constexpr uint64_t kSpacingNs = 5'000'000;  // 200 frames per second
// Room for 230 frames of 64 * 36 * 3 = 6912 bytes, 1589760 in total. One second needs about 200
// frames, while 300 separate buffers would take 2073600 bytes, so the limit holds only if trimmed
// frames are used again.
constexpr uint64_t kRingBytesMax = 230ull * kWidth * kHeight * 3;

// The caller holds ring_lock. Frame i gives tick i / 5, and the second value set lies five frames
// back, one tick: i = 10 stores 10 and 11 in values[3], 5 and 6 in partner_values[3].
void tick_record(FlightRecorder& r, int i) {
    FlightTick t{};
    t.header.tick = i / 5;
    t.header.matrix_writes = 2;
    t.header.flags = kTickInterpolated | kTickWalked;
    t.records.resize(2);
    for (int k = 0; k < 2; ++k) {
        FramegenPairRecord& rec = t.records[k];
        std::memset(&rec, 0, sizeof rec);
        rec.index = static_cast<uint32_t>(k);
        rec.context_key = 0xABCD0000u + k;
        rec.kind = 0;
        rec.value_count = 12;
        rec.pairing_class = 3;
        rec.matched_partner = k;
        rec.values[3] = static_cast<float>(i + k);
        rec.partner_values[3] = static_cast<float>(i - 5 + k);
    }
    // Count before the move below, which takes the records out of t.
    r.tick_records += t.records.size();
    r.ticks.push_back(std::move(t));
    port_flight_trim_ticks(r);
}

}  // namespace

int port_flight_selftest(const char* folder, char* text, size_t text_size) {
    FlightRecorder& r = flight_recorder();
    int failed = 0;
    text[0] = '\0';
    auto fail = [&](const char* why) {
        // Only the first failure writes its text; later ones just raise the count.
        if (failed++ == 0) std::snprintf(text, text_size, "%s", why);
    };
    {
        std::lock_guard lock(r.ring_lock);
        port_flight_empty_ring(r);
        port_flight_drop_frames(r, 0, 0);
        r.seconds = 1;
    }
    for (int i = 0; i < kFrames; ++i) {
        std::lock_guard lock(r.ring_lock);
        FlightFrame* f = port_flight_take_frame(r, kWidth, kHeight, i * kSpacingNs);
        if (f == nullptr) {
            fail("the ring refused a frame");
            break;
        }
        f->seq = static_cast<uint64_t>(i) + 1;
        f->tick = i / 5;
        f->index_in_tick = i % 5;
        f->alpha = (i % 5) / 5.0f;
        f->interpolated = 1;
        f->path = 1;
        f->start_ns = i * kSpacingNs;
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x) {
                // Red depends on frame and column, green on the row, blue on the frame alone, so a
                // shifted row or a swapped frame shows in the exported picture. Values wrap at
                // 256: frame 299 has blue 43.
                uint8_t* p = f->pixels.get() + (y * kWidth + x) * 3;
                p[0] = static_cast<uint8_t>(i + 4 * x);
                p[1] = static_cast<uint8_t>(7 * y);
                p[2] = static_cast<uint8_t>(i);
            }
        // Stored last, once the pixels are complete.
        f->pixel_state.store(kPixelsArrived);
        if (i % 5 == 0) tick_record(r, i);
    }
    flight::SaveJob job;
    {
        std::lock_guard lock(r.ring_lock);
        // With 200 frames a second the ring should end near frames 100 to 299, which are ticks 20
        // to 59. The bounds leave a few frames and ticks of slack on either side.
        if (r.ring.size() < 195 || r.ring.size() > 205) fail("the ring did not hold about one second of frames");
        if (r.ring.empty() || r.ring.front()->tick < 17) fail("the ring kept frames older than the horizon");
        if (r.ring_bytes > kRingBytesMax) fail("the ring grew past what one second needs (frames were not recycled)");
        if (r.ticks.size() < 40 || r.ticks.size() > 46) fail("the tick data was not trimmed with the frames");
        job.folder = folder;
        job.frames.assign(r.ring.begin(), r.ring.end());
        job.ticks.assign(r.ticks.begin(), r.ticks.end());
    }
    job.settings.emplace_back("graphics.fps", "144");
    job.summary_line = "recorder: self test\n";
    FlightExportResult result = flight_export(job);
    if (!result.ok || result.written != static_cast<int32_t>(job.frames.size()))
        fail("the writer did not write every frame");
    flight::SaveJob second;
    {
        std::lock_guard lock(r.ring_lock);
        if (!r.ring.empty()) {
            // Turns the oldest frame into one without pixels, so the second export must report one
            // frame written and one without.
            r.ring.front()->pixel_state.store(kPixelsFailed);
            second.frames = {r.ring.front(), r.ring.back()};
        }
    }
    second.folder = std::string(folder) + "_b";
    result = flight_export(second);
    if (!result.ok || result.written != 1 || result.without != 1) fail("a frame without pixels was not handled");
    {
        std::lock_guard lock(r.ring_lock);
        port_flight_empty_ring(r);
        port_flight_drop_frames(r, 0, 0);
        for (FlightFrame* f : r.free_list) delete f;
        r.free_list.clear();
        r.ring_bytes = 0;
        r.settings_generation = -1;
    }
    return failed;
}

int port_flight_test_frame(int i, int32_t* tick, int32_t* index_in_tick, float* alpha, uint32_t* width,
                           uint32_t* height, const uint8_t** pixels) {
    FlightRecorder& r = flight_recorder();
    std::lock_guard lock(r.ring_lock);
    if (i < 0 || i >= static_cast<int>(r.ring.size())) return -1;
    const FlightFrame* f = r.ring[i];
    *tick = f->tick;
    *index_in_tick = f->index_in_tick;
    *alpha = f->alpha;
    *width = f->width;
    *height = f->height;
    *pixels = f->pixels.get();
    // The pixel pointer leads into the frame's own buffer, not to a copy. For an index outside the
    // ring the outputs are left untouched.
    return f->pixel_state.load() == kPixelsArrived ? 1 : 0;
}

void port_flight_test_counts(int* ring, int* free_frames, int* retired, int* busy, double* megabytes) {
    FlightRecorder& r = flight_recorder();
    std::lock_guard lock(r.ring_lock);
    *ring = static_cast<int>(r.ring.size());
    *free_frames = static_cast<int>(r.free_list.size());
    *retired = static_cast<int>(r.retired.size());
    // Frames still marked busy are counted across all three lists, as a frame can be in use after
    // it has left the ring.
    int b = 0;
    for (const FlightFrame* f : r.ring) b += f->busy.load() != 0 ? 1 : 0;
    for (const FlightFrame* f : r.free_list) b += f->busy.load() != 0 ? 1 : 0;
    for (const FlightFrame* f : r.retired) b += f->busy.load() != 0 ? 1 : 0;
    *busy = b;
    *megabytes = r.ring_bytes / 1048576.0;
}

int port_flight_test_restart() {
    FlightRecorder& r = flight_recorder();
    if (!r.started) return 0;
    const bool before = flight_collector_running();
    port_flight_stop_threads();
    // Looked at between stop and restart: the collector must be gone and the save thread joined,
    // otherwise the running collector seen at the end would prove nothing.
    const bool gone = !flight_collector_running() && !r.save_thread.joinable();
    port_flight_shutdown();
    port_flight_init();
    return before && gone && flight_collector_running() ? 1 : 0;
}
