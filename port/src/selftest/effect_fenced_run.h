#pragma once
// One effect module run on a private work area fenced by guard bytes, as the effect
// group runs every module: the area and its guard filled with 0xCD, the module
// created, ticked until it finishes or its ticks run out (then aborted and ticked
// once more) and ended; what it wrote is then read back against the fill.
#include <cstdint>

struct EffectModuleDef;

inline constexpr uint32_t kEffectWorkAreaBytes = 0x8000;  // the fixed size of a slot's work area
inline constexpr uint32_t kEffectGuardBytes = 4096;
inline constexpr uint32_t kEffectFencedBytes = kEffectWorkAreaBytes + kEffectGuardBytes;

// Fills the work area and its guard (kEffectFencedBytes) with the fill byte.
void effect_fence_fill(uint8_t* area);

// Prolog, create; up to `ticks` frame calls until one answers finished (`between`,
// when given, runs before each); unless finished, an abort and one more frame call;
// the epilog.
void effect_run_fenced(const EffectModuleDef& module, uint8_t* area, int32_t ticks, void (*between)());

struct EffectFenceMarks {
    int32_t past;     // the last guard byte changed, counted from the area's end; -1 when none
    int32_t highest;  // the highest byte of the area itself changed; -1 when none
};

EffectFenceMarks effect_fence_marks(const uint8_t* area);

// Whether a module that changed bytes up to `highest` used room past its typed work struct.
bool effect_uses_trailing_area(const EffectFenceMarks& marks, const uint32_t* work_size);
