/*
 * Owns the GPU objects that a frame is drawn into and the passes that carry it towards the window,
 * all held in the shared g_targets record. recreate_targets builds the size-dependent textures and
 * then queues a first clear through the render worker, so that the clear runs ahead of frames
 * submitted later. present_resample draws the single-sample frame texture into a target of the
 * viewport's size, which it replaces by itself when that size or the format changes. Both pipeline
 * builders need a device; create_present_resample_pipeline must have run before present_resample,
 * and the XFB layout must exist before recreate_targets can build a bind group from it.
 */
#include "platform/gpu/render_targets.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/base/log.h"
#include "platform/gpu/gpu_device.h"
#include "platform/gpu/gpu_pipelines.h"
#include "platform/gpu/gpu_request.h"
#include "platform/gpu/render_worker.h"
#include "platform/gpu/webgpu_names.h"

namespace platform::gpu {

namespace {

const LogModule kLog{"platform::gpu"};

constexpr WGPUTextureUsage kRenderTextureUsage = WGPUTextureUsage_CopySrc | WGPUTextureUsage_CopyDst |
                                                 WGPUTextureUsage_TextureBinding |
                                                 WGPUTextureUsage_RenderAttachment;
// Depth can be sampled by a shader but not copied, as it has neither copy flag. Code that wants to
// copy it needs CopySrc added here and the assertion below changed with it.
constexpr WGPUTextureUsage kDepthTextureUsage = WGPUTextureUsage_TextureBinding | WGPUTextureUsage_RenderAttachment;
// Without TextureBinding the normals cannot be bound in a shader; their contents leave the texture
// through a copy.
constexpr WGPUTextureUsage kNormalsTextureUsage = WGPUTextureUsage_RenderAttachment | WGPUTextureUsage_CopySrc;
// Pins the flag sums: CopySrc 1, CopyDst 2, TextureBinding 4 and RenderAttachment 16 give 23, or
// 0x17, for render textures; 4 + 16 gives 0x14 for depth and 1 + 16 gives 0x11 for normals.
static_assert(kRenderTextureUsage == 0x17 && kDepthTextureUsage == 0x14 && kNormalsTextureUsage == 0x11);

// Size of the uniform buffer and of its binding. present_resample writes 12 bytes, the three
// 4-byte fields of the shader's struct, so the last four bytes are not written there.
constexpr uint64_t kResampleUniformBytes = 16;

// Both passes draw one full-screen triangle made from the vertex index.
constexpr const char* kFullScreenVertexWgsl = R"(
struct VertexOutput {
    @builtin(position) position: vec4<f32>,
    @location(0) uv: vec2<f32>,
};

@vertex
fn vs_main(@builtin(vertex_index) index: u32) -> VertexOutput {
    var positions = array<vec2<f32>, 3>(vec2<f32>(-1.0, 1.0), vec2<f32>(-1.0, -3.0), vec2<f32>(3.0, 1.0));
    var uvs = array<vec2<f32>, 3>(vec2<f32>(0.0, 0.0), vec2<f32>(0.0, 2.0), vec2<f32>(2.0, 0.0));
    var out: VertexOutput;
    out.position = vec4<f32>(positions[index], 0.0, 1.0);
    out.uv = uvs[index];
    return out;
}
)";

// The copy keeps or drops the alpha.
constexpr const char* kXfbCopyWgsl = R"(
@group(0) @binding(0) var efb_sampler: sampler;
@group(0) @binding(1) var efb_texture: texture_2d<f32>;


@fragment
fn fs_opaque(in: VertexOutput) -> @location(0) vec4<f32> {
    return vec4<f32>(textureSample(efb_texture, efb_sampler, in.uv).rgb, 1.0);
}

@fragment
fn fs_premultiplied_alpha(in: VertexOutput) -> @location(0) vec4<f32> {
    return textureSample(efb_texture, efb_sampler, in.uv);
}
)";

// Bilinear, or (sampler_mode 1) the exact area average of the source pixels that an
// output pixel covers, so that a large downscale does not shimmer.
constexpr const char* kResampleWgsl = R"(
struct Uniforms {
    sampler_mode: u32,
    frame_width: f32,
    frame_height: f32,
};

@group(0) @binding(0) var<uniform> uniforms: Uniforms;
@group(0) @binding(1) var frame_sampler: sampler;
@group(0) @binding(2) var frame_texture: texture_2d<f32>;


fn area_sample(p: vec2<f32>) -> vec4<f32> {
    let target_size = max(vec2<f32>(uniforms.frame_width, uniforms.frame_height), vec2<f32>(1.0, 1.0));
    let dims = textureDimensions(frame_texture);
    let source_size = vec2<f32>(f32(dims.x), f32(dims.y));
    let lo = clamp((p - vec2<f32>(0.5)) / target_size, vec2<f32>(0.0), vec2<f32>(1.0)) * source_size;
    let hi = clamp((p + vec2<f32>(0.5)) / target_size, vec2<f32>(0.0), vec2<f32>(1.0)) * source_size;
    let first = vec2<i32>(floor(lo));
    let last = vec2<i32>(ceil(hi));
    let max_coord = vec2<i32>(dims) - vec2<i32>(1);
    var sum = vec4<f32>(0.0);
    var total = 0.0;
    for (var j = 0; j < 16; j = j + 1) {
        let y = first.y + j;
        if (y >= last.y) { break; }
        let wy = max(min(f32(y + 1), hi.y) - max(f32(y), lo.y), 0.0);
        for (var i = 0; i < 16; i = i + 1) {
            let x = first.x + i;
            if (x >= last.x) { break; }
            let wx = max(min(f32(x + 1), hi.x) - max(f32(x), lo.x), 0.0);
            let w = wx * wy;
            let texel = textureLoad(frame_texture, clamp(vec2<i32>(x, y), vec2<i32>(0), max_coord), 0);
            sum = sum + texel * w;
            total = total + w;
        }
    }
    return sum / max(total, 0.000001);
}

@fragment
fn fs_main(in: VertexOutput) -> @location(0) vec4<f32> {
    var color = textureSample(frame_texture, frame_sampler, in.uv);
    if (uniforms.sampler_mode == 1u) {
        color = area_sample(in.position.xy);
    }
    return vec4<f32>(color.rgb, 1.0);
}
)";

// Each non-null handle here stands for one reference that this record owns. The handles are raw
// and the struct has no destructor, so nothing is given back until release_render_targets or a
// replacement does it.
struct Targets {
    TextureWithSampler frame_buffer;
    // Stays empty at one sample, when frame_buffer already serves as the frame texture.
    TextureWithSampler frame_resolve;
    TextureWithSampler depth;
    // Empty until ensure_scene_normals succeeds; after that recreate_targets keeps it at the
    // render size, guided by the scene_normals setting.
    TextureWithSampler normals;
    // Managed by present_resample alone until shutdown. recreate_targets leaves it as it is,
    // because its size follows the viewport and not the render size.
    TextureWithSampler resample;
    WGPUBindGroupLayout xfb_layout = nullptr;
    WGPURenderPipeline xfb_opaque = nullptr;
    WGPURenderPipeline xfb_premultiplied = nullptr;
    WGPUBindGroup xfb_bind_group = nullptr;
    WGPUBindGroupLayout resample_layout = nullptr;
    WGPURenderPipeline resample_pipeline = nullptr;
    WGPUBuffer resample_uniforms = nullptr;
};

Targets g_targets;

// Takes the handle by reference so that it can be set to null after the release. A second call on
// the same handle then does nothing, which lets the create functions and the shutdown path use it
// without checking first.
template <typename Handle, typename Release>
void release(Handle& handle, Release release_fn) {
    if (handle != nullptr) release_fn(handle);
    handle = nullptr;
}

WGPUSampler create_linear_sampler(const char* label) {
    WGPUSamplerDescriptor d{};
    d.label = string_view(label);
    d.addressModeU = d.addressModeV = d.addressModeW = WGPUAddressMode_ClampToEdge;
    d.magFilter = d.minFilter = WGPUFilterMode_Linear;
    // The textures made here have one mip level, so the mipmap filter and the wide LOD range have
    // no visible effect.
    d.mipmapFilter = WGPUMipmapFilterMode_Linear;
    d.lodMinClamp = 0.0f;
    d.lodMaxClamp = 1000.0f;
    // WebGPU requires at least 1 here; the zero from the initialiser would not be valid.
    d.maxAnisotropy = 1;
    return wgpuDeviceCreateSampler(device_handle(), &d);
}

// Makes the texture and its view together and leaves the sampler null for the caller to fill in.
// The result owns both handles, so it must end in reset or be stored in g_targets.
TextureWithSampler create_texture(const char* label, const char* view_label, WGPUTextureUsage usage,
                                  uint32_t width, uint32_t height, WGPUTextureFormat format, uint32_t samples) {
    TextureWithSampler out;
    WGPUTextureDescriptor d{};
    d.label = string_view(label);
    d.usage = usage;
    d.dimension = WGPUTextureDimension_2D;
    d.size = {width, height, 1};
    d.format = format;
    d.mipLevelCount = 1;
    d.sampleCount = samples;
    out.texture = wgpuDeviceCreateTexture(device_handle(), &d);
    WGPUTextureViewDescriptor v{};
    v.label = string_view(view_label);
    v.format = format;
    v.dimension = WGPUTextureViewDimension_2D;
    v.mipLevelCount = WGPU_MIP_LEVEL_COUNT_UNDEFINED;
    v.arrayLayerCount = WGPU_ARRAY_LAYER_COUNT_UNDEFINED;
    v.aspect = WGPUTextureAspect_All;
    // A null view_label, as the normals texture passes, asks for WebGPU's default view, which
    // covers the whole texture in its own format. The descriptor filled above is then ignored.
    out.view = wgpuTextureCreateView(out.texture, view_label != nullptr ? &v : nullptr);
    out.size = {width, height, 1};
    out.format = format;
    return out;
}

// The buffer and texture parts stay zero, which marks them as unused; an entry may describe just
// one kind of binding.
WGPUBindGroupLayoutEntry sampler_entry(uint32_t binding) {
    WGPUBindGroupLayoutEntry e{};
    e.binding = binding;
    e.visibility = WGPUShaderStage_Fragment;
    e.sampler.type = WGPUSamplerBindingType_Filtering;
    return e;
}

// The multisampled flag stays false, so a multisampled texture cannot be bound to this entry. That
// is why the copy and resample passes read frame_buffer_texture() and not the EFB colour target.
WGPUBindGroupLayoutEntry texture_entry(uint32_t binding) {
    WGPUBindGroupLayoutEntry e{};
    e.binding = binding;
    e.visibility = WGPUShaderStage_Fragment;
    e.texture.sampleType = WGPUTextureSampleType_Float;
    e.texture.viewDimension = WGPUTextureViewDimension_2D;
    return e;
}

// Never returns 0, which create_render_texture treats as fatal. For example 0.0 and 0.4 give 1,
// and 719.5 gives 720 because halves round away from zero. NaN also gives 1, since std::max keeps
// its first argument when the comparison is false.
uint32_t round_to_pixels(float value) {
    const double v = std::max(1.0, std::round(static_cast<double>(std::max(1.0f, value))));
    return static_cast<uint32_t>(v);
}

// Clears new render targets to zero when they are made: the device does not clear
// new textures, and a frame's first pass loads what the EFB held before.
void clear_targets(std::vector<WGPUTexture> colour, WGPUTexture depth) {
    WGPUCommandEncoder encoder = wgpuDeviceCreateCommandEncoder(device_handle(), nullptr);
    // Records one pass without a draw call for each texture; the clear load operation does the
    // work. It also releases the texture, using up the reference that queue_first_clear added, so
    // a caller must hand over one reference per texture.
    auto clear = [encoder](WGPUTexture texture, bool is_depth) {
        WGPUTextureView view = wgpuTextureCreateView(texture, nullptr);
        WGPURenderPassColorAttachment colour_attachment{};
        colour_attachment.view = view;
        // WebGPU demands the undefined value for views that are not 3D; a zero would be rejected.
        colour_attachment.depthSlice = WGPU_DEPTH_SLICE_UNDEFINED;
        colour_attachment.loadOp = WGPULoadOp_Clear;
        colour_attachment.storeOp = WGPUStoreOp_Store;
        colour_attachment.clearValue = {0, 0, 0, 0};
        WGPURenderPassDepthStencilAttachment depth_attachment{};
        depth_attachment.view = view;
        depth_attachment.depthLoadOp = WGPULoadOp_Clear;
        depth_attachment.depthStoreOp = WGPUStoreOp_Store;
        depth_attachment.depthClearValue = 0.0f;
        WGPURenderPassDescriptor pass{};
        pass.label = string_view("Render target first clear");
        // Both attachments are filled in above, but just the one that fits the texture is linked
        // to the pass, since a depth view is not valid as a colour attachment or the other way
        // round.
        if (is_depth) {
            pass.depthStencilAttachment = &depth_attachment;
        } else {
            pass.colorAttachmentCount = 1;
            pass.colorAttachments = &colour_attachment;
        }
        WGPURenderPassEncoder encoded = wgpuCommandEncoderBeginRenderPass(encoder, &pass);
        wgpuRenderPassEncoderEnd(encoded);
        wgpuRenderPassEncoderRelease(encoded);
        // The view and texture can be released before the submit because the recorded commands
        // keep their own references.
        wgpuTextureViewRelease(view);
        wgpuTextureRelease(texture);
    };
    for (WGPUTexture texture : colour) clear(texture, false);
    if (depth != nullptr) clear(depth, true);
    WGPUCommandBuffer commands = wgpuCommandEncoderFinish(encoder, nullptr);
    {
        // The inner scope ends the lock straight after the submit, so it is not held during the
        // releases below.
        const QueueLock queue;
        queue.submit(commands);
    }
    wgpuCommandBufferRelease(commands);
    wgpuCommandEncoderRelease(encoder);
}

// Queues the first clear of the frame targets: on the render worker when it runs,
// so that it comes in order with the frames, else at once.
void queue_first_clear() {
    std::vector<WGPUTexture> colour;
    // The resolve target and the normals may be absent, so empty entries are skipped.
    for (const TextureWithSampler* target : {&g_targets.frame_buffer, &g_targets.frame_resolve, &g_targets.normals}) {
        if (target->texture == nullptr) continue;
        // The extra reference keeps the texture alive until the worker reaches the job, even if
        // g_targets has let go of it by then. clear_targets gives it back, so the job must run
        // exactly once for the count to balance.
        wgpuTextureAddRef(target->texture);
        colour.push_back(target->texture);
    }
    WGPUTexture depth = g_targets.depth.texture;
    if (depth != nullptr) wgpuTextureAddRef(depth);
    if (gfx::render_worker::is_running() && !gfx::render_worker::is_worker_thread())
        gfx::render_worker::submit([colour = std::move(colour), depth] { clear_targets(colour, depth); });
    else
        clear_targets(std::move(colour), depth);
}

}  // namespace

// The width of 0 marks the record as empty: ensure_scene_normals refuses such a frame buffer, and
// present_resample never asks for a width below 1, so an empty target cannot match its size.
void reset(TextureWithSampler& target) {
    release(target.sampler, wgpuSamplerRelease);
    release(target.view, wgpuTextureViewRelease);
    release(target.texture, wgpuTextureRelease);
    target.size = {0, 1, 1};
    target.format = WGPUTextureFormat_Undefined;
}

// With multisampled set the texture gets the configured sample count, which may itself be 1. The
// format is always the surface format, which the pipelines in this file also use as their output
// format.
TextureWithSampler create_render_texture(uint32_t width, uint32_t height, bool multisampled) {
    if (width == 0 || height == 0)
        kLog.fatal("Invalid render texture size! {}x{}, multisampled {}, format {}", width, height, multisampled,
                   texture_format_name(surface_format()));
    TextureWithSampler out = create_texture("Render texture", "Render texture view", kRenderTextureUsage, width,
                                            height, surface_format(), multisampled ? sample_count() : 1);
    out.sampler = create_linear_sampler("Render sampler");
    return out;
}

// Uses the same sample count as the frame buffer because WebGPU requires the attachments of one
// pass to agree on it.
TextureWithSampler create_depth_texture(uint32_t width, uint32_t height) {
    TextureWithSampler out = create_texture("Depth texture", "Depth texture view", kDepthTextureUsage, width, height,
                                            depth_format(), sample_count());
    out.sampler = create_linear_sampler("Depth sampler");
    return out;
}

// Always has one sample and no sampler, so the result does not fit create_xfb_copy_bind_group,
// which needs a sampler.
TextureWithSampler create_normals_texture(uint32_t width, uint32_t height) {
    return create_texture("Scene normals", nullptr, kNormalsTextureUsage, width, height,
                          WGPUTextureFormat_RGB10A2Unorm, 1);
}

// Returns a reference into g_targets, not a copy. The record stays in place, but its handles
// change when recreate_targets runs, so a handle taken from it should not be kept across a resize
// without its own reference.
const TextureWithSampler& frame_buffer_texture() {
    return sample_count() > 1 ? g_targets.frame_resolve : g_targets.frame_buffer;
}

const TextureWithSampler& efb_color_texture() { return g_targets.frame_buffer; }
const TextureWithSampler& depth_texture() { return g_targets.depth; }
const TextureWithSampler& scene_normals_texture() { return g_targets.normals; }

// Creates the normals on first request and returns true at once when they already exist. On false
// nothing has changed, so a later call can still succeed, for example once the frame buffer
// exists.
bool ensure_scene_normals() {
    if (g_targets.normals.texture != nullptr) return true;
    const TextureWithSampler& frame = g_targets.frame_buffer;
    // The normals have one sample and must be usable beside the frame buffer in a pass, so a
    // higher sample count is refused. An empty frame buffer has width 0 and gives no size to copy.
    if (!features().core_features_and_limits || sample_count() != 1 || frame.size.width == 0 ||
        frame.size.height == 0 || device_handle() == nullptr)
        return false;
    g_targets.normals = create_normals_texture(frame.size.width, frame.size.height);
    queue_first_clear();
    // Tells recreate_targets to rebuild the normals at the new size; without it they would keep
    // the old size after a resize.
    graphics_config().scene_normals = true;
    return true;
}

// Each old target is reset before its replacement is assigned, because the plain struct assignment
// would otherwise overwrite owned handles and leak them. A zero width or height ends in the fatal
// error of create_render_texture.
void recreate_targets(uint32_t width, uint32_t height) {
    reset(g_targets.frame_buffer);
    g_targets.frame_buffer = create_render_texture(width, height, true);
    reset(g_targets.frame_resolve);
    // At one sample the frame buffer is itself the single-sample frame texture.
    if (sample_count() > 1) g_targets.frame_resolve = create_render_texture(width, height, false);
    reset(g_targets.depth);
    g_targets.depth = create_depth_texture(width, height);
    if (graphics_config().scene_normals) {
        reset(g_targets.normals);
        g_targets.normals = create_normals_texture(width, height);
    }
    // Comes after all targets are in place, so that one job clears the whole new set.
    queue_first_clear();
    // The bind group refers to the view and sampler of the previous frame texture and has to be
    // replaced with them. Without a layout, before the pipelines are made or after shutdown, it
    // stays null.
    release(g_targets.xfb_bind_group, wgpuBindGroupRelease);
    if (g_targets.xfb_layout != nullptr) g_targets.xfb_bind_group = create_xfb_copy_bind_group(frame_buffer_texture());
}

// Can be called again, since the previous layout and pipelines are released first. The layout is
// kept in g_targets because create_xfb_copy_bind_group needs it later.
bool create_xfb_copy_pipelines() {
    WGPUShaderModule module = create_wgsl_module("XFB Copy Module", std::string(kFullScreenVertexWgsl) + kXfbCopyWgsl);
    // Binding 0 is the sampler and 1 the texture. These numbers must match the shader and
    // create_xfb_copy_bind_group.
    const WGPUBindGroupLayoutEntry entries[] = {sampler_entry(0), texture_entry(1)};
    WGPUBindGroupLayoutDescriptor ld{};
    ld.entryCount = 2;
    ld.entries = entries;
    release(g_targets.xfb_layout, wgpuBindGroupLayoutRelease);
    g_targets.xfb_layout = wgpuDeviceCreateBindGroupLayout(device_handle(), &ld);
    WGPUPipelineLayout layout = create_pipeline_layout(g_targets.xfb_layout);
    // The source is added as it is and the destination is scaled by one minus the source alpha. A
    // source colour of 0.2 with alpha 0.25 over 0.8 gives 0.2 + 0.8 * 0.75 = 0.8. The colour must
    // already be multiplied by its alpha.
    const WGPUBlendComponent premultiplied{WGPUBlendOperation_Add, WGPUBlendFactor_One,
                                           WGPUBlendFactor_OneMinusSrcAlpha};
    const WGPUBlendState blend{premultiplied, premultiplied};
    release(g_targets.xfb_opaque, wgpuRenderPipelineRelease);
    release(g_targets.xfb_premultiplied, wgpuRenderPipelineRelease);
    // No blend state: the copy replaces what the surface holds, and fs_opaque sets alpha to 1.
    g_targets.xfb_opaque = create_fullscreen_pipeline("XFB Copy Pipeline", layout, module, "fs_opaque", surface_format(), nullptr);
    g_targets.xfb_premultiplied = create_fullscreen_pipeline("XFB Premultiplied Alpha Copy Pipeline", layout, module,
                                                             "fs_premultiplied_alpha", surface_format(), &blend);
    // The pipelines hold their own references to what they need, so the local layout and module
    // can go.
    wgpuPipelineLayoutRelease(layout);
    wgpuShaderModuleRelease(module);
    return g_targets.xfb_opaque != nullptr && g_targets.xfb_premultiplied != nullptr;
}

bool create_present_resample_pipeline() {
    WGPUShaderModule module =
        create_wgsl_module("Present Resample Module", std::string(kFullScreenVertexWgsl) + kResampleWgsl);
    WGPUBindGroupLayoutEntry uniforms{};
    uniforms.binding = 0;
    uniforms.visibility = WGPUShaderStage_Fragment;
    uniforms.buffer.type = WGPUBufferBindingType_Uniform;
    // The order differs from the XFB copy: the uniforms take binding 0, which moves the sampler to
    // 1 and the texture to 2, as in the shader and in present_resample.
    const WGPUBindGroupLayoutEntry entries[] = {uniforms, sampler_entry(1), texture_entry(2)};
    WGPUBindGroupLayoutDescriptor ld{};
    ld.entryCount = 3;
    ld.entries = entries;
    release(g_targets.resample_layout, wgpuBindGroupLayoutRelease);
    g_targets.resample_layout = wgpuDeviceCreateBindGroupLayout(device_handle(), &ld);
    WGPUPipelineLayout layout = create_pipeline_layout(g_targets.resample_layout);
    release(g_targets.resample_pipeline, wgpuRenderPipelineRelease);
    g_targets.resample_pipeline =
        create_fullscreen_pipeline("Present Resample Pipeline", layout, module, "fs_main", surface_format(), nullptr);
    wgpuPipelineLayoutRelease(layout);
    wgpuShaderModuleRelease(module);
    WGPUBufferDescriptor bd{};
    bd.label = string_view("Present Resample Uniform Buffer");
    // CopyDst is needed because present_resample fills the buffer through a queue write.
    bd.usage = WGPUBufferUsage_Uniform | WGPUBufferUsage_CopyDst;
    bd.size = kResampleUniformBytes;
    release(g_targets.resample_uniforms, wgpuBufferRelease);
    g_targets.resample_uniforms = wgpuDeviceCreateBuffer(device_handle(), &bd);
    return g_targets.resample_pipeline != nullptr && g_targets.resample_uniforms != nullptr;
}

// The caller owns the returned bind group and must release it. The target needs a single-sample
// view and a sampler, and create_xfb_copy_pipelines must have made the layout.
WGPUBindGroup create_xfb_copy_bind_group(const TextureWithSampler& target) {
    WGPUBindGroupEntry entries[2]{};
    entries[0].binding = 0;
    entries[0].sampler = target.sampler;
    entries[1].binding = 1;
    entries[1].textureView = target.view;
    WGPUBindGroupDescriptor d{};
    d.layout = g_targets.xfb_layout;
    d.entryCount = 2;
    d.entries = entries;
    return wgpuDeviceCreateBindGroup(device_handle(), &d);
}

WGPURenderPipeline xfb_copy_pipeline() { return g_targets.xfb_opaque; }
WGPURenderPipeline xfb_premultiplied_alpha_copy_pipeline() { return g_targets.xfb_premultiplied; }

const TextureWithSampler& present_resample(WGPUCommandEncoder encoder, const Viewport& viewport) {
    const uint32_t w = round_to_pixels(viewport.width);
    const uint32_t h = round_to_pixels(viewport.height);
    const TextureWithSampler& frame = frame_buffer_texture();
    TextureWithSampler& target = g_targets.resample;
    // The format is compared as well as the size, because the pipeline and the target must agree
    // on it. When nothing differs, the target of the previous present is used again.
    if (target.view == nullptr || target.size.width != w || target.size.height != h ||
        target.format != frame.format) {
        reset(target);
        target = create_render_texture(w, h, false);
    }
    // Without a running worker its jobs run on the caller (start-up, shutdown, tests):
    // only a present off a running worker can race it.
    if (!gfx::render_worker::is_worker_thread() && gfx::render_worker::is_running())
        kLog.fatal("Present resample queue write must run on the render worker");

    // Field order and sizes mirror the shader's Uniforms. Despite their names, frame_width and
    // frame_height carry the size of the output: the shader divides the pixel position by them to
    // find the source area. With a 640-pixel-wide frame and w = 320, the first pixel centre at 0.5
    // covers 0/320 to 1/320, which is source columns 0 to 2.
    struct {
        uint32_t sampler_mode;
        float frame_width;
        float frame_height;
    } uniforms{present_sampler_mode() == 1 ? 1u : 0u, static_cast<float>(w), static_cast<float>(h)};
    static_assert(sizeof(uniforms) == 12);
    {
        const QueueLock queue;
        // A queue write takes effect before command buffers submitted after it, not at this point
        // in the encoder. Two calls recorded before one submit would therefore both draw with the
        // second call's values.
        queue.write_buffer(g_targets.resample_uniforms, 0, &uniforms, sizeof(uniforms));
    }

    WGPUBindGroupEntry entries[3]{};
    entries[0].binding = 0;
    entries[0].buffer = g_targets.resample_uniforms;
    entries[0].size = kResampleUniformBytes;
    entries[1].binding = 1;
    entries[1].sampler = frame.sampler;
    entries[2].binding = 2;
    entries[2].textureView = frame.view;
    WGPUBindGroupDescriptor bd{};
    bd.layout = g_targets.resample_layout;
    bd.entryCount = 3;
    bd.entries = entries;
    // Built anew for each present, as the frame texture's view may have been replaced since the
    // last one.
    WGPUBindGroup group = wgpuDeviceCreateBindGroup(device_handle(), &bd);

    const WGPURenderPassColorAttachment color = overwritten_target(target.view);
    WGPURenderPassDescriptor pd{};
    pd.label = string_view("Present resample render pass");
    pd.colorAttachmentCount = 1;
    pd.colorAttachments = &color;
    WGPURenderPassEncoder pass = wgpuCommandEncoderBeginRenderPass(encoder, &pd);
    wgpuRenderPassEncoderSetPipeline(pass, g_targets.resample_pipeline);
    wgpuRenderPassEncoderSetBindGroup(pass, 0, group, 0, nullptr);
    // Starts at 0, 0 because the target holds just the picture; viewport.x and viewport.y are not
    // used here. The area average also relies on this, as it reads pixel positions relative to the
    // target's corner.
    wgpuRenderPassEncoderSetViewport(pass, 0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h), 0.0f, 1.0f);
    wgpuRenderPassEncoderDraw(pass, 3, 1, 0, 0);
    wgpuRenderPassEncoderEnd(pass);
    wgpuRenderPassEncoderRelease(pass);
    // The encoder keeps the group alive for the recorded pass, so the local reference can be
    // dropped now.
    wgpuBindGroupRelease(group);
    return target;
}

Viewport present_viewport(uint32_t surface_width, uint32_t surface_height, uint32_t render_width,
                          uint32_t render_height) {
    // A zero size, such as a minimised window, yields an all-zero viewport and avoids dividing by
    // zero below.
    if (surface_width == 0 || surface_height == 0 || render_width == 0 || render_height == 0)
        return {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    const double sw = surface_width, rw = render_width, rh = render_height;
    // Tries the full surface width first. A 1080x1920 surface with a 640x480 render gives h = 1080
    // * 480 / 640 = 810, which fits, so x is 0 and y is (1920 - 810) / 2 = 555.
    uint32_t h = std::max<uint32_t>(1, static_cast<uint32_t>(std::llround(sw * rh / rw)));
    uint32_t w = surface_width;
    // Too tall or an exact fit: take the full height and derive the width. A 1920x1080 surface
    // with a 640x480 render first gives h = 1440, so h becomes 1080, w is 640 * 1080 / 480 = 1440
    // and x is 240.
    if (h >= surface_height) {
        h = surface_height;
        w = static_cast<uint32_t>(std::llround(rw * h / rh));
        // Rounding h up can lead here with a width that is too large. A 3x1 surface with a 6x1
        // render rounds 0.5 up to h = 1, and w comes out as 6 before it is cut to 3. The lower
        // bound keeps very narrow pictures visible.
        w = std::clamp<uint32_t>(w, 1, surface_width);
    }
    // Integer division puts an odd leftover pixel on the right or bottom edge and keeps the origin
    // on whole pixels.
    const uint32_t x = (surface_width - w) / 2;
    const uint32_t y = (surface_height - h) / 2;
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h), 0.0f, 1.0f};
}

// Leaves each handle null, so a repeated call releases nothing twice. The pipelines must be
// created again before the next present.
void release_render_targets() {
    release(g_targets.xfb_layout, wgpuBindGroupLayoutRelease);
    release(g_targets.xfb_opaque, wgpuRenderPipelineRelease);
    release(g_targets.xfb_premultiplied, wgpuRenderPipelineRelease);
    release(g_targets.xfb_bind_group, wgpuBindGroupRelease);
    release(g_targets.resample_layout, wgpuBindGroupLayoutRelease);
    release(g_targets.resample_pipeline, wgpuRenderPipelineRelease);
    release(g_targets.resample_uniforms, wgpuBufferRelease);
    reset(g_targets.resample);
    reset(g_targets.frame_buffer);
    reset(g_targets.frame_resolve);
    reset(g_targets.depth);
    reset(g_targets.normals);
    // Keeps a later recreate_targets from building normals that nobody has asked for since;
    // ensure_scene_normals sets it again.
    graphics_config().scene_normals = false;
}

}  // namespace platform::gpu
