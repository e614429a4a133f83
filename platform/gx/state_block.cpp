// The GX state block: register images built up by the setters, the flush of
// the dirty groups before a primitive, and GXInitialize's register set.
//
// Threads: the game's thread only.
#include <cstring>

#include "platform/gx/gx.h"

namespace platform::gx {

namespace {
GXStateBlock g_state_block;
}  // namespace

GXStateBlock& state() { return g_state_block; }

}  // namespace platform::gx

using platform::gx::state;
using namespace platform::gx;

namespace {

// The built-in render mode that GXInitialize reads; nothing changes it.
constexpr uint16_t kDefaultFbWidth = 640;
constexpr uint16_t kDefaultEfbHeight = 480;
constexpr uint16_t kDefaultXfbHeight = 480;
constexpr uint16_t kDefaultViHeight = 480;
constexpr uint8_t kDefaultFieldRendering = 0;

// Sets coordinate c's scale words from texture map m's size and wrap modes
// and writes them.
void set_scale_from_map(GXStateBlock& s, uint32_t c, uint32_t m) {
    const uint32_t image = s.map_image[m];
    const uint32_t mode = s.map_mode[m];
    uint32_t scale_s = (s.tex_coord_scale_s[c] & ~0x1FFFFu) | (image & 0x3FF);
    uint32_t scale_t = (s.tex_coord_scale_t[c] & ~0x1FFFFu) | ((image >> 10) & 0x3FF);
    if ((mode & 3) == 1) scale_s |= 1u << 16;
    if (((mode >> 2) & 3) == 1) scale_t |= 1u << 16;
    s.tex_coord_scale_s[c] = scale_s;
    s.tex_coord_scale_t[c] = scale_t;
    write_bp(scale_s);
    write_bp(scale_t);
}

void flush_tex_coord_scales(GXStateBlock& s) {
    if (s.manual_scale_mask == 0xFF) return;
    const uint32_t gen = s.gen_mode;
    const uint32_t indirect_stages = (gen >> 16) & 7;
    for (uint32_t k = 0; k < indirect_stages && k < 4; ++k) {
        const uint32_t map = (s.indirect_order >> (6 * k)) & 7;
        const uint32_t coord = (s.indirect_order >> (6 * k + 3)) & 7;
        if (!(s.manual_scale_mask & (1u << coord))) set_scale_from_map(s, coord, map);
    }
    const uint32_t last_stage = (gen >> 10) & 0xF;
    for (uint32_t stage = 0; stage <= last_stage; ++stage) {
        const uint32_t map = s.stage_map[stage] & ~0x100u;
        if (map == 0xFF) continue;
        const uint32_t order = s.tev_order[stage / 2];
        const uint32_t coord = (stage & 1) ? (order >> 15) & 7 : (order >> 3) & 7;
        // A map outside 0-7 reads as map 0, as the TEV order encodes it.
        if (!(s.manual_scale_mask & (1u << coord))) set_scale_from_map(s, coord, map < 8 ? map : 0);
    }
}

void flush_indirect_mask(GXStateBlock& s) {
    const uint32_t indirect_stages = (s.gen_mode >> 16) & 7;
    uint32_t mask = 0;
    for (uint32_t k = 0; k < indirect_stages && k < 4; ++k) {
        mask |= 1u << ((s.indirect_order >> (6 * k)) & 7);
    }
    if ((s.indirect_mask & 0xFF) != mask) {
        s.indirect_mask = (s.indirect_mask & ~0xFFu) | mask;
        write_bp(s.indirect_mask);
    }
}

void flush_vertex_descriptor(GXStateBlock& s) {
    write_cp(0x50, s.vtx_desc_low);
    write_cp(0x60, s.vtx_desc_high);
    uint32_t colors = (((s.vtx_desc_low >> 13) & 3) != 0) + (((s.vtx_desc_low >> 15) & 3) != 0);
    uint32_t normals = s.has_binormals ? 2 : (s.has_normal ? 1 : 0);
    uint32_t tex_coords = 0;
    for (uint32_t n = 0; n < 8; ++n) tex_coords += ((s.vtx_desc_high >> (2 * n)) & 3) != 0;
    write_xf(0x1008, colors | normals << 2 | tex_coords << 4);
}

void flush_attribute_formats(GXStateBlock& s) {
    for (uint32_t f = 0; f < 8; ++f) {
        if (!(s.format_dirty_mask & (1u << f))) continue;
        write_cp(static_cast<uint8_t>(0x70 + f), s.vtx_attr_fmt_a[f]);
        write_cp(static_cast<uint8_t>(0x80 + f), s.vtx_attr_fmt_b[f]);
        write_cp(static_cast<uint8_t>(0x90 + f), s.vtx_attr_fmt_c[f]);
    }
    s.format_dirty_mask = 0;
}

void set_register_numbers(GXStateBlock& s) {
    s.gen_mode = 0;
    s.indirect_mask = 0x0F0000FF;
    s.line_point = 0x22000000;
    for (uint32_t n = 0; n < 16; ++n) {
        s.tev_color_env[n] = (0xC0 + 2 * n) << 24;
        s.tev_alpha_env[n] = (0xC1 + 2 * n) << 24;
        s.stage_map[n] = 0xFF;
    }
    for (uint32_t k = 0; k < 8; ++k) {
        s.tev_ksel[k] = (0xF6 + k) << 24;
        s.tev_order[k] = (0x28 + k) << 24;
        s.tex_coord_scale_s[k] = (0x30 + 2 * k) << 24;
        s.tex_coord_scale_t[k] = (0x31 + 2 * k) << 24;
    }
    s.indirect_order = 0x27000000;
    s.scissor_top_left = 0x20u << 24;
    s.scissor_bottom_right = 0x21u << 24;
    s.blend_mode = 0x41u << 24;
    s.constant_alpha = 0x42u << 24;
    s.depth_mode = 0x40u << 24;
    s.pixel_control = 0x43u << 24;
    s.copy_control &= ~0x180u;
    s.indirect_scale[0] = 0x25u << 24;
    s.indirect_scale[1] = 0x26u << 24;
    s.dirty = 0;
    s.format_dirty_mask = 0;
}

}  // namespace

GXFifoObj* GXInitialize(void* fifo_base, uint32_t fifo_size) {
    static GXFifoObj fifo_object;
    GXStateBlock& s = state();
    std::memset(&s, 0, sizeof s);
    fifo_object = GXFifoObj{fifo_base, fifo_size};
    forget_stream_vertex_layout();
    GXSetupFifoObject(&fifo_object);
    set_register_numbers(s);

    for (uint32_t f = 0; f < 8; ++f) {
        s.vtx_attr_fmt_a[f] |= 1u << 30;
        s.vtx_attr_fmt_b[f] |= 1u << 31;
        write_cp(static_cast<uint8_t>(0x80 + f), s.vtx_attr_fmt_b[f]);
    }
    write_xf(0x1000, 0x3F);
    write_xf(0x1012, 1);
    write_bp(0x58000F0F);

    GXSetEfbClearValues(GXColor{64, 64, 64, 255}, 0xFFFFFF);
    for (uint32_t n = 0; n < 8; ++n) GXSetTexCoordGen2(n, 1, 4 + n, 60, 0, 125);
    GXSetNumTexGens(1);
    GXClearVtxDesc();
    GXInvalidateVertexCache();
    GXSetLineWidthAndOffset(6, 0);
    GXSetPointSizeAndOffset(6, 0);
    for (uint32_t n = 0; n < 8; ++n) GXSetTexCoordOffsetEnable(n, 0, 0);

    Mtx identity;
    MtxSetIdentity(identity);
    GXLoadPosMtxImm(identity, 0);
    GXLoadNrmMtxImm(identity, 0);
    GXSetCurrentMtx(0);
    GXLoadTexMtxImm(&identity[0][0], 60, 0);
    GXLoadTexMtxImm(&identity[0][0], 125, 0);
    GXSetViewport(0, 0, kDefaultFbWidth, kDefaultXfbHeight, 0, 1);

    GXSetCoplanarEnable(0);
    GXSetCullMode(2);
    GXSetClipControl(0);
    GXSetScissor(0, 0, kDefaultFbWidth, kDefaultEfbHeight);

    GXSetNumChans(0);
    for (uint32_t chan = 4; chan <= 5; ++chan) {
        GXSetChanCtrl(chan, 0, 0, 1, 0, 0, 2);
        GXWriteChanAmbColor(chan, GXColor{0, 0, 0, 0});
        GXWriteChanMatColor(chan, GXColor{255, 255, 255, 255});
    }
    GXInvalidateTexCache();

    for (uint32_t stage = 0; stage < 8; ++stage) GXSetTevOrder(stage, stage, stage, 4);
    for (uint32_t stage = 8; stage < 16; ++stage) GXSetTevOrder(stage, 0xFF, 0xFF, 0xFF);
    GXSetNumTevStages(1);
    GXSetTevMode(0, 3);
    GXSetAlphaCompare(7, 0, 0, 7, 0);
    GXSetDepthTexture(0, 17, 0);
    for (uint32_t stage = 0; stage < 16; ++stage) {
        GXSetTevKColorSel(stage, 6);
        GXSetTevKAlphaSel(stage, 0);
        GXSetTevSwapSelect(stage, 0, 0);
    }
    GXSetTevSwapTable(0, 0, 1, 2, 3);
    GXSetTevSwapTable(1, 0, 0, 0, 3);
    GXSetTevSwapTable(2, 1, 1, 1, 3);
    GXSetTevSwapTable(3, 2, 2, 2, 3);
    for (uint32_t stage = 0; stage < 16; ++stage) GXSetTevNoIndirect(stage);
    GXSetNumIndirectStages(0);
    for (uint32_t k = 0; k < 4; ++k) GXSetIndirectCoordScale(k, 0, 0);

    GXSetFog(0, 0, 1, 0.1f, 1, GXColor{0, 0, 0, 0});
    GXSetFogRangeAdjust(0, 0, nullptr);

    GXSetBlendMode(0, 4, 5, 0);
    GXSetColorWriteEnable(1);
    GXSetAlphaWriteEnable(1);
    GXSetZMode(1, 3, 1);
    GXSetDepthBeforeTexture(1);
    GXSetDitherEnable(1);
    GXSetConstantDstAlpha(0, 0);
    GXSetPixelFmt(0, 0);
    GXSetInterlaceFieldMask(1, 1);
    GXSetInterlaceFieldMode(kDefaultFieldRendering != 0,
                            2 * kDefaultXfbHeight == kDefaultViHeight);
    // The display-copy settings of the render mode change nothing here.
    GXSetCpuFifoObject(&fifo_object);
    GXSetGpFifoObject(&fifo_object);
    return &fifo_object;
}

void GXStateFlushDirty() {
    GXStateBlock& s = state();
    if (s.dirty & GXDirtyTexCoordScale) flush_tex_coord_scales(s);
    if (s.dirty & GXDirtyIndirectMask) flush_indirect_mask(s);
    if (s.dirty & GXDirtyGenMode) write_bp(s.gen_mode);
    if (s.dirty & GXDirtyVtxDesc) flush_vertex_descriptor(s);
    if (s.dirty & GXDirtyVtxAttrFmt) flush_attribute_formats(s);
    s.dirty = 0;
}

void GXStateFlushIfDirty() {
    if (state().dirty) GXStateFlushDirty();
}

void GXWriteMatrixIndex(uint32_t index) {
    GXStateBlock& s = state();
    if (index <= 4) {
        write_cp(0x30, s.matrix_index_a);
        write_xf(0x1018, s.matrix_index_a);
    } else {
        write_cp(0x40, s.matrix_index_b);
        write_xf(0x1019, s.matrix_index_b);
    }
}

void GXSetDrawDoneAndWait() {
    GXStateFlushIfDirty();
    write_bp(kDrawDoneToken);
    fifo::publish_and_wait();
}

void GXSetDrawDoneAsync() {
    GXStateFlushIfDirty();
    write_bp(kDrawDoneToken);
    fifo::publish();
}

fifo::DrawDoneCallback GXSwapDrawDoneCallback(fifo::DrawDoneCallback callback) {
    return fifo::exchange_draw_done_callback(callback);
}

void GXFlushPixelControl() { write_bp(state().pixel_control); }

void GXResetBP63() { write_bp(0x63000000); }

uint32_t platform_gx_fifo_pending_size() { return fifo::pending_size(); }

void platform_gx_fifo_clear() { fifo::clear_buffer(); }
