#pragma once
// The recorder's state and the steps its pass operations share: the recorder
// proper (recorder.cpp) and the EFB copies, continuation, offscreen, snapshot,
// custom-draw and encoder-task operations (recorder_passes.cpp).
//
// Threads: as recorder.h; nothing here locks.
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "platform/gfx/frame_packet.h"
#include "platform/gfx/recorder.h"

namespace platform::gfx {

inline constexpr uint32_t kNoPass = 0xFFFFFFFF;

// A texture with its default view, owned by whoever holds the handle.
struct TextureHandle {
    WGPUTexture texture = nullptr;
    WGPUTextureView view = nullptr;
    uint32_t size[3] = {0, 1, 1};
    uint32_t format = 0;
};
void release(TextureHandle& handle);
// Creates a 2D texture of one mip level and one sample with its default view;
// empty when there is no device.
TextureHandle make_texture(const char* label, uint64_t usage, uint32_t width, uint32_t height, uint32_t format);

struct OffscreenTargets {
    TextureHandle color;
    TextureHandle depth;
};

struct SnapshotSet {
    TextureHandle color, depth, normal;
};

struct RecorderState {
    detail::FramePacket* packet = nullptr;
    uint32_t slot = 0;
    uint32_t pass = kNoPass;
    uint32_t draws = 0;
    uint32_t merged = 0;
    float viewport[6] = {};
    uint32_t scissor[4] = {};

    // Offscreen passes: set while one is open or the EFB is still suspended.
    bool offscreen = false;
    OffscreenTargets current_offscreen;  // borrowed from the cache
    std::optional<RenderPass> held;      // the EFB pass put aside, not sealed
    float saved_viewport[6] = {};
    uint32_t saved_scissor[4] = {};
    std::map<std::pair<uint32_t, uint32_t>, OffscreenTargets> offscreen_cache;

    // Snapshot textures, per frame slot: sets in use this frame come first.
    std::vector<SnapshotSet> snapshot_pools[kFrameSlots];
    uint32_t snapshots_used[kFrameSlots] = {};
    bool scene_normals_request = false;
};
RecorderState& recorder_state();

RenderPass* current_pass();
FrameOp make_frame_op(OpKind kind, uint32_t index);
void enqueue_op(detail::FramePacket& packet, size_t op_index);
void append_viewport_and_scissor();
// The viewport and scissor over a whole target of that size become current and are recorded.
void append_viewport_and_scissor_over(uint32_t width, uint32_t height);

// Releases the offscreen targets, snapshot pools and a held pass (shutdown).
void release_pass_resources();
// The start of a frame for the pass operations: a held pass is dropped, the
// slot's snapshot pool starts over, a pending scene-normals request is served.
void begin_frame_passes(uint32_t slot);

}  // namespace platform::gfx
