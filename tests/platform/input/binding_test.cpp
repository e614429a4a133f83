/*
 * Feeds hand-built input events to a binding evaluator and checks the action changes it returns
 * and the values it then holds. The helpers at the top build events, physical inputs and bindings
 * around two shared source ids. The Evaluator tests register actions, make an evaluator over a
 * binding set and pass events through handle_event in a fixed order, since held inputs carry over
 * from one event to the next. Registration goes through free functions and not through the
 * evaluator, so each test uses action names of its own. Levels are read with value, while
 * read_value followed by end_read gives the once-a-tick view.
 */
#include "platform/input/binding.h"

#include <gtest/gtest.h>

namespace {

namespace b = platform::binding;
namespace in = platform::input;

// Events and bindings share these ids, so a cancel for kKeyboard can release the keys and leave
// the stick's part of an action standing.
constexpr uint64_t kKeyboard = 901;
constexpr uint64_t kGamepad = 902;

in::Event key(uint32_t scancode, bool down) {
    return {{kKeyboard, in::Keyboard, 0}, 1, in::KeyEvent{scancode, 0, 0, down ? uint8_t{1} : uint8_t{0}, 0}};
}
in::Event axis_event(uint32_t a, float v) {
    return {{kGamepad, in::Gamepad, 0}, 1, in::AxisEvent{a, v}};
}
in::Event button_event(uint32_t button, bool down) {
    return {{kGamepad, in::Gamepad, 0}, 1, in::ButtonEvent{button, down ? uint8_t{1} : uint8_t{0}}};
}
in::Event cancel(uint64_t source, uint32_t kind) {
    return {{source, kind, 0}, 1, in::CancelEvent{}};
}

// The parameters are ordered by how often tests set them, not as the Binding fields are: the
// initializer puts deadzone before scale and threshold. All three are floats, so a swapped pair
// would still compile.
b::Binding bind(b::PhysicalInput input, b::ActionId action, float scale = 1.0f, float threshold = 0.5f,
                float deadzone = 0.0f) {
    return {input, action, {}, deadzone, scale, threshold};
}
b::PhysicalInput key_input(uint32_t scancode) {
    return {kKeyboard, b::KeyInput{scancode}};
}
b::PhysicalInput pad_button(uint32_t button) {
    return {kGamepad, b::GamepadButtonInput{button}};
}
b::PhysicalInput stick(uint32_t a, b::AxisDirection d) {
    return {kGamepad, b::GamepadAxisInput{a, d}};
}

b::ActionId axis_action(const char* name) {
    return b::register_action({name, b::ActionKind::axis});
}
b::ActionId button_action(const char* name) {
    return b::register_action({name, b::ActionKind::button});
}

// The set is handed over as a shared pointer to const, the same form rebind takes later.
std::unique_ptr<b::Evaluator> evaluator(std::vector<b::Binding> bindings) {
    return b::make_evaluator(std::make_shared<const b::BindingSet>(b::BindingSet{std::move(bindings)}));
}

// Neither the refused kind change nor the empty name uses up an id, which is why the next new name
// gets exactly a + 1. Id 0 means no action. An id that was never handed out has no info, but its
// kind still reads as axis.
TEST(ActionRegistry, NamesGetOneIdAndKeepTheirFirstKind) {
    const b::ActionId a = button_action("test.registry.a");
    EXPECT_NE(a, 0u);
    EXPECT_EQ(button_action("test.registry.a"), a);
    EXPECT_EQ(axis_action("test.registry.a"), 0u);
    EXPECT_EQ(button_action(""), 0u);
    const b::ActionId next = axis_action("test.registry.b");
    EXPECT_EQ(next, a + 1);
    ASSERT_NE(b::action_info(next), nullptr);
    EXPECT_EQ(b::action_info(next)->name, "test.registry.b");
    EXPECT_EQ(b::action_info(0), nullptr);
    EXPECT_EQ(b::action_info(next + 1000), nullptr);
    EXPECT_EQ(b::action_kind(next + 1000), b::ActionKind::axis);
}

// The clamp applies to the total and is not carried into later sums. Keys 4 and 5 sum to -2 and
// show as -1; key 7 then makes the sum -1, so the value stays. Had the clamped -1 been kept as the
// running sum, key 7 would have brought it to 0.
TEST(Evaluator, KeysOnAnAxisSumAndClamp) {
    const b::ActionId x = axis_action("test.keys.x");
    auto e = evaluator({bind(key_input(4), x, -1.0f), bind(key_input(5), x, -1.0f), bind(key_input(7), x, 1.0f)});
    auto changes = e->handle_event(key(4, true));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].action, x);
    EXPECT_EQ(changes[0].value, -1.0f);
    EXPECT_EQ(changes[0].released, 0u);
    EXPECT_TRUE(e->handle_event(key(5, true)).empty());  // -2 clamps to -1: no change
    EXPECT_EQ(e->value(x), -1.0f);
    e->handle_event(key(7, true));
    EXPECT_EQ(e->value(x), -1.0f);
    // Keys 5 and 7 are still down: -1 + 1 = 0.
    e->handle_event(key(4, false));
    EXPECT_EQ(e->value(x), 0.0f);
}

// A half axis reports its travel as a positive amount: -0.7 on the negative half gives 0.7, and
// motion to the other side gives 0. A value equal to the deadzone still counts as rest, while a
// value equal to a button's threshold already counts as pressed.
TEST(Evaluator, StickHalvesDeadzonesAndTriggerThresholds) {
    const b::ActionId lx = axis_action("test.stick.x");
    const b::ActionId right = axis_action("test.stick.right");
    const b::ActionId l = button_action("test.stick.l");
    auto e = evaluator({bind(stick(0, b::AxisDirection::negative), lx, 1.0f, 0.5f, 0.2f),
                        bind(stick(0, b::AxisDirection::positive), right, 1.0f, 0.5f, 0.2f),
                        bind(stick(4, b::AxisDirection::positive), l, 1.0f, 0.5f, 0.0f)});
    struct Case {
        in::Event event;
        b::ActionId action;
        float want;
    };
    // The rows run in order on one evaluator. The 0.25 row for lx shows it falling back from 0.7
    // once the stick crosses the centre, and 0.25 arrives unscaled on the other half although the
    // deadzone is 0.2. The last row drops from 0.9 to 0.49 and turns the button off, so the
    // release uses the same threshold as the press.
    const Case cases[] = {
        {axis_event(0, -0.2f), lx, 0.0f},  {axis_event(0, -0.7f), lx, 0.7f},   {axis_event(0, 0.25f), lx, 0.0f},
        {axis_event(0, 0.25f), right, 0.25f}, {axis_event(4, 0.49f), l, 0.0f}, {axis_event(4, 0.5f), l, 1.0f},
        {axis_event(4, 0.9f), l, 1.0f},    {axis_event(4, 0.49f), l, 0.0f},
    };
    for (const Case& c : cases) {
        e->handle_event(c.event);
        EXPECT_FLOAT_EQ(e->value(c.action), c.want) << std::get<in::AxisEvent>(c.event.payload).value;
    }
}

// Key 4 goes down first and stays down, so both later changes come from the modifier key alone.
// The evaluator therefore has to look at a binding again when its modifier moves, not just when
// its main input does.
TEST(Evaluator, ModifiersGateTheirBinding) {
    const b::ActionId a = button_action("test.mod.a");
    b::Binding with_mod = bind(key_input(4), a);
    with_mod.modifiers.push_back({key_input(225), 0.5f});
    auto e = evaluator({with_mod});
    EXPECT_TRUE(e->handle_event(key(4, true)).empty());
    auto rise = e->handle_event(key(225, true));
    ASSERT_EQ(rise.size(), 1u);
    EXPECT_EQ(rise[0].value, 1.0f);
    auto fall = e->handle_event(key(225, false));
    ASSERT_EQ(fall.size(), 1u);
    EXPECT_EQ(fall[0].value, 0.0f);
}

// A button action stays on while any of its inputs is down: key 5 still holds it when key 4 goes
// up, so that release reports no change.
TEST(Evaluator, SecondButtonKeepsTheActionOnAndCancelsReleaseEverything) {
    const b::ActionId a = button_action("test.two.a");
    const b::ActionId x = axis_action("test.two.x");
    auto e = evaluator({bind(key_input(4), a), bind(key_input(5), a), bind(key_input(6), x),
                        bind(stick(1, b::AxisDirection::both), x)});
    e->handle_event(key(4, true));
    e->handle_event(key(5, true));
    EXPECT_TRUE(e->handle_event(key(4, false)).empty());
    e->handle_event(key(6, true));
    e->handle_event(axis_event(1, -0.4f));
    // Key 6 gives 1 and the stick gives -0.4, which add up to 0.6.
    EXPECT_FLOAT_EQ(e->value(x), 0.6f);

    // The cancel names only the keyboard. Key 5 lets go of the button and key 6 leaves the axis,
    // so both actions change and both are marked released, even though the axis does not end at 0
    // but at the stick's -0.4.
    auto released = e->handle_event(cancel(kKeyboard, in::Keyboard));
    ASSERT_EQ(released.size(), 2u);
    for (const auto& c : released) EXPECT_EQ(c.released, 1u);
    EXPECT_EQ(e->value(a), 0.0f);
    EXPECT_FLOAT_EQ(e->value(x), -0.4f);

    // Removing the device acts like a cancel for its source: the stick's last value goes without
    // an event that centres it.
    auto removed = e->handle_event({{kGamepad, in::Gamepad, 0}, 1, in::DeviceEvent{in::Removed}});
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].released, 1u);
    EXPECT_EQ(e->value(x), 0.0f);
}

// An override layer is one more contribution to an action. On an axis it is added to the bound
// inputs; on a button it counts as pressed from 0.5 up, and the value then reads 1, not 0.5.
TEST(Evaluator, OverridesAddToAxesAndTurnButtonsOnFromHalf) {
    const b::ActionId a = button_action("test.ovr.a");
    const b::ActionId x = axis_action("test.ovr.x");
    auto e = evaluator({bind(key_input(6), x, 0.5f)});
    const uint64_t layer = e->add_override();
    EXPECT_TRUE(e->set_override(layer, a, 0.4f).empty());
    EXPECT_EQ(e->set_override(layer, a, 0.5f).size(), 1u);
    EXPECT_EQ(e->value(a), 1.0f);
    e->handle_event(key(6, true));
    e->set_override(layer, x, 0.4f);
    // The key is scaled to 0.5 and the layer adds 0.4, giving 0.9.
    EXPECT_FLOAT_EQ(e->value(x), 0.9f);
    // An unknown layer and action id 0 are both ignored without a change.
    EXPECT_TRUE(e->set_override(layer + 99, x, 1.0f).empty());
    EXPECT_TRUE(e->set_override(layer, 0, 1.0f).empty());
    // Clearing reports one change for each of the two actions the layer was moving. The axis falls
    // to 0.5, not to 0, because key 6 is still held.
    auto cleared = e->clear_override(layer);
    EXPECT_EQ(cleared.size(), 2u);
    EXPECT_FLOAT_EQ(e->value(x), 0.5f);
    EXPECT_EQ(e->value(a), 0.0f);
}

// Passing the very same set shows that the release does not depend on the bindings being
// different.
TEST(Evaluator, RebindReleasesEverythingAndForgetsHeldKeys) {
    const b::ActionId a = button_action("test.rebind.a");
    auto set = std::make_shared<const b::BindingSet>(b::BindingSet{{bind(key_input(4), a)}});
    auto e = b::make_evaluator(set);
    e->handle_event(key(4, true));
    const uint64_t layer = e->add_override();
    auto changes = e->rebind(set);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].previous, 1.0f);
    EXPECT_EQ(changes[0].value, 0.0f);
    EXPECT_EQ(changes[0].released, 1u);
    EXPECT_EQ(e->value(a), 0.0f);
    EXPECT_TRUE(set->uses_source(kKeyboard));
    EXPECT_FALSE(set->uses_source(kGamepad));
    // Held before the rebind: counts as up until pressed again. The override layer survives.
    EXPECT_TRUE(e->handle_event(key(4, false)).empty());
    // The layer id from before the rebind still works, so its owner need not ask for a new one.
    EXPECT_EQ(e->set_override(layer, a, 1.0f).size(), 1u);
}

// A once-a-tick reader sees a press that came and went between two reads, once;
// an analog stick on an axis is a level and is read as it is now.
TEST(Evaluator, APressBetweenTwoReadsIsReadOnce) {
    const b::ActionId a = button_action("test.tap.a");
    const b::ActionId x = axis_action("test.tap.x");
    const b::ActionId l = button_action("test.tap.l");
    const b::ActionId lx = axis_action("test.tap.lx");
    // The button a and the axis x are each bound to a key and a gamepad button, so both kinds of
    // device are tried on both kinds of action. The trigger's threshold is 0.9, which the tap to
    // 1.0 passes.
    auto e = evaluator({bind(key_input(4), a), bind(pad_button(0), a), bind(key_input(7), x, -1.0f),
                        bind(pad_button(13), x, -1.0f), bind(stick(4, b::AxisDirection::positive), l, 1.0f, 0.9f),
                        bind(stick(0, b::AxisDirection::both), lx)});
    struct Tap {
        const char* what;
        in::Event down, up;
        b::ActionId action;
        float read;
    };
    const Tap taps[] = {
        {"a key on a button", key(4, true), key(4, false), a, 1.0f},
        {"a gamepad button on a button", button_event(0, true), button_event(0, false), a, 1.0f},
        {"a key on an axis", key(7, true), key(7, false), x, -1.0f},
        {"a gamepad button on an axis", button_event(13, true), button_event(13, false), x, -1.0f},
        {"a trigger past a button's threshold", axis_event(4, 1.0f), axis_event(4, 0.0f), l, 1.0f},
        {"a stick on an axis (a level)", axis_event(0, 0.8f), axis_event(0, 0.0f), lx, 0.0f},
    };
    for (const Tap& t : taps) {
        // Two taps between reads must look like one: on the axis they read -1, the same as a
        // single tap. The end_read in each round clears the remembered press, so no round leaks
        // into the next.
        for (int presses = 1; presses <= 2; ++presses) {
            for (int i = 0; i < presses; ++i) {
                e->handle_event(t.down);
                e->handle_event(t.up);
            }
            EXPECT_EQ(e->value(t.action), 0.0f) << t.what << ": the level is up again";
            EXPECT_FLOAT_EQ(e->read_value(t.action), t.read) << t.what << ", " << presses << " presses";
            e->end_read();
            EXPECT_EQ(e->read_value(t.action), 0.0f) << t.what << ": read once, " << presses << " presses";
        }
    }

    // Held across a read it is held, not pressed again once it is up.
    e->handle_event(key(4, true));
    // This read has already seen the press. After end_read the key's release must leave nothing
    // behind, or one long press would be read twice.
    EXPECT_EQ(e->read_value(a), 1.0f);
    e->end_read();
    e->handle_event(key(4, false));
    EXPECT_EQ(e->read_value(a), 0.0f);
    // A cancel (focus lost, the input taken by a layer above) drops a press not yet read.
    e->handle_event(key(4, true));
    e->handle_event(key(4, false));
    e->handle_event(cancel(kKeyboard, in::Keyboard));
    EXPECT_EQ(e->read_value(a), 0.0f);
    // So do a removed gamepad and a rebind.
    e->handle_event(button_event(0, true));
    e->handle_event(button_event(0, false));
    e->handle_event({{kGamepad, in::Gamepad, 0}, 1, in::DeviceEvent{in::Removed}});
    EXPECT_EQ(e->read_value(a), 0.0f);
    e->handle_event(key(7, true));
    e->handle_event(key(7, false));
    // The new set binds the same key to the same action, so only the forgotten press can explain
    // the 0.
    e->rebind(std::make_shared<const b::BindingSet>(b::BindingSet{{bind(key_input(7), x, -1.0f)}}));
    EXPECT_EQ(e->read_value(x), 0.0f);
}

}  // namespace
