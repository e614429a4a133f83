// Scanning a mods folder of 100 mods with 1,000 files each: the catalogue's scan
// and the manifest's folder hashes with a cold and a warm hash cache, each
// compared with a plain walk of the same tree that only lists and stats files.
// Then the memory a scan works in, for N and for 2N mods with large data files.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <system_error>

#include "port/src/mods/hash_cache.h"
#include "port/src/mods/mod_catalog.h"
#include "port/src/mods/mod_data.h"
#include "tests/support/run_program.h"

// Bytes in use through operator new while counting is on, and their highest level.
// Aligned forms are left to the library: they never come through here.
namespace {
std::atomic<bool> g_counting{false};
std::atomic<int64_t> g_in_use{0};
std::atomic<int64_t> g_peak{0};
}  // namespace

void* operator new(size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (p == nullptr) throw std::bad_alloc();
    if (g_counting.load(std::memory_order_relaxed)) {
        const auto bytes = static_cast<int64_t>(malloc_usable_size(p));
        const int64_t now = g_in_use.fetch_add(bytes, std::memory_order_relaxed) + bytes;
        int64_t peak = g_peak.load(std::memory_order_relaxed);
        while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
        }
    }
    return p;
}

void operator delete(void* p) noexcept {
    if (p != nullptr && g_counting.load(std::memory_order_relaxed))
        g_in_use.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
    std::free(p);
}

void operator delete(void* p, size_t) noexcept { operator delete(p); }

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

// Mods whose one data file parses into far more than the edits it leaves: 64 own text
// lines, each given as 255 glyph codes. A scan that held every mod's parse at once would
// work in memory that grows with the number of mods; one that holds a mod at a time does not.
constexpr int kMemoryMods = 16;
constexpr int kLinesPerFile = 64;
constexpr int kCodesPerLine = 255;

std::string glyph_lines() {
    std::string text = "[text]\n";
    for (int line = 0; line < kLinesPerFile; ++line) {
        text += std::to_string(kOwnLineFirst + line) + " = [";
        for (int code = 0; code < kCodesPerLine; ++code) text += (code ? ", " : "") + std::to_string(100 + code);
        text += "]\n";
    }
    return text;
}

// Made once per run: a mods folder of kMemoryMods mods, and one of twice as many.
const std::string& data_tree(bool twice) {
    static test_support::TempDir dirs[2];
    static bool made[2] = {};
    if (!made[twice]) {
        const std::string text = glyph_lines();
        const int mods = twice ? 2 * kMemoryMods : kMemoryMods;
        for (int m = 0; m < mods; ++m) {
            const fs::path folder = fs::path(dirs[twice].path()) / ("mod" + std::to_string(m)) / "data";
            fs::create_directories(folder);
            std::ofstream(folder / "lines.toml", std::ios::binary) << text;
        }
        made[twice] = true;
    }
    return dirs[twice].path();
}

struct ScanMemory {
    int64_t peak = 0;  // the highest level above the start, during the scan
    int64_t kept = 0;  // what the catalogue holds when the scan returns
};

ScanMemory scan_memory(const std::string& root) {
    g_in_use = 0;
    g_peak = 0;
    g_counting = true;
    ModCatalog* catalog = mods_scan(root.c_str());
    ScanMemory memory{g_peak.load(), g_in_use.load()};
    g_counting = false;
    benchmark::DoNotOptimize(catalog->mods.size());
    mods_catalog_free(catalog);
    return memory;
}

// The scan's working memory (its peak above what the catalogue keeps) for N and 2N mods:
// working_ratio stays near 1 when only one mod's parse is held at a time.
void BM_ModsScanMemory(benchmark::State& state) {
    const std::string& n = data_tree(false);
    const std::string& twice = data_tree(true);
    ScanMemory one, two;
    for (auto _ : state) {
        one = scan_memory(n);
        two = scan_memory(twice);
    }
    state.counters["peak_bytes_N"] = static_cast<double>(one.peak);
    state.counters["kept_bytes_N"] = static_cast<double>(one.kept);
    state.counters["peak_bytes_2N"] = static_cast<double>(two.peak);
    state.counters["kept_bytes_2N"] = static_cast<double>(two.kept);
    state.counters["working_ratio"] =
        static_cast<double>(two.peak - two.kept) / static_cast<double>(std::max<int64_t>(1, one.peak - one.kept));
    state.SetItemsProcessed(int64_t(state.iterations()) * 3 * kMemoryMods);
}
BENCHMARK(BM_ModsScanMemory)->Unit(benchmark::kMillisecond);

}  // namespace
