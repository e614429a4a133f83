// b142's tube leaves from between the attacker's points 0 and 1, where its
// light flares in steps of a quarter before the tube opens.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/core_fx_bench_lines.h"
#include "tests/support/fx_bench.h"

namespace {

using test_support::bench_lines::light_line;

TEST(GlassTubeModule, LightFlaresBetweenTheAttackersFirstTwoPoints) {
    constexpr int32_t kFirstTubeTick = 10;
    const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 142));
    ASSERT_GT(run.ticks.size(), static_cast<size_t>(kFirstTubeTick + 4));
    EXPECT_EQ(run.ticks[kFirstTubeTick - 1].lights, 0u);

    const Vec p0 = test_support::fx_bench_owner_point(0), p1 = test_support::fx_bench_owner_point(1);
    char where[64];
    std::snprintf(where, sizeof where, " %.4f %.4f %.4f ", (p0.x + p1.x) / 2, (p0.y + p1.y) / 2, (p0.z + p1.z) / 2);
    // Levels 0x400, 0x800, 0xC00, 0x1000 of the colour 00 40 FF, then held.
    const char* colours[] = {"00040fff", "00081fff", "000c2fff", "00103fff", "00103fff"};
    for (int32_t n = 0; n < 5; ++n) {
        const std::string l = light_line(run.ticks[kFirstTubeTick + n]);
        EXPECT_NE(l.find(where), std::string::npos) << l;
        EXPECT_NE(l.find(colours[n]), std::string::npos) << "tick " << kFirstTubeTick + n << ": " << l;
    }
}

}  // namespace
