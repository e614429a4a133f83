// The pixel engine and rasteriser set-up registers: fog and its range
// adjustment, blending, depth, the EFB pixel format, constant alpha, the
// interlace field mask and mode, line width and point size.
//
// Threads: the game's thread only.
#include <bit>
#include <cmath>

#include "platform/core/log.h"
#include "platform/gx/gx.h"

using namespace platform::gx;

namespace {

const platform::LogModule kLog{"platform::gx"};

// The fog mantissa scale of the console's fog B parameter.
constexpr double kFogMantissaScale = 8388638.0;

uint32_t replace_bits(uint32_t word, unsigned first, unsigned count, uint32_t value) {
    const uint32_t mask = ((1u << count) - 1) << first;
    return (word & ~mask) | ((value << first) & mask);
}

uint32_t float_bits_high20(float value) { return std::bit_cast<uint32_t>(value) >> 12; }

}  // namespace

void GXSetFog(uint32_t type, float start_z, float end_z, float near_z, float far_z, GXColor color) {
    const bool degenerate = far_z == near_z || end_z == start_z;
    float a, c;
    uint32_t b_mantissa, b_shift;
    if (type & 8) {
        if (degenerate) {
            a = 0.0f;
            c = 0.0f;
        } else {
            a = (far_z - near_z) / (end_z - start_z);
            c = (start_z - near_z) / (end_z - start_z);
        }
        b_mantissa = 0;
        b_shift = 0;
    } else {
        float big_a = 0.0f, big_b = 0.5f, big_c = 0.0f;
        int e = 0;
        if (!degenerate) {
            big_a = (far_z * near_z) / ((end_z - start_z) * (far_z - near_z));
            big_b = far_z / (far_z - near_z);
            big_c = start_z / (end_z - start_z);
        }
        while (big_b > 1.0f) {
            big_b *= 0.5f;
            ++e;
        }
        while (big_b > 0.0f && big_b < 0.5f) {
            big_b *= 2.0f;
            --e;
        }
        a = big_a / static_cast<float>(std::exp2(e + 1));
        b_mantissa = static_cast<uint32_t>(big_b * kFogMantissaScale) & 0xFFFFFF;
        b_shift = static_cast<uint32_t>(e + 1) & 0xFFFFFF;
        c = big_c;
    }
    write_bp(0xEEu << 24 | float_bits_high20(a));
    write_bp(0xEFu << 24 | b_mantissa);
    write_bp(0xF0u << 24 | b_shift);
    write_bp(0xF1u << 24 | (float_bits_high20(c) & 0xFFFFF) | ((type >> 3) & 1) << 20 |
             (type & 7) << 21);
    GXSetFogRgb(color);
}

void GXSetFogRgb(GXColor color) {
    write_bp(0xF2u << 24 | uint32_t{color.r} << 16 | uint32_t{color.g} << 8 | color.b);
}

void GXSetFogRangeAdjust(uint8_t enable, uint16_t center, const uint16_t* table) {
    if (enable) {
        for (uint32_t i = 0; i < 5; ++i) {
            write_bp((0xE9 + i) << 24 | (table[2 * i] & 0xFFFu) | (table[2 * i + 1] & 0xFFFu) << 12);
        }
    }
    const uint32_t value = ((uint32_t{center} + 342) & 0x1FBFF) + (enable ? 0x400 : 0);
    write_bp(0xE8u << 24 | (value & 0xFFFFFF));
}

void GXSetBlendMode(uint32_t type, uint32_t src_factor, uint32_t dst_factor, uint32_t logic_op) {
    GXStateBlock& s = state();
    uint32_t image = s.blend_mode & ~(0x3u | 0xFFE0u);
    image |= uint32_t{type == 1 || type == 3} | uint32_t{type == 2} << 1 | (dst_factor & 7) << 5 |
             (src_factor & 7) << 8 | uint32_t{type == 3} << 11 | (logic_op & 0xF) << 12;
    s.blend_mode = image;
    write_bp(image);
}

void GXSetColorWriteEnable(uint8_t enable) {
    GXStateBlock& s = state();
    s.blend_mode = replace_bits(s.blend_mode, 3, 1, enable ? 1 : 0);
    write_bp(s.blend_mode);
}

void GXSetAlphaWriteEnable(uint8_t enable) {
    GXStateBlock& s = state();
    s.blend_mode = replace_bits(s.blend_mode, 4, 1, enable ? 1 : 0);
    write_bp(s.blend_mode);
}

void GXSetDitherEnable(uint8_t enable) {
    GXStateBlock& s = state();
    s.blend_mode = replace_bits(s.blend_mode, 2, 1, enable ? 1 : 0);
    write_bp(s.blend_mode);
}

void GXSetZMode(uint8_t enable, uint32_t func, uint8_t update) {
    GXStateBlock& s = state();
    s.depth_mode = replace_bits(s.depth_mode, 0, 5, uint32_t{enable & 1u} | (func & 7) << 1 |
                                                        uint32_t{update & 1u} << 4);
    write_bp(s.depth_mode);
}

void GXSetDepthBeforeTexture(uint8_t enable) {
    GXStateBlock& s = state();
    s.pixel_control = replace_bits(s.pixel_control, 6, 1, enable ? 1 : 0);
    write_bp(s.pixel_control);
}

void GXSetPixelFmt(uint32_t pixel_format, uint32_t depth_format) {
    if (pixel_format > 7) kLog.fatal("GXSetPixelFmt: unsupported pixel format {}", pixel_format);
    static constexpr uint32_t kMapped[8] = {0, 1, 2, 3, 4, 4, 4, 5};
    GXStateBlock& s = state();
    const uint32_t control =
        replace_bits(s.pixel_control, 0, 6, kMapped[pixel_format] | (depth_format & 7) << 3);
    if (control != s.pixel_control) {
        s.pixel_control = control;
        write_bp(control);
        s.gen_mode = replace_bits(s.gen_mode, 9, 1, pixel_format == 2 ? 1 : 0);
        s.dirty |= GXDirtyGenMode;
    }
    if (pixel_format >= 4 && pixel_format <= 6) {
        s.constant_alpha = replace_bits(s.constant_alpha, 9, 2, pixel_format & 3);
        write_bp(s.constant_alpha);
    }
}

void GXSetConstantDstAlpha(uint8_t enable, uint8_t alpha) {
    GXStateBlock& s = state();
    s.constant_alpha = replace_bits(s.constant_alpha, 0, 9, alpha | uint32_t{enable & 1u} << 8);
    write_bp(s.constant_alpha);
}

void GXSetInterlaceFieldMask(uint8_t first, uint8_t second) {
    write_bp(0x44u << 24 | uint32_t{first & 1u} << 1 | (second & 1u));
}

void GXSetInterlaceFieldMode(uint8_t field_mode, uint8_t half_aspect) {
    GXStateBlock& s = state();
    s.line_point = replace_bits(s.line_point, 22, 1, half_aspect ? 1 : 0);
    write_bp(s.line_point);
    GXWriteIndirectMask();
    write_bp(0x68u << 24 | (field_mode & 1u));
    GXWriteIndirectMask();
}

void GXSetLineWidthAndOffset(uint8_t width, uint32_t tex_offset) {
    GXStateBlock& s = state();
    s.line_point = replace_bits(s.line_point, 0, 8, width);
    s.line_point = replace_bits(s.line_point, 16, 3, tex_offset);
    write_bp(s.line_point);
}

void GXSetPointSizeAndOffset(uint8_t size, uint32_t tex_offset) {
    GXStateBlock& s = state();
    s.line_point = replace_bits(s.line_point, 8, 8, size);
    s.line_point = replace_bits(s.line_point, 19, 3, tex_offset);
    write_bp(s.line_point);
}

void GXQueryLineWidth(uint8_t* width, uint32_t* tex_offset) {
    *width = static_cast<uint8_t>(state().line_point & 0xFF);
    *tex_offset = (state().line_point >> 16) & 7;
}

void GXQueryPointSize(uint8_t* size, uint32_t* tex_offset) {
    *size = static_cast<uint8_t>((state().line_point >> 8) & 0xFF);
    *tex_offset = (state().line_point >> 19) & 7;
}

void GXSetTexCoordOffsetEnable(uint32_t coord, uint8_t line_enable, uint8_t point_enable) {
    GXStateBlock& s = state();
    uint32_t& word = s.tex_coord_scale_s[coord];
    word = replace_bits(word, 18, 2, uint32_t{line_enable & 1u} | uint32_t{point_enable & 1u} << 1);
    write_bp(word);
}

void GXSetDepthTexture(uint32_t, uint32_t, uint32_t) {}
