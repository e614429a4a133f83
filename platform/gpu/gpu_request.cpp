#include "platform/gpu/gpu_request.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/error_text.h"
#include "platform/base/log.h"
#include "platform/gpu/webgpu_names.h"
#include "platform/gpu/webgpu_queue.h"
#include "platform/os/os_library.h"

namespace platform::gpu {

namespace {

const LogModule kLog{"platform::gpu"};

// A refused software adapter is kept for the rest of the run: releasing it can
// unload its Vulkan driver while the driver's own worker threads still run, which
// ends the process from code that is gone. It is also the one taken when no
// hardware adapter turns up, without asking the driver a second time.
struct RefusedAdapter {
    WGPUInstance instance;  // an adapter serves only the instance it came from
    WGPUBackendType backend;
    WGPUAdapter adapter;
};
std::mutex g_refused_mutex;
std::vector<RefusedAdapter> g_refused;

void keep_refused_adapter(WGPUInstance instance, WGPUBackendType backend, WGPUAdapter adapter) {
    std::lock_guard lock(g_refused_mutex);
    g_refused.push_back({instance, backend, adapter});
}

// The EGL library by the name Dawn opens it.
constexpr const char* kEglLibrary = "libEGL.so";

// Dawn closes its EGL library when its last OpenGL adapter goes, but Mesa's software
// rasteriser keeps its threads after the display ends: the unload then leaves them
// running code that is gone. Loaded once more here, the library stays for the run
// (where it cannot be loaded, Dawn has no OpenGL adapter to release either).
void keep_egl_loaded(WGPUBackendType backend) {
    if (backend != WGPUBackendType_OpenGLES && backend != WGPUBackendType_OpenGL &&
        backend != WGPUBackendType_Undefined)
        return;
    static std::once_flag kept;
    std::call_once(kept, [] { os::keep_library_loaded(kEglLibrary); });
}

std::string to_string(WGPUStringView view) {
    if (!view.data) return {};
    if (view.length == WGPU_STRLEN) return view.data;
    return std::string(view.data, view.length);
}

// What a callback reports, shared between the waiting caller and the callback: a wait
// that times out leaves the callback pending, and it may still run later (at the
// latest when the instance goes), so neither side may own the record alone.
template <typename Handle>
struct Pending {
    std::mutex mutex;
    bool done = false;
    bool abandoned = false;  // the caller gave up; a late handle is released
    uint32_t status = 0;
    Handle handle = nullptr;
    std::string message;
};

template <typename Handle>
using PendingRef = std::shared_ptr<Pending<Handle>>;

// Userdata for a callback: a heap copy of the shared reference, freed by the callback.
template <typename Handle>
void* hold(const PendingRef<Handle>& pending) {
    return new PendingRef<Handle>(pending);
}

template <typename Handle>
PendingRef<Handle> take(void* userdata) {
    std::unique_ptr<PendingRef<Handle>> holder(static_cast<PendingRef<Handle>*>(userdata));
    return *holder;
}

// Records a callback's result; returns the handle when the caller has already given
// up on it, so that the callback can release it.
template <typename Handle>
Handle finish(Pending<Handle>& pending, uint32_t status, Handle handle, WGPUStringView message) {
    std::lock_guard lock(pending.mutex);
    pending.done = true;
    pending.status = status;
    pending.message = to_string(message);
    if (pending.abandoned) return handle;
    pending.handle = handle;
    return nullptr;
}

// After the wait: takes the handle, or marks the request abandoned when nothing came yet.
template <typename Handle>
Handle collect(Pending<Handle>& pending, bool* done, uint32_t* status, std::string* message) {
    std::lock_guard lock(pending.mutex);
    *done = pending.done;
    *status = pending.status;
    *message = pending.message;
    if (!pending.done) pending.abandoned = true;
    return std::exchange(pending.handle, nullptr);
}

// Mesa's software rasterisers behind OpenGL ES report the adapter type Unknown;
// they are CPU adapters all the same.
bool is_software(WGPUAdapterType type, const std::string& device_name) {
    if (type == WGPUAdapterType_CPU) return true;
    for (const char* name : {"llvmpipe", "softpipe", "SwiftShader"})
        if (device_name.find(name) != std::string::npos) return true;
    return false;
}

void on_adapter(WGPURequestAdapterStatus status, WGPUAdapter adapter, WGPUStringView message, void* userdata1,
                void*) {
    auto pending = take<WGPUAdapter>(userdata1);
    // Only a successful request hands over an adapter to keep.
    if (status != WGPURequestAdapterStatus_Success) {
        kLog.warn("Adapter request failed: {}: {}", request_adapter_status_name(status), to_string(message));
        if (adapter) wgpuAdapterRelease(adapter);
        adapter = nullptr;
    }
    if (WGPUAdapter late = finish(*pending, status, adapter, message)) wgpuAdapterRelease(late);
}

void on_device(WGPURequestDeviceStatus status, WGPUDevice device, WGPUStringView message, void* userdata1,
               void*) {
    auto pending = take<WGPUDevice>(userdata1);
    if (status != WGPURequestDeviceStatus_Success && device) {
        wgpuDeviceRelease(device);
        device = nullptr;
    }
    if (WGPUDevice late = finish(*pending, status, device, message)) wgpuDeviceRelease(late);
}

void on_queue_done(WGPUQueueWorkDoneStatus status, WGPUStringView message, void* userdata1, void*) {
    auto pending = take<void*>(userdata1);
    finish<void*>(*pending, status, nullptr, message);
}

void on_mapped(WGPUMapAsyncStatus status, WGPUStringView message, void* userdata1, void*) {
    auto pending = take<void*>(userdata1);
    finish<void*>(*pending, status, nullptr, message);
}

}  // namespace

static_assert(sizeof(WGPUDawnInstanceDescriptor) == 72);
static_assert(offsetof(WGPUDawnInstanceDescriptor, additionalRuntimeSearchPathsCount) == 12);
static_assert(offsetof(WGPUDawnInstanceDescriptor, backendValidationLevel) == 32);
static_assert(offsetof(WGPUDawnInstanceDescriptor, loggingCallbackInfo) == 40);

WGPUInstance create_instance(WGPULoggingCallback on_message, char* error, size_t error_size) {
    static const char* const kEnabledToggles[] = {"allow_unsafe_apis"};
    WGPUDawnTogglesDescriptor toggles{};
    toggles.chain.sType = WGPUSType_DawnTogglesDescriptor;
    toggles.enabledToggleCount = 1;
    toggles.enabledToggles = kEnabledToggles;
    WGPUDawnInstanceDescriptor dawn{};
    dawn.sType = WGPUSType_DawnInstanceDescriptor;
    dawn.next = &toggles.chain;
    dawn.backendValidationLevel = WGPU_DAWN_BACKEND_VALIDATION_DISABLED;
    dawn.loggingCallbackInfo.callback = on_message;
    WGPUInstanceDescriptor descriptor{};
    descriptor.nextInChain = reinterpret_cast<const WGPUChainedStruct*>(&dawn);
    descriptor.capabilities.timedWaitAnyEnable = 1;
    descriptor.capabilities.timedWaitAnyMaxCount = 1;
    WGPUInstance instance = wgpuCreateInstance(&descriptor);
    if (!instance) write_error(error, error_size, "Failed to create WebGPU instance");
    return instance;
}

WGPUWaitStatus wait_for(WGPUInstance instance, WGPUFuture future, uint64_t timeout_ns) {
    WGPUFutureWaitInfo info{future, 0};
    WGPUWaitStatus status = wgpuInstanceWaitAny(instance, 1, &info, timeout_ns);
    // A wait that returns without the future done has not succeeded, whatever it says.
    if (status == WGPUWaitStatus_Success && !info.completed) return WGPUWaitStatus_TimedOut;
    return status;
}

WGPUAdapter request_adapter(WGPUInstance instance, const AdapterRequest& request, char* error,
                            size_t error_size) {
    keep_egl_loaded(request.backend);
    auto pending = std::make_shared<Pending<WGPUAdapter>>();
    WGPURequestAdapterOptions options{};
    options.featureLevel = request.feature_level;
    options.powerPreference = request.power_preference;
    options.forceFallbackAdapter = 0;
    options.backendType = request.backend;
    options.compatibleSurface = request.compatible_surface;
    WGPURequestAdapterCallbackInfo callback{};
    callback.mode = WGPUCallbackMode_WaitAnyOnly;
    callback.callback = on_adapter;
    callback.userdata1 = hold(pending);
    WGPUFuture future = wgpuInstanceRequestAdapter(instance, &options, callback);
    WGPUWaitStatus wait = wait_for(instance, future, request.timeout_ns);

    bool done = false;
    uint32_t status = 0;
    std::string message;
    WGPUAdapter adapter = collect(*pending, &done, &status, &message);
    if (wait != WGPUWaitStatus_Success) {
        if (done)
            write_error(error, error_size, "Failed to create adapter: wait status %s, request status %s, message: %s",
                        wait_status_name(wait), request_adapter_status_name(status), message.c_str());
        else
            write_error(error, error_size,
                        "Failed to create adapter: wait status %s, request callback did not complete",
                        wait_status_name(wait));
        if (adapter) wgpuAdapterRelease(adapter);
        return nullptr;
    }
    if (!adapter) {
        if (done)
            write_error(error, error_size, "Failed to create adapter: request status %s, message: %s",
                        request_adapter_status_name(status), message.c_str());
        else
            write_error(error, error_size, "Failed to create adapter: request callback did not complete");
        return nullptr;
    }

    WGPUAdapterInfo info{};
    if (wgpuAdapterGetInfo(adapter, &info) != WGPUStatus_Success) {
        write_error(error, error_size, "The %s adapter did not describe itself, so it cannot be checked.",
                    backend_type_name(request.backend));
        wgpuAdapterRelease(adapter);
        return nullptr;
    }
    std::string device_name = to_string(info.device);
    if (device_name.empty()) device_name = "Unknown";
    WGPUBackendType found = info.backendType;
    WGPUAdapterType type = info.adapterType;
    wgpuAdapterInfoFreeMembers(info);

    // A default request that finds nothing real falls back to Null, which draws nothing:
    // taking it would show a black window with no word of why.
    if (found == WGPUBackendType_Null && request.backend != WGPUBackendType_Null) {
        write_error(error, error_size,
                    "Only Dawn's Null adapter was found when asking for the %s backend; it draws nothing, "
                    "so it was refused.",
                    request.backend == WGPUBackendType_Undefined ? "default" : backend_type_name(request.backend));
        wgpuAdapterRelease(adapter);
        return nullptr;
    }
    if (request.backend != WGPUBackendType_Null && !request.allow_cpu_adapter && is_software(type, device_name)) {
        write_error(error, error_size, "Ignoring CPU adapter: %s", device_name.c_str());
        keep_refused_adapter(instance, found, adapter);
        return nullptr;
    }
    return adapter;
}

WGPUAdapter take_refused_cpu_adapter(WGPUInstance instance, WGPUBackendType backend) {
    std::lock_guard lock(g_refused_mutex);
    for (const RefusedAdapter& refused : g_refused) {
        if (refused.instance != instance || refused.backend != backend) continue;
        wgpuAdapterAddRef(refused.adapter);
        return refused.adapter;
    }
    return nullptr;
}

bool refused_cpu_adapter(WGPUInstance instance) {
    std::lock_guard lock(g_refused_mutex);
    return std::any_of(g_refused.begin(), g_refused.end(),
                       [instance](const RefusedAdapter& refused) { return refused.instance == instance; });
}

WGPUAdapter request_adapter_in_order(WGPUInstance instance, std::span<const WGPUBackendType> order,
                                     const AdapterRequest& request, char* error, size_t error_size) {
    std::string reasons;
    for (WGPUBackendType backend : order) {
        AdapterRequest one = request;
        one.backend = backend;
        char reason[512] = {};
        if (WGPUAdapter adapter = request_adapter(instance, one, reason, sizeof reason)) return adapter;
        if (!reasons.empty()) reasons += "; ";
        reasons += fmt::format("{}: {}", backend_type_name(backend), reason);
    }
    if (reasons.empty())
        write_error(error, error_size, "No graphics adapter was found because no backend was asked for.");
    else
        write_error(error, error_size, "No usable graphics adapter was found (%s).", reasons.c_str());
    return nullptr;
}

WGPUDevice request_device(WGPUInstance instance, WGPUAdapter adapter, const WGPUDeviceDescriptor& descriptor,
                          uint64_t timeout_ns, char* error, size_t error_size) {
    auto pending = std::make_shared<Pending<WGPUDevice>>();
    WGPURequestDeviceCallbackInfo callback{};
    callback.mode = WGPUCallbackMode_WaitAnyOnly;
    callback.callback = on_device;
    callback.userdata1 = hold(pending);
    WGPUFuture future = wgpuAdapterRequestDevice(adapter, &descriptor, callback);
    WGPUWaitStatus wait = wait_for(instance, future, timeout_ns);

    bool done = false;
    uint32_t status = 0;
    std::string message;
    WGPUDevice device = collect(*pending, &done, &status, &message);
    if (wait != WGPUWaitStatus_Success) {
        write_error(error, error_size, "Failed to create device: %s", wait_status_name(wait));
        if (device) wgpuDeviceRelease(device);
        return nullptr;
    }
    if (!device) {
        write_error(error, error_size, "Device request failed: %s", message.c_str());
        return nullptr;
    }
    return device;
}

bool wait_for_queue(WGPUInstance instance, WGPUQueue queue, uint64_t timeout_ns, char* error,
                    size_t error_size) {
    auto pending = std::make_shared<Pending<void*>>();
    WGPUQueueWorkDoneCallbackInfo callback{};
    callback.mode = WGPUCallbackMode_WaitAnyOnly;
    callback.callback = on_queue_done;
    callback.userdata1 = hold(pending);
    WGPUFuture future = wgpuQueueOnSubmittedWorkDone(queue, callback);
    WGPUWaitStatus wait = wait_for(instance, future, timeout_ns);

    bool done = false;
    uint32_t status = 0;
    std::string message;
    collect(*pending, &done, &status, &message);
    if (wait != WGPUWaitStatus_Success || !done) {
        write_error(error, error_size, "The GPU did not finish its queued work in time (wait status %s).",
                    wait_status_name(wait));
        return false;
    }
    if (status != WGPUQueueWorkDoneStatus_Success) {
        write_error(error, error_size, "The GPU's queued work did not complete (status %u): %s", status,
                    message.c_str());
        return false;
    }
    return true;
}

bool map_buffer(WGPUInstance instance, WGPUBuffer buffer, WGPUMapMode mode, size_t offset, size_t size,
                uint64_t timeout_ns, char* error, size_t error_size) {
    auto pending = std::make_shared<Pending<void*>>();
    WGPUBufferMapCallbackInfo callback{};
    callback.mode = WGPUCallbackMode_WaitAnyOnly;
    callback.callback = on_mapped;
    callback.userdata1 = hold(pending);
    WGPUFuture future = wgpuBufferMapAsync(buffer, mode, offset, size, callback);
    WGPUWaitStatus wait = wait_for(instance, future, timeout_ns);

    bool done = false;
    uint32_t status = 0;
    std::string message;
    collect(*pending, &done, &status, &message);
    if (wait != WGPUWaitStatus_Success || !done) {
        write_error(error, error_size, "The buffer was not mapped in time (wait status %s).",
                    wait_status_name(wait));
        return false;
    }
    if (status != WGPUMapAsyncStatus_Success) {
        write_error(error, error_size, "The buffer could not be mapped: %s: %s", map_async_status_name(status),
                    message.c_str());
        return false;
    }
    return true;
}

WGPUSurface create_xlib_surface(WGPUInstance instance, void* display, uint64_t window, const char* label) {
    WGPUSurfaceSourceXlibWindow source{};
    source.chain.sType = WGPUSType_SurfaceSourceXlibWindow;
    source.display = display;
    source.window = window;
    WGPUSurfaceDescriptor descriptor{};
    descriptor.nextInChain = &source.chain;
    descriptor.label = string_view(label);
    return wgpuInstanceCreateSurface(instance, &descriptor);
}

}  // namespace platform::gpu
