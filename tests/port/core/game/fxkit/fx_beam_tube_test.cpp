// The beam tube without its skin's texture: the skin's quads are queued
// without it (the prim layer leaves them undrawn) beside the refraction quads,
// so each tick queues as many prims as with it. These modules start without
// it, so it is missing from the start.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench_texture_loss.h"

namespace {

TEST(FxBeamTube, SkinQuadsAreQueuedWithoutTheirTexture) {
    struct Case {
        int32_t module;  // a basic attack
        std::set<int32_t> textures;
        int32_t from_tick;  // -1: missing from the start
    };
    const Case cases[] = {
        {37, {49}, -1},
        {142, {49}, -1},
    };
    for (const Case& c : cases) {
        const EffectModuleDef& module = *effect_module_find(kEffectKindBasic, c.module);
        EXPECT_TRUE(test_support::fx_bench_queues_untextured(module, c.textures, c.from_tick)) << "b" << c.module;
    }
}

}  // namespace
