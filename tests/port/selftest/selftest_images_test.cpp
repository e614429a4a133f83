// The in-memory texture and model archive images: their bytes, their lengths and
// the one change each broken variant makes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/base/byte_order.h"
#include "port/core/src/gamedata/sbl_archive.h"
#include "port/core/src/gamedata/tpl.h"
#include "port/src/selftest/selftest_images.h"

namespace {

using platform::load_be16;
using platform::load_be32;

// The 0xCD fill tells bytes the builder leaves alone from zeros it writes. The vector is the whole
// build buffer, longer than the 96-byte file in it, because variant 10 also uses bytes from 96 on.
std::vector<uint8_t> tpl(int variant) {
    std::vector<uint8_t> b(kSelftestTplBuildBytes, 0xCD);
    selftest_make_tpl_variant(b.data(), variant);
    return b;
}

// The vector keeps its full capacity for each variant, so a caller that needs the archive's own
// end passes length: variants 3 and 4 are 356 bytes long, not 360.
std::vector<uint8_t> sbl(int variant, size_t* length = nullptr) {
    std::vector<uint8_t> b(kSelftestSblMinCapacity, 0xCD);
    const size_t n = selftest_make_sbl_variant(b.data(), variant);
    if (length) *length = n;
    return b;
}

TEST(SelftestImages, TooSmallBuffersAreLeftUntouched) {
    std::vector<uint8_t> b(kSelftestSblMinCapacity, 0xCD);
    EXPECT_EQ(selftest_make_tpl(b.data(), kSelftestTplBuildBytes - 1), 0u);
    EXPECT_EQ(selftest_make_sbl(b.data(), kSelftestSblMinCapacity - 1), 0u);
    // The refused calls come first, so this compare still sees the bare fill and one stray byte
    // from either would show.
    EXPECT_EQ(b, std::vector<uint8_t>(kSelftestSblMinCapacity, 0xCD));
    EXPECT_EQ(selftest_make_tpl(b.data(), kSelftestTplBuildBytes), 96u);
    EXPECT_EQ(selftest_make_sbl(b.data(), kSelftestSblMinCapacity), 360u);
}

TEST(SelftestImages, TheTextureIsOneEightByEightI4ImageThatConverts) {
    const std::vector<uint8_t> b = tpl(0);
    // The offsets chain: descriptors at 12, image header at 20, texels at 64. 8 x 8 texels at 4
    // bits are 32 bytes, so the file ends at 64 + 32 = 96; the words at 96 and 124 are the zeroed
    // rest of the buffer.
    const struct {
        size_t offset;
        uint32_t value;
    } words[] = {
        {0, 0x0020AF30},  {4, 1},           {8, 12},          {12, 20},         {16, 0}, {20, 0x00080008}, {24, 0},
        {28, 64},         {32, 0},          {36, 0},          {40, 1},          {44, 1}, {48, 0},          {60, 0},
        {64, 0x00112233}, {76, 0xCCDDEEFF}, {80, 0x00112233}, {92, 0xCCDDEEFF}, {96, 0}, {124, 0},
    };
    for (const auto& w : words) EXPECT_EQ(load_be32(&b[w.offset]), w.value) << "offset " << w.offset;

    alignas(16) uint8_t arena[256];
    const size_t need = tpl_arena_size(b.data(), kSelftestTplFileBytes, 0);
    ASSERT_GT(need, 0u);
    ASSERT_LE(need, sizeof arena);
    const TplPalette* root = tpl_convert(b.data(), kSelftestTplFileBytes, 0, arena, sizeof arena);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->count, 1u);
    const TplImage* image = root->descriptors[0].image;
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 8);
    EXPECT_EQ(image->height, 8);
    // The converted image points at the texels inside b, not at a copy in the arena, so b must
    // outlive it.
    EXPECT_EQ(image->data, b.data() + 64);
    EXPECT_EQ(root->descriptors[0].clut, nullptr);
}

TEST(SelftestImages, EachTextureVariantMakesItsOneChange) {
    const std::vector<uint8_t> good = tpl(0);
    // Height and width are 16-bit halves of the word at 20, hence width 2 for variants 5 and 6.
    // Variant 9 moves the texels to 80, and 80 + 32 = 112 is past the 96-byte file.
    const struct {
        int variant;
        size_t offset;
        int width;
        uint32_t value;
    } changes[] = {
        {1, 0, 4, 0x12345678}, {2, 4, 4, 0},  {3, 4, 4, 5000},    {4, 8, 4, 0x7000}, {5, 22, 2, 0},
        {6, 20, 2, 4000},      {7, 24, 4, 7}, {8, 28, 4, 0x7000}, {9, 28, 4, 80},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.variant);
        std::vector<uint8_t> b = tpl(c.variant);
        EXPECT_EQ(c.width == 4 ? load_be32(&b[c.offset]) : load_be16(&b[c.offset]), c.value);
        // With the good bytes put back the whole buffer must match, which proves the variant
        // touched nothing outside its field.
        std::memcpy(&b[c.offset], &good[c.offset], c.width);
        EXPECT_EQ(b, good);
    }
    // Variant 10: a palette header at 96 whose 200 entries run past a 128-byte file.
    const std::vector<uint8_t> b = tpl(10);
    EXPECT_EQ(load_be32(&b[16]), 96u);
    EXPECT_EQ(load_be16(&b[96]), 200);
    EXPECT_EQ(load_be16(&b[98]), 0);
    EXPECT_EQ(load_be32(&b[100]), 0u);
    EXPECT_EQ(load_be32(&b[104]), 112u);
    EXPECT_EQ(tpl(11), good);
}

TEST(SelftestImages, TheModelArchiveHasOneSceneOneModelSetAndOneJoint) {
    size_t length = 0;
    const std::vector<uint8_t> b = sbl(0, &length);
    EXPECT_EQ(length, 360u);
    // Offsets in the data block count from 32, the end of the header. The relocations 0, 16 and 24
    // name the words at 32, 48 and 56, which point on to 48, 56 and 72. The length is 32 + 296 + 3
    // * 4 + 8 for the public entry + 11 for the name = 359, rounded up to 360.
    const struct {
        size_t offset;
        uint32_t value;
    } words[] = {
        {0, 360}, {4, 296}, {8, 3},  {12, 1},  {16, 0},   {32, 16},  {36, 0},  {48, 24},
        {52, 0},  {56, 40}, {72, 0}, {328, 0}, {332, 16}, {336, 24}, {340, 0}, {344, 0},
    };
    for (const auto& w : words) EXPECT_EQ(load_be32(&b[w.offset]), w.value) << "offset " << w.offset;
    EXPECT_EQ(std::memcmp(&b[20], "001B", 4), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(&b[348]), "scene_data");
    for (size_t i = 359; i < kSelftestSblBuildBytes; ++i) EXPECT_EQ(b[i], 0) << i;
    EXPECT_EQ(b[kSelftestSblBuildBytes], 0xCD);  // nothing written past 376

    SblArchive* archive = archive_open(b.data(), length);
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(archive_find_public(archive, "scene_data"), 0u);
    EXPECT_EQ(archive_reloc_count(archive), 3u);
    archive_close(archive);
}

TEST(SelftestImages, EachModelArchiveVariantMakesItsChange) {
    const std::vector<uint8_t> good = sbl(0);
    const struct {
        int variant;
        size_t offset;
        uint32_t value;
    } changes[] = {
        {2, 340, 0x7FFF0}, {5, 0, 16}, {6, 0, 0x100000}, {7, 8, 0x20000}, {8, 4, 0x10000000}, {9, 48, 0x7000},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.variant);
        std::vector<uint8_t> b = sbl(c.variant);
        EXPECT_EQ(load_be32(&b[c.offset]), c.value);
        std::memcpy(&b[c.offset], &good[c.offset], 4);
        EXPECT_EQ(b, good);
    }
    // The other name is as long as the good one, so it fits the same place. The temporary vector
    // lives until the comparison is done.
    EXPECT_STREQ(reinterpret_cast<const char*>(&sbl(1)[348]), "other_data");

    // Variants 3 and 4 drop a pointer with its relocation; the tables move up by four.
    for (int variant : {3, 4}) {
        SCOPED_TRACE(variant);
        size_t length = 0;
        const std::vector<uint8_t> b = sbl(variant, &length);
        EXPECT_EQ(length, 356u);
        EXPECT_EQ(load_be32(&b[0]), 356u);
        EXPECT_EQ(load_be32(&b[8]), 2u);
        // Variant 3 clears the pointer at 32 (relocation 0), variant 4 the one at 56 (relocation
        // 24), leaving 16, 24 or 0, 16. The data block keeps its size, so the relocations still
        // start at 328 and the public entry follows at 336.
        EXPECT_EQ(load_be32(&b[variant == 3 ? 32 : 56]), 0u);
        EXPECT_EQ(load_be32(&b[328]), variant == 3 ? 16u : 0u);
        EXPECT_EQ(load_be32(&b[332]), variant == 3 ? 24u : 16u);
        EXPECT_EQ(load_be32(&b[336]), 0u);
        EXPECT_STREQ(reinterpret_cast<const char*>(&b[344]), "scene_data");
    }

    // Variant 10: garbage in the data block, the header and tables intact.
    const std::vector<uint8_t> b = sbl(10);
    EXPECT_EQ(b[32], 11);
    EXPECT_EQ(b[33], 48);
    // Byte i of the block is (37 * i + 11) & 0xFF: i = 287 gives 10630 & 0xFF = 0x86, and the tail
    // goes on from 0x86 + 37 = 0xAB to the block's end at 328.
    EXPECT_EQ(b[319], static_cast<uint8_t>((37 * 287 + 11) & 0xFF));
    const uint8_t tail[8] = {0xAB, 0xD0, 0xF5, 0x1A, 0x3F, 0x64, 0x89, 0xAE};
    EXPECT_EQ(std::memcmp(&b[320], tail, 8), 0);
    EXPECT_EQ(std::memcmp(&b[0], &good[0], 32), 0);
    EXPECT_EQ(std::memcmp(&b[328], &good[328], 48), 0);
}

}  // namespace
