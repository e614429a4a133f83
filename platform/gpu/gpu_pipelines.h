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

}  // namespace platform::gpu
