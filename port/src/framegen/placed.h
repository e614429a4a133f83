#pragma once
// Draws whose vertices the game placed itself in the 3-D view (the map's pointer
// marker, rings, trails): nothing in their matrices moves, their positions do. They
// are paired with the previous tick's by what they draw besides their positions, and
// their positions blended at each present, without the camera's motion and with it
// put back, as a model's matrix is.
//
// Threads: the main thread only.
#include <cstdint>

#include "port/src/framegen/tick.h"

// Pairs the tick's placed draws with the previous tick's (its camera estimated
// already) and lists those that move without a jump, and those in the view's space
// while the camera moves.
void framegen_pair_placed(FramegenTick* current, const FramegenTick& previous);
// Writes the listed draws' positions at alpha into the stream (1 or more: as
// recorded); the draws written.
uint32_t framegen_write_placed(FramegenTick* tick, float alpha);
