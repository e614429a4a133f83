/*
 * Compares a recorded bench run with the contract of its module and collects one sentence per
 * difference, each led by the module's name. A fault does not end the check, so one call can
 * report several, and an empty list means that no comparison failed. Values of the whole run come
 * first, then the tick answers, then a pass over the ticks that also gathers the light and quad
 * figures judged after it. The request flags and `ticks_without_monsters` are not compared here.
 */
#include "tests/support/fx_contract.h"

#include <algorithm>

namespace test_support {

std::vector<std::string> fx_contract_check(const FxContract& c, const FxBenchRun& run) {
    std::vector<std::string> faults;
    auto fault = [&](const std::string& text) { faults.push_back(std::string(c.module) + ": " + text); };
    if (run.start_result != c.start_result)
        fault("the start answers " + std::to_string(run.start_result) + ", not " + std::to_string(c.start_result));
    if (run.textures != c.textures) fault("the textures taken differ");
    if (run.system_textures != c.system_textures) fault("the system textures taken differ");
    if (run.binds != c.binds) fault("the attachment points bound differ");
    if (run.start_rand_draws != c.rand_per_start) fault("the start draws " + std::to_string(run.start_rand_draws));

    std::vector<int32_t> expected;
    // Unrolls the run-lengths to one answer per tick: {0, 3} then {1, 1} becomes 0, 0, 0, 1, so
    // the size is also the expected tick count.
    for (const FxResultRun& r : c.results) expected.insert(expected.end(), r.ticks, r.result);
    if (expected.size() != run.ticks.size())
        fault("it runs " + std::to_string(run.ticks.size()) + " ticks, not " + std::to_string(expected.size()));
    for (size_t t = 0; t < std::min(expected.size(), run.ticks.size()); ++t) {
        if (run.ticks[t].result != expected[t]) {
            fault("tick " + std::to_string(t) + " answers " + std::to_string(run.ticks[t].result) + ", not " +
                  std::to_string(expected[t]));
            // One mismatch is enough: a timeline shifted by a tick could otherwise add a fault for
            // many later ticks.
            break;
        }
    }
    int32_t light_ticks = 0;
    uint32_t most_quads = 0;
    for (size_t t = 0; t < run.ticks.size(); ++t) {
        const FxBenchTick& k = run.ticks[t];
        if (k.lights > 0) ++light_ticks;
        most_quads = std::max(most_quads, k.quads);
        // An entry in `rand_ticks` replaces the common count; if a tick is listed twice, the last
        // entry counts.
        uint32_t draws = c.rand_per_tick;
        for (const FxRandTick& r : c.rand_ticks)
            if (r.tick == static_cast<int32_t>(t)) draws = r.draws;
        // Both ends belong to the span; the default 0 to -1 holds no tick.
        const bool free = static_cast<int32_t>(t) >= c.rand_free.first && static_cast<int32_t>(t) <= c.rand_free.last;
        if (!free && k.rand_draws != draws) fault("tick " + std::to_string(t) + " draws " + std::to_string(k.rand_draws));
        if (k.prims_past_arena != 0)
            fault("tick " + std::to_string(t) + " queues " + std::to_string(k.prims_past_arena) + " prims past the arena");
        if (k.textures_refused != 0)
            fault("tick " + std::to_string(t) + " has " + std::to_string(k.textures_refused) + " textures refused");
    }
    if (light_ticks != c.light_ticks) fault(std::to_string(light_ticks) + " ticks set a light");
    if (most_quads > c.max_quads) fault("a tick queues " + std::to_string(most_quads) + " quads");
    if (run.epilog_lines != c.epilog) fault("the epilog differs");
    if (run.bad_prims != 0) fault(std::to_string(run.bad_prims) + " prims break the prim layer's rules");
    if (!run.outside_untouched) fault("a byte past the work area changed");
    return faults;
}

}  // namespace test_support
