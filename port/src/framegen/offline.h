#pragma once
// --framegen-offline: re-pairs the matrices of a flight recording's pairs.bin
// with this build's rules and writes a new pairs.bin. No window is opened.
//
// Threads: the main thread only.
#include <cstdint>

#include "port/src/framegen/pair_records.h"

// Arguments after "--framegen-offline"; the exit code, 0 or 2.
int framegen_offline_main(int argc, char** argv);
// Re-pairs one tick against the tick given before it (none after a gap); the
// tick's ambiguous count.
int framegen_offline_pair_tick(const FramegenPairRecord* records, uint32_t count, bool recorded_interpolated,
                               FramegenPairRecord* out_records, FramegenTickHeader* out_header);
// Forgets the previous tick (a gap in the tick numbers).
void framegen_offline_forget_previous();
// Whether tick `tick` comes right after tick `previous`; a file may hold any
// numbers, the largest int32 too, after which no tick follows.
inline bool framegen_offline_tick_follows(int32_t previous, int32_t tick) {
    return static_cast<int64_t>(previous) + 1 == tick;
}
