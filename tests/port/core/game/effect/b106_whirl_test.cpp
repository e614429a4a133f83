// b106 needs every texture it asks for, also those nothing draws.
#include <gtest/gtest.h>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench.h"

namespace {

TEST(B106Whirl, AnyMissingTextureEndsItAtTheStart) {
    const EffectModuleDef* b106 = effect_module_find(kEffectKindBasic, 106);
    ASSERT_NE(b106, nullptr);
    // The tube's, the undrawn spare of the whirl, and the last of the record no tick reads.
    for (int32_t missing : {42, 37, 36}) {
        test_support::FxBenchOptions options;
        options.missing_textures = {missing};
        const test_support::FxBenchRun run = test_support::fx_bench_run(*b106, options);
        EXPECT_EQ(run.start_result, 5) << missing;
        EXPECT_TRUE(run.ticks.empty()) << missing;
    }
}

}  // namespace
