#pragma once
// The XF (transform unit) registers and memory: each register's index above
// kRegisterBase and the fields of its word, declared once for the GX API that
// writes them and the handlers that decode them (xf_images[kChannelCount]).
#include <cstdint>

#include "platform/gx/register_bits.h"

namespace platform::gx::xf {

// Memory below the registers, by XF address.
inline constexpr uint16_t kPositionMatrixMemory = 0x0000;  // 4 words a row, 3 rows a matrix
inline constexpr uint16_t kNormalMatrixMemory = 0x0400;    // 3 x 3 words a matrix
inline constexpr uint16_t kPostMatrixMemory = 0x0500;
inline constexpr uint16_t kLightMemory = 0x0600;
inline constexpr uint16_t kLightWords = 16;

// The registers start here; their indices below are relative to it.
// The viewport's depth scale: the 24-bit depth buffer's largest value.
inline constexpr float kDepthRange = 16777215.0f;

inline constexpr uint16_t kRegisterBase = 0x1000;
constexpr uint16_t address(uint32_t index) { return static_cast<uint16_t>(kRegisterBase + index); }

// Written once at start with 0x3F and 1; nothing here decodes them.
inline constexpr uint8_t kRegister00 = 0x00;
inline constexpr uint8_t kRegister12 = 0x12;

inline constexpr uint8_t kClipControl = 0x05;

// What each vertex carries to the transform unit.
inline constexpr uint8_t kVertexSpecs = 0x08;
struct VertexSpecs {
    using Colors = Field<0, 2>;
    using Normals = Field<2, 2>;  // 1 a normal, 2 also binormals
    using TexCoords = Field<4, 4>;
};

// Paired with the generation mode's count (BP 0x00).
inline constexpr uint8_t kChannelCount = 0x09;

// Colour and alpha of channels 0 and 1 share these words.
inline constexpr uint8_t kAmbientColor0 = 0x0A;
inline constexpr uint8_t kMaterialColor0 = 0x0C;

// Colour 0, colour 1, alpha 0, alpha 1.
inline constexpr uint8_t kChannelControl0 = 0x0E;
inline constexpr uint32_t kChannelControls = 4;
struct ChannelControl {
    using MaterialFromVertex = Field<0, 1, bool>;
    using Lighting = Field<1, 1, bool>;
    using LightsLow = Field<2, 4>;   // lights 0-3
    using AmbientFromVertex = Field<6, 1, bool>;
    using DiffuseFunction = Field<7, 2>;
    using AttenuationNotSpot = Field<9, 1, bool>;
    using Attenuation = Field<10, 1, bool>;
    using LightsHigh = Field<11, 4>;  // lights 4-7
};

// Paired with CP 0x30 and 0x40.
inline constexpr uint8_t kMatrixIndexA = 0x18;
inline constexpr uint8_t kMatrixIndexB = 0x19;
struct MatrixIndexA {
    using Position = Field<0, 6>;
    // Texture coordinates 0-3.
    static constexpr FieldAt tex_coord(uint32_t coord) { return {6 + 6 * coord, 6}; }
};
struct MatrixIndexB {
    // Texture coordinates 4-7.
    static constexpr FieldAt tex_coord(uint32_t coord) { return {6 * (coord - 4), 6}; }
};

// Loaded as groups of words: six floats, and six floats and the type.
inline constexpr uint8_t kViewport = 0x1A;
inline constexpr uint32_t kViewportWords = 6;
inline constexpr uint8_t kProjection = 0x20;
inline constexpr uint32_t kProjectionWords = 7;

// Paired with the generation mode's count (BP 0x00).
inline constexpr uint8_t kTexGenCount = 0x3F;

// One per texture coordinate.
inline constexpr uint8_t kTexGen0 = 0x40;
enum class TexGenKind : uint32_t { regular = 0, bump = 1, color0 = 2, color1 = 3 };
struct TexGen {
    using ThreeRows = Field<1, 1, bool>;  // a 3x4 matrix (STQ) rather than 2x4
    using InputFormAbc1 = Field<2, 1, bool>;  // three input components rather than two
    using Kind = Field<4, 3, TexGenKind>;
    using SourceRow = Field<7, 5>;
    using BumpSource = Field<12, 3>;
    using BumpLight = Field<15, 3>;
};

inline constexpr uint8_t kPostTransform0 = 0x50;
struct PostTransform {
    using MatrixMinus64 = Field<0, 6>;
    using Normalize = Field<8, 1, bool>;
};

}  // namespace platform::gx::xf
