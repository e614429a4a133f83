// The orb shot once its textures are gone while the effect runs: its spikes,
// tendrils and sparks are queued without them (the prim layer leaves them
// undrawn), so each tick queues as many prims as with them. Every module that
// draws it refuses to start without them, so they go after the start.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench_texture_loss.h"

namespace {

TEST(FxOrbShot, QuadsWhoseTexturesGoAreQueuedWithoutThem) {
    struct Case {
        int32_t module;  // a basic attack
        std::set<int32_t> textures;
        int32_t from_tick;  // -1: missing from the start
    };
    const Case cases[] = {
        {28, {45, 40, 1, 36, 18}, 0},  // the shot
        {32, {45, 40, 1, 36}, 0},      // the blast
        {170, {45, 40, 1, 36}, 0},     // the vortex beam
    };
    for (const Case& c : cases) {
        const EffectModuleDef& module = *effect_module_find(kEffectKindBasic, c.module);
        EXPECT_TRUE(test_support::fx_bench_queues_untextured(module, c.textures, c.from_tick)) << "b" << c.module;
    }
}

}  // namespace
