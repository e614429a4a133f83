#include "platform/gfx/frame_fit.h"

#include <atomic>

namespace platform::gfx {

namespace {
// The posted mode carries bit 32 while it waits to be applied.
constexpr uint64_t kPosted = uint64_t{1} << 32;
std::atomic<uint64_t> g_request{0};
std::atomic<uint32_t> g_mode{kFrameFitKeepAspect};
}  // namespace

void request_frame_fit_mode(uint32_t mode) { g_request.store(kPosted | mode); }

void apply_frame_fit_mode_request() {
    const uint64_t request = g_request.exchange(0);
    if (request & kPosted) g_mode.store(static_cast<uint32_t>(request));
}

uint32_t frame_fit_mode() { return g_mode.load(); }

}  // namespace platform::gfx
