#pragma once
// Fills the pairing data of a tick that the flight recorder keeps (the records'
// layout is pairs.bin's, in flight/pairs_file.h).
//
// Threads: the main thread only.
#include "port/src/flight/pairs_file.h"
#include "port/src/framegen/tick.h"

void framegen_fill_pair_records(const FramegenTick& tick, const FramegenTick* previous, bool interpolated,
                                FramegenPairRecord* out);
// The header fields that come from the pairing.
void framegen_fill_tick_header(const FramegenTick& tick, bool interpolated, FramegenTickHeader* out);
