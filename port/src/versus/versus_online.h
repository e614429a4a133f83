#pragma once
// What the versus layer asks of online play and replays, which sit above it: one
// table that the start-up installs. Until then no lockstep, no online session and
// no replay runs.
// Main thread only.

struct VersusOnline {
    // A lockstep runs (an online versus session or the --net-* harness).
    int (*lockstep_active)();
    // An online versus session runs.
    int (*session_active)();
    // This machine's side of the online session: 0 host, 1 guest, -1 none.
    int (*my_side)();
    // The online session's page is due on show: a session runs, neither starting
    // nor in a battle.
    int (*page_due)();
    // A --replay file is played.
    int (*replay_playing)();
};

void versus_set_online(const VersusOnline& online);
const VersusOnline& versus_online();
