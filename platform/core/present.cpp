/*
 * Takes a frame from the surface draw through submit to present. When the draw fails,
 * present_status_action only picks a log line and an action from the status, and present_job
 * carries the action out. GPU and graphics calls go through the service table, so the steps use
 * whatever functions are installed there.
 */
#include "platform/core/present.h"

#include <fmt/format.h>

#include "platform/core/services.h"
#include "platform/core/window.h"
#include "platform/gfx/webgpu_names.h"

namespace platform {

namespace {

const LogModule kLog{"platform"};

constexpr uint32_t kUserEventReconfigure = 1;

}  // namespace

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
    case WGPUSurfaceGetCurrentTextureStatus_Error:
        return {true, kPlatformLogWarning, fmt::format("Surface texture is {}, dropping surface", name),
                SurfaceAction::Drop};
    // For the remaining statuses the window decides: if it is presentable, the failure is logged
    // as an error and the surface is kept; if not, the surface is released without a log line.
    default:
        if (presentable)
            return {true, kPlatformLogError, fmt::format("Failed to get surface texture: {}", name), SurfaceAction::None};
        return {false, kPlatformLogError, {}, SurfaceAction::Release};
    }
}

void present_job() {
    SdkServices& services = sdk_services();
    const bool had_surface = window::is_presentable() && services.gpu_has_surface();
    // Stays Error when no draw is tried, so a surface that still exists behind an unpresentable
    // window takes the Drop path below.
    uint32_t status = WGPUSurfaceGetCurrentTextureStatus_Error;
    if (had_surface) status = services.gpu_draw_to_surface();
    // A suboptimal texture does not count as drawn: it is not presented, and leads to a
    // reconfigure instead.
    const bool drawn = status == WGPUSurfaceGetCurrentTextureStatus_SuccessOptimal;
    if (!drawn) kLog.info("Skipping present; window not presentable");

    services.gpu_submit_frame();

    if (drawn && services.gpu_has_surface()) {
        if (window::is_presentable() && services.gpu_present_surface()) {
            services.gfx_record_present();
        } else {
            kLog.warn("Surface present failed");
            services.gpu_release_surface();
        }
    }
    // Without a surface there is nothing to reconfigure or release, so the status is ignored.
    if (!drawn && services.gpu_has_surface()) {
        const PresentStatusAction act = present_status_action(status, window::is_presentable());
        if (act.log) kLog.log(act.level, "{}", act.message);
        switch (act.action) {
        case SurfaceAction::Reconfigure: window::push_user_event(kUserEventReconfigure); break;
        case SurfaceAction::Release: services.gpu_release_surface(); break;
        case SurfaceAction::Drop: services.gpu_drop_surface(); break;
        case SurfaceAction::None: break;
        }
    }
    services.gfx_after_present();
}

}  // namespace platform
