// The mouse group: the mapping between window pixels and the game's screen, the
// per-tick stepping of a button, how clicks, the wheel and drags become port 0's
// pad, how events reach the layer through the router and when the menu takes it, a
// mouse button captured as a binding, the map pointer, the hit tests of the game's
// screens, script items and the settings file.
#include <SDL3/SDL_events.h>
#include <SDL3/SDL_mouse.h>
#include <SDL3/SDL_timer.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/start/platform.h"
#include "platform/input/router.h"
#include "port/src/display/display.h"
#include "port/core/src/game/map/map_pointer.h"
#include "port/src/input/input.h"
#include "port/src/input/input_script.h"
#include "port/src/input/mouse_map.h"
#include "port/src/input/mouse_play.h"
#include "port/src/menu/menu_capture.h"
#include "port/src/menu/menu_state.h"
#include "port/src/selftest/selftest_groups.h"
#include "port/src/selftest/selftest_mouse.h"
#include "port/src/selftest/selftest_report.h"
#include "port/src/settings/settings.h"

namespace {

// Feeds injected and real SDL mouse events into the live mouse layer and compares what comes out
// with fixed numbers. selftest_mouse() runs the groups in turn on one shared Group, which carries
// the reporter, the saved settings and the running tick number. The usual path of a check is an
// event into the layer, then a pad read, which steps the layer by one tick and returns port 0 as
// the input hook fills it. Settings, aspect mode and map pointer are live state of the program, so
// they are saved first and put back afterwards, and the order of the pad reads is part of each
// check.
constexpr uint16_t kA = 0x0100, kB = 0x0200, kX = 0x0400, kY = 0x0800, kStart = 0x1000, kL = 0x0040;
// Longest setting key the snapshot handles, in characters. A longer key is neither saved nor
// reset, so it keeps its value through the run.
constexpr size_t kKeyChars = 47;

// One setting as it was before the run. The type decides which of the three values restore()
// writes back; the other two are ignored.
struct SavedSetting {
    std::string key;
    SettingType type;
    int32_t i;
    float f;
    std::string text;
};

// State handed from group to group. The frame number has to keep moving forward because one number
// stands for one tick of the mouse layer; router() and rebind() jump ahead to 300 and 950 rather
// than start over.
struct Group {
    SelftestReporter report;
    std::vector<SavedSetting> saved;
    int aspect = 0;
    int32_t frame = 100;
};

// The tolerance is inclusive, and a NaN value compares false, so it fails the check.
bool near(float value, float expected, float tolerance) { return std::fabs(value - expected) <= tolerance; }

void set(const char* key, const char* text) { selftest_mouse_set(key, text); }

// Uses up one tick: the frame number goes to the layer and is then advanced, so two calls in a row
// are two consecutive ticks.
PadStatus pad_with(Group& g, const MousePadContext& ctx) { return selftest_mouse_pad_with(g.frame++, ctx); }

// With the defaults this is a tick away from the map with nothing held back. Many calls below drop
// the result on purpose: they spend a tick so that the layer sees a release before the next press.
PadStatus pad_read(Group& g, int hold = 0, int zoom = 0, int drag = 0) {
    MousePadContext ctx{};
    ctx.hold = hold;
    ctx.wheel_zoom = zoom;
    ctx.drag_rotate = drag;
    return pad_with(g, ctx);
}

// Sends a button event by the real route, SDL's queue and then Platform's poll, instead of the
// layer's inject functions. The poll runs before returning, so the caller can look at the result
// at once. Without a window the event carries window ID 0.
void sdl_button(int button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_EVENT_MOUSE_BUTTON_DOWN : SDL_EVENT_MOUSE_BUTTON_UP;
    e.button.timestamp = SDL_GetTicksNS();
    SDL_Window* window = platform_get_window();
    e.button.windowID = window ? SDL_GetWindowID(window) : 0;
    e.button.button = static_cast<uint8_t>(button);
    e.button.down = down;
    e.button.x = e.button.y = 200;
    SDL_PushEvent(&e);
    platform_poll_events();
}

// The same real route for a move, with x and y in window pixels. The hermetic check in router()
// depends on this event not counting as an injected one.
void sdl_motion(float x, float y) {
    SDL_Event e{};
    e.type = SDL_EVENT_MOUSE_MOTION;
    e.motion.timestamp = SDL_GetTicksNS();
    SDL_Window* window = platform_get_window();
    e.motion.windowID = window ? SDL_GetWindowID(window) : 0;
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
    platform_poll_events();
}

// Saves the settings the groups touch and resets them, so that the expected numbers hold whatever
// the player has configured. restore() must follow, or the player's values are lost for the rest
// of the run.
void snapshot(Group& g) {
    for (size_t i = 0; i < settings_count(); ++i) {
        const SettingDesc* d = settings_descriptor_at(i);
        if (!d) continue;
        std::string key = d->key;
        // Limits the snapshot to mouse settings, key bindings and the aspect mode. A group that
        // changes a setting outside these has to put it back itself.
        if (key.rfind("mouse.", 0) != 0 && key.rfind("input.key.", 0) != 0 && key != "display.aspect") continue;
        if (key.size() > kKeyChars) continue;
        // The value is stored before the reset below overwrites it. The string is read for Text
        // settings alone, the other types store an empty one.
        g.saved.push_back({key, d->type, settings_get_int(d->key), settings_get_float(d->key),
                           d->type == SettingType::Text ? settings_get_string(d->key) : ""});
        settings_reset(d->key);
    }
    // Set explicitly, so the groups have a working mouse without leaning on the default value.
    settings_set_int("mouse.enabled", 1);
    // The display's current mode is kept apart from the display.aspect setting. Mode 0 is the 4:3
    // picture, on which the view coordinates in the later groups are based.
    g.aspect = display_aspect_mode();
    display_set_aspect_mode(0);
}

// Writes the saved values back by type; whatever is neither Text nor Float goes back as an
// integer. Clearing the list makes a second call harmless to settings, though it would set the
// aspect mode again.
void restore(Group& g) {
    for (const SavedSetting& s : g.saved) {
        if (s.type == SettingType::Text) settings_set_string(s.key.c_str(), s.text.c_str());
        else if (s.type == SettingType::Float) settings_set_float(s.key.c_str(), s.f);
        else settings_set_int(s.key.c_str(), s.i);
    }
    // Comes after the settings loop, so the mode that was active before the run has the last word
    // over the display.aspect value just written.
    display_set_aspect_mode(g.aspect);
    g.saved.clear();
}

// Pure arithmetic checks with no events or ticks. Modes are 0 for 4:3 with bars, 1 for wide and 2
// for stretch. Game coordinates have their origin in the middle of the picture with y up, while
// window pixels start at the top left with y down.
void coords(Group& g) {
    SelftestReporter& r = g.report;
    float gx, gy, a;
    // Returns whether the point lies on the picture. The coordinates and the share a land in the
    // shared gx, gy and a, so every call overwrites the previous result and has to be checked
    // before the next one.
    auto map = [&](float x, float y, float w, float h, int mode) { return mouse_window_to_game(x, y, w, h, mode, &gx, &gy, &a); };
    int in = map(640, 480, 1280, 960, 0);
    r.check(in && near(gx, 0, 0.001f) && near(gy, 0, 0.001f) && a == 1.0f,
            "4:3, 1280x960: the centre of the window is the centre of the picture");
    map(0, 0, 1280, 960, 0);
    r.check(near(gx, -320, 0.001f) && near(gy, 240, 0.001f), "4:3, 1280x960: the top left corner is (-320, 240), y up");
    map(1280, 960, 1280, 960, 0);
    r.check(near(gx, 320, 0.001f) && near(gy, -240, 0.001f), "4:3, 1280x960: the bottom right corner is (320, -240)");
    in = map(200, 0, 1600, 900, 0);
    // At 900 pixels high a 4:3 picture is 1200 wide, which leaves 400 pixels, or 200 on either
    // side. Pixel 200 is therefore x = -320.
    r.check(in && near(gx, -320, 0.001f) && near(gy, 240, 0.001f) && a == 1.0f,
            "4:3, 1600x900: the picture starts after the 200 pixel bar");
    in = map(100, 450, 1600, 900, 0);
    r.check(!in && near(gx, -320, 0.001f) && near(gy, 0, 0.001f),
            "4:3, 1600x900: a point on the bar is off the picture and clamps to its edge");
    in = map(800, 450, 1600, 900, 0);
    r.check(in && near(gx, 0, 0.001f) && near(gy, 0, 0.001f), "4:3, 1600x900: the centre");
    in = map(500, 125, 1000, 1000, 0);
    r.check(in && near(gx, 0, 0.001f) && near(gy, 240, 0.001f),
            "4:3, 1000x1000: the picture starts after the 125 pixel bar at the top");
    in = map(500, 50, 1000, 1000, 0);
    r.check(!in && near(gy, 240, 0.001f), "4:3, 1000x1000: above the picture is off it");
    in = map(0, 0, 1600, 900, 1);
    // a is 4:3 divided by the window's shape: 1.3333 / 1.7778 = 0.75. The visible half-width grows
    // to 320 / 0.75 = 426.67 while the half-height stays 240.
    r.check(in && near(a, 0.75f, 0.0001f) && near(gx, -426.66666f, 0.01f) && near(gy, 240, 0.001f),
            "wide, 1600x900: the window's left edge is x = -426.7 (Hor+), a = 0.75");
    map(1400, 450, 1600, 900, 1);
    // One game unit is 900 / 480 = 1.875 pixels, so x = 320 lies 600 pixels right of the centre at
    // 800.
    r.check(near(gx, 320, 0.01f) && near(gy, 0, 0.001f), "wide, 1600x900: x = 320 (the old picture's right edge) is at 1400 pixels");
    map(0, 0, 2560, 1080, 1);
    r.check(near(a, 0.5625f, 0.0001f) && near(gx, -320 / a, 0.01f), "wide, 2560x1080 (21:9): a = 0.5625");
    in = map(500, 125, 1000, 1000, 1);
    r.check(in && a == 1.0f && near(gy, 240, 0.001f), "wide in a window taller than 4:3 is the 4:3 picture (nothing to widen)");
    map(1280, 960, 1280, 960, 1);
    r.check(a == 1.0f && near(gx, 320, 0.001f), "wide in a 4:3 window: a = 1");
    in = map(1600, 900, 1600, 900, 2);
    r.check(in && a == 1.0f && near(gx, 320, 0.001f) && near(gy, -240, 0.001f),
            "stretch, 1600x900: the window corner is the picture corner");
    map(400, 500, 800, 1000, 2);
    r.check(near(gx, 0, 0.001f) && near(gy, 0, 0.001f), "stretch, 800x1000: the centre");

    // Mode and window size pairs for the round trip. They include windows wider and taller than
    // 4:3, so bars at the sides, bars at the top and the widened picture all take part.
    const struct {
        int mode;
        float w, h;
    } sizes[] = {{0, 1280, 960}, {0, 1600, 900}, {0, 1000, 1000}, {1, 1600, 900}, {1, 2560, 1080}, {1, 1000, 1000},
                 {1, 1280, 960}, {2, 1600, 900}, {2, 800, 1000},  {0, 640, 480},  {1, 1920, 1080}};
    // The grid reaches +-280 by +-220, inside the +-320 by +-240 picture, so clamping at the edge
    // cannot disturb the way back.
    int mapped = 0, failed = 0;
    for (const auto& c : sizes)
        for (int i = -4; i <= 4; ++i)
            for (int j = -4; j <= 4; ++j) {
                float x, y, bx, by, share;
                // A point that has no place in the window is skipped rather than failed; the count
                // of mapped points makes up for that below.
                if (!mouse_game_to_window(70.0f * i, 55.0f * j, c.w, c.h, c.mode, &x, &y)) continue;
                ++mapped;
                mouse_window_to_game(x, y, c.w, c.h, c.mode, &bx, &by, &share);
                if (near(bx, 70.0f * i, 0.02f) && near(by, 55.0f * j, 0.02f)) continue;
                ++failed;
                std::printf("[selftest]   round trip failed: aspect %d %gx%g (%g, %g) -> window (%g, %g) -> (%g, %g)\n",
                            c.mode, c.w, c.h, 70.0f * i, 55.0f * j, x, y, bx, by);
            }
    // 11 sizes times 81 grid points give 891 tries. Asking for more than 400 mapped points keeps
    // the check from passing when nearly everything was skipped.
    r.check(mapped > 400 && failed == 0, "view -> window -> view round trips on a grid, 11 modes and window sizes");
    // Map cursor boxes: a half-width, a top and a bottom in game units.
    constexpr float kNoHorizon = 1'000'000.0f;
    const MouseMapBox pad = mouse_map_pad_box(1.0f);
    r.check(pad.x_max == 230.0f && pad.top == 50.0f && pad.y_min == -150.0f,
            "the pad's box on a 4:3 picture is the game's own (+-230, -150..50)");
    // 230 / 0.75 = 306.67. The width follows the picture, the top and bottom do not.
    const MouseMapBox pad_wide = mouse_map_pad_box(0.75f);
    r.check(near(pad_wide.x_max, 306.66666f, 0.001f) && pad_wide.top == 50.0f && pad_wide.y_min == -150.0f,
            "on a 16:9 picture the pad reaches the same share of the wider width (306.7)");
    // The band is 3 percent of the full size on each side: 320 - 0.03 * 640 = 300.8 and 240 - 0.03
    // * 480 = 225.6.
    const MouseMapBox edge = mouse_map_mouse_box(1.0f, true, kNoHorizon);
    r.check(near(edge.x_max, 300.8f, 0.001f) && near(edge.top, 225.6f, 0.001f) && near(edge.y_min, -225.6f, 0.001f),
            "the mouse's box with edge scrolling is the screen less a 3 percent band");
    r.check(near(mouse_map_mouse_box(0.75f, true, kNoHorizon).x_max, 401.06665f, 0.01f),
            "and it widens with the picture");
    r.check(near(mouse_map_mouse_box(1.0f, true, 100.0f).top, 81.0f, 0.001f),
            "a horizon at y = 100 keeps the pointer's top at 81");
    const MouseMapBox plain = mouse_map_mouse_box(1.0f, false, kNoHorizon);
    r.check(plain.top > 240.0f && plain.x_max > 320.0f && plain.y_min < -240.0f,
            "without edge scrolling the box is larger than the screen (nothing is beyond it)");
}

// Checks the stepping of one button by itself, without events, settings or the pad. The braces
// fill held first and pending next, where pending counts presses the game has not been shown yet.
void button_steps(Group& g) {
    SelftestReporter& r = g.report;
    // Runs one step per entry of holds, a nonzero entry meaning the gate is on for that tick, and
    // collects 1 for down and 0 for up. The state comes in by value; pass after to see how it
    // ended.
    auto steps = [](MouseButtonState b, std::vector<int> holds, MouseButtonState* after = nullptr) {
        std::vector<int> out;
        for (int h : holds) out.push_back(mouse_button_edge(&b, h != 0) ? 1 : 0);
        if (after) *after = b;
        return out;
    };
    r.check(steps({0, 1, 0}, {0, 0, 0, 0}) == std::vector<int>{1, 0, 0, 0}, "a click shorter than a tick is one whole tick of press");
    // Stepped by hand because held has to change between ticks, which the helper cannot do.
    MouseButtonState held{1, 1, 0};
    std::vector<int> seen;
    for (int i = 0; i < 3; ++i) seen.push_back(mouse_button_edge(&held, false));
    held.held = 0;
    seen.push_back(mouse_button_edge(&held, false));
    r.check(seen == std::vector<int>{1, 1, 1, 0}, "a held button stays down for as long as it is held");
    // The 0 between the two presses matters: two ticks of 1 in a row would look to the game like
    // one longer press.
    r.check(steps({0, 2, 0}, {0, 0, 0, 0, 0}) == std::vector<int>{1, 0, 1, 0, 0},
            "two clicks in one tick are two presses with a release between");
    MouseButtonState after{};
    r.check(steps({1, 1, 0}, {1, 1, 0}, &after) == std::vector<int>{0, 0, 1} && after.pending == 0,
            "a press is held back while the gate is on and shown at once after it");
    // The first tick, with the gate off, shows the press. The second has the gate on and must
    // still read 1, since the gate delays new presses and does not cut off old ones.
    r.check(steps({1, 1, 0}, {0, 1})[1] == 1, "the gate does not release a button the game already sees");
}

// Follows clicks, wheel and drags to the finished pad status. The checks build on each other: a
// button left down or a tick left out changes what the next one sees, so each press is released
// and most releases get a tick of their own.
void pad(Group& g) {
    SelftestReporter& r = g.report;
    mouse_reset();
    mouse_inject_move_permille(500, 500);
    mouse_inject_button(1, 1);
    r.check(pad_read(g).buttons & kA, "a left click is A at the PAD source");
    mouse_inject_button(1, 0);
    r.check(!(pad_read(g).buttons & (kA | kB)), "and it is released with the button");
    // Press and release both arrive before the next pad read, so by then the button is already up
    // and the press can come only from what the layer remembered.
    mouse_inject_button(1, 1);
    mouse_inject_button(1, 0);
    r.check(pad_read(g).buttons & kA, "a click that came and went between two ticks is still a press");
    r.check(!(pad_read(g).buttons & kA), "for one tick");
    mouse_inject_button(3, 1);
    r.check((pad_read(g).buttons & (kA | kB)) == kB, "a right click is B");
    mouse_inject_button(3, 0);
    pad_read(g);
    mouse_inject_button(2, 1);
    r.check((pad_read(g).buttons & (kA | kB | kX | kY)) == kY, "the middle button is Y by default (in a menu: at once)");
    mouse_inject_button(2, 0);
    pad_read(g);
    set("mouse.middle", "none");
    mouse_inject_button(2, 1);
    r.check(!(pad_read(g).buttons & (kA | kB | kX | kY)), "mouse.middle = none: it presses nothing");
    mouse_inject_button(2, 0);
    pad_read(g);
    settings_reset("mouse.middle");

    // With drag rotation on, the middle button has two meanings, and the layer cannot tell which
    // until the release. That is why Y is withheld during the hold and sent afterwards.
    mouse_inject_move_window(300, 300);
    mouse_inject_button(2, 1);
    r.check(!(pad_read(g, 0, 1, 1).buttons & kY), "on the map the middle button is not Y while it is held down");
    mouse_inject_button(2, 0);
    r.check(pad_read(g, 0, 1, 1).buttons & kY, "but a click that did not move presses Y when it is released");
    r.check(!(pad_read(g, 0, 1, 1).buttons & kY), "for one tick");
    mouse_inject_button(2, 1);
    // 40 pixels across and 10 down turn the press into a drag. The read that follows lets a tick
    // pass with the button still down before it is released.
    mouse_inject_move_window(340, 310);
    pad_read(g, 0, 1, 1);
    mouse_inject_button(2, 0);
    r.check(!(pad_read(g, 0, 1, 1).buttons & kY), "a press that moved was a drag: releasing it presses nothing");

    set("mouse.left", "x");
    mouse_inject_button(1, 1);
    r.check((pad_read(g).buttons & (kA | kX)) == kX, "mouse.left = x: the left click presses X");
    mouse_inject_button(1, 0);
    pad_read(g);
    settings_reset("mouse.left");
    // The press is made once but read twice: first with hold set, which keeps A back, then without
    // it, where the same press has to appear.
    mouse_inject_button(1, 1);
    r.check(!(pad_read(g, 1).buttons & kA), "a press is held back while the map pointer is being placed");
    r.check(pad_read(g).buttons & kA, "and arrives on the next tick");
    mouse_inject_button(1, 0);
    pad_read(g);

    MousePadContext title{};
    title.left_adds_start = 1;
    mouse_inject_button(1, 1);
    PadStatus s = pad_with(g, title);
    r.check((s.buttons & (kA | kStart)) == (kA | kStart), "on the title's PUSH START prompt a left click is START as well as A");
    mouse_inject_button(1, 0);
    // Spends a tick on the release without reading the pad, so the left button's A and START are
    // gone before the right click is tried.
    mouse_update_pad(g.frame++, &title);
    mouse_inject_button(3, 1);
    s = pad_with(g, title);
    r.check((s.buttons & (kB | kStart)) == kB, "a right click is not START");
    mouse_inject_button(3, 0);
    pad_read(g);
    r.check(!(pad_read(g).buttons & kStart), "and elsewhere no click is START");

    set("mouse.enabled", "false");
    mouse_inject_button(1, 1);
    r.check(!(pad_read(g).buttons & kA), "mouse.enabled = false: no click reaches the game");
    mouse_inject_button(1, 0);
    pad_read(g);
    settings_set_int("mouse.enabled", 1);

    // The generation is compared to prove that the binding was really stored; otherwise the check
    // on A below would be testing an unbound button.
    uint32_t generation = settings_generation();
    input_bind_slot(2, false, "Mouse1");
    r.check(settings_generation() != generation, "(Mouse 1 is bound to X in the Controls table)");
    mouse_inject_button(1, 1);
    pad_read(g);
    uint16_t own = 0;
    int8_t cx, cy;
    uint8_t tl, tr;
    // Reads what the mouse layer itself contributes. The combined pad status would not do here,
    // because the binding adds its own button to it.
    mouse_pad_state(&own, &cx, &cy, &tl, &tr);
    r.check(!(own & kA), "a button that is bound in the Controls table is not also A");
    mouse_inject_button(1, 0);
    pad_read(g);
    input_reset_settings();

    // One notch is worth 40 units, paid out at no more than 15 a tick: 15, 15, 10. The expected
    // trigger values fit 30 plus 10 per unit, so 15 units give 180 and 10 give 130.
    mouse_inject_wheel(1);
    s = pad_read(g, 0, 1);
    r.check(s.trigger_l == 180 && s.trigger_r == 0 && !(s.buttons & kL),
            "wheel up zooms in: the left trigger (15 units a tick at most), no L button");
    r.check(pad_read(g, 0, 1).trigger_l == 180, "the rest of the notch comes on the next ticks (40 = 15 + 15 + 10)");
    s = pad_read(g, 0, 1);
    r.check(s.trigger_l == 130 && s.trigger_r == 0, "the last 10 units are a trigger of 130");
    s = pad_read(g, 0, 1);
    r.check(s.trigger_l == 0 && s.trigger_r == 0, "and then nothing");
    mouse_inject_wheel(-1);
    s = pad_read(g, 0, 1);
    r.check(s.trigger_r == 180 && s.trigger_l == 0, "wheel down zooms out: the right trigger");
    // Two ticks use up the 25 units left from the notch down (15, then 10), so they cannot mix
    // with the next wheel check.
    pad_read(g, 0, 1);
    pad_read(g, 0, 1);
    // Two notches would last several ticks on the map. The read without zoom has to throw them
    // away, or the zoom would jump when the map is opened.
    mouse_inject_wheel(2);
    s = pad_read(g, 0, 0);
    r.check(s.trigger_l == 0 && s.trigger_r == 0, "outside the map the wheel does nothing");
    r.check(pad_read(g, 0, 1).trigger_l == 0, "and it is not saved up for later");
    set("mouse.wheel_zoom", "false");
    mouse_inject_wheel(1);
    r.check(pad_read(g, 0, 1).trigger_l == 0, "mouse.wheel_zoom = false");
    settings_reset("mouse.wheel_zoom");

    mouse_inject_move_window(300, 300);
    mouse_inject_button(2, 1);
    // A tick with the button down at (300, 300) gives the drag its starting point, so the next
    // move counts as exactly (10, 5).
    pad_read(g, 0, 0, 1);
    mouse_inject_move_window(310, 305);
    // The mouse went right and down. Window y grows downward while the stick's y grows upward,
    // hence the positive x and the negative y.
    s = pad_read(g, 0, 0, 1);
    r.check(s.cstick_x == 53 && s.cstick_y == -31, "a drag of (10, 5) pixels is C stick (53, -31): yaw 20, pitch -8 as the game reads it");
    s = pad_read(g, 0, 0, 1);
    r.check(s.cstick_x == 0 && s.cstick_y == 0, "the drag is spent when the mouse stops");
    // From x = 310 to 110 is 200 pixels to the left, far more than the stick can express, so the
    // value stops at -127 instead of wrapping around.
    mouse_inject_move_window(110, 300);
    r.check(pad_read(g, 0, 0, 1).cstick_x == -127, "a fast drag is limited to full travel of the stick");
    mouse_inject_button(2, 0);
    mouse_inject_move_window(400, 300);
    r.check(pad_read(g, 0, 0, 1).cstick_x == 0, "without the middle button a move turns nothing");
    mouse_inject_button(2, 1);
    mouse_inject_move_window(420, 300);
    r.check(pad_read(g, 0, 0, 0).cstick_x == 0, "outside the map the drag does nothing");
    mouse_inject_button(2, 0);
    pad_read(g);
    mouse_reset();
}

// Checks who gets an event: the game, the menu or nobody. The layer's event counter tells an event
// that was turned away from one that arrived but had no effect on the pad.
void router(Group& g) {
    SelftestReporter& r = g.report;
    g.frame = 300;
    mouse_reset();
    uint32_t n = mouse_event_count();
    mouse_inject_button(1, 1);
    r.check((pad_read(g).buttons & kA) && mouse_event_count() == n + 1, "an injected click reaches the layer through the router");
    // The left button is still down from the check above. Taking the mouse away must let go of it,
    // because its release will go to the menu and the game would otherwise keep A pressed.
    menu::menu_set_wants_mouse(true);
    platform::input::flush_deferred();
    r.check(!(pad_read(g).buttons & kA), "when ImGui captures the mouse the held click is cancelled (nothing stays pressed)");
    // Taken after the capture, so anything counted during the switch itself does not disturb the
    // comparisons that follow.
    uint32_t m = mouse_event_count();
    mouse_inject_button(1, 0);
    mouse_inject_button(1, 1);
    r.check(!(pad_read(g).buttons & kA) && mouse_event_count() == m, "and a click on the menu never reaches the game");
    mouse_inject_wheel(1);
    mouse_inject_move_window(100, 100);
    r.check(mouse_event_count() == m, "nor does the wheel or a move over the menu");
    mouse_inject_button(1, 0);
    menu::menu_set_wants_mouse(false);
    platform::input::flush_deferred();
    mouse_inject_button(1, 1);
    r.check(pad_read(g).buttons & kA, "when the pointer leaves the menu the game has the mouse again");
    mouse_inject_button(1, 0);
    pad_read(g);
    mouse_set_blocked(true);
    mouse_flush_input();
    // Also taken after the flush, for the same reason: the check is about the click alone.
    uint32_t k = mouse_event_count();
    mouse_inject_button(1, 1);
    r.check(!(pad_read(g).buttons & kA) && mouse_event_count() == k, "with the menu open (pad paused) the game ignores the mouse");
    mouse_inject_button(1, 0);
    mouse_set_blocked(false);
    mouse_flush_input();
    pad_read(g);
    mouse_reset();

    // Hermetic mode lets injected events through and drops real ones, so a hand on the mouse
    // cannot disturb a scripted run.
    mouse_set_injected_only(1);
    uint32_t h = mouse_event_count();
    sdl_motion(321, 123);
    r.check(mouse_event_count() == h, "hermetic: a real mouse event is ignored");
    mouse_inject_move_window(10, 20);
    r.check(mouse_event_count() == h + 1, "hermetic: an injected one counts");
    r.check(mouse_cursor_mode() == 1, "hermetic: the system pointer stays visible");
    mouse_set_injected_only(0);
    // The count ends at h + 2: one for the injected move in hermetic mode and one for this real
    // move. The real move made during hermetic mode is not made up for later.
    sdl_motion(400, 123);
    MousePointer p{};
    mouse_get_pointer(&p);
    r.check(p.inside && p.moved && mouse_event_count() == h + 2,
            "not hermetic: a real SDL mouse event goes through Platform's router into the layer");
    set("mouse.cursor", "hide");
    // The modes are 1 for shown, 2 for hidden when idle and 3 for hidden. The refresh call returns
    // the mode that follows from the settings as they are now.
    r.check(mouse_refresh_cursor_mode() == 3, "mouse.cursor = hide asks Platform to hide the pointer");
    set("mouse.cursor", "auto");
    r.check(mouse_refresh_cursor_mode() == 2, "mouse.cursor = auto: hidden after two idle seconds");
    set("mouse.cursor", "show");
    r.check(mouse_refresh_cursor_mode() == 1, "mouse.cursor = show");
    set("mouse.enabled", "false");
    set("mouse.cursor", "hide");
    // mouse.cursor still says hide here; mouse.enabled = false outranks it.
    r.check(mouse_refresh_cursor_mode() == 1, "with the mouse off the pointer is never hidden");
    settings_set_int("mouse.enabled", 1);
    settings_reset("mouse.cursor");
    mouse_reset();
}

// Works on the game's live pointer. A tick on the map is mouse_map_cursor_bounds(), which settles
// the owner and the box, followed by mouse_map_pointer_to_view(), which places the pointer and
// returns 0 when the mouse has nothing to say.
void map_pointer(Group& g) {
    SelftestReporter& r = g.report;
    MapPointer& mp = map_get_pointer();
    // A full copy, because the checks write to the stick, the pointer position and the bounds
    // directly.
    const MapPointer saved = mp;
    // The parameters are in the order top, right, left, bottom, but the array holds right, left,
    // top, bottom, so the indexes look out of order.
    auto bounds_are = [&](float top, float right, float left, float bottom) {
        return near(mp.bounds[2], top, 0.01f) && near(mp.bounds[0], right, 0.01f) && near(mp.bounds[1], left, 0.01f) &&
               near(mp.bounds[3], bottom, 0.01f);
    };
    float vx = 0, vy = 0, px = 0, py = 0;
    int owner = 0;
    float horizon = 0;
    mouse_reset();
    mouse_map_test_reset(1000000.0f);
    mp.pad.stick_x = mp.pad.stick_y = 0;
    mouse_set_blocked(false);
    mouse_map_cursor_bounds();
    r.check(bounds_are(50, 230, -230, -150), "before the mouse moves the pointer's box is the game's own");
    r.check(!mouse_map_pointer_to_view(&vx, &vy, &px, &py), "and the mouse does not place the pointer");
    mouse_inject_move_game(100, -50);
    MousePointer p{};
    mouse_get_pointer(&p);
    r.check(p.inside && p.moved && near(p.game_x, 100, 0.05f) && near(p.game_y, -50, 0.05f),
            "an injected move to the view point (100, -50) reads back as that point");
    mouse_map_cursor_bounds();
    mouse_map_test_state(&owner, &horizon);
    r.check(owner == 1, "the mouse owns the pointer after it moved");
    r.check(near(mp.bounds[0], 300.8f, 0.01f) && near(mp.bounds[1], -300.8f, 0.01f) && near(mp.bounds[3], -225.6f, 0.01f),
            "and the box is the screen less the edge band");
    int placed = mouse_map_pointer_to_view(&vx, &vy, &px, &py);
    r.check(placed && near(vx, 100, 0.05f) && near(vy, -50, 0.05f) && near(px, vx, 0.001f) && near(py, vy, 0.001f),
            "the pointer is put at the mouse; prev is the same point (no scroll)");
    // A mouse at rest must not keep claiming the pointer, or it would be pinned to the mouse while
    // something else tries to move it.
    r.check(!mouse_map_pointer_to_view(&vx, &vy, &px, &py), "an idle mouse inside the box does not move the pointer again");
    mouse_inject_move_game(319, 0);
    mouse_map_cursor_bounds();
    placed = mouse_map_pointer_to_view(&vx, &vy, &px, &py);
    // The overshoot is 319 - 300.8 = 18.2, and prev is put at 300.8 + 2 * 18.2 = 337.2. The
    // distance by which prev leaves the box is what makes the camera scroll.
    r.check(placed && near(vx, 319, 0.05f) && near(px, 337.2f, 0.1f),
            "at the screen's right edge prev lies beyond the box by twice the overshoot: the camera scrolls");
    mouse_map_cursor_bounds();
    r.check(mouse_map_pointer_to_view(&vx, &vy, &px, &py), "and it keeps scrolling while the mouse rests there");
    set("mouse.edge_pan_speed", "2");
    mouse_map_cursor_bounds();
    mouse_map_pointer_to_view(&vx, &vy, &px, &py);
    // Twice the speed doubles the distance beyond the box: 300.8 + 2 * 36.4 = 373.6.
    r.check(near(px, 373.6f, 0.1f), "mouse.edge_pan_speed = 2 doubles it");
    settings_reset("mouse.edge_pan_speed");
    set("mouse.edge_pan", "false");
    mouse_map_cursor_bounds();
    placed = mouse_map_pointer_to_view(&vx, &vy, &px, &py);
    r.check(mp.bounds[0] > 320 && !placed, "mouse.edge_pan = false: resting at the edge scrolls nothing");
    settings_reset("mouse.edge_pan");

    mouse_map_test_reset(100);
    mouse_inject_move_game(0, 10);
    mouse_map_cursor_bounds();
    r.check(near(mp.bounds[2], 81, 0.001f), "with the horizon at y = 100 the pointer's top is 81");
    mouse_map_pointer_to_view(&vx, &vy, &px, &py);
    mouse_inject_move_game(0, 200);
    mouse_map_cursor_bounds();
    // The same rule upward: 200 is 119 above the top at 81, so prev goes to 81 + 2 * 119 = 319.
    placed = mouse_map_pointer_to_view(&vx, &vy, &px, &py);
    r.check(placed && near(vy, 200, 0.05f) && near(py, 319, 0.1f), "a mouse above it asks to scroll forward");

    // x = 280 is allowed by the mouse's box (300.8) but not by the pad's (230). When the stick
    // takes over, the right bound stretches to 280 so the pointer does not jump inward; the left
    // bound is the ordinary -230.
    mp.ptr_screen[0] = 280, mp.ptr_screen[1] = 0;
    mp.pad.stick_x = 40;
    mouse_map_cursor_bounds();
    mouse_map_test_state(&owner, &horizon);
    r.check(owner == 0 && near(mp.bounds[1], -230, 0.01f) && near(mp.bounds[0], 280, 0.01f),
            "a stick push takes the pointer back; a pointer the mouse left outside the pad's box stays where it is");
    r.check(!mouse_map_pointer_to_view(&vx, &vy, &px, &py), "and the mouse does not move it until the mouse moves");
    // The stick goes back to rest, so the mouse move is the one thing left that can decide the
    // owner.
    mp.pad.stick_x = 0;
    mp.ptr_screen[0] = mp.ptr_screen[1] = 0;
    mouse_inject_move_game(-50, -50);
    mouse_map_cursor_bounds();
    mouse_map_test_state(&owner, &horizon);
    r.check(owner == 1 && mouse_map_pointer_to_view(&vx, &vy, &px, &py), "a mouse move gives it to the mouse again");
    mouse_map_test_reset(-1000000000.0f);
    mouse_reset();
    // Comes last, so nothing the checks or the resets wrote stays behind in the game's pointer.
    mp = saved;
}

// Captures a binding with real SDL events and then plays with it. The right button goes to B,
// which it also presses by default, so the group has to show which of the two paths produced the
// B.
void rebind(Group& g) {
    SelftestReporter& r = g.report;
    g.frame = 950;
    mouse_reset();
    input_reset_settings();
    input_script_play_frame(0);
    uint32_t a = mouse_event_count();
    // Slot 1 is B, as the check on input.key.b shows. Press and release are both delivered before
    // the poll that finishes the capture.
    menu_capture_start(1, true);
    sdl_button(3, true);
    sdl_button(3, false);
    r.check(mouse_event_count() == a, "while a rebind waits, a mouse button goes to the rebind and not to the mouse layer");
    menu_capture_poll();
    r.check(!menu_capture_active() && std::strcmp(settings_get_string("input.key.b"), "Mouse3") == 0,
            "a mouse button can be captured in the Controls table (the right button: Mouse3)");
    input_script_play_frame(0);
    sdl_button(3, true);
    r.check(pad_read(g).buttons & kB, "the bound button presses B through the PAD layer");
    uint16_t own = 0;
    int8_t cx, cy;
    uint8_t tl, tr;
    mouse_pad_state(&own, &cx, &cy, &tl, &tr);
    // An empty state here, together with B on the pad, proves that the B came from the binding and
    // that the layer gave up its default for this button.
    r.check(own == 0, "and the mouse layer adds nothing of its own for it");
    sdl_button(3, false);
    r.check(!(pad_read(g).buttons & kB), "released with it");
    sdl_button(1, true);
    r.check(pad_read(g).buttons & kA, "the left button, not bound there, is still A (a real SDL event through Platform's router)");
    sdl_button(1, false);
    pad_read(g);
    input_reset_settings();
    input_script_play_frame(0);
    mouse_reset();
}

}  // namespace

// Sets a setting from text, as the other mouse groups also need. A refused value is printed but
// not counted as a failure; the old value stays in use, and the printed line explains a failed
// check that comes after it.
void selftest_mouse_set(const char* key, const char* text) {
    char error[160];
    if (!settings_set_from_text(key, text, SettingSource::Program, error, sizeof error))
        std::printf("[selftest]   setting %s=%s refused: %s\n", key, text, error);
}

// The update has to come before the read: it steps the buttons, wheel and drag for this tick, and
// the hook then reads the result. The hook takes an array for all ports, zeroed here, of which
// port 0 is returned.
PadStatus selftest_mouse_pad_with(int32_t frame, const MousePadContext& ctx) {
    mouse_update_pad(frame, &ctx);
    PadStatus status[kPadPortCount]{};
    input_pad_read_hook(status);
    return status[0];
}

// Like the function above, but it steps the layer through mouse_frame(), so the caller gives no
// context of its own.
PadStatus selftest_mouse_frame_read(int32_t frame) {
    mouse_frame(frame);
    PadStatus status[kPadPortCount]{};
    input_pad_read_hook(status);
    return status[0];
}

// Returns the number of failed checks, 0 when the group passed. The other groups share the same
// reporter, so their failures are part of that number.
int selftest_mouse() {
    Group g;
    // The injected events travel through the router, so the mouse source is registered before the
    // first group sends one.
    mouse_register_source();
    snapshot(g);
    coords(g);
    button_steps(g);
    pad(g);
    router(g);
    rebind(g);
    map_pointer(g);
    selftest_mouse_hits(g.report);
    selftest_mouse_side_battle(g.report);
    selftest_mouse_hits_lists(g.report);
    selftest_mouse_script(g.report);
    selftest_mouse_settings_file(g.report);
    restore(g);
    return g.report.failures();
}
