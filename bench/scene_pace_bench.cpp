// Whether the real program's scenes hold their 30 Hz tick when paced as shipped:
// the program on the synthetic test disc under a private Xvfb, drawing on lavapipe
// (the CPU adapter) in a 1280x960 window. Each scene first runs once unpaced in
// the same data folder, as a player's second start finds it: the GPU driver's
// compiled pipelines then come from the caches. Three paced runs follow; counters
// from the frame loop's own line, the runs' medians: "dropped_ticks" (0 when the
// pace held), "late_share" (ticks that ran late and were caught up) and
// "frames_per_second"; and "dropped_ticks_most", the most one run dropped.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_median.h"
#include "bench/bench_program_disc.h"
#include "bench/bench_program_pace.h"
#include "bench/bench_scenes.h"
#include "tests/support/run_program.h"

namespace {

// One X server, one test disc and one data folder for the whole run.
struct PacedPrograms : BenchProgramDisc {
    PacedPrograms() : BenchProgramDisc(1600, 1200) {}

    test_support::ProgramResult run(const BenchScene& scene, const std::map<std::string, std::string>& env,
                                    bool paced) const {
        test_support::ProgramOptions options;
        options.env_set = env;
        if (!paced) options.env_set.emplace("PORT_TURBO", "1");
        options.timeout_seconds = 300;
        std::vector<std::string> args = {"--disc",      disc, "--window", "1280x960", "--frames",
                                         std::to_string(scene.frames), "--log-every", "0"};
        args.insert(args.end(), scene.args.begin(), scene.args.end());
        return test_support::run_talvor(args, dir.file("data"), options);
    }
};

PacedPrograms& paced_programs() {
    static PacedPrograms p;
    return p;
}

// Each iteration is one paced run; the counters are the runs' medians, and
// "dropped_ticks_most" the most ticks one run dropped.
void paced_scene(benchmark::State& state, const BenchScene& scene,
                 const std::map<std::string, std::string>& env = {}) {
    PacedPrograms& p = paced_programs();
    if (!p.error.empty()) return state.SkipWithError(p.error.c_str());
    if (p.run(scene, env, false).exit_code != 0) return state.SkipWithError("The warm-up run failed");
    std::vector<double> dropped, late, fps;
    for (auto _ : state) {
        const test_support::ProgramResult r = p.run(scene, env, true);
        if (r.exit_code != 0) return state.SkipWithError(("The program failed: " + r.err).c_str());
        const ProgramPace pace = program_pace(r.out);
        if (!pace.found) return state.SkipWithError("The program printed no pacing line");
        dropped.push_back(pace.dropped);
        late.push_back(pace.late_share);
        fps.push_back(program_frames_per_second(r.out));
    }
    state.counters["dropped_ticks"] = bench_median(dropped);
    state.counters["dropped_ticks_most"] = *std::max_element(dropped.begin(), dropped.end());
    state.counters["late_share"] = bench_median(late);
    state.counters["frames_per_second"] = bench_median(fps);
}

void BM_TitlePacedOnLavapipe(benchmark::State& state) { paced_scene(state, kTitleScene); }
BENCHMARK(BM_TitlePacedOnLavapipe)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_HubPacedOnLavapipe(benchmark::State& state) { paced_scene(state, kHubScene); }
BENCHMARK(BM_HubPacedOnLavapipe)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MapPacedOnLavapipe(benchmark::State& state) { paced_scene(state, kMapScene); }
BENCHMARK(BM_MapPacedOnLavapipe)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BattlePacedOnLavapipe(benchmark::State& state) { paced_scene(state, kBattleScene); }
BENCHMARK(BM_BattlePacedOnLavapipe)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BattleWithB008PacedOnLavapipe(benchmark::State& state) {
    paced_scene(state, kEffectBattleScene, effect_gallery_env(paced_programs().dir.file("gallery"), "b008", 1));
}
BENCHMARK(BM_BattleWithB008PacedOnLavapipe)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
