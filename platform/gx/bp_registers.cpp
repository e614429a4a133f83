// BP register loads: the write mask, the register cache that drops values
// already in place, and the handlers that decode each register into the
// decoded GX state.
//
// Threads: the FIFO processor thread only.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

#include "platform/base/log.h"
#include "platform/gx/bp_registers.h"
#include "platform/gx/command_processor.h"
#include "platform/gx/decoded_state.h"
#include "platform/gx/register_bits.h"
#include "platform/gx/renderer_services.h"
#include "platform/gx/xf_registers.h"

namespace platform::gx::command_processor {

namespace {

const platform::LogModule kLog{"platform::gx::fifo"};

// All 24 value bits. As a write mask it lets a load replace the whole register.
constexpr uint32_t kValueMask = bp::Value::kMask;
// The fog b magnitude is a 24-bit mantissa over this divisor, not 2^23.
constexpr double kFogBDivisor = 8388638.0;

using Handler = void (*)(DecodedGXState& s, uint32_t reg, uint32_t value);

// What a load of one address does. The default entry, without handler or dirty bits, serves
// registers whose word is just kept in bp_images, such as kTlutSource.
struct BpEntry {
    Handler handler = nullptr;
    // Flags that bp_write adds for a load it does not drop. A handler may add more, as fog_range
    // does.
    uint8_t dirty = 0;
    // Non-zero runs the handler even when the word is unchanged, for registers where the load
    // itself is the command.
    uint8_t always = 0;
};

float unit(uint32_t byte) { return static_cast<float>(byte) / 255.0f; }

// Merges the format of one register and the subtype of another into one number: formats 0 to 3
// stand as they are, 4 spreads over 4 to 6 by subtype, and 5 becomes 7. Format 4 with subtype 2
// gives 6. Subtype 3 falls back to 4, and formats 6 and 7 to 0, with a warning.
uint32_t pixel_class(uint32_t pixel_control, uint32_t constant_alpha) {
    const uint32_t f = bp::PixelControl::PixelFormat::get(pixel_control);
    if (f <= 3) return f;
    if (f == 5) return 7;
    if (f == 4) {
        const uint32_t subtype = bp::ConstantAlpha::PixelSubtype::get(constant_alpha);
        if (subtype == 3) {
            kLog.warn("command_processor: unsupported cmode1 pixel subtype {}", subtype);
            return 4;
        }
        return 4 + subtype;
    }
    kLog.warn("command_processor: unsupported PE pixel format {}", f);
    return 0;
}

// Rebuilds a float from its top 20 bits, the low 12 being zero. Below type 8 it is also multiplied
// by two to the power of the shift: raw 0x3F800 is 1.0, and a shift of 3 makes it 8.0. The result
// depends on fog_a_raw, fog_b_shift_raw and fog_type, so the handler of each calls this after
// storing its part.
void recompute_fog_a(DecodedGXState& s) {
    const float x = std::bit_cast<float>(bp::FloatHigh20::get(s.fog_a_raw) << bp::kFloatLow12);
    if (s.fog_type >= 8) {  // orthographic
        s.fog_a = x;
    } else {
        s.fog_a = static_cast<float>(std::ldexp(static_cast<double>(x), s.fog_b_shift_raw & 31));
    }
}

// The exponent is one less than the shift: a shift of 1 leaves the magnitude as it is, and 0
// halves it. The fog type plays no part here.
void recompute_fog_b(DecodedGXState& s) {
    const double magnitude = (s.fog_b_magnitude_raw & kValueMask) / kFogBDivisor;
    s.fog_b = static_cast<float>(std::ldexp(magnitude, static_cast<int>(s.fog_b_shift_raw & 31) - 1));
}

void gen_mode(DecodedGXState& s, uint32_t, uint32_t v) {
    using R = bp::GenMode;
    s.tex_gen_count = static_cast<uint8_t>(R::TexGenCount::get(v));
    s.channel_count = static_cast<uint8_t>(R::ChannelCount::get(v));
    s.tev_stage_count = static_cast<uint8_t>(R::TevStagesMinusOne::get(v) + 1);
    // The decoded state keeps the API's numbering: front 1, back 2.
    constexpr uint32_t kCull[4] = {0, 2, 1, 3};
    // The register has back as 1 and front as 2, so the two middle entries of the table swap them;
    // none and all keep their numbers.
    s.cull_mode = kCull[static_cast<uint32_t>(R::Cull::get(v))];
    s.ind_stage_count = static_cast<uint8_t>(R::IndirectStageCount::get(v));
    xf_forget(xf::kChannelCount);
    xf_forget(xf::kTexGenCount);
}

// Takes one column of one matrix: register 0x0A is 4 past the first, so it is column 1 of matrix 1
// and fills m[2] and m[3].
void indirect_matrix(DecodedGXState& s, uint32_t r, uint32_t v) {
    using R = bp::IndirectMatrixColumn;
    IndirectMatrix& m = s.ind_matrices[(r - bp::kIndirectMatrix0) / bp::kIndirectMatrixRegisters];
    const uint32_t column = (r - bp::kIndirectMatrix0) % bp::kIndirectMatrixRegisters;
    // Entries are signed with ten fraction bits: 512 is 0.5, and the range runs from -1 to just
    // under 1.
    m.m[2 * column] = static_cast<float>(R::Row0::get(v)) / 1024.0f;
    m.m[2 * column + 1] = static_cast<float>(R::Row1::get(v)) / 1024.0f;
    // Two exponent bits a column, one in the last: five in all.
    const FieldAt exponent{2 * column, column == 2 ? 1u : 2u};
    m.exp_bits = static_cast<uint8_t>(exponent.set(m.exp_bits, R::Exponent::get(v)));
    // Recomputed at each column, so it is whole only once all three registers are loaded; until
    // then it mixes new bits with old ones. Five bits less 17 give -17 to 14.
    m.scale_exp = static_cast<int8_t>(static_cast<int>(m.exp_bits) - 17);
}

void tev_indirect(DecodedGXState& s, uint32_t r, uint32_t v) {
    using R = bp::TevIndirect;
    TevStage& t = s.tev_stages[r - bp::kTevIndirect0];
    t.ind_stage = R::Stage::get(v);
    t.ind_format = R::Format::get(v);
    t.ind_bias = R::Bias::get(v);
    t.ind_alpha = R::AlphaSelect::get(v);
    t.ind_matrix = R::Matrix::get(v);
    t.ind_wrap_s = R::WrapS::get(v);
    t.ind_wrap_t = R::WrapT::get(v);
    t.ind_utc_lod = R::UnmodifiedLod::get(v);
    t.ind_add_prev = R::AddPrevious::get(v);
}

// Runs for either corner and takes both from bp_images, which bp_write has updated before the
// call. Between the loads of two new corners the renderer gets a rectangle made of one new and one
// old corner.
void scissor(DecodedGXState& s, uint32_t, uint32_t) {
    using Corner = bp::ScissorCorner;
    const uint32_t tl = s.bp_images[bp::kScissorTopLeft];
    const uint32_t br = s.bp_images[bp::kScissorBottomRight];
    const int32_t left = static_cast<int32_t>(Corner::X::get(tl));
    const int32_t top = static_cast<int32_t>(Corner::Y::get(tl));
    // Both corners lie inside the rectangle, hence the 1: X from 342 to 981 is 640 wide. The
    // screen offset cancels out in the difference. A negative size becomes 0 below, before the
    // cast to unsigned.
    const int32_t width = static_cast<int32_t>(Corner::X::get(br)) - left + 1;
    const int32_t height = static_cast<int32_t>(Corner::Y::get(br)) - top + 1;
    // A corner left of or above the framebuffer's origin starts at the origin.
    const ScissorRect rect{static_cast<uint32_t>(std::max(left - bp::kScreenOffset, 0)),
                           static_cast<uint32_t>(std::max(top - bp::kScreenOffset, 0)),
                           static_cast<uint32_t>(std::max(width, 0)),
                           static_cast<uint32_t>(std::max(height, 0))};
    renderer_services().set_scissor(rect);
}

void line_point(DecodedGXState& s, uint32_t, uint32_t v) {
    using R = bp::LinePoint;
    s.line_width = static_cast<uint8_t>(R::LineWidth::get(v));
    s.point_size = static_cast<uint8_t>(R::PointSize::get(v));
    s.line_tex_offset = R::LineTexOffset::get(v);
    s.point_tex_offset = R::PointTexOffset::get(v);
    s.half_aspect = R::HalfAspect::get(v);
}

// Register 0x25 serves indirect stages 0 and 1, and 0x26 stages 2 and 3.
void indirect_scale(DecodedGXState& s, uint32_t r, uint32_t v) {
    using R = bp::IndirectScale;
    const uint32_t first = (r - bp::kIndirectScale0) * 2;
    for (uint32_t k = first; k < first + 2; ++k) {
        s.ind_stages[k].scale_s = R::scale_s(k).get(v);
        s.ind_stages[k].scale_t = R::scale_t(k).get(v);
    }
}

void indirect_order(DecodedGXState& s, uint32_t, uint32_t v) {
    for (unsigned k = 0; k < 4; ++k) {
        s.ind_stages[k].tex_map = bp::IndirectOrder::map(k).get(v);
        s.ind_stages[k].tex_coord = bp::IndirectOrder::coord(k).get(v);
    }
}

void tev_order(DecodedGXState& s, uint32_t r, uint32_t v) {
    // From register codes to the channel numbers of the decoded state. Eight codes fold into five
    // numbers: 0, 2 and 4 give 4, while 1 and 3 give 5.
    constexpr uint32_t kChannels[8] = {4, 5, 4, 5, 4, 7, 8, 6};
    using R = bp::TevOrder;
    const uint32_t first = 2 * (r - bp::kTevOrder0);
    for (uint32_t stage = first; stage < first + 2; ++stage) {
        TevStage& t = s.tev_stages[stage];
        // With the enable bit clear the map bits do not count, and 0xFF marks a stage without a
        // texture map.
        t.tex_map = R::map_enable(stage).get(v) ? R::map(stage).get(v) : 0xFF;
        t.tex_coord = R::coord(stage).get(v);
        t.channel = kChannels[R::color(stage).get(v)];
    }
}

void tex_coord_scale(DecodedGXState& s, uint32_t r, uint32_t v) {
    using R = bp::TexCoordScale;
    TexCoordScale& c = s.tex_coord_scales[(r - bp::kTexCoordScale0) / 2];
    // The first address is even, so the low bit of the address itself tells S from T. Both scales
    // stay in the register's minus-one form.
    if ((r & 1) == 0) {
        c.s_scale = static_cast<uint16_t>(R::ScaleMinusOne::get(v));
        c.s_bias = R::RangeBias::get(v);
        c.s_cylindrical = R::Cylindrical::get(v);
        c.line_offset = R::LineOffset::get(v);
        c.point_offset = R::PointOffset::get(v);
    } else {
        c.t_scale = static_cast<uint16_t>(R::ScaleMinusOne::get(v));
        c.t_bias = R::RangeBias::get(v);
        c.t_cylindrical = R::Cylindrical::get(v);
    }
}

void depth_mode(DecodedGXState& s, uint32_t, uint32_t v) {
    s.depth_compare = bp::DepthMode::Enable::get(v);
    s.depth_func = bp::DepthMode::Function::get(v);
    s.depth_update = bp::DepthMode::Update::get(v);
}

void blend_mode(DecodedGXState& s, uint32_t, uint32_t v) {
    using R = bp::BlendMode;
    s.color_update = R::ColorUpdate::get(v);
    s.alpha_update = R::AlphaUpdate::get(v);
    s.blend_dst = R::Destination::get(v);
    s.blend_src = R::Source::get(v);
    s.logic_op = R::LogicOp::get(v);
    // Subtract wins over blend, and blend over logic: a word with both the blend and logic bits
    // set gives 1. The numbers match kBlendNone to kBlendSubtract in blend_modes.h.
    s.blend_mode = R::Subtract::get(v) ? 3 : R::Blend::get(v) ? 1 : R::Logic::get(v) ? 2 : 0;
}

void constant_alpha(DecodedGXState& s, uint32_t, uint32_t v) {
    using R = bp::ConstantAlpha;
    // -1 means off, which keeps an enabled alpha of 0 distinct from none.
    s.dst_alpha = R::Enable::get(v) ? static_cast<int32_t>(R::Alpha::get(v)) : -1;
    // The subtype comes from this register and the format from pixel control. Each of the two
    // handlers reads the other register's stored image, so they may be loaded in either order.
    s.pixel_format = pixel_class(s.bp_images[bp::kPixelControl], v);
}

void pixel_control(DecodedGXState& s, uint32_t, uint32_t v) {
    s.pixel_format = pixel_class(v, s.bp_images[bp::kConstantAlpha]);
    s.depth_format = bp::PixelControl::DepthFormat::get(v);
    s.depth_before_texture = bp::PixelControl::DepthBeforeTexture::get(v);
}

// Red and alpha go to 0 and 3, and clear_green_blue fills 1 and 2, so a new colour is complete
// only after both loads.
void clear_red_alpha(DecodedGXState& s, uint32_t, uint32_t v) {
    s.clear_color[0] = unit(bp::ClearRedAlpha::Red::get(v));
    s.clear_color[3] = unit(bp::ClearRedAlpha::Alpha::get(v));
}

void clear_green_blue(DecodedGXState& s, uint32_t, uint32_t v) {
    s.clear_color[1] = unit(bp::ClearGreenBlue::Green::get(v));
    s.clear_color[2] = unit(bp::ClearGreenBlue::Blue::get(v));
}

void clear_depth(DecodedGXState& s, uint32_t, uint32_t v) { s.clear_depth = bp::ClearDepth::Depth::get(v); }

void copy(DecodedGXState& s, uint32_t, uint32_t v) {
    if (bp::CopyControl::ToDisplay::get(v)) {
        kLog.warn("STUB: display copy is not implemented");
        return;
    }
    // The copy is requested at once with the target held in the state at this moment, so the
    // target has to be set before this load.
    renderer_services().execute_efb_copy(s.copy_target, bp::CopyControl::Clear::get(v));
}

void tlut_load(DecodedGXState& s, uint32_t, uint32_t v) {
    const uint32_t name = bp::TlutLoad::Name::get(v);
    // A name past the table is ignored, since it would index beyond tluts.
    if (name >= kTlutCount) return;
    // Uses the last word loaded into kTlutSource, so that register must be written first. Because
    // the source can change while this word does not, the table marks this register as always run.
    s.tluts[name].load_address = s.bp_images[bp::kTlutSource];
    s.tluts[name].entry_count = static_cast<uint16_t>(bp::TlutLoad::EntriesMinusOne::get(v) + 1);
}

// The raw word is kept for the map that the address names: 0x81 is map 1 and 0xA1 is map 5.
void tex_mode0(DecodedGXState& s, uint32_t r, uint32_t v) { s.maps[bp::texture_map_of(r)].mode0 = v; }
void tex_mode1(DecodedGXState& s, uint32_t r, uint32_t v) { s.maps[bp::texture_map_of(r)].mode1 = v; }
void tex_image3(DecodedGXState& s, uint32_t r, uint32_t v) { s.maps[bp::texture_map_of(r)].image3 = v; }

void tex_image0(DecodedGXState& s, uint32_t r, uint32_t v) {
    TextureMapRecord& map = s.maps[bp::texture_map_of(r)];
    map.image0 = v;
    // Size and format are reset rather than decoded here, so that values belonging to the previous
    // image word do not outlive it.
    map.width = 0;
    map.height = 0;
    map.format = 0xFFFFFFFF;
}

void set_op(TevOp& op, uint32_t v) {
    using R = bp::TevCombiner;
    op.clamp = R::Clamp::get(v);
    op.out_reg = R::Output::get(v);
    // Bias 3 marks a compare, whose kind sits in the subtract and scale bits and gives op 8 to 15:
    // subtract 1 with scale 2 is 8 + 1 + 4 = 13. Bias and scale are then zero because their bits
    // are already used up. Other operations have op 0 or 1.
    if (R::Bias::get(v) == R::kCompareBias) {
        op.op = 8 + R::Subtract::get(v) + 2 * R::Scale::get(v);
        op.bias = 0;
        op.scale = 0;
    } else {
        op.op = R::Subtract::get(v);
        op.bias = R::Bias::get(v);
        op.scale = R::Scale::get(v);
    }
}

void tev_color_env(DecodedGXState& s, uint32_t r, uint32_t v) {
    using R = bp::TevColorEnv;
    // Colour and alpha registers alternate, so half the distance is the stage: 0xC6 is stage 3.
    TevStage& t = s.tev_stages[(r - bp::kTevColorEnv0) / 2];
    t.color_in = {R::A::get(v), R::B::get(v), R::C::get(v), R::D::get(v)};
    set_op(t.color_op, v);
}

void tev_alpha_env(DecodedGXState& s, uint32_t r, uint32_t v) {
    using R = bp::TevAlphaEnv;
    TevStage& t = s.tev_stages[(r - bp::kTevAlphaEnv0) / 2];
    t.ras_swap = R::RasSwap::get(v);
    t.tex_swap = R::TexSwap::get(v);
    t.alpha_in = {R::A::get(v), R::B::get(v), R::C::get(v), R::D::get(v)};
    set_op(t.alpha_op, v);
}

void tev_register(DecodedGXState& s, uint32_t r, uint32_t v) {
    using R = bp::TevRegister;
    // Two addresses share one colour: 0xE5 is colour 2, odd, so its low field is blue and its high
    // field green.
    const uint32_t k = (r - bp::kTevRegisterLow0) / 2;
    const bool odd = (r & 1) != 0;
    const int first = odd ? 2 : 0;   // B or R
    const int second = odd ? 1 : 3;  // G or A
    // The same address feeds two stores. With Konst set the fields are unsigned bytes, giving 0 to
    // 1; otherwise they are signed 11-bit numbers over 255, about -4 to 4, so 510 reads as 2.0.
    if (R::Konst::get(v)) {
        s.tev_konst[k][first] = unit(R::KonstLow::get(v));
        s.tev_konst[k][second] = unit(R::KonstHigh::get(v));
    } else {
        s.tev_registers[k][first] = static_cast<float>(R::Low::get(v)) / 255.0f;
        s.tev_registers[k][second] = static_cast<float>(R::High::get(v)) / 255.0f;
    }
}

void fog_range(DecodedGXState& s, uint32_t, uint32_t v) {
    s.fog_range_center =
        static_cast<int16_t>(static_cast<int32_t>(bp::FogRange::Center::get(v)) - bp::kScreenOffset);
    const uint8_t enable = bp::FogRange::Enable::get(v);
    // The table gives this register just kDirtyUniforms, so a switch of the enable bit adds the
    // pipeline flag here. The test has to precede the assignment below, or it would never see a
    // change.
    if (enable != s.fog_range_enable) s.dirty |= kDirtyPipeline;
    s.fog_range_enable = enable;
}

void fog_range_factors(DecodedGXState& s, uint32_t r, uint32_t v) {
    const uint32_t k = r - bp::kFogRangeFactors0;
    s.fog_range_factors[2 * k] = static_cast<uint16_t>(bp::FogRangeFactors::First::get(v));
    s.fog_range_factors[2 * k + 1] = static_cast<uint16_t>(bp::FogRangeFactors::Second::get(v));
}

void fog_a(DecodedGXState& s, uint32_t, uint32_t v) {
    s.fog_a_raw = v & kValueMask;
    recompute_fog_a(s);
}

void fog_b_magnitude(DecodedGXState& s, uint32_t, uint32_t v) {
    s.fog_b_magnitude_raw = v & kValueMask;
    recompute_fog_b(s);
}

// Both fog A and fog B scale with the shift, so both are rebuilt.
void fog_b_shift(DecodedGXState& s, uint32_t, uint32_t v) {
    s.fog_b_shift_raw = v & kValueMask;
    recompute_fog_a(s);
    recompute_fog_b(s);
}

void fog_type(DecodedGXState& s, uint32_t, uint32_t v) {
    // Orthographic types are the function plus 8, so function 2 becomes 10. This must be stored
    // before recompute_fog_a, which tests it to decide whether the shift applies.
    s.fog_type = bp::FogType::Function::get(v) + (bp::FogType::Orthographic::get(v) ? 8 : 0);
    recompute_fog_a(s);
    s.fog_c = bp::FogType::CHigh20::get(v) << bp::kFloatLow12;
}

void fog_color(DecodedGXState& s, uint32_t, uint32_t v) {
    s.fog_color[0] = unit(bp::FogColor::Red::get(v));
    s.fog_color[1] = unit(bp::FogColor::Green::get(v));
    s.fog_color[2] = unit(bp::FogColor::Blue::get(v));
    s.fog_color[3] = 1.0f;
}

void alpha_compare(DecodedGXState& s, uint32_t, uint32_t v) {
    using R = bp::AlphaCompare;
    s.alpha_ref0 = R::Ref0::get(v);
    s.alpha_ref1 = R::Ref1::get(v);
    s.alpha_comp0 = R::Compare0::get(v);
    s.alpha_comp1 = R::Compare1::get(v);
    s.alpha_op = R::Op::get(v);
}

void konst_select(DecodedGXState& s, uint32_t r, uint32_t v) {
    using R = bp::KonstSelect;
    // Register 0xF9 gives c = 3: the blue and alpha half of swap table 1, and the constant
    // selections of stages 6 and 7.
    const uint32_t c = r - bp::kKonstSelect0;
    SwapEntry& swap = s.swap_table[c / 2];
    if ((c & 1) == 0) {
        swap.red = R::SwapFirst::get(v);
        swap.green = R::SwapSecond::get(v);
    } else {
        swap.blue = R::SwapFirst::get(v);
        swap.alpha = R::SwapSecond::get(v);
    }
    for (uint32_t stage = 2 * c; stage < 2 * c + 2; ++stage) {
        s.tev_stages[stage].kcolor_sel = R::color(stage).get(v);
        s.tev_stages[stage].kalpha_sel = R::alpha(stage).get(v);
    }
}

// Addresses not set here keep the default entry: bp_write stores their word and does nothing more.
// The table is built at compile time, so a range running past address 255 would not compile.
constexpr std::array<BpEntry, 256> make_table() {
    std::array<BpEntry, 256> t{};
    auto set = [&t](uint32_t first, uint32_t last, Handler h, uint8_t dirty, uint8_t always = 0) {
        for (uint32_t r = first; r <= last; ++r) t[r] = BpEntry{h, dirty, always};
    };
    using namespace bp;
    // The last address is inclusive in set, hence the 1: at(0x10, 16) is 0x1F.
    auto at = [](uint8_t first, uint32_t n) { return static_cast<uint32_t>(first + n - 1); };
    set(kGenMode, kGenMode, gen_mode, kDirtyPipeline);
    set(kIndirectMatrix0, at(kIndirectMatrix0, 3 * kIndirectMatrixRegisters), indirect_matrix, kDirtyUniforms);
    set(kTevIndirect0, at(kTevIndirect0, 16), tev_indirect, kDirtyPipeline);
    set(kScissorTopLeft, kScissorBottomRight, scissor, 0);
    set(kLinePoint, kLinePoint, line_point, kDirtyUniforms);
    set(kIndirectScale0, at(kIndirectScale0, 2), indirect_scale, kDirtyPipeline);
    set(kIndirectOrder, kIndirectOrder, indirect_order, kDirtyPipeline);
    set(kTevOrder0, at(kTevOrder0, 8), tev_order, kDirtyPipeline);
    set(kTexCoordScale0, at(kTexCoordScale0, 16), tex_coord_scale, kDirtyUniforms);
    set(kDepthMode, kDepthMode, depth_mode, kDirtyPipeline);
    set(kBlendMode, kBlendMode, blend_mode, kDirtyPipeline);
    set(kConstantAlpha, kConstantAlpha, constant_alpha, kDirtyPipeline);
    set(kPixelControl, kPixelControl, pixel_control, kDirtyPipeline);
    set(kClearRedAlpha, kClearRedAlpha, clear_red_alpha, 0);
    set(kClearGreenBlue, kClearGreenBlue, clear_green_blue, 0);
    set(kClearDepth, kClearDepth, clear_depth, 0);
    set(kCopyControl, kCopyControl, copy, 0, 1);
    set(kTlutLoad, kTlutLoad, tlut_load, kDirtyTextures, 1);
    // One pass per bank of four maps: tex_mode0 gets 0x80 to 0x83, then 0xA0 to 0xA3.
    for (uint8_t offset : {uint8_t{0}, kSecondMapsOffset}) {
        set(kTexMode0 + offset, at(kTexMode0 + offset, 4), tex_mode0, kDirtyTextures);
        set(kTexMode1 + offset, at(kTexMode1 + offset, 4), tex_mode1, kDirtyTextures);
        set(kTexImage0 + offset, at(kTexImage0 + offset, 4), tex_image0, kDirtyTextures);
        set(kTexImage3 + offset, at(kTexImage3 + offset, 4), tex_image3, kDirtyTextures);
    }
    // Colour and alpha addresses alternate from 0xC0 to 0xDF, so neither kind forms a range that
    // set could fill.
    for (uint32_t stage = 0; stage < 16; ++stage) {
        t[kTevColorEnv0 + 2 * stage] = BpEntry{tev_color_env, kDirtyPipeline, 0};
        t[kTevAlphaEnv0 + 2 * stage] = BpEntry{tev_alpha_env, kDirtyPipeline, 0};
    }
    set(kTevRegisterLow0, at(kTevRegisterLow0, 8), tev_register, kDirtyUniforms);
    set(kFogRange, kFogRange, fog_range, kDirtyUniforms);
    set(kFogRangeFactors0, at(kFogRangeFactors0, kFogRangeFactorRegisters), fog_range_factors, kDirtyUniforms);
    set(kFogA, kFogA, fog_a, kDirtyUniforms);
    set(kFogBMagnitude, kFogBMagnitude, fog_b_magnitude, kDirtyUniforms);
    set(kFogBShift, kFogBShift, fog_b_shift, kDirtyUniforms);
    set(kFogType, kFogType, fog_type, kDirtyPipeline | kDirtyUniforms);
    set(kFogColor, kFogColor, fog_color, kDirtyUniforms);
    set(kAlphaCompare, kAlphaCompare, alpha_compare, kDirtyPipeline);
    set(kKonstSelect0, at(kKonstSelect0, 8), konst_select, kDirtyPipeline);
    return t;
}

constexpr std::array<BpEntry, 256> kBpTable = make_table();

}  // namespace

void bp_write(uint32_t value) {
    DecodedGXState& s = decoded_state();
    const uint8_t r = bp::Address::get(value);
    // A load of the mask is not masked itself, and returning here keeps the new mask in place for
    // the load that follows.
    if (r == bp::kWriteMask) {
        s.bp_images[bp::kWriteMask] = value & kValueMask;
        return;
    }
    // A mask applies to exactly one load, also one that changes nothing.
    const uint32_t mask = s.bp_images[bp::kWriteMask];
    s.bp_images[bp::kWriteMask] = kValueMask;
    // Bits outside the mask keep their old value: old 0x123456, mask 0x0000FF and new 0xABCDEF
    // give 0x1234EF. The address byte is put back, so images can be compared whole.
    const uint32_t image = bp::word(r, (value & mask) | (s.bp_images[r] & ~mask));
    const BpEntry& entry = kBpTable[r];
    // The known flag makes the first load of a register count even if its value equals the initial
    // image.
    if (s.bp_known[r] && s.bp_images[r] == image && !entry.always) return;
    s.bp_known[r] = true;
    // Stored before the handler runs, because scissor reads its own register from bp_images.
    s.bp_images[r] = image;
    s.dirty |= entry.dirty;
    if (entry.handler) entry.handler(s, r, image);
}

// Makes the next load of this register take effect even with an unchanged value. The image itself
// stays, so a masked load still merges with the old bits. Cutting reg to eight bits keeps the
// index within the 256 addresses.
void bp_forget(uint32_t reg) { decoded_state().bp_known[reg & 0xFF] = false; }

}  // namespace platform::gx::command_processor
