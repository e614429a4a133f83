// EFB copy conversion pipelines, the blit, the depth snapshot pipelines and
// the passes that run them.
//
// Threads: see efb_copy_conversion.h. The pipeline map is filled once at init
// and only read afterwards.
#include "platform/texture/efb_copy_conversion.h"

#include <absl/container/flat_hash_map.h>

#include <mutex>
#include <string>

#include "platform/base/log.h"
#include "platform/gpu/gpu_device.h"
#include "platform/gpu/gpu_pipelines.h"
#include "platform/gpu/gpu_profiler.h"
#include "platform/gpu/gpu_request.h"
#include "platform/texture/fullscreen_triangle_wgsl.h"
#include "platform/texture/gpu_texture.h"
#include "platform/texture/texture_ref.h"

namespace platform::gfx {

namespace {

const platform::LogModule kLog{"platform::gfx::tex_copy_conv"};

// The binding numbers and types must match the colour layout in tex_copy_conv_init and the entries
// in copy_bind_group. The struct's 20 bytes of members round up to 24 for its alignment of 8, so
// the bound uniform range has to cover at least 24 bytes.
constexpr const char* kColorBindings = R"(@group(0) @binding(0) var src_samp: sampler;
@group(0) @binding(1) var src: texture_2d<f32>;
struct Uniforms {
    offset: vec2f,
    scale: vec2f,
    opaqueAlpha: u32,
};
@group(0) @binding(2) var<uniform> ubuf: Uniforms;
)";

// The vertex stage maps the full target onto a source rectangle through scale and offset.
// intensity gives video-range luma: black becomes 16/255 and white 0.859 + 16/255, about 235/255.
// quantize4 cuts to 16 levels and spreads them over 0 to 1: 0.5 gives 8/15, while 1.0 gives 16/15,
// which the unorm target clamps to 1.
constexpr const char* kColorFunctions = R"(
@vertex
fn vs_main(@builtin(vertex_index) vi: u32) -> VertexOutput {
    var out: VertexOutput;
    out.pos = vec4f(positions[vi], 0.0, 1.0);
    out.uv = uvs[vi] * ubuf.scale + ubuf.offset;
    return out;
}

fn sample_efb(uv: vec2f) -> vec4f {
    let c = textureSample(src, src_samp, uv);
    return vec4f(c.rgb, select(c.a, 1.0, ubuf.opaqueAlpha != 0u));
}

fn intensity(rgb: vec3f) -> f32 {
    return dot(rgb, vec3f(0.257, 0.504, 0.098)) + 16.0 / 255.0;
}

fn quantize4(v: f32) -> f32 {
    return floor(v * 16.0) / 15.0;
}
)";

// Depth is read with textureLoad, so there is no sampler and the uniform sits at binding 1, not at
// 2 as in the colour shaders.
constexpr const char* kDepthBindings = R"(@group(0) @binding(0) var src: texture_depth_2d;
struct UVTransform {
    offset: vec2f,
    scale: vec2f,
};
@group(0) @binding(1) var<uniform> uv_xf: UVTransform;
)";

// gx_z24 picks the nearest texel itself. The clamp covers the far edge: in a 640 wide texture, u =
// 1.0 gives column 640, which becomes 639. Depth is reversed and scaled to 24 bits as in
// gx_z24_of_depth, and the two have to stay alike for copies and peeks to agree.
constexpr const char* kDepthFunctions = R"(
@vertex
fn vs_main(@builtin(vertex_index) vi: u32) -> VertexOutput {
    var out: VertexOutput;
    out.pos = vec4f(positions[vi], 0.0, 1.0);
    out.uv = uvs[vi] * uv_xf.scale + uv_xf.offset;
    return out;
}

fn gx_z24(uv: vec2f) -> u32 {
    let texSize = vec2i(textureDimensions(src));
    let coord = clamp(vec2i(floor(uv * vec2f(texSize))), vec2i(0), texSize - vec2i(1));
    let depth = textureLoad(src, coord, 0);
    return min(u32(clamp(1.0 - depth, 0.0, 1.0) * 16777215.0 + 0.5), 0x00ffffffu);
}
)";

// The shared triangle text in the middle supplies VertexOutput, positions and uvs, which the other
// two pieces use without declaring.
std::string color_header() {
    return std::string(kColorBindings) + platform::texture::kFullscreenTriangleWgsl + kColorFunctions;
}

std::string depth_header() {
    return std::string(kDepthBindings) + platform::texture::kFullscreenTriangleWgsl + kDepthFunctions;
}

// Passes the colour through unconverted, except that opaqueAlpha can still force alpha to 1.
constexpr const char* kBlitBody = R"(
@fragment
fn fs_main(in: VertexOutput) -> @location(0) vec4f {
    return sample_efb(in.uv);
}
)";

// One-channel formats repeat their value in all four components, alpha included. Two-channel
// formats put the first value in red, green and blue and the second in alpha.
struct ConversionRow {
    uint32_t format;
    const char* label;
    const char* output;  // the returned vec4f, from c, i and quantize4
};

// The colour copy formats in table order.
constexpr ConversionRow kColorRows[] = {
    {0, "TexCopyConv I4", "vec4f(quantize4(i))"},
    {1, "TexCopyConv I8", "vec4f(i)"},
    {2, "TexCopyConv IA4", "vec4f(quantize4(i), quantize4(i), quantize4(i), quantize4(c.a))"},
    {3, "TexCopyConv IA8", "vec4f(i, i, i, c.a)"},
    {4, "TexCopyConv RGB565", "vec4f(c.r, c.g, c.b, 1.0)"},
    {32, "TexCopyConv R4", "vec4f(quantize4(c.r))"},
    {34, "TexCopyConv RA4", "vec4f(quantize4(c.r), quantize4(c.r), quantize4(c.r), quantize4(c.a))"},
    {35, "TexCopyConv RA8", "vec4f(c.r, c.r, c.r, c.a)"},
    {39, "TexCopyConv A8", "vec4f(c.a)"},
    {40, "TexCopyConv R8", "vec4f(c.r)"},
    {41, "TexCopyConv G8", "vec4f(c.g)"},
    {42, "TexCopyConv B8", "vec4f(c.b)"},
    {43, "TexCopyConv RG8", "vec4f(c.r, c.r, c.r, c.g)"},
    {44, "TexCopyConv GB8", "vec4f(c.g, c.g, c.g, c.b)"},
};

// Here output is a complete fragment function, not an expression as in kColorRows, so it goes
// straight after depth_header without color_body. Z8 keeps the top byte of the 24-bit value and
// Z16 the top two, with the high byte in the colour and the low byte in alpha: 0x123456 gives 0x12
// for Z8, and 0x12 and 0x34 for Z16.
constexpr ConversionRow kDepthRows[] = {
    {17, "TexCopyConv Z8", R"(
@fragment
fn fs_main(in: VertexOutput) -> @location(0) vec4f {
    let z8 = f32((gx_z24(in.uv) >> 16u) & 0xFFu) / 255.0;
    return vec4f(z8);
}
)"},
    {19, "TexCopyConv Z16", R"(
@fragment
fn fs_main(in: VertexOutput) -> @location(0) vec4f {
    let z16 = gx_z24(in.uv) >> 8u;
    let hi = f32((z16 >> 8u) & 0xFFu) / 255.0;
    let lo = f32(z16 & 0xFFu) / 255.0;
    return vec4f(hi, hi, hi, lo);
}
)"},
};

// TEXTURE_TYPE is a placeholder that snapshot_shader fills in. The triangle reaches from -1 to 3
// and so covers the whole viewport. Each pixel loads the texel at its own position, without
// scaling, so the target should be as large as the source. The last argument of textureLoad is the
// mip level for a plain texture and the sample index for a multisampled one, so a multisampled
// source gives its sample 0. The depth is stored as it is, not reversed.
constexpr const char* kSnapshotShader = R"(@group(0) @binding(0) var src: TEXTURE_TYPE;
var<private> positions: array<vec2f, 3> = array<vec2f, 3>(vec2f(-1.0, 1.0), vec2f(-1.0, -3.0), vec2f(3.0, 1.0));

@vertex
fn vs_main(@builtin(vertex_index) vi: u32) -> @builtin(position) vec4f {
    return vec4f(positions[vi], 0.0, 1.0);
}

@fragment
fn fs_main(@builtin(position) pos: vec4f) -> @location(0) vec4f {
    let depth = textureLoad(src, vec2i(pos.xy), 0);
    return vec4f(depth, 0.0, 0.0, 1.0);
}
)";

std::string snapshot_shader(const char* texture_type) {
    std::string code = kSnapshotShader;
    const size_t at = code.find("TEXTURE_TYPE");
    // 12 is the length of the placeholder, which occurs once in the text.
    code.replace(at, 12, texture_type);
    return code;
}

// The pipelines are made on first use: most runs copy few formats or none, and on
// a CPU adapter each pipeline costs milliseconds of shader compilation at start.
struct Module {
    std::mutex mutex;  // the pipelines below are made by whichever thread encodes first
    // Also serves as the sign that init has run: has_copy_conversion answers false while it is
    // null.
    WGPUBindGroupLayout color_layout = nullptr;
    WGPUBindGroupLayout depth_layout = nullptr;
    bool depth_copies = false;  // the device can sample depth in a conversion
    WGPURenderPipeline blit = nullptr;
    // Keyed by GX format number and holding one reference to each pipeline, which shutdown gives
    // back.
    absl::flat_hash_map<uint32_t, WGPURenderPipeline> pipelines;
    WGPUSampler nearest = nullptr;
    WGPUSampler linear = nullptr;
    // Whether a texture is multisampled is part of a bind group layout, so the two kinds of source
    // need a layout and a pipeline each.
    WGPUBindGroupLayout snapshot_layout = nullptr;
    WGPUBindGroupLayout snapshot_ms_layout = nullptr;
    WGPURenderPipeline snapshot = nullptr;
    WGPURenderPipeline snapshot_ms = nullptr;
};
Module g_module;

// The expression from the table can use c and i because they are declared just before it. Doubled
// braces are fmt's escape for single ones; the lone pair takes the expression, so the RGB565 row
// ends in return vec4f(c.r, c.g, c.b, 1.0).
std::string color_body(const char* output) {
    return fmt::format(
        "\n@fragment\nfn fs_main(in: VertexOutput) -> @location(0) vec4f {{\n    let c = sample_efb(in.uv);\n"
        "    let i = intensity(c.rgb);\n    return {};\n}}\n",
        output);
}

// The caller owns the returned pipeline. The shader module and pipeline layout are needed just for
// its creation, so both are released here. The bind group layout stays with the caller.
WGPURenderPipeline create_pipeline(const std::string& code, const char* label, WGPUBindGroupLayout layout,
                                   WGPUTextureFormat format) {
    WGPUShaderModule module = platform::gpu::create_wgsl_module(label, code);
    WGPUPipelineLayout pipeline_layout = platform::gpu::create_pipeline_layout(layout);
    WGPURenderPipeline pipeline =
        platform::gpu::create_fullscreen_pipeline(label, pipeline_layout, module, "fs_main", format, nullptr);
    wgpuPipelineLayoutRelease(pipeline_layout);
    wgpuShaderModuleRelease(module);
    return pipeline;
}

WGPUBindGroupLayout create_layout(const char* label, const WGPUBindGroupLayoutEntry* entries, size_t count) {
    WGPUBindGroupLayoutDescriptor d{};
    d.label = platform::gpu::string_view(label);
    d.entryCount = count;
    d.entries = entries;
    return wgpuDeviceCreateBindGroupLayout(platform::gpu::device_handle(), &d);
}

// multisampled has to agree with the texture bound later, or the bind group fails validation.
WGPUBindGroupLayout create_depth_texture_layout(const char* label, bool multisampled) {
    WGPUBindGroupLayoutEntry entry{};
    entry.binding = 0;
    entry.visibility = WGPUShaderStage_Fragment;
    entry.texture.sampleType = WGPUTextureSampleType_Depth;
    entry.texture.viewDimension = WGPUTextureViewDimension_2D;
    entry.texture.multisampled = multisampled;
    return create_layout(label, &entry, 1);
}

WGPUSampler create_sampler(const char* label, WGPUFilterMode filter) {
    WGPUSamplerDescriptor d{};
    d.label = platform::gpu::string_view(label);
    // Clamping keeps linear filtering at the border from blending in texels of the opposite edge.
    d.addressModeU = d.addressModeV = d.addressModeW = WGPUAddressMode_ClampToEdge;
    d.magFilter = d.minFilter = filter;
    d.mipmapFilter = WGPUMipmapFilterMode_Nearest;
    d.lodMinClamp = 0;
    d.lodMaxClamp = 32;
    d.maxAnisotropy = 1;
    return wgpuDeviceCreateSampler(platform::gpu::device_handle(), &d);
}

// A depth format is found just when the device can sample depth. Depth formats without a row, such
// as 22, give null on any device.
const ConversionRow* find_row(uint32_t gx_format, bool depth_copies) {
    for (const ConversionRow& row : kColorRows)
        if (row.format == gx_format) return &row;
    if (depth_copies)
        for (const ConversionRow& row : kDepthRows)
            if (row.format == gx_format) return &row;
    return nullptr;
}

// The conversion pipeline of a copy format, made on first use; null for a format without one.
WGPURenderPipeline conversion_pipeline(uint32_t gx_format) {
    // Held while the pipeline is compiled, so two threads that want the same format can't both
    // build it; the second waits and then finds it in the map.
    std::lock_guard lock(g_module.mutex);
    const auto it = g_module.pipelines.find(gx_format);
    if (it != g_module.pipelines.end()) return it->second;
    const ConversionRow* row = find_row(gx_format, g_module.depth_copies);
    if (row == nullptr) return nullptr;
    // The row comes from the tables but the header and layout from is_z_copy_format, so the two
    // must agree. They do for 17 and 19 and for the colour rows; a new depth row needs its number
    // in that function too, or it would be built as a colour shader.
    const bool depth = is_z_copy_format(gx_format);
    WGPURenderPipeline pipeline =
        create_pipeline(depth ? depth_header() + row->output : color_header() + color_body(row->output), row->label,
                        depth ? g_module.depth_layout : g_module.color_layout, WGPUTextureFormat_RGBA8Unorm);
    g_module.pipelines.emplace(gx_format, pipeline);
    return pipeline;
}

// Built for the surface format, not for RGBA8Unorm like the conversions, so the blit's target must
// have that format.
WGPURenderPipeline blit_pipeline() {
    std::lock_guard lock(g_module.mutex);
    if (g_module.blit == nullptr)
        g_module.blit = create_pipeline(color_header() + kBlitBody, "TexCopyConv Blit", g_module.color_layout,
                                        platform::gpu::surface_format());
    return g_module.blit;
}

WGPURenderPipeline snapshot_pipeline(bool multisampled) {
    std::lock_guard lock(g_module.mutex);
    if (!g_module.depth_copies) return nullptr;
    // A reference, so that the pipeline made below lands in the module and is reused by later
    // calls.
    WGPURenderPipeline& pipeline = multisampled ? g_module.snapshot_ms : g_module.snapshot;
    if (pipeline == nullptr)
        pipeline = multisampled ? create_pipeline(snapshot_shader("texture_depth_multisampled_2d"),
                                                  "Depth Snapshot MS", g_module.snapshot_ms_layout,
                                                  WGPUTextureFormat_R32Float)
                                : create_pipeline(snapshot_shader("texture_depth_2d"), "Depth Snapshot",
                                                  g_module.snapshot_layout, WGPUTextureFormat_R32Float);
    return pipeline;
}

// Nulling the handle lets shutdown run twice without a double release, and makes the blit and
// snapshot pipelines be built anew after another init.
template <typename T>
void drop(T& handle, void (*release_fn)(T)) {
    if (handle != nullptr) release_fn(handle);
    handle = nullptr;
}

// One pass over the whole target, drawn when the pipeline and its group exist; the
// draw covers every texel, so only a pass that cannot draw clears the target, which
// is sampled either way and which the device does not clear when it is made.
void encode_target_pass(WGPUCommandEncoder encoder, WGPUTextureView target, const char* label,
                        const char* timing_label, WGPURenderPipeline pipeline, WGPUBindGroup group) {
    const bool draws = pipeline != nullptr && group != nullptr;
    WGPURenderPassColorAttachment color = platform::gpu::overwritten_target(target);
    // The pass is begun even when nothing is drawn, because the clear is part of the pass itself.
    if (!draws) {
        color.loadOp = WGPULoadOp_Clear;
        color.clearValue = {0, 0, 0, 0};
    }
    WGPURenderPassDescriptor pd{};
    pd.label = platform::gpu::string_view(label);
    pd.colorAttachmentCount = 1;
    pd.colorAttachments = &color;
    pd.timestampWrites = platform::gpu_profiler_pass_timestamps(timing_label);
    WGPURenderPassEncoder pass = wgpuCommandEncoderBeginRenderPass(encoder, &pd);
    if (draws) {
        wgpuRenderPassEncoderSetPipeline(pass, pipeline);
        wgpuRenderPassEncoderSetBindGroup(pass, 0, group, 0, nullptr);
        wgpuRenderPassEncoderDraw(pass, 3, 1, 0, 0);
    }
    wgpuRenderPassEncoderEnd(pass);
    wgpuRenderPassEncoderRelease(pass);
    // The function takes over the caller's reference to the group, so callers must not release it
    // themselves. The encoder keeps what it needs until the commands have run.
    if (group != nullptr) wgpuBindGroupRelease(group);
}

// The entries have to follow the layout that the pipeline was made with: two for depth, three for
// colour. The caller owns the result. A null result, as for a depth format without the needed
// features, makes encode_target_pass clear the target.
WGPUBindGroup copy_bind_group(const EfbCopyRequest& r) {
    WGPUBindGroupEntry entries[3]{};
    WGPUBindGroupDescriptor d{};
    if (is_z_copy_format(r.gx_format)) {
        if (!platform::gpu::features().core_features_and_limits) return nullptr;
        entries[0].binding = 0;
        entries[0].textureView = r.source_view;
        entries[1].binding = 1;
        entries[1].buffer = r.uniform_buffer;
        entries[1].offset = r.uniform_range.offset;
        entries[1].size = r.uniform_range.size;
        d.layout = g_module.depth_layout;
        d.entryCount = 2;
    } else {
        entries[0].binding = 0;
        // An unscaled copy wants exact texels, while a scaled one blends neighbours.
        entries[0].sampler = r.scaled ? g_module.linear : g_module.nearest;
        entries[1].binding = 1;
        entries[1].textureView = r.source_view;
        entries[2].binding = 2;
        // The buffer can hold more than this request's uniforms, so the binding is narrowed to its
        // own range.
        entries[2].buffer = r.uniform_buffer;
        entries[2].offset = r.uniform_range.offset;
        entries[2].size = r.uniform_range.size;
        d.layout = g_module.color_layout;
        d.entryCount = 3;
    }
    d.entries = entries;
    return wgpuDeviceCreateBindGroup(platform::gpu::device_handle(), &d);
}

void encode_copy_pass(WGPUCommandEncoder encoder, const EfbCopyRequest& r, WGPURenderPipeline pipeline) {
    // Without a target there is nothing to draw into or clear, so no pass is encoded.
    if (r.target == nullptr) return;
    WGPUBindGroup group = pipeline != nullptr ? copy_bind_group(r) : nullptr;
    encode_target_pass(encoder, r.target->attachment_view, "TexCopyConv Pass", "EFB copy convert", pipeline, group);
}

}  // namespace

// Wider than kDepthRows: 22, 48, 57, 58 and 60 count as depth here but have no conversion.
// copy_bind_group relies on this to choose between the depth and colour bindings.
bool is_z_copy_format(uint32_t f) {
    return f == 17 || f == 19 || f == 22 || f == 48 || f == 57 || f == 58 || f == 60;
}

std::string gx_tex_fmt_name(uint32_t f) {
    switch (f) {
    case 0: return "GX_TF_I4";
    case 1: return "GX_TF_I8";
    case 2: return "GX_TF_IA4";
    case 3: return "GX_TF_IA8";
    case 4: return "GX_TF_RGB565";
    case 5: return "GX_TF_RGB5A3";
    case 6: return "GX_TF_RGBA8";
    case 14: return "GX_TF_CMPR";
    case 17: return "GX_TF_Z8";
    case 19: return "GX_TF_Z16";
    case 22: return "GX_TF_Z24X8";
    case 32: return "GX_CTF_R4";
    case 34: return "GX_CTF_RA4";
    case 35: return "GX_CTF_RA8";
    case 38: return "GX_CTF_YUVA8";
    case 39: return "GX_CTF_A8";
    case 40: return "GX_CTF_R8";
    case 41: return "GX_CTF_G8";
    case 42: return "GX_CTF_B8";
    case 43: return "GX_CTF_RG8";
    case 44: return "GX_CTF_GB8";
    case 48: return "GX_CTF_Z4";
    case 57: return "GX_CTF_Z8M";
    case 58: return "GX_CTF_Z8L";
    case 60: return "GX_CTF_Z16L";
    case 65: return "GX_TF_R8_PC";
    case 67: return "GX_TF_RG8_PC";
    case 70: return "GX_TF_RGBA8_PC";
    case 78: return "GX_TF_BC1_PC";
    // An unknown format still gives a usable message: 99 becomes GXTexFmt(99).
    default: return fmt::format("GXTexFmt({})", f);
    }
}

// Builds the same text that conversion_pipeline compiles, but from the constant tables alone, so
// it needs no device, init or lock. Depth formats are answered whatever the device supports, and a
// format without a row gives an empty string.
std::string copy_conversion_shader(uint32_t gx_format) {
    for (const ConversionRow& row : kColorRows)
        if (row.format == gx_format) return color_header() + color_body(row.output);
    for (const ConversionRow& row : kDepthRows)
        if (row.format == gx_format) return depth_header() + row.output;
    return {};
}

// Makes the layouts and samplers that the lazily built pipelines and the bind groups need, so it
// must come before any encode.
void tex_copy_conv_init() {
    WGPUBindGroupLayoutEntry color[3]{};
    color[0].binding = 0;
    color[0].visibility = WGPUShaderStage_Fragment;
    // A filtering binding accepts both the nearest and the linear sampler, so one layout serves
    // scaled and unscaled copies.
    color[0].sampler.type = WGPUSamplerBindingType_Filtering;
    color[1].binding = 1;
    color[1].visibility = WGPUShaderStage_Fragment;
    color[1].texture.sampleType = WGPUTextureSampleType_Float;
    color[1].texture.viewDimension = WGPUTextureViewDimension_2D;
    color[2].binding = 2;
    // The vertex stage reads offset and scale and the fragment stage reads opaqueAlpha, so both
    // need access. In the depth layout below the vertex stage alone uses the uniform.
    color[2].visibility = WGPUShaderStage_Vertex | WGPUShaderStage_Fragment;
    color[2].buffer.type = WGPUBufferBindingType_Uniform;
    g_module.color_layout = create_layout("TexCopyConv Bind Group Layout", color, 3);
    WGPUBindGroupLayoutEntry depth[2]{};
    depth[0].binding = 0;
    depth[0].visibility = WGPUShaderStage_Fragment;
    depth[0].texture.sampleType = WGPUTextureSampleType_Depth;
    depth[0].texture.viewDimension = WGPUTextureViewDimension_2D;
    depth[1].binding = 1;
    depth[1].visibility = WGPUShaderStage_Vertex;
    depth[1].buffer.type = WGPUBufferBindingType_Uniform;
    g_module.depth_layout = create_layout("TexCopyConv Depth Bind Group Layout", depth, 2);

    // The conversion pipelines are built for an RGBA8Unorm target. A format whose texture is made
    // in another one would not match its pipeline in the pass, so this is checked at start and not
    // at the first copy.
    for (const ConversionRow& row : kColorRows)
        if (gpu_format_for_gx(row.format) != WGPUTextureFormat_RGBA8Unorm)
            kLog.fatal("Output format mismatch for {}", gx_tex_fmt_name(row.format));
    std::lock_guard lock(g_module.mutex);
    // Gates the depth rows and both snapshot pipelines from here on. The depth layout above is
    // made either way, but no depth conversion is built with it while this is false.
    g_module.depth_copies = platform::gpu::features().core_features_and_limits;
    if (g_module.depth_copies) {
        g_module.snapshot_layout = create_depth_texture_layout("Depth Snapshot Bind Group Layout", false);
        g_module.snapshot_ms_layout = create_depth_texture_layout("Depth Snapshot MS Bind Group Layout", true);
    }
    g_module.nearest = create_sampler("TexCopyConv Nearest Sampler", WGPUFilterMode_Nearest);
    g_module.linear = create_sampler("TexCopyConv Linear Sampler", WGPUFilterMode_Linear);
}

// Afterwards has_copy_conversion and depth_snapshot_available answer false, since the colour
// layout is null and depth_copies is off.
void tex_copy_conv_shutdown() {
    std::lock_guard lock(g_module.mutex);
    g_module.depth_copies = false;
    for (auto& [format, pipeline] : g_module.pipelines)
        if (pipeline != nullptr) wgpuRenderPipelineRelease(pipeline);
    // The map has to be emptied along with the releases, or a later lookup would return a released
    // pipeline.
    g_module.pipelines.clear();
    drop(g_module.blit, wgpuRenderPipelineRelease);
    drop(g_module.color_layout, wgpuBindGroupLayoutRelease);
    drop(g_module.depth_layout, wgpuBindGroupLayoutRelease);
    drop(g_module.nearest, wgpuSamplerRelease);
    drop(g_module.linear, wgpuSamplerRelease);
    drop(g_module.snapshot, wgpuRenderPipelineRelease);
    drop(g_module.snapshot_ms, wgpuRenderPipelineRelease);
    drop(g_module.snapshot_layout, wgpuBindGroupLayoutRelease);
    drop(g_module.snapshot_ms_layout, wgpuBindGroupLayoutRelease);
}

// Checks for a row without building the pipeline, so asking costs no shader compilation.
bool has_copy_conversion(uint32_t gx_format) {
    std::lock_guard lock(g_module.mutex);
    return g_module.color_layout != nullptr && find_row(gx_format, g_module.depth_copies) != nullptr;
}

void encode_copy_conversion(WGPUCommandEncoder encoder, const EfbCopyRequest& request) {
    WGPURenderPipeline pipeline = conversion_pipeline(request.gx_format);
    // Being asked for a format without a row is treated as a fatal error, so has_copy_conversion
    // should be consulted first.
    if (pipeline == nullptr) kLog.fatal("No copy conversion pipeline for format {}", request.gx_format);
    encode_copy_pass(encoder, request, pipeline);
}

// The shader doesn't depend on gx_format, but copy_bind_group still chooses its layout by it, so
// the request must carry a colour format to fit the blit pipeline.
void encode_copy_blit(WGPUCommandEncoder encoder, const EfbCopyRequest& request) {
    encode_copy_pass(encoder, request, blit_pipeline());
}

bool depth_snapshot_available() {
    std::lock_guard lock(g_module.mutex);
    return g_module.depth_copies;
}

// target_view must be R32Float to match the snapshot pipelines. Where depth can't be sampled the
// pipeline is null, no group is made and the target is cleared to 0.
void encode_depth_snapshot(WGPUCommandEncoder encoder, WGPUTextureView depth_view, uint32_t sample_count,
                           WGPUTextureView target_view) {
    const bool ms = sample_count > 1;
    WGPURenderPipeline pipeline = snapshot_pipeline(ms);
    WGPUBindGroup group = nullptr;
    if (pipeline != nullptr) {
        WGPUBindGroupEntry entry{};
        entry.binding = 0;
        entry.textureView = depth_view;
        WGPUBindGroupDescriptor d{};
        // Must be the layout that snapshot_pipeline used for the same sample count, so both
        // choices hang on ms.
        d.layout = ms ? g_module.snapshot_ms_layout : g_module.snapshot_layout;
        d.entryCount = 1;
        d.entries = &entry;
        group = wgpuDeviceCreateBindGroup(platform::gpu::device_handle(), &d);
    }
    encode_target_pass(encoder, target_view, "Depth Snapshot Pass", "Depth snapshot", pipeline, group);
}

}  // namespace platform::gfx
