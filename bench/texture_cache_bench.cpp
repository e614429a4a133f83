// A texture-cache hit per bind: resolving eight texture maps whose objects
// did not change since the last resolve (one comparison per map and the
// last-used stamps refreshed), against eight lookups in a plain hash map of
// textures by object id measured in the same run. The counter "of_hash_map"
// is the hash map's time over the cache's (1.0: as fast as eight plain lookups).
#include <benchmark/benchmark.h>

#include <absl/container/flat_hash_map.h>

#include <chrono>
#include <memory>
#include <vector>

#include "platform/gfx/texture_cache.h"
#include "platform/gx/decoded_state.h"

namespace {

namespace gfx = platform::gfx;
namespace gx = platform::gx;

constexpr uint32_t kMaps = 8;
constexpr uint32_t kObjects = 4096;

double g_hash_map_seconds = 0.0;

gfx::TextureHandle fake_static(uint32_t width, uint32_t height, uint32_t mips, uint32_t gx_format, gfx::ByteSpan,
                            bool, const char*) {
    auto t = std::make_shared<gfx::TextureRef>();
    t->size = {width, height, 1};
    t->format = WGPUTextureFormat_RGBA8Unorm;
    t->mip_count = mips;
    t->gx_format = gx_format;
    return t;
}

void BM_TextureLookupPlainHashMap(benchmark::State& state) {
    absl::flat_hash_map<uint32_t, gfx::TextureHandle> textures;
    for (uint32_t id = 1; id <= kObjects; ++id) textures[id] = std::make_shared<gfx::TextureRef>();
    uint32_t ids[kMaps];
    for (uint32_t i = 0; i < kMaps; ++i) ids[i] = 1 + i * 97;
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (uint32_t id : ids) {
            auto it = textures.find(id);
            benchmark::DoNotOptimize(it->second.get());
        }
    }
    g_hash_map_seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() / state.iterations();
}

void BM_TextureCacheHitPerBind(benchmark::State& state) {
    gx::reset_decoded_state();
    gfx::reset_texture_caches();
    gfx::texture_cache_hooks().new_static = fake_static;
    static std::vector<std::vector<uint8_t>> memory(kObjects, std::vector<uint8_t>(32));
    // Many remembered objects, so the entry lookups probe a populated map.
    for (uint32_t id = 1; id <= kObjects; ++id) {
        gx::TextureMapRecord& r = gx::decoded_state().maps[0];
        r = gx::TextureMapRecord{};
        r.address = reinterpret_cast<uintptr_t>(memory[id - 1].data());
        memory[id - 1][0] = static_cast<uint8_t>(id);
        memory[id - 1][1] = static_cast<uint8_t>(id >> 8);
        r.width = 8, r.height = 4, r.format = 1, r.id = id, r.version = 1;
        gx::bound_textures()[0].generation = 0;
        gx::resolve_textures(1);
    }
    for (uint32_t i = 0; i < kMaps; ++i) {
        gx::TextureMapRecord& r = gx::decoded_state().maps[i];
        const uint32_t id = 1 + i * 97;
        r = gx::TextureMapRecord{};
        r.address = reinterpret_cast<uintptr_t>(memory[id - 1].data());
        r.width = 8, r.height = 4, r.format = 1, r.id = id, r.version = 1;
    }
    gx::resolve_textures(0xFF);
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        gx::resolve_textures(0xFF);
        benchmark::DoNotOptimize(gx::bound_textures()[7].texture.get());
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() / state.iterations();
    if (g_hash_map_seconds > 0.0) state.counters["of_hash_map"] = g_hash_map_seconds / seconds;
    gx::reset_bound_textures();
    gfx::reset_texture_caches();
    gfx::reset_texture_cache_hooks();
}

BENCHMARK(BM_TextureLookupPlainHashMap);
BENCHMARK(BM_TextureCacheHitPerBind);

}  // namespace
