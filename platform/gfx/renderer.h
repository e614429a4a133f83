#pragma once
// The renderer core: starts and stops the renderer's services, keeps the
// registries of custom draw types and encoder task types, the shared
// per-frame GPU buffers with their staging buffers and bind groups, and runs
// the life of a frame from begin_frame to the render worker's end-of-frame job.
//
// Threads: initialize, shutdown, begin_frame, end_frame and registration run
// on the main thread; lookups on the FIFO processor thread and the render
// worker (one mutex covers both registries); the end-of-frame, begin-frame and
// process-events jobs on the render worker; map callbacks on any thread.
#include <atomic>
#include <cstdint>

#include "platform/gfx/recorder.h"
#include "platform/gpu/gpu_device.h"
#include "platform/gpu/pipeline_types.h"
#include "platform/gpu/webgpu.h"

namespace platform::gfx {

// The queue in a context, and the one an after-submit callback is given, is held
// for the length of the call.
struct EncoderTaskContext {
    WGPUDevice device;
    const platform::gpu::QueueLock& queue;
    WGPUBuffer vertex, index, uniform, storage;
};

using DrawTypeCallback = void (*)(const EncoderTaskContext& context, const RenderTargetLayout& layout,
                                  WGPURenderPassEncoder pass, const void* payload, uint32_t size, void* user);
using EncoderTaskCallback = void (*)(const EncoderTaskContext& context, WGPUCommandEncoder encoder,
                                     const void* payload, uint32_t size, void* user);
using AfterSubmitCallback = void (*)(WGPUDevice device, const platform::gpu::QueueLock& queue,
                                     const void* payload, uint32_t size, void* user);

struct DrawTypeDesc {
    const char* name;
    DrawTypeCallback draw;
    void* user;
};

struct EncoderTaskTypeDesc {
    const char* name;
    EncoderTaskCallback encode;
    void* user;
    AfterSubmitCallback after_submit;
};

struct DrawTypeEntry {
    bool found = false;
    DrawTypeCallback draw = nullptr;
    void* user = nullptr;
};

struct EncoderTaskTypeEntry {
    bool found = false;
    EncoderTaskCallback encode = nullptr;
    void* user = nullptr;
    AfterSubmitCallback after_submit = nullptr;
};

uint64_t register_draw_type(const DrawTypeDesc& desc);
void unregister_draw_type(uint64_t id);
DrawTypeEntry find_draw_type(uint64_t id);
uint64_t register_encoder_task_type(const EncoderTaskTypeDesc& desc);
void unregister_encoder_task_type(uint64_t id);
EncoderTaskTypeEntry find_encoder_task_type(uint64_t id);
// Removes every type of both registries.
void clear_type_registries();

struct SharedResources {
    WGPUBuffer buffers[kFrameBufferKinds] = {};
    WGPUBindGroupLayout static_layout = nullptr;
    WGPUBindGroup static_group = nullptr;
    WGPUBindGroupLayout uniform_layout = nullptr;
    WGPULimits limits{};
};

struct FrameStats {
    uint32_t pipelines_queued;
    uint32_t pipelines_created;
    uint32_t draw_calls;
    uint32_t merged_draws;
    uint32_t vertex_bytes;
    uint32_t uniform_bytes;
    uint32_t index_bytes;
    uint32_t storage_bytes;
    uint32_t upload_bytes;
    uint32_t pipelines_finished;
    uint32_t skipped_draws;
    uint32_t skipped_draws_since_start;
    uint32_t buffer_growths;
    uint32_t capacity[kFrameBufferKinds];
};

// The statistics record; the pipeline layer keeps its four counters in it.
struct LiveStats {
    std::atomic<uint32_t> pipelines_queued{0}, pipelines_created{0}, pipelines_finished{0}, skipped_draws{0};
};
LiveStats& live_stats();

void initialize();
void shutdown();
bool begin_frame();
// Ends the recording and queues the end of the frame and `present` (the SDK's
// present job, which submits the frame's encoder) on the render worker. Without
// `present` the frame's commands are dropped unsubmitted and its after-submit
// callbacks unrun.
void end_frame(void (*present)());
// Runs the frame's after-submit callbacks (called by the present job after it submitted).
void after_present();

SharedResources& shared_resources();
// The staging buffer of that index, for the copies into the shared buffers.
WGPUBuffer staging_buffer(uint64_t index);
FrameStats frame_stats();
uint32_t current_frame_index();
// Whether the device takes the draw's 64-byte block as immediate data; without
// it the block is pushed as uniforms and bound at group 1, binding 1.
inline constexpr uint32_t kImmediateBlockBytes = 64;
bool immediate_data_available();
void efb_render_target_layout(RenderTargetLayout& layout);
// Asks for shared vertex and index buffers of at least these sizes (whole MiB,
// 64 and 32 MiB at most); requests only grow, from any thread. The buffers are
// made anew before the next frame, after the render worker has drained.
void gfx_reserve_shared_buffers(uint64_t vertex_bytes, uint64_t index_bytes);
void record_present();
float present_rate();
void enqueue_process_events();
void wait_briefly(uint64_t nanoseconds);

// The bind group (uniform window layout) that shows `size` bytes of the uniform
// buffer from `offset`, made once and kept while frames use it; the caller releases
// the reference it gets. Draws bind windows rather than one group with dynamic
// offsets: the CPU rasteriser copies a set with dynamic offsets into newly mapped
// memory at every bind, which costs it most of a frame.
WGPUBindGroup uniform_window(uint32_t offset, uint32_t size);
// Bind groups by content id; the cache keeps its own references.
uint64_t cache_bind_group(const WGPUBindGroupDescriptor& descriptor);
// A new reference to the bind group of that id, or null.
WGPUBindGroup find_bind_group(uint64_t id);
// After each frame's packet ran: drops the groups that recent frames did not use.
void sweep_bind_groups();
void clear_bind_groups();

}  // namespace platform::gfx
