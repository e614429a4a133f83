/*
 * Waits for one physical input by adding a router layer and handing the first match to a callback.
 * capture_next stores the callback and adds the layer, capture_on_event tests events through
 * to_physical_input, and a match disarms the capture before the callback runs. The functions share
 * one static state, in which an empty callback means idle and a layer of 0 means none is
 * installed.
 */
#include "platform/input/capture.h"

#include <cmath>
#include <utility>

namespace platform::input {
namespace {

constexpr float kAxisCaptureThreshold = 0.5f;

struct CaptureState {
    CaptureCallback callback;
    uint64_t layer = 0;
};

CaptureState& capture() {
    static CaptureState state;
    return state;
}

int capture_on_event(const Event* event, void* user) {
    auto& state = *static_cast<CaptureState*>(user);
    if (event->source.injected || std::holds_alternative<CancelEvent>(event->payload) ||
        std::holds_alternative<DeviceEvent>(event->payload))
        return 0;
    std::optional<binding::PhysicalInput> input = to_physical_input(*event);
    // A movement too small to capture is still swallowed, so a stick on its way to the threshold
    // does not act on the layers below. Other unmatched events, such as key releases, pass on.
    if (!input) return std::holds_alternative<AxisEvent>(event->payload) ? 1 : 0;
    // The state is emptied before the callback runs, so a callback that arms the next capture gets
    // a new layer and keeps it.
    const uint64_t layer = std::exchange(state.layer, 0);
    remove_layer(layer);
    CaptureCallback callback = std::exchange(state.callback, nullptr);
    if (callback) callback(*input);
    return 1;
}

}  // namespace

std::optional<binding::PhysicalInput> to_physical_input(const Event& event) {
    const uint64_t source = event.source.id;
    if (const auto* key = std::get_if<KeyEvent>(&event.payload)) {
        if (key->down && !key->repeat) return binding::PhysicalInput{source, binding::KeyInput{key->scancode}};
    } else if (const auto* pointer = std::get_if<PointerEvent>(&event.payload)) {
        if (event.source.kind == Mouse && pointer->phase == Down && pointer->button != 0)
            return binding::PhysicalInput{source, binding::MouseButtonInput{pointer->button}};
    } else if (const auto* button = std::get_if<ButtonEvent>(&event.payload)) {
        if (button->down) return binding::PhysicalInput{source, binding::GamepadButtonInput{button->button}};
    } else if (const auto* axis = std::get_if<AxisEvent>(&event.payload)) {
        // An axis at -0.6 is captured as negative; 0.3 names nothing.
        if (std::fabs(axis->value) >= kAxisCaptureThreshold) {
            const auto direction = axis->value > 0 ? binding::AxisDirection::positive : binding::AxisDirection::negative;
            return binding::PhysicalInput{source, binding::GamepadAxisInput{axis->axis, direction}};
        }
    }
    return std::nullopt;
}

void capture_next(CaptureCallback callback) {
    if (!callback) {
        cancel_capture();
        return;
    }
    CaptureState& state = capture();
    state.callback = std::move(callback);
    if (state.layer == 0)
        state.layer = add_layer({"platform.capture", kCaptureLayerPriority, capture_on_event, nullptr, nullptr, &state, true});
}

void cancel_capture() {
    CaptureState& state = capture();
    state.callback = nullptr;
    if (state.layer != 0) remove_layer(state.layer);
    state.layer = 0;
}

bool capture_armed() { return static_cast<bool>(capture().callback); }

}  // namespace platform::input
