// b023: every update copies the screen before and after its prims, and the
// strands are queued on every update whatever their life. A texture gone while
// it runs leaves its quads queued without it.
#include <gtest/gtest.h>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench.h"
#include "tests/support/fx_bench_texture_loss.h"

namespace {

constexpr int32_t kTendrilStrands = 36;
constexpr uint32_t kStrandQuads = 48 * 6;

TEST(B023TendrilLens, EveryUpdateCopiesTheScreenTwiceAndDrawsItsStrands) {
    const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 23));
    ASSERT_EQ(run.ticks.size(), 251u);
    for (size_t t = 0; t < run.ticks.size(); ++t) {
        const std::vector<std::string>& lines = run.ticks[t].lines;
        ASSERT_FALSE(lines.empty()) << t;
        EXPECT_EQ(lines.front(), "efb 3 -1") << t << ": the copy behind everything comes first";
        EXPECT_EQ(lines.back().rfind("efb 3 ", 0), 0u) << t << ": the second copy comes last";
        EXPECT_EQ(test_support::fx_bench_prims_showing(run, t, kTendrilStrands), kStrandQuads) << t;
    }
}

TEST(B023TendrilLens, QuadsAreQueuedWithoutATextureGoneWhileItRuns) {
    const EffectModuleDef& b023 = *effect_module_find(kEffectKindBasic, 23);
    constexpr int32_t kMotesAndSparks = 45;
    struct Loss {
        int32_t texture, from_tick;
    };
    for (const Loss& loss : {Loss{kTendrilStrands, 30}, Loss{kMotesAndSparks, 30}})
        EXPECT_TRUE(test_support::fx_bench_queues_untextured(b023, {loss.texture}, loss.from_tick)) << loss.texture;
}

}  // namespace
