#include "platform/texture/texture_convert.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/log.h"

namespace platform::texture {

namespace {

const platform::LogModule kLog{"platform::gfx"};

inline uint32_t half(uint32_t size) { return size > 1 ? size >> 1 : size; }

inline uint16_t be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
inline uint16_t le16(const uint8_t* p) { return uint16_t(p[1] << 8 | p[0]); }

inline void put(uint8_t* out, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    out[0] = r;
    out[1] = g;
    out[2] = b;
    out[3] = a;
}

inline void put_index(uint8_t* out, uint16_t index) {
    out[0] = uint8_t(index);
    out[1] = uint8_t(index >> 8);
}

inline void rgb565(uint16_t v, uint8_t* out) {
    const uint32_t r = v >> 11, g = (v >> 5) & 0x3F, b = v & 0x1F;
    put(out, uint8_t(r << 3 | r >> 2), uint8_t(g << 2 | g >> 4), uint8_t(b << 3 | b >> 2), 255);
}

inline void rgb5a3(uint16_t v, uint8_t* out) {
    if (v & 0x8000) {
        const uint32_t r = (v >> 10) & 0x1F, g = (v >> 5) & 0x1F, b = v & 0x1F;
        put(out, uint8_t(r << 3 | r >> 2), uint8_t(g << 3 | g >> 2), uint8_t(b << 3 | b >> 2), 255);
    } else {
        const uint32_t a = (v >> 12) & 7;
        put(out, uint8_t(((v >> 8) & 0xF) * 17), uint8_t(((v >> 4) & 0xF) * 17), uint8_t((v & 0xF) * 17),
            uint8_t(a << 5 | a << 2 | a >> 1));
    }
}

// Every 16-bit RGB565 and RGB5A3 value expanded once to packed RGBA8 (R in
// the lowest byte, as the output is laid out in memory).
struct ColourTables {
    uint32_t rgb565_rgba[65536];
    uint32_t rgb5a3_rgba[65536];
    ColourTables() {
        for (uint32_t v = 0; v < 65536; ++v) {
            uint8_t texel[4];
            rgb565(uint16_t(v), texel);
            std::memcpy(&rgb565_rgba[v], texel, 4);
            rgb5a3(uint16_t(v), texel);
            std::memcpy(&rgb5a3_rgba[v], texel, 4);
        }
    }
};

const ColourTables& colour_tables() {
    static const ColourTables* const tables = new ColourTables();
    return *tables;
}

inline void put32(uint8_t* out, uint32_t rgba) { std::memcpy(out, &rgba, 4); }

// The endpoints are expanded in registers: a block's two colours are random
// entries of the 256 KiB table, so looking them up missed the cache on most blocks.
[[gnu::always_inline]] inline uint32_t rgb565_packed(uint16_t v) {
    const uint32_t r = v >> 11, g = (v >> 5) & 0x3F, b = v & 0x1F;
    return (r << 3 | r >> 2) | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2) << 16 | 0xFF000000u;
}

// The four colours of a compressed block as packed RGBA8; `black3` makes
// colour 3 of the three-colour case transparent black (BC1) instead of
// colour 2 without alpha. Channels are mixed two at a time in 16-bit lanes
// (5 x 255 + 3 x 255 still fits).
[[gnu::always_inline]] inline void block_palette(uint16_t c0, uint16_t c1, bool black3, uint32_t colors[4]) {
    const uint32_t a = rgb565_packed(c0), b = rgb565_packed(c1);
    constexpr uint32_t kLanes = 0x00FF00FF;
    const uint32_t a_lo = a & kLanes, a_hi = (a >> 8) & kLanes, b_lo = b & kLanes, b_hi = (b >> 8) & kLanes;
    colors[0] = a;
    colors[1] = b;
    if (c0 > c1) {
        const uint32_t c2 = (((5 * a_lo + 3 * b_lo) >> 3) & kLanes) | (((5 * a_hi + 3 * b_hi) >> 3) & kLanes) << 8;
        const uint32_t c3 = (((3 * a_lo + 5 * b_lo) >> 3) & kLanes) | (((3 * a_hi + 5 * b_hi) >> 3) & kLanes) << 8;
        colors[2] = c2 | 0xFF000000u;
        colors[3] = c3 | 0xFF000000u;
    } else {
        const uint32_t c2 = (((a_lo + b_lo) >> 1) & kLanes) | (((a_hi + b_hi) >> 1) & kLanes) << 8;
        colors[2] = c2 | 0xFF000000u;
        colors[3] = black3 ? 0 : (c2 & 0x00FFFFFFu);
    }
}

// One 8-byte CMPR block (big-endian colours, index bytes row by row, leftmost
// texel in the top bits) into a 4x4 area of a tile `stride` texels wide. A row's
// four texels are picked by comparing each one's index bits with the four values
// they can take, so a row is one store instead of four lookups.
[[gnu::always_inline]] inline void cmpr_block(const uint8_t* block, uint32_t* out, uint32_t stride) {
    uint32_t colors[4];
    block_palette(be16(block), be16(block + 2), false, colors);
    const __m128i c0 = _mm_set1_epi32(int32_t(colors[0])), c1 = _mm_set1_epi32(int32_t(colors[1])),
                  c2 = _mm_set1_epi32(int32_t(colors[2])), c3 = _mm_set1_epi32(int32_t(colors[3]));
    const __m128i index_bits = _mm_setr_epi32(0xC0, 0x30, 0x0C, 0x03);
    const __m128i is1 = _mm_setr_epi32(0x40, 0x10, 0x04, 0x01), is2 = _mm_add_epi32(is1, is1),
                  is3 = _mm_add_epi32(is2, is1);
    for (uint32_t y = 0; y < 4; ++y) {
        const __m128i bits = _mm_and_si128(_mm_set1_epi32(block[4 + y]), index_bits);
        __m128i row = _mm_and_si128(_mm_cmpeq_epi32(bits, _mm_setzero_si128()), c0);
        row = _mm_or_si128(row, _mm_and_si128(_mm_cmpeq_epi32(bits, is1), c1));
        row = _mm_or_si128(row, _mm_and_si128(_mm_cmpeq_epi32(bits, is2), c2));
        row = _mm_or_si128(row, _mm_and_si128(_mm_cmpeq_epi32(bits, is3), c3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + y * stride), row);
    }
}

// Tiled layout of one format: tile size, bytes per tile, output bytes per texel,
// and the decoder of a whole tile into TW x TH texels row by row.
template <uint32_t TW, uint32_t TH, uint32_t TB, uint32_t BPP, typename Decode>
void convert_tiled(ByteSpan in, uint32_t width, uint32_t height, uint32_t mip_count, uint8_t* out,
                   Decode decode) {
    uint8_t tile[TW * TH * BPP];
    uint64_t offset = 0;
    for (uint32_t level = 0; level < std::max(mip_count, 1u); ++level) {
        if (width == 0 || height == 0) return;  // every further level is empty too
        const uint32_t tiles_x = (width + TW - 1) / TW, tiles_y = (height + TH - 1) / TH;
        for (uint32_t ty = 0; ty < tiles_y; ++ty) {
            for (uint32_t tx = 0; tx < tiles_x; ++tx) {
                if (in.length < TB || offset > in.length - TB) return;  // the data ends here
                decode(in.data + offset, tile);
                offset += TB;
                const uint32_t x0 = tx * TW;
                const uint32_t n = std::min(TW, width - x0);
                const uint32_t rows = std::min(TH, height - ty * TH);
                uint8_t* dst = out + (uint64_t(ty) * TH * width + x0) * BPP;
                if (n == TW) {  // a whole tile row: a fixed-size copy the compiler inlines
                    for (uint32_t r = 0; r < rows; ++r) std::memcpy(dst + uint64_t(r) * width * BPP, tile + r * TW * BPP, TW * BPP);
                } else {
                    for (uint32_t r = 0; r < rows; ++r) std::memcpy(dst + uint64_t(r) * width * BPP, tile + r * TW * BPP, n * BPP);
                }
            }
        }
        out += uint64_t(width) * height * BPP;
        width = half(width);
        height = half(height);
    }
}

inline void cmpr_tile(const uint8_t* s, uint32_t* out, uint32_t stride) {
    cmpr_block(s, out, stride);
    cmpr_block(s + 8, out + 4, stride);
    cmpr_block(s + 16, out + 4 * stride, stride);
    cmpr_block(s + 24, out + 4 * stride + 4, stride);
}

// CMPR as the tiled formats, but whole tiles go straight into the output.
void convert_cmpr(ByteSpan in, uint32_t width, uint32_t height, uint32_t mip_count, uint8_t* out_bytes) {
    uint32_t* out = reinterpret_cast<uint32_t*>(out_bytes);  // fresh heap memory, aligned
    uint32_t tile[64];
    uint64_t offset = 0;
    for (uint32_t level = 0; level < std::max(mip_count, 1u); ++level) {
        if (width == 0 || height == 0) return;
        const uint32_t tiles_x = (width + 7) / 8, tiles_y = (height + 7) / 8;
        for (uint32_t ty = 0; ty < tiles_y; ++ty) {
            for (uint32_t tx = 0; tx < tiles_x; ++tx) {
                if (in.length < 32 || offset > in.length - 32) return;
                const uint8_t* s = in.data + offset;
                offset += 32;
                const uint32_t x0 = tx * 8, y0 = ty * 8;
                uint32_t* dst = out + uint64_t(y0) * width + x0;
                if (x0 + 8 <= width && y0 + 8 <= height) {
                    cmpr_tile(s, dst, width);
                    continue;
                }
                cmpr_tile(s, tile, 8);
                const uint32_t n = std::min(8u, width - x0), rows = std::min(8u, height - y0);
                for (uint32_t r = 0; r < rows; ++r) std::memcpy(dst + uint64_t(r) * width, tile + r * 8, n * 4);
            }
        }
        out += uint64_t(width) * height;
        width = half(width);
        height = half(height);
    }
}

void convert_bc1(ByteSpan in, uint32_t width, uint32_t height, uint32_t mip_count, uint8_t* out) {
    uint64_t offset = 0;
    for (uint32_t level = 0; level < std::max(mip_count, 1u); ++level) {
        if (width == 0 || height == 0) return;
        const uint32_t blocks_x = (width + 3) / 4, blocks_y = (height + 3) / 4;
        for (uint32_t by = 0; by < blocks_y; ++by) {
            for (uint32_t bx = 0; bx < blocks_x; ++bx) {
                if (in.length < 8 || offset > in.length - 8) return;
                const uint8_t* block = in.data + offset;
                offset += 8;
                uint32_t colors[4];
                block_palette(le16(block), le16(block + 2), true, colors);
                const uint32_t bits =
                    uint32_t(block[4]) | uint32_t(block[5]) << 8 | uint32_t(block[6]) << 16 | uint32_t(block[7]) << 24;
                for (uint32_t y = 0; y < 4; ++y) {
                    const uint32_t py = by * 4 + y;
                    if (py >= height) break;
                    for (uint32_t x = 0; x < 4; ++x) {
                        const uint32_t px = bx * 4 + x;
                        if (px >= width) break;
                        put32(out + (uint64_t(py) * width + px) * 4, colors[(bits >> (2 * (4 * y + x))) & 3]);
                    }
                }
            }
        }
        out += uint64_t(width) * height * 4;
        width = half(width);
        height = half(height);
    }
}

uint64_t bc1_chain_bytes(uint32_t width, uint32_t height, uint32_t mip_count) {
    uint64_t total = 0;
    for (uint32_t level = 0; level < std::max(mip_count, 1u); ++level) {
        total += uint64_t((width + 3) / 4) * ((height + 3) / 4) * 8;
        if (width <= 1 && height <= 1) {
            total += uint64_t(std::max(mip_count, 1u) - level - 1) * (width && height ? 8 : 0);
            break;
        }
        width = half(width);
        height = half(height);
    }
    return total;
}

// Data the GPU takes as it is: nothing to copy when the input is whole; a short
// input is copied into a zeroed buffer of the full size so the upload never
// reads past its end.
ByteBuffer pass_through(ByteSpan in, uint64_t needed) {
    if (in.length >= needed) return ByteBuffer{};
    ByteBuffer out = zeroed_buffer(needed);
    if (in.length > 0) std::memcpy(out.data, in.data, in.length);
    return out;
}

}  // namespace

ByteBuffer zeroed_buffer(uint64_t size) {
    ByteBuffer buffer;
    if (size > 0) {
        buffer.data = static_cast<uint8_t*>(std::calloc(size, 1));
        if (buffer.data == nullptr) kLog.fatal("convert_texture: out of memory for {} bytes", size);
    }
    buffer.length = size;
    buffer.capacity = size;
    buffer.owned = true;
    return buffer;
}

uint64_t mip_chain_texel_count(uint32_t width, uint32_t height, uint32_t mip_count) {
    const uint32_t levels = std::max(mip_count, 1u);
    uint64_t total = 0;
    for (uint32_t level = 0; level < levels; ++level) {
        total += uint64_t(width) * height;
        if (width <= 1 && height <= 1) {  // every further level is the same size
            total += uint64_t(levels - level - 1) * width * height;
            break;
        }
        width = half(width);
        height = half(height);
    }
    return total;
}

ConvertedTexture convert_texture(uint32_t format, uint32_t width, uint32_t height, uint32_t mip_count,
                                 ByteSpan in, const TextureFeatures& features) {
    if (in.data == nullptr) in.length = 0;
    ConvertedTexture result;
    result.width = width;
    result.height = height;
    result.mip_count = mip_count;
    const uint64_t texels = mip_chain_texel_count(width, height, mip_count);
    const auto rgba = [&] {
        result.format = WGPUTextureFormat_RGBA8Unorm;
        result.data = zeroed_buffer(texels * 4);
        return result.data.data;
    };
    const auto indices = [&] {
        result.format = WGPUTextureFormat_R16Sint;
        result.data = zeroed_buffer(texels * 2);
        return result.data.data;
    };
    switch (format) {
    case kTfI4:
        convert_tiled<8, 8, 32, 4>(in, width, height, mip_count, rgba(), [](const uint8_t* s, uint8_t* t) {
            for (uint32_t i = 0; i < 32; ++i) {
                const uint8_t hi = uint8_t((s[i] >> 4) * 17), lo = uint8_t((s[i] & 0xF) * 17);
                put(t + i * 8, hi, hi, hi, hi);
                put(t + i * 8 + 4, lo, lo, lo, lo);
            }
        });
        break;
    case kTfI8:
        convert_tiled<8, 4, 32, 4>(in, width, height, mip_count, rgba(), [](const uint8_t* s, uint8_t* t) {
            for (uint32_t i = 0; i < 32; ++i) put(t + i * 4, s[i], s[i], s[i], s[i]);
        });
        break;
    case kTfIA4:
        convert_tiled<8, 4, 32, 4>(in, width, height, mip_count, rgba(), [](const uint8_t* s, uint8_t* t) {
            for (uint32_t i = 0; i < 32; ++i) {
                const uint8_t l = uint8_t((s[i] & 0xF) * 17);
                put(t + i * 4, l, l, l, uint8_t((s[i] >> 4) * 17));
            }
        });
        break;
    case kTfIA8:
        convert_tiled<4, 4, 32, 4>(in, width, height, mip_count, rgba(), [](const uint8_t* s, uint8_t* t) {
            for (uint32_t i = 0; i < 16; ++i) put(t + i * 4, s[2 * i + 1], s[2 * i + 1], s[2 * i + 1], s[2 * i]);
        });
        break;
    case kTfRGB565:
        convert_tiled<4, 4, 32, 4>(in, width, height, mip_count, rgba(), [&tables = colour_tables()](const uint8_t* s, uint8_t* t) {
            uint32_t texels[16];
            for (uint32_t i = 0; i < 16; ++i) texels[i] = tables.rgb565_rgba[be16(s + 2 * i)];
            std::memcpy(t, texels, sizeof texels);
        });
        break;
    case kTfRGB5A3:
        convert_tiled<4, 4, 32, 4>(in, width, height, mip_count, rgba(), [&tables = colour_tables()](const uint8_t* s, uint8_t* t) {
            uint32_t texels[16];
            for (uint32_t i = 0; i < 16; ++i) texels[i] = tables.rgb5a3_rgba[be16(s + 2 * i)];
            std::memcpy(t, texels, sizeof texels);
        });
        break;
    case kTfRGBA8:
        convert_tiled<4, 4, 64, 4>(in, width, height, mip_count, rgba(), [](const uint8_t* s, uint8_t* t) {
            for (uint32_t i = 0; i < 16; ++i) put(t + i * 4, s[2 * i + 1], s[32 + 2 * i], s[33 + 2 * i], s[2 * i]);
        });
        break;
    case kTfC4:
        convert_tiled<8, 8, 32, 2>(in, width, height, mip_count, indices(), [](const uint8_t* s, uint8_t* t) {
            for (uint32_t i = 0; i < 32; ++i) {
                put_index(t + i * 4, s[i] >> 4);
                put_index(t + i * 4 + 2, s[i] & 0xF);
            }
        });
        break;
    case kTfC8:
        convert_tiled<8, 4, 32, 2>(in, width, height, mip_count, indices(), [](const uint8_t* s, uint8_t* t) {
            for (uint32_t i = 0; i < 32; ++i) put_index(t + i * 2, s[i]);
        });
        break;
    case kTfC14X2:
        convert_tiled<4, 4, 32, 2>(in, width, height, mip_count, indices(), [](const uint8_t* s, uint8_t* t) {
            for (uint32_t i = 0; i < 16; ++i) put_index(t + i * 2, be16(s + 2 * i) & 0x3FFF);
        });
        break;
    case kTfCMPR:
        convert_cmpr(in, width, height, mip_count, rgba());
        break;
    case kTfR8Pc:
        if (features.component_swizzle) {
            result.format = WGPUTextureFormat_R8Unorm;
            result.data = pass_through(in, texels);
        } else {
            uint8_t* out = rgba();
            const uint64_t n = std::min(texels, in.length);
            for (uint64_t i = 0; i < n; ++i) put(out + i * 4, in.data[i], in.data[i], in.data[i], in.data[i]);
        }
        break;
    case kTfRG8Pc:
        if (features.component_swizzle) {
            result.format = WGPUTextureFormat_RG8Unorm;
            result.data = pass_through(in, texels * 2);
        } else {
            uint8_t* out = rgba();
            const uint64_t n = std::min(texels, in.length / 2);
            for (uint64_t i = 0; i < n; ++i) {
                const uint8_t r = in.data[2 * i], g = in.data[2 * i + 1];
                put(out + i * 4, r, r, r, g);
            }
        }
        break;
    case kTfRGBA8Pc:
        result.format = WGPUTextureFormat_RGBA8Unorm;
        result.data = pass_through(in, texels * 4);
        break;
    case kTfBC1Pc:
        if (features.bc_compression) {
            result.format = WGPUTextureFormat_BC1RGBAUnorm;
            result.data = pass_through(in, bc1_chain_bytes(width, height, mip_count));
        } else {
            convert_bc1(in, width, height, mip_count, rgba());
        }
        break;
    default:
        kLog.fatal("convert_texture: unknown texture format {}", format);
    }
    if ((format <= kTfRGBA8 || format == kTfCMPR) && mip_count >= 2)
        result.has_arbitrary_mips =
            detect_arbitrary_mips(width, height, mip_count, ByteSpan{result.data.data, result.data.length});
    return result;
}

void detail::convert_indices_to_rgba(uint32_t format, uint32_t width, uint32_t height, uint32_t mip_count,
                                     ByteSpan in, const uint32_t* colors, uint8_t* out) {
    if (in.data == nullptr) in.length = 0;
    switch (format) {
    case kTfC4:
        convert_tiled<8, 8, 32, 4>(in, width, height, mip_count, out, [colors](const uint8_t* s, uint8_t* t) {
            uint32_t texels[64];
            for (uint32_t i = 0; i < 32; ++i) {
                texels[2 * i] = colors[s[i] >> 4];
                texels[2 * i + 1] = colors[s[i] & 0xF];
            }
            std::memcpy(t, texels, sizeof texels);
        });
        break;
    case kTfC8:
        convert_tiled<8, 4, 32, 4>(in, width, height, mip_count, out, [colors](const uint8_t* s, uint8_t* t) {
            uint32_t texels[32];
            for (uint32_t i = 0; i < 32; ++i) texels[i] = colors[s[i]];
            std::memcpy(t, texels, sizeof texels);
        });
        break;
    case kTfC14X2:
        convert_tiled<4, 4, 32, 4>(in, width, height, mip_count, out, [colors](const uint8_t* s, uint8_t* t) {
            uint32_t texels[16];
            for (uint32_t i = 0; i < 16; ++i) texels[i] = colors[be16(s + 2 * i) & 0x3FFF];
            std::memcpy(t, texels, sizeof texels);
        });
        break;
    default:
        kLog.fatal("convert_texture: unknown texture format {}", format);
    }
}

ByteBuffer downsample_rgba8(const uint8_t* source, uint32_t sw, uint32_t sh, uint32_t tw, uint32_t th) {
    if (tw == 0 || th == 0 || sw == 0 || sh == 0) return zeroed_buffer(0);
    ByteBuffer out = zeroed_buffer(uint64_t(tw) * th * 4);
    for (uint32_t y = 0; y < th; ++y) {
        const uint8_t* row0 = source + uint64_t(std::min(2 * y, sh - 1)) * sw * 4;
        const uint8_t* row1 = source + uint64_t(std::min(2 * y + 1, sh - 1)) * sw * 4;
        uint8_t* dst = out.data + uint64_t(y) * tw * 4;
        for (uint32_t x = 0; x < tw; ++x) {
            const uint32_t x0 = std::min(2 * x, sw - 1) * 4, x1 = std::min(2 * x + 1, sw - 1) * 4;
            for (uint32_t c = 0; c < 4; ++c)
                dst[x * 4 + c] = uint8_t((row0[x0 + c] + row0[x1 + c] + row1[x0 + c] + row1[x1 + c] + 2) >> 2);
        }
    }
    return out;
}

float mip_level_difference(const uint8_t* level, const uint8_t* reference, uint32_t width, uint32_t height) {
    const uint64_t bytes = uint64_t(width) * height * 4;
    if (bytes == 0) return 0.0f;
    double sum = 0.0;
    for (uint64_t i = 0; i < bytes; ++i) {
        const double d = double(level[i]) - double(reference[i]);
        sum += d * d;
    }
    return float(std::sqrt(sum / double(bytes)) / 2.56);
}

bool detect_arbitrary_mips(uint32_t width, uint32_t height, uint32_t mip_count, ByteSpan rgba8) {
    if (mip_count < 2) return false;
    if (rgba8.data == nullptr || rgba8.length < mip_chain_texel_count(width, height, mip_count) * 4) return false;
    uint32_t w = width, h = height;
    const uint8_t* base = rgba8.data;
    uint64_t offset = uint64_t(w) * h * 4;
    uint32_t next_w = half(w), next_h = half(h);
    ByteBuffer reference = downsample_rgba8(base, w, h, next_w, next_h);
    float total = 0.0f;
    for (uint32_t k = 1; k < mip_count; ++k) {
        w = next_w;
        h = next_h;
        total += mip_level_difference(rgba8.data + offset, reference.data, w, h);
        offset += uint64_t(w) * h * 4;
        if (k < mip_count - 1) {
            next_w = half(w);
            next_h = half(h);
            reference = downsample_rgba8(reference.data, w, h, next_w, next_h);
        }
    }
    return total / float(mip_count - 1) > 15.0f;
}

}  // namespace platform::texture
