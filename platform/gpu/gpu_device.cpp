#include "platform/gpu/gpu_device.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/env_switches.h"
#include "platform/base/log.h"
#include "platform/base/start_config.h"
#include "platform/gpu/blob_cache.h"
#include "platform/gpu/gpu_profiler.h"
#include "platform/gpu/gpu_request.h"
#include "platform/gpu/render_targets.h"
#include "platform/gpu/render_worker.h"
#include "platform/gpu/surface_choice.h"
#include "platform/gpu/webgpu_names.h"
#include "platform/gpu/webgpu_queue.h"
#include "platform/os/os_memory.h"

namespace platform::gpu {

namespace {

const LogModule kLog{"platform::gpu"};
constexpr size_t kCpuRasteriserHeapTop = 64u << 20;

// The blob cache callbacks: noexcept, so that anything thrown inside ends the
// process instead of unwinding through the WebGPU implementation.
size_t load_blob(const void* key, size_t key_size, void* value, size_t value_size, void*) noexcept {
    return cache::load(key, key_size, value, value_size);
}
void store_blob(const void* key, size_t key_size, const void* value, size_t value_size, void*) noexcept {
    cache::store(key, key_size, value, value_size);
}

struct DeviceState {
    WGPUInstance instance = nullptr;
    WGPUAdapter adapter = nullptr;
    WGPUDevice device = nullptr;
    WGPUQueue queue = nullptr;
    WGPUSurface surface = nullptr;
    WGPUAdapterInfo adapter_info{};
    bool has_adapter_info = false;
    WGPUSurfaceCapabilities capabilities{};
    bool has_capabilities = false;
    WGPUBackendType backend = WGPUBackendType_Undefined;
    GraphicsConfig config;
    DeviceFeatures features;

    // Whatever is still held at exit goes with the process's static destruction.
    ~DeviceState() {
        if (has_adapter_info) wgpuAdapterInfoFreeMembers(adapter_info);
        if (has_capabilities) wgpuSurfaceCapabilitiesFreeMembers(capabilities);
    }
};

DeviceState g_state;
// Outlives every static whose destruction might still touch the queue.
std::recursive_mutex& queue_mutex() {
    static auto* mutex = new std::recursive_mutex;
    return *mutex;
}
bool g_leave_to_process_end = false;
std::atomic<bool> g_presenting{true};  // read by the present job on the render worker
std::atomic<bool> g_vsync{false};
std::atomic<bool> g_device_ready{false};
// A loss of the device before it was ready, and the library's words for it.
std::atomic<bool> g_lost_at_start{false};
std::mutex g_lost_mutex;
std::string g_lost_message;
// A loss while the device was in use: its kind, set once after its words.
std::atomic<PlatformDeviceLoss> g_loss{PlatformDeviceLoss::none};
std::string g_loss_words;

// What the backends say when a present finds the window's surface gone.
constexpr const char* kLostSurfaceWords[] = {"VK_ERROR_SURFACE_LOST_KHR", "EGL_BAD_SURFACE", "EGL_BAD_NATIVE_WINDOW"};

std::string to_string(WGPUStringView view) {
    if (view.data == nullptr) return {};
    if (view.length == WGPU_STRLEN) return view.data;
    return std::string(view.data, view.length);
}

std::string or_unknown(WGPUStringView view) {
    std::string text = to_string(view);
    return text.empty() ? "Unknown" : text;
}

void on_message(WGPULoggingType type, WGPUStringView message, void*, void*) {
    PlatformLogLevel level = kPlatformLogFatal;
    switch (type) {
    case WGPULoggingType_Verbose: level = kPlatformLogDebug; break;
    case WGPULoggingType_Info: level = kPlatformLogInfo; break;
    case WGPULoggingType_Warning: level = kPlatformLogWarning; break;
    case WGPULoggingType_Error: level = kPlatformLogError; break;
    default: break;
    }
    kLog.log(level, "WebGPU message: {}", to_string(message));
    if (level == kPlatformLogFatal) log_abort();
}

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

void on_uncaptured_error(const WGPUDevice*, WGPUErrorType type, WGPUStringView message, void*, void*) {
    // Once the device is lost, what it refuses is a consequence of the loss, said already.
    if (g_device_ready && g_loss == PlatformDeviceLoss::none)
        kLog.fatal("WebGPU error {}: {}", static_cast<uint32_t>(type), to_string(message));
    kLog.warn("WebGPU error {}: {}", static_cast<uint32_t>(type), to_string(message));
}

// The window's pump ends the run: a loss with the surface says its line there, once
// (the window's own line may say it first); any other loss is said here.
void note_loss_in_use(const std::string& words) {
    const bool with_surface = names_lost_surface(words.c_str()) || window_hooks().destroyed();
    {
        const std::lock_guard<std::mutex> lock(g_lost_mutex);
        if (g_loss != PlatformDeviceLoss::none) return;
        g_loss_words = words;
        g_loss = with_surface ? PlatformDeviceLoss::with_surface : PlatformDeviceLoss::of_its_own;
    }
    g_presenting = false;
    if (!with_surface)
        kLog.error("The graphics device was lost while the game ran: {}",
                   words.empty() ? "the graphics library gave no reason" : words);
}

void on_device_lost(const WGPUDevice*, WGPUDeviceLostReason reason, WGPUStringView message, void*, void*) {
    if (g_device_ready) {
        note_loss_in_use(first_line(to_string(message)));
        return;
    }
    // Our own release of the device (shutdown, a failed start) is no news.
    if (reason == WGPUDeviceLostReason_Destroyed || reason == WGPUDeviceLostReason_CallbackCancelled) return;
    // The start names the loss in its own line, with the backend it tries next: the
    // library's first line is enough there.
    const std::lock_guard<std::mutex> lock(g_lost_mutex);
    g_lost_message = first_line(to_string(message));
    g_lost_at_start = true;
}

template <typename Handle, typename Release>
void release(Handle& handle, Release release_fn) {
    if (handle != nullptr) release_fn(handle);
    handle = nullptr;
}

// A configured surface's swapchain goes with it, through the queue.
void release_surface_now() {
    const QueueLock queue;
    release(g_state.surface, wgpuSurfaceRelease);
}

bool request_adapter(WGPUBackendType backend, bool allow_cpu_adapter) {
    char error[512] = {};
    // The software adapter refused on an earlier attempt is the one the driver
    // would give again: asking anew costs the driver's whole start once more.
    WGPUAdapter adapter = allow_cpu_adapter ? take_refused_cpu_adapter(g_state.instance, backend) : nullptr;
    if (adapter != nullptr) {
        kLog.info("Taking the CPU adapter refused before for {}", backend_type_name(backend));
    } else {
        AdapterRequest request;
        request.backend = backend;
        request.compatible_surface = g_state.surface;
        request.allow_cpu_adapter = allow_cpu_adapter;
        kLog.info(
            "Requesting adapter\n  Feature level: {}\n  Power preference: {}\n  Backend: {}\n  Compatible surface: {}",
            feature_level_name(request.feature_level), power_preference_name(request.power_preference),
            backend_type_name(backend), request.compatible_surface != nullptr);
        adapter = gpu::request_adapter(g_state.instance, request, error, sizeof error);
    }
    if (adapter == nullptr) {
        // A refused software adapter is a choice, not a failure of the driver; when
        // no hardware adapter is left, the SDK's start warns once that it draws in
        // software instead. Any other answer is a warning: the start moves on to the
        // next backend and says which one draws, and ends with an error only when none does.
        if (std::strncmp(error, "Ignoring CPU adapter", 20) == 0) kLog.info("{}", error);
        else kLog.warn("{}", error);
        return false;
    }
    release(g_state.adapter, wgpuAdapterRelease);
    g_state.adapter = adapter;
    if (g_state.has_adapter_info) wgpuAdapterInfoFreeMembers(g_state.adapter_info);
    g_state.adapter_info = WGPUAdapterInfo{};
    g_state.has_adapter_info = wgpuAdapterGetInfo(adapter, &g_state.adapter_info) == WGPUStatus_Success;
    return true;
}

WGPULimits undefined_limits() {
    WGPULimits limits;
    // Every field's "undefined" is its all-ones value, u32 and u64 alike.
    std::memset(&limits, 0xFF, sizeof(limits));
    limits.nextInChain = nullptr;
    return limits;
}

uint32_t adapter_value(uint32_t value) { return value == 0 ? WGPU_LIMIT_U32_UNDEFINED : value; }

// Tests ask for new resources full of one bits, so that a read before any write shows.
bool dirty_memory_asked() {
    return platform::env_switch_not_zero(platform::EnvSwitch::GpuDirtyMemory);
}

bool request_device() {
    WGPULimits supported = undefined_limits();
    wgpuAdapterGetLimits(g_state.adapter, &supported);
    WGPULimits required = undefined_limits();
    required.maxTextureDimension1D = adapter_value(supported.maxTextureDimension1D);
    required.maxTextureDimension2D = adapter_value(supported.maxTextureDimension2D);
    required.maxTextureDimension3D = adapter_value(supported.maxTextureDimension3D);
    required.maxTextureArrayLayers = adapter_value(supported.maxTextureArrayLayers);
    required.maxStorageBuffersPerShaderStage = 2;
    required.minUniformBufferOffsetAlignment = std::max<uint32_t>(supported.minUniformBufferOffsetAlignment, 64);
    required.minStorageBufferOffsetAlignment = std::max<uint32_t>(supported.minStorageBufferOffsetAlignment, 16);
    // 64 bytes of immediate data, or what the adapter has when it has less (lavapipe
    // and OpenGL ES offer none): asking for more than the adapter has loses the device.
    required.maxImmediateSize = std::min<uint32_t>(kImmediateBytes, supported.maxImmediateSize);
    WGPUCompatibilityModeLimits compat{};
    compat.chain.sType = WGPUSType_CompatibilityModeLimits;
    compat.maxStorageBuffersInVertexStage = 2;
    compat.maxStorageBuffersInFragmentStage = 2;
    compat.maxStorageTexturesInVertexStage = WGPU_LIMIT_U32_UNDEFINED;
    compat.maxStorageTexturesInFragmentStage = WGPU_LIMIT_U32_UNDEFINED;
    required.nextInChain = &compat.chain;
    kLog.info("Using limits:\n  maxTextureDimension1D: {}\n  maxTextureDimension2D: {}\n  maxTextureDimension3D: {}\n"
              "  maxTextureArrayLayers: {}\n  maxStorageBuffersPerShaderStage: {}\n"
              "  minUniformBufferOffsetAlignment: {}\n  minStorageBufferOffsetAlignment: {}\n  maxImmediateSize: {}",
              required.maxTextureDimension1D, required.maxTextureDimension2D, required.maxTextureDimension3D,
              required.maxTextureArrayLayers, required.maxStorageBuffersPerShaderStage,
              required.minUniformBufferOffsetAlignment, required.minStorageBufferOffsetAlignment,
              required.maxImmediateSize);

    WGPUSupportedFeatures offered{};
    wgpuAdapterGetFeatures(g_state.adapter, &offered);
    std::vector<WGPUFeatureName> wanted;
    const bool usable = choose_device_features(g_state.adapter_info.backendType, offered.features,
                                               offered.featureCount, &g_state.features, &wanted);
    wgpuSupportedFeaturesFreeMembers(offered);
    if (!usable) return false;

    std::vector<const char*> enabled = {"use_dxc",
                                        "skip_validation",
                                        "disable_robustness",
                                        "use_user_defined_labels_in_backend",
                                        "disable_symbol_renaming",
                                        "enable_immediate_error_handling",
                                        "gl_allow_context_on_multi_threads"};
    if (dirty_memory_asked()) enabled.push_back("nonzero_clear_resources_on_creation_for_testing");
    // New textures and buffers are not zeroed at their first use: a CPU adapter
    // would pay for it inside the first frame. Everything that can be read is
    // written first (an upload, a pass that clears, a copy over all of it), and
    // what may not be is cleared where it is made.
    static const char* const kDisabled[] = {"timestamp_quantization", "use_spirv_reconvergence_mode",
                                            "lazy_clear_resource_on_first_use"};
    WGPUDawnTogglesDescriptor toggles{};
    toggles.chain.sType = WGPUSType_DawnTogglesDescriptor;
    toggles.enabledToggleCount = enabled.size();
    toggles.enabledToggles = enabled.data();
    toggles.disabledToggleCount = std::size(kDisabled);
    toggles.disabledToggles = kDisabled;

    WGPUDawnCacheDeviceDescriptor blob_cache{};
    blob_cache.chain.sType = WGPUSType_DawnCacheDeviceDescriptor;
    blob_cache.loadDataFunction = load_blob;
    blob_cache.storeDataFunction = store_blob;
    toggles.chain.next = &blob_cache.chain;

    WGPUDeviceDescriptor descriptor{};
    descriptor.nextInChain = &toggles.chain;
    descriptor.requiredFeatureCount = wanted.size();
    descriptor.requiredFeatures = wanted.data();
    descriptor.requiredLimits = &required;
    descriptor.deviceLostCallbackInfo.mode = WGPUCallbackMode_AllowSpontaneous;
    descriptor.deviceLostCallbackInfo.callback = on_device_lost;
    descriptor.uncapturedErrorCallbackInfo.callback = on_uncaptured_error;
    char error[512] = {};
    WGPUDevice device = gpu::request_device(g_state.instance, g_state.adapter, descriptor, kRequestTimeoutNs, error,
                                            sizeof error);
    if (device == nullptr) {
        if (std::strncmp(error, "Device request failed", 21) == 0) kLog.warn("{}", error);
        else kLog.error("{}", error);
        return false;
    }
    release(g_state.device, wgpuDeviceRelease);
    g_state.device = device;
    WGPULoggingCallbackInfo logging{};
    logging.callback = on_message;
    wgpuDeviceSetLoggingCallback(device, logging);
    return true;
}

WGPUPresentMode present_mode_for_vsync() {
    const WGPUSurfaceCapabilities& caps = g_state.capabilities;
    return choose_present_mode(caps.presentModes, g_state.has_capabilities ? caps.presentModeCount : 0, g_vsync,
                               g_state.backend);
}

// A frame shown at its own size can be copied onto the surface instead of drawn
// there, when the surface takes copies and shows no alpha (the copy keeps the
// frame's alpha where the draw writes 1; Auto picks Opaque when it is offered).
bool surface_takes_frame_copies(const WGPUSurfaceCapabilities& caps) {
    if ((caps.usages & WGPUTextureUsage_CopyDst) == 0) return false;
    for (size_t i = 0; i < caps.alphaModeCount; ++i)
        if (caps.alphaModes[i] == WGPUCompositeAlphaMode_Opaque) return true;
    return false;
}

bool read_surface_capabilities() {
    if (g_state.has_capabilities) wgpuSurfaceCapabilitiesFreeMembers(g_state.capabilities);
    g_state.capabilities = WGPUSurfaceCapabilities{};
    const WGPUStatus status = wgpuSurfaceGetCapabilities(g_state.surface, g_state.adapter, &g_state.capabilities);
    g_state.has_capabilities = status == WGPUStatus_Success;
    if (!g_state.has_capabilities) {
        kLog.error("Failed to get surface capabilities: {}", status_name(status));
        return false;
    }
    if (g_state.capabilities.formatCount == 0) {
        kLog.error("Surface has no formats");
        return false;
    }
    if (g_state.capabilities.presentModeCount == 0) {
        kLog.error("Surface has no present modes");
        return false;
    }
    return true;
}

// The device deletes what was released once a submission made after the release
// has finished: an empty submission, waited for, and a tick let it go now.
// A released surface's swapchain goes in two such steps.
void run_deferred_deletions() {
    WGPUCommandEncoder encoder = wgpuDeviceCreateCommandEncoder(g_state.device, nullptr);
    WGPUCommandBuffer commands = wgpuCommandEncoderFinish(encoder, nullptr);
    char error[256] = {};
    bool waited = false;
    {
        const QueueLock queue;
        queue.submit(commands);
        waited = queue.wait_for_submitted_work(kRequestTimeoutNs, error, sizeof error);
        wgpuDeviceTick(g_state.device);
    }
    if (!waited) kLog.warn("{}", error);
    wgpuCommandBufferRelease(commands);
    wgpuCommandEncoderRelease(encoder);
}

// Some drivers lose the device at the first submit from a thread of its own (Mesa's
// OpenGL ES under Xvfb: eglCreateSync fails), which the render worker is. One empty
// submit from such a thread, while a loss still lets the start try another backend.
bool survives_a_worker_submit() {
    std::thread trial([] {
        WGPUCommandEncoder encoder = wgpuDeviceCreateCommandEncoder(g_state.device, nullptr);
        WGPUCommandBuffer commands = wgpuCommandEncoderFinish(encoder, nullptr);
        char error[256] = {};
        {
            const QueueLock queue;
            queue.submit(commands);
            if (!g_lost_at_start) queue.wait_for_submitted_work(kRequestTimeoutNs, error, sizeof error);
        }
        wgpuCommandBufferRelease(commands);
        wgpuCommandEncoderRelease(encoder);
    });
    trial.join();
    return !g_lost_at_start;
}

// The swapchain's presentation threads talk to the window's display connection, so
// the swapchain goes before the window closes that connection; the rest waits for
// the process's end.
void leave_device() {
    release_surface_now();
    for (int step = 0; step < 2; ++step) run_deferred_deletions();
    cache::shutdown();
}

}  // namespace

DeviceHooks& device_hooks() {
    static DeviceHooks hooks;
    return hooks;
}

WindowHooks& window_hooks() {
    static WindowHooks hooks;
    return hooks;
}

WGPUBackendType to_backend_type(uint32_t backend) {
    switch (backend) {
    case kPlatformBackendD3D11: return WGPUBackendType_D3D11;
    case kPlatformBackendD3D12: return WGPUBackendType_D3D12;
    case kPlatformBackendMetal: return WGPUBackendType_Metal;
    case kPlatformBackendVulkan: return WGPUBackendType_Vulkan;
    case kPlatformBackendOpenGL: return WGPUBackendType_OpenGL;
    case kPlatformBackendOpenGLES: return WGPUBackendType_OpenGLES;
    case kPlatformBackendWebGPU: return WGPUBackendType_WebGPU;
    default: return WGPUBackendType_Null;
    }
}

bool initialize(uint32_t backend, bool allow_cpu_adapter) {
    if (g_state.instance == nullptr) {
        kLog.info("Creating WebGPU instance");
        char error[256] = {};
        g_state.instance = create_instance(on_message, error, sizeof error);
        if (g_state.instance == nullptr) {
            kLog.error("Failed to create WebGPU instance");
            return false;
        }
    }
    g_presenting = true;
    forget_device_loss();
    const WGPUBackendType type = to_backend_type(backend);
    kLog.info("Attempting to initialize {}", backend_type_name(type));
    g_lost_at_start = false;
    if (!create_surface()) return false;
    if (!request_adapter(type, allow_cpu_adapter)) return false;

    g_state.backend = g_state.adapter_info.backendType;
    kLog.info("Graphics adapter information\n  API: {}\n  Device: {} ({})\n  Driver: {}",
              backend_type_name(g_state.backend), or_unknown(g_state.adapter_info.device),
              adapter_type_name(g_state.adapter_info.adapterType), or_unknown(g_state.adapter_info.description));
    if (g_state.adapter_info.adapterType == WGPUAdapterType_CPU) {
        // The CPU rasteriser fills and frees its frame's memory every frame; with the
        // C heaps trimmed at each free, every page faulted in again the next frame and
        // that cost most of a frame (a 2,000-draw frame took seven times as long).
        platform::os::keep_heap_top(kCpuRasteriserHeapTop);
    }
    if (!request_device()) return false;
    {
        const QueueLock queue;
        release(g_state.queue, wgpuQueueRelease);
        g_state.queue = wgpuDeviceGetQueue(g_state.device);
    }
    if (!read_surface_capabilities()) return false;

    const WGPUTextureFormat format =
        choose_surface_format(g_state.capabilities.formats, g_state.capabilities.formatCount);
    g_vsync = config().vsync != 0;
    const WGPUPresentMode mode = present_mode_for_vsync();
    kLog.info("Using surface format {}, present mode {}", texture_format_name(format), present_mode_name(mode));

    const PlatformWindowSize size = window_hooks().size();
    GraphicsConfig& cfg = g_state.config;
    cfg.surface = WGPUSurfaceConfiguration{};
    cfg.surface.format = format;
    cfg.surface.usage = WGPUTextureUsage_RenderAttachment;
    if (surface_takes_frame_copies(g_state.capabilities)) cfg.surface.usage |= WGPUTextureUsage_CopyDst;
    cfg.surface.width = size.pixelWidth;
    cfg.surface.height = size.pixelHeight;
    cfg.surface.alphaMode = WGPUCompositeAlphaMode_Auto;
    cfg.surface.presentMode = mode;
    cfg.depth_format = WGPUTextureFormat_Depth32Float;
    cfg.sample_count = config().msaaSamples != 0 ? config().msaaSamples : 1;
    cfg.max_anisotropy = config().maxAnisotropy != 0 ? config().maxAnisotropy : 16;
    cfg.scene_normals = false;

    create_xfb_copy_pipelines();
    create_present_resample_pipeline();
    resize_surface(size.renderWidth, size.renderHeight, size.pixelWidth, size.pixelHeight, true);
    if (!survives_a_worker_submit()) return false;
    gpu_profiler_init();
    g_device_ready = true;
    return true;
}

void leave_device_to_process_end() { g_leave_to_process_end = true; }

const char* lost_at_start() {
    if (!g_lost_at_start) return nullptr;
    const std::lock_guard<std::mutex> lock(g_lost_mutex);
    return g_lost_message.c_str();
}

void stop_presenting() { g_presenting = false; }
bool presenting() { return g_presenting; }

PlatformDeviceLoss device_loss() {
    // The window or its display can be found gone only after the device (an X server
    // that ended takes both, in either order): the loss is then the close it is, with no
    // box on a display that is not there and no exit code of a loss.
    PlatformDeviceLoss loss = g_loss;
    if (loss == PlatformDeviceLoss::of_its_own && window_hooks().destroyed() &&
        g_loss.compare_exchange_strong(loss, PlatformDeviceLoss::with_surface))
        return PlatformDeviceLoss::with_surface;
    return g_loss;
}

const char* device_loss_words() { return g_loss == PlatformDeviceLoss::none ? "" : g_loss_words.c_str(); }

void forget_device_loss() {
    const std::lock_guard<std::mutex> lock(g_lost_mutex);
    g_loss = PlatformDeviceLoss::none;
    g_loss_words.clear();
}

bool names_lost_surface(const char* words) {
    for (const char* name : kLostSurfaceWords)
        if (std::strstr(words, name) != nullptr) return true;
    return false;
}

void count_frame_for_forced_loss() {
    static const long lose_at = [] {
        uint64_t frame = 0;
        return env_switch_whole(EnvSwitch::GpuLoseAt, frame) ? static_cast<long>(frame) : 0L;
    }();
    static long frames = 0;
    if (lose_at <= 0 || ++frames != lose_at || g_state.device == nullptr) return;
    kLog.info("PORT_GPU_LOSE_AT: losing the graphics device at frame {}", frames);
    // Between two frames' work on the render worker, where a driver's loss shows: at a submit.
    gfx::render_worker::submit([] {
        const QueueLock queue;
        wgpuDeviceForceLoss(g_state.device, WGPUDeviceLostReason_Unknown,
                            string_view("the device was lost on purpose (PORT_GPU_LOSE_AT)"));
    });
}

void shutdown() {
    g_device_ready = false;
    gfx::render_worker::drain();
    gpu_profiler_shutdown();
    if (device_hooks().stopping != nullptr) device_hooks().stopping();
    if (g_leave_to_process_end && g_state.device != nullptr) {
        leave_device();
        return;
    }
    release_render_targets();
    {
        const QueueLock queue;
        release(g_state.queue, wgpuQueueRelease);
        release(g_state.surface, wgpuSurfaceRelease);
        release(g_state.device, wgpuDeviceRelease);
        release(g_state.adapter, wgpuAdapterRelease);
        if (g_state.instance != nullptr) wgpuInstanceProcessEvents(g_state.instance);
    }
    release(g_state.instance, wgpuInstanceRelease);
    if (g_state.has_adapter_info) wgpuAdapterInfoFreeMembers(g_state.adapter_info);
    g_state.has_adapter_info = false;
    if (g_state.has_capabilities) wgpuSurfaceCapabilitiesFreeMembers(g_state.capabilities);
    g_state.has_capabilities = false;
    g_state.backend = WGPUBackendType_Undefined;
    g_state.features = {};
    cache::shutdown();
}

bool create_surface() {
    SDL_Window* win = window_hooks().window();
    if (win == nullptr) {
        kLog.error("Failed to create surface: no window");
        return false;
    }
    release_surface_now();
    g_state.surface = window_hooks().create_surface(g_state.instance, win, "Surface");
    if (g_state.surface == nullptr) {
        kLog.error("Failed to create surface");
        return false;
    }
    return true;
}

void release_surface() {
    gfx::render_worker::drain();
    release_surface_now();
}

void drop_surface() { release_surface_now(); }

bool refresh_surface(bool recreate) {
    gfx::render_worker::drain();
    if (g_state.instance == nullptr || g_state.device == nullptr) return false;
    if (!window_hooks().presentable()) {
        release_surface_now();
        return false;
    }
    if ((recreate || g_state.surface == nullptr) && !create_surface()) return false;
    uint32_t rw = g_state.config.surface.width, rh = g_state.config.surface.height;
    uint32_t pw = rw, ph = rh;
    if (window_hooks().window() != nullptr) {
        const PlatformWindowSize size = window_hooks().size();
        rw = size.renderWidth;
        rh = size.renderHeight;
        pw = size.pixelWidth;
        ph = size.pixelHeight;
    }
    if (rw != 0 && rh != 0) configure_surface(rw, rh, pw, ph, true);
    return true;
}

void resize_surface(uint32_t render_width, uint32_t render_height, uint32_t surface_width, uint32_t surface_height,
                    bool force) {
    gfx::render_worker::drain();
    configure_surface(render_width, render_height, surface_width, surface_height, force);
}

void configure_surface(uint32_t render_width, uint32_t render_height, uint32_t surface_width,
                       uint32_t surface_height, bool force) {
    if (g_state.surface == nullptr || g_state.device == nullptr) return;
    if (render_width == 0 || render_height == 0 || surface_width == 0 || surface_height == 0) return;
    GraphicsConfig& cfg = g_state.config;
    const TextureWithSampler& frame = frame_buffer_texture();
    const bool unchanged = surface_width == cfg.surface.width && surface_height == cfg.surface.height &&
                           render_width == frame.size.width && render_height == frame.size.height;
    if (unchanged && !force) return;
    // A forced configure at the same sizes (vsync, a re-made surface) keeps what
    // was made at those sizes, such as a copy an earlier frame left for this one.
    if (!unchanged && device_hooks().sizes_changed != nullptr) device_hooks().sizes_changed();
    cfg.surface.width = surface_width;
    cfg.surface.height = surface_height;
    WGPUSurfaceConfiguration surface = cfg.surface;
    surface.device = g_state.device;
    {
        const QueueLock queue;
        wgpuSurfaceConfigure(g_state.surface, &surface);
    }
    recreate_targets(render_width, render_height);
}

void set_vsync(bool on) {
    g_vsync = on;
    g_state.config.surface.presentMode = present_mode_for_vsync();
    window_hooks().request_reconfigure();
}

WGPUDevice device() {
    if (g_state.device != nullptr) wgpuDeviceAddRef(g_state.device);
    return g_state.device;
}

QueueLock::QueueLock() : lock_(queue_mutex()) {
    if (void (*taken)() = queue_hooks().taken.load(std::memory_order_relaxed)) taken();
}

void QueueLock::submit(WGPUCommandBuffer commands) const {
    if (g_state.queue != nullptr) wgpuQueueSubmit(g_state.queue, 1, &commands);
}

void QueueLock::write_buffer(WGPUBuffer buffer, uint64_t offset, const void* data, size_t size) const {
    if (g_state.queue != nullptr) wgpuQueueWriteBuffer(g_state.queue, buffer, offset, data, size);
}

void QueueLock::write_texture(const WGPUTexelCopyTextureInfo& destination, const void* data, size_t size,
                              const WGPUTexelCopyBufferLayout& layout, const WGPUExtent3D& extent) const {
    if (g_state.queue != nullptr) wgpuQueueWriteTexture(g_state.queue, &destination, data, size, &layout, &extent);
}

bool QueueLock::wait_for_submitted_work(uint64_t timeout_ns, char* error, size_t error_size) const {
    if (g_state.queue == nullptr) return true;
    return wait_for_queue(g_state.instance, g_state.queue, timeout_ns, error, error_size);
}

QueueHooks& queue_hooks() {
    static QueueHooks hooks;
    return hooks;
}

WGPUInstance instance_handle() { return g_state.instance; }
bool refused_software_adapter() { return g_state.instance != nullptr && refused_cpu_adapter(g_state.instance); }
WGPUDevice device_handle() { return g_state.device; }
WGPUSurface surface_handle() { return g_state.surface; }
WGPUTextureFormat surface_format() { return g_state.config.surface.format; }

uint32_t max_texture_dimension_2d() {
    if (g_state.device == nullptr) return 0;
    WGPULimits limits{};
    if (wgpuDeviceGetLimits(g_state.device, &limits) != WGPUStatus_Success) return 0;
    return limits.maxTextureDimension2D;
}
WGPUTextureFormat depth_format() { return g_state.config.depth_format; }
uint32_t sample_count() { return g_state.config.sample_count; }
uint32_t present_sampler_mode() { return present_filter(); }
WGPUBackendType backend_type() { return g_state.backend; }
bool device_ready() { return g_device_ready; }
GraphicsConfig& graphics_config() { return g_state.config; }
const DeviceFeatures& features() { return g_state.features; }

}  // namespace platform::gpu
