// WIA, RVZ, TGC and WBFS images built by the tests from the format
// descriptions serve the same plain image as the GCM they were made from.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/dvd/disc_image/junk.h"
#include "tests/platform/dvd/disc_image/disc_fixtures.h"

namespace {

using namespace disc_test;
using namespace platform::dvd::disc_image;

TEST(DiscImageContainers, WiaServesTheImageWithEveryMethod) {
    // Zero padding keeps the slow methods quick: the second group is all zeros.
    const Bytes plain = sample_gcm(false);
    const GcmContent content = sample_content();
    for (Compression method : {Compression::kNone, Compression::kPurge, Compression::kBzip2, Compression::kLzma,
                               Compression::kLzma2}) {
        SCOPED_TRACE("WIA method " + std::to_string(int(method)));
        expect_serves(build_wia(plain, {false, method, 2u << 20, false}), plain, content);
    }
    SCOPED_TRACE("WIA with junk in every group");
    const Bytes junk = sample_gcm(true);
    expect_serves(build_wia(junk, {false, Compression::kPurge, 2u << 20, false}), junk, content);
}

TEST(DiscImageContainers, RvzServesTheImageWithEveryMethodPackedOrNot) {
    const GcmContent content = sample_content();
    for (bool junk : {false, true}) {
        const Bytes plain = sample_gcm(junk);
        for (Compression method : {Compression::kNone, Compression::kBzip2, Compression::kLzma, Compression::kLzma2,
                                   Compression::kZstd}) {
            SCOPED_TRACE("RVZ method " + std::to_string(int(method)) + (junk ? " junk" : ""));
            expect_serves(build_wia(plain, {true, method, 0x20000, junk}), plain, content);
        }
        for (uint32_t chunk : {0x8000u, 2u << 20}) {
            SCOPED_TRACE("RVZ chunk " + std::to_string(chunk) + (junk ? " junk" : ""));
            expect_serves(build_wia(plain, {true, Compression::kZstd, chunk, junk}), plain, content);
        }
    }
}

TEST(DiscImageContainers, RvzPackingStoresJunkAsSeeds) {
    // Packed junk must shrink the file far below the image: proof that the
    // reader regenerated it rather than reading it back.
    const Bytes plain = sample_gcm(true);
    const Bytes rvz = build_wia(plain, {true, Compression::kNone, 0x20000, true});
    EXPECT_LT(rvz.size(), plain.size() / 4);
    expect_serves(rvz, plain, sample_content());
}

TEST(DiscImageContainers, TgcPatchesTheHeaderAndMovesTheFileArea) {
    const Bytes plain = sample_gcm();
    for (uint32_t shift : {0u, 0x10000u, 0x123400u}) {
        SCOPED_TRACE("shift " + std::to_string(shift));
        Bytes expected;
        const Bytes tgc = build_tgc(plain, shift, expected);
        expect_serves(tgc, expected, sample_content());
    }
}

// The image's last block ends with the file, so the image keeps its size.
TEST(DiscImageContainers, WbfsServesMappedBlocksAndZerosElsewhere) {
    for (bool junk : {false, true}) {
        const Bytes plain = sample_gcm(junk);
        for (uint32_t shift : {15u, 16u, 21u}) {
            SCOPED_TRACE("block shift " + std::to_string(shift) + (junk ? " junk" : ""));
            expect_serves(build_wbfs(plain, shift), plain, sample_content());
        }
    }
}

TEST(DiscImageJunk, MatchesTheKnownVectors) {
    struct Vector {
        uint8_t disc;
        uint64_t offset;
        uint8_t bytes[16];
    };
    const Vector vectors[] = {
        {0, 0x0, {0xc9, 0x7c, 0x39, 0xa0, 0xf0, 0x07, 0x4c, 0x47, 0xcb, 0xd4, 0x9a, 0x56, 0x33, 0xec, 0xde, 0x7c}},
        {0, 0x8000, {0x94, 0x02, 0x41, 0x60, 0xef, 0xd9, 0xb5, 0xc3, 0xb7, 0xd6, 0xd3, 0x34, 0xda, 0xaf, 0x3d, 0x45}},
        {0, 0x12345, {0x4b, 0xde, 0x04, 0x70, 0x15, 0x92, 0x47, 0x74, 0x36, 0x26, 0xf4, 0xbd, 0x4c, 0xbe, 0xd7, 0x47}},
        {1, 0x57050000, {0x2c, 0x1e, 0x74, 0xcd, 0x33, 0xe0, 0x71, 0x02, 0x17, 0xcf, 0x14, 0xbe, 0xef, 0xee, 0x19, 0x97}},
    };
    const uint8_t id[4] = {'G', 'T', 'S', 'E'};
    for (const Vector& v : vectors) {
        uint8_t out[16];
        fill_junk(id, v.disc, v.offset, out, sizeof out);
        EXPECT_EQ(0, std::memcmp(out, v.bytes, 16)) << std::hex << v.offset;
    }
    const uint32_t seed_expected[kJunkSeedWords] = {0x216B16C9, 0xEE4A932D, 0xFF832AB5, 0x1FF7E03F, 0xC567997C,
                                                    0xBAB863D6, 0x69B3A975, 0x99968876, 0xF853BC54, 0xB3E37D4D,
                                                    0x9A047E1A, 0xF3D8C254, 0x189B311C, 0xC274058C, 0x05CB603E,
                                                    0x39E6E549, 0xC28E676D};
    uint32_t seed[kJunkSeedWords];
    JunkGenerator::seed_words(id, 0, 0, seed);
    EXPECT_EQ(0, std::memcmp(seed, seed_expected, sizeof seed));

    // A range that crosses a sector edge is reseeded there, and one long
    // stretch inside a sector runs across the generator's internal refills.
    Bytes whole(0x10000), pieces(0x10000);
    fill_junk(id, 0, 0, whole.data(), whole.size());
    for (size_t at = 0; at < pieces.size(); at += 3000)
        fill_junk(id, 0, at, pieces.data() + at, std::min<size_t>(3000, pieces.size() - at));
    EXPECT_EQ(whole, pieces);
    uint8_t sector1[16];
    fill_junk(id, 0, 0x8000, sector1, 16);
    EXPECT_EQ(0, std::memcmp(whole.data() + 0x8000, sector1, 16));
}

}  // namespace
