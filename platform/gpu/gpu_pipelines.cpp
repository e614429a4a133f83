/*
 * Each builder fills zero-initialised descriptors on its own stack, linked by pointers to one
 * another, and passes the outermost to WebGPU in a single call, so the links need to hold only
 * until that call returns. The handle that comes back is the caller's to release.
 * overwritten_target creates no object; it only fills in a record for a pass descriptor.
 */
#include "platform/gpu/gpu_pipelines.h"

#include "platform/gpu/gpu_device.h"
#include "platform/gpu/gpu_request.h"

namespace platform::gpu {

WGPUShaderModule create_wgsl_module(const char* label, std::string_view wgsl) {
    WGPUShaderSourceWGSL source{};
    source.chain.sType = WGPUSType_ShaderSourceWGSL;
    // The length travels with the pointer, so the source needs no terminating NUL.
    source.code = WGPUStringView{wgsl.data(), wgsl.size()};
    WGPUShaderModuleDescriptor d{};
    d.nextInChain = &source.chain;
    d.label = string_view(label);
    return wgpuDeviceCreateShaderModule(device_handle(), &d);
}

WGPUPipelineLayout create_pipeline_layout(WGPUBindGroupLayout group) {
    WGPUPipelineLayoutDescriptor d{};
    d.bindGroupLayoutCount = 1;
    d.bindGroupLayouts = &group;
    return wgpuDeviceCreatePipelineLayout(device_handle(), &d);
}

WGPURenderPipeline create_fullscreen_pipeline(const char* label, WGPUPipelineLayout layout, WGPUShaderModule module,
                                              const char* fragment_entry, WGPUTextureFormat format,
                                              const WGPUBlendState* blend) {
    WGPUColorTargetState target{};
    target.format = format;
    target.blend = blend;
    target.writeMask = WGPUColorWriteMask_All;
    WGPUFragmentState fragment{};
    fragment.module = module;
    fragment.entryPoint = string_view(fragment_entry);
    fragment.targetCount = 1;
    fragment.targets = &target;
    WGPURenderPipelineDescriptor d{};
    d.label = string_view(label);
    d.layout = layout;
    d.vertex.module = module;
    // Both stages come from one module, so it must define vs_main beside fragment_entry.
    d.vertex.entryPoint = string_view("vs_main");
    d.primitive.topology = WGPUPrimitiveTopology_TriangleList;
    d.primitive.frontFace = WGPUFrontFace_CCW;
    d.primitive.cullMode = WGPUCullMode_None;
    d.multisample.count = 1;
    // The mask has to be set: left at zero, it would discard every sample.
    d.multisample.mask = 0xFFFFFFFF;
    d.fragment = &fragment;
    return wgpuDeviceCreateRenderPipeline(device_handle(), &d);
}

WGPURenderPassColorAttachment overwritten_target(WGPUTextureView view) {
    WGPURenderPassColorAttachment color{};
    color.view = view;
    // Zero would name slice 0, which is valid only for 3D views.
    color.depthSlice = WGPU_DEPTH_SLICE_UNDEFINED;
    color.loadOp = WGPULoadOp_Load;
    color.storeOp = WGPUStoreOp_Store;
    return color;
}

}  // namespace platform::gpu
