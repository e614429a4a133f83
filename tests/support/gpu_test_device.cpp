/*
 * Sets up a WebGPU instance, adapter, device and queue for tests and offers a few small jobs on
 * them: drawing a coloured quad, running a compute shader and reading results back. The
 * constructor goes step by step and stops at the first failure with the reason in `error_`. Work
 * is encoded, submitted and waited for before a readback buffer is mapped, so a call that returns
 * data returns finished results. Errors outside a scope and device losses arrive by callback in
 * lists owned by the object, while `pop_error_scope` hands back those inside a scope. The quad
 * pipeline has to be created before a quad pass is encoded.
 */
#include "tests/support/gpu_test_device.h"

#include <algorithm>
#include <cstring>

#include "tests/support/xvfb.h"

namespace gfx_test {

namespace {

using platform::gpu::string_view;

std::string to_string(WGPUStringView view) {
    if (!view.data) return {};
    // WebGPU strings carry either a length or the marker `WGPU_STRLEN`, which means that the text
    // ends at a null character. Using the marker as a length would read far past the text.
    return view.length == WGPU_STRLEN ? std::string(view.data) : std::string(view.data, view.length);
}

constexpr const char* kQuadShader = R"(
struct Params { color: vec4f };
@group(0) @binding(0) var<uniform> params: Params;

@vertex fn vs_main(@location(0) position: vec2f) -> @builtin(position) vec4f {
    return vec4f(position, 0.0, 1.0);
}

@fragment fn fs_main() -> @location(0) vec4f {
    return params.color;
}
)";

// Each word becomes its index squared plus 7, so index 3 gives 16. The arithmetic wraps at 32
// bits: index 65536 squares to 0 and gives 7. The bounds test matters because whole groups of 64
// are dispatched and the last one may reach past the array.
constexpr const char* kSquareShader = R"(
@group(0) @binding(0) var<storage, read_write> words: array<u32>;

@compute @workgroup_size(64) fn main(@builtin(global_invocation_id) id: vec3u) {
    if (id.x < arrayLength(&words)) {
        words[id.x] = id.x * id.x + 7u;
    }
}
)";

// The top-left quarter of clip space (y up), as two triangles.
constexpr float kQuadVertices[] = {-1, 0, 0, 0, -1, 1, 0, 0, 0, 1, -1, 1};

WGPUShaderModule create_wgsl_module(WGPUDevice device, const char* code, const char* label) {
    WGPUShaderSourceWGSL source{};
    source.chain.sType = WGPUSType_ShaderSourceWGSL;
    source.code = string_view(code);
    WGPUShaderModuleDescriptor descriptor{};
    // The WGSL text travels in a chained struct, with `sType` telling the implementation how to
    // read it. Both structs may live on the stack because they are needed just for the call.
    descriptor.nextInChain = &source.chain;
    descriptor.label = string_view(label);
    return wgpuDeviceCreateShaderModule(device, &descriptor);
}

WGPUBuffer create_buffer(WGPUDevice device, WGPUBufferUsage usage, uint64_t size, const char* label) {
    WGPUBufferDescriptor descriptor{};
    descriptor.label = string_view(label);
    descriptor.usage = usage;
    descriptor.size = size;
    return wgpuDeviceCreateBuffer(device, &descriptor);
}

void on_uncaptured(const WGPUDevice*, WGPUErrorType type, WGPUStringView message, void* userdata1, void*) {
    static_cast<std::vector<std::string>*>(userdata1)->push_back("error type " + std::to_string(type) + ": " +
                                                                 to_string(message));
}

void on_lost(const WGPUDevice*, WGPUDeviceLostReason reason, WGPUStringView, void* userdata1, void*) {
    // Each loss is appended, so the size of the list tells how often the callback ran. Destroying
    // the device in the destructor is reported here too.
    static_cast<std::vector<WGPUDeviceLostReason>*>(userdata1)->push_back(reason);
}

void on_pop(WGPUPopErrorScopeStatus status, WGPUErrorType type, WGPUStringView message, void* userdata1, void*) {
    auto* out = static_cast<std::string*>(userdata1);
    // The scope's own failure is tested first, because type and message mean something only after
    // a successful pop. With no error the string is left as it was, which is empty for
    // `pop_error_scope`.
    if (status != WGPUPopErrorScopeStatus_Success)
        *out = "error scope not popped, status " + std::to_string(status);
    else if (type != WGPUErrorType_NoError)
        *out = to_string(message);
}

}  // namespace

TestDevice::TestDevice(WGPUBackendType backend) : TestDevice(backend, false) {}

// An early return leaves the later steps undone, so `error_` is to be checked before the device is
// used. With `gx_features` the device also asks for raised limits and, where the adapter has it,
// dual source blending; without it the default limits apply.
TestDevice::TestDevice(WGPUBackendType backend, bool gx_features) {
    test_support::ensure_private_runtime_dir();
    char error[1024] = {};
    instance_ = platform::gpu::create_instance(nullptr, error, sizeof error);
    if (!instance_) {
        error_ = error;
        return;
    }
    platform::gpu::AdapterRequest request;
    request.backend = backend;
    request.allow_cpu_adapter = true;
    adapter_ = platform::gpu::request_adapter(instance_, request, error, sizeof error);
    if (!adapter_) {
        error_ = error;
        return;
    }
    WGPUDeviceDescriptor descriptor{};
    descriptor.label = string_view("Test device");
    descriptor.deviceLostCallbackInfo.mode = WGPUCallbackMode_AllowSpontaneous;
    descriptor.deviceLostCallbackInfo.callback = on_lost;
    // The callbacks keep raw pointers to members of this object, so it must stay at the same
    // address for as long as the device lives.
    descriptor.deviceLostCallbackInfo.userdata1 = &lost_;
    descriptor.uncapturedErrorCallbackInfo.callback = on_uncaptured;
    descriptor.uncapturedErrorCallbackInfo.userdata1 = &uncaptured_;
    // These three are declared outside the branch because the descriptor points to them until the
    // device request below; inside it they would be gone by then.
    WGPUFeatureName dual_source = WGPUFeatureName_DualSourceBlending;
    WGPULimits required;
    WGPUCompatibilityModeLimits compat{};
    if (gx_features) {
        WGPULimits supported;
        // All bits set is WebGPU's "undefined" value for a limit, which asks for nothing in
        // particular. The fill also hits the chain pointer, so that has to be set to null before
        // the struct is passed on.
        std::memset(&supported, 0xFF, sizeof supported);
        supported.nextInChain = nullptr;
        wgpuAdapterGetLimits(adapter_, &supported);
        std::memset(&required, 0xFF, sizeof required);
        required.nextInChain = nullptr;
        // Asking for more than the adapter supports makes the device request fail, so the wish for
        // 64 bytes is capped: an adapter with 128 yields 64, one with 0 yields 0.
        required.maxImmediateSize = std::min<uint32_t>(64, supported.maxImmediateSize);
        required.maxStorageBuffersPerShaderStage = 2;
        compat.chain.sType = WGPUSType_CompatibilityModeLimits;
        compat.maxStorageBuffersInVertexStage = 2;
        compat.maxStorageBuffersInFragmentStage = 2;
        compat.maxStorageTexturesInVertexStage = WGPU_LIMIT_U32_UNDEFINED;
        compat.maxStorageTexturesInFragmentStage = WGPU_LIMIT_U32_UNDEFINED;
        // Linked after the fill above, which would have overwritten the pointer. The storage
        // texture limits in the chained struct stay undefined, so they demand nothing.
        required.nextInChain = &compat.chain;
        descriptor.requiredLimits = &required;
        // Requiring a missing feature would fail the whole request. It is therefore asked for when
        // present, and the flag records whether the device was requested with it.
        if (wgpuAdapterHasFeature(adapter_, WGPUFeatureName_DualSourceBlending)) {
            dual_source_blending_ = true;
            descriptor.requiredFeatureCount = 1;
            descriptor.requiredFeatures = &dual_source;
        }
    }
    device_ = platform::gpu::request_device(instance_, adapter_, descriptor, platform::gpu::kRequestTimeoutNs,
                                            error, sizeof error);
    if (!device_) {
        error_ = error;
        return;
    }
    queue_ = wgpuDeviceGetQueue(device_);
}

TestDevice::~TestDevice() {
    // Each handle is tested since the constructor may have stopped early and the quad objects
    // exist only after `create_quad_pipeline`. They go in reverse order of creation, from the quad
    // objects to the instance.
    if (quad_bind_group_) wgpuBindGroupRelease(quad_bind_group_);
    if (quad_uniforms_) wgpuBufferRelease(quad_uniforms_);
    if (quad_vertices_) wgpuBufferRelease(quad_vertices_);
    if (quad_pipeline_) wgpuRenderPipelineRelease(quad_pipeline_);
    if (queue_) wgpuQueueRelease(queue_);
    if (device_) {
        // Destroying first delivers the lost callback while this object still exists.
        wgpuDeviceDestroy(device_);
        wgpuDeviceRelease(device_);
    }
    if (adapter_) wgpuAdapterRelease(adapter_);
    if (instance_) wgpuInstanceRelease(instance_);
}

std::string TestDevice::pop_error_scope() {
    std::string message;
    WGPUPopErrorScopeCallbackInfo callback{};
    // In this mode the callback runs inside the wait below, so after a successful wait `message`
    // is already filled. An empty result means that the scope caught no error; the caller must
    // have pushed the scope.
    callback.mode = WGPUCallbackMode_WaitAnyOnly;
    callback.callback = on_pop;
    callback.userdata1 = &message;
    WGPUFuture future = wgpuDevicePopErrorScope(device_, callback);
    if (platform::gpu::wait_for(instance_, future, platform::gpu::kRequestTimeoutNs) != WGPUWaitStatus_Success)
        return "error scope did not complete";
    return message;
}

// The format must match that of the views later given to `encode_quad_pass`. The result only tells
// that the handles are not null: WebGPU also returns a handle for an object that failed
// validation, and reports that error through the error scope or the uncaptured callback.
bool TestDevice::create_quad_pipeline(WGPUTextureFormat format) {
    WGPUShaderModule module = create_wgsl_module(device_, kQuadShader, "Quad shader");

    WGPUBindGroupLayoutEntry entry{};
    entry.binding = 0;
    entry.visibility = WGPUShaderStage_Fragment;
    entry.buffer.type = WGPUBufferBindingType_Uniform;
    // The shader's one vec4f: four floats of 4 bytes. The uniform buffer, its binding and the
    // write in `encode_quad_pass` use the same 16 bytes.
    entry.buffer.minBindingSize = 16;
    WGPUBindGroupLayoutDescriptor layout_descriptor{};
    layout_descriptor.label = string_view("Quad bind group layout");
    layout_descriptor.entryCount = 1;
    layout_descriptor.entries = &entry;
    WGPUBindGroupLayout group_layout = wgpuDeviceCreateBindGroupLayout(device_, &layout_descriptor);

    WGPUPipelineLayoutDescriptor pipeline_layout_descriptor{};
    pipeline_layout_descriptor.bindGroupLayoutCount = 1;
    pipeline_layout_descriptor.bindGroupLayouts = &group_layout;
    WGPUPipelineLayout pipeline_layout = wgpuDeviceCreatePipelineLayout(device_, &pipeline_layout_descriptor);

    WGPUVertexAttribute attribute{};
    attribute.format = WGPUVertexFormat_Float32x2;
    attribute.offset = 0;
    attribute.shaderLocation = 0;
    WGPUVertexBufferLayout vertex_layout{};
    vertex_layout.stepMode = WGPUVertexStepMode_Vertex;
    // Two floats make 8 bytes per vertex, so the 12 floats of the vertex array are the 6 vertices
    // that the pass draws.
    vertex_layout.arrayStride = 2 * sizeof(float);
    vertex_layout.attributeCount = 1;
    vertex_layout.attributes = &attribute;

    WGPUColorTargetState target{};
    target.format = format;
    target.writeMask = WGPUColorWriteMask_All;
    WGPUFragmentState fragment{};
    fragment.module = module;
    fragment.entryPoint = string_view("fs_main");
    fragment.targetCount = 1;
    fragment.targets = &target;

    WGPURenderPipelineDescriptor descriptor{};
    descriptor.label = string_view("Quad pipeline");
    descriptor.layout = pipeline_layout;
    descriptor.vertex.module = module;
    descriptor.vertex.entryPoint = string_view("vs_main");
    descriptor.vertex.bufferCount = 1;
    descriptor.vertex.buffers = &vertex_layout;
    descriptor.primitive.topology = WGPUPrimitiveTopology_TriangleList;
    descriptor.primitive.frontFace = WGPUFrontFace_CCW;
    // Nothing is culled, so the quad shows whichever way its triangles are wound.
    descriptor.primitive.cullMode = WGPUCullMode_None;
    descriptor.multisample.count = 1;
    descriptor.multisample.mask = 0xFFFFFFFF;
    descriptor.fragment = &fragment;
    quad_pipeline_ = wgpuDeviceCreateRenderPipeline(device_, &descriptor);

    quad_vertices_ = create_buffer(device_, WGPUBufferUsage_Vertex | WGPUBufferUsage_CopyDst, sizeof kQuadVertices,
                                   "Quad vertices");
    wgpuQueueWriteBuffer(queue_, quad_vertices_, 0, kQuadVertices, sizeof kQuadVertices);
    quad_uniforms_ = create_buffer(device_, WGPUBufferUsage_Uniform | WGPUBufferUsage_CopyDst, 16, "Quad uniforms");

    WGPUBindGroupEntry bind_entry{};
    bind_entry.binding = 0;
    bind_entry.buffer = quad_uniforms_;
    bind_entry.offset = 0;
    bind_entry.size = 16;
    WGPUBindGroupDescriptor bind_descriptor{};
    bind_descriptor.layout = group_layout;
    bind_descriptor.entryCount = 1;
    bind_descriptor.entries = &bind_entry;
    quad_bind_group_ = wgpuDeviceCreateBindGroup(device_, &bind_descriptor);

    // The pipeline and the bind group hold their own references to what they need, so these local
    // ones can go, also when a creation failed.
    wgpuPipelineLayoutRelease(pipeline_layout);
    wgpuBindGroupLayoutRelease(group_layout);
    wgpuShaderModuleRelease(module);
    return quad_pipeline_ && quad_vertices_ && quad_uniforms_ && quad_bind_group_;
}

void TestDevice::encode_quad_pass(WGPUCommandEncoder encoder, WGPUTextureView view, const double clear[4],
                                  const float color[4]) {
    // The write is queued at once, whereas the pass runs when its encoder is submitted. Two passes
    // in one encoder would thus both draw in the second colour; give each colour a submit of its
    // own.
    wgpuQueueWriteBuffer(queue_, quad_uniforms_, 0, color, 16);
    WGPURenderPassColorAttachment attachment{};
    attachment.view = view;
    // WebGPU requires this marker for a view that is not 3D; a zeroed field would mean slice 0.
    attachment.depthSlice = WGPU_DEPTH_SLICE_UNDEFINED;
    attachment.loadOp = WGPULoadOp_Clear;
    attachment.storeOp = WGPUStoreOp_Store;
    attachment.clearValue = WGPUColor{clear[0], clear[1], clear[2], clear[3]};
    WGPURenderPassDescriptor descriptor{};
    descriptor.label = string_view("Quad pass");
    descriptor.colorAttachmentCount = 1;
    descriptor.colorAttachments = &attachment;
    WGPURenderPassEncoder pass = wgpuCommandEncoderBeginRenderPass(encoder, &descriptor);
    wgpuRenderPassEncoderPushDebugGroup(pass, string_view("Quad"));
    wgpuRenderPassEncoderSetPipeline(pass, quad_pipeline_);
    wgpuRenderPassEncoderSetBindGroup(pass, 0, quad_bind_group_, 0, nullptr);
    wgpuRenderPassEncoderSetVertexBuffer(pass, 0, quad_vertices_, 0, sizeof kQuadVertices);
    wgpuRenderPassEncoderDraw(pass, 6, 1, 0, 0);
    wgpuRenderPassEncoderPopDebugGroup(pass);
    wgpuRenderPassEncoderEnd(pass);
    wgpuRenderPassEncoderRelease(pass);
}

bool TestDevice::submit_and_wait(WGPUCommandEncoder encoder) {
    // Finishing ends the encoder's recording, so it can take no further commands, but the handle
    // stays the caller's to release.
    WGPUCommandBuffer commands = wgpuCommandEncoderFinish(encoder, nullptr);
    wgpuQueueSubmit(queue_, 1, &commands);
    wgpuCommandBufferRelease(commands);
    char error[256] = {};
    if (!platform::gpu::wait_for_queue(instance_, queue_, platform::gpu::kRequestTimeoutNs, error, sizeof error)) {
        error_ = error;
        return false;
    }
    return true;
}

bool TestDevice::read_texture(WGPUTexture texture, uint32_t width, uint32_t height, std::vector<Rgba>* pixels) {
    // Rows of a texture-to-buffer copy are padded to 256 bytes.
    const uint32_t row_bytes = (width * 4 + 255) / 256 * 256;
    // Widened before multiplying, so that a large texture does not overflow 32 bits.
    const uint64_t size = uint64_t{row_bytes} * height;
    // A texture cannot be mapped directly, so its pixels go through this buffer. The texture
    // itself must have been created with the copy source usage.
    WGPUBuffer readback = create_buffer(device_, WGPUBufferUsage_MapRead | WGPUBufferUsage_CopyDst, size, "Readback");
    WGPUCommandEncoder encoder = wgpuDeviceCreateCommandEncoder(device_, nullptr);
    WGPUTexelCopyTextureInfo source{};
    source.texture = texture;
    source.aspect = WGPUTextureAspect_All;
    WGPUTexelCopyBufferInfo destination{};
    destination.buffer = readback;
    destination.layout.bytesPerRow = row_bytes;
    destination.layout.rowsPerImage = height;
    WGPUExtent3D extent{width, height, 1};
    wgpuCommandEncoderCopyTextureToBuffer(encoder, &source, &destination, &extent);
    bool ok = submit_and_wait(encoder);
    wgpuCommandEncoderRelease(encoder);
    char error[256] = {};
    // Mapping is skipped if the submit failed, which keeps its message in `error_`; either way the
    // code runs on to the release of the buffer.
    if (ok && !platform::gpu::map_buffer(instance_, readback, WGPUMapMode_Read, 0, size,
                                         platform::gpu::kRequestTimeoutNs, error, sizeof error)) {
        error_ = error;
        ok = false;
    }
    if (ok) {
        auto* bytes = static_cast<const uint8_t*>(wgpuBufferGetConstMappedRange(readback, 0, size));
        pixels->resize(size_t{width} * height);
        for (uint32_t y = 0; y < height; ++y)
            std::memcpy(&(*pixels)[size_t{y} * width], bytes + size_t{y} * row_bytes, size_t{width} * 4);
        wgpuBufferUnmap(readback);
    }
    wgpuBufferRelease(readback);
    return ok;
}

bool TestDevice::run_square_compute(uint32_t count, std::vector<uint32_t>* words) {
    const uint64_t size = uint64_t{count} * 4;
    WGPUShaderModule module = create_wgsl_module(device_, kSquareShader, "Square shader");
    WGPUComputePipelineDescriptor descriptor{};
    descriptor.label = string_view("Square pipeline");
    descriptor.compute.module = module;
    descriptor.compute.entryPoint = string_view("main");
    WGPUComputePipeline pipeline = wgpuDeviceCreateComputePipeline(device_, &descriptor);
    // The pipeline was created without a layout, so WebGPU derives one from the shader and the
    // bind group has to use exactly that one. The call returns a reference that is released below.
    WGPUBindGroupLayout layout = wgpuComputePipelineGetBindGroupLayout(pipeline, 0);

    // WebGPU lets a buffer with the map-read usage have copy destination as its only other usage,
    // so the shader writes to one buffer and the result is copied to a second for reading.
    WGPUBuffer storage = create_buffer(device_, WGPUBufferUsage_Storage | WGPUBufferUsage_CopySrc, size, "Squares");
    WGPUBuffer readback = create_buffer(device_, WGPUBufferUsage_MapRead | WGPUBufferUsage_CopyDst, size,
                                        "Squares readback");
    WGPUBindGroupEntry entry{};
    entry.binding = 0;
    entry.buffer = storage;
    entry.size = size;
    WGPUBindGroupDescriptor bind_descriptor{};
    bind_descriptor.layout = layout;
    bind_descriptor.entryCount = 1;
    bind_descriptor.entries = &entry;
    WGPUBindGroup group = wgpuDeviceCreateBindGroup(device_, &bind_descriptor);

    WGPUCommandEncoder encoder = wgpuDeviceCreateCommandEncoder(device_, nullptr);
    WGPUComputePassEncoder pass = wgpuCommandEncoderBeginComputePass(encoder, nullptr);
    wgpuComputePassEncoderSetPipeline(pass, pipeline);
    wgpuComputePassEncoderSetBindGroup(pass, 0, group, 0, nullptr);
    // Rounds up to whole groups of 64: a count of 100 gives 2 groups, so 128 invocations, of which
    // the last 28 fail the shader's bounds test and write nothing.
    wgpuComputePassEncoderDispatchWorkgroups(pass, (count + 63) / 64, 1, 1);
    wgpuComputePassEncoderEnd(pass);
    wgpuComputePassEncoderRelease(pass);
    wgpuCommandEncoderCopyBufferToBuffer(encoder, storage, 0, readback, 0, size);
    bool ok = submit_and_wait(encoder);
    wgpuCommandEncoderRelease(encoder);
    char error[256] = {};
    if (ok && !platform::gpu::map_buffer(instance_, readback, WGPUMapMode_Read, 0, size,
                                         platform::gpu::kRequestTimeoutNs, error, sizeof error)) {
        error_ = error;
        ok = false;
    }
    if (ok) {
        auto* mapped = static_cast<const uint32_t*>(wgpuBufferGetConstMappedRange(readback, 0, size));
        // The words are copied out before the unmap, which ends the life of the mapped pointer.
        words->assign(mapped, mapped + count);
        wgpuBufferUnmap(readback);
    }
    wgpuBindGroupRelease(group);
    wgpuBufferRelease(readback);
    wgpuBufferRelease(storage);
    wgpuBindGroupLayoutRelease(layout);
    wgpuComputePipelineRelease(pipeline);
    wgpuShaderModuleRelease(module);
    return ok;
}

}  // namespace gfx_test
