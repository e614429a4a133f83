// The depth peek: its compute pipeline, three round-robin readback slots, the
// encode after the frame's last pass and the asynchronous maps.
//
// Threads: see depth_peek.h.
#include "platform/texture/depth_peek.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>

#include "platform/base/log.h"
#include "platform/vi/vi.h"
#include "platform/gpu/gpu_device.h"
#include "platform/gpu/gpu_pipelines.h"
#include "platform/gpu/gpu_profiler.h"
#include "platform/gpu/gpu_request.h"
#include "platform/gpu/render_worker.h"

namespace platform::gfx {

namespace {

const platform::LogModule kLog{"platform::gfx::depth_peek"};

// Up to three peeks can be in flight at once. A slot stays busy from the encode until its map
// callback, so a fourth peek finds no slot and acquire_slot returns -1.
constexpr uint32_t kSlots = 3;

// Params must match DepthPeekParams byte for byte, and the bindings must match the layout made in
// depth_peek_init. Each output pixel maps its centre into the source: at scale 2 and offset 0,
// column 3 reads floor(3.5 * 2) = 7. The clamp makes a pixel that falls outside the source repeat
// the edge. The early return matters because whole 8x8 groups are dispatched: an id.x past the
// width would otherwise write into the next row.
constexpr const char* kShader = R"(struct Params {
    dstSize: vec2u,
    srcSize: vec2u,
    offset: vec2f,
    scale: vec2f,
};
@group(0) @binding(1) var<storage, read_write> out_z: array<u32>;
@group(0) @binding(2) var<uniform> params: Params;

fn gx_z24(depth: f32) -> u32 {
    return min(u32(clamp(1.0 - depth, 0.0, 1.0) * 16777215.0 + 0.5), 0x00ffffffu);
}

@group(0) @binding(0) var src: texture_depth_2d;

fn load_depth(coord: vec2i) -> f32 {
    return textureLoad(src, coord, 0);
}

@compute @workgroup_size(8, 8, 1)
fn cs_main(@builtin(global_invocation_id) id: vec3u) {
    if (id.x >= params.dstSize.x || id.y >= params.dstSize.y) {
        return;
    }
    let dstCenter = vec2f(f32(id.x), f32(id.y)) + vec2f(0.5, 0.5);
    let srcPixel = clamp(vec2i(floor(params.offset + dstCenter * params.scale)), vec2i(0, 0),
                         vec2i(params.srcSize) - vec2i(1, 1));
    let depth = load_depth(srcPixel);
    out_z[id.y * params.dstSize.x + id.x] = gx_z24(depth);
}
)";

// The buffers and sizes may change just while state is 0. on_mapped reads width, height and
// readback long after the encode, so they must still describe the peek it was started for.
struct Slot {
    WGPUBuffer storage = nullptr;
    WGPUBuffer readback = nullptr;
    WGPUBuffer params = nullptr;
    uint32_t width = 0, height = 0;
    uint64_t byte_size = 0;
    // depth_peek_encode sets 1, depth_peek_map_readbacks sets 2 and on_mapped goes back to 0.
    uint8_t state = 0;  // 0 free, 1 copy encoded, 2 map requested
};

// The result is replaced under the mutex as a whole, with its size, so a reader can't see the
// pixels of one peek with the width of another.
struct State {
    std::mutex mutex;
    bool initialized = false;
    bool requested = false;
    uint64_t next_slot = 0;
    uint64_t next_allowed_ns = 0;
    uint32_t result_width = 0, result_height = 0;
    std::vector<uint32_t> result;
    Slot slots[kSlots];
    WGPUBindGroupLayout layout = nullptr;
    WGPUComputePipeline pipeline = nullptr;
};

State& state() {
    // The object is allocated once and not deleted, so a map callback that arrives during static
    // destruction still finds a live mutex.
    static State* s = new State;
    return *s;
}

uint64_t steady_now_ns() {
    // A steady clock doesn't jump when the system time is set, which would otherwise stretch or
    // cancel the wait in next_allowed_ns.
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}
void vi_size(uint32_t* w, uint32_t* h) { VIRenderSize(w, h); }
uint32_t fit_keeping_aspect() { return 0; }

void release_buffers(Slot& slot) {
    for (WGPUBuffer* b : {&slot.storage, &slot.readback, &slot.params}) {
        if (*b != nullptr) wgpuBufferRelease(*b);
        *b = nullptr;
    }
}

WGPUBuffer create_buffer(const char* label, uint64_t usage, uint64_t size) {
    WGPUBufferDescriptor d{};
    d.label = platform::gpu::string_view(label);
    d.usage = usage;
    d.size = size;
    return wgpuDeviceCreateBuffer(platform::gpu::device_handle(), &d);
}

// Keeps the slot's buffers while the size is unchanged and rebuilds them all otherwise; 640x480
// takes 640 * 480 * 4 = 1228800 bytes. The product is widened to 64 bits first so that large sizes
// reach the range check without wrapping. A size of zero or of 4 GiB and more is refused with the
// old buffers already gone, and the null storage makes the next call start afresh.
bool ensure_buffers(Slot& slot, uint32_t w, uint32_t h) {
    const uint64_t bytes = uint64_t{w} * h * 4;
    if (slot.storage != nullptr && slot.width == w && slot.height == h && slot.byte_size == bytes) return true;
    release_buffers(slot);
    slot.width = w;
    slot.height = h;
    slot.byte_size = bytes;
    if (bytes == 0 || bytes >= (uint64_t{1} << 32)) return false;
    slot.storage = create_buffer("Depth Peek Storage Buffer", WGPUBufferUsage_Storage | WGPUBufferUsage_CopySrc, bytes);
    slot.readback =
        create_buffer("Depth Peek Readback Buffer", WGPUBufferUsage_MapRead | WGPUBufferUsage_CopyDst, bytes);
    // 32 is the size of DepthPeekParams, which its header asserts.
    slot.params = create_buffer("Depth Peek Params Buffer", WGPUBufferUsage_Uniform | WGPUBufferUsage_CopyDst, 32);
    return slot.storage != nullptr && slot.readback != nullptr && slot.params != nullptr;
}

// Under the lock.
int acquire_slot(State& s, uint32_t w, uint32_t h) {
    // The search starts after the slot used last and wraps: with next_slot 2 it tries 2, 0, 1, and
    // taking 0 leaves next_slot at 1. The slot isn't marked here, so the caller must set its state
    // before dropping the lock.
    for (uint32_t k = 0; k < kSlots; ++k) {
        const uint32_t i = static_cast<uint32_t>((s.next_slot + k) % kSlots);
        if (s.slots[i].state == 0 && ensure_buffers(s.slots[i], w, h)) {
            s.next_slot = (i + 1) % kSlots;
            return static_cast<int>(i);
        }
    }
    return -1;
}

const char* map_status_name(WGPUMapAsyncStatus status) {
    switch (status) {
    case WGPUMapAsyncStatus_Success: return "Success";
    case WGPUMapAsyncStatus_CallbackCancelled: return "CallbackCancelled";
    case WGPUMapAsyncStatus_Error: return "Error";
    case WGPUMapAsyncStatus_Aborted: return "Aborted";
    default: return "";
    }
}

// Takes the state's mutex, which is not recursive, so no thread may request a map or cause its
// callback while holding that mutex.
void on_mapped(WGPUMapAsyncStatus status, WGPUStringView message, void* userdata1, void*) {
    State& s = state();
    const uint32_t index = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(userdata1));
    std::lock_guard<std::mutex> lock(s.mutex);
    if (index >= kSlots) return;
    Slot& slot = s.slots[index];
    if (status == WGPUMapAsyncStatus_Success) {
        const uint64_t bytes = uint64_t{slot.width} * slot.height * 4;
        const void* range = slot.readback != nullptr ? wgpuBufferGetConstMappedRange(slot.readback, 0, bytes) : nullptr;
        if (range != nullptr) {
            s.result_width = slot.width;
            s.result_height = slot.height;
            s.result.resize(uint64_t{slot.width} * slot.height);
            // The copy has to come before the unmap below, which ends the life of the mapped
            // range.
            std::memcpy(s.result.data(), range, bytes);
        }
        if (slot.readback != nullptr) wgpuBufferUnmap(slot.readback);
    } else if (status != WGPUMapAsyncStatus_CallbackCancelled && status != WGPUMapAsyncStatus_Aborted) {
        // A WebGPU string may be null, null-terminated (length WGPU_STRLEN) or counted, and each
        // needs its own conversion. Cancelled and aborted maps don't get here, and in every
        // failure the previous result stays readable.
        const std::string text = message.data == nullptr ? std::string()
                                 : message.length == WGPU_STRLEN ? std::string(message.data)
                                                                 : std::string(message.data, message.length);
        kLog.warn("Depth Peek readback mapping failed {}: {}", map_status_name(status), text);
    }
    // The slot is freed whatever the outcome; a failed map would otherwise keep it out of the
    // rotation until shutdown.
    slot.state = 0;
}

}  // namespace

DepthPeekHooks& depth_peek_hooks() {
    static DepthPeekHooks hooks{steady_now_ns, vi_size, fit_keeping_aspect};
    return hooks;
}

// Depth is reversed: 1.0 gives 0, 0.0 gives 0xFFFFFF and 0.5 gives 0x800000. The min is needed
// because 16777215 + 0.5 rounds up to 16777216 in float, one past the 24-bit range.
uint32_t gx_z24_of_depth(float depth) {
    const float d = std::clamp(1.0f - depth, 0.0f, 1.0f);
    return std::min(static_cast<uint32_t>(d * 16777215.0f + 0.5f), 0xFFFFFFu);
}

// The shader reads source position offset + (pixel + 0.5) * scale. The starting values are the
// identity, which mode 2 uses as it is and which a zero size falls back to, avoiding the divisions
// below.
DepthPeekParams depth_peek_params(uint32_t src_w, uint32_t src_h, uint32_t dst_w, uint32_t dst_h, uint32_t mode) {
    DepthPeekParams p{{dst_w, dst_h}, {src_w, src_h}, {0, 0}, {1, 1}};
    if (mode == 2) return p;
    if (dst_w == 0 || dst_h == 0 || src_w == 0 || src_h == 0) return p;
    const float sw = static_cast<float>(src_w), sh = static_cast<float>(src_h);
    const float dw = static_cast<float>(dst_w), dh = static_cast<float>(dst_h);
    if (mode == 1) {
        p.scale[0] = sw / dw;
        p.scale[1] = sh / dh;
        return p;
    }
    // The smaller ratio keeps the scaled picture inside the source on both axes, and the offset
    // centres it. For a 1280x720 source and 640x480 output the ratios are 1.5 and 2, so s is 1.5
    // and the x offset is (1280 - 960) / 2 = 160: columns 0 to 639 read source columns 160 to
    // 1119.
    const float s = std::min(sh / dh, sw / dw);
    p.scale[0] = p.scale[1] = s;
    p.offset[0] = (sw - dw * s) * 0.5f;
    p.offset[1] = (sh - dh * s) * 0.5f;
    return p;
}

void depth_peek_init() {
    // Without these features initialized stays false, which turns requests, encodes and maps into
    // no-ops.
    if (!platform::gpu::features().core_features_and_limits) return;
    State& s = state();
    WGPUDevice device = platform::gpu::device_handle();
    WGPUBindGroupLayoutEntry entries[3]{};
    entries[0].binding = 0;
    entries[0].visibility = WGPUShaderStage_Compute;
    entries[0].texture.sampleType = WGPUTextureSampleType_Depth;
    entries[0].texture.viewDimension = WGPUTextureViewDimension_2D;
    entries[1].binding = 1;
    entries[1].visibility = WGPUShaderStage_Compute;
    entries[1].buffer.type = WGPUBufferBindingType_Storage;
    entries[2].binding = 2;
    entries[2].visibility = WGPUShaderStage_Compute;
    entries[2].buffer.type = WGPUBufferBindingType_Uniform;
    WGPUBindGroupLayoutDescriptor ld{};
    ld.label = platform::gpu::string_view("Depth Peek Bind Group Layout");
    ld.entryCount = 3;
    ld.entries = entries;
    if (s.layout != nullptr) wgpuBindGroupLayoutRelease(s.layout);
    s.layout = wgpuDeviceCreateBindGroupLayout(device, &ld);

    WGPUShaderModule module = platform::gpu::create_wgsl_module("Depth Peek Pipeline", kShader);
    WGPUPipelineLayout layout = platform::gpu::create_pipeline_layout(s.layout);
    WGPUComputePipelineDescriptor cd{};
    cd.label = platform::gpu::string_view("Depth Peek Pipeline");
    cd.layout = layout;
    cd.compute.module = module;
    cd.compute.entryPoint = platform::gpu::string_view("cs_main");
    if (s.pipeline != nullptr) wgpuComputePipelineRelease(s.pipeline);
    s.pipeline = wgpuDeviceCreateComputePipeline(device, &cd);
    // The pipeline holds its own references, so the local handles can go.
    wgpuPipelineLayoutRelease(layout);
    wgpuShaderModuleRelease(module);
    s.initialized = true;
}

void depth_peek_shutdown() {
    State& s = state();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.requested = false;
        s.next_slot = 0;
        s.next_allowed_ns = 0;
        s.result_width = s.result_height = 0;
        s.result = {};
        for (Slot& slot : s.slots) slot.state = 0;
    }
    if (s.pipeline != nullptr) wgpuComputePipelineRelease(s.pipeline);
    if (s.layout != nullptr) wgpuBindGroupLayoutRelease(s.layout);
    s.pipeline = nullptr;
    s.layout = nullptr;
    // Releasing a buffer with a pending map may run on_mapped, which takes the mutex, so this
    // happens after the lock is dropped. The pipeline and layout aren't guarded either, so no
    // encode may run alongside.
    for (Slot& slot : s.slots) {
        release_buffers(slot);
        slot.width = slot.height = 0;
        slot.byte_size = 0;
    }
}

// Requests don't queue: several made before the next encode give one peek.
void depth_peek_request() {
    State& s = state();
    if (!s.initialized) return;
    std::lock_guard<std::mutex> lock(s.mutex);
    s.requested = true;
}

// Turns false once an encode takes the request, which is before its result can be read.
bool depth_peek_pending() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.requested;
}

bool depth_peek_read(uint16_t x, uint16_t y, uint32_t* z) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // On false, z is left untouched. Pixels are stored row by row: at width 640, x 10 and y 2 is
    // entry 1290.
    if (x >= s.result_width || y >= s.result_height || s.result.empty()) return false;
    *z = s.result[uint64_t{y} * s.result_width + x] & 0xFFFFFF;
    return true;
}

// values must hold at least width * height entries, because depth_peek_read checks coordinates
// against the size given here.
void depth_peek_store(uint32_t width, uint32_t height, const std::vector<uint32_t>& values) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.result_width = width;
    s.result_height = height;
    s.result = values;
}

void depth_peek_encode(WGPUCommandEncoder encoder, WGPUTextureView depth_view, const uint32_t size[3],
                       uint32_t sample_count) {
    State& s = state();
    if (!s.initialized) return;
    const DepthPeekHooks& hooks = depth_peek_hooks();
    const uint64_t now = hooks.now_ns();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // A request that comes too early stays armed: made 10 ms after the last peek, it is served
        // by the first encode at least 33.3 ms after that peek.
        if (!s.requested || now < s.next_allowed_ns) return;
        // The request is spent here, so a missing view, a zero size or a lack of free slots below
        // drops it until someone asks again.
        s.requested = false;
        s.next_allowed_ns = now + kDepthPeekIntervalNs;
    }
    uint32_t dst_w = 0, dst_h = 0;
    hooks.vi_render_size(&dst_w, &dst_h);
    if (depth_view == nullptr || dst_w == 0 || dst_h == 0 || size[0] == 0 || size[1] == 0) return;
    // The shader binds a texture_depth_2d, which can't take a multisampled view.
    if (sample_count > 1) kLog.fatal("Depth Peek from multisampled EFB targets is not supported");
    DepthPeekParams params = depth_peek_params(size[0], size[1], dst_w, dst_h, hooks.frame_fit_mode());
    WGPUBuffer storage, params_buffer;
    uint64_t bytes;
    int index;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        index = acquire_slot(s, dst_w, dst_h);
        if (index < 0) return;
        Slot& slot = s.slots[index];
        slot.state = 1;
        storage = slot.storage;
        params_buffer = slot.params;
        // These references keep the buffers alive through the encoding below, outside the lock,
        // even if the slot lets go of its own.
        wgpuBufferAddRef(storage);
        wgpuBufferAddRef(params_buffer);
        wgpuBufferAddRef(slot.readback);
        bytes = slot.byte_size;
    }
    WGPUBuffer readback = s.slots[index].readback;
    if (!render_worker::is_worker_thread()) kLog.fatal("Depth peek queue write must run on the render worker");
    {
        const platform::gpu::QueueLock queue;
        // A queue write takes effect ahead of command buffers submitted after it, so the pass sees
        // these values. Each slot has its own params buffer, which leaves other peeks in flight
        // undisturbed.
        queue.write_buffer(params_buffer, 0, &params, sizeof params);
    }
    WGPUBindGroupEntry entries[3]{};
    entries[0].binding = 0;
    entries[0].textureView = depth_view;
    entries[1].binding = 1;
    entries[1].buffer = storage;
    entries[1].size = bytes;
    entries[2].binding = 2;
    entries[2].buffer = params_buffer;
    entries[2].size = 32;
    WGPUBindGroupDescriptor bd{};
    bd.label = platform::gpu::string_view("Depth Peek Bind Group");
    bd.layout = s.layout;
    bd.entryCount = 3;
    bd.entries = entries;
    WGPUBindGroup group = wgpuDeviceCreateBindGroup(platform::gpu::device_handle(), &bd);
    WGPUComputePassDescriptor pd{};
    pd.label = platform::gpu::string_view("Depth Peek Compute Pass");
    pd.timestampWrites = platform::gpu_profiler_pass_timestamps("Depth peek");
    WGPUComputePassEncoder pass = wgpuCommandEncoderBeginComputePass(encoder, &pd);
    wgpuComputePassEncoderSetPipeline(pass, s.pipeline);
    wgpuComputePassEncoderSetBindGroup(pass, 0, group, 0, nullptr);
    // Rounds up to whole 8x8 groups: a width of 854 needs 107 groups covering 856 columns, and the
    // shader skips the last two.
    wgpuComputePassEncoderDispatchWorkgroups(pass, (dst_w + 7) >> 3, (dst_h + 7) >> 3, 1);
    wgpuComputePassEncoderEnd(pass);
    wgpuComputePassEncoderRelease(pass);
    // WebGPU lets a mappable read buffer be a copy destination but not a storage buffer, hence the
    // second buffer.
    wgpuCommandEncoderCopyBufferToBuffer(encoder, storage, 0, readback, 0, bytes);
    if (group != nullptr) wgpuBindGroupRelease(group);
    wgpuBufferRelease(storage);
    wgpuBufferRelease(params_buffer);
    wgpuBufferRelease(readback);
}

// Call this after the submit that holds the copies: a buffer with a map pending can't be used by a
// submit.
void depth_peek_map_readbacks() {
    State& s = state();
    if (!s.initialized) return;
    struct Pending {
        uint32_t index;
        WGPUBuffer buffer;
        uint64_t bytes;
    };
    std::vector<Pending> pending;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        for (uint32_t i = 0; i < kSlots; ++i) {
            Slot& slot = s.slots[i];
            if (slot.state != 1) continue;
            // Marked before the map is requested, so that another call doesn't map the same buffer
            // twice.
            slot.state = 2;
            wgpuBufferAddRef(slot.readback);
            pending.push_back({i, slot.readback, slot.byte_size});
        }
    }
    // The maps are requested without the state's mutex, since a spontaneous callback may run
    // inside the call and lock it.
    for (const Pending& p : pending) {
        WGPUBufferMapCallbackInfo info{};
        info.mode = WGPUCallbackMode_AllowSpontaneous;
        info.callback = on_mapped;
        info.userdata1 = reinterpret_cast<void*>(static_cast<uintptr_t>(p.index));
        {
            const platform::gpu::QueueLock queue;
            wgpuBufferMapAsync(p.buffer, WGPUMapMode_Read, 0, p.bytes, info);
        }
        wgpuBufferRelease(p.buffer);
    }
}

}  // namespace platform::gfx
