#include "tests/support/fx_bench_texture_loss.h"

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/fx_bench.h"

namespace test_support {

namespace {

// What the bench shows for a textured prim whose texture reference is empty.
constexpr int32_t kNoTexture = -2;
// Past this many faults only their count is told.
constexpr size_t kToldFaults = 8;

}  // namespace

testing::AssertionResult fx_bench_queues_untextured(const EffectModuleDef& module, const std::set<int32_t>& textures,
                                                    int32_t from_tick) {
    const FxBenchRun full = fx_bench_run(module);
    FxBenchOptions options;
    options.missing_textures = textures;
    options.textures_gone_from_tick = from_tick;
    const FxBenchRun lost = fx_bench_run(module, options);
    std::vector<std::string> faults;
    size_t untold = 0;
    const auto fault = [&](const std::string& sentence) {
        if (faults.size() < kToldFaults) {
            faults.push_back(sentence);
        } else {
            ++untold;
        }
    };
    if (lost.start_result != full.start_result) {
        fault("the start answers " + std::to_string(lost.start_result) + " instead of " +
              std::to_string(full.start_result));
    }
    if (lost.ticks.size() != full.ticks.size()) {
        fault("it runs " + std::to_string(lost.ticks.size()) + " ticks instead of " +
              std::to_string(full.ticks.size()));
    }
    uint32_t shown = 0;
    const size_t ticks = std::min(lost.ticks.size(), full.ticks.size());
    for (size_t t = static_cast<size_t>(std::max(from_tick, 0)); t < ticks; ++t) {
        uint32_t showed = 0;
        for (int32_t texture : textures) {
            showed += fx_bench_prims_showing(full, t, texture);
            if (fx_bench_prims_showing(lost, t, texture) != 0) {
                fault("tick " + std::to_string(t) + " still shows texture " + std::to_string(texture));
            }
        }
        shown += showed;
        const uint32_t bare = fx_bench_prims_showing(lost, t, kNoTexture);
        const uint32_t bare_before = fx_bench_prims_showing(full, t, kNoTexture);
        if (lost.ticks[t].prims != full.ticks[t].prims || bare != bare_before + showed) {
            fault("tick " + std::to_string(t) + " queues " + std::to_string(lost.ticks[t].prims) + " prims, " +
                  std::to_string(bare) + " without a texture, instead of " + std::to_string(full.ticks[t].prims) +
                  " and " + std::to_string(bare_before + showed));
        }
    }
    if (shown == 0) fault("those textures show on no tick from " + std::to_string(from_tick));
    if (faults.empty()) return testing::AssertionSuccess();
    testing::AssertionResult failure = testing::AssertionFailure();
    for (const std::string& f : faults) failure << f << "\n";
    if (untold != 0) failure << "and " << untold << " more\n";
    return failure;
}

}  // namespace test_support
