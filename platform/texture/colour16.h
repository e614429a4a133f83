#pragma once
// The console's 16-bit colours expanded to RGBA8, packed with R in the lowest
// byte (the order the converted texels are laid out in memory).
#include <cstdint>

namespace platform::texture {

// A 5-bit channel to 8 bits, the top bits repeated below.
constexpr uint32_t expand5(uint32_t c) { return c << 3 | c >> 2; }

constexpr uint32_t rgb565_rgba(uint16_t v) {
    const uint32_t g = (v >> 5) & 0x3F;
    return expand5(v >> 11) | (g << 2 | g >> 4) << 8 | expand5(v & 0x1Fu) << 16 | 0xFF000000u;
}

// Top bit set: opaque RGB555. Clear: a 3-bit alpha over RGB444.
constexpr uint32_t rgb5a3_rgba(uint16_t v) {
    if (v & 0x8000) return expand5((v >> 10) & 0x1Fu) | expand5((v >> 5) & 0x1Fu) << 8 | expand5(v & 0x1Fu) << 16 | 0xFF000000u;
    const uint32_t a = (v >> 12) & 7;
    return ((v >> 8) & 0xFu) * 17 | ((v >> 4) & 0xFu) * 17 << 8 | (v & 0xFu) * 17 << 16 | (a << 5 | a << 2 | a >> 1) << 24;
}

}  // namespace platform::texture
