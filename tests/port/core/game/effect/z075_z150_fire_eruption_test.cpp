// z075 and z150, one template on two timelines: the projectile's light in
// slot 3 rises from the first flight update and falls from the arrival, the
// eruption's light in slot 4 rises from its first update and, after the fade
// request, falls from the second tick after the hit ends.
#include <gtest/gtest.h>

#include <string>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/core_fx_bench_lines.h"
#include "tests/support/fx_bench.h"

namespace {

using test_support::FxBenchRun;
using test_support::bench_lines::light_colour;

struct LightCase {
    size_t frame;
    int slot;
    const char* colour;
};

void expect_lights(int32_t number, const std::vector<LightCase>& cases) {
    const FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindSpecial, number));
    ASSERT_EQ(run.ticks.size(), 151u);
    for (const LightCase& c : cases)
        EXPECT_EQ(light_colour(run.ticks[c.frame], c.slot), c.colour) << number << " frame " << c.frame;
}

TEST(Z075Z150FireEruption, TheTwoLightsFollowTheFlightAndTheEruption) {
    expect_lights(75, {{7, 3, ""},
                       {8, 3, "000000ff"},
                       {62, 3, "000000ff"},
                       {63, 3, "1f0400ff"},
                       {79, 3, "df1c00ff"},
                       {76, 4, ""},
                       {77, 4, "000000ff"},
                       {78, 4, "3f0800ff"},
                       {122, 4, "ff2000ff"},
                       {123, 4, "f31e00ff"},
                       {144, 4, "000000ff"}});
    // Thirty-three frames later, and ended by frame 150 before its fade is done.
    expect_lights(150, {{29, 3, ""},
                        {30, 3, "000000ff"},
                        {96, 3, "1f0400ff"},
                        {112, 3, "df1c00ff"},
                        {112, 4, "000000ff"},
                        {113, 4, "3f0800ff"},
                        {138, 4, "f31e00ff"},
                        {150, 4, "630c00ff"}});
}

}  // namespace
