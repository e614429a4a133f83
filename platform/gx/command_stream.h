#pragma once
// GXFifoCommand: the opcodes and extension subcommands of the GX command
// byte stream, and the big-endian writers that append commands to the current
// command target (the FIFO, or the display list being recorded).
//
// Threads: the writers run on the game's thread only.
#include <bit>
#include <cstdint>

#include "platform/base/byte_order.h"
#include "platform/gx/fifo.h"
#include "platform/gx/register_bits.h"

namespace platform::gx {

// Opcodes (the reader dispatches on opcode & 0xF8).
inline constexpr uint8_t kCmdNop = 0x00;
inline constexpr uint8_t kCmdLoadCp = 0x08;
inline constexpr uint8_t kCmdLoadXf = 0x10;
inline constexpr uint8_t kCmdLoadIndexA = 0x20;  // position matrices, array slot 21
inline constexpr uint8_t kCmdLoadIndexB = 0x28;  // normal matrices, slot 22
inline constexpr uint8_t kCmdLoadIndexC = 0x30;  // texture matrices, slot 23
inline constexpr uint8_t kCmdLoadIndexD = 0x38;  // lights, slot 24
inline constexpr uint8_t kCmdCallDisplayList = 0x40;  // GX_CMD_CALL_DL
inline constexpr uint8_t kCmdInvalidateVertexCache = 0x48;
inline constexpr uint8_t kCmdExtension = 0x50;
inline constexpr uint8_t kCmdLoadBp = 0x61;

// The word after an XF load's opcode: the first address and the number of
// words that follow, less one.
struct XfLoadHeader {
    using Address = Field<0, 16>;
    using CountMinusOne = Field<16, 16>;
};

// The second half-word of an indexed XF load (opcodes 0x20-0x38): the first
// XF address and the number of words to copy from the array entry, less one.
struct IndexedLoad {
    using Address = Field<0, 12>;
    using CountMinusOne = Field<12, 4>;
};

// Extension subcommands (after opcode 0x50).
inline constexpr uint16_t GX_PLATFORM_SET_VIEWPORT = 0x0001;
inline constexpr uint16_t GX_PLATFORM_SET_SCISSOR = 0x0002;
inline constexpr uint16_t GX_PLATFORM_SET_PROJECTION_MATRIX = 0x0003;
inline constexpr uint16_t GX_PLATFORM_LOAD_ARRAYBASE = 0x0010;  // + array number 0-15
inline constexpr uint16_t GX_PLATFORM_PUSH_DEBUG_GROUP = 0x0020;
inline constexpr uint16_t GX_PLATFORM_POP_DEBUG_GROUP = 0x0021;
inline constexpr uint16_t GX_PLATFORM_INSERT_DEBUG_MARKER = 0x0022;
inline constexpr uint16_t GX_PLATFORM_LOAD_TEXTURE = 0x0030;
inline constexpr uint16_t GX_PLATFORM_LOAD_TLUT = 0x0031;
inline constexpr uint16_t GX_PLATFORM_RELEASE_TEXTURE = 0x0032;
inline constexpr uint16_t GX_PLATFORM_RELEASE_TLUT = 0x0033;
inline constexpr uint16_t GX_PLATFORM_INVALIDATE_ADDRESS = 0x0034;
inline constexpr uint16_t GX_PLATFORM_COPY_SOURCE = 0x0035;
inline constexpr uint16_t GX_PLATFORM_COPY_DESTINATION = 0x0036;
inline constexpr uint16_t GX_PLATFORM_COPY_TARGET = 0x0037;
inline constexpr uint16_t GX_PLATFORM_REQUEST_DEPTH_COPY = 0x0038;
inline constexpr uint16_t GX_PLATFORM_BEGIN_OFFSCREEN = 0x0039;
inline constexpr uint16_t GX_PLATFORM_END_OFFSCREEN = 0x003A;
inline constexpr uint16_t GX_PLATFORM_DRAW_SIZED = 0x0040;
inline constexpr uint16_t GX_PLATFORM_DRAW_INDEXED = 0x0041;
inline constexpr uint16_t GX_PLATFORM_SET_DEPTH_BIAS = 0x1000;

// The BP register whose load is the draw-done token; the register alone
// identifies it.
inline constexpr uint8_t kBpDrawDone = 0x45;
inline constexpr uint32_t kDrawDoneToken = 0x45000002;

inline void write_u8(uint8_t value) {
    fifo::append_composed<1>([value](uint8_t* p) { p[0] = value; });
}

inline void write_u16(uint16_t value) {
    fifo::append_composed<2>([value](uint8_t* p) { store_be16(p, value); });
}

inline void write_u32(uint32_t value) {
    fifo::append_composed<4>([value](uint8_t* p) { store_be32(p, value); });
}

inline void write_u64(uint64_t value) {
    fifo::append_composed<8>([value](uint8_t* p) { store_be64(p, value); });
}

inline void write_f32(float value) { write_u32(std::bit_cast<uint32_t>(value)); }

inline void write_bytes(const void* data, uint32_t size) { fifo::append(data, size); }

// A BP load of a register image (register number in bits 24-31).
inline void write_bp(uint32_t word) {
    fifo::append_composed<5>([word](uint8_t* p) {
        p[0] = kCmdLoadBp;
        store_be32(p + 1, word);
    });
}

inline void write_cp(uint8_t reg, uint32_t value) {
    fifo::append_composed<6>([reg, value](uint8_t* p) {
        p[0] = kCmdLoadCp;
        p[1] = reg;
        store_be32(p + 2, value);
    });
}

// The header of an XF load of `count` words (1 or more) at `address`; the
// words follow.
inline void write_xf_header(uint16_t address, uint32_t count) {
    const uint32_t header = XfLoadHeader::CountMinusOne::of(count - 1) | XfLoadHeader::Address::of(address);
    fifo::append_composed<5>([header](uint8_t* p) {
        p[0] = kCmdLoadXf;
        store_be32(p + 1, header);
    });
}

inline void write_xf(uint16_t address, uint32_t value) {
    fifo::append_composed<9>([address, value](uint8_t* p) {
        p[0] = kCmdLoadXf;
        store_be32(p + 1, address);
        store_be32(p + 5, value);
    });
}

inline void write_extension(uint16_t subcommand) {
    fifo::append_composed<3>([subcommand](uint8_t* p) {
        p[0] = kCmdExtension;
        store_be16(p + 1, subcommand);
    });
}

}  // namespace platform::gx
