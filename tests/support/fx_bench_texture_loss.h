#pragma once
// A module's draws with textures taken away, against its run with all of them:
// a module that queues a quad whose texture is missing, without the texture,
// queues as many prims on every tick as with it, the lost textures' prims now
// showing none. Main thread only.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench.h"

namespace test_support {

// A system texture among the textures taken away: kFxBenchSystemTexture + its
// index, as fx_bench_prims_showing names it.
inline constexpr int32_t kFxBenchSystemTexture = 128;

// Runs `module` with every texture, then with `textures` gone from tick
// `from_tick` on (-1: from the start, takes included), and compares the ticks
// from there on. Fails, telling the ticks, when a tick queues other prims than
// with them, or when those textures showed on no tick (nothing was compared).
// Both runs stop after `max_ticks`, for a long effect whose first ticks tell.
testing::AssertionResult fx_bench_queues_untextured(const EffectModuleDef& module, const std::set<int32_t>& textures,
                                                    int32_t from_tick,
                                                    int32_t max_ticks = FxBenchOptions{}.max_ticks);

// How many of a tick's prims that show the texture, in the run with every
// texture, are the module's own: the last ones that show it.
using FxBenchOwnPrims = uint32_t (*)(const FxBenchRun& full, size_t tick);

// Where a kit the module calls shows the same texture before the module's own
// prims do, and may drop its own without it: compares only the module's own.
// With `texture` gone from `from_tick` on, each tick's last prims without a
// texture are the module's own prims of the run with it, alike and in order
// (bucket, tag and bytes). Fails, telling the tick, when they are not, when
// the texture still shows, or when no own prim showed it.
testing::AssertionResult fx_bench_queues_own_untextured(const EffectModuleDef& module, int32_t texture,
                                                        int32_t from_tick, FxBenchOwnPrims own);

// Prims that show a texture, of one tag or (0) of any.
struct FxBenchShown {
    int32_t texture;
    uint32_t tag = 0;
};

// A run with one texture missing from the start (`lost`) against the run with
// every texture (`full`), both made with FxBenchOptions::keep_line_hashes:
// the same start, epilog and length, and each tick whole alike, its answer,
// its draws of `rand` and every line in order (each prim's bucket, tag and
// bytes, each screen copy, light and look-up), but that the prims that showed
// the missing texture now show none. With `dropped`, the look of the prims of
// the parts that do not run, only counts are compared: the same answers (but
// for a hit that only parts that do not run tell), every texture but the
// missing one shown by as many prims of each tag, fewer of the dropped look
// left over the run (as many as parts that run and share that look queue),
// and the missing texture's prims possibly gone with their part.
testing::AssertionResult fx_bench_draws_without(const FxBenchRun& full, const FxBenchRun& lost, int32_t missing,
                                                const std::vector<FxBenchShown>& dropped = {});

}  // namespace test_support
