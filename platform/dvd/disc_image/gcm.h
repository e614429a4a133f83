#pragma once
// The plain GameCube image: where its system area lies; its main executable
// (DOL) is read through platform/dvd/dvd_main_dol.h.
#include <cstdint>
#include <string>

#include "platform/dvd/dvd_main_dol.h"

namespace platform::dvd::disc_image {

inline constexpr uint32_t kGameCubeMagicValue = 0xC2339F3D;
inline constexpr uint64_t kBootOffset = 0x0;
inline constexpr uint64_t kBootBytes = 0x440;
inline constexpr uint64_t kBi2Offset = 0x440;
inline constexpr uint64_t kBi2Bytes = 0x2000;
inline constexpr uint64_t kApploaderOffset = 0x2440;
inline constexpr uint64_t kApploaderHeaderBytes = 0x20;
inline constexpr uint64_t kDolHeaderBytes = platform::dvd::kDolHeaderBytes;
// Disc header fields the reader needs.
inline constexpr uint64_t kHeaderDolOffsetField = 0x420;
inline constexpr uint64_t kHeaderFstOffsetField = 0x424;
inline constexpr uint64_t kHeaderFstSizeField = 0x428;
inline constexpr uint64_t kHeaderFstMaxSizeField = 0x42C;

using platform::dvd::DolHeader;
using platform::dvd::dol_length;
inline DolHeader decode_dol_header(const uint8_t* bytes) { return platform::dvd::read_dol_header(bytes); }
inline void encode_dol_header(const DolHeader& header, uint8_t* bytes) { platform::dvd::write_dol_header(header, bytes); }

}  // namespace platform::dvd::disc_image
