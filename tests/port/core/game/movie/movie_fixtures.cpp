#include "tests/port/core/game/movie/movie_fixtures.h"

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

#include "platform/core/align.h"
#include "platform/core/byte_order.h"
#include "port/core/src/game/movie/thp_audio.h"
#include "tests/support/plain_scan.h"

namespace movie_test {

Picture gradient_picture(uint32_t width, uint32_t height) {
    Picture p{width, height, std::vector<uint8_t>(size_t{width} * height * 3)};
    uint32_t state = 12345;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            state = state * 1103515245u + 12345u;
            const int noise = static_cast<int>((state >> 16) & 7) - 4;
            uint8_t* rgb = &p.rgb[(size_t{y} * width + x) * 3];
            rgb[0] = static_cast<uint8_t>(std::clamp<int>(x * 255 / width + noise, 0, 255));
            rgb[1] = static_cast<uint8_t>(std::clamp<int>(y * 255 / height + noise, 0, 255));
            rgb[2] = static_cast<uint8_t>(std::clamp<int>(((x + y) * 4) % 256 + noise, 0, 255));
        }
    return p;
}

Picture noise_picture(uint32_t width, uint32_t height, uint32_t seed) {
    Picture p{width, height, std::vector<uint8_t>(size_t{width} * height * 3)};
    uint32_t state = seed;
    for (uint8_t& b : p.rgb) {
        state = state * 1103515245u + 12345u;
        b = static_cast<uint8_t>(state >> 16);
    }
    return p;
}

std::vector<uint8_t> encode_jpeg(const Picture& picture, int quality, unsigned restart_interval_mcus) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = picture.width;
    cinfo.image_height = picture.height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);  // YCbCr with 2x2, 1x1, 1x1 sampling
    jpeg_set_quality(&cinfo, quality, TRUE);
    cinfo.restart_interval = restart_interval_mcus;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(&picture.rgb[size_t{cinfo.next_scanline} * picture.width * 3]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

Planes reference_decode(const std::vector<uint8_t>& jpeg) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, jpeg.data(), jpeg.size());
    jpeg_read_header(&cinfo, TRUE);
    cinfo.raw_data_out = TRUE;
    cinfo.dct_method = JDCT_FLOAT;
    jpeg_start_decompress(&cinfo);
    Planes planes;
    planes.width = cinfo.output_width;
    planes.height = cinfo.output_height;
    const uint32_t cw = (planes.width + 1) / 2;
    const uint32_t ch = (planes.height + 1) / 2;
    planes.y.resize(size_t{planes.width} * planes.height);
    planes.u.resize(size_t{cw} * ch);
    planes.v.resize(size_t{cw} * ch);
    // Raw output comes 16 luma rows (one MCU row) at a time.
    std::vector<uint8_t> y_rows(size_t{planes.width + 16} * 16), u_rows(size_t{cw + 8} * 8), v_rows(size_t{cw + 8} * 8);
    JSAMPROW y_pointers[16], u_pointers[8], v_pointers[8];
    for (int i = 0; i < 16; ++i) y_pointers[i] = &y_rows[size_t(i) * (planes.width + 16)];
    for (int i = 0; i < 8; ++i) {
        u_pointers[i] = &u_rows[size_t(i) * (cw + 8)];
        v_pointers[i] = &v_rows[size_t(i) * (cw + 8)];
    }
    JSAMPARRAY planes_out[3] = {y_pointers, u_pointers, v_pointers};
    while (cinfo.output_scanline < cinfo.output_height) {
        const uint32_t top = cinfo.output_scanline;
        jpeg_read_raw_data(&cinfo, planes_out, 16);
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

std::vector<uint8_t> movie_picture(const Picture& picture, int quality, unsigned restart_interval_mcus) {
    return test_support::plain_scan(encode_jpeg(picture, quality, restart_interval_mcus));
}

bool scan_has_ff_followed_by(const std::vector<uint8_t>& picture, uint8_t low, uint8_t high) {
    for (size_t i = test_support::jpeg_scan_data_start(picture); i + 1 < picture.size(); ++i)
        if (picture[i] == 0xFF && picture[i + 1] >= low && picture[i + 1] <= high) return true;
    return false;
}

AudioComponent audio_component(uint32_t samples, uint32_t seed) {
    const size_t channel_bytes = (samples + 13) / 14 * 8;
    AudioComponent a;
    a.bytes.assign(80 + 2 * channel_bytes, 0);
    platform::store_be32(a.bytes.data(), static_cast<uint32_t>(channel_bytes));
    platform::store_be32(a.bytes.data() + 4, samples);
    platform::store_be16(a.bytes.data() + 8, 0x0800);   // channel 0: predictor 0 repeats the last sample
    platform::store_be16(a.bytes.data() + 40, 0x0800);  // channel 1 likewise
    uint32_t state = seed;
    for (size_t i = 80; i < a.bytes.size(); ++i) {
        state = state * 1103515245u + 12345u;
        a.bytes[i] = (i - 80) % 8 == 0 ? 0x05 : static_cast<uint8_t>(state >> 16);  // predictor 0, scale 5
    }
    a.interleaved.assign(2 * size_t{samples}, 0);
    thp_audio_decode(a.interleaved.data(), samples, a.bytes.data(), a.bytes.size(), kThpAudioInterleaved);
    return a;
}

std::vector<uint8_t> build_thp(const std::vector<uint8_t>& jpeg, uint32_t width, uint32_t height,
                               const AudioComponent& audio, uint32_t frames, float fps) {
    const bool has_audio = !audio.bytes.empty();
    const uint32_t count = has_audio ? 2 : 1;
    auto padded = [](size_t n) { return static_cast<uint32_t>(platform::align_up(n, 4)); };
    const uint32_t video_bytes = padded(jpeg.size());
    const uint32_t audio_bytes = has_audio ? padded(audio.bytes.size()) : 0;
    const uint32_t frame_bytes = platform::align_up(8 + 4 * count + video_bytes + audio_bytes, 32);
    const uint32_t table_at = 0x30;
    const uint32_t first_frame = table_at + 20 + 8 + (has_audio ? 12 : 0);
    std::vector<uint8_t> file(first_frame);
    std::memcpy(file.data(), "THP", 4);
    const uint32_t samples = has_audio ? platform::load_be32(audio.bytes.data() + 4) : 0;
    const uint32_t header[11] = {0x00010000, frame_bytes, samples, 0, frames, frame_bytes, frames * frame_bytes,
                                 table_at, 0, first_frame, first_frame + (frames - 1) * frame_bytes};
    for (int i = 0; i < 11; ++i) platform::store_be32(file.data() + 4 + 4 * i, header[i]);
    platform::store_be_f32(file.data() + 16, fps);
    platform::store_be32(file.data() + table_at, count);
    for (int i = 0; i < 16; ++i) file[table_at + 4 + i] = 0xFF;
    file[table_at + 4] = 0;
    if (has_audio) file[table_at + 5] = 1;
    platform::store_be32(file.data() + table_at + 20, width);
    platform::store_be32(file.data() + table_at + 24, height);
    if (has_audio) {
        platform::store_be32(file.data() + table_at + 28, 2);
        platform::store_be32(file.data() + table_at + 32, 32000);
        platform::store_be32(file.data() + table_at + 36, samples);
    }
    for (uint32_t f = 0; f < frames; ++f) {
        std::vector<uint8_t> frame(frame_bytes);
        platform::store_be32(frame.data(), frame_bytes);
        platform::store_be32(frame.data() + 4, frame_bytes);
        platform::store_be32(frame.data() + 8, video_bytes);
        if (has_audio) platform::store_be32(frame.data() + 12, audio_bytes);
        std::memcpy(frame.data() + 8 + 4 * count, jpeg.data(), jpeg.size());
        if (has_audio) std::memcpy(frame.data() + 8 + 4 * count + video_bytes, audio.bytes.data(), audio.bytes.size());
        file.insert(file.end(), frame.begin(), frame.end());
    }
    return file;
}

}  // namespace movie_test
