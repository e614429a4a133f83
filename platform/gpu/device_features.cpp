/*
 * Picks from an adapter's offered features those the program has a use for, and records each one
 * twice: as a flag for code that asks later, and in the list passed on when the device is
 * requested. Offers it does not know are passed over without a message. One feature, implicit
 * device synchronization, decides the result: without it the adapter is refused.
 */
#include "platform/gpu/device_features.h"

#include <fmt/format.h>

#include <string>

#include "platform/base/log.h"
#include "platform/gpu/webgpu_names.h"

namespace platform::gpu {
namespace {

const LogModule kLog{"platform::gpu"};

}  // namespace

bool choose_device_features(WGPUBackendType backend, const WGPUFeatureName* offered, size_t count,
                            DeviceFeatures* features, std::vector<WGPUFeatureName>* wanted) {
    *features = {};
    // Both outputs start afresh, so the caller may reuse them for another adapter without carrying
    // over the last one's features.
    wanted->clear();
    std::string names;
    for (size_t i = 0; i < count; ++i) {
        bool* flag = nullptr;
        switch (offered[i]) {
        case WGPUFeatureName_CoreFeaturesAndLimits: flag = &features->core_features_and_limits; break;
        case WGPUFeatureName_TextureCompressionBC: flag = &features->texture_compression_bc; break;
        case WGPUFeatureName_TextureCompressionASTC: flag = &features->texture_compression_astc; break;
        case WGPUFeatureName_DualSourceBlending: flag = &features->dual_source_blending; break;
        case WGPUFeatureName_ImplicitDeviceSynchronization: flag = &features->implicit_device_synchronization; break;
        default: break;
        }
        // Stays null for a feature outside the switch, which is then not requested either. A new
        // feature needs a field in the struct and a case above.
        if (flag == nullptr) continue;
        *flag = true;
        wanted->push_back(offered[i]);
        names += fmt::format("\n  {}", feature_name(offered[i]));
    }
    if (!features->implicit_device_synchronization) {
        // The FIFO processor, the main thread and the render worker all make and
        // release textures, buffers and bind groups; without the library's device
        // lock those calls race with the worker's submits.
        kLog.error("The {} graphics adapter does not offer {}, which drawing from several threads needs; {} is "
                   "not used",
                   backend_type_name(backend), feature_name(WGPUFeatureName_ImplicitDeviceSynchronization),
                   backend_type_name(backend));
        // The flags and the list are already filled with the other features here, so only the
        // return value tells that the adapter is refused.
        return false;
    }
    kLog.info("Enabling features: {}", names);
    return true;
}

}  // namespace platform::gpu
