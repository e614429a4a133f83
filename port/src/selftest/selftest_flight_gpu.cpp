// The flight recorder group's sub-steps that need presents of the SDK layer:
// the GPU capture of presented frames, a GPU part that cannot be made, saving
// in the background, a storm of on/off toggles with read-backs in flight, and
// repeated shutdowns and restarts. Without a presentable window each prints
// why it is skipped.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/base/env_switches.h"
#include "platform/start/platform.h"
#include "platform/gx/gx.h"
#include "port/src/flight/flight.h"
#include "port/src/flight/flight_selftest.h"
#include "port/src/pacing/frame_pacing.h"
#include "port/src/selftest/selftest_scratch.h"
#include "port/src/selftest/selftest_flight.h"
#include "port/src/settings/settings.h"
#include "port/src/system/os_services.h"

namespace {

// Drives the recorder through real presents: a step changes the dev.flight settings, presents some
// frames, and polls the recorder's status or counts until it has got there or a time limit passes.
// The waiting loops go on presenting, so the recorder and the GPU keep getting turns. The recorder
// and its settings are shared by the three sub-steps, and each of them leaves with the recorder
// switched off. A running number n counts the present attempts of a sub-step and serves as the
// tick number of the captured ones.
constexpr uint64_t kArriveWaitNs = 2'999'999'999ull;
constexpr uint64_t kIdleWaitNs = 5'000'000'000ull;
constexpr uint64_t kSaveWaitNs = 15'000'000'000ull;
constexpr int kSamplePixelStep = 97;

// Presents one frame and returns 1, or returns 0 when no frame could be begun, so callers can add
// the results up and tell from a zero sum that nothing was presented. The capture call has to sit
// between begin and end, while the frame is open.
int flight_test_present(int n, bool capture) {
    const uint64_t start = port_now_ns();
    if (!platform_begin_frame()) return 0;
    if (capture) {
        // Index and alpha follow from n, so that a reader of the ring can work them out again from
        // the tick alone: n = 7 gives index 1 and alpha 0.333.
        const FlightPresent present{.tick = n,
                                    .index_in_tick = n % 3,
                                    .alpha = static_cast<float>(n % 3) / 3.0f,
                                    .interpolated = 1,
                                    .path = 0,
                                    .start_ns = start,
                                    .begin_wait_ns = 0};
        port_flight_capture(present);
    }
    platform_end_frame();
    // Noted after the end of the frame, so the time covers begin, capture and end together.
    port_flight_note_present_time(port_now_ns() - start);
    return 1;
}

FlightStatus status() {
    FlightStatus s;
    port_flight_status(&s);
    return s;
}

int flight_test_arrived() { return status().frames_with_pixels; }

void flight_test_set_fail(const char* value) { platform::env_switch_set(platform::EnvSwitch::FlightTestFail, value); }

void set(const char* key, int32_t value) { settings_set_int(key, value); }

// Presents without capture until `enough` answers true or 3 s passed.
template <typename Enough>
void present_until(int* n, Enough enough) {
    // The condition is asked before each present, so one that already holds presents nothing.
    // Leaving out the capture call keeps the waiting from adding frames to the ring, which a
    // caller may go on to count.
    const uint64_t start = port_now_ns();
    while (!enough() && port_now_ns() - start <= kArriveWaitNs) flight_test_present((*n)++, false);
}

// Waits until no read-back is busy and no entry is retired, and gives up with false after 5 s. Its
// presents do make the capture call, unlike those of present_until, so the recorder is called here
// even while its setting is off.
bool flight_test_wait_idle(int* n) {
    const uint64_t start = port_now_ns();
    while (port_now_ns() - start < kIdleWaitNs) {
        int ring, free_frames, retired, busy;
        double mb;
        port_flight_test_counts(&ring, &free_frames, &retired, &busy, &mb);
        if (busy == 0 && retired == 0) return true;
        flight_test_present((*n)++, true);
    }
    return false;
}

// A file that cannot be opened gives -1, which fails the checks for more than 100 bytes.
long file_size(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return -1;
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fclose(f);
    return size;
}

// Leaves dev.flight_enabled alone; the callers have switched it off before they come here.
void reset_sizes() {
    settings_reset("dev.flight_seconds");
    settings_reset("dev.flight_scale");
}

}  // namespace

void selftest_flight_capture(SelftestReporter& report) {
    int n = 0;
    set("dev.flight_seconds", 2);
    set("dev.flight_scale", 0);
    // The three channels differ widely, so a frame stored in another channel order cannot pass:
    // red and blue swapped would put 90 where 10 belongs, against a tolerance of 1.
    GXSetEfbClearValues(GXColor{10, 200, 90, 255}, 0xFFFFFF);
    flight_test_present(n++, false);
    flight_test_present(n++, false);
    set("dev.flight_enabled", 1);
    int k = 0;
    for (int i = 0; i < 6; ++i) k += flight_test_present(n++, true);
    // k counts the frames that were really presented. None means there is no window to present to,
    // which is noted and not counted as a failure.
    if (k == 0) {
        report.note("flight recorder GPU capture skipped: Platform presented no frame (no presentable window)");
        set("dev.flight_enabled", 0);
        return;
    }
    // The read-back of the last frame may still be under way, so with all six presented five
    // arrivals are enough. The wait captures nothing, which is why the ring can be held to exactly
    // k frames below.
    present_until(&n, [&] { return flight_test_arrived() >= k - 1; });
    FlightStatus s = status();
    report.check(s.state == kFlightRecording, "the recorder is recording after the frames");
    report.check(s.frames_with_pixels >= k - 1 && s.frames == k,
                 "the frames of the GPU capture arrived without waiting for the GPU (all but, at most, the last)");
    report.check(s.width > 0 && s.height > 0 && s.dropped_no_buffer == 0,
                 "a frame has a size, and none was dropped for lack of a read-back buffer");
    int good = 0, bad = 0, shown = 0;
    bool ordered = true;
    int32_t last_tick = -1;
    // Walks the ring by index: a negative answer ends the walk, and 0 passes over an entry without
    // judging it.
    for (int j = 0;; ++j) {
        int32_t tick, index;
        float alpha;
        uint32_t w, h;
        const uint8_t* pixels;
        const int got = port_flight_test_frame(j, &tick, &index, &alpha, &w, &h, &pixels);
        if (got < 0) break;
        if (got == 0) continue;
        // Has to come before the pixels are touched, since the sampling below goes by w and h and
        // reads through the pointer.
        if (static_cast<int32_t>(w) != s.width || static_cast<int32_t>(h) != s.height || pixels == nullptr) {
            ++bad;
            continue;
        }
        int differ = 0;
        // Looks at one pixel in 97 over the whole frame, three bytes to a pixel. A frame of
        // 640x360 has 230400 pixels and gives 2376 samples, which wander over the columns because
        // 640 is not a multiple of 97.
        for (uint32_t p = 0; p < w * h; p += kSamplePixelStep) {
            const uint8_t* px = pixels + 3 * p;
            if (std::abs(px[0] - 10) > 1 || std::abs(px[1] - 200) > 1 || std::abs(px[2] - 90) > 1) ++differ;
        }
        if (differ == 0) {
            ++good;
        } else {
            ++bad;
            // Two frames are printed in detail at most, so a capture that is wrong throughout does
            // not flood the report.
            if (shown++ < 2) {
                const uint8_t* mid = pixels + 3 * (w * h / 2);
                const uint8_t* end = pixels + 3 * (w * h - 1);
                report.detail(
                    "frame %d (%ux%u): %d sampled pixels differ; first pixel %u %u %u, middle %u %u %u, last "
                    "%u %u %u",
                    j, w, h, differ, pixels[0], pixels[1], pixels[2], mid[0], mid[1], mid[2], end[0], end[1], end[2]);
            }
        }
        // The first good-sized frame sets the baseline. After it ticks must rise strictly, though
        // gaps are allowed, and the index must be the one flight_test_present derives from the
        // tick.
        if (last_tick >= 0 && (tick <= last_tick || index != tick % 3)) ordered = false;
        last_tick = tick;
    }
    report.check(bad == 0 && good > 4,
                 "every pixel of a recorded frame is the clear colour (10, 200, 90): the channel "
                 "order and the read-back are right");
    report.check(ordered, "the frames are in present order with the tick and position given");

    set("dev.flight_enabled", 0);
    // A present with the setting off stands between off and on. Without it there would be no
    // capture call at which the setting reads off.
    flight_test_present(n++, true);
    flight_test_set_fail("1");
    set("dev.flight_enabled", 1);
    for (int i = 0; i < 4; ++i) flight_test_present(n++, true);
    const uint64_t start = port_now_ns();
    while (status().state != kFlightUnavailable && port_now_ns() - start <= kArriveWaitNs)
        flight_test_present(n++, true);
    s = status();
    report.check(s.state == kFlightUnavailable && s.unavailable_reason[0] != '\0',
                 "a GPU part that cannot be created: the recorder reports itself unavailable, with a reason");
    // A recorder that has failed must not take the game's frames with it, so the present still has
    // to return 1.
    report.check(flight_test_present(n++, true) == 1, "and the frames still present");
    report.check(port_flight_save() == 0, "and saving then says no instead of writing nothing");

    flight_test_set_fail("");
    set("dev.flight_enabled", 0);
    flight_test_present(n++, true);
    set("dev.flight_enabled", 1);
    for (int i = 0; i < 6; ++i) flight_test_present(n++, true);
    present_until(&n, [] { return flight_test_arrived() >= 4; });
    s = status();
    report.check(s.state == kFlightRecording && s.frames_with_pixels > 3, "switched off and on again, it recovers");

    const std::string shots = selftest_scratch_path("flight_save");
    settings_set_string("dev.screenshot_dir", shots.c_str());
    report.check(port_flight_save() == 1, "Save now starts a save");
    const uint64_t save_start = port_now_ns();
    while (status().state == kFlightSaving && port_now_ns() - save_start < kSaveWaitNs) flight_test_present(n++, true);
    s = status();
    // The loop above ends when the save does or when its 15 s are over. In the second case the
    // state is still saving, so the last condition catches a save that hangs.
    report.check(s.last_folder[0] != '\0' && s.last_written > 3 && s.state == kFlightRecording,
                 "the save finished in the background and recording resumed");
    // The save names its own folder, so the path is taken from the status and not put together
    // here.
    report.check(file_size(std::string(s.last_folder) + "/summary.txt") > 100, "the saved folder has its summary");
    report.check(file_size(std::string(s.last_folder) + "/frames/f00001.png") > 100, "and its first frame");

    settings_set_string("dev.screenshot_dir", "");
    set("dev.flight_enabled", 0);
    flight_test_present(n++, true);
    flight_test_present(n++, true);
    s = status();
    report.check(s.frames == 0 && s.state == kFlightOff, "off again: the ring is released");
    reset_sizes();
}

// The tick numbers start at 200000 here, at 0 in the capture sub-step and at 300000 in the
// shutdown one, which keeps their ranges apart.
void selftest_flight_toggles(SelftestReporter& report) {
    int n = 200000;
    set("dev.flight_seconds", 2);
    set("dev.flight_enabled", 0);
    flight_test_present(n++, false);
    flight_test_present(n++, false);
    int presented = 0;
    for (int i = 0; i < 80; ++i) {
        set("dev.flight_scale", i % 3);
        set("dev.flight_enabled", 1);
        // Presents two to six captured frames while on, then one after switching off, with no wait
        // for the read-backs. Round 8, for instance, records five frames at scale 2, one more at
        // scale 0, and is switched off at once.
        for (int p = 0; p < i % 5 + 2; ++p) presented += flight_test_present(n++, true);
        // Changes the scale in the middle of a recording. For a multiple of 4, i | 1 is i + 1, so
        // the new scale differs from the one this round began with: i = 4 goes from 1 to 2.
        if (i % 4 == 0) {
            set("dev.flight_scale", (i | 1) % 3);
            presented += flight_test_present(n++, true);
        }
        set("dev.flight_enabled", 0);
        presented += flight_test_present(n++, true);
        // Every tenth round also has a present without a capture call while the recorder is off.
        if (i % 10 == 9) flight_test_present(n++, false);
    }
    if (presented == 0) {
        report.note("flight recorder toggle storm skipped: Platform presented no frame (no presentable window)");
        return;
    }
    bool idle = flight_test_wait_idle(&n);
    int ring, free_frames, retired, busy;
    double mb;
    port_flight_test_counts(&ring, &free_frames, &retired, &busy, &mb);
    FlightStatus s = status();
    report.check(idle && busy == 0 && retired == 0,
                 "after 80 on/off toggles with read-backs in flight, every capture "
                 "finished and no entry is left retired");
    report.check(free_frames == 0 && ring == 0 && s.state == kFlightOff && mb == 0,
                 "and the recorder is off with its ring released (no frames, no memory held)");

    set("dev.flight_scale", 2);
    set("dev.flight_enabled", 1);
    for (int i = 0; i < 8; ++i) flight_test_present(n++, true);
    present_until(&n, [] { return flight_test_arrived() >= 4; });
    const std::string shots = selftest_scratch_path("flight_toggle_save");
    settings_set_string("dev.screenshot_dir", shots.c_str());
    // The setting goes off right after this, with no present in between, so the next capture call
    // can meet a running save and a setting that is off at the same time.
    report.check(port_flight_save() == 1, "a save starts");
    set("dev.flight_enabled", 0);
    const uint64_t start = port_now_ns();
    while (status().state == kFlightSaving && port_now_ns() - start < kSaveWaitNs) flight_test_present(n++, true);
    flight_test_present(n++, true);
    idle = flight_test_wait_idle(&n);
    port_flight_test_counts(&ring, &free_frames, &retired, &busy, &mb);
    s = status();
    report.check(mb == 0 && ring == 0 && s.state == kFlightOff && free_frames == 0 && retired == 0 && idle,
                 "switched off while it saves: the save finishes, the recorder ends off and the ring is released");
    settings_set_string("dev.screenshot_dir", "");
    reset_sizes();
}

// Each round shuts down straight after its last capture, without waiting for read-backs. The
// status is read between shutdown and init while the setting is still on, so an off state is the
// work of the shutdown and not of the setting.
void selftest_flight_shutdown(SelftestReporter& report) {
    int n = 300000;
    int presented = 0;
    bool all = true;
    for (int j = 0; j < 12 && all; ++j) {
        set("dev.flight_enabled", 1);
        for (int p = 0; p < 3 + j % 3; ++p) presented += flight_test_present(n++, true);
        port_flight_shutdown();
        const FlightStatus s = status();
        if (s.state != kFlightOff || s.frames != 0) {
            report.check(false, "the shutdown leaves the recorder off and empty");
            // Ends the loop, but port_flight_init still runs in this round, since the flag is
            // looked at when the next one would start. The recorder is thus initialised again on
            // leaving the loop.
            all = false;
        }
        port_flight_init();
    }
    if (presented == 0) {
        report.note("flight recorder shutdown test skipped: Platform presented no frame (no presentable window)");
        set("dev.flight_enabled", 0);
        return;
    }
    report.check(all,
                 "12 shutdowns with captures in flight, each followed by a restart: no crash, always off and "
                 "empty after the shutdown");
    // The setting is still on from the last round, so recording has to start again from
    // port_flight_init and these presents alone.
    for (int i = 0; i < 6; ++i) flight_test_present(n++, true);
    present_until(&n, [] { return flight_test_arrived() > 2; });
    const FlightStatus s = status();
    report.check(s.frames_with_pixels > 2 && s.state == kFlightRecording,
                 "after the restarts the recorder records again and the pixels arrive");
    set("dev.flight_enabled", 0);
    flight_test_present(n++, true);
    flight_test_present(n++, true);
    // Lets the read-backs of this sub-step finish before it returns, up to the 5 s limit.
    flight_test_wait_idle(&n);
}
