/*
 * Builds the table of callbacks through which the start, the frame entry points and the event pump
 * reach the renderer, GPU device, GX FIFO, menu and input. Small adapter functions bundle calls
 * that must run in a fixed order or convert arguments and results; the other entries point
 * straight at a module's function or a short lambda. platform_initialize fills the shared table
 * before it uses any entry, and later calls go through that table. The one piece of state kept
 * here is the menu's layer handle, set when the menu starts and cleared when it stops.
 */
#include "platform/start/services.h"

#include <type_traits>
#include <variant>

#include <SDL3/SDL_gamepad.h>
#include <SDL3/SDL_init.h>

#include "platform/imgui/imgui_glue.h"
#include "platform/gpu/gpu_device.h"
#include "platform/gfx/gx_renderer_services.h"
#include "platform/gfx/pipeline_cache.h"
#include "platform/gfx/recorder.h"
#include "platform/gfx/renderer.h"
#include "platform/gfx/gx_pipeline.h"
#include "platform/gpu/render_worker.h"
#include "platform/gfx/present.h"
#include "platform/gfx/texture_cache.h"
#include "platform/gx/fifo.h"
#include "platform/gx/gx.h"
#include "platform/gx/texture_objects.h"
#include "platform/input/gamepad.h"
#include "platform/input/router.h"
#include "platform/input/sdl_input.h"
#include "platform/os/system_info.h"

namespace platform {

namespace {

// Where the machine shows its device nodes.
constexpr const char* kDeviceFolder = "/dev";

const LogModule kGamepadLog{"platform::gamepad"};

// A non-negative int32_t id converts to at most 0x7FFFFFFF, so this value can't collide with an
// opened controller's id.
constexpr uint32_t kControllerRefused = 0xFFFFFFFF;

// An entry someone set before the start-up keeps its value.
template <typename Entry>
void keep_or(Entry& entry, std::type_identity_t<Entry> value) {
    // Entry is deduced from the table field alone; type_identity_t keeps the value out of
    // deduction, so a function name or a captureless lambda converts to the field's type.
    if (entry == nullptr) entry = value;
}

// The renderer records the GX stream's draws from its start to its stop.
void start_renderer() {
    const PlatformConfig& cfg = config();
    // A null folder is handed on as an empty string. Folders and pipeline builders are in place
    // before gfx::initialize runs.
    gfx::set_pipeline_cache_folders(cfg.cachePath ? cfg.cachePath : "", cfg.basePath ? cfg.basePath : "");
    gx::install_pipeline_builders();
    gfx::initialize();
    gfx::install_gx_renderer_services();
}

// Undoes the start in reverse: the GX side loses its renderer services first, so it holds no
// pointer to them while the renderer shuts down.
void stop_renderer() {
    gx::install_renderer_services(nullptr);
    gfx::shutdown();
}

void add_controller_device(uint32_t instance_id) {
    input::on_gamepad_added(instance_id);
}

void resize_surface(const PlatformWindowSize& size, bool force) {
    gpu::resize_surface(size.renderWidth, size.renderHeight, size.pixelWidth, size.pixelHeight, force);
}

// The menu is the router's "platform.imgui" layer: it sees keyboard and mouse
// events first and consumes those it wants; a cancel releases what it held.
uint64_t g_menu_layer = 0;

int menu_layer_event(const input::Event* event, void*) {
    // Sources that are neither keyboard nor mouse all share index 2.
    const uint32_t device = event->source.kind == input::Keyboard ? imgui::kDeviceKeyboard
                            : event->source.kind == input::Mouse  ? imgui::kDeviceMouse
                                                                  : 2;
    // A cancel is passed on as a device release with no platform event; other payloads hand the
    // menu the platform event that the router is working on.
    if (std::holds_alternative<input::CancelEvent>(event->payload))
        return imgui::layer_handle_event(device, imgui::kEventDeviceReleased, nullptr) ? 1 : 0;
    return imgui::layer_handle_event(device, 0, input::current_platform_event()) ? 1 : 0;
}

// While the menu wants the mouse, the layers below lose it at once (their held
// buttons are cancelled), not only at the next mouse event.
bool menu_layer_claims(const input::Source* source, void*) {
    // Only the mouse can be claimed this way; a keyboard source gets false even while the menu
    // wants keys, and is consumed event by event in menu_layer_event.
    return input::source_handle(source).kind == input::Mouse && imgui::layer_wants_capture(imgui::kDeviceMouse);
}

// Runs after imgui_create_context and the host's imguiInitCallback. The layer is added last
// because its handlers call into the menu as soon as events arrive.
void start_menu() {
    imgui::initialize();
    g_menu_layer =
        input::add_layer({"platform.imgui", 200, menu_layer_event, menu_layer_claims, nullptr, nullptr, true});
}

// The layer goes before the menu shuts down, so no event reaches a menu that has ended. Handle 0
// means no layer is registered, and the removal is then skipped.
void stop_menu() {
    if (g_menu_layer != 0) input::remove_layer(g_menu_layer);
    g_menu_layer = 0;
    imgui::shutdown();
}

// Reached from the first platform_poll_events after the start, not from platform_initialize; a
// failure is fatal.
void default_initialize_sdl() {
    if (!SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_HAPTIC | SDL_INIT_GAMEPAD | SDL_INIT_SENSOR))
        kGamepadLog.fatal("Failed to initialize SDL subsystems: {}", SDL_GetError());
}

// Folds every negative result into one refusal value: a plain cast would turn -1 into 0xFFFFFFFF
// but -2 into 0xFFFFFFFE, which a caller comparing with the constant would take for an id.
uint32_t default_open_controller(uint32_t instance_id) {
    const int32_t id = gamepad::add_controller(static_cast<int32_t>(instance_id));
    return id < 0 ? kControllerRefused : static_cast<uint32_t>(id);
}

void default_close_controller(uint32_t instance_id) {
    gamepad::remove_controller(static_cast<int32_t>(instance_id));
}

// Every entry still empty gets the default: the least the SDK's start, frame and
// event pump rely on.
void fill_empty(SdkServices& s) {
    keep_or(s.gpu_initialize,
            [](PlatformBackend backend, bool allow_cpu) { return gpu::initialize(backend, allow_cpu); });
    keep_or(s.gpu_shutdown, gpu::shutdown);
    keep_or(s.gpu_is_null_adapter, [] { return gpu::backend_type() == WGPUBackendType_Null; });
    // Both conditions must hold before choose_backend cuts its hardware pass short. With a device
    // node present, a refused software adapter still leaves the next backends worth asking.
    keep_or(s.gpu_software_only,
            [] { return gpu::refused_software_adapter() && !gpu_device_nodes_present(kDeviceFolder); });
    keep_or(s.gpu_has_surface, [] { return gpu::surface_handle() != nullptr; });
    keep_or(s.gpu_release_surface, gpu::release_surface);
    keep_or(s.gpu_refresh_surface, [](bool recreate) { gpu::refresh_surface(recreate); });
    keep_or(s.gpu_resize_surface, resize_surface);
    keep_or(s.gpu_drop_surface, gpu::drop_surface);
    keep_or(s.gpu_draw_to_surface, gpu::draw_to_surface);
    keep_or(s.gpu_submit_frame, gpu::submit_frame);
    keep_or(s.gpu_present_surface, gpu::present_surface);
    keep_or(s.gfx_initialize, start_renderer);
    keep_or(s.gfx_shutdown, stop_renderer);
    keep_or(s.gfx_begin_frame, gfx::begin_frame);
    keep_or(s.gfx_finish, gfx::finish);
    keep_or(s.gfx_end_frame, gfx::end_frame);
    keep_or(s.gfx_record_present, gfx::record_present);
    keep_or(s.gfx_after_present, gfx::after_present);
    keep_or(s.texture_end_frame, gfx::texture_cache_end_frame);
    keep_or(s.gfx_set_widescreen, gx::set_widescreen_mode);
    // platform_poll_events takes a pending request here and passes its value to
    // gfx_set_widescreen; a value of 0 also fixes the window's aspect.
    keep_or(s.take_widescreen_request, gx::take_widescreen_request);
    // The GX state starts right after its FIFO; the console FIFO object it
    // is given is only remembered.
    keep_or(s.fifo_init, [] {
        gx::fifo::init();
        GXInitialize(nullptr, 0);
    });
    keep_or(s.fifo_shutdown, gx::fifo::shutdown);
    keep_or(s.fifo_begin_frame, gx::fifo::begin_frame);
    // platform_end_frame calls this after fifo_publish_and_wait, so the loaded texture ids are
    // forgotten once the frame's FIFO work is closed.
    keep_or(s.fifo_end_frame, [] {
        gx::fifo::end_frame();
        gx::forget_loaded_texture_ids();
    });
    keep_or(s.fifo_publish_and_wait, gx::fifo::publish_and_wait);
    keep_or(s.imgui_create_context, imgui::create_context);
    keep_or(s.imgui_start_backends, start_menu);
    keep_or(s.imgui_new_frame, imgui::new_frame);
    keep_or(s.imgui_snapshot, imgui::snapshot_frame);
    keep_or(s.imgui_shutdown, stop_menu);
    keep_or(s.imgui_process_event, [](const SDL_Event& event) { imgui::process_event(event); });
    keep_or(s.input_initialize_sdl, default_initialize_sdl);
    keep_or(s.input_shutdown_controllers, gamepad::shutdown);
    keep_or(s.input_flush_deferred, input::flush_deferred);
    keep_or(s.input_router_update, input::update_cursor);
    keep_or(s.input_dispatch_sdl_event, input::translate_sdl_event);
    keep_or(s.input_focus_lost, input::detail::focus_lost);
    keep_or(s.input_open_controller, default_open_controller);
    keep_or(s.input_close_controller, default_close_controller);
    keep_or(s.input_add_controller_device, add_controller_device);
    keep_or(s.input_remove_controller_device, input::on_gamepad_removed);
    keep_or(s.input_remap_controller_device, input::on_gamepad_remapped);
}

}  // namespace

// Starts from an empty table, so every entry is a default; the shared table and any overrides in
// it are untouched.
SdkServices default_sdk_services() {
    SdkServices services{};
    fill_empty(services);
    return services;
}

// Calling it again changes nothing, since filled entries are kept.
void fill_sdk_services() { fill_empty(sdk_services()); }

}  // namespace platform
