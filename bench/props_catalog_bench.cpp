// Looking records up in the asset catalogue against a plain scan of the same
// paths, and building and translating a prop group against a copy of its bytes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/sbl/desc.h"
#include "port/src/gamedata/asset_catalog.h"
#include "port/src/gamedata/prop_archive.h"
#include "port/core/src/gamedata/sbl_archive.h"
#include "port/core/src/gamedata/sbl_types.h"
#include "tools/testdisc/model_archive.h"

namespace {

// Every catalogued path, written as a mod's file list might: lower case, backslashes.
const std::vector<std::string>& asked_paths() {
    // Built on the first call and kept for the life of the program. BM_CatalogFind makes that call
    // before its loop, so the rewriting of paths is not timed.
    static const std::vector<std::string> paths = [] {
        std::vector<std::string> out;
        for (uint32_t i = 0; i < asset_catalog_count(); ++i) {
            std::string p = asset_catalog_get(i)->path;
            for (char& c : p) {
                // Both checks run on the same character in place: "Ab/C" becomes "ab\c". Only
                // ASCII letters are lowered, so the result does not depend on the locale.
                if (c == '/') c = '\\';
                if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
            }
            out.push_back(p);
        }
        return out;
    }();
    return paths;
}

// For n distinct paths the inner loop stops at the match, so a full pass costs n(n+1)/2
// comparisons: 1,000 paths take 500,500. The wanted strings are the catalogue's own spelling, so a
// plain strcmp finds them and no folding of case or slashes is counted.
void BM_CatalogPathScan(benchmark::State& state) {
    std::vector<std::string> exact;
    for (uint32_t i = 0; i < asset_catalog_count(); ++i) exact.push_back(asset_catalog_get(i)->path);
    for (auto _ : state)
        for (const std::string& wanted : exact)
            for (const std::string& path : exact)
                if (std::strcmp(path.c_str(), wanted.c_str()) == 0) {
                    benchmark::DoNotOptimize(path.data());
                    break;
                }
    // An item is one path looked up, not one comparison, so the rate reads directly against
    // BM_CatalogFind.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(exact.size()));
}
BENCHMARK(BM_CatalogPathScan);

void BM_CatalogFind(benchmark::State& state) {
    const std::vector<std::string>& paths = asked_paths();
    for (auto _ : state)
        for (const std::string& p : paths) benchmark::DoNotOptimize(asset_catalog_find(p.c_str()));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(paths.size()));
}
BENCHMARK(BM_CatalogFind);

// A prop of 64 joints in a chain of fours, each joint with two textured meshes.
const std::vector<uint8_t>& prop() {
    // The asset is built once and shared by the size probe and the build benchmark, so both work
    // on identical bytes.
    static const std::vector<uint8_t> bytes = [] {
        testdisc::ModelArchiveBuilder b;
        std::vector<uint32_t> joints;
        for (int i = 0; i < 64; ++i) {
            joints.push_back(b.joint());
            // Joint i hangs from joint (i - 1) / 4: joints 1 to 4 from joint 0, 5 to 8 from joint
            // 1, and 63 from joint 15. Joint 0 has to be skipped, since its index would wrap to a
            // huge size_t.
            if (i > 0) b.add_child(joints[size_t(i - 1) / 4], joints.back());
            for (int m = 0; m < 2; ++m) b.texture(b.mesh(joints.back(), 4), b.image(16, 16, 14));
        }
        const uint32_t set = b.model_set(joints[0]);
        b.set_anim(set, 0, b.anim_joint(40.0f));
        return b.finish();
    }();
    return bytes;
}

// Twenty placements: ten of the whole prop, ten of single meshes.
std::vector<PropPlacement> placements() {
    std::vector<PropPlacement> out;
    // Placements 0 to 9 pass -1 for the whole prop. Placements 10 to 19 pass 50, 55 and so on up
    // to 95, which stays below the 128 meshes that prop() makes (64 joints with two each). A
    // smaller prop needs a smaller step here.
    for (int i = 0; i < 20; ++i) out.push_back({0, i < 10 ? -1 : i * 5, {float(i), 0, 0}, {0, 0, 0}, {1, 1, 1}});
    return out;
}

// Runs one untimed build just to learn how many bytes a group takes, then frees it, so the copy
// benchmark moves as many bytes as the build benchmark produces.
size_t group_size() {
    const PropAsset asset{prop().data(), prop().size()};
    const std::vector<PropPlacement> p = placements();
    uint8_t* group = nullptr;
    size_t size = 0;
    char message[300];
    prop_group_build(&asset, 1, p.data(), int32_t(p.size()), &group, &size, message, sizeof message);
    std::free(group);
    return size;
}

void BM_PropGroupCopy(benchmark::State& state) {
    // The source is declared first because the copy takes its size from it. Both are filled here,
    // so their memory has been written to before timing starts.
    std::vector<uint8_t> source(group_size(), 1), copy(source.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), source.data(), copy.size());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(copy.size()));
}
BENCHMARK(BM_PropGroupCopy);

// Built from the asset, then translated from `props_group` as the model loader does.
void BM_PropGroupBuildAndLoad(benchmark::State& state) {
    const PropAsset asset{prop().data(), prop().size()};
    const std::vector<PropPlacement> p = placements();
    size_t bytes = 0;
    for (auto _ : state) {
        uint8_t* group = nullptr;
        size_t size = 0;
        char message[300];
        if (!prop_group_build(&asset, 1, p.data(), int32_t(p.size()), &group, &size, message, sizeof message)) {
            // SkipWithError only marks the run as failed; the break is what leaves the loop.
            state.SkipWithError(message);
            break;
        }
        SblArchive* archive = archive_open(group, size);
        benchmark::DoNotOptimize(archive_translate(archive, &kSceneData, archive_find_public(archive, "props_group")));
        // The archive was opened on the group's memory, so it is closed before that memory is
        // freed.
        archive_close(archive);
        std::free(group);
        // The inputs never change, so the last pass's size stands for the others. It stays 0 if
        // the first build fails.
        bytes = size;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_PropGroupBuildAndLoad);

}  // namespace
