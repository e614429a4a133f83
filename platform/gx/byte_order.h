/*
 * Converts between host values and big-endian bytes by shifts, so neither host order nor pointer
 * alignment matters; no length is checked, so the caller must provide the full width.
 */
#pragma once
// Big-endian loads and stores for the GX command stream, whose operands are
// all big-endian whatever the host's order.
#include <bit>
#include <cstdint>
#include <cstring>

namespace platform::gx {

inline void store_be16(uint8_t* out, uint16_t value) {
    out[0] = static_cast<uint8_t>(value >> 8);
    out[1] = static_cast<uint8_t>(value);
}

inline void store_be32(uint8_t* out, uint32_t value) {
    out[0] = static_cast<uint8_t>(value >> 24);
    out[1] = static_cast<uint8_t>(value >> 16);
    out[2] = static_cast<uint8_t>(value >> 8);
    out[3] = static_cast<uint8_t>(value);
}

// High word first: 0x0102030405060708 is stored as 01 02 03 04, then 05 06 07 08.
inline void store_be64(uint8_t* out, uint64_t value) {
    store_be32(out, static_cast<uint32_t>(value >> 32));
    store_be32(out + 4, static_cast<uint32_t>(value));
}

inline uint16_t load_be16(const uint8_t* in) {
    return static_cast<uint16_t>((in[0] << 8) | in[1]);
}

inline uint32_t load_be32(const uint8_t* in) {
    // Each byte is widened before its shift; as a promoted int, a first byte of 0x80 or more would
    // reach the sign bit.
    return (uint32_t{in[0]} << 24) | (uint32_t{in[1]} << 16) | (uint32_t{in[2]} << 8) | in[3];
}

inline uint64_t load_be64(const uint8_t* in) {
    return (uint64_t{load_be32(in)} << 32) | load_be32(in + 4);
}

inline float load_be_f32(const uint8_t* in) { return std::bit_cast<float>(load_be32(in)); }

}  // namespace platform::gx
