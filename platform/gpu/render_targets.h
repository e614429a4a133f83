#pragma once
// The size-dependent render targets of the scene (frame buffer, its resolve target,
// depth, scene normals) and the two small pipelines that bring a finished frame to
// the window: the XFB copy onto the surface and the present resample pass.
//
// Threads: targets are created and replaced on the main thread, only after the
// render worker has been drained; present_resample runs on the render worker only.
// present_viewport is a pure function for any thread.
#include <cstdint>

#include "platform/gpu/webgpu.h"

namespace platform::gpu {

struct TextureWithSampler {
    WGPUTexture texture = nullptr;
    WGPUTextureView view = nullptr;
    WGPUExtent3D size{0, 1, 1};
    WGPUTextureFormat format = WGPUTextureFormat_Undefined;
    WGPUSampler sampler = nullptr;
};

struct Viewport {
    float x, y, width, height, min_depth, max_depth;
};

// Releases every handle and resets the record to its empty state.
void reset(TextureWithSampler& target);

TextureWithSampler create_render_texture(uint32_t width, uint32_t height, bool multisampled);
TextureWithSampler create_depth_texture(uint32_t width, uint32_t height);
TextureWithSampler create_normals_texture(uint32_t width, uint32_t height);

// The single-sample frame texture: the frame buffer at one sample, else its resolve target.
const TextureWithSampler& frame_buffer_texture();
// The EFB colour target itself (multisampled when the sample count is above 1).
const TextureWithSampler& efb_color_texture();
const TextureWithSampler& depth_texture();
const TextureWithSampler& scene_normals_texture();
bool ensure_scene_normals();

// Replaces the frame buffer, its resolve target, depth and (when present) scene
// normals at the render size, and the XFB copy bind group of the frame texture.
void recreate_targets(uint32_t width, uint32_t height);

bool create_xfb_copy_pipelines();
bool create_present_resample_pipeline();
WGPUBindGroup create_xfb_copy_bind_group(const TextureWithSampler& target);
WGPURenderPipeline xfb_copy_pipeline();
WGPURenderPipeline xfb_premultiplied_alpha_copy_pipeline();

// Records the resample of the frame texture to the viewport's size and returns the
// resample target (owned here). Render worker only.
const TextureWithSampler& present_resample(WGPUCommandEncoder encoder, const Viewport& viewport);

// The largest rectangle with the render size's aspect that fits the surface, centred.
Viewport present_viewport(uint32_t surface_width, uint32_t surface_height, uint32_t render_width,
                          uint32_t render_height);

// Releases the pipelines, layouts, uniform buffer and every target (device shutdown).
void release_render_targets();

}  // namespace platform::gpu
