#pragma once
// Showing a frame, on the render worker: the frame's command encoder, the surface
// texture of this frame, the resample and XFB copy onto it, the menu pass, the
// submission and the present; and the present job of each frame, which runs after
// all earlier jobs of the frame, draws the frame onto the window's surface when it
// can, submits the frame's GPU work either way, and presents or acts on the
// surface texture's status.
//
// Threads: queue_present runs on the main thread; every other function runs on the
// render worker, inside the present job that queue_present queued.
#include <cstdint>
#include <string>

#include "platform/base/log.h"
#include "platform/gpu/webgpu.h"
#include "platform/imgui/imgui_glue.h"

namespace platform::gpu {

// Queues the present job together with the menu's snapshot of this frame.
void queue_present(void (*present)());

// The frame's command encoder, created on first use in a frame; render worker only.
WGPUCommandEncoder frame_encoder();

// A texture a present draws onto, in the surface's format and with its usage.
struct PresentTarget {
    WGPUTexture texture = nullptr;
    WGPUTextureView view = nullptr;
    uint32_t width = 0, height = 0;
};

// Records what a present shows onto the target: the frame resampled into its
// viewport (copied when the target takes copies and the frame fills it at its
// own size), then the menu.
void encode_presentation(WGPUCommandEncoder encoder, const PresentTarget& target, const imgui::DrawDataRef& menu);
// The menu of the last frame presented; forgotten when the device stops (its
// textures go with the menu's context).
const imgui::DrawDataRef& presented_menu();
void forget_presented_menu();

// Acquires the surface texture and, on SuccessOptimal, records the resample, the copy
// onto the surface and the menu pass; returns the acquisition status.
WGPUSurfaceGetCurrentTextureStatus draw_to_surface();
// Finishes and submits the frame's encoder (when any work was recorded).
void submit_frame();
// Releases the frame's encoder unsubmitted, for a frame that is not presented
// (render worker) or one cut short by the renderer's stop (once the worker stopped).
void discard_frame();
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

namespace platform {

enum class SurfaceAction {
    None,
    Reconfigure,  // push the SDK's second user event: the next pump re-configures the surface
    Release,      // release the surface (re-created by a later begin-frame)
    Drop,         // release the surface object at once and forget it
};

struct PresentStatusAction {
    bool log;
    PlatformLogLevel level;
    std::string message;
    SurfaceAction action;
};

// What to log and do when a frame was not drawn and a surface exists, for the
// surface texture status (Error when the window was not presentable).
PresentStatusAction present_status_action(uint32_t status, bool presentable);

void present_job();

}  // namespace platform
