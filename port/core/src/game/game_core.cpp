#include "port/core/src/game/game_core.h"

void debug_prims_draw() {}
