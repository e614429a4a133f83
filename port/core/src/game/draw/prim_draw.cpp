// The immediate draw path of the 2-D code and the HUD batch: in the HUD pass with
// widescreen correction, prims and state changes are collected and drawn at the
// flush, once the HUD anchoring has placed every prim of the batch. Main thread only.
#include <cstdio>
#include <cstring>

#include "game/sbl/cobj.h"
#include "game/sbl/gx_trace.h"
#include "game/sbl/mtx.h"
#include "platform/base/align.h"
#include "platform/gx/gx.h"
#include "platform/os/call_stack.h"
#include "port/core/src/game/draw/display_layer.h"
#include "port/core/src/game/draw/gx_hooks.h"
#include "port/core/src/game/host/os_layer.h"
#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/draw/gxstate_internal.h"
#include "port/core/src/game/draw/hud_anchor.h"
#include "platform/base/trace_channels.h"

namespace {

constexpr int32_t kBatchItemsMax = 1024;
constexpr int32_t kBatchPrimsMax = 1024;
constexpr uint32_t kBatchBytes = 0x28000;
constexpr int32_t kFlushCallersMax = 6;
constexpr int32_t kPrimStackFrames = 16;
constexpr uint32_t kLocalPrimBytes = 512;

// One step of the batch, kept in the order it was issued. A prim uses offset and prim_index to
// find its bytes and its anchor. Any other kind is a state change, which carries only a and b for
// gxstate_apply_recorded.
struct BatchItem {
    int32_t kind;
    uint32_t offset;
    uint32_t prim_index;
    int64_t a, b;
};

// records and anchors share the prim index, so a state change takes an item slot but no prim slot.
// A flush sets the counts back to 0, while stats keeps adding up.
struct Batch {
    BatchItem items[kBatchItemsMax];
    HudItem records[kBatchPrimsMax];
    int32_t anchors[kBatchPrimsMax];
    alignas(16) uint8_t bytes[kBatchBytes];
    int32_t item_count = 0;
    int32_t prim_count = 0;
    uint32_t bytes_used = 0;
    bool pending = false;
    HudBatchStats stats{};
};

Batch g_batch;
PrimTintHook g_tint = nullptr;
bool g_hook_installed = false;

void begin_offscreen(uint32_t width, uint32_t height) {
    display_begin_offscreen(static_cast<int32_t>(width), static_cast<int32_t>(height));
}

// Reached from three entry points, so only the first call registers anything. The tables are
// static because their addresses are handed over and must stay valid after the return.
void install_flush_hook() {
    if (g_hook_installed) return;
    g_hook_installed = true;
    sbl_gx_set_hud_flush(&hud_batch_flush);
    static const GxHookDisplay kDisplay = {&display_offscreen_open, &begin_offscreen, &display_end_offscreen,
                                           &hud_batch_flush, &hud_trace_note};
    gx_hooks_set_display(&kDisplay);
    static const SBL_CObjGxCalls kCamera = {&display_set_viewport, &display_set_scissor, &display_set_projection};
    SBL_CObjSetGxCalls(&kCamera);
    // The library's screen tests widen with the picture when the correction is on.
    sbl_math_set_43_share(&display_get_43_share);
}

// Skips this function and the flush that called it.
void print_flush_callers() { platform::os::print_callers(2, kFlushCallersMax); }

void print_prim_stack() { platform::os::print_stack(kPrimStackFrames); }

// Fills everything but blend, texture and matrix, which the caller sets before drawing. Texture
// coordinates 0 to 1 spread the whole texture over the rect; colour must point at 4 bytes.
void rect_prim(GfxRectTex* prim, uint32_t tag, const uint8_t* colour, float x0, float y0, float x1, float y1, float z) {
    std::memset(prim, 0, sizeof *prim);
    prim->head.tag = tag;
    prim->head.program = kRectTexProgram;
    std::memcpy(&prim->colour, colour, 4);
    prim->s0 = 0, prim->t0 = 0, prim->s1 = 1, prim->t1 = 1;
    prim->x0 = x0, prim->y0 = y0, prim->z0 = z;
    prim->x1 = x1, prim->y1 = y1, prim->z1 = z;
}

constexpr uint8_t kHalfOpacity[4] = {0x80, 0x80, 0x80, 0x40};

}  // namespace

void gxstate_set_tint_hook(PrimTintHook hook) { g_tint = hook; }

void gxstate_install_hooks() { install_flush_hook(); }

void gxstate_skin_tint(uint8_t* prim) {
    if (g_tint != nullptr) g_tint(prim);
}

int hud_batch_pending() { return g_batch.pending ? 1 : 0; }

void hud_batch_stats(HudBatchStats* out) { *out = g_batch.stats; }

// The record stays writable until the flush, where hud_place_batch reads it, so a change made here
// can still affect the anchor. Null right after a flush, when the batch holds no prim.
HudItem* hud_batch_last_item() {
    return g_batch.prim_count > 0 ? &g_batch.records[g_batch.prim_count - 1] : nullptr;
}

// State changes join the same list as the prims, so that each prim is replayed under the state it
// was issued with. False means nothing was recorded or applied.
bool hud_batch_record_state(int32_t kind, int64_t a, int64_t b) {
    install_flush_hook();
    if (!hud_analysis_active()) return false;
    if (g_batch.item_count > kBatchItemsMax - 1) hud_batch_flush();
    g_batch.items[g_batch.item_count++] = BatchItem{kind, 0, 0, a, b};
    g_batch.pending = true;
    return true;
}

// Places the whole batch first, then replays prims and state changes in issue order. A batch of
// state changes without prims is replayed too, or those changes would be lost.
void hud_batch_flush() {
    Batch& batch = g_batch;
    if (!batch.pending) return;
    // Cleared before the replay, so a flush reached from inside it returns at once instead of
    // drawing the batch a second time.
    batch.pending = false;
    if (batch.item_count == 0) return;
    ++batch.stats.flushes;
    batch.stats.prims_flushed += static_cast<uint32_t>(batch.prim_count);
    if (trace_level(kTraceHudFlush)) {
        std::printf("[hud] batch of %d prims (%d items) drawn; flushed by", batch.prim_count, batch.item_count);
        print_flush_callers();
        std::printf("\n");
    }
    hud_place_batch(batch.records, batch.prim_count, batch.anchors);
    for (int32_t i = 0; i < batch.item_count; ++i) {
        const BatchItem& item = batch.items[i];
        if (item.kind == kHudStatePrim) {
            hud_set_anchor(batch.anchors[item.prim_index]);
            prim_draw_now(batch.bytes + item.offset);
        } else {
            gxstate_apply_recorded(item.kind, item.a, item.b);
        }
    }
    hud_set_anchor(kAnchorTrack);
    batch.item_count = 0;
    batch.prim_count = 0;
    batch.bytes_used = 0;
}

// With no pass set, or for an empty prim, draws at once. In a pass with the analysis active,
// copies the prim into the batch and returns. Otherwise anchors the prim on its own, draws it and
// restores the anchor.
void prim_draw(const void* prim) {
    install_flush_hook();
    const auto* p = static_cast<const uint8_t*>(prim);
    uint32_t tag = load32(p);
    const uint64_t caller = reinterpret_cast<uint64_t>(__builtin_return_address(0));
    const bool hud = display_state().pass != 0 && prim_kind(tag) != kPrimEmpty;
    alignas(16) uint8_t local[kLocalPrimBytes];
    // The hook works on a copy, so the caller's prim stays as it was. The tag is read again
    // because the hook may have changed it.
    if (g_tint != nullptr && prim_kind(tag) < 8) {
        std::memcpy(local, p, prim_size(p));
        g_tint(local);
        p = local;
        tag = load32(p);
    }
    if (hud) {
        HudItem record;
        hud_item_describe(p, &record, caller);
        if (hud_analysis_active()) {
            Batch& batch = g_batch;
            prim_program_note(tag, load64(p + 8));
            const uint32_t size = prim_size(p);
            // Running out of item slots, prim slots or bytes forces a flush, and the prim then
            // starts an empty batch. Its record is a local, so the flush does not disturb it.
            if (batch.item_count > kBatchItemsMax - 1 || batch.prim_count > kBatchPrimsMax - 1 ||
                batch.bytes_used + size > kBatchBytes) {
                hud_batch_flush();
            }
            std::memcpy(batch.bytes + batch.bytes_used, p, size);
            batch.items[batch.item_count++] =
                BatchItem{kHudStatePrim, batch.bytes_used, static_cast<uint32_t>(batch.prim_count), 0, 0};
            batch.records[batch.prim_count++] = record;
            // Keeps each prim on a 16-byte boundary: 100 bytes at offset 0 put the next prim at
            // 112. kBatchBytes is a multiple of 16 itself, so the rounded end cannot pass the
            // buffer.
            batch.bytes_used += platform::align_up(size, 16u);
            batch.pending = true;
            return;
        }
        hud_item_anchor_now(&record);
    }
    prim_program_note(tag, load64(p + 8));
    const bool trace = trace_level(kTracePrim) != 0;
    if (trace) {
        // Tag 0x4807148 prints as flags 04807, tag 72, layers 0. The line is written out before
        // the draw and the GPU is waited for after it, so if the GPU hangs, the last line shows
        // the prim being drawn.
        std::printf("[prim] flags %05X tag %u count %u layers %u prog %llX\n", tag >> 12, tag & 0xFF,
                    prim_vertex_count(tag), (tag >> 10) & 3, static_cast<unsigned long long>(load64(p + 8)));
        if (prim_kind(tag) != kPrimRect) print_prim_stack();
        std::fflush(stdout);
    }
    prim_draw_now(p);
    if (trace) GXFlushAndWait();
    if (hud) hud_restore_anchor();
}

// Goes straight to prim_draw_now, so the quad is neither tinted nor batched. Its half extents keep
// the 4:3 ratio (8282.59 / 6211.94 is about 1.333).
void prim_draw_clear_quad() {
    GfxRect rect{};
    rect.head.tag = 0x50007130;
    rect.head.program = kRectProgram;
    rect.x0 = -8282.59f, rect.y0 = -6211.94f, rect.z0 = 16383.999f;
    rect.x1 = 8282.59f, rect.y1 = 6211.94f, rect.z1 = 16383.999f;
    prim_set_matrix(&rect, 2);
    prim_draw_now(&rect);
}

// The stretch scope flushes the batch, so prims collected earlier are drawn before this direct
// draw. dx and dy shift the 640 x 480 rect: dx = 4 makes it run from -316 to 324.
int screen_afterimage_draw(const uint8_t* colour, float dx, float dy) {
    hud_anchor_scope_begin(kAnchorStretch);
    GfxRectTex prim;
    const float z = prim_depth_from_u32(0);
    rect_prim(&prim, 0x4807148, colour != nullptr ? colour : kHalfOpacity, -320 + dx, -240 + dy, 320 + dx, 240 + dy, z);
    prim_set_copy_tex(&prim, 3, 0);
    prim_set_blend(&prim, 0);
    prim_set_matrix(&prim, 2);
    prim_draw_now(&prim);
    hud_anchor_scope_end();
    return 1;
}

int screen_overlay_draw(int32_t blend_mode, const uint8_t* colour) {
    // Checked before the scope opens, so the early return leaves no scope to close.
    if (gxstate_copy_target_get(0) == nullptr) return 0;
    hud_anchor_scope_begin(kAnchorStretch);
    GfxRectTex prim;
    rect_prim(&prim, kRectTexTag, colour != nullptr ? colour : kHalfOpacity, -320, -240, 320, 240,
              prim_depth_from_u32(8));
    prim_set_copy_tex(&prim, 0, 0);
    prim_set_blend(&prim, blend_mode);
    prim_set_matrix(&prim, 2);
    prim_draw_now(&prim);
    hud_anchor_scope_end();
    return 1;
}
