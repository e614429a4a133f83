#pragma once
// Bit-field reads of register words, shared by the register handlers.
#include <cstdint>

namespace platform::gx {

constexpr uint32_t bits(uint32_t word, unsigned first, unsigned count) {
    return (word >> first) & ((count >= 32) ? ~0u : ((1u << count) - 1));
}

constexpr bool bit(uint32_t word, unsigned n) { return (word >> n) & 1; }

// A two's-complement field of `count` bits.
constexpr int32_t signed_bits(uint32_t word, unsigned first, unsigned count) {
    const uint32_t raw = bits(word, first, count);
    const uint32_t sign = 1u << (count - 1);
    return static_cast<int32_t>(raw ^ sign) - static_cast<int32_t>(sign);
}

}  // namespace platform::gx
