/*
 * Builds the table of functions through which the SDK reaches its GPU, graphics, FIFO, ImGui and
 * input parts. With the defaults the GPU slots accept just the null backend and draw nothing, and
 * the ImGui slots do nothing, while the render worker, the GX FIFO and the input slots are wired
 * to working code. sdk_services hands out one shared table that can be changed, so a slot replaced
 * there affects later calls made through it.
 */
#include "platform/core/services.h"

#include <SDL3/SDL_gamepad.h>
#include <SDL3/SDL_init.h>

#include "platform/gfx/render_worker.h"
#include "platform/gx/fifo.h"
#include "platform/gx/gx.h"
#include "platform/input/gamepad.h"
#include "platform/input/router.h"
#include "platform/input/sdl_input.h"

namespace platform {

namespace {

const LogModule kGamepadLog{"platform::gamepad"};

constexpr uint32_t kControllerRefused = 0xFFFFFFFF;

// Any backend but the null one is refused: kPlatformBackendVulkan, 4, gives false and
// kPlatformBackendNull, 8, gives true.
bool default_gpu_initialize(PlatformBackend backend, bool) { return backend == kPlatformBackendNull; }
bool default_true() { return true; }
void default_nothing() {}
void default_refresh_surface(bool) {}
void default_resize_surface(const PlatformWindowSize&, bool) {}
// The present function is queued as a job, not called here, so it runs on the render worker behind
// the frame's earlier jobs.
void default_end_frame(void (*present)()) { gfx::render_worker::submit(present); }
void default_set_widescreen(uint32_t) {}
void default_new_frame(const PlatformWindowSize&) {}
void default_event(const SDL_Event&) {}

void add_controller_device(uint32_t instance_id) {
    input::on_gamepad_added(instance_id);
}

void default_initialize_sdl() {
    if (!SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_HAPTIC | SDL_INIT_GAMEPAD | SDL_INIT_SENSOR))
        kGamepadLog.fatal("Failed to initialize SDL subsystems: {}", SDL_GetError());
}

uint32_t default_open_controller(uint32_t instance_id) {
    const int32_t id = gamepad::add_controller(static_cast<int32_t>(instance_id));
    // Folds every negative id into one refusal value: a plain cast would turn -2 into 0xFFFFFFFE,
    // which a comparison with kControllerRefused would miss.
    return id < 0 ? kControllerRefused : static_cast<uint32_t>(id);
}

void default_close_controller(uint32_t instance_id) {
    gamepad::remove_controller(static_cast<int32_t>(instance_id));
}

}  // namespace

SdkServices default_sdk_services() {
    // A slot added to SdkServices needs a default below, since callers such as present_job call
    // slots without testing them first.
    SdkServices s{};
    s.gpu_initialize = default_gpu_initialize;
    s.gpu_shutdown = default_nothing;
    s.gpu_is_null_adapter = default_true;
    s.gpu_has_surface = default_true;  // the null backend's surface always exists
    s.gpu_release_surface = default_nothing;
    s.gpu_refresh_surface = default_refresh_surface;
    s.gpu_resize_surface = default_resize_surface;
    s.gpu_drop_surface = default_nothing;
    // The null backend takes every frame and shows nothing.
    s.gpu_draw_to_surface = [] { return WGPUSurfaceGetCurrentTextureStatus_SuccessOptimal; };
    s.gpu_submit_frame = default_nothing;
    s.gpu_present_surface = default_true;
    // The worker has to be started before the default gfx_end_frame submits its job to it;
    // gfx_shutdown is the counterpart.
    s.gfx_initialize = [] { gfx::render_worker::start(); };
    s.gfx_shutdown = [] { gfx::render_worker::stop(); };
    s.gfx_begin_frame = default_true;
    s.gfx_finish = default_nothing;
    s.gfx_end_frame = default_end_frame;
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
    s.imgui_create_context = default_nothing;
    s.imgui_start_backends = default_nothing;
    s.imgui_new_frame = default_new_frame;
    s.imgui_snapshot = default_nothing;
    s.imgui_shutdown = default_nothing;
    s.imgui_process_event = default_event;
    s.input_initialize_sdl = default_initialize_sdl;
    s.input_shutdown_controllers = gamepad::shutdown;
    s.input_flush_deferred = input::flush_deferred;
    s.input_router_update = input::update_cursor;
    s.input_dispatch_sdl_event = input::translate_sdl_event;
    s.input_focus_lost = input::detail::focus_lost;
    s.input_open_controller = default_open_controller;
    s.input_close_controller = default_close_controller;
    s.input_add_controller_device = add_controller_device;
    s.input_remove_controller_device = input::on_gamepad_removed;
    s.input_remap_controller_device = input::on_gamepad_remapped;
    return s;
}

SdkServices& sdk_services() {
    // Built on the first call, and C++ guarantees a single construction even if several threads
    // arrive together. Later changes to a slot take no lock, so they must not overlap calls from
    // the render worker.
    static SdkServices services = default_sdk_services();
    return services;
}

}  // namespace platform
