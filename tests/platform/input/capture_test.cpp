// Rebinding capture: the next fresh press or half-way stick motion is handed once
// to the callback, and the captured press, its repeats and its release reach no
// other layer.
#include "platform/input/capture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

namespace bnd = platform::binding;
namespace in = platform::input;

// A global, because the layer callback is a plain function and is registered with no user data.
// SetUp empties it before each test.
std::vector<std::string> g_below;

// Writes each event that gets past the capture as short text, so tests can compare whole
// sequences. Device events are left out, so the pad being added or removed cannot put entries into
// those lists.
int record_below(const in::Event* e, void*) {
    if (std::holds_alternative<in::DeviceEvent>(e->payload)) return 0;
    std::string text = "other";
    if (auto* k = std::get_if<in::KeyEvent>(&e->payload))
        text = "key " + std::to_string(k->scancode) + (k->down ? " down" : " up") + (k->repeat ? " repeat" : "");
    else if (auto* a = std::get_if<in::AxisEvent>(&e->payload))
        text = "axis " + std::to_string(a->axis);
    else if (auto* p = std::get_if<in::PointerEvent>(&e->payload))
        text = "pointer " + std::to_string(p->phase);
    else if (std::holds_alternative<in::CancelEvent>(e->payload))
        text = "cancel";
    g_below.push_back(text);
    return 0;
}

// Ends with std::get, which throws if the input is none of the four kinds named here. Any axis
// direction other than positive is written as "-".
std::string describe(const bnd::PhysicalInput& input) {
    if (auto* k = std::get_if<bnd::KeyInput>(&input.input)) return "key " + std::to_string(k->scancode);
    if (auto* m = std::get_if<bnd::MouseButtonInput>(&input.input)) return "mouse " + std::to_string(m->button);
    if (auto* b = std::get_if<bnd::GamepadButtonInput>(&input.input)) return "button " + std::to_string(b->button);
    auto& a = std::get<bnd::GamepadAxisInput>(input.input);
    return "axis " + std::to_string(a.axis) + (a.direction == bnd::AxisDirection::positive ? "+" : "-");
}

// Puts a recording layer and a gamepad source around each test. What the capture takes ends up in
// captured_, and what it lets through ends up in g_below, so a test can check both sides of each
// event.
class Capture : public ::testing::Test {
protected:
    void SetUp() override {
        g_below.clear();
        below_ = in::add_layer({"platform.pad", 0, record_below, nullptr, nullptr, nullptr, true});
        pad_ = in::add_gamepad_source(91, "Capture Pad", {});
    }
    void TearDown() override {
        // The callback given in arm() holds a pointer to this fixture. A test may end with the
        // capture still armed, as the injected-source test does, so it must be dropped before the
        // fixture is destroyed.
        in::cancel_capture();
        in::remove_layer(below_);
        in::remove_gamepad_source(91);
        in::flush_deferred();
    }
    // captured_ is not cleared here, so a test that arms twice sees both inputs in one list.
    void arm() {
        in::capture_next([this](const bnd::PhysicalInput& input) { captured_.push_back(describe(input)); });
        in::flush_deferred();
    }
    static void key(uint32_t scancode, bool down, bool repeat = false) {
        in::route_event({in::keyboard_source(), 0,
                         in::KeyEvent{scancode, 0, 0, uint8_t(down ? 1 : 0), uint8_t(repeat ? 1 : 0)}},
                        nullptr);
        // Runs deferred work after each event, so a test can check the outcome on its next line.
        // axis and mouse do the same.
        in::flush_deferred();
    }
    void axis(uint32_t a, float value) {
        in::route_event({pad_, 0, in::AxisEvent{a, value}}, nullptr);
        in::flush_deferred();
    }
    static void mouse(uint32_t phase, uint8_t button) {
        in::route_event({in::mouse_source(), 0, in::PointerEvent{0, phase, 1, 2, 0, 0, button, 0, 0}}, nullptr);
        in::flush_deferred();
    }

    uint64_t below_ = 0;
    in::SourceHandle pad_{};
    std::vector<std::string> captured_;
};

// The repeat and the release arrive after the press has been taken, and must still be kept back: a
// lower layer that got the release alone would see a key go up that it never saw go down. Key 15
// then shows that everything flows again.
TEST_F(Capture, AFreshKeyPressIsCapturedOnceAndHiddenFromTheLayersBelow) {
    arm();
    EXPECT_TRUE(in::capture_armed());
    key(14, true);
    key(14, true, true);
    key(14, false);
    EXPECT_EQ(captured_, (std::vector<std::string>{"key 14"}));
    EXPECT_TRUE(g_below.empty()) << "press, repeat and release all stay with the capture";
    EXPECT_FALSE(in::capture_armed());
    key(15, true);
    key(15, false);
    EXPECT_EQ(captured_.size(), 1u) << "disarmed after the first input";
    EXPECT_EQ(g_below, (std::vector<std::string>{"key 15 down", "key 15 up"}));
}

// The layer below saw key 20 go down before the capture was armed, so it must also get the repeat
// and the release, or it would go on treating the key as held. A repeat is not a fresh press and
// is not captured.
TEST_F(Capture, AKeyHeldBeforeArmingKeepsGoingToItsHolders) {
    key(20, true);
    arm();
    key(20, true, true);
    key(20, false);
    EXPECT_TRUE(captured_.empty());
    EXPECT_EQ(g_below, (std::vector<std::string>{"key 20 down", "key 20 down repeat", "key 20 up"}));
    // Still armed by the one arm() call above, since nothing has been captured yet.
    key(20, true);
    EXPECT_EQ(captured_, (std::vector<std::string>{"key 20"})) << "the next fresh press is captured";
    // Lets go of key 20, so that it is not left down for the tests that follow.
    key(20, false);
}

// Travel of 0.4 is too little and 0.6 is enough, in either direction. The stick goes back to 0
// before the second arm(), so it is at rest when the next capture begins.
TEST_F(Capture, SticksAreCapturedFromHalfTravelInTheirDirection) {
    arm();
    axis(0, 0.4f);
    EXPECT_TRUE(captured_.empty());
    EXPECT_TRUE(g_below.empty()) << "motion below the threshold is swallowed while armed";
    axis(0, 0.6f);
    axis(0, 0.0f);
    arm();
    axis(3, -0.6f);
    axis(3, 0.0f);
    EXPECT_EQ(captured_, (std::vector<std::string>{"axis 0+", "axis 3-"}));
}

TEST_F(Capture, PointerMotionPassesAMouseButtonIsCaptured) {
    arm();
    mouse(in::Motion, 0);
    // The text holds the phase number, and Motion is phase 0.
    EXPECT_EQ(g_below, (std::vector<std::string>{"pointer 0"}));
    mouse(in::Down, 3);
    mouse(in::Up, 3);
    EXPECT_EQ(captured_, (std::vector<std::string>{"mouse 3"}));
    EXPECT_EQ(g_below.size(), 1u);
}

// The press comes from a source the test added itself and goes in through push_event, unlike the
// other tests, which route events from the keyboard, mouse or pad source. It must neither be
// captured nor use up the armed capture.
TEST_F(Capture, InjectedSourcesNeverFeedTheCapture) {
    const in::SourceHandle test_mouse = in::add_source(in::Mouse, "port.mouse.test");
    arm();
    in::push_event({test_mouse, 0, in::PointerEvent{0, in::Down, 1, 2, 0, 0, 1, 0, 0}});
    in::flush_deferred();
    EXPECT_TRUE(captured_.empty());
    EXPECT_TRUE(in::capture_armed());
    // Ends the press before the source is removed, so no button stays down on a source that is
    // gone.
    in::push_event({test_mouse, 0, in::PointerEvent{0, in::Up, 1, 2, 0, 0, 1, 0, 0}});
    in::remove_source(test_mouse.id);
    in::flush_deferred();
}

TEST_F(Capture, CancellingNeverCallsTheCallback) {
    arm();
    // An empty callback disarms instead of arming.
    in::capture_next(nullptr);
    EXPECT_FALSE(in::capture_armed());
    key(30, true);
    key(30, false);
    EXPECT_TRUE(captured_.empty());
    EXPECT_EQ(g_below.size(), 2u) << "the capture layer is gone";

    arm();
    int replaced_calls = 0;
    // There is no flush here; key() runs one after routing its event. The counter is a local taken
    // by reference, and the single call it expects comes while it is still in scope.
    in::capture_next([&replaced_calls](const bnd::PhysicalInput&) { ++replaced_calls; });
    key(31, true);
    key(31, false);
    EXPECT_EQ(replaced_calls, 1);
    EXPECT_TRUE(captured_.empty()) << "re-arming drops the first callback uncalled";
}

}  // namespace
