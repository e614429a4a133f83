#pragma once
// The WebGPU objects of a replacement texture: a texture of the decoded
// image's format, size and levels with its view, and the upload of every level.
//
// Threads: device calls from the thread that resolves draws or ends the frame.
#include <string>

#include "platform/gfx/webgpu.h"
#include "platform/texture/texture_convert.h"

namespace platform::texture {

struct ReplacementGpuObjects {
    WGPUTexture texture = nullptr;
    WGPUTextureView view = nullptr;
};

// Texture "{label}" (copy destination and sampled, 2D, one sample) and view
// "{label} view" over all its levels. The caller owns both references.
// `extra_usage` is for tools that read the texture back.
ReplacementGpuObjects create_replacement_objects(WGPUDevice device, const ConvertedTexture& image,
                                                 const std::string& label, WGPUTextureUsage extra_usage = 0);

// Writes levels 0 .. mip_count - 1 of the tightly packed image through the
// queue; false (and nothing written) when the data is shorter than the chain.
bool write_replacement_levels(WGPUQueue queue, WGPUTexture texture, const ConvertedTexture& image);

}  // namespace platform::texture
