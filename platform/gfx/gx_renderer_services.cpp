// The renderer's implementation of the command processor's services.
//
// Threads: the FIFO processor thread.
#include "platform/gfx/gx_renderer_services.h"

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>
#include <xxhash.h>

#include "platform/base/log.h"
#include "platform/gfx/efb_copies.h"
#include "platform/gfx/passes.h"
#include "platform/gfx/pipelines.h"
#include "platform/gfx/recorder.h"
#include "platform/gfx/renderer.h"
#include "platform/gfx/texture_bindings.h"
#include "platform/gfx/texture_cache.h"
#include "platform/gfx/viewport_scale.h"
#include "platform/gx/uniform_layout.h"
#include "platform/texture/depth_peek.h"

namespace platform::gfx {

namespace {

// Turns the requests of the decoded GX stream into pushed buffer ranges, recorded draws and
// resolved pipelines. For a draw, resolve_pipeline fills g_config through the hook table, and the
// default hooks keep the matching uniform layout in g_uniform_layout; push_draw_uniforms later
// reads both globals. A draw's uniforms must therefore be pushed before another pipeline is
// resolved. Two caches cut repeated work: uniform blocks by content, dropped when the recorded
// frame changes, and pipeline ids, dropped when the pipeline module's generation changes. The
// remaining services mostly forward to the recorder, the passes and the texture code.
const platform::LogModule kLog{"platform::gfx"};

// Rebuilt by each resolve_pipeline and hashed as raw bytes there; push_draw_uniforms and
// last_pipeline_config read what the last call left.
platform::gx::PipelineConfig g_config;
platform::gx::UniformLayout g_uniform_layout;

// Besides filling the configuration, this leaves the uniform layout behind for sampled_maps and
// push_uniforms. A replacement populate hook does not touch that layout, so the other two default
// hooks would then work from an older one.
void populate(platform::gx::PipelineConfig& config, uint8_t primitive, uint32_t vertex_format) {
    platform::gx::populate_pipeline_config(config, primitive, vertex_format);
    g_uniform_layout = platform::gx::compute_uniform_layout(config.shader);
}

// The configuration argument is ignored: the answer comes from the layout that populate computed
// just before.
void sampled_maps(const platform::gx::PipelineConfig&, uint8_t* any, uint8_t* indirect) {
    *any = static_cast<uint8_t>(g_uniform_layout.texmaps_used);
    *indirect = static_cast<uint8_t>(g_uniform_layout.ind_texmaps);
}

// The blocks pushed in the frame being recorded, by content. Most draws of a busy
// frame repeat a block that an earlier draw of the frame pushed (effects switch
// between a few colour and matrix sets for each sprite): they take its place in
// the buffer, which saves the copy and lets the render worker keep its bind group.
struct FrameUniforms {
    uint64_t frame = 0;
    absl::flat_hash_map<uint64_t, BufferRange> by_content;
};
FrameUniforms g_frame_uniforms;

// Inside a frame, a block whose bytes were already pushed gets the earlier range back. If two
// draws build the same 256 bytes, the first copies them and the second returns the first one's
// range without a copy. Outside a recording there is no frame to tie ranges to, so the block is
// pushed directly.
BufferRange push_uniform_block(const void* data, uint32_t size, void*) {
    if (!recording()) return push_uniform(data, size);
    FrameUniforms& f = g_frame_uniforms;
    // The remembered ranges lie in the buffer of the frame that pushed them; carried into another
    // frame they would point at unrelated data.
    if (f.frame != recording_serial()) {
        f.frame = recording_serial();
        f.by_content.clear();
    }
    // The size also serves as the seed, so that the length takes part in the key along with the
    // bytes.
    const uint64_t key = XXH3_64bits_withSeed(data, size, size);
    if (const auto it = f.by_content.find(key); it != f.by_content.end()) return it->second;
    const BufferRange pushed = push_uniform(data, size);
    // An empty range means that nothing was pushed. It is not remembered, so the next draw with
    // this block tries again.
    if (!pushed.empty()) f.by_content.emplace(key, pushed);
    return pushed;
}

// Reads the textures bound at the moment of the call, so binding has to come first. Maps without a
// texture keep the default entry.
BufferRange push_uniforms(const platform::gx::PipelineConfig&) {
    platform::gx::BoundTextureInfo textures[platform::gx::kTextureMapCount];
    const platform::gx::BoundTexture* bound = platform::gx::bound_textures();
    for (uint32_t i = 0; i < platform::gx::kTextureMapCount; ++i) {
        if (!bound[i].texture) continue;
        textures[i].present = true;
        textures[i].has_arbitrary_mips = bound[i].texture->has_arbitrary_mips;
        textures[i].gpu_width = bound[i].texture->size.width;
    }
    return platform::gx::build_uniform(g_uniform_layout, push_uniform_block, nullptr, textures);
}

// The pipelines resolved since the pipeline module last started, by id. A busy
// frame resolves a dozen configurations a few hundred times; once resolved, an id
// stays compiled or queued, so only its first resolution goes to the module,
// which copies the configuration and takes its lock twice.
struct ResolvedIds {
    uint64_t generation = 0;
    absl::flat_hash_set<uint64_t> ids;
};
ResolvedIds g_resolved;

class GxRenderer final : public platform::gx::RendererServices {
public:
    bool take_frame_budget(uint64_t bytes) override { return take_draw_budget(bytes); }
    bool reserve_frame_space(uint64_t vertex, uint64_t index, uint64_t storage, uint64_t uniform) override {
        return reserve_draw_space(vertex, index, storage, uniform);
    }
    // The namespace is needed in these forwarders: the bare name would find the member function
    // and call itself without end.
    BufferRange push_verts(const void* data, uint32_t size, uint32_t align) override {
        return platform::gfx::push_verts(data, size, align);
    }
    BufferRange push_indices(const void* data, uint32_t size, uint32_t align) override {
        return platform::gfx::push_indices(data, size, align);
    }
    // The alignment argument is dropped, because the recorder's storage push takes none.
    BufferRange push_storage(const void* data, uint32_t size, uint32_t) override {
        return platform::gfx::push_storage(data, size);
    }
    platform::gx::DrawRecord* last_gx_draw() override { return platform::gfx::last_gx_draw(); }
    // The draw's own data travels as immediate data where that is available, and the offset stays
    // 0. Otherwise it is pushed as a uniform block and the draw carries its offset; when that push
    // yields nothing, the draw is dropped, since it would read another block's data.
    void append_gx_draw(const platform::gx::DrawRecord& draw) override {
        uint32_t immediate_offset = 0;
        if (!immediate_data_available()) {
            const BufferRange pushed = push_uniform(draw.draw_data, sizeof draw.draw_data);
            if (pushed.empty()) return;
            immediate_offset = pushed.offset;
        }
        push_gx_draw(draw, immediate_offset);
    }
    void count_merged_draw() override { platform::gfx::count_merged_draw(); }
    uint64_t render_target_layout_hash() override {
        RenderTargetLayout layout;
        current_render_target_layout(layout);
        return layout.hash;
    }
    platform::gx::TargetSize current_target_size() override { return platform::gfx::current_target_size(); }
    void push_debug_group(const char*, uint32_t) override {}
    void pop_debug_group() override {}
    void insert_debug_marker(const char*, uint32_t) override {}
    void begin_offscreen(uint32_t width, uint32_t height) override { platform::gfx::begin_offscreen(width, height); }
    void end_offscreen() override { platform::gfx::end_offscreen(); }

    // Builds the configuration from the decoded state, derives the id from it and the current
    // pass's layout, and hands the pair to the pipeline module unless the id is already known.
    platform::gx::ResolvedPipeline resolve_pipeline(uint8_t primitive, uint8_t vertex_format) override {
        ShaderSideHooks& hooks = shader_side_hooks();
        // Starting from defaults keeps fields that populate leaves alone from carrying over from
        // the previous draw into the key.
        g_config = platform::gx::PipelineConfig{};
        if (hooks.populate) hooks.populate(g_config, primitive, vertex_format);
        RenderTargetLayout layout;
        current_render_target_layout(layout);
        platform::gx::ResolvedPipeline resolved;
        // The layout is part of the id: one configuration used in two passes with different target
        // layouts gives two pipelines.
        resolved.id = pipeline_id(config_key(ShaderType::Gx, &g_config, sizeof g_config), layout);
        if (g_resolved.generation != pipelines_generation()) {
            g_resolved.generation = pipelines_generation();
            g_resolved.ids.clear();
        }
        if (!g_resolved.ids.contains(resolved.id)) {
            remember_pipeline_config(ShaderType::Gx, &g_config, sizeof g_config, current_frame_index(), true);
            platform::gfx::resolve_pipeline(ShaderType::Gx, &g_config, sizeof g_config, layout,
                                            PipelinePriority::High);
            g_resolved.ids.insert(resolved.id);
        }
        // Runs for known ids too, since the masks belong to this result and are not cached.
        if (hooks.sampled_maps) hooks.sampled_maps(g_config, &resolved.sampled_maps, &resolved.indirect_maps);
        return resolved;
    }
    uint64_t texture_generation() override { return platform::gfx::texture_generation(); }
    // Combines both masks, so sampled maps 0b0011 and indirect maps 0b0100 give 0b0111. With no
    // map used it returns 0, which stands for no bind group. The textures are resolved before the
    // group is built from them.
    uint64_t texture_bind_group(const platform::gx::ResolvedPipeline& pipeline) override {
        const uint8_t used = pipeline.sampled_maps | pipeline.indirect_maps;
        if (used == 0) return 0;
        if (shader_side_hooks().texture_bind_group != nullptr) return shader_side_hooks().texture_bind_group(used);
        platform::gx::resolve_textures(used);
        return platform::gx::texture_bind_group(pipeline.sampled_maps, pipeline.indirect_maps);
    }
    // Uses g_config and not the argument, so it is valid for the pipeline resolved last.
    BufferRange push_draw_uniforms(const platform::gx::ResolvedPipeline&) override {
        if (shader_side_hooks().push_uniforms == nullptr) return {};
        return shader_side_hooks().push_uniforms(g_config);
    }
    void set_viewport(const platform::gx::Viewport& viewport) override { platform::gx::set_viewport(viewport); }
    void set_target_viewport(const platform::gx::Viewport& viewport) override {
        platform::gx::set_target_viewport(viewport);
    }
    void set_scissor(const platform::gx::ScissorRect& rect) override { platform::gx::set_scissor(rect); }
    void set_target_scissor(const platform::gx::ScissorRect& rect) override {
        platform::gx::set_target_scissor(rect);
    }
    void execute_efb_copy(uint64_t address, bool clear) override { platform::gx::execute_efb_copy(address, clear); }
    void request_depth_copy() override { depth_peek_request(); }
    void release_texture_object(uint32_t id) override { platform::gfx::release_texture_object(id); }
    void release_tlut_object(uint32_t id) override { platform::gfx::release_tlut_object(id); }
    void invalidate_copy_address(uint64_t address) override { platform::gfx::invalidate_copy_address(address); }
    void bump_texture_epoch() override { platform::gfx::bump_texture_epoch(); }
};

GxRenderer g_renderer;

}  // namespace

// The default table has no texture_bind_group hook, which sends texture_bind_group down the path
// that resolves the bound textures. The reference is to the live table: a change takes effect at
// the next call.
ShaderSideHooks& shader_side_hooks() {
    static ShaderSideHooks hooks{populate, sampled_maps, push_uniforms, nullptr};
    return hooks;
}

void install_gx_renderer_services() { platform::gx::install_renderer_services(&g_renderer); }

const platform::gx::PipelineConfig& last_pipeline_config() { return g_config; }

}  // namespace platform::gfx
