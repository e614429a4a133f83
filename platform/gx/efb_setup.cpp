// The API side of the embedded frame buffer: scissor, culling, clipping, the
// coplanar flag, clear values, EFB-to-texture copies, the display-copy calls
// that this system accepts and ignores, the overscan adjustment and the
// console's FIFO-object calls.
//
// Threads: the game's thread only.
#include <initializer_list>

#include "platform/gx/bp_registers.h"
#include "platform/gx/gx.h"
#include "platform/gx/xf_registers.h"

using namespace platform::gx;

namespace {

// These pointers are only remembered for the getters below; no command goes through the objects
// they name.
GXFifoObj* g_cpu_fifo = nullptr;
GXFifoObj* g_gp_fifo = nullptr;

// Cull mode argument (none, front, back, all) to the register's faces and back.
constexpr bp::CullFaces kCullFaces[4] = {bp::CullFaces::none, bp::CullFaces::front, bp::CullFaces::back,
                                         bp::CullFaces::all};
// The inverse of kCullFaces, indexed by the register's value: there 1 and 2 are swapped against
// the argument, while 0 and 3 stay. Change both tables together, or GXQueryCullMode will not
// return what GXSetCullMode was given.
constexpr uint32_t kCullModes[4] = {0, 2, 1, 3};

}  // namespace

// The register holds inclusive corners shifted by kScreenOffset, hence the - 1: left 0 and width
// 640 are stored as 0 and 639 plus the offset. Both words are kept in the state block, where
// GXQueryScissor unpacks them, and are sent at once rather than through a dirty flag.
void GXSetScissor(uint32_t left, uint32_t top, uint32_t width, uint32_t height) {
    GXStateBlock& s = state();
    using Corner = bp::ScissorCorner;
    const uint32_t t = top + bp::kScreenOffset, l = left + bp::kScreenOffset;
    const uint32_t b = top + height + bp::kScreenOffset - 1, r = left + width + bp::kScreenOffset - 1;
    s.scissor_top_left = bp::word(bp::kScissorTopLeft, Corner::Y::of(t) | Corner::X::of(l));
    s.scissor_bottom_right = bp::word(bp::kScissorBottomRight, Corner::Y::of(b) | Corner::X::of(r));
    write_bp(s.scissor_top_left);
    write_bp(s.scissor_bottom_right);
}

void GXQueryScissor(uint32_t* left, uint32_t* top, uint32_t* width, uint32_t* height) {
    const GXStateBlock& s = state();
    using Corner = bp::ScissorCorner;
    // Undoes GXSetScissor: the offset cancels out in the sizes, so corners 0 and 639 give 639 - 0
    // + 1 = 640.
    const uint32_t t = Corner::Y::get(s.scissor_top_left), l = Corner::X::get(s.scissor_top_left);
    const uint32_t b = Corner::Y::get(s.scissor_bottom_right), r = Corner::X::get(s.scissor_bottom_right);
    *left = l - bp::kScreenOffset;
    *top = t - bp::kScreenOffset;
    *width = r - l + 1;
    *height = b - t + 1;
}

// Only the state block changes here; the dirty flag leaves the register load for a later flush.
// GXQueryCullMode reads the state block and so sees the new mode at once. Only the argument's low
// two bits count.
void GXSetCullMode(uint32_t mode) {
    GXStateBlock& s = state();
    s.gen_mode = bp::GenMode::Cull::set(s.gen_mode, kCullFaces[mode & 3]);
    s.dirty |= GXDirtyGenMode;
}

void GXQueryCullMode(uint32_t* mode) {
    *mode = kCullModes[static_cast<uint32_t>(bp::GenMode::Cull::get(state().gen_mode))];
}

void GXSetClipControl(uint32_t value) { write_xf(xf::address(xf::kClipControl), value); }

void GXSetCoplanarEnable(uint8_t enable) {
    GXStateBlock& s = state();
    s.gen_mode = bp::GenMode::Coplanar::set(s.gen_mode, enable & 1u);
    // A write mask so that only the coplanar bit of the next load counts.
    write_bp(bp::word(bp::kWriteMask, bp::GenMode::Coplanar::kMask));
    // The word carries all of gen_mode, including a cull mode that may still wait for its flush.
    // The mask keeps that part from taking effect here, and the dirty flag is left alone so that
    // the flush still sends it.
    write_bp(s.gen_mode);
}

// The colour is split over two registers, alpha with red and green with blue, and the depth takes
// a third.
void GXSetEfbClearValues(GXColor color, uint32_t depth) {
    write_bp(bp::word(bp::kClearRedAlpha, bp::ClearRedAlpha::Alpha::of(color.a) | bp::ClearRedAlpha::Red::of(color.r)));
    write_bp(bp::word(bp::kClearGreenBlue,
                      bp::ClearGreenBlue::Green::of(color.g) | bp::ClearGreenBlue::Blue::of(color.b)));
    write_bp(bp::word(bp::kClearDepth, bp::ClearDepth::Depth::of(depth)));
}

void GXSetTexCopySrc(uint16_t left, uint16_t top, uint16_t width, uint16_t height) {
    write_extension(GX_PLATFORM_COPY_SOURCE);
    // The 16-bit arguments are widened, so the payload is four 32-bit words; the reader of this
    // command must take them in this order.
    for (uint32_t value : {left, top, width, height}) write_u32(value);
}

void GXSetTexCopyDst(uint16_t width, uint16_t height, uint32_t format, uint8_t mipmap) {
    write_extension(GX_PLATFORM_COPY_DESTINATION);
    write_u32(width);
    write_u32(height);
    write_u32(format);
    write_u8(mipmap);
}

// The target address is written before the control register, so that it is known when the copy
// command arrives. The address is sent as 64 bits whatever the platform's pointer size.
void GXCopyTex(void* destination, uint8_t clear) {
    write_extension(GX_PLATFORM_COPY_TARGET);
    write_u64(reinterpret_cast<uintptr_t>(destination));
    GXStateBlock& s = state();
    // Starts from the stored control word, so the settings already in it survive; only the display
    // and clear bits are replaced here.
    uint32_t control = bp::CopyControl::ToDisplay::set(s.copy_control, false);
    control = bp::CopyControl::Clear::set(control, clear & 1u);
    s.copy_control = bp::word(bp::kCopyControl, control);
    write_bp(s.copy_control);
    // Makes the copy available to the processor now instead of with some later draw. It has no
    // effect outside an open frame.
    fifo::publish();
}

// Presentation is the renderer's: display copies change nothing here.
void GXSetDisplayCopySource(uint16_t, uint16_t, uint16_t, uint16_t) {}
void GXSetDisplayCopyDest(uint16_t, uint16_t) {}
void GXSetCopyFilters(uint8_t, const uint8_t[12][2], uint8_t, const uint8_t[7]) {}
void GXSetDisplayCopyGamma(uint32_t) {}
void GXCopyDisplay(void*, uint8_t) {}
uint32_t GXSetDisplayCopyYScale(float) { return 0; }

void GXSetupFifoObject(GXFifoObj*) {}
void GXSetCpuFifoObject(GXFifoObj* fifo) { g_cpu_fifo = fifo; }
void GXSetGpFifoObject(GXFifoObj* fifo) { g_gp_fifo = fifo; }
GXFifoObj* GXGetCpuFifoObject() { return g_cpu_fifo; }
GXFifoObj* GXGetGpFifoObject() { return g_gp_fifo; }

// The answers are constants and do not follow the real FIFO: no overflow, no underflow, no
// breakpoint and reading always idle.
void GXReadGpuStatus(uint8_t* overhi, uint8_t* underlow, uint8_t* read_idle, uint8_t* cmd_idle,
                     uint8_t* brkpt) {
    *overhi = 0;
    *underlow = 0;
    *read_idle = 1;
    *cmd_idle = 0;
    *brkpt = 0;
}

void GXGetFifoReadWrite(GXFifoObj*, void** read_ptr, void** write_ptr) {
    *read_ptr = nullptr;
    *write_ptr = nullptr;
}

void GXAdjustRenderModeForOverscan(const GXRenderModeObj* in, GXRenderModeObj* out, uint16_t hor,
                                   uint16_t ver) {
    // Copied first, so that in and out may be the same object: every result below is computed from
    // the untouched values.
    const GXRenderModeObj source = *in;
    *out = source;
    out->fb_width = static_cast<uint16_t>(source.fb_width - 2 * hor);
    // Scales the vertical border from XFB lines to EFB lines: with efb_height 480, xfb_height 240
    // and ver 16, 480 * 32 / 240 = 64 lines go and 416 stay. xfb_height is the divisor and must
    // not be zero.
    out->efb_height = static_cast<uint16_t>(source.efb_height -
                                            source.efb_height * 2 * ver / source.xfb_height);
    // In this mode the XFB loses ver lines in all instead of ver at each edge: 240 lines with ver
    // 16 become 224, not 208.
    const bool one_field_per_line = (source.tv_mode & 2) == 0 && source.xfb_mode == 0;
    out->xfb_height = static_cast<uint16_t>(source.xfb_height - (one_field_per_line ? ver : 2 * ver));
    out->vi_x_origin = static_cast<uint16_t>(source.vi_x_origin + hor);
    out->vi_y_origin = static_cast<uint16_t>(source.vi_y_origin + ver);
    out->vi_width = static_cast<uint16_t>(source.vi_width - 2 * hor);
    out->vi_height = static_cast<uint16_t>(source.vi_height - 2 * ver);
}
