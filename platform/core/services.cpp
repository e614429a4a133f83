#include "platform/core/services.h"

#include <SDL3/SDL_gamepad.h>
#include <SDL3/SDL_init.h>

#include "platform/core/imgui_glue.h"
#include "platform/gfx/gpu_device.h"
#include "platform/gfx/render_worker.h"
#include "platform/gfx/surface_present.h"
#include "platform/gx/fifo.h"
#include "platform/gx/gx.h"

namespace platform {

namespace {

const LogModule kGamepadLog{"platform::gamepad"};

constexpr uint32_t kControllerRefused = 0xFFFFFFFF;

bool default_true() { return true; }
void default_nothing() {}
void default_set_widescreen(uint32_t) {}
void default_id(uint32_t) {}

void resize_surface(const PlatformWindowSize& size, bool force) {
    gpu::resize_surface(size.renderWidth, size.renderHeight, size.pixelWidth, size.pixelHeight, force);
}

// Without the input router the menu is the only input layer: it sees every
// keyboard and mouse event of the window.
void dispatch_to_menu(const SDL_Event& event) {
    imgui::layer_handle_event(imgui::device_class_of(event), 0, &event);
}

void default_initialize_sdl() {
    if (!SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_HAPTIC | SDL_INIT_GAMEPAD | SDL_INIT_SENSOR))
        kGamepadLog.fatal("Failed to initialize SDL subsystems: {}", SDL_GetError());
}

uint32_t default_open_controller(uint32_t instance_id) {
    return SDL_OpenGamepad(instance_id) != nullptr ? instance_id : kControllerRefused;
}

void default_close_controller(uint32_t instance_id) {
    if (SDL_Gamepad* pad = SDL_GetGamepadFromID(instance_id)) SDL_CloseGamepad(pad);
}

}  // namespace

SdkServices default_sdk_services() {
    SdkServices s{};
    s.gpu_initialize = [](PlatformBackend backend, bool allow_cpu) { return gpu::initialize(backend, allow_cpu); };
    s.gpu_shutdown = gpu::shutdown;
    s.gpu_is_null_adapter = [] { return gpu::backend_type() == WGPUBackendType_Null; };
    s.gpu_has_surface = [] { return gpu::surface_handle() != nullptr; };
    s.gpu_release_surface = gpu::release_surface;
    s.gpu_refresh_surface = [](bool recreate) { gpu::refresh_surface(recreate); };
    s.gpu_resize_surface = resize_surface;
    s.gpu_drop_surface = gpu::drop_surface;
    s.gpu_draw_to_surface = gpu::draw_to_surface;
    s.gpu_submit_frame = gpu::submit_frame;
    s.gpu_present_surface = gpu::present_surface;
    s.gfx_initialize = [] { gfx::render_worker::start(); };
    s.gfx_shutdown = [] { gfx::render_worker::stop(); };
    s.gfx_begin_frame = default_true;
    s.gfx_finish = default_nothing;
    s.gfx_end_frame = gpu::queue_present;
    s.gfx_record_present = default_nothing;
    s.gfx_after_present = default_nothing;
    s.texture_end_frame = default_nothing;
    s.gfx_set_widescreen = default_set_widescreen;
    s.take_widescreen_request = gx::take_widescreen_request;
    // The GX state starts right after its FIFO; the console FIFO object it
    // is given is only remembered.
    s.fifo_init = [] {
        gx::fifo::init();
        GXInitialize(nullptr, 0);
    };
    s.fifo_shutdown = gx::fifo::shutdown;
    s.fifo_begin_frame = gx::fifo::begin_frame;
    s.fifo_end_frame = gx::fifo::end_frame;
    s.fifo_publish_and_wait = gx::fifo::publish_and_wait;
    s.imgui_create_context = imgui::create_context;
    s.imgui_start_backends = imgui::initialize;
    s.imgui_new_frame = imgui::new_frame;
    s.imgui_snapshot = imgui::snapshot_frame;
    s.imgui_shutdown = imgui::shutdown;
    s.imgui_process_event = [](const SDL_Event& event) { imgui::process_event(event); };
    s.input_initialize_sdl = default_initialize_sdl;
    s.input_shutdown_controllers = default_nothing;
    s.input_flush_deferred = default_nothing;
    s.input_router_update = default_nothing;
    s.input_dispatch_sdl_event = dispatch_to_menu;
    s.input_focus_lost = default_nothing;
    s.input_open_controller = default_open_controller;
    s.input_close_controller = default_close_controller;
    s.input_add_controller_device = default_id;
    s.input_remove_controller_device = default_id;
    s.input_remap_controller_device = default_id;
    return s;
}

SdkServices& sdk_services() {
    static SdkServices services = default_sdk_services();
    return services;
}

}  // namespace platform
