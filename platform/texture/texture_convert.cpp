#include "platform/texture/texture_convert.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "platform/base/log.h"
#include "platform/gpu/webgpu.h"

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

// Eight big-endian 16-bit texels at a time, channel by channel in 16-bit lanes
// (a table lookup per texel cost more than the arithmetic: the table is 256 KiB).
// A channel is masked where it lies and widened by one high multiply, which
// shifts it down and repeats its top bits together: for a 5-bit channel c at bit
// 10, (c << 10) * 528 >> 16 == (c << 3 | c >> 2).
inline __m128i load_be16x8(const uint8_t* s) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    return _mm_or_si128(_mm_slli_epi16(x, 8), _mm_srli_epi16(x, 8));
}

inline __m128i widen(__m128i field, uint16_t multiplier) { return _mm_mulhi_epu16(field, _mm_set1_epi16(int16_t(multiplier))); }
inline __m128i mask16(__m128i v, uint16_t bits) { return _mm_and_si128(v, _mm_set1_epi16(int16_t(bits))); }

inline __m128i select_bits(__m128i mask, __m128i if_set, __m128i if_clear) {
    return _mm_or_si128(_mm_and_si128(mask, if_set), _mm_andnot_si128(mask, if_clear));
}

// Channels of eight texels, two tile rows of four, as RGBA8 rows at `out` and
// `out + stride`. R and B must be below 256; G and A may hold bits above their
// low byte, which the shift drops.
inline void store_rgba_rows(__m128i r, __m128i g, __m128i b, __m128i a, uint8_t* out, size_t stride) {
    const __m128i rg = _mm_or_si128(r, _mm_slli_epi16(g, 8)), ba = _mm_or_si128(b, _mm_slli_epi16(a, 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(rg, ba));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + stride), _mm_unpackhi_epi16(rg, ba));
}

inline void rgb565_rows(const uint8_t* s, uint8_t* out, size_t stride) {
    const __m128i v = load_be16x8(s);
    store_rgba_rows(widen(mask16(v, 0xF800), 264), widen(mask16(v, 0x07E0), 8320), widen(_mm_slli_epi16(v, 11), 264),
                    _mm_set1_epi16(0xFF), out, stride);
}

inline void rgb5a3_rows(const uint8_t* s, uint8_t* out, size_t stride) {
    const __m128i v = load_be16x8(s);
    const __m128i opaque = _mm_srai_epi16(v, 15);
    // Opaque: RGB555. Otherwise A3 RGB444, each 4-bit channel times 17 and the
    // alpha (a << 5 | a << 2 | a >> 1), which is a * 73 / 2.
    const __m128i r = select_bits(opaque, widen(mask16(v, 0x7C00), 528), widen(mask16(v, 0x0F00), 4352));
    const __m128i g = select_bits(opaque, widen(mask16(v, 0x03E0), 16896), widen(mask16(_mm_slli_epi16(v, 8), 0xF000), 272));
    const __m128i b = select_bits(opaque, widen(_mm_slli_epi16(v, 11), 264), widen(_mm_slli_epi16(v, 12), 272));
    const __m128i a = _mm_or_si128(opaque, widen(mask16(v, 0x7000), 584));
    store_rgba_rows(r, g, b, a, out, stride);
}

inline void put32(uint8_t* out, uint32_t rgba) { std::memcpy(out, &rgba, 4); }

// RGB565 colours, one per 32-bit lane, as packed RGBA8.
inline __m128i rgb565x4(__m128i v) {
    const __m128i five = _mm_set1_epi32(0x1F);
    const __m128i r = _mm_srli_epi32(v, 11), g = _mm_and_si128(_mm_srli_epi32(v, 5), _mm_set1_epi32(0x3F)),
                  b = _mm_and_si128(v, five);
    const __m128i r8 = _mm_or_si128(_mm_slli_epi32(r, 3), _mm_srli_epi32(r, 2));
    const __m128i g8 = _mm_or_si128(_mm_slli_epi32(g, 2), _mm_srli_epi32(g, 4));
    const __m128i b8 = _mm_or_si128(_mm_slli_epi32(b, 3), _mm_srli_epi32(b, 2));
    return _mm_or_si128(_mm_or_si128(r8, _mm_slli_epi32(g8, 8)),
                        _mm_or_si128(_mm_slli_epi32(b8, 16), _mm_set1_epi32(int32_t(0xFF000000u))));
}

// (wa * a + wb * b) >> shift for each channel of packed RGBA8, two channels at a
// time in 16-bit lanes (5 x 255 + 3 x 255 still fits).
inline __m128i mix(__m128i a, __m128i b, int16_t wa, int16_t wb, int shift) {
    const __m128i lanes = _mm_set1_epi32(0x00FF00FF);
    const auto part = [&](__m128i x, __m128i y) {
        const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(x, _mm_set1_epi16(wa)), _mm_mullo_epi16(y, _mm_set1_epi16(wb)));
        return _mm_and_si128(_mm_srli_epi16(sum, shift), lanes);
    };
    const __m128i low = part(_mm_and_si128(a, lanes), _mm_and_si128(b, lanes));
    const __m128i high = part(_mm_and_si128(_mm_srli_epi32(a, 8), lanes), _mm_and_si128(_mm_srli_epi32(b, 8), lanes));
    return _mm_or_si128(low, _mm_slli_epi32(high, 8));
}

// The four colours of up to four compressed blocks, a block per 32-bit lane,
// from their two RGB565 end colours. `black3` makes colour 3 of the
// three-colour case transparent black (BC1) instead of colour 2 without alpha.
// Both cases are worked out and one is kept by a mask: which one a block takes
// is as good as random, and a mispredicted branch cost more.
struct BlockColours {
    __m128i c0, c1, c2, c3;
};

inline BlockColours block_colours(__m128i end0, __m128i end1, bool black3) {
    const __m128i a = rgb565x4(end0), b = rgb565x4(end1);
    const __m128i opaque = _mm_set1_epi32(int32_t(0xFF000000u));
    const __m128i four = _mm_cmpgt_epi32(end0, end1);
    const __m128i half_way = mix(a, b, 1, 1, 1);
    const __m128i three_colour_last =
        black3 ? _mm_setzero_si128() : _mm_andnot_si128(opaque, half_way);
    return {a, b, _mm_or_si128(select_bits(four, mix(a, b, 5, 3, 3), half_way), opaque),
            select_bits(four, _mm_or_si128(mix(a, b, 3, 5, 3), opaque), three_colour_last)};
}

inline __m128i lane(__m128i v, int k) {
    switch (k) {
    case 0: return _mm_shuffle_epi32(v, 0x00);
    case 1: return _mm_shuffle_epi32(v, 0x55);
    case 2: return _mm_shuffle_epi32(v, 0xAA);
    default: return _mm_shuffle_epi32(v, 0xFF);
    }
}

// One 8-byte CMPR block's index bytes (row by row, leftmost texel in the top
// bits) into a 4x4 area `stride` texels wide, with the block's colours in lane
// `k`. Each texel's colour is chosen by masks made from its two index bits, so
// a row is one store instead of four lookups.
[[gnu::always_inline]] inline void cmpr_block(const uint8_t* block, const BlockColours& colours, int k, uint32_t* out,
                                              uint32_t stride) {
    const __m128i c0 = lane(colours.c0, k), c2 = lane(colours.c2, k);
    const __m128i c0_c1 = _mm_xor_si128(c0, lane(colours.c1, k));
    const __m128i c0_c2 = _mm_xor_si128(c0, c2);
    const __m128i odd_flip = _mm_xor_si128(c0_c1, _mm_xor_si128(c2, lane(colours.c3, k)));
    uint32_t index_bytes;
    std::memcpy(&index_bytes, block + 4, 4);
    const __m128i bits = _mm_set1_epi32(int32_t(index_bytes));  // row y tests bits of byte y
    const __m128i low_bits = _mm_setr_epi32(0x40, 0x10, 0x04, 0x01), high_bits = _mm_slli_epi32(low_bits, 1);
    for (uint32_t y = 0; y < 4; ++y) {
        const __m128i low = _mm_slli_epi32(low_bits, int(8 * y)), high = _mm_slli_epi32(high_bits, int(8 * y));
        const __m128i odd = _mm_cmpeq_epi32(_mm_and_si128(bits, low), low);
        const __m128i upper = _mm_cmpeq_epi32(_mm_and_si128(bits, high), high);
        // c0 or c2 by the high bit, then xor over to c1 or c3 by the low one.
        const __m128i even_colour = _mm_xor_si128(c0, _mm_and_si128(upper, c0_c2));
        const __m128i to_odd = _mm_xor_si128(c0_c1, _mm_and_si128(upper, odd_flip));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + y * stride),
                         _mm_xor_si128(even_colour, _mm_and_si128(odd, to_odd)));
    }
}

// Tiled layout of one format: tile size, bytes per tile, output bytes per texel,
// and the decoder of a whole tile into TW x TH texels row by row.
template <uint32_t TW, uint32_t TH, uint32_t TB, uint32_t BPP, typename Decode>
void convert_tiled(ByteSpan in, uint32_t width, uint32_t height, uint32_t mip_count, uint8_t* out,
                   Decode decode) {
    // A decoder that takes a row stride writes whole tiles straight into the output.
    constexpr bool kWritesRows = std::is_invocable_v<Decode, const uint8_t*, uint8_t*, size_t>;
    alignas(16) uint8_t tile[TW * TH * BPP];
    uint64_t offset = 0;
    for (uint32_t level = 0; level < std::max(mip_count, 1u); ++level) {
        if (width == 0 || height == 0) return;  // every further level is empty too
        const uint32_t tiles_x = (width + TW - 1) / TW, tiles_y = (height + TH - 1) / TH;
        for (uint32_t ty = 0; ty < tiles_y; ++ty) {
            for (uint32_t tx = 0; tx < tiles_x; ++tx) {
                if (in.length < TB || offset > in.length - TB) return;  // the data ends here
                const uint8_t* src = in.data + offset;
                offset += TB;
                const uint32_t x0 = tx * TW;
                const uint32_t n = std::min(TW, width - x0);
                const uint32_t rows = std::min(TH, height - ty * TH);
                uint8_t* dst = out + (uint64_t(ty) * TH * width + x0) * BPP;
                if constexpr (kWritesRows) {
                    if (n == TW && rows == TH) {
                        decode(src, dst, size_t(width) * BPP);
                        continue;
                    }
                    decode(src, tile, size_t(TW) * BPP);
                } else {
                    decode(src, tile);
                }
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

// A tile's four blocks (top-left, top-right, bottom-left, bottom-right, each
// with big-endian end colours) share one palette computation.
inline void cmpr_tile(const uint8_t* s, uint8_t* out_bytes, size_t stride_bytes) {
    uint32_t* out = reinterpret_cast<uint32_t*>(out_bytes);  // the output and the tile buffer are aligned
    const auto stride = uint32_t(stride_bytes / 4);
    const BlockColours colours =
        block_colours(_mm_setr_epi32(be16(s), be16(s + 8), be16(s + 16), be16(s + 24)),
                      _mm_setr_epi32(be16(s + 2), be16(s + 10), be16(s + 18), be16(s + 26)), false);
    cmpr_block(s, colours, 0, out, stride);
    cmpr_block(s + 8, colours, 1, out + 4, stride);
    cmpr_block(s + 16, colours, 2, out + 4 * stride, stride);
    cmpr_block(s + 24, colours, 3, out + 4 * stride + 4, stride);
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
                const BlockColours colours =
                    block_colours(_mm_cvtsi32_si128(le16(block)), _mm_cvtsi32_si128(le16(block + 2)), true);
                const uint32_t colors[4] = {uint32_t(_mm_cvtsi128_si32(colours.c0)), uint32_t(_mm_cvtsi128_si32(colours.c1)),
                                            uint32_t(_mm_cvtsi128_si32(colours.c2)), uint32_t(_mm_cvtsi128_si32(colours.c3))};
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
        convert_tiled<4, 4, 32, 4>(in, width, height, mip_count, rgba(), [](const uint8_t* s, uint8_t* t, size_t stride) {
            rgb565_rows(s, t, stride);
            rgb565_rows(s + 16, t + 2 * stride, stride);
        });
        break;
    case kTfRGB5A3:
        convert_tiled<4, 4, 32, 4>(in, width, height, mip_count, rgba(), [](const uint8_t* s, uint8_t* t, size_t stride) {
            rgb5a3_rows(s, t, stride);
            rgb5a3_rows(s + 16, t + 2 * stride, stride);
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
        convert_tiled<8, 8, 32, 4>(in, width, height, mip_count, rgba(),
                                   [](const uint8_t* s, uint8_t* t, size_t stride) { cmpr_tile(s, t, stride); });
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
