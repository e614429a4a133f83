#pragma once
// The optional features the device is made with, chosen from what the adapter
// offers. No state.
#include <vector>

#include "platform/gpu/webgpu.h"

namespace platform::gpu {

struct DeviceFeatures {
    bool core_features_and_limits = false;
    bool dual_source_blending = false;
    bool texture_compression_bc = false;
    bool texture_compression_astc = false;
    // Always asked for: textures, buffers and bind groups are made and released on
    // several threads while the render worker submits.
    bool implicit_device_synchronization = false;
    // Never set: this Dawn names no such feature and has no struct to chain a
    // swizzle to a texture view.
    bool texture_component_swizzle = false;
};

// The features of `offered` this program uses, into `features` and `wanted` (the
// list the device is asked for). False, after one error line naming the adapter's
// backend, when the offer lacks one the program cannot do without.
bool choose_device_features(WGPUBackendType backend, const WGPUFeatureName* offered, size_t count,
                            DeviceFeatures* features, std::vector<WGPUFeatureName>* wanted);

}  // namespace platform::gpu
