#pragma once
// Builders of small DDS and PNG files for tests, benchmarks and fuzz seeds:
// every header field is the caller's to set, so that lying files can be made
// as easily as honest ones. Header-only, so the fuzz build can use it.
#include <png.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace test_images {

struct DdsSpec {
    uint32_t width = 4;
    uint32_t height = 4;
    uint32_t mip_count = 1;      // written as is
    bool mip_flags = true;       // the mip-count flag and mip-map caps when mip_count >= 2
    uint32_t fourcc = 0;         // 0: uncompressed RGB with the masks below
    uint32_t bit_count = 32;
    uint32_t masks[4] = {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000};
    uint32_t caps2 = 0;
    bool dx10 = false;           // writes the DX10 header (fourcc becomes "DX10")
    uint32_t dxgi_format = 28;
    uint32_t resource_dimension = 3;
    uint32_t array_size = 1;
};

inline uint32_t fourcc(const char (&text)[5]) {
    return uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8 | uint32_t(uint8_t(text[2])) << 16 |
           uint32_t(uint8_t(text[3])) << 24;
}

inline void put32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = uint8_t(value >> (8 * i));
}

// The header of `spec` followed by `data`.
inline std::vector<uint8_t> dds_file(const DdsSpec& spec, const std::vector<uint8_t>& data) {
    const size_t header = spec.dx10 ? 148 : 128;
    std::vector<uint8_t> bytes(header, 0);
    put32(bytes, 0, 0x20534444);
    put32(bytes, 4, 124);
    uint32_t flags = 0x1007;
    uint32_t caps = 0x1000;
    if (spec.mip_count >= 2 && spec.mip_flags) {
        flags |= 0x20000;
        caps |= 0x400008;
    }
    put32(bytes, 8, flags);
    put32(bytes, 12, spec.height);
    put32(bytes, 16, spec.width);
    put32(bytes, 28, spec.mip_count);
    put32(bytes, 76, 32);
    if (spec.dx10 || spec.fourcc != 0) {
        put32(bytes, 80, 0x4);
        put32(bytes, 84, spec.dx10 ? fourcc("DX10") : spec.fourcc);
    } else {
        put32(bytes, 80, 0x41);
        put32(bytes, 88, spec.bit_count);
        for (int i = 0; i < 4; ++i) put32(bytes, 92 + 4 * i, spec.masks[i]);
    }
    put32(bytes, 108, caps);
    put32(bytes, 112, spec.caps2);
    if (spec.dx10) {
        put32(bytes, 128, spec.dxgi_format);
        put32(bytes, 132, spec.resource_dimension);
        put32(bytes, 140, spec.array_size);
    }
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

// RGBA8 texels of every level of a chain; texel (x, y) of level l is
// (x * 16 + l, y * 16 + l, seed, 255 - l), so levels and positions differ.
inline std::vector<uint8_t> rgba_chain(uint32_t width, uint32_t height, uint32_t mip_count, uint8_t seed = 7) {
    std::vector<uint8_t> texels;
    for (uint32_t l = 0; l < mip_count; ++l) {
        const uint32_t w = width >> l ? width >> l : 1, h = height >> l ? height >> l : 1;
        for (uint32_t y = 0; y < h; ++y) {
            for (uint32_t x = 0; x < w; ++x) {
                texels.insert(texels.end(), {uint8_t(x * 16 + l), uint8_t(y * 16 + l), seed, uint8_t(255 - l)});
            }
        }
    }
    return texels;
}

struct PngSpec {
    uint32_t width = 4;
    uint32_t height = 4;
    int bit_depth = 8;
    int colour_type = PNG_COLOR_TYPE_RGBA;
    int interlace = PNG_INTERLACE_NONE;
    std::vector<uint8_t> palette = {};       // RGB triples, palette images
    std::vector<uint8_t> transparency = {};  // tRNS alphas, palette images
};

// Rows are given packed as the colour type and depth store them (16-bit big-endian).
inline std::vector<uint8_t> png_file(const PngSpec& spec, const std::vector<uint8_t>& rows) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, size_t size) {
            auto* target = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
            target->insert(target->end(), data, data + size);
        },
        nullptr);
    png_set_IHDR(png, info, spec.width, spec.height, spec.bit_depth, spec.colour_type, spec.interlace,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!spec.palette.empty()) {
        std::vector<png_color> colours(spec.palette.size() / 3);
        for (size_t i = 0; i < colours.size(); ++i) {
            colours[i] = png_color{spec.palette[3 * i], spec.palette[3 * i + 1], spec.palette[3 * i + 2]};
        }
        png_set_PLTE(png, info, colours.data(), int(colours.size()));
    }
    if (!spec.transparency.empty()) {
        png_set_tRNS(png, info, spec.transparency.data(), int(spec.transparency.size()), nullptr);
    }
    png_write_info(png, info);
    const size_t row_bytes = png_get_rowbytes(png, info);
    std::vector<png_bytep> pointers(spec.height);
    for (uint32_t y = 0; y < spec.height; ++y) pointers[y] = const_cast<uint8_t*>(rows.data()) + row_bytes * y;
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace test_images
