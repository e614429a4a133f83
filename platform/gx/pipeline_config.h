#pragma once
// The GX pipeline configuration: all of the GX state that changes the
// generated shader or the fixed-function pipeline state, as one plain record.
// Its bytes are the pipeline key: they are hashed, compared and stored in the
// pipeline cache as they are, so every padding byte is named and zero.
//
// Threads: populate_pipeline_config runs on the "Platform FIFO processor"
// thread, which owns the decoded state; other threads only see copies.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/gpu/pipeline_types.h"
#include "platform/gx/decoded_state.h"
#include "platform/gx/pipeline_records.h"

namespace platform::gx {

inline constexpr uint32_t kPipelineConfigVersion = 13;
inline constexpr uint32_t kDstAlphaOff = 0xFFFFFFFF;
// The cull mode that removes every triangle and quad.
inline constexpr uint32_t kCullAll = 3;
// The largest depth bias, in depth units, that a pipeline takes.
inline constexpr float kMaxDepthBiasUnits = 1 << 30;

// One vertex attribute as the vertex shader fetches it.
struct VertexAttrDesc {
    uint8_t input_type = 0;         // 0 none, 1 direct, 2 8-bit index, 3 16-bit index
    uint8_t component_count = 0xFF;
    uint8_t component_type = 0xFF;  // colour format for the two colour attributes
    uint8_t offset = 0;             // of the data or index inside one vertex
    uint8_t stride = 0;             // of the indexed array
    uint8_t frac = 0;
    uint8_t little_endian = 1;      // of the indexed array
    uint8_t nbt3 = 0;               // normal, binormal and tangent have separate indices
};
static_assert(sizeof(VertexAttrDesc) == 8);

struct SwapTableDesc {
    uint32_t red = 0, green = 1, blue = 2, alpha = 3;
};
static_assert(sizeof(SwapTableDesc) == 16);

struct AlphaCompareDesc {
    uint32_t comp0 = 7;
    uint32_t ref0 = 0;
    uint32_t op = 0;
    uint32_t comp1 = 7;
    uint32_t ref1 = 0;
};
static_assert(sizeof(AlphaCompareDesc) == 20);

using TevStageDesc = TevStage;
using ChannelDesc = ColorChannel;
using TexGenDesc = TexGen;
using IndStageDesc = IndStage;

// Bits of ShaderSection::draw_flags.
inline constexpr uint8_t kPrimitiveClassMask = 0x03;  // 0 triangles, 1 lines, 2 line strip, 3 points
inline constexpr uint8_t kFogRangeAdjust = 0x04;

// Everything the generated WGSL depends on; it starts 8 bytes into the
// configuration and is hashed on its own for the shader module's label.
struct ShaderSection {
    uint8_t fog_type = 0;
    uint8_t vertex_size = 0;
    uint8_t draw_flags = 0;
    uint8_t zero = 0;
    VertexAttrDesc attrs[kVertexAttributeCount];
    SwapTableDesc tev_swap_table[4];
    TevStageDesc tev_stages[16];
    uint32_t tev_stage_count = 0;
    ChannelDesc channels[4];  // colour 0, colour 1, alpha 0, alpha 1
    TexGenDesc tex_gens[8];
    AlphaCompareDesc alpha_compare;
    IndStageDesc ind_stages[4] = {};
    uint32_t ind_stage_count = 0;

    uint8_t primitive_class() const { return draw_flags & kPrimitiveClassMask; }
};
static_assert(sizeof(ShaderSection) == 2720);
static_assert(offsetof(ShaderSection, attrs) == 4);
static_assert(offsetof(ShaderSection, tev_swap_table) == 212);
static_assert(offsetof(ShaderSection, tev_stages) == 276);
static_assert(offsetof(ShaderSection, tev_stage_count) == 2388);
static_assert(offsetof(ShaderSection, channels) == 2392);
static_assert(offsetof(ShaderSection, tex_gens) == 2472);
static_assert(offsetof(ShaderSection, alpha_compare) == 2632);
static_assert(offsetof(ShaderSection, ind_stages) == 2652);
static_assert(offsetof(ShaderSection, ind_stage_count) == 2716);

struct PipelineConfig {
    uint32_t version = kPipelineConfigVersion;
    uint32_t reserved = 1;
    ShaderSection shader;
    uint32_t depth_func = 0;
    uint32_t cull_mode = 0;  // 0 none, 1 front, 2 back, 3 all (kCullAll)
    uint32_t blend_mode = 0; // 0 none, 1 blend, 2 logic operation, 3 subtract
    uint32_t blend_src = 0;
    uint32_t blend_dst = 0;
    uint32_t logic_op = 0;
    uint32_t dst_alpha = kDstAlphaOff;
    float depth_bias = 0.0f;
    float depth_bias_slope = 0.0f;
    float depth_bias_clamp = 0.0f;
    uint8_t depth_compare = 0;
    uint8_t depth_update = 0;
    uint8_t alpha_update = 0;
    uint8_t color_update = 0;
};
static_assert(sizeof(PipelineConfig) == 2772);
static_assert(offsetof(PipelineConfig, shader) == 8);
static_assert(offsetof(PipelineConfig, depth_func) == 2728);
static_assert(offsetof(PipelineConfig, dst_alpha) == 2752);
static_assert(offsetof(PipelineConfig, depth_compare) == 2768);

// Overwrites `config` from `state` for a draw of `primitive` (the opcode byte,
// 0x80 to 0xB8) in vertex format `vertex_format` (0 to 7). Fatal for a vertex
// descriptor type or attribute format that no vertex can have.
void populate_pipeline_config(PipelineConfig& config, uint8_t primitive, uint32_t vertex_format,
                              const DecodedGXState& state);
// The same from the process's decoded state.
void populate_pipeline_config(PipelineConfig& config, uint8_t primitive, uint32_t vertex_format);

// Whether the pipeline and its shader can be built from `config`; false with the
// reason (a blend, depth or cull value the pipeline lacks, a depth bias out of
// range, or what the shader generator refuses).
bool pipeline_config_usable(const PipelineConfig& config, std::string* why);
// The same for an EFB clear pipeline: its write flags are 0 or 1.
bool clear_pipeline_config_usable(const gfx::clear::PipelineConfig& config, std::string* why);

}  // namespace platform::gx
