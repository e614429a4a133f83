#pragma once
// The process's one WebGPU instance, adapter, device, queue and window surface,
// with the surface configuration and the optional features found.
//
// Threads: initialize, shutdown, the surface functions and set_vsync run on the
// main thread; everything that replaces the surface configuration or the
// size-dependent targets drains the render worker first. The accessors may be
// read from any thread while the device stands. The device-lost and error
// callbacks may run on any thread; they read only atomics, and a loss before the
// device is ready keeps its words under a lock of their own. The queue is reached
// only through a QueueLock, from any thread.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/base/start_config.h"
#include "platform/gpu/device_features.h"
#include "platform/gpu/webgpu.h"

struct SDL_Window;

namespace platform::gpu {

struct GraphicsConfig {
    WGPUSurfaceConfiguration surface{};  // device is empty here; each configure puts it in
    WGPUTextureFormat depth_format = WGPUTextureFormat_Depth32Float;
    uint32_t sample_count = 1;
    uint16_t max_anisotropy = 16;
    bool scene_normals = false;
};

// The immediate data the device is asked for: one draw's immediate block.
inline constexpr uint32_t kImmediateBytes = 64;

// What the renderer forgets when the surface is configured at new sizes and when
// the device stops; the renderer fills them at its start, and they stay for every
// later device. Before that there is nothing to forget.
struct DeviceHooks {
    void (*sizes_changed)() = nullptr;
    void (*stopping)() = nullptr;
};
DeviceHooks& device_hooks();

// The window the surface is made on and sized to; the window fills these when it
// starts, and they stay. Until then there is no window: no handle, a zero size,
// nothing to present to, no surface, and no one to ask for a reconfigure.
struct WindowHooks {
    SDL_Window* (*window)() = []() -> SDL_Window* { return nullptr; };
    PlatformWindowSize (*size)() = [] { return PlatformWindowSize{}; };
    bool (*presentable)() = [] { return false; };
    WGPUSurface (*create_surface)(WGPUInstance instance, SDL_Window* window, const char* label) =
        [](WGPUInstance, SDL_Window*, const char*) -> WGPUSurface { return nullptr; };
    // Has the window's next event pump re-configure the surface.
    void (*request_reconfigure)() = [] {};
    // Whether the window went away (another program destroyed it, or its display's
    // connection was lost); any thread.
    bool (*destroyed)() = [] { return false; };
};
WindowHooks& window_hooks();

// PlatformBackend (1 D3D11 ... 7 WebGPU) to the WebGPU backend type; anything else is Null.
WGPUBackendType to_backend_type(uint32_t backend);

// Instance (once per process), surface, adapter for `backend`, device, queue, surface
// format and present mode, the presentation pipelines and the first configure. False
// after logging why; the instance stays for the next backend's attempt.
bool initialize(uint32_t backend, bool allow_cpu_adapter);
void shutdown();
// The library's words for a device lost during the last initialize, before it was
// ready, or null.
const char* lost_at_start();
// Called when the process ends right after the coming shutdown: that shutdown then
// leaves the device, adapter and instance to the process's end. Destroying them
// object by object is pure cost there: on a CPU adapter it unmaps every descriptor
// set and texture on its own. The swapchain still goes before the window does.
void leave_device_to_process_end();
// Called when the window closes next: frames still queued are drawn (a capture may
// read them) but not shown, which spares a software device a whole-window copy to a
// window nobody sees again. The next initialize shows frames again.
void stop_presenting();
bool presenting();

// A device lost while in use is no crash: a loss with the window's surface (the window
// was destroyed, or the library's words name a lost surface) ends the run as a close
// does; any other loss is said once as an error, and the run ends too (as a close
// when the window or its display is found gone after it). Either way
// presenting stops, so the frames still queued are dropped. Any thread.
PlatformDeviceLoss device_loss();
// The library's first line about that loss; empty while there is none.
const char* device_loss_words();
// Forgets the loss once the run that had it has read it (a test of the process before
// the next one; a start forgets it too).
void forget_device_loss();
// Whether the library's words for a lost device say that its surface was lost.
bool names_lost_surface(const char* words);
// PORT_GPU_LOSE_AT=N: the Nth call from the start loses the device as a driver reset
// would (tests). Called once a frame, on the main thread.
void count_frame_for_forced_loss();
// Whether an attempt so far was offered only a software adapter and refused it.
bool refused_software_adapter();

bool create_surface();
void release_surface();   // drains the render worker first
void drop_surface();      // releases the surface at once (the present job's own call)
bool refresh_surface(bool recreate);
void resize_surface(uint32_t render_width, uint32_t render_height, uint32_t surface_width,
                    uint32_t surface_height, bool force);
void configure_surface(uint32_t render_width, uint32_t render_height, uint32_t surface_width,
                       uint32_t surface_height, bool force);
void set_vsync(bool on);

// A new reference; the caller releases it.
WGPUDevice device();

// Borrowed handles, valid until shutdown (or, for the surface, until it is released).
WGPUInstance instance_handle();
WGPUDevice device_handle();
WGPUSurface surface_handle();

// The device's queue, held. The library's queue takes calls from one thread at a
// time, and the render worker, the FIFO processor, the main thread (uploads outside
// a frame) and the flight recorder's collector all use it: every queue write and
// submit, buffer map and unmap, event processing, and surface configure, acquire,
// present and release happens while one of these lives on the calling thread.
// Recursive, so that a map callback or an encode inside a held span may take it
// again. Never wait for the render worker while holding it: a queued job may be
// waiting for it.
//
// The queue's own calls are made only through a held lock: the raw handle stays in
// the device layer (webgpu_queue.h declares the library's queue calls, and only
// this folder includes it). Without a device the calls do nothing.
class QueueLock {
public:
    QueueLock();
    QueueLock(const QueueLock&) = delete;
    QueueLock& operator=(const QueueLock&) = delete;

    void submit(WGPUCommandBuffer commands) const;
    void write_buffer(WGPUBuffer buffer, uint64_t offset, const void* data, size_t size) const;
    void write_texture(const WGPUTexelCopyTextureInfo& destination, const void* data, size_t size,
                       const WGPUTexelCopyBufferLayout& layout, const WGPUExtent3D& extent) const;
    // Waits, still holding the queue, until the work submitted so far has finished;
    // false with the reason in `error` when it did not within timeout_ns.
    bool wait_for_submitted_work(uint64_t timeout_ns, char* error, size_t error_size) const;

private:
    std::unique_lock<std::recursive_mutex> lock_;
};

// A seam for tests: `taken` runs each time a thread has taken the queue, before
// its calls (a delay there widens the window in which others must wait).
struct QueueHooks {
    std::atomic<void (*)()> taken{nullptr};
};
QueueHooks& queue_hooks();

WGPUTextureFormat surface_format();
// The device's largest 2D texture side in texels; 0 without a device.
uint32_t max_texture_dimension_2d();
WGPUTextureFormat depth_format();
uint32_t sample_count();
uint32_t present_sampler_mode();
WGPUBackendType backend_type();
bool device_ready();
GraphicsConfig& graphics_config();
const DeviceFeatures& features();

}  // namespace platform::gpu
