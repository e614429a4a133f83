#include "platform/gx/command_walker.h"

#include "platform/core/byte_order.h"
#include "platform/gx/command_stream.h"

namespace platform::gx {

namespace {

// Bytes per component by component type (u8, s8, u16, s16, f32); others none.
constexpr uint32_t kComponentBytes[8] = {1, 1, 2, 2, 4, 0, 0, 0};
// Bytes of a direct colour by type (RGB565, RGB8, RGBX8, RGBA4, RGBA6, RGBA8).
constexpr uint32_t kColorBytes[8] = {2, 3, 4, 2, 3, 4, 0, 0};

uint32_t bits(uint32_t word, unsigned first, unsigned count) {
    return (word >> first) & ((1u << count) - 1);
}

struct TexFormatField {
    uint8_t group;  // 0 A, 1 B, 2 C
    uint8_t count_bit;
    uint8_t type_bit;
};

constexpr TexFormatField kTexFields[8] = {
    {0, 21, 22}, {1, 0, 1}, {1, 9, 10}, {1, 18, 19},
    {1, 27, 28}, {2, 5, 6}, {2, 14, 15}, {2, 23, 24},
};

// Size of an indexed attribute, or of a direct one from its components.
// Returns false for a direct attribute without a valid component size.
bool attribute_size(uint32_t type, uint32_t index_multiplier, uint32_t direct_bytes,
                    uint32_t* total) {
    switch (type) {
    case 1:
        if (direct_bytes == 0) return false;
        *total += direct_bytes;
        return true;
    case 2: *total += index_multiplier; return true;
    case 3: *total += 2 * index_multiplier; return true;
    default: return true;
    }
}

}  // namespace

void VertexLayout::load_cp(uint8_t reg, uint32_t value) {
    if (reg == 0x50) {
        descriptor_low = value;
    } else if (reg == 0x60) {
        descriptor_high = value;
    } else if (reg >= 0x70 && reg <= 0x77) {
        formats_a[reg - 0x70] = value;
    } else if (reg >= 0x80 && reg <= 0x87) {
        formats_b[reg - 0x80] = value;
    } else if (reg >= 0x90 && reg <= 0x97) {
        formats_c[reg - 0x90] = value;
    }
}

bool measure_vertex(const VertexLayout& layout, uint32_t format, uint32_t* size) {
    *size = 0;
    format &= 7;
    const uint32_t low = layout.descriptor_low;
    const uint32_t a = layout.formats_a[format];
    const uint32_t groups[3] = {a, layout.formats_b[format], layout.formats_c[format]};
    uint32_t total = 0;

    // Matrix indices: one byte each when present.
    total += bits(low, 0, 1);
    for (unsigned n = 0; n < 8; ++n) total += bits(low, 1 + n, 1);

    const uint32_t position_components = bits(a, 0, 1) ? 3 : 2;
    if (!attribute_size(bits(low, 9, 2), 1,
                        position_components * kComponentBytes[bits(a, 1, 3)], &total)) {
        return false;
    }

    // Bit 31 alone makes a normal three indices (and nine components), as the
    // command processor reads it; a different size here would let the two
    // disagree on where a list's commands begin.
    const bool three_indices = bits(a, 31, 1) != 0;
    const bool nbt = three_indices || bits(a, 9, 1) != 0;
    if (!attribute_size(bits(low, 11, 2), three_indices ? 3 : 1,
                        (nbt ? 9 : 3) * kComponentBytes[bits(a, 10, 3)], &total)) {
        return false;
    }

    if (!attribute_size(bits(low, 13, 2), 1, kColorBytes[bits(a, 14, 3)], &total)) return false;
    if (!attribute_size(bits(low, 15, 2), 1, kColorBytes[bits(a, 18, 3)], &total)) return false;

    for (unsigned n = 0; n < 8; ++n) {
        const TexFormatField& field = kTexFields[n];
        const uint32_t word = groups[field.group];
        const uint32_t components = bits(word, field.count_bit, 1) ? 2 : 1;
        if (!attribute_size(bits(layout.descriptor_high, 2 * n, 2), 1,
                            components * kComponentBytes[bits(word, field.type_bit, 3)],
                            &total)) {
            return false;
        }
    }
    *size = total;
    return true;
}

uint32_t vertex_size(const VertexLayout& layout, uint32_t format) {
    uint32_t size;
    return measure_vertex(layout, format, &size) ? size : 0;
}

namespace {

// Payload bytes of an extension command that are fixed by its subcommand;
// -1 for those whose length is read from the payload.
int64_t fixed_payload(uint16_t sub) {
    if (sub >= GX_PLATFORM_LOAD_ARRAYBASE && sub <= GX_PLATFORM_LOAD_ARRAYBASE + 15) return 13;
    switch (sub) {
    case GX_PLATFORM_SET_VIEWPORT: return 24;
    case GX_PLATFORM_SET_SCISSOR: return 16;
    case GX_PLATFORM_SET_PROJECTION_MATRIX: return 64;
    case GX_PLATFORM_POP_DEBUG_GROUP: return 0;
    case GX_PLATFORM_LOAD_TEXTURE: return 34;
    case GX_PLATFORM_LOAD_TLUT: return 23;
    case GX_PLATFORM_RELEASE_TEXTURE: return 4;
    case GX_PLATFORM_RELEASE_TLUT: return 4;
    case GX_PLATFORM_INVALIDATE_ADDRESS: return 8;
    case GX_PLATFORM_COPY_SOURCE: return 16;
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
        length += 2 + load_be16(data + 3);
    } else if (sub == GX_PLATFORM_DRAW_SIZED) {
        if (size < 8) return WalkResult::truncated;
        const uint32_t bytes = load_be32(data + 4);
        if (bytes != 0) {
            const uint32_t vsize = vertex_size(layout, data[3] & 7);
            if (vsize == 0 || bytes % vsize != 0) return WalkResult::bad_draw;
        }
        length += 5 + uint64_t{bytes};
    } else {  // GX_PLATFORM_DRAW_INDEXED
        if (size < 10) return WalkResult::truncated;
        const uint32_t vertices = load_be16(data + 4);
        const uint32_t indices = load_be32(data + 6);
        uint32_t vsize;
        if (!measure_vertex(layout, data[3] & 7, &vsize) || (vertices != 0 && vsize == 0)) {
            return WalkResult::bad_draw;
        }
        length += 7 + 2 * uint64_t{indices} + uint64_t{vertices} * vsize;
    }
    if (length > size) return WalkResult::truncated;
    info->length = static_cast<uint32_t>(length);
    return WalkResult::ok;
}

bool known_primitive(uint8_t primitive) {
    switch (primitive) {
    case 0x80: case 0x90: case 0x98: case 0xA0: case 0xA8: case 0xB0: case 0xB8: return true;
    default: return false;
    }
}

}  // namespace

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
        length = 3 + uint64_t{count} * vsize;
    } else {
        switch (opcode & 0xF8) {
        case kCmdNop: length = 1; break;
        case kCmdLoadCp:
            length = 6;
            if (size >= 6) layout.load_cp(data[1], load_be32(data + 2));
            break;
        case kCmdLoadXf:
            if (size < 5) return WalkResult::truncated;
            length = 5 + 4 * (uint64_t{load_be16(data + 1)} + 1);
            break;
        case kCmdLoadIndexA:
        case kCmdLoadIndexB:
        case kCmdLoadIndexC:
        case kCmdLoadIndexD: length = 5; break;
        case kCmdCallDisplayList: length = 9; break;
        case kCmdInvalidateVertexCache: length = 1; break;
        case kCmdExtension: return measure_extension(layout, data, size, info);
        case 0x60:
            length = 5;
            info->draw_done = size >= 2 && data[1] == kBpDrawDone;
            break;
        default: return WalkResult::invalid_opcode;
        }
    }
    if (length > size) {
        info->draw_done = false;
        return WalkResult::truncated;
    }
    info->length = static_cast<uint32_t>(length);
    return WalkResult::ok;
}

}  // namespace platform::gx
