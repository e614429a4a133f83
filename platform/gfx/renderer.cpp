// The renderer core: type registries, the shared per-frame buffers with their
// staging buffers and bind groups, the frame slots and the frame lifecycle.
//
// Threads: see renderer.h.
#include "platform/gfx/renderer.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/log.h"
#include "platform/gfx/bind_group_cache.h"
#include "platform/gfx/efb_copies.h"
#include "platform/gfx/frame_execution.h"
#include "platform/gfx/frame_fit.h"
#include "platform/gfx/passes.h"
#include "platform/gfx/pipelines.h"
#include "platform/gfx/present.h"
#include "platform/gfx/sampler_cache.h"
#include "platform/gfx/slot_pool.h"
#include "platform/gfx/texture_bindings.h"
#include "platform/gfx/texture_cache.h"
#include "platform/gpu/gpu_device.h"
#include "platform/gpu/gpu_request.h"
#include "platform/gpu/render_targets.h"
#include "platform/gpu/render_worker.h"
#include "platform/gpu/webgpu_names.h"
#include "platform/gx/shader_gen.h"
#include "platform/gx/uniform_layout.h"
#include "platform/texture/depth_peek.h"
#include "platform/texture/efb_copy_conversion.h"
#include "platform/texture/gpu_texture.h"
#include "platform/texture/palette_conversion.h"
#include "platform/texture/texture_replacement.h"

namespace platform::gfx {

namespace {

const platform::LogModule kLog{"platform::gfx"};

// Each frame holds one of these from begin_frame until the map requested after its present
// completes, so several can be in flight while the next frame is recorded. When all are taken,
// acquire waits.
constexpr size_t kStagingBuffers = 5;
// In the order vertex, uniform, index, storage, like the other tables here. They add up to 39 MiB,
// and each staging buffer has room for all four plus the upload region.
constexpr uint64_t kInitialCapacity[kFrameBufferKinds] = {5 * kMiB, 24 * kMiB, 2 * kMiB, 8 * kMiB};
constexpr const char* kSharedLabels[kFrameBufferKinds] = {"Shared Vertex Buffer", "Shared Uniform Buffer",
                                                          "Shared Index Buffer", "Shared Storage Buffer"};
// CopyDst is on all four because they are filled by copies and cleared by clear_at_once. The
// vertex buffer also needs Storage, since the static bind group binds it as read-only storage.
constexpr WGPUBufferUsage kSharedUsage[kFrameBufferKinds] = {
    WGPUBufferUsage_Vertex | WGPUBufferUsage_Storage | WGPUBufferUsage_CopyDst,
    WGPUBufferUsage_Uniform | WGPUBufferUsage_CopyDst,
    WGPUBufferUsage_Index | WGPUBufferUsage_CopyDst,
    WGPUBufferUsage_Storage | WGPUBufferUsage_CopyDst,
};
// Pins the flag values: Vertex 0x20, Storage 0x80 and CopyDst 0x08 make 0xA8 for the vertex
// buffer, and Uniform 0x40 with CopyDst makes 0x48.
static_assert(kSharedUsage[0] == 0xA8 && kSharedUsage[1] == 0x48 && kSharedUsage[2] == 0x18 &&
              kSharedUsage[3] == 0x88);

// A staging buffer goes from kUnmapped to kMapping in map_staging_buffer, and on to kMapped or
// back to kUnmapped in map_callback. The first job of end_frame unmaps it again.
constexpr uint32_t kUnmapped = 0, kMapping = 1, kMapped = 2;

// One buffer carries the data of a whole frame: the four regions in table order, then the upload
// region.
struct StagingBuffer {
    WGPUBuffer buffer = nullptr;
    // The region sizes this buffer was created with. They may lag behind Core::capacity after a
    // growth, and begin_frame compares the two to find buffers that must be remade.
    uint64_t capacities[kFrameBufferKinds] = {};
    // Atomic because the mapping callback can change it on another thread than the one that waits
    // for it.
    std::atomic<uint32_t> state{kUnmapped};
    uint64_t size() const {
        return capacities[0] + capacities[1] + capacities[2] + capacities[3] + kUploadRegionBytes;
    }
};

template <typename Callback>
struct TypeEntry {
    std::string name;
    Callback callback = nullptr;
    void* user = nullptr;
    AfterSubmitCallback after_submit = nullptr;
    // Starts at 1, so that an id is never 0 even for index 0; 0 is what the register functions
    // return on failure.
    uint32_t generation = 1;
};

// Slots are reused, and the generation in the upper half of an id tells an old owner from a new
// one. The registry takes no lock itself: callers hold Core::registry_mutex.
template <typename Callback>
struct Registry {
    std::vector<TypeEntry<Callback>> entries;
    std::vector<uint32_t> freed;

    // The id is the generation in the high 32 bits and the index in the low 32. The first entry
    // gets 0x100000000; once it is removed, the next add reuses index 0 and returns 0x200000000.
    uint64_t add(const char* name, Callback callback, void* user, AfterSubmitCallback after) {
        uint32_t index;
        if (!freed.empty()) {
            index = freed.back();
            freed.pop_back();
        } else {
            index = static_cast<uint32_t>(entries.size());
            entries.emplace_back();
        }
        TypeEntry<Callback>& e = entries[index];
        e.name = name ? name : "";
        e.callback = callback;
        e.user = user;
        e.after_submit = after;
        return (uint64_t{e.generation} << 32) | index;
    }
    // Returns null for 0, an index out of range, an old generation or a freed slot. The pointer
    // goes into the vector, so a later add may move the entry: copy what is needed before the lock
    // is dropped.
    TypeEntry<Callback>* find(uint64_t id) {
        if (id == 0) return nullptr;
        const uint32_t index = static_cast<uint32_t>(id);
        if (index >= entries.size()) return nullptr;
        TypeEntry<Callback>& e = entries[index];
        if (e.generation != static_cast<uint32_t>(id >> 32) || e.callback == nullptr) return nullptr;
        return &e;
    }
    // Raising the generation makes the old id invalid at once. A second remove with the same id
    // then finds nothing, which keeps an index from entering the freed list twice.
    void remove(uint64_t id) {
        TypeEntry<Callback>* e = find(id);
        if (e == nullptr) return;
        e->name.clear();
        e->callback = nullptr;
        e->user = nullptr;
        e->after_submit = nullptr;
        ++e->generation;
        freed.push_back(static_cast<uint32_t>(id));
    }
    // Generations are lost too, so ids start again from index 0 and generation 1. Ids handed out
    // earlier must not be used after this.
    void clear() {
        entries.clear();
        freed.clear();
    }
};

WGPUBindGroup create_bind_group(const WGPUBindGroupDescriptor& descriptor) {
    return wgpuDeviceCreateBindGroup(platform::gpu::device_handle(), &descriptor);
}

// The state behind the free functions of this namespace, shared by the main thread, the GX command
// thread and the render worker. Each mutex covers just the fields beside it; the atomics are read
// without one.
struct Core {
    std::mutex registry_mutex;
    Registry<DrawTypeCallback> draw_types;
    Registry<EncoderTaskCallback> task_types;

    SharedResources shared;
    // The current size of each shared buffer. Staging buffers copy these values when they are
    // created.
    uint64_t capacity[kFrameBufferKinds] = {};
    StagingBuffer staging[kStagingBuffers];
    // Separate from slot_pool because the two come free at different times: a frame slot once its
    // packet is reset, a staging buffer only when its mapping has finished.
    SlotPool<kStagingBuffers> staging_pool;
    detail::FramePacket slots[kFrameSlots];
    SlotPool<kFrameSlots> slot_pool;

    // Counts the frames begun and is not reset by initialize, unlike frame_index, which counts
    // calls of end_frame and starts at 0 again.
    uint64_t frame_number = 0;
    // Counted on the main thread, read by the GX command thread and the render worker.
    std::atomic<uint32_t> frame_index{0};
    // True while a device tick is queued on the worker, so that threads waiting in a loop do not
    // pile up further ones.
    std::atomic<bool> process_events_pending{false};
    // Set while the renderer stops: releasing a staging buffer aborts its map in flight.
    std::atomic<bool> stopping{false};
    uint32_t buffer_growths = 0;
    bool immediates = true;

    std::mutex stats_mutex;
    FrameStats last_frame{};

    std::mutex present_mutex;
    // Present times in nanoseconds, oldest first, trimmed to the last second.
    std::deque<int64_t> presents;

    BindGroupCache bind_groups{create_bind_group};
};

Core& core() {
    static Core* instance = new Core;  // outlives static destruction of the worker's jobs
    return *instance;
}

LiveStats g_live;

// Ticks the device, which finishes maps and frees what finished submissions held.
void process_events() {
    // Map callbacks may run inside wgpuInstanceProcessEvents, and then they run with the queue
    // lock held.
    WGPUInstance instance = platform::gpu::instance_handle();
    if (instance == nullptr) return;
    const platform::gpu::QueueLock queue;
    wgpuInstanceProcessEvents(instance);
}

// The steady clock does not jump when the system time is set, so differences between presents stay
// meaningful.
int64_t steady_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The device zeroes a buffer before its first use; a frame writes only part of a
// shared buffer, so that first use would zero all of it inside the first frame
// (tens of MiB on a CPU adapter). Zeroed now, the work runs while the start goes on.
void clear_at_once(WGPUBuffer buffer) {
    if (buffer == nullptr) return;
    // The job runs later, and the buffer may have been replaced by then. This reference keeps it
    // alive, and the job drops it at its end.
    wgpuBufferAddRef(buffer);
    render_worker::submit([buffer] {
        WGPUCommandEncoder encoder = wgpuDeviceCreateCommandEncoder(platform::gpu::device_handle(), nullptr);
        wgpuCommandEncoderClearBuffer(encoder, buffer, 0, WGPU_WHOLE_SIZE);
        WGPUCommandBuffer commands = wgpuCommandEncoderFinish(encoder, nullptr);
        {
            const platform::gpu::QueueLock queue;
            queue.submit(commands);
        }
        wgpuCommandBufferRelease(commands);
        wgpuCommandEncoderRelease(encoder);
        wgpuBufferRelease(buffer);
    });
}

// Replaces the buffer of one kind at the size in Core::capacity. Bind groups made earlier still
// refer to the old buffer, so after a change of the vertex or storage buffer
// create_static_bind_group must follow.
void create_shared_buffer(FrameBufferKind kind) {
    Core& c = core();
    if (c.capacity[kind] == 0) return;
    WGPUBufferDescriptor d{};
    d.label = platform::gpu::string_view(kSharedLabels[kind]);
    d.usage = kSharedUsage[kind];
    d.size = c.capacity[kind];
    WGPUBuffer buffer = wgpuDeviceCreateBuffer(platform::gpu::device_handle(), &d);
    if (c.shared.buffers[kind] != nullptr) wgpuBufferRelease(c.shared.buffers[kind]);
    c.shared.buffers[kind] = buffer;
}

// Builds the staging buffer for the present capacities and drops the one before it. The caller
// must own the index, either through staging_pool or because no frame has begun yet.
void create_staging_buffer(size_t index) {
    Core& c = core();
    StagingBuffer& s = c.staging[index];
    std::copy(c.capacity, c.capacity + kFrameBufferKinds, s.capacities);
    const std::string label = fmt::format("Staging Buffer {}", index);
    WGPUBufferDescriptor d{};
    d.label = platform::gpu::string_view(label.c_str());
    d.usage = WGPUBufferUsage_MapWrite | WGPUBufferUsage_CopySrc;
    d.size = s.size();
    // Mapped at creation, so that the first frame writes into it at once; it is
    // not cleared: the frame writes every byte that a copy later reads out of it.
    d.mappedAtCreation = 1;
    if (s.buffer != nullptr) wgpuBufferRelease(s.buffer);
    s.buffer = wgpuDeviceCreateBuffer(platform::gpu::device_handle(), &d);
    // A buffer mapped at creation needs no wgpuBufferMapAsync, so wait_staging_mapped returns at
    // once for it.
    s.state.store(s.buffer != nullptr ? kMapped : kUnmapped);
}

// Ends a map started by map_staging_buffer. The first user pointer is the staging index itself,
// not an address; the second is non-null when the pool slot has to be given back here.
void map_callback(WGPUMapAsyncStatus status, WGPUStringView message, void* userdata1, void* userdata2) {
    const size_t index = reinterpret_cast<uintptr_t>(userdata1);
    const bool release = userdata2 != nullptr;
    Core& c = core();
    // The message may be absent, may have an explicit length, or may be zero-terminated, which
    // WGPU_STRLEN marks.
    const std::string text = message.data ? std::string(message.data, message.length == WGPU_STRLEN
                                                                          ? std::strlen(message.data)
                                                                          : message.length)
                                          : std::string();
    switch (status) {
    case WGPUMapAsyncStatus_Success:
        // The state is stored before the slot is released: a begin_frame that acquires the index
        // right away must already see kMapped, or it would not know that the memory is ready.
        c.staging[index].state.store(kMapped);
        if (release) c.staging_pool.release(index);
        break;
    case WGPUMapAsyncStatus_CallbackCancelled:
    case WGPUMapAsyncStatus_Aborted:
        if (!c.stopping.load()) kLog.warn("Buffer mapping {}: {}", platform::gpu::map_async_status_name(status), text);
        // The slot still returns to the pool, only unmapped. The next begin_frame that takes it
        // asks for the mapping again in wait_staging_mapped.
        c.staging[index].state.store(kUnmapped);
        if (release) c.staging_pool.release(index);
        break;
    default:
        // A lost device fails every mapping; the run is ending with the loss.
        if (platform::gpu::device_loss() == PlatformDeviceLoss::none)
            kLog.fatal("Buffer mapping failed: {} {}", platform::gpu::map_async_status_name(status), text);
        kLog.warn("Buffer mapping failed on the lost device: {} {}", platform::gpu::map_async_status_name(status),
                  text);
        c.staging[index].state.store(kUnmapped);
        if (release) c.staging_pool.release(index);
    }
}

// Starts a write mapping of the whole buffer and returns without waiting. With release set, the
// state must be kUnmapped on entry: otherwise no map starts, no callback comes and the slot stays
// taken.
void map_staging_buffer(size_t index, bool release) {
    StagingBuffer& s = core().staging[index];
    uint32_t expected = kUnmapped;
    // The exchange lets a single caller start the map. A buffer already mapped or being mapped is
    // left alone, since WebGPU rejects a second map request on it.
    if (!s.state.compare_exchange_strong(expected, kMapping)) return;
    WGPUBufferMapCallbackInfo info{};
    // Lets the callback arrive at any moment and on any thread, not only inside a device tick.
    info.mode = WGPUCallbackMode_AllowSpontaneous;
    info.callback = map_callback;
    info.userdata1 = reinterpret_cast<void*>(static_cast<uintptr_t>(index));
    info.userdata2 = release ? reinterpret_cast<void*>(uintptr_t{1}) : nullptr;
    const platform::gpu::QueueLock queue;
    wgpuBufferMapAsync(s.buffer, WGPUMapMode_Write, 0, s.size(), info);
}

// Blocks until the buffer is mapped, checking once per millisecond. False means that the mapping
// ended without success, and the caller has to return its slots.
bool wait_staging_mapped(size_t index) {
    map_staging_buffer(index, false);
    for (;;) {
        const uint32_t state = core().staging[index].state.load();
        if (state == kUnmapped) return false;
        if (state == kMapped) return true;
        // More than a sleep: wait_briefly also ticks the device when the worker is idle, which
        // lets the pending map finish.
        wait_briefly(1'000'000);
    }
}

WGPUBindGroupLayoutEntry buffer_layout_entry(uint32_t binding, WGPUShaderStage stages, WGPUBufferBindingType type,
                                             bool dynamic) {
    WGPUBindGroupLayoutEntry e{};
    e.binding = binding;
    e.visibility = stages;
    e.buffer.type = type;
    e.buffer.hasDynamicOffset = dynamic;
    return e;
}

// Binds the whole vertex buffer for the vertex stage and the whole storage buffer for both stages.
// The layout is made once and kept; the group names concrete buffers and sizes, so it is made
// again whenever either buffer grows.
void create_static_bind_group() {
    SharedResources& r = core().shared;
    if (r.static_layout == nullptr) {
        const WGPUBindGroupLayoutEntry entries[2] = {
            buffer_layout_entry(0, WGPUShaderStage_Vertex, WGPUBufferBindingType_ReadOnlyStorage, false),
            buffer_layout_entry(1, WGPUShaderStage_Vertex | WGPUShaderStage_Fragment,
                                WGPUBufferBindingType_ReadOnlyStorage, false),
        };
        WGPUBindGroupLayoutDescriptor d{};
        d.label = platform::gpu::string_view("Static bind group layout");
        d.entryCount = 2;
        d.entries = entries;
        r.static_layout = wgpuDeviceCreateBindGroupLayout(platform::gpu::device_handle(), &d);
    }
    WGPUBindGroupEntry entries[2]{};
    entries[0].binding = 0;
    entries[0].buffer = r.buffers[kVertexBuffer];
    entries[0].size = core().capacity[kVertexBuffer];
    entries[1].binding = 1;
    entries[1].buffer = r.buffers[kStorageBuffer];
    entries[1].size = core().capacity[kStorageBuffer];
    WGPUBindGroupDescriptor d{};
    d.label = platform::gpu::string_view("Static bind group");
    d.layout = r.static_layout;
    d.entryCount = 2;
    d.entries = entries;
    if (r.static_group != nullptr) wgpuBindGroupRelease(r.static_group);
    r.static_group = wgpuDeviceCreateBindGroup(platform::gpu::device_handle(), &d);
}

void create_uniform_layout() {
    SharedResources& r = core().shared;
    if (r.uniform_layout != nullptr) return;
    // One window of the uniform buffer at a fixed offset: every draw binds the window
    // of its own block (see uniform_window). One group bound with dynamic offsets
    // made lavapipe copy the set into newly mapped pages at every bind.
    const WGPUBindGroupLayoutEntry entry =
        buffer_layout_entry(0, WGPUShaderStage_Vertex | WGPUShaderStage_Fragment, WGPUBufferBindingType_Uniform, false);
    WGPUBindGroupLayoutDescriptor d{};
    d.label = platform::gpu::string_view("Uniform window layout");
    d.entryCount = 1;
    d.entries = &entry;
    r.uniform_layout = wgpuDeviceCreateBindGroupLayout(platform::gpu::device_handle(), &d);
}

// Applies requested growth between frames. Staging buffers are not touched here, since some may
// still be in use; begin_frame remakes each one when it next takes it.
void grow_frame_buffers() {
    Core& c = core();
    FrameBufferSizes sizes;
    std::copy(c.capacity, c.capacity + kFrameBufferKinds, sizes);
    // Receives the current sizes and changes them in place; false means that there is nothing to
    // grow.
    if (!apply_buffer_growth(sizes)) return;
    // Jobs already queued may use the present shared buffers and the static group, so they must
    // finish before either is replaced.
    render_worker::drain();
    bool changed[kFrameBufferKinds] = {};
    for (uint32_t k = 0; k < kFrameBufferKinds; ++k) {
        if (sizes[k] == c.capacity[k]) continue;
        changed[k] = true;
        c.capacity[k] = sizes[k];
        create_shared_buffer(static_cast<FrameBufferKind>(k));
        clear_at_once(c.shared.buffers[k]);
    }
    // Index and uniform buffers are not in the static group. uniform_window looks up the uniform
    // buffer at each call, so it picks up the new one by itself.
    if (changed[kVertexBuffer] || changed[kStorageBuffer]) create_static_bind_group();
    ++c.buffer_growths;
    kLog.info("Per-frame buffers grown to vertex {} KiB, uniform {} KiB, index {} KiB, storage {} KiB",
              c.capacity[0] / 1024, c.capacity[1] / 1024, c.capacity[2] / 1024, c.capacity[3] / 1024);
}

// Tries every 100 microseconds until a slot is free. This is what holds the recording thread back
// when it runs ahead of the worker and the GPU.
template <size_t N>
size_t acquire(SlotPool<N>& pool) {
    for (;;) {
        if (std::optional<size_t> index = pool.try_acquire()) return *index;
        wait_briefly(100'000);
    }
}

// Collects the current targets for the recorder, which calls this through its hook. The normals
// fields keep their defaults until a scene normals texture exists.
EfbTargets efb_targets() {
    EfbTargets t;
    const platform::gpu::TextureWithSampler& color = platform::gpu::efb_color_texture();
    const platform::gpu::TextureWithSampler& resolve = platform::gpu::frame_buffer_texture();
    const platform::gpu::TextureWithSampler& depth = platform::gpu::depth_texture();
    t.color_format = color.format;
    t.width = color.size.width;
    t.height = color.size.height;
    t.color_texture = color.texture;
    t.color_view = color.view;
    t.resolve_texture = resolve.texture;
    t.resolve_view = resolve.view;
    t.depth_view = depth.view;
    t.depth_format = platform::gpu::depth_format();
    t.sample_count = platform::gpu::sample_count();
    const platform::gpu::TextureWithSampler& normals = platform::gpu::scene_normals_texture();
    if (normals.texture != nullptr) {
        t.normals = true;
        t.normals_texture = normals.texture;
        t.normals_view = normals.view;
        t.normals_format = normals.format;
    }
    return t;
}

}  // namespace

LiveStats& live_stats() { return g_live; }

uint64_t register_draw_type(const DrawTypeDesc& desc) {
    if (desc.draw == nullptr) {
        kLog.warn("register_draw_type: draw callback is null");
        return 0;
    }
    std::lock_guard<std::mutex> lock(core().registry_mutex);
    return core().draw_types.add(desc.name, desc.draw, desc.user, nullptr);
}

void unregister_draw_type(uint64_t id) {
    std::lock_guard<std::mutex> lock(core().registry_mutex);
    core().draw_types.remove(id);
}

// Returns a copy made under the lock, so the result stays usable after another thread adds or
// removes types. An unknown or outdated id gives a default entry.
DrawTypeEntry find_draw_type(uint64_t id) {
    std::lock_guard<std::mutex> lock(core().registry_mutex);
    const auto* e = core().draw_types.find(id);
    if (e == nullptr) return {};
    return {true, e->callback, e->user};
}

// Works like register_draw_type but also stores the after_submit callback. Returns 0, which no
// registered type has as its id, when encode is null.
uint64_t register_encoder_task_type(const EncoderTaskTypeDesc& desc) {
    if (desc.encode == nullptr) {
        kLog.warn("register_encoder_task_type: callback is null");
        return 0;
    }
    std::lock_guard<std::mutex> lock(core().registry_mutex);
    return core().task_types.add(desc.name, desc.encode, desc.user, desc.after_submit);
}

void unregister_encoder_task_type(uint64_t id) {
    std::lock_guard<std::mutex> lock(core().registry_mutex);
    core().task_types.remove(id);
}

EncoderTaskTypeEntry find_encoder_task_type(uint64_t id) {
    std::lock_guard<std::mutex> lock(core().registry_mutex);
    const auto* e = core().task_types.find(id);
    if (e == nullptr) return {};
    return {true, e->callback, e->user, e->after_submit};
}

void clear_type_registries() {
    std::lock_guard<std::mutex> lock(core().registry_mutex);
    core().draw_types.clear();
    core().task_types.clear();
}

// The order matters: the worker starts before anything is submitted to it, the limits are read
// before the alignments are taken from them, and the capacities are set before the staging buffers
// and the static group use them.
void initialize() {
    Core& c = core();
    c.frame_index = 0;
    c.process_events_pending.store(false);
    c.stopping.store(false);
    {
        std::lock_guard<std::mutex> lock(c.present_mutex);
        c.presents.clear();
    }
    render_worker::start();
    depth_peek_hooks().frame_fit_mode = frame_fit_mode;
    depth_peek_init();
    tex_copy_conv_init();
    platform::texture::tex_palette_conv_init();

    WGPUDevice device = platform::gpu::device_handle();
    c.shared.limits = WGPULimits{};
    wgpuDeviceGetLimits(device, &c.shared.limits);
    platform::gpu::DeviceHooks& device_hooks = platform::gpu::device_hooks();
    // Drops the copy textures and the caches that depend on the target size when that size
    // changes.
    device_hooks.sizes_changed = [] {
        clear_copy_textures();
        reset_size_dependent_caches();
    };
    device_hooks.stopping = platform::gpu::forget_presented_menu;
    // Puts a texture upload into the frame being recorded. False tells the caller that no frame is
    // recording and that nothing was taken.
    set_frame_upload([](const void* data, uint32_t bytes_per_row, uint32_t rows,
                        const WGPUTexelCopyTextureInfo& destination, const WGPUExtent3D& extent) {
        if (!recording()) return false;
        push_texture_upload(data, bytes_per_row, rows, destination, extent);
        return true;
    });
    RecorderHooks& hooks = recorder_hooks();
    hooks.efb_targets = efb_targets;
    hooks.enable_scene_normals = platform::gpu::ensure_scene_normals;
    hooks.enqueue = enqueue_frame_op;
    hooks.wait_pending_pipelines = wait_for_pipelines;
    // A limit reported as 0 becomes 1, so the alignment is never zero.
    hooks.uniform_alignment = std::max<uint32_t>(1, c.shared.limits.minUniformBufferOffsetAlignment);
    hooks.storage_alignment = std::max<uint32_t>(1, c.shared.limits.minStorageBufferOffsetAlignment);
    platform::gx::set_uniform_offset_alignment(hooks.uniform_alignment);
    // Immediate data is used only when the device has room for the whole block.
    c.immediates = c.shared.limits.maxImmediateSize >= kImmediateBlockBytes;
    platform::gx::set_immediate_data_supported(c.immediates);

    for (uint32_t k = 0; k < kFrameBufferKinds; ++k) {
        c.capacity[k] = kInitialCapacity[k];
        create_shared_buffer(static_cast<FrameBufferKind>(k));
    }
    // Every capacity must be set by now, because each staging buffer has regions for all four
    // kinds.
    for (size_t i = 0; i < kStagingBuffers; ++i) create_staging_buffer(i);
    create_static_bind_group();
    create_uniform_layout();
    platform::gx::initialize_texture_bindings();
    initialize_pipelines();
    // Last: lavapipe holds its queue while it zeroes tens of MiB, and a sampler made
    // meanwhile waits for it; queued now, the zeroing runs beside the rest of the start.
    for (WGPUBuffer buffer : c.shared.buffers) clear_at_once(buffer);
}

// Tears down in dependency order: first the worker, whose jobs use nearly everything below, then
// the users of the caches, and last the buffers, layouts and pools.
void shutdown() {
    Core& c = core();
    // Set before any buffer is released, so that the maps this aborts do not log a warning each.
    c.stopping.store(true);
    render_worker::stop();
    c.process_events_pending.store(false);
    {
        std::lock_guard<std::mutex> lock(c.present_mutex);
        c.presents.clear();
    }
    shutdown_pipelines();
    depth_peek_shutdown();
    tex_copy_conv_shutdown();
    platform::gx::clear_copy_maps();
    shutdown_recorder();
    // Replacement workers stop and their textures go before the caches that hold them.
    platform::texture::shutdown_replacements();
    platform::gx::shutdown_texture_bindings();
    platform::texture::tex_palette_conv_shutdown();
    clear_binding_caches();
    clear_type_registries();
    for (WGPUBuffer& buffer : c.shared.buffers) {
        if (buffer != nullptr) wgpuBufferRelease(buffer);
        buffer = nullptr;
    }
    for (StagingBuffer& s : c.staging) {
        if (s.buffer != nullptr) wgpuBufferRelease(s.buffer);
        s.buffer = nullptr;
        s.state.store(kUnmapped);
    }
    for (detail::FramePacket& packet : c.slots) packet.reset();
    // A frame cut short by the stop leaves its encoder open, made by the device
    // that goes next; the worker has stopped, so it is dropped here.
    platform::gpu::discard_frame();
    shutdown_recorder();
    reset_buffer_growth();
    SharedResources& r = c.shared;
    if (r.static_group) wgpuBindGroupRelease(r.static_group);
    if (r.static_layout) wgpuBindGroupLayoutRelease(r.static_layout);
    if (r.uniform_layout) wgpuBindGroupLayoutRelease(r.uniform_layout);
    // Also nulls the layout handles. Both layouts are created only when null, so a later
    // initialize makes new ones on its new device.
    r = SharedResources{};
    c.frame_index = 0xFFFFFFFF;
    // Frames cut off by the stop never reached the job or callback that returns their slots, so
    // both pools are emptied here as a whole.
    c.slot_pool.release_all();
    c.staging_pool.release_all();
}

// Takes a frame slot and a mapped staging buffer, points the packet at the mapped memory and
// starts recording. On false nothing is recording and both slots have been returned.
bool begin_frame() {
    Core& c = core();
    // Comes first, so that the comparison of capacities below already sees the new sizes.
    grow_frame_buffers();
    const size_t slot = acquire(c.slot_pool);
    const size_t staging = acquire(c.staging_pool);
    if (!wait_staging_mapped(staging)) {
        c.staging_pool.release(staging);
        c.slot_pool.release(slot);
        return false;
    }
    StagingBuffer& s = c.staging[staging];
    // This staging buffer dates from before the last growth. Its regions are smaller than the
    // shared buffers now are, so it is replaced while this frame owns it.
    if (!std::equal(c.capacity, c.capacity + kFrameBufferKinds, s.capacities)) {
        {
            const platform::gpu::QueueLock queue;
            wgpuBufferUnmap(s.buffer);
        }
        create_staging_buffer(staging);
        if (!wait_staging_mapped(staging)) {
            c.staging_pool.release(staging);
            c.slot_pool.release(slot);
            return false;
        }
    }
    detail::FramePacket& packet = c.slots[slot];
    packet.reset();
    packet.frame_number = c.frame_number++;
    packet.frame_index = c.frame_index;
    packet.staging_slot = staging;
    std::copy(s.capacities, s.capacities + kFrameBufferKinds, packet.region_sizes);
    // Regions lie back to back. With the initial sizes vertex data starts at 0, uniform at 5 MiB,
    // index at 29 MiB, storage at 31 MiB and uploads at 39 MiB. WebGPU wants a mapped range to
    // start at a multiple of 8 and span a multiple of 4 bytes, so capacities must keep to that.
    uint64_t offset = 0;
    for (uint32_t k = 0; k < kFrameBufferKinds; ++k) {
        if (s.capacities[k] != 0) {
            // The packet does not own this memory: recording writes straight into the mapping, and
            // the pointers are dead once end_frame's first job unmaps the buffer.
            packet.buffers[k].borrow(wgpuBufferGetMappedRange(s.buffer, offset, s.capacities[k]), s.capacities[k]);
        }
        offset += s.capacities[k];
    }
    packet.upload_buffer.borrow(wgpuBufferGetMappedRange(s.buffer, offset, kUploadRegionBytes), kUploadRegionBytes);
    begin_recording_frame(packet, static_cast<uint32_t>(slot));
    pipelines_begin_frame();
    return true;
}

// Closes the recording and hands the frame over in three steps: a job that unmaps the staging
// buffer, the present if there is one, and a job that recycles the packet and the buffer. A null
// present drops the frame but still recycles both.
void end_frame(void (*present)()) {
    Core& c = core();
    const auto [packet, slot] = end_frame_recording();
    pipelines_end_frame();
    // Advances even when there is no packet to submit.
    ++c.frame_index;
    if (packet == nullptr) return;
    const size_t staging = packet->staging_slot;
    const bool presented = present != nullptr;
    render_worker::submit([packet, staging, presented] {
        Core& cc = core();
        set_post_submit_packet(packet);
        // Unpresented, the frame's commands are dropped: left in the encoder, the next
        // frame would submit them with copies out of a staging buffer mapped again.
        if (!presented) platform::gpu::discard_frame();
        {
            const platform::gpu::QueueLock queue;
            // WebGPU refuses a submission that reads from a mapped buffer, so the unmap has to
            // come before the present.
            wgpuBufferUnmap(cc.staging[staging].buffer);
        }
        // map_staging_buffer in the last job starts only from kUnmapped; without this store the
        // buffer would never be mapped again or returned to its pool.
        cc.staging[staging].state.store(kUnmapped);
        const detail::FrameCounters& n = packet->counters;
        // The counters are copied out here because the last job resets the packet. The byte counts
        // follow the buffer order, with uploads as the fifth.
        std::lock_guard<std::mutex> lock(cc.stats_mutex);
        FrameStats& st = cc.last_frame;
        st.draw_calls = n.draw_calls;
        st.merged_draws = n.merged_draws;
        st.vertex_bytes = n.bytes[0];
        st.uniform_bytes = n.bytes[1];
        st.index_bytes = n.bytes[2];
        st.storage_bytes = n.bytes[3];
        st.upload_bytes = n.bytes[4];
        st.skipped_draws_since_start = n.skipped_since_start;
    });
    if (present != nullptr) platform::gpu::queue_present(present);
    render_worker::submit([packet, slot, staging] {
        Core& cc = core();
        // Cleared before the packet is reset and its slot released, so that no later post-submit
        // work can reach a packet that belongs to another frame.
        set_post_submit_packet(nullptr);
        packet->reset();
        // Only after the reset: once released, begin_frame may take the slot on another thread.
        cc.slot_pool.release(slot);
        sweep_bind_groups();
        // The staging slot is not released here but in map_callback, so a buffer normally returns
        // to the pool already mapped and begin_frame need not wait for it.
        map_staging_buffer(staging, true);
        process_events();
    });
}

void after_present() {
    run_post_submit();
    depth_peek_map_readbacks();
}

SharedResources& shared_resources() { return core().shared; }

// Gives null for an index out of range. The handle is borrowed and changes when begin_frame
// remakes the buffer, so it should not be kept across frames.
WGPUBuffer staging_buffer(uint64_t index) { return index < kStagingBuffers ? core().staging[index].buffer : nullptr; }

// Joins three sources: the counts of the last frame the worker handled, the live pipeline counters
// and the current capacities. They are read one after another, so they may belong to different
// frames.
FrameStats frame_stats() {
    Core& c = core();
    FrameStats st;
    {
        std::lock_guard<std::mutex> lock(c.stats_mutex);
        st = c.last_frame;
    }
    st.pipelines_queued = g_live.pipelines_queued.load();
    st.pipelines_created = g_live.pipelines_created.load();
    st.pipelines_finished = g_live.pipelines_finished.load();
    st.skipped_draws = g_live.skipped_draws.load();
    st.buffer_growths = c.buffer_growths;
    for (uint32_t k = 0; k < kFrameBufferKinds; ++k) st.capacity[k] = static_cast<uint32_t>(c.capacity[k]);
    return st;
}

uint32_t current_frame_index() { return core().frame_index; }

bool immediate_data_available() { return core().immediates; }

// Describes the EFB pass: one color target, or two once scene normals exist, plus depth format and
// sample count.
void efb_render_target_layout(RenderTargetLayout& layout) {
    layout = RenderTargetLayout{};
    const platform::gpu::TextureWithSampler& color = platform::gpu::efb_color_texture();
    layout.color_count = 1;
    layout.colors[0].kind = 0;
    layout.colors[0].format = platform::gpu::surface_format();
    layout.colors[0].width = color.size.width;
    layout.colors[0].height = color.size.height;
    const platform::gpu::TextureWithSampler& normals = platform::gpu::scene_normals_texture();
    if (normals.texture != nullptr) {
        layout.color_count = 2;
        layout.colors[1].kind = 1;
        layout.colors[1].format = normals.format;
        layout.colors[1].width = normals.size.width;
        layout.colors[1].height = normals.size.height;
    }
    layout.depth_format = platform::gpu::depth_format();
    layout.sample_count = platform::gpu::sample_count();
    // Has to stay last, because a field changed after it would not be reflected in the hash.
    update_layout_hash(layout);
}

// Only records the request. The buffers are resized by grow_frame_buffers at the start of a frame.
void gfx_reserve_shared_buffers(uint64_t vertex_bytes, uint64_t index_bytes) {
    request_min_buffer_sizes(vertex_bytes, index_bytes);
}

// Trims as it adds, so the queue holds about one second of presents even if present_rate is never
// called.
void record_present() {
    Core& c = core();
    const int64_t now = steady_ns();
    std::lock_guard<std::mutex> lock(c.present_mutex);
    c.presents.push_back(now);
    while (!c.presents.empty() && now - c.presents.front() > 1'000'000'000) c.presents.pop_front();
}

// Presents per second over the last second. Old entries are dropped here as well, so the rate
// falls to 0 after presents stop.
float present_rate() {
    Core& c = core();
    const int64_t now = steady_ns();
    std::lock_guard<std::mutex> lock(c.present_mutex);
    while (!c.presents.empty() && now - c.presents.front() > 1'000'000'000) c.presents.pop_front();
    if (c.presents.size() < 2) return 0.0f;
    const double span = static_cast<double>(c.presents.back() - c.presents.front()) / 1e9;
    // Divides the intervals, not the presents, by the time they span: 31 presents over 0.5 s are
    // 30 intervals, which gives 60. Equal first and last times give 0 instead of a division by
    // zero.
    return span > 0.0 ? static_cast<float>((c.presents.size() - 1) / span) : 0.0f;
}

// Ticks the device on the worker. Called from the worker it ticks directly; from other threads it
// queues one job, and calls made before that job ends add no more.
void enqueue_process_events() {
    if (render_worker::is_worker_thread()) {
        process_events();
        return;
    }
    bool expected = false;
    if (!core().process_events_pending.compare_exchange_strong(expected, true)) return;
    render_worker::submit([] {
        process_events();
        core().process_events_pending.store(false);
    });
}

// A busy worker is left alone, since end_frame's last job ticks the device anyway. With an idle
// one nothing else might do so, and the map or slot the caller waits for might never come.
void wait_briefly(uint64_t nanoseconds) {
    if (render_worker::is_idle()) enqueue_process_events();
    std::this_thread::sleep_for(std::chrono::nanoseconds(nanoseconds));
}

// Returns an id for find_bind_group. The frame index goes with each request, and sweep_bind_groups
// passes the same counter to the cache.
uint64_t cache_bind_group(const WGPUBindGroupDescriptor& descriptor) {
    Core& c = core();
    return c.bind_groups.request(descriptor, c.frame_index);
}

// Binds size bytes at offset as a fixed window. The offset must be a multiple of the device's
// uniform alignment: at 256, blocks at 0, 256 and 512 are three windows with a group each.
WGPUBindGroup uniform_window(uint32_t offset, uint32_t size) {
    Core& c = core();
    WGPUBindGroupEntry entry{};
    entry.binding = 0;
    entry.buffer = c.shared.buffers[kUniformBuffer];
    entry.offset = offset;
    entry.size = size;
    WGPUBindGroupDescriptor d{};
    d.label = platform::gpu::string_view("Uniform window");
    d.layout = c.shared.uniform_layout;
    d.entryCount = 1;
    d.entries = &entry;
    // A cached group holds its buffer, so a grown buffer never shares an address
    // (and so a key) with a window of the old one.
    return c.bind_groups.request_group(d, c.frame_index);
}

WGPUBindGroup find_bind_group(uint64_t id) { return core().bind_groups.find(id); }

// Called once per recorded frame from end_frame's last job, after the frame's present has been
// queued.
void sweep_bind_groups() {
    Core& c = core();
    c.bind_groups.sweep(c.frame_index);
}

void clear_bind_groups() { core().bind_groups.clear(); }

}  // namespace platform::gfx
