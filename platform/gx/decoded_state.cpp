#include "platform/gx/decoded_state.h"

namespace platform::gx {

namespace {
DecodedGXState g_decoded_state;
}  // namespace

DecodedGXState& decoded_state() { return g_decoded_state; }

void reset_decoded_state() { g_decoded_state = DecodedGXState{}; }

void store_viewport(Viewport& stored, const Viewport& viewport) {
    // Unordered comparisons count as different, so a NaN always marks the change.
    const auto differs = [](float a, float b) { return !(a == b); };
    if (differs(viewport.left, stored.left) || differs(viewport.width, stored.width) ||
        differs(viewport.height, stored.height)) {
        g_decoded_state.dirty |= kDirtyUniforms;
    }
    stored = viewport;
}

}  // namespace platform::gx
