// The pixel engine and rasteriser set-up registers: fog and its range
// adjustment, blending, depth, the EFB pixel format, constant alpha, the
// interlace field mask and mode, line width and point size.
//
// Threads: the game's thread only.
#include <bit>
#include <cmath>

#include "platform/base/log.h"
#include "platform/gx/bp_registers.h"
#include "platform/gx/gx.h"

using namespace platform::gx;

namespace {

const platform::LogModule kLog{"platform::gx"};

// The fog mantissa scale of the console's fog B parameter.
constexpr double kFogMantissaScale = 8388638.0;

// Fog A and C are kept as the high 20 bits of a float.
uint32_t float_bits_high20(float value) { return std::bit_cast<uint32_t>(value) >> bp::kFloatLow12; }

}  // namespace

// Derives the fog parameters A, B and C from the ranges, sends them, then sends the colour. Bit 3
// of type picks the orthographic form, which has no B. In the other form B is split into a
// mantissa and a shift, and A is scaled by the same power of two. Equal near and far, or equal
// start and end, would divide by zero, so they take constants instead.
void GXSetFog(uint32_t type, float start_z, float end_z, float near_z, float far_z, GXColor color) {
    const bool degenerate = far_z == near_z || end_z == start_z;
    float a, c;
    uint32_t b_mantissa, b_shift;
    if (type & 8) {
        if (degenerate) {
            a = 0.0f;
            c = 0.0f;
        } else {
            // With d as the depth fraction from near to far, A * d - C is 0 at start_z and 1 at
            // end_z. Near 0, far 100, start 20 and end 70 give A = 2 and C = 0.4: d = 0.2 yields 0
            // and d = 0.7 yields 1.
            a = (far_z - near_z) / (end_z - start_z);
            c = (start_z - near_z) / (end_z - start_z);
        }
        b_mantissa = 0;
        b_shift = 0;
    } else {
        // The values for a degenerate range: a B of 0.5 passes both loops untouched, so e stays 0
        // and the shift is 1.
        float big_a = 0.0f, big_b = 0.5f, big_c = 0.0f;
        int e = 0;
        if (!degenerate) {
            big_a = (far_z * near_z) / ((end_z - start_z) * (far_z - near_z));
            big_b = far_z / (far_z - near_z);
            big_c = start_z / (end_z - start_z);
        }
        // Brings B down to at most 1, counting the halvings in e. Near 1 and far 3 give B = 1.5,
        // which becomes 0.75 with e = 1: the shift is 2, the mantissa 6291478, and A is divided by
        // 4.
        while (big_b > 1.0f) {
            big_b *= 0.5f;
            ++e;
        }
        // The test against zero ends the loop when far_z is 0, since doubling a B of 0 never
        // reaches 0.5.
        while (big_b > 0.0f && big_b < 0.5f) {
            big_b *= 2.0f;
            --e;
        }
        a = big_a / static_cast<float>(std::exp2(e + 1));
        b_mantissa = static_cast<uint32_t>(big_b * kFogMantissaScale) & 0xFFFFFF;
        b_shift = static_cast<uint32_t>(e + 1) & 0xFFFFFF;
        c = big_c;
    }
    using Type = bp::FogType;
    write_bp(bp::word(bp::kFogA, float_bits_high20(a)));
    write_bp(bp::word(bp::kFogBMagnitude, b_mantissa));
    write_bp(bp::word(bp::kFogBShift, b_shift));
    write_bp(bp::word(bp::kFogType, Type::CHigh20::of(float_bits_high20(c)) | Type::Orthographic::of((type >> 3) & 1) |
                                        Type::Function::of(type)));
    GXSetFogRgb(color);
}

void GXSetFogRgb(GXColor color) {
    using R = bp::FogColor;
    write_bp(bp::word(bp::kFogColor, R::Red::of(color.r) | R::Green::of(color.g) | R::Blue::of(color.b)));
}

void GXSetFogRangeAdjust(uint8_t enable, uint16_t center, const uint16_t* table) {
    // The table is read only when the adjustment is on, two entries per register, so it may be
    // null when enable is 0.
    if (enable) {
        using R = bp::FogRangeFactors;
        for (uint32_t i = 0; i < bp::kFogRangeFactorRegisters; ++i) {
            write_bp(bp::word(static_cast<uint8_t>(bp::kFogRangeFactors0 + i),
                              R::First::of(table[2 * i]) | R::Second::of(table[2 * i + 1])));
        }
    }
    // A centre past the field's ten bits spills into the bits above, as the
    // console's sum does, but never into the enable bit.
    const uint32_t sum = uint32_t{center} + bp::kScreenOffset;
    write_bp(bp::word(bp::kFogRange, bp::FogRange::Enable::set(sum, enable != 0)));
}

// Replaces just the blend fields of the kept word; the colour, alpha and dither enables that share
// it keep their last values. Type 3 sets both the blend and the subtract bit, type 2 the logic
// bit, and type 0 clears all three.
void GXSetBlendMode(uint32_t type, uint32_t src_factor, uint32_t dst_factor, uint32_t logic_op) {
    using R = bp::BlendMode;
    GXStateBlock& s = state();
    uint32_t image = R::Blend::set(s.blend_mode, type == 1 || type == 3);
    image = R::Logic::set(image, type == 2);
    image = R::Destination::set(image, dst_factor);
    image = R::Source::set(image, src_factor);
    image = R::Subtract::set(image, type == 3);
    image = R::LogicOp::set(image, logic_op);
    s.blend_mode = image;
    write_bp(image);
}

void GXSetColorWriteEnable(uint8_t enable) {
    GXStateBlock& s = state();
    s.blend_mode = bp::BlendMode::ColorUpdate::set(s.blend_mode, enable != 0);
    write_bp(s.blend_mode);
}

void GXSetAlphaWriteEnable(uint8_t enable) {
    GXStateBlock& s = state();
    s.blend_mode = bp::BlendMode::AlphaUpdate::set(s.blend_mode, enable != 0);
    write_bp(s.blend_mode);
}

void GXSetDitherEnable(uint8_t enable) {
    GXStateBlock& s = state();
    s.blend_mode = bp::BlendMode::Dither::set(s.blend_mode, enable != 0);
    write_bp(s.blend_mode);
}

void GXSetZMode(uint8_t enable, uint32_t func, uint8_t update) {
    GXStateBlock& s = state();
    using R = bp::DepthMode;
    // Bit 0 alone of enable and update counts, so 2 means off here, while the colour and alpha
    // write enables take any nonzero value as on.
    s.depth_mode = R::Update::set(R::Function::set(R::Enable::set(s.depth_mode, enable & 1u), func), update & 1u);
    write_bp(s.depth_mode);
}

void GXSetDepthBeforeTexture(uint8_t enable) {
    GXStateBlock& s = state();
    s.pixel_control = bp::PixelControl::DepthBeforeTexture::set(s.pixel_control, enable != 0);
    write_bp(s.pixel_control);
}

void GXSetPixelFmt(uint32_t pixel_format, uint32_t depth_format) {
    if (pixel_format > 7) kLog.fatal("GXSetPixelFmt: unsupported pixel format {}", pixel_format);
    // Formats 4, 5 and 6 share code 4 and are told apart by the subtype written below.
    static constexpr uint32_t kMapped[8] = {0, 1, 2, 3, 4, 4, 4, 5};
    GXStateBlock& s = state();
    const uint32_t control = bp::PixelControl::DepthFormat::set(
        bp::PixelControl::PixelFormat::set(s.pixel_control, kMapped[pixel_format]), depth_format);
    // Equal settings send no control word. On a change gen_mode is marked dirty rather than
    // written here, with its multisample bit set for format 2 alone.
    if (control != s.pixel_control) {
        s.pixel_control = control;
        write_bp(control);
        s.gen_mode = bp::GenMode::Multisample::set(s.gen_mode, pixel_format == 2);
        s.dirty |= GXDirtyGenMode;
    }
    // Stays outside the test above: going from format 4 to 5 with the same depth format leaves the
    // control word equal, and only this subtype changes, from 0 to 1.
    if (pixel_format >= 4 && pixel_format <= 6) {
        s.constant_alpha = bp::ConstantAlpha::PixelSubtype::set(s.constant_alpha, pixel_format & 3);
        write_bp(s.constant_alpha);
    }
}

void GXSetConstantDstAlpha(uint8_t enable, uint8_t alpha) {
    GXStateBlock& s = state();
    using R = bp::ConstantAlpha;
    s.constant_alpha = R::Enable::set(R::Alpha::set(s.constant_alpha, alpha), enable & 1u);
    write_bp(s.constant_alpha);
}

void GXSetInterlaceFieldMask(uint8_t first, uint8_t second) {
    write_bp(bp::word(bp::kFieldMask, bp::FieldMask::Even::of(first & 1u) | bp::FieldMask::Odd::of(second & 1u)));
}

void GXSetInterlaceFieldMode(uint8_t field_mode, uint8_t half_aspect) {
    GXStateBlock& s = state();
    // Line width, point size and their offsets share this word, so it is edited in place and sent
    // whole.
    s.line_point = bp::LinePoint::HalfAspect::set(s.line_point, half_aspect != 0);
    write_bp(s.line_point);
    GXWriteIndirectMask();
    write_bp(bp::word(bp::kFieldMode, bp::FieldMode::Enable::of(field_mode & 1u)));
    GXWriteIndirectMask();
}

void GXSetLineWidthAndOffset(uint8_t width, uint32_t tex_offset) {
    GXStateBlock& s = state();
    s.line_point = bp::LinePoint::LineWidth::set(s.line_point, width);
    s.line_point = bp::LinePoint::LineTexOffset::set(s.line_point, tex_offset);
    write_bp(s.line_point);
}

void GXSetPointSizeAndOffset(uint8_t size, uint32_t tex_offset) {
    GXStateBlock& s = state();
    s.line_point = bp::LinePoint::PointSize::set(s.line_point, size);
    s.line_point = bp::LinePoint::PointTexOffset::set(s.line_point, tex_offset);
    write_bp(s.line_point);
}

void GXQueryLineWidth(uint8_t* width, uint32_t* tex_offset) {
    *width = static_cast<uint8_t>(bp::LinePoint::LineWidth::get(state().line_point));
    *tex_offset = bp::LinePoint::LineTexOffset::get(state().line_point);
}

void GXQueryPointSize(uint8_t* size, uint32_t* tex_offset) {
    *size = static_cast<uint8_t>(bp::LinePoint::PointSize::get(state().line_point));
    *tex_offset = bp::LinePoint::PointTexOffset::get(state().line_point);
}

void GXSetTexCoordOffsetEnable(uint32_t coord, uint8_t line_enable, uint8_t point_enable) {
    GXStateBlock& s = state();
    // The two offset flags share this coordinate's S scale word, so its other bits must be carried
    // over. coord must be a valid index of tex_coord_scale_s.
    uint32_t& word = s.tex_coord_scale_s[coord];
    word = bp::TexCoordScale::LineOffset::set(word, line_enable & 1u);
    word = bp::TexCoordScale::PointOffset::set(word, point_enable & 1u);
    write_bp(word);
}

void GXSetDepthTexture(uint32_t, uint32_t, uint32_t) {}
