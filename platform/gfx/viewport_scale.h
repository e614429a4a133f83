#pragma once
// The game's viewport and scissor, given in the coordinates of the console's
// framebuffer, kept twice in the decoded GX state: as the game gave them and
// scaled to the current render target, which the recorder receives.
//
// Threads: the FIFO processor thread, which owns the decoded GX state.
#include <cstdint>

#include "platform/gx/decoded_state.h"
#include "platform/gx/renderer_services.h"

namespace platform::gx {

// The size the game's rectangles are given in: the current target's while an
// offscreen pass is open, else the VI render mode's.
TargetSize logical_size();
Viewport scale_viewport(const Viewport& viewport);
ScissorRect scale_scissor(const ScissorRect& rect);
// The same with the sizes given (0 in any of them leaves the rectangle as it is).
Viewport scale_viewport(const Viewport& viewport, TargetSize source, TargetSize target);
ScissorRect scale_scissor(const ScissorRect& rect, TargetSize source, TargetSize target);

void set_viewport(const Viewport& viewport);
void set_target_viewport(const Viewport& viewport);
void set_scissor(const ScissorRect& rect);
void set_target_scissor(const ScissorRect& rect);

}  // namespace platform::gx
