// b014's zoom blur gains a layer of four screen quads every other frame up to
// eight and loses them near the end; the camera shakes for eleven frames after
// the blow and is put back on the twelfth.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench.h"

namespace {

constexpr size_t kBlow = 74;

size_t eye_moves(const test_support::FxBenchTick& t) {
    return std::count_if(t.lines.begin(), t.lines.end(), [](const std::string& l) { return l.rfind("eye -1 ", 0) == 0; });
}

TEST(B014ZoomBlast, TheBlurSwellsAndTheCameraShakesAfterTheBlow) {
    const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, 14));
    ASSERT_EQ(run.ticks.size(), 120u);
    // Before the trails start the zoom's screen quads are all there is.
    const struct {
        size_t tick;
        uint32_t layers;
    } zoom[] = {{0, 1}, {1, 1}, {2, 2}, {13, 7}, {14, 8}, {53, 8}};
    for (const auto& z : zoom) EXPECT_EQ(run.ticks[z.tick].quads, 4 * z.layers) << z.tick;
    EXPECT_EQ(run.ticks[kBlow].result, 1);
    EXPECT_EQ(eye_moves(run.ticks[kBlow]), 0u);
    for (size_t t = kBlow + 1; t <= kBlow + 12; ++t) EXPECT_EQ(eye_moves(run.ticks[t]), 1u) << t;
    EXPECT_EQ(eye_moves(run.ticks[kBlow + 13]), 0u);
}

}  // namespace
