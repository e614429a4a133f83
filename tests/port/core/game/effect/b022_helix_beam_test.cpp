// b022: the converging streaks run from the first tick and are all parked soon
// after they are stopped at frame 30; the halos cycle only once the beam has
// its full length, and the spike spheres are queued from the start.
#include <gtest/gtest.h>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench.h"

namespace {

using test_support::fx_bench_prims_showing;

constexpr int32_t kStreaks = 38, kHalos = 18, kSpikes = 37;
constexpr uint32_t kSpheres = 6 * 64;

TEST(B022HelixBeam, EachPartShowsInItsStages) {
    const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 22));
    ASSERT_EQ(run.ticks.size(), 108u);
    EXPECT_GT(fx_bench_prims_showing(run, 0, kStreaks), 0u);
    EXPECT_GT(fx_bench_prims_showing(run, 35, kStreaks), 0u) << "stopped streaks finish their run";
    EXPECT_EQ(fx_bench_prims_showing(run, 45, kStreaks), 0u) << "all parked";
    EXPECT_EQ(fx_bench_prims_showing(run, 48, kHalos), 0u);
    EXPECT_GT(fx_bench_prims_showing(run, 49, kHalos), 0u) << "the first update after full length";
    for (size_t t : {size_t{0}, size_t{60}, size_t{100}}) EXPECT_EQ(fx_bench_prims_showing(run, t, kSpikes), kSpheres) << t;
}

}  // namespace
