#pragma once
// Test discs: a small GCM content set and builders of the container forms our
// writer does not make (WIA, RVZ, TGC, WBFS), written from the format rules.
// The fuzz seed maker uses them too, so they depend on no test framework.
#include <cstdint>
#include <vector>

#include "platform/dvd/disc_image/decompress.h"
#include "platform/dvd/disc_image/image_writer.h"

namespace disc_test {

using Bytes = std::vector<uint8_t>;
using platform::dvd::disc_image::Compression;

// A content set with nested directories, an empty file, sizes that straddle
// block edges and a DOL with text and data sections.
platform::dvd::disc_image::GcmContent sample_content();
Bytes sample_gcm(bool junk_padding = false);
// Deterministic bytes that do not compress to nothing.
Bytes pattern_bytes(size_t count, uint32_t seed);

struct WiaOptions {
    bool rvz = false;
    Compression method = Compression::kNone;
    uint32_t chunk_bytes = 2u << 20;
    bool pack_junk = false;   // RVZ: store junk sectors as seeds
    // The region and group tables before the groups, as other writers lay them out, so
    // that the file ends with its last stored group. Uncompressed files only.
    bool tables_first = false;
};
Bytes build_wia(const Bytes& plain, const WiaOptions& options);

// A TGC holding `plain` whose file area is moved by `shift` bytes in the
// virtual image; `expected` receives the plain image the TGC stands for.
Bytes build_tgc(const Bytes& plain, uint32_t shift, Bytes& expected);

Bytes build_wbfs(const Bytes& plain, uint32_t block_shift);

}  // namespace disc_test
