#pragma once
// The disc's main executable (main.dol): its header, read in one place by the
// disc-image library and the port, and the opened disc's copy as the SDK's DVD
// module keeps it (main thread only). The header functions are header-only, so
// that the disc-image library needs nothing else of the SDK layer.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/base/byte_order.h"

namespace platform::dvd {

inline constexpr size_t kDolHeaderBytes = 0x100;
inline constexpr int kDolTextSections = 7;
inline constexpr int kDolDataSections = 11;
inline constexpr int kDolSections = kDolTextSections + kDolDataSections;

// The header's 64 big-endian words, in host order.
struct DolHeader {
    uint32_t text_offset[kDolTextSections];
    uint32_t data_offset[kDolDataSections];
    uint32_t text_address[kDolTextSections];
    uint32_t data_address[kDolDataSections];
    uint32_t text_size[kDolTextSections];
    uint32_t data_size[kDolDataSections];
    uint32_t bss_address;
    uint32_t bss_size;
    uint32_t entry_point;
    uint32_t padding[7];
};
static_assert(sizeof(DolHeader) == kDolHeaderBytes);
static_assert(offsetof(DolHeader, data_offset) == 0x1C);
static_assert(offsetof(DolHeader, text_address) == 0x48);
static_assert(offsetof(DolHeader, text_size) == 0x90);
static_assert(offsetof(DolHeader, bss_address) == 0xD8);
static_assert(offsetof(DolHeader, entry_point) == 0xE0);

// bytes holds at least kDolHeaderBytes.
inline DolHeader read_dol_header(const uint8_t* bytes) {
    uint32_t words[kDolHeaderBytes / 4];
    for (size_t i = 0; i < kDolHeaderBytes / 4; ++i) words[i] = load_be32(bytes + 4 * i);
    DolHeader header;
    static_assert(sizeof words == sizeof header);
    std::copy_n(reinterpret_cast<const uint8_t*>(words), sizeof header, reinterpret_cast<uint8_t*>(&header));
    return header;
}

inline void write_dol_header(const DolHeader& header, uint8_t* bytes) {
    uint32_t words[kDolHeaderBytes / 4];
    std::copy_n(reinterpret_cast<const uint8_t*>(&header), sizeof header, reinterpret_cast<uint8_t*>(words));
    for (size_t i = 0; i < kDolHeaderBytes / 4; ++i) store_be32(bytes + 4 * i, words[i]);
}

// Section i of 18: the 7 text sections, then the 11 data sections.
struct DolSection {
    uint32_t offset;
    uint32_t address;
    uint32_t size;
};
inline DolSection dol_section(const DolHeader& header, int i) {
    // The data arrays follow the text arrays, so each field is one run of 18 words.
    uint32_t words[kDolHeaderBytes / 4];
    std::copy_n(reinterpret_cast<const uint8_t*>(&header), sizeof header, reinterpret_cast<uint8_t*>(words));
    return {words[i], words[kDolSections + i], words[2 * kDolSections + i]};
}

// The DOL's length on disc: the furthest end of a used section (at least the header).
inline uint64_t dol_length(const DolHeader& header) {
    uint64_t end = kDolHeaderBytes;
    for (int i = 0; i < kDolSections; ++i) {
        const DolSection s = dol_section(header, i);
        if (s.size) end = std::max(end, uint64_t{s.offset} + s.size);
    }
    return end;
}

}  // namespace platform::dvd

// The main.dol bytes and their size; null (size 0) when no disc is open.
const uint8_t* platform_dvd_main_dol(size_t* size_out);
