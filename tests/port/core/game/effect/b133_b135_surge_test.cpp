// The surge modules: a missing texture ends the effect on its start call
// before any binding; the light idles at level 256 at the attacker until the
// charge, then climbs by 2048 a tick.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/core_fx_bench_lines.h"
#include "tests/support/fx_bench.h"

namespace {

using test_support::bench_lines::light_colour;

TEST(Surge, MissingTextureEndsTheStartBeforeAnyBinding) {
    for (int32_t number : {133, 134, 135}) {
        test_support::FxBenchOptions options;
        options.missing_textures = {23};
        const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, number), options);
        EXPECT_EQ(run.start_result, 5) << number;
        EXPECT_TRUE(run.binds.empty()) << number;
        EXPECT_EQ(run.textures, (std::vector<int32_t>{1, 37, 36, 23})) << number;
    }
}

TEST(Surge, LightIdlesThenCharges) {
    const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 133));
    ASSERT_GT(run.ticks.size(), 56u);
    EXPECT_EQ(light_colour(run.ticks[9]), "") << "nothing before frame 10";
    for (int32_t t = 10; t <= 50; ++t) EXPECT_EQ(light_colour(run.ticks[t]), "000103ff") << "frame " << t;
    // Phase 3 from frame 51: 256 + 2048, 4352, 6400, then 6144 + 2048 = 8192 to stay.
    const char* charge[] = {"040923ff", "081143ff", "0c1963ff", "10207fff", "10207fff"};
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(light_colour(run.ticks[51 + i]), charge[i]) << "frame " << 51 + i;
}

}  // namespace
