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
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dvd/disc_image/image_writer.h"
#include "platform/dvd/dvd_disc.h"
#include "port/core/src/gamedata/dol_tables.h"
#include "port/core/src/gamedata/events.h"
#include "port/core/src/gamedata/textbank.h"
#include "port/src/gamedata/game_data.h"
#include "port/src/mods/mod_catalog.h"
#include "port/src/mods/mod_install.h"
#include "port/src/mods/mod_set.h"
#include "port/src/mods/moddata_install.h"
#include "tests/support/run_program.h"
#include "tools/testdisc/test_disc.h"

namespace {

constexpr int kNewMonsters = 50;
constexpr int kStories = 3;
constexpr int kMissionsPerStory = 16;
constexpr int kRetailMissions[kStories] = {22, 21, 10};
constexpr size_t kScriptBytes = 16688;

const std::vector<uint8_t>& main_dol() {
    static const std::vector<uint8_t> dol = testdisc::build_main_dol();
    return dol;
}

// The test disc, built and opened once.
bool open_test_disc() {
    static test_support::TempDir dir;
    static const bool opened = [] {
        std::vector<uint8_t> image;
        std::string error;
        const std::string path = dir.file("qz.iso");
        return testdisc::build_test_disc(main_dol(), image, error) &&
               platform::dvd::disc_image::write_image_file(path, image, error) && dvd_open_disc(path.c_str());
    }();
    return opened;
}

const std::string& mods_folder() {
    static test_support::TempDir dir;
    static const bool made = [] {
        const std::filesystem::path data = std::filesystem::path(dir.path()) / "beasts" / "data";
        std::filesystem::create_directories(data);
        std::ofstream out(data / "monsters.toml");
        for (int m = 0; m < kNewMonsters; ++m)
            out << "[new_monster.beast" << m << "]\ndonor = " << m % 177 << "\nbase_atk = " << 100 + m
                << "\nname = 'Beast " << m << "'\n";
        std::ofstream missions(data / "missions.toml");
        const std::string script(kScriptBytes, '\0');
        for (int s = 0; s < kStories; ++s)
            for (int j = 0; j < kMissionsPerStory; ++j) {
                const std::string name = "m" + std::to_string(s) + "_" + std::to_string(j) + ".lsc";
                std::ofstream(std::filesystem::path(dir.path()) / "beasts" / name, std::ios::binary) << script;
                missions << "[mission." << s << "." << kRetailMissions[s] + j << "]\nscript = '" << name
                         << "'\nkey = 'k" << s << "_" << j << "'\ntitle = 'Mission " << j << "'\n";
            }
        return true;
    }();
    (void)made;
    return dir.path();
}

// Baseline: what start-up does with the game data when no mod is installed.
void BM_StartDataWithoutMods(benchmark::State& state) {
    for (auto _ : state) {
        doldata_read_all(main_dol().data(), main_dol().size());
        events_read_image(main_dol().data(), main_dol().size());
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
    doldata_read_all(main_dol().data(), main_dol().size());
    events_read_image(main_dol().data(), main_dol().size());
    gamedata_init_once();
    const std::string folder = mods_folder();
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
    state.SetItemsProcessed(int64_t(state.iterations()) * (kNewMonsters + kStories * kMissionsPerStory));
}
BENCHMARK(BM_ModsInstall50MonstersAnd48Missions)->Unit(benchmark::kMillisecond);

}  // namespace
