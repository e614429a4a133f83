/*
 * Sorts each completed read of a movie file by its position and length and turns that part's
 * big-endian words into host order in place. The header read has to come first, because it stores
 * the path and the offsets that later reads are matched against. The component table read then
 * supplies the count that frame reads need. Movie reads that match no part, or that belong to
 * another path than the stored one, are logged and left unchanged.
 */
#include "port/core/src/gamedata/thp_swap.h"

#include <cstdio>
#include <cstring>

#include "platform/base/byte_order.h"
#include "platform/base/file_names.h"

namespace {

constexpr size_t kPathChars = 95;
constexpr uint32_t kOverMaxLinesShown = 3;

// Describes one movie at a time: the header of a second file replaces it, and later reads of the
// first are then left as read. The two counters at the end run on across headers until
// thp_swap_reset.
struct ThpSwapState {
    char path[kPathChars + 1];
    uint32_t max_buffer_size;
    uint32_t num_frames;
    uint32_t comp_table_offset;
    uint32_t first_frame_offset;
    bool header_valid;
    uint32_t component_count;
    uint32_t frames_converted;
    uint32_t over_max;
};

ThpSwapState g_swap;

// Goes through memcpy because the buffer need not be aligned to 4 bytes.
void swap_words(uint8_t* data, size_t words) {
    for (size_t i = 0; i < words; ++i) {
        const uint32_t host = platform::load_be32(data + 4 * i);
        std::memcpy(data + 4 * i, &host, 4);
    }
}

uint32_t host_word(const uint8_t* data, size_t index) {
    uint32_t value;
    std::memcpy(&value, data + 4 * index, 4);
    return value;
}

// Compares no more characters than the state can hold, so a path over 95 characters still matches
// its own shortened copy.
bool same_path(const char* path) { return std::strncmp(g_swap.path, path, kPathChars) == 0; }

}  // namespace

bool thp_is_movie_path(const char* path) {
    return platform::io::path_has_extension(path, ".thp") != 0;
}

ThpReadKind thp_swap_read(const char* path, size_t position, uint8_t* data, size_t length,
                          uint32_t* words_converted) {
    if (words_converted != nullptr) *words_converted = 0;
    auto converted = [&](uint32_t words) {
        if (words_converted != nullptr) *words_converted = words;
    };
    if (!thp_is_movie_path(path) || data == nullptr) return kThpReadOther;

    if (position == 0 && length == kThpHeaderBytes) {
        // The first word stays as read for the "THP" comparison below; the other 11 words fill the
        // rest of the 48 bytes.
        swap_words(data + 4, 11);
        converted(11);
        std::snprintf(g_swap.path, sizeof g_swap.path, "%s", path);
        g_swap.header_valid = std::memcmp(data, "THP\0", 4) == 0;
        g_swap.max_buffer_size = host_word(data, 2);
        g_swap.num_frames = host_word(data, 5);
        g_swap.comp_table_offset = host_word(data, 8);
        g_swap.first_frame_offset = host_word(data, 10);
        g_swap.component_count = 0;
        return kThpReadHeader;
    }
    if (!g_swap.header_valid || !same_path(path)) {
        std::printf("[thp] \"%s\": a read at %zu (%zu bytes) before its header was read: left as read\n", path,
                    position, length);
        return kThpReadOther;
    }
    if (position == g_swap.comp_table_offset && length == kThpComponentTableBytes) {
        swap_words(data, 1);
        converted(1);
        g_swap.component_count = host_word(data, 0);
        return kThpReadComponentTable;
    }
    const size_t infos_start = size_t{g_swap.comp_table_offset} + kThpComponentTableBytes;
    if (position >= infos_start && position < g_swap.first_frame_offset && position % 4 == 0 &&
        (length == 8 || length == 12)) {
        swap_words(data, length / 4);
        converted(static_cast<uint32_t>(length / 4));
        return length == 8 ? kThpReadVideoInfo : kThpReadAudioInfo;
    }
    const uint32_t count = g_swap.component_count;
    // With 2 components, 4 words (16 bytes) are swapped and the rest of the frame stays as read. A
    // new header sets the count to 0, so frames are refused until the component table has been
    // read.
    if (position >= g_swap.first_frame_offset && count >= 1 && count <= kThpMaxComponents &&
        length >= 4 * size_t{count} + 8) {
        swap_words(data, count + 2);
        converted(count + 2);
        ++g_swap.frames_converted;
        const uint32_t next_size = host_word(data, 0);
        if (next_size > g_swap.max_buffer_size) {
            if (g_swap.over_max < kOverMaxLinesShown)
                std::printf("[thp] \"%s\": the frame at %zu names a next frame of %u bytes, over the header's "
                            "maximum %u\n",
                            path, position, next_size, g_swap.max_buffer_size);
            ++g_swap.over_max;
        }
        return kThpReadFrame;
    }
    std::printf("[thp] \"%s\": a read at %zu (%zu bytes) that is none of the file's parts: left as read\n", path,
                position, length);
    return kThpReadOther;
}

void thp_swap_reset() { g_swap = {}; }
uint32_t thp_swap_frames() { return g_swap.frames_converted; }
uint32_t thp_swap_overmax() { return g_swap.over_max; }
