/*
 * Records the menu library's draw lists into a WebGPU render pass. init only stores the settings
 * and takes a device reference; new_frame builds the GPU objects whenever the pipeline is null, so
 * invalidate_device_objects is enough to have them made anew. render_draw_data packs a frame's
 * lists into one vertex and one index buffer, writes them and the projection through the queue,
 * then encodes an indexed draw for each command left visible by clipping. Everything hangs off
 * g_renderer, which drawing and invalidation both touch, so invalidation drains the render worker
 * first.
 */
#include "platform/imgui/imgui_wgpu.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "imgui.h"
#include "platform/base/align.h"
#include "platform/gpu/gpu_device.h"
#include "platform/gpu/gpu_request.h"
#include "platform/gpu/render_worker.h"

namespace platform::imgui::wgpu {

namespace {

using gpu::string_view;

// Group 0 holds what stays the same for the whole pass, the projection and the sampler; group 1
// holds only the texture, so that a draw can change it alone. The bindings, locations and entry
// point names here must agree with the layouts, attributes and pipeline set up in
// create_device_objects.
constexpr const char* kShaderWgsl = R"(
struct Uniforms {
    projection: mat4x4<f32>,
};

@group(0) @binding(0) var<uniform> uniforms: Uniforms;
@group(0) @binding(1) var menu_sampler: sampler;
@group(1) @binding(0) var menu_texture: texture_2d<f32>;

struct VertexInput {
    @location(0) position: vec2<f32>,
    @location(1) uv: vec2<f32>,
    @location(2) color: vec4<f32>,
};

struct VertexOutput {
    @builtin(position) position: vec4<f32>,
    @location(0) color: vec4<f32>,
    @location(1) uv: vec2<f32>,
};

@vertex
fn vs_main(in: VertexInput) -> VertexOutput {
    var out: VertexOutput;
    out.position = uniforms.projection * vec4<f32>(in.position, 0.0, 1.0);
    out.color = in.color;
    out.uv = in.uv;
    return out;
}

@fragment
fn fs_main(in: VertexOutput) -> @location(0) vec4<f32> {
    return in.color * textureSample(menu_texture, menu_sampler, in.uv);
}
)";

// Owns a reference to each WebGPU handle below and to the device in info. A null pipeline marks
// the device objects as not built: new_frame then builds them, and render_draw_data draws nothing.
struct Renderer {
    InitInfo info;
    WGPURenderPipeline pipeline = nullptr;
    WGPUBindGroupLayout common_layout = nullptr;
    WGPUBindGroupLayout texture_layout = nullptr;
    WGPUBindGroup common_group = nullptr;
    WGPUSampler sampler = nullptr;
    WGPUBuffer uniforms = nullptr;
    WGPUTexture font_texture = nullptr;
    WGPUTextureView font_view = nullptr;
    // Render worker only.
    WGPUBuffer vertices = nullptr;
    WGPUBuffer indices = nullptr;
    uint64_t vertex_capacity = 0;
    uint64_t index_capacity = 0;
    // Bind groups by texture id, made on first use and kept until the device objects are
    // invalidated.
    std::unordered_map<ImTextureID, WGPUBindGroup> texture_groups;
    // Packs the vertices and then the indices of a frame; clearing it keeps its memory for the
    // next use.
    std::vector<uint8_t> staging;
};

Renderer* g_renderer = nullptr;

// Nulling the handle makes a second release do nothing, so invalidation can run on objects that
// were never made or are already gone.
template <typename Handle, typename Release>
void release(Handle& handle, Release release_fn) {
    if (handle != nullptr) release_fn(handle);
    handle = nullptr;
}

// The id is a texture view in disguise, as SetTexID stores it for the font. The map keeps the
// reference to the group, so callers borrow the result and must not release it.
WGPUBindGroup texture_group(ImTextureID id) {
    auto found = g_renderer->texture_groups.find(id);
    if (found != g_renderer->texture_groups.end()) return found->second;
    WGPUBindGroupEntry entry{};
    entry.binding = 0;
    entry.textureView = static_cast<WGPUTextureView>(id);
    WGPUBindGroupDescriptor d{};
    d.layout = g_renderer->texture_layout;
    d.entryCount = 1;
    d.entries = &entry;
    WGPUBindGroup group = wgpuDeviceCreateBindGroup(g_renderer->info.device, &d);
    g_renderer->texture_groups.emplace(id, group);
    return group;
}

// Buffers grow to the next power of two above what the frame needs (at least 4 KiB),
// rounded to the 4 bytes that queue writes want.
void ensure_buffer(WGPUBuffer& buffer, uint64_t& capacity, uint64_t needed, WGPUBufferUsage usage,
                   const char* label) {
    if (buffer != nullptr && capacity >= needed) return;
    // A need of 5000 bytes gives 8192, and one of exactly 4096 stays at 4096. The buffer never
    // shrinks here, and the old contents are not carried over, so this has to run before the
    // frame's data is written.
    uint64_t size = 4096;
    while (size < needed) size *= 2;
    release(buffer, wgpuBufferRelease);
    WGPUBufferDescriptor d{};
    d.label = string_view(label);
    d.usage = usage | WGPUBufferUsage_CopyDst;
    d.size = size;
    buffer = wgpuDeviceCreateBuffer(g_renderer->info.device, &d);
    capacity = size;
}

// Adds no padding itself: the callers first resize the bytes to a multiple of 4.
void write_padded(const gpu::QueueLock& queue, WGPUBuffer buffer, const std::vector<uint8_t>& bytes) {
    queue.write_buffer(buffer, 0, bytes.data(), bytes.size());
}

}  // namespace

bool init(const InitInfo& info) {
    ImGuiIO& io = ImGui::GetIO();
    g_renderer = new Renderer;
    g_renderer->info = info;
    // This reference keeps the device alive until shutdown releases it, whatever the caller does
    // with its own.
    wgpuDeviceAddRef(info.device);
    io.BackendRendererName = "talvor_wgpu";
    io.BackendRendererUserData = g_renderer;
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    return true;
}

void shutdown() {
    if (g_renderer == nullptr) return;
    // Has to come while g_renderer and its device reference still exist, since it works through
    // both.
    invalidate_device_objects();
    wgpuDeviceRelease(g_renderer->info.device);
    delete g_renderer;
    g_renderer = nullptr;
    if (ImGui::GetCurrentContext() != nullptr) {
        ImGuiIO& io = ImGui::GetIO();
        io.BackendRendererName = nullptr;
        io.BackendRendererUserData = nullptr;
        io.BackendFlags &= ~ImGuiBackendFlags_RendererHasVtxOffset;
    }
}

void invalidate_device_objects() {
    if (g_renderer == nullptr) return;
    // Draws on the render worker use these same handles, the buffers and the bind group map, so
    // the drain stands before the first release.
    gfx::render_worker::drain();
    Renderer& r = *g_renderer;
    for (auto& [id, group] : r.texture_groups) wgpuBindGroupRelease(group);
    r.texture_groups.clear();
    release(r.pipeline, wgpuRenderPipelineRelease);
    release(r.common_group, wgpuBindGroupRelease);
    release(r.common_layout, wgpuBindGroupLayoutRelease);
    release(r.texture_layout, wgpuBindGroupLayoutRelease);
    release(r.sampler, wgpuSamplerRelease);
    release(r.uniforms, wgpuBufferRelease);
    release(r.font_view, wgpuTextureViewRelease);
    release(r.font_texture, wgpuTextureRelease);
    release(r.vertices, wgpuBufferRelease);
    release(r.indices, wgpuBufferRelease);
    r.vertex_capacity = r.index_capacity = 0;
    // The atlas id was the font view released above; create_device_objects sets the new one.
    if (ImGui::GetCurrentContext() != nullptr) ImGui::GetIO().Fonts->SetTexID(nullptr);
}

bool create_device_objects() {
    if (g_renderer == nullptr) return false;
    // Starting from nothing lets this be called again without leaking the previous set.
    invalidate_device_objects();
    Renderer& r = *g_renderer;
    WGPUDevice device = r.info.device;
    // The font atlas is built before any device call: it is processor work only, and
    // at start a device call may wait while the device's queue zeroes the frame buffers.
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);

    WGPUShaderSourceWGSL source{};
    source.chain.sType = WGPUSType_ShaderSourceWGSL;
    source.code = string_view(kShaderWgsl);
    WGPUShaderModuleDescriptor md{};
    md.nextInChain = &source.chain;
    md.label = string_view("imgui shader");
    WGPUShaderModule module = wgpuDeviceCreateShaderModule(device, &md);

    // Binding 0 is the projection, read by the vertex stage; binding 1 is the sampler, read by the
    // fragment stage.
    WGPUBindGroupLayoutEntry common[2]{};
    common[0].binding = 0;
    common[0].visibility = WGPUShaderStage_Vertex;
    common[0].buffer.type = WGPUBufferBindingType_Uniform;
    common[1].binding = 1;
    common[1].visibility = WGPUShaderStage_Fragment;
    common[1].sampler.type = WGPUSamplerBindingType_Filtering;
    WGPUBindGroupLayoutDescriptor cl{};
    cl.entryCount = 2;
    cl.entries = common;
    r.common_layout = wgpuDeviceCreateBindGroupLayout(device, &cl);
    WGPUBindGroupLayoutEntry texture{};
    texture.binding = 0;
    texture.visibility = WGPUShaderStage_Fragment;
    texture.texture.sampleType = WGPUTextureSampleType_Float;
    texture.texture.viewDimension = WGPUTextureViewDimension_2D;
    WGPUBindGroupLayoutDescriptor tl{};
    tl.entryCount = 1;
    tl.entries = &texture;
    r.texture_layout = wgpuDeviceCreateBindGroupLayout(device, &tl);
    const WGPUBindGroupLayout layouts[] = {r.common_layout, r.texture_layout};
    WGPUPipelineLayoutDescriptor pl{};
    pl.bindGroupLayoutCount = 2;
    pl.bindGroupLayouts = layouts;
    WGPUPipelineLayout layout = wgpuDeviceCreatePipelineLayout(device, &pl);

    // The last number is the shader location. Unorm8x4 turns the packed colour's four bytes into
    // floats from 0 to 1, which is why the shader takes a vec4<f32>.
    const WGPUVertexAttribute attributes[] = {
        {nullptr, WGPUVertexFormat_Float32x2, offsetof(ImDrawVert, pos), 0},
        {nullptr, WGPUVertexFormat_Float32x2, offsetof(ImDrawVert, uv), 1},
        {nullptr, WGPUVertexFormat_Unorm8x4, offsetof(ImDrawVert, col), 2},
    };
    WGPUVertexBufferLayout vertex_layout{};
    vertex_layout.stepMode = WGPUVertexStepMode_Vertex;
    vertex_layout.arrayStride = sizeof(ImDrawVert);
    vertex_layout.attributeCount = 3;
    vertex_layout.attributes = attributes;
    // Colour is ordinary blending with straight alpha. Alpha adds up as coverage instead: a source
    // of 0.5 over a target of 0.5 gives 0.5 + 0.5 * 0.5 = 0.75.
    const WGPUBlendState blend{{WGPUBlendOperation_Add, WGPUBlendFactor_SrcAlpha, WGPUBlendFactor_OneMinusSrcAlpha},
                               {WGPUBlendOperation_Add, WGPUBlendFactor_One, WGPUBlendFactor_OneMinusSrcAlpha}};
    WGPUColorTargetState target{};
    target.format = r.info.render_target_format;
    target.blend = &blend;
    target.writeMask = WGPUColorWriteMask_All;
    WGPUFragmentState fragment{};
    fragment.module = module;
    fragment.entryPoint = string_view("fs_main");
    fragment.targetCount = 1;
    fragment.targets = &target;
    // The menu ignores depth and stencil and changes neither. The state is still needed when the
    // pass has such an attachment, because a pipeline must match the formats of its pass; an
    // undefined format leaves it out below.
    WGPUDepthStencilState depth{};
    depth.format = r.info.depth_stencil_format;
    depth.depthWriteEnabled = WGPUOptionalBool_False;
    depth.depthCompare = WGPUCompareFunction_Always;
    depth.stencilFront = depth.stencilBack = {WGPUCompareFunction_Always, WGPUStencilOperation_Keep,
                                              WGPUStencilOperation_Keep, WGPUStencilOperation_Keep};
    WGPURenderPipelineDescriptor pd{};
    pd.label = string_view("imgui pipeline");
    pd.layout = layout;
    pd.vertex.module = module;
    pd.vertex.entryPoint = string_view("vs_main");
    pd.vertex.bufferCount = 1;
    pd.vertex.buffers = &vertex_layout;
    pd.primitive.topology = WGPUPrimitiveTopology_TriangleList;
    pd.primitive.frontFace = WGPUFrontFace_CW;
    pd.primitive.cullMode = WGPUCullMode_None;
    pd.depthStencil = r.info.depth_stencil_format != WGPUTextureFormat_Undefined ? &depth : nullptr;
    pd.multisample.count = r.info.sample_count;
    pd.multisample.mask = r.info.sample_mask;
    pd.multisample.alphaToCoverageEnabled = r.info.alpha_to_coverage;
    pd.fragment = &fragment;
    r.pipeline = wgpuDeviceCreateRenderPipeline(device, &pd);
    // The pipeline keeps what it needs of the layout and the module, so the local references can
    // go.
    wgpuPipelineLayoutRelease(layout);
    wgpuShaderModuleRelease(module);

    WGPUBufferDescriptor ub{};
    ub.label = string_view("imgui uniform buffer");
    ub.usage = WGPUBufferUsage_Uniform | WGPUBufferUsage_CopyDst;
    // One 4x4 matrix of 32-bit floats: 16 * 4 = 64 bytes, the same size as the binding below and
    // the array written on each draw.
    ub.size = 64;
    r.uniforms = wgpuDeviceCreateBuffer(device, &ub);
    WGPUSamplerDescriptor sd{};
    sd.label = string_view("imgui sampler");
    sd.addressModeU = sd.addressModeV = sd.addressModeW = WGPUAddressMode_ClampToEdge;
    sd.magFilter = sd.minFilter = WGPUFilterMode_Linear;
    sd.mipmapFilter = WGPUMipmapFilterMode_Linear;
    sd.lodMaxClamp = 32.0f;
    sd.maxAnisotropy = 1;
    r.sampler = wgpuDeviceCreateSampler(device, &sd);
    WGPUBindGroupEntry entries[2]{};
    entries[0].binding = 0;
    entries[0].buffer = r.uniforms;
    entries[0].size = 64;
    entries[1].binding = 1;
    entries[1].sampler = r.sampler;
    WGPUBindGroupDescriptor gd{};
    gd.layout = r.common_layout;
    gd.entryCount = 2;
    gd.entries = entries;
    r.common_group = wgpuDeviceCreateBindGroup(device, &gd);

    // The font atlas, uploaded by a render-worker job like every queue write.
    WGPUTextureDescriptor td{};
    td.label = string_view("imgui font texture");
    td.usage = WGPUTextureUsage_CopyDst | WGPUTextureUsage_TextureBinding;
    td.dimension = WGPUTextureDimension_2D;
    td.size = {static_cast<uint32_t>(width), static_cast<uint32_t>(height), 1};
    td.format = WGPUTextureFormat_RGBA8Unorm;
    td.mipLevelCount = 1;
    td.sampleCount = 1;
    r.font_texture = wgpuDeviceCreateTexture(device, &td);
    r.font_view = wgpuTextureCreateView(r.font_texture, nullptr);
    // The pixels belong to the atlas, which may be cleared or rebuilt before the job runs, so the
    // job shares ownership of a copy. Widening width first keeps the size calculation out of int.
    auto bytes = std::make_shared<std::vector<uint8_t>>(pixels, pixels + size_t(width) * height * 4);
    WGPUTexture font = r.font_texture;
    // A reference for the job alone, released at its end, so the texture outlives the upload
    // whatever happens to r.font_texture.
    wgpuTextureAddRef(font);
    gfx::render_worker::submit([font, bytes, width, height] {
        WGPUTexelCopyTextureInfo destination{};
        destination.texture = font;
        destination.aspect = WGPUTextureAspect_All;
        WGPUTexelCopyBufferLayout layout{0, static_cast<uint32_t>(width) * 4, static_cast<uint32_t>(height)};
        const WGPUExtent3D extent{static_cast<uint32_t>(width), static_cast<uint32_t>(height), 1};
        const gpu::QueueLock queue;
        queue.write_texture(destination, bytes->data(), bytes->size(), layout, extent);
        wgpuTextureRelease(font);
    });
    // The view serves as the texture id; texture_group casts it back when a command uses it.
    ImGui::GetIO().Fonts->SetTexID(static_cast<ImTextureID>(r.font_view));
    // new_frame makes the same test, so a null pipeline leads to another attempt on the next
    // frame.
    return r.pipeline != nullptr;
}

void new_frame() {
    if (g_renderer != nullptr && g_renderer->pipeline == nullptr) create_device_objects();
}

// Expects to be called inside an open pass whose formats and sample count match those given to
// init. The buffers are overwritten from offset 0, and queue writes take effect before command
// buffers submitted later, so a second call ahead of that submission would replace the first one's
// data.
void render_draw_data(const ImDrawData* data, WGPURenderPassEncoder pass) {
    if (g_renderer == nullptr || data == nullptr || data->CmdListsCount == 0 || data->TotalVtxCount == 0) return;
    Renderer& r = *g_renderer;
    const float fb_width = data->DisplaySize.x * data->FramebufferScale.x;
    const float fb_height = data->DisplaySize.y * data->FramebufferScale.y;
    // An empty display, as with a minimized window, stops here; further down it would divide by
    // zero in the projection.
    if (fb_width <= 0.0f || fb_height <= 0.0f || r.pipeline == nullptr) return;

    const uint64_t vertex_bytes = uint64_t(data->TotalVtxCount) * sizeof(ImDrawVert);
    // With 16-bit indices, 3 of them take 6 bytes and are rounded up to 8.
    const uint64_t index_bytes = align_up(uint64_t(data->TotalIdxCount) * sizeof(ImDrawIdx), 4);
    ensure_buffer(r.vertices, r.vertex_capacity, vertex_bytes, WGPUBufferUsage_Vertex, "imgui vertex buffer");
    ensure_buffer(r.indices, r.index_capacity, index_bytes, WGPUBufferUsage_Index, "imgui index buffer");
    const gpu::QueueLock queue;
    // Lists are packed back to back in list order. The index loop and the running bases in the
    // draw loop rely on that same order.
    r.staging.clear();
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* list = data->CmdLists[n];
        const auto* begin = reinterpret_cast<const uint8_t*>(list->VtxBuffer.Data);
        r.staging.insert(r.staging.end(), begin, begin + list->VtxBuffer.Size * sizeof(ImDrawVert));
    }
    r.staging.resize(align_up(r.staging.size(), 4));
    write_padded(queue, r.vertices, r.staging);
    r.staging.clear();
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* list = data->CmdLists[n];
        const auto* begin = reinterpret_cast<const uint8_t*>(list->IdxBuffer.Data);
        r.staging.insert(r.staging.end(), begin, begin + list->IdxBuffer.Size * sizeof(ImDrawIdx));
    }
    // Fills the tail with zero bytes up to the rounded size; no draw reads them, as the element
    // counts cover real indices only.
    r.staging.resize(index_bytes);
    write_padded(queue, r.indices, r.staging);

    // Orthographic projection of the display rectangle onto clip space.
    const float l = data->DisplayPos.x, t = data->DisplayPos.y;
    const float rr = l + data->DisplaySize.x, b = t + data->DisplaySize.y;
    // Stored column by column. For an 800 by 600 display at origin 0, x is scaled by 2/800 and
    // moved by -1, so 0 maps to -1 and 800 to 1; y is scaled by -2/600 and moved by 1, so the top,
    // 0, maps to 1 and 600 to -1. Depth comes out as 0.5 throughout.
    const float projection[16] = {2.0f / (rr - l),    0.0f, 0.0f, 0.0f, 0.0f, 2.0f / (t - b), 0.0f, 0.0f,
                                  0.0f,               0.0f, 0.5f, 0.0f, (rr + l) / (l - rr), (t + b) / (b - t),
                                  0.5f,               1.0f};
    queue.write_buffer(r.uniforms, 0, projection, sizeof(projection));

    // Runs once before the draws and again when a command asks for a reset, typically after a
    // callback has changed the pass. The texture group and the scissor are left out because each
    // draw sets its own.
    auto setup = [&] {
        wgpuRenderPassEncoderSetViewport(pass, 0.0f, 0.0f, fb_width, fb_height, 0.0f, 1.0f);
        wgpuRenderPassEncoderSetVertexBuffer(pass, 0, r.vertices, 0, vertex_bytes);
        wgpuRenderPassEncoderSetIndexBuffer(pass, r.indices, sizeof(ImDrawIdx) == 2 ? WGPUIndexFormat_Uint16
                                                                                    : WGPUIndexFormat_Uint32,
                                            0, index_bytes);
        wgpuRenderPassEncoderSetPipeline(pass, r.pipeline);
        wgpuRenderPassEncoderSetBindGroup(pass, 0, r.common_group, 0, nullptr);
        const WGPUColor blend{0, 0, 0, 0};
        wgpuRenderPassEncoderSetBlendConstant(pass, &blend);
    };
    setup();

    const ImVec2 clip_offset = data->DisplayPos;
    const ImVec2 clip_scale = data->FramebufferScale;
    // Offsets in a command count from its own list, while the buffers hold all lists. If the first
    // list has 100 vertices and 150 indices, a command of the second with IdxOffset 6 and
    // VtxOffset 0 starts at index 156 with base vertex 100, so its index 3 reads vertex 103.
    uint32_t vertex_base = 0, index_base = 0;
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* list = data->CmdLists[n];
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.UserCallback != nullptr) {
                if (cmd.UserCallback == ImDrawCallback_ResetRenderState) setup();
                else cmd.UserCallback(list, &cmd);
                continue;
            }
            // WebGPU rejects a scissor that reaches outside the attachment, so the rectangle is
            // clamped to the framebuffer. At scale 2 and origin 0, a clip from -10 to 50 becomes 0
            // to 100.
            const float x0 = std::max((cmd.ClipRect.x - clip_offset.x) * clip_scale.x, 0.0f);
            const float y0 = std::max((cmd.ClipRect.y - clip_offset.y) * clip_scale.y, 0.0f);
            const float x1 = std::min((cmd.ClipRect.z - clip_offset.x) * clip_scale.x, fb_width);
            const float y1 = std::min((cmd.ClipRect.w - clip_offset.y) * clip_scale.y, fb_height);
            // A rectangle emptied by clamping has to be skipped before the casts below, where a
            // negative size would not fit an unsigned integer.
            if (x1 <= x0 || y1 <= y0) continue;
            wgpuRenderPassEncoderSetBindGroup(pass, 1, texture_group(cmd.GetTexID()), 0, nullptr);
            wgpuRenderPassEncoderSetScissorRect(pass, static_cast<uint32_t>(x0), static_cast<uint32_t>(y0),
                                                static_cast<uint32_t>(x1 - x0), static_cast<uint32_t>(y1 - y0));
            wgpuRenderPassEncoderDrawIndexed(pass, cmd.ElemCount, 1, index_base + cmd.IdxOffset,
                                             static_cast<int32_t>(vertex_base + cmd.VtxOffset), 0);
        }
        // Advances by whole lists, whether or not their commands were drawn, since every list was
        // packed into the buffers.
        vertex_base += static_cast<uint32_t>(list->VtxBuffer.Size);
        index_base += static_cast<uint32_t>(list->IdxBuffer.Size);
    }
}

}  // namespace platform::imgui::wgpu
