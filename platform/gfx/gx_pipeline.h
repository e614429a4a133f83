#pragma once
// GX render pipelines and EFB clear pipelines: the compile steps that turn a
// configuration and a render-target layout into WebGPU render pipelines, and
// the encoders of recorded GX draws and clears.
//
// Threads: the create functions run on the pipeline compile thread (or the
// requesting thread when compiling is not threaded) and read only their
// arguments, the device and its features; the encoders run on the render worker.
#include <cstdint>
#include <string>

#include "platform/gpu/pipeline_types.h"
#include "platform/gx/pipeline_config.h"
#include "platform/gx/renderer_services.h"
#include "platform/gx/shader_gen.h"

namespace platform::gx {

WGPUBlendFactor blend_factor(uint32_t factor, bool destination);
// The blend state of attachment 0; fatal for modes, logic ops and factors it cannot express.
WGPUBlendState blend_state(const PipelineConfig& config, bool dual_source);
WGPUCompareFunction depth_compare_function(uint32_t depth_func);
WGPUCullMode cull_mode(uint32_t mode);
// Consumes the module reference.
WGPURenderPipeline create_render_pipeline(const PipelineConfig& config, const platform::gfx::RenderTargetLayout& layout,
                                          PipelineVariant variant, WGPUShaderModule module, const std::string& label);
// The variants a configuration needs for a layout: the main one and, when the
// constant alpha cannot ride along, the alpha-only prepass.
struct VariantPlan {
    PipelineVariant main;
    bool prepass = false;
    PipelineVariant alpha;
};
VariantPlan plan_variants(const PipelineConfig& config, const platform::gfx::RenderTargetLayout& layout,
                          bool dual_source_blending);
platform::gfx::CompiledPipeline create_pipeline(const PipelineConfig& config,
                                                const platform::gfx::RenderTargetLayout& layout);

std::string clear_shader_source(const platform::gfx::clear::PipelineConfig& config,
                                const platform::gfx::RenderTargetLayout& layout);
WGPUColorWriteMask clear_write_mask(uint8_t color, uint8_t alpha);
WGPURenderPipeline create_clear_pipeline(const platform::gfx::clear::PipelineConfig& config,
                                         const platform::gfx::RenderTargetLayout& layout);

void encode_draw(const DrawRecord& draw, uint32_t immediate_offset, WGPURenderPassEncoder encoder);
// Forgets the groups bound by encode_draw: a new pass starts with nothing bound,
// and a command that binds its own groups leaves the draws' groups unknown.
void forget_pass_bindings();

// Installs both compile steps in the pipeline layer.
void install_pipeline_builders();

}  // namespace platform::gx
