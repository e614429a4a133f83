// Frame execution: staging copies, render passes with their commands,
// texture copies and encoder tasks, encoded in op order on the render worker.
//
// Threads: the render worker, except enqueue_frame_op (recorder's thread) and
// the packet's reset (the thread that owns the frame slot).
#include "platform/gfx/frame_execution.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/base/align.h"
#include "platform/base/log.h"
#include "platform/gfx/gx_pipeline.h"
#include "platform/gfx/passes.h"
#include "platform/gfx/pipelines.h"
#include "platform/gfx/present.h"
#include "platform/gfx/renderer.h"
#include "platform/gfx/texture_bindings.h"
#include "platform/gpu/gpu_device.h"
#include "platform/gpu/gpu_profiler.h"
#include "platform/gpu/gpu_request.h"
#include "platform/gpu/render_worker.h"
#include "platform/texture/depth_peek.h"
#include "platform/texture/efb_copy_conversion.h"
#include "platform/texture/palette_conversion.h"
#include "platform/texture/texture_ref.h"

namespace platform::gfx {

namespace {

const platform::LogModule kLog{"platform::gfx"};

// Pass encoding state of the render worker.
WGPURenderPipeline g_last_pipeline = nullptr;
// The packet whose callbacks run_post_submit will call; null until set_post_submit_packet names
// one.
detail::FramePacket* g_post_submit_packet = nullptr;

// Names a step of the frame's encoder in GPU captures.
class DebugGroup {
public:
    // The pop in the destructor keeps groups balanced on every way out of a scope. The encoder is
    // borrowed, so the object must go out of scope before the encoder is finished.
    DebugGroup(WGPUCommandEncoder encoder, const char* label) : encoder_(encoder) {
        wgpuCommandEncoderPushDebugGroup(encoder_, platform::gpu::string_view(label));
    }
    ~DebugGroup() { wgpuCommandEncoderPopDebugGroup(encoder_); }
    // A copy would pop the same group a second time.
    DebugGroup(const DebugGroup&) = delete;
    DebugGroup& operator=(const DebugGroup&) = delete;

private:
    WGPUCommandEncoder encoder_;
};

// Brings the shared buffers and textures up to what this op needs. The marks say how far each
// buffer was filled when the op was recorded, and the packet remembers how far earlier ops have
// copied, so only the new bytes move. It runs before the op because copies cannot be encoded while
// a render pass is open.
void staging_copies(WGPUCommandEncoder encoder, detail::FramePacket& p, const FrameOp& op) {
    bool needed = op.uploads.size() > p.uploads_done;
    for (uint32_t r = 0; r < kFrameBufferKinds; ++r) needed |= op.buffer_marks[r] > p.copied[r];
    if (!needed) return;
    const DebugGroup group(encoder, "Staging copies");
    WGPUBuffer staging = staging_buffer(p.staging_slot);
    const SharedResources& shared = shared_resources();
    // The staging buffer holds the regions back to back in kind order, followed by the texture
    // uploads. With regions of 8, 4, 2 and 16 MiB they start at 0, 8, 12 and 14, and the uploads
    // at 30.
    uint64_t base = 0;
    for (uint32_t r = 0; r < kFrameBufferKinds; ++r) {
        const uint32_t mark = op.buffer_marks[r];
        if (p.copied[r] < mark) {
            const StagingSpan span = staging_copy_span(p.copied[r], mark, p.region_sizes[r]);
            if (span.to > span.from && staging != nullptr && shared.buffers[r] != nullptr) {
                wgpuCommandEncoderCopyBufferToBuffer(encoder, staging, base + span.from, shared.buffers[r], span.from,
                                                     span.to - span.from);
            }
            // Moves on even if the copy was left out for want of a buffer, so those bytes are not
            // tried again by later ops.
            p.copied[r] = mark;
        }
        // Added for every kind, copied or not, or the following regions and the uploads would be
        // read from the wrong place.
        base += p.region_sizes[r];
    }
    // The op's list also contains the uploads of earlier ops, so the loop starts behind those
    // already encoded.
    for (uint64_t i = p.uploads_done; i < op.uploads.size(); ++i) {
        const TextureUpload& u = *op.uploads[i];
        WGPUTexelCopyBufferInfo source{};
        // An upload with a buffer of its own has an offset into that buffer; one without is placed
        // relative to the upload area behind the four regions.
        source.buffer = u.buffer != nullptr ? u.buffer : staging;
        source.layout.offset = u.buffer != nullptr ? u.offset : base + u.offset;
        source.layout.bytesPerRow = upload_bytes_per_row(u.bytes_per_row);
        source.layout.rowsPerImage = u.rows;
        wgpuCommandEncoderCopyBufferToTexture(encoder, &source, &u.destination, &u.extent);
    }
    // The slot after the four buffer kinds holds the mark of the upload bytes.
    p.uploaded_bytes = op.buffer_marks[4];
    p.uploads_done = op.uploads.size();
}

// Whether the copy's rectangle differs in size from its destination.
bool copy_is_scaled(const RenderPass& pass, const TextureRef& target) {
    // Elements 2 and 3 of the rectangle are its width and height.
    return static_cast<int64_t>(texture_width(target)) != pass.copy_rect[2] ||
           static_cast<int64_t>(texture_height(target)) != pass.copy_rect[3];
}

// Copies from the origin of both textures, with no scaling or format change, so both must cover
// the extent and have compatible formats.
void copy_whole(WGPUCommandEncoder encoder, WGPUTexture from, WGPUTexture to, const WGPUExtent3D& extent) {
    WGPUTexelCopyTextureInfo source{};
    source.texture = from;
    source.aspect = WGPUTextureAspect_All;
    WGPUTexelCopyTextureInfo destination{};
    destination.texture = to;
    destination.aspect = WGPUTextureAspect_All;
    wgpuCommandEncoderCopyTextureToTexture(encoder, &source, &destination, &extent);
}

// The copy that follows a pass with an EFB copy attached: a conversion, a
// blit when it must rescale or change format or alpha, else a plain copy.
void execute_efb_copy(WGPUCommandEncoder encoder, const RenderPass& pass) {
    // Depth formats read the pass's depth view and all others its color view. A multisampled depth
    // source ends the program here.
    const bool z = is_z_copy_format(pass.copy_format);
    if (z && pass.sample_count >= 2) kLog.fatal("Depth tex copies from multisampled EFB targets are not supported");
    const TextureRef& target = *pass.copy_destination;
    EfbCopyRequest request;
    request.gx_format = pass.copy_format;
    request.pixel_format = pass.copy_pixel_format;
    request.source_view = z ? pass.copy_depth_view : pass.copy_color_view;
    request.uniform_buffer = shared_resources().buffers[kUniformBuffer];
    request.uniform_range = pass.copy_uniform;
    request.target = pass.copy_destination;
    request.scaled = copy_is_scaled(pass, target);
    const EfbCopyRoute route = efb_copy_route(pass, has_copy_conversion(pass.copy_format), target);
    if (route == EfbCopyRoute::Conversion) {
        encode_copy_conversion(encoder, request);
    } else if (route == EfbCopyRoute::Blit) {
        encode_copy_blit(encoder, request);
    } else {
        const DebugGroup group(encoder, "EFB copy");
        WGPUTexelCopyTextureInfo source{};
        source.texture = pass.copy_color_texture;
        // This route is taken only if the rectangle is as large as the target, so its origin is
        // applied to the source and the destination is filled from 0, 0.
        source.origin = {static_cast<uint32_t>(pass.copy_rect[0]), static_cast<uint32_t>(pass.copy_rect[1]), 0};
        source.aspect = WGPUTextureAspect_All;
        WGPUTexelCopyTextureInfo destination{};
        destination.texture = texture_handle(target);
        destination.aspect = WGPUTextureAspect_All;
        const WGPUExtent3D extent{static_cast<uint32_t>(pass.copy_rect[2]), static_cast<uint32_t>(pass.copy_rect[3]), 1};
        wgpuCommandEncoderCopyTextureToTexture(encoder, &source, &destination, &extent);
    }
}

// A new pass encoder has no groups bound, and a custom draw may have replaced them. The remembered
// bindings are dropped first, so that later draws do not skip a bind that is needed.
void bind_pass_groups(WGPURenderPassEncoder encoder) {
    platform::gx::forget_pass_bindings();
    const SharedResources& shared = shared_resources();
    if (shared.static_group != nullptr)
        wgpuRenderPassEncoderSetBindGroup(encoder, platform::gx::kStaticGroup, shared.static_group, 0, nullptr);
    if (WGPUBindGroup empty = platform::gx::empty_texture_bind_group())
        wgpuRenderPassEncoderSetBindGroup(encoder, platform::gx::kTextureGroup, empty, 0, nullptr);
}

// WebGPU rejects a scissor that reaches beyond the attachment, so it is clamped to the size of the
// first color attachment.
void apply_scissor(WGPURenderPassEncoder encoder, const RenderPass& pass, const uint32_t s[4]) {
    const PassScissor r = clamp_pass_scissor(s, pass.color[0].width, pass.color[0].height);
    wgpuRenderPassEncoderSetScissorRect(encoder, r.x, r.y, r.width, r.height);
}

void apply_viewport(WGPURenderPassEncoder encoder, const float v[6]) {
    const DepthRange depth = viewport_depth_range(v[4], v[5]);
    wgpuRenderPassEncoderSetViewport(encoder, v[0], v[1], v[2], v[3], depth.min, depth.max);
}

// Replays the recorded commands in order. The viewport and scissor set last are kept along the
// way, only to be put back after a custom draw.
void encode_pass_commands(WGPURenderPassEncoder encoder, const RenderPass& pass) {
    // Pipelines do not carry over from one pass encoder to the next, so the first bind must really
    // be issued.
    g_last_pipeline = nullptr;
    bind_pass_groups(encoder);
    float viewport[6];
    uint32_t scissor[4];
    // Guard the two arrays above, which hold nothing until a command has filled them.
    bool have_viewport = false, have_scissor = false;
    for (const Command& command : pass.commands) {
        switch (command.type) {
        case CommandType::SetViewport:
            std::memcpy(viewport, command.payload, sizeof viewport);
            have_viewport = true;
            apply_viewport(encoder, viewport);
            break;
        case CommandType::SetScissor:
            std::memcpy(scissor, command.payload, sizeof scissor);
            have_scissor = true;
            apply_scissor(encoder, pass, scissor);
            break;
        case CommandType::Draw: {
            const DrawCommand* draw = reinterpret_cast<const DrawCommand*>(command.payload);
            if (draw->callback != nullptr) draw->callback(draw->data, encoder, pass);
            break;
        }
        case CommandType::CustomDraw: {
            uint64_t type;
            uint32_t size;
            // The payload holds the type in bytes 0 to 7, the size in bytes 8 to 11 and the draw's
            // own data from byte 16. The size passed on is capped at 128, so a recorded 200
            // becomes 128.
            std::memcpy(&type, command.payload, 8);
            std::memcpy(&size, command.payload + 8, 4);
            // A type that is not registered draws nothing, and the state is restored all the same.
            const DrawTypeEntry entry = find_draw_type(type);
            if (entry.found) {
                const SharedResources& shared = shared_resources();
                // The lock is held for the whole callback, which receives it through the context.
                const platform::gpu::QueueLock queue;
                const EncoderTaskContext context{platform::gpu::device_handle(), queue,
                                                 shared.buffers[kVertexBuffer], shared.buffers[kIndexBuffer],
                                                 shared.buffers[kUniformBuffer], shared.buffers[kStorageBuffer]};
                RenderTargetLayout layout;
                render_target_layout_of(pass, layout);
                entry.draw(context, layout, encoder, command.payload + 16, std::min<uint32_t>(size, 128), entry.user);
            }
            // The callback has the raw encoder and may have changed any state. Forgetting the
            // pipeline makes the next draw set its own again, and groups, viewport and scissor are
            // put back at once.
            g_last_pipeline = nullptr;
            bind_pass_groups(encoder);
            if (have_viewport) apply_viewport(encoder, viewport);
            if (have_scissor) apply_scissor(encoder, pass, scissor);
            break;
        }
        default: break;
        }
    }
}

// Runs a registered task directly on the frame's encoder, outside any render pass; a task of an
// unknown type is ignored. The payload size is capped at 128 bytes here too.
void execute_encoder_task(WGPUCommandEncoder encoder, detail::FramePacket& p, const detail::EncoderTask& task) {
    const EncoderTaskTypeEntry entry = find_encoder_task_type(task.type);
    if (!entry.found) return;
    const SharedResources& shared = shared_resources();
    const uint32_t size = static_cast<uint32_t>(std::min<uint64_t>(task.payload_size, 128));
    {
        // The inner scope gives the lock back before the callback for after the submit is stored.
        // That callback takes the lock anew when it runs.
        const platform::gpu::QueueLock queue;
        const EncoderTaskContext context{platform::gpu::device_handle(), queue,
                                         shared.buffers[kVertexBuffer], shared.buffers[kIndexBuffer],
                                         shared.buffers[kUniformBuffer], shared.buffers[kStorageBuffer]};
        entry.encode(context, encoder, task.payload, size, entry.user);
    }
    if (entry.after_submit != nullptr) {
        // Copied by value, since the callback runs after the submit and must not depend on the op
        // still being there.
        detail::EncoderTask copy = task;
        AfterSubmitCallback after = entry.after_submit;
        void* user = entry.user;
        p.post_submit.emplace_back([copy, size, after, user] {
            const platform::gpu::QueueLock queue;
            after(platform::gpu::device_handle(), queue, copy.payload, size, user);
        });
    }
}

}  // namespace

// The origin is clamped first, so the subtractions cannot wrap. In a 640 by 480 target, {600, 400,
// 100, 100} becomes {600, 400, 40, 80}, and an origin outside the target gives an empty rectangle.
PassScissor clamp_pass_scissor(const uint32_t s[4], uint32_t w, uint32_t h) {
    const uint32_t x = std::min(s[0], w), y = std::min(s[1], h);
    return {x, y, std::min(w - x, s[2]), std::min(h - y, s[3])};
}

// Depth is reversed, so the near plane gets the larger value: near 0 and far 0.5 become a range of
// 0.5 to 1.
DepthRange viewport_depth_range(float znear, float zfar) { return {1.0f - zfar, 1.0f - znear}; }

// WebGPU copies between buffers need offsets and sizes in multiples of 4. With 6 bytes copied and
// a mark of 13 the span runs from 4 to 16, and its end never passes the region's size.
StagingSpan staging_copy_span(uint32_t copied, uint32_t mark, uint64_t region_size) {
    // Whole words at both ends; the repeated bytes are the same bytes at the same offsets.
    return {platform::align_down(uint64_t{copied}, 4), std::min(platform::align_up(uint64_t{mark}, 4), region_size)};
}

// A row of 100 bytes is read with a pitch of 256, so whoever fills the staging memory must space
// the rows by this same rounded value.
uint32_t upload_bytes_per_row(uint32_t bytes_per_row) {
    return platform::align_up(bytes_per_row, WGPU_COPY_BYTES_PER_ROW_ALIGNMENT);
}

WGPURenderPassColorAttachment color_attachment_of(const PassColorAttachment& a) {
    WGPURenderPassColorAttachment c{};
    c.view = a.view;
    // The zero left by the initializer would name slice 0, which is valid only for 3D views.
    c.depthSlice = WGPU_DEPTH_SLICE_UNDEFINED;
    c.resolveTarget = a.resolve_target;
    // An explicit load op wins; 0 means none was given, and then the clear flag chooses between
    // clearing and loading. The clear value is filled in either way and matters only when
    // clearing.
    c.loadOp = a.load_op != 0 ? static_cast<WGPULoadOp>(a.load_op) : a.clear ? WGPULoadOp_Clear : WGPULoadOp_Load;
    c.storeOp = static_cast<WGPUStoreOp>(a.store_op);
    c.clearValue = {a.clear_color[0], a.clear_color[1], a.clear_color[2], a.clear_color[3]};
    return c;
}

WGPURenderPassDepthStencilAttachment depth_attachment_of(const RenderPass& pass) {
    WGPURenderPassDepthStencilAttachment depth{};
    // The zeroed result is not used by execute_render_pass, which passes no depth attachment when
    // there is no view.
    if (pass.depth_view == nullptr) return depth;
    depth.view = pass.depth_view;
    // The ops are set only for the aspects the format has, as WebGPU wants them left undefined for
    // an absent one.
    if (pass.has_depth) {
        depth.depthLoadOp = pass.depth_load_op != 0 ? static_cast<WGPULoadOp>(pass.depth_load_op)
                            : pass.clear_depth ? WGPULoadOp_Clear
                                               : WGPULoadOp_Load;
        depth.depthStoreOp = static_cast<WGPUStoreOp>(pass.depth_store_op);
    }
    depth.depthClearValue = pass.depth_clear_value;
    if (pass.has_stencil) {
        depth.stencilLoadOp = static_cast<WGPULoadOp>(pass.stencil_load_op);
        depth.stencilStoreOp = static_cast<WGPUStoreOp>(pass.stencil_store_op);
    }
    depth.stencilClearValue = pass.stencil_clear_value;
    return depth;
}

// A conversion wins even if the copy is also scaled; execute_efb_copy passes that on in the
// request. The direct copy is left for equal sizes, a pixel format of 1 and identical texture
// formats, where no texel has to change.
EfbCopyRoute efb_copy_route(const RenderPass& pass, bool has_conversion, const TextureRef& target) {
    if (has_conversion) return EfbCopyRoute::Conversion;
    if (copy_is_scaled(pass, target) || pass.copy_pixel_format != 1 || pass.color[0].format != texture_format(target)) {
        return EfbCopyRoute::Blit;
    }
    return EfbCopyRoute::Direct;
}

// Label "Shadow" with index 3 gives "Shadow 3"; a null or empty label gives "Render pass 3".
std::string render_pass_label(const char* label, uint32_t index) {
    return label != nullptr && label[0] != '\0' ? fmt::format("{} {}", label, index)
                                                 : fmt::format("Render pass {}", index);
}

// The op is copied into the job but the packet is held by pointer, so the packet must stay in
// place until the worker has run the job.
void enqueue_frame_op(detail::FramePacket& packet, const FrameOp& op) {
    detail::FramePacket* p = &packet;
    render_worker::submit([p, op] {
        // An op without its content is dropped together with its staging copies. As progress is
        // kept in the packet, a later op with marks at least as high copies those bytes too.
        if (op.kind != OpKind::Uploads && op.pass == nullptr && op.copy == nullptr && op.custom == nullptr) return;
        execute_op(platform::gpu::frame_encoder(), *p, op);
    });
}

void execute_op(WGPUCommandEncoder encoder, detail::FramePacket& packet, const FrameOp& op) {
    // On a lost device what is made now is an error object, which the encoder (without
    // validation) would follow into a crash: the frames still queued are dropped.
    if (platform::gpu::device_loss() != PlatformDeviceLoss::none) return;
    // Has to precede the op itself, whose draws and copies may read the data being brought over.
    staging_copies(encoder, packet, op);
    switch (op.kind) {
    case OpKind::RenderPass:
        if (op.pass) execute_render_pass(encoder, *op.pass, op.index);
        break;
    case OpKind::TextureCopy:
        if (op.copy) {
            const DebugGroup group(encoder, "Texture copy");
            wgpuCommandEncoderCopyTextureToTexture(encoder, &op.copy->source, &op.copy->destination, &op.copy->extent);
        }
        break;
    case OpKind::EncoderTask:
        if (op.custom) execute_encoder_task(encoder, packet, *static_cast<const detail::EncoderTask*>(op.custom));
        break;
    case OpKind::Uploads: break;
    }
}

// A pass that is not sealed is ignored entirely. The steps run in a fixed order: palette
// conversions, the pass, then the depth peek, the EFB copy and the snapshots, which all read the
// finished targets.
void execute_render_pass(WGPUCommandEncoder encoder, const RenderPass& pass, uint32_t index) {
    if (pass.sealed != 1) return;
    // Encoded ahead of the skip test, so a skipped pass still gets its conversions done.
    for (const PaletteConversion& conversion : pass.palette_conversions) {
        platform::texture::encode_palette_conversion(encoder, conversion);
    }
    // Leaves out the copies and snapshots as well as the drawing.
    if (pass.skip) return;
    WGPURenderPassColorAttachment colors[8]{};
    const uint32_t count = std::min<uint32_t>(pass.color_count, 8);
    for (uint32_t i = 0; i < count; ++i) colors[i] = color_attachment_of(pass.color[i]);
    const WGPURenderPassDepthStencilAttachment depth = depth_attachment_of(pass);
    // Kept in a local because the descriptor only points at the text, which must last until the
    // pass has begun.
    const std::string label = render_pass_label(pass.label, index);
    WGPURenderPassDescriptor d{};
    d.label = platform::gpu::string_view(label.c_str());
    d.colorAttachmentCount = count;
    d.colorAttachments = colors;
    d.depthStencilAttachment = pass.depth_view != nullptr ? &depth : nullptr;
    d.timestampWrites = platform::gpu_profiler_pass_timestamps(label.c_str());
    WGPURenderPassEncoder rp = wgpuCommandEncoderBeginRenderPass(encoder, &d);
    encode_pass_commands(rp, pass);
    // Must come before the steps below, as the encoder takes no copies or further passes while
    // this one is open.
    wgpuRenderPassEncoderEnd(rp);
    wgpuRenderPassEncoderRelease(rp);

    const uint32_t size[3] = {pass.color[0].width, pass.color[0].height, pass.color[0].layers};
    if (pass.depth_peek == 1) depth_peek_encode(encoder, pass.copy_depth_view, size, pass.sample_count);
    if (pass_has_efb_copy(pass)) execute_efb_copy(encoder, pass);
    const WGPUExtent3D extent{pass.color[0].width, pass.color[0].height, 1};
    if (pass.snapshot_color != nullptr) {
        const DebugGroup group(encoder, "Pass snapshot");
        copy_whole(encoder, pass.copy_color_texture, pass.snapshot_color, extent);
    }
    // Depth goes through its own encoding with the sample count, unlike the color and normal
    // snapshots, which are plain texture copies.
    if (pass.snapshot_depth != nullptr)
        encode_depth_snapshot(encoder, pass.copy_depth_view, pass.sample_count, pass.snapshot_depth);
    if (pass.snapshot_normal != nullptr) {
        const DebugGroup group(encoder, "Normal snapshot");
        copy_whole(encoder, pass.copy_normal_texture, pass.snapshot_normal, extent);
    }
}

// Clears part of a target inside a running pass by drawing three vertices. The color travels as
// the blend constant, and the scissor limits the draw to the rectangle.
void encode_clear_thunk(const void* data, WGPURenderPassEncoder encoder, const RenderPass& pass) {
    ClearDraw clear;
    std::memcpy(&clear, data, sizeof clear);
    // If the pipeline cannot be had, this clear is left out and the pass goes on.
    if (!bind_pipeline_by_id(clear.pipeline, encoder)) return;
    const WGPUColor constant{clear.color[0], clear.color[1], clear.color[2], clear.color[3]};
    wgpuRenderPassEncoderSetBlendConstant(encoder, &constant);
    // With both ends of the depth range equal, every fragment gets exactly clear.depth, whatever
    // the vertices say.
    wgpuRenderPassEncoderSetViewport(encoder, 0, 0, static_cast<float>(pass.color[0].width),
                                     static_cast<float>(pass.color[0].height), clear.depth, clear.depth);
    wgpuRenderPassEncoderSetScissorRect(encoder, clear.x, clear.y, clear.width, clear.height);
    wgpuRenderPassEncoderDraw(encoder, 3, 1, 0, 0);
}

// Skips a repeated set. This holds only as long as pipelines are set through here or
// g_last_pipeline is reset, as is done after a custom draw and at the start of a pass.
void set_pipeline_cached(WGPURenderPassEncoder encoder, WGPURenderPipeline pipeline) {
    if (pipeline == g_last_pipeline) return;
    wgpuRenderPassEncoderSetPipeline(encoder, pipeline);
    g_last_pipeline = pipeline;
}

bool bind_pipeline_by_id(uint64_t id, WGPURenderPassEncoder encoder) {
    CompiledPipeline compiled;
    if (!get_pipeline(id, compiled)) return false;
    // A pipeline with a second, alpha part consists of two to be bound one by one, which this
    // function cannot do.
    if (compiled.alpha != nullptr) kLog.fatal("Prepass pipelines require individual binding");
    set_pipeline_cached(encoder, compiled.main);
    // Gives back the reference obtained from get_pipeline; the pass encoder keeps its own to what
    // it was set to.
    wgpuRenderPipelineRelease(compiled.main);
    return true;
}

void set_post_submit_packet(detail::FramePacket* packet) { g_post_submit_packet = packet; }

// Meant to be called once the frame's commands have been submitted. The list is emptied
// afterwards, so each callback runs once even if the packet is used again. The callbacks must not
// add to the list while it is being walked.
void run_post_submit() {
    if (g_post_submit_packet == nullptr) return;
    for (std::function<void()>& callable : g_post_submit_packet->post_submit) callable();
    g_post_submit_packet->post_submit.clear();
}

}  // namespace platform::gfx
