#pragma once
// The movie's picture decoder: one baseline JPEG picture in 4:2:0 sampling turned
// into three planes of 8-bit samples (Y full size, U and V half size), each in the
// tiled layout of the GX 8-bit intensity texture format, ready to be drawn as three
// textures. A pure function of its input; any thread.
#include <cstddef>
#include <cstdint>

enum ThpVideoResult : int32_t {
    kThpVideoOk = 0,
    kThpVideoMalformed = 3,
    kThpVideoPrecision = 10,
    kThpVideoMarker = 11,
    kThpVideoComponents = 12,
    kThpVideoHuffmanTable = 15,
    kThpVideoSampling = 19,
    kThpVideoNoInput = 25,
    kThpVideoNoPlane = 27,
};

// The planes a picture of the given size fills; both sizes are multiples of 16.
struct ThpPlanes {
    uint8_t* y;  // width x height samples
    uint8_t* u;  // width / 2 x height / 2 samples
    uint8_t* v;
    uint32_t width;
    uint32_t height;
};

int32_t thp_video_init();

// Decodes the picture in input[0, length). The picture's own size must be the
// planes' size (a picture of another size is malformed), so nothing is ever
// written outside the planes and nothing is read past the input.
int32_t thp_video_decode(const uint8_t* input, size_t length, const ThpPlanes& planes);

// Byte offset of sample (x, y) in a tiled plane of the given width.
inline size_t thp_plane_offset(uint32_t width, uint32_t x, uint32_t y) {
    const size_t tiles_per_row = (width + 7) / 8;
    return ((y / 4) * tiles_per_row + x / 8) * 32 + (y % 4) * 8 + (x % 8);
}
