#pragma once
// Frame execution on the render worker: each op of a frame packet copies what
// the staging memory gained since the previous op to the GPU, then encodes
// its render pass, texture copy or encoder task into the frame's encoder.
//
// Threads: enqueue_frame_op is called by the recorder's thread; everything
// else runs on the "Platform render worker".
#include <cstdint>
#include <string>

#include "platform/gfx/frame_packet.h"
#include "platform/gpu/webgpu.h"

namespace platform::gfx {

// Queues the op on the render worker (a copy of it; the elements it names never move).
void enqueue_frame_op(detail::FramePacket& packet, const FrameOp& op);
void execute_op(WGPUCommandEncoder encoder, detail::FramePacket& packet, const FrameOp& op);
void execute_render_pass(WGPUCommandEncoder encoder, const RenderPass& pass, uint32_t index);

// The scissor a "SetScissor" command sets in a pass of that size: clamped to it.
struct PassScissor {
    uint32_t x, y, width, height;
};
PassScissor clamp_pass_scissor(const uint32_t scissor[4], uint32_t width, uint32_t height);
// The WebGPU depth range of a GX viewport's near and far (GX depth runs the other way).
struct DepthRange {
    float min, max;
};
DepthRange viewport_depth_range(float znear, float zfar);

// The bytes of one buffer region an op copies from staging: [from, to), from
// what was copied before up to the op's mark, in whole words, within the region.
struct StagingSpan {
    uint64_t from, to;
};
StagingSpan staging_copy_span(uint32_t copied, uint32_t mark, uint64_t region_size);
// A texture upload's row pitch as the buffer-to-texture copy takes it.
uint32_t upload_bytes_per_row(uint32_t bytes_per_row);

// A pass's attachments and label as its render pass begins with them.
WGPURenderPassColorAttachment color_attachment_of(const PassColorAttachment& attachment);
WGPURenderPassDepthStencilAttachment depth_attachment_of(const RenderPass& pass);
std::string render_pass_label(const char* label, uint32_t index);

// How a pass's EFB copy reaches its texture: through the format's conversion,
// a blit when it must rescale, drop alpha or change format, else a plain copy.
enum class EfbCopyRoute { Conversion, Blit, Direct };
EfbCopyRoute efb_copy_route(const RenderPass& pass, bool has_conversion, const TextureRef& target);

// Sets the pipeline unless it is the one the pass encoder set last.
void set_pipeline_cached(WGPURenderPassEncoder encoder, WGPURenderPipeline pipeline);
// False while the pipeline is not compiled; fatal for one with a prepass.
bool bind_pipeline_by_id(uint64_t id, WGPURenderPassEncoder encoder);

// The packet whose after-submit callables run_post_submit runs.
void set_post_submit_packet(detail::FramePacket* packet);
void run_post_submit();

}  // namespace platform::gfx
