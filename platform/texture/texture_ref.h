#pragma once
// A GPU texture shared between the texture caches, the renderer and the
// frames that use it: the texture, its sampling view and (for textures drawn
// into) its attachment view, with its size and formats.
//
// Threads: immutable once made; shared through std::shared_ptr.
#include <cstdint>
#include <memory>

#include "platform/gpu/webgpu.h"

namespace platform::gfx {

struct TextureRef {
    WGPUTexture texture = nullptr;
    WGPUTextureView view = nullptr;
    WGPUTextureView attachment_view = nullptr;
    WGPUExtent3D size{0, 1, 1};
    WGPUTextureFormat format = WGPUTextureFormat_Undefined;
    uint32_t mip_count = 1;
    uint32_t gx_format = 0;
    bool has_arbitrary_mips = false;
    bool is_replacement = false;

    TextureRef() = default;
    TextureRef(const TextureRef&) = delete;
    TextureRef& operator=(const TextureRef&) = delete;
    ~TextureRef() {
        if (attachment_view != nullptr) wgpuTextureViewRelease(attachment_view);
        if (view != nullptr) wgpuTextureViewRelease(view);
        if (texture != nullptr) wgpuTextureRelease(texture);
    }
};

inline uint32_t texture_width(const TextureRef& t) { return t.size.width; }
inline uint32_t texture_height(const TextureRef& t) { return t.size.height; }
inline uint32_t texture_format(const TextureRef& t) { return t.format; }
inline WGPUTexture texture_handle(const TextureRef& t) { return t.texture; }

// A texture that EFB copies draw into, in the format of gpu_format_for_gx
// (RGBA8 but for the palette and PC formats), usable as a render attachment, a
// copy target and for sampling.
std::shared_ptr<TextureRef> new_render_texture(uint32_t width, uint32_t height, uint32_t gx_format, const char* label);
// A texture in the EFB's colour format that copies land in unconverted, tagged GX_TF_RGBA8.
std::shared_ptr<TextureRef> new_resolve_texture(uint32_t width, uint32_t height, const char* label);

}  // namespace platform::gfx
