#pragma once
// One frame's recorded work: render passes with their commands, texture
// uploads and copies, encoder tasks, and the ops that the render worker
// executes in order while recording goes on.
//
// Threads: the recorder (FIFO processor thread during a frame, main thread at
// its begin and end) appends; the render worker reads elements through the
// addresses in the ops. Every list is a deque, so appended elements never
// move; a pass is read only after it was sealed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/gpu/byte_buffer.h"
#include "platform/gpu/webgpu.h"
#include "platform/gx/decoded_state.h"
#include "platform/texture/palette_conversion.h"

namespace platform::gfx {

using platform::gpu::BufferRange;
using platform::gpu::ByteBuffer;
using platform::texture::PaletteConversion;

struct TextureRef;

enum FrameBufferKind : uint32_t { kVertexBuffer = 0, kUniformBuffer = 1, kIndexBuffer = 2, kStorageBuffer = 3 };
// Frames in flight: the packet the game records into and the one the GPU draws.
inline constexpr uint32_t kFrameSlots = 2;
inline constexpr uint32_t kFrameBufferKinds = 4;

inline constexpr uint64_t kMiB = 1024 * 1024;
inline constexpr uint64_t kUploadRegionBytes = 24 * kMiB;
inline constexpr uint32_t kUniformWindowBytes = 3840;

struct PassColorAttachment {
    uint8_t kind = 2;  // 0 main colour, 1 auxiliary (normals), 2 none
    uint32_t format = 0;
    uint32_t width = 0, height = 1, layers = 1;
    WGPUTextureView view = nullptr;
    WGPUTextureView resolve_target = nullptr;
    float clear_color[4] = {0, 0, 0, 0};
    uint32_t load_op = 0;  // 0: from `clear`
    uint32_t store_op = WGPUStoreOp_Store;
    bool clear = true;
};

enum class CommandType : uint32_t { SetViewport = 0, SetScissor = 1, Draw = 2, CustomDraw = 3, DebugMarker = 4 };
const char* command_type_name(CommandType type);

struct Command {
    CommandType type;
    uint32_t padding = 0;
    alignas(8) uint8_t payload[144];
};
static_assert(sizeof(Command) == 152);

struct RenderPass;
using DrawCallback = void (*)(const void* data, WGPURenderPassEncoder encoder, const RenderPass& pass);

// The payload of a "Draw" command.
struct DrawCommand {
    DrawCallback callback;
    alignas(8) uint8_t data[128];
};
static_assert(sizeof(DrawCommand) == 136);

struct RenderPass {
    const char* label = "";
    PassColorAttachment color[8];
    uint32_t color_count = 0;
    WGPUTextureView depth_view = nullptr;
    uint32_t depth_format = 0;
    WGPUTexture copy_color_texture = nullptr;
    WGPUTextureView copy_color_view = nullptr;
    WGPUTextureView copy_depth_view = nullptr;
    WGPUTexture copy_normal_texture = nullptr;
    uint32_t sample_count = 1;
    // The EFB copy run after the pass.
    std::shared_ptr<TextureRef> copy_destination;
    uint32_t copy_format = 6;
    uint32_t copy_pixel_format = 1;
    int32_t copy_rect[4] = {};  // x, y, width, height in target pixels
    BufferRange copy_uniform;
    // Snapshots taken after the pass (owned by the recorder's pools).
    WGPUTexture snapshot_color = nullptr;
    WGPUTextureView snapshot_depth = nullptr;
    WGPUTexture snapshot_normal = nullptr;
    float depth_clear_value = 1.0f;
    uint32_t depth_load_op = 0;
    uint32_t depth_store_op = WGPUStoreOp_Store;
    uint32_t stencil_load_op = 0, stencil_store_op = 0, stencil_clear_value = 0;
    std::vector<Command> commands;
    std::vector<PaletteConversion> palette_conversions;
    uint8_t clear_depth = 1;
    uint8_t has_depth = 1;
    uint8_t has_stencil = 0;
    uint8_t has_draws = 0;
    uint8_t skip = 0;
    uint8_t depth_peek = 0;
    uint8_t sealed = 0;
};

struct TextureUpload {
    uint32_t offset = 0;
    uint32_t bytes_per_row = 0;
    uint32_t rows = 0;
    WGPUTexelCopyTextureInfo destination{};  // owns one reference of the texture
    WGPUExtent3D extent{};
    WGPUBuffer buffer = nullptr;  // a buffer of its own, owned
};

struct TextureCopy {
    WGPUTexelCopyTextureInfo source{};       // owns one reference
    WGPUTexelCopyTextureInfo destination{};  // owns one reference
    WGPUExtent3D extent{};
};

// Uploads: only the staging copies, for texture uploads pushed after the frame's last pass.
enum class OpKind : uint8_t { RenderPass = 0, TextureCopy = 1, EncoderTask = 2, Uploads = 3 };

struct FrameOp {
    OpKind kind = OpKind::RenderPass;
    uint32_t index = 0;
    const RenderPass* pass = nullptr;
    const TextureCopy* copy = nullptr;
    const void* custom = nullptr;
    uint32_t buffer_marks[5] = {};
    uint64_t upload_count = 0;
    std::vector<const TextureUpload*> uploads;
};

namespace detail {

struct EncoderTask {
    uint64_t type = 0;
    uint8_t payload[128] = {};
    uint64_t payload_size = 0;
};

struct FrameCounters {
    uint32_t draw_calls = 0;
    uint32_t merged_draws = 0;
    uint32_t bytes[5] = {};  // vertex, uniform, index, storage, texture upload
    uint32_t skipped_since_start = 0;
};

struct FramePacket {
    std::deque<RenderPass> passes;
    std::deque<TextureCopy> texture_copies;
    std::deque<EncoderTask> encoder_tasks;
    std::deque<FrameOp> ops;
    std::deque<TextureUpload> texture_uploads;
    ByteBuffer buffers[kFrameBufferKinds];
    ByteBuffer upload_buffer;
    FrameCounters counters;

    uint64_t frame_number = 0;
    uint32_t frame_index = 0;
    uint64_t staging_slot = 0;
    uint64_t region_sizes[kFrameBufferKinds] = {5 * kMiB, 24 * kMiB, 2 * kMiB, 8 * kMiB};
    std::vector<std::function<void()>> post_submit;

    // Execution progress, written by the render worker only.
    uint32_t copied[kFrameBufferKinds] = {};
    uint32_t uploaded_bytes = 0;
    uint64_t uploads_done = 0;

    FramePacket() = default;
    FramePacket(const FramePacket&) = delete;
    FramePacket& operator=(const FramePacket&) = delete;
    ~FramePacket();
    // Back to a fresh packet, releasing what the old one held.
    void reset();
};

}  // namespace detail

}  // namespace platform::gfx
