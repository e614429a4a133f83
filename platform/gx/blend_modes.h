#pragma once
// The GX blend types, and the logic operations the renderer can draw. WebGPU
// has no logic operations: only those that a blend expresses can be drawn.
#include <cstdint>

namespace platform::gx {

inline constexpr uint32_t kBlendNone = 0;
inline constexpr uint32_t kBlendFactors = 1;
inline constexpr uint32_t kBlendLogic = 2;
inline constexpr uint32_t kBlendSubtract = 3;

inline constexpr uint32_t kLogicClear = 0;
inline constexpr uint32_t kLogicCopy = 3;
inline constexpr uint32_t kLogicNoop = 5;
// The blend register keeps four bits of the logic operation.
inline constexpr uint32_t kLogicOpBits = 0x0F;

constexpr bool logic_op_drawable(uint32_t op) { return op == kLogicClear || op == kLogicCopy || op == kLogicNoop; }

}  // namespace platform::gx
