#pragma once
// The present job of each frame: it runs on the render worker after all earlier
// jobs of the frame, draws the frame onto the window's surface when it can,
// submits the frame's GPU work either way, and presents or acts on the surface
// texture's status.
//
// Threads: present_job runs on the render worker only.
#include <cstdint>
#include <string>

#include "platform/core/log.h"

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
