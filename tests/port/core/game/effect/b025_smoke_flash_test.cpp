// b025: the smoke puffs and the flash card add nothing while their alpha is 0;
// the flash shows one alpha-blended card in its first phase and the additive
// card on top from the next. A texture gone while it runs leaves its quads
// queued without it.
#include <gtest/gtest.h>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench.h"
#include "tests/support/fx_bench_texture_loss.h"

namespace {

using test_support::fx_bench_prims_showing;

constexpr int32_t kPuffs = 1, kFlash = 57, kStrands = 36;
constexpr uint32_t kPuffCount = 128;

TEST(B025SmokeFlash, PuffsAndCardsShowOnlyOnceTheyHaveAlpha) {
    const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 25));
    ASSERT_EQ(run.ticks.size(), 204u);
    struct Case {
        size_t tick;
        uint32_t puffs, cards;
    };
    // The column's ramp of 768 a tick gives alpha 0 after one step and 1 after two;
    // the flash card grows from frame 59 and doubles from frame 71.
    for (const Case& c : {Case{12, 0, 0}, Case{13, kPuffCount, 0}, Case{59, kPuffCount, 0}, Case{60, kPuffCount, 1},
                          Case{70, kPuffCount, 1}, Case{71, kPuffCount, 2}, Case{150, kPuffCount, 2}}) {
        EXPECT_EQ(fx_bench_prims_showing(run, c.tick, kPuffs), c.puffs) << c.tick;
        EXPECT_EQ(fx_bench_prims_showing(run, c.tick, kFlash), c.cards) << c.tick;
    }
    // The strands and ribbons draw from the first update, all collapsed.
    EXPECT_EQ(fx_bench_prims_showing(run, 10, kStrands), 96u * 6 + 32u * 10);
    EXPECT_EQ(run.ticks.back().result, 5);
}

TEST(B025SmokeFlash, QuadsAreQueuedWithoutATextureGoneWhileItRuns) {
    const EffectModuleDef& b025 = *effect_module_find(kEffectKindBasic, 25);
    // Both flash cards show from frame 71.
    struct Loss {
        int32_t texture, from_tick;
    };
    for (const Loss& loss : {Loss{kPuffs, 20}, Loss{kFlash, 75}})
        EXPECT_TRUE(test_support::fx_bench_queues_untextured(b025, {loss.texture}, loss.from_tick)) << loss.texture;
    // The ribbons share their texture with the comet strands queued before them:
    // 32 ribbons of 10 segments on every update.
    EXPECT_TRUE(test_support::fx_bench_queues_own_untextured(
        b025, kStrands, 20, [](const test_support::FxBenchRun&, size_t) { return 32u * 10; }));
}

}  // namespace
