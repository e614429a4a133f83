// The skyfall as b099 draws it: a missing texture refuses the start, and the
// light's charge, travel and landing.
#include <gtest/gtest.h>

#include <string>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench.h"

namespace {

using test_support::FxBenchRun;

const EffectModuleDef& b099() {
    const EffectModuleDef* def = effect_module_find(kEffectKindBasic, 99);
    EXPECT_NE(def, nullptr);
    return *def;
}

// The tick's light line less its leading "light 3 4 ", or "" when it sets none.
std::string light_setting(const FxBenchRun& run, int32_t tick) {
    for (const std::string& l : run.ticks[tick].lines)
        if (l.rfind("light 3 4 ", 0) == 0) return l.substr(10);
    return "";
}

TEST(B099Skyfall, AnyMissingTextureRefusesTheStartAndBindsNothing) {
    for (int32_t missing : {1, 37, 65, 23}) {
        test_support::FxBenchOptions options;
        options.missing_textures = {missing};
        const FxBenchRun run = test_support::fx_bench_run(b099(), options);
        EXPECT_EQ(run.start_result, 5) << missing;
        EXPECT_TRUE(run.ticks.empty()) << missing;
        EXPECT_TRUE(run.binds.empty()) << missing;
    }
}

TEST(B099Skyfall, LightChargesTravelsAndLandsOnTheTarget) {
    const FxBenchRun run = test_support::fx_bench_run(b099());
    ASSERT_GT(run.ticks.size(), 80u);
    EXPECT_EQ(light_setting(run, 9), "");
    // Level 256 of (0xFF, 0xB0, 0): (3, 2, 0) on the actor's point.
    const Vec actor = test_support::fx_bench_owner_point(0);
    char charge[96];
    std::snprintf(charge, sizeof charge, "030200ff %.4f %.4f %.4f ", actor.x, actor.y, actor.z);
    EXPECT_EQ(light_setting(run, 10).rfind(charge, 0), 0u) << light_setting(run, 10);
    EXPECT_EQ(light_setting(run, 48).rfind(charge, 0), 0u);
    EXPECT_EQ(light_setting(run, 49).rfind("231800ff", 0), 0u);  // level 2304 after the first power-up step
    // After the 25 transfer updates it stands 27600 / 32768 of the way, then jumps onto the target.
    const Vec target = test_support::fx_bench_target_point(0);
    const float s = 27600.0f;
    char travelled[96], landed[96];
    std::snprintf(travelled, sizeof travelled, "ffb000ff %.4f ", actor.x + (target.x - actor.x) * s / 32768.0f);
    std::snprintf(landed, sizeof landed, "ffb000ff %.4f %.4f %.4f ", target.x, target.y, target.z);
    EXPECT_EQ(light_setting(run, 75).rfind(travelled, 0), 0u) << light_setting(run, 75);
    EXPECT_EQ(light_setting(run, 76).rfind(landed, 0), 0u) << light_setting(run, 76);
}

}  // namespace
