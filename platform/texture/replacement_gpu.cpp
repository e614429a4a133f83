// WebGPU texture, view and level uploads of replacement images. See replacement_gpu.h.
#include "platform/texture/replacement_gpu.h"

#include <algorithm>

#include "platform/texture/image_files.h"

namespace platform::texture {

// Creates the texture and view a replacement image is drawn from, then fills the texture level by
// level. The two steps are separate calls: the first makes the objects from the image's format,
// size and mip count without writing pixels, and write_replacement_levels then needs that texture
// with the same image, because it works out the level sizes from the image alone. Nothing is kept
// between calls.
ReplacementGpuObjects create_replacement_objects(WGPUDevice device, const ConvertedTexture& image,
                                                 const std::string& label, WGPUTextureUsage extra_usage) {
    WGPUTextureDescriptor texture_descriptor{};
    texture_descriptor.label = WGPUStringView{label.data(), label.size()};
    texture_descriptor.usage = WGPUTextureUsage_CopyDst | WGPUTextureUsage_TextureBinding | extra_usage;
    texture_descriptor.dimension = WGPUTextureDimension_2D;
    texture_descriptor.size = WGPUExtent3D{image.width, image.height, 1};
    texture_descriptor.format = WGPUTextureFormat(image.format);
    texture_descriptor.mipLevelCount = image.mip_count;
    texture_descriptor.sampleCount = 1;
    ReplacementGpuObjects objects;
    objects.texture = wgpuDeviceCreateTexture(device, &texture_descriptor);

    // Held in a named string because the descriptor stores just a pointer and a length, which must
    // stay valid until the view is created.
    const std::string view_label = label + " view";
    WGPUTextureViewDescriptor view_descriptor{};
    view_descriptor.label = WGPUStringView{view_label.data(), view_label.size()};
    view_descriptor.format = WGPUTextureFormat(image.format);
    view_descriptor.dimension = WGPUTextureViewDimension_2D;
    view_descriptor.baseMipLevel = 0;
    view_descriptor.mipLevelCount = image.mip_count;
    view_descriptor.baseArrayLayer = 0;
    view_descriptor.arrayLayerCount = WGPU_ARRAY_LAYER_COUNT_UNDEFINED;
    objects.view = wgpuTextureCreateView(objects.texture, &view_descriptor);
    return objects;
}

bool write_replacement_levels(WGPUQueue queue, WGPUTexture texture, const ConvertedTexture& image) {
    const BlockInfo block = image_block_info(image.format);
    const uint64_t total = image_data_size(image.format, image.width, image.height, image.mip_count);
    // Tested against the whole chain before the first write, so a short image never leaves a
    // partly filled texture.
    if (total == 0 || image.data.data == nullptr || image.data.length < total) return false;
    uint64_t offset = 0;
    for (uint32_t level = 0; level < image.mip_count; ++level) {
        // The shorter side reaches zero first: 64x8 at level 4 shifts to 4x0 and is written as
        // 4x1.
        const uint32_t width = std::max(1u, image.width >> level);
        const uint32_t height = std::max(1u, image.height >> level);
        // Partial blocks count as whole ones: 10 texels across 4-wide blocks take 3 blocks.
        const uint32_t across = (width + block.width - 1) / block.width;
        const uint32_t down = (height + block.height - 1) / block.height;
        const uint64_t size = uint64_t{across} * block.bytes * down;
        WGPUTexelCopyTextureInfo destination{};
        destination.texture = texture;
        destination.mipLevel = level;
        destination.aspect = WGPUTextureAspect_All;
        // The offset is 0 because the data pointer is already advanced to this level. Queue writes
        // do not need the 256-byte row alignment of buffer copies, so rows stay tightly packed.
        const WGPUTexelCopyBufferLayout layout{0, across * block.bytes, down};
        const WGPUExtent3D extent{width, height, 1};
        wgpuQueueWriteTexture(queue, &destination, image.data.data + offset, size_t(size), &layout, &extent);
        offset += size;
    }
    return true;
}

}  // namespace platform::texture
