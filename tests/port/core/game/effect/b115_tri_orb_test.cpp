// b115 holds camera slot 0 where it stood at the start, and bobs it with a
// shrinking amplitude from the landing on.
#include <gtest/gtest.h>

#include <string>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench.h"

namespace {

std::string camera_line(const test_support::FxBenchTick& tick, const std::string& what) {
    for (const std::string& l : tick.lines)
        if (l.rfind(what + " ", 0) == 0) return l;
    return "";
}

TEST(B115TriOrb, CameraIsHeldAndBobsAfterTheLanding) {
    const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 115));
    ASSERT_EQ(run.ticks.size(), 154u);
    // The bench's slot 0 eye stands at (0, 40, 300), its interest at the origin.
    struct Case {
        int32_t tick;
        const char* eye;
        const char* interest;
    };
    const Case cases[] = {
        {0, "eye 0 0.0000 40.0000 300.0000", "interest 0 0.0000 0.0000 0.0000"},
        {100, "eye 0 0.0000 48.0000 300.0000", "interest 0 0.0000 8.0000 0.0000"},
        {101, "eye 0 0.0000 40.0000 300.0000", "interest 0 0.0000 0.0000 0.0000"},
        {102, "eye 0 0.0000 32.4571 300.0000", "interest 0 0.0000 -7.5429 0.0000"},
        {104, "eye 0 0.0000 47.0857 300.0000", "interest 0 0.0000 7.0857 0.0000"},
        {134, "eye 0 0.0000 39.7714 300.0000", "interest 0 0.0000 -0.2286 0.0000"},
        {135, "eye 0 0.0000 40.0000 300.0000", "interest 0 0.0000 0.0000 0.0000"},
        {153, "", ""},  // the tick on which the part ends sets no camera
    };
    for (const Case& c : cases) {
        EXPECT_EQ(camera_line(run.ticks[c.tick], "eye"), c.eye) << c.tick;
        EXPECT_EQ(camera_line(run.ticks[c.tick], "interest"), c.interest) << c.tick;
    }
}

}  // namespace
