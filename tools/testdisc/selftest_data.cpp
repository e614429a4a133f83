#include "tools/testdisc/selftest_data.h"

#include "platform/core/byte_order.h"

namespace testdisc {

namespace {
constexpr size_t kCueTables = 248;
constexpr size_t kCueTableBytes = 256;
constexpr uint16_t kCueEnd = 15;
}  // namespace

std::vector<uint8_t> build_cue_archive() {
    std::vector<uint8_t> bytes(kCueTables * kCueTableBytes, 0);
    for (size_t t = 0; t < kCueTables; ++t) platform::store_be16(&bytes[t * kCueTableBytes], kCueEnd);
    return bytes;
}

void add_selftest_files(std::vector<platform::dvd::disc_image::GcmFile>& files) {
    files.push_back({kCueArchivePath, build_cue_archive()});
}

}  // namespace testdisc
