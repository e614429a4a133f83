#pragma once
// The byte-order fix of movie file reads: the THP header words, the component table's
// count, the component infos and each frame header are big-endian on the disc and
// are turned into host order in place as the game's reads complete. The component
// data (pictures and sound) stays as read. Main thread only.
#include <cstddef>
#include <cstdint>

enum ThpReadKind : int32_t {
    kThpReadOther = 0,  // left as read
    kThpReadHeader = 1,
    kThpReadComponentTable = 2,
    kThpReadVideoInfo = 3,
    kThpReadAudioInfo = 4,
    kThpReadFrame = 5,
};

constexpr size_t kThpHeaderBytes = 48;
constexpr size_t kThpComponentTableBytes = 20;
constexpr uint32_t kThpMaxComponents = 16;

// True for paths longer than 4 characters ending in ".thp" in any case.
bool thp_is_movie_path(const char* path);
// Converts a completed read of `length` bytes at `position` of the file `path`.
ThpReadKind thp_swap_read(const char* path, size_t position, uint8_t* data, size_t length,
                          uint32_t* words_converted);
void thp_swap_reset();
uint32_t thp_swap_frames();
uint32_t thp_swap_overmax();
