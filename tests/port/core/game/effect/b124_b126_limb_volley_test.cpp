// The limb volley's flashes: each emitter's flash (blob and spike) shows from
// the tick its level starts and is gone once the level reaches 7; before the
// first level rises the volley draws nothing.
#include <gtest/gtest.h>

#include <vector>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench.h"

namespace {

constexpr int32_t kLimbFlashTexture = 5;
constexpr int32_t kFlashLevels = 6;  // levels 1 to 6 show the flash

TEST(LimbVolley, FlashesShowForSixLevelsFromEachEmittersStart) {
    struct Case {
        int32_t number;
        std::vector<int32_t> starts;
    };
    for (const Case& c : {Case{124, {62, 67}}, Case{126, {77, 85, 104}}}) {
        const test_support::FxBenchRun run = test_support::fx_bench_run(*effect_module_find(kEffectKindBasic, c.number));
        ASSERT_GT(run.ticks.size(), 115u);
        for (int32_t t = 0; t < c.starts.front(); ++t) EXPECT_EQ(run.ticks[t].prims, 0u) << c.number << " tick " << t;
        for (int32_t t = c.starts.front(); t < 115; ++t) {
            uint32_t flashing = 0;
            for (int32_t from : c.starts) flashing += t >= from && t < from + kFlashLevels ? 2 : 0;
            EXPECT_EQ(test_support::fx_bench_prims_showing(run, t, kLimbFlashTexture), flashing) << c.number << " tick " << t;
        }
    }
}

}  // namespace
