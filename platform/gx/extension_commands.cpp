// The SDK layer's own GX functions: debug groups and markers, a viewport and
// scissor in render-target pixels, a full projection matrix, a depth bias,
// offscreen passes and a flush that waits for the FIFO processor.
//
// Threads: the game's thread only.
#include <cstring>

#include "platform/core/log.h"
#include "platform/gx/gx.h"

using namespace platform::gx;

namespace {

const platform::LogModule kLog{"platform::gx"};

constexpr size_t kDebugTextMaxBytes = 0xFFFF;

void write_debug_text(uint16_t subcommand, const char* text) {
    size_t length = text ? std::strlen(text) : 0;
    if (length > kDebugTextMaxBytes) {
        kLog.warn("Debug marker size over u16 max, truncating");
        length = kDebugTextMaxBytes;
    }
    write_extension(subcommand);
    write_u16(static_cast<uint16_t>(length));
    write_bytes(text, static_cast<uint32_t>(length));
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
