// b092 copies the screen twice a tick, first before everything and then just
// before its lens and warp rings; a missing texture refuses its start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench.h"

namespace {

const EffectModuleDef& b092() { return *effect_module_find(kEffectKindBasic, 92); }

TEST(B092WarpOrb, CopiesTheScreenBeforeEverythingAndBeforeItsLens) {
    const test_support::FxBenchRun run = test_support::fx_bench_run(b092());
    ASSERT_FALSE(run.ticks.empty());
    for (size_t t = 0; t < run.ticks.size() - 1; ++t) {
        std::vector<std::string> copies;
        for (const std::string& l : run.ticks[t].lines)
            if (l.rfind("efb ", 0) == 0) copies.push_back(l);
        ASSERT_EQ(copies.size(), 2u) << t;
        EXPECT_EQ(copies[0], "efb 3 -1") << t;
        EXPECT_EQ(run.ticks[t].lines.front(), "efb 3 -1") << t;
    }
}

TEST(B092WarpOrb, AnyMissingTextureRefusesTheStart) {
    for (int32_t missing : {45, 40, 1, 36}) {
        test_support::FxBenchOptions options;
        options.missing_textures = {missing};
        const test_support::FxBenchRun run = test_support::fx_bench_run(b092(), options);
        EXPECT_EQ(run.start_result, 5) << missing;
        EXPECT_TRUE(run.binds.empty()) << missing;
    }
}

}  // namespace
