// GX and EFB clear render pipelines, and the encoding of recorded GX draws.
//
// Threads: see gx_pipeline.h.
#include "platform/gfx/gx_pipeline.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include <fmt/format.h>

#include "platform/base/log.h"
#include "platform/gfx/frame_execution.h"
#include "platform/gfx/pipelines.h"
#include "platform/gfx/renderer.h"
#include "platform/gfx/texture_bindings.h"
#include "platform/gpu/gpu_device.h"
#include "platform/gpu/gpu_pipelines.h"
#include "platform/gpu/gpu_request.h"
#include "platform/gx/blend_modes.h"
#include "platform/gx/uniform_layout.h"

namespace platform::gx {

namespace {

// Turns byte-encoded pipeline configurations into WebGPU render pipelines and replays recorded
// draws with them. install_pipeline_builders registers a builder and a check per shader type. The
// GX builder goes through create_pipeline, which plans one or two variants and gives each its own
// shader module and pipeline. The clear builder generates its small shader as text. When a pass is
// encoded, encode_draw looks a pipeline up by its id, binds what changed since the previous draw
// and issues the draw. It shares g_bound with forget_pass_bindings, which has to run for each new
// pass.
const platform::LogModule kLog{"platform::gx"};

// Moves the factors that read the fragment's alpha to the shader's second output, which leaves the
// first output's alpha free for the destination alpha. Factors such as One or Dst pass through
// unchanged.
WGPUBlendFactor to_second_source(WGPUBlendFactor f) {
    if (f == WGPUBlendFactor_SrcAlpha) return WGPUBlendFactor_Src1Alpha;
    if (f == WGPUBlendFactor_OneMinusSrcAlpha) return WGPUBlendFactor_OneMinusSrc1Alpha;
    return f;
}

// Returns null when the shader module cannot be built. Otherwise the module's reference passes to
// create_render_pipeline, which releases it, so it must not be released here.
WGPURenderPipeline create_variant(const PipelineConfig& config, const platform::gfx::RenderTargetLayout& layout,
                                  PipelineVariant variant, uint64_t id, const char* name) {
    WGPUShaderModule module =
        build_shader_module(platform::gpu::device_handle(), config.shader, layout, variant.output_variant);
    if (module == nullptr) return nullptr;
    return create_render_pipeline(config, layout, variant, module, fmt::format("GX Pipeline {:x} {}", id, name));
}

platform::gfx::CompiledPipeline build_gx(const std::vector<uint8_t>& bytes, const platform::gfx::RenderTargetLayout& layout) {
    // The size test has to come before the memcpy, which reads a whole PipelineConfig from the
    // vector. Bytes of any other length give an empty result.
    if (bytes.size() != sizeof(PipelineConfig)) return {};
    PipelineConfig config;
    std::memcpy(&config, bytes.data(), sizeof config);
    return create_pipeline(config, layout);
}

// Takes the same bytes as build_gx but creates nothing on the device. On a size mismatch `why` is
// written through, so it must point to a string.
bool check_gx(const std::vector<uint8_t>& bytes, std::string* why) {
    if (bytes.size() != sizeof(PipelineConfig)) {
        *why = fmt::format("{} bytes", bytes.size());
        return false;
    }
    PipelineConfig c;
    std::memcpy(&c, bytes.data(), sizeof c);
    return pipeline_config_usable(c, why);
}

bool check_clear(const std::vector<uint8_t>& bytes, std::string* why) {
    platform::gfx::clear::PipelineConfig c;
    if (bytes.size() != sizeof c) {
        *why = fmt::format("{} bytes", bytes.size());
        return false;
    }
    std::memcpy(&c, bytes.data(), sizeof c);
    return clear_pipeline_config_usable(c, why);
}

// Whole depth units for the device; a bias past any depth range stays finite.
int32_t depth_bias_units(float bias) {
    // NaN and the infinities give no bias, since converting them to an integer is undefined.
    if (!std::isfinite(bias)) return 0;
    // Rounds away from zero so that a small bias is not lost: 0.25 becomes 1 and -0.25 becomes -1.
    // The clamp comes before the cast because a float outside the integer's range has no defined
    // conversion.
    const float whole = std::clamp(bias < 0.0f ? std::floor(bias) : std::ceil(bias), -kMaxDepthBiasUnits,
                                   kMaxDepthBiasUnits);
    return static_cast<int32_t>(whole);
}

platform::gfx::CompiledPipeline build_clear(const std::vector<uint8_t>& bytes,
                                            const platform::gfx::RenderTargetLayout& layout) {
    if (bytes.size() != sizeof(platform::gfx::clear::PipelineConfig)) return {};
    platform::gfx::clear::PipelineConfig config;
    std::memcpy(&config, bytes.data(), sizeof config);
    // A clear is drawn with one pipeline, so the alpha prepass slot stays null.
    return {create_clear_pipeline(config, layout), nullptr};
}

// What encode_draw last bound in the pass being encoded (render thread only):
// consecutive draws mostly share their uniforms and textures, and a bind group
// set again with the same window costs the library's validation for nothing.
struct PassBindings {
    std::optional<uint32_t> uniform_offset;    // of the window in kUniformGroup
    std::optional<uint32_t> draw_data_offset;  // of the window in kDrawDataGroup
    uint64_t texture_group = 0;  // 0: the empty group, bound as the pass begins
};
// There is one record for whichever pass is being encoded, not one per encoder. Bind groups do not
// carry over from one WebGPU pass to the next, so a record kept across passes would skip bindings
// that the new pass needs.
PassBindings g_bound;

// Binds the uniform buffer's window at `offset` to `group` unless the pass has it there.
void bind_window(WGPURenderPassEncoder encoder, GxBindGroup group, uint32_t offset, uint32_t size,
                 std::optional<uint32_t>& bound) {
    // An empty optional equals no offset, so the first draw of a pass binds its window even at
    // offset 0. The size is not compared, so each `bound` slot must be used with one size only, as
    // encode_draw does.
    if (bound == offset) return;
    WGPUBindGroup window = platform::gfx::uniform_window(offset, size);
    wgpuRenderPassEncoderSetBindGroup(encoder, group, window, 0, nullptr);
    // uniform_window hands over a reference. The encoder keeps its own, so this one can go at
    // once.
    wgpuBindGroupRelease(window);
    bound = offset;
}

}  // namespace

// Factors 2 and 3 mean the colour of the other side: as a source factor, 2 reads the destination,
// and as a destination factor it reads the source. The remaining factors are the same on both
// sides. Values above 7 are fatal.
WGPUBlendFactor blend_factor(uint32_t factor, bool destination) {
    switch (factor) {
    case 0: return WGPUBlendFactor_Zero;
    case 1: return WGPUBlendFactor_One;
    case 2: return destination ? WGPUBlendFactor_Src : WGPUBlendFactor_Dst;
    case 3: return destination ? WGPUBlendFactor_OneMinusSrc : WGPUBlendFactor_OneMinusDst;
    case 4: return WGPUBlendFactor_SrcAlpha;
    case 5: return WGPUBlendFactor_OneMinusSrcAlpha;
    case 6: return WGPUBlendFactor_DstAlpha;
    case 7: return WGPUBlendFactor_OneMinusDstAlpha;
    default: kLog.fatal("invalid blend factor {}", factor);
    }
}

WGPUBlendState blend_state(const PipelineConfig& c, bool dual_source) {
    // The starting value, source times one plus destination times zero, replaces the target.
    // kBlendNone keeps it.
    WGPUBlendComponent color{WGPUBlendOperation_Add, WGPUBlendFactor_One, WGPUBlendFactor_Zero};
    switch (c.blend_mode) {
    case kBlendNone: break;
    case kBlendFactors:
        color.srcFactor = blend_factor(c.blend_src, false);
        color.dstFactor = blend_factor(c.blend_dst, true);
        break;
    // Only the logic ops that can be written as a blend are accepted. Noop, for example, is source
    // times zero plus destination times one, which leaves the target as it was.
    case kBlendLogic:
        switch (c.logic_op) {
        case kLogicClear: color = {WGPUBlendOperation_Add, WGPUBlendFactor_Zero, WGPUBlendFactor_Zero}; break;
        case kLogicCopy: color = {WGPUBlendOperation_Add, WGPUBlendFactor_One, WGPUBlendFactor_Zero}; break;
        case kLogicNoop: color = {WGPUBlendOperation_Add, WGPUBlendFactor_Zero, WGPUBlendFactor_One}; break;
        default: kLog.fatal("unsupported logic op {}", c.logic_op);
        }
        break;
    // ReverseSubtract is destination minus source: 0.75 in the target and 0.25 from the shader
    // leave 0.5.
    case kBlendSubtract: color = {WGPUBlendOperation_ReverseSubtract, WGPUBlendFactor_One, WGPUBlendFactor_One}; break;
    default: kLog.fatal("unsupported blend mode {}", c.blend_mode);
    }
    // Runs after the switch so that it sees the factors finally chosen.
    if (dual_source) {
        color.srcFactor = to_second_source(color.srcFactor);
        color.dstFactor = to_second_source(color.dstFactor);
    }
    WGPUBlendState state{color, color};
    // 0xFFFFFFFF means no destination alpha. Otherwise the stored alpha is the shader's alpha
    // times the blend constant, which encode_draw sets to dst_alpha / 255. The result equals the
    // constant only where the shader puts out an alpha of 1, or where the constant is 0.
    if (c.dst_alpha != 0xFFFFFFFF) state.alpha = {WGPUBlendOperation_Add, WGPUBlendFactor_Constant, WGPUBlendFactor_Zero};
    return state;
}

// The ordered tests swap direction, so 1 gives Greater and 6 gives LessEqual. Never, Equal,
// NotEqual and Always read the same both ways and stay.
WGPUCompareFunction depth_compare_function(uint32_t depth_func) {
    // Mirrored: GX depth runs opposite to WebGPU's.
    switch (depth_func) {
    case 0: return WGPUCompareFunction_Never;
    case 1: return WGPUCompareFunction_Greater;
    case 2: return WGPUCompareFunction_Equal;
    case 3: return WGPUCompareFunction_GreaterEqual;
    case 4: return WGPUCompareFunction_Less;
    case 5: return WGPUCompareFunction_NotEqual;
    case 6: return WGPUCompareFunction_LessEqual;
    case 7: return WGPUCompareFunction_Always;
    default: kLog.fatal("invalid depth fn {}", depth_func);
    }
}

// Front and back follow the clockwise winding set in create_render_pipeline. For kCullAll the
// result alone would draw both faces; the zero sample mask there is what hides them.
WGPUCullMode cull_mode(uint32_t mode) {
    switch (mode) {
    case 0: return WGPUCullMode_None;
    case 1: return WGPUCullMode_Front;
    case 2: return WGPUCullMode_Back;
    case kCullAll: return WGPUCullMode_None;  // the pipeline writes no sample instead
    default: kLog.fatal("unsupported cull mode {}", mode);
    }
}

// Consumes the module's reference whether or not the pipeline could be created. The variant
// decides which of colour, alpha and depth are written; blending, depth test and culling come from
// the configuration.
WGPURenderPipeline create_render_pipeline(const PipelineConfig& c, const platform::gfx::RenderTargetLayout& layout,
                                          PipelineVariant v, WGPUShaderModule module, const std::string& label) {
    // With the depth test off nothing writes depth, even if the variant asks for it.
    const bool depth_writes = c.depth_compare == 1 && v.depth_write == 1;
    WGPUDepthStencilState depth{};
    if (layout.depth_format != 0) {
        depth.format = static_cast<WGPUTextureFormat>(layout.depth_format);
        depth.depthWriteEnabled = depth_writes ? WGPUOptionalBool_True : WGPUOptionalBool_False;
        // A pipeline with a depth attachment must still name a comparison, so a disabled test
        // becomes one that passes for every fragment.
        depth.depthCompare = c.depth_compare == 1 ? depth_compare_function(c.depth_func) : WGPUCompareFunction_Always;
        depth.stencilReadMask = 0xFFFFFFFF;
        depth.stencilWriteMask = 0xFFFFFFFF;
        // The bias and its slope change sign because the depth direction is mirrored. The sign is
        // changed before the rounding: a bias of 1.5 becomes -1.5 and then -2 units.
        depth.depthBias = depth_bias_units(-c.depth_bias);
        depth.depthBiasSlopeScale = -c.depth_bias_slope;
        // Devices limited to compatibility mode accept no depth bias clamp other than 0.
        depth.depthBiasClamp = platform::gpu::features().core_features_and_limits ? c.depth_bias_clamp : 0.0f;
    }
    const WGPUBlendState blend = blend_state(c, v.output_variant == 2);
    WGPUColorTargetState targets[8]{};
    // Keeps the count within the eight elements of `targets`.
    const uint32_t count = layout.color_count < 8 ? layout.color_count : 8;
    for (uint32_t i = 0; i < count; ++i) {
        targets[i].format = static_cast<WGPUTextureFormat>(layout.colors[i].format);
        if (i == 0) {
            // Only the first target blends. `blend`, `depth`, `targets` and `fragment` are passed
            // by address and must live until the pipeline is created.
            targets[i].blend = &blend;
            targets[i].writeMask = (v.color_write ? WGPUColorWriteMask_Red | WGPUColorWriteMask_Green |
                                                        WGPUColorWriteMask_Blue
                                                  : 0) |
                                   (v.alpha_write ? WGPUColorWriteMask_Alpha : 0);
        } else {
            // Normals are written only by draws that also write depth, so the stored normal
            // belongs to the surface whose depth is stored. Other extra targets are left
            // untouched.
            targets[i].writeMask = layout.colors[i].kind == 1 && depth_writes ? WGPUColorWriteMask_All : 0;
        }
    }
    WGPUFragmentState fragment{};
    fragment.module = module;
    fragment.entryPoint = platform::gpu::string_view("fs_main");
    fragment.targetCount = count;
    fragment.targets = targets;
    WGPURenderPipelineDescriptor d{};
    d.label = WGPUStringView{label.data(), label.size()};
    const UniformLayout uniforms = compute_uniform_layout(c.shader);
    // Direct and indirect texture maps are joined as bit masks, so a map used both ways appears
    // only once.
    d.layout = pipeline_layout(texture_map_count(static_cast<uint8_t>(uniforms.texmaps_used | uniforms.ind_texmaps)));
    d.vertex.module = module;
    d.vertex.entryPoint = platform::gpu::string_view("vs_main");
    d.primitive.topology = WGPUPrimitiveTopology_TriangleList;
    d.primitive.frontFace = WGPUFrontFace_CW;
    d.primitive.cullMode = cull_mode(c.cull_mode);
    // The pipeline must agree with its pass about having a depth attachment, so a layout without
    // one gets no depth state.
    d.depthStencil = layout.depth_format != 0 ? &depth : nullptr;
    d.multisample.count = layout.sample_count;
    // Culling every face has no WebGPU mode: such a pipeline covers no sample.
    d.multisample.mask = c.cull_mode == kCullAll ? 0 : 0xFFFFFFFF;
    d.fragment = &fragment;
    WGPURenderPipeline pipeline = wgpuDeviceCreateRenderPipeline(platform::gpu::device_handle(), &d);
    wgpuShaderModuleRelease(module);
    return pipeline;
}

// Decides how a constant destination alpha is written without disturbing the blend. The difficulty
// is that the alpha to store differs from the fragment alpha that the blend factors may read. Take
// dst_alpha 128, both updates on, blend mode 1 and factors 4 and 5: with dual source blending and
// one colour target this gives output variant 2, otherwise a prepass.
VariantPlan plan_variants(const PipelineConfig& c, const platform::gfx::RenderTargetLayout& layout,
                          bool dual_source_blending) {
    VariantPlan plan;
    plan.main = {0, c.color_update, c.alpha_update, c.depth_update};
    // A destination alpha of 0 needs no special output: the blend constant is then 0, and so is
    // its product with whatever alpha the shader writes.
    if (c.alpha_update == 1 && c.dst_alpha != 0xFFFFFFFF && c.dst_alpha != 0) {
        // Factors 4 and 5 are the two that read the fragment's alpha; 6 and 7 read the target's.
        const bool reads_alpha = c.blend_src == 4 || c.blend_src == 5 || c.blend_dst == 4 || c.blend_dst == 5;
        if (c.color_update == 0 || c.blend_mode != 1 || !reads_alpha) {
            // Nothing in the blend depends on the fragment's alpha here, so a single output can
            // carry a different one.
            plan.main.output_variant = 1;
        } else if (dual_source_blending && layout.color_count == 1) {
            // WebGPU allows second source factors only in a pipeline with a single colour target,
            // hence the test of color_count.
            plan.main.output_variant = 2;
        } else {
            plan.prepass = true;
            // The prepass writes alpha alone. It leaves depth as it was, so the main draw is
            // tested against the same depth values.
            plan.alpha = {1, 0, c.alpha_update, 0};
            // The main draw must not overwrite the alpha that the prepass stored.
            plan.main.alpha_write = 0;
        }
    }
    return plan;
}

platform::gfx::CompiledPipeline create_pipeline(const PipelineConfig& config,
                                                const platform::gfx::RenderTargetLayout& layout) {
    // The id is used here only in the pipelines' labels.
    const uint64_t id = platform::gfx::pipeline_id(
        platform::gfx::config_key(platform::gfx::ShaderType::Gx, &config, sizeof config), layout);
    const VariantPlan plan = plan_variants(config, layout, platform::gpu::features().dual_source_blending);
    WGPURenderPipeline alpha = nullptr;
    if (plan.prepass) {
        alpha = create_variant(config, layout, plan.alpha, id, "alpha");
        // Both variants are needed to draw correctly, so a failed prepass gives an empty result
        // rather than a main pipeline alone.
        if (alpha == nullptr) return {};
    }
    WGPURenderPipeline main = create_variant(config, layout, plan.main, id, "main");
    if (main == nullptr) {
        // The alpha pipeline is already created at this point and would leak if it were not
        // released.
        if (alpha != nullptr) wgpuRenderPipelineRelease(alpha);
        return {};
    }
    return {main, alpha};
}

// Declares an output only for targets that the clear writes, since WebGPU requires a shader output
// for every target with a nonzero write mask. The conditions here must therefore stay in step with
// the masks in create_clear_pipeline.
std::string clear_shader_source(const platform::gfx::clear::PipelineConfig& config,
                                const platform::gfx::RenderTargetLayout& layout) {
    // One triangle with corners (-1, 1), (-1, -3) and (3, 1) covers the whole clip square, so no
    // vertex buffer is needed. Its depth of 0 lands on the viewport's minimum depth, which is thus
    // the value a depth clear stores.
    std::string text =
        "struct VertexOutput {\n    @builtin(position) pos: vec4<f32>,\n};\n"
        "var<private> pos: array<vec2<f32>, 3> = array<vec2<f32>, 3>(\n"
        "    vec2<f32>(-1.0, 1.0), vec2<f32>(-1.0, -3.0), vec2<f32>(3.0, 1.0));\n"
        "@vertex\nfn vs_main(@builtin(vertex_index) vtxIdx: u32) -> VertexOutput {\n"
        "    var out: VertexOutput;\n    out.pos = vec4<f32>(pos[vtxIdx], 0.0, 1.0);\n    return out;\n}\n";
    std::string members, statements;
    if (config.color != 0 || config.alpha == 1) {
        members += fmt::format("    @location({}) color: vec4f,\n", 0);
        // The output is plain white because blending multiplies it by the blend constant, which
        // holds the actual clear colour. One pipeline thus serves every colour.
        statements += "    out.color = vec4f(1.0);\n";
    }
    if (config.depth == 1) {
        for (uint32_t k = 0; k < layout.color_count && k < 8; ++k) {
            // The location is the target's own index, so skipped targets leave gaps. Kinds 0 and 1
            // with a depth clear give `color` at 0 and `normal1` at 1.
            if (layout.colors[k].kind != 1) continue;
            members += fmt::format("    @location({0}) normal{0}: vec4f,\n", k);
            statements += fmt::format("    out.normal{} = vec4f(0.0);\n", k);
        }
    }
    if (!members.empty()) {
        text += fmt::format(
            "\nstruct FragmentOutput {{\n{0}}};\n@fragment\nfn fs_main() -> FragmentOutput {{\n    var out: "
            "FragmentOutput;\n{1}    return out;\n}}\n",
            members, statements);
    } else {
        // A clear that writes depth alone still gets a fragment entry point, because the pipeline
        // names fs_main in any case.
        text += "\n@fragment\nfn fs_main() {\n}\n";
    }
    return text;
}

WGPUColorWriteMask clear_write_mask(uint8_t color, uint8_t alpha) {
    if (color && alpha) return WGPUColorWriteMask_All;
    if (color) return WGPUColorWriteMask_Red | WGPUColorWriteMask_Green | WGPUColorWriteMask_Blue;
    if (alpha) return WGPUColorWriteMask_Alpha;
    return WGPUColorWriteMask_None;
}

WGPURenderPipeline create_clear_pipeline(const platform::gfx::clear::PipelineConfig& config,
                                         const platform::gfx::RenderTargetLayout& layout) {
    WGPUDevice device = platform::gpu::device_handle();
    WGPUShaderModule module = platform::gpu::create_wgsl_module("EFB Clear Module", clear_shader_source(config, layout));
    WGPUPipelineLayoutDescriptor pl{};
    // The shader reads no resources, so the layout has no bind groups.
    WGPUPipelineLayout empty_layout = wgpuDeviceCreatePipelineLayout(device, &pl);
    // Stores source times constant, with nothing kept of the old value.
    const WGPUBlendState blend{{WGPUBlendOperation_Add, WGPUBlendFactor_Constant, WGPUBlendFactor_Zero},
                               {WGPUBlendOperation_Add, WGPUBlendFactor_Constant, WGPUBlendFactor_Zero}};
    WGPUColorTargetState targets[8]{};
    const uint32_t count = layout.color_count < 8 ? layout.color_count : 8;
    for (uint32_t i = 0; i < count; ++i) {
        targets[i].format = static_cast<WGPUTextureFormat>(layout.colors[i].format);
        // Normals are reset together with depth, matching the rule by which GX draws write them.
        targets[i].writeMask = config.depth == 1 && layout.colors[i].kind == 1 ? WGPUColorWriteMask_All : 0;
    }
    if (count > 0) {
        // Replaces the mask that the loop gave the first target, so this one follows the colour
        // and alpha switches and not the depth switch. It has to stay after the loop.
        targets[0].writeMask = clear_write_mask(config.color, config.alpha);
        targets[0].blend = &blend;
    }
    WGPUFragmentState fragment{};
    fragment.module = module;
    fragment.entryPoint = platform::gpu::string_view("fs_main");
    fragment.targetCount = count;
    fragment.targets = targets;
    WGPUDepthStencilState depth{};
    if (layout.depth_format != 0) {
        depth.format = static_cast<WGPUTextureFormat>(layout.depth_format);
        depth.depthWriteEnabled = config.depth == 1 ? WGPUOptionalBool_True : WGPUOptionalBool_False;
        // A clear replaces the stored depth whatever it was, so the comparison must not reject
        // anything.
        depth.depthCompare = WGPUCompareFunction_Always;
        depth.stencilReadMask = 0xFFFFFFFF;
        depth.stencilWriteMask = 0xFFFFFFFF;
    }
    const std::string label = fmt::format("EFB Clear Pipeline (color {}, alpha {}, depth {})", config.color != 0,
                                          config.alpha != 0, config.depth != 0);
    WGPURenderPipelineDescriptor d{};
    d.label = WGPUStringView{label.data(), label.size()};
    d.layout = empty_layout;
    d.vertex.module = module;
    d.vertex.entryPoint = platform::gpu::string_view("vs_main");
    d.primitive.topology = WGPUPrimitiveTopology_TriangleList;
    d.primitive.cullMode = WGPUCullMode_None;
    d.depthStencil = layout.depth_format != 0 ? &depth : nullptr;
    d.multisample.count = layout.sample_count;
    d.multisample.mask = 0xFFFFFFFF;
    d.fragment = &fragment;
    WGPURenderPipeline pipeline = wgpuDeviceCreateRenderPipeline(device, &d);
    wgpuPipelineLayoutRelease(empty_layout);
    wgpuShaderModuleRelease(module);
    return pipeline;
}

// Call it as a pass begins, before its first draw. The reset record says that the empty texture
// group is bound, so the start of the pass has to bind that group for this to hold.
void forget_pass_bindings() { g_bound = PassBindings{}; }

// Encodes one recorded draw into the current pass, setting only the bindings that differ from the
// previous draw's.
void encode_draw(const DrawRecord& draw, uint32_t immediate_offset, WGPURenderPassEncoder encoder) {
    platform::gfx::CompiledPipeline compiled;
    // A draw whose pipeline is not available is dropped before anything is bound, so g_bound still
    // describes the encoder.
    if (!platform::gfx::get_pipeline(draw.pipeline_id, compiled)) return;
    const platform::gfx::SharedResources& shared = platform::gfx::shared_resources();
    const bool immediate = platform::gfx::immediate_data_available();
    // The draw's own data goes straight into the encoder where immediate data is available.
    // Elsewhere it is read from a second window of the uniform buffer, at immediate_offset.
    if (immediate) wgpuRenderPassEncoderSetImmediateData(encoder, 0, draw.draw_data, sizeof draw.draw_data);
    bind_window(encoder, kUniformGroup, draw.uniforms.offset, platform::gfx::kUniformWindowBytes, g_bound.uniform_offset);
    if (!immediate)
        bind_window(encoder, kDrawDataGroup, immediate_offset, platform::gfx::kImmediateBlockBytes,
                    g_bound.draw_data_offset);
    if (draw.texture_bind_group != g_bound.texture_group) {
        // A draw that samples no map takes the empty group back: its pipeline's
        // texture group holds no map, unlike the group of the draw before it.
        if (draw.texture_bind_group == 0) {
            if (WGPUBindGroup empty = empty_texture_bind_group()) {
                wgpuRenderPassEncoderSetBindGroup(encoder, kTextureGroup, empty, 0, nullptr);
                // The record changes only after a group was really set, here and below, so a
                // lookup that finds nothing is tried again by the next draw.
                g_bound.texture_group = 0;
            }
        } else if (WGPUBindGroup group = platform::gfx::find_bind_group(draw.texture_bind_group)) {
            wgpuRenderPassEncoderSetBindGroup(encoder, kTextureGroup, group, 0, nullptr);
            // find_bind_group hands over a reference, while the empty group above is only borrowed
            // and is not released.
            wgpuBindGroupRelease(group);
            g_bound.texture_group = draw.texture_bind_group;
        }
    }
    if (!draw.indices.empty()) {
        // The buffer is bound from the draw's own offset, so the indexed draw below starts at
        // index 0.
        wgpuRenderPassEncoderSetIndexBuffer(encoder, shared.buffers[platform::gfx::kIndexBuffer], WGPUIndexFormat_Uint16,
                                            draw.indices.offset, draw.indices.size);
    }
    if (draw.dst_alpha != 0xFFFFFFFF) {
        // Only the alpha part matters, because no colour factor chosen by blend_state reads the
        // constant. A dst_alpha of 128 gives about 0.502.
        const WGPUColor constant{0.0, 0.0, 0.0, static_cast<double>(draw.dst_alpha) / 255.0};
        wgpuRenderPassEncoderSetBlendConstant(encoder, &constant);
    }
    // Shared by both variants, so the prepass and the main draw cover exactly the same geometry.
    auto issue = [&] {
        if (draw.index_count != 0) {
            wgpuRenderPassEncoderDrawIndexed(encoder, draw.index_count, draw.instance_count, 0, 0, 0);
        } else {
            wgpuRenderPassEncoderDraw(encoder, draw.vertex_count, draw.instance_count, 0, 0);
        }
    };
    // The prepass has to come first. The main draw may write depth, and under a strict comparison
    // such as Greater the same triangles would then fail against their own depth and store no
    // alpha.
    if (compiled.alpha != nullptr) {
        platform::gfx::set_pipeline_cached(encoder, compiled.alpha);
        issue();
    }
    platform::gfx::set_pipeline_cached(encoder, compiled.main);
    issue();
    // get_pipeline handed over references to both pipelines. They are held until the draws are
    // encoded.
    wgpuRenderPipelineRelease(compiled.main);
    if (compiled.alpha) wgpuRenderPipelineRelease(compiled.alpha);
}

// Each type needs its builder and its check together, as both interpret the same bytes as the same
// configuration struct.
void install_pipeline_builders() {
    platform::gfx::set_pipeline_builder(platform::gfx::ShaderType::Gx, build_gx);
    platform::gfx::set_pipeline_builder(platform::gfx::ShaderType::Clear, build_clear);
    platform::gfx::set_pipeline_config_check(platform::gfx::ShaderType::Gx, check_gx);
    platform::gfx::set_pipeline_config_check(platform::gfx::ShaderType::Clear, check_clear);
}

}  // namespace platform::gx
