// The kept cache calls that move bytes: the clear, the block copy (0 meaning a
// whole transfer of 128 blocks) and the rounded copy with its count of transfers.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/audio/sdk_stubs.h"

namespace {

// Runs the clear and the two copies on buffers and checks which bytes changed. Each copy goes from
// a patterned source into a zeroed destination, and same_prefix counts how far the two agree. At a
// block start, where i is a multiple of 32, i * 13 + 1 is odd and so never 0, which stops the
// count exactly where the copying stopped.
std::vector<uint8_t> counting(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 13 + 1);
    return v;
}

// How many leading bytes of b match a.
size_t same_prefix(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    size_t n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
    return n;
}

TEST(CacheCalls, TheClearZeroesExactlyItsBytes) {
    std::vector<uint8_t> v(64, 0xAA);
    // Starting at 3 leaves 0xAA on both sides, bytes 0 to 2 and 13 to 63.
    cache_clear(v.data() + 3, 10);
    for (size_t i = 0; i < v.size(); ++i) EXPECT_EQ(v[i], i >= 3 && i < 13 ? 0 : 0xAA) << i;
}

TEST(CacheCalls, BlockCopiesMoveWholeBlocksAndZeroMeansAFullTransfer) {
    // Longer than a full transfer, so a copy running past block 128 would show.
    const std::vector<uint8_t> source = counting(200 * 32);
    struct Case {
        uint32_t blocks;
        size_t bytes;
    } cases[] = {{1, 32}, {5, 160}, {0, 128 * 32}};
    for (const Case& c : cases) {
        std::vector<uint8_t> destination(source.size(), 0);
        cache_copy_blocks(destination.data(), source.data(), c.blocks);
        EXPECT_EQ(same_prefix(source, destination), c.bytes) << c.blocks;
    }
}

TEST(CacheCalls, TheRoundedCopyMovesWholeBlocksAndAnswersItsTransfers) {
    const std::vector<uint8_t> source = counting(300 * 32);
    struct Case {
        uint32_t length;
        size_t bytes;
        // 4097 bytes round up to 129 blocks, hence 2; 257 blocks split as 128 + 128 + 1, hence 3.
        uint32_t transfers;
    } cases[] = {{0, 0, 0}, {1, 32, 1}, {33, 64, 1}, {128 * 32, 128 * 32, 1}, {128 * 32 + 1, 129 * 32, 2},
                 {257 * 32, 257 * 32, 3}};
    for (const Case& c : cases) {
        std::vector<uint8_t> destination(source.size(), 0);
        EXPECT_EQ(cache_copy_rounded(destination.data(), source.data(), c.length), c.transfers) << c.length;
        EXPECT_EQ(same_prefix(source, destination), c.bytes) << c.length;
    }
    EXPECT_EQ(cache_queue_length(), 0u);
    EXPECT_EQ(cache_info(), cache_info());
}

}  // namespace
