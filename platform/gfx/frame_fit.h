#pragma once
// How the frame is fitted to the VI render size where the renderer maps one onto
// the other (the depth peek reads the EFB at VI positions). A new mode is posted
// and takes effect at the start of the next event poll, so that a frame being
// recorded sees one mode throughout.
//
// Threads: request from any thread; apply on the main thread (the event poll);
// read from any thread.
#include <cstdint>

namespace platform::gfx {

enum FrameFitMode : uint32_t {
    kFrameFitKeepAspect = 0,  // any value but 1 and 2 fits this way too
    kFrameFitStretch = 1,
    kFrameFitNone = 2,
};

void request_frame_fit_mode(uint32_t mode);
void apply_frame_fit_mode_request();
uint32_t frame_fit_mode();

}  // namespace platform::gfx
