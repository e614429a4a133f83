/*
 * Assembles and splits integers one byte at a time, so the result does not depend on the host's
 * byte order and the pointers need no alignment.
 */
#pragma once
// Little-endian field access for the binding files.
#include <cstdint>

namespace platform::pad {

inline uint16_t load_le16(const uint8_t* in) {
    return static_cast<uint16_t>(in[0] | (in[1] << 8));
}
inline uint32_t load_le32(const uint8_t* in) {
    // Widening comes before the shift: a promoted signed int shifted by 24 could reach the sign
    // bit.
    return static_cast<uint32_t>(in[0]) | (static_cast<uint32_t>(in[1]) << 8) |
           (static_cast<uint32_t>(in[2]) << 16) | (static_cast<uint32_t>(in[3]) << 24);
}
inline void store_le16(uint8_t* out, uint16_t value) {
    out[0] = static_cast<uint8_t>(value);
    out[1] = static_cast<uint8_t>(value >> 8);
}
inline void store_le32(uint8_t* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace platform::pad
