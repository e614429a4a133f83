#pragma once
// The picture the window shows, read back from the GPU: the last presented frame
// and its menu drawn again into a texture of the surface's size, then copied out.
// Needs no window system's help, so it works for a window larger than the screen
// or covered by others.
//
// Threads: the main thread; the drawing and the read run on the render worker,
// after every frame queued before the call.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::gpu {

struct CapturedFrame {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba;  // alpha 255, rows top to bottom
};

// Why WebGPU's Null device has no picture, for each reader of pictures to say it in
// the same words ("..., so there is no picture to take").
inline constexpr const char* kNullDeviceDrawsNothing = "WebGPU's Null device draws nothing";

// False with a sentence when there is no picture to take.
bool capture_presented_frame(CapturedFrame& out, char* error, size_t error_size);

}  // namespace platform::gpu
