/*
 * Runs one effect module over a buffer holding a known fill, then finds what it wrote by looking
 * for bytes that differ. The caller fills, runs and reads the marks in that order on the same
 * buffer.
 */
#include "port/src/selftest/effect_fenced_run.h"

#include <cstring>

#include "port/core/src/game/effect/effect_module_table.h"

namespace {

constexpr uint8_t kFill = 0xCD;

// Scans downwards, so the first difference met is the highest changed index. A byte written as
// 0xCD looks untouched.
int32_t last_changed(const uint8_t* bytes, uint32_t count) {
    for (int32_t i = static_cast<int32_t>(count) - 1; i >= 0; --i)
        if (bytes[i] != kFill) return i;
    return -1;
}

}  // namespace

void effect_fence_fill(uint8_t* area) { std::memset(area, kFill, kEffectFencedBytes); }

void effect_run_fenced(const EffectModuleDef& d, uint8_t* area, int32_t ticks, void (*between)()) {
    d.prolog();
    int32_t result = d.main(area, 0);
    // A create call that already answers finished skips both the ticks and the abort.
    for (int32_t t = 0; result != kEffectAnswerFinished && t < ticks; ++t) {
        if (between != nullptr) between();
        result = d.main(area, kEffectCmdFrame);
    }
    if (result != kEffectAnswerFinished) {
        d.main(area, kEffectCmdAbortFrame);
        d.main(area, kEffectCmdFrame);
    }
    d.epilog();
}

EffectFenceMarks effect_fence_marks(const uint8_t* area) {
    const int32_t past = last_changed(area + kEffectWorkAreaBytes, kEffectGuardBytes);
    // The highest byte is the area's own: a write past the area is the guard's
    // one failure, not a second one of the area's.
    return {past, last_changed(area, kEffectWorkAreaBytes)};
}

// With a work size of 0x40, highest 0x3F is still inside the struct and 0x40 is the first byte
// past it.
bool effect_uses_trailing_area(const EffectFenceMarks& marks, const uint32_t* work_size) {
    return marks.highest >= 0 && work_size != nullptr && static_cast<uint32_t>(marks.highest) >= *work_size;
}
