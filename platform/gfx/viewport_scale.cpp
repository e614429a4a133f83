// Viewport and scissor scaling from the game's framebuffer to the render
// target, and their hand-over to the pass being recorded.
//
// Threads: the FIFO processor thread.
#include "platform/gfx/viewport_scale.h"

#include <cmath>

#include "platform/vi/vi.h"
#include "platform/gfx/recorder.h"

namespace platform::gx {

namespace {

// Needs low <= high: `low` is tested first, so with the bounds crossed a value below `low` still
// answers `low`.
int64_t clamp_edge(int64_t value, int64_t low, int64_t high) {
    return value < low ? low : value > high ? high : value;
}

}  // namespace

// While an offscreen pass is open this is the size the one-argument scalings also take as their
// target, so both factors are 1 and rectangles pass through unscaled.
TargetSize logical_size() {
    if (platform::gfx::offscreen_active()) return platform::gfx::current_target_size();
    TargetSize size{kVIDefaultWidth, kVIDefaultHeight};
    VIRenderSize(&size.width, &size.height);
    return size;
}

Viewport scale_viewport(const Viewport& v, TargetSize source, TargetSize target) {
    // A zero source would divide by zero, and a zero target would collapse the viewport to
    // nothing.
    if (source.width == 0 || source.height == 0 || target.width == 0 || target.height == 0) return v;
    const float sx = static_cast<float>(target.width) / static_cast<float>(source.width);
    const float sy = static_cast<float>(target.height) / static_cast<float>(source.height);
    // Positions stay fractional and are not clamped to the target, unlike the scissor's; the depth
    // range does not depend on the size.
    return {v.left * sx, v.top * sy, v.width * sx, v.height * sy, v.near_z, v.far_z};
}

ScissorRect scale_scissor(const ScissorRect& r, TargetSize source, TargetSize target) {
    if (source.width == 0 || source.height == 0 || target.width == 0 || target.height == 0) return r;
    // The quotient is rounded to float, as for the viewport, so both use the same factor; only the
    // products below are in double.
    const double sx = static_cast<double>(static_cast<float>(target.width) / static_cast<float>(source.width));
    const double sy = static_cast<double>(static_cast<float>(target.height) / static_cast<float>(source.height));
    const int64_t w = target.width, h = target.height;
    // Rounding goes outwards, start down and end up, so a partly covered pixel stays inside.
    // Source width 640, target 1000, x 1, width 1: the factor is 1.5625, the edges 1.5625 and
    // 3.125 become 1 and 4, the width 3.
    const int64_t x0 = clamp_edge(static_cast<int64_t>(std::floor(r.x * sx)), 0, w);
    const int64_t y0 = clamp_edge(static_cast<int64_t>(std::floor(r.y * sy)), 0, h);
    // The sum is taken in double so that x + width cannot wrap. The lower bound x0 keeps the width
    // from going negative: a rectangle wholly right of the target ends with x0 = x1 = w and width
    // 0.
    const int64_t x1 = clamp_edge(static_cast<int64_t>(std::ceil((static_cast<double>(r.x) + r.width) * sx)), x0, w);
    const int64_t y1 = clamp_edge(static_cast<int64_t>(std::ceil((static_cast<double>(r.y) + r.height) * sy)), y0, h);
    return {static_cast<uint32_t>(x0), static_cast<uint32_t>(y0), static_cast<uint32_t>(x1 - x0),
            static_cast<uint32_t>(y1 - y0)};
}

Viewport scale_viewport(const Viewport& viewport) {
    return scale_viewport(viewport, logical_size(), platform::gfx::current_target_size());
}

ScissorRect scale_scissor(const ScissorRect& rect) {
    return scale_scissor(rect, logical_size(), platform::gfx::current_target_size());
}

// The scaling uses the target size at the time of this call; a later change of target does not
// rescale what was stored here.
void set_viewport(const Viewport& viewport) {
    store_viewport(decoded_state().logical_viewport, viewport);
    set_target_viewport(scale_viewport(viewport));
}

void set_target_viewport(const Viewport& viewport) {
    store_viewport(decoded_state().target_viewport, viewport);
    platform::gfx::set_viewport(viewport.left, viewport.top, viewport.width, viewport.height, viewport.near_z,
                                viewport.far_z);
}

void set_scissor(const ScissorRect& rect) {
    decoded_state().logical_scissor = rect;
    set_target_scissor(scale_scissor(rect));
}

// Leaves the logical scissor as it was, so the two stored rectangles agree only when the call
// comes through set_scissor.
void set_target_scissor(const ScissorRect& rect) {
    decoded_state().target_scissor = rect;
    platform::gfx::set_scissor(rect.x, rect.y, rect.width, rect.height);
}

}  // namespace platform::gx
