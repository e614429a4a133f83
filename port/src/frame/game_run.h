#pragma once
// The game run: installs the game data, starts the game and runs the frame loop
// until a limit, the window's closing or the end of a session, then prints the
// end-of-run report.
//
// Threads: everything here runs on the main thread; the crash handler reads the
// frame and scene through crash_frame_update's atomics.
#include <cstddef>
#include <cstdint>

constexpr int kMaxShotFrames = 32;

// What the game run needs from the command line.
struct PortRunOptions {
    int32_t frame_limit;       // stop after this many game frames; 0 or less = no limit
    double seconds_limit;      // stop after this many seconds of the frame loop; 0 or less = no limit
    int32_t status_interval;   // a status line every this many game frames; 0 or less = never
    const char* shot_folder;   // folder of the --shot screenshots; none = no --shot screenshots
    int32_t shot_frames[kMaxShotFrames];
    int32_t shot_count;
    int32_t debug_clear;
    int32_t self_test;
    int32_t skip_prim_flush;
    int32_t skip_text;
    int32_t debug_prims;
    int32_t debug_models;
    const char* movie_file;
    // Answers true for a pass that stands still (no tick, no frame); none = the
    // online versus test's live stall (vso_test_stall).
    bool (*stall)();
};

constexpr uint64_t kPausedSleepNs = 8'000'000;
constexpr uint64_t kWaitFrameIntervalNs = 33'000'000;
constexpr uint64_t kWaitBackgroundAgeNs = 500'000'000;
constexpr int32_t kWaitBackgroundMaxWidth = 1280;
constexpr size_t kShotPathBytes = 4096;  // any path the system opens, and its terminator

// Answers the run's result (0 normal).
int port_run_game(const PortRunOptions* options);
// Whether the run ended by a close: the player's, or its window's or display's going
// away (not a device lost for a reason of its own, nor a limit).
bool port_run_ended_by_close();
// The run's result from the sessions' own codes: the online versus layer's, else the
// network layer's, else the local versus series', else the replay's (0 when none has one).
int port_run_result(int online_versus, int network, int versus_series, int replay);
// The frame shown while an online session waits for its peer.
void port_frame_without_tick(int32_t frame);
// What a wait frame does at `now`: none within 33 ms of the last one shown; a new
// background picture when none was shown before or the last one is over 0.5 s old
// (a new wait: the picture is the game's, not the wait screen's own).
struct WaitFrameStep {
    bool show;
    bool capture;
};
WaitFrameStep port_wait_frame_step(bool shown_before, uint64_t last_shown_ns, uint64_t now_ns);
// Hands the prims drawn so far to the GX stream, or drops them with --skip-prim-flush.
void port_hud_flush(int flag);
// Under PORT_GX_SYNC: drains the GX stream (unless frame generation records the
// tick) and names the step of the frame just done.
void trace_sync_point(int32_t n, const char* phase);
