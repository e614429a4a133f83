// Reading and installing the game data from main.dol, and building the test disc,
// each against a plain copy of the same bytes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_main_dol.h"
#include "port/core/src/gamedata/dol_tables.h"
#include "port/src/mods/game_data.h"
#include "tests/support/run_program.h"
#include "tools/testdisc/test_disc.h"

namespace {

void BM_MainDolCopy(benchmark::State& state) {
    std::vector<uint8_t> copy(bench_main_dol().size());
    for (auto _ : state) {
        std::memcpy(copy.data(), bench_main_dol().data(), copy.size());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(copy.size()));
}
BENCHMARK(BM_MainDolCopy);

// All 17 tables read, converted and checked, then installed into the game's tables.
void BM_MainDolReadAndInstall(benchmark::State& state) {
    // The reader logs one line per read: keep it out of the benchmark's report.
    std::fflush(stdout);
    const int saved = dup(1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(doldata_read_all(bench_main_dol().data(), bench_main_dol().size()));
        gamedata_install();
    }
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    close(null);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bench_main_dol().size()));
}
BENCHMARK(BM_MainDolReadAndInstall)->Unit(benchmark::kMillisecond);

void BM_TestDiscCopy(benchmark::State& state) {
    std::vector<uint8_t> image;
    std::string error;
    testdisc::build_test_disc(image, error);
    std::vector<uint8_t> copy(image.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), image.data(), copy.size());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(copy.size()));
}
BENCHMARK(BM_TestDiscCopy);

// What each program test pays for its disc: the test disc written to an image file.
void BM_TestDiscWrite(benchmark::State& state) {
    test_support::TempDir dir;
    const std::string path = dir.file("qz.iso");
    std::string error;
    for (auto _ : state) {
        if (!testdisc::write_test_disc(path, error)) state.SkipWithError(error.c_str());
    }
}
BENCHMARK(BM_TestDiscWrite)->Unit(benchmark::kMillisecond);

}  // namespace
