#pragma once
// The render worker's part of showing a frame: the frame's command encoder, the
// surface texture of this frame, the resample and XFB copy onto it, the menu pass,
// the submission and the present.
//
// Threads: queue_present runs on the main thread; every other function runs on the
// render worker, inside the present job that queue_present queued.
#include <cstdint>

#include "platform/gfx/webgpu.h"

namespace platform::gpu {

// Queues the present job together with the menu's snapshot of this frame.
void queue_present(void (*present)());

// The frame's command encoder, created on first use in a frame; render worker only.
WGPUCommandEncoder frame_encoder();

// Acquires the surface texture and, on SuccessOptimal, records the resample, the copy
// onto the surface and the menu pass; returns the acquisition status.
WGPUSurfaceGetCurrentTextureStatus draw_to_surface();
// Finishes and submits the frame's encoder (when any work was recorded).
void submit_frame();
// Presents the surface texture acquired by draw_to_surface.
bool present_surface();

// The scissor rectangle that covers a viewport, its edges rounded outwards and
// clamped to the surface; a non-finite edge counts as 0.
struct ScissorRect {
    uint32_t x, y, width, height;
};
ScissorRect scissor_for_viewport(float x, float y, float width, float height, uint32_t surface_width,
                                 uint32_t surface_height);

}  // namespace platform::gpu
