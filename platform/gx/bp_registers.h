#pragma once
// The BP registers (rasteriser, texture environment, pixel engine): each
// register's address and the fields of its 24-bit word, declared once for the
// GX API that writes them and the handlers that decode them.
//
// A BP word is the address in bits 24-31 and the register's value below it.
#include <cstdint>

#include "platform/gx/register_bits.h"

namespace platform::gx::bp {

using Address = Field<24, 8, uint8_t>;
using Value = Field<0, 24>;

// A BP word of register `address` holding `value`.
constexpr uint32_t word(uint8_t address, uint32_t value = 0) {
    return Address::of(address) | (value & Value::kMask);
}

// Screen coordinates of the scissor and the fog range centre are stored with
// this offset.
inline constexpr int32_t kScreenOffset = 342;

inline constexpr uint8_t kGenMode = 0x00;
enum class CullFaces : uint32_t { none = 0, back = 1, front = 2, all = 3 };
struct GenMode {
    using TexGenCount = Field<0, 4>;
    using ChannelCount = Field<4, 3>;
    using Multisample = Field<9, 1, bool>;
    using TevStagesMinusOne = Field<10, 4>;
    using Cull = Field<14, 2, CullFaces>;
    using IndirectStageCount = Field<16, 3>;
    using Coplanar = Field<19, 1, bool>;
};

// Three registers per indirect matrix, one per column: two 11-bit entries and
// two bits of the matrix's scale exponent (one in the last column).
inline constexpr uint8_t kIndirectMatrix0 = 0x06;
inline constexpr uint32_t kIndirectMatrixRegisters = 3;
struct IndirectMatrixColumn {
    using Row0 = SignedField<0, 11>;
    using Row1 = SignedField<11, 11>;
    using Exponent = Field<22, 2>;
};

// One bit per texture map that an indirect stage reads.
inline constexpr uint8_t kIndirectMask = 0x0F;
struct IndirectMask {
    using Maps = Field<0, 8>;
};

// One per TEV stage.
inline constexpr uint8_t kTevIndirect0 = 0x10;
struct TevIndirect {
    using Stage = Field<0, 2>;
    using Format = Field<2, 2>;
    using Bias = Field<4, 3>;
    using AlphaSelect = Field<7, 2>;
    using Matrix = Field<9, 4>;
    using WrapS = Field<13, 3>;
    using WrapT = Field<16, 3>;
    using UnmodifiedLod = Field<19, 1, bool>;
    using AddPrevious = Field<20, 1, bool>;
};

inline constexpr uint8_t kScissorTopLeft = 0x20;
inline constexpr uint8_t kScissorBottomRight = 0x21;
struct ScissorCorner {
    using Y = Field<0, 11>;
    using X = Field<12, 11>;
};

inline constexpr uint8_t kLinePoint = 0x22;
struct LinePoint {
    using LineWidth = Field<0, 8>;
    using PointSize = Field<8, 8>;
    using LineTexOffset = Field<16, 3>;
    using PointTexOffset = Field<19, 3>;
    using HalfAspect = Field<22, 1, bool>;
};

// Two indirect stages per register.
inline constexpr uint8_t kIndirectScale0 = 0x25;
struct IndirectScale {
    static constexpr FieldAt scale_s(uint32_t stage) { return {8 * (stage & 1), 4}; }
    static constexpr FieldAt scale_t(uint32_t stage) { return {8 * (stage & 1) + 4, 4}; }
};

inline constexpr uint8_t kIndirectOrder = 0x27;
struct IndirectOrder {
    static constexpr FieldAt map(uint32_t stage) { return {6 * stage, 3}; }
    static constexpr FieldAt coord(uint32_t stage) { return {6 * stage + 3, 3}; }
    static constexpr FieldAt stage(uint32_t stage) { return {6 * stage, 6}; }
};

// Two TEV stages per register, the odd one 12 bits up.
inline constexpr uint8_t kTevOrder0 = 0x28;
struct TevOrder {
    static constexpr unsigned first(uint32_t stage) { return 12 * (stage & 1); }
    static constexpr FieldAt map(uint32_t stage) { return {first(stage), 3}; }
    static constexpr FieldAt coord(uint32_t stage) { return {first(stage) + 3, 3}; }
    static constexpr FieldAt map_enable(uint32_t stage) { return {first(stage) + 6, 1}; }
    static constexpr FieldAt color(uint32_t stage) { return {first(stage) + 7, 3}; }
    static constexpr FieldAt stage(uint32_t stage) { return {first(stage), 10}; }
};

// An S and a T register per texture coordinate, S at even addresses.
inline constexpr uint8_t kTexCoordScale0 = 0x30;
struct TexCoordScale {
    using ScaleMinusOne = Field<0, 16>;
    using RangeBias = Field<16, 1, bool>;
    using Cylindrical = Field<17, 1, bool>;
    using LineOffset = Field<18, 1, bool>;   // S only
    using PointOffset = Field<19, 1, bool>;  // S only
    using Offsets = Field<18, 2>;
};

inline constexpr uint8_t kDepthMode = 0x40;
struct DepthMode {
    using Enable = Field<0, 1, bool>;
    using Function = Field<1, 3>;
    using Update = Field<4, 1, bool>;
    using All = Field<0, 5>;
};

inline constexpr uint8_t kBlendMode = 0x41;
struct BlendMode {
    using Blend = Field<0, 1, bool>;
    using Logic = Field<1, 1, bool>;
    using Dither = Field<2, 1, bool>;
    using ColorUpdate = Field<3, 1, bool>;
    using AlphaUpdate = Field<4, 1, bool>;
    using Destination = Field<5, 3>;
    using Source = Field<8, 3>;
    using Subtract = Field<11, 1, bool>;
    using LogicOp = Field<12, 4>;
};

inline constexpr uint8_t kConstantAlpha = 0x42;
struct ConstantAlpha {
    using Alpha = Field<0, 8>;
    using Enable = Field<8, 1, bool>;
    using PixelSubtype = Field<9, 2>;
};

inline constexpr uint8_t kPixelControl = 0x43;
struct PixelControl {
    using PixelFormat = Field<0, 3>;
    using DepthFormat = Field<3, 3>;
    using DepthBeforeTexture = Field<6, 1, bool>;
    using Formats = Field<0, 6>;
};

inline constexpr uint8_t kFieldMask = 0x44;
struct FieldMask {
    using Odd = Field<0, 1, bool>;
    using Even = Field<1, 1, bool>;
};

inline constexpr uint8_t kClearRedAlpha = 0x4F;
struct ClearRedAlpha {
    using Red = Field<0, 8>;
    using Alpha = Field<8, 8>;
};

inline constexpr uint8_t kClearGreenBlue = 0x50;
struct ClearGreenBlue {
    using Blue = Field<0, 8>;
    using Green = Field<8, 8>;
};

inline constexpr uint8_t kClearDepth = 0x51;
struct ClearDepth {
    using Depth = Field<0, 24>;
};

inline constexpr uint8_t kCopyControl = 0x52;
struct CopyControl {
    using Clear = Field<11, 1, bool>;
    using ToDisplay = Field<14, 1, bool>;
};

// Written once at start with 0x000F0F; nothing here decodes it.
inline constexpr uint8_t kBp58 = 0x58;

inline constexpr uint8_t kResetBP63 = 0x63;

inline constexpr uint8_t kTlutSource = 0x64;
inline constexpr uint8_t kTlutLoad = 0x65;
struct TlutLoad {
    using Name = Field<0, 10>;
    using EntriesMinusOne = Field<10, 10>;
    // GXLoadTlut writes the count over 14 bits and keeps the name's bits 20-23;
    // the handler reads the fields above.
    using WrittenEntriesMinusOne = Field<10, 14>;
    static constexpr uint32_t kWrittenNameMask = Name::kMask | Field<20, 4>::kMask;
};

inline constexpr uint8_t kFieldMode = 0x68;
struct FieldMode {
    using Enable = Field<0, 1, bool>;
};

// Texture maps 0-3 at the first addresses, 4-7 at the second (+0x20).
inline constexpr uint8_t kTexMode0 = 0x80;
inline constexpr uint8_t kTexMode1 = 0x84;
inline constexpr uint8_t kTexImage0 = 0x88;
inline constexpr uint8_t kTexImage1 = 0x8C;
inline constexpr uint8_t kTexImage2 = 0x90;
inline constexpr uint8_t kTexImage3 = 0x94;
inline constexpr uint8_t kTexTlut = 0x98;
inline constexpr uint8_t kSecondMapsOffset = 0x20;
constexpr uint8_t texture_register(uint8_t first, uint32_t map) {
    return static_cast<uint8_t>(first + (map & 3) + (map >= 4 ? kSecondMapsOffset : 0));
}
constexpr uint32_t texture_map_of(uint8_t address) { return (address & 3) + (address >= 0xA0 ? 4 : 0); }

enum class Wrap : uint32_t { clamp = 0, repeat = 1, mirror = 2 };
struct TexMode0 {
    using WrapS = Field<0, 2, Wrap>;
    using WrapT = Field<2, 2, Wrap>;
    using MagLinear = Field<4, 1, bool>;
    using MinFilter = Field<5, 3>;
    using Filters = Field<4, 4>;
    using NoEdgeLod = Field<8, 1, bool>;
    using LodBias = Field<9, 8>;
    using MaxAniso = Field<19, 2>;
    using BiasClamp = Field<21, 1, bool>;
    // Everything above the wrap modes: what a full LOD set-up writes.
    using LodSetUp = Field<4, 18>;
};
struct TexMode1 {
    using MinLod = Field<0, 8>;
    using MaxLod = Field<8, 8>;
};
struct TexImage0 {
    using WidthMinusOne = Field<0, 10>;
    using HeightMinusOne = Field<10, 10>;
    using Format = Field<20, 4>;
};

// A colour and an alpha register per TEV stage: colour at even addresses.
inline constexpr uint8_t kTevColorEnv0 = 0xC0;
inline constexpr uint8_t kTevAlphaEnv0 = 0xC1;
struct TevCombiner {
    using Bias = Field<16, 2>;
    using Subtract = Field<18, 1>;
    using Clamp = Field<19, 1, bool>;
    using Scale = Field<20, 2>;
    using Output = Field<22, 2>;
    // Compare operations keep their kind where the bias and scale go.
    static constexpr uint32_t kCompareBias = 3;
    using Operation = Field<16, 3>;
    using BiasAndScale = Field<16, 8>;
};
struct TevColorEnv : TevCombiner {
    using D = Field<0, 4>;
    using C = Field<4, 4>;
    using B = Field<8, 4>;
    using A = Field<12, 4>;
    using Inputs = Field<0, 16>;
};
struct TevAlphaEnv : TevCombiner {
    using RasSwap = Field<0, 2>;
    using TexSwap = Field<2, 2>;
    using Swaps = Field<0, 4>;
    using D = Field<4, 3>;
    using C = Field<7, 3>;
    using B = Field<10, 3>;
    using A = Field<13, 3>;
    using Inputs = Field<4, 12>;
};

// Two registers per TEV colour register: red and alpha at even addresses,
// blue and green at odd ones; a constant colour when Konst is set.
inline constexpr uint8_t kTevRegisterLow0 = 0xE0;
inline constexpr uint8_t kTevRegisterHigh0 = 0xE1;
struct TevRegister {
    using Low = SignedField<0, 11>;
    using High = SignedField<12, 11>;
    using KonstLow = Field<0, 8>;
    using KonstHigh = Field<12, 8>;
    using Konst = Field<23, 1, bool>;
};

inline constexpr uint8_t kFogRange = 0xE8;
struct FogRange {
    using Center = Field<0, 10>;
    using Enable = Field<10, 1, bool>;
};

// Five registers of two adjustment factors each.
inline constexpr uint8_t kFogRangeFactors0 = 0xE9;
inline constexpr uint32_t kFogRangeFactorRegisters = 5;
struct FogRangeFactors {
    using First = Field<0, 12>;
    using Second = Field<12, 12>;
};

// Fog A and C hold the high 20 bits of a float: sign, exponent and 11 bits of mantissa.
using FloatHigh20 = Field<0, 20>;
inline constexpr unsigned kFloatLow12 = 12;
inline constexpr uint8_t kFogA = 0xEE;
inline constexpr uint8_t kFogBMagnitude = 0xEF;
inline constexpr uint8_t kFogBShift = 0xF0;
inline constexpr uint8_t kFogType = 0xF1;
struct FogType {
    using CHigh20 = FloatHigh20;
    using Orthographic = Field<20, 1, bool>;
    using Function = Field<21, 3>;
};

inline constexpr uint8_t kFogColor = 0xF2;
struct FogColor {
    using Blue = Field<0, 8>;
    using Green = Field<8, 8>;
    using Red = Field<16, 8>;
};

inline constexpr uint8_t kAlphaCompare = 0xF3;
struct AlphaCompare {
    using Ref0 = Field<0, 8>;
    using Ref1 = Field<8, 8>;
    using Compare0 = Field<16, 3>;
    using Compare1 = Field<19, 3>;
    using Op = Field<22, 2>;
};

// Eight registers: two TEV stages' constant selections each, and half of a
// swap table (red and green at even addresses, blue and alpha at odd ones).
inline constexpr uint8_t kKonstSelect0 = 0xF6;
struct KonstSelect {
    using SwapFirst = Field<0, 2>;
    using SwapSecond = Field<2, 2>;
    using Swap = Field<0, 4>;
    static constexpr FieldAt color(uint32_t stage) { return {(stage & 1) ? 14u : 4u, 5}; }
    static constexpr FieldAt alpha(uint32_t stage) { return {(stage & 1) ? 19u : 9u, 5}; }
};

// A load of this address masks the next load: only its set bits change.
inline constexpr uint8_t kWriteMask = 0xFE;

}  // namespace platform::gx::bp
