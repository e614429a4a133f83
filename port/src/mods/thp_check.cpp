/*
 * Opens a movie file and tests its structure against fixed player limits, from the header through
 * the component table to a walk over the frames. The header gives the largest frame and sample
 * counts, from which the buffer demand is added up; the walk then holds each frame to those same
 * maxima. The first failed test ends the check with a sentence in text, and 1 means that they all
 * passed. Nothing is kept between calls, and the file closes itself on every return path.
 */
#include "port/src/mods/thp_check.h"

#include <cstdio>
#include <memory>

#include "platform/base/align.h"
#include "platform/base/byte_order.h"
#include "platform/base/error_text.h"

namespace {

constexpr uint32_t kThpVersion = 0x00010000;
constexpr size_t kHeaderBytes = 48;
constexpr size_t kComponentTableBytes = 20;   // the count and 16 type bytes
constexpr uint32_t kMaxComponents = 16;
constexpr uint64_t kVideoInfoBytes = 8;
constexpr uint64_t kAudioInfoBytes = 12;
constexpr uint64_t kAudioMinBytes = 80;
constexpr uint64_t kFrameBuffers = 20;
constexpr uint64_t kAudioBuffers = 6;
constexpr uint32_t kMaxSide = 65536;
constexpr uint8_t kVideo = 0;
constexpr uint8_t kAudio = 1;

// Byte arrays keep the big-endian fields free of padding and alignment, so the struct can be read
// straight from the file; load_be32 turns them into numbers.
struct ThpHeader {
    uint8_t magic[4];
    uint8_t version[4];
    uint8_t largest_frame[4];
    uint8_t largest_samples[4];
    uint8_t frame_rate[4];
    uint8_t frame_count[4];
    uint8_t first_frame_size[4];
    uint8_t data_size[4];
    uint8_t component_offset[4];
    uint8_t offsets_offset[4];
    uint8_t first_frame_offset[4];
    uint8_t last_frame_offset[4];
};
static_assert(sizeof(ThpHeader) == kHeaderBytes);

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// A short read counts as failure, which is how an offset past the end is noticed: seeking there
// can succeed, reading cannot.
bool read_at(std::FILE* file, uint64_t offset, void* out, size_t size) {
    return std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0 && std::fread(out, 1, size, file) == size;
}

uint64_t r32(uint64_t x) { return platform::align_up(x, uint64_t{32}); }

}  // namespace

int thp_movie_check(const char* host_path, uint64_t file_size, char* text, size_t text_size) {
    if (text && text_size) text[0] = '\0';
    std::unique_ptr<std::FILE, FileCloser> file(host_path ? std::fopen(host_path, "rb") : nullptr);
    if (!file) return platform::write_error(text, text_size, "cannot be read");

    ThpHeader header;
    if (!read_at(file.get(), 0, &header, sizeof header) || header.magic[0] != 'T' || header.magic[1] != 'H' ||
        header.magic[2] != 'P' || header.magic[3] != 0 || platform::load_be32(header.version) != kThpVersion)
        return platform::write_error(text, text_size, "not a THP 1.0 movie (the player stops on it)");
    const uint32_t largest_frame = platform::load_be32(header.largest_frame);
    const uint32_t largest_samples = platform::load_be32(header.largest_samples);
    const uint32_t frame_count = platform::load_be32(header.frame_count);
    const uint64_t table_offset = platform::load_be32(header.component_offset);

    // The table has sixteen type slots whatever the count, so it is read in full even for one
    // component.
    uint8_t table[kComponentTableBytes];
    if (!read_at(file.get(), table_offset, table, sizeof table))
        return platform::write_error(text, text_size, "the component table at 0x%llX is past the end",
                                     static_cast<unsigned long long>(table_offset));
    const uint32_t components = platform::load_be32(table);
    if (components < 1 || components > kMaxComponents)
        return platform::write_error(text, text_size, "%u components (the player holds 1 to 16)", components);

    // The information records follow the table in component order, with a length set by type, so
    // audio before video moves the video record on by 12 bytes.
    uint64_t info = table_offset + kComponentTableBytes;
    uint32_t width = 0, height = 0;
    bool audio = false;
    for (uint32_t c = 0; c < components; ++c) {
        const uint8_t type = table[4 + c];
        if (type == kAudio) {
            audio = true;
            info += kAudioInfoBytes;
        } else if (type == kVideo) {
            uint8_t size[8];
            if (!read_at(file.get(), info, size, sizeof size))
                return platform::write_error(text, text_size, "the video information is past the end");
            width = platform::load_be32(size);
            height = platform::load_be32(size + 4);
            info += kVideoInfoBytes;
        } else {
            return platform::write_error(text, text_size, "component %u has the unknown type %u", c, type);
        }
    }

    const uint64_t pixels = uint64_t{width} * height;
    // One full-size plane, two quarter planes and the frame buffers, each rounded up to 32 bytes.
    // For 640x480 with frames up to 30000 bytes: 307200 + 2 * 76800 + 20 * 30016 = 1061120.
    uint64_t need = r32(pixels) + 2 * r32(pixels / 4) + kFrameBuffers * r32(largest_frame);
    if (audio) need += kAudioBuffers * r32(4 * uint64_t{largest_samples});
    const uint64_t arena = kThpArenaBytes - r32(kThpPlayerOwnBytes);
    // The side limit also protects the sum: sides up to 65536 give at most 2^32 pixels, while
    // larger ones could wrap the 64-bit total to a small number.
    if (width > kMaxSide || height > kMaxSide || need > arena)
        return platform::write_error(text, text_size,
                                     "%ux%u, frames up to %u bytes and %u audio samples need %llu bytes of buffers; "
                                     "the arena has %llu",
                                     width, height, largest_frame, largest_samples,
                                     static_cast<unsigned long long>(need), static_cast<unsigned long long>(arena));
    // A frame takes at least 8 bytes, so an impossible count is refused before the walk begins.
    if (frame_count > file_size / 8)
        return platform::write_error(text, text_size, "%u frames do not fit a file of %llu bytes", frame_count,
                                     static_cast<unsigned long long>(file_size));

    // A frame opens with 8 bytes, the first four being the next frame's size, then one 4-byte size
    // per component; with two components that is 16 bytes.
    const uint64_t header_bytes = 8 + 4 * uint64_t{components};
    uint64_t offset = platform::load_be32(header.first_frame_offset);
    uint64_t size = platform::load_be32(header.first_frame_size);
    uint8_t frame_header[8 + 4 * kMaxComponents];
    for (uint32_t f = 0; f < frame_count; ++f) {
        if (size < header_bytes || size > largest_frame || offset + size > file_size ||
            !read_at(file.get(), offset, frame_header, header_bytes))
            return platform::write_error(text, text_size,
                                         "frame %u (0x%llX bytes at 0x%llX) does not fit its buffer of %u bytes or "
                                         "the file",
                                         f, static_cast<unsigned long long>(size),
                                         static_cast<unsigned long long>(offset), largest_frame);
        const uint64_t frame_end = offset + size;
        uint64_t data = offset + header_bytes;
        // Component data lies back to back after the frame header, so the position of the audio is
        // found by adding up the sizes before it.
        for (uint32_t c = 0; c < components; ++c) {
            const uint64_t data_size = platform::load_be32(frame_header + 8 + 4 * c);
            if (table[4 + c] == kAudio) {
                uint8_t audio_head[8];
                // The player reads a fixed audio header; a frame too short for it would read past its buffer.
                if (data + kAudioMinBytes > frame_end || !read_at(file.get(), data, audio_head, sizeof audio_head) ||
                    platform::load_be32(audio_head + 4) > largest_samples)
                    return platform::write_error(text, text_size,
                                                 "frame %u: its audio does not fit the frame or has more than %u "
                                                 "samples",
                                                 f, largest_samples);
            }
            data += data_size;
        }
        // Frames are chained: one of 0x100 bytes at 0x60 puts the next at 0x160, its size taken
        // from this frame's header. The last frame's value is loaded but not tested.
        offset = frame_end;
        size = platform::load_be32(frame_header);
    }
    return 1;
}
