#pragma once
// Big- and little-endian loads and stores of 16, 24, 32 and 64-bit words and of
// 32-bit floats. Console data is big-endian; the binding files and a few container
// formats are little-endian. Every byte-order conversion in the program goes
// through these, at the place where data is loaded or written.
#include <bit>
#include <cstdint>
#include <cstring>

namespace platform {

inline uint16_t load_be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
inline uint32_t load_be24(const uint8_t* p) {
    return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
}
inline uint32_t load_be32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
inline uint64_t load_be64(const uint8_t* p) { return (uint64_t{load_be32(p)} << 32) | load_be32(p + 4); }
inline float load_be_f32(const uint8_t* p) { return std::bit_cast<float>(load_be32(p)); }

inline void store_be16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}
inline void store_be24(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 16);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v);
}
inline void store_be32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}
inline void store_be64(uint8_t* p, uint64_t v) {
    store_be32(p, static_cast<uint32_t>(v >> 32));
    store_be32(p + 4, static_cast<uint32_t>(v));
}
inline void store_be_f32(uint8_t* p, float v) { store_be32(p, std::bit_cast<uint32_t>(v)); }

inline uint16_t load_le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t load_le24(const uint8_t* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16);
}
inline uint32_t load_le32(const uint8_t* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
inline uint64_t load_le64(const uint8_t* p) { return uint64_t{load_le32(p)} | (uint64_t{load_le32(p + 4)} << 32); }
inline float load_le_f32(const uint8_t* p) { return std::bit_cast<float>(load_le32(p)); }

inline void store_le16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void store_le24(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
}
inline void store_le32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}
inline void store_le64(uint8_t* p, uint64_t v) {
    store_le32(p, static_cast<uint32_t>(v));
    store_le32(p + 4, static_cast<uint32_t>(v >> 32));
}
inline void store_le_f32(uint8_t* p, float v) { store_le32(p, std::bit_cast<uint32_t>(v)); }

// Values already converted to the host's order, read from any address.
template <typename T>
inline T load_host(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// One field of a fixed-size file record, kept in the file's byte order. Its
// alignment is 1, so a record made of these fields and byte arrays has exactly
// the file's layout (each record checks it with sizeof and offsetof) and is
// filled from the file's bytes with memcpy.
template <typename T, bool Big>
struct EndianField {
    uint8_t bytes[sizeof(T)];

    T get() const {
        if constexpr (sizeof(T) == 2) return Big ? load_be16(bytes) : load_le16(bytes);
        else if constexpr (sizeof(T) == 4) return Big ? load_be32(bytes) : load_le32(bytes);
        else return Big ? load_be64(bytes) : load_le64(bytes);
    }
    void set(T value) {
        if constexpr (sizeof(T) == 2) Big ? store_be16(bytes, value) : store_le16(bytes, value);
        else if constexpr (sizeof(T) == 4) Big ? store_be32(bytes, value) : store_le32(bytes, value);
        else Big ? store_be64(bytes, value) : store_le64(bytes, value);
    }
};
using Be16 = EndianField<uint16_t, true>;
using Be32 = EndianField<uint32_t, true>;
using Be64 = EndianField<uint64_t, true>;
using Le16 = EndianField<uint16_t, false>;
using Le32 = EndianField<uint32_t, false>;
using Le64 = EndianField<uint64_t, false>;
static_assert(sizeof(Be64) == 8 && alignof(Be64) == 1);

}  // namespace platform
