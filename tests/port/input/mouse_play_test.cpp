// Mouse play: button edges per tick, the axis curve, the picture mapping, the pad
// synthesis from synthetic events through the router, and the merge into pad 0.
#include "port/src/input/mouse_play.h"

#include <SDL3/SDL_events.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/input/router.h"
#include "platform/window/events.h"
#include "port/src/settings/input_settings.h"
#include "port/src/settings/menu_settings.h"
#include "port/src/settings/settings.h"

namespace {

TEST(MouseButtonEdge, OneTickPerClickAndHoldKeepsNewPressesBack) {
    MouseButtonState b{};
    b.held = 0;
    b.pending = 1;  // a click that came and went between two ticks
    EXPECT_TRUE(mouse_button_edge(&b, false));
    EXPECT_FALSE(mouse_button_edge(&b, false));

    MouseButtonState two{0, 2, 0};
    EXPECT_TRUE(mouse_button_edge(&two, false));
    EXPECT_FALSE(mouse_button_edge(&two, false)) << "a tick of release between two clicks";
    EXPECT_TRUE(mouse_button_edge(&two, false));

    MouseButtonState held{1, 1, 0};
    EXPECT_FALSE(mouse_button_edge(&held, true)) << "hold keeps a new press back";
    EXPECT_TRUE(mouse_button_edge(&held, false));
    EXPECT_TRUE(mouse_button_edge(&held, true)) << "a press the game sees is never taken away";
}

TEST(MouseAxis, LeavesTheDeadZoneAtOnceAndReaches127) {
    EXPECT_EQ(mouse_axis_from_delta(0, 59), 0);
    EXPECT_EQ(mouse_axis_from_delta(59, 59), 127);
    EXPECT_EQ(mouse_axis_from_delta(-1, 59), -17);
    EXPECT_EQ(mouse_axis_from_delta(20, 59), 53);
}

TEST(MouseMapping, PictureRectanglesByAspect) {
    const struct {
        float x, y, w, h;
        int aspect;
        float gx, gy;
        int on;
    } cases[] = {
        {0, 0, 1280, 960, 0, -320, 240, 1},
        {200, 450, 1600, 900, 0, -320, 0, 1},
        {100, 450, 1600, 900, 0, -320, 0, 0},  // on the bar
        {0, 125, 1000, 1000, 0, -320, 240, 1},
        {0, 0, 1600, 900, 1, -426.6667f, 240, 1},
        {500, 500, 1000, 1000, 1, 0, 0, 1},    // wide in a tall window maps as 4:3
        {0, 450, 1600, 900, 2, -320, 0, 1},
    };
    for (const auto& c : cases) {
        float gx, gy, scale;
        EXPECT_EQ(mouse_window_to_game(c.x, c.y, c.w, c.h, c.aspect, &gx, &gy, &scale), c.on) << c.x << "," << c.y;
        EXPECT_NEAR(gx, c.gx, 0.01f) << c.w << "x" << c.h << " aspect " << c.aspect;
        EXPECT_NEAR(gy, c.gy, 0.01f);
        if (!c.on) continue;
        float x, y;
        EXPECT_EQ(mouse_game_to_window(gx, gy, c.w, c.h, c.aspect, &x, &y), 1);
        EXPECT_NEAR(x, c.x, 0.01f);
        EXPECT_NEAR(y, c.y, 0.01f);
    }
    float gx, gy, scale;
    EXPECT_EQ(mouse_window_to_game(10, 10, 0, 0, 0, &gx, &gy, &scale), 0);
}

// The system gives pointer positions in window points, the window's size for the
// mapping is in pixels: on a display of pixel density 2 (and 1.5 across, 2 down) a
// point maps to the game point under it, and a window without a size is left alone.
TEST(MouseMapping, WindowPointsMapOnADisplayWhosePixelsAreNotPoints) {
    const struct {
        PlatformWindowSize size;
        float x, y;  // window points
        float gx, gy;
        int on;
    } cases[] = {
        {{1600, 900, 3200, 1800, 3200, 1800, 2.0f}, 800, 450, 0, 0, 1},       // the centre
        {{1600, 900, 3200, 1800, 3200, 1800, 2.0f}, 200, 0, -320, 240, 1},    // the picture's top left, after the bar
        {{1600, 900, 3200, 1800, 3200, 1800, 2.0f}, 1399, 899, 319.47f, -239.47f, 1},
        {{1280, 960, 1920, 1920, 1920, 1920, 2.0f}, 640, 240, 0, 160, 1},     // pixels not square to points
        {{1280, 960, 1280, 960, 1280, 960, 1.0f}, 320, 720, -160, -120, 1},   // density 1
    };
    for (const auto& c : cases) {
        float x = c.x, y = c.y;
        mouse_window_points_to_pixels(c.size, &x, &y);
        float gx, gy, scale;
        EXPECT_EQ(mouse_window_to_game(x, y, static_cast<float>(c.size.pixelWidth),
                                       static_cast<float>(c.size.pixelHeight), 0, &gx, &gy, &scale),
                  c.on)
            << c.x << "," << c.y;
        EXPECT_NEAR(gx, c.gx, 0.05f) << c.x << "," << c.y << " in " << c.size.width << "x" << c.size.height;
        EXPECT_NEAR(gy, c.gy, 0.05f) << c.x << "," << c.y << " in " << c.size.width << "x" << c.size.height;
    }
    float x = 12, y = 34;
    mouse_window_points_to_pixels(PlatformWindowSize{}, &x, &y);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 34);
}

class MousePad : public ::testing::Test {
protected:
    void SetUp() override {
        settings_clear();
        input_register_settings();
        mouse_register_settings();
        settings_set_int("mouse.enabled", 1);
        mouse_register_source();
        mouse_set_injected_only(0);
        mouse_set_blocked(false);
        // The first injection of the run makes the test source, whose announcement the
        // layer counts: make it here, so that every test starts from an event count of 0
        // that only its own events move.
        mouse_inject_button(1, 0);
        mouse_reset();
        platform::input::flush_deferred();
    }
    void TearDown() override {
        mouse_set_blocked(false);
        for (int b = 1; b <= kMouseButtons; ++b) mouse_inject_button(b, 0);
        mouse_unregister_source();
        platform::input::flush_deferred();
        // The pad image the mouse made is merged into every pad read after the test.
        mouse_reset();
        mouse_set_injected_only(0);
        settings_clear();
    }
    static MousePadState pad() {
        MousePadState p{};
        mouse_pad_state(&p.buttons, &p.cstick_x, &p.cstick_y, &p.trigger_l, &p.trigger_r);
        mouse_pad_stick(&p.stick_x, &p.stick_y);
        return p;
    }
};

TEST_F(MousePad, ClicksBecomeTheChosenButtonsUnlessBoundInTheTable) {
    mouse_inject_move_window(10, 20);
    mouse_inject_button(1, 1);
    mouse_inject_button(1, 0);
    mouse_update_pad(1, nullptr);
    EXPECT_EQ(pad().buttons, 0x0100) << "a click between two ticks is one tick of A";
    mouse_update_pad(2, nullptr);
    EXPECT_EQ(pad().buttons, 0);
    EXPECT_GE(mouse_event_count(), 3u);

    settings_set_string("input.key.b", "Mouse3");
    settings_set_int("mouse.left", 3);  // x
    mouse_inject_button(3, 1);
    mouse_inject_button(1, 1);
    mouse_update_pad(3, nullptr);
    EXPECT_EQ(pad().buttons, 0x0400) << "left is X; the bound right button adds nothing here";

    mouse_set_blocked(true);
    mouse_update_pad(4, nullptr);
    EXPECT_EQ(pad().buttons, 0) << "blocked: nothing reaches the game";
}

// A NaN or infinite position or wheel amount is dropped: it would stick in the state for good.
TEST_F(MousePad, AmountsThatAreNotNumbersAreDropped) {
    for (float bad : {NAN, INFINITY, -INFINITY}) mouse_inject_wheel(bad);
    platform::input::flush_deferred();
    EXPECT_EQ(mouse_take_wheel_steps(), 0);
    mouse_inject_wheel(2.0f);
    EXPECT_EQ(mouse_take_wheel_steps(), 2) << "a real amount still counts";

    // The middle drag turns by the pointer's steps: a bad position in between is no step.
    MousePadContext map{};
    map.drag_rotate = 1;
    mouse_inject_move_window(100, 100);
    mouse_inject_button(2, 1);
    mouse_inject_move_window(NAN, 100);
    mouse_inject_move_window(100, INFINITY);
    mouse_inject_move_window(110, 105);
    mouse_update_pad(0, &map);
    EXPECT_EQ(pad().cstick_x, 53);
}

TEST_F(MousePad, TheWheelZoomsOverTicksAndTheMiddleDragTurns) {
    MousePadContext map{};
    map.wheel_zoom = 1;
    map.drag_rotate = 1;
    mouse_inject_wheel(1.0f);
    int triggers[3];
    for (int& t : triggers) {
        mouse_update_pad(0, &map);
        t = pad().trigger_l;
    }
    EXPECT_EQ(triggers[0], 180);
    EXPECT_EQ(triggers[1], 180);
    EXPECT_EQ(triggers[2], 130);

    mouse_inject_move_window(100, 100);
    mouse_inject_button(2, 1);
    mouse_inject_move_window(110, 105);
    mouse_update_pad(0, &map);
    EXPECT_EQ(pad().cstick_x, 53);
    EXPECT_EQ(pad().cstick_y, -31);
    EXPECT_EQ(pad().buttons, 0) << "a middle press that may turn acts on release";
    mouse_inject_button(2, 0);
    mouse_update_pad(0, &map);
    EXPECT_EQ(pad().buttons, 0) << "a release after a drag is not a press";

    mouse_inject_button(2, 1);
    mouse_inject_button(2, 0);
    mouse_update_pad(0, &map);
    EXPECT_EQ(pad().buttons, 0x0800) << "a middle click without a drag is Y on release";
}

TEST_F(MousePad, TheBattleCameraTakesTheWheelAsStickAndTheDragAsDPadSteps) {
    MousePadContext battle{};
    battle.wheel_stick = 1;
    battle.pan_x = 1;
    battle.pan_y = 1;
    auto stick_over = [&](float notches, int ticks) {
        mouse_inject_wheel(notches);
        std::vector<int> ys;
        for (int t = 0; t < ticks; ++t) {
            mouse_update_pad(t, &battle);
            ys.push_back(pad().stick_y);
        }
        return ys;
    };
    EXPECT_EQ(stick_over(1.0f, 7), (std::vector<int>{127, 127, 127, 127, 127, 127, 0}));
    EXPECT_EQ(stick_over(0.25f, 3), (std::vector<int>{127, 71, 0}));
    EXPECT_EQ(stick_over(-1.0f, 1), (std::vector<int>{-127})) << "toward the user";

    // Without a window a pan step is 32 pixels; a diagonal drag takes the longer axis
    // first, with a tick of release between steps.
    mouse_inject_move_window(100, 100);
    mouse_inject_button(2, 1);
    mouse_inject_move_window(140, 65);
    uint16_t steps[4];
    for (uint16_t& b : steps) {
        mouse_update_pad(0, &battle);
        b = pad().buttons;
    }
    EXPECT_EQ(steps[0], 0x0002) << "D-right";
    EXPECT_EQ(steps[1], 0);
    EXPECT_EQ(steps[2], 0x0008) << "D-up";
    EXPECT_EQ(steps[3], 0);
    mouse_inject_button(2, 0);

    // Outside the map the wheel neither zooms nor is saved up for it.
    MousePadContext menu{};
    mouse_inject_wheel(1.0f);
    mouse_update_pad(0, &menu);
    MousePadContext map{};
    map.wheel_zoom = 1;
    mouse_update_pad(1, &map);
    EXPECT_EQ(pad().trigger_l, 0);
}

TEST_F(MousePad, TheScreensContextChoosesWhatAClickPresses) {
    auto context = [](auto set) {
        MousePadContext c{};
        set(c);
        return c;
    };
    struct Case {
        const char* what;
        MousePadContext ctx;
        int button;
        int middle_choice;
        uint16_t buttons;
    } cases[] = {
        {"left with its own choice", {}, 1, 4, 0x0100},
        {"left with the screen's buttons", context([](MousePadContext& c) { c.left_buttons = 0x0010; }), 1, 4, 0x0010},
        {"left adds START", context([](MousePadContext& c) { c.left_adds_start = 1; }), 1, 4, 0x1100},
        {"left pressing nothing", context([](MousePadContext& c) { c.left_nothing = 1; c.left_buttons = 0x0010; }), 1,
         4, 0},
        {"right with the screen's buttons", context([](MousePadContext& c) { c.right_buttons = 0x0040; }), 3, 4,
         0x0040},
        {"middle in a menu presses Y at once", {}, 2, 4, 0x0800},
        {"middle set to none", {}, 2, 0, 0},
    };
    for (const Case& c : cases) {
        mouse_reset();
        settings_set_int("mouse.middle", c.middle_choice);
        mouse_inject_button(c.button, 1);
        mouse_update_pad(0, &c.ctx);
        EXPECT_EQ(pad().buttons, c.buttons) << c.what;
        mouse_inject_button(c.button, 0);
    }
}

TEST_F(MousePad, BlockingDropsHeldButtonsAndInputMadeOverTheMenu) {
    mouse_inject_button(1, 1);
    mouse_set_blocked(true);
    mouse_inject_button(3, 1);
    mouse_set_blocked(false);
    mouse_update_pad(0, nullptr);
    EXPECT_EQ(pad().buttons, 0) << "neither the button held when the menu opened nor one pressed over it";
    MousePointer p{};
    mouse_get_pointer(&p);
    EXPECT_EQ(p.left_held, 0);
    EXPECT_EQ(p.right_held, 0);
    EXPECT_EQ(p.right_presses, 0);
}

TEST_F(MousePad, ThePointerIsForgottenWhenItLeavesTheWindow) {
    mouse_inject_move_window(10, 20);
    auto leave = [](uint32_t type) {
        PlatformEvent e{};
        e.type = kPlatformEventSDL;
        SDL_Event sdl{};
        sdl.type = type;
        std::memcpy(e.payload, &sdl, sizeof sdl);
        mouse_on_window_event(&e);
    };
    EXPECT_EQ(mouse_take_moved(), 1);
    leave(SDL_EVENT_WINDOW_MOUSE_LEAVE);
    mouse_inject_move_window(10, 20);
    EXPECT_EQ(mouse_take_moved(), 1) << "a pointer seen again counts as moved even at the same place";
    mouse_inject_move_window(10.2f, 20.2f);
    EXPECT_EQ(mouse_take_moved(), 0) << "under half a pixel is no move";
    leave(SDL_EVENT_WINDOW_FOCUS_LOST);
    mouse_inject_move_window(10, 20);
    EXPECT_EQ(mouse_take_moved(), 1);

    mouse_set_injected_only(1);
    leave(SDL_EVENT_WINDOW_MOUSE_LEAVE);
    mouse_inject_move_window(10, 20);
    EXPECT_EQ(mouse_take_moved(), 0) << "scripted play keeps its pointer";
}

TEST_F(MousePad, WheelStepsGoOutWholeTowardZeroAndStayWithin64Notches) {
    struct Step {
        float notches;
        int32_t taken;
    } steps[] = {{2.5f, 2}, {-0.25f, 0}, {-1.5f, -1}, {100.0f, 64}, {-200.0f, -64}};
    for (const Step& s : steps) {
        mouse_inject_wheel(s.notches);
        EXPECT_EQ(mouse_take_wheel_steps(), s.taken) << s.notches;
    }
}

TEST_F(MousePad, ThePointerIsHiddenOnlyWhenMousePlayIsOnAndAsked) {
    struct Case {
        int enabled, injected_only, cursor, mode;
    } cases[] = {
        {1, 0, 0, platform::input::Visible}, {1, 0, 1, platform::input::AutoHide},
        {1, 0, 2, platform::input::Hidden},  {0, 0, 2, platform::input::Visible},
        {1, 1, 2, platform::input::Visible},
    };
    for (const Case& c : cases) {
        settings_set_int("mouse.enabled", c.enabled);
        settings_set_int("mouse.cursor", c.cursor);
        mouse_set_injected_only(c.injected_only);
        EXPECT_EQ(mouse_refresh_cursor_mode(), c.mode) << c.enabled << c.injected_only << c.cursor;
    }
}

// The event count holds every mouse event that reached the layer, not only those it
// acts on: a new mouse source's announcement and a wheel turn of no finite size too.
TEST_F(MousePad, EveryMouseEventThatReachesTheLayerCounts) {
    namespace in = platform::input;
    const uint32_t before = mouse_event_count();
    const in::SourceHandle extra = in::add_source(in::Mouse, "test.extra");
    in::flush_deferred();
    EXPECT_EQ(mouse_event_count(), before + 1) << "the source's announcement";
    in::push_event({extra, 0, in::WheelEvent{0, 0, 0, std::nanf(""), 0}});
    EXPECT_EQ(mouse_event_count(), before + 2) << "a wheel turn of no size";
    EXPECT_EQ(mouse_take_wheel_steps(), 0) << "which moves nothing";
    in::remove_source(extra.id);
    in::flush_deferred();
}

// A layer above that takes the mouse away sends the layer a cancel: the held button is
// let go, and the cancel counts as one event like any other that the layer takes.
TEST_F(MousePad, ACancelLetsGoOfTheButtonsAndCounts) {
    namespace in = platform::input;
    static bool claim = false;
    in::Layer above{};
    above.name = "test.above";
    above.priority = 100;
    above.enabled = true;
    above.on_event = [](const in::Event*, void*) { return 0; };
    above.claims_source = [](const in::Source*, void*) { return claim; };
    const uint64_t layer = in::add_layer(above);
    mouse_inject_button(1, 1);
    MousePointer p{};
    mouse_get_pointer(&p);
    ASSERT_EQ(p.left_held, 1);
    const uint32_t before = mouse_event_count();
    // Each mouse source gets its cancel; injected-only, the real one's does not count.
    mouse_set_injected_only(1);
    claim = true;
    in::flush_deferred();  // the router looks at the claims again
    EXPECT_EQ(mouse_event_count(), before + 1) << "the injected source's cancel";
    mouse_get_pointer(&p);
    EXPECT_EQ(p.left_held, 0) << "the cancel let go of the button";
    claim = false;
    in::remove_layer(layer);
    in::flush_deferred();
    mouse_set_injected_only(0);
}

TEST_F(MousePad, InjectedOnlyIgnoresRealEventsAndTheMergeKeepsTheLarger) {
    mouse_set_injected_only(1);
    uint32_t before = mouse_event_count();
    platform::input::push_event({platform::input::mouse_source(), 0,
                                 platform::input::PointerEvent{0, platform::input::Motion, 5, 5, 0, 0, 0, 0, 0}});
    EXPECT_EQ(mouse_event_count(), before);
    EXPECT_EQ(mouse_cursor_mode(), 1);
    mouse_inject_move_window(5, 5);
    EXPECT_EQ(mouse_event_count(), before + 1);

    MousePadContext map{};
    map.drag_rotate = 1;
    mouse_inject_button(2, 1);
    mouse_inject_move_window(35, 5);
    mouse_update_pad(0, &map);
    uint16_t buttons = 0x0001;
    int8_t sx = 3, sy = 0, cx = -20, cy = 100;
    uint8_t tl = 40, tr = 0;
    mouse_merge_into_pad(&buttons, &sx, &sy, &cx, &cy, &tl, &tr);
    EXPECT_EQ(cx, 127) << "the larger magnitude wins";
    EXPECT_EQ(cy, 100) << "the pad's larger value stays";
    EXPECT_EQ(sx, 3);
    EXPECT_EQ(tl, 40);
}

}  // namespace
