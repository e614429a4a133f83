// The vertex side of the GX API: vertex descriptors, attribute formats,
// arrays, texture-coordinate generation, primitives and the vertex writers.
//
// Threads: the game's thread only.
#include "platform/core/log.h"
#include "platform/gx/bp_registers.h"
#include "platform/gx/cp_registers.h"
#include "platform/gx/gx.h"
#include "platform/gx/xf_registers.h"

using namespace platform::gx;

namespace {

const platform::LogModule kLog{"platform::gx"};

// The open primitive, if any. Positions are FIFO write positions.
struct PrimitiveTracker {
    bool open = false;
    bool auto_count = false;
    uint32_t size_field_position = 0;
    uint16_t vertex_count = 0;
    uint32_t data_start = 0;
};
PrimitiveTracker g_primitive;

uint32_t replace_bits(uint32_t word, unsigned first, unsigned count, uint32_t value) {
    const uint32_t mask = ((count == 32) ? ~0u : ((1u << count) - 1)) << first;
    return (word & ~mask) | ((value << first) & mask);
}

uint32_t get_bits(uint32_t word, unsigned first, unsigned count) {
    return (word >> first) & ((1u << count) - 1);
}

// One attribute's descriptor field, without the normal bits' final update.
void set_desc_field(GXStateBlock& s, uint32_t attr, uint32_t type) {
    if (attr == GX_VA_PNMTXIDX) {
        s.vtx_desc_low = replace_bits(s.vtx_desc_low, 0, 1, type);
    } else if (attr >= GX_VA_TEX0MTXIDX && attr <= GX_VA_TEX0MTXIDX + 7) {
        s.vtx_desc_low = replace_bits(s.vtx_desc_low, attr, 1, type);
    } else if (attr == GX_VA_POS) {
        s.vtx_desc_low = replace_bits(s.vtx_desc_low, 9, 2, type);
    } else if (attr == GX_VA_CLR0) {
        s.vtx_desc_low = replace_bits(s.vtx_desc_low, 13, 2, type);
    } else if (attr == GX_VA_CLR1) {
        s.vtx_desc_low = replace_bits(s.vtx_desc_low, 15, 2, type);
    } else if (attr >= GX_VA_TEX0 && attr <= GX_VA_TEX0 + 7) {
        s.vtx_desc_high = replace_bits(s.vtx_desc_high, 2 * (attr - GX_VA_TEX0), 2, type);
    } else if (attr == GX_VA_NRM) {
        s.has_normal = type != 0;
        if (type != 0) s.normal_type = type;
    } else if (attr == GX_VA_NBT) {
        s.has_binormals = type != 0;
        if (type != 0) s.normal_type = type;
    }
}

// The normal bits follow the normal and NBT descriptors together, so that
// clearing one of them while the other is present keeps the normal.
void update_normal_bits(GXStateBlock& s) {
    const uint32_t type = (s.has_normal || s.has_binormals) ? s.normal_type : 0;
    s.vtx_desc_low = replace_bits(s.vtx_desc_low, 11, 2, type);
}

struct TexFormatField {
    uint8_t group;  // 0 A, 1 B, 2 C
    uint8_t cnt_bit;
    uint8_t type_bit;
    uint8_t frac_group;
    uint8_t frac_bit;
};

constexpr TexFormatField kTexFields[8] = {
    {0, 21, 22, 0, 25}, {1, 0, 1, 1, 4},   {1, 9, 10, 1, 13},  {1, 18, 19, 1, 22},
    {1, 27, 28, 2, 0},  {2, 5, 6, 2, 9},   {2, 14, 15, 2, 18}, {2, 23, 24, 2, 27},
};

uint32_t* format_group(GXStateBlock& s, uint32_t fmt, uint32_t group) {
    switch (group) {
    case 0: return &s.vtx_attr_fmt_a[fmt];
    case 1: return &s.vtx_attr_fmt_b[fmt];
    default: return &s.vtx_attr_fmt_c[fmt];
    }
}

void set_attr_format(GXStateBlock& s, uint32_t fmt, uint32_t attr, uint32_t cnt, uint32_t type,
                     uint8_t frac) {
    uint32_t& a = s.vtx_attr_fmt_a[fmt];
    if (attr == GX_VA_POS) {
        a = replace_bits(a, 0, 1, cnt);
        a = replace_bits(a, 1, 3, type);
        a = replace_bits(a, 4, 5, frac);
    } else if (attr == GX_VA_NRM || attr == GX_VA_NBT) {
        a = replace_bits(a, 9, 1, cnt == 2 ? 1 : cnt);
        a = replace_bits(a, 31, 1, cnt == 2 ? 1 : 0);
        a = replace_bits(a, 10, 3, type);
    } else if (attr == GX_VA_CLR0) {
        a = replace_bits(a, 13, 1, cnt);
        a = replace_bits(a, 14, 3, type);
    } else if (attr == GX_VA_CLR1) {
        a = replace_bits(a, 17, 1, cnt);
        a = replace_bits(a, 18, 3, type);
    } else if (attr >= GX_VA_TEX0 && attr <= GX_VA_TEX0 + 7) {
        const TexFormatField& field = kTexFields[attr - GX_VA_TEX0];
        uint32_t* word = format_group(s, fmt, field.group);
        *word = replace_bits(*word, field.cnt_bit, 1, cnt);
        *word = replace_bits(*word, field.type_bit, 3, type);
        uint32_t* frac_word = format_group(s, fmt, field.frac_group);
        *frac_word = replace_bits(*frac_word, field.frac_bit, 5, frac);
    }
}

void mark_format_dirty(GXStateBlock& s, uint32_t fmt) {
    s.dirty |= GXDirtyVtxAttrFmt;
    s.format_dirty_mask |= static_cast<uint8_t>(1u << fmt);
}

// Source row and input form (three components or two) of a
// texture-coordinate generation source.
struct TexGenSource {
    uint32_t row;
    bool abc1;
};

TexGenSource texgen_source(uint32_t src) {
    if (src <= 1) return {src, true};
    if (src == 2) return {3, true};
    if (src == 3) return {4, true};
    if (src <= 11) return {src + 1, false};
    if (src <= 18) return {5, false};
    if (src <= 20) return {2, false};
    return {5, false};
}

}  // namespace

void GXSetVtxDesc(uint32_t attr, uint32_t type) {
    GXStateBlock& s = state();
    set_desc_field(s, attr, type);
    update_normal_bits(s);
    s.dirty |= GXDirtyVtxDesc;
}

void GXSetVtxDescList(const GXVtxDescList* list) {
    GXStateBlock& s = state();
    for (; list->attr != GX_VA_NULL; ++list) set_desc_field(s, list->attr, list->type);
    update_normal_bits(s);
    s.dirty |= GXDirtyVtxDesc;
}

void GXClearVtxDesc() {
    GXStateBlock& s = state();
    s.vtx_desc_low = 0x200;
    s.vtx_desc_high = 0;
    s.has_normal = 0;
    s.has_binormals = 0;
    s.dirty |= GXDirtyVtxDesc;
}

void GXQueryVtxDesc(uint32_t attr, uint32_t* type) {
    const GXStateBlock& s = state();
    const uint32_t low = s.vtx_desc_low;
    if (attr == GX_VA_PNMTXIDX) {
        *type = get_bits(low, 0, 1);
    } else if (attr >= GX_VA_TEX0MTXIDX && attr <= GX_VA_TEX0MTXIDX + 7) {
        *type = get_bits(low, attr, 1);
    } else if (attr == GX_VA_POS) {
        *type = get_bits(low, 9, 2);
    } else if (attr == GX_VA_NRM) {
        *type = s.has_normal ? get_bits(low, 11, 2) : 0;
    } else if (attr == GX_VA_NBT) {
        *type = s.has_binormals ? get_bits(low, 11, 2) : 0;
    } else if (attr == GX_VA_CLR0) {
        *type = get_bits(low, 13, 2);
    } else if (attr == GX_VA_CLR1) {
        *type = get_bits(low, 15, 2);
    } else if (attr >= GX_VA_TEX0 && attr <= GX_VA_TEX0 + 7) {
        *type = get_bits(s.vtx_desc_high, 2 * (attr - GX_VA_TEX0), 2);
    } else {
        *type = GX_NONE;
    }
}

void GXQueryVtxDescList(GXVtxDescList* list) {
    for (uint32_t attr = 0; attr <= 20; ++attr, ++list) {
        list->attr = attr;
        GXQueryVtxDesc(attr, &list->type);
    }
    list->attr = GX_VA_NBT;
    GXQueryVtxDesc(GX_VA_NBT, &list->type);
    ++list;
    list->attr = GX_VA_NULL;
    list->type = GX_NONE;
}

void GXSetVtxAttrFmt(uint32_t fmt, uint32_t attr, uint32_t cnt, uint32_t type, uint8_t frac) {
    GXStateBlock& s = state();
    set_attr_format(s, fmt, attr, cnt, type, frac);
    mark_format_dirty(s, fmt);
}

void GXSetVtxAttrFmtList(uint32_t fmt, const GXVtxAttrFmtList* list) {
    GXStateBlock& s = state();
    for (; list->attr != GX_VA_NULL; ++list) {
        set_attr_format(s, fmt, list->attr, list->cnt, list->type, list->frac);
    }
    mark_format_dirty(s, fmt);
}

void GXQueryVtxAttrFmt(uint32_t fmt, uint32_t attr, uint32_t* cnt, uint32_t* type, uint8_t* frac) {
    GXStateBlock& s = state();
    const uint32_t a = s.vtx_attr_fmt_a[fmt];
    if (attr == GX_VA_POS) {
        *cnt = get_bits(a, 0, 1);
        *type = get_bits(a, 1, 3);
        *frac = static_cast<uint8_t>(get_bits(a, 4, 5));
    } else if (attr == GX_VA_NRM || attr == GX_VA_NBT) {
        *cnt = !get_bits(a, 9, 1) ? 0 : (get_bits(a, 31, 1) ? 2 : 1);
        *type = get_bits(a, 10, 3);
        *frac = *type == 1 ? 6 : (*type == 3 ? 14 : 0);
    } else if (attr == GX_VA_CLR0 || attr == GX_VA_CLR1) {
        const unsigned first = attr == GX_VA_CLR0 ? 13 : 17;
        *cnt = get_bits(a, first, 1);
        *type = get_bits(a, first + 1, 3);
        *frac = 0;
    } else if (attr >= GX_VA_TEX0 && attr <= GX_VA_TEX0 + 7) {
        const TexFormatField& field = kTexFields[attr - GX_VA_TEX0];
        const uint32_t word = *format_group(s, fmt, field.group);
        *cnt = get_bits(word, field.cnt_bit, 1);
        *type = get_bits(word, field.type_bit, 3);
        *frac = static_cast<uint8_t>(get_bits(*format_group(s, fmt, field.frac_group), field.frac_bit, 5));
    } else {
        *cnt = 1;
        *type = 0;
        *frac = 0;
    }
}

void GXQueryVtxAttrFmtList(uint32_t fmt, GXVtxAttrFmtList* list) {
    for (uint32_t attr = GX_VA_POS; attr <= GX_VA_TEX0 + 7; ++attr, ++list) {
        list->attr = attr;
        GXQueryVtxAttrFmt(fmt, attr, &list->cnt, &list->type, &list->frac);
    }
    *list = GXVtxAttrFmtList{GX_VA_NULL, 0, 0, 0};
}

void GXSetArray(uint32_t attr, const void* data, uint32_t size, uint8_t stride, uint8_t little_endian) {
    if (attr < GX_VA_POS || attr > GX_VA_NBT) return;
    const uint32_t array = attr == GX_VA_NBT ? 1 : attr - GX_VA_POS;
    write_extension(static_cast<uint16_t>(GX_PLATFORM_LOAD_ARRAYBASE + array));
    write_u64(reinterpret_cast<uintptr_t>(data));
    write_u32(size);
    write_u8(little_endian);
    write_cp(static_cast<uint8_t>(cp::kArrayStride0 + array), stride);
}

void GXSetTexCoordGen2(uint32_t coord, uint32_t func, uint32_t src, uint32_t mtx, uint8_t normalize,
                       uint32_t pt_mtx) {
    GXStateBlock& s = state();
    using Gen = xf::TexGen;
    using Kind = xf::TexGenKind;
    const TexGenSource source = texgen_source(src);
    const uint32_t input = Gen::InputFormAbc1::of(source.abc1);
    uint32_t word = 0;
    if (func == 0) {
        word = input | Gen::SourceRow::of(source.row) | Gen::ThreeRows::of(true);
    } else if (func == 1) {
        word = input | Gen::SourceRow::of(source.row);
    } else if (func >= 2 && func <= 9) {
        word = input | Gen::SourceRow::of(source.row) | Gen::Kind::of(Kind::bump) | Gen::BumpSource::of(src - 12) |
               Gen::BumpLight::of(func - 2);
    } else if (func == 10) {
        // Colour sources read row 2.
        word = input | Gen::SourceRow::of(2) | Gen::Kind::of(src == 19 ? Kind::color0 : Kind::color1);
    }
    write_xf(xf::address(xf::kTexGen0 + coord), word);
    write_xf(xf::address(xf::kPostTransform0 + coord),
             xf::PostTransform::MatrixMinus64::of(pt_mtx - 64) | xf::PostTransform::Normalize::of(normalize & 1u));
    if (coord < 4) {
        s.matrix_index_a = xf::MatrixIndexA::tex_coord(coord).set(s.matrix_index_a, mtx);
    } else {
        s.matrix_index_b = xf::MatrixIndexB::tex_coord(coord).set(s.matrix_index_b, mtx);
    }
    GXWriteMatrixIndex(coord + 1);
}

void GXSetNumTexGens(uint32_t count) {
    GXStateBlock& s = state();
    s.gen_mode = bp::GenMode::TexGenCount::set(s.gen_mode, count);
    write_xf(xf::address(xf::kTexGenCount), count);
    s.dirty |= GXDirtyGenMode;
}

void GXInvalidateVertexCache() { write_u8(kCmdInvalidateVertexCache); }

void GXBegin(uint8_t type, uint8_t fmt, uint16_t count) {
    GXStateFlushIfDirty();
    g_primitive.auto_count = count == GX_AUTO;
    const uint8_t primitive = static_cast<uint8_t>(type | fmt);
    if (g_primitive.auto_count) {
        if (fifo::in_display_list()) {
            kLog.fatal("GXBegin: GX_AUTO not supported in display lists");
        }
        write_extension(GX_PLATFORM_DRAW_SIZED);
        write_u8(primitive);
        g_primitive.size_field_position = fifo::write_position();
        write_u32(0);
    } else {
        write_u8(primitive);
        write_u16(count);
    }
    g_primitive.vertex_count = count;
    g_primitive.data_start = fifo::write_position();
    g_primitive.open = true;
}

void GXBeginIndexed(uint8_t fmt, uint16_t count, const uint16_t* indices, uint32_t index_count) {
    GXStateFlushIfDirty();
    if (count == 0) kLog.fatal("GXBeginIndexed: vertex count must be nonzero");
    if (indices == nullptr) kLog.fatal("GXBeginIndexed: indices must not be null");
    if (index_count == 0) kLog.fatal("GXBeginIndexed: index count must be nonzero");
    if (index_count % 3 != 0) kLog.fatal("GXBeginIndexed: index count must describe whole triangles");
    if (index_count >= 0x80000000u) kLog.fatal("GXBeginIndexed: index data size overflow");
    g_primitive.auto_count = false;
    write_extension(GX_PLATFORM_DRAW_INDEXED);
    write_u8(static_cast<uint8_t>(GX_TRIANGLES | fmt));
    write_u16(count);
    write_u32(index_count);
    // Indices travel in the host's order, as they lie in memory.
    write_bytes(indices, index_count * 2);
    g_primitive.vertex_count = count;
    g_primitive.data_start = fifo::write_position();
    g_primitive.open = true;
}

void GXEnd() {
    if (!g_primitive.open) return;
    const uint32_t bytes = fifo::write_position() - g_primitive.data_start;
    if (g_primitive.auto_count) {
        fifo::patch_u32(g_primitive.size_field_position, bytes);
        g_primitive.auto_count = false;
    } else if (g_primitive.vertex_count != 0 && bytes != 0 && bytes % g_primitive.vertex_count != 0) {
        kLog.warn("GXEnd: vertex data not evenly divisible: {} bytes for {} vertices", bytes,
                  g_primitive.vertex_count);
    }
    g_primitive.open = false;
    fifo::note_draw();
}
