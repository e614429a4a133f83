#include "platform/gx/decoded_state.h"

namespace platform::gx {

namespace {
DecodedGXState g_decoded_state;
}  // namespace

DecodedGXState& decoded_state() { return g_decoded_state; }

void reset_decoded_state() { g_decoded_state = DecodedGXState{}; }

}  // namespace platform::gx
