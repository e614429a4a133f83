// Textures that EFB copies land in.
//
// Threads: any thread with the device up.
#include "platform/texture/texture_ref.h"



#include "platform/gpu/gpu_device.h"
#include "platform/gpu/gpu_request.h"
#include "platform/texture/gpu_texture.h"

namespace platform::gfx {

namespace {

std::shared_ptr<TextureRef> make(uint32_t width, uint32_t height, WGPUTextureFormat format, uint32_t gx_format,
                                 const char* label) {
    auto ref = std::make_shared<TextureRef>();
    ref->size = {width, height, 1};
    ref->format = format;
    ref->gx_format = gx_format;
    WGPUDevice device = platform::gpu::device_handle();
    if (device == nullptr) return ref;
    WGPUTextureDescriptor d{};
    d.label = platform::gpu::string_view(label);
    d.usage = WGPUTextureUsage_TextureBinding | WGPUTextureUsage_CopyDst | WGPUTextureUsage_CopySrc |
              WGPUTextureUsage_RenderAttachment;
    d.dimension = WGPUTextureDimension_2D;
    d.size = ref->size;
    d.format = format;
    d.mipLevelCount = 1;
    d.sampleCount = 1;
    ref->texture = wgpuDeviceCreateTexture(device, &d);
    if (ref->texture == nullptr) return ref;
    ref->view = create_view(ref->texture, format, 1, label);
    // Drawn into through the same view it is sampled through.
    if (ref->view != nullptr) {
        wgpuTextureViewAddRef(ref->view);
        ref->attachment_view = ref->view;
    }
    return ref;
}

}  // namespace

std::shared_ptr<TextureRef> new_render_texture(uint32_t width, uint32_t height, uint32_t gx_format, const char* label) {
    // A texture drawn into takes the format alone, never a view swizzle.
    return make(width, height, gpu_format_for_gx(gx_format), gx_format, label);
}

std::shared_ptr<TextureRef> new_resolve_texture(uint32_t width, uint32_t height, const char* label) {
    return make(width, height, platform::gpu::surface_format(), 6, label);
}

}  // namespace platform::gfx
