#pragma once
// A module's draws with textures taken away, against its run with all of them:
// a module that queues a quad whose texture is missing, without the texture,
// queues as many prims on every tick as with it, the lost textures' prims now
// showing none. Main thread only.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "port/core/src/game/effect/effect_module_table.h"

namespace test_support {

// Runs `module` with every texture, then with `textures` gone from tick
// `from_tick` on (-1: from the start, takes included), and compares the ticks
// from there on. Fails, telling the ticks, when a tick queues other prims than
// with them, or when those textures showed on no tick (nothing was compared).
testing::AssertionResult fx_bench_queues_untextured(const EffectModuleDef& module, const std::set<int32_t>& textures,
                                                    int32_t from_tick);

}  // namespace test_support
