/*
 * Feeds SDL events, some built by hand and some from a virtual gamepad, to translate_sdl_event and
 * checks what a recording layer then receives from the router. The fixture's layer copies each
 * event whole, so payload, source and timestamp can be examined after the call has returned. Held
 * buttons and axis values are read back from the router as well. The axis test needs neither a
 * layer nor a device.
 */
#include "platform/input/sdl_input.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace in = platform::input;

struct Seen {
    std::vector<in::Event> events;
};

int record_event(const in::Event* e, void* user) {
    static_cast<Seen*>(user)->events.push_back(*e);
    // Zero consumes nothing.
    return 0;
}

class SdlInput : public ::testing::Test {
protected:
    void SetUp() override {
        // The layer keeps the address of seen_, so TearDown has to remove it before the fixture is
        // destroyed.
        layer_ = in::add_layer({"test", 0, record_event, nullptr, nullptr, &seen_, true});
    }
    void TearDown() override {
        in::remove_layer(layer_);
        in::flush_deferred();
    }
    Seen seen_;
    uint64_t layer_ = 0;
};

TEST(SdlInputAxis, RawValuesNormaliseWithTriggersFromZero) {
    struct Case {
        uint32_t axis;
        int16_t raw;
        float want;
    };
    // Axes 4 and 5 are triggers, whose negative raw values end at 0, while sticks use the full
    // range. Positive values are divided by 32767, as 16384 shows, and -32768, one step further
    // from zero than 32767, must still give exactly -1.
    const Case cases[] = {{0, -32768, -1.0f}, {0, 32767, 1.0f}, {1, 0, 0.0f}, {4, -32768, 0.0f},
                          {5, 32767, 1.0f},   {3, 16384, 16384.0f / 32767.0f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(in::normalize_gamepad_axis(c.axis, c.raw), c.want) << c.axis << " " << c.raw;
}

TEST_F(SdlInput, KeysAndWheelsReachTheRouterAsTheirEvents) {
    SDL_Event key{};
    key.type = SDL_EVENT_KEY_DOWN;
    key.key.scancode = SDL_SCANCODE_A;
    key.key.down = true;
    key.common.timestamp = 5;
    in::translate_sdl_event(key);
    ASSERT_EQ(seen_.events.size(), 1u);
    const auto* k = std::get_if<in::KeyEvent>(&seen_.events[0].payload);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->scancode, static_cast<uint32_t>(SDL_SCANCODE_A));
    EXPECT_EQ(seen_.events[0].timestamp, 5u);
    EXPECT_EQ(seen_.events[0].source.id, in::keyboard_source().id);
    // Releases the key so that its hold does not outlast this test.
    key.type = SDL_EVENT_KEY_UP;
    key.key.down = false;
    in::translate_sdl_event(key);

    struct Case {
        SDL_MouseWheelDirection direction;
        float x, y, want_dx, want_dy;
    };
    // The vertical sign is turned round: y = 1 becomes dy = -1 while x keeps its sign. A flipped
    // wheel reverses both axes once more, so 2, 1 becomes -2, 1.
    const Case cases[] = {{SDL_MOUSEWHEEL_NORMAL, 2, 1, 2, -1}, {SDL_MOUSEWHEEL_FLIPPED, 2, 1, -2, 1}};
    for (const Case& c : cases) {
        seen_.events.clear();
        SDL_Event wheel{};
        wheel.type = SDL_EVENT_MOUSE_WHEEL;
        wheel.wheel.direction = c.direction;
        wheel.wheel.x = c.x;
        wheel.wheel.y = c.y;
        in::translate_sdl_event(wheel);
        ASSERT_EQ(seen_.events.size(), 1u);
        const auto& w = std::get<in::WheelEvent>(seen_.events[0].payload);
        EXPECT_EQ(w.dx, c.want_dx);
        EXPECT_EQ(w.dy, c.want_dy);
    }
    // Mouse events made from touch are left to the finger events.
    seen_.events.clear();
    SDL_Event touch_mouse{};
    touch_mouse.type = SDL_EVENT_MOUSE_MOTION;
    touch_mouse.motion.which = SDL_TOUCH_MOUSEID;
    in::translate_sdl_event(touch_mouse);
    EXPECT_TRUE(seen_.events.empty());
}

TEST_F(SdlInput, VirtualGamepadEventsReachTheRouterAndItsHeldState) {
    ASSERT_TRUE(SDL_InitSubSystem(SDL_INIT_GAMEPAD)) << SDL_GetError();
    SDL_VirtualJoystickDesc desc;
    // Zeroes the struct and stores its size as the version SDL checks, so it must come before the
    // fields are set.
    SDL_INIT_INTERFACE(&desc);
    desc.type = SDL_JOYSTICK_TYPE_GAMEPAD;
    desc.naxes = 6;
    desc.nbuttons = 26;
    desc.name = "Virtual Pad";
    const SDL_JoystickID id = SDL_AttachVirtualJoystick(&desc);
    ASSERT_NE(id, 0u) << SDL_GetError();
    SDL_Joystick* joystick = SDL_OpenJoystick(id);
    // The joystick handle is for setting the virtual inputs; SDL sends gamepad events only for a
    // gamepad that is open.
    SDL_Gamepad* pad = SDL_OpenGamepad(id);
    ASSERT_NE(pad, nullptr) << SDL_GetError();

    // Held before the source exists: the snapshot shows it at once.
    SDL_SetJoystickVirtualButton(joystick, SDL_GAMEPAD_BUTTON_SOUTH, true);
    // Values set on a virtual joystick take effect only at this call.
    SDL_UpdateJoysticks();
    const in::SourceHandle source = in::on_gamepad_added(id);
    EXPECT_TRUE(in::button_down(source.id, SDL_GAMEPAD_BUTTON_SOUTH));

    SDL_SetJoystickVirtualButton(joystick, SDL_GAMEPAD_BUTTON_EAST, true);
    SDL_SetJoystickVirtualAxis(joystick, SDL_GAMEPAD_AXIS_LEFTX, -32768);
    SDL_UpdateJoysticks();
    SDL_Event event;
    while (SDL_PollEvent(&event)) in::translate_sdl_event(event);
    EXPECT_TRUE(in::button_down(source.id, SDL_GAMEPAD_BUTTON_EAST));
    EXPECT_FLOAT_EQ(in::axis_value(source.id, SDL_GAMEPAD_AXIS_LEFTX), -1.0f);
    // The queue can hold other events too, such as the earlier press of the south button, so the
    // test searches for the east button instead of counting events.
    bool saw_button = false;
    for (const in::Event& e : seen_.events) {
        if (auto* b = std::get_if<in::ButtonEvent>(&e.payload)) saw_button |= b->button == SDL_GAMEPAD_BUTTON_EAST && b->down;
    }
    EXPECT_TRUE(saw_button);

    // Taken down in reverse: the router's source first, then the SDL handles, the device and last
    // the subsystem.
    in::on_gamepad_removed(id);
    EXPECT_EQ(in::gamepad_source(id), 0u);
    SDL_CloseGamepad(pad);
    SDL_CloseJoystick(joystick);
    SDL_DetachVirtualJoystick(id);
    SDL_QuitSubSystem(SDL_INIT_GAMEPAD);
}

}  // namespace
