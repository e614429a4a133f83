// The energy beam and its burst once their textures are gone while the effect
// runs: the core, rays, sparks, motes and swirls are queued without them (the
// prim layer leaves them undrawn), so each tick queues as many prims as with
// them, also after the burst's restart, which keeps its handles. Every module
// that draws them refuses to start without them, so they go after the start.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench_texture_loss.h"

namespace {

TEST(FxBeamBurst, QuadsWhoseTexturesGoAreQueuedWithoutThem) {
    struct Case {
        int32_t module;  // a basic attack
        std::set<int32_t> textures;
        int32_t from_tick;  // -1: missing from the start
    };
    const Case cases[] = {
        {0, {49, 37, 2, 45, 40, 1, 36}, 0},    // one beam, the burst restarting at frame 55
        {2, {49, 37, 2, 45, 40, 1, 36}, 0},    // three beams
        {162, {18, 37, 2, 45, 40, 1, 36}, 0},  // the charged beam, the burst restarting at frame 105
    };
    for (const Case& c : cases) {
        const EffectModuleDef& module = *effect_module_find(kEffectKindBasic, c.module);
        EXPECT_TRUE(test_support::fx_bench_queues_untextured(module, c.textures, c.from_tick)) << "b" << c.module;
    }
}

}  // namespace
