#pragma once
// Rebinding capture: the next physical key, mouse button, gamepad button or
// stick or trigger movement is handed once to a callback. While armed, the
// capture is the router's top layer and the captured press reaches no other
// layer. Main thread only; the callback runs inside the router's dispatch.
#include <functional>
#include <optional>

#include "platform/input/binding.h"
#include "platform/input/router.h"

namespace platform::input {

inline constexpr int32_t kCaptureLayerPriority = 2147483647;

using CaptureCallback = std::function<void(const binding::PhysicalInput&)>;

// An empty callback cancels. Re-arming while armed swaps the callback (the old
// one is dropped without a call) and keeps the layer.
void capture_next(CaptureCallback callback);
void cancel_capture();
bool capture_armed();

// The input an event names for a capture, or none.
std::optional<binding::PhysicalInput> to_physical_input(const Event& event);

}  // namespace platform::input
