#pragma once
// Two copies of the program in lockstep straight from the command line
// (--net-host, --net-join, --net-code ...): a test harness that connects them,
// plays the game from its first tick on both sides, compares state hashes, logs
// ticks and writes a report when the games go out of step. Beside it, the
// frame loop's hooks that every lockstep session uses. Main thread only.
#include <cstdint>

struct NetStats {
    int32_t active;   // a lockstep session runs
    int32_t waiting;  // the lockstep waits for the other side's pads
    int32_t noticed;  // ... for long enough that its waiting note shows
    int32_t delay;    // input delay in ticks
};

// Before the frame loop: 0 lets it run (with or without a session); else the exit code.
int net_start();
// At the start of every pass.
void net_pump();
// Whether the session ended the run.
int net_session_ended();
// Before each tick: true holds it while the other side's pads are missing.
int net_wait_for_peer();
// Before each tick: the one extra random draw of --net-test-desync.
void net_test_desync_hook();
int net_lockstep_active();
// Whether a network session is set up or running (neither idle nor ended): the other
// side then needs this program's answers, also while its window is away.
int net_connection_open();
void net_get_stats(NetStats* out);
// After each tick (the frame number).
void net_tick_end(int32_t frame);
// After the loop: statistics, leaving, the log closed.
void net_report_end();
// 0, 4 (out of step) or 5 (the session failed).
int net_exit_code();

// The window title with the text after it, or (null) the title as it was.
void net_window_title(const char* text);

// The state hash of these sessions: 64-bit FNV-1a over the random state, the scene
// and the battle's record.
uint64_t net_cli_state_hash();
