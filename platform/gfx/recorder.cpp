// The frame recorder: passes, commands, sealing and ops, viewport and scissor
// state, GX draws and their merging, texture uploads and copies.
//
// Threads: see recorder.h. Nothing here locks; the render worker reads only
// sealed passes and elements an op names, which never move once appended.
#include "platform/gfx/recorder.h"
#include "platform/gfx/recorder_internal.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>

#include "platform/base/align.h"
#include "platform/base/log.h"
#include "platform/gfx/viewport_scale.h"
#include "platform/gpu/gpu_device.h"
#include "platform/gpu/gpu_request.h"
#include "platform/gpu/pipeline_types.h"
#include "platform/window/window.h"

namespace platform::gfx {

namespace {

const platform::LogModule kLog{"platform::gfx"};


// Bound through the accessor, whose function-local static is constructed on first use, so the
// state exists whatever the order in which globals are initialised.
RecorderState& g_rec = recorder_state();
// Kept apart from the recorder's state, which tests reset: it never goes back.
uint64_t g_frames_begun = 0;

// Declared early because push_gx_draw stores its address and last_gx_draw compares against it to
// recognise GX draws.
void gx_draw_thunk(const void* data, WGPURenderPassEncoder encoder, const RenderPass& pass);

// A pass keeps its label as a pointer while the render worker reads it; a
// caller's label is copied here once and lives as long as the process.
const char* kept_label(const char* label) {
    if (label == nullptr || *label == '\0') return "";
    static std::unordered_set<std::string> labels;
    // Elements of an unordered_set keep their address when the table grows, so pointers handed out
    // earlier stay valid, and equal labels share one pointer.
    return labels.emplace(label).first->c_str();
}

}  // namespace

RecorderState& recorder_state() {
    static RecorderState state;
    return state;
}

// Null both outside a frame and between passes, so callers must test it. The index decides, not
// the sealed flag: a sealed pass is returned for as long as g_rec.pass still names it.
RenderPass* current_pass() {
    if (g_rec.packet == nullptr || g_rec.pass == kNoPass) return nullptr;
    return &g_rec.packet->passes[g_rec.pass];
}

// Needs a recording packet. An index out of range leaves the op without its target pointer. The op
// also notes how far each data stream has been written at this moment, so whatever it needs must
// be appended before it is made.
FrameOp make_frame_op(OpKind kind, uint32_t index) {
    detail::FramePacket& p = *g_rec.packet;
    FrameOp op;
    op.kind = kind;
    op.index = index;
    switch (kind) {
    case OpKind::RenderPass:
        if (index < p.passes.size()) op.pass = &p.passes[index];
        break;
    case OpKind::TextureCopy:
        if (index < p.texture_copies.size()) op.copy = &p.texture_copies[index];
        break;
    case OpKind::EncoderTask:
        if (index < p.encoder_tasks.size()) op.custom = &p.encoder_tasks[index];
        break;
    case OpKind::Uploads: break;
    }
    for (uint32_t k = 0; k < kFrameBufferKinds; ++k) op.buffer_marks[k] = static_cast<uint32_t>(p.buffers[k].length);
    op.buffer_marks[4] = static_cast<uint32_t>(p.upload_buffer.length);
    // The list is cumulative: with three uploads recorded an op names three, and if two more
    // follow, the next op names all five, including the first three.
    op.upload_count = p.texture_uploads.size();
    op.uploads.reserve(p.texture_uploads.size());
    for (const TextureUpload& upload : p.texture_uploads) op.uploads.push_back(&upload);
    return op;
}

// Without an enqueue hook the op merely stays in the packet's list.
void enqueue_op(detail::FramePacket& packet, size_t op_index) {
    if (op_index >= packet.ops.size()) return;
    if (recorder_hooks().enqueue) recorder_hooks().enqueue(packet, packet.ops[op_index]);
}

// Writes the remembered state into the open pass, since a render pass encoder starts with its own
// defaults and inherits nothing from the pass before.
void append_viewport_and_scissor() {
    append_command(CommandType::SetViewport, g_rec.viewport, sizeof g_rec.viewport);
    append_command(CommandType::SetScissor, g_rec.scissor, sizeof g_rec.scissor);
}

// Also replaces the remembered state, so that later set_viewport and set_scissor calls are
// compared with what this pass really has set.
void append_viewport_and_scissor_over(uint32_t width, uint32_t height) {
    const float viewport[6] = {0, 0, static_cast<float>(width), static_cast<float>(height), 0, 1};
    std::memcpy(g_rec.viewport, viewport, sizeof viewport);
    const uint32_t scissor[4] = {0, 0, width, height};
    std::memcpy(g_rec.scissor, scissor, sizeof scissor);
    append_viewport_and_scissor();
}

const char* command_type_name(CommandType type) {
    switch (type) {
    case CommandType::SetViewport: return "SetViewport";
    case CommandType::SetScissor: return "SetScissor";
    case CommandType::Draw: return "Draw";
    case CommandType::CustomDraw: return "CustomDraw";
    case CommandType::DebugMarker: return "DebugMarker";
    }
    return "Unknown";
}

RecorderHooks& recorder_hooks() {
    static RecorderHooks hooks;
    return hooks;
}

bool recording() { return g_rec.packet != nullptr; }
detail::FramePacket* current_packet() { return g_rec.packet; }
uint32_t current_pass_index() { return g_rec.pass; }
uint64_t recording_serial() { return g_frames_begun; }

// Keeps a pointer to the packet until end_frame_recording or shutdown_recorder clears it, so the
// packet must outlive the recording. It opens the frame's first pass on the EFB, with clear values
// and viewport from the decoded GX state.
void begin_recording_frame(detail::FramePacket& packet, uint32_t slot) {
    g_rec.packet = &packet;
    g_rec.slot = slot;
    ++g_frames_begun;
    g_rec.draws = 0;
    g_rec.merged = 0;
    begin_frame_passes(slot);
    begin_frame_buffers();

    RenderPass& pass = packet.passes.emplace_back();
    pass.label = "EFB";
    pass.commands.reserve(2048);
    bind_efb_targets(pass);
    const platform::gx::DecodedGXState& s = platform::gx::decoded_state();
    for (int i = 0; i < 4; ++i) pass.color[0].clear_color[i] = s.clear_color[i];
    // Turns the 24-bit clear depth around: 0 becomes 1.0 and 0xFFFFFF becomes 0.0, with 0x800000
    // close to 0.5. The mask drops bits above the 24.
    pass.depth_clear_value = 1.0f - static_cast<float>(s.clear_depth & 0xFFFFFF) / 16777215.0f;
    // Must be set before the viewport and scissor are appended below, because append_command finds
    // its pass through this index and would drop them.
    g_rec.pass = static_cast<uint32_t>(packet.passes.size() - 1);

    const platform::gx::Viewport v = platform::gx::scale_viewport(s.logical_viewport);
    const platform::gx::ScissorRect r = platform::gx::scale_scissor(s.logical_scissor);
    const float viewport[6] = {v.left, v.top, v.width, v.height, v.near_z, v.far_z};
    std::memcpy(g_rec.viewport, viewport, sizeof viewport);
    const uint32_t scissor[4] = {r.x, r.y, r.width, r.height};
    std::memcpy(g_rec.scissor, scissor, sizeof scissor);
    append_viewport_and_scissor();
}

// Conversions are kept in a list of their own beside the pass's commands. False tells the caller
// that no pass was open and nothing was recorded.
bool append_palette_conversion(const PaletteConversion& conversion) {
    RenderPass* pass = current_pass();
    if (pass == nullptr) {
        kLog.warn("Dropping palette conversion outside a render pass");
        return false;
    }
    if (pass->sealed) kLog.fatal("Attempted to append palette conversion to sealed render pass {}", g_rec.pass);
    pass->palette_conversions.push_back(conversion);
    return true;
}

// Copies the payload, so the caller's memory may be reused at once. A 16-byte scissor fills the
// first 16 bytes and leaves the rest zero; a payload larger than the slot is cut to the slot's
// size. Outside a pass the command is dropped with a warning.
void append_command(CommandType type, const void* payload, size_t size) {
    RenderPass* pass = current_pass();
    if (pass == nullptr) {
        kLog.warn("Dropping command {}", command_type_name(type));
        return;
    }
    // A sealed pass may already be in the render worker's hands, and appending to it would change
    // data being read without a lock.
    if (pass->sealed) {
        kLog.fatal("Attempted to append command {} to sealed render pass {}", command_type_name(type), g_rec.pass);
    }
    // Depends on the numbering of CommandType: values 0 and 1 do not count as drawing. Reordering
    // the enum changes which passes are marked as having draws.
    if (static_cast<uint32_t>(type) >= 2) pass->has_draws = 1;
    Command& command = pass->commands.emplace_back();
    command.type = type;
    std::memset(command.payload, 0, sizeof command.payload);
    std::memcpy(command.payload, payload, size < sizeof command.payload ? size : sizeof command.payload);
}

// Closes the pass and hands it on as an op. It leaves g_rec.pass unchanged, so each caller must
// clear or replace the index afterwards, or the next append hits the sealed check.
void seal_pass(uint32_t index) {
    // Waits before the op is queued, since a draw whose pipeline is not ready when the pass is
    // encoded is skipped.
    if (recorder_hooks().wait_pending_pipelines) recorder_hooks().wait_pending_pipelines();
    detail::FramePacket& p = *g_rec.packet;
    // The flag is set before the op is enqueued, because the worker may start reading the pass as
    // soon as it has the op.
    if (index < p.passes.size() && !p.passes[index].sealed) p.passes[index].sealed = 1;
    p.ops.push_back(make_frame_op(OpKind::RenderPass, index));
    enqueue_op(p, p.ops.size() - 1);
}

// Closes the last open pass of the frame, and must come before end_frame_recording, which treats
// an open pass as fatal. Does nothing when no frame or pass is open.
void finish() {
    if (g_rec.packet == nullptr) return;
    if (offscreen_active()) kLog.fatal("finish called while offscreen rendering is active");
    RenderPass* pass = current_pass();
    if (pass == nullptr) return;
    ByteBuffer& uniforms = g_rec.packet->buffers[kUniformBuffer];
    // Adds one window of bytes behind the last uniform data, before seal_pass notes the stream's
    // length, so the padding is inside the op's mark. A buffer that is not owned and lacks the
    // room is left as it is.
    if (uniforms.owned || uniforms.length + kUniformWindowBytes <= uniforms.capacity) uniforms.grow(kUniformWindowBytes);
    pass->depth_peek = 1;
    seal_pass(g_rec.pass);
    g_rec.pass = kNoPass;
}

// Ends the recording and gives the packet and its slot back to the caller; the packet is null if
// no frame was being recorded.
std::pair<detail::FramePacket*, uint32_t> end_frame_recording() {
    if (offscreen_active()) kLog.fatal("end_frame called while offscreen rendering is active");
    if (g_rec.pass != kNoPass) kLog.fatal("end_frame called before finish finalized the current render pass");
    detail::FramePacket* packet = g_rec.packet;
    const uint32_t slot = g_rec.slot;
    if (packet != nullptr) {
        detail::FrameCounters& c = packet->counters;
        c.draw_calls = g_rec.draws;
        c.merged_draws = g_rec.merged;
        for (uint32_t k = 0; k < kFrameBufferKinds; ++k) c.bytes[k] = static_cast<uint32_t>(packet->buffers[k].length);
        c.bytes[4] = static_cast<uint32_t>(packet->upload_buffer.length);
        review_buffer_growth(*packet);
        // A texture made after the last pass (a dropped draw still resolves its
        // textures) is kept by the cache: its upload must run, or it stays unwritten.
        const uint64_t covered = packet->ops.empty() ? 0 : packet->ops.back().upload_count;
        // Upload lists are cumulative, so the last op has the highest count. If it saw three
        // uploads and five exist, one Uploads op covering all five is added; if it saw five, none
        // is needed.
        if (packet->texture_uploads.size() > covered) {
            packet->ops.push_back(make_frame_op(OpKind::Uploads, 0));
            enqueue_op(*packet, packet->ops.size() - 1);
        }
    }
    // Every indexed array is pushed again, once, in the next frame.
    for (platform::gx::VertexArray& array : platform::gx::decoded_state().arrays) array.cached = {};
    g_rec.packet = nullptr;
    g_rec.slot = 0;
    return {packet, slot};
}

void set_viewport(float x, float y, float width, float height, float znear, float zfar) {
    const float values[6] = {x, y, width, height, znear, zfar};
    bool changed = false;
    // Written as a negated equality so that a NaN always counts as a change, while 0.0 and -0.0
    // count as equal. A repeated identical viewport adds no command, which also leaves the last
    // draw at the end of the list for last_gx_draw.
    for (int i = 0; i < 6; ++i) changed |= !(values[i] == g_rec.viewport[i]);
    std::memcpy(g_rec.viewport, values, sizeof values);
    if (changed) append_command(CommandType::SetViewport, values, sizeof values);
}

void set_scissor(uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
    const uint32_t values[4] = {x, y, width, height};
    const bool changed = std::memcmp(values, g_rec.scissor, sizeof values) != 0;
    std::memcpy(g_rec.scissor, values, sizeof values);
    if (changed) append_command(CommandType::SetScissor, values, sizeof values);
}

// Packs the record into bytes 0 to 119 of the command's data and the offset into bytes 120 to 123.
// gx_draw_thunk unpacks the same layout, so the two must change together.
void push_gx_draw(const platform::gx::DrawRecord& draw, uint32_t immediate_offset) {
    static_assert(sizeof(platform::gx::DrawRecord) == 120);
    DrawCommand command{};
    command.callback = gx_draw_thunk;
    std::memcpy(command.data, &draw, sizeof draw);
    std::memcpy(command.data + sizeof draw, &immediate_offset, sizeof immediate_offset);
    push_draw(command);
}

void push_draw(const DrawCommand& draw) {
    append_command(CommandType::Draw, &draw, sizeof draw);
    ++g_rec.draws;
}

// Gives the record inside the pass's newest command, so a caller can alter that draw in place. Any
// command appended in between, even a viewport change, makes it return null. The pointer should
// not be kept across another append, which can move the commands.
platform::gx::DrawRecord* last_gx_draw() {
    RenderPass* pass = current_pass();
    if (pass == nullptr || pass->commands.empty()) return nullptr;
    Command& last = pass->commands.back();
    if (last.type != CommandType::Draw) return nullptr;
    DrawCommand* draw = reinterpret_cast<DrawCommand*>(last.payload);
    // The callback serves as the type tag: data of a draw with another callback has a different
    // layout and must not be read as a DrawRecord.
    if (draw->callback != gx_draw_thunk) return nullptr;
    return reinterpret_cast<platform::gx::DrawRecord*>(draw->data);
}

void count_merged_draw() {
    if (g_rec.packet != nullptr) ++g_rec.merged;
}

// Colour attachment 0 sets the size within a pass; between passes the window's render size stands
// in.
platform::gx::TargetSize current_target_size() {
    const RenderPass* pass = current_pass();
    if (pass != nullptr) return {pass->color[0].width, pass->color[0].height};
    const PlatformWindowSize size = platform::window::get_window_size();
    return {size.renderWidth, size.renderHeight};
}

void render_target_layout_of(const RenderPass& pass, RenderTargetLayout& layout) {
    // Starts from defaults so that nothing of the caller's old layout remains in the attachments
    // this pass does not use.
    layout = RenderTargetLayout{};
    layout.color_count = pass.color_count;
    for (uint32_t i = 0; i < pass.color_count && i < 8; ++i) {
        layout.colors[i].kind = pass.color[i].kind;
        layout.colors[i].format = pass.color[i].format;
        layout.colors[i].width = pass.color[i].width;
        layout.colors[i].height = pass.color[i].height;
    }
    // Without depth and stencil the format is forced to 0, so a leftover format in the pass does
    // not end up in the layout.
    layout.depth_format = (pass.has_depth || pass.has_stencil) ? pass.depth_format : 0;
    layout.sample_count = pass.sample_count;
    // Must come last: pipeline ids are derived from this hash, and a field changed after it would
    // leave the id describing another layout.
    update_layout_hash(layout);
}

void current_render_target_layout(RenderTargetLayout& layout) {
    const RenderPass* pass = current_pass();
    if (pass == nullptr) {
        layout = RenderTargetLayout{};
        update_layout_hash(layout);
        return;
    }
    render_target_layout_of(*pass, layout);
}

// With a sample count of 4, draws go to the multisampled colour view, are resolved into the
// resolve texture, and copies read that one. With a count of 1 there is no resolve target and
// copies read the colour texture itself. Without a hook the default EfbTargets are used.
void bind_efb_targets(RenderPass& pass) {
    const EfbTargets t = recorder_hooks().efb_targets ? recorder_hooks().efb_targets() : EfbTargets{};
    // The second attachment is counted only when the normals texture exists, so an
    // auxiliary attachment without a backing texture cannot arise here.
    pass.color_count = t.normals ? 2 : 1;
    PassColorAttachment& c = pass.color[0];
    c.kind = 0;
    c.format = t.color_format;
    c.width = t.width;
    c.height = t.height;
    c.view = t.color_view;
    c.resolve_target = t.sample_count >= 2 ? t.resolve_view : nullptr;
    if (t.normals) {
        PassColorAttachment& n = pass.color[1];
        n.kind = 1;
        n.format = t.normals_format;
        n.width = t.width;
        n.height = t.height;
        n.view = t.normals_view;
        pass.copy_normal_texture = t.normals_texture;
    }
    pass.depth_view = t.depth_view;
    pass.depth_format = t.depth_format;
    pass.copy_color_texture = t.sample_count >= 2 ? t.resolve_texture : t.color_texture;
    pass.copy_color_view = t.sample_count >= 2 ? t.resolve_view : t.color_view;
    pass.copy_depth_view = t.depth_view;
    pass.sample_count = t.sample_count;
    pass.has_depth = 1;
    pass.has_stencil = 0;
}

// The source rows lie tightly packed and are copied at once, so the caller keeps its memory. Each
// row is spread to the 256-byte pitch WebGPU wants for buffer copies: three rows of 100 bytes take
// 3 * 256 = 768 bytes, while the upload still records 100 bytes per row.
void push_texture_upload(const void* data, uint32_t bytes_per_row, uint32_t rows,
                         const WGPUTexelCopyTextureInfo& destination, const WGPUExtent3D& extent) {
    detail::FramePacket& p = *g_rec.packet;
    const uint64_t pitch = align_up(uint64_t{bytes_per_row}, WGPU_COPY_BYTES_PER_ROW_ALIGNMENT);
    const uint64_t total = pitch * rows;
    const uint8_t* source = static_cast<const uint8_t*>(data);
    TextureUpload upload;
    upload.bytes_per_row = bytes_per_row;
    upload.rows = rows;
    upload.destination = destination;
    upload.extent = extent;
    // An upload that does not fit in the rest of the shared region gets a buffer of its own,
    // starting at offset 0. The region's length is unchanged, so a smaller upload can still use
    // the space left there.
    if (p.upload_buffer.length + total > kUploadRegionBytes) {
        WGPUBufferDescriptor d{};
        d.label = platform::gpu::string_view("Overflow Texture Upload Buffer");
        d.usage = WGPUBufferUsage_MapWrite | WGPUBufferUsage_CopySrc;
        d.size = total;
        // Mapping at creation requires a size that is a multiple of 4, which the aligned pitch
        // ensures.
        d.mappedAtCreation = 1;
        upload.buffer = wgpuDeviceCreateBuffer(platform::gpu::device_handle(), &d);
        if (upload.buffer != nullptr) {
            uint8_t* mapped = static_cast<uint8_t*>(wgpuBufferGetMappedRange(upload.buffer, 0, total));
            if (mapped != nullptr) {
                for (uint32_t r = 0; r < rows; ++r) std::memcpy(mapped + r * pitch, source + uint64_t{r} * bytes_per_row, bytes_per_row);
            }
            const platform::gpu::QueueLock queue;  // an unmap is queue work too
            wgpuBufferUnmap(upload.buffer);
        }
        upload.offset = 0;
    } else {
        const BufferRange range = p.upload_buffer.grow(total);
        for (uint32_t r = 0; r < rows; ++r) {
            std::memcpy(p.upload_buffer.data + range.offset + r * pitch, source + uint64_t{r} * bytes_per_row,
                        bytes_per_row);
        }
        // An offset is kept, not an address, so it is relative to whichever buffer the upload
        // uses.
        upload.offset = range.offset;
    }
    // Having no pass open is allowed: the next op made picks the upload up, or end_frame_recording
    // adds one for it.
    const RenderPass* pass = current_pass();
    if (pass != nullptr && pass->sealed) {
        kLog.fatal("Attempted to append texture upload to sealed render pass {}", g_rec.pass);
    }
    // The worker copies later, when the caller may have dropped its own reference, so the upload
    // holds one.
    if (upload.destination.texture != nullptr) wgpuTextureAddRef(upload.destination.texture);
    p.texture_uploads.push_back(upload);
}

// A copy cannot be recorded inside a render pass, so the open pass is sealed and queued first,
// which also lets the copy see its draws. No pass is open afterwards, and commands are dropped
// until another one begins.
void push_texture_copy(const WGPUTexelCopyTextureInfo& source, const WGPUTexelCopyTextureInfo& destination,
                       const WGPUExtent3D& extent) {
    detail::FramePacket& p = *g_rec.packet;
    if (g_rec.pass != kNoPass) {
        seal_pass(g_rec.pass);
        g_rec.pass = kNoPass;
    }
    TextureCopy& copy = p.texture_copies.emplace_back();
    copy.source = source;
    copy.destination = destination;
    copy.extent = extent;
    // Both textures are held for the same reason as an upload's destination: the op runs after
    // this call has returned.
    if (copy.source.texture != nullptr) wgpuTextureAddRef(copy.source.texture);
    if (copy.destination.texture != nullptr) wgpuTextureAddRef(copy.destination.texture);
    p.ops.push_back(make_frame_op(OpKind::TextureCopy, static_cast<uint32_t>(p.texture_copies.size() - 1)));
    enqueue_op(p, p.ops.size() - 1);
}

void begin_pass(const PassDescriptor& d) {
    if (g_rec.packet == nullptr) {
        kLog.warn("begin_pass called outside a recording frame; the pass is not opened");
        return;
    }
    // Sealed while the index still names the old pass, so its op is queued ahead of anything that
    // belongs to the new one.
    if (g_rec.pass != kNoPass) seal_pass(g_rec.pass);
    RenderPass& pass = g_rec.packet->passes.emplace_back();
    pass.label = kept_label(d.label);
    PassColorAttachment& c = pass.color[0];
    c.kind = 0;
    c.format = d.color_format;
    c.width = d.width;
    c.height = d.height;
    c.layers = d.layers;
    c.view = d.color_view;
    c.resolve_target = d.resolve_target;
    for (int i = 0; i < 4; ++i) c.clear_color[i] = static_cast<float>(d.clear_color[i]);
    c.load_op = d.color_load_op;
    c.store_op = d.color_store_op;
    c.clear = d.color_load_op == WGPULoadOp_Clear;
    pass.color_count = 1;
    pass.depth_view = d.depth_view;
    pass.depth_format = d.depth_format;
    pass.sample_count = d.sample_count;
    pass.has_depth = d.has_depth ? 1 : 0;
    pass.depth_load_op = d.depth_load_op;
    pass.depth_store_op = d.depth_store_op;
    pass.depth_clear_value = d.depth_clear_value;
    pass.clear_depth = d.depth_load_op == WGPULoadOp_Clear ? 1 : 0;
    pass.has_stencil = d.has_stencil ? 1 : 0;
    pass.stencil_load_op = d.stencil_load_op;
    pass.stencil_store_op = d.stencil_store_op;
    pass.stencil_clear_value = d.stencil_clear_value;
    pass.commands.reserve(128);
    g_rec.pass = static_cast<uint32_t>(g_rec.packet->passes.size() - 1);
    // Comes after the index is set, so the commands land in the new pass. The viewport and scissor
    // of the previous pass are not restored later; whoever returns to that target must set them
    // again.
    append_viewport_and_scissor_over(d.width, d.height);
}

// Kind 1 is what bind_efb_targets gives the normals attachment; a pass opened by begin_pass has
// only one attachment of kind 0, so the answer there is false.
bool current_pass_has_aux_target() {
    const RenderPass* pass = current_pass();
    if (pass == nullptr) return false;
    for (uint32_t i = 0; i < pass->color_count && i < 8; ++i)
        if (pass->color[i].kind == 1) return true;
    return false;
}

bool offscreen_active() { return g_rec.offscreen; }

// Drops a recording in progress without sealing or queuing its pass. The count behind
// recording_serial is left alone, so serials do not repeat after a restart.
void shutdown_recorder() {
    release_pass_resources();
    g_rec.packet = nullptr;
    g_rec.slot = 0;
    g_rec.pass = kNoPass;
    g_rec.draws = g_rec.merged = 0;
}

}  // namespace platform::gfx

namespace platform::gx {
void encode_draw(const DrawRecord& draw, uint32_t immediate_offset, WGPURenderPassEncoder encoder);
}

namespace platform::gfx {
namespace {
// Runs when the pass is encoded, not when the draw is recorded. Both values are copied out because
// the command's data is plain bytes.
void gx_draw_thunk(const void* data, WGPURenderPassEncoder encoder, const RenderPass&) {
    platform::gx::DrawRecord draw;
    std::memcpy(&draw, data, sizeof draw);
    uint32_t immediate_offset;
    std::memcpy(&immediate_offset, static_cast<const uint8_t*>(data) + sizeof draw, sizeof immediate_offset);
    platform::gx::encode_draw(draw, immediate_offset, encoder);
}
}  // namespace
}  // namespace platform::gfx
