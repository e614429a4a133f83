#pragma once
// The plain GameCube image: where its system area lies and how its main
// executable (DOL) is laid out.
#include <cstdint>
#include <string>

namespace platform::dvd::disc_image {

inline constexpr uint32_t kGameCubeMagicValue = 0xC2339F3D;
inline constexpr uint64_t kBootOffset = 0x0;
inline constexpr uint64_t kBootBytes = 0x440;
inline constexpr uint64_t kBi2Offset = 0x440;
inline constexpr uint64_t kBi2Bytes = 0x2000;
inline constexpr uint64_t kApploaderOffset = 0x2440;
inline constexpr uint64_t kApploaderHeaderBytes = 0x20;
inline constexpr uint64_t kDolHeaderBytes = 0x100;
// Disc header fields the reader needs.
inline constexpr uint64_t kHeaderDolOffsetField = 0x420;
inline constexpr uint64_t kHeaderFstOffsetField = 0x424;
inline constexpr uint64_t kHeaderFstSizeField = 0x428;
inline constexpr uint64_t kHeaderFstMaxSizeField = 0x42C;

inline constexpr int kDolTextSections = 7;
inline constexpr int kDolDataSections = 11;

// The DOL header in host order.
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
static_assert(sizeof(DolHeader) == 0x100);

DolHeader decode_dol_header(const uint8_t* bytes);
void encode_dol_header(const DolHeader& header, uint8_t* bytes);
// The DOL's length on disc: the furthest end of a used section (at least the header).
uint64_t dol_length(const DolHeader& header);

}  // namespace platform::dvd::disc_image
