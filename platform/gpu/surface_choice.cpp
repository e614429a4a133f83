/*
 * Reduces the lists a surface reports to one texture format and one present mode, keeping no
 * state, and gives a fixed answer for an empty list.
 */
#include "platform/gpu/surface_choice.h"

#include <algorithm>

namespace platform::gpu {

WGPUTextureFormat choose_surface_format(const WGPUTextureFormat* formats, size_t count) {
    if (count == 0) return WGPUTextureFormat_Undefined;
    for (size_t i = 0; i < count; ++i) {
        WGPUTextureFormat format = formats[i];
        // The change is made on the local copy, so an sRGB entry can pass the test below:
        // {RGBA16Float, BGRA8UnormSrgb} yields BGRA8Unorm, which need not be in the list itself.
        if (format == WGPUTextureFormat_RGBA8UnormSrgb) format = WGPUTextureFormat_RGBA8Unorm;
        if (format == WGPUTextureFormat_BGRA8UnormSrgb) format = WGPUTextureFormat_BGRA8Unorm;
        if (format == WGPUTextureFormat_RGBA8Unorm || format == WGPUTextureFormat_BGRA8Unorm) return format;
    }
    return formats[0];
}

WGPUPresentMode choose_present_mode(const WGPUPresentMode* modes, size_t count, bool vsync,
                                    WGPUBackendType backend) {
    auto offered = [&](WGPUPresentMode mode) { return std::find(modes, modes + count, mode) != modes + count; };
    if (count == 0) return WGPUPresentMode_Fifo;
    // Fifo goes back without being looked up, since WebGPU surfaces have to support it.
    if (vsync) return offered(WGPUPresentMode_FifoRelaxed) ? WGPUPresentMode_FifoRelaxed : WGPUPresentMode_Fifo;
    if (backend != WGPUBackendType_Metal && offered(WGPUPresentMode_Mailbox)) return WGPUPresentMode_Mailbox;
    if (offered(WGPUPresentMode_Immediate)) return WGPUPresentMode_Immediate;
    return WGPUPresentMode_Fifo;
}

}  // namespace platform::gpu
