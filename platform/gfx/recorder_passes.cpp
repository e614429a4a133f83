// Passes that end one render pass and open the next: EFB copies and the
// passes that continue the EFB, offscreen passes with the EFB put aside,
// pass snapshots, custom draws and encoder tasks.
//
// Threads: the GX-stream operations run on the FIFO processor thread; the
// public ones (create_pass, resolve_pass, push_custom_draw, push_encoder_task)
// may run on any thread: they first publish the FIFO and wait until the
// processor is idle, then work on the recorder as it would.
#include <cstring>

#include "platform/base/log.h"
#include "platform/gfx/passes.h"
#include "platform/gfx/pipelines.h"
#include "platform/gfx/recorder_internal.h"
#include "platform/gfx/renderer.h"
#include "platform/gpu/gpu_device.h"
#include "platform/gpu/gpu_request.h"
#include "platform/gx/fifo.h"
#include "platform/texture/efb_copy_conversion.h"

namespace platform::gfx {

namespace {

// Splits a frame's recording into successive render passes. An operation that needs the finished
// contents of the current pass writes its request into that pass, seals it and opens a successor
// that loads what was stored. Requests have to be written before seal_pass, because sealing hands
// the pass to the render worker. The shared RecorderState names the current pass by index, so a
// new pass is made current before commands go into it, starting with the viewport and scissor.
// Offscreen work runs through suspend_efb, start_offscreen, finish_current_offscreen and
// restore_efb in that order, with the EFB pass sealed or held outside the packet meanwhile.
const platform::LogModule kLog{"platform::gfx"};

constexpr uint64_t kOffscreenColorUsage = WGPUTextureUsage_CopySrc | WGPUTextureUsage_CopyDst |
                                          WGPUTextureUsage_TextureBinding | WGPUTextureUsage_RenderAttachment;
constexpr uint64_t kOffscreenDepthUsage = WGPUTextureUsage_TextureBinding | WGPUTextureUsage_RenderAttachment;
constexpr uint64_t kSnapshotColorUsage =
    WGPUTextureUsage_CopySrc | WGPUTextureUsage_CopyDst | WGPUTextureUsage_TextureBinding;
// Without CopyDst a texture copy cannot write this one. The pass is given its view, and
// RenderAttachment lets a draw fill it.
constexpr uint64_t kSnapshotDepthUsage =
    WGPUTextureUsage_CopySrc | WGPUTextureUsage_TextureBinding | WGPUTextureUsage_RenderAttachment;
// Limit for payloads of custom draws and encoder tasks. Both functions check it before they copy
// the caller's bytes into fixed-size storage.
constexpr uint32_t kInlinePayloadBytes = 128;

// Bound during static initialisation, so recorder_state() must work that early and keep returning
// the same object.
RecorderState& g_rec = recorder_state();

// Without an installed hook this yields default targets: null handles, zero sizes and format 0.
EfbTargets efb() { return recorder_hooks().efb_targets ? recorder_hooks().efb_targets() : EfbTargets{}; }

// Needs a current packet. The new pass is not current yet: callers fill in its targets and then
// call make_current_last, and until then g_rec.pass still names the earlier pass.
RenderPass& add_pass(const char* label, size_t reserve) {
    RenderPass& pass = g_rec.packet->passes.emplace_back();
    pass.label = label;
    pass.commands.reserve(reserve);
    return pass;
}

void make_current_last() { g_rec.pass = static_cast<uint32_t>(g_rec.packet->passes.size() - 1); }

bool has_snapshot(const RenderPass& pass) {
    return pass.snapshot_color != nullptr || pass.snapshot_depth != nullptr || pass.snapshot_normal != nullptr;
}

bool has_copy(const RenderPass& pass) { return pass_has_efb_copy(pass); }

// Nothing to do: no copy, no snapshot, no drawing command, no clear.
bool pass_idle(const RenderPass& pass) {
    if (has_copy(pass) || has_snapshot(pass) || pass.has_draws || pass.clear_depth) return false;
    // A pending clear counts as work even without draws: the pass that follows loads the stored
    // contents, so skipping this one would lose the clear.
    for (uint32_t i = 0; i < pass.color_count && i < 8; ++i)
        if (pass.color[i].kind != 2 && pass.color[i].clear) return false;
    return true;
}

// A pass that continues the EFB from a sealed one: same targets, loading what
// it stored. Passes live in a deque, so `sealed` stays valid while one is added.
RenderPass& add_continuation(const RenderPass& sealed, const char* label) {
    RenderPass& pass = add_pass(label, 2048);
    for (uint32_t i = 0; i < 8; ++i) {
        pass.color[i] = sealed.color[i];
        // Attachments in use are switched from clearing to loading, or the continuation would wipe
        // what the sealed pass drew. Kind 2 keeps the settings it had.
        if (i < sealed.color_count && pass.color[i].kind != 2) {
            pass.color[i].load_op = 0;
            pass.color[i].clear = false;
        }
    }
    pass.color_count = sealed.color_count;
    pass.depth_view = sealed.depth_view;
    pass.depth_format = sealed.depth_format;
    // The copy sources carry over so that the continuation can itself be copied or snapshotted.
    // The copy destination and the snapshot targets are left unset, since carrying them over would
    // repeat the sealed pass's requests.
    pass.copy_color_texture = sealed.copy_color_texture;
    pass.copy_color_view = sealed.copy_color_view;
    pass.copy_depth_view = sealed.copy_depth_view;
    pass.copy_normal_texture = sealed.copy_normal_texture;
    pass.sample_count = sealed.sample_count;
    pass.has_depth = sealed.has_depth;
    pass.has_stencil = sealed.has_stencil;
    pass.depth_clear_value = 1.0f;
    pass.depth_load_op = 0;
    pass.clear_depth = 0;
    return pass;
}

void save_viewport_and_scissor() {
    std::memcpy(g_rec.saved_viewport, g_rec.viewport, sizeof g_rec.viewport);
    std::memcpy(g_rec.saved_scissor, g_rec.scissor, sizeof g_rec.scissor);
}

}  // namespace

// The handle is emptied afterwards, so releasing it a second time does nothing. Other copies of
// the handle are not reset and must not be used any more.
void release(TextureHandle& handle) {
    if (handle.view != nullptr) wgpuTextureViewRelease(handle.view);
    if (handle.texture != nullptr) wgpuTextureRelease(handle.texture);
    handle = TextureHandle{};
}

TextureHandle make_texture(const char* label, uint64_t usage, uint32_t width, uint32_t height, uint32_t format) {
    TextureHandle handle;
    handle.size[0] = width;
    handle.size[1] = height;
    handle.format = format;
    WGPUDevice device = platform::gpu::device_handle();
    // Size and format are already filled in here, so callers must test the texture, not the size,
    // to learn whether anything was created.
    if (device == nullptr) return handle;
    WGPUTextureDescriptor d{};
    d.label = platform::gpu::string_view(label);
    d.usage = usage;
    d.dimension = WGPUTextureDimension_2D;
    d.size = {width, height, 1};
    d.format = static_cast<WGPUTextureFormat>(format);
    d.mipLevelCount = 1;
    d.sampleCount = 1;
    handle.texture = wgpuDeviceCreateTexture(device, &d);
    if (handle.texture != nullptr) handle.view = wgpuTextureCreateView(handle.texture, nullptr);
    return handle;
}

void release_pass_resources() {
    for (auto& [size, targets] : g_rec.offscreen_cache) {
        release(targets.color);
        release(targets.depth);
    }
    g_rec.offscreen_cache.clear();
    // Only borrowed from the cache emptied above, so it is cleared without a release; releasing it
    // too would drop the same references twice.
    g_rec.current_offscreen = {};
    for (uint32_t s = 0; s < kFrameSlots; ++s) {
        for (SnapshotSet& set : g_rec.snapshot_pools[s]) {
            release(set.color);
            release(set.depth);
            release(set.normal);
        }
        g_rec.snapshot_pools[s].clear();
        g_rec.snapshots_used[s] = 0;
    }
    g_rec.held.reset();
    g_rec.offscreen = false;
    g_rec.scene_normals_request = false;
}

void begin_frame_passes(uint32_t slot) {
    // The request stays pending when there is no hook or the hook returns false, and is tried
    // again at the start of the next frame.
    if (g_rec.scene_normals_request && recorder_hooks().enable_scene_normals &&
        recorder_hooks().enable_scene_normals())
        g_rec.scene_normals_request = false;
    // Only the count goes back to 0. The textures stay in the pool for reuse, and the pools of the
    // other slots are untouched.
    g_rec.snapshots_used[slot % kFrameSlots] = 0;
    g_rec.held.reset();
}

// Snapshot textures need no reset here, because next_snapshot_set compares their size on each use
// and recreates those that differ.
void reset_size_dependent_caches() {
    for (auto& [size, targets] : g_rec.offscreen_cache) {
        release(targets.color);
        release(targets.depth);
    }
    g_rec.offscreen_cache.clear();
    clear_bind_groups();
}

// ---- Continuation and clears ----

void push_clear_draw(const ClearDraw& clear) {
    DrawCommand command{};
    command.callback = encode_clear_thunk;
    // The clear's parameters travel inside the command itself, so they must fit its inline data; a
    // ClearDraw that outgrows it stops the build here.
    static_assert(sizeof(ClearDraw) <= sizeof command.data);
    std::memcpy(command.data, &clear, sizeof clear);
    push_draw(command);
}

// The pipeline is matched to the layout of the current pass, so the pass that will receive the
// clear must already be open and current.
uint64_t clear_pipeline_for_current_pass(const clear::PipelineConfig& config) {
    RenderTargetLayout layout;
    current_render_target_layout(layout);
    return resolve_clear_pipeline(config, layout);
}

// Call this after seal_pass, while g_rec.pass still names the sealed pass. Viewport and scissor
// are recorded again because a render pass does not inherit them from the one before.
void continue_efb_pass() {
    const RenderPass& sealed = g_rec.packet->passes[g_rec.pass];
    add_continuation(sealed, "EFB");
    make_current_last();
    append_viewport_and_scissor();
}

static void open_copy_continuation(const RenderPass& sealed, const EfbCopyClear& c, bool full) {
    RenderPass& pass = add_continuation(sealed, g_rec.offscreen ? "Offscreen" : "EFB");
    pass.depth_clear_value = c.depth;
    // A clear on load affects the whole attachment, so it serves only when the copied rectangle
    // covers the target. Partial depth clears are left to clear_after_copy.
    pass.clear_depth = c.clear_depth && full;
    for (uint32_t i = 0; i < pass.color_count && i < 8; ++i) {
        if (pass.color[i].kind == 2) continue;
        pass.color[i].load_op = 0;
        // Attachments of kind 1 are cleared together with depth. Colour 0 may be switched to
        // clearing below, which has to come after this loop because the loop resets the flag.
        pass.color[i].clear = pass.clear_depth && pass.color[i].kind == 1;
    }
    if (c.clear_color && c.clear_alpha && full) {
        pass.color[0].clear = true;
        for (int k = 0; k < 4; ++k) pass.color[0].clear_color[k] = c.color[k];
    }
    make_current_last();
}

static void clear_after_copy(const EfbCopyClear& c, int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool full) {
    if (!(x1 > x0 && y1 > y0)) return;
    // Decides what the load operations did not cover. Full rectangle with colour, alpha and depth:
    // all done on load, no draw. Full with colour only: by_load is false, so a draw writes colour
    // and leaves alpha. Half the target with all three: one draw clears colour, alpha and depth
    // inside the rectangle.
    const bool by_load = c.clear_color && c.clear_alpha && full;
    const bool needed = (c.clear_color ? !by_load : c.clear_alpha) || (c.clear_depth && !full);
    if (!needed) return;
    clear::PipelineConfig config;
    config.version = 5;
    config.color = c.clear_color && !by_load;
    config.alpha = c.clear_alpha && !by_load;
    config.depth = c.clear_depth && !full;
    config.zero = 0;
    ClearDraw draw{};
    draw.pipeline = clear_pipeline_for_current_pass(config);
    for (int k = 0; k < 4; ++k) draw.color[k] = c.color[k];
    draw.depth = c.depth;
    draw.x = static_cast<uint32_t>(x0);
    draw.y = static_cast<uint32_t>(y0);
    draw.width = static_cast<uint32_t>(x1 - x0);
    draw.height = static_cast<uint32_t>(y1 - y0);
    push_clear_draw(draw);
}

static void end_pass_with_copy(const int32_t rect[4], const EfbCopyClear& clear) {
    RenderPass& pass = g_rec.packet->passes[g_rec.pass];
    const int32_t w = static_cast<int32_t>(pass.color[0].width), h = static_cast<int32_t>(pass.color[0].height);
    // The rectangle as fractions of the target: {160, 120, 320, 240} on 640x480 gives 0.25, 0.25,
    // 0.5, 0.5. A zero-sized target gives 0 instead of dividing by zero.
    const float uniform[8] = {w ? static_cast<float>(rect[0]) / static_cast<float>(w) : 0.0f,
                              h ? static_cast<float>(rect[1]) / static_cast<float>(h) : 0.0f,
                              w ? static_cast<float>(rect[2]) / static_cast<float>(w) : 0.0f,
                              h ? static_cast<float>(rect[3]) / static_cast<float>(h) : 0.0f};
    uint8_t block[32] = {};
    std::memcpy(block, uniform, 16);
    // The flag follows the four floats at byte 16 and is 0 only for pixel format 1; the remaining
    // 12 bytes stay zero. The pixel format must therefore be stored in the pass before this
    // function runs.
    const uint32_t opaque = pass.copy_pixel_format != 1 ? 1 : 0;
    std::memcpy(block + 16, &opaque, 4);
    // Pushed before sealing, because the pass must already hold its uniform range when it reaches
    // the worker.
    pass.copy_uniform = push_uniform(block, sizeof block);
    seal_pass(g_rec.pass);

    // The clear rectangle is clamped to the target, with 64-bit sums so that origin plus size
    // cannot overflow. {-16, 0, 672, 480} on 640x480 becomes 0..640 by 0..480 and counts as full;
    // a rectangle starting at x 700 becomes 640..640, which is empty and clears nothing.
    const auto limit = [](int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : v > hi ? hi : v; };
    const int32_t x0 = static_cast<int32_t>(limit(rect[0], 0, w));
    const int32_t y0 = static_cast<int32_t>(limit(rect[1], 0, h));
    const int32_t x1 = static_cast<int32_t>(limit(int64_t{rect[0]} + rect[2], x0, w));
    const int32_t y1 = static_cast<int32_t>(limit(int64_t{rect[1]} + rect[3], y0, h));
    const bool full = x0 == 0 && y0 == 0 && x1 == w && y1 == h;
    open_copy_continuation(g_rec.packet->passes[g_rec.pass], clear, full);
    clear_after_copy(clear, x0, y0, x1, y1, full);
    // Recorded after the clear draw, so that the draws that follow start from the recorder's own
    // viewport and scissor.
    append_viewport_and_scissor();
}

bool pass_has_efb_copy(const RenderPass& pass) { return pass.copy_destination != nullptr; }

void push_efb_copy(std::shared_ptr<TextureRef> destination, const int32_t rect[4], const EfbCopyClear& clear,
                   uint32_t copy_format, uint32_t pixel_format) {
    RenderPass* pass = current_pass();
    if (pass == nullptr) {
        // Copies come only while a frame records; one outside has nothing to copy.
        kLog.warn("push_efb_copy: called outside an active render pass");
        return;
    }
    // The pass shares ownership of the destination, so the texture reference lives on after the
    // caller drops its own.
    pass->copy_destination = std::move(destination);
    std::memcpy(pass->copy_rect, rect, sizeof pass->copy_rect);
    pass->copy_format = copy_format;
    pass->copy_pixel_format = pixel_format;
    end_pass_with_copy(rect, clear);
}

// ---- Offscreen passes ----

OffscreenTargets offscreen_targets_for_size(uint32_t width, uint32_t height) {
    const auto key = std::make_pair(width, height);
    auto it = g_rec.offscreen_cache.find(key);
    if (it != g_rec.offscreen_cache.end()) return it->second;
    const EfbTargets t = efb();
    OffscreenTargets targets;
    targets.color = make_texture("Offscreen Color", kOffscreenColorUsage, width, height, t.color_format);
    targets.depth = make_texture("Offscreen Depth", kOffscreenDepthUsage, width, height, t.depth_format);
    g_rec.offscreen_cache.emplace(key, targets);
    return targets;
}

void suspend_efb() {
    if (g_rec.packet == nullptr || current_pass() == nullptr)
        kLog.fatal("suspend_efb called outside of an active recording frame");
    if (g_rec.offscreen) kLog.fatal("suspend_efb called while offscreen rendering is active");
    if (g_rec.held.has_value()) kLog.fatal("suspend_efb called with an EFB pass already suspended");
    RenderPass& pass = *current_pass();
    // With a copy or snapshot attached, the pass must run before the offscreen work, which may use
    // the result. Otherwise it is taken out of the packet and resumed later, which avoids
    // splitting it: if the EFB pass was index 2, the offscreen pass becomes 2 and the EFB returns
    // as 3.
    if (has_copy(pass) || has_snapshot(pass)) {
        seal_pass(g_rec.pass);
    } else {
        g_rec.held.emplace(std::move(pass));
        g_rec.packet->passes.pop_back();
        // For pass 0 this wraps to 0xFFFFFFFF, which is kNoPass, so no pass is current until
        // start_offscreen opens one.
        --g_rec.pass;
    }
    // Must happen before start_offscreen, which overwrites the current viewport and scissor with
    // the offscreen size.
    save_viewport_and_scissor();
}

void start_offscreen(uint32_t width, uint32_t height) {
    if (width == 0 || height == 0) kLog.fatal("start_offscreen requires nonzero dimensions ({}x{})", width, height);
    if (g_rec.packet == nullptr) kLog.fatal("start_offscreen called outside of an active recording frame");
    g_rec.current_offscreen = offscreen_targets_for_size(width, height);
    const OffscreenTargets& t = g_rec.current_offscreen;
    RenderPass& pass = add_pass("Offscreen", 2048);
    PassColorAttachment& c = pass.color[0];
    c.kind = 0;
    c.format = t.color.format;
    c.width = width;
    c.height = height;
    c.layers = 1;
    c.view = t.color.view;
    c.resolve_target = nullptr;
    c.load_op = 0;
    // Cached targets still hold what an earlier pass of the same size drew, so both colour and
    // depth start with a clear.
    c.clear = true;
    pass.color_count = 1;
    pass.depth_view = t.depth.view;
    pass.depth_format = t.depth.format;
    pass.copy_color_texture = t.color.texture;
    pass.copy_color_view = t.color.view;
    pass.copy_depth_view = t.depth.view;
    pass.copy_normal_texture = nullptr;
    pass.sample_count = 1;
    pass.depth_clear_value = 0.0f;
    pass.clear_depth = 1;
    pass.has_depth = 1;
    pass.has_stencil = 0;
    make_current_last();
    g_rec.offscreen = true;
    append_viewport_and_scissor_over(width, height);
}

// Leaves the offscreen flag set, since the EFB is still suspended. Either start_offscreen or
// restore_efb must follow.
void finish_current_offscreen() {
    if (g_rec.packet == nullptr || current_pass() == nullptr)
        kLog.fatal("finish_current_offscreen called outside of an active recording frame");
    if (!g_rec.offscreen) kLog.fatal("finish_current_offscreen called without an active offscreen pass");
    RenderPass& pass = *current_pass();
    // Offscreen contents matter only if something reads them. After an EFB copy, for example, the
    // continuation opened behind it is skipped here unless it got a copy or snapshot of its own.
    pass.skip = !has_copy(pass) && !has_snapshot(pass);
    seal_pass(g_rec.pass);
    g_rec.current_offscreen = {};
}

void restore_efb() {
    if (g_rec.packet == nullptr) kLog.fatal("restore_efb called outside of an active recording frame");
    if (!g_rec.offscreen) kLog.fatal("restore_efb called without a suspended EFB pass");
    g_rec.offscreen = false;
    // A held pass comes back with the commands it had already recorded. If it was sealed instead,
    // a new EFB pass is opened that loads the stored contents.
    if (g_rec.held.has_value()) {
        g_rec.packet->passes.push_back(std::move(*g_rec.held));
        g_rec.held.reset();
    } else {
        RenderPass& pass = add_pass("EFB", 2048);
        bind_efb_targets(pass);
        for (uint32_t i = 0; i < pass.color_count && i < 8; ++i) {
            pass.color[i].load_op = 0;
            pass.color[i].clear = false;
        }
        pass.clear_depth = 0;
    }
    make_current_last();
    // A held pass still carries the targets it had when it was put aside, so the EFB's present
    // ones are bound.
    bind_efb_targets(g_rec.packet->passes[g_rec.pass]);
    std::memcpy(g_rec.viewport, g_rec.saved_viewport, sizeof g_rec.viewport);
    std::memcpy(g_rec.scissor, g_rec.saved_scissor, sizeof g_rec.scissor);
    append_viewport_and_scissor();
}

void begin_offscreen(uint32_t width, uint32_t height) {
    if (width == 0 || height == 0) kLog.fatal("begin_offscreen requires nonzero dimensions ({}x{})", width, height);
    if (g_rec.packet == nullptr || current_pass() == nullptr)
        kLog.fatal("begin_offscreen called outside of an active recording frame");
    // Going from one offscreen pass straight to another does not suspend again: the held EFB pass
    // and the saved viewport still belong to the EFB and must not be overwritten.
    if (g_rec.offscreen) finish_current_offscreen();
    else suspend_efb();
    start_offscreen(width, height);
}

void end_offscreen() {
    // This order is required: finishing checks the offscreen flag, and restoring clears it.
    finish_current_offscreen();
    restore_efb();
}

// ---- Snapshots and passes of callers outside the GX stream ----

SnapshotSet& next_snapshot_set(uint32_t width, uint32_t height, bool color, bool depth, bool normal) {
    const uint32_t slot = g_rec.slot % kFrameSlots;
    std::vector<SnapshotSet>& pool = g_rec.snapshot_pools[slot];
    if (g_rec.snapshots_used[slot] >= pool.size()) pool.emplace_back();
    SnapshotSet& set = pool[g_rec.snapshots_used[slot]++];
    const uint32_t color_format = efb().color_format;
    // A missing texture counts as the wrong size, so one that could not be created is tried again
    // on the next use.
    const auto other_size = [&](const TextureHandle& h) {
        return h.texture == nullptr || h.size[0] != width || h.size[1] != height;
    };
    // Colour follows the EFB's format and is also recreated when that changes. Depth and normal
    // have fixed formats, so their size is enough.
    if (color && (other_size(set.color) || set.color.format != color_format)) {
        release(set.color);
        set.color = make_texture("Pass Snapshot Color", kSnapshotColorUsage, width, height, color_format);
    }
    if (depth && other_size(set.depth)) {
        release(set.depth);
        set.depth = make_texture("Pass Snapshot Depth", kSnapshotDepthUsage, width, height, WGPUTextureFormat_R32Float);
    }
    if (normal && other_size(set.normal)) {
        release(set.normal);
        set.normal =
            make_texture("Pass Snapshot Normal", kSnapshotColorUsage, width, height, WGPUTextureFormat_RGB10A2Unorm);
    }
    return set;
}

bool create_pass(uint32_t width, uint32_t height) {
    if (width == 0 || height == 0) {
        kLog.warn("create_pass: invalid size {}x{}", width, height);
        return false;
    }
    // The recorder's state is read only after this wait, because queued GX commands may still open
    // or close passes. The size check needs no state and comes first, so a bad call returns
    // without waiting.
    platform::gx::fifo::publish_and_wait();
    if (g_rec.packet == nullptr || current_pass() == nullptr) {
        kLog.warn("create_pass: called outside an active render pass");
        return false;
    }
    if (g_rec.offscreen) {
        kLog.warn("create_pass: an offscreen pass is already active (nesting is unsupported)");
        return false;
    }
    begin_offscreen(width, height);
    return true;
}

bool resolve_pass(const ResolveOptions& options, PassSnapshot& out) {
    // Cleared first, so a failed call leaves no handles from an earlier snapshot. The handles
    // given out below belong to the snapshot pool, and the caller must not release them.
    out = PassSnapshot{};
    platform::gx::fifo::publish_and_wait();
    if (g_rec.packet == nullptr || current_pass() == nullptr) {
        kLog.warn("resolve_pass: called outside an active render pass");
        return false;
    }
    bool depth = options.depth;
    if (depth && !depth_snapshot_available()) {
        kLog.warn("resolve_pass: depth snapshots are unsupported on this device");
        // Only the depth part is dropped; colour and normals are still delivered, and
        // out.depth_view stays null for the caller to test.
        depth = false;
    }
    RenderPass& pass = *current_pass();
    const uint32_t width = pass.color[0].width, height = pass.color[0].height;
    const bool normal = options.normal && pass.copy_normal_texture != nullptr;
    if (options.normal && !g_rec.offscreen) {
        const EfbTargets t = efb();
        // The request is served when a later frame begins, so this call still returns without
        // normals. Callers must accept a null normal view.
        if (!t.normals && t.sample_count == 1) g_rec.scene_normals_request = true;
    }
    if (options.color || depth || normal) {
        SnapshotSet& set = next_snapshot_set(width, height, options.color, depth, normal);
        if (options.color) {
            pass.snapshot_color = set.color.texture;
            out.color_texture = set.color.texture;
            out.color_view = set.color.view;
            out.color_format = set.color.format;
        }
        if (depth) {
            pass.snapshot_depth = set.depth.view;
            out.depth_texture = set.depth.texture;
            out.depth_view = set.depth.view;
        }
        if (normal) {
            pass.snapshot_normal = set.normal.texture;
            out.normal_texture = set.normal.texture;
            out.normal_view = set.normal.view;
        }
    }
    out.width = width;
    out.height = height;
    // The snapshot targets are set in the pass by now, so finish_current_offscreen sees them and
    // does not skip it.
    if (g_rec.offscreen) {
        end_offscreen();
        return true;
    }
    // Reached with nothing to keep only if no snapshot was attached and the pass has no copy, draw
    // or clear. The flag must be set before the pass is sealed.
    if (pass_idle(pass)) pass.skip = 1;
    seal_pass(g_rec.pass);
    continue_efb_pass();
    return true;
}

// ---- Custom draws and encoder tasks ----

bool push_custom_draw(uint64_t type, const void* payload, uint64_t size) {
    if (type == 0) {
        kLog.warn("push_custom_draw: invalid draw type");
        return false;
    }
    if (size > kInlinePayloadBytes) {
        kLog.warn("push_custom_draw: payload size {} exceeds inline payload size {}", size, kInlinePayloadBytes);
        return false;
    }
    if (payload == nullptr && size != 0) {
        kLog.warn("push_custom_draw: non-zero payload size with null payload");
        return false;
    }
    // The argument checks come before the wait, so a refused call does not stall on the FIFO.
    if (!find_draw_type(type).found) {
        kLog.warn("push_custom_draw: unregistered draw type {:#x}", type);
        return false;
    }
    platform::gx::fifo::publish_and_wait();
    if (g_rec.packet == nullptr || current_pass() == nullptr) {
        kLog.warn("push_custom_draw: called outside an active render pass");
        return false;
    }
    // Fixed layout of 144 bytes: type at 0, size at 8, four zero bytes at 12, payload from 16. A
    // payload of 20 bytes fills 16 to 35 and the rest stays zero. The size was checked against 128
    // above, so narrowing it loses nothing.
    uint8_t record[8 + 4 + 4 + kInlinePayloadBytes] = {};
    const uint32_t size32 = static_cast<uint32_t>(size);
    std::memcpy(record, &type, 8);
    std::memcpy(record + 8, &size32, 4);
    if (size != 0) std::memcpy(record + 16, payload, size);
    append_command(CommandType::CustomDraw, record, sizeof record);
    ++g_rec.draws;
    return true;
}

bool push_encoder_task(uint64_t type, const void* payload, uint64_t size) {
    if (type == 0) {
        kLog.warn("push_encoder_task: invalid encoder task type");
        return false;
    }
    if (size > kInlinePayloadBytes) {
        kLog.warn("push_encoder_task: payload size {} exceeds inline payload size {}", size, kInlinePayloadBytes);
        return false;
    }
    if (payload == nullptr && size != 0) {
        kLog.warn("push_encoder_task: non-zero payload size with null payload");
        return false;
    }
    if (!find_encoder_task_type(type).found) {
        kLog.warn("push_encoder_task: unregistered encoder task type {:#x}", type);
        return false;
    }
    platform::gx::fifo::publish_and_wait();
    if (g_rec.packet == nullptr || current_pass() == nullptr) {
        kLog.warn("push_encoder_task: called outside an active render pass");
        return false;
    }
    // The sequence below ends in continue_efb_pass, so it applies to the EFB and not to a pass
    // opened while the EFB is suspended.
    if (g_rec.offscreen) {
        kLog.warn("push_encoder_task: unsupported while an offscreen pass is active");
        return false;
    }
    RenderPass& pass = *current_pass();
    if (pass_idle(pass)) pass.skip = 1;
    // Sealing first puts the ops in the order pass, task, continuation, so the task runs between
    // the two and sees what was drawn before it.
    seal_pass(g_rec.pass);
    detail::FramePacket& p = *g_rec.packet;
    detail::EncoderTask& task = p.encoder_tasks.emplace_back();
    task.type = type;
    // The task is filled in completely before its op is enqueued, because the worker may take it
    // up from then on. The op refers to it by its index in encoder_tasks.
    if (size != 0) std::memcpy(task.payload, payload, size);
    task.payload_size = size;
    p.ops.push_back(make_frame_op(OpKind::EncoderTask, static_cast<uint32_t>(p.encoder_tasks.size() - 1)));
    enqueue_op(p, p.ops.size() - 1);
    continue_efb_pass();
    return true;
}

}  // namespace platform::gfx
