// The one call into the GPU implementation that the shader generator's file
// holds: the fuzz targets check configurations and never make a module.
#include "platform/gpu/webgpu.h"

extern "C" WGPUShaderModule wgpuDeviceCreateShaderModule(WGPUDevice, const WGPUShaderModuleDescriptor*) {
    return nullptr;
}
