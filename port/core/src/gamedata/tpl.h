#pragma once
// TPL textures: the big-endian header and descriptors translated into a host
// arena with pointers; texels and palettes stay in the file and are pointed at.
// Any thread (no shared state).
#include <cstddef>
#include <cstdint>

constexpr uint32_t kTplMagic = 0x0020AF30;
constexpr uint32_t kTplMaxImages = 4096;

struct TplImageHost {
    uint16_t height;
    uint16_t width;
    uint32_t format;
    const uint8_t* data;
    uint32_t wrap_s;
    uint32_t wrap_t;
    uint32_t min_filter;
    uint32_t mag_filter;
    float lod_bias;
    uint8_t edge_lod;
    uint8_t min_lod;
    uint8_t max_lod;
    uint8_t unpacked;
};

struct TplClutHost {
    uint16_t entries;
    uint8_t unpacked;
    uint8_t pad;
    uint32_t format;
    const uint8_t* data;
};

struct TplDescriptorHost {
    TplImageHost* image;
    TplClutHost* clut;
};

struct TplPaletteHost {
    uint32_t magic;
    uint32_t count;
    TplDescriptorHost* descriptors;
};

// Offsets in the file count from base (0 for disc files, the console address for
// a TPL inside main.dol). 0: no usable TPL.
size_t tpl_arena_size(const uint8_t* file, size_t size, uint32_t base);
// The arena must stay 16-byte aligned and the file must outlive it.
TplPaletteHost* tpl_convert(const uint8_t* file, size_t size, uint32_t base, void* arena, size_t arena_size);
