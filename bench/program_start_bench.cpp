// The real program on the synthetic test disc under a private Xvfb, started in
// the game's debug menu, on lavapipe against Dawn's Null device (which draws
// nothing) in the same run: a 1-frame run from start to exit, and 300 frames
// paced as shipped at 1280x960 with the share of ticks that ran late and the
// ticks dropped to keep pace. Ratios: "vs_null" for the time of a 1-frame run
// (the median over lavapipe runs, each against a Null-device run made right after
// it) and "peak_vs_null" for the largest resident set; "median_ms" is a run's
// median time. Each device kind keeps its own
// data folder, warmed by one run outside the measurement, as a player's would be.
// GNU time runs the program and reports its peak memory: the kernel's own count
// for a child of this large process would include this process's pages.
// The 1-frame run on the Null device with a mods folder of 50 new monsters and 48
// new missions gives "mods_share": what scanning and installing them adds to the
// start-up without mods, as a fraction of it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_median.h"
#include "bench/bench_mod_folder.h"
#include "bench/bench_program_disc.h"
#include "bench/bench_program_pace.h"
#include "platform/start/platform.h"
#include "tests/support/run_program.h"

namespace {

constexpr int kPacedFrames = 300;
const std::string kNullBackendNumber = std::to_string(kPlatformBackendNull);
const char* const kNullBackend = kNullBackendNumber.c_str();

// Without a GPU the program draws on lavapipe by default; the Null device must be
// asked for by its back-end number (refusing the CPU adapter falls back to lavapipe).
struct Device {
    const char* backend_raw;  // PORT_GPU_BACKEND_RAW, or null for the default choice
    std::string data_dir;
    std::string mods_dir;  // empty: the data folder's own (none)
};

// One X server, one test disc and one data folder for each device kind for the whole run.
struct Programs : BenchProgramDisc {
    Device lavapipe{nullptr, dir.file("lavapipe"), ""};
    Device null_device{kNullBackend, dir.file("null"), ""};
    Device null_with_mods{kNullBackend, dir.file("null_mods"), bench_mod_folder()};
    double null_seconds = 0.0;
    long null_peak_kib = 0;
    long null_paced_peak_kib = 0;

    Programs() : BenchProgramDisc(1600, 1200) {
        if (!error.empty()) return;
        for (Device* device : {&lavapipe, &null_device, &null_with_mods}) {
            const test_support::ProgramResult r = run(*device, 1, true);
            if (r.exit_code != 0) error = "The warm-up run failed: " + r.err;
        }
    }

    // The program's result, and its peak resident set in KiB through peak_kib when given.
    test_support::ProgramResult run(const Device& device, int frames, bool paced, long* peak_kib = nullptr) const {
        test_support::ProgramOptions options;
        const std::string peak_file = dir.file("peak_kib");
        options.launcher = {"/usr/bin/time", "-o", peak_file, "-f", "%M"};
        if (device.backend_raw != nullptr) options.env_set.emplace("PORT_GPU_BACKEND_RAW", device.backend_raw);
        if (!paced) options.env_set.emplace("PORT_TURBO", "1");
        options.timeout_seconds = 120;
        std::vector<std::string> args = {"--disc",     disc, "--debug-menu", "--frames", std::to_string(frames),
                                         "--log-every", "0",  "--window",     "1280x960"};
        if (!device.mods_dir.empty()) {
            args.push_back("--mods-dir");
            args.push_back(device.mods_dir);
        }
        test_support::ProgramResult result = test_support::run_talvor(args, device.data_dir, options);
        if (peak_kib != nullptr) *peak_kib = std::atol(test_support::read_text_file(peak_file).c_str());
        return result;
    }
};

Programs& programs() {
    static Programs p;
    return p;
}

// Seconds of a 1-frame run and its peak memory, or a failure reported to the state.
bool one_frame_run(benchmark::State& state, const Device& device, double* seconds, long* peak_kib) {
    long peak = 0;
    const auto begin = std::chrono::steady_clock::now();
    const test_support::ProgramResult r = programs().run(device, 1, false, &peak);
    *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    if (r.exit_code != 0) {
        state.SkipWithError(("The program failed: " + r.err).c_str());
        return false;
    }
    *peak_kib = std::max(*peak_kib, peak);
    return true;
}

// One 1-frame program per iteration: the median seconds of a run and the largest
// peak memory seen, or false after reporting a failure. With `paired`, each run is
// followed, outside the timing, by one on that device, and `ratio` is the median of
// the runs' ratios to them: a pair shares the machine's load of its moment.
bool one_frame_runs(benchmark::State& state, const Device& device, double* seconds, long* peak_kib,
                    const Device* paired = nullptr, double* ratio = nullptr) {
    if (!programs().error.empty()) {
        state.SkipWithError(programs().error.c_str());
        return false;
    }
    std::vector<double> runs, ratios;
    for (auto _ : state) {
        double run = 0.0;
        if (!one_frame_run(state, device, &run, peak_kib)) return false;
        runs.push_back(run);
        if (paired == nullptr) continue;
        state.PauseTiming();
        double other = 0.0;
        long other_peak = 0;
        const bool ok = one_frame_run(state, *paired, &other, &other_peak);
        state.ResumeTiming();
        if (!ok) return false;
        ratios.push_back(run / other);
    }
    *seconds = bench_median(runs);
    if (ratio != nullptr) *ratio = bench_median(ratios);
    state.counters["peak_MiB"] = static_cast<double>(*peak_kib) / 1024.0;
    state.counters["median_ms"] = *seconds * 1e3;
    return true;
}

void BM_ProgramOneFrameOnNullDevice(benchmark::State& state) {
    Programs& p = programs();
    one_frame_runs(state, p.null_device, &p.null_seconds, &p.null_peak_kib);
}
BENCHMARK(BM_ProgramOneFrameOnNullDevice)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// "vs_null" pairs each lavapipe run with a Null-device run made right after it.
void BM_ProgramOneFrameOnLavapipe(benchmark::State& state) {
    Programs& p = programs();
    double seconds = 0.0, vs_null = 0.0;
    long peak_kib = 0;
    if (!one_frame_runs(state, p.lavapipe, &seconds, &peak_kib, &p.null_device, &vs_null)) return;
    state.counters["vs_null"] = vs_null;
    if (p.null_peak_kib > 0) state.counters["peak_vs_null"] = static_cast<double>(peak_kib) / p.null_peak_kib;
}
BENCHMARK(BM_ProgramOneFrameOnLavapipe)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(7);

void BM_ProgramOneFrameWithFiftyNewMonstersAndFortyEightNewMissions(benchmark::State& state) {
    Programs& p = programs();
    double seconds = 0.0;
    long peak_kib = 0;
    if (!one_frame_runs(state, p.null_with_mods, &seconds, &peak_kib)) return;
    if (p.null_seconds > 0.0) state.counters["mods_share"] = seconds / p.null_seconds - 1.0;
}
BENCHMARK(BM_ProgramOneFrameWithFiftyNewMonstersAndFortyEightNewMissions)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void paced_menu(benchmark::State& state, const Device& device, long* peak_kib) {
    Programs& p = programs();
    if (!p.error.empty()) return state.SkipWithError(p.error.c_str());
    double fps = 0.0;
    ProgramPace pace;
    for (auto _ : state) {
        const test_support::ProgramResult r = p.run(device, kPacedFrames, true, peak_kib);
        if (r.exit_code != 0) return state.SkipWithError(("The program failed: " + r.err).c_str());
        fps = program_frames_per_second(r.out);
        pace = program_pace(r.out);
    }
    state.counters["frames_per_second"] = fps;
    state.counters["late_share"] = pace.late_share;
    state.counters["dropped_ticks"] = pace.dropped;
    state.counters["peak_MiB"] = static_cast<double>(*peak_kib) / 1024.0;
}

void BM_ProgramDebugMenuPacedOnNullDevice(benchmark::State& state) {
    Programs& p = programs();
    paced_menu(state, p.null_device, &p.null_paced_peak_kib);
}
BENCHMARK(BM_ProgramDebugMenuPacedOnNullDevice)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ProgramDebugMenuPacedOnLavapipe(benchmark::State& state) {
    Programs& p = programs();
    long peak_kib = 0;
    paced_menu(state, p.lavapipe, &peak_kib);
    if (p.null_paced_peak_kib > 0)
        state.counters["peak_vs_null"] = static_cast<double>(peak_kib) / p.null_paced_peak_kib;
}
BENCHMARK(BM_ProgramDebugMenuPacedOnLavapipe)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
