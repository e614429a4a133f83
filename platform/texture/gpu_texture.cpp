// GPU textures: creation, uploads level by level, and format facts.
//
// Threads: see gpu_texture.h.
#include "platform/texture/gpu_texture.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <string>

#include "platform/base/log.h"
#include "platform/gpu/gpu_device.h"
#include "platform/gpu/gpu_request.h"
#include "platform/gpu/webgpu_names.h"
#include "platform/texture/palette.h"

namespace platform::gfx {

namespace {

// Creates 2D textures on the device and fills them level by level from GX data, which is converted
// first, or from data already in the GPU format. The creating functions clamp the level count,
// build the texture and its view through make_texture, then pass the bytes to upload. There they
// are converted, padded with zeros if short, cut into levels and sent through write_level. That
// last step offers a level to the installed frame hook and falls back to the device queue. The
// format table gives the block sizes behind every byte count here, so texture_data_size and the
// level loop in upload must agree on rounding.
const platform::LogModule kLog{"platform::gfx"};

// A length with this value means the caller does not know how much data there is. upload then
// copies as many bytes as the texture needs, so the pointer must really have that many behind it,
// and the surplus warning is skipped.
constexpr uint64_t kUnknownLength = 0xFFFFFFFF;

// Stored with release in set_frame_upload and loaded with acquire in write_level, so a thread that
// sees the hook also sees what was written before it was installed. Null means uploads go straight
// to the queue.
std::atomic<FrameUpload> g_frame_upload{nullptr};

// Largest number of levels a width x height texture can have.
uint32_t full_chain_levels(uint32_t width, uint32_t height) {
    // The bit width of the longer side is the number of halvings down to 1, counting the base
    // level: 640x480 gives bit_width(640) = 10, from 640 down to 1.
    return static_cast<uint32_t>(std::bit_width(std::max(width, height)));
}

// Sends one level, whose rows are rows of blocks and not of texels for compressed formats. The
// data may point into buffers local to upload, so whoever takes it must be done with the pointer
// before returning.
void write_level(WGPUTexture texture, uint32_t level, const uint8_t* data, uint32_t bytes_per_row, uint32_t rows,
                 const WGPUExtent3D& extent) {
    WGPUTexelCopyTextureInfo destination{};
    destination.texture = texture;
    destination.mipLevel = level;
    destination.aspect = WGPUTextureAspect_All;
    const FrameUpload frame_upload = g_frame_upload.load(std::memory_order_acquire);
    // True means the hook has taken the level, and writing it again through the queue would upload
    // it twice.
    if (frame_upload != nullptr && frame_upload(data, bytes_per_row, rows, destination, extent)) return;
    // No frame is being recorded (start-up, tools): the queue takes it now, on
    // this thread, while the render worker may be using it too.
    WGPUTexelCopyBufferLayout layout{};
    layout.bytesPerRow = bytes_per_row;
    layout.rowsPerImage = rows;
    // The lock is held to the end of the function and so covers the write below.
    const platform::gpu::QueueLock queue;
    queue.write_texture(destination, data, uint64_t{bytes_per_row} * rows, layout, extent);
}

// Converts when the record takes GX data, then writes every level; returns
// the bytes used and given for the caller's warning.
void upload(TextureRef& texture, ByteSpan data, bool is_palette, uint64_t* used_out, uint64_t* given_out) {
    platform::texture::ConvertedTexture converted;
    if (texture.gx_format != kNoGxFormat) {
        // A palette has no height or levels to convert: its entry count is the texture's width.
        if (is_palette) {
            converted = platform::texture::convert_tlut(texture.gx_format, texture.size.width, data);
        } else {
            converted = platform::texture::convert_texture(texture.gx_format, texture.size.width,
                                                           texture.size.height, texture.mip_count, data);
        }
        texture.has_arbitrary_mips = converted.has_arbitrary_mips;
    }
    const uint8_t* bytes = data.data;
    uint64_t given = data.length;
    // An empty result, also the case when no conversion ran, leaves the caller's bytes in use as
    // they are.
    if (converted.data.length != 0) {
        bytes = converted.data.data;
        given = converted.data.length;
    }
    const TextureFormatInfo info = texture_format_info(texture.format);
    // Counted in the GPU format after conversion, not in the size of the GX data.
    const uint64_t used = texture_data_size(texture.format, texture.size.width, texture.size.height,
                                            texture.mip_count);
    // Data cut short (a truncated file, a bad size) is uploaded as far as it
    // goes; the rest of the texture reads as zero.
    platform::texture::ByteBuffer padded;
    // If 84 bytes are needed and 60 given, the buffer gets those 60 and 24 zeros, so the level
    // loop never reads past the source. The given count stays at 60 for the caller.
    if (given == kUnknownLength || given < used || bytes == nullptr) {
        padded = platform::texture::zeroed_buffer(used);
        const uint64_t present = bytes == nullptr ? 0 : std::min(given, used);
        if (present != 0) std::memcpy(padded.data, bytes, present);
        bytes = padded.data;
    }
    // Levels lie back to back, largest first, with no padding between them.
    uint64_t offset = 0;
    for (uint32_t i = 0; i < texture.mip_count; ++i) {
        const uint32_t w = std::max(1u, texture.size.width >> i);
        const uint32_t h = std::max(1u, texture.size.height >> i);
        // Copies into compressed textures must cover whole blocks, so small levels are rounded up.
        // Level 1 of a 12x12 BC1 texture is 6x6 texels, becomes 8x8, and takes 2 rows of 2 blocks
        // at 8 bytes: 16 bytes per row, 32 in all.
        const uint32_t physical_w = (w + info.block_width - 1) / info.block_width * info.block_width;
        const uint32_t physical_h = (h + info.block_height - 1) / info.block_height * info.block_height;
        const uint32_t bytes_per_row = physical_w / info.block_width * info.block_bytes;
        const uint32_t rows = physical_h / info.block_height;
        const WGPUExtent3D extent{physical_w, physical_h, texture.size.depthOrArrayLayers};
        write_level(texture.texture, i, bytes + offset, bytes_per_row, rows, extent);
        offset += uint64_t{bytes_per_row} * rows * texture.size.depthOrArrayLayers;
    }
    *used_out = offset;
    *given_out = given;
}


// Builds the texture, its view and the record that describes them, without contents. The GX format
// stored here later decides whether upload converts.
TextureHandle make_texture(uint32_t width, uint32_t height, uint32_t mip_count, WGPUTextureFormat format,
                        WGPUTextureUsage usage, uint32_t gx_format, const char* label, bool attachment) {
    WGPUTextureDescriptor descriptor{};
    descriptor.label = platform::gpu::string_view(label ? label : "");
    descriptor.usage = usage;
    descriptor.dimension = WGPUTextureDimension_2D;
    descriptor.size = {width, height, 1};
    descriptor.format = format;
    descriptor.mipLevelCount = mip_count;
    descriptor.sampleCount = 1;
    auto texture = std::make_shared<TextureRef>();
    texture->texture = wgpuDeviceCreateTexture(platform::gpu::device_handle(), &descriptor);
    texture->view = create_view(texture->texture, format, mip_count, label);
    // Both fields hold the same view, so the second one takes a reference of its own.
    if (attachment && texture->view != nullptr) {
        wgpuTextureViewAddRef(texture->view);
        texture->attachment_view = texture->view;
    }
    texture->size = {width, height, 1};
    texture->format = format;
    texture->mip_count = mip_count;
    texture->gx_format = gx_format;
    return texture;
}

}  // namespace

WGPUTextureView create_view(WGPUTexture texture, WGPUTextureFormat format, uint32_t mip_count, const char* label) {
    // The descriptor only points at the label's characters, so this string has to live until the
    // view is created.
    const std::string view_label = fmt::format("{} view", label ? label : "");
    WGPUTextureViewDescriptor view{};
    view.label = platform::gpu::string_view(view_label.c_str());
    view.format = format;
    view.dimension = WGPUTextureViewDimension_2D;
    view.baseMipLevel = 0;
    view.mipLevelCount = mip_count;
    view.baseArrayLayer = 0;
    view.arrayLayerCount = WGPU_ARRAY_LAYER_COUNT_UNDEFINED;
    view.aspect = WGPUTextureAspect_All;
    return wgpuTextureCreateView(texture, &view);
}

// An empty result stands for the struct's defaults, RGBA8 without a swizzle. The index formats
// become 16-bit integers, which a shader reads as palette indices and which cannot be filtered.
GxTextureLayout gx_texture_layout(uint32_t gx_format, const platform::gpu::DeviceFeatures& features) {
    switch (gx_format) {
    case platform::texture::kTfC4:
    case platform::texture::kTfC8:
    case platform::texture::kTfC14X2: return {WGPUTextureFormat_R16Sint, ViewSwizzle::None};
    case platform::texture::kTfR8Pc:
        if (features.texture_component_swizzle) return {WGPUTextureFormat_R8Unorm, ViewSwizzle::RedEverywhere};
        return {};
    case platform::texture::kTfRG8Pc:
        if (features.texture_component_swizzle)
            return {WGPUTextureFormat_RG8Unorm, ViewSwizzle::RedColourAndGreenAlpha};
        return {};
    case platform::texture::kTfBC1Pc:
        if (features.texture_compression_bc) return {WGPUTextureFormat_BC1RGBAUnorm, ViewSwizzle::None};
        return {};
    default: return {};
    }
}

WGPUTextureFormat gpu_format_for_gx(uint32_t gx_format) {
    return gx_texture_layout(gx_format, platform::gpu::features()).format;
}

TextureFormatInfo texture_format_info(uint32_t format) {
    switch (format) {
    case WGPUTextureFormat_R8Unorm: return {1, 1, 1, false};
    case WGPUTextureFormat_R16Sint:
    case WGPUTextureFormat_RG8Unorm: return {1, 1, 2, false};
    case WGPUTextureFormat_R32Float:
    case WGPUTextureFormat_RGBA8Unorm:
    case WGPUTextureFormat_BGRA8Unorm: return {1, 1, 4, false};
    case WGPUTextureFormat_BC1RGBAUnorm: return {4, 4, 8, true};
    case WGPUTextureFormat_BC3RGBAUnorm:
    case WGPUTextureFormat_BC5RGUnorm:
    case WGPUTextureFormat_BC7RGBAUnorm: return {4, 4, 16, true};
    default: break;
    }
    // The ASTC formats are numbered in pairs, linear then sRGB, so halving the distance from 4x4
    // gives the block size: 5x4 sRGB is 3 past the start, index 1. Both of a pair share one entry,
    // and an ASTC block is 16 bytes at any size.
    if (format >= WGPUTextureFormat_ASTC4x4Unorm && format <= WGPUTextureFormat_ASTC12x12UnormSrgb) {
        static constexpr uint8_t kBlocks[14][2] = {{4, 4},  {5, 4},  {5, 5},  {6, 5},   {6, 6},   {8, 5},   {8, 6},
                                                   {8, 8},  {10, 5}, {10, 6}, {10, 8}, {10, 10}, {12, 10}, {12, 12}};
        const uint32_t index = (format - WGPUTextureFormat_ASTC4x4Unorm) / 2;
        return {kBlocks[index][0], kBlocks[index][1], 16, true};
    }
    const char* name = format <= WGPUTextureFormat_ASTC12x12UnormSrgb ? platform::gpu::texture_format_name(format) : "";
    // No return follows, so this relies on fatal not coming back.
    kLog.fatal("unimplemented texture format {}", name ? name : "");
}

uint64_t texture_data_size(uint32_t format, uint32_t width, uint32_t height, uint32_t mip_count) {
    const TextureFormatInfo info = texture_format_info(format);
    uint64_t total = 0;
    for (uint32_t i = 0; i < mip_count; ++i) {
        // Shifting a 32-bit value by 32 or more is undefined, hence the cap at 31. Sides stop at
        // 1: an RGBA8 4x4 texture with 3 levels takes 64 + 16 + 4 = 84 bytes.
        const uint64_t w = std::max(1u, width >> std::min(i, 31u));
        const uint64_t h = std::max(1u, height >> std::min(i, 31u));
        total += uint64_t{info.block_bytes} * ((w + info.block_width - 1) / info.block_width) *
                 ((h + info.block_height - 1) / info.block_height);
    }
    return total;
}

// Looks at the base level alone; smaller levels may end in partial blocks. A zero side is answered
// before the format lookup, which is fatal for a format it does not know.
bool texture_size_valid(uint32_t format, uint32_t width, uint32_t height) {
    if (width == 0 || height == 0) return false;
    const TextureFormatInfo info = texture_format_info(format);
    if (!info.compressed) return true;
    return width % info.block_width == 0 && height % info.block_height == 0;
}

uint64_t texture_byte_size(const TextureHandle& texture) {
    if (!texture) return 0;
    return texture_data_size(texture->format, texture->size.width, texture->size.height, texture->mip_count);
}

TextureHandle new_static_texture_2d(uint32_t width, uint32_t height, uint32_t mip_count, uint32_t gx_format,
                                 ByteSpan data, bool is_palette, const char* label) {
    if (width == 0 || height == 0) return nullptr;
    // Zero levels become one, and 8 levels asked for a 16x16 texture become 5. This also keeps the
    // level shifts in upload below 32.
    mip_count = std::clamp(mip_count, 1u, full_chain_levels(width, height));
    // For a palette gx_format numbers a palette format, which must not be looked up among the
    // texture formats, so it takes the default RGBA8.
    const GxTextureLayout layout =
        is_palette ? GxTextureLayout{} : gx_texture_layout(gx_format, platform::gpu::features());
    // A view swizzle needs the texture component swizzle feature, which this Dawn
    // neither names nor can chain to a view descriptor: the device never reports
    // it, so R8 and RG8 data come here as RGBA8 already spread by the conversion.
    if (layout.swizzle != ViewSwizzle::None) kLog.fatal("texture view swizzles are not available in this WebGPU");
    const WGPUTextureFormat format = layout.format;
    TextureHandle texture = make_texture(width, height, mip_count, format,
                                      WGPUTextureUsage_CopyDst | WGPUTextureUsage_TextureBinding, gx_format,
                                      label, false);
    uint64_t used = 0, given = 0;
    upload(*texture, data, is_palette, &used, &given);
    // Surplus bytes are reported but do no harm; data that is too short is padded without a
    // message.
    if (given != kUnknownLength && given > used) {
        kLog.warn("new_static_texture_2d[{}]: texture used {} bytes, but given {} bytes", label ? label : "", used,
                  given);
    }
    return texture;
}

TextureHandle new_image_texture(const platform::texture::ConvertedTexture& image, const char* label) {
    if (image.width == 0 || image.height == 0) return nullptr;
    const uint32_t mip_count = std::clamp(image.mip_count, 1u, full_chain_levels(image.width, image.height));
    const WGPUTextureFormat format = static_cast<WGPUTextureFormat>(image.format);
    // With kNoGxFormat in the record, upload skips the conversion and takes the bytes as they are.
    TextureHandle texture = make_texture(image.width, image.height, mip_count, format,
                                         WGPUTextureUsage_CopyDst | WGPUTextureUsage_TextureBinding, kNoGxFormat,
                                         label, false);
    // Already in the texture's own format: written level by level without a conversion.
    write_texture(*texture, ByteSpan{image.data.data, image.data.length});
    // upload sets this flag only when it converts, so it is carried over from the image here.
    texture->has_arbitrary_mips = image.has_arbitrary_mips;
    return texture;
}

// Refills the levels of an existing texture, whose size and format stay fixed. A record with a GX
// format has its data converted as a texture, not as a palette.
void write_texture(TextureRef& texture, ByteSpan data) {
    uint64_t used = 0, given = 0;
    upload(texture, data, false, &used, &given);
    if (given != kUnknownLength && given > used) {
        kLog.warn("write_texture: texture used {} bytes, but given {} bytes", used, given);
    }
}

void set_frame_upload(FrameUpload upload) { g_frame_upload.store(upload, std::memory_order_release); }

}  // namespace platform::gfx
