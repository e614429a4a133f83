// CP register loads: the position-matrix index, the vertex descriptor, the
// attribute formats of the eight vertex formats and the array strides.
//
// Threads: the FIFO processor thread only.
#include <array>

#include "platform/base/log.h"
#include "platform/gx/command_processor.h"
#include "platform/gx/cp_registers.h"
#include "platform/gx/decoded_state.h"
#include "platform/gx/gx.h"
#include "platform/gx/register_bits.h"
#include "platform/gx/xf_registers.h"

namespace platform::gx::command_processor {

namespace {

// Turns CP register loads into fields of the decoded state through a 256-entry table indexed by
// register address. cp_write drops a load that repeats the stored image; otherwise it records the
// image, adds the entry's dirty bits and runs its handler. Handlers that change the descriptor or
// an attribute format also reset cached_vertex_format, so nothing cached for the old layout is
// taken as current.
const platform::LogModule kLog{"platform::gx::fifo"};

using Handler = void (*)(DecodedGXState& s, uint8_t reg, uint32_t value);

// A default entry has no handler and no dirty bits, so cp_write merely records the image. A
// nonzero `uncached` skips both the comparison and the recording.
struct CpEntry {
    Handler handler = nullptr;
    uint8_t dirty = 0;
    uint8_t uncached = 0;
};


void set_format(VertexAttrFormat& f, uint32_t count, uint32_t type, uint32_t frac) {
    f.count = count;
    f.type = type;
    f.frac = static_cast<uint8_t>(frac);
}

// The register counts matrix rows, three to a position matrix: index 27 selects slot 9. The paired
// XF register is forgotten because this load sets position_matrix without going through it.
void matrix_index_a(DecodedGXState& s, uint8_t, uint32_t v) {
    s.position_matrix = xf::MatrixIndexA::Position::get(v) / 3;
    xf_forget(xf::kMatrixIndexA);
}

// Slots 0 to 8 take the one-bit matrix-index flags, the others two-bit AttributeInput values. For
// example, 0x600 sets bits 9 and 10, so position becomes 3, a 16-bit index.
void descriptor_low(DecodedGXState& s, uint8_t, uint32_t v) {
    using Low = cp::VertexDescriptorLow;
    s.vtx_desc[0] = Low::PositionMatrixIndex::get(v);
    for (uint32_t n = 0; n < 8; ++n) s.vtx_desc[1 + n] = Low::tex_matrix_index(n).get(v);
    s.vtx_desc[GX_VA_POS] = static_cast<uint32_t>(Low::Position::get(v));
    s.vtx_desc[GX_VA_NRM] = static_cast<uint32_t>(Low::Normal::get(v));
    s.vtx_desc[GX_VA_CLR0] = Low::color(0).get(v);
    s.vtx_desc[GX_VA_CLR1] = Low::color(1).get(v);
    s.cached_vertex_format = kNoVertexFormat;
}

void descriptor_high(DecodedGXState& s, uint8_t, uint32_t v) {
    for (uint32_t n = 0; n < 8; ++n) s.vtx_desc[GX_VA_TEX0 + n] = cp::VertexDescriptorHigh::tex_coord(n).get(v);
    s.cached_vertex_format = kNoVertexFormat;
}

// The texture coordinates whose fields lie in attribute-format word `word` (0 A, 1 B, 2 C).
void tex_coord_formats(VertexAttrFormat* f, uint32_t word, uint32_t v) {
    // Count and type are tested apart from the fraction because coordinate 4 is split: its count
    // and type lie in word B, its fraction in word C.
    for (uint32_t n = 0; n < 8; ++n) {
        const cp::TexCoordFormat& field = cp::kTexCoordFormats[n];
        if (field.word == word) {
            f[GX_VA_TEX0 + n].count = field.count().get(v);
            f[GX_VA_TEX0 + n].type = field.type().get(v);
        }
        if (field.frac_word == word) f[GX_VA_TEX0 + n].frac = static_cast<uint8_t>(field.frac().get(v));
    }
}

void format_a(DecodedGXState& s, uint8_t r, uint32_t v) {
    using A = cp::AttributeFormatA;
    // The low three bits of the address are the vertex format: 0x73 writes format 3.
    VertexAttrFormat* f = s.vtx_fmt[r & 7];
    set_format(f[GX_VA_POS], A::PositionXyz::get(v), A::PositionType::get(v), A::PositionFrac::get(v));
    const uint32_t normal_type = A::NormalType::get(v);
    // Normals have no fraction field, so the type fixes it: 6 bits for the 8-bit types, 14 for the
    // 16-bit ones, 0 otherwise.
    const uint32_t normal_frac = normal_type <= 1 ? 6 : normal_type <= 3 ? 14 : 0;
    // NormalIndex3 takes precedence over NormalNbt, giving a count setting of 2 instead of 0 or 1.
    set_format(f[GX_VA_NRM], A::NormalIndex3::get(v) ? 2 : A::NormalNbt::get(v), normal_type, normal_frac);
    for (uint32_t n = 0; n < 2; ++n) {
        set_format(f[GX_VA_CLR0 + n], A::color_count(n).get(v), A::color_type(n).get(v), 0);
    }
    tex_coord_formats(f, 0, v);
    s.cached_vertex_format = kNoVertexFormat;
}

void format_b(DecodedGXState& s, uint8_t r, uint32_t v) {
    tex_coord_formats(s.vtx_fmt[r & 7], 1, v);
    s.cached_vertex_format = kNoVertexFormat;
}

void format_c(DecodedGXState& s, uint8_t r, uint32_t v) {
    tex_coord_formats(s.vtx_fmt[r & 7], 2, v);
    s.cached_vertex_format = kNoVertexFormat;
}

// Its table entry is uncached, so repeated loads of one value each log the error.
void array_base(DecodedGXState&, uint8_t, uint32_t) {
    kLog.error("CP_REG_ARRAYBASE_ID is not supported. Use GX_PLATFORM_LOAD_ARRAYBASE instead.");
}

void array_stride(DecodedGXState& s, uint8_t r, uint32_t v) {
    // Stride registers count from array 0, the decoded arrays from attribute 0.
    s.arrays[r - cp::kArrayStride0 + GX_VA_POS].stride = static_cast<uint8_t>(v);
}

constexpr std::array<CpEntry, 256> make_table() {
    std::array<CpEntry, 256> t{};
    // `last` is inclusive, hence the - 1 in the ranges below: format A covers 0x70 to 0x77.
    auto set = [&t](uint32_t first, uint32_t last, Handler h, uint8_t dirty, uint8_t uncached = 0) {
        for (uint32_t r = first; r <= last; ++r) t[r] = CpEntry{h, dirty, uncached};
    };
    using namespace cp;
    set(kMatrixIndexA, kMatrixIndexA, matrix_index_a, kDirtyVertexArrays);
    set(kVertexDescriptorLow, kVertexDescriptorLow, descriptor_low, kDirtyPipeline);
    set(kVertexDescriptorHigh, kVertexDescriptorHigh, descriptor_high, kDirtyPipeline);
    set(kAttributeFormatA0, kAttributeFormatA0 + kVertexFormats - 1, format_a, kDirtyPipeline);
    set(kAttributeFormatB0, kAttributeFormatB0 + kVertexFormats - 1, format_b, kDirtyPipeline);
    set(kAttributeFormatC0, kAttributeFormatC0 + kVertexFormats - 1, format_c, kDirtyPipeline);
    set(kArrayBase0, kArrayBase0 + kArrays - 1, array_base, 0, 1);
    set(kArrayStride0, kArrayStride0 + kArrays - 1, array_stride, kDirtyPipeline);
    return t;
}

constexpr std::array<CpEntry, 256> kCpTable = make_table();

}  // namespace

void cp_write(uint8_t reg, uint32_t value) {
    DecodedGXState& s = decoded_state();
    const CpEntry& entry = kCpTable[reg];
    if (!entry.uncached) {
        // Returning before the dirty bits are set keeps a redundant load from preventing draw
        // merging. cp_known lets a first load of 0 through, though the images start at 0.
        if (s.cp_known[reg] && s.cp_images[reg] == value) return;
        s.cp_known[reg] = true;
        s.cp_images[reg] = value;
    }
    s.dirty |= entry.dirty;
    if (entry.handler) entry.handler(s, reg, value);
}

// Leaves the image in place but makes the next cp_write to this register take effect even with an
// equal value.
void cp_forget(uint8_t reg) { decoded_state().cp_known[reg] = false; }

}  // namespace platform::gx::command_processor
