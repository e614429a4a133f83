/*
 * Takes one finished frame to the window: queue_present pairs the menu's draw data with a callback
 * on the render worker, and present_job runs the steps there through the service table. Drawing
 * records into one shared encoder, g_encoder, which other GPU work of the frame can have opened
 * earlier through frame_encoder. The acquired surface texture waits in g_surface_texture between
 * drawing and presenting. Commands must be submitted before the surface is presented, and they are
 * submitted even when nothing could be drawn, so the frame's other work is not lost.
 */
#include "platform/gfx/present.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "platform/imgui/imgui_glue.h"
#include "platform/window/services.h"
#include "platform/window/window.h"
#include "platform/gpu/gpu_device.h"
#include "platform/gpu/gpu_profiler.h"
#include "platform/gpu/gpu_request.h"
#include "platform/gpu/render_targets.h"
#include "platform/gpu/render_worker.h"
#include "platform/gpu/webgpu_names.h"

namespace platform::gpu {

namespace {

// Worker-only state of the frame being presented, and the menu of the last
// frame presented, which a capture draws again.
WGPUCommandEncoder g_encoder = nullptr;
// Owns the reference that a successful draw_to_surface acquired until present_surface releases it;
// null means there is nothing to present.
WGPUTexture g_surface_texture = nullptr;
// Set just before the present callback runs, because draw_to_surface takes no menu argument and
// reads it from here.
imgui::DrawDataRef g_menu_snapshot;
imgui::DrawDataRef g_presented_menu;

// The finite test comes first because converting NaN to an integer is undefined; infinity
// therefore gives 0, not the limit. With a limit of 640, -3.0 gives 0 and 700.0 gives 640. The
// cast truncates, so callers apply floor or ceil beforehand.
uint32_t clamp_edge(double edge, uint32_t limit) {
    if (!std::isfinite(edge)) return 0;
    return static_cast<uint32_t>(std::clamp(edge, 0.0, static_cast<double>(limit)));
}

// Opens a pass with one colour attachment; the caller must end and release it. The clear value
// counts only with WGPULoadOp_Clear, and with WGPULoadOp_Load the earlier contents stay.
WGPURenderPassEncoder begin_target_pass(WGPUCommandEncoder encoder, WGPUTextureView view, const char* label,
                                        const char* timing_label, WGPULoadOp load) {
    WGPURenderPassColorAttachment color{};
    color.view = view;
    // A zeroed descriptor would name slice 0, which WebGPU accepts only for 3D views.
    color.depthSlice = WGPU_DEPTH_SLICE_UNDEFINED;
    color.loadOp = load;
    color.storeOp = WGPUStoreOp_Store;
    color.clearValue = {0.0, 0.0, 0.0, 0.0};
    WGPURenderPassDescriptor pass{};
    pass.label = string_view(label);
    pass.colorAttachmentCount = 1;
    pass.colorAttachments = &color;
    pass.timestampWrites = gpu_profiler_pass_timestamps(timing_label);
    return wgpuCommandEncoderBeginRenderPass(encoder, &pass);
}

}  // namespace

void queue_present(void (*present)()) {
    // Taken here, on the calling thread, so the job owns this frame's menu even if the next frame
    // is being built when it runs.
    imgui::DrawDataRef snapshot = imgui::take_pending_snapshot();
    gfx::render_worker::submit([present, snapshot = std::move(snapshot)]() mutable {
        g_menu_snapshot = std::move(snapshot);
        present();
        // Moved only after the callback returns, since drawing still reads g_menu_snapshot until
        // then.
        g_presented_menu = std::move(g_menu_snapshot);
    });
}

// Created once and shared until submit_frame or discard_frame sets it back to null, so work
// recorded through it during a frame lands in one command buffer in call order.
WGPUCommandEncoder frame_encoder() {
    if (g_encoder == nullptr) {
        WGPUCommandEncoderDescriptor d{};
        d.label = string_view("Redraw encoder");
        g_encoder = wgpuDeviceCreateCommandEncoder(device_handle(), &d);
        gpu_profiler_frame_encoder(g_encoder);
    }
    return g_encoder;
}

// The sums are made in double and the size comes from the clamped edges. For x 10.5 and width
// 100.25, left is 10, right is ceil(110.75) = 111 and the width 101. A viewport wholly past the
// right edge has both edges at the limit and so a width of 0, never a wrapped unsigned value.
ScissorRect scissor_for_viewport(float x, float y, float width, float height, uint32_t surface_width,
                                 uint32_t surface_height) {
    const uint32_t left = clamp_edge(std::floor(static_cast<double>(x)), surface_width);
    const uint32_t top = clamp_edge(std::floor(static_cast<double>(y)), surface_height);
    const uint32_t right = clamp_edge(std::ceil(static_cast<double>(x) + width), surface_width);
    const uint32_t bottom = clamp_edge(std::ceil(static_cast<double>(y) + height), surface_height);
    return {left, top, right > left ? right - left : 0, bottom > top ? bottom - top : 0};
}

namespace {

// The frame fills the target at its own size: a plain copy shows the same pixels
// as the full-target draw, for a fraction of a software device's fill.
bool frame_copies_onto(const TextureWithSampler& frame, const Viewport& vp, const PresentTarget& target) {
    // A texture copy neither scales nor converts, so format, size and origin must all match, and
    // the target must have been configured with the CopyDst usage. Any mismatch falls back to the
    // draw.
    return (graphics_config().surface.usage & WGPUTextureUsage_CopyDst) != 0 && frame.texture != nullptr &&
           frame.format == graphics_config().surface.format && vp.x == 0.0f && vp.y == 0.0f &&
           frame.size.width == target.width && frame.size.height == target.height &&
           vp.width == static_cast<float>(target.width) && vp.height == static_cast<float>(target.height);
}

}  // namespace

void encode_presentation(WGPUCommandEncoder encoder, const PresentTarget& target, const imgui::DrawDataRef& menu) {
    const TextureWithSampler& frame = frame_buffer_texture();
    const Viewport vp = present_viewport(target.width, target.height, frame.size.width, frame.size.height);
    if (frame.view != nullptr && frame_copies_onto(frame, vp, target)) {
        WGPUTexelCopyTextureInfo source{};
        source.texture = frame.texture;
        source.aspect = WGPUTextureAspect_All;
        WGPUTexelCopyTextureInfo destination{};
        destination.texture = target.texture;
        destination.aspect = WGPUTextureAspect_All;
        const WGPUExtent3D extent{target.width, target.height, 1};
        wgpuCommandEncoderCopyTextureToTexture(encoder, &source, &destination, &extent);
    } else if (frame.view != nullptr && vp.width > 0.0f && vp.height > 0.0f) {
        // At the frame's own size a resample would copy every pixel unchanged, a
        // whole-window pass that a software device pays for: the copy reads the frame.
        const bool frame_size = vp.width == static_cast<float>(frame.size.width) &&
                                vp.height == static_cast<float>(frame.size.height);
        // The resample gets the encoder and must come before the blit pass begins, because an
        // encoder takes no other work while a pass is open on it.
        const TextureWithSampler& source = frame_size ? frame : present_resample(encoder, vp);
        WGPUBindGroup group = create_xfb_copy_bind_group(source);
        WGPURenderPassEncoder pass =
            begin_target_pass(encoder, target.view, "EFB copy render pass", "Present blit", WGPULoadOp_Clear);
        wgpuRenderPassEncoderSetPipeline(pass, xfb_copy_pipeline());
        wgpuRenderPassEncoderSetBindGroup(pass, 0, group, 0, nullptr);
        wgpuRenderPassEncoderSetViewport(pass, vp.x, vp.y, vp.width, vp.height, vp.min_depth, vp.max_depth);
        // The scissor keeps the draw within the viewport's pixels, so the cleared border around a
        // frame of another shape stays untouched.
        const ScissorRect scissor = scissor_for_viewport(vp.x, vp.y, vp.width, vp.height, target.width, target.height);
        wgpuRenderPassEncoderSetScissorRect(pass, scissor.x, scissor.y, scissor.width, scissor.height);
        // No vertex buffer is bound: the pipeline's shader has to make the three vertices from
        // their index.
        wgpuRenderPassEncoderDraw(pass, 3, 1, 0, 0);
        wgpuRenderPassEncoderEnd(pass);
        wgpuRenderPassEncoderRelease(pass);
        wgpuBindGroupRelease(group);
    } else {
        // With no frame to show, or an empty viewport, an empty pass still clears the target, so
        // the menu pass below loads defined contents.
        WGPURenderPassEncoder pass =
            begin_target_pass(encoder, target.view, "EFB copy render pass", "Present blit", WGPULoadOp_Clear);
        wgpuRenderPassEncoderEnd(pass);
        wgpuRenderPassEncoderRelease(pass);
    }

    // Loads instead of clearing, to draw the menu over whichever of the three branches filled the
    // target. Its viewport is the whole target, not the frame's.
    WGPURenderPassEncoder pass =
        begin_target_pass(encoder, target.view, "ImGui render pass", "ImGui", WGPULoadOp_Load);
    wgpuRenderPassEncoderSetViewport(pass, 0.0f, 0.0f, static_cast<float>(target.width),
                                     static_cast<float>(target.height), 0.0f, 1.0f);
    imgui::render(pass, menu);
    wgpuRenderPassEncoderEnd(pass);
    wgpuRenderPassEncoderRelease(pass);
}

const imgui::DrawDataRef& presented_menu() { return g_presented_menu; }

void forget_presented_menu() { g_presented_menu.reset(); }

WGPUSurfaceGetCurrentTextureStatus draw_to_surface() {
    WGPUSurface surface = surface_handle();
    if (surface == nullptr) return WGPUSurfaceGetCurrentTextureStatus_Error;
    WGPUSurfaceTexture current{};
    {
        // The lock covers just the acquisition; recording below touches only the encoder and runs
        // without it.
        const QueueLock queue;
        wgpuSurfaceGetCurrentTexture(surface, &current);
    }
    if (current.status != WGPUSurfaceGetCurrentTextureStatus_SuccessOptimal) {
        // A status such as SuccessSuboptimal can still come with a texture, whose reference would
        // leak if it were not released here.
        if (current.texture != nullptr) wgpuTextureRelease(current.texture);
        return current.status;
    }
    g_surface_texture = current.texture;
    WGPUTextureView view = wgpuTextureCreateView(current.texture, nullptr);
    const PresentTarget target{current.texture, view, wgpuTextureGetWidth(current.texture),
                               wgpuTextureGetHeight(current.texture)};
    encode_presentation(frame_encoder(), target, g_menu_snapshot);
    // The recorded commands hold their own reference to the view, while the texture itself stays
    // held for present_surface.
    wgpuTextureViewRelease(view);
    return WGPUSurfaceGetCurrentTextureStatus_SuccessOptimal;
}

void submit_frame() {
    if (g_encoder == nullptr) return;
    // Resolving records more commands, so it must happen before the encoder is finished, after
    // which it accepts none.
    gpu_profiler_resolve(g_encoder);
    WGPUCommandBufferDescriptor d{};
    d.label = string_view("Redraw command buffer");
    WGPUCommandBuffer commands = wgpuCommandEncoderFinish(g_encoder, &d);
    {
        const QueueLock queue;
        queue.submit(commands);
    }
    gpu_profiler_frame_end();
    wgpuCommandBufferRelease(commands);
    wgpuCommandEncoderRelease(g_encoder);
    g_encoder = nullptr;
}

void discard_frame() {
    if (g_encoder == nullptr) return;
    wgpuCommandEncoderRelease(g_encoder);
    g_encoder = nullptr;
}

// Releases the held texture even when the surface has gone in the meantime, and clears it, so a
// second call without a new draw returns false.
bool present_surface() {
    WGPUSurface surface = surface_handle();
    const bool ok = surface != nullptr && g_surface_texture != nullptr;
    if (ok) {
        const QueueLock queue;
        wgpuSurfacePresent(surface);
    }
    if (g_surface_texture != nullptr) wgpuTextureRelease(g_surface_texture);
    g_surface_texture = nullptr;
    return ok;
}

}  // namespace platform::gpu

namespace platform {

namespace {

const LogModule kLog{"platform"};


}  // namespace

// Only chooses the level, message and action; present_job carries them out. A timeout, for
// example, logs a warning and leaves the surface alone, so a later frame can simply acquire again.
PresentStatusAction present_status_action(uint32_t status, bool presentable) {
    const char* name = gpu::surface_texture_status_name(status);
    switch (status) {
    case WGPUSurfaceGetCurrentTextureStatus_SuccessSuboptimal:
    case WGPUSurfaceGetCurrentTextureStatus_Outdated:
        return {true, kPlatformLogInfo, fmt::format("Surface texture is {}, reconfiguring swapchain", name),
                SurfaceAction::Reconfigure};
    case WGPUSurfaceGetCurrentTextureStatus_Timeout:
        return {true, kPlatformLogWarning, "Surface texture acquisition timed out", SurfaceAction::None};
    case WGPUSurfaceGetCurrentTextureStatus_Lost:
        return {true, kPlatformLogWarning, fmt::format("Surface texture is {}, releasing surface", name),
                SurfaceAction::Release};
    // present_job also starts from this status, so a surface whose window was not presentable, and
    // for which no texture was asked, is dropped here too; presentable is not consulted.
    case WGPUSurfaceGetCurrentTextureStatus_Error:
        return {true, kPlatformLogWarning, fmt::format("Surface texture is {}, dropping surface", name),
                SurfaceAction::Drop};
    // For the remaining statuses the window decides: if it is presentable the failure is logged as
    // an error and the surface kept, otherwise the surface is released silently.
    default:
        if (presentable)
            return {true, kPlatformLogError, fmt::format("Failed to get surface texture: {}", name), SurfaceAction::None};
        return {false, kPlatformLogError, {}, SurfaceAction::Release};
    }
}

void present_job() {
    SdkServices& services = sdk_services();
    // A window that another program destroyed has a surface that a present would find
    // lost, and the library would lose the device with it: the frame is dropped.
    if (!gpu::presenting() || window::destroyed_by_another_program()) {
        services.gpu_submit_frame();
        services.gfx_after_present();
        return;
    }
    // Without both a presentable window and a surface no acquisition is tried, and status keeps
    // its initial Error.
    const bool had_surface = window::is_presentable() && services.gpu_has_surface();
    uint32_t status = WGPUSurfaceGetCurrentTextureStatus_Error;
    if (had_surface) status = services.gpu_draw_to_surface();
    const bool drawn = status == WGPUSurfaceGetCurrentTextureStatus_SuccessOptimal;
    if (!drawn) kLog.info("Skipping present; window not presentable");

    // Runs whether or not the frame was drawn, and before the present, which shows what the
    // submitted commands wrote.
    services.gpu_submit_frame();

    // The surface and window are asked again because either can have changed since the draw; a
    // present that fails costs the surface.
    if (drawn && services.gpu_has_surface()) {
        if (window::is_presentable() && services.gpu_present_surface()) {
            services.gfx_record_present();
        } else {
            kLog.warn("Surface present failed");
            services.gpu_release_surface();
        }
    }
    if (!drawn && services.gpu_has_surface()) {
        const PresentStatusAction act = present_status_action(status, window::is_presentable());
        if (act.log) kLog.log(act.level, "{}", act.message);
        switch (act.action) {
        // Reconfiguring is left to the event's receiver, whereas release and drop happen at once
        // on this thread.
        case SurfaceAction::Reconfigure: window::push_user_event(window::kUserEventReconfigure); break;
        case SurfaceAction::Release: services.gpu_release_surface(); break;
        case SurfaceAction::Drop: services.gpu_drop_surface(); break;
        case SurfaceAction::None: break;
        }
    }
    services.gfx_after_present();
}

}  // namespace platform
