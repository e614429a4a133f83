#pragma once
// Getting an instance, an adapter and a device from Dawn, and waiting for the
// library's asynchronous answers with a time limit, so that a missing or hung driver
// ends in a sentence rather than a hang.
//
// Threads: every function may be called from any thread, but the waits complete only
// the callbacks of the futures they wait on (wait-any-only mode), on the calling thread.
// Functions that can fail write one full sentence into the caller's buffer.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/gpu/webgpu.h"

namespace platform::gpu {

// How long adapter and device requests may take before they count as failed.
constexpr uint64_t kRequestTimeoutNs = 5'000'000'000ull;

// An instance with timed waits, Dawn's backend validation off, its messages given
// to on_message, and Dawn's "allow_unsafe_apis" toggle; null on failure.
WGPUInstance create_instance(WGPULoggingCallback on_message, char* error, size_t error_size);

// Waits for one future; the future's callback runs inside this call when it completes.
WGPUWaitStatus wait_for(WGPUInstance instance, WGPUFuture future, uint64_t timeout_ns);

struct AdapterRequest {
    WGPUBackendType backend = WGPUBackendType_Vulkan;
    WGPUFeatureLevel feature_level = WGPUFeatureLevel_Compatibility;
    WGPUPowerPreference power_preference = WGPUPowerPreference_HighPerformance;
    WGPUSurface compatible_surface = nullptr;
    // Software adapters (lavapipe, SwiftShader) are refused unless this is set or
    // the Null backend itself was asked for.
    bool allow_cpu_adapter = false;
    uint64_t timeout_ns = kRequestTimeoutNs;
};

// The adapter for one backend, or null with the reason. Dawn's Null adapter, which
// draws nothing, is refused unless `backend` is WGPUBackendType_Null.
WGPUAdapter request_adapter(WGPUInstance instance, const AdapterRequest& request, char* error,
                            size_t error_size);

// A reference to the software adapter of this backend that an earlier request on
// this instance refused (the request is not made again), or null when there is none.
WGPUAdapter take_refused_cpu_adapter(WGPUInstance instance, WGPUBackendType backend);

// Whether a request on this instance refused a software adapter.
bool refused_cpu_adapter(WGPUInstance instance);

// Tries the backends of `order` in turn with `request`'s other fields and returns the
// first adapter; when none is found, the sentence names every backend and its reason.
WGPUAdapter request_adapter_in_order(WGPUInstance instance, std::span<const WGPUBackendType> order,
                                     const AdapterRequest& request, char* error, size_t error_size);

// A device for the adapter, or null with the reason. The descriptor's callbacks are used as given.
WGPUDevice request_device(WGPUInstance instance, WGPUAdapter adapter, const WGPUDeviceDescriptor& descriptor,
                          uint64_t timeout_ns, char* error, size_t error_size);

// Waits until the GPU has finished everything submitted to the queue so far.
bool wait_for_queue(WGPUInstance instance, WGPUQueue queue, uint64_t timeout_ns, char* error,
                    size_t error_size);

// Maps a range of a buffer for reading or writing and waits for it.
bool map_buffer(WGPUInstance instance, WGPUBuffer buffer, WGPUMapMode mode, size_t offset, size_t size,
                uint64_t timeout_ns, char* error, size_t error_size);

// A surface on an X11 window of an Xlib display; null when Dawn refuses it.
WGPUSurface create_xlib_surface(WGPUInstance instance, void* display, uint64_t window, const char* label);

// A string view of a NUL-terminated text (or of nothing, for null).
inline WGPUStringView string_view(const char* text) { return WGPUStringView{text, WGPU_STRLEN}; }

}  // namespace platform::gpu
