// Scanning a mods folder of 100 mods with 1,000 files each: the catalogue's scan
// and the manifest's folder hashes with a cold and a warm hash cache, each
// compared with a plain walk of the same tree that only lists and stats files.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "port/src/mods/hash_cache.h"
#include "port/src/mods/mod_catalog.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;

constexpr int kMods = 100;
constexpr int kFilesPerMod = 1000;
constexpr int kFilesPerFolder = 100;
constexpr size_t kFileBytes = 256;

// Made once per run; a mod's files/ holds loose files the game does not read.
const std::string& tree() {
    static test_support::TempDir dir;
    static const bool made = [] {
        const std::string bytes(kFileBytes, 'm');
        for (int m = 0; m < kMods; ++m)
            for (int f = 0; f < kFilesPerMod; ++f) {
                const fs::path folder = fs::path(dir.path()) / ("mod" + std::to_string(m)) / "files" / "extra" /
                                        ("d" + std::to_string(f / kFilesPerFolder));
                if (f % kFilesPerFolder == 0) fs::create_directories(folder);
                std::ofstream(folder / ("f" + std::to_string(f) + ".bin"), std::ios::binary) << bytes;
            }
        return true;
    }();
    (void)made;
    return dir.path();
}

// Baseline: list every file and read its size.
void BM_ModsPlainWalk(benchmark::State& state) {
    const std::string root = tree();
    for (auto _ : state) {
        uint64_t total = 0;
        std::error_code error;
        for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error))
            if (it->is_regular_file()) total += it->file_size();
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kMods * kFilesPerMod);
}
BENCHMARK(BM_ModsPlainWalk)->Unit(benchmark::kMillisecond);

void BM_ModsCatalogueScan(benchmark::State& state) {
    const std::string root = tree();
    for (auto _ : state) {
        ModCatalog* catalog = mods_scan(root.c_str());
        benchmark::DoNotOptimize(catalog->mods.size());
        mods_catalog_free(catalog);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kMods * kFilesPerMod);
}
BENCHMARK(BM_ModsCatalogueScan)->Unit(benchmark::kMillisecond);

void hash_all(HashCache* cache) {
    for (int m = 0; m < kMods; ++m) {
        FolderHash hash;
        folder_hash(cache, (tree() + "/mod" + std::to_string(m)).c_str(), &hash, nullptr);
        benchmark::DoNotOptimize(hash.digest);
    }
}

void BM_ModsFolderHashColdCache(benchmark::State& state) {
    for (auto _ : state) {
        HashCache cache;
        hash_all(&cache);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kMods * kFilesPerMod);
}
BENCHMARK(BM_ModsFolderHashColdCache)->Unit(benchmark::kMillisecond);

void BM_ModsFolderHashWarmCache(benchmark::State& state) {
    HashCache cache;
    hash_all(&cache);
    for (auto _ : state) hash_all(&cache);
    state.SetItemsProcessed(int64_t(state.iterations()) * kMods * kFilesPerMod);
}
BENCHMARK(BM_ModsFolderHashWarmCache)->Unit(benchmark::kMillisecond);

}  // namespace
