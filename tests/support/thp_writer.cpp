/*
 * Builds small THP movies in memory: pictures are compressed with libjpeg and passed through
 * plain_scan, audio components are made of seeded noise, and write_thp packs both into one file.
 * Numbers are stored big-endian. The writer works in two passes, because the file header needs
 * totals over the frames and each frame header needs its neighbours' sizes. It takes the sample
 * counts from the audio components themselves, at the offset where thp_audio_component stores
 * them.
 */
#include "tests/support/thp_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>  // after <cstdio>: it needs FILE and size_t

#include "platform/base/align.h"
#include "platform/base/byte_order.h"
#include "tests/support/plain_scan.h"

namespace test_support {

namespace {

constexpr uint32_t kHeaderBytes = 48;
constexpr uint32_t kComponentTableAt = kHeaderBytes;
constexpr uint32_t kComponentTableBytes = 20;
constexpr uint32_t kVideoInfoBytes = 8, kAudioInfoBytes = 12;
constexpr uint32_t kAudioHeaderBytes = 80;
constexpr uint32_t kAdpcmFrameBytes = 8, kAdpcmFrameSamples = 14;
constexpr uint8_t kVideoKind = 0, kAudioKind = 1, kNoKind = 0xFF;
constexpr uint32_t kChannels = 2, kFrequency = 32000;
constexpr uint16_t kRepeatLastSample = 0x0800;  // coefficient 1.0 in 5.11 fixed point

uint32_t u32(size_t n) { return static_cast<uint32_t>(n); }

}  // namespace

// Expects width * height * 3 bytes of RGB, rows from the top without padding. The standard error
// manager prints a libjpeg error and exits the process, so no failure is returned.
std::vector<uint8_t> encode_jpeg(const ThpPicture& picture, int quality, unsigned restart_interval_mcus) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates the memory itself and enlarges it as needed. The
    // pointer and size are final only after jpeg_finish_compress, and the caller has to free the
    // buffer.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = picture.width;
    cinfo.image_height = picture.height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);  // YCbCr with 2x2, 1x1, 1x1 sampling
    jpeg_set_quality(&cinfo, quality, TRUE);
    // Set after jpeg_set_defaults, which resets it to 0, meaning no restart markers.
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

std::vector<uint8_t> movie_picture(const ThpPicture& picture, int quality, unsigned restart_interval_mcus) {
    return plain_scan(encode_jpeg(picture, quality, restart_interval_mcus));
}

// The same arguments give the same bytes. Channel 1's data follows channel 0's and continues the
// same random sequence.
std::vector<uint8_t> thp_audio_component(uint32_t samples, uint32_t seed, uint8_t scale) {
    // Rounds up to whole ADPCM frames: 15 samples need 2 frames, so 16 bytes a channel and 112
    // bytes with the header and both channels.
    const size_t channel_bytes = (samples + kAdpcmFrameSamples - 1) / kAdpcmFrameSamples * kAdpcmFrameBytes;
    std::vector<uint8_t> a(kAudioHeaderBytes + kChannels * channel_bytes, 0);
    platform::store_be32(a.data(), u32(channel_bytes));
    platform::store_be32(a.data() + 4, samples);
    platform::store_be16(a.data() + 8, kRepeatLastSample);   // channel 0's pair 0
    platform::store_be16(a.data() + 40, kRepeatLastSample);  // channel 1's
    uint32_t state = seed;
    for (size_t i = kAudioHeaderBytes; i < a.size(); ++i) {
        state = state * 1103515245u + 12345u;
        // The first byte of each 8-byte frame is its header, with the scale in the low four bits
        // and the coefficient pair in the high four, left at 0. The other seven are noise from the
        // generator's middle bits, as its low bits repeat after a short period.
        a[i] = (i - kAudioHeaderBytes) % kAdpcmFrameBytes == 0 ? static_cast<uint8_t>(scale & 0x0F)  // pair 0
                                                                : static_cast<uint8_t>(state >> 16);
    }
    return a;
}

std::vector<uint8_t> write_thp(const ThpMovie& movie) {
    // The first frame decides for the whole movie. If it has audio, every frame must have a
    // component of at least 8 bytes, as its sample count is read below; if not, audio in later
    // frames is left out.
    const bool has_audio = !movie.frames.empty() && !movie.frames.front().audio.empty();
    const uint32_t components = has_audio ? 2 : 1;
    const uint32_t frame_header_bytes = 8 + 4 * components;
    // 88 with audio (48 + 20 + 8 + 12), 76 without.
    const uint32_t first_frame_at =
        kComponentTableAt + kComponentTableBytes + kVideoInfoBytes + (has_audio ? kAudioInfoBytes : 0);
    auto padded = [](size_t n) { return platform::align_up(u32(n), 4); };

    std::vector<uint32_t> sizes;
    uint32_t largest_frame = 0, largest_samples = 0, all_samples = 0;
    for (const ThpFrame& f : movie.frames) {
        const uint32_t audio_bytes = has_audio ? padded(f.audio.size()) : 0;
        // With audio, a picture of 101 bytes and a component of 112 give 16 + 104 + 112 = 232,
        // rounded up to 256.
        sizes.push_back(platform::align_up(frame_header_bytes + padded(f.picture.size()) + audio_bytes, 32));
        largest_frame = std::max(largest_frame, sizes.back());
        if (has_audio) {
            const uint32_t samples = platform::load_be32(f.audio.data() + 4);
            largest_samples = std::max(largest_samples, samples);
            all_samples += samples;
        }
    }
    const uint32_t count = u32(sizes.size());
    uint32_t data_bytes = 0;
    for (uint32_t s : sizes) data_bytes += s;

    std::vector<uint8_t> file(first_frame_at);
    // Four bytes: the three letters and the literal's terminating zero.
    std::memcpy(file.data(), "THP", 4);
    uint8_t* h = file.data();
    platform::store_be32(h + 4, 0x00010000);
    platform::store_be32(h + 8, largest_frame);
    platform::store_be32(h + 12, largest_samples);
    platform::store_be_f32(h + 16, movie.fps);
    platform::store_be32(h + 20, count);
    platform::store_be32(h + 24, count ? sizes.front() : 0);
    platform::store_be32(h + 28, data_bytes);
    platform::store_be32(h + 32, kComponentTableAt);
    platform::store_be32(h + 36, 0);  // no offset table
    platform::store_be32(h + 40, first_frame_at);
    // Where the last frame starts: sizes 64, 96 and 32 put it 160 bytes after the first. A movie
    // without frames gets the first frame's offset, and the check on count keeps back() off an
    // empty list.
    platform::store_be32(h + 44, count ? first_frame_at + data_bytes - sizes.back() : first_frame_at);
    uint8_t* table = h + kComponentTableAt;
    platform::store_be32(table, components);
    // Marks all 16 component slots as unused before the first one or two are filled in.
    std::memset(table + 4, kNoKind, 16);
    table[4] = kVideoKind;
    if (has_audio) table[5] = kAudioKind;
    uint8_t* info = table + kComponentTableBytes;
    platform::store_be32(info, movie.width);
    platform::store_be32(info + 4, movie.height);
    if (has_audio) {
        platform::store_be32(info + 8, kChannels);
        platform::store_be32(info + 12, kFrequency);
        platform::store_be32(info + 16, all_samples);
    }

    for (uint32_t i = 0; i < count; ++i) {
        const ThpFrame& f = movie.frames[i];
        // Starts as zeros, so the padding after the picture, the audio and the frame's end is
        // zero.
        std::vector<uint8_t> frame(sizes[i]);
        // Sizes of the next and the previous frame, wrapping round: the last frame names the first
        // as its next. Adding count before subtracting 1 keeps the unsigned index from going below
        // zero at frame 0.
        platform::store_be32(frame.data(), sizes[(i + 1) % count]);
        platform::store_be32(frame.data() + 4, sizes[(i + count - 1) % count]);
        platform::store_be32(frame.data() + 8, padded(f.picture.size()));
        if (has_audio) platform::store_be32(frame.data() + 12, padded(f.audio.size()));
        uint8_t* data = frame.data() + frame_header_bytes;
        std::memcpy(data, f.picture.data(), f.picture.size());
        // The audio starts after the padded picture, which is the size stored in the frame header.
        if (has_audio) std::memcpy(data + padded(f.picture.size()), f.audio.data(), f.audio.size());
        file.insert(file.end(), frame.begin(), frame.end());
    }
    return file;
}

}  // namespace test_support
