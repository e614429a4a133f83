#pragma once
// The camera estimate: the motion that most paired position matrices share
// between two ticks, which frame generation removes before judging a matrix
// and puts back, interpolated, at every present.
//
// Threads: the main thread only.
#include "port/src/framegen/tick.h"

void framegen_estimate_camera(FramegenTick* current, const FramegenTick& previous);
