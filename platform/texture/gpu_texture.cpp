// Render and resolve textures.
//
// Threads: see gpu_texture.h.
#include "platform/texture/gpu_texture.h"

#include <string>

#include "platform/gfx/gpu_device.h"
#include "platform/gfx/gpu_request.h"

namespace platform::gfx {

namespace {

TextureRef make_texture(uint32_t width, uint32_t height, WGPUTextureFormat format, WGPUTextureUsage usage,
                        uint32_t gx_format, const char* label) {
    TextureRef texture = std::make_shared<GpuTexture>();
    texture->size = {width, height, 1};
    texture->format = format;
    texture->gx_format = gx_format;
    WGPUDevice device = platform::gpu::device_handle();
    if (device == nullptr) return texture;
    WGPUTextureDescriptor d{};
    d.label = platform::gpu::string_view(label);
    d.usage = usage;
    d.dimension = WGPUTextureDimension_2D;
    d.size = texture->size;
    d.format = format;
    d.mipLevelCount = 1;
    d.sampleCount = 1;
    texture->texture = wgpuDeviceCreateTexture(device, &d);
    if (texture->texture == nullptr) return texture;
    const std::string view_label = std::string(label) + " view";
    WGPUTextureViewDescriptor v{};
    v.label = platform::gpu::string_view(view_label.c_str());
    v.format = format;
    v.dimension = WGPUTextureViewDimension_2D;
    v.mipLevelCount = 1;
    v.arrayLayerCount = 1;
    v.aspect = WGPUTextureAspect_All;
    texture->view = wgpuTextureCreateView(texture->texture, &v);
    if (texture->view != nullptr) {
        wgpuTextureViewAddRef(texture->view);
        texture->attachment_view = texture->view;
    }
    return texture;
}

}  // namespace

GpuTexture::~GpuTexture() {
    if (attachment_view != nullptr) wgpuTextureViewRelease(attachment_view);
    if (view != nullptr) wgpuTextureViewRelease(view);
    if (texture != nullptr) wgpuTextureRelease(texture);
}

WGPUTextureFormat gpu_format_for_gx(uint32_t gx_format) {
    const platform::gpu::DeviceFeatures& features = platform::gpu::features();
    switch (gx_format) {
    case 8:
    case 9:
    case 10: return WGPUTextureFormat_R16Sint;
    case 65: return features.texture_component_swizzle ? WGPUTextureFormat_R8Unorm : WGPUTextureFormat_RGBA8Unorm;
    case 67: return features.texture_component_swizzle ? WGPUTextureFormat_RG8Unorm : WGPUTextureFormat_RGBA8Unorm;
    case 78: return features.texture_compression_bc ? WGPUTextureFormat_BC1RGBAUnorm : WGPUTextureFormat_RGBA8Unorm;
    default: return WGPUTextureFormat_RGBA8Unorm;
    }
}

TextureRef new_render_texture(uint32_t width, uint32_t height, uint32_t gx_format, const char* label) {
    return make_texture(width, height, gpu_format_for_gx(gx_format),
                        WGPUTextureUsage_TextureBinding | WGPUTextureUsage_RenderAttachment, gx_format, label);
}

TextureRef new_resolve_texture(uint32_t width, uint32_t height, uint32_t gx_format, const char* label) {
    return make_texture(width, height, platform::gpu::surface_format(),
                        WGPUTextureUsage_CopyDst | WGPUTextureUsage_TextureBinding |
                            WGPUTextureUsage_RenderAttachment,
                        gx_format, label);
}

}  // namespace platform::gfx
