#pragma once
// GPU textures behind shared references: static textures filled from GX or
// PC data level by level, render textures that GPU passes draw into, resolve
// textures in the surface's colour format, and the facts about GPU texture
// formats (block size, bytes of a mip chain) the texture code asks for.
//
// Threads: new_static_texture_2d and write_texture record texture writes into
// the frame being recorded (FIFO processor thread, or the main thread while
// the FIFO is drained); without a frame they write through the queue at once,
// under the queue's lock, on whichever thread calls them.
// set_frame_upload runs on the main thread while nothing uploads.
// The other functions keep no state and run on any thread. A TextureHandle may be
// shared between threads; its fields are fixed before other threads see it.
#include <cstdint>
#include <memory>

#include "platform/gpu/gpu_device.h"
#include "platform/gpu/webgpu.h"
#include "platform/texture/texture_convert.h"
#include "platform/texture/texture_ref.h"

namespace platform::gfx {

using platform::texture::ByteSpan;

inline constexpr uint32_t kNoGxFormat = 0xFFFFFFFF;

using TextureHandle = std::shared_ptr<TextureRef>;

struct TextureFormatInfo {
    uint8_t block_width = 1;
    uint8_t block_height = 1;
    uint8_t block_bytes = 4;
    bool compressed = false;
};

// The channels a static texture's view reads, where the device can reorder them.
enum class ViewSwizzle : uint8_t {
    None,
    RedEverywhere,           // (R, R, R, R)
    RedColourAndGreenAlpha,  // (R, R, R, G)
};

struct GxTextureLayout {
    WGPUTextureFormat format = WGPUTextureFormat_RGBA8Unorm;
    ViewSwizzle swizzle = ViewSwizzle::None;  // static textures only: a render texture never swizzles
};

// How a texture of that GX format is held on a device with `features`: the
// one-channel and two-channel PC formats stay that small only where a view can
// spread their channels; elsewhere they are RGBA8, spread by the conversion.
GxTextureLayout gx_texture_layout(uint32_t gx_format, const platform::gpu::DeviceFeatures& features);
// The WebGPU format a static or render texture of that GX format takes on the running device.
WGPUTextureFormat gpu_format_for_gx(uint32_t gx_format);

// Fatal "unimplemented texture format {}" for a format outside the table.
TextureFormatInfo texture_format_info(uint32_t format);
// Bytes of levels 0 .. mip_count - 1 of a `format` texture, partial blocks whole.
uint64_t texture_data_size(uint32_t format, uint32_t width, uint32_t height, uint32_t mip_count);
// False for a zero side, or a compressed format whose sides are not whole blocks.
bool texture_size_valid(uint32_t format, uint32_t width, uint32_t height);
// Bytes the texture takes on the GPU; 0 for none.
uint64_t texture_byte_size(const TextureHandle& texture);

// A sampled texture filled from `data`, converted by `gx_format` (a palette's
// texture format with `is_palette`). Null for a zero size. A mip count beyond
// the size's full chain is cut to it.
TextureHandle new_static_texture_2d(uint32_t width, uint32_t height, uint32_t mip_count, uint32_t gx_format,
                                 ByteSpan data, bool is_palette, const char* label);
// A texture of a decoded image's own format, size and levels, every level uploaded.
// A 2D view of the texture's first mip_count levels, labelled "<label> view".
WGPUTextureView create_view(WGPUTexture texture, WGPUTextureFormat format, uint32_t mip_count, const char* label);
TextureHandle new_image_texture(const platform::texture::ConvertedTexture& image, const char* label);
// Converts `data` by the record's GX format and uploads all its levels.
void write_texture(TextureRef& texture, ByteSpan data);

// Takes a level's upload into the frame being recorded and answers true, or
// answers false when no frame is recorded and the queue writes the level at
// once. The renderer installs the recorder's at its start.
using FrameUpload = bool (*)(const void* data, uint32_t bytes_per_row, uint32_t rows,
                             const WGPUTexelCopyTextureInfo& destination, const WGPUExtent3D& extent);
void set_frame_upload(FrameUpload upload);


}  // namespace platform::gfx
