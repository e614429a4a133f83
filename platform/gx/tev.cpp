// The texture environment: stage orders, colour and alpha combiners, colour
// and constant registers, swap tables, alpha compare and indirect texturing.
//
// Threads: the game's thread only.
#include "platform/gx/bp_registers.h"
#include "platform/gx/gx.h"

using namespace platform::gx;

namespace {

// Turns the API's texture-environment calls into register writes. Many functions change a few
// fields of an image in the shared state block and send the word at once, because one register
// often serves two stages or two setters and the other fields must survive. Registers set whole on
// every call, such as the indirect stages and matrices, keep no image. Stage counts wait for the
// flush, and changes of order mark the texture-coordinate scales for it. The presets, GXSetTevMode
// and the indirect variants, are built from the basic setters.
uint32_t rasterized_color_select(uint32_t chan) {
    switch (chan) {
    case 0: case 2: case 4: return 0;
    case 1: case 3: case 5: return 1;
    case 6: return 7;
    case 7: return 5;
    case 8: return 6;
    default: return 7;
    }
}

void set_combiner_op(uint32_t& image, uint32_t op, uint32_t bias, uint32_t scale, uint8_t clamp,
                     uint32_t out) {
    using R = bp::TevCombiner;
    // Bit 0 of the operation goes into the subtract bit in both branches. Op 11 sets it, ignores
    // the caller's bias and scale, and passes 11 >> 1 = 5 to the scale field.
    image = R::Subtract::set(image, op & 1);
    if (op <= 1) {
        image = R::Bias::set(image, bias);
        image = R::Scale::set(image, scale);
    } else {
        // Compare operations keep their kind where the bias and scale go.
        image = R::Bias::set(image, R::kCompareBias);
        image = R::Scale::set(image, op >> 1);
    }
    image = R::Clamp::set(image, clamp & 1);
    image = R::Output::set(image, out);
    write_bp(image);
}

// Red and alpha, then blue and green.
void write_color_pair(uint32_t id, uint32_t first, uint32_t second, bool konst) {
    using R = bp::TevRegister;
    // Each id owns a low and a high register, so id 2 is 4 past the first of each. Constants share
    // these addresses with the working colours; the Konst bit tells them apart.
    write_bp(bp::word(static_cast<uint8_t>(bp::kTevRegisterLow0 + 2 * id), R::Konst::set(first, konst)));
    write_bp(bp::word(static_cast<uint8_t>(bp::kTevRegisterHigh0 + 2 * id), R::Konst::set(second, konst)));
}

// Halving the size raises the code by one, from 256 as 1 to 16 as 5. Any other size, 0 included,
// gives 6, the code the warp preset uses for replace.
uint32_t tile_wrap(uint16_t size) {
    switch (size) {
    case 16: return 5;
    case 32: return 4;
    case 64: return 3;
    case 128: return 2;
    case 256: return 1;
    default: return 6;
    }
}

}  // namespace

void GXSetNumTevStages(uint32_t count) {
    GXStateBlock& s = state();
    // Stored less one, so a count of 1 becomes 0. The word, which also holds the indirect stage
    // count, goes out with the next flush.
    s.gen_mode = bp::GenMode::TevStagesMinusOne::set(s.gen_mode, count - 1);
    s.dirty |= GXDirtyGenMode;
}

void GXSetTevOrder(uint32_t stage, uint32_t coord, uint32_t map, uint32_t chan) {
    GXStateBlock& s = state();
    const uint32_t plain_map = map & ~0x100u;
    // The map field has no code for a missing map, so out-of-range values become 0 and the enable
    // bit alone says whether the map is sampled.
    const uint32_t map_field = plain_map < 8 ? plain_map : 0;
    const uint32_t coord_field = coord < 8 ? coord : 0;
    const uint32_t enable = map != 0xFF && !(map & 0x100);
    using R = bp::TevOrder;
    // Stages 6 and 7 share tev_order[3]; editing the image keeps the neighbour's half.
    uint32_t& image = s.tev_order[stage / 2];
    image = R::map(stage).set(image, map_field);
    image = R::coord(stage).set(image, coord_field);
    image = R::map_enable(stage).set(image, enable);
    image = R::color(stage).set(image, rasterized_color_select(chan));
    write_bp(image);
    // The raw argument is kept because the register's map field cannot tell no map from map 0.
    // With 0x103 the register gets map 3 disabled, and the flush still takes the scale from map 3.
    s.stage_map[stage] = map;
    s.dirty |= GXDirtyTexCoordScale;
}

void GXSetTevColorIn(uint32_t stage, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    using R = bp::TevColorEnv;
    uint32_t& image = state().tev_color_env[stage];
    image = R::D::set(R::C::set(R::B::set(R::A::set(image, a), b), c), d);
    write_bp(image);
}

void GXSetTevAlphaIn(uint32_t stage, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    using R = bp::TevAlphaEnv;
    uint32_t& image = state().tev_alpha_env[stage];
    image = R::D::set(R::C::set(R::B::set(R::A::set(image, a), b), c), d);
    write_bp(image);
}

void GXSetTevColorOp(uint32_t stage, uint32_t op, uint32_t bias, uint32_t scale, uint8_t clamp,
                     uint32_t out) {
    set_combiner_op(state().tev_color_env[stage], op, bias, scale, clamp, out);
}

void GXSetTevAlphaOp(uint32_t stage, uint32_t op, uint32_t bias, uint32_t scale, uint8_t clamp,
                     uint32_t out) {
    set_combiner_op(state().tev_alpha_env[stage], op, bias, scale, clamp, out);
}

void GXSetTevMode(uint32_t stage, uint32_t mode) {
    // Stage 0 uses inputs 10 and 5 in the places where later stages use 0. Mode 3 uses neither, so
    // it is the same for every stage.
    const uint32_t s = stage == 0 ? 10 : 0;
    const uint32_t sa = stage == 0 ? 5 : 0;
    switch (mode) {
    case 0: GXSetTevColorIn(stage, 15, 8, s, 15); GXSetTevAlphaIn(stage, 7, 4, sa, 7); break;
    case 1: GXSetTevColorIn(stage, s, 8, 9, 15); GXSetTevAlphaIn(stage, 7, 7, 7, sa); break;
    case 2: GXSetTevColorIn(stage, s, 12, 8, 15); GXSetTevAlphaIn(stage, 7, 4, sa, 7); break;
    case 3: GXSetTevColorIn(stage, 15, 15, 15, 8); GXSetTevAlphaIn(stage, 7, 7, 7, 4); break;
    case 4: GXSetTevColorIn(stage, 15, 15, 15, s); GXSetTevAlphaIn(stage, 7, 7, 7, sa); break;
    default: break;
    }
    GXSetTevColorOp(stage, 0, 0, 0, 1, 0);
    GXSetTevAlphaOp(stage, 0, 0, 0, 1, 0);
}

void GXSetTevSwapSelect(uint32_t stage, uint32_t ras_swap, uint32_t tex_swap) {
    using R = bp::TevAlphaEnv;
    uint32_t& image = state().tev_alpha_env[stage];
    image = R::TexSwap::set(R::RasSwap::set(image, ras_swap), tex_swap);
    write_bp(image);
}

void GXSetTevSwapTable(uint32_t table, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    GXStateBlock& s = state();
    using R = bp::KonstSelect;
    // A table spans two registers, r and g in the first, b and a in the second: table 3 is
    // tev_ksel[6] and tev_ksel[7]. The same eight words hold the stages' constant selections, so
    // the edit has to keep the other fields.
    uint32_t& first = s.tev_ksel[2 * table];
    first = R::SwapSecond::set(R::SwapFirst::set(first, r), g);
    write_bp(first);
    uint32_t& second = s.tev_ksel[2 * table + 1];
    second = R::SwapSecond::set(R::SwapFirst::set(second, b), a);
    write_bp(second);
}

void GXSetTevKColorSel(uint32_t stage, uint32_t sel) {
    uint32_t& image = state().tev_ksel[stage / 2];
    image = bp::KonstSelect::color(stage).set(image, sel);
    write_bp(image);
}

void GXSetTevKAlphaSel(uint32_t stage, uint32_t sel) {
    uint32_t& image = state().tev_ksel[stage / 2];
    image = bp::KonstSelect::alpha(stage).set(image, sel);
    write_bp(image);
}

void GXSetTevColor(uint32_t id, GXColor color) {
    using R = bp::TevRegister;
    write_color_pair(id, R::KonstLow::of(color.r) | R::KonstHigh::of(color.a),
                     R::KonstLow::of(color.b) | R::KonstHigh::of(color.g), false);
}

void GXSetTevColorWide(uint32_t id, int16_t r, int16_t g, int16_t b, int16_t a) {
    using R = bp::TevRegister;
    // Shares registers with GXSetTevColor and writes them whole, so the later call for an id wins.
    // Only the fields differ, to take signed 16-bit components.
    write_color_pair(id, R::Low::of(r) | R::High::of(a), R::Low::of(b) | R::High::of(g), false);
}

void GXSetTevKColor(uint32_t id, GXColor color) {
    using R = bp::TevRegister;
    write_color_pair(id, R::KonstLow::of(color.r) | R::KonstHigh::of(color.a),
                     R::KonstLow::of(color.b) | R::KonstHigh::of(color.g), true);
}

void GXSetAlphaCompare(uint32_t comp0, uint8_t ref0, uint32_t op, uint32_t comp1, uint8_t ref1) {
    using R = bp::AlphaCompare;
    write_bp(bp::word(bp::kAlphaCompare, R::Ref0::of(ref0) | R::Ref1::of(ref1) | R::Compare0::of(comp0) |
                                             R::Compare1::of(comp1) | R::Op::of(op)));
}

void GXSetNumIndirectStages(uint32_t count) {
    GXStateBlock& s = state();
    s.gen_mode = bp::GenMode::IndirectStageCount::set(s.gen_mode, count);
    // The count sits in the gen mode word and also decides which indirect orders feed the map
    // mask, so both groups are marked.
    s.dirty |= GXDirtyIndirectMask | GXDirtyGenMode;
}

void GXSetIndirectOrder(uint32_t ind_stage, uint32_t coord, uint32_t map) {
    GXStateBlock& s = state();
    if (ind_stage < 4) {
        using R = bp::IndirectOrder;
        s.indirect_order = R::map(ind_stage).set(s.indirect_order, map);
        s.indirect_order = R::coord(ind_stage).set(s.indirect_order, coord);
    }
    write_bp(s.indirect_order);
    s.dirty |= GXDirtyTexCoordScale | GXDirtyIndirectMask;
}

void GXSetIndirectCoordScale(uint32_t ind_stage, uint32_t scale_s, uint32_t scale_t) {
    GXStateBlock& s = state();
    using R = bp::IndirectScale;
    uint32_t& image = s.indirect_scale[ind_stage <= 1 ? 0 : 1];
    if (ind_stage < 4) image = R::scale_t(ind_stage).set(R::scale_s(ind_stage).set(image, scale_s), scale_t);
    write_bp(image);
}

void GXSetIndirectMatrix(uint32_t matrix, const float offsets[2][3], int8_t scale_exp) {
    // The exponent is biased by 17 and spread over the three columns, shifted by two more bits
    // each time: 10 becomes 27, passed as 27, 6 and 1.
    const uint32_t exponent = static_cast<uint32_t>(scale_exp + 17);
    for (uint32_t k = 0; k < 3; ++k) {
        using R = bp::IndirectMatrixColumn;
        // Fixed point with ten fraction bits, cut toward zero: 0.5 becomes 512.
        const int32_t row0 = static_cast<int>(offsets[0][k] * 1024.0f);
        const int32_t row1 = static_cast<int>(offsets[1][k] * 1024.0f);
        // Matrix 1 is the first: its columns are the registers from kIndirectMatrix0.
        const uint32_t address = bp::kIndirectMatrix0 + bp::kIndirectMatrixRegisters * (matrix - 1) + k;
        write_bp(bp::word(static_cast<uint8_t>(address),
                          R::Row0::of(row0) | R::Row1::of(row1) | R::Exponent::of(exponent >> (2 * k))));
    }
}

void GXSetTevIndirectStage(uint32_t tev_stage, uint32_t ind_stage, uint32_t format, uint32_t bias,
                           uint32_t matrix, uint32_t wrap_s, uint32_t wrap_t, uint8_t add_prev,
                           uint8_t lod, uint32_t alpha_sel) {
    using R = bp::TevIndirect;
    // Replaces the stage's whole indirect register, so a preset called later removes all earlier
    // settings of that stage.
    write_bp(bp::word(static_cast<uint8_t>(bp::kTevIndirect0 + tev_stage),
                      R::Stage::of(ind_stage) | R::Format::of(format) | R::Bias::of(bias) |
                          R::AlphaSelect::of(alpha_sel) | R::Matrix::of(matrix) | R::WrapS::of(wrap_s) |
                          R::WrapT::of(wrap_t) | R::UnmodifiedLod::of(lod & 1u) |
                          R::AddPrevious::of(add_prev & 1u)));
}

void GXSetTevNoIndirect(uint32_t tev_stage) {
    GXSetTevIndirectStage(tev_stage, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

void GXSetTevIndirectWarp(uint32_t tev_stage, uint32_t ind_stage, uint8_t signed_offsets,
                          uint8_t replace, uint32_t matrix) {
    const uint32_t wrap = replace ? 6 : 0;
    GXSetTevIndirectStage(tev_stage, ind_stage, 0, signed_offsets ? 7 : 0, matrix, wrap, wrap, 0,
                          0, 0);
}

void GXSetTevIndirectRepeat(uint32_t tev_stage) {
    GXSetTevIndirectStage(tev_stage, 0, 0, 0, 0, 6, 6, 1, 0, 0);
}

void GXSetTevIndirectBumpXYZ(uint32_t tev_stage, uint32_t ind_stage, uint32_t matrix) {
    GXSetTevIndirectStage(tev_stage, ind_stage, 0, 7, matrix, 0, 0, 0, 0, 0);
}

void GXSetTevIndirectBumpST(uint32_t tev_stage, uint32_t ind_stage, uint32_t matrix) {
    const bool valid = matrix >= 1 && matrix <= 3;
    // Uses three stages in a row, so tev_stage + 2 must still exist. Matrix 2 gives 6 in the first
    // stage and 10 in the second, which adds the first's result; the third has no matrix and only
    // adds the previous one. A matrix outside 1 to 3 becomes 0.
    GXSetTevIndirectStage(tev_stage, ind_stage, 0, 7, valid ? matrix + 4 : 0, 6, 6, 0, 0, 0);
    GXSetTevIndirectStage(tev_stage + 1, ind_stage, 0, 7, valid ? matrix + 8 : 0, 6, 6, 1, 0, 0);
    GXSetTevIndirectStage(tev_stage + 2, ind_stage, 0, 0, 0, 0, 0, 1, 0, 0);
}

void GXSetTevIndirectTile(uint32_t tev_stage, uint32_t ind_stage, uint16_t tile_size_s,
                          uint16_t tile_size_t, uint16_t tile_spacing_s, uint16_t tile_spacing_t,
                          uint32_t format, uint32_t matrix, uint32_t bias, uint32_t alpha_sel) {
    // Dividing by 1024 cancels the factor in GXSetIndirectMatrix: a spacing of 32 is stored as 32.
    // The call overwrites the matrix that the stage then selects.
    const float offsets[2][3] = {{tile_spacing_s / 1024.0f, 0.0f, 0.0f},
                                 {0.0f, tile_spacing_t / 1024.0f, 0.0f}};
    GXSetIndirectMatrix(matrix, offsets, 10);
    GXSetTevIndirectStage(tev_stage, ind_stage, format, bias, matrix, tile_wrap(tile_size_s),
                          tile_wrap(tile_size_t), 0, 1, alpha_sel);
}
