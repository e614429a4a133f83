/*
 * Latches a flag on the first call; later calls return.
 */
#include "port/src/disc/game_data.h"

namespace {
bool g_installed = false;
}

void gamedata_init_once() {
    if (g_installed) return;
    g_installed = true;
}
