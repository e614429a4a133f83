#pragma once
// Writer of WIA and RVZ images of a plain GameCube image: one region covering the
// whole image, groups compressed with one method, and (RVZ) padding that equals
// the disc's junk stored as generator seeds.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dvd/disc_image/decompress.h"

namespace platform::dvd::disc_image {

struct WiaWriteOptions {
    bool rvz = false;
    Compression method = Compression::kNone;   // purge is WIA only, Zstandard RVZ only
    uint32_t chunk_bytes = 2u << 20;           // WIA: a multiple of 2 MiB; RVZ also a power of two from 32 KiB
    bool pack_junk = false;                    // RVZ: store 32 KiB pieces that equal junk as seeds
    int32_t level = 3;                         // compression level for bzip2 (1-9), LZMA, LZMA2 (0-9), Zstandard
};

bool write_wia(const std::vector<uint8_t>& plain, const WiaWriteOptions& options, std::vector<uint8_t>& out,
               std::string& error);

}  // namespace platform::dvd::disc_image
