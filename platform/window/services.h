#pragma once
// What the SDK's start, its frame, the window's event pump and the present call in
// the neighbouring services: the WebGPU device and surface, the renderer core, the
// GX FIFO, the menu library and the controller input service. The table sits below
// them all so that the window can call through it; it starts empty, the start-up
// fills it with its defaults (start/services.h), and tests replace single entries.
//
// Threads: installed on the main thread before platform_initialize; the
// present hook runs on the render worker, everything else on the main thread.
#include <SDL3/SDL_events.h>

#include <cstdint>

#include "platform/base/start_config.h"
#include "platform/gpu/webgpu.h"

namespace platform {

struct SdkServices {
    // WebGPU instance, adapter, device and surface.
    bool (*gpu_initialize)(PlatformBackend backend, bool allow_cpu_adapter);
    void (*gpu_shutdown)();
    bool (*gpu_is_null_adapter)();  // the adapter obtained is WebGPU's null backend
    // An attempt was offered only a software adapter, and the machine has no GPU
    // device node through which another backend could find a hardware one.
    bool (*gpu_software_only)();
    bool (*gpu_has_surface)();
    void (*gpu_release_surface)();  // drains the render worker first
    void (*gpu_refresh_surface)(bool recreate);
    void (*gpu_resize_surface)(const PlatformWindowSize& size, bool force);
    void (*gpu_drop_surface)();     // releases the surface object at once and forgets it
    // The render worker's part of presenting a frame, in the present job's order:
    // acquire the surface texture and, on SuccessOptimal, draw the frame and the
    // menu onto it (the status says whether it was drawn); submit the frame's
    // command buffer (always); present the surface (false on failure).
    WGPUSurfaceGetCurrentTextureStatus (*gpu_draw_to_surface)();
    void (*gpu_submit_frame)();
    bool (*gpu_present_surface)();

    // Renderer core.
    void (*gfx_initialize)();   // starts the render worker
    void (*gfx_shutdown)();     // stops the render worker
    bool (*gfx_begin_frame)();
    void (*gfx_finish)();       // closes the recorded frame's open pass
    void (*gfx_end_frame)(void (*present)());  // queues the frame's end and the present job
    void (*gfx_record_present)();
    void (*gfx_after_present)();  // runs the after-submit callbacks and the after-present step
    void (*texture_end_frame)();
    void (*gfx_set_widescreen)(uint32_t value);
    // Returns true and the value when a widescreen request was posted since the last poll.
    bool (*take_widescreen_request)(uint32_t* value);

    // GX command FIFO.
    void (*fifo_init)();
    void (*fifo_shutdown)();
    void (*fifo_begin_frame)();
    void (*fifo_end_frame)();
    void (*fifo_publish_and_wait)();

    // Menu library.
    void (*imgui_create_context)();
    void (*imgui_start_backends)();
    void (*imgui_new_frame)(const PlatformWindowSize& size);
    void (*imgui_snapshot)();
    void (*imgui_shutdown)();
    void (*imgui_process_event)(const SDL_Event& event);

    // Controller input.
    void (*input_initialize_sdl)();
    void (*input_shutdown_controllers)();
    void (*input_flush_deferred)();
    void (*input_router_update)();
    void (*input_dispatch_sdl_event)(const SDL_Event& event);
    void (*input_focus_lost)();
    uint32_t (*input_open_controller)(uint32_t instance_id);  // 0xFFFFFFFF when refused
    void (*input_close_controller)(uint32_t instance_id);
    void (*input_add_controller_device)(uint32_t instance_id);
    void (*input_remove_controller_device)(uint32_t instance_id);
    void (*input_remap_controller_device)(uint32_t instance_id);
};

// The services in force: empty until the start-up fills the entries no one set.
SdkServices& sdk_services();

}  // namespace platform
