/*
 * Checks how a port's controller mapping, key mapping and extra bindings become one binding set,
 * and how that set turns input events into action values. The tests build a set from mappings,
 * give it to an evaluator, feed it hand-made events and read the actions back. Events carry a
 * source id, and a binding answers to the source it was built with, so the ids passed to the
 * builder and those in the events must agree.
 */
#include "platform/input/pad_actions.h"

#include <gtest/gtest.h>

namespace {

namespace b = platform::binding;
namespace in = platform::input;
using namespace platform::pad;

// Distinct, nonzero ids: 0 in the pad's place tells the builder that the port has no gamepad.
constexpr uint64_t kPad = 501;
constexpr uint64_t kKeys = 502;
constexpr uint64_t kMouse = 503;

in::Event button(uint32_t n, bool down) {
    return {{kPad, in::Gamepad, 0}, 1, in::ButtonEvent{n, down ? uint8_t{1} : uint8_t{0}}};
}
in::Event axis(uint32_t a, float v) {
    return {{kPad, in::Gamepad, 0}, 1, in::AxisEvent{a, v}};
}

// Builds a fresh set and evaluator for each call, so held buttons and axis values do not carry
// over between cases.
std::unique_ptr<b::Evaluator> evaluator_for(const PortBindingInputs& inputs) {
    return b::make_evaluator(std::make_shared<const b::BindingSet>(build_port_binding_set(inputs)));
}

PadControllerMapping controller(int32_t type, uint16_t product = 0) {
    return default_controller_mapping({"Pad", 1, product, type, 0, false});
}

TEST(PadActions, ThirtyThreeActionsWithTheirBits) {
    const PadActions& a = pad_actions();
    EXPECT_EQ(b::action_info(a.buttons[0])->name, "platform.pad.a");
    EXPECT_EQ(b::action_kind(a.axes[4]), b::ActionKind::axis);
    EXPECT_EQ(action_for_button(kPadButtonStart), a.buttons[4]);
    // Zero is the id for no action, returned for a bit that belongs to no button.
    EXPECT_EQ(action_for_button(0x0080), 0u);
    EXPECT_EQ(b::action_info(action_for_ext_button(0x8000000))->name, "platform.pad.ext.touchpad");
    // One bit above the touchpad's, the first value past the range of extra buttons.
    EXPECT_EQ(action_for_ext_button(0x10000000), 0u);
    // Axis ids run from 0 to 9, so 10 is the first one without an entry.
    EXPECT_EQ(pad_axis_info(10), nullptr);
}

TEST(PadBindings, EastAndWestFollowTheControllerType) {
    struct Case {
        int32_t type;
        uint16_t product;
        uint32_t east_reads;  // entry index of the button that SDL button 1 drives
    };
    const Case cases[] = {{1, 0, 1}, {0, 0, 1}, {2, 0, 2}, {3, 0, 2}, {7, 0x2073, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const PadControllerMapping m = controller(c.type, c.product);
        auto e = evaluator_for({kPad, kKeys, kMouse, &m, nullptr, nullptr});
        e->handle_event(button(1, true));
        EXPECT_EQ(e->value(pad_actions().buttons[c.east_reads]), 1.0f);
        // Checks the other of the two entries as well, so that one press driving both would be
        // caught.
        EXPECT_EQ(e->value(pad_actions().buttons[c.east_reads == 1 ? 2 : 1]), 0.0f);
    }
}

TEST(PadBindings, EmulatedTriggerButtonsFireAtTheThreshold) {
    const PadControllerMapping m = controller(1);  // standard: no L or R button, emulation on
    auto e = evaluator_for({kPad, kKeys, kMouse, &m, nullptr, nullptr});
    const b::ActionId l = pad_actions().buttons[6];
    // Axis events carry fractions of 32767. Raw 31150 must leave L up and 31151 must press it,
    // which fixes the threshold to a single step.
    e->handle_event(axis(4, 31150.0f / 32767.0f));
    EXPECT_EQ(e->value(l), 0.0f);
    e->handle_event(axis(4, 31151.0f / 32767.0f));
    EXPECT_EQ(e->value(l), 1.0f);
    // The analog action goes on reporting the plain fraction while the same axis also drives the
    // digital L.
    EXPECT_FLOAT_EQ(e->value(pad_actions().axes[4]), 31151.0f / 32767.0f);

    PadControllerMapping off = m;
    // The setting is read when the set is built, so the changed mapping needs an evaluator of its
    // own. Even a full press then gives no L.
    off.settings.emulate_triggers = 0;
    auto e2 = evaluator_for({kPad, kKeys, kMouse, &off, nullptr, nullptr});
    e2->handle_event(axis(4, 1.0f));
    EXPECT_EQ(e2->value(l), 0.0f);
}

TEST(PadBindings, SticksUseTheirDeadzoneAndUpReadsPositive) {
    PadControllerMapping m = controller(1);
    m.axes[3].axis_id = 12;  // an unknown id binds nothing: Left Y- is gone
    auto e = evaluator_for({kPad, kKeys, kMouse, &m, nullptr, nullptr});
    const b::ActionId ly = pad_actions().axes[1];
    e->handle_event(axis(1, -8000.0f / 32767.0f));  // at the dead zone: nothing
    EXPECT_EQ(e->value(ly), 0.0f);
    e->handle_event(axis(1, -0.5f));  // SDL's Y grows downwards: this is stick up
    // The value is not stretched to make up for the dead zone: half a tilt reads as exactly 0.5.
    EXPECT_FLOAT_EQ(e->value(ly), 0.5f);
    e->handle_event(axis(1, 0.5f));
    // Stick down would read -0.5 through Left Y-, but that entry was given an unknown id, so this
    // half of the axis stays silent.
    EXPECT_EQ(e->value(ly), 0.0f);
}

TEST(PadBindings, KeysBindOnlyWhenBoundAndExtrasNeedTheirDevice) {
    PadKeyMapping keys = default_key_mapping();
    keys.buttons[0].native = 4;   // A on a key
    keys.buttons[4].native = -3;  // Start on mouse button 2
    keys.axes[1].native = 80;     // Left X- on a key
    keys.axes[2].native = 600;    // out of range: nothing
    // Both extras carry source 0; the builder puts in the id of the port's own device, which the
    // last check confirms.
    std::vector<b::Binding> extra = {
        {{0, b::GamepadButtonInput{3}}, pad_actions().buttons[0], {}, 0.0f, 1.0f, 0.5f},
        {{0, b::KeyInput{9}}, pad_actions().buttons[1], {}, 0.0f, 1.0f, 0.5f},
    };
    // With the keys unbound and no gamepad even the key extra is left out, so the set is empty.
    EXPECT_TRUE(build_port_binding_set({0, kKeys, kMouse, nullptr, &keys, &extra}).bindings.empty());

    keys.bound = 1;
    const b::BindingSet set = build_port_binding_set({0, kKeys, kMouse, nullptr, &keys, &extra});
    ASSERT_EQ(set.bindings.size(), 4u);  // three keys and the key extra; the gamepad extra waits for a pad
    EXPECT_FALSE(set.uses_source(kPad));
    EXPECT_TRUE(set.uses_source(kMouse));
    auto e = b::make_evaluator(std::make_shared<const b::BindingSet>(set));
    e->handle_event({{kKeys, in::Keyboard, 0}, 1, in::KeyEvent{80, 0, 0, 1, 0}});
    // A key has no travel, so Left X- drives the shared Left X action straight to its negative
    // end.
    EXPECT_EQ(e->value(pad_actions().axes[0]), -1.0f);
    in::PointerEvent click{};
    click.phase = in::Down;
    click.button = 2;
    e->handle_event({{kMouse, in::Mouse, 0}, 1, click});
    EXPECT_EQ(e->value(pad_actions().buttons[4]), 1.0f);

    const PadControllerMapping m = controller(1);
    const b::BindingSet with_pad = build_port_binding_set({kPad, kKeys, kMouse, &m, &keys, &extra});
    // The pad brings 12 + 10 + 15 bindings and lets the gamepad extra in: 4 + 37 + 1 = 42 in
    // total.
    ASSERT_EQ(with_pad.bindings.size(), set.bindings.size() + 12 + 10 + 15 + 1);  // the gamepad extra joins
    // Extras come last in their given order, so the gamepad extra is next to last, ahead of the
    // key extra.
    EXPECT_EQ(with_pad.bindings[with_pad.bindings.size() - 2].input.source, kPad);
}

}  // namespace
