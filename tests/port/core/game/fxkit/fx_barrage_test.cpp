// The barrage, blast and ember cloud without their textures: every quad that
// would show a missing texture is queued without one (the prim layer leaves it
// undrawn), so each tick queues as many prims as with the textures. These
// modules start without their textures, so they are missing from the start.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench_texture_loss.h"

namespace {

TEST(FxBarrage, QuadsWhoseTexturesAreMissingAreQueuedWithoutThem) {
    struct Case {
        int32_t module;  // a basic attack
        std::set<int32_t> textures;
        int32_t from_tick;  // -1: missing from the start
    };
    const Case cases[] = {
        {7, {46, 18, 1, 22, 40, 7, 38, 0}, -1},
        {10, {46, 18, 1, 22, 41, 7, 38, 0}, -1},
        {11, {46, 18, 1, 22, 41, 7, 38, 0}, -1},
    };
    for (const Case& c : cases) {
        const EffectModuleDef& module = *effect_module_find(kEffectKindBasic, c.module);
        EXPECT_TRUE(test_support::fx_bench_queues_untextured(module, c.textures, c.from_tick)) << "b" << c.module;
    }
}

}  // namespace
