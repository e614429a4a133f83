/*
 * Drives the input router through its public calls and checks which layers hear each event, with
 * Recorder objects acting as the layers. The fixture registers three of them with the callbacks
 * record, claims and cursor and passes each Recorder as the user pointer, so a test steers a layer
 * by changing fields between events and reads the outcome from its texts. Router state outlives a
 * single test, which is why layers and gamepad sources are removed again. The last test works on a
 * local DeviceState and calls apply_event directly, with no layers involved.
 */
#include "platform/input/router.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace in = platform::input;

// A layer that records what it sees as short texts ("key 4 down", "cancel", ...).
struct Recorder {
    std::vector<std::string> seen;
    // Returned by record for each event; a nonzero value keeps the event from the layers below.
    int consume = 0;
    // Read by claims when the router asks, so a change shows only after the router looks again;
    // the claim test flushes for that.
    bool claim_keyboard = false;
    int cursor = 0;
    // Zero means not registered, and TearDown skips such a Recorder.
    uint64_t id = 0;
};

std::string describe(const in::Event& e) {
    if (auto* k = std::get_if<in::KeyEvent>(&e.payload)) {
        return "key " + std::to_string(k->scancode) + (k->down ? " down" : " up") + (k->repeat ? " repeat" : "");
    }
    if (auto* b = std::get_if<in::ButtonEvent>(&e.payload)) return "button " + std::to_string(b->button) + (b->down ? " down" : " up");
    // Cutting to four characters leaves two decimals for values from 0 to below 10: 0.8f prints as
    // "0.800000" and becomes "0.80". A negative value would keep only one decimal.
    if (auto* a = std::get_if<in::AxisEvent>(&e.payload)) return "axis " + std::to_string(a->axis) + " " + std::to_string(a->value).substr(0, 4);
    // The phase is printed as its number, so the expected texts read 0 for Motion, 1 for Down and
    // 2 for Up.
    if (auto* p = std::get_if<in::PointerEvent>(&e.payload)) return "pointer " + std::to_string(p->phase) + " " + std::to_string(p->button);
    if (std::holds_alternative<in::CancelEvent>(e.payload)) return "cancel";
    if (auto* d = std::get_if<in::DeviceEvent>(&e.payload)) return "device " + std::to_string(d->change);
    return "other";
}

int record(const in::Event* e, void* user) {
    auto* r = static_cast<Recorder*>(user);
    r->seen.push_back(describe(*e));
    return r->consume;
}
// Claims by source kind, so mouse, touch and gamepads stay unclaimed even while claim_keyboard is
// set.
bool claims(const in::Source* s, void* user) {
    return static_cast<Recorder*>(user)->claim_keyboard && in::source_handle(s).kind == in::Keyboard;
}
int cursor(void* user) {
    return static_cast<Recorder*>(user)->cursor;
}

class RouterTest : public ::testing::Test {
protected:
    // Runs after a failed ASSERT in a test body too, so no layer is left pointing at a Recorder
    // that is about to be destroyed. The flush comes while the Recorders still exist, for any
    // deferred work that reaches them.
    void TearDown() override {
        for (Recorder* r : {&top, &mid, &low}) {
            if (r->id) in::remove_layer(r->id);
        }
        in::flush_deferred();
    }
    // The layer holds the address of r, so r must outlive the registration. A failed ASSERT_NE
    // leaves only this helper, and the calling test goes on.
    void add(Recorder& r, const char* name, int32_t priority) {
        r.id = in::add_layer({name, priority, record, claims, cursor, &r, true});
        ASSERT_NE(r.id, 0u);
    }
    // Registers in the order 200, -1, 0, so the results depend on priority and not on the order of
    // the calls. The final clear drops whatever the layers heard while the others were being
    // added.
    void add_three() {
        add(top, "platform.imgui", 200);
        add(low, "port.mouse", -1);
        add(mid, "platform.pad", 0);
        clear();
    }
    void clear() {
        for (Recorder* r : {&top, &mid, &low}) r->seen.clear();
    }
    // Uses route_event because push_event drops events for built-in sources such as the keyboard,
    // as the focus test shows.
    static void key(uint32_t scancode, bool down, bool repeat = false) {
        in::route_event({in::keyboard_source(), 0, in::KeyEvent{scancode, 0, 0, down ? uint8_t{1} : uint8_t{0},
                                                                repeat ? uint8_t{1} : uint8_t{0}}},
                        nullptr);
    }
    using Seen = std::vector<std::string>;
    Recorder top, mid, low;
};

TEST_F(RouterTest, PressesReachLayersByPriorityAndReleasesOnlyTheirHolders) {
    add_three();
    key(4, true);
    EXPECT_EQ(top.seen, Seen{"key 4 down"});
    EXPECT_EQ(mid.seen, Seen{"key 4 down"});
    EXPECT_EQ(low.seen, Seen{"key 4 down"});

    // The top layer consumes the next press: nobody below sees it, nor its release,
    // even after the top layer stops consuming.
    clear();
    top.consume = 1;
    key(5, true);
    top.consume = 0;
    key(5, false);
    EXPECT_EQ(top.seen, (Seen{"key 5 down", "key 5 up"}));
    EXPECT_TRUE(mid.seen.empty());

    // A repeat or a release without a hold reaches nobody.
    clear();
    key(6, true, true);
    key(7, false);
    EXPECT_TRUE(top.seen.empty());
    EXPECT_TRUE(low.seen.empty());
    // Key 4 has been held by all three layers since the first press; the consumed key 5 in between
    // did not change that.
    key(4, false);
    EXPECT_EQ(low.seen, Seen{"key 4 up"});
}

// All three layers hold key 4 when the claim arrives, so even the claiming layer gets a cancel.
// The cancel ends those holds, which is why the later release of key 4 is heard by nobody and top
// sees only the new press of key 9.
TEST_F(RouterTest, ClaimCancelsHoldersAndBlocksTheLayersBelow) {
    add_three();
    key(4, true);
    clear();
    top.claim_keyboard = true;
    in::flush_deferred();
    EXPECT_EQ(top.seen, Seen{"cancel"});
    EXPECT_EQ(mid.seen, Seen{"cancel"});
    EXPECT_EQ(low.seen, Seen{"cancel"});
    clear();
    key(4, false);
    key(9, true);
    EXPECT_TRUE(mid.seen.empty());
    EXPECT_EQ(top.seen, Seen{"key 9 down"});
    // The comparison is strict: the claiming layer has priority 200, which is above 0 but not
    // above 200.
    EXPECT_TRUE(in::source_claimed_above(in::keyboard_source().id, 0));
    EXPECT_FALSE(in::source_claimed_above(in::keyboard_source().id, 200));
    // The claim is dropped and key 9 released so that neither carries over into the next test.
    top.claim_keyboard = false;
    key(9, false);
    in::flush_deferred();
}

TEST_F(RouterTest, FocusLossCancelsKeyboardButKeepsGamepads) {
    add_three();
    // 77 is the device id and pad.id the router's own source id; the next two checks look up one
    // from the other in both directions.
    const in::SourceHandle pad = in::add_gamepad_source(77, "Test Pad", {});
    EXPECT_EQ(in::gamepad_source(77), pad.id);
    EXPECT_EQ(in::source_device_id(pad.id), 77u);
    EXPECT_EQ(mid.seen, Seen{"device 0"});
    clear();
    key(4, true);
    in::route_event({pad, 0, in::ButtonEvent{3, 1}}, nullptr);
    in::detail::focus_lost();
    // One cancel per built-in source: keyboard, mouse and touch.
    EXPECT_EQ(mid.seen, (Seen{"key 4 down", "button 3 down", "cancel", "cancel", "cancel"}));
    // The pad's held state survives the focus loss, and so does the hold of the layers, which
    // still hear the release of button 3 below.
    EXPECT_TRUE(in::button_down(pad.id, 3));
    clear();
    key(4, false);  // the keyboard hold is gone
    in::route_event({pad, 0, in::ButtonEvent{3, 0}}, nullptr);
    EXPECT_EQ(mid.seen, Seen{"button 3 up"});

    // Built-in and gamepad sources cannot be removed as injected ones; pushing for them is dropped.
    in::remove_source(pad.id);
    in::remove_source(in::keyboard_source().id);
    EXPECT_TRUE(in::find_source(pad.id).has_value());
    in::push_event({in::keyboard_source(), 0, in::KeyEvent{4, 0, 0, 1, 0}});
    EXPECT_EQ(mid.seen, Seen{"button 3 up"});

    in::remove_gamepad_source(77);
    EXPECT_FALSE(in::find_source(pad.id).has_value());
    EXPECT_EQ(in::gamepad_source(77), 0u);
    EXPECT_EQ(mid.seen.back(), "device 1");
}

TEST_F(RouterTest, StickHoldsAndReEnabledLayersHearTheStickAgain) {
    add_three();
    const in::SourceHandle pad = in::add_gamepad_source(78, "Stick Pad", {});
    clear();
    auto axis = [&](uint32_t a, float v) { in::route_event({pad, 0, in::AxisEvent{a, v}}, nullptr); };
    // With mid consuming, low gets no hold on the stick or the trigger and hears nothing so far.
    mid.consume = 1;
    top.consume = 0;
    axis(0, 0.8f);  // top and mid hold the stick
    axis(4, 0.9f);  // trigger too
    EXPECT_EQ(low.seen.size(), 0u);
    in::set_layer_enabled(low.id, false);
    in::set_layer_enabled(low.id, true);
    in::flush_deferred();
    // Disabling cancels on every source (keyboard, mouse, touch, the pad); the
    // re-enabled layer then hears the stick's value again, not the trigger's.
    EXPECT_EQ(low.seen, (Seen{"cancel", "cancel", "cancel", "cancel", "axis 0 0.80"}));
    clear();
    // mid still consumes, but low has been let in again by the replayed value, so the move to 0.7
    // reaches it as well.
    axis(0, 0.7f);
    EXPECT_EQ(low.seen, Seen{"axis 0 0.70"});
    axis(0, 0.1f);
    EXPECT_EQ(top.seen, (Seen{"axis 0 0.70", "axis 0 0.10"}));
    EXPECT_FLOAT_EQ(in::axis_value(pad.id, 0), 0.1f);
    axis(4, 0.0f);
    in::remove_gamepad_source(78);
    mid.consume = 0;
}

TEST_F(RouterTest, MouseButtonsShareOnePointerHold) {
    add_three();
    auto mouse = [](uint32_t phase, uint8_t button) {
        in::PointerEvent p{};
        p.phase = phase;
        p.button = button;
        in::route_event({in::mouse_source(), 0, p}, nullptr);
    };
    mid.consume = 1;
    // This press fixes who holds the pointer: mid consumes it, so low is left out. Button 3 goes
    // down with consume off, yet it joins the same hold, and low hears neither button. Only the
    // motion after both releases reaches low again.
    mouse(in::Down, 1);
    mid.consume = 0;
    mouse(in::Down, 3);
    mouse(in::Up, 1);
    mouse(in::Up, 3);
    mouse(in::Motion, 0);
    EXPECT_EQ(mid.seen, (Seen{"pointer 1 1", "pointer 1 3", "pointer 2 1", "pointer 2 3", "pointer 0 0"}));
    EXPECT_EQ(low.seen, Seen{"pointer 0 0"});

    // A touch finger moving without a press reaches nobody.
    clear();
    in::PointerEvent finger{};
    finger.id = 5;
    in::route_event({in::touch_source(), 0, finger}, nullptr);
    EXPECT_TRUE(top.seen.empty());
}

// chain_step takes no arguments, so its count has to live outside it. The test sets it before
// starting each chain.
int g_ran = 0;
// Posts itself again until the count reaches 40, so a chain started at 0 takes 40 steps.
void chain_step() {
    ++g_ran;
    if (g_ran < 40) in::post_deferred(chain_step);
}
int start_chain(const in::Event* e, void*) {
    // Only key events start a chain; a cancel or a device event posts nothing.
    if (std::holds_alternative<in::KeyEvent>(e->payload)) in::post_deferred(chain_step);
    return 0;
}

TEST_F(RouterTest, DeferredChainsRunThirtyTwoActionsPerFlush) {
    // Posted from inside a layer callback, a chain runs 32 steps per flush.
    const uint64_t layer = in::add_layer({"chain", 10, start_chain, nullptr, nullptr, nullptr, true});
    g_ran = 0;
    key(30, true);
    // Routing the key ends with a flush that stops after 32 steps; the remaining 8 wait for the
    // next flush.
    EXPECT_EQ(g_ran, 32);
    in::flush_deferred();
    EXPECT_EQ(g_ran, 40);
    // The release is a key event too and posts one more step. It takes the count to 41, which is
    // past 40, so nothing further is posted.
    key(30, false);
    in::remove_layer(layer);
    in::flush_deferred();

    // Posted from outside, each action runs at once.
    g_ran = 38;
    // Two steps run before the call returns: 38 becomes 39 and posts again, then 40 ends the
    // chain.
    in::post_deferred(chain_step);
    EXPECT_EQ(g_ran, 40);
}

TEST_F(RouterTest, CursorModeFromTheFirstLayerWithAnOpinion) {
    add_three();
    in::flush_deferred();
    // All three layers answer 0 here, which counts as no opinion and gives the default.
    EXPECT_EQ(in::query_cursor_mode(), in::Visible);
    low.cursor = in::Relative;
    EXPECT_EQ(in::query_cursor_mode(), in::Relative);
    // mid ranks above low, so its answer wins although low still asks for Relative.
    mid.cursor = in::Hidden;
    EXPECT_EQ(in::query_cursor_mode(), in::Hidden);
}

TEST(RouterState, HeldStateFollowsPressesButNotRepeats) {
    platform::binding::DeviceState s{};
    const in::SourceHandle mouse{2, in::Mouse, 0};
    const in::SourceHandle pad{9, in::Gamepad, 0};
    in::apply_event(s, {pad, 1, in::KeyEvent{70, 0, 0, 1, 0}});
    in::apply_event(s, {pad, 1, in::KeyEvent{71, 0, 0, 1, 1}});
    in::apply_event(s, {pad, 1, in::KeyEvent{512, 0, 0, 1, 0}});
    in::apply_event(s, {pad, 1, in::ButtonEvent{25, 1}});
    in::apply_event(s, {pad, 1, in::ButtonEvent{26, 1}});
    in::PointerEvent p{};
    p.phase = in::Down;
    p.button = 3;
    in::apply_event(s, {mouse, 1, p});
    in::apply_event(s, {pad, 1, p});  // not a mouse: no bit
    // Scancode 70 is 64 + 6, so it sits in word 1 at bit 6; the repeat of 71 adds no bit 7. Button
    // 25 is the last one recorded, since 26 leaves the mask unchanged. Mouse buttons count from 1,
    // so button 3 is bit 2, value 4.
    EXPECT_EQ(s.keys[1], uint64_t{1} << 6);
    EXPECT_EQ(s.gamepad_buttons, 1u << 25);
    EXPECT_EQ(s.mouse_buttons, 4u);
    // The cancel comes from the pad, yet it clears the mouse button as well: one DeviceState is
    // shared by the events applied to it.
    in::apply_event(s, {pad, 1, in::CancelEvent{}});
    EXPECT_EQ(s.keys[1], 0u);
    EXPECT_EQ(s.mouse_buttons, 0u);
}

}  // namespace
