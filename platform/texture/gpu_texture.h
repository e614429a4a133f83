#pragma once
// GPU textures behind shared references: render textures that GPU passes
// draw into and resolve textures in the surface's colour format, as the EFB
// copies make them.
//
// Threads: any thread with the device up. A TextureRef may be shared between
// threads; its fields are fixed before other threads see it.
#include <cstdint>
#include <memory>

#include "platform/gfx/webgpu.h"

namespace platform::gfx {

inline constexpr uint32_t kNoGxFormat = 0xFFFFFFFF;

struct GpuTexture {
    WGPUTexture texture = nullptr;
    WGPUTextureView view = nullptr;
    WGPUTextureView attachment_view = nullptr;  // render and resolve textures only
    WGPUExtent3D size{0, 0, 1};
    uint32_t format = 0;  // WGPUTextureFormat
    uint32_t mip_count = 1;
    uint32_t gx_format = kNoGxFormat;
    bool has_arbitrary_mips = false;
    bool is_replacement = false;

    GpuTexture() = default;
    GpuTexture(const GpuTexture&) = delete;
    GpuTexture& operator=(const GpuTexture&) = delete;
    ~GpuTexture();
};
using TextureRef = std::shared_ptr<GpuTexture>;

// The WebGPU format a render texture of that GX format takes.
WGPUTextureFormat gpu_format_for_gx(uint32_t gx_format);
// One level, sampled and drawn into, no data.
TextureRef new_render_texture(uint32_t width, uint32_t height, uint32_t gx_format, const char* label);
// One level in the surface's colour format, copied into, sampled and drawn into.
TextureRef new_resolve_texture(uint32_t width, uint32_t height, uint32_t gx_format, const char* label);

}  // namespace platform::gfx
