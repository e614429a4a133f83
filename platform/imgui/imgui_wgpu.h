#pragma once
// Draws the menu library's draw lists with WebGPU: one pipeline for the surface
// format, the font texture, a bind group per texture id, and vertex, index and
// uniform buffers that grow as the menu does.
//
// Threads: init, shutdown, create_device_objects and new_frame run on the main
// thread (they drain the render worker before replacing objects it may use);
// render_draw_data runs on the render worker.
#include "platform/gpu/webgpu.h"

struct ImDrawData;

namespace platform::imgui::wgpu {

struct InitInfo {
    WGPUDevice device = nullptr;
    int frames_in_flight = 3;
    WGPUTextureFormat render_target_format = WGPUTextureFormat_Undefined;
    WGPUTextureFormat depth_stencil_format = WGPUTextureFormat_Undefined;
    uint32_t sample_count = 1;
    uint32_t sample_mask = 0xFFFFFFFF;
    bool alpha_to_coverage = false;
};

bool init(const InitInfo& info);
void shutdown();
// (Re)builds the pipeline, the sampler and the font texture from the current atlas.
bool create_device_objects();
void invalidate_device_objects();
void new_frame();
void render_draw_data(const ImDrawData* data, WGPURenderPassEncoder pass);

}  // namespace platform::imgui::wgpu
