// What a frame of the real program costs the processor, scene by scene: the
// program on the synthetic test disc under a private Xvfb, on Dawn's Null device
// (which draws nothing), unpaced, with its status line every 10 frames. At each
// status line the processor time of all its threads (user and system, from the
// scheduler's own count) is read; two chosen lines give the milliseconds a frame
// between them: the frame loop with its scene, the effect runner, the GX layer
// and the renderer, all that a player's machine runs but the GPU.
// Counters: "cpu_ms" per frame, and ratios measured in the same run: "vs_goal",
// the frame's time over its goal (at most 1 when met: 1.5 ms for the title, hub
// and map, 3 ms for a battle with one busy effect, 5 ms with four), the battle's
// "late_vs_early" (frames 750-930 over frames 150-330, which is above 1 when
// something grows with the frames run) and the effects' "vs_battle" (their frames
// over the battle's own before they started). The effects are measured from the
// frame the gallery says it started them, as that frame moves with the battle's
// opening; their counters are the medians of three runs.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_median.h"
#include "bench/bench_program_disc.h"
#include "bench/bench_scenes.h"
#include "platform/start/platform.h"
#include "tests/support/run_program.h"

namespace {

constexpr int kStatusEvery = 10;
constexpr double kSceneGoalMs = 1.5;
constexpr double kOneEffectGoalMs = 3.0;
constexpr double kFourEffectsGoalMs = 5.0;

// One X server and one test disc for the whole run.
struct Programs : BenchProgramDisc {
    Programs() : BenchProgramDisc(1024, 768) {}
};

Programs& programs() {
    static Programs p;
    return p;
}

// Processor time of every thread the process has had, in nanoseconds. A thread
// that has ended keeps the time last read for it: summing only the threads alive
// now made the total fall when one ended, and a frame's time wrap round.
struct ProcessCpu {
    std::map<std::string, uint64_t> by_thread;

    uint64_t now(int pid) {
        std::error_code ec;
        for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
            std::ifstream in(task.path() / "schedstat");
            uint64_t ns = 0;
            if (in >> ns) by_thread[task.path().filename().string()] = ns;
        }
        uint64_t total = 0;
        for (const auto& [thread, ns] : by_thread) total += ns;
        return total;
    }
};

// The processor time read after the status lines of a run, by the frame of the
// last line read. Lines that arrive together (a busy machine lets the pipe fill)
// share one reading, which belongs to the last of them only.
struct Run {
    std::map<int, uint64_t> cpu_at_frame;
    int effects_started = -1;  // the frame of the gallery's first start line
    std::string error;

    // Milliseconds a frame between the first reading at or after frame `from` and
    // the last at or before frame `to`; 0 when there are not two of them.
    double ms_per_frame(int from, int to) const {
        const auto a = cpu_at_frame.lower_bound(from);
        auto b = cpu_at_frame.upper_bound(to);
        if (a == cpu_at_frame.end() || b == cpu_at_frame.begin()) return 0.0;
        --b;
        if (b->first <= a->first) return 0.0;
        return static_cast<double>(b->second - a->second) / 1e6 / (b->first - a->first);
    }
};

Run run_program_frames(int frames, std::vector<std::string> extra_args, const std::map<std::string, std::string>& env) {
    Programs& p = programs();
    Run run;
    if (!p.error.empty()) {
        run.error = p.error;
        return run;
    }
    test_support::TempDir data;
    test_support::ProgramOptions options;
    test_support::on_null_device(options);
    options.env_set.emplace("PORT_TURBO", "1");
    for (const auto& [name, value] : env) options.env_set[name] = value;
    options.timeout_seconds = 600;
    size_t parsed = 0;
    ProcessCpu cpu;
    options.on_output = [&run, &parsed, &cpu](const test_support::ProgramResult& so_far, int pid) {
        const uint64_t now = cpu.now(pid);
        static const std::string kLine = "[port] frame ";
        int last = -1;
        for (size_t at = so_far.out.find(kLine, parsed); at != std::string::npos; at = so_far.out.find(kLine, parsed)) {
            const size_t end = so_far.out.find('\n', at);
            if (end == std::string::npos) break;
            last = std::atoi(so_far.out.c_str() + at + kLine.size());
            parsed = end;
        }
        if (last >= 0) run.cpu_at_frame[last] = now;
        static const std::string kStarted = " started in slot ";
        if (run.effects_started < 0) {
            const size_t at = so_far.out.find(kStarted);
            const size_t frame = at == std::string::npos ? at : so_far.out.find(" at frame ", at);
            if (frame != std::string::npos) run.effects_started = std::atoi(so_far.out.c_str() + frame + 10);
        }
    };
    std::vector<std::string> args = {"--disc", p.disc, "--window", "640x480", "--frames", std::to_string(frames),
                                     "--log-every", std::to_string(kStatusEvery)};
    args.insert(args.end(), extra_args.begin(), extra_args.end());
    const test_support::ProgramResult r = test_support::run_talvor(args, data.file("data"), options);
    if (r.exit_code != 0) run.error = "The program failed: " + r.err;
    return run;
}

// Reports the frames from..to of one run per iteration, against `goal_ms` when there
// is one; the run's result for more counters.
Run measure(benchmark::State& state, int frames, int from, int to, double goal_ms,
            const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {}) {
    Run run;
    for (auto _ : state) {
        run = run_program_frames(frames, args, env);
        if (run.error.empty() && run.ms_per_frame(from, to) <= 0.0)
            run.error = "The status lines of frames " + std::to_string(from) + " to " + std::to_string(to) +
                        " arrived together (the machine is too busy): no time measured";
        if (!run.error.empty()) {
            state.SkipWithError(run.error.c_str());
            return run;
        }
        state.SetIterationTime(run.ms_per_frame(from, to) / 1e3);
    }
    state.counters["cpu_ms"] = run.ms_per_frame(from, to);
    if (goal_ms > 0.0) state.counters["vs_goal"] = run.ms_per_frame(from, to) / goal_ms;
    return run;
}

void BM_TitleFrameCpu(benchmark::State& state) {
    measure(state, kTitleScene.frames, 150, 450, kSceneGoalMs, kTitleScene.args);
}
BENCHMARK(BM_TitleFrameCpu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_HubFrameCpu(benchmark::State& state) {
    measure(state, kHubScene.frames, 250, 600, kSceneGoalMs, kHubScene.args);
}
BENCHMARK(BM_HubFrameCpu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MapFrameCpu(benchmark::State& state) {
    measure(state, kMapScene.frames, 350, 590, kSceneGoalMs, kMapScene.args);
}
BENCHMARK(BM_MapFrameCpu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BattleFrameCpu(benchmark::State& state) {
    const Run run = measure(state, kBattleScene.frames, 150, 330, 0.0, kBattleScene.args);
    const double early = run.ms_per_frame(150, 330);
    if (early > 0.0) state.counters["late_vs_early"] = run.ms_per_frame(750, 930) / early;
}
BENCHMARK(BM_BattleFrameCpu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The frames measured are the 140 after the gallery's start line's first status line.
constexpr int kEffectSkipFrames = 10;
constexpr int kEffectMeasuredFrames = 140;

// Each iteration is one program run; the counters are the runs' medians.
void effect_frames(benchmark::State& state, const std::string& modules, int together, double goal_ms) {
    std::vector<double> effects, vs_battle;
    Run run;
    for (auto _ : state) {
        run = run_program_frames(kEffectFrames, kEffectBattleScene.args,
                                 effect_gallery_env(programs().dir.path(), modules, together));
        const int from = run.effects_started + kEffectSkipFrames;
        const int to = from + kEffectMeasuredFrames;
        if (run.error.empty() && run.effects_started < 0) run.error = "The gallery started no module";
        if (run.error.empty() && to > kEffectFrames)
            run.error = "The gallery started its modules at frame " + std::to_string(run.effects_started) +
                        ", too late for " + std::to_string(kEffectMeasuredFrames) + " frames of them";
        if (run.error.empty() && run.ms_per_frame(from, to) <= 0.0)
            run.error = "The status lines of the effects' frames arrived together (the machine is too busy): no "
                        "time measured";
        if (!run.error.empty()) {
            state.SkipWithError(run.error.c_str());
            return;
        }
        effects.push_back(run.ms_per_frame(from, to));
        const double battle = run.ms_per_frame(150, 330);
        if (battle > 0.0) vs_battle.push_back(effects.back() / battle);
        state.SetIterationTime(effects.back() / 1e3);
    }
    const double effects_ms = bench_median(effects);
    state.counters["cpu_ms"] = effects_ms;
    state.counters["vs_goal"] = effects_ms / goal_ms;
    state.counters["started_at"] = run.effects_started;
    if (!vs_battle.empty()) state.counters["vs_battle"] = bench_median(vs_battle);
}

void BM_BattleWithB008FrameCpu(benchmark::State& state) { effect_frames(state, "b008", 1, kOneEffectGoalMs); }
BENCHMARK(BM_BattleWithB008FrameCpu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Four effects that each run for 150 frames or more.
void BM_BattleWithFourEffectsFrameCpu(benchmark::State& state) {
    effect_frames(state, "b114,b119,z037,z048", 4, kFourEffectsGoalMs);
}
BENCHMARK(BM_BattleWithFourEffectsFrameCpu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
