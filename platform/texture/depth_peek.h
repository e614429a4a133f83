#pragma once
// Reading GX Z values of screen pixels back from the GPU: a request arms a
// peek; after the frame's last pass a compute pass turns its depth attachment
// into 24-bit GX Z at the VI render size and copies it into one of three
// readback buffers, which is mapped after the frame's submit. Readers see the
// last complete result.
//
// Threads: request on the FIFO processor thread; encode and map requests on
// the render worker; the map callback wherever WebGPU calls it; readers on any
// thread. One lock guards everything but the layout and pipeline, which only
// init and shutdown write.
#include <cstdint>
#include <vector>

#include "platform/gpu/webgpu.h"

namespace platform::gfx {

struct DepthPeekParams {
    uint32_t dst_size[2];
    uint32_t src_size[2];
    float offset[2];
    float scale[2];
};
static_assert(sizeof(DepthPeekParams) == 32);

inline constexpr uint64_t kDepthPeekIntervalNs = 33'333'333;

void depth_peek_init();
void depth_peek_shutdown();
void depth_peek_request();
bool depth_peek_pending();
bool depth_peek_read(uint16_t x, uint16_t y, uint32_t* z);
void depth_peek_store(uint32_t width, uint32_t height, const std::vector<uint32_t>& values);
void depth_peek_encode(WGPUCommandEncoder encoder, WGPUTextureView depth_view, const uint32_t size[3],
                       uint32_t sample_count);
void depth_peek_map_readbacks();

// The compute pass's parameters for an EFB of src_w x src_h read at the VI
// render size dst_w x dst_h in a frame-fit mode (0 fit, 1 stretch, 2 none).
DepthPeekParams depth_peek_params(uint32_t src_w, uint32_t src_h, uint32_t dst_w, uint32_t dst_h,
                                  uint32_t fit_mode);
// GX Z of a WebGPU depth value, as the shader computes it.
uint32_t gx_z24_of_depth(float depth);

// What the encode reads of its surroundings; tests may install their own.
struct DepthPeekHooks {
    uint64_t (*now_ns)() = nullptr;
    void (*vi_render_size)(uint32_t* width, uint32_t* height) = nullptr;
    uint32_t (*frame_fit_mode)() = nullptr;
};
DepthPeekHooks& depth_peek_hooks();

}  // namespace platform::gfx
