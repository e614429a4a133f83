// The palette conversion pipelines and their pass.
//
// Threads: see palette_conversion.h.
#include "platform/texture/palette_conversion.h"

#include <mutex>
#include <string>

#include "platform/base/log.h"
#include "platform/gpu/gpu_device.h"
#include "platform/gpu/gpu_pipelines.h"
#include "platform/gpu/gpu_profiler.h"
#include "platform/gpu/gpu_request.h"
#include "platform/texture/fullscreen_triangle_wgsl.h"
#include "platform/texture/gpu_texture.h"

namespace platform::texture {

namespace {

const platform::LogModule kLog{"platform::gfx::tex_palette_conv"};

// Relies on VertexOutput, positions and uvs, which the shared triangle text must declare ahead of
// it.
constexpr const char* kVertexPart = R"(
@vertex
fn vs_main(@builtin(vertex_index) vi: u32) -> VertexOutput {
    var out: VertexOutput;
    out.pos = vec4f(positions[vi], 0.0, 1.0);
    out.uv = uvs[vi];
    return out;
}
)";

// What differs between the variants. The index member is a WGSL expression pasted into the
// fragment shader; texture_type goes into the shader and sample_type into the bind group layout,
// so the two must agree or the pipeline does not validate.
struct VariantText {
    const char* label;
    const char* texture_type;
    const char* index;
    WGPUTextureSampleType sample_type;
};

// Rows are found by PaletteConvVariant value, so their order must follow that enum. The float rows
// undo normalisation: an 8-bit index 200 is read as 200/255 and scaled by 255, a 4-bit index 7 as
// 7/15 and scaled by 15.
constexpr VariantText kVariants[3] = {
    {"TexPaletteConv Direct", "texture_2d<i32>", "texel.r", WGPUTextureSampleType_Sint},
    {"TexPaletteConv FromFloat8", "texture_2d<f32>", "i32(texel.r * 255.0)", WGPUTextureSampleType_UnfilterableFloat},
    {"TexPaletteConv FromFloat4", "texture_2d<f32>", "i32(texel.r * 15.0)", WGPUTextureSampleType_UnfilterableFloat},
};

// A variant's pipeline is made on first use: on a CPU adapter each costs
// milliseconds of shader compilation, and most frames convert no palette.
struct State {
    std::mutex mutex;  // the variants and their texts are made by whichever thread asks first
    PaletteConvVariantRecord variants[3];
    // Created by init and shared by the bind groups of all variants.
    WGPUSampler sampler = nullptr;
    // Kept when init or shutdown drops the pipelines, so pointers handed out by palette_conv_wgsl
    // stay valid.
    std::string wgsl[3];
};

State g_state;

// Joins the triangle text, the vertex part and a fragment shader for one variant. The binding
// numbers must match the layout in create_variant. The uv is scaled to a whole texel, so 0.51 on a
// 64 texel wide source gives 32.64 and reads column 32. Both reads use textureLoad because
// blending two indices would select an unrelated colour.
std::string variant_wgsl(const VariantText& v) {
    return std::string(kFullscreenTriangleWgsl) + kVertexPart +
           "\n@group(0) @binding(0) var src_samp: sampler;\n"
           "@group(0) @binding(1) var src: " + v.texture_type + ";\n"
           "@group(0) @binding(2) var tlut: texture_2d<f32>;\n\n"
           "@fragment\n"
           "fn fs_main(in: VertexOutput) -> @location(0) vec4f {\n"
           "    let texSize = vec2f(textureDimensions(src));\n"
           "    let coord = vec2i(floor(in.uv * texSize));\n"
           "    let texel = textureLoad(src, coord, 0);\n"
           "    return textureLoad(tlut, vec2i(" + v.index + ", 0), 0);\n"
           "}\n";
}

void release_variant(PaletteConvVariantRecord& record) {
    if (record.pipeline != nullptr) wgpuRenderPipelineRelease(record.pipeline);
    if (record.layout != nullptr) wgpuBindGroupLayoutRelease(record.layout);
    // Back to null handles: a null layout is what tells palette_conv_variant to build the variant
    // again.
    record = PaletteConvVariantRecord{};
}

// Builds the layout and pipeline that the returned record then owns; release_variant is their
// counterpart.
PaletteConvVariantRecord create_variant(const VariantText& v, const std::string& wgsl) {
    WGPUDevice device = platform::gpu::device_handle();
    WGPUShaderModule module = platform::gpu::create_wgsl_module(v.label, wgsl);

    WGPUBindGroupLayoutEntry entries[3]{};
    entries[0].binding = 0;
    entries[0].visibility = WGPUShaderStage_Fragment;
    // WebGPU does not let a filtering sampler work with integer or unfilterable float textures,
    // which are the source types used here.
    entries[0].sampler.type = WGPUSamplerBindingType_NonFiltering;
    entries[1].binding = 1;
    entries[1].visibility = WGPUShaderStage_Fragment;
    entries[1].texture.sampleType = v.sample_type;
    entries[1].texture.viewDimension = WGPUTextureViewDimension_2D;
    entries[2].binding = 2;
    entries[2].visibility = WGPUShaderStage_Fragment;
    entries[2].texture.sampleType = WGPUTextureSampleType_Float;
    entries[2].texture.viewDimension = WGPUTextureViewDimension_2D;
    const std::string layout_label = fmt::format("{} Bind Group Layout", v.label);
    WGPUBindGroupLayoutDescriptor layout_desc{};
    layout_desc.label = platform::gpu::string_view(layout_label.c_str());
    layout_desc.entryCount = 3;
    layout_desc.entries = entries;
    PaletteConvVariantRecord record;
    record.layout = wgpuDeviceCreateBindGroupLayout(device, &layout_desc);

    WGPUPipelineLayout pipeline_layout = platform::gpu::create_pipeline_layout(record.layout);
    // The pipeline is tied to RGBA8Unorm, so a conversion's destination must be a render target of
    // that format.
    record.pipeline = platform::gpu::create_fullscreen_pipeline(v.label, pipeline_layout, module, "fs_main",
                                                                WGPUTextureFormat_RGBA8Unorm, nullptr);
    // The pipeline holds its own references to the pipeline layout and the module, so the local
    // ones can go.
    wgpuPipelineLayoutRelease(pipeline_layout);
    wgpuShaderModuleRelease(module);
    return record;
}

}  // namespace

// Releases what an earlier call left before making the sampler, so a repeated init does not leak
// and variants are rebuilt on the current device. Pipelines are not made here.
void tex_palette_conv_init() {
    std::lock_guard lock(g_state.mutex);
    for (PaletteConvVariantRecord& record : g_state.variants) release_variant(record);
    if (g_state.sampler != nullptr) wgpuSamplerRelease(g_state.sampler);
    WGPUSamplerDescriptor sampler{};
    sampler.label = platform::gpu::string_view("TexPaletteConv Sampler");
    sampler.magFilter = WGPUFilterMode_Nearest;
    sampler.minFilter = WGPUFilterMode_Nearest;
    sampler.lodMinClamp = 0.0f;
    sampler.lodMaxClamp = 32.0f;
    sampler.maxAnisotropy = 1;
    g_state.sampler = wgpuDeviceCreateSampler(platform::gpu::device_handle(), &sampler);
}

void tex_palette_conv_shutdown() {
    std::lock_guard lock(g_state.mutex);
    for (PaletteConvVariantRecord& record : g_state.variants) release_variant(record);
    if (g_state.sampler != nullptr) wgpuSamplerRelease(g_state.sampler);
    // Cleared so that a second shutdown, or a later init, does not release the same sampler twice.
    g_state.sampler = nullptr;
}

// The reference points into the shared state and is read after the lock is gone. Init and shutdown
// reset the record behind it, so neither may run while a caller still uses it.
const PaletteConvVariantRecord& palette_conv_variant(uint8_t index) {
    if (index >= 3) kLog.fatal("invalid palette conv variant {}", index);
    std::lock_guard lock(g_state.mutex);
    PaletteConvVariantRecord& record = g_state.variants[index];
    if (record.layout == nullptr) {  // not made yet; a pipeline that failed is not tried again
        // The text may already exist, because palette_conv_wgsl can fill it without making a
        // pipeline.
        if (g_state.wgsl[index].empty()) g_state.wgsl[index] = variant_wgsl(kVariants[index]);
        record = create_variant(kVariants[index], g_state.wgsl[index]);
    }
    return record;
}

// Needs no device: it only builds the text. The pointer stays good because a filled string is not
// changed again.
const char* palette_conv_wgsl(uint8_t index) {
    if (index >= 3) kLog.fatal("invalid palette conv variant {}", index);
    std::lock_guard lock(g_state.mutex);
    if (g_state.wgsl[index].empty()) g_state.wgsl[index] = variant_wgsl(kVariants[index]);
    return g_state.wgsl[index].c_str();
}

// Records one render pass into the caller's encoder and leaves submitting to the caller. The
// variant is fetched before the textures are checked, so a bad variant number is fatal even when a
// texture is missing; a missing texture or failed pipeline records nothing.
void encode_palette_conversion(WGPUCommandEncoder encoder, const PaletteConversion& conversion) {
    const PaletteConvVariantRecord& variant = palette_conv_variant(conversion.variant);
    if (!conversion.source || !conversion.destination || !conversion.palette || variant.pipeline == nullptr) return;
    WGPUBindGroupEntry entries[3]{};
    entries[0].binding = 0;
    entries[0].sampler = g_state.sampler;
    entries[1].binding = 1;
    entries[1].textureView = conversion.source->view;
    entries[2].binding = 2;
    entries[2].textureView = conversion.palette->view;
    WGPUBindGroupDescriptor group_desc{};
    group_desc.layout = variant.layout;
    group_desc.entryCount = 3;
    group_desc.entries = entries;
    WGPUBindGroup group = wgpuDeviceCreateBindGroup(platform::gpu::device_handle(), &group_desc);

    const WGPURenderPassColorAttachment color =
        platform::gpu::overwritten_target(conversion.destination->attachment_view);
    WGPURenderPassDescriptor pass_desc{};
    pass_desc.label = platform::gpu::string_view("TexPaletteConv Pass");
    pass_desc.colorAttachmentCount = 1;
    pass_desc.colorAttachments = &color;
    pass_desc.timestampWrites = platform::gpu_profiler_pass_timestamps("Palette convert");
    WGPURenderPassEncoder pass = wgpuCommandEncoderBeginRenderPass(encoder, &pass_desc);
    wgpuRenderPassEncoderSetPipeline(pass, variant.pipeline);
    wgpuRenderPassEncoderSetBindGroup(pass, 0, group, 0, nullptr);
    // Three vertices without a vertex buffer: the shader picks positions and uvs by vertex index.
    wgpuRenderPassEncoderDraw(pass, 3, 1, 0, 0);
    wgpuRenderPassEncoderEnd(pass);
    wgpuRenderPassEncoderRelease(pass);
    // The recorded commands keep the bind group alive, so the local reference can be dropped
    // before submission.
    wgpuBindGroupRelease(group);
}

}  // namespace platform::texture
