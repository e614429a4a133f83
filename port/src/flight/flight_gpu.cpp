// The flight recorder's GPU half: the presented picture is shrunk by a compute
// pass into packed RGB, copied into one of eight read-back buffers, mapped once
// the frame is submitted, and copied into its frame on the collector thread.
//
// Threads: encode and completion on the SDK layer's render worker; the map
// callback on whichever thread WebGPU delivers it; the collector on its own
// thread; registration, start and stop on the main thread.
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "platform/base/env_switches.h"
#include "platform/start/platform.h"
#include "platform/gpu/gpu_device.h"
#include "platform/gpu/gpu_pipelines.h"
#include "platform/gpu/gpu_request.h"
#include "platform/gfx/frame_capture.h"
#include "platform/gfx/passes.h"
#include "platform/gpu/render_targets.h"
#include "platform/gfx/renderer.h"
#include "port/src/flight/flight_internal.h"
#include "port/src/pacing/frame_pacing.h"

namespace {

using platform::gpu::string_view;

// Carries one frame from the presented texture to CPU memory in stages that run on different
// threads. flight_gpu_queue_capture pushes a task, flight_encode_capture claims a slot and records
// the shrink and the copy, flight_capture_submitted asks for the map, flight_stage_mapped queues
// the slot, and flight_collector_main copies the pixels out and frees it. The stages share g_gpu
// and hand over through the slot's atomic state and the frame's slot and busy fields. A capture
// that fails part way still has to clear busy, and to free its slot if it got one.
constexpr int kStageSlots = 8;
// The lowest binding limit accepted: 4 << 20 is 4,194,304 bytes, room for 1,398,101 pixels of
// three bytes.
constexpr uint64_t kMinStorageBindingBytes = 4u << 20;
constexpr uint32_t kWorkgroupSize = 8;
// Four pixels of three bytes fill exactly three 32-bit words, so no two shader invocations write
// the same word. This and kWorkgroupSize must match the numbers written out in kShader.
constexpr uint32_t kPixelsPerInvocation = 4;

// A slot goes free, claimed (encode), mapping (after submit), mapped (callback) and back to free
// (collector). A failed map goes from mapping straight to free.
enum SlotState : uint32_t { kSlotFree = 0, kSlotClaimed = 1, kSlotMapping = 2, kSlotMapped = 3 };

struct FlightCaptureTask {
    FlightFrame* frame;
    uint32_t width;
    uint32_t height;
    uint64_t seq;
};

// Must match the shader's Params field for field: eight 32-bit words, 32 bytes, copied as they are
// into the uniform buffer.
struct Params {
    uint32_t src_w, src_h, out_w, out_h;
    uint32_t pad0, pad1, pad2, pad3;
};
static_assert(sizeof(Params) == 32);

// The buffer and size belong to whoever moved state out of kSlotFree; they are plain fields, so
// the atomic state is what keeps two threads off them.
struct FlightStageSlot {
    WGPUBuffer buffer = nullptr;
    uint64_t size = 0;
    std::atomic<uint32_t> state{kSlotFree};
    std::atomic<FlightFrame*> frame{nullptr};
};

// Allocated for one map request and deleted by flight_stage_mapped, whether the mapping worked or
// not.
struct MapRequest {
    int32_t slot;
    FlightFrame* frame;
};

// Each output pixel averages the source box it covers, with a step that keeps it to six samples or
// fewer per axis: a box 13 wide steps by (13 + 5) / 6 = 3 and reads 5 columns. The box is at least
// one pixel wide and high, so the average never divides by zero. Packing relies on out_w being a
// multiple of four: at 640 wide a row is 160 invocations or 480 words, so gid (2, 1) starts at
// word (160 + 2) * 3 = 486.
const char* const kShader = R"(
struct Params { src_w: u32, src_h: u32, out_w: u32, out_h: u32, pad0: u32, pad1: u32, pad2: u32, pad3: u32 };
@group(0) @binding(0) var picture: texture_2d<f32>;
@group(0) @binding(1) var<storage, read_write> out_words: array<u32>;
@group(0) @binding(2) var<uniform> params: Params;

fn area(ox: u32, oy: u32) -> vec3<u32> {
    let fx0 = f32(ox) * f32(params.src_w) / f32(params.out_w);
    let fx1 = f32(ox + 1u) * f32(params.src_w) / f32(params.out_w);
    let fy0 = f32(oy) * f32(params.src_h) / f32(params.out_h);
    let fy1 = f32(oy + 1u) * f32(params.src_h) / f32(params.out_h);
    let x0 = min(u32(floor(fx0)), params.src_w - 1u);
    let y0 = min(u32(floor(fy0)), params.src_h - 1u);
    let x1 = max(min(u32(ceil(fx1)), params.src_w), x0 + 1u);
    let y1 = max(min(u32(ceil(fy1)), params.src_h), y0 + 1u);
    let sx = max(1u, (x1 - x0 + 5u) / 6u);
    let sy = max(1u, (y1 - y0 + 5u) / 6u);
    var sum = vec3<f32>(0.0);
    var count = 0.0;
    for (var y = y0; y < y1; y = y + sy) {
        for (var x = x0; x < x1; x = x + sx) {
            sum = sum + textureLoad(picture, vec2<i32>(i32(x), i32(y)), 0).rgb;
            count = count + 1.0;
        }
    }
    return vec3<u32>(clamp(sum / count, vec3<f32>(0.0), vec3<f32>(1.0)) * 255.0 + 0.5);
}

@compute @workgroup_size(8, 8, 1)
fn main(@builtin(global_invocation_id) gid: vec3<u32>) {
    let ox = gid.x * 4u;
    let oy = gid.y;
    if (ox >= params.out_w || oy >= params.out_h) { return; }
    let a = area(ox, oy);
    let b = area(ox + 1u, oy);
    let c = area(ox + 2u, oy);
    let d = area(ox + 3u, oy);
    let base = (oy * (params.out_w / 4u) + gid.x) * 3u;
    out_words[base] = a.r | (a.g << 8u) | (a.b << 16u) | (b.r << 24u);
    out_words[base + 1u] = b.g | (b.b << 8u) | (c.r << 16u) | (c.g << 24u);
    out_words[base + 2u] = c.b | (d.r << 8u) | (d.g << 16u) | (d.b << 24u);
}
)";

// The encode path uses the pipeline objects and the storage buffer without a lock. retry is atomic
// because it is set from outside that path, and collector_lock covers the queue and the stop flag.
struct Gpu {
    WGPUShaderModule module = nullptr;
    WGPUBindGroupLayout layout = nullptr;
    WGPUPipelineLayout pipeline_layout = nullptr;
    WGPUComputePipeline pipeline = nullptr;
    WGPUBuffer params = nullptr;
    WGPUBuffer storage = nullptr;
    uint64_t storage_size = 0;
    FlightStageSlot slots[kStageSlots];
    bool tried = false;
    bool prepared = false;
    std::atomic<bool> retry{false};

    std::mutex collector_lock;
    std::condition_variable collector_wake;
    std::deque<int32_t> collector_queue;
    bool collector_stop = false;
    std::thread collector;
} g_gpu;

// Clears the handle after releasing it, so a repeated call does nothing and a null check tells
// whether the object exists.
template <typename T>
void release(T*& object, void (*fn)(T*)) {
    if (object != nullptr) fn(object);
    object = nullptr;
}

WGPUBuffer make_buffer(const char* label, WGPUBufferUsage usage, uint64_t size) {
    WGPUBufferDescriptor d{};
    d.label = string_view(label);
    d.usage = usage;
    d.size = size;
    return wgpuDeviceCreateBuffer(platform::gpu::device_handle(), &d);
}

// Builds the pipeline on the first capture and then returns the remembered result, failure
// included, so a device that can't do it isn't asked again for each frame. A set retry flag is
// consumed by the exchange and buys one new attempt.
bool flight_gpu_prepare() {
    if (g_gpu.tried && !g_gpu.retry.exchange(false)) return g_gpu.prepared;
    g_gpu.tried = true;
    g_gpu.prepared = false;
    if (platform::env_switch_nonempty(platform::EnvSwitch::FlightTestFail) != nullptr) {
        port_flight_set_unavailable("test: the GPU part was forced to fail (PORT_FLIGHT_TEST_FAIL)");
        return false;
    }
    // Its frames would be recorded as pictures, all black: a screenshot is refused there too.
    if (platform_get_backend() == kPlatformBackendNull) {
        port_flight_set_unavailable(
            (std::string(platform::gpu::kNullDeviceDrawsNothing) + ", so there is no picture to record").c_str());
        return false;
    }
    WGPUDevice device = platform::gpu::device_handle();
    WGPULimits limits{};
    if (device == nullptr || wgpuDeviceGetLimits(device, &limits) != WGPUStatus_Success ||
        limits.maxStorageBuffersPerShaderStage == 0 || limits.maxStorageBufferBindingSize < kMinStorageBindingBytes) {
        port_flight_set_unavailable("the device has no usable storage buffers");
        return false;
    }
    // A retry can find objects from an earlier attempt; they are released here or the new handles
    // would leak them. The storage buffer and the read-back slots don't depend on the pipeline and
    // stay.
    release(g_gpu.pipeline, wgpuComputePipelineRelease);
    release(g_gpu.pipeline_layout, wgpuPipelineLayoutRelease);
    release(g_gpu.layout, wgpuBindGroupLayoutRelease);
    release(g_gpu.module, wgpuShaderModuleRelease);
    release(g_gpu.params, wgpuBufferRelease);
    g_gpu.module = platform::gpu::create_wgsl_module("Flight recorder shader", kShader);
    // The index is the binding number, so the order must be the shader's: picture, output words,
    // params. The bind group in flight_encode_capture follows the same order.
    WGPUBindGroupLayoutEntry entries[3]{};
    for (uint32_t i = 0; i < 3; ++i) {
        entries[i].binding = i;
        entries[i].visibility = WGPUShaderStage_Compute;
    }
    entries[0].texture.sampleType = WGPUTextureSampleType_Float;
    entries[0].texture.viewDimension = WGPUTextureViewDimension_2D;
    entries[1].buffer.type = WGPUBufferBindingType_Storage;
    entries[2].buffer.type = WGPUBufferBindingType_Uniform;
    WGPUBindGroupLayoutDescriptor ld{};
    ld.label = string_view("Flight recorder layout");
    ld.entryCount = 3;
    ld.entries = entries;
    g_gpu.layout = wgpuDeviceCreateBindGroupLayout(device, &ld);
    WGPUPipelineLayoutDescriptor pd{};
    pd.bindGroupLayoutCount = 1;
    pd.bindGroupLayouts = &g_gpu.layout;
    g_gpu.pipeline_layout = wgpuDeviceCreatePipelineLayout(device, &pd);
    WGPUComputePipelineDescriptor cd{};
    cd.label = string_view("Flight recorder pipeline");
    cd.layout = g_gpu.pipeline_layout;
    cd.compute.module = g_gpu.module;
    cd.compute.entryPoint = string_view("main");
    // If a part is missing the pipeline stays null, and the test below turns that into an
    // unavailable recorder.
    if (g_gpu.module != nullptr && g_gpu.layout != nullptr && g_gpu.pipeline_layout != nullptr)
        g_gpu.pipeline = wgpuDeviceCreateComputePipeline(device, &cd);
    g_gpu.params =
        make_buffer("Flight recorder params", WGPUBufferUsage_Uniform | WGPUBufferUsage_CopyDst, sizeof(Params));
    g_gpu.prepared = g_gpu.pipeline != nullptr && g_gpu.params != nullptr;
    if (!g_gpu.prepared) port_flight_set_unavailable("the capture pipeline could not be created");
    return g_gpu.prepared;
}

// One storage buffer serves all captures and only grows: after 640x360 (691,200 bytes) a 320x180
// capture (172,800 bytes) reuses it. On failure the size stays 0, so the next capture tries again.
bool storage_for(uint64_t size) {
    if (g_gpu.storage != nullptr && g_gpu.storage_size >= size) return true;
    release(g_gpu.storage, wgpuBufferRelease);
    g_gpu.storage_size = 0;
    g_gpu.storage = make_buffer("Flight recorder storage", WGPUBufferUsage_Storage | WGPUBufferUsage_CopySrc, size);
    if (g_gpu.storage == nullptr) return false;
    g_gpu.storage_size = size;
    return true;
}

// Takes the first free slot by compare-exchange, since the collector and the map callback free
// slots at the same time from other threads. The size must match exactly, so a new capture size
// replaces each slot's buffer as it is next claimed. Returns -1 both when all eight are in use and
// when a buffer can't be created.
int32_t claim_stage(uint64_t size) {
    for (int32_t i = 0; i < kStageSlots; ++i) {
        FlightStageSlot& s = g_gpu.slots[i];
        uint32_t expected = kSlotFree;
        if (!s.state.compare_exchange_strong(expected, kSlotClaimed)) continue;
        if (s.buffer == nullptr || s.size != size) {
            release(s.buffer, wgpuBufferRelease);
            s.size = 0;
            s.buffer = make_buffer("Flight recorder stage", WGPUBufferUsage_MapRead | WGPUBufferUsage_CopyDst, size);
            if (s.buffer == nullptr) {
                // Give the slot back, or it would stay claimed with no capture to free it.
                s.state.store(kSlotFree);
                return -1;
            }
            s.size = size;
        }
        return i;
    }
    return -1;
}

// Records the work but waits for nothing. An early exit after the size check leaves the frame's
// slot at -1, and flight_capture_submitted reads that as "nothing to map".
void flight_encode_capture(const platform::gfx::EncoderTaskContext& context, WGPUCommandEncoder encoder,
                           const void* payload, uint32_t size, void*) {
    if (size != sizeof(FlightCaptureTask)) return;
    FlightCaptureTask task;
    std::memcpy(&task, payload, sizeof task);
    FlightRecorder& r = flight_recorder();
    FlightFrame* f = task.frame;
    const uint64_t start = port_now_ns();
    // The frame may carry a slot number from an earlier use. Left in place after a failure, it
    // would make the submit step map a slot this capture never claimed.
    f->slot.store(-1);
    if (!flight_gpu_prepare()) {
        flight_frame_fail(f, "the GPU part is unavailable");
        return;
    }
    const platform::gpu::TextureWithSampler& picture = platform::gpu::frame_buffer_texture();
    if (picture.texture == nullptr || picture.view == nullptr || picture.size.width == 0 || picture.size.height == 0) {
        ++r.dropped_other;
        flight_frame_fail(f, "no picture to read");
        return;
    }
    // Widened to 64 bits before multiplying. A width that divides by four also makes this a
    // multiple of four, which WebGPU requires of the buffer copy below.
    const uint64_t bytes = uint64_t{task.width} * task.height * kFlightPixelBytes;
    if (!storage_for(bytes)) {
        ++r.dropped_other;
        flight_frame_fail(f, "the storage buffer could not be created");
        return;
    }
    const int32_t slot = claim_stage(bytes);
    if (slot < 0) {
        ++r.dropped_no_buffer;
        flight_frame_fail(f, "no read-back buffer was free");
        return;
    }
    const Params params{picture.size.width, picture.size.height, task.width, task.height, 0, 0, 0, 0};
    context.queue.write_buffer(g_gpu.params, 0, &params, sizeof params);
    WGPUBindGroupEntry entries[3]{};
    entries[0].binding = 0;
    entries[0].textureView = picture.view;
    entries[1].binding = 1;
    entries[1].buffer = g_gpu.storage;
    // Binds just this capture's bytes, as the shared storage buffer may be larger.
    entries[1].size = bytes;
    entries[2].binding = 2;
    entries[2].buffer = g_gpu.params;
    entries[2].size = sizeof params;
    WGPUBindGroupDescriptor bd{};
    bd.label = string_view("Flight recorder bind group");
    bd.layout = g_gpu.layout;
    bd.entryCount = 3;
    bd.entries = entries;
    WGPUBindGroup group = wgpuDeviceCreateBindGroup(context.device, &bd);
    WGPUComputePassDescriptor passd{};
    passd.label = string_view("Flight recorder pass");
    WGPUComputePassEncoder pass = wgpuCommandEncoderBeginComputePass(encoder, &passd);
    wgpuComputePassEncoderSetPipeline(pass, g_gpu.pipeline);
    wgpuComputePassEncoderSetBindGroup(pass, 0, group, 0, nullptr);
    // Both counts round up: 1000x180 needs 250 invocations across, so 32 groups (256), and 23
    // groups down (184 rows). The shader's bounds check makes the surplus return without writing.
    const uint32_t groups_x = (task.width / kPixelsPerInvocation + kWorkgroupSize - 1) / kWorkgroupSize;
    wgpuComputePassEncoderDispatchWorkgroups(pass, groups_x, (task.height + kWorkgroupSize - 1) / kWorkgroupSize, 1);
    wgpuComputePassEncoderEnd(pass);
    // WebGPU doesn't let a storage buffer be mapped for reading, hence the second buffer. Copying
    // in the same encoder, right after the pass, frees the shared storage for the next capture.
    wgpuCommandEncoderCopyBufferToBuffer(encoder, g_gpu.storage, 0, g_gpu.slots[slot].buffer, 0, bytes);
    // The slot's frame pointer is for the collector; the frame's slot number is for
    // flight_capture_submitted.
    g_gpu.slots[slot].frame.store(f);
    f->slot.store(slot);
    ++r.captured;
    // This is CPU time spent recording the commands, not the time the GPU takes to run them. The
    // save divides it by render_count.
    r.render_ns += port_now_ns() - start;
    ++r.render_count;
    wgpuComputePassEncoderRelease(pass);
    if (group != nullptr) wgpuBindGroupRelease(group);
}

// On success passes the slot to the collector without copying here, which keeps the delivering
// thread free of the pixel copy.
void flight_stage_mapped(WGPUMapAsyncStatus status, WGPUStringView, void* userdata1, void*) {
    MapRequest* request = static_cast<MapRequest*>(userdata1);
    FlightStageSlot& s = g_gpu.slots[request->slot];
    if (status == WGPUMapAsyncStatus_Success) {
        s.state.store(kSlotMapped);
        {
            std::lock_guard lock(g_gpu.collector_lock);
            g_gpu.collector_queue.push_back(request->slot);
        }
        g_gpu.collector_wake.notify_one();
    } else {
        flight_frame_fail(request->frame, "the read-back mapping failed");
        // The frame pointer goes before the state: once the slot is free, another capture may
        // claim it and store its own frame. busy goes last, when nothing here needs the frame any
        // more.
        s.frame.store(nullptr);
        s.state.store(kSlotFree);
        request->frame->busy.store(0);
    }
    delete request;
}

// The map is asked for only now because WebGPU rejects a submit that uses a buffer already mapped
// or waiting to be mapped.
void flight_capture_submitted(WGPUDevice, const platform::gpu::QueueLock&, const void* payload, uint32_t size, void*) {
    if (size != sizeof(FlightCaptureTask)) return;
    FlightCaptureTask task;
    std::memcpy(&task, payload, sizeof task);
    FlightFrame* f = task.frame;
    f->done_ns.store(port_now_ns());
    const int32_t slot = f->slot.load();
    // Encoding failed, so no callback will follow and busy has to end here.
    if (slot < 0) {
        f->busy.store(0);
        return;
    }
    // Must come before the map call: the callback can run at once on another thread and store
    // kSlotMapped, which a later store would overwrite.
    g_gpu.slots[slot].state.store(kSlotMapping);
    WGPUBufferMapCallbackInfo info{};
    info.mode = WGPUCallbackMode_AllowSpontaneous;
    info.callback = flight_stage_mapped;
    info.userdata1 = new MapRequest{slot, f};
    wgpuBufferMapAsync(g_gpu.slots[slot].buffer, WGPUMapMode_Read, 0,
                       static_cast<size_t>(uint64_t{task.width} * task.height * kFlightPixelBytes), info);
}

// Loops until told to stop, and even then empties the queue first, so slots that are already
// mapped still get copied, unmapped and freed.
void flight_collector_main() {
    for (;;) {
        int32_t index;
        {
            std::unique_lock lock(g_gpu.collector_lock);
            g_gpu.collector_wake.wait(lock, [] { return !g_gpu.collector_queue.empty() || g_gpu.collector_stop; });
            if (g_gpu.collector_queue.empty()) return;
            index = g_gpu.collector_queue.front();
            g_gpu.collector_queue.pop_front();
        }
        // The lock is released by now, so the map callback can queue more slots during the copy.
        FlightStageSlot& s = g_gpu.slots[index];
        FlightFrame* f = s.frame.load();
        if (f != nullptr) {
            const size_t n = size_t{f->width} * f->height;
            const void* data = n > 0 ? wgpuBufferGetConstMappedRange(s.buffer, 0, n * kFlightPixelBytes) : nullptr;
            if (data != nullptr && f->pixels != nullptr) {
                std::memcpy(f->pixels.get(), data, n * kFlightPixelBytes);
                // Set after the copy, so a thread that sees kPixelsArrived finds the whole
                // picture.
                f->pixel_state.store(kPixelsArrived);
            } else {
                flight_frame_fail(f, "the mapped range was not available");
            }
        }
        {
            // Unmap before the slot is freed, or the next capture would copy into a mapped buffer.
            // The queue lock is taken with the collector lock released; see
            // flight_gpu_process_events.
            const platform::gpu::QueueLock queue;
            wgpuBufferUnmap(s.buffer);
        }
        // Same order as in the failed map: frame pointer, state, then busy, which marks the end of
        // writing to the frame's pixels.
        s.frame.store(nullptr);
        s.state.store(kSlotFree);
        if (f != nullptr) f->busy.store(0);
    }
}

}  // namespace

bool flight_gpu_register() {
    platform::gfx::EncoderTaskTypeDesc desc{};
    desc.name = "Flight recorder";
    desc.encode = flight_encode_capture;
    desc.after_submit = flight_capture_submitted;
    FlightRecorder& r = flight_recorder();
    r.task_type = platform::gfx::register_encoder_task_type(desc);
    return r.task_type != 0;
}

// Zeroing the id makes a second call do nothing.
void flight_gpu_unregister() {
    FlightRecorder& r = flight_recorder();
    if (r.task_type != 0) platform::gfx::unregister_encoder_task_type(r.task_type);
    r.task_type = 0;
}

// Only raises a flag; the rebuild happens inside the next capture, on the thread that uses the
// pipeline.
void flight_gpu_request_prepare() { g_gpu.retry.store(true); }

// The task carries a bare pointer, so the frame must stay alive until its busy flag is cleared.
// Both callbacks drop a payload whose size isn't that of FlightCaptureTask.
bool flight_gpu_queue_capture(FlightFrame* f, uint32_t w, uint32_t h, uint64_t seq) {
    const FlightCaptureTask task{f, w, h, seq};
    return platform::gfx::push_encoder_task(flight_recorder().task_type, &task, sizeof task);
}

// Returns false with the outputs untouched when there is no picture. The fitted size is the
// picture's area in the window, or the picture's own size where the viewport has no extent.
bool flight_presented_picture_size(uint32_t* width, uint32_t* height, uint32_t* fitted_w, uint32_t* fitted_h,
                                   bool* format_ok) {
    const platform::gpu::TextureWithSampler& picture = platform::gpu::frame_buffer_texture();
    if (picture.texture == nullptr) return false;
    *width = picture.size.width;
    *height = picture.size.height;
    *format_ok = picture.format == WGPUTextureFormat_RGBA8Unorm || picture.format == WGPUTextureFormat_BGRA8Unorm;
    const PlatformWindowSize window = platform_get_window_size();
    const platform::gpu::Viewport vp =
        platform::gpu::present_viewport(window.pixelWidth, window.pixelHeight, *width, *height);
    *fitted_w = vp.width > 0 ? static_cast<uint32_t>(vp.width) : *width;
    *fitted_h = vp.height > 0 ? static_cast<uint32_t>(vp.height) : *height;
    return true;
}

// The stop flag is cleared first, or a new thread would find the queue empty and return at once.
// The joinable test matters because assigning over a running std::thread ends the program.
void flight_collector_start() {
    {
        std::lock_guard lock(g_gpu.collector_lock);
        g_gpu.collector_stop = false;
    }
    if (!g_gpu.collector.joinable()) g_gpu.collector = std::thread(flight_collector_main);
}

// The flag is set under the lock so the collector can't miss it between testing its condition and
// going to sleep. A thread can't join itself, hence the detach.
void flight_collector_stop() {
    {
        std::lock_guard lock(g_gpu.collector_lock);
        g_gpu.collector_stop = true;
    }
    g_gpu.collector_wake.notify_all();
    if (!g_gpu.collector.joinable()) return;
    if (g_gpu.collector.get_id() == std::this_thread::get_id())
        g_gpu.collector.detach();
    else
        g_gpu.collector.join();
}

// True from start until the join or detach in flight_collector_stop; it doesn't tell whether there
// is work.
bool flight_collector_running() { return g_gpu.collector.joinable(); }

// Resets every slot whatever its state, so the caller must first see to it that no capture,
// mapping or collector work is under way.
void flight_gpu_release() {
    release(g_gpu.pipeline, wgpuComputePipelineRelease);
    release(g_gpu.pipeline_layout, wgpuPipelineLayoutRelease);
    release(g_gpu.layout, wgpuBindGroupLayoutRelease);
    release(g_gpu.module, wgpuShaderModuleRelease);
    release(g_gpu.params, wgpuBufferRelease);
    release(g_gpu.storage, wgpuBufferRelease);
    g_gpu.storage_size = 0;
    for (FlightStageSlot& s : g_gpu.slots) {
        release(s.buffer, wgpuBufferRelease);
        s.size = 0;
        s.state.store(kSlotFree);
        s.frame.store(nullptr);
    }
    // The next flight_gpu_prepare builds everything anew. Queued indexes go too, as their slots
    // have lost their buffers.
    g_gpu.tried = g_gpu.prepared = false;
    std::lock_guard lock(g_gpu.collector_lock);
    g_gpu.collector_queue.clear();
}

// Lets WebGPU deliver finished maps. flight_stage_mapped may run inside this call and take the
// collector lock while the queue lock is held, so code holding the collector lock must not ask for
// the queue lock.
void flight_gpu_process_events() {
    WGPUInstance instance = platform::gpu::instance_handle();
    if (instance == nullptr) return;
    const platform::gpu::QueueLock queue;
    wgpuInstanceProcessEvents(instance);
}
