// The SDK layer's own GX functions: debug groups and markers, a viewport and
// scissor in render-target pixels, a full projection matrix, a depth bias,
// offscreen passes, a flush that waits for the FIFO processor, the widescreen
// request and the render size.
//
// Threads: the game's thread only, except the widescreen request, which any
// thread may post and the SDK's event poll takes.
#include <atomic>
#include <cstring>

#include "platform/base/log.h"
#include "platform/window/window.h"
#include "platform/gx/decoded_state.h"
#include "platform/gx/gx.h"

using namespace platform::gx;

namespace {

const platform::LogModule kLog{"platform::gx"};

constexpr size_t kDebugTextMaxBytes = 0xFFFF;
constexpr int32_t kNoWidescreenRequest = -1;

std::atomic<int32_t> g_widescreen_request{kNoWidescreenRequest};

void write_debug_text(uint16_t subcommand, const char* text) {
    size_t length = text ? std::strlen(text) : 0;
    if (length > kDebugTextMaxBytes) {
        kLog.warn("Debug marker size over u16 max, truncating");
        length = kDebugTextMaxBytes;
    }
    write_extension(subcommand);
    write_u16(static_cast<uint16_t>(length));
    if (length != 0) write_bytes(text, static_cast<uint32_t>(length));
}

}  // namespace

void GXPushDebugGroup(const char* text) { write_debug_text(GX_PLATFORM_PUSH_DEBUG_GROUP, text); }

void GXPopDebugGroup() { write_extension(GX_PLATFORM_POP_DEBUG_GROUP); }

void GXInsertDebugMarker(const char* text) {
    write_debug_text(GX_PLATFORM_INSERT_DEBUG_MARKER, text);
}

void GXSetTargetViewport(float left, float top, float width, float height, float near_z,
                         float far_z) {
    write_extension(GX_PLATFORM_SET_VIEWPORT);
    for (float value : {left, top, width, height, near_z, far_z}) write_f32(value);
}

void GXSetTargetScissor(uint32_t left, uint32_t top, uint32_t width, uint32_t height) {
    write_extension(GX_PLATFORM_SET_SCISSOR);
    for (uint32_t value : {left, top, width, height}) write_u32(value);
}

void GXSetProjectionMatrix44(const uint32_t words[16]) {
    write_extension(GX_PLATFORM_SET_PROJECTION_MATRIX);
    for (int i = 0; i < 16; ++i) write_u32(words[i]);
}

void GXSetDepthBias(float constant0, float slope0, float constant1, float slope1, float clamp) {
    write_extension(GX_PLATFORM_SET_DEPTH_BIAS);
    for (float value : {constant0, slope0, constant1, slope1, clamp}) write_f32(value);
}

void GXBeginOffscreenPass(uint32_t width, uint32_t height) {
    write_extension(GX_PLATFORM_BEGIN_OFFSCREEN);
    write_u32(width);
    write_u32(height);
    fifo::publish();
}

void GXEndOffscreenPass() {
    write_extension(GX_PLATFORM_END_OFFSCREEN);
    fifo::publish();
}

void GXFlushAndWait() {
    GXStateFlushIfDirty();
    fifo::publish_and_wait();
}

void platform_set_widescreen(int32_t mode) { request_widescreen(mode); }

void platform_get_render_size(uint32_t* width, uint32_t* height) {
    if (width == nullptr && height == nullptr) return;
    const PlatformWindowSize size = platform::window::get_window_size();
    if (width != nullptr) *width = size.renderWidth;
    if (height != nullptr) *height = size.renderHeight;
}

namespace platform::gx {

void request_widescreen(int32_t mode) { g_widescreen_request.store(mode, std::memory_order_release); }

// One aligned word that the FIFO processor only reads.
void set_widescreen_mode(uint32_t mode) { decoded_state().widescreen = mode; }

bool take_widescreen_request(uint32_t* mode) {
    const int32_t pending = g_widescreen_request.exchange(kNoWidescreenRequest, std::memory_order_acq_rel);
    if (pending == kNoWidescreenRequest) return false;
    *mode = static_cast<uint32_t>(pending);
    return true;
}

}  // namespace platform::gx
