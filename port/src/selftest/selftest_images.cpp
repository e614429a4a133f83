#include "port/src/selftest/selftest_images.h"

#include <cstring>

#include "platform/base/byte_order.h"

using platform::store_be16;
using platform::store_be32;
using platform::store_le64;

namespace {

// The texture file: one 8x8 I4 image.
constexpr uint32_t kTplMagicWord = 0x0020AF30;
constexpr size_t kTplZeroFrom = 48;
constexpr size_t kTplTexelsAt = 64;
constexpr size_t kTplTexelHalfBytes = 16;
constexpr size_t kTplPaletteAt = 96;
constexpr uint32_t kOutsideFile = 0x7000;

// The model archive: a 32-byte header, a 296-byte data block, then the tables.
constexpr size_t kSblHeaderBytes = 32;
constexpr uint32_t kSblDataBytes = 296;
constexpr uint32_t kSblFixedTableBytes = 348;  // header, data block, root entry and name
constexpr size_t kSblZeroFrom = 4;
constexpr char kSblRootName[] = "scene_data";
constexpr char kSblOtherName[] = "other_data";
constexpr uint32_t kSblSetList = 16;  // data offsets of the three pointer words
constexpr uint32_t kSblModelSet = 24;
constexpr uint32_t kSblJoint = 40;
constexpr size_t kSblGarbageEnd = 320;
constexpr uint64_t kSblGarbageTail = 0xAE89643F1AF5D0ABull;

}  // namespace

void selftest_make_tpl_variant(uint8_t* b, int variant) {
    std::memset(b + kTplZeroFrom, 0, kSelftestTplBuildBytes - kTplZeroFrom);
    store_be32(b + 0, kTplMagicWord);
    store_be32(b + 4, 1);    // images
    store_be32(b + 8, 12);   // image table
    store_be32(b + 12, 20);  // image header
    store_be32(b + 16, 0);   // no palette
    store_be16(b + 20, 8);   // height
    store_be16(b + 22, 8);   // width
    store_be32(b + 24, 0);   // I4
    store_be32(b + 28, static_cast<uint32_t>(kTplTexelsAt));
    store_be32(b + 32, 0);  // wrap s
    store_be32(b + 36, 0);  // wrap t
    store_be32(b + 40, 1);  // minification filter
    store_be32(b + 44, 1);  // magnification filter
    for (size_t i = 0; i < kTplTexelHalfBytes; ++i) {
        b[kTplTexelsAt + i] = static_cast<uint8_t>(i * 0x11);
        b[kTplTexelsAt + kTplTexelHalfBytes + i] = static_cast<uint8_t>(i * 0x11);
    }
    switch (variant) {
        case 1: store_be32(b + 0, 0x12345678); break;
        case 2: store_be32(b + 4, 0); break;
        case 3: store_be32(b + 4, 5000); break;
        case 4: store_be32(b + 8, kOutsideFile); break;
        case 5: store_be16(b + 22, 0); break;
        case 6: store_be16(b + 20, 4000); break;
        case 7: store_be32(b + 24, 7); break;
        case 8: store_be32(b + 28, kOutsideFile); break;
        case 9: store_be32(b + 28, 80); break;
        case 10:
            // A palette of 400 bytes that starts past the 96 bytes of image data.
            store_be32(b + 16, static_cast<uint32_t>(kTplPaletteAt));
            store_be16(b + kTplPaletteAt, 200);
            store_be32(b + kTplPaletteAt + 8, 112);
            break;
        default: break;
    }
}

size_t selftest_make_tpl(uint8_t* buffer, size_t capacity) {
    if (capacity < kSelftestTplBuildBytes) return 0;
    selftest_make_tpl_variant(buffer, 0);
    return kSelftestTplFileBytes;
}

size_t selftest_make_sbl_variant(uint8_t* b, int variant) {
    std::memset(b + kSblZeroFrom, 0, kSelftestSblBuildBytes - kSblZeroFrom);
    uint8_t* data = b + kSblHeaderBytes;
    // Variants 3 and 4 drop one pointer, and its relocation entry with it.
    uint32_t relocations[3] = {0, kSblSetList, kSblModelSet};
    uint32_t count = 3;
    store_be32(data + 0, variant == 3 ? 0 : kSblSetList);
    store_be32(data + kSblSetList, kSblModelSet);
    store_be32(data + kSblModelSet, variant == 4 ? 0 : kSblJoint);
    if (variant == 3) relocations[0] = kSblSetList, relocations[1] = kSblModelSet, count = 2;
    if (variant == 4) count = 2;

    const size_t relocation_at = kSblHeaderBytes + kSblDataBytes;
    for (uint32_t i = 0; i < count; ++i) store_be32(b + relocation_at + 4 * i, relocations[i]);
    const size_t root_at = relocation_at + 4 * count;
    store_be32(b + root_at, variant == 2 ? 0x7FFF0 : 0);
    store_be32(b + root_at + 4, 0);
    std::memcpy(b + root_at + 8, variant == 1 ? kSblOtherName : kSblRootName, sizeof kSblRootName);

    const uint32_t file_bytes = 4 * count + kSblFixedTableBytes;
    store_be32(b + 0, file_bytes);
    store_be32(b + 4, kSblDataBytes);
    store_be32(b + 8, count);
    store_be32(b + 12, 1);  // roots
    store_be32(b + 16, 0);  // references
    std::memcpy(b + 20, "001B", 4);

    switch (variant) {
        case 5: store_be32(b + 0, 16); break;
        case 6: store_be32(b + 0, 0x100000); break;
        case 7: store_be32(b + 8, 0x20000); break;
        case 8: store_be32(b + 4, 0x10000000); break;
        case 9: store_be32(data + kSblSetList, kOutsideFile); break;
        case 10:
            // Garbage where the pointers were; the tables stay, so a converter
            // follows pointers read from it.
            for (size_t k = 0; kSblHeaderBytes + k < kSblGarbageEnd; ++k)
                b[kSblHeaderBytes + k] = static_cast<uint8_t>((37 * k + 11) & 0xFF);
            store_le64(b + kSblGarbageEnd, kSblGarbageTail);
            break;
        default: break;
    }
    return file_bytes;
}

size_t selftest_make_sbl(uint8_t* buffer, size_t capacity) {
    if (capacity < kSelftestSblMinCapacity) return 0;
    return selftest_make_sbl_variant(buffer, 0);
}
