#pragma once
// Content for the disc benchmarks' images.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dvd/disc_image/image_writer.h"
#include "platform/dvd/disc_image/wia_writer.h"

namespace bench_content {

// Game-like data: runs of repeated records between noisy stretches, so that
// compression neither vanishes nor fails.
inline std::vector<uint8_t> game_like_bytes(size_t count, uint32_t seed) {
    std::vector<uint8_t> out(count);
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < count; ++i) {
        if ((i >> 12) % 3 == 0) {
            out[i] = uint8_t((i % 64) * 3 + seed);
        } else {
            x = x * 1103515245u + 12345;
            out[i] = uint8_t((x >> 16) & ((i >> 12) % 3 == 1 ? 0xFF : 0x0F));
        }
    }
    return out;
}

// A GQWEZ9 image of image_bytes with a main.dol and file_count game-like files of
// file_bytes, its unused areas junk, written plain to gcm_path and as RVZ
// (Zstandard, 128 KiB groups, junk packed) to rvz_path. Stops the program when a
// writer fails: a benchmark without its images measures nothing.
inline void write_bench_images(uint64_t image_bytes, size_t file_count, size_t file_bytes,
                               const std::string& gcm_path, const std::string& rvz_path) {
    using namespace platform::dvd::disc_image;
    GcmContent content;
    content.game_code = "GQWE";
    content.maker_code = "Z9";
    content.title = "benchmark";
    DolLayout dol;
    dol.text.push_back({0x80003100, game_like_bytes(0x80000, 1)});
    dol.entry_point = 0x80003100;
    std::string error;
    build_dol(dol, content.main_dol, error);
    for (size_t i = 0; i < file_count; ++i)
        content.files.push_back({"files/f" + std::to_string(i) + ".bin", game_like_bytes(file_bytes, uint32_t(i + 2))});
    content.image_bytes = image_bytes;
    content.junk_padding = true;
    std::vector<uint8_t> plain, rvz;
    WiaWriteOptions options;
    options.rvz = true;
    options.method = Compression::kZstd;
    options.chunk_bytes = 128 << 10;
    options.pack_junk = true;
    if (!write_gcm(content, plain, error) || !write_wia(plain, options, rvz, error) ||
        !write_image_file(gcm_path, plain, error) || !write_image_file(rvz_path, rvz, error)) {
        std::fprintf(stderr, "cannot build the benchmark images: %s\n", error.c_str());
        std::abort();
    }
}

}  // namespace bench_content
