#pragma once
// The frame ops the recorder hands on, kept in place of the render worker's
// queue for tests that record frames without a GPU: a fixture clears them in
// SetUp and sets record_frame_op as RecorderHooks::enqueue.
#include <vector>

#include "platform/gfx/frame_packet.h"

namespace test_support {

inline std::vector<platform::gfx::FrameOp> g_frame_ops;
inline void record_frame_op(platform::gfx::detail::FramePacket&, const platform::gfx::FrameOp& op) {
    g_frame_ops.push_back(op);
}

}  // namespace test_support
