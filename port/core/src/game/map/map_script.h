#pragma once
// The map's mission-script interpreter: one step runs one command of the loaded
// script over the shared context with the map's full command set; the map's
// update steps it until a command yields. Main thread only.
#include <cstdint>

#include "port/core/src/game/mission/script_ctx.h"

void map_script_step();
// Clears the yield flag and steps until a command yields; the steps run.
int32_t map_script_run_frame();
