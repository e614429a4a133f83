// The GX state block: register images built up by the setters, the flush of
// the dirty groups before a primitive, and GXInitialize's register set.
//
// Threads: the game's thread only.
#include <cstring>

#include "platform/gx/bp_registers.h"
#include "platform/gx/cp_registers.h"
#include "platform/gx/gx.h"
#include "platform/gx/xf_registers.h"

namespace platform::gx {

namespace {
// Keeps one shared copy of the graphics registers' contents, in which the BP images carry their
// register number, so that a setter can change one field and send the whole word again. Some
// setters send at once; those whose result depends on other state mark a group in dirty, and
// GXStateFlushDirty works out and sends these groups later. The draw-done calls flush first, so
// pending state goes ahead of their token. GXInitialize has to run before the setters, because it
// zeroes the block and fills in the register numbers.
GXStateBlock g_state_block;
}  // namespace

// Returns a reference to the one shared block, so what a setter in another file changes is what
// the flush here reads.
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
    using Scale = bp::TexCoordScale;
    const uint32_t image = s.map_image[m];
    const uint32_t mode = s.map_mode[m];
    // The scale is the map's size less one; a repeating wrap biases the range.
    uint32_t scale_s = Scale::ScaleMinusOne::set(s.tex_coord_scale_s[c], bp::TexImage0::WidthMinusOne::get(image));
    uint32_t scale_t = Scale::ScaleMinusOne::set(s.tex_coord_scale_t[c], bp::TexImage0::HeightMinusOne::get(image));
    scale_s = Scale::RangeBias::set(scale_s, bp::TexMode0::WrapS::get(mode) == bp::Wrap::repeat);
    scale_t = Scale::RangeBias::set(scale_t, bp::TexMode0::WrapT::get(mode) == bp::Wrap::repeat);
    s.tex_coord_scale_s[c] = scale_s;
    s.tex_coord_scale_t[c] = scale_t;
    write_bp(scale_s);
    write_bp(scale_t);
}

void flush_tex_coord_scales(GXStateBlock& s) {
    if (s.manual_scale_mask == 0xFF) return;
    // Indirect stages go first and TEV stages after them, each overwriting the last. If indirect
    // stage 0 and TEV stage 2 share coordinate 1 with different maps, TEV stage 2's map sets the
    // final scale.
    const uint32_t indirect_stages = bp::GenMode::IndirectStageCount::get(s.gen_mode);
    for (uint32_t k = 0; k < indirect_stages && k < 4; ++k) {
        const uint32_t map = bp::IndirectOrder::map(k).get(s.indirect_order);
        const uint32_t coord = bp::IndirectOrder::coord(k).get(s.indirect_order);
        if (!(s.manual_scale_mask & (1u << coord))) set_scale_from_map(s, coord, map);
    }
    const uint32_t last_stage = bp::GenMode::TevStagesMinusOne::get(s.gen_mode);
    for (uint32_t stage = 0; stage <= last_stage; ++stage) {
        // stage_map keeps the map argument as given to GXSetTevOrder. Bit 0x100 turns sampling off
        // but still names a map for the scale, so 0x102 scales from map 2, while 0xFF means no map
        // and is skipped.
        const uint32_t map = s.stage_map[stage] & ~0x100u;
        if (map == 0xFF) continue;
        const uint32_t coord = bp::TevOrder::coord(stage).get(s.tev_order[stage / 2]);
        // A map outside 0-7 reads as map 0, as the TEV order encodes it.
        if (!(s.manual_scale_mask & (1u << coord))) set_scale_from_map(s, coord, map < 8 ? map : 0);
    }
}

void flush_indirect_mask(GXStateBlock& s) {
    const uint32_t indirect_stages = bp::GenMode::IndirectStageCount::get(s.gen_mode);
    uint32_t mask = 0;
    for (uint32_t k = 0; k < indirect_stages && k < 4; ++k) {
        // One bit per map read by an active indirect stage: maps 0 and 3 give 1 | 8 = 9. Two
        // stages on one map set the same bit.
        mask |= 1u << bp::IndirectOrder::map(k).get(s.indirect_order);
    }
    // Sent only on a change. GXInitialize seeds the image with 0xFF, so with no indirect stages
    // the first flush still differs and writes 0.
    if (bp::IndirectMask::Maps::get(s.indirect_mask) != mask) {
        s.indirect_mask = bp::IndirectMask::Maps::set(s.indirect_mask, mask);
        write_bp(s.indirect_mask);
    }
}

// The CP learns from the descriptor how to read each vertex, while the XF needs the number of
// colours, normals and texture coordinates that arrive. Both are sent together so that they agree.
void flush_vertex_descriptor(GXStateBlock& s) {
    write_cp(cp::kVertexDescriptorLow, s.vtx_desc_low);
    write_cp(cp::kVertexDescriptorHigh, s.vtx_desc_high);
    using Low = cp::VertexDescriptorLow;
    const uint32_t colors = (Low::color(0).get(s.vtx_desc_low) != 0) + (Low::color(1).get(s.vtx_desc_low) != 0);
    const uint32_t normals = s.has_binormals ? 2 : (s.has_normal ? 1 : 0);
    uint32_t tex_coords = 0;
    for (uint32_t n = 0; n < 8; ++n) tex_coords += cp::VertexDescriptorHigh::tex_coord(n).get(s.vtx_desc_high) != 0;
    using Specs = xf::VertexSpecs;
    write_xf(xf::address(xf::kVertexSpecs),
             Specs::Colors::of(colors) | Specs::Normals::of(normals) | Specs::TexCoords::of(tex_coords));
}

void flush_attribute_formats(GXStateBlock& s) {
    for (uint32_t f = 0; f < 8; ++f) {
        // Each set bit is one format: a mask of 0x05 sends formats 0 and 2, three words each.
        if (!(s.format_dirty_mask & (1u << f))) continue;
        write_cp(static_cast<uint8_t>(cp::kAttributeFormatA0 + f), s.vtx_attr_fmt_a[f]);
        write_cp(static_cast<uint8_t>(cp::kAttributeFormatB0 + f), s.vtx_attr_fmt_b[f]);
        write_cp(static_cast<uint8_t>(cp::kAttributeFormatC0 + f), s.vtx_attr_fmt_c[f]);
    }
    s.format_dirty_mask = 0;
}

// Runs after the block is zeroed. Setters replace fields and send the image as it is, so an image
// without its register number would be written to the wrong register.
void set_register_numbers(GXStateBlock& s) {
    using namespace bp;
    auto at = [](uint8_t first, uint32_t n) { return word(static_cast<uint8_t>(first + n)); };
    s.gen_mode = word(kGenMode);
    s.indirect_mask = word(kIndirectMask, IndirectMask::Maps::of(0xFF));
    s.line_point = word(kLinePoint);
    for (uint32_t n = 0; n < 16; ++n) {
        // Colour and alpha registers alternate, two per stage, so stage 3's are 6 past the first
        // of each kind.
        s.tev_color_env[n] = at(kTevColorEnv0, 2 * n);
        s.tev_alpha_env[n] = at(kTevAlphaEnv0, 2 * n);
        s.stage_map[n] = 0xFF;
    }
    for (uint32_t k = 0; k < 8; ++k) {
        s.tev_ksel[k] = at(kKonstSelect0, k);
        s.tev_order[k] = at(kTevOrder0, k);
        s.tex_coord_scale_s[k] = at(kTexCoordScale0, 2 * k);
        s.tex_coord_scale_t[k] = at(kTexCoordScale0, 2 * k + 1);
    }
    s.indirect_order = word(kIndirectOrder);
    s.scissor_top_left = word(kScissorTopLeft);
    s.scissor_bottom_right = word(kScissorBottomRight);
    s.blend_mode = word(kBlendMode);
    s.constant_alpha = word(kConstantAlpha);
    s.depth_mode = word(kDepthMode);
    s.pixel_control = word(kPixelControl);
    s.copy_control &= ~0x180u;
    s.indirect_scale[0] = word(kIndirectScale0);
    s.indirect_scale[1] = at(kIndirectScale0, 1);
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
        // Both dequantisation bits enter the images, but only the B word is sent here. The A word
        // waits for a flush that finds this format's bit in format_dirty_mask.
        s.vtx_attr_fmt_a[f] = cp::AttributeFormatA::ByteDequant::set(s.vtx_attr_fmt_a[f], 1);
        s.vtx_attr_fmt_b[f] = cp::AttributeFormatB::ByteDequant::set(s.vtx_attr_fmt_b[f], 1);
        write_cp(static_cast<uint8_t>(cp::kAttributeFormatB0 + f), s.vtx_attr_fmt_b[f]);
    }
    write_xf(xf::address(xf::kRegister00), 0x3F);
    write_xf(xf::address(xf::kRegister12), 1);
    write_bp(bp::word(bp::kBp58, 0x000F0F));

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
        // Through the setters: a half set later merges with these, not with colours from before.
        GXSetChanAmbColor(chan, GXColor{0, 0, 0, 0});
        GXSetChanMatColor(chan, GXColor{255, 255, 255, 255});
    }
    GXInvalidateTexCache();

    for (uint32_t stage = 0; stage < 8; ++stage) GXSetTevOrder(stage, stage, stage, 4);
    for (uint32_t stage = 8; stage < 16; ++stage) GXSetTevOrder(stage, 0xFF, 0xFF, 0xFF);
    GXSetNumTevStages(1);
    GXSetTevMode(0, 3);
    GXSetAlphaCompare(7, 0, 0, 7, 0);
    GXSetDepthTexture(0, 17, 0);
    // All sixteen stages are set although one is active, so raising the stage count later finds
    // defined selections.
    for (uint32_t stage = 0; stage < 16; ++stage) {
        GXSetTevKColorSel(stage, 6);
        GXSetTevKAlphaSel(stage, 0);
        GXSetTevSwapSelect(stage, 0, 0);
    }
    // Table 0 keeps the components in order; tables 1 to 3 repeat component 0, 1 or 2 in the first
    // three places and leave 3 last.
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
    // With these constants both arguments are false: field rendering is 0, and 2 * 480 = 960 is
    // not 480.
    GXSetInterlaceFieldMode(kDefaultFieldRendering != 0,
                            2 * kDefaultXfbHeight == kDefaultViHeight);
    // The display-copy settings of the render mode change nothing here.
    GXSetCpuFifoObject(&fifo_object);
    GXSetGpFifoObject(&fifo_object);
    return &fifo_object;
}

// Each group has its own bit and is sent once however many setters marked it. The helpers read the
// images and not what was already sent, so the scale step can use gen_mode before that word goes
// out.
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
    // Sends the stored image, so that must be updated first. CP and XF each get the same whole
    // word. Index 4 is the last in A and 5 the first in B.
    if (index <= 4) {
        write_cp(cp::kMatrixIndexA, s.matrix_index_a);
        write_xf(xf::address(xf::kMatrixIndexA), s.matrix_index_a);
    } else {
        write_cp(cp::kMatrixIndexB, s.matrix_index_b);
        write_xf(xf::address(xf::kMatrixIndexB), s.matrix_index_b);
    }
}

void GXSetDrawDoneAndWait() {
    // The token must follow all pending state, so the flush comes first; only then does this call
    // publish and wait.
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

void GXResetBP63() { write_bp(bp::word(bp::kResetBP63)); }

uint32_t platform_gx_fifo_pending_size() { return fifo::pending_size(); }

void platform_gx_fifo_clear() { fifo::clear_buffer(); }
