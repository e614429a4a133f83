#pragma once
// The pad's button bits as a pad's status holds them, for tests that press
// buttons through the game's pad layer, e.g. GamePadFrames::frame(kA | kB).
#include <cstdint>

namespace test_support::pad_buttons {

inline constexpr uint16_t kLeft = 0x0001, kRight = 0x0002, kDown = 0x0004, kUp = 0x0008;
inline constexpr uint16_t kZ = 0x0010, kL = 0x0040;
inline constexpr uint16_t kA = 0x0100, kB = 0x0200, kX = 0x0400, kY = 0x0800, kStart = 0x1000;

}  // namespace test_support::pad_buttons
