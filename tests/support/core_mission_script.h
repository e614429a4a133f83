#pragma once
// A mission script as the disc holds it, for tests that write their own: a
// fixed size, big-endian words, and 1024 records of 16 bytes from byte 304.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace test_support::mission_script {

inline constexpr int kScriptBytes = 16688;
// The script offset of record `index`.
inline constexpr uint16_t offset_of(int index) { return uint16_t(304 + 16 * index); }

inline void put16(std::vector<uint8_t>& s, size_t at, uint16_t v) {
    s[at] = uint8_t(v >> 8);
    s[at + 1] = uint8_t(v);
}

}  // namespace test_support::mission_script
