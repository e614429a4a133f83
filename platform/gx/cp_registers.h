#pragma once
// The CP (command processor) registers that shape vertices: their addresses,
// for the GX API that writes them, the handlers that decode them and the
// walker that measures display lists with them.
#include <cstdint>

namespace platform::gx::cp {

// Paired with XF 0x1018 and 0x1019.
inline constexpr uint8_t kMatrixIndexA = 0x30;
inline constexpr uint8_t kMatrixIndexB = 0x40;

// Which attributes a vertex carries and how (none, direct, 8- or 16-bit index).
inline constexpr uint8_t kVertexDescriptorLow = 0x50;   // matrix indices, position, normal, colours
inline constexpr uint8_t kVertexDescriptorHigh = 0x60;  // texture coordinates

// The three attribute-format words of vertex formats 0-7.
inline constexpr uint8_t kAttributeFormatA0 = 0x70;
inline constexpr uint8_t kAttributeFormatB0 = 0x80;
inline constexpr uint8_t kAttributeFormatC0 = 0x90;
inline constexpr uint32_t kVertexFormats = 8;

// Array base (never loaded: the extension command carries it) and stride, per array.
inline constexpr uint8_t kArrayBase0 = 0xA0;
inline constexpr uint8_t kArrayStride0 = 0xB0;
inline constexpr uint32_t kArrays = 16;

}  // namespace platform::gx::cp
