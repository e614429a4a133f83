// BP register loads: the write mask, the register cache that drops values
// already in place, and the handlers that decode each register into the
// decoded GX state.
//
// Threads: the FIFO processor thread only.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

#include "platform/core/log.h"
#include "platform/gx/command_processor.h"
#include "platform/gx/decoded_state.h"
#include "platform/gx/register_bits.h"
#include "platform/gx/renderer_services.h"

namespace platform::gx::command_processor {

namespace {

const platform::LogModule kLog{"platform::gx::fifo"};

constexpr uint32_t kBpWriteMask = 0xFE;
constexpr uint32_t kValueMask = 0xFFFFFF;
constexpr int32_t kScreenOffset = 342;
// The fog b magnitude is a 24-bit mantissa over this divisor, not 2^23.
constexpr double kFogBDivisor = 8388638.0;

using Handler = void (*)(DecodedGXState& s, uint32_t reg, uint32_t value);

struct BpEntry {
    Handler handler = nullptr;
    uint8_t dirty = 0;
    uint8_t always = 0;
};

float unit(uint32_t byte) { return static_cast<float>(byte) / 255.0f; }

uint32_t pixel_class(uint32_t pixel_control, uint32_t constant_alpha) {
    const uint32_t f = pixel_control & 7;
    if (f <= 3) return f;
    if (f == 5) return 7;
    if (f == 4) {
        const uint32_t subtype = bits(constant_alpha, 9, 2);
        if (subtype == 3) {
            kLog.warn("command_processor: unsupported cmode1 pixel subtype {}", subtype);
            return 4;
        }
        return 4 + subtype;
    }
    kLog.warn("command_processor: unsupported PE pixel format {}", f);
    return 0;
}

void recompute_fog_a(DecodedGXState& s) {
    const float x = std::bit_cast<float>(s.fog_a_raw << 12);
    if (bit(s.fog_type, 3)) {
        s.fog_a = x;
    } else {
        s.fog_a = static_cast<float>(std::ldexp(static_cast<double>(x), s.fog_b_shift_raw & 31));
    }
}

void recompute_fog_b(DecodedGXState& s) {
    const double magnitude = (s.fog_b_magnitude_raw & kValueMask) / kFogBDivisor;
    s.fog_b = static_cast<float>(std::ldexp(magnitude, static_cast<int>(s.fog_b_shift_raw & 31) - 1));
}

void gen_mode(DecodedGXState& s, uint32_t, uint32_t v) {
    s.tex_gen_count = static_cast<uint8_t>(bits(v, 0, 4));
    s.channel_count = static_cast<uint8_t>(bits(v, 4, 3));
    s.tev_stage_count = static_cast<uint8_t>(bits(v, 10, 4) + 1);
    constexpr uint32_t kCull[4] = {0, 2, 1, 3};
    s.cull_mode = kCull[bits(v, 14, 2)];
    s.ind_stage_count = static_cast<uint8_t>(bits(v, 16, 3));
    xf_forget(0x09);
    xf_forget(0x3F);
}

void indirect_matrix(DecodedGXState& s, uint32_t r, uint32_t v) {
    IndirectMatrix& m = s.ind_matrices[(r - 0x06) / 3];
    const uint32_t column = (r - 0x06) % 3;
    m.m[2 * column] = static_cast<float>(signed_bits(v, 0, 11)) / 1024.0f;
    m.m[2 * column + 1] = static_cast<float>(signed_bits(v, 11, 11)) / 1024.0f;
    if (column == 0) {
        m.exp_bits = static_cast<uint8_t>((m.exp_bits & ~0x03u) | bits(v, 22, 2));
    } else if (column == 1) {
        m.exp_bits = static_cast<uint8_t>((m.exp_bits & ~0x0Cu) | bits(v, 22, 2) << 2);
    } else {
        m.exp_bits = static_cast<uint8_t>((m.exp_bits & ~0x10u) | bits(v, 22, 1) << 4);
    }
    m.scale_exp = static_cast<int8_t>(static_cast<int>(m.exp_bits) - 17);
}

void tev_indirect(DecodedGXState& s, uint32_t r, uint32_t v) {
    TevStage& t = s.tev_stages[r - 0x10];
    t.ind_stage = bits(v, 0, 2);
    t.ind_format = bits(v, 2, 2);
    t.ind_bias = bits(v, 4, 3);
    t.ind_alpha = bits(v, 7, 2);
    t.ind_matrix = bits(v, 9, 4);
    t.ind_wrap_s = bits(v, 13, 3);
    t.ind_wrap_t = bits(v, 16, 3);
    t.ind_utc_lod = bit(v, 19);
    t.ind_add_prev = bit(v, 20);
}

void scissor(DecodedGXState& s, uint32_t, uint32_t) {
    const uint32_t tl = s.bp_images[0x20];
    const uint32_t br = s.bp_images[0x21];
    const int32_t left = static_cast<int32_t>(bits(tl, 12, 11));
    const int32_t top = static_cast<int32_t>(bits(tl, 0, 11));
    const int32_t width = static_cast<int32_t>(bits(br, 12, 11)) - left + 1;
    const int32_t height = static_cast<int32_t>(bits(br, 0, 11)) - top + 1;
    // A corner left of or above the framebuffer's origin starts at the origin.
    const ScissorRect rect{static_cast<uint32_t>(std::max(left - kScreenOffset, 0)),
                           static_cast<uint32_t>(std::max(top - kScreenOffset, 0)),
                           static_cast<uint32_t>(std::max(width, 0)),
                           static_cast<uint32_t>(std::max(height, 0))};
    renderer_services().set_scissor(rect);
}

void line_point(DecodedGXState& s, uint32_t, uint32_t v) {
    s.line_width = static_cast<uint8_t>(bits(v, 0, 8));
    s.point_size = static_cast<uint8_t>(bits(v, 8, 8));
    s.line_tex_offset = bits(v, 16, 3);
    s.point_tex_offset = bits(v, 19, 3);
    s.half_aspect = bit(v, 22);
}

void indirect_scale(DecodedGXState& s, uint32_t r, uint32_t v) {
    const uint32_t first = (r - 0x25) * 2;
    s.ind_stages[first].scale_s = bits(v, 0, 4);
    s.ind_stages[first].scale_t = bits(v, 4, 4);
    s.ind_stages[first + 1].scale_s = bits(v, 8, 4);
    s.ind_stages[first + 1].scale_t = bits(v, 12, 4);
}

void indirect_order(DecodedGXState& s, uint32_t, uint32_t v) {
    for (unsigned k = 0; k < 4; ++k) {
        s.ind_stages[k].tex_map = bits(v, 6 * k, 3);
        s.ind_stages[k].tex_coord = bits(v, 6 * k + 3, 3);
    }
}

void tev_order(DecodedGXState& s, uint32_t r, uint32_t v) {
    constexpr uint32_t kChannels[8] = {4, 5, 4, 5, 4, 7, 8, 6};
    for (unsigned half = 0; half < 2; ++half) {
        TevStage& t = s.tev_stages[2 * (r - 0x28) + half];
        const unsigned base = 12 * half;
        t.tex_map = bit(v, base + 6) ? bits(v, base, 3) : 0xFF;
        t.tex_coord = bits(v, base + 3, 3);
        t.channel = kChannels[bits(v, base + 7, 3)];
    }
}

void tex_coord_scale(DecodedGXState& s, uint32_t r, uint32_t v) {
    TexCoordScale& c = s.tex_coord_scales[(r - 0x30) / 2];
    if ((r & 1) == 0) {
        c.s_scale = static_cast<uint16_t>(bits(v, 0, 16));
        c.s_bias = bit(v, 16);
        c.s_cylindrical = bit(v, 17);
        c.line_offset = bit(v, 18);
        c.point_offset = bit(v, 19);
    } else {
        c.t_scale = static_cast<uint16_t>(bits(v, 0, 16));
        c.t_bias = bit(v, 16);
        c.t_cylindrical = bit(v, 17);
    }
}

void depth_mode(DecodedGXState& s, uint32_t, uint32_t v) {
    s.depth_compare = bit(v, 0);
    s.depth_func = bits(v, 1, 3);
    s.depth_update = bit(v, 4);
}

void blend_mode(DecodedGXState& s, uint32_t, uint32_t v) {
    s.color_update = bit(v, 3);
    s.alpha_update = bit(v, 4);
    s.blend_dst = bits(v, 5, 3);
    s.blend_src = bits(v, 8, 3);
    s.logic_op = bits(v, 12, 4);
    s.blend_mode = bit(v, 11) ? 3 : bit(v, 0) ? 1 : bit(v, 1) ? 2 : 0;
}

void constant_alpha(DecodedGXState& s, uint32_t, uint32_t v) {
    s.dst_alpha = bit(v, 8) ? static_cast<int32_t>(bits(v, 0, 8)) : -1;
    s.pixel_format = pixel_class(s.bp_images[0x43], v);
}

void pixel_control(DecodedGXState& s, uint32_t, uint32_t v) {
    s.pixel_format = pixel_class(v, s.bp_images[0x42]);
    s.depth_format = bits(v, 3, 3);
    s.depth_before_texture = bit(v, 6);
}

void clear_red_alpha(DecodedGXState& s, uint32_t, uint32_t v) {
    s.clear_color[0] = unit(bits(v, 0, 8));
    s.clear_color[3] = unit(bits(v, 8, 8));
}

void clear_green_blue(DecodedGXState& s, uint32_t, uint32_t v) {
    s.clear_color[1] = unit(bits(v, 8, 8));
    s.clear_color[2] = unit(bits(v, 0, 8));
}

void clear_depth(DecodedGXState& s, uint32_t, uint32_t v) { s.clear_depth = bits(v, 0, 24); }

void copy(DecodedGXState& s, uint32_t, uint32_t v) {
    if (bit(v, 14)) {
        kLog.warn("STUB: display copy is not implemented");
        return;
    }
    renderer_services().execute_efb_copy(s.copy_target, bit(v, 11));
}

void tlut_load(DecodedGXState& s, uint32_t, uint32_t v) {
    const uint32_t name = bits(v, 0, 10);
    if (name >= kTlutCount) return;
    s.tluts[name].load_address = s.bp_images[0x64];
    s.tluts[name].entry_count = static_cast<uint16_t>(bits(v, 10, 10) + 1);
}

uint32_t texture_map_of(uint32_t r) { return (r & 3) + (r >= 0xA0 ? 4 : 0); }

void tex_mode0(DecodedGXState& s, uint32_t r, uint32_t v) { s.maps[texture_map_of(r)].mode0 = v; }
void tex_mode1(DecodedGXState& s, uint32_t r, uint32_t v) { s.maps[texture_map_of(r)].mode1 = v; }
void tex_image3(DecodedGXState& s, uint32_t r, uint32_t v) { s.maps[texture_map_of(r)].image3 = v; }

void tex_image0(DecodedGXState& s, uint32_t r, uint32_t v) {
    TextureMapRecord& map = s.maps[texture_map_of(r)];
    map.image0 = v;
    map.width = 0;
    map.height = 0;
    map.format = 0xFFFFFFFF;
}

void set_op(TevOp& op, uint32_t v) {
    op.clamp = bit(v, 19);
    op.out_reg = bits(v, 22, 2);
    if (bits(v, 16, 2) == 3) {
        op.op = 8 + bit(v, 18) + 2 * bits(v, 20, 2);
        op.bias = 0;
        op.scale = 0;
    } else {
        op.op = bit(v, 18);
        op.bias = bits(v, 16, 2);
        op.scale = bits(v, 20, 2);
    }
}

void tev_color_env(DecodedGXState& s, uint32_t r, uint32_t v) {
    TevStage& t = s.tev_stages[(r - 0xC0) / 2];
    t.color_in = {bits(v, 12, 4), bits(v, 8, 4), bits(v, 4, 4), bits(v, 0, 4)};
    set_op(t.color_op, v);
}

void tev_alpha_env(DecodedGXState& s, uint32_t r, uint32_t v) {
    TevStage& t = s.tev_stages[(r - 0xC1) / 2];
    t.ras_swap = bits(v, 0, 2);
    t.tex_swap = bits(v, 2, 2);
    t.alpha_in = {bits(v, 13, 3), bits(v, 10, 3), bits(v, 7, 3), bits(v, 4, 3)};
    set_op(t.alpha_op, v);
}

void tev_register(DecodedGXState& s, uint32_t r, uint32_t v) {
    const uint32_t k = (r - 0xE0) / 2;
    const bool odd = (r & 1) != 0;
    const int first = odd ? 2 : 0;   // B or R
    const int second = odd ? 1 : 3;  // G or A
    if (bit(v, 23)) {
        s.tev_konst[k][first] = unit(bits(v, 0, 8));
        s.tev_konst[k][second] = unit(bits(v, 12, 8));
    } else {
        s.tev_registers[k][first] = static_cast<float>(signed_bits(v, 0, 11)) / 255.0f;
        s.tev_registers[k][second] = static_cast<float>(signed_bits(v, 12, 11)) / 255.0f;
    }
}

void fog_range(DecodedGXState& s, uint32_t, uint32_t v) {
    s.fog_range_center = static_cast<int16_t>(static_cast<int32_t>(bits(v, 0, 10)) - kScreenOffset);
    const uint8_t enable = bit(v, 10);
    if (enable != s.fog_range_enable) s.dirty |= kDirtyPipeline;
    s.fog_range_enable = enable;
}

void fog_range_factors(DecodedGXState& s, uint32_t r, uint32_t v) {
    const uint32_t k = r - 0xE9;
    s.fog_range_factors[2 * k] = static_cast<uint16_t>(bits(v, 0, 12));
    s.fog_range_factors[2 * k + 1] = static_cast<uint16_t>(bits(v, 12, 12));
}

void fog_a(DecodedGXState& s, uint32_t, uint32_t v) {
    s.fog_a_raw = v & kValueMask;
    recompute_fog_a(s);
}

void fog_b_magnitude(DecodedGXState& s, uint32_t, uint32_t v) {
    s.fog_b_magnitude_raw = v & kValueMask;
    recompute_fog_b(s);
}

void fog_b_shift(DecodedGXState& s, uint32_t, uint32_t v) {
    s.fog_b_shift_raw = v & kValueMask;
    recompute_fog_a(s);
    recompute_fog_b(s);
}

void fog_type(DecodedGXState& s, uint32_t, uint32_t v) {
    s.fog_type = bits(v, 21, 3) + (bit(v, 20) ? 8 : 0);
    recompute_fog_a(s);
    s.fog_c = v << 12;
}

void fog_color(DecodedGXState& s, uint32_t, uint32_t v) {
    s.fog_color[0] = unit(bits(v, 16, 8));
    s.fog_color[1] = unit(bits(v, 8, 8));
    s.fog_color[2] = unit(bits(v, 0, 8));
    s.fog_color[3] = 1.0f;
}

void alpha_compare(DecodedGXState& s, uint32_t, uint32_t v) {
    s.alpha_ref0 = bits(v, 0, 8);
    s.alpha_ref1 = bits(v, 8, 8);
    s.alpha_comp0 = bits(v, 16, 3);
    s.alpha_comp1 = bits(v, 19, 3);
    s.alpha_op = bits(v, 22, 2);
}

void konst_select(DecodedGXState& s, uint32_t r, uint32_t v) {
    const uint32_t c = r - 0xF6;
    SwapEntry& swap = s.swap_table[c / 2];
    if ((c & 1) == 0) {
        swap.red = bits(v, 0, 2);
        swap.green = bits(v, 2, 2);
    } else {
        swap.blue = bits(v, 0, 2);
        swap.alpha = bits(v, 2, 2);
    }
    s.tev_stages[2 * c].kcolor_sel = bits(v, 4, 5);
    s.tev_stages[2 * c].kalpha_sel = bits(v, 9, 5);
    s.tev_stages[2 * c + 1].kcolor_sel = bits(v, 14, 5);
    s.tev_stages[2 * c + 1].kalpha_sel = bits(v, 19, 5);
}

constexpr std::array<BpEntry, 256> make_table() {
    std::array<BpEntry, 256> t{};
    auto set = [&t](uint32_t first, uint32_t last, Handler h, uint8_t dirty, uint8_t always = 0) {
        for (uint32_t r = first; r <= last; ++r) t[r] = BpEntry{h, dirty, always};
    };
    set(0x00, 0x00, gen_mode, kDirtyPipeline);
    set(0x06, 0x0E, indirect_matrix, kDirtyUniforms);
    set(0x10, 0x1F, tev_indirect, kDirtyPipeline);
    set(0x20, 0x21, scissor, 0);
    set(0x22, 0x22, line_point, kDirtyUniforms);
    set(0x25, 0x26, indirect_scale, kDirtyPipeline);
    set(0x27, 0x27, indirect_order, kDirtyPipeline);
    set(0x28, 0x2F, tev_order, kDirtyPipeline);
    set(0x30, 0x3F, tex_coord_scale, kDirtyUniforms);
    set(0x40, 0x40, depth_mode, kDirtyPipeline);
    set(0x41, 0x41, blend_mode, kDirtyPipeline);
    set(0x42, 0x42, constant_alpha, kDirtyPipeline);
    set(0x43, 0x43, pixel_control, kDirtyPipeline);
    set(0x4F, 0x4F, clear_red_alpha, 0);
    set(0x50, 0x50, clear_green_blue, 0);
    set(0x51, 0x51, clear_depth, 0);
    set(0x52, 0x52, copy, 0, 1);
    set(0x65, 0x65, tlut_load, kDirtyTextures, 1);
    set(0x80, 0x83, tex_mode0, kDirtyTextures);
    set(0xA0, 0xA3, tex_mode0, kDirtyTextures);
    set(0x84, 0x87, tex_mode1, kDirtyTextures);
    set(0xA4, 0xA7, tex_mode1, kDirtyTextures);
    set(0x88, 0x8B, tex_image0, kDirtyTextures);
    set(0xA8, 0xAB, tex_image0, kDirtyTextures);
    set(0x94, 0x97, tex_image3, kDirtyTextures);
    set(0xB4, 0xB7, tex_image3, kDirtyTextures);
    for (uint32_t r = 0xC0; r <= 0xDF; r += 2) {
        t[r] = BpEntry{tev_color_env, kDirtyPipeline, 0};
        t[r + 1] = BpEntry{tev_alpha_env, kDirtyPipeline, 0};
    }
    set(0xE0, 0xE7, tev_register, kDirtyUniforms);
    set(0xE8, 0xE8, fog_range, kDirtyUniforms);
    set(0xE9, 0xED, fog_range_factors, kDirtyUniforms);
    set(0xEE, 0xEE, fog_a, kDirtyUniforms);
    set(0xEF, 0xEF, fog_b_magnitude, kDirtyUniforms);
    set(0xF0, 0xF0, fog_b_shift, kDirtyUniforms);
    set(0xF1, 0xF1, fog_type, kDirtyPipeline | kDirtyUniforms);
    set(0xF2, 0xF2, fog_color, kDirtyUniforms);
    set(0xF3, 0xF3, alpha_compare, kDirtyPipeline);
    set(0xF6, 0xFD, konst_select, kDirtyPipeline);
    return t;
}

constexpr std::array<BpEntry, 256> kBpTable = make_table();

}  // namespace

void bp_write(uint32_t value) {
    DecodedGXState& s = decoded_state();
    const uint32_t r = value >> 24;
    if (r == kBpWriteMask) {
        s.bp_images[kBpWriteMask] = value & kValueMask;
        return;
    }
    // A mask applies to exactly one load, also one that changes nothing.
    const uint32_t mask = s.bp_images[kBpWriteMask];
    s.bp_images[kBpWriteMask] = kValueMask;
    const uint32_t merged = ((value & mask) | (s.bp_images[r] & ~mask)) & kValueMask;
    const uint32_t image = (r << 24) | merged;
    const BpEntry& entry = kBpTable[r];
    if (s.bp_known[r] && s.bp_images[r] == image && !entry.always) return;
    s.bp_known[r] = true;
    s.bp_images[r] = image;
    s.dirty |= entry.dirty;
    if (entry.handler) entry.handler(s, r, image);
}

void bp_forget(uint32_t reg) { decoded_state().bp_known[reg & 0xFF] = false; }

}  // namespace platform::gx::command_processor
