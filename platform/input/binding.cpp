/*
 * Turns router events into action values through a cached chain: an event updates the state of its
 * source device, the bindings it touches are recomputed from that state, and the actions behind
 * the changed bindings are combined again with the override layers. reevaluate compares each
 * result with the stored action value and reports the difference, so callers see transitions
 * rather than raw events. Presses are also kept per binding for a sampling reader, which calls
 * read_value for its actions and then end_read. Action ids come from a process-wide registry,
 * whose kind decides how an action's bindings combine.
 */
#include "platform/input/binding.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <mutex>

namespace platform::binding {
namespace {

// Tags start at 1 so that no real input packs to 0, the value that stands for "no particular
// input" below.
constexpr uint64_t kTagKey = 1;
constexpr uint64_t kTagMouseButton = 2;
constexpr uint64_t kTagGamepadButton = 3;
constexpr uint64_t kTagGamepadAxis = 4;

struct Registry {
    std::deque<ActionInfo> actions;  // entries keep their addresses as the registry grows
    std::unordered_map<std::string, ActionId> by_name;
};

Registry& registry() {
    static Registry instance;  // thread-safe creation on first use
    return instance;
}

// Scancode 4 packs to 0x0000000400000001 and gamepad button 4 to 0x0000000400000003, so equal
// numbers on different kinds of input stay distinct.
uint64_t code(uint64_t tag, uint32_t number) {
    return tag | (static_cast<uint64_t>(number) << 32);
}

// An event_code of 0 matches any input on the source: handle_event passes it for a cancel or a
// removal, uses_source for a plain membership test.
bool touched(const PhysicalInput& input, uint64_t source, uint64_t event_code) {
    return input.source == source && (event_code == 0 || event_code == input_code(input));
}

// Modifiers count as well, because pressing or releasing one can switch the binding while its main
// input stays put.
bool binding_touched(const Binding& b, uint64_t source, uint64_t event_code) {
    if (touched(b.input, source, event_code)) return true;
    return std::any_of(b.modifiers.begin(), b.modifiers.end(),
                       [&](const Modifier& m) { return touched(m.input, source, event_code); });
}

// A key or button is a press, and so is a trigger or stick past a button's
// threshold; an analog input feeding an axis is a level, kept as it is.
bool keeps_presses(const Binding& b) {
    return !std::holds_alternative<GamepadAxisInput>(b.input.input) || action_kind(b.action) == ActionKind::button;
}

float clamp_unit(float v) {
    return std::clamp(v, -1.0f, 1.0f);
}

}  // namespace

// An id is the action's position in the deque plus 1, which leaves 0 to mean failure. Registering
// a known name again returns its first id if the kind matches and 0 if it differs; an empty name
// also gives 0.
ActionId register_action(const ActionInfo& info) {
    if (info.name.empty()) return 0;
    Registry& r = registry();
    auto it = r.by_name.find(info.name);
    if (it != r.by_name.end()) return r.actions[it->second - 1].kind == info.kind ? it->second : 0;
    r.actions.push_back(info);
    const ActionId id = r.actions.size();
    r.by_name.emplace(info.name, id);
    return id;
}

const ActionInfo* action_info(ActionId id) {
    Registry& r = registry();
    if (id == 0 || id > r.actions.size()) return nullptr;
    return &r.actions[id - 1];
}

// An id that was never registered counts as an axis, so its values are summed and clamped rather
// than turned into 0 or 1.
ActionKind action_kind(ActionId id) {
    const ActionInfo* info = action_info(id);
    return info ? info->kind : ActionKind::axis;
}

uint64_t input_code(const PhysicalInput& input) {
    if (const auto* k = std::get_if<KeyInput>(&input.input)) return code(kTagKey, k->scancode);
    if (const auto* m = std::get_if<MouseButtonInput>(&input.input)) return code(kTagMouseButton, m->button);
    if (const auto* b = std::get_if<GamepadButtonInput>(&input.input)) return code(kTagGamepadButton, b->button);
    return code(kTagGamepadAxis, std::get<GamepadAxisInput>(input.input).axis);
}

// Returns 0 for events that no binding can name, such as pointer motion; handle_event then returns
// before it touches any device state.
uint64_t input_code(const input::Event& event) {
    const input::Payload& p = event.payload;
    if (const auto* k = std::get_if<input::KeyEvent>(&p)) return code(kTagKey, k->scancode);
    if (const auto* m = std::get_if<input::PointerEvent>(&p)) {
        const bool press = m->phase == input::Down || m->phase == input::Up;
        if (event.source.kind == input::Mouse && press && m->button != 0) return code(kTagMouseButton, m->button);
        return 0;
    }
    if (const auto* b = std::get_if<input::ButtonEvent>(&p)) return code(kTagGamepadButton, b->button);
    if (const auto* a = std::get_if<input::AxisEvent>(&p)) return code(kTagGamepadAxis, a->axis);
    return 0;
}

bool BindingSet::uses_source(uint64_t source_id) const {
    return std::any_of(bindings.begin(), bindings.end(),
                       [&](const Binding& b) { return binding_touched(b, source_id, 0); });
}

// The sizes come from bindings_ because set has been moved from by then. This relies on bindings_
// being declared before the two vectors.
Evaluator::Evaluator(std::shared_ptr<const BindingSet> set)
    : bindings_(std::move(set)),
      binding_values_(bindings_ ? bindings_->bindings.size() : 0, 0.0f),
      pressed_values_(binding_values_.size(), 0.0f) {}

std::unique_ptr<Evaluator> make_evaluator(std::shared_ptr<const BindingSet> set) {
    return std::make_unique<Evaluator>(std::move(set));
}

// Each stored action is reported as dropping to 0. Device state is forgotten, so a key held across
// the call reads as up until a new event arrives for it. Override layers are emptied but keep
// their ids, so their owners can go on using them.
std::vector<ActionChange> Evaluator::rebind(std::shared_ptr<const BindingSet> set) {
    std::vector<ActionChange> changes;
    devices_.clear();
    std::fill(binding_values_.begin(), binding_values_.end(), 0.0f);
    for (auto& [id, layer] : overrides_) layer.clear();
    for (const auto& [action, value] : action_values_) changes.push_back({action, value, 0.0f, 1});
    action_values_.clear();
    bindings_ = std::move(set);
    binding_values_.assign(bindings_ ? bindings_->bindings.size() : 0, 0.0f);
    pressed_values_.assign(binding_values_.size(), 0.0f);
    pressed_count_ = 0;
    return changes;
}

std::vector<ActionChange> Evaluator::handle_event(const input::Event& event) {
    const uint64_t source = event.source.id;
    const auto* device = std::get_if<input::DeviceEvent>(&event.payload);
    const bool removal = device && device->change == input::Removed;
    const bool release = std::holds_alternative<input::CancelEvent>(event.payload);
    const uint64_t event_code = removal || release ? 0 : input_code(event);
    if (!removal && !release && event_code == 0) return {};

    if (removal) {
        devices_.erase(source);
    } else {
        input::apply_event(devices_[source], event);  // value-initialised: zeroed on first use
    }
    std::vector<ActionId> changed;
    if (bindings_) {
        for (size_t i = 0; i < bindings_->bindings.size(); ++i) {
            const Binding& b = bindings_->bindings[i];
            if (!binding_touched(b, source, event_code)) continue;
            // A cancel or a removal takes the input away from the reader too,
            // so a press it has not read yet is dropped with it.
            if ((removal || release) && pressed_values_[i] != 0.0f) {
                pressed_values_[i] = 0.0f;
                --pressed_count_;
            }
            const float v = binding_value(b);
            // An unchanged value stops here, so the repeats of a held key are not kept as new
            // presses.
            if (v == binding_values_[i]) continue;
            binding_values_[i] = v;
            changed.push_back(b.action);
            if (v != 0.0f && !removal && !release && keeps_presses(b)) {
                // Counting just when the slot was empty keeps pressed_count_ equal to the number
                // of non-zero entries; a second press before the read replaces the value without
                // counting twice.
                if (pressed_values_[i] == 0.0f) ++pressed_count_;
                pressed_values_[i] = v;
            }
        }
    }
    return reevaluate(changed, removal || release ? 1 : 0);
}

float Evaluator::value(ActionId action) const {
    auto it = action_values_.find(action);
    return it == action_values_.end() ? 0.0f : it->second;
}

// With no kept presses the stored value is already the answer. Otherwise the action is combined
// afresh, without storing the result or reporting a change.
float Evaluator::read_value(ActionId action) const {
    return pressed_count_ == 0 ? value(action) : action_value(action, true);
}

void Evaluator::end_read() {
    if (pressed_count_ == 0) return;
    std::fill(pressed_values_.begin(), pressed_values_.end(), 0.0f);
    pressed_count_ = 0;
}

uint64_t Evaluator::add_override() {
    const uint64_t id = next_override_++;
    overrides_[id];
    return id;
}

// Zero removes the entry, so a layer holds non-zero values. The value is stored unclamped: an axis
// clamps its total, and a button needs at least 0.5 from a single layer.
std::vector<ActionChange> Evaluator::set_override(uint64_t override_id, ActionId action, float value) {
    auto it = overrides_.find(override_id);
    if (it == overrides_.end() || action == 0) return {};
    if (value != 0.0f) it->second[action] = value;
    else it->second.erase(action);
    return reevaluate({action}, 0);
}

std::vector<ActionChange> Evaluator::clear_override(uint64_t override_id) {
    auto it = overrides_.find(override_id);
    if (it == overrides_.end()) return {};
    std::vector<ActionId> noted;
    // The actions are listed before the layer is emptied, since reevaluate has to see the empty
    // layer and still know what it held.
    for (const auto& [action, value] : it->second) noted.push_back(action);
    it->second.clear();
    return reevaluate(noted, 0);
}

float Evaluator::raw_value(const PhysicalInput& input) const {
    auto it = devices_.find(input.source);
    if (it == devices_.end()) return 0.0f;
    const DeviceState& s = it->second;
    if (const auto* k = std::get_if<KeyInput>(&input.input)) {
        // Keeps the word index in range: scancode 70 is word 1, bit 6, and 511 is word 7, bit 63.
        if (k->scancode < 1 || k->scancode > 511) return 0.0f;
        return (s.keys[k->scancode / 64] >> (k->scancode % 64)) & 1u ? 1.0f : 0.0f;
    }
    if (const auto* m = std::get_if<MouseButtonInput>(&input.input)) {
        // Button 1 is bit 0. Button 0 wraps to 255 and fails the range test instead of reaching
        // the shift.
        const uint8_t bit = static_cast<uint8_t>(m->button - 1);
        return bit < 32 && ((s.mouse_buttons >> bit) & 1u) ? 1.0f : 0.0f;
    }
    if (const auto* b = std::get_if<GamepadButtonInput>(&input.input)) {
        return b->button < 26 && ((s.gamepad_buttons >> b->button) & 1u) ? 1.0f : 0.0f;
    }
    const auto& a = std::get<GamepadAxisInput>(input.input);
    const float v = a.axis <= 5 ? s.axes[a.axis] : 0.0f;
    switch (a.direction) {
    case AxisDirection::positive: return v > 0.0f ? v : 0.0f;
    // A one-way reading is a magnitude: an axis at -0.8 gives 0.8 here and 0 for the positive
    // direction.
    case AxisDirection::negative: return v < 0.0f ? -v : 0.0f;
    default: return v;
    }
}

float Evaluator::binding_value(const Binding& b) const {
    if (b.action == 0) return 0.0f;
    for (const Modifier& m : b.modifiers) {
        if (raw_value(m.input) < m.threshold) return 0.0f;
    }
    const float r = raw_value(b.input);
    // The deadzone cuts without rescaling: with deadzone 0.2 and scale 2 on an axis action, a
    // reading of 0.2 gives 0 and 0.25 gives 0.5.
    const float f = std::fabs(r) > b.deadzone ? r : 0.0f;
    if (action_kind(b.action) == ActionKind::axis) return clamp_unit(f * b.scale);
    // The test for non-zero matters when the threshold is 0, which would otherwise hold the button
    // down at rest.
    return f != 0.0f && f >= b.threshold ? 1.0f : 0.0f;
}

float Evaluator::action_value(ActionId action, bool with_presses) const {
    const size_t count = bindings_ ? bindings_->bindings.size() : 0;
    // A binding that is up again but was pressed since the last read counts at its pressed value.
    auto binding = [&](size_t i) {
        const float v = binding_values_[i];
        return v == 0.0f && with_presses ? pressed_values_[i] : v;
    };
    if (action_kind(action) == ActionKind::axis) {
        float sum = 0.0f;
        for (size_t i = 0; i < count; ++i) {
            if (bindings_->bindings[i].action == action) sum += binding(i);
        }
        for (const auto& [id, layer] : overrides_) {
            auto it = layer.find(action);
            if (it != layer.end()) sum += it->second;
        }
        // Clamping after the sum lets opposing inputs cancel: 1 and -1 give 0, while 0.7 plus an
        // override of 1 gives 1.
        return clamp_unit(sum);
    }
    for (size_t i = 0; i < count; ++i) {
        if (bindings_->bindings[i].action == action && binding(i) != 0.0f) return 1.0f;
    }
    for (const auto& [id, layer] : overrides_) {
        auto it = layer.find(action);
        if (it != layer.end() && it->second >= 0.5f) return 1.0f;
    }
    return 0.0f;
}

std::vector<ActionChange> Evaluator::reevaluate(const std::vector<ActionId>& actions, uint32_t released) {
    std::vector<ActionChange> changes;
    for (ActionId action : actions) {
        const float previous = value(action);
        const float now = action_value(action);
        // The stored value is updated inside the loop, so an action listed twice because two of
        // its bindings changed compares equal the second time and is reported once.
        if (now == previous) continue;
        // Zero is stored as absence, which value reads back as 0 and which keeps rebind from
        // reporting idle actions.
        if (now == 0.0f) action_values_.erase(action);
        else action_values_[action] = now;
        changes.push_back({action, previous, now, released});
    }
    return changes;
}

}  // namespace platform::binding
