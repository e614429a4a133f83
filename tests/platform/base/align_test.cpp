// Rounding to a power-of-two alignment, for the sizes, offsets and addresses that share it.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/base/align.h"

namespace {

using platform::align_down;
using platform::align_up;

struct Case {
    uint64_t value;
    uint64_t alignment;
    uint64_t up;
    uint64_t down;
};

TEST(Align, RoundsToThePowerOfTwo) {
    const Case cases[] = {
        {0, 32, 0, 0},          {1, 32, 32, 0},          {31, 32, 32, 0},      {32, 32, 32, 32},
        {33, 32, 64, 32},       {5, 1, 5, 5},            {6, 4, 8, 4},         {0x1234, 256, 0x1300, 0x1200},
        {0x7FFFFFFF, 16, 0x80000000, 0x7FFFFFF0}, {(uint64_t{1} << 40) + 1, 1u << 20, (uint64_t{1} << 40) + (1u << 20),
                                                   uint64_t{1} << 40},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(align_up(c.value, c.alignment), c.up) << c.value << " to " << c.alignment;
        EXPECT_EQ(align_down(c.value, c.alignment), c.down) << c.value << " to " << c.alignment;
    }
}

TEST(Align, KeepsTheValuesWidth) {
    // A 32-bit size rounds in 32 bits, the way the console's own code did.
    static_assert(align_up(uint32_t{0xFFFFFFE1}, 32) == 0);
    static_assert(align_up(uint64_t{0xFFFFFFE1}, 32) == 0x100000000);
    static_assert(align_up(uint8_t{7}, 8) == 8);
}

TEST(Align, RoundsPointersUp) {
    alignas(32) uint8_t block[64] = {};
    EXPECT_EQ(align_up(block, 32), block);
    EXPECT_EQ(align_up(block + 1, 32), block + 32);
    EXPECT_EQ(align_up(block + 17, 16), block + 32);
}

}  // namespace
