#pragma once
// Developer aids above the drawing layer: the cycling through every retail
// monster model in slot 16 and the test rectangles of the prim functions.
// Main thread only.
#include <cstdint>

#include "port/core/src/game/draw/gx3d_trace.h"

void debug_models_frame(int32_t frame);
void debug_models_draw();
// Four test rectangles through the prim functions: two drawn at once, two in the main ordering table.
void debug_prims_draw();
// Forgets every switch read once and the cycling state (tests).
void gx3d_debug_reset();
