/*
 * Puts vertex components into the command stream in the order of the calls. The GXWrite functions
 * are thin typed entry points: a single value goes straight to a write function of the command
 * stream, and several values go through one of three variadic templates, which reserve the exact
 * byte count and then fill it. No state is kept here and the bytes carry no tag, so the caller has
 * to send attributes in the order and widths that the current vertex layout expects.
 */
#pragma once
// The vertex writers: one vertex attribute's components appended to the
// current command target, multi-byte values big-endian, floats as their bits.
// They are inline because vertex data is the bulk of the stream; an attribute
// is composed in place with one check for room. The signed and unsigned twins
// write the same bytes.
//
// Threads: the game's thread only.
#include <bit>
#include <cstdint>

#include "platform/gx/command_stream.h"

namespace platform::gx::detail {

// The fold over the comma operator runs left to right, which keeps the components in argument
// order. Values 1, -2, 3 become the six bytes 00 01 FF FE 00 03.
template <typename... Values>
inline void write_be16s(Values... values) {
    // The size is fixed at compile time from the number of arguments and must equal the total
    // advance of out, two bytes for each value.
    fifo::append_composed<2 * sizeof...(Values)>([values...](uint8_t* out) {
        ((store_be16(out, static_cast<uint16_t>(values)), out += 2), ...);
    });
}

// Each argument is converted to float before its bits are taken, so an integer argument is sent as
// a number and not as its own bit pattern. 1.0 goes out as 3F 80 00 00.
template <typename... Values>
inline void write_f32s(Values... values) {
    fifo::append_composed<4 * sizeof...(Values)>([values...](uint8_t* out) {
        ((store_be32(out, std::bit_cast<uint32_t>(static_cast<float>(values))), out += 4), ...);
    });
}

// Accepts wider integers too and keeps the low byte of each: -1 is written as FF, and the int
// channels of GXWriteVtxColor4F32 are cut down here.
template <typename... Values>
inline void write_u8s(Values... values) {
    fifo::append_composed<sizeof...(Values)>([values...](uint8_t* out) {
        ((*out++ = static_cast<uint8_t>(values)), ...);
    });
}

}  // namespace platform::gx::detail

inline void GXWriteU8(uint8_t value) { platform::gx::write_u8(value); }
inline void GXWriteU16(uint16_t value) { platform::gx::write_u16(value); }
inline void GXWriteU32(uint32_t value) { platform::gx::write_u32(value); }
inline void GXWriteU64(uint64_t value) { platform::gx::write_u64(value); }
inline void GXWriteF32(float value) { platform::gx::write_f32(value); }
inline void GXWrite3F32(float x, float y, float z) { platform::gx::detail::write_f32s(x, y, z); }
inline void GXWrite4F32(float x, float y, float z, float w) {
    platform::gx::detail::write_f32s(x, y, z, w);
}

inline void GXWriteVtx3F32(float x, float y, float z) { GXWrite3F32(x, y, z); }
inline void GXWriteVtx3U16(uint16_t x, uint16_t y, uint16_t z) {
    platform::gx::detail::write_be16s(x, y, z);
}
inline void GXWriteVtx3S16(int16_t x, int16_t y, int16_t z) {
    platform::gx::detail::write_be16s(x, y, z);
}
inline void GXWriteVtx3U8(uint8_t x, uint8_t y, uint8_t z) { platform::gx::detail::write_u8s(x, y, z); }
inline void GXWriteVtx3S8(int8_t x, int8_t y, int8_t z) { platform::gx::detail::write_u8s(x, y, z); }
inline void GXWriteVtx2F32(float x, float y) { platform::gx::detail::write_f32s(x, y); }
inline void GXWriteVtx2U16(uint16_t x, uint16_t y) { platform::gx::detail::write_be16s(x, y); }
inline void GXWriteVtx2S16(int16_t x, int16_t y) { platform::gx::detail::write_be16s(x, y); }
inline void GXWriteVtx2U8(uint8_t x, uint8_t y) { platform::gx::detail::write_u8s(x, y); }
inline void GXWriteVtx2S8(int8_t x, int8_t y) { platform::gx::detail::write_u8s(x, y); }
// The index forms send an array index in place of the components. Choose the 8-bit or 16-bit form
// by the vertex layout, since the stream does not show which was used.
inline void GXWriteVtxIndex16(uint16_t index) { platform::gx::write_u16(index); }
inline void GXWriteVtxIndex8(uint8_t index) { platform::gx::write_u8(index); }

inline void GXWriteVtxNormal3F32(float x, float y, float z) { GXWrite3F32(x, y, z); }
inline void GXWriteVtxNormal3S16(int16_t x, int16_t y, int16_t z) {
    platform::gx::detail::write_be16s(x, y, z);
}
inline void GXWriteVtxNormal3S8(int8_t x, int8_t y, int8_t z) {
    platform::gx::detail::write_u8s(x, y, z);
}
inline void GXWriteVtxNormalIndex16(uint16_t index) { platform::gx::write_u16(index); }
inline void GXWriteVtxNormalIndex8(uint8_t index) { platform::gx::write_u8(index); }

// Each channel as (int)(x * 255.0) in double precision, its low byte.
inline void GXWriteVtxColor4F32(float r, float g, float b, float a) {
    // The cast drops the fraction instead of rounding: 0.5 gives 127.5 and so 127, and 1.0 gives
    // 255. There is no clamp, so 2.0 gives 510, whose low byte is 254.
    auto channel = [](float x) { return static_cast<int>(static_cast<double>(x) * 255.0); };
    platform::gx::detail::write_u8s(channel(r), channel(g), channel(b), channel(a));
}
inline void GXWriteVtxColor4U8(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    platform::gx::detail::write_u8s(r, g, b, a);
}
inline void GXWriteVtxColor3U8(uint8_t r, uint8_t g, uint8_t b) {
    platform::gx::detail::write_u8s(r, g, b);
}
// Written big-endian, the top byte goes first: 0x11223344 sends 11 22 33 44, the same bytes as
// GXWriteVtxColor4U8 with those four channels.
inline void GXWriteVtxColor1U32(uint32_t rgba) { platform::gx::write_u32(rgba); }
inline void GXWriteVtxColor1U16(uint16_t color) { platform::gx::write_u16(color); }
inline void GXWriteVtxColorIndex16(uint16_t index) { platform::gx::write_u16(index); }
inline void GXWriteVtxColorIndex8(uint8_t index) { platform::gx::write_u8(index); }

inline void GXWriteVtxTexCoord2F32(float s, float t) { platform::gx::detail::write_f32s(s, t); }
inline void GXWriteVtxTexCoord2U16(uint16_t s, uint16_t t) { platform::gx::detail::write_be16s(s, t); }
inline void GXWriteVtxTexCoord2S16(int16_t s, int16_t t) { platform::gx::detail::write_be16s(s, t); }
inline void GXWriteVtxTexCoord2U8(uint8_t s, uint8_t t) { platform::gx::detail::write_u8s(s, t); }
inline void GXWriteVtxTexCoord2S8(int8_t s, int8_t t) { platform::gx::detail::write_u8s(s, t); }
inline void GXWriteVtxTexCoord1F32(float s) { platform::gx::write_f32(s); }
inline void GXWriteVtxTexCoord1U16(uint16_t s) { platform::gx::write_u16(s); }
// The cast keeps the two's complement bits, so -1 is sent as FFFF.
inline void GXWriteVtxTexCoord1S16(int16_t s) { platform::gx::write_u16(static_cast<uint16_t>(s)); }
inline void GXWriteVtxTexCoord1U8(uint8_t s) { platform::gx::write_u8(s); }
inline void GXWriteVtxTexCoord1S8(int8_t s) { platform::gx::write_u8(static_cast<uint8_t>(s)); }
inline void GXWriteVtxTexCoordIndex16(uint16_t index) { platform::gx::write_u16(index); }
inline void GXWriteVtxTexCoordIndex8(uint8_t index) { platform::gx::write_u8(index); }
