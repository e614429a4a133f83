// Installing mods' new content at start-up: a mods folder of 50 new monsters
// (each with a changed member and a name) and 48 new missions (16 per story, the
// most the stories take, each with its script, key and title) scanned, resolved
// and installed, against
// the start-up's data steps without mods (main.dol read, tables, texts and
// cut-scenes installed), in the same run. The ratio is the mods' share. The test
// disc is open while the mods are installed, so that the scan keeps its map files
// as the game's start does.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/dvd/disc_image/image_writer.h"
#include "platform/dvd/dvd_disc.h"
#include "bench/bench_main_dol.h"
#include "port/core/src/gamedata/dol_tables.h"
#include "port/core/src/gamedata/events.h"
#include "port/core/src/gamedata/textbank.h"
#include "port/src/mods/game_data.h"
#include "port/src/mods/mod_catalog.h"
#include "port/src/mods/mod_install.h"
#include "port/src/mods/mod_set.h"
#include "port/src/mods/moddata_install.h"
#include "bench/bench_main_dol.h"
#include "bench/bench_mod_folder.h"
#include "tests/support/run_program.h"
#include "tools/testdisc/test_disc.h"

namespace {


// The test disc, built and opened once.
bool open_test_disc() {
    static test_support::TempDir dir;
    static const bool opened = [] {
        std::string error;
        const std::string path = dir.file("qz.iso");
        return testdisc::write_test_disc(bench_main_dol(), path, error) && dvd_open_disc(path.c_str());
    }();
    return opened;
}

// Baseline: what start-up does with the game data when no mod is installed.
void BM_StartDataWithoutMods(benchmark::State& state) {
    for (auto _ : state) {
        doldata_read_all(bench_main_dol().data(), bench_main_dol().size());
        events_read_image(bench_main_dol().data(), bench_main_dol().size());
        gamedata_install();
        textbank_install();
        moddata_install(nullptr);
    }
}
BENCHMARK(BM_StartDataWithoutMods)->Unit(benchmark::kMillisecond);

void BM_ModsInstall50MonstersAnd48Missions(benchmark::State& state) {
    if (!open_test_disc()) {
        state.SkipWithError("the test disc cannot be built or opened");
        return;
    }
    doldata_read_all(bench_main_dol().data(), bench_main_dol().size());
    events_read_image(bench_main_dol().data(), bench_main_dol().size());
    gamedata_init_once();
    const std::string folder = bench_mod_folder();
    std::vector<ModSet*> kept;  // installed sets are never freed, as in the program
    // The install's report lines would swamp the figures: they go nowhere while measured.
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    for (auto _ : state) {
        ModCatalog* catalog = mods_scan(folder.c_str());
        ModSet* set = mods_resolve(catalog, "", "", 1);
        mods_install(set);
        kept.push_back(set);
        benchmark::DoNotOptimize(set);
        state.PauseTiming();
        mods_catalog_free(catalog);
        state.ResumeTiming();
    }
    mods_install(nullptr);
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    close(null);
    state.SetItemsProcessed(int64_t(state.iterations()) * kBenchModEntries);
}
BENCHMARK(BM_ModsInstall50MonstersAnd48Missions)->Unit(benchmark::kMillisecond);

}  // namespace
