// Seeds of the movie fuzz target: a picture as libjpeg writes it (with restarts),
// made plain as a movie frame holds it, a sound component, and a small movie file
// holding both.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include <jpeglib.h>  // after <cstdio>: it needs FILE and size_t

#include "platform/core/byte_order.h"
#include "tests/support/plain_scan.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> picture() {
    constexpr unsigned kWidth = 64, kHeight = 48;
    std::vector<uint8_t> rgb(kWidth * kHeight * 3);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 7 + (i >> 5));
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = kWidth;
    cinfo.image_height = kHeight;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 80, TRUE);
    cinfo.restart_interval = 2;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < kHeight) {
        JSAMPROW row = &rgb[cinfo.next_scanline * kWidth * 3];
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

std::vector<uint8_t> sound() {
    constexpr uint32_t kSamples = 140;
    std::vector<uint8_t> c(80 + 2 * 80);
    platform::store_be32(c.data(), 80);
    platform::store_be32(c.data() + 4, kSamples);
    platform::store_be16(c.data() + 8, 2048);
    for (size_t i = 80; i < c.size(); ++i) c[i] = static_cast<uint8_t>(i % 8 == 0 ? 0x0A : i * 13);
    return c;
}

std::vector<uint8_t> movie(const std::vector<uint8_t>& video, const std::vector<uint8_t>& audio) {
    const uint32_t frame_bytes = 8 + 8 + static_cast<uint32_t>(video.size() + audio.size());
    std::vector<uint8_t> m(0x58);
    std::memcpy(m.data(), "THP", 4);
    const uint32_t words[11] = {0x00010000, frame_bytes, 140, 0x41EFC28F, 2, frame_bytes, 2 * frame_bytes, 0x30, 0,
                                0x58, 0x58 + frame_bytes};
    for (int i = 0; i < 11; ++i) platform::store_be32(m.data() + 4 + 4 * i, words[i]);
    platform::store_be32(m.data() + 0x30, 2);
    m[0x34] = 0;
    m[0x35] = 1;
    for (int i = 2; i < 16; ++i) m[0x34 + i] = 0xFF;
    platform::store_be32(m.data() + 0x44, 64);
    platform::store_be32(m.data() + 0x48, 48);
    for (int f = 0; f < 2; ++f) {
        std::vector<uint8_t> header(16);
        platform::store_be32(header.data(), frame_bytes);
        platform::store_be32(header.data() + 4, frame_bytes);
        platform::store_be32(header.data() + 8, static_cast<uint32_t>(video.size()));
        platform::store_be32(header.data() + 12, static_cast<uint32_t>(audio.size()));
        m.insert(m.end(), header.begin(), header.end());
        m.insert(m.end(), video.begin(), video.end());
        m.insert(m.end(), audio.begin(), audio.end());
    }
    return m;
}

void write(const fs::path& path, uint8_t selector, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.put(static_cast<char>(selector));
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_movie_seeds <seed folder>\n");
        return 2;
    }
    const fs::path folder = fs::path(argv[1]) / "movie";
    fs::create_directories(folder);
    const std::vector<uint8_t> video = test_support::plain_scan(picture());
    const std::vector<uint8_t> audio = sound();
    write(folder / "picture", 0, video);
    write(folder / "sound", 1, audio);
    write(folder / "movie", 2, movie(video, audio));
    return 0;
}
