#pragma once
// The small types that go with a pipeline key: the attachments of the pass a
// pipeline draws into, the pipeline kinds, request priorities, the compiled
// result and the clear pipelines' configuration. Layout bytes are stored in
// the pipeline cache, so every padding byte is named and zero.
#include <cstddef>
#include <cstdint>

#include "platform/gfx/webgpu.h"

namespace platform::gfx {

// kind of a colour attachment
inline constexpr uint8_t kAttachmentMain = 0;
inline constexpr uint8_t kAttachmentNormals = 1;  // written only together with depth
inline constexpr uint8_t kAttachmentNone = 2;

struct ColorAttachmentLayout {
    uint8_t kind = kAttachmentNone;
    uint8_t padding[3] = {};
    uint32_t format = 0;  // WGPUTextureFormat
    uint32_t width = 0;   // the next two describe the attachment to the pass only
    uint32_t height = 0;
};
static_assert(sizeof(ColorAttachmentLayout) == 16);

struct RenderTargetLayout {
    uint64_t hash = 0;
    uint32_t color_count = 0;
    ColorAttachmentLayout colors[8];
    uint32_t depth_format = 0;  // 0: no depth attachment
    uint32_t sample_count = 1;
    uint32_t zero = 0;
};
static_assert(sizeof(RenderTargetLayout) == 152);
static_assert(offsetof(RenderTargetLayout, colors) == 12);
static_assert(offsetof(RenderTargetLayout, depth_format) == 140);

// XXH3-64 (seed 0) of the count, each used attachment's kind and format, the
// depth format and the sample count: what a pipeline depends on.
uint64_t compute_layout_hash(const RenderTargetLayout& layout);
// Stores compute_layout_hash in layout.hash.
void update_layout_hash(RenderTargetLayout& layout);

enum class ShaderType : uint8_t {
    Clear = 0,
    GX = 1,
};

enum class PipelinePriority : uint8_t {
    Low = 0,   // compiled ahead of need from the cache
    High = 1,  // a draw of the current frame waits for it
};

// `alpha` is the alpha-only prepass, null unless the configuration needs one.
// Each handle is one counted reference.
struct CompiledPipeline {
    WGPURenderPipeline main = nullptr;
    WGPURenderPipeline alpha = nullptr;
};

namespace clear {

inline constexpr uint32_t kClearConfigVersion = 5;

struct PipelineConfig {
    uint32_t version = kClearConfigVersion;
    uint8_t color = 1;
    uint8_t alpha = 1;
    uint8_t depth = 1;
    uint8_t zero = 0;
};
static_assert(sizeof(PipelineConfig) == 8);

}  // namespace clear

}  // namespace platform::gfx
