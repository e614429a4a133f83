// b002's burst copies the screen once before each of its three gathering
// clouds and nothing more; after the restart at frame 55 (seen from the next
// tick on) it copies as b000's burst does, before its draws and again for the
// rings that bend the picture.
#include <gtest/gtest.h>

#include "tests/support/core_fx_bench_lines.h"

namespace {

using test_support::bench_lines::lines_starting;

TEST(B002TripleBeam, GatheringCloudsCopyOncePerCloudAndTheBurstTwice) {
    const test_support::FxBenchRun run = test_support::bench_lines::run_of(2);
    ASSERT_EQ(run.ticks.size(), 201u);
    for (size_t t : {size_t{0}, size_t{20}, size_t{55}}) {
        EXPECT_EQ(lines_starting(run.ticks[t], "efb 3 -1"), 3u) << t;
        EXPECT_EQ(lines_starting(run.ticks[t], "efb 3 0"), 0u) << t;
    }
    for (size_t t : {size_t{56}, size_t{120}, size_t{200}}) {
        EXPECT_EQ(lines_starting(run.ticks[t], "efb 3 -1"), 1u) << t;
        EXPECT_EQ(lines_starting(run.ticks[t], "efb 3 0"), 1u) << t;
    }
}

}  // namespace
