/*
 * Builds repeatable inputs for the movie tests, and the results to compare against. Pictures come
 * from a seeded generator, and a JPEG can be decoded by libjpeg into separate Y, U and V planes as
 * a reference. An audio component is kept both as encoded bytes and as decoded samples, and its
 * bytes are paired with a JPEG to make up the frames of a THP movie.
 */
#include "tests/port/core/game/movie/movie_fixtures.h"

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

#include "port/core/src/game/movie/thp_audio.h"
#include "tests/support/plain_scan.h"

namespace movie_test {

Picture gradient_picture(uint32_t width, uint32_t height) {
    Picture p{width, height, std::vector<uint8_t>(size_t{width} * height * 3)};
    uint32_t state = 12345;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            state = state * 1103515245u + 12345u;
            // Noise runs from -4 to 3, so sums near black or white can leave the byte range and
            // need the clamp.
            const int noise = static_cast<int>((state >> 16) & 7) - 4;
            uint8_t* rgb = &p.rgb[(size_t{y} * width + x) * 3];
            // The sum is unsigned and wraps when noise is negative at x = 0, but clamp<int> turns
            // it back into, say, -4 and then limits it to 0.
            rgb[0] = static_cast<uint8_t>(std::clamp<int>(x * 255 / width + noise, 0, 255));
            rgb[1] = static_cast<uint8_t>(std::clamp<int>(y * 255 / height + noise, 0, 255));
            // Blue is a diagonal ramp that jumps back every 64 steps: x + y = 63 gives 252, 64
            // gives 0.
            rgb[2] = static_cast<uint8_t>(std::clamp<int>(((x + y) * 4) % 256 + noise, 0, 255));
        }
    return p;
}

Picture noise_picture(uint32_t width, uint32_t height, uint32_t seed) {
    Picture p{width, height, std::vector<uint8_t>(size_t{width} * height * 3)};
    uint32_t state = seed;
    for (uint8_t& b : p.rgb) {
        state = state * 1103515245u + 12345u;
        // Takes bits 16 to 23, because the low bits of such a generator repeat after short
        // periods.
        b = static_cast<uint8_t>(state >> 16);
    }
    return p;
}

// Expects a 4:2:0 JPEG, as the copy loops assume 8 chroma rows for every 16 luma rows. On a fatal
// error, libjpeg's standard handler exits the process.
Planes reference_decode(const std::vector<uint8_t>& jpeg) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, jpeg.data(), jpeg.size());
    jpeg_read_header(&cinfo, TRUE);
    // Raw output skips upsampling and colour conversion. It has to be set after the header is read
    // and before decompression starts.
    cinfo.raw_data_out = TRUE;
    cinfo.dct_method = JDCT_FLOAT;
    jpeg_start_decompress(&cinfo);
    Planes planes;
    planes.width = cinfo.output_width;
    planes.height = cinfo.output_height;
    // Odd sizes round up: a width of 5 has 3 chroma columns.
    const uint32_t cw = (planes.width + 1) / 2;
    const uint32_t ch = (planes.height + 1) / 2;
    planes.y.resize(size_t{planes.width} * planes.height);
    planes.u.resize(size_t{cw} * ch);
    planes.v.resize(size_t{cw} * ch);
    // Raw output comes 16 luma rows (one MCU row) at a time.
    std::vector<uint8_t> y_rows(size_t{planes.width + 16} * 16), u_rows(size_t{cw + 8} * 8), v_rows(size_t{cw + 8} * 8);
    JSAMPROW y_pointers[16], u_pointers[8], v_pointers[8];
    // Rows are 16 bytes wider than the picture because libjpeg writes whole blocks: a width of 20
    // yields 32 samples, which fit in 36.
    for (int i = 0; i < 16; ++i) y_pointers[i] = &y_rows[size_t(i) * (planes.width + 16)];
    for (int i = 0; i < 8; ++i) {
        u_pointers[i] = &u_rows[size_t(i) * (cw + 8)];
        v_pointers[i] = &v_rows[size_t(i) * (cw + 8)];
    }
    JSAMPARRAY planes_out[3] = {y_pointers, u_pointers, v_pointers};
    while (cinfo.output_scanline < cinfo.output_height) {
        // Read before the call below, which advances output_scanline.
        const uint32_t top = cinfo.output_scanline;
        jpeg_read_raw_data(&cinfo, planes_out, 16);
        // The second bound drops padding rows: with height 24, the pass at top 16 copies 8 luma
        // rows and, below, 4 chroma rows.
        for (uint32_t r = 0; r < 16 && top + r < planes.height; ++r)
            for (uint32_t x = 0; x < planes.width; ++x) planes.y[size_t(top + r) * planes.width + x] = y_pointers[r][x];
        for (uint32_t r = 0; r < 8 && top / 2 + r < ch; ++r)
            for (uint32_t x = 0; x < cw; ++x) {
                planes.u[size_t(top / 2 + r) * cw + x] = u_pointers[r][x];
                planes.v[size_t(top / 2 + r) * cw + x] = v_pointers[r][x];
            }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return planes;
}

// Looks for 0xFF followed by a byte from low to high, both included, starting at the scan data so
// that header markers don't count.
bool scan_has_ff_followed_by(const std::vector<uint8_t>& picture, uint8_t low, uint8_t high) {
    for (size_t i = test_support::jpeg_scan_data_start(picture); i + 1 < picture.size(); ++i)
        if (picture[i] == 0xFF && picture[i + 1] >= low && picture[i + 1] <= high) return true;
    return false;
}

AudioComponent audio_component(uint32_t samples, uint32_t seed) {
    AudioComponent a;
    a.bytes = test_support::thp_audio_component(samples, seed, 5);
    // Two output values per sample, one for each channel, so 100 samples need 200.
    a.interleaved.assign(2 * size_t{samples}, 0);
    thp_audio_decode(a.interleaved.data(), samples, a.bytes.data(), a.bytes.size(), kThpAudioInterleaved);
    return a;
}

std::vector<uint8_t> build_thp(const std::vector<uint8_t>& jpeg, uint32_t width, uint32_t height,
                               const AudioComponent& audio, uint32_t frames, float fps) {
    test_support::ThpMovie movie{.width = width, .height = height, .fps = fps, .frames = {}};
    // Each frame carries the same picture and audio.
    movie.frames.assign(frames, test_support::ThpFrame{jpeg, audio.bytes});
    return test_support::write_thp(movie);
}

}  // namespace movie_test
