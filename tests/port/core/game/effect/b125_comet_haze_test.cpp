// b125's haze: from frame 15 it queues a screen copy before its prims (bucket
// -1) and one after them on every tick; its rays open with the burst, drawn
// from the tick after their first opening step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench.h"

namespace {

constexpr int32_t kRayTexture = 37;
constexpr uint32_t kRays = 32;

std::vector<std::string> efb_lines(const test_support::FxBenchTick& tick) {
    std::vector<std::string> out;
    for (const std::string& line : tick.lines) {
        if (line.rfind("efb ", 0) == 0) out.push_back(line);
    }
    return out;
}

TEST(CometHaze, ScreenCopiesAndRays) {
    const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 125));
    ASSERT_GT(run.ticks.size(), 120u);
    EXPECT_TRUE(efb_lines(run.ticks[14]).empty());
    for (size_t t = 15; t < run.ticks.size(); ++t) {
        const std::vector<std::string> c = efb_lines(run.ticks[t]);
        ASSERT_EQ(c.size(), 2u) << "tick " << t;
        EXPECT_EQ(c[0], "efb 3 -1") << "tick " << t;
    }
    EXPECT_EQ(test_support::fx_bench_prims_showing(run, 117, kRayTexture), 0u) << "the burst's first tick: not open yet";
    EXPECT_EQ(test_support::fx_bench_prims_showing(run, 118, kRayTexture), kRays);
}

}  // namespace
