#pragma once
// The GPU benchmarks' device: a Dawn instance, the lavapipe adapter on Vulkan,
// a device and its queue, released by the destructor. Used from the benchmark
// thread only.
#include <string>

#include "platform/gpu/webgpu.h"
#include "platform/gpu/webgpu_queue.h"  // a device of its own, with its own queue

namespace bench {

struct BenchGpu {
    WGPUInstance instance = nullptr;
    WGPUAdapter adapter = nullptr;
    WGPUDevice device = nullptr;
    WGPUQueue queue = nullptr;
    std::string error;   // why device is null, or why the last wait failed

    BenchGpu();
    ~BenchGpu();
    BenchGpu(const BenchGpu&) = delete;
    BenchGpu& operator=(const BenchGpu&) = delete;

    // Finishes and submits the encoder's commands, releasing it.
    void submit(WGPUCommandEncoder encoder);
    // Waits until the queue has done all it was given; false with error set on a timeout.
    bool wait();
};

}  // namespace bench
