// b025: the smoke puffs and the flash card add nothing while their alpha is 0;
// the flash shows one alpha-blended card in its first phase and the additive
// card on top from the next.
#include <gtest/gtest.h>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench.h"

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

}  // namespace
