// The renderer services in force and the built-in ones, which stand for a
// renderer that records no frame.
//
// Threads: the built-in services run on the FIFO processor thread and touch
// only the decoded GX state, which that thread owns.
#include "platform/gx/renderer_services.h"

#include "platform/base/log.h"
#include "platform/vi/vi.h"

namespace platform::gx {

namespace {

const platform::LogModule kLog{"platform::gfx"};

NoFrameRenderer g_no_frame_renderer;
RendererServices* g_services = &g_no_frame_renderer;

}  // namespace

RendererServices& renderer_services() { return *g_services; }

void install_renderer_services(RendererServices* services) {
    g_services = services ? services : &g_no_frame_renderer;
}

TargetSize NoFrameRenderer::current_target_size() { return {kVIDefaultWidth, kVIDefaultHeight}; }

void NoFrameRenderer::begin_offscreen(uint32_t width, uint32_t height) {
    if (width == 0 || height == 0) {
        kLog.fatal("begin_offscreen requires nonzero dimensions ({}x{})", width, height);
    }
    kLog.fatal("begin_offscreen called outside of an active recording frame");
}

// Without a render target there is nothing to scale to: the game's
// rectangles are the target's.
void NoFrameRenderer::set_viewport(const Viewport& viewport) {
    store_viewport(decoded_state().logical_viewport, viewport);
    set_target_viewport(viewport);
}

void NoFrameRenderer::set_target_viewport(const Viewport& viewport) {
    store_viewport(decoded_state().target_viewport, viewport);
}

void NoFrameRenderer::set_scissor(const ScissorRect& rect) {
    decoded_state().logical_scissor = rect;
    set_target_scissor(rect);
}

void NoFrameRenderer::set_target_scissor(const ScissorRect& rect) {
    decoded_state().target_scissor = rect;
}

void NoFrameRenderer::release_texture_object(uint32_t id) {
    for (TextureMapRecord& map : decoded_state().maps) {
        if (map.id == id) map.flags |= kMapReleased;
    }
}

void NoFrameRenderer::release_tlut_object(uint32_t id) {
    for (TlutRecord& tlut : decoded_state().tluts) {
        if (tlut.id == id) tlut.flags |= kMapReleased;
    }
}

}  // namespace platform::gx
