// The command processor's decoding loop: the checked reader, the dispatch on
// opcodes, indexed XF loads and the extension commands.
//
// Every command of the FIFO was written by this process; display lists from
// anywhere else reach the FIFO only after their extension commands (the ones
// that carry host pointers) were removed. A stream that does not decode is a
// fault of this program and ends it; an indexed XF load outside its array,
// which a display list from game data can ask for, is refused and skipped.
//
// Threads: the FIFO processor thread only (see command_processor.h).
#include "platform/gx/command_processor.h"

#include <algorithm>
#include <bit>
#include <string>

#include "platform/base/byte_order.h"
#include "platform/base/log.h"
#include "platform/gx/bp_registers.h"
#include "platform/gx/command_stream.h"
#include "platform/gx/decoded_state.h"
#include "platform/gx/renderer_services.h"
#include "platform/gx/xf_registers.h"

namespace platform::gx::command_processor {

namespace {

const platform::LogModule kReaderLog{"platform::reader"};
const platform::LogModule kLog{"platform::gx::fifo"};

constexpr uint32_t kFirstIndexedArray = 21;  // GX_POS_MTX_ARRAY, the array of opcode 0x20

// `at` is the position of the opcode itself, taken before it was read, so the dump can mark that
// byte. Up to 16 bytes are shown on either side: at 20 in a range of 100 gives 4 to 36, and at 5
// starts from 0 instead of wrapping below it.
[[noreturn]] void unknown_opcode(const Reader& reader, uint8_t opcode, uint64_t at) {
    const uint64_t first = at >= 16 ? at - 16 : 0;
    const uint64_t last = std::min<uint64_t>(at + 17, reader.size());
    kLog.error("  hex dump (pos {}-{}):{}", first, last - 1,
               hex_dump_text(reader.data(), first, last, at));
    kLog.fatal("command_processor: unknown opcode 0x{:02X} at pos {}", opcode, at);
}

// Copies 1 to 16 words from an entry of one of the arrays 21 to 24 into XF memory. Both operands
// are read before any check, so a refused load still leaves the reader at the next opcode.
void indexed_xf_load(uint8_t opcode, Reader& reader) {
    // The opcodes are 8 apart: 0x38 gives (0x38 - 0x20) >> 3 = 3, hence slot 24.
    const uint32_t slot = kFirstIndexedArray + ((opcode - kCmdLoadIndexA) >> 3);
    const uint16_t index = reader.u16();
    const uint16_t word = reader.u16();
    const VertexArray& array = decoded_state().arrays[slot];
    // Widened to 64 bits before multiplying, so stride times index cannot wrap and pass the range
    // check below.
    const uint64_t offset = uint64_t{array.stride} * index;
    const uint32_t words = IndexedLoad::CountMinusOne::get(word) + 1u;
    const uint32_t bytes = words * 4;
    if (array.pointer == 0) {
        kLog.error("indexed XF load from unmapped array {}; the load is skipped", slot);
        return;
    }
    // The first test keeps the subtraction from wrapping. With size 100, stride 48 and index 2 the
    // offset is 96; 12 words need 48 bytes but only 4 remain, so the load is refused.
    if (array.size < offset || array.size - offset < bytes) {
        kLog.error("indexed XF load outside array {}: offset={}, size={}, array size={}; the load "
                   "is skipped",
                   slot, offset, bytes, array.size);
        return;
    }
    const auto* data = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(array.pointer)) + offset;
    // Array data is taken as big-endian unless its base was loaded with the little-endian flag, so
    // the swap argument is the inverse of that flag.
    xf_memory_write(static_cast<uint16_t>(IndexedLoad::Address::get(word)), data, words, array.little_endian != 1);
}

// Empties the cached copy of each array but keeps pointer, size and byte order, so the arrays stay
// mapped.
void invalidate_vertex_cache() {
    DecodedGXState& s = decoded_state();
    for (VertexArray& array : s.arrays) array.cached = {};
    s.dirty |= kDirtyVertexArrays;
}

void load_array_base(uint16_t subcommand, Reader& reader) {
    // Subcommand offsets 0 to 15 map to slots 9 to 24, so the last four are the arrays that
    // indexed_xf_load reads.
    const uint32_t slot = subcommand - GX_PLATFORM_LOAD_ARRAYBASE + 9;
    const uint64_t pointer = reader.u64();
    const uint32_t size = reader.u32();
    // Any byte other than 1 becomes 0, so that equal meanings also compare equal below.
    const uint8_t little_endian = reader.u8() == 1 ? 1 : 0;
    DecodedGXState& s = decoded_state();
    VertexArray& array = s.arrays[slot];
    if (array.pointer == pointer && array.size == size && array.little_endian == little_endian) return;
    // Must come before the new flag is stored. Byte order is the one property here that also
    // dirties the pipeline; a new pointer or size dirties only the vertex arrays.
    if (array.little_endian != little_endian) s.dirty |= kDirtyPipeline;
    array.pointer = pointer;
    array.size = size;
    array.little_endian = little_endian;
    // The cached copy belongs to the old base, size or byte order and must not outlive them.
    array.cached = {};
    s.dirty |= kDirtyVertexArrays;
}

// Reads the whole payload into a temporary record first, so that a map number out of range costs
// only this load and not the position in the stream. An identical load leaves the state clean.
void load_texture(Reader& reader) {
    const uint8_t map = reader.u8();
    TextureMapRecord loaded;
    loaded.address = reader.u64();
    loaded.width = reader.u32();
    loaded.height = reader.u32();
    loaded.format = reader.u32();
    loaded.tlut_name = reader.u32();
    const uint8_t mipmap = reader.u8() != 0 ? kMapMipmapped : 0;
    loaded.id = reader.u32();
    loaded.version = reader.u32();
    DecodedGXState& s = decoded_state();
    if (map >= kTextureMapCount) {
        kLog.error("GX_PLATFORM_LOAD_TEXTURE: texture map {} does not exist; the load is skipped", map);
        return;
    }
    TextureMapRecord& r = s.maps[map];
    // Takes the mipmap bit from this load, clears the released bit and keeps the other flags. A
    // map marked released therefore never compares equal below, and loading the same texture again
    // takes effect.
    const uint8_t flags = static_cast<uint8_t>((r.flags & ~(kMapMipmapped | kMapReleased)) | mipmap);
    if (r.address == loaded.address && r.width == loaded.width && r.height == loaded.height &&
        r.format == loaded.format && r.tlut_name == loaded.tlut_name && r.flags == flags &&
        r.id == loaded.id && r.version == loaded.version) {
        return;
    }
    r.address = loaded.address;
    r.width = loaded.width;
    r.height = loaded.height;
    r.format = loaded.format;
    r.tlut_name = loaded.tlut_name;
    r.flags = flags;
    r.id = loaded.id;
    r.version = loaded.version;
    s.dirty |= kDirtyTextures;
}

// Follows load_texture: read everything, check the slot, then drop a load that changes nothing. A
// slot marked released is always loaded again, even with equal values.
void load_tlut(Reader& reader) {
    const uint8_t slot = reader.u8();
    const uint64_t address = reader.u64();
    const uint32_t format = reader.u32();
    const uint16_t entries = reader.u16();
    const uint32_t id = reader.u32();
    const uint32_t version = reader.u32();
    if (slot >= kTlutCount) {
        kLog.error("GX_PLATFORM_LOAD_TLUT: TLUT slot {} does not exist; the load is skipped", slot);
        return;
    }
    DecodedGXState& s = decoded_state();
    TlutRecord& t = s.tluts[slot];
    if (t.address == address && t.format == format && t.entry_count == entries && t.id == id &&
        t.version == version && !(t.flags & kMapReleased)) {
        return;
    }
    // Compared before the record is overwritten. The epoch moves only for a new id or version; a
    // change of address, format or entry count alone just sets the dirty bit.
    if (t.id != id || t.version != version) renderer_services().bump_texture_epoch();
    t.address = address;
    t.format = format;
    t.entry_count = entries;
    t.id = id;
    t.version = version;
    t.flags &= static_cast<uint8_t>(~kMapReleased);
    s.dirty |= kDirtyTextures;
}

void set_depth_bias(Reader& reader) {
    DepthBias bias;
    bias.constant0 = reader.f32();
    bias.slope0 = reader.f32();
    bias.constant1 = reader.f32();
    bias.slope1 = reader.f32();
    bias.clamp = reader.f32();
    DecodedGXState& s = decoded_state();
    if (bias == s.depth_bias) return;
    s.depth_bias = bias;
    s.dirty |= kDirtyPipeline;
}

// Fills the decoded matrix row by row, without the equality check the other loads make, so
// uniforms are dirtied each time.
void set_projection_matrix(Reader& reader) {
    DecodedGXState& s = decoded_state();
    for (auto& row : s.projection) {
        for (float& element : row) element = std::bit_cast<float>(reader.u32());
    }
    // The matrix was written without going through the XF registers, so their cached projection
    // words no longer describe it. Without this, a later XF load equal to the cached words could
    // be dropped and leave this matrix in force.
    for (uint32_t x = xf::kProjection; x < xf::kProjection + xf::kProjectionWords; ++x) xf_forget(x);
    s.dirty |= kDirtyUniforms;
}

}  // namespace

std::string hex_dump_text(const uint8_t* data, uint64_t first, uint64_t last, uint64_t marked) {
    std::string text;
    for (uint64_t i = first; i < last; ++i) {
        text += i == marked ? fmt::format("[{:02x}]", data[i]) : fmt::format(" {:02x}", data[i]);
    }
    return text;
}

// take calls this before it advances, so pos_ is still the start of the read that failed.
void Reader::overrun(uint64_t count) const {
    kReaderLog.fatal("Reader overrun: need {} bytes at offset {}, have {}", count, pos_, size_ - pos_);
}

// The view points into the command bytes and is not null-terminated: it is valid only as long as
// they are, and its size must travel with it.
std::string_view Reader::text() {
    const uint16_t length = u16();
    return {reinterpret_cast<const char*>(take(length)), length};
}

// Runs one extension command, with the reader just past opcode 0x50. Each case must consume
// exactly its payload, since the next byte is taken as an opcode; the sizes in fixed_payload of
// command_walker.cpp must change together with the reads here.
void platform_command(Reader& reader) {
    RendererServices& services = renderer_services();
    DecodedGXState& s = decoded_state();
    const uint16_t sub = reader.u16();
    // Sixteen consecutive subcommands carry the array number in their value, so they are matched
    // as a range before the switch.
    if (sub >= GX_PLATFORM_LOAD_ARRAYBASE && sub <= GX_PLATFORM_LOAD_ARRAYBASE + 15) {
        load_array_base(sub, reader);
        return;
    }
    switch (sub) {
    case GX_PLATFORM_SET_VIEWPORT: {
        Viewport v;
        v.left = reader.f32();
        v.top = reader.f32();
        v.width = reader.f32();
        v.height = reader.f32();
        v.near_z = reader.f32();
        v.far_z = reader.f32();
        services.set_target_viewport(v);
        return;
    }
    case GX_PLATFORM_SET_SCISSOR: {
        ScissorRect r;
        r.x = reader.u32();
        r.y = reader.u32();
        r.width = reader.u32();
        r.height = reader.u32();
        services.set_target_scissor(r);
        return;
    }
    case GX_PLATFORM_SET_PROJECTION_MATRIX: set_projection_matrix(reader); return;
    case GX_PLATFORM_PUSH_DEBUG_GROUP: {
        const std::string_view text = reader.text();
        services.push_debug_group(text.data(), static_cast<uint32_t>(text.size()));
        return;
    }
    case GX_PLATFORM_POP_DEBUG_GROUP: services.pop_debug_group(); return;
    case GX_PLATFORM_INSERT_DEBUG_MARKER: {
        const std::string_view text = reader.text();
        services.insert_debug_marker(text.data(), static_cast<uint32_t>(text.size()));
        return;
    }
    case GX_PLATFORM_LOAD_TEXTURE: load_texture(reader); return;
    case GX_PLATFORM_LOAD_TLUT: load_tlut(reader); return;
    case GX_PLATFORM_RELEASE_TEXTURE: services.release_texture_object(reader.u32()); return;
    case GX_PLATFORM_RELEASE_TLUT: services.release_tlut_object(reader.u32()); return;
    case GX_PLATFORM_INVALIDATE_ADDRESS: services.invalidate_copy_address(reader.u64()); return;
    case GX_PLATFORM_COPY_SOURCE:
        s.copy_source.x = reader.u32();
        s.copy_source.y = reader.u32();
        s.copy_source.width = reader.u32();
        s.copy_source.height = reader.u32();
        return;
    case GX_PLATFORM_COPY_DESTINATION:
        s.copy_destination.width = reader.u32();
        s.copy_destination.height = reader.u32();
        s.copy_destination.format = reader.u32();
        // This payload byte has no use here but must still be consumed, or it would be decoded as
        // the next opcode.
        reader.skip(1);
        s.copy_destination.given = 1;
        return;
    case GX_PLATFORM_COPY_TARGET: s.copy_target = reader.u64(); return;
    case GX_PLATFORM_REQUEST_DEPTH_COPY: services.request_depth_copy(); return;
    case GX_PLATFORM_BEGIN_OFFSCREEN: {
        // Read into locals because the order in which call arguments are evaluated is unspecified,
        // and two reads inside the call could swap width and height.
        const uint32_t width = reader.u32();
        const uint32_t height = reader.u32();
        services.begin_offscreen(width, height);
        return;
    }
    case GX_PLATFORM_END_OFFSCREEN: services.end_offscreen(); return;
    case GX_PLATFORM_DRAW_SIZED: {
        const uint8_t opcode = reader.u8();
        const uint32_t count = reader.u32();
        // An empty draw ends here, before the vertex size is asked for, so it is accepted whatever
        // the vertex format.
        if (count == 0) return;
        const uint16_t size = vertex_size(opcode & 7);
        // The operand counts bytes, not vertices: 36 bytes of 12-byte vertices are 3 vertices,
        // while 40 bytes are fatal. Testing for zero first also keeps the remainder from dividing
        // by zero.
        if (size == 0 || count % size != 0) {
            kLog.fatal("GX_PLATFORM_DRAW_SIZED: {} bytes is not a whole number of size-{} vertices",
                       count, size);
        }
        const uint32_t vertices = count / size;
        // The limit is 65535 vertices, the most that the u16 count of an ordinary draw can
        // express.
        if (vertices >= 0x10000) kLog.fatal("GX_PLATFORM_DRAW_SIZED: too many vertices ({})", vertices);
        draw_vertices(opcode & 0xF8, opcode & 7, vertices, reader);
        return;
    }
    case GX_PLATFORM_DRAW_INDEXED: draw_indexed(reader); return;
    case GX_PLATFORM_SET_DEPTH_BIAS: set_depth_bias(reader); return;
    // Not fatal, unlike an unknown opcode: no payload is skipped, and decoding goes on right after
    // the subcommand.
    default: kLog.error("Unknown Platform subcommand: {:04X}", sub); return;
    }
}

// The opcode holds the primitive in its upper five bits and the vertex format in its lower three:
// 0x93 is primitive 0x90 with format 3.
void draw(uint8_t opcode, Reader& reader) {
    const uint16_t count = reader.u16();
    draw_vertices(opcode & 0xF8, opcode & 7, count, reader);
}

// Runs commands in stream order, because a draw depends on the register loads before it. Positions
// count from `data`, so each call starts again at 0.
uint64_t process(const uint8_t* data, uint64_t length) {
    Reader reader(data, length);
    while (reader.position() < length) {
        const uint64_t at = reader.position();
        const uint8_t opcode = reader.u8();
        if (opcode & 0x80) {
            draw(opcode, reader);
            continue;
        }
        switch (opcode & 0xF8) {
        case kCmdNop: break;
        case kCmdLoadCp: {
            // Read in its own statement so that the register number is certain to be consumed
            // before the value.
            const uint8_t reg = reader.u8();
            cp_write(reg, reader.u32());
            break;
        }
        case kCmdLoadXf: {
            const uint32_t header = reader.u32();
            // The count is widened before 1 is added. A field of 2 means 3 words, a span of 12
            // bytes that stays in stream byte order.
            xf_write(header, reader.span((uint64_t{XfLoadHeader::CountMinusOne::get(header)} + 1) * 4));
            break;
        }
        case kCmdLoadIndexA:
        case kCmdLoadIndexB:
        case kCmdLoadIndexC:
        case kCmdLoadIndexD: indexed_xf_load(opcode & 0xF8, reader); break;
        case kCmdCallDisplayList:
            kLog.warn("Ignoring nested GX_CMD_CALL_DL");
            // The list is not run, but its 8 operand bytes must be passed over to reach the next
            // opcode.
            reader.skip(8);
            break;
        case kCmdInvalidateVertexCache: invalidate_vertex_cache(); break;
        case kCmdExtension: platform_command(reader); break;
        case kCmdLoadBp & 0xF8: {
            const uint32_t value = reader.u32();
            bp_write(value);
            // The register write has already been applied. Decoding stops here even if bytes
            // remain, and the flag tells this return from that of a fully decoded range.
            if (bp::Address::get(value) == kBpDrawDone) return reader.position() | fifo::kProcessedDrawDone;
            break;
        }
        default: unknown_opcode(reader, opcode, at);
        }
    }
    // Reads cannot pass the end, so the loop can only finish exactly at `length`.
    return length;
}

uint64_t CommandProcessor::process(const uint8_t* data, uint32_t size) {
    return command_processor::process(data, size);
}

void CommandProcessor::frame_ended() { forget_frame_state(); }

CommandProcessor& default_processor() {
    static CommandProcessor processor;
    return processor;
}

}  // namespace platform::gx::command_processor
