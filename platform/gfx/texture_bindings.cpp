// The GX texture group layout, the empty texture bind group and the GX
// pipeline layout.
//
// Threads: see texture_bindings.h.
#include "platform/gfx/texture_bindings.h"

#include <array>
#include <bit>
#include <cstring>

#include "platform/gfx/renderer.h"
#include "platform/gfx/sampler_cache.h"
#include "platform/gfx/texture_cache.h"
#include "platform/gpu/gpu_device.h"
#include "platform/gpu/gpu_request.h"
#include "platform/gpu/render_worker.h"
#include "platform/gx/shader_gen.h"
#include "platform/texture/sampler.h"
#include "platform/texture/texture_replacement.h"

namespace platform::gx {

namespace {

// By the number of maps a group holds (maps 0 to n - 1): a draw's group and
// pipeline hold only the maps up to the highest it samples, so binding a
// sprite's one texture does not make the device track seven empty ones.
struct Bindings {
    // Indexed by n itself, hence one element more than there are maps; element 0 has no entries
    // and serves draws that sample nothing.
    std::array<WGPUBindGroupLayout, kTextureMapCount + 1> layouts{};
    std::array<WGPUPipelineLayout, kTextureMapCount + 1> pipeline_layouts{};
    WGPUTexture empty_texture = nullptr;
    WGPUTextureView empty_view = nullptr;
    WGPUSampler default_sampler = nullptr;
    WGPUBindGroup empty_group = nullptr;
};

Bindings g_bindings;

// A map that a shader samples with nothing bound reads transparent black; the
// device does not clear new textures, so the one texel is written here.
void write_empty_texel(WGPUTexture texture) {
    if (texture == nullptr) return;
    // The job may run after this function has returned and shutdown_texture_bindings has released
    // its handle, so it holds a reference of its own.
    wgpuTextureAddRef(texture);
    platform::gfx::render_worker::submit([texture] {
        const uint8_t texel[4] = {};
        WGPUTexelCopyTextureInfo destination{};
        destination.texture = texture;
        destination.aspect = WGPUTextureAspect_All;
        WGPUTexelCopyBufferLayout layout{};
        layout.bytesPerRow = sizeof texel;
        layout.rowsPerImage = 1;
        const WGPUExtent3D extent{1, 1, 1};
        {
            // The inner scope gives the queue back before the texture reference is dropped.
            const platform::gpu::QueueLock queue;
            queue.write_texture(destination, texel, sizeof texel, layout, extent);
        }
        wgpuTextureRelease(texture);
    });
}

// Nulling the handle makes a repeated call do nothing, which initialize_texture_bindings relies on
// when it shuts down first with nothing created yet.
template <typename Handle, typename Release>
void release(Handle& handle, Release release_fn) {
    if (handle != nullptr) release_fn(handle);
    handle = nullptr;
}

// Entries alternate texture and sampler: with maps = 3 the bindings run from 0 to 5 and map 2
// takes 4 and 5. fill_texture_entries must keep the same numbering, and maps must not exceed
// kTextureMapCount, which sizes the array.
WGPUBindGroupLayout create_texture_layout(WGPUDevice device, uint32_t maps) {
    WGPUBindGroupLayoutEntry entries[2 * kTextureMapCount]{};
    for (uint32_t i = 0; i < maps; ++i) {
        WGPUBindGroupLayoutEntry& texture = entries[2 * i];
        texture.binding = 2 * i;
        texture.visibility = WGPUShaderStage_Fragment;
        texture.texture.sampleType = WGPUTextureSampleType_Float;
        texture.texture.viewDimension = WGPUTextureViewDimension_2D;
        WGPUBindGroupLayoutEntry& sampler = entries[2 * i + 1];
        sampler.binding = 2 * i + 1;
        sampler.visibility = WGPUShaderStage_Fragment;
        sampler.sampler.type = WGPUSamplerBindingType_Filtering;
    }
    WGPUBindGroupLayoutDescriptor layout{};
    layout.label = platform::gpu::string_view("GX Texture Bind Group Layout");
    layout.entryCount = 2 * maps;
    layout.entries = entries;
    return wgpuDeviceCreateBindGroupLayout(device, &layout);
}

// Takes the static and uniform layouts from the shared resources, so those must exist before the
// texture bindings are initialized.
WGPUPipelineLayout create_pipeline_layout(WGPUDevice device, WGPUBindGroupLayout textures) {
    const platform::gfx::SharedResources& shared = platform::gfx::shared_resources();
    const bool immediates = platform::gfx::immediate_data_available();
    WGPUBindGroupLayout groups[4] = {};
    groups[kStaticGroup] = shared.static_layout;
    groups[kUniformGroup] = shared.uniform_layout;
    groups[kTextureGroup] = textures;
    groups[kDrawDataGroup] = shared.uniform_layout;
    WGPUPipelineLayoutDescriptor pipeline{};
    pipeline.label = platform::gpu::string_view("GX Pipeline Layout");
    // The draw data group comes last. With immediate data the count stops just before it and the
    // block is declared through immediateSize; without, the group is included with the uniform
    // layout and immediateSize is 0.
    pipeline.bindGroupLayoutCount = immediates ? kDrawDataGroup : kDrawDataGroup + 1;
    pipeline.bindGroupLayouts = groups;
    pipeline.immediateSize = immediates ? platform::gfx::kImmediateBlockBytes : 0;
    return wgpuDeviceCreatePipelineLayout(device, &pipeline);
}

}  // namespace

// Starts from a full shutdown, so a second call leaks nothing. Layouts come first because the
// pipeline layouts and the empty group are built from them; the replacement services come last
// because that shutdown has just cleared them.
void initialize_texture_bindings() {
    WGPUDevice device = platform::gpu::device_handle();
    shutdown_texture_bindings();
    for (uint32_t maps = 0; maps <= kTextureMapCount; ++maps) {
        g_bindings.layouts[maps] = create_texture_layout(device, maps);
        g_bindings.pipeline_layouts[maps] = create_pipeline_layout(device, g_bindings.layouts[maps]);
    }

    WGPUSamplerDescriptor sampler{};
    sampler.label = platform::gpu::string_view("Empty sampler");
    sampler.lodMinClamp = 0.0f;
    sampler.lodMaxClamp = 32.0f;
    // WebGPU requires at least 1 here, so the zero of the cleared descriptor would not do.
    sampler.maxAnisotropy = 1;
    // cache_sampler returns a reference that belongs to g_bindings; shutdown_texture_bindings
    // releases it apart from the cache's own.
    g_bindings.default_sampler = platform::gfx::cache_sampler(sampler);

    WGPUTextureDescriptor texture{};
    texture.label = platform::gpu::string_view("Empty texture");
    texture.usage = WGPUTextureUsage_TextureBinding | WGPUTextureUsage_CopyDst;
    texture.dimension = WGPUTextureDimension_2D;
    texture.size = {1, 1, 1};
    texture.format = WGPUTextureFormat_RGBA8Unorm;
    texture.mipLevelCount = 1;
    texture.sampleCount = 1;
    g_bindings.empty_texture = wgpuDeviceCreateTexture(device, &texture);
    g_bindings.empty_view = wgpuTextureCreateView(g_bindings.empty_texture, nullptr);
    write_empty_texel(g_bindings.empty_texture);

    // Layout 0 has no bindings, so the group is valid with its entry count left at zero.
    WGPUBindGroupDescriptor group{};
    group.label = platform::gpu::string_view("GX Empty Texture Bind Group");
    group.layout = g_bindings.layouts[0];
    g_bindings.empty_group = wgpuDeviceCreateBindGroup(device, &group);
    platform::gfx::install_replacement_texture_services();
}

// The bound maps are reset before the caches, because reset_texture_caches sets the generation
// back to 1 and a map still holding an old generation 1 could pass for current. It also follows
// clear_copy_textures, whose epoch bump it wipes out.
void shutdown_texture_bindings() {
    for (WGPUBindGroupLayout& layout : g_bindings.layouts) release(layout, wgpuBindGroupLayoutRelease);
    reset_bound_textures();
    platform::texture::set_replacement_texture_services({});
    platform::gfx::clear_copy_textures();
    platform::gfx::reset_texture_caches();
    for (WGPUPipelineLayout& layout : g_bindings.pipeline_layouts) release(layout, wgpuPipelineLayoutRelease);
    release(g_bindings.empty_group, wgpuBindGroupRelease);
    release(g_bindings.empty_view, wgpuTextureViewRelease);
    release(g_bindings.empty_texture, wgpuTextureRelease);
    release(g_bindings.default_sampler, wgpuSamplerRelease);
}

// Counts up to the highest set bit, not the number of set bits: 0b00000101 gives 3, so map 1 is
// included as a gap, and 0 gives 0.
uint32_t texture_map_count(uint8_t used_maps) { return static_cast<uint32_t>(std::bit_width(used_maps)); }

WGPUBindGroupLayout texture_bind_group_layout(uint32_t maps) {
    return maps <= kTextureMapCount ? g_bindings.layouts[maps] : nullptr;
}
WGPUBindGroup empty_texture_bind_group() { return g_bindings.empty_group; }
WGPUPipelineLayout pipeline_layout(uint32_t maps) {
    return maps <= kTextureMapCount ? g_bindings.pipeline_layouts[maps] : nullptr;
}

// Both entries of a pair are cleared first, so the buffer fields and chain pointers are null.
// Entries from 2 * maps on are left untouched, and the caller's entryCount must leave them out.
void fill_texture_entries(const WGPUTextureView views[8], const WGPUSampler samplers[8], uint32_t maps,
                          WGPUBindGroupEntry out[16]) {
    for (uint32_t i = 0; i < maps; ++i) {
        std::memset(&out[2 * i], 0, 2 * sizeof(WGPUBindGroupEntry));
        out[2 * i].binding = 2 * i;
        out[2 * i].textureView = views[i] != nullptr ? views[i] : g_bindings.empty_view;
        out[2 * i + 1].binding = 2 * i + 1;
        out[2 * i + 1].sampler = samplers[i] != nullptr ? samplers[i] : g_bindings.default_sampler;
    }
}

// Reads what resolve_textures last stored, so that must have run for these maps. For sampled_maps
// 0b0001 and indirect_maps 0b0100 the group has three maps, with map 1 filled by the empty texture
// and default sampler.
uint64_t texture_bind_group(uint8_t sampled_maps, uint8_t indirect_maps) {
    const uint8_t used = sampled_maps | indirect_maps;
    if (used == 0) return 0;
    const BoundTexture* bound = bound_textures();
    const uint32_t maps = texture_map_count(used);
    WGPUTextureView views[8] = {};
    WGPUSampler samplers[8] = {};
    for (uint32_t i = 0; i < maps; ++i) {
        const BoundTexture& b = bound[i];
        // A map inside the range that the draw does not sample stays null even if something is
        // bound there; otherwise leftover bindings would split equal draws over different groups.
        if (!b.texture || (used & (1u << i)) == 0) continue;
        views[i] = b.texture->view;
        const WGPUSamplerDescriptor descriptor =
            platform::texture::make_sampler_descriptor(b.record.mode0, b.record.mode1, b.texture.get());
        samplers[i] = platform::gfx::cache_sampler(descriptor);
        // The cache keeps its own reference; the handle stays valid until the caches are cleared.
        if (samplers[i] != nullptr) wgpuSamplerRelease(samplers[i]);
    }
    WGPUBindGroupEntry entries[16];
    fill_texture_entries(views, samplers, maps, entries);
    WGPUBindGroupDescriptor group{};
    group.label = platform::gpu::string_view("GX Texture Bind Group");
    group.layout = g_bindings.layouts[maps];
    // Must match the entry count of the layout chosen by the same maps value.
    group.entryCount = 2 * maps;
    group.entries = entries;
    return platform::gfx::cache_bind_group(group);
}

}  // namespace platform::gx
