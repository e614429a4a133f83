#pragma once
// What the command processor asks of the GX renderer and the texture
// services: the per-frame buffers, the render pass being recorded, pipeline,
// texture and uniform resolution, viewport and scissor scaling, EFB copies
// and the texture caches. The renderer installs its implementation at start;
// until then the built-in one answers as a renderer with no frame being
// recorded: pushes copy nothing, no draw is appended, viewports and scissors
// are stored unscaled.
//
// Threads: every call comes from the "Platform FIFO processor" thread, except
// install_renderer_services, which runs on the main thread while the
// processor is not running.
#include <cstdint>

#include "platform/gx/decoded_state.h"

namespace platform::gx {

// One GX draw as the recorder keeps it in a render pass.
struct DrawRecord {
    uint64_t pipeline_id = 0;
    uint64_t texture_bind_group = 0;  // 0: no texture map used
    BufferRange vertices;
    BufferRange indices;  // empty for a non-indexed draw
    BufferRange uniforms;
    uint32_t draw_data[16] = {};
    uint32_t vertex_count = 0;
    uint32_t index_count = 0;
    uint32_t instance_count = 1;
    uint32_t dst_alpha = 0xFFFFFFFF;
};

// What draw submission needs of a resolved pipeline: its id and the two
// masks of texture maps that its shader samples.
struct ResolvedPipeline {
    uint64_t id = 0;
    uint8_t sampled_maps = 0;   // by any TEV or indirect stage
    uint8_t indirect_maps = 0;  // by indirect stages
};

struct TargetSize {
    uint32_t width, height;
};

class RendererServices {
public:
    virtual ~RendererServices() = default;

    // Per-frame buffers. Pushes return where the copy landed; an empty range
    // when nothing was copied.
    virtual bool take_frame_budget(uint64_t bytes) = 0;
    virtual bool reserve_frame_space(uint64_t vertex, uint64_t index, uint64_t storage,
                                     uint64_t uniform) = 0;
    virtual BufferRange push_verts(const void* data, uint32_t size, uint32_t align) = 0;
    virtual BufferRange push_indices(const void* data, uint32_t size, uint32_t align) = 0;
    virtual BufferRange push_storage(const void* data, uint32_t size, uint32_t align) = 0;

    // The render pass being recorded.
    virtual DrawRecord* last_gx_draw() = 0;
    virtual void append_gx_draw(const DrawRecord& draw) = 0;
    virtual void count_merged_draw() = 0;
    virtual uint64_t render_target_layout_hash() = 0;
    virtual TargetSize current_target_size() = 0;
    virtual void push_debug_group(const char* text, uint32_t length) = 0;
    virtual void pop_debug_group() = 0;
    virtual void insert_debug_marker(const char* text, uint32_t length) = 0;
    virtual void begin_offscreen(uint32_t width, uint32_t height) = 0;
    virtual void end_offscreen() = 0;

    // Pipeline, textures and uniforms of the draw about to be submitted.
    virtual ResolvedPipeline resolve_pipeline(uint8_t primitive, uint8_t vertex_format) = 0;
    virtual uint64_t texture_generation() = 0;
    virtual uint64_t texture_bind_group(const ResolvedPipeline& pipeline) = 0;
    virtual BufferRange push_draw_uniforms(const ResolvedPipeline& pipeline) = 0;

    // Viewport and scissor: the game's rectangles and those in target pixels.
    virtual void set_viewport(const Viewport& viewport) = 0;
    virtual void set_target_viewport(const Viewport& viewport) = 0;
    virtual void set_scissor(const ScissorRect& rect) = 0;
    virtual void set_target_scissor(const ScissorRect& rect) = 0;

    // EFB copies and the texture caches.
    virtual void execute_efb_copy(uint64_t target, bool clear) = 0;
    virtual void request_depth_copy() = 0;
    virtual void release_texture_object(uint32_t id) = 0;
    virtual void release_tlut_object(uint32_t id) = 0;
    virtual void invalidate_copy_address(uint64_t address) = 0;
    virtual void bump_texture_epoch() = 0;
};

// The services in force; the built-in ones until something is installed.
RendererServices& renderer_services();
// Installs `services` (null: the built-in ones). Only while the FIFO
// processor is not running or idle.
void install_renderer_services(RendererServices* services);

// The built-in services: a renderer with no frame being recorded.
class NoFrameRenderer : public RendererServices {
public:
    bool take_frame_budget(uint64_t) override { return false; }
    bool reserve_frame_space(uint64_t, uint64_t, uint64_t, uint64_t) override { return false; }
    BufferRange push_verts(const void*, uint32_t, uint32_t) override { return {}; }
    BufferRange push_indices(const void*, uint32_t, uint32_t) override { return {}; }
    BufferRange push_storage(const void*, uint32_t, uint32_t) override { return {}; }
    DrawRecord* last_gx_draw() override { return nullptr; }
    void append_gx_draw(const DrawRecord&) override {}
    void count_merged_draw() override {}
    uint64_t render_target_layout_hash() override { return 0; }
    TargetSize current_target_size() override;
    void push_debug_group(const char*, uint32_t) override {}
    void pop_debug_group() override {}
    void insert_debug_marker(const char*, uint32_t) override {}
    void begin_offscreen(uint32_t width, uint32_t height) override;
    void end_offscreen() override {}
    ResolvedPipeline resolve_pipeline(uint8_t, uint8_t) override { return {}; }
    uint64_t texture_generation() override { return 1; }
    uint64_t texture_bind_group(const ResolvedPipeline&) override { return 0; }
    BufferRange push_draw_uniforms(const ResolvedPipeline&) override { return {}; }
    void set_viewport(const Viewport& viewport) override;
    void set_target_viewport(const Viewport& viewport) override;
    void set_scissor(const ScissorRect& rect) override;
    void set_target_scissor(const ScissorRect& rect) override;
    void execute_efb_copy(uint64_t, bool) override {}
    void request_depth_copy() override {}
    void release_texture_object(uint32_t id) override;
    void release_tlut_object(uint32_t id) override;
    void invalidate_copy_address(uint64_t) override {}
    void bump_texture_epoch() override {}
};

}  // namespace platform::gx
