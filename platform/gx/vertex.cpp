// The vertex side of the GX API: vertex descriptors, attribute formats,
// arrays, texture-coordinate generation, primitives and the vertex writers.
//
// Threads: the game's thread only.
#include "platform/base/log.h"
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
    // The vertex count was not known at GXBegin; GXEnd fills in the byte size instead.
    bool auto_count = false;
    // Where the size placeholder lies; meaningful only while auto_count is set.
    uint32_t size_field_position = 0;
    // Holds the GX_AUTO marker for an auto-sized primitive, so test auto_count before using it as
    // a count.
    uint16_t vertex_count = 0;
    // The position just after the header and any indices, so that GXEnd measures vertex data
    // alone.
    uint32_t data_start = 0;
};
PrimitiveTracker g_primitive;

using Low = cp::VertexDescriptorLow;
using FormatA = cp::AttributeFormatA;

// One attribute's descriptor field, without the normal bits' final update.
void set_desc_field(GXStateBlock& s, uint32_t attr, uint32_t type) {
    if (attr == GX_VA_PNMTXIDX) {
        s.vtx_desc_low = Low::PositionMatrixIndex::set(s.vtx_desc_low, type);
    } else if (attr >= GX_VA_TEX0MTXIDX && attr <= GX_VA_TEX0MTXIDX + 7) {
        s.vtx_desc_low = Low::tex_matrix_index(attr - GX_VA_TEX0MTXIDX).set(s.vtx_desc_low, type);
    } else if (attr == GX_VA_POS) {
        s.vtx_desc_low = Low::Position::set(s.vtx_desc_low, static_cast<cp::AttributeInput>(type));
    } else if (attr == GX_VA_CLR0 || attr == GX_VA_CLR1) {
        s.vtx_desc_low = Low::color(attr - GX_VA_CLR0).set(s.vtx_desc_low, type);
    } else if (attr >= GX_VA_TEX0 && attr <= GX_VA_TEX0 + 7) {
        s.vtx_desc_high = cp::VertexDescriptorHigh::tex_coord(attr - GX_VA_TEX0).set(s.vtx_desc_high, type);
    } else if (attr == GX_VA_NRM) {
        // Only notes that the normal is present and its type. The descriptor bits are written by
        // update_normal_bits, which every caller runs afterwards.
        s.has_normal = type != 0;
        if (type != 0) s.normal_type = type;
    } else if (attr == GX_VA_NBT) {
        s.has_binormals = type != 0;
        // The normal and NBT share one type, and the last nonzero one wins. Clearing either leaves
        // it in place for the other.
        if (type != 0) s.normal_type = type;
    }
}

// The normal bits follow the normal and NBT descriptors together, so that
// clearing one of them while the other is present keeps the normal.
void update_normal_bits(GXStateBlock& s) {
    // With a normal of type 2 set, clearing NBT still gives 2 here; the field drops to 0 only when
    // both are absent.
    const uint32_t type = (s.has_normal || s.has_binormals) ? s.normal_type : 0;
    s.vtx_desc_low = Low::Normal::set(s.vtx_desc_low, static_cast<cp::AttributeInput>(type));
}

uint32_t* format_group(GXStateBlock& s, uint32_t fmt, uint32_t group) {
    switch (group) {
    case 0: return &s.vtx_attr_fmt_a[fmt];
    case 1: return &s.vtx_attr_fmt_b[fmt];
    default: return &s.vtx_attr_fmt_c[fmt];
    }
}

void set_attr_format(GXStateBlock& s, uint32_t fmt, uint32_t attr, uint32_t cnt, uint32_t type,
                     uint8_t frac) {
    // The position, normal and colour formats all live in the first word; only texture coordinates
    // reach the other two.
    uint32_t& a = s.vtx_attr_fmt_a[fmt];
    if (attr == GX_VA_POS) {
        a = FormatA::PositionXyz::set(a, cnt);
        a = FormatA::PositionType::set(a, type);
        a = FormatA::PositionFrac::set(a, frac);
    } else if (attr == GX_VA_NRM || attr == GX_VA_NBT) {
        // A count of 2 means NBT with three separate indices. It is stored as the NBT bit plus the
        // index bit, and GXQueryVtxAttrFmt joins them back into 2. The fraction is not stored for
        // normals.
        a = FormatA::NormalNbt::set(a, cnt == 2 ? 1 : cnt);
        a = FormatA::NormalIndex3::set(a, cnt == 2 ? 1 : 0);
        a = FormatA::NormalType::set(a, type);
    } else if (attr == GX_VA_CLR0 || attr == GX_VA_CLR1) {
        a = FormatA::color_count(attr - GX_VA_CLR0).set(a, cnt);
        a = FormatA::color_type(attr - GX_VA_CLR0).set(a, type);
    } else if (attr >= GX_VA_TEX0 && attr <= GX_VA_TEX0 + 7) {
        // The table says which word holds each field.
        const cp::TexCoordFormat& field = cp::kTexCoordFormats[attr - GX_VA_TEX0];
        uint32_t* word = format_group(s, fmt, field.word);
        *word = field.count().set(*word, cnt);
        *word = field.type().set(*word, type);
        // The fraction may lie in a different word from the count and type, so it is looked up
        // separately.
        uint32_t* frac_word = format_group(s, fmt, field.frac_word);
        *frac_word = field.frac().set(*frac_word, frac);
    }
}

void mark_format_dirty(GXStateBlock& s, uint32_t fmt) {
    s.dirty |= GXDirtyVtxAttrFmt;
    // One bit per format, so format 3 sets 0x08. The eight bits cover formats 0 to 7.
    s.format_dirty_mask |= static_cast<uint8_t>(1u << fmt);
}

// Source row and input form (three components or two) of a
// texture-coordinate generation source.
struct TexGenSource {
    uint32_t row;
    bool abc1;
};

// Rows are numbered differently from sources. Sources 0 and 1 keep their number, 2 and 3 move up
// one because row 2 belongs to the colours, and 4 to 11 are rows 5 to 12, so source 7 reads row 8.
// Sources 12 to 18 name generated coordinates and get row 5, as does anything above 20.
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
    // Needed for every attribute change, since set_desc_field leaves the normal field of the
    // descriptor untouched.
    update_normal_bits(s);
    s.dirty |= GXDirtyVtxDesc;
}

void GXSetVtxDescList(const GXVtxDescList* list) {
    GXStateBlock& s = state();
    // The list must end with GX_VA_NULL, the only thing that stops the loop. The normal bits are
    // settled once at the end, so the order of normal and NBT entries does not decide whether a
    // normal remains.
    for (; list->attr != GX_VA_NULL; ++list) set_desc_field(s, list->attr, list->type);
    update_normal_bits(s);
    s.dirty |= GXDirtyVtxDesc;
}

void GXClearVtxDesc() {
    GXStateBlock& s = state();
    // Replaces the whole word, so direct position is the only attribute left.
    s.vtx_desc_low = Low::Position::of(cp::AttributeInput::direct);
    s.vtx_desc_high = 0;
    // Both flags must go with the word; otherwise the next descriptor change would bring the
    // normal back through update_normal_bits.
    s.has_normal = 0;
    s.has_binormals = 0;
    s.dirty |= GXDirtyVtxDesc;
}

void GXQueryVtxDesc(uint32_t attr, uint32_t* type) {
    const GXStateBlock& s = state();
    const uint32_t low = s.vtx_desc_low;
    // One field serves both the normal and NBT, so the presence flags decide which of the two
    // reports it. The absent one reports 0.
    const uint32_t normal = static_cast<uint32_t>(Low::Normal::get(low));
    if (attr == GX_VA_PNMTXIDX) {
        *type = Low::PositionMatrixIndex::get(low);
    } else if (attr >= GX_VA_TEX0MTXIDX && attr <= GX_VA_TEX0MTXIDX + 7) {
        *type = Low::tex_matrix_index(attr - GX_VA_TEX0MTXIDX).get(low);
    } else if (attr == GX_VA_POS) {
        *type = static_cast<uint32_t>(Low::Position::get(low));
    } else if (attr == GX_VA_NRM) {
        *type = s.has_normal ? normal : 0;
    } else if (attr == GX_VA_NBT) {
        *type = s.has_binormals ? normal : 0;
    } else if (attr == GX_VA_CLR0 || attr == GX_VA_CLR1) {
        *type = Low::color(attr - GX_VA_CLR0).get(low);
    } else if (attr >= GX_VA_TEX0 && attr <= GX_VA_TEX0 + 7) {
        *type = cp::VertexDescriptorHigh::tex_coord(attr - GX_VA_TEX0).get(s.vtx_desc_high);
    } else {
        *type = GX_NONE;
    }
}

void GXQueryVtxDescList(GXVtxDescList* list) {
    // The caller's list needs room for 23 entries: attributes 0 to 20, NBT and the terminator. The
    // result can be passed back to GXSetVtxDescList, where an NBT type of 0 does not remove the
    // normal.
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
    // The change stays in the state block, marked for this one format, until the state is flushed.
    mark_format_dirty(s, fmt);
}

void GXSetVtxAttrFmtList(uint32_t fmt, const GXVtxAttrFmtList* list) {
    GXStateBlock& s = state();
    for (; list->attr != GX_VA_NULL; ++list) {
        set_attr_format(s, fmt, list->attr, list->cnt, list->type, list->frac);
    }
    // Marked once after the loop, and also when the list holds nothing but its terminator.
    mark_format_dirty(s, fmt);
}

// The fraction of a normal follows from its type: 6 for type 1, 14 for type 3, otherwise 0.
// Whatever fraction was passed to GXSetVtxAttrFmt does not come back. An attribute without a
// format reports a count of 1 and zeros.
void GXQueryVtxAttrFmt(uint32_t fmt, uint32_t attr, uint32_t* cnt, uint32_t* type, uint8_t* frac) {
    GXStateBlock& s = state();
    const uint32_t a = s.vtx_attr_fmt_a[fmt];
    if (attr == GX_VA_POS) {
        *cnt = FormatA::PositionXyz::get(a);
        *type = FormatA::PositionType::get(a);
        *frac = static_cast<uint8_t>(FormatA::PositionFrac::get(a));
    } else if (attr == GX_VA_NRM || attr == GX_VA_NBT) {
        *cnt = !FormatA::NormalNbt::get(a) ? 0 : (FormatA::NormalIndex3::get(a) ? 2 : 1);
        *type = FormatA::NormalType::get(a);
        *frac = *type == 1 ? 6 : (*type == 3 ? 14 : 0);
    } else if (attr == GX_VA_CLR0 || attr == GX_VA_CLR1) {
        *cnt = FormatA::color_count(attr - GX_VA_CLR0).get(a);
        *type = FormatA::color_type(attr - GX_VA_CLR0).get(a);
        *frac = 0;
    } else if (attr >= GX_VA_TEX0 && attr <= GX_VA_TEX0 + 7) {
        const cp::TexCoordFormat& field = cp::kTexCoordFormats[attr - GX_VA_TEX0];
        const uint32_t word = *format_group(s, fmt, field.word);
        *cnt = field.count().get(word);
        *type = field.type().get(word);
        *frac = static_cast<uint8_t>(field.frac().get(*format_group(s, fmt, field.frac_word)));
    } else {
        *cnt = 1;
        *type = 0;
        *frac = 0;
    }
}

void GXQueryVtxAttrFmtList(uint32_t fmt, GXVtxAttrFmtList* list) {
    // Writes 12 entries and a terminator, so the list needs room for 13. NBT gets no entry of its
    // own; the normal's count tells them apart.
    for (uint32_t attr = GX_VA_POS; attr <= GX_VA_TEX0 + 7; ++attr, ++list) {
        list->attr = attr;
        GXQueryVtxAttrFmt(fmt, attr, &list->cnt, &list->type, &list->frac);
    }
    *list = GXVtxAttrFmtList{GX_VA_NULL, 0, 0, 0};
}

void GXSetArray(uint32_t attr, const void* data, uint32_t size, uint8_t stride, uint8_t little_endian) {
    // Matrix index attributes have no array, so they and anything past NBT are ignored without a
    // message.
    if (attr < GX_VA_POS || attr > GX_VA_NBT) return;
    // NBT reads from the normal's array, number 1. The rest count up from position as 0.
    const uint32_t array = attr == GX_VA_NBT ? 1 : attr - GX_VA_POS;
    write_extension(static_cast<uint16_t>(GX_PLATFORM_LOAD_ARRAYBASE + array));
    // The stream carries the array's address, not its elements. It always takes eight bytes,
    // whatever the host's pointer size.
    write_u64(reinterpret_cast<uintptr_t>(data));
    write_u32(size);
    write_u8(little_endian);
    // The stride is not part of the extension command; it goes out as a separate register write
    // for the same array number.
    write_cp(static_cast<uint8_t>(cp::kArrayStride0 + array), stride);
}

void GXSetTexCoordGen2(uint32_t coord, uint32_t func, uint32_t src, uint32_t mtx, uint8_t normalize,
                       uint32_t pt_mtx) {
    GXStateBlock& s = state();
    using Gen = xf::TexGen;
    using Kind = xf::TexGenKind;
    const TexGenSource source = texgen_source(src);
    const uint32_t input = Gen::InputFormAbc1::of(source.abc1);
    // A function above 10 matches no branch and sends a zero word.
    uint32_t word = 0;
    // Function 0 produces three rows, function 1 two.
    if (func == 0) {
        word = input | Gen::SourceRow::of(source.row) | Gen::ThreeRows::of(true);
    } else if (func == 1) {
        word = input | Gen::SourceRow::of(source.row);
    } else if (func >= 2 && func <= 9) {
        // Functions 2 to 9 choose the light and sources from 12 up the coordinate to perturb:
        // function 5 with source 14 means light 3 and coordinate 2.
        word = input | Gen::SourceRow::of(source.row) | Gen::Kind::of(Kind::bump) | Gen::BumpSource::of(src - 12) |
               Gen::BumpLight::of(func - 2);
    } else if (func == 10) {
        // Colour sources read row 2.
        word = input | Gen::SourceRow::of(2) | Gen::Kind::of(src == 19 ? Kind::color0 : Kind::color1);
    }
    write_xf(xf::address(xf::kTexGen0 + coord), word);
    // Post matrix ids start at 64 and the register counts from 0, so id 67 is stored as 3.
    write_xf(xf::address(xf::kPostTransform0 + coord),
             xf::PostTransform::MatrixMinus64::of(pt_mtx - 64) | xf::PostTransform::Normalize::of(normalize & 1u));
    // The first index word holds the position matrix and coordinates 0 to 3, the second
    // coordinates 4 to 7.
    if (coord < 4) {
        s.matrix_index_a = xf::MatrixIndexA::tex_coord(coord).set(s.matrix_index_a, mtx);
    } else {
        s.matrix_index_b = xf::MatrixIndexB::tex_coord(coord).set(s.matrix_index_b, mtx);
    }
    // Receives only a number, so the state has to be updated first. Number 0 is the position
    // matrix, as in GXSetCurrentMtx, which puts the coordinates at 1 to 8.
    GXWriteMatrixIndex(coord + 1);
}

void GXSetNumTexGens(uint32_t count) {
    GXStateBlock& s = state();
    // The count is kept in two places: the transform unit's register is written at once, while the
    // copy in gen_mode is only marked dirty.
    s.gen_mode = bp::GenMode::TexGenCount::set(s.gen_mode, count);
    write_xf(xf::address(xf::kTexGenCount), count);
    s.dirty |= GXDirtyGenMode;
}

void GXInvalidateVertexCache() { write_u8(kCmdInvalidateVertexCache); }

void GXBegin(uint8_t type, uint8_t fmt, uint16_t count) {
    // Has to come before the draw command, so that whatever the flush writes does not land inside
    // the primitive.
    GXStateFlushIfDirty();
    g_primitive.auto_count = count == GX_AUTO;
    const uint8_t primitive = static_cast<uint8_t>(type | fmt);
    if (g_primitive.auto_count) {
        // An auto-sized draw is completed by GXEnd patching the FIFO, so it is refused while a
        // display list is being recorded.
        if (fifo::in_display_list()) {
            kLog.fatal("GXBegin: GX_AUTO not supported in display lists");
        }
        write_extension(GX_PLATFORM_DRAW_SIZED);
        write_u8(primitive);
        // Taken right before the placeholder is written, so GXEnd can overwrite exactly those four
        // bytes.
        g_primitive.size_field_position = fifo::write_position();
        write_u32(0);
    } else {
        write_u8(primitive);
        write_u16(count);
    }
    g_primitive.vertex_count = count;
    // Read after either header, so the header does not count as vertex data.
    g_primitive.data_start = fifo::write_position();
    g_primitive.open = true;
}

void GXBeginIndexed(uint8_t fmt, uint16_t count, const uint16_t* indices, uint32_t index_count) {
    GXStateFlushIfDirty();
    if (count == 0) kLog.fatal("GXBeginIndexed: vertex count must be nonzero");
    if (indices == nullptr) kLog.fatal("GXBeginIndexed: indices must not be null");
    if (index_count == 0) kLog.fatal("GXBeginIndexed: index count must be nonzero");
    if (index_count % 3 != 0) kLog.fatal("GXBeginIndexed: index count must describe whole triangles");
    // Each index takes two bytes, so from 0x80000000 indices on the byte count would wrap in 32
    // bits.
    if (index_count >= 0x80000000u) kLog.fatal("GXBeginIndexed: index data size overflow");
    // The vertex count is known here, so GXEnd has no size to patch.
    g_primitive.auto_count = false;
    write_extension(GX_PLATFORM_DRAW_INDEXED);
    write_u8(static_cast<uint8_t>(GX_TRIANGLES | fmt));
    write_u16(count);
    write_u32(index_count);
    // Indices travel in the host's order, as they lie in memory.
    write_bytes(indices, index_count * 2);
    g_primitive.vertex_count = count;
    // Lies after the indices, which keeps them out of the divisibility check in GXEnd.
    g_primitive.data_start = fifo::write_position();
    g_primitive.open = true;
}

void GXEnd() {
    // A call without an open primitive does nothing and notes no draw.
    if (!g_primitive.open) return;
    const uint32_t bytes = fifo::write_position() - g_primitive.data_start;
    // The patched value is a size in bytes, not a number of vertices.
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
