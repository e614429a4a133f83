#pragma once
// The GX pipeline configuration: everything of the GX state that changes the
// generated shader or the fixed-function pipeline state, compared, hashed and
// stored byte for byte.
#include <cstddef>
#include <cstdint>

#include "platform/gx/pipeline_records.h"

namespace platform::gx {

inline constexpr uint32_t kPipelineConfigVersion = 13;

struct VertexAttr {
    uint8_t input_type = 0;
    uint8_t component_count = 0xFF;
    uint8_t component_type = 0xFF;
    uint8_t offset = 0;
    uint8_t stride = 0;
    uint8_t frac = 0;
    uint8_t little_endian = 1;
    uint8_t nbt3 = 0;
};
static_assert(sizeof(VertexAttr) == 8);

struct SwapTableEntry {
    uint32_t red = 0, green = 1, blue = 2, alpha = 3;
};

struct PipelineConfig {
    uint32_t version = kPipelineConfigVersion;
    uint32_t reserved = 1;
    uint8_t fog_type = 0;
    uint8_t vertex_size = 0;
    uint8_t draw_flags = 0;
    uint8_t zero = 0;
    VertexAttr attrs[26];
    SwapTableEntry tev_swap_table[4];
    TevStage tev_stages[16];
    uint32_t tev_stage_count = 0;
    ColorChannel channels[4];
    TexGen tex_gens[8];
    uint32_t alpha_compare[5] = {7, 0, 0, 7, 0};
    IndStage ind_stages[4];
    uint32_t ind_stage_count = 0;
    uint32_t depth_func = 3;
    uint32_t cull_mode = 0;
    uint32_t blend_mode = 0;
    uint32_t blend_src = 4;
    uint32_t blend_dst = 5;
    uint32_t logic_op = 0;
    uint32_t dst_alpha = 0xFFFFFFFF;
    float depth_bias = 0.0f;
    float depth_bias_slope = 0.0f;
    float depth_bias_clamp = 0.0f;
    uint8_t depth_compare = 1;
    uint8_t depth_update = 1;
    uint8_t alpha_update = 0;
    uint8_t color_update = 1;
};
static_assert(sizeof(PipelineConfig) == 2772);
static_assert(offsetof(PipelineConfig, attrs) == 12);
static_assert(offsetof(PipelineConfig, tev_stages) == 284);
static_assert(offsetof(PipelineConfig, depth_func) == 2728);

}  // namespace platform::gx
