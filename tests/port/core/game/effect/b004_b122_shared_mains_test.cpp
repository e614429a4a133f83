// The stream modules and the orb-shot modules share one main each; whether a
// missing texture refuses the start is each module's own value.
#include <gtest/gtest.h>

#include <cstdint>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench.h"

namespace {

struct MissingTextureCase {
    int32_t number;
    bool refuses;
};

// b004 and the orb shots answer 5 before binding anything; b005, b016 and
// b122 start both parts whatever their textures and run on.
constexpr MissingTextureCase kMissingTextureCases[] = {
    {4, true}, {5, false}, {16, false}, {122, false}, {28, true}, {32, true}, {34, true},
};

TEST(SharedModuleMains, AMissingTextureRefusesTheStartOnlyWhereTheModuleSaysSo) {
    for (const MissingTextureCase& c : kMissingTextureCases) {
        test_support::FxBenchOptions options;
        options.all_textures_missing = true;
        const test_support::FxBenchRun run =
            test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, c.number), options);
        if (c.refuses) {
            EXPECT_EQ(run.start_result, 5) << c.number;
            EXPECT_TRUE(run.binds.empty()) << c.number;
            EXPECT_TRUE(run.ticks.empty()) << c.number;
        } else {
            EXPECT_EQ(run.start_result, 0) << c.number;
            EXPECT_FALSE(run.binds.empty()) << c.number;
            EXPECT_FALSE(run.ticks.empty()) << c.number;
        }
    }
}

}  // namespace
