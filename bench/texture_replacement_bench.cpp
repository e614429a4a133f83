// Texture replacement: the scan of a 5,000-file pack against a plain walk of
// the same folder ("of_plain_walk": walk time / scan time, and "us_per_file");
// key lookups that hit loaded replacements against a bare hash-map lookup of
// the same keys ("of_hash_map", and "lookups_per_s"); and the frame-end uploads
// of decoded images against the 12 MiB budget ("budget_used": bytes uploaded a
// frame / budget) and against a memcpy of the same bytes ("of_memcpy").
// Textures are fakes that copy their bytes, standing in for the GPU upload.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <absl/container/flat_hash_map.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/texture/texture_ref.h"
#include "platform/gpu/webgpu.h"
#include "platform/texture/replacement_state.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/run_program.h"

namespace {

namespace tex = platform::texture;
namespace fs = std::filesystem;

constexpr int kPackFiles = 5000;

double g_walk_seconds = 0.0;
double g_map_seconds = 0.0;
double g_replace_memcpy_seconds = 0.0;

// A texture record without WebGPU objects holding a copy of its bytes, as an upload would.
struct FakeTexture {
    platform::gfx::TextureRef record;
    std::vector<uint8_t> data;
};

void install_fake_textures() {
    // The scan's and the loads' lines would drown the figures.
    platform::set_log_callback([](PlatformLogLevel, const char*, const char*, uint32_t) {});
    tex::ReplacementTextureServices s;
    s.create_image_texture = [](const tex::ConvertedTexture& image, const std::string&) {
        auto fake = std::make_shared<FakeTexture>();
        fake->data.assign(image.data.data, image.data.data + image.data.length);
        fake->record.size = WGPUExtent3D{image.width, image.height, 1};
        fake->record.format = WGPUTextureFormat(image.format);
        fake->record.mip_count = image.mip_count;
        return tex::TextureHandle(fake, &fake->record);
    };
    s.texture_bytes = [](const tex::TextureHandle& t) {
        return tex::image_data_size(t->format, t->size.width, t->size.height, t->mip_count);
    };
    tex::set_replacement_texture_services(s);
}

// In a folder of the run's own (mkdtemp), which another run or user cannot foresee.
const fs::path& pack_folder() {
    static test_support::TempDir scratch;
    static const fs::path folder = [] {
        const fs::path path = fs::path(scratch.path()) / "pack";
        for (int i = 0; i < kPackFiles; ++i) {
            const fs::path sub = path / fmt::format("set{:02}", i % 50);
            fs::create_directories(sub);
            // Names only: the scan opens no image, and PNG files queue no preview.
            std::ofstream(sub / fmt::format("tex1_64x64_{:016x}_5.png", 0x1000 + i));
        }
        return path;
    }();
    return folder;
}

template <typename Body>
double timed(benchmark::State& state, Body body) {
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() /
           double(state.iterations());
}

void BM_ReplacementPlainWalk(benchmark::State& state) {
    const fs::path& folder = pack_folder();
    g_walk_seconds = timed(state, [&] {
        size_t files = 0;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
            files += entry.is_regular_file() ? 1 : 0;
        }
        benchmark::DoNotOptimize(files);
    });
}
BENCHMARK(BM_ReplacementPlainWalk)->Unit(benchmark::kMillisecond);

void BM_ReplacementScan(benchmark::State& state) {
    const fs::path& folder = pack_folder();
    install_fake_textures();
    const double seconds = timed(state, [&] {
        std::vector<tex::ReplacementHandle> handles = tex::scan_replacement_folder(folder, 0);
        benchmark::DoNotOptimize(handles.data());
        tex::clear_replacements();
    });
    state.counters["us_per_file"] = seconds * 1e6 / kPackFiles;
    if (g_walk_seconds > 0.0) state.counters["of_plain_walk"] = g_walk_seconds / seconds;
}
BENCHMARK(BM_ReplacementScan)->Unit(benchmark::kMillisecond);

std::vector<tex::TextureKey> pack_keys() {
    std::vector<tex::TextureKey> keys;
    for (int i = 0; i < kPackFiles; ++i) keys.push_back(tex::TextureKey{uint64_t(0x1000 + i), 0, 64, 64, 5, false});
    return keys;
}

void BM_ReplacementHashMapBaseline(benchmark::State& state) {
    const std::vector<tex::TextureKey> keys = pack_keys();
    absl::flat_hash_map<tex::ReplacementKey, uint64_t, tex::ReplacementKeyHash> map;
    for (size_t i = 0; i < keys.size(); ++i) map.emplace(keys[i], i);
    size_t next = 0;
    g_map_seconds = timed(state, [&] {
        auto found = map.find(tex::ReplacementKey{keys[next]});
        benchmark::DoNotOptimize(found);
        next = (next + 1) % keys.size();
    });
}
BENCHMARK(BM_ReplacementHashMapBaseline);

// The key's replacement name with ".png": PNG names queue no preview decode.
std::string png_name(const tex::TextureKey& key) {
    std::string name = tex::replacement_file_name(key);
    return name.replace(name.size() - 4, 4, ".png");
}

// Square RGBA8 images from memory for the lookups and uploads below.
bool serve_image(void* user, const char* name, std::vector<uint8_t>* out) {
    if (std::strstr(name, "_mip") != nullptr) return false;  // no separate mip levels
    const uint32_t side = *static_cast<const uint32_t*>(user);
    *out = test_images::png_file({.width = side, .height = side}, std::vector<uint8_t>(size_t(side) * side * 4, 0x3C));
    return true;
}

void BM_ReplacementLookupHit(benchmark::State& state) {
    install_fake_textures();
    tex::clear_replacements();
    static uint32_t side = 64;
    const std::vector<tex::TextureKey> keys = pack_keys();
    std::vector<tex::ReplacementHandle> handles;
    for (const tex::TextureKey& key : keys) {
        handles.push_back(tex::register_virtual_replacement(png_name(key), {serve_image, &side}, 0));
    }
    // Load every replacement once so that the lookups below hit the loaded cache.
    platform::gx::TextureMapRecord record;
    for (const tex::TextureKey& key : keys) tex::find_replacement_by_key(record, key);
    for (int frame = 0; frame < 1000 && tex::pending_full_load_count() != 0; ++frame) {
        tex::wait_for_results(handles.back().id, 1, 10);
        tex::process_replacement_results();
    }
    size_t next = 0;
    const double seconds = timed(state, [&] {
        tex::ReplacementLookup lookup = tex::find_replacement_by_key(record, keys[next]);
        benchmark::DoNotOptimize(lookup.texture.get());
        next = (next + 1) % keys.size();
    });
    state.counters["lookups_per_s"] = 1.0 / seconds;
    if (g_map_seconds > 0.0) state.counters["of_hash_map"] = g_map_seconds / seconds;
    tex::shutdown_replacements();
}
BENCHMARK(BM_ReplacementLookupHit);

constexpr uint32_t kUploadSide = 512;  // 1 MiB a texture
constexpr int kUploadImages = 48;

void BM_ReplacementMemcpyBaseline(benchmark::State& state) {
    const std::vector<uint8_t> source(kUploadSide * kUploadSide * 4, 0x3C);
    std::vector<uint8_t> target(source.size());
    g_replace_memcpy_seconds = timed(state, [&] {
        for (int i = 0; i < kUploadImages; ++i) {
            std::memcpy(target.data(), source.data(), source.size());
            benchmark::ClobberMemory();
        }
    });
}
BENCHMARK(BM_ReplacementMemcpyBaseline)->Unit(benchmark::kMillisecond);

// Decodes 48 images of 1 MiB, then measures the frame ends that upload them.
void BM_ReplacementFrameUploads(benchmark::State& state) {
    install_fake_textures();
    static uint32_t side = kUploadSide;
    double frames = 0, bytes = 0, upload_seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        tex::shutdown_replacements();
        std::vector<tex::ReplacementHandle> handles;
        platform::gx::TextureMapRecord record;
        for (int i = 0; i < kUploadImages; ++i) {
            const tex::TextureKey key{uint64_t(0x5000 + i), 0, kUploadSide, kUploadSide, 5, false};
            handles.push_back(tex::register_virtual_replacement(png_name(key), {serve_image, &side}, 0));
            tex::find_replacement_by_key(record, key);
        }
        for (const tex::ReplacementHandle& handle : handles) tex::wait_for_results(handle.id, 1, 10000);
        state.ResumeTiming();
        const auto begin = std::chrono::steady_clock::now();
        while (true) {
            const tex::ReplacementFrameStats stats = tex::process_replacement_results();
            frames += 1;
            bytes += double(stats.uploaded_bytes);
            if (stats.pending_loads == 0) break;
        }
        upload_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    tex::shutdown_replacements();
    state.counters["frames"] = frames / double(state.iterations());
    state.counters["budget_used"] = bytes / frames / double(tex::kReplacementUploadBudgetBytes);
    if (g_replace_memcpy_seconds > 0.0) {
        state.counters["of_memcpy"] = g_replace_memcpy_seconds / (upload_seconds / double(state.iterations()));
    }
}
BENCHMARK(BM_ReplacementFrameUploads)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
