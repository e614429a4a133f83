// The converter's entry point for the renderer: the device's optional
// features decide how the PC formats are uploaded.
#include "platform/gpu/gpu_device.h"
#include "platform/texture/texture_convert.h"

namespace platform::texture {

ConvertedTexture convert_texture(uint32_t format, uint32_t width, uint32_t height, uint32_t mip_count,
                                 ByteSpan data) {
    const platform::gpu::DeviceFeatures& device = platform::gpu::features();
    return convert_texture(format, width, height, mip_count, data,
                           TextureFeatures{device.texture_component_swizzle, device.texture_compression_bc});
}

}  // namespace platform::texture
