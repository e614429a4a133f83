// The texture environment: stage orders, colour and alpha combiners, colour
// and constant registers, swap tables, alpha compare and indirect texturing.
//
// Threads: the game's thread only.
#include "platform/gx/gx.h"

using namespace platform::gx;

namespace {

uint32_t replace_bits(uint32_t word, unsigned first, unsigned count, uint32_t value) {
    const uint32_t mask = ((1u << count) - 1) << first;
    return (word & ~mask) | ((value << first) & mask);
}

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
    image &= ~(0x7u << 16 | 0x3u << 20);
    image |= (op & 1) << 18;
    if (op <= 1) {
        image |= (bias & 3) << 16 | (scale & 3) << 20;
    } else {
        // Compare operations keep their kind where the bias and scale go.
        image |= 3u << 16 | ((op >> 1) & 3) << 20;
    }
    image = replace_bits(image, 19, 1, clamp);
    image = replace_bits(image, 22, 2, out);
    write_bp(image);
}

void write_color_pair(uint32_t id, uint32_t first, uint32_t second, uint32_t type_bit) {
    write_bp((0xE0 + 2 * id) << 24 | first | type_bit);
    write_bp((0xE1 + 2 * id) << 24 | second | type_bit);
}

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
    s.gen_mode = replace_bits(s.gen_mode, 10, 4, count - 1);
    s.dirty |= GXDirtyGenMode;
}

void GXSetTevOrder(uint32_t stage, uint32_t coord, uint32_t map, uint32_t chan) {
    GXStateBlock& s = state();
    const uint32_t plain_map = map & ~0x100u;
    const uint32_t map_field = plain_map < 8 ? plain_map : 0;
    const uint32_t coord_field = coord < 8 ? coord : 0;
    const uint32_t enable = map != 0xFF && !(map & 0x100);
    const uint32_t fields =
        map_field | coord_field << 3 | enable << 6 | rasterized_color_select(chan) << 7;
    uint32_t& image = s.tev_order[stage / 2];
    image = (stage & 1) ? replace_bits(image, 12, 10, fields) : replace_bits(image, 0, 10, fields);
    write_bp(image);
    s.stage_map[stage] = map;
    s.dirty |= GXDirtyTexCoordScale;
}

void GXSetTevColorIn(uint32_t stage, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    uint32_t& image = state().tev_color_env[stage];
    image = replace_bits(image, 0, 16, (a & 0xF) << 12 | (b & 0xF) << 8 | (c & 0xF) << 4 | (d & 0xF));
    write_bp(image);
}

void GXSetTevAlphaIn(uint32_t stage, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    uint32_t& image = state().tev_alpha_env[stage];
    image = replace_bits(image, 4, 12, (a & 7) << 9 | (b & 7) << 6 | (c & 7) << 3 | (d & 7));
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
    uint32_t& image = state().tev_alpha_env[stage];
    image = replace_bits(image, 0, 4, (ras_swap & 3) | (tex_swap & 3) << 2);
    write_bp(image);
}

void GXSetTevSwapTable(uint32_t table, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    GXStateBlock& s = state();
    uint32_t& first = s.tev_ksel[2 * table];
    first = replace_bits(first, 0, 4, (r & 3) | (g & 3) << 2);
    write_bp(first);
    uint32_t& second = s.tev_ksel[2 * table + 1];
    second = replace_bits(second, 0, 4, (b & 3) | (a & 3) << 2);
    write_bp(second);
}

void GXSetTevKColorSel(uint32_t stage, uint32_t sel) {
    uint32_t& image = state().tev_ksel[stage / 2];
    image = replace_bits(image, (stage & 1) ? 14 : 4, 5, sel);
    write_bp(image);
}

void GXSetTevKAlphaSel(uint32_t stage, uint32_t sel) {
    uint32_t& image = state().tev_ksel[stage / 2];
    image = replace_bits(image, (stage & 1) ? 19 : 9, 5, sel);
    write_bp(image);
}

void GXSetTevColor(uint32_t id, GXColor color) {
    write_color_pair(id, color.r | uint32_t{color.a} << 12, color.b | uint32_t{color.g} << 12, 0);
}

void GXSetTevColorWide(uint32_t id, int16_t r, int16_t g, int16_t b, int16_t a) {
    auto field = [](int16_t v) { return static_cast<uint32_t>(v) & 0x7FF; };
    write_color_pair(id, field(r) | field(a) << 12, field(b) | field(g) << 12, 0);
}

void GXSetTevKColor(uint32_t id, GXColor color) {
    write_color_pair(id, color.r | uint32_t{color.a} << 12, color.b | uint32_t{color.g} << 12,
                     1u << 23);
}

void GXSetAlphaCompare(uint32_t comp0, uint8_t ref0, uint32_t op, uint32_t comp1, uint8_t ref1) {
    write_bp(0xF3u << 24 | ref0 | uint32_t{ref1} << 8 | (comp0 & 7) << 16 | (comp1 & 7) << 19 |
             (op & 3) << 22);
}

void GXSetNumIndirectStages(uint32_t count) {
    GXStateBlock& s = state();
    s.gen_mode = replace_bits(s.gen_mode, 16, 3, count);
    s.dirty |= GXDirtyIndirectMask | GXDirtyGenMode;
}

void GXSetIndirectOrder(uint32_t ind_stage, uint32_t coord, uint32_t map) {
    GXStateBlock& s = state();
    if (ind_stage < 4) {
        s.indirect_order = replace_bits(s.indirect_order, 6 * ind_stage, 6, (map & 7) | (coord & 7) << 3);
    }
    write_bp(s.indirect_order);
    s.dirty |= GXDirtyTexCoordScale | GXDirtyIndirectMask;
}

void GXSetIndirectCoordScale(uint32_t ind_stage, uint32_t scale_s, uint32_t scale_t) {
    GXStateBlock& s = state();
    const uint32_t fields = (scale_s & 0xF) | (scale_t & 0xF) << 4;
    uint32_t& image = s.indirect_scale[ind_stage <= 1 ? 0 : 1];
    if (ind_stage < 4) image = replace_bits(image, (ind_stage & 1) ? 8 : 0, 8, fields);
    write_bp(image);
}

void GXSetIndirectMatrix(uint32_t matrix, const float offsets[2][3], int8_t scale_exp) {
    const uint32_t exponent = static_cast<uint32_t>(scale_exp + 17);
    for (uint32_t k = 0; k < 3; ++k) {
        const uint32_t row0 = static_cast<uint32_t>(static_cast<int>(offsets[0][k] * 1024.0f)) & 0x7FF;
        const uint32_t row1 = static_cast<uint32_t>(static_cast<int>(offsets[1][k] * 1024.0f)) & 0x7FF;
        write_bp((3 * matrix + 3 + k) << 24 | row0 | row1 << 11 | ((exponent >> (2 * k)) & 3) << 22);
    }
}

void GXSetTevIndirectStage(uint32_t tev_stage, uint32_t ind_stage, uint32_t format, uint32_t bias,
                           uint32_t matrix, uint32_t wrap_s, uint32_t wrap_t, uint8_t add_prev,
                           uint8_t lod, uint32_t alpha_sel) {
    write_bp((0x10 + tev_stage) << 24 | (ind_stage & 3) | (format & 3) << 2 | (bias & 7) << 4 |
             (alpha_sel & 3) << 7 | (matrix & 0xF) << 9 | (wrap_s & 7) << 13 | (wrap_t & 7) << 16 |
             uint32_t{lod & 1u} << 19 | uint32_t{add_prev & 1u} << 20);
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
    GXSetTevIndirectStage(tev_stage, ind_stage, 0, 7, valid ? matrix + 4 : 0, 6, 6, 0, 0, 0);
    GXSetTevIndirectStage(tev_stage + 1, ind_stage, 0, 7, valid ? matrix + 8 : 0, 6, 6, 1, 0, 0);
    GXSetTevIndirectStage(tev_stage + 2, ind_stage, 0, 0, 0, 0, 0, 1, 0, 0);
}

void GXSetTevIndirectTile(uint32_t tev_stage, uint32_t ind_stage, uint16_t tile_size_s,
                          uint16_t tile_size_t, uint16_t tile_spacing_s, uint16_t tile_spacing_t,
                          uint32_t format, uint32_t matrix, uint32_t bias, uint32_t alpha_sel) {
    const float offsets[2][3] = {{tile_spacing_s / 1024.0f, 0.0f, 0.0f},
                                 {0.0f, tile_spacing_t / 1024.0f, 0.0f}};
    GXSetIndirectMatrix(matrix, offsets, 10);
    GXSetTevIndirectStage(tev_stage, ind_stage, format, bias, matrix, tile_wrap(tile_size_s),
                          tile_wrap(tile_size_t), 0, 1, alpha_sel);
}
