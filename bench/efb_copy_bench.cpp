// An EFB copy of 640 x 480 with a format conversion (GX_TF_I8: the copy
// conversion pass the renderer runs after an EFB pass, sampling the colour
// attachment into an RGBA8 target) on lavapipe, as a ratio ("vs_buffer_copy")
// to a GPU buffer-to-buffer copy of the same byte size measured first in the
// same run. Each iteration submits its work and waits for the queue.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench/bench_gpu.h"
#include "platform/gpu/gpu_request.h"
#include "platform/gpu/webgpu.h"
#include "platform/texture/efb_copy_conversion.h"

namespace {

constexpr uint32_t kCopyWidth = 640, kCopyHeight = 480;
// 640 x 480 texels at 4 bytes each come to 1,228,800 bytes. Both benchmarks count this size per
// copy, and both textures here use 4-byte formats, so a change of format means changing the factor
// too.
constexpr uint64_t kBytes = uint64_t{kCopyWidth} * kCopyHeight * 4;
constexpr uint32_t kI8 = 1;

// Built at the first call and then shared, so both benchmarks run on the same device and queue and
// their times can be compared.
bench::BenchGpu& gpu() {
    static bench::BenchGpu g;
    return g;
}

// Mean seconds of one buffer copy, carried from the baseline benchmark to the conversion one. It
// stays 0.0 when the baseline did not run, for example because a filter left it out, and the ratio
// is then not reported.
double g_buffer_copy_seconds = 0.0;

void BM_EfbCopyBaselineBufferCopy(benchmark::State& state) {
    bench::BenchGpu& g = gpu();
    if (!g.device) return state.SkipWithError(g.error.c_str());
    WGPUBufferDescriptor d{};
    // Both usages are set so that one descriptor serves for the source and the destination.
    d.usage = WGPUBufferUsage_CopySrc | WGPUBufferUsage_CopyDst;
    d.size = kBytes;
    WGPUBuffer from = wgpuDeviceCreateBuffer(g.device, &d);
    WGPUBuffer to = wgpuDeviceCreateBuffer(g.device, &d);
    int64_t copies = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        WGPUCommandEncoder encoder = wgpuDeviceCreateCommandEncoder(g.device, nullptr);
        wgpuCommandEncoderCopyBufferToBuffer(encoder, from, 0, to, 0, kBytes);
        g.submit(encoder);
        // Waiting inside the loop makes each iteration cover the finished copy, not just its
        // submission. After SkipWithError the loop has to be left by hand, and the failed copy is
        // not counted.
        if (!g.wait()) {
            state.SkipWithError(g.error.c_str());
            break;
        }
        ++copies;
    }
    // The library may call this function several times with growing iteration counts; each call
    // that copies something overwrites the mean. With no copies the division is skipped and the
    // earlier value stays.
    if (copies > 0)
        g_buffer_copy_seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() / static_cast<double>(copies);
    state.SetBytesProcessed(copies * static_cast<int64_t>(kBytes));
    wgpuBufferRelease(from);
    wgpuBufferRelease(to);
}
// Registered ahead of the conversion benchmark, which needs its result. Real time is used because
// CPU time of the calling thread would miss work done while it waits.
BENCHMARK(BM_EfbCopyBaselineBufferCopy)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_EfbCopyWithConversion(benchmark::State& state) {
    bench::BenchGpu& g = gpu();
    if (!g.device) return state.SkipWithError(g.error.c_str());
    WGPUTextureDescriptor td{};
    // One descriptor makes both textures, with only the format changed in between, so each gets
    // both usages. The source is only sampled and the target only rendered to. Nothing is drawn
    // into the source first; WebGPU reads unwritten texels as zero.
    td.usage = WGPUTextureUsage_TextureBinding | WGPUTextureUsage_RenderAttachment;
    td.dimension = WGPUTextureDimension_2D;
    td.size = {kCopyWidth, kCopyHeight, 1};
    td.format = WGPUTextureFormat_BGRA8Unorm;
    td.mipLevelCount = 1;
    td.sampleCount = 1;
    WGPUTexture efb = wgpuDeviceCreateTexture(g.device, &td);
    td.format = WGPUTextureFormat_RGBA8Unorm;
    WGPUTexture target = wgpuDeviceCreateTexture(g.device, &td);
    WGPUTextureView efb_view = wgpuTextureCreateView(efb, nullptr);
    WGPUTextureView target_view = wgpuTextureCreateView(target, nullptr);

    // The string has to live until the shader module is created, because the source descriptor
    // only points at its characters.
    const std::string code = platform::gfx::copy_conversion_shader(kI8);
    WGPUShaderSourceWGSL source{};
    source.chain.sType = WGPUSType_ShaderSourceWGSL;
    source.code = WGPUStringView{code.data(), code.size()};
    WGPUShaderModuleDescriptor md{};
    md.nextInChain = &source.chain;
    WGPUShaderModule module = wgpuDeviceCreateShaderModule(g.device, &md);
    WGPUColorTargetState color{};
    // Has to equal the target texture's format, or the pipeline cannot be used in a pass that
    // renders to it.
    color.format = WGPUTextureFormat_RGBA8Unorm;
    color.writeMask = WGPUColorWriteMask_All;
    WGPUFragmentState fragment{};
    fragment.module = module;
    fragment.entryPoint = platform::gpu::string_view("fs_main");
    fragment.targetCount = 1;
    fragment.targets = &color;
    // No pipeline layout is given, so WebGPU derives one from the shader's bindings. The bind
    // group below has to take its layout from this pipeline for the two to match.
    WGPURenderPipelineDescriptor pd{};
    pd.vertex.module = module;
    pd.vertex.entryPoint = platform::gpu::string_view("vs_main");
    pd.primitive.topology = WGPUPrimitiveTopology_TriangleList;
    pd.multisample.count = 1;
    pd.multisample.mask = 0xFFFFFFFF;
    pd.fragment = &fragment;
    WGPURenderPipeline pipeline = wgpuDeviceCreateRenderPipeline(g.device, &pd);

    // The copy's uniforms: the whole EFB, alpha forced opaque.
    const uint32_t uniform[8] = {0, 0, 0x3F800000, 0x3F800000, 1, 0, 0, 0};
    // Eight 32-bit words make a 32-byte buffer. The words 0x3F800000 are the bit pattern of the
    // float 1.0, which lets floats and integers share one array.
    WGPUBufferDescriptor bd{};
    bd.usage = WGPUBufferUsage_Uniform | WGPUBufferUsage_CopyDst;
    bd.size = sizeof uniform;
    WGPUBuffer uniforms = wgpuDeviceCreateBuffer(g.device, &bd);
    // Queue writes take effect before later submissions on the same queue, so the first copy
    // already sees these values.
    wgpuQueueWriteBuffer(g.queue, uniforms, 0, uniform, sizeof uniform);
    WGPUSamplerDescriptor sd{};
    sd.addressModeU = sd.addressModeV = sd.addressModeW = WGPUAddressMode_ClampToEdge;
    sd.magFilter = sd.minFilter = WGPUFilterMode_Nearest;
    sd.mipmapFilter = WGPUMipmapFilterMode_Nearest;
    sd.lodMaxClamp = 32;
    // The zeroed descriptor would leave this at 0, but WebGPU requires at least 1.
    sd.maxAnisotropy = 1;
    WGPUSampler sampler = wgpuDeviceCreateSampler(g.device, &sd);
    WGPUBindGroupEntry entries[3]{};
    entries[0].binding = 0;
    entries[0].sampler = sampler;
    entries[1].binding = 1;
    entries[1].textureView = efb_view;
    entries[2].binding = 2;
    entries[2].buffer = uniforms;
    entries[2].size = sizeof uniform;
    WGPUBindGroupLayout layout = wgpuRenderPipelineGetBindGroupLayout(pipeline, 0);
    WGPUBindGroupDescriptor gd{};
    gd.layout = layout;
    gd.entryCount = 3;
    gd.entries = entries;
    WGPUBindGroup group = wgpuDeviceCreateBindGroup(g.device, &gd);

    // Records, submits and waits for one conversion pass, and returns false when the wait fails.
    // The warm-up and the timed loop share it, so both do the same work.
    const auto copy_once = [&] {
        WGPUCommandEncoder encoder = wgpuDeviceCreateCommandEncoder(g.device, nullptr);
        WGPURenderPassColorAttachment attachment{};
        attachment.view = target_view;
        // A 2D view needs the undefined value here; the 0 left by zeroing would name a slice of a
        // 3D texture and fail validation.
        attachment.depthSlice = WGPU_DEPTH_SLICE_UNDEFINED;
        attachment.loadOp = WGPULoadOp_Clear;
        attachment.storeOp = WGPUStoreOp_Store;
        WGPURenderPassDescriptor rd{};
        rd.colorAttachmentCount = 1;
        rd.colorAttachments = &attachment;
        WGPURenderPassEncoder pass = wgpuCommandEncoderBeginRenderPass(encoder, &rd);
        wgpuRenderPassEncoderSetPipeline(pass, pipeline);
        wgpuRenderPassEncoderSetBindGroup(pass, 0, group, 0, nullptr);
        // No vertex buffer is bound, so the vertex shader has to produce the three positions
        // itself.
        wgpuRenderPassEncoderDraw(pass, 3, 1, 0, 0);
        wgpuRenderPassEncoderEnd(pass);
        wgpuRenderPassEncoderRelease(pass);
        g.submit(encoder);
        return g.wait();
    };
    // One copy outside the timing: the driver finishes the pipeline at its first use.
    bool ok = copy_once();
    int64_t copies = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // A failed warm-up copy makes the first iteration report the error without submitting
        // again.
        if (ok) ok = copy_once();
        if (!ok) {
            state.SkipWithError(g.error.c_str());
            break;
        }
        ++copies;
    }
    // Zero copies give 0.0, which also keeps the ratio below from dividing by zero. As an example,
    // a baseline of 0.5 ms and a conversion of 2 ms report 0.25.
    const double seconds =
        copies > 0 ? std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() / copies : 0.0;
    state.SetBytesProcessed(copies * static_cast<int64_t>(kBytes));
    // Throughput relative to the buffer copy: 1.0 is as fast, 0.5 half as fast.
    if (seconds > 0.0 && g_buffer_copy_seconds > 0.0) state.counters["vs_buffer_copy"] = g_buffer_copy_seconds / seconds;

    wgpuBindGroupRelease(group);
    wgpuBindGroupLayoutRelease(layout);
    wgpuSamplerRelease(sampler);
    wgpuBufferRelease(uniforms);
    wgpuRenderPipelineRelease(pipeline);
    wgpuShaderModuleRelease(module);
    wgpuTextureViewRelease(target_view);
    wgpuTextureViewRelease(efb_view);
    wgpuTextureRelease(target);
    wgpuTextureRelease(efb);
}
BENCHMARK(BM_EfbCopyWithConversion)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
