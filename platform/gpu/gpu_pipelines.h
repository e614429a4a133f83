#pragma once
// Shader modules and the full-screen pipelines that the copy, conversion and present
// passes share: one triangle from the vertex index ("vs_main"), one colour target,
// no depth, no culling. Created on the shared device.
#include <string_view>

#include "platform/gpu/webgpu.h"

namespace platform::gpu {

WGPUShaderModule create_wgsl_module(const char* label, std::string_view wgsl);
WGPUPipelineLayout create_pipeline_layout(WGPUBindGroupLayout group);
// blend: null for a plain write.
WGPURenderPipeline create_fullscreen_pipeline(const char* label, WGPUPipelineLayout layout, WGPUShaderModule module,
                                              const char* fragment_entry, WGPUTextureFormat format,
                                              const WGPUBlendState* blend);

// The colour attachment of a pass whose full-screen triangle writes every texel of
// `view` without blending: it loads, since a clear under it would be a whole-target
// fill that a software device pays for on every pass.
WGPURenderPassColorAttachment overwritten_target(WGPUTextureView view);

}  // namespace platform::gpu
