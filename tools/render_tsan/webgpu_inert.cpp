// Inert stand-ins for the WebGPU calls, the window and the VI mode that the
// recorder's files reference: the stress test records no GPU work, so none of
// them is reached with a real object.
#include "platform/vi/vi.h"
#include "platform/window/window.h"
#include "platform/gpu/gpu_device.h"
#include "platform/gfx/recorder_internal.h"
#include "platform/gx/renderer_services.h"

namespace platform::gx {
void encode_draw(const DrawRecord&, uint32_t, WGPURenderPassEncoder) {}
}  // namespace platform::gx

namespace platform::gfx {
// The frame's offscreen passes: the stress test opens none.
void begin_frame_passes(uint32_t) {}
void release_pass_resources() {}
}  // namespace platform::gfx

namespace platform::gpu {
WGPUDevice device_handle() { return nullptr; }

// The queue's lock takes a real mutex, so that the race detector sees the same
// ordering as with the device layer; there is no queue behind it.
static std::recursive_mutex inert_queue_mutex;
QueueLock::QueueLock() : lock_(inert_queue_mutex) {}
}  // namespace platform::gpu

namespace platform::window {
PlatformWindowSize get_window_size() { return PlatformWindowSize{}; }
}  // namespace platform::window

void VIRenderSize(uint32_t* width, uint32_t* height) {
    *width = 640;
    *height = 480;
}

extern "C" {
WGPUBuffer wgpuDeviceCreateBuffer(WGPUDevice, const WGPUBufferDescriptor*) { return nullptr; }
void* wgpuBufferGetMappedRange(WGPUBuffer, size_t, size_t) { return nullptr; }
void wgpuBufferUnmap(WGPUBuffer) {}
void wgpuBufferRelease(WGPUBuffer) {}
void wgpuTextureAddRef(WGPUTexture) {}
void wgpuTextureRelease(WGPUTexture) {}
}
