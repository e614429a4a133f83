// Movie files from mods and --movie-file: the byte-order fix of the player's reads,
// then each frame's picture and sound through their decoders. The input's first
// byte picks which part is exercised most; the rest is the file.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/base/byte_order.h"
#include "port/core/src/game/movie/thp_audio.h"
#include "port/core/src/game/movie/thp_video.h"
#include "port/core/src/gamedata/thp_swap.h"

namespace {

constexpr uint32_t kPlaneWidth = 64;
constexpr uint32_t kPlaneHeight = 48;
constexpr size_t kAudioCapacity = 4096;

// Reads the file the way the player does: header, component table, infos and the
// frames, each through the byte-order fix, decoding every component.
void play_file(const uint8_t* data, size_t size) {
    if (size < kThpHeaderBytes) return;
    std::vector<uint8_t> file(data, data + size);
    thp_swap_reset();
    uint32_t words = 0;
    if (thp_swap_read("fuzz.thp", 0, file.data(), kThpHeaderBytes, &words) != kThpReadHeader) return;
    uint32_t header[12];
    std::memcpy(header, file.data(), sizeof header);
    const uint32_t table_at = header[8];
    uint32_t frame_at = header[10];
    uint32_t frame_size = header[6];
    if (table_at > size || size - table_at < kThpComponentTableBytes) return;
    thp_swap_read("fuzz.thp", table_at, file.data() + table_at, kThpComponentTableBytes, &words);
    uint32_t count = 0;
    std::memcpy(&count, file.data() + table_at, 4);
    if (count == 0 || count > kThpMaxComponents) return;
    const uint8_t* kinds = file.data() + table_at + 4;

    std::vector<uint8_t> y(kPlaneWidth * kPlaneHeight), u(y.size() / 4), v(y.size() / 4);
    const ThpPlanes planes{y.data(), u.data(), v.data(), kPlaneWidth, kPlaneHeight};
    std::vector<int16_t> audio(2 * kAudioCapacity);
    for (int frame = 0; frame < 4; ++frame) {
        const size_t header_bytes = 8 + 4 * size_t{count};
        if (frame_at > size || frame_size > size - frame_at || frame_size < header_bytes) return;
        uint8_t* f = file.data() + frame_at;
        if (thp_swap_read("fuzz.thp", frame_at, f, frame_size, &words) != kThpReadFrame) return;
        size_t at = header_bytes;
        for (uint32_t c = 0; c < count; ++c) {
            uint32_t component_size = 0;
            std::memcpy(&component_size, f + 8 + 4 * c, 4);
            if (component_size > frame_size - at) return;
            if (kinds[c] == 0) thp_video_decode(f + at, component_size, planes);
            if (kinds[c] == 1)
                thp_audio_decode(audio.data(), kAudioCapacity, f + at, component_size, kThpAudioInterleaved);
            at += component_size;
        }
        uint32_t next = 0;
        std::memcpy(&next, f, 4);
        frame_at += frame_size;
        frame_size = next;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    switch (data[0] % 3) {
    case 0: {
        std::vector<uint8_t> y(kPlaneWidth * kPlaneHeight), u(y.size() / 4), v(y.size() / 4);
        thp_video_decode(data + 1, size - 1, {y.data(), u.data(), v.data(), kPlaneWidth, kPlaneHeight});
        break;
    }
    case 1: {
        std::vector<int16_t> audio(2 * kAudioCapacity);
        thp_audio_decode(audio.data(), kAudioCapacity, data + 1, size - 1, kThpAudioPlanar);
        break;
    }
    default: play_file(data + 1, size - 1); break;
    }
    return 0;
}
