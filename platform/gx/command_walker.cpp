/*
 * Measures GX commands without running them, so that a byte range can be split into commands.
 * measure_command takes the bytes from an opcode onwards, finds the length from the opcode and
 * operands, and passes extension commands to measure_extension. The length of a draw depends on
 * the vertex format, so CP loads are recorded in a VertexLayout as they are met; commands must
 * therefore be measured in stream order with the same layout. Lengths must agree with what the
 * command processor consumes, or the two would part ways on where the next command starts.
 */
#include "platform/gx/command_walker.h"

#include "platform/base/byte_order.h"
#include "platform/gx/command_stream.h"
#include "platform/gx/cp_registers.h"

namespace platform::gx {

namespace {

// Bytes per component by component type (u8, s8, u16, s16, f32); others none.
constexpr uint32_t kComponentBytes[8] = {1, 1, 2, 2, 4, 0, 0, 0};
// Bytes of a direct colour by type (RGB565, RGB8, RGBX8, RGBA4, RGBA6, RGBA8).
constexpr uint32_t kColorBytes[8] = {2, 3, 4, 2, 3, 4, 0, 0};


// Size of an indexed attribute, or of a direct one from its components.
// Returns false for a direct attribute without a valid component size.
bool attribute_size(uint32_t type, uint32_t index_multiplier, uint32_t direct_bytes,
                    uint32_t* total) {
    // Type 0 is absent and adds nothing, 1 is direct data, 2 a one-byte index and 3 a two-byte
    // index. A normal with three indices of type 3 adds 2 * 3 = 6 bytes.
    switch (type) {
    case 1:
        // Zero comes from the unused entries of the size tables. It matters only for direct data,
        // as an indexed attribute has the size of its index whatever the component type.
        if (direct_bytes == 0) return false;
        *total += direct_bytes;
        return true;
    case 2: *total += index_multiplier; return true;
    case 3: *total += 2 * index_multiplier; return true;
    default: return true;
    }
}

}  // namespace

// Keeps just the registers that decide the vertex size, the two descriptors and the three format
// words of each vertex format; loads of other registers change nothing.
void VertexLayout::load_cp(uint8_t reg, uint32_t value) {
    using namespace cp;
    if (reg == kVertexDescriptorLow) {
        descriptor_low = value;
    } else if (reg == kVertexDescriptorHigh) {
        descriptor_high = value;
    } else if (reg >= kAttributeFormatA0 && reg < kAttributeFormatA0 + kVertexFormats) {
        formats_a[reg - kAttributeFormatA0] = value;
    } else if (reg >= kAttributeFormatB0 && reg < kAttributeFormatB0 + kVertexFormats) {
        formats_b[reg - kAttributeFormatB0] = value;
    } else if (reg >= kAttributeFormatC0 && reg < kAttributeFormatC0 + kVertexFormats) {
        formats_c[reg - kAttributeFormatC0] = value;
    }
}

// Adds up the attributes that the descriptor enables. A direct position of three floats and a
// direct RGBA8 colour make 12 + 4 = 16 bytes. On failure *size stays 0; success with 0 means that
// no attribute is enabled.
bool measure_vertex(const VertexLayout& layout, uint32_t format, uint32_t* size) {
    *size = 0;
    // Keeps the index within the eight formats.
    format &= 7;
    const uint32_t low = layout.descriptor_low;
    const uint32_t a = layout.formats_a[format];
    const uint32_t groups[3] = {a, layout.formats_b[format], layout.formats_c[format]};
    uint32_t total = 0;
    using Low = cp::VertexDescriptorLow;
    using A = cp::AttributeFormatA;
    auto input = [](auto value) { return static_cast<uint32_t>(value); };

    // Matrix indices: one byte each when present.
    total += Low::PositionMatrixIndex::get(low);
    for (unsigned n = 0; n < 8; ++n) total += Low::tex_matrix_index(n).get(low);

    const uint32_t position_components = A::PositionXyz::get(a) ? 3 : 2;
    if (!attribute_size(input(Low::Position::get(low)), 1,
                        position_components * kComponentBytes[A::PositionType::get(a)], &total)) {
        return false;
    }

    // The three-index bit alone makes a normal three indices (and nine
    // components), as the command processor reads it; a different size here
    // would let the two disagree on where a list's commands begin.
    const bool three_indices = A::NormalIndex3::get(a) != 0;
    // Both bits give nine components for direct data, but only the three-index bit triples the
    // indices: with one-byte indices the normal takes 3 bytes with it and 1 without.
    const bool nbt = three_indices || A::NormalNbt::get(a) != 0;
    if (!attribute_size(input(Low::Normal::get(low)), three_indices ? 3 : 1,
                        (nbt ? 9 : 3) * kComponentBytes[A::NormalType::get(a)], &total)) {
        return false;
    }

    for (uint32_t n = 0; n < 2; ++n) {
        if (!attribute_size(Low::color(n).get(low), 1, kColorBytes[A::color_type(n).get(a)], &total)) return false;
    }

    // The fields of the eight texture coordinates are spread over the three format words, so the
    // table names the word as well as the bits. Two u16 components, sent directly, take 4 bytes.
    for (unsigned n = 0; n < 8; ++n) {
        const cp::TexCoordFormat& field = cp::kTexCoordFormats[n];
        const uint32_t word = groups[field.word];
        const uint32_t components = field.count().get(word) ? 2 : 1;
        if (!attribute_size(cp::VertexDescriptorHigh::tex_coord(n).get(layout.descriptor_high), 1,
                            components * kComponentBytes[field.type().get(word)], &total)) {
            return false;
        }
    }
    *size = total;
    return true;
}

// Folds an invalid format and an empty vertex into 0. Callers that must tell them apart, such as
// those accepting draws of no vertices, use measure_vertex.
uint32_t vertex_size(const VertexLayout& layout, uint32_t format) {
    uint32_t size;
    return measure_vertex(layout, format, &size) ? size : 0;
}

namespace {

// Payload bytes of an extension command that are fixed by its subcommand;
// -1 for those whose length is read from the payload.
int64_t fixed_payload(uint16_t sub) {
    // Pointer 8, size 4 and byte-order flag 1, as load_array_base reads them.
    if (sub >= GX_PLATFORM_LOAD_ARRAYBASE && sub <= GX_PLATFORM_LOAD_ARRAYBASE + 15) return 13;
    switch (sub) {
    case GX_PLATFORM_SET_VIEWPORT: return 24;
    case GX_PLATFORM_SET_SCISSOR: return 16;
    case GX_PLATFORM_SET_PROJECTION_MATRIX: return 64;
    case GX_PLATFORM_POP_DEBUG_GROUP: return 0;
    // Map 1, address 8, four words 16, mipmap flag 1, id and version 8.
    case GX_PLATFORM_LOAD_TEXTURE: return 34;
    // Slot 1, address 8, format 4, entry count 2, id and version 8.
    case GX_PLATFORM_LOAD_TLUT: return 23;
    case GX_PLATFORM_RELEASE_TEXTURE: return 4;
    case GX_PLATFORM_RELEASE_TLUT: return 4;
    case GX_PLATFORM_INVALIDATE_ADDRESS: return 8;
    case GX_PLATFORM_COPY_SOURCE: return 16;
    // Three words and the one byte that the command processor skips.
    case GX_PLATFORM_COPY_DESTINATION: return 13;
    case GX_PLATFORM_COPY_TARGET: return 8;
    case GX_PLATFORM_REQUEST_DEPTH_COPY: return 0;
    case GX_PLATFORM_BEGIN_OFFSCREEN: return 8;
    case GX_PLATFORM_END_OFFSCREEN: return 0;
    case GX_PLATFORM_SET_DEPTH_BIAS: return 20;
    case GX_PLATFORM_PUSH_DEBUG_GROUP:
    case GX_PLATFORM_INSERT_DEBUG_MARKER:
    case GX_PLATFORM_DRAW_SIZED:
    case GX_PLATFORM_DRAW_INDEXED: return -1;
    default: return 0;  // unknown subcommands are skipped without a payload
    }
}

// `data` points at the opcode, so the payload starts at offset 3. Each variable-length case first
// checks that its own length fields are present before loading them.
WalkResult measure_extension(const VertexLayout& layout, const uint8_t* data, size_t size,
                             CommandInfo* info) {
    if (size < 3) return WalkResult::truncated;
    const uint16_t sub = load_be16(data + 1);
    info->subcommand = sub;
    uint64_t length = 3;
    const int64_t fixed = fixed_payload(sub);
    if (fixed >= 0) {
        length += static_cast<uint64_t>(fixed);
    } else if (sub == GX_PLATFORM_PUSH_DEBUG_GROUP || sub == GX_PLATFORM_INSERT_DEBUG_MARKER) {
        if (size < 5) return WalkResult::truncated;
        // A text of 3 bytes gives 3 + 2 + 3 = 8.
        length += 2 + load_be16(data + 3);
    } else if (sub == GX_PLATFORM_DRAW_SIZED) {
        if (size < 8) return WalkResult::truncated;
        const uint32_t bytes = load_be32(data + 4);
        // A draw of 0 bytes is accepted without a look at the vertex format, as the command
        // processor does.
        if (bytes != 0) {
            const uint32_t vsize = vertex_size(layout, data[3] & 7);
            if (vsize == 0 || bytes % vsize != 0) return WalkResult::bad_draw;
        }
        // Summed in 64 bits: a byte count near the 32-bit maximum would otherwise wrap to a small
        // length and pass the size check below.
        length += 5 + uint64_t{bytes};
    } else {  // GX_PLATFORM_DRAW_INDEXED
        if (size < 10) return WalkResult::truncated;
        const uint32_t vertices = load_be16(data + 4);
        const uint32_t indices = load_be32(data + 6);
        uint32_t vsize;
        // An invalid format is refused even with no vertices, while a vertex of size 0 is refused
        // only when there are vertices to read.
        if (!measure_vertex(layout, data[3] & 7, &vsize) || (vertices != 0 && vsize == 0)) {
            return WalkResult::bad_draw;
        }
        // Opcode byte, u16 vertex count and u32 index count make 7, then come u16 indices and the
        // vertices. With 4 vertices of 12 bytes and 6 indices the whole command is 3 + 7 + 12 + 48
        // = 70 bytes.
        length += 7 + 2 * uint64_t{indices} + uint64_t{vertices} * vsize;
    }
    if (length > size) return WalkResult::truncated;
    info->length = static_cast<uint32_t>(length);
    return WalkResult::ok;
}

// Takes the opcode without its format bits. Of the values with the top bit set, 0x88 and
// everything from 0xC0 up are refused.
bool known_primitive(uint8_t primitive) {
    switch (primitive) {
    case 0x80: case 0x90: case 0x98: case 0xA0: case 0xA8: case 0xB0: case 0xB8: return true;
    default: return false;
    }
}

}  // namespace

// On ok, info->length is the distance to the next command. On truncated, the command needs more
// bytes than `size` offers, and the length is not filled in.
WalkResult measure_command(VertexLayout& layout, const uint8_t* data, size_t size,
                           CommandInfo* info) {
    *info = CommandInfo{};
    if (size == 0) return WalkResult::truncated;
    const uint8_t opcode = data[0];
    info->opcode = opcode;
    uint64_t length = 0;
    if (opcode & 0x80) {
        if (!known_primitive(opcode & 0xF8)) return WalkResult::bad_draw;
        if (size < 3) return WalkResult::truncated;
        const uint32_t count = load_be16(data + 1);
        // The command processor sizes the format of every draw, even of none:
        // a component type without a size is refused whatever the count.
        uint32_t vsize;
        if (!measure_vertex(layout, opcode & 7, &vsize) || (count != 0 && vsize == 0)) {
            return WalkResult::bad_draw;
        }
        // Opcode and u16 count, then the vertices: 4 of 12 bytes give 51.
        length = 3 + uint64_t{count} * vsize;
    } else {
        switch (opcode & 0xF8) {
        case kCmdNop: length = 1; break;
        case kCmdLoadCp:
            length = 6;
            // The layout changes only when the whole load is present, so a truncated one leaves it
            // as it was.
            if (size >= 6) layout.load_cp(data[1], load_be32(data + 2));
            break;
        case kCmdLoadXf:
            if (size < 5) return WalkResult::truncated;
            // The field holds one less than the word count: 2 means 3 words, 5 + 12 = 17 bytes.
            length = 5 + 4 * (uint64_t{XfLoadHeader::CountMinusOne::get(load_be32(data + 1))} + 1);
            break;
        case kCmdLoadIndexA:
        case kCmdLoadIndexB:
        case kCmdLoadIndexC:
        case kCmdLoadIndexD: length = 5; break;
        // The opcode and the 8 operand bytes that the command processor skips.
        case kCmdCallDisplayList: length = 9; break;
        case kCmdInvalidateVertexCache: length = 1; break;
        case kCmdExtension: return measure_extension(layout, data, size, info);
        case 0x60:
            length = 5;
            // The register number is the top byte of the big-endian word, so it directly follows
            // the opcode.
            info->draw_done = size >= 2 && data[1] == kBpDrawDone;
            break;
        default: return WalkResult::invalid_opcode;
        }
    }
    if (length > size) {
        // The register byte can be present while the rest of the word is not; an incomplete token
        // must not be reported as a draw-done.
        info->draw_done = false;
        return WalkResult::truncated;
    }
    info->length = static_cast<uint32_t>(length);
    return WalkResult::ok;
}

}  // namespace platform::gx
