#pragma once
// The small records that key and hold render pipelines: the render-target
// layout of a pass, the pipeline kinds and priorities, the compiled pair and
// the EFB clear configuration. Their bytes are hashed and stored, so every
// padding byte is named and zero.
#include <cstddef>
#include <cstdint>

#include "platform/gpu/webgpu.h"

namespace platform::gfx {

struct RenderTargetColor {
    uint8_t kind = 2;  // 0 main colour, 1 written with depth (normals), 2 none
    uint8_t padding[3] = {};
    uint32_t format = 0;
    uint32_t width = 0;  // describes the attachment to the pass; not hashed
    uint32_t height = 0;
};
static_assert(sizeof(RenderTargetColor) == 16);

struct RenderTargetLayout {
    uint64_t hash = 0;
    uint32_t color_count = 0;
    RenderTargetColor colors[8];
    uint32_t depth_format = 0;
    uint32_t sample_count = 1;
    uint32_t padding = 0;
};
static_assert(sizeof(RenderTargetLayout) == 152);

// XXH3-64 over the colour count, the kind and format of each attachment in
// use, the depth format and the sample count.
uint64_t layout_hash(const RenderTargetLayout& layout);
inline void update_layout_hash(RenderTargetLayout& layout) { layout.hash = layout_hash(layout); }

// The GX pipeline configuration's version field and size, as the cache stores them.
inline constexpr uint32_t kGxConfigVersion = 13;
inline constexpr size_t kGxConfigBytes = 2772;

enum class ShaderType : uint8_t { Clear = 0, Gx = 1 };
enum class PipelinePriority : uint8_t { Low = 0, High = 1 };

struct CompiledPipeline {
    WGPURenderPipeline main = nullptr;
    WGPURenderPipeline alpha = nullptr;  // the alpha-only prepass, when one is needed
};

namespace clear {

inline constexpr uint32_t kConfigVersion = 5;

struct PipelineConfig {
    uint32_t version = kConfigVersion;
    uint8_t color = 1;
    uint8_t alpha = 1;
    uint8_t depth = 1;
    uint8_t zero = 0;
};
static_assert(sizeof(PipelineConfig) == 8);

}  // namespace clear

}  // namespace platform::gfx
