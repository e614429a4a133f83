/*
 * Keeps the installed table by value; the starting entries answer "nothing runs", so callers can
 * ask before anything is installed.
 */
#include "port/src/versus/versus_online.h"

namespace {

VersusOnline g_online = {
    .lockstep_active = [] { return 0; },
    .session_active = [] { return 0; },
    .my_side = [] { return -1; },
    .page_due = [] { return 0; },
    .replay_playing = [] { return 0; },
};

}  // namespace

void versus_set_online(const VersusOnline& online) { g_online = online; }

const VersusOnline& versus_online() { return g_online; }
