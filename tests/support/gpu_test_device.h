#pragma once
// A device on one backend for the graphics tests, with the small drawing steps they
// share: a WGSL pipeline that fills the top-left quarter of a target with a colour
// from a uniform, a compute pass, texture readback and error capture.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gpu/gpu_request.h"
#include "platform/gpu/webgpu.h"
#include "platform/gpu/webgpu_queue.h"  // a device of its own, with its own queue

namespace gfx_test {

struct Rgba {
    uint8_t r, g, b, a;
};

class TestDevice {
public:
    // Requests an adapter for `backend` (CPU adapters allowed: lavapipe is one) and a device.
    explicit TestDevice(WGPUBackendType backend);
    // With the optional features the GX pipelines use (dual-source blending when
    // offered) and as much immediate data as the adapter has, up to 64 bytes.
    TestDevice(WGPUBackendType backend, bool gx_features);
    ~TestDevice();
    TestDevice(const TestDevice&) = delete;
    TestDevice& operator=(const TestDevice&) = delete;

    bool ok() const { return device_ != nullptr; }
    const std::string& error() const { return error_; }
    WGPUInstance instance() const { return instance_; }
    WGPUAdapter adapter() const { return adapter_; }
    WGPUDevice device() const { return device_; }
    WGPUQueue queue() const { return queue_; }

    // Validation and other errors that no error scope caught, in order.
    const std::vector<std::string>& uncaptured_errors() const { return uncaptured_; }
    // Reasons passed to the device-lost callback.
    const std::vector<WGPUDeviceLostReason>& lost_reasons() const { return lost_; }
    bool has_dual_source_blending() const { return dual_source_blending_; }

    // Runs `call` inside a validation error scope and returns the error text ("" for none).
    template <typename Call>
    std::string validation_error_of(Call&& call) {
        wgpuDevicePushErrorScope(device_, WGPUErrorFilter_Validation);
        call();
        return pop_error_scope();
    }

    // Creates the pipeline that fills the top-left quarter of a `format` target.
    bool create_quad_pipeline(WGPUTextureFormat format);
    // Records a pass on `view`: clear to `clear`, then the quad in `color`.
    void encode_quad_pass(WGPUCommandEncoder encoder, WGPUTextureView view, const double clear[4],
                          const float color[4]);
    // Submits an encoder's commands and waits for the GPU.
    bool submit_and_wait(WGPUCommandEncoder encoder);
    // Reads an RGBA8 texture back row by row.
    bool read_texture(WGPUTexture texture, uint32_t width, uint32_t height, std::vector<Rgba>* pixels);
    // Runs a compute pass that writes i * i + 7 into each of `count` u32 words and reads them back.
    bool run_square_compute(uint32_t count, std::vector<uint32_t>* words);

private:
    std::string pop_error_scope();

    WGPUInstance instance_ = nullptr;
    WGPUAdapter adapter_ = nullptr;
    WGPUDevice device_ = nullptr;
    WGPUQueue queue_ = nullptr;
    WGPURenderPipeline quad_pipeline_ = nullptr;
    WGPUBuffer quad_vertices_ = nullptr;
    WGPUBuffer quad_uniforms_ = nullptr;
    WGPUBindGroup quad_bind_group_ = nullptr;
    bool dual_source_blending_ = false;
    std::string error_;
    std::vector<std::string> uncaptured_;
    std::vector<WGPUDeviceLostReason> lost_;
};

}  // namespace gfx_test
