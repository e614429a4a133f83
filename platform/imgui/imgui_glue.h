#pragma once
// The SDK's glue around the menu library: its context and file names, the SDL3
// platform glue and the WebGPU renderer, the menu's input layer, one library frame
// per rendered frame, and a deep copy of each frame's draw lists for the render
// worker.
//
// Threads: everything runs on the main thread except render, which runs on the
// render worker inside the present job; a snapshot shares nothing with the live
// library, so the two never need a lock.
#include <SDL3/SDL_events.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "imgui.h"
#include "platform/base/start_config.h"
#include "platform/gpu/webgpu.h"

namespace platform::imgui {

struct DrawData {
    struct Impl {
        ImDrawData header;                   // CmdLists points into `lists`
        std::vector<ImDrawList*> pointers;
        std::vector<std::unique_ptr<ImDrawList>> lists;
    };
};
using DrawDataRef = std::shared_ptr<DrawData::Impl>;

// The input router's device classes and the kind that tells a layer it lost the device.
inline constexpr uint32_t kDeviceKeyboard = 0;
inline constexpr uint32_t kDeviceMouse = 1;
inline constexpr uint32_t kEventDeviceReleased = 7;

void create_context();
void initialize();
void shutdown();
void new_frame(const PlatformWindowSize& size);
DrawDataRef take_draw_data();
void render(WGPURenderPassEncoder pass, const DrawDataRef& snapshot);
// With an SDL renderer: clears it, draws the snapshot and presents (main thread).
void render_sdl(const DrawDataRef& snapshot);
bool process_event(const SDL_Event& event);
void suppress_cursor_changes(bool on);

// The menu's input layer ("platform.imgui", priority 200): the event handler, which
// returns true when the menu consumed the event, and the capture query.
bool layer_handle_event(uint32_t device_class, uint32_t kind, const SDL_Event* event);
bool layer_wants_capture(uint32_t device_class);
// The menu wants the mouse as if the pointer were over it, whatever ImGui says
// (the self test): the layers below release their buttons and see no mouse event.
void set_mouse_capture_forced(bool on);
// Text input on while the menu is shown, whether or not a field is being edited.
void keep_text_input(bool on);
// The device class of an SDL input event: 0 keyboard, 1 mouse, 2 anything else.
uint32_t device_class_of(const SDL_Event& event);

// The SDK's end of frame keeps this frame's snapshot here; the present job takes it.
void snapshot_frame();
DrawDataRef take_pending_snapshot();

// Whether the last display scale seen has changed the device objects (for tests).
int device_object_rebuilds();

}  // namespace platform::imgui

// A texture for the host's menus from RGBA8 pixels (rows of width * 4 bytes);
// returns the library's texture id, or null when it cannot be created.
ImTextureID platform_imgui_add_texture(uint32_t width, uint32_t height, const uint8_t* pixels);
