#include "platform/imgui/imgui_glue.h"

#include <cfloat>
#include <cmath>
#include <mutex>
#include <string>

#include "imgui_internal.h"
#include "platform/base/align.h"
#include "platform/base/log.h"
#include "platform/gpu/gpu_device.h"
#include "platform/gpu/gpu_request.h"
#include "platform/gpu/render_worker.h"
#include "platform/imgui/imgui_sdl3.h"
#include "platform/imgui/imgui_sdl_renderer.h"
#include "platform/imgui/imgui_wgpu.h"
#include "platform/window/window.h"

namespace platform::imgui {

namespace {

const LogModule kLog{"platform::imgui"};

constexpr int kFramesInFlight = 3;
constexpr float kScaleTolerance = 0.0001f;

struct GlueState {
    // The library keeps pointers to these texts for the whole run.
    std::string ini_path;
    std::string log_path;
    bool sdl_renderer = false;
    // The SDL renderer's window shows an empty frame, and nothing has exposed or
    // resized it since.
    bool sdl_window_blank = false;
    bool renderer_started = false;
    float last_scale = 0.0f;
    bool cursor_latch = false;
    int rebuilds = 0;
    std::vector<WGPUTexture> textures;
    std::vector<WGPUTextureView> views;
    std::vector<SDL_Texture*> sdl_textures;
    // Where the last mouse event handed to the library put the pointer (in the library's
    // coordinates), ahead of the frame that reads it; -FLT_MAX when unknown.
    ImVec2 pointer{-FLT_MAX, -FLT_MAX};
    // The buttons held by the events handed to the library, and whether the press that
    // began holding them came on a window of the menu.
    uint32_t buttons_held = 0;
    bool press_on_menu = false;
};

GlueState g_glue;
std::mutex g_pending_mutex;
DrawDataRef g_pending;

bool has_context() { return ImGui::GetCurrentContext() != nullptr; }

bool g_mouse_capture_forced = false;

bool keyboard_wanted(const ImGuiIO& io) { return io.WantCaptureKeyboard || io.WantTextInput; }

// Whether the pointer stands on a window of the menu's last frame that takes the mouse,
// as the library's own hover test finds it.
bool pointer_on_a_window() {
    const ImVec2 at = g_glue.pointer;
    if (at.x == -FLT_MAX || at.y == -FLT_MAX) return false;
    for (const ImGuiWindow* window : GImGui->Windows) {
        if (!(window->Active || window->WasActive) || window->Hidden) continue;
        if ((window->Flags & ImGuiWindowFlags_NoMouseInputs) != 0) continue;
        if (window->OuterRectClipped.Contains(at)) return true;
    }
    return false;
}

// The library says whether it wants the mouse only at its next frame. A pointer that has
// just come onto the menu is the menu's at once: else a press that comes with it (a
// quick move and click, a tap) would start a hold in the layers below and the menu's
// claim, beginning a frame later, would cancel the press it holds itself.
// A press keeps the side it began on until its buttons are let go: one begun on the game
// and dragged onto the menu before the next frame stays the game's.
bool mouse_wanted(const ImGuiIO& io) {
    if (io.WantCaptureMouse) return true;
    if ((io.ConfigFlags & ImGuiConfigFlags_NoMouse) != 0) return false;
    if (g_glue.buttons_held != 0) return g_glue.press_on_menu;
    if (ImGui::IsAnyMouseDown()) return false;
    return pointer_on_a_window();
}

void note_mouse_event(const SDL_Event& event) {
    if (event.type == SDL_EVENT_MOUSE_MOTION) g_glue.pointer = ImVec2(event.motion.x, event.motion.y);
    if (event.type != SDL_EVENT_MOUSE_BUTTON_DOWN && event.type != SDL_EVENT_MOUSE_BUTTON_UP) return;
    const uint32_t bit = event.button.button < 32 ? 1u << event.button.button : 0;
    if (event.type == SDL_EVENT_MOUSE_BUTTON_UP) {
        g_glue.buttons_held &= ~bit;
        return;
    }
    if (g_glue.buttons_held == 0) {
        g_glue.pointer = ImVec2(event.button.x, event.button.y);
        g_glue.press_on_menu = mouse_wanted(ImGui::GetIO());
    }
    g_glue.buttons_held |= bit;
}

void rebuild_device_objects() {
    wgpu::create_device_objects();
    ++g_glue.rebuilds;
}

}  // namespace

void create_context() {
    if (!IMGUI_CHECKVERSION()) kLog.fatal("Menu library version or data layout mismatch");
    ImGui::CreateContext();
    // A new context has seen no mouse event yet.
    g_glue.pointer = ImVec2(-FLT_MAX, -FLT_MAX);
    g_glue.buttons_held = 0;
    const PlatformConfig& cfg = config();
    g_glue.ini_path = std::string(cfg.userPath != nullptr ? cfg.userPath : "") + "/imgui.ini";
    g_glue.log_path = std::string(cfg.cachePath != nullptr ? cfg.cachePath : "") + "/imgui.log";
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = g_glue.ini_path.c_str();
    io.LogFilename = g_glue.log_path.c_str();
}

void initialize() {
    if (!has_context()) return;
    SDL_Renderer* renderer = window::get_sdl_renderer();
    sdl3::init(window::get_window());
    g_glue.sdl_renderer = renderer != nullptr;
    g_glue.sdl_window_blank = false;
    g_glue.last_scale = 0.0f;
    // Only Dawn's Null adapter leads to an SDL renderer: nothing of WebGPU reaches
    // the window then, and the menu is drawn through SDL alone.
    if (g_glue.sdl_renderer) {
        sdl_renderer::init(renderer);
        return;
    }
    wgpu::InitInfo info;
    info.device = gpu::device_handle();
    info.frames_in_flight = kFramesInFlight;
    info.render_target_format = gpu::surface_format();
    info.depth_stencil_format = WGPUTextureFormat_Undefined;
    info.sample_count = 1;
    info.sample_mask = 0xFFFFFFFF;
    info.alpha_to_coverage = false;
    g_glue.renderer_started = info.device != nullptr && wgpu::init(info);
}

void shutdown() {
    if (g_glue.renderer_started) wgpu::shutdown();
    g_glue.renderer_started = false;
    if (g_glue.sdl_renderer) sdl_renderer::shutdown();
    for (SDL_Texture* texture : g_glue.sdl_textures) SDL_DestroyTexture(texture);
    g_glue.sdl_textures.clear();
    if (has_context()) {
        sdl3::shutdown();
        ImGui::DestroyContext();
    }
    gfx::render_worker::drain();
    for (WGPUTextureView view : g_glue.views) wgpuTextureViewRelease(view);
    for (WGPUTexture texture : g_glue.textures) wgpuTextureRelease(texture);
    g_glue.views.clear();
    g_glue.textures.clear();
    g_glue.cursor_latch = false;
    g_glue.sdl_renderer = false;
    std::lock_guard lock(g_pending_mutex);
    g_pending.reset();
}

void new_frame(const PlatformWindowSize& size) {
    if (!has_context()) return;
    ImVec2 display(static_cast<float>(size.width), static_cast<float>(size.height));
    ImVec2 scale(size.width != 0 ? static_cast<float>(size.pixelWidth) / size.width : 1.0f,
                 size.height != 0 ? static_cast<float>(size.pixelHeight) / size.height : 1.0f);
    if (g_glue.renderer_started) {
        if (size.scale != g_glue.last_scale && g_glue.last_scale > 0.0f) rebuild_device_objects();
        g_glue.last_scale = size.scale;
        const ImFontAtlas* fonts = ImGui::GetIO().Fonts;
        if (fonts->Fonts.Size == 0 || !fonts->TexReady) rebuild_device_objects();
        wgpu::new_frame();
    } else if (g_glue.sdl_renderer) {
        SDL_Renderer* renderer = window::get_sdl_renderer();
        float sx = 0.0f, sy = 0.0f;
        if (renderer != nullptr && SDL_GetRenderScale(renderer, &sx, &sy) && sx > 0.0f && sy > 0.0f &&
            (std::fabs(sx - 1.0f) > kScaleTolerance || std::fabs(sy - 1.0f) > kScaleTolerance)) {
            int output_width = 0, output_height = 0;
            SDL_GetCurrentRenderOutputSize(renderer, &output_width, &output_height);
            display = ImVec2(static_cast<float>(output_width) / sx, static_cast<float>(output_height) / sy);
            scale = ImVec2(sx, sy);
        }
        sdl_renderer::new_frame();
        g_glue.last_scale = size.scale;
    } else {
        g_glue.last_scale = size.scale;
        // Nothing draws the menu, but the library still lays its frames out with the atlas.
        ImFontAtlas* fonts = ImGui::GetIO().Fonts;
        if (!fonts->IsBuilt()) fonts->Build();
    }
    sdl3::new_frame();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplayFramebufferScale = scale;
    io.DisplaySize = display;
    ImGui::NewFrame();
    sdl3::frame_began();
    // The library's first frame focuses its implicit window, which nothing here draws
    // in; with keyboard navigation on, that focus would claim the keyboard for the next
    // frame and a key pressed then would go to the menu layer instead of the game.
    const ImGuiWindow* focused = GImGui->NavWindow;
    if (focused != nullptr && focused->IsFallbackWindow) ImGui::SetWindowFocus(nullptr);
}

DrawDataRef take_draw_data() {
    if (!has_context()) return nullptr;
    ImGui::Render();
    ImDrawData* data = ImGui::GetDrawData();
    data->FramebufferScale = ImGui::GetIO().DisplayFramebufferScale;
    auto snapshot = std::make_shared<DrawData::Impl>();
    snapshot->header = *data;
    snapshot->pointers.resize(static_cast<size_t>(data->CmdListsCount));
    for (int i = 0; i < data->CmdListsCount; ++i) {
        snapshot->lists.emplace_back(data->CmdLists[i]->CloneOutput());
        snapshot->pointers[static_cast<size_t>(i)] = snapshot->lists.back().get();
    }
    // The header's list vector must not share the library's storage.
    snapshot->header.CmdLists = ImVector<ImDrawList*>();
    snapshot->header.CmdLists.reserve(data->CmdListsCount);
    for (ImDrawList* list : snapshot->pointers) snapshot->header.CmdLists.push_back(list);
    return snapshot;
}

void render(WGPURenderPassEncoder pass, const DrawDataRef& snapshot) {
    if (!snapshot || snapshot->header.CmdListsCount == 0 || !g_glue.renderer_started) return;
    wgpuRenderPassEncoderPushDebugGroup(pass, gpu::string_view("Platform: Dear Imgui"));
    wgpu::render_draw_data(&snapshot->header, pass);
    wgpuRenderPassEncoderPopDebugGroup(pass);
}

bool process_event(const SDL_Event& event) {
    if (event.type == SDL_EVENT_WINDOW_EXPOSED || event.type == SDL_EVENT_WINDOW_PIXEL_SIZE_CHANGED)
        g_glue.sdl_window_blank = false;  // the window's picture must be drawn again
    if (!has_context()) return false;
    SDL_Event copy = event;
    if (g_glue.sdl_renderer && window::get_sdl_renderer() != nullptr)
        SDL_ConvertEventToRenderCoordinates(window::get_sdl_renderer(), &copy);
    note_mouse_event(copy);
    return sdl3::process_event(copy);
}

void suppress_cursor_changes(bool on) {
    if (!has_context()) return;
    ImGuiIO& io = ImGui::GetIO();
    if (on) {
        if ((io.ConfigFlags & ImGuiConfigFlags_NoMouseCursorChange) != 0) return;
        io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
        g_glue.cursor_latch = true;
    } else if (g_glue.cursor_latch) {
        io.ConfigFlags &= ~ImGuiConfigFlags_NoMouseCursorChange;
        g_glue.cursor_latch = false;
    }
}

uint32_t device_class_of(const SDL_Event& event) {
    switch (event.type) {
    case SDL_EVENT_KEY_DOWN: case SDL_EVENT_KEY_UP: case SDL_EVENT_TEXT_EDITING: case SDL_EVENT_TEXT_INPUT:
        return kDeviceKeyboard;
    case SDL_EVENT_MOUSE_MOTION: case SDL_EVENT_MOUSE_BUTTON_DOWN: case SDL_EVENT_MOUSE_BUTTON_UP:
    case SDL_EVENT_MOUSE_WHEEL:
        return kDeviceMouse;
    default:
        return 2;
    }
}

bool layer_handle_event(uint32_t device_class, uint32_t kind, const SDL_Event* event) {
    if (device_class == kDeviceMouse && g_mouse_capture_forced && kind != kEventDeviceReleased) return true;
    if (device_class >= 2 || !has_context()) return false;
    ImGuiIO& io = ImGui::GetIO();
    if (kind == kEventDeviceReleased) {
        if (device_class == kDeviceKeyboard) {
            io.ClearInputKeys();
        } else {
            // Mouse released: no position, no button held, no wheel left over.
            io.AddMousePosEvent(-FLT_MAX, -FLT_MAX);
            g_glue.pointer = ImVec2(-FLT_MAX, -FLT_MAX);
            g_glue.buttons_held = 0;
            for (int button = 0; button < ImGuiMouseButton_COUNT; ++button) io.AddMouseButtonEvent(button, false);
        }
        return false;
    }
    if (event != nullptr) {
        const bool last_release = event->type == SDL_EVENT_MOUSE_BUTTON_UP && g_glue.buttons_held != 0;
        const bool press_on_menu = g_glue.press_on_menu;
        process_event(*event);
        // The release goes where its press went, wherever the pointer now is.
        if (last_release && g_glue.buttons_held == 0) return press_on_menu;
    }
    return device_class == kDeviceMouse ? mouse_wanted(io) : keyboard_wanted(io);
}

bool layer_wants_capture(uint32_t device_class) {
    if (device_class == kDeviceMouse && g_mouse_capture_forced) return true;
    if (!has_context()) return false;
    const ImGuiIO& io = ImGui::GetIO();
    if (device_class == kDeviceMouse) return mouse_wanted(io);
    if (device_class == kDeviceKeyboard) return keyboard_wanted(io);
    return false;
}

void set_mouse_capture_forced(bool on) { g_mouse_capture_forced = on; }

void keep_text_input(bool on) { sdl3::keep_text_input(on); }

void render_sdl(const DrawDataRef& snapshot) {
    SDL_Renderer* renderer = window::get_sdl_renderer();
    if (renderer == nullptr) return;
    const bool drawing = snapshot && snapshot->header.CmdListsCount > 0;
    // A window already showing an empty frame is left as it is: clearing and
    // presenting it again every frame is driver work with nothing to show.
    if (!drawing && g_glue.sdl_window_blank) return;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, SDL_ALPHA_OPAQUE);
    SDL_RenderClear(renderer);
    if (drawing) sdl_renderer::render_draw_data(&snapshot->header, renderer);
    SDL_RenderPresent(renderer);
    g_glue.sdl_window_blank = !drawing;
}

void snapshot_frame() {
    DrawDataRef snapshot = take_draw_data();
    // The SDL renderer belongs to the main thread: its frame is drawn here at once.
    if (g_glue.sdl_renderer) {
        render_sdl(snapshot);
        return;
    }
    std::lock_guard lock(g_pending_mutex);
    g_pending = std::move(snapshot);
}

DrawDataRef take_pending_snapshot() {
    std::lock_guard lock(g_pending_mutex);
    return std::exchange(g_pending, nullptr);
}

int device_object_rebuilds() { return g_glue.rebuilds; }

}  // namespace platform::imgui

ImTextureID platform_imgui_add_texture(uint32_t width, uint32_t height, const uint8_t* pixels) {
    using namespace platform;
    if (width == 0 || height == 0 || pixels == nullptr) return nullptr;
    if (imgui::g_glue.sdl_renderer) {
        SDL_Texture* texture = SDL_CreateTexture(window::get_sdl_renderer(), SDL_PIXELFORMAT_ABGR8888,
                                                 SDL_TEXTUREACCESS_STATIC, static_cast<int>(width),
                                                 static_cast<int>(height));
        if (texture == nullptr) return nullptr;
        SDL_UpdateTexture(texture, nullptr, pixels, static_cast<int>(width * 4));
        SDL_SetTextureScaleMode(texture, SDL_SCALEMODE_LINEAR);
        imgui::g_glue.sdl_textures.push_back(texture);
        return static_cast<ImTextureID>(texture);
    }
    WGPUDevice device = gpu::device_handle();
    if (device == nullptr) return nullptr;
    WGPUTextureDescriptor td{};
    td.label = gpu::string_view("imgui texture");
    td.usage = WGPUTextureUsage_CopyDst | WGPUTextureUsage_TextureBinding;
    td.dimension = WGPUTextureDimension_2D;
    td.size = {width, height, 1};
    td.format = WGPUTextureFormat_RGBA8Unorm;
    td.mipLevelCount = 1;
    td.sampleCount = 1;
    WGPUTexture texture = wgpuDeviceCreateTexture(device, &td);
    WGPUTextureViewDescriptor vd{};
    vd.label = gpu::string_view("imgui texture view");
    vd.format = WGPUTextureFormat_RGBA8Unorm;
    vd.dimension = WGPUTextureViewDimension_2D;
    vd.mipLevelCount = WGPU_MIP_LEVEL_COUNT_UNDEFINED;
    vd.arrayLayerCount = WGPU_ARRAY_LAYER_COUNT_UNDEFINED;
    vd.aspect = WGPUTextureAspect_All;
    WGPUTextureView view = wgpuTextureCreateView(texture, &vd);

    const uint32_t row_bytes = width * 4;
    const uint32_t pitch = align_up(row_bytes, WGPU_COPY_BYTES_PER_ROW_ALIGNMENT);
    WGPUBufferDescriptor bd{};
    bd.label = gpu::string_view("imgui texture upload buffer");
    bd.usage = WGPUBufferUsage_CopySrc;
    bd.size = uint64_t{pitch} * height;
    bd.mappedAtCreation = 1;
    WGPUBuffer buffer = wgpuDeviceCreateBuffer(device, &bd);
    auto* mapped = static_cast<uint8_t*>(wgpuBufferGetMappedRange(buffer, 0, bd.size));
    if (mapped != nullptr)
        for (uint32_t y = 0; y < height; ++y)
            std::memcpy(mapped + size_t{y} * pitch, pixels + size_t{y} * row_bytes, row_bytes);

    // The task holds its own references until it ran, whatever happens to the lists.
    wgpuTextureAddRef(texture);
    gfx::render_worker::submit([buffer, texture, pitch, width, height] {
        // Unmapping a buffer made mapped copies its data in through the queue.
        const gpu::QueueLock queue;
        wgpuBufferUnmap(buffer);
        WGPUCommandEncoderDescriptor ed{};
        ed.label = gpu::string_view("imgui texture upload encoder");
        WGPUCommandEncoder encoder = wgpuDeviceCreateCommandEncoder(gpu::device_handle(), &ed);
        WGPUTexelCopyBufferInfo source{};
        source.layout = {0, pitch, height};
        source.buffer = buffer;
        WGPUTexelCopyTextureInfo destination{};
        destination.texture = texture;
        destination.aspect = WGPUTextureAspect_All;
        const WGPUExtent3D extent{width, height, 1};
        wgpuCommandEncoderCopyBufferToTexture(encoder, &source, &destination, &extent);
        WGPUCommandBufferDescriptor cd{};
        cd.label = gpu::string_view("imgui texture upload command buffer");
        WGPUCommandBuffer commands = wgpuCommandEncoderFinish(encoder, &cd);
        queue.submit(commands);
        wgpuCommandBufferRelease(commands);
        wgpuCommandEncoderRelease(encoder);
        wgpuBufferRelease(buffer);
        wgpuTextureRelease(texture);
    });
    imgui::g_glue.textures.push_back(texture);
    imgui::g_glue.views.push_back(view);
    return static_cast<ImTextureID>(view);
}
