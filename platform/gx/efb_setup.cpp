// The API side of the embedded frame buffer: scissor, culling, clipping, the
// coplanar flag, clear values, EFB-to-texture copies, the display-copy calls
// that this system accepts and ignores, the overscan adjustment and the
// console's FIFO-object calls.
//
// Threads: the game's thread only.
#include "platform/gx/gx.h"

using namespace platform::gx;

namespace {

// Scissor edges are stored offset by 342 in 11-bit fields.
constexpr uint32_t kScissorOffset = 342;

GXFifoObj* g_cpu_fifo = nullptr;
GXFifoObj* g_gp_fifo = nullptr;

// Cull mode argument to register bits and back (front and back swap).
constexpr uint32_t kCullBits[4] = {0, 2, 1, 3};

}  // namespace

void GXSetScissor(uint32_t left, uint32_t top, uint32_t width, uint32_t height) {
    GXStateBlock& s = state();
    const uint32_t t = top + kScissorOffset, l = left + kScissorOffset;
    const uint32_t b = top + height + kScissorOffset - 1, r = left + width + kScissorOffset - 1;
    s.scissor_top_left = (s.scissor_top_left & 0xFF000000u) | (t & 0x7FF) | (l & 0x7FF) << 12;
    s.scissor_bottom_right = (s.scissor_bottom_right & 0xFF000000u) | (b & 0x7FF) | (r & 0x7FF) << 12;
    write_bp(s.scissor_top_left);
    write_bp(s.scissor_bottom_right);
}

void GXQueryScissor(uint32_t* left, uint32_t* top, uint32_t* width, uint32_t* height) {
    const GXStateBlock& s = state();
    const uint32_t t = s.scissor_top_left & 0x7FF, l = (s.scissor_top_left >> 12) & 0x7FF;
    const uint32_t b = s.scissor_bottom_right & 0x7FF, r = (s.scissor_bottom_right >> 12) & 0x7FF;
    *left = l - kScissorOffset;
    *top = t - kScissorOffset;
    *width = r - l + 1;
    *height = b - t + 1;
}

void GXSetCullMode(uint32_t mode) {
    GXStateBlock& s = state();
    s.gen_mode = (s.gen_mode & ~(3u << 14)) | kCullBits[mode & 3] << 14;
    s.dirty |= GXDirtyGenMode;
}

void GXQueryCullMode(uint32_t* mode) { *mode = kCullBits[(state().gen_mode >> 14) & 3]; }

void GXSetClipControl(uint32_t value) { write_xf(0x1005, value); }

void GXSetCoplanarEnable(uint8_t enable) {
    GXStateBlock& s = state();
    s.gen_mode = (s.gen_mode & ~(1u << 19)) | uint32_t{enable & 1u} << 19;
    // A write mask so that only the coplanar bit of the next load counts.
    write_bp(0xFE080000);
    write_bp(s.gen_mode);
}

void GXSetEfbClearValues(GXColor color, uint32_t depth) {
    write_bp(0x4Fu << 24 | uint32_t{color.a} << 8 | color.r);
    write_bp(0x50u << 24 | uint32_t{color.g} << 8 | color.b);
    write_bp(0x51u << 24 | (depth & 0xFFFFFF));
}

void GXSetTexCopySrc(uint16_t left, uint16_t top, uint16_t width, uint16_t height) {
    write_extension(GX_PLATFORM_COPY_SOURCE);
    for (uint32_t value : {left, top, width, height}) write_u32(value);
}

void GXSetTexCopyDst(uint16_t width, uint16_t height, uint32_t format, uint8_t mipmap) {
    write_extension(GX_PLATFORM_COPY_DESTINATION);
    write_u32(width);
    write_u32(height);
    write_u32(format);
    write_u8(mipmap);
}

void GXCopyTex(void* destination, uint8_t clear) {
    write_extension(GX_PLATFORM_COPY_TARGET);
    write_u64(reinterpret_cast<uintptr_t>(destination));
    GXStateBlock& s = state();
    uint32_t control = s.copy_control & 0xFFFFFF & ~(1u << 11 | 1u << 14);
    control |= uint32_t{clear & 1u} << 11;
    s.copy_control = 0x52u << 24 | control;
    write_bp(s.copy_control);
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
    const GXRenderModeObj source = *in;
    *out = source;
    out->fb_width = static_cast<uint16_t>(source.fb_width - 2 * hor);
    out->efb_height = static_cast<uint16_t>(source.efb_height -
                                            source.efb_height * 2 * ver / source.xfb_height);
    const bool one_field_per_line = (source.tv_mode & 2) == 0 && source.xfb_mode == 0;
    out->xfb_height = static_cast<uint16_t>(source.xfb_height - (one_field_per_line ? ver : 2 * ver));
    out->vi_x_origin = static_cast<uint16_t>(source.vi_x_origin + hor);
    out->vi_y_origin = static_cast<uint16_t>(source.vi_y_origin + ver);
    out->vi_width = static_cast<uint16_t>(source.vi_width - 2 * hor);
    out->vi_height = static_cast<uint16_t>(source.vi_height - 2 * ver);
}
