// Releasing what a frame packet holds when its slot is reused.
//
// Threads: the thread that owns the frame slot (the render worker at the end
// of the frame, the main thread at begin and shutdown).
#include <algorithm>

#include "platform/gfx/frame_packet.h"

namespace platform::gfx {

detail::FramePacket::~FramePacket() { reset(); }

void detail::FramePacket::reset() {
    for (TextureUpload& u : texture_uploads) {
        if (u.destination.texture) wgpuTextureRelease(u.destination.texture);
        if (u.buffer) wgpuBufferRelease(u.buffer);
    }
    for (TextureCopy& c : texture_copies) {
        if (c.source.texture) wgpuTextureRelease(c.source.texture);
        if (c.destination.texture) wgpuTextureRelease(c.destination.texture);
    }
    passes.clear();
    texture_copies.clear();
    encoder_tasks.clear();
    ops.clear();
    texture_uploads.clear();
    for (ByteBuffer& b : buffers) b.release();
    upload_buffer.release();
    counters = FrameCounters{};
    frame_number = 0;
    frame_index = 0;
    staging_slot = 0;
    region_sizes[0] = 5 * kMiB;
    region_sizes[1] = 24 * kMiB;
    region_sizes[2] = 2 * kMiB;
    region_sizes[3] = 8 * kMiB;
    post_submit.clear();
    std::fill(copied, copied + kFrameBufferKinds, 0u);
    uploaded_bytes = 0;
    uploads_done = 0;
}

}  // namespace platform::gfx
