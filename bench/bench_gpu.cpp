/*
 * Creates instance, adapter, device and queue in that order, each step needing handles from the
 * ones before; a failed step copies its text into error and returns, leaving the later handles
 * null.
 */
#include "bench/bench_gpu.h"

#include "platform/gpu/gpu_request.h"
#include "tests/support/xvfb.h"

namespace bench {

BenchGpu::BenchGpu() {
    test_support::ensure_private_runtime_dir();
    char text[1024] = {};
    instance = platform::gpu::create_instance(nullptr, text, sizeof text);
    if (!instance) {
        error = text;
        return;
    }
    platform::gpu::AdapterRequest request;
    request.backend = WGPUBackendType_Vulkan;
    // Lavapipe runs Vulkan on the CPU, so the request has to admit CPU adapters.
    request.allow_cpu_adapter = true;
    adapter = platform::gpu::request_adapter(instance, request, text, sizeof text);
    if (!adapter) {
        error = text;
        return;
    }
    WGPUDeviceDescriptor descriptor{};
    device = platform::gpu::request_device(instance, adapter, descriptor, platform::gpu::kRequestTimeoutNs, text,
                                           sizeof text);
    if (!device) {
        error = text;
        return;
    }
    queue = wgpuDeviceGetQueue(device);
}

BenchGpu::~BenchGpu() {
    // Released in the reverse order of creation; the null checks cover a constructor that returned
    // early.
    if (queue) wgpuQueueRelease(queue);
    if (device) wgpuDeviceRelease(device);
    if (adapter) wgpuAdapterRelease(adapter);
    if (instance) wgpuInstanceRelease(instance);
}

void BenchGpu::submit(WGPUCommandEncoder encoder) {
    WGPUCommandBuffer commands = wgpuCommandEncoderFinish(encoder, nullptr);
    wgpuQueueSubmit(queue, 1, &commands);
    // The queue keeps what it needs of submitted work, so both references can go; the caller must
    // not use the encoder again.
    wgpuCommandBufferRelease(commands);
    wgpuCommandEncoderRelease(encoder);
}

bool BenchGpu::wait() {
    char text[256] = {};
    if (platform::gpu::wait_for_queue(instance, queue, platform::gpu::kRequestTimeoutNs, text, sizeof text)) return true;
    error = text;
    return false;
}

}  // namespace bench
