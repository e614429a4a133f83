#pragma once
// The frame recorder: turns one frame of GX work into a frame packet of
// render passes, seals each pass as soon as it is finished and hands it to
// the render worker as an op, while recording goes on in the next pass; and
// the per-frame vertex, uniform, index and storage buffers the draws push
// their data into, with the growth they ask for.
//
// Threads: no lock. The FIFO processor thread records while it decodes; the
// main thread begins, finishes and ends frames while the FIFO is drained.
// request_min_buffer_sizes may run on any thread.
#include <cstdint>
#include <functional>
#include <utility>

#include "platform/gfx/frame_packet.h"
#include "platform/gx/renderer_services.h"

namespace platform::gfx {

// The EFB targets a pass is bound to, with the layout facts of its colour
// attachments.
struct EfbTargets {
    uint32_t color_format = 0;
    uint32_t width = 0, height = 0;
    WGPUTexture color_texture = nullptr;
    WGPUTextureView color_view = nullptr;
    WGPUTexture resolve_texture = nullptr;  // sample count 2 or more
    WGPUTextureView resolve_view = nullptr;
    WGPUTextureView depth_view = nullptr;
    uint32_t depth_format = 0;
    uint32_t sample_count = 1;
    bool normals = false;
    WGPUTexture normals_texture = nullptr;
    WGPUTextureView normals_view = nullptr;
    uint32_t normals_format = 0;
};

struct RenderTargetLayout;

using FrameBufferSizes = uint64_t[kFrameBufferKinds];
inline constexpr uint64_t kFrameBufferLimits[kFrameBufferKinds] = {64 * kMiB, 64 * kMiB, 32 * kMiB, 64 * kMiB};
inline constexpr uint64_t kUniformHeadroomBytes = 7936;
inline constexpr uint64_t kStorageHeadroomBytes = 65792;

// Where the recorder's surroundings are reached; the renderer installs the
// real ones, tests may install their own.
struct RecorderHooks {
    EfbTargets (*efb_targets)() = nullptr;
    // Hands an op of the packet to the render worker (default: queue it for execute_op).
    void (*enqueue)(detail::FramePacket& packet, const FrameOp& op) = nullptr;
    void (*wait_pending_pipelines)() = nullptr;
    // Switches the EFB's scene-normals target on; true when it is on.
    bool (*enable_scene_normals)() = nullptr;
    uint32_t uniform_alignment = 256;
    uint32_t storage_alignment = 256;
};
RecorderHooks& recorder_hooks();

void begin_recording_frame(detail::FramePacket& packet, uint32_t slot);
void finish();
// Returns the packet and its slot; no packet is current afterwards.
std::pair<detail::FramePacket*, uint32_t> end_frame_recording();
bool recording();
detail::FramePacket* current_packet();
// Frames begun since start: tells the data of the frame being recorded from an
// earlier frame's, whichever packet it is in.
uint64_t recording_serial();
uint32_t current_pass_index();  // 0xFFFFFFFF: none

void append_command(CommandType type, const void* payload, size_t size);
// Runs before the current pass, also when the pass is skipped; false when no
// pass is open and the conversion is dropped.
bool append_palette_conversion(const PaletteConversion& conversion);
void seal_pass(uint32_t index);

void set_viewport(float x, float y, float width, float height, float znear, float zfar);
void set_scissor(uint32_t x, uint32_t y, uint32_t width, uint32_t height);

// The 8 bytes behind the record hold where its 64-byte block was pushed as
// uniforms on devices without immediate data.
void push_gx_draw(const platform::gx::DrawRecord& draw, uint32_t immediate_offset = 0);
void push_draw(const DrawCommand& draw);
platform::gx::DrawRecord* last_gx_draw();
void count_merged_draw();

platform::gx::TargetSize current_target_size();
void current_render_target_layout(RenderTargetLayout& layout);
void render_target_layout_of(const RenderPass& pass, RenderTargetLayout& layout);
void bind_efb_targets(RenderPass& pass);

void push_texture_upload(const void* data, uint32_t bytes_per_row, uint32_t rows,
                         const WGPUTexelCopyTextureInfo& destination, const WGPUExtent3D& extent);
void push_texture_copy(const WGPUTexelCopyTextureInfo& source, const WGPUTexelCopyTextureInfo& destination,
                       const WGPUExtent3D& extent);
// A caller's targets for a pass of its own (begin_pass).
struct PassDescriptor {
    const char* label = nullptr;  // none: ""
    WGPUTextureView color_view = nullptr;
    WGPUTextureView resolve_target = nullptr;
    uint32_t color_format = 0;
    WGPUTextureView depth_view = nullptr;
    uint32_t depth_format = 0;
    uint32_t width = 0, height = 0, layers = 1;
    uint32_t sample_count = 1;
    uint32_t color_load_op = WGPULoadOp_Clear;
    uint32_t color_store_op = WGPUStoreOp_Store;
    double clear_color[4] = {};
    bool has_depth = false;
    uint32_t depth_load_op = WGPULoadOp_Clear;
    uint32_t depth_store_op = WGPUStoreOp_Store;
    float depth_clear_value = 1.0f;
    bool has_stencil = false;
    uint32_t stencil_load_op = 0, stencil_store_op = 0, stencil_clear_value = 0;
};
// Seals the current pass and opens one on the descriptor's targets, with a
// viewport and scissor over all of it; a warning and nothing else outside a frame.
void begin_pass(const PassDescriptor& descriptor);
// Whether the current pass draws into an auxiliary target (the scene normals);
// false without a current pass.
bool current_pass_has_aux_target();

bool offscreen_active();
void shutdown_recorder();

// Per-frame buffers.
BufferRange push_verts(const void* data, uint64_t size, uint64_t alignment);
BufferRange push_indices(const void* data, uint64_t size, uint64_t alignment);
BufferRange push_uniform(const void* data, uint64_t size);
BufferRange push_storage(const void* data, uint64_t size);
uint32_t align_uniform_size(uint32_t size);
bool reserve_draw_space(uint64_t vertex, uint64_t index, uint64_t storage, uint64_t uniform);
// The budget that draws may take without a full check; true when it covered `bytes`.
bool take_draw_budget(uint64_t bytes);
// The budget starts each frame at 0.
void begin_frame_buffers();
void review_buffer_growth(detail::FramePacket& packet);
bool apply_buffer_growth(FrameBufferSizes& sizes);
void request_min_buffer_sizes(uint64_t vertex_min, uint64_t index_min);
// Forgets growth requests, warnings and minimums (renderer shutdown, tests).
void reset_buffer_growth();

}  // namespace platform::gfx
