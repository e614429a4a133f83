#pragma once
// The walk of a recorded tick stream: one pass front to back, without executing
// anything, that finds the matrix writes frame generation can blend, the noted
// shadow texture matrices, the texture references of EFB copies, the draw-done
// tokens and the draw that each matrix write belongs to.
//
// Threads: the main thread only.
#include <cstddef>
#include <cstdint>

#include "port/src/framegen/tick.h"

// Walks bytes into the tick's tables (the tick's own stream or any other bytes);
// 1 on success, 0 on a malformed stream (the tick then has no matrix writes).
// The noted shadow matrices (12 floats each) make 0x500 writes shadow writes.
int framegen_walk_stream(FramegenTick* tick, uint8_t* bytes, size_t length, const float (*noted_shadows)[12] = nullptr,
                         int noted_count = 0);
// The walk's reason of the last failure, for traces and tests.
const char* framegen_walk_error();
