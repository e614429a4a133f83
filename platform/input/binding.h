#pragma once
// The binding registry: named actions with a numeric id and a kind, and
// evaluators that turn router events on bound physical inputs into action
// values (-1..1) with a report of every change, plus override layers through
// which other code injects action values.
//
// Threads: main thread only; the action registry's creation on first use is
// the only part safe against a race.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/input/device_state.h"
#include "platform/input/router.h"

namespace platform::binding {

using ActionId = uint64_t;

enum class ActionKind : uint32_t { button = 0, axis = 1 };

struct ActionInfo {
    std::string name;
    ActionKind kind;
};

ActionId register_action(const ActionInfo& info);
const ActionInfo* action_info(ActionId id);
ActionKind action_kind(ActionId id);

enum class AxisDirection : uint32_t { both = 0, positive = 1, negative = 2 };

struct KeyInput {
    uint32_t scancode;
};
struct MouseButtonInput {
    uint8_t button;  // 1-based
};
struct GamepadButtonInput {
    uint32_t button;
};
struct GamepadAxisInput {
    uint32_t axis;
    AxisDirection direction;
};

struct PhysicalInput {
    uint64_t source;
    std::variant<KeyInput, MouseButtonInput, GamepadButtonInput, GamepadAxisInput> input;
};

// Names the input without its source or axis direction: tag in the low half,
// number in the high half.
uint64_t input_code(const PhysicalInput& input);
uint64_t input_code(const input::Event& event);

struct Modifier {
    PhysicalInput input;
    float threshold;
};

struct Binding {
    PhysicalInput input;
    ActionId action;
    std::vector<Modifier> modifiers;
    float deadzone;
    float scale;
    float threshold;
};

struct BindingSet {
    std::vector<Binding> bindings;
    bool uses_source(uint64_t source_id) const;
};

struct ActionChange {
    ActionId action;
    float previous;
    float value;
    uint32_t released;  // 1: from a cancel, a source removal or a reset
};

class Evaluator {
public:
    explicit Evaluator(std::shared_ptr<const BindingSet> set);

    std::vector<ActionChange> rebind(std::shared_ptr<const BindingSet> set);
    std::vector<ActionChange> handle_event(const input::Event& event);
    float value(ActionId action) const;
    // The action as a reader that samples once a tick sees it: a key or button
    // that went down since the last end_read counts as held, even when it is up
    // again, so a tap between two reads is not lost. Analog inputs on axis
    // actions are levels and are read as they are.
    float read_value(ActionId action) const;
    // Forgets the presses read_value keeps: once after each read.
    void end_read();
    uint64_t add_override();
    std::vector<ActionChange> set_override(uint64_t override_id, ActionId action, float value);
    std::vector<ActionChange> clear_override(uint64_t override_id);

private:
    float raw_value(const PhysicalInput& input) const;
    float binding_value(const Binding& binding) const;
    float action_value(ActionId action, bool with_presses = false) const;
    std::vector<ActionChange> reevaluate(const std::vector<ActionId>& actions, uint32_t released);

    std::shared_ptr<const BindingSet> bindings_;
    std::unordered_map<uint64_t, DeviceState> devices_;
    std::vector<float> binding_values_;
    std::vector<float> pressed_values_;  // per binding: its value when pressed since the last read, or 0
    size_t pressed_count_ = 0;           // bindings with a kept press
    std::unordered_map<ActionId, float> action_values_;
    std::map<uint64_t, std::unordered_map<ActionId, float>> overrides_;
    uint64_t next_override_ = 1;
};

std::unique_ptr<Evaluator> make_evaluator(std::shared_ptr<const BindingSet> set);

}  // namespace platform::binding
