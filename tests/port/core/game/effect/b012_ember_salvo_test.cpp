// b012: a missing texture hides only the layers that draw it; the salvo and
// the hits run on as before.
#include <gtest/gtest.h>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench.h"

namespace {

using test_support::FxBenchOptions;
using test_support::FxBenchRun;

std::vector<int32_t> results(const FxBenchRun& run) {
    std::vector<int32_t> out;
    for (const auto& t : run.ticks) out.push_back(t.result);
    return out;
}

TEST(B012EmberSalvo, AMissingTextureLeavesItsLayersQueuedWithoutIt) {
    const EffectModuleDef* b012 = effect_module_find(kEffectKindBasic, 12);
    ASSERT_NE(b012, nullptr);
    const FxBenchRun plain = test_support::fx_bench_run(*b012);
    constexpr size_t kSprayTick = 100;  // shots and spray both fly
    ASSERT_GT(plain.ticks.size(), kSprayTick);
    struct Case {
        int32_t missing;
        bool drawn;  // whether a layer draws with it
    };
    for (const Case& c : {Case{40, true}, Case{41, true}, Case{1, false}}) {
        FxBenchOptions options;
        options.missing_textures = {c.missing};
        const FxBenchRun run = test_support::fx_bench_run(*b012, options);
        EXPECT_EQ(results(run), results(plain)) << c.missing;
        // Every quad is queued all the same; the layer's quads only lose their texture.
        EXPECT_EQ(run.ticks[kSprayTick].quads, plain.ticks[kSprayTick].quads) << c.missing;
        EXPECT_EQ(run.ticks[kSprayTick].hash != plain.ticks[kSprayTick].hash, c.drawn) << c.missing;
    }
}

}  // namespace
