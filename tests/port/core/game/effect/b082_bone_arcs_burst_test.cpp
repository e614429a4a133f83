// b082: a texture gone while it runs leaves the bone arcs queued without it.
#include <gtest/gtest.h>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench.h"
#include "tests/support/fx_bench_texture_loss.h"

namespace {

TEST(B082BoneArcsBurst, ArcsAreQueuedWithoutATextureGoneWhileItRuns) {
    constexpr int32_t kArcs = 17;
    EXPECT_TRUE(test_support::fx_bench_queues_untextured(*effect_module_find(kEffectKindBasic, 82), {kArcs}, 10));
}

}  // namespace
