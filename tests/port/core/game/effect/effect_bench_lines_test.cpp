// The effect bench's count of a tick's prims that show a texture, read from its
// lines: the lines the bench writes and others, as "prim %d %x %d" reads them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/fx_bench.h"

namespace {

TEST(EffectBenchLines, PrimsShowingCountsTheBucketPrimsOfATextureAsTheirFormatReadsThem) {
    test_support::FxBenchRun run;
    run.ticks.emplace_back();
    run.ticks[0].lines = {
        "prim 3 0012abcd 5 0123456789abcdef",
        "prim 12 8000ff01 5 fedcba9876543210",
        "prim -1 0000000a 7 0000000000000000",     // a negative bucket
        "prim 0 00000001 -2 ffffffffffffffff",     // a prim whose texture reference is empty
        "prim 4 00000001 -1 ffffffffffffffff",     // a texture the bench does not know
        "prim run 0012abcd 5 0123456789abcdef",    // a run's prim: no bucket number, not counted
        "prim 3 0x1f 7 0000000000000000",          // hex with its prefix still reads
        "prim 2 ab 123456 0000000000000000",       // a short tag and a long texture
        "prim 2 ab 9x",                            // the texture stops at its last digit
        "prim 2 ab 1234567890",                    // ten digits
        "prim 1 123456789 4 0000000000000000",     // nine hex digits
        "prim 3 0012abcd",                         // no texture
        "prims 3 0012abcd 5 0123456789abcdef",     // another word
        "tex 5",
        "prim",
        "",
    };
    const struct {
        int32_t texture;
        uint32_t prims;
    } cases[] = {{5, 2}, {7, 2}, {-2, 1}, {-1, 1}, {123456, 1}, {9, 1}, {1234567890, 1}, {4, 1}, {0, 0}, {3, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(test_support::fx_bench_prims_showing(run, 0, c.texture), c.prims) << "texture " << c.texture;
}

}  // namespace
