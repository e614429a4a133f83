// b105 draws nothing between the inflow's end and the swirl's start, and
// then every streak, started or not, as sixteen strips. It runs whatever
// textures it finds: a missing one leaves its quads queued without it.
#include <gtest/gtest.h>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench.h"
#include "tests/support/fx_bench_texture_loss.h"

namespace {

TEST(B105InflowSwirl, PausesBetweenTheInflowAndTheSwirl) {
    const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 105));
    ASSERT_EQ(run.ticks.size(), 231u);
    EXPECT_GT(run.ticks[50].prims, 0u);  // the last motes slide into the attacker
    for (int32_t t : {53, 54, 55}) EXPECT_EQ(run.ticks[t].prims, 0u) << t;
    EXPECT_EQ(run.ticks[56].prims, 64u * 16u);
    EXPECT_EQ(run.ticks[56].quads, 0u);
}

TEST(B105InflowSwirl, QuadsAreQueuedWithoutAMissingTexture) {
    const EffectModuleDef& b105 = *effect_module_find(kEffectKindBasic, 105);
    constexpr int32_t kMotes = 0, kSparks = 41;
    // The sparks rise from frame 121, while the swirl hits.
    struct Loss {
        int32_t texture, from_tick;
    };
    for (const Loss& loss : {Loss{kMotes, -1}, Loss{kSparks, -1}, Loss{kSparks, 150}})
        EXPECT_TRUE(test_support::fx_bench_queues_untextured(b105, {loss.texture}, loss.from_tick)) << loss.texture;
}

}  // namespace
