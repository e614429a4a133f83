#pragma once
// The CP (command processor) registers that shape vertices: their addresses,
// for the GX API that writes them, the handlers that decode them and the
// walker that measures display lists with them.
#include <cstdint>

#include "platform/gx/register_bits.h"

namespace platform::gx::cp {

// Paired with XF 0x1018 and 0x1019.
inline constexpr uint8_t kMatrixIndexA = 0x30;
inline constexpr uint8_t kMatrixIndexB = 0x40;

// Which attributes a vertex carries and how (none, direct, 8- or 16-bit index).
inline constexpr uint8_t kVertexDescriptorLow = 0x50;   // matrix indices, position, normal, colours
inline constexpr uint8_t kVertexDescriptorHigh = 0x60;  // texture coordinates

// How an attribute comes in each vertex.
enum class AttributeInput : uint32_t { none = 0, direct = 1, index8 = 2, index16 = 3 };

struct VertexDescriptorLow {
    using PositionMatrixIndex = Field<0, 1>;
    static constexpr FieldAt tex_matrix_index(uint32_t coord) { return {1 + coord, 1}; }
    using Position = Field<9, 2, AttributeInput>;
    using Normal = Field<11, 2, AttributeInput>;
    static constexpr FieldAt color(uint32_t n) { return {13 + 2 * n, 2}; }
};
struct VertexDescriptorHigh {
    static constexpr FieldAt tex_coord(uint32_t coord) { return {2 * coord, 2}; }
};

// The three attribute-format words of vertex formats 0-7.
inline constexpr uint8_t kAttributeFormatA0 = 0x70;
inline constexpr uint8_t kAttributeFormatB0 = 0x80;
inline constexpr uint8_t kAttributeFormatC0 = 0x90;
inline constexpr uint32_t kVertexFormats = 8;

// Count (1 bit), component type (3 bits) and fraction bits (5 bits) of each
// attribute, in word A unless said otherwise.
struct AttributeFormatA {
    using PositionXyz = Field<0, 1>;
    using PositionType = Field<1, 3>;
    using PositionFrac = Field<4, 5>;
    using NormalNbt = Field<9, 1>;
    using NormalType = Field<10, 3>;
    static constexpr FieldAt color_count(uint32_t n) { return {13 + 4 * n, 1}; }
    static constexpr FieldAt color_type(uint32_t n) { return {14 + 4 * n, 3}; }
    using ByteDequant = Field<30, 1>;
    // Set alone, it makes a normal three indices, one each for N, B and T.
    using NormalIndex3 = Field<31, 1>;
};
struct AttributeFormatB {
    using ByteDequant = Field<31, 1>;
};

// Texture coordinates spread over words A (0), B (1) and C (2).
struct TexCoordFormat {
    uint8_t word;
    uint8_t count_bit;
    uint8_t type_bit;
    uint8_t frac_word;
    uint8_t frac_bit;

    constexpr FieldAt count() const { return {count_bit, 1}; }
    constexpr FieldAt type() const { return {type_bit, 3}; }
    constexpr FieldAt frac() const { return {frac_bit, 5}; }
};
inline constexpr TexCoordFormat kTexCoordFormats[8] = {
    {0, 21, 22, 0, 25}, {1, 0, 1, 1, 4},   {1, 9, 10, 1, 13},  {1, 18, 19, 1, 22},
    {1, 27, 28, 2, 0},  {2, 5, 6, 2, 9},   {2, 14, 15, 2, 18}, {2, 23, 24, 2, 27},
};

// Array base (never loaded: the extension command carries it) and stride, per array.
inline constexpr uint8_t kArrayBase0 = 0xA0;
inline constexpr uint8_t kArrayStride0 = 0xB0;
inline constexpr uint32_t kArrays = 16;

}  // namespace platform::gx::cp
