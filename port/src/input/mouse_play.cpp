/*
 * Turns mouse events from the input router into a pad state per tick and a pointer position in
 * game units. on_event only gathers: presses, wheel amounts and drags add up in g_mouse until a
 * tick uses them. mouse_update_pad converts them into g_mouse.pad, spreading large amounts over
 * several ticks, and mouse_merge_into_pad then adds that state to a controller's values, so the
 * update must run first. Pointer readers use mouse_get_pointer, which leaves the moved flag for
 * mouse_take_moved to clear. The inject functions send scripted events through the router to the
 * same handler.
 */
#include "port/src/input/mouse_play.h"

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_stdinc.h>
#include <SDL3/SDL_timer.h>
#include <SDL3/SDL_video.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/start/platform.h"
#include "platform/base/trace_channels.h"
#include "platform/input/router.h"
#include "port/src/display/display.h"
#include "port/src/settings/input_settings.h"
#include "port/src/settings/settings.h"

namespace {

namespace in = platform::input;

constexpr int32_t kLayerPriority = -1;
constexpr float kWheelStepLimit = 64.0f;
constexpr float kMovePx = 0.5f;
constexpr float kZoomLimit = 700.0f;
constexpr float kZoomPerTick = 15.0f;
constexpr int32_t kTriggerBase = 30;
constexpr float kStickLimit = 400.0f;
constexpr float kStickPerNotch = 24.0f;
constexpr float kStickPerTick = 4.0f;
constexpr float kStickScale = 18.0f;
// Equals kStickPerTick * kStickScale, the largest wheel step of one tick, so that step maps to
// full deflection. Change the three together.
constexpr int32_t kStickFull = 72;
constexpr int32_t kCStickLimit = 59;
constexpr float kDragLimit = 60.0f;
constexpr float kPanShare = 0.05f;
constexpr float kPanMinPx = 32.0f;
constexpr int32_t kDeadZone = 15;
// Together with kDeadZone this makes 127, the largest value an int8_t axis can hold.
constexpr int32_t kAxisSpan = 112;
constexpr float kGameHalfWidth = 320.0f;
constexpr float kGameHalfHeight = 240.0f;
// The margin keeps a window only just wider than 4:3 out of the wide branch, so it gets the plain
// 4:3 picture.
constexpr float kWideThreshold = 4.0f / 3.0f + 0.01f;
constexpr int kAspectWide = 1;
constexpr int kAspectStretch = 2;
constexpr uint16_t kPadDLeft = 0x0001, kPadDRight = 0x0002, kPadDDown = 0x0004, kPadDUp = 0x0008;
constexpr uint16_t kPadStart = 0x1000;
// Indexed by the value of a button setting; entry 0 means the button presses nothing.
constexpr int32_t kButtonMasks[] = {0, 0x0100, 0x0200, 0x0400, 0x0800, 0x0010, 0x0040, 0x0020, 0x1000};
// Indexes into masks, bound and buttons. Router button numbers are one higher, so button 2 is the
// middle one and 3 the right.
constexpr int kLeft = 0, kMiddle = 1, kRight = 2, kSide1 = 3, kSide2 = 4;

// Everything the mouse code remembers between events and ticks. The event handler adds to the sums
// and counters; the tick and the take functions draw them down.
struct MouseState {
    uint64_t layer = 0;
    in::SourceHandle test_source{};
    // The settings generation last read; -1 forces a fresh read.
    int64_t settings_mark = -1;
    uint8_t enabled = 0;
    int32_t cursor = 0;
    int32_t masks[kMouseButtons] = {};  // left, middle, right, side 1, side 2
    // Set when a key setting names this button; its mask is then left out of the pad state.
    uint8_t bound[kMouseButtons] = {};
    MouseSettings settings{};
    uint8_t injected_only = 0;
    uint8_t blocked = 0;
    uint8_t pointer_known = 0;
    float pointer_x = 0, pointer_y = 0;
    // A flag shared by its consumers: whoever calls mouse_take_moved first uses the move up. The
    // counter moves is not consumed.
    uint8_t moved = 0;
    int32_t moves = 0, left_presses = 0, right_presses = 0;
    MouseButtonState buttons[kMouseButtons] = {};
    // wheel and wheel_steps receive the same notches but are drained separately, by the pad update
    // and by mouse_take_wheel_steps. zoom and stick hold what earlier notches still owe to later
    // ticks.
    float wheel = 0, wheel_steps = 0, zoom = 0, stick = 0;
    int32_t pan_timer = 0;
    // drag_x and drag_y are the movement not yet turned into camera input. drag_distance is the
    // path length since the middle press and only tells a click from a drag.
    float drag_x = 0, drag_y = 0, drag_distance = 0;
    int32_t middle_clicks = 0;
    MousePadState pad{};
    uint32_t events = 0;
};

MouseState g_mouse;

// An index outside the table, such as one from a damaged settings file, gives 0 and so no button.
int32_t choice_mask(const char* key) {
    int32_t index = settings_get_int(key);
    return index >= 0 && index < static_cast<int32_t>(std::size(kButtonMasks)) ? kButtonMasks[index] : 0;
}

// Cheap enough to call from each reader: it returns at once while the settings generation is
// unchanged.
void read_settings() {
    int64_t generation = settings_generation();
    if (generation == g_mouse.settings_mark) return;
    g_mouse.settings_mark = generation;
    g_mouse.enabled = settings_get_int("mouse.enabled") != 0;
    g_mouse.cursor = settings_get_int("mouse.cursor");
    // The order must follow the button indexes, middle before right, because masks is filled by
    // position.
    const char* keys[kMouseButtons] = {"mouse.left", "mouse.middle", "mouse.right", "mouse.x1", "mouse.x2"};
    for (int i = 0; i < kMouseButtons; ++i) g_mouse.masks[i] = choice_mask(keys[i]);
    std::fill(std::begin(g_mouse.bound), std::end(g_mouse.bound), 0);
    // Looks for Mouse1 to Mouse5, in any letter case, among the key settings. Mouse2 is the middle
    // button and Mouse3 the right, as the number is the index plus one.
    for (int slot = 0; slot < 20; ++slot) {
        const char* key = input_key_setting(slot);
        const char* text = key ? settings_get_string(key) : "";
        for (int b = 0; b < kMouseButtons; ++b) {
            char name[8];
            std::snprintf(name, sizeof name, "Mouse%d", b + 1);
            if (text && SDL_strcasecmp(text, name) == 0) g_mouse.bound[b] = 1;
        }
    }
    MouseSettings& s = g_mouse.settings;
    s.hover_select = settings_get_int("mouse.hover_select");
    s.edge_pan = settings_get_int("mouse.edge_pan");
    s.edge_pan_speed = settings_get_float("mouse.edge_pan_speed");
    s.wheel_zoom = settings_get_int("mouse.wheel_zoom");
    s.zoom_step = settings_get_float("mouse.zoom_step");
    s.drag_rotate = settings_get_int("mouse.drag_rotate");
    s.rotate_speed = settings_get_float("mouse.rotate_speed");
    s.battle_camera = settings_get_int("mouse.battle_camera");
}

bool tracing() { return trace_level(kTraceMouse) != 0; }

// The same position step for motions and buttons.
void move_to(float x, float y) {
    // Jitter below half a pixel on both axes is stored but not counted as a move. The first
    // position after pointer_known was cleared counts whatever its distance.
    if (!g_mouse.pointer_known || std::fabs(x - g_mouse.pointer_x) >= kMovePx ||
        std::fabs(y - g_mouse.pointer_y) >= kMovePx) {
        g_mouse.moved = 1;
        ++g_mouse.moves;
    }
    g_mouse.pointer_x = x;
    g_mouse.pointer_y = y;
    g_mouse.pointer_known = 1;
}

// Returns 0 on every path. The order of the checks matters: a cancel clears the buttons even in
// injected-only mode, while other real events are dropped there before they are counted.
int on_event(const in::Event* event, void*) {
    if (event->source.kind != in::Mouse) return 0;
    const bool cancel = std::holds_alternative<in::CancelEvent>(event->payload);
    // Buttons held when the input is taken away would stay pressed, whatever the mode.
    if (cancel) mouse_clear_buttons();
    if (g_mouse.injected_only && !event->source.injected) return 0;
    ++g_mouse.events;
    if (cancel) return 0;
    if (auto* w = std::get_if<in::WheelEvent>(&event->payload)) {
        // A NaN or infinite amount would stay in the sums for good.
        if (!std::isfinite(w->dy)) return 0;
        // The router's vertical amount is positive toward the user; notches here count away from them.
        float notches = -w->dy;
        g_mouse.wheel += notches;
        // Bounded because nothing may be taking steps for a long time; without the limit, old
        // turns would all be delivered at once later.
        g_mouse.wheel_steps = std::clamp(g_mouse.wheel_steps + notches, -kWheelStepLimit, kWheelStepLimit);
        if (tracing()) std::printf("[mouse] wheel %.2f\n", notches);
        return 0;
    }
    const auto* raw = std::get_if<in::PointerEvent>(&event->payload);
    if (!raw || !std::isfinite(raw->x) || !std::isfinite(raw->y) || !std::isfinite(raw->dx) || !std::isfinite(raw->dy))
        return 0;
    // The system reports positions in window points; injected ones are made in pixels already.
    in::PointerEvent pixels = *raw;
    if (!event->source.injected) {
        const PlatformWindowSize size = platform_get_window_size();
        mouse_window_points_to_pixels(size, &pixels.x, &pixels.y);
        mouse_window_points_to_pixels(size, &pixels.dx, &pixels.dy);
    }
    const in::PointerEvent* p = &pixels;
    if (p->phase == in::Motion) {
        move_to(p->x, p->y);
        // Movement adds up only while the middle button is down, so a drag starts from zero and
        // not from earlier pointer travel.
        if (g_mouse.buttons[kMiddle].held) {
            g_mouse.drag_x += p->dx;
            g_mouse.drag_y += p->dy;
            g_mouse.drag_distance += std::fabs(p->dx) + std::fabs(p->dy);
        }
        return 0;
    }
    if (p->phase != in::Down && p->phase != in::Up) return 0;
    move_to(p->x, p->y);
    // Checked after move_to, so a button outside 1 to 5 still updates the position.
    if (p->button < 1 || p->button > kMouseButtons) return 0;
    MouseButtonState& b = g_mouse.buttons[p->button - 1];
    if (p->phase == in::Down) {
        b.held = 1;
        // Counts presses apart from the held state, so a press and release that both fall between
        // two ticks still reaches the pad.
        ++b.pending;
        if (p->button - 1 == kRight) ++g_mouse.right_presses;
        if (p->button - 1 == kLeft) ++g_mouse.left_presses;
        if (p->button - 1 == kMiddle) g_mouse.drag_distance = 0;
        // A press counts as a move even in place, so clicking with a resting mouse also sets the
        // flag that move consumers look for.
        g_mouse.moved = 1;
        ++g_mouse.moves;
    } else {
        // A middle press counts as a click only if its whole path stayed under 6 pixels: 4 right
        // and 3 down make 7, a drag. The held test ignores a release whose press was cleared.
        if (p->button - 1 == kMiddle && b.held && g_mouse.drag_distance < kMouseClickSlopPx) ++g_mouse.middle_clicks;
        b.held = 0;
    }
    if (tracing())
        std::printf("[mouse] button %d %s at window (%.1f, %.1f)\n", p->button, p->phase == in::Down ? "down" : "up",
                    p->x, p->y);
    return 0;
}

int cursor_callback(void*) { return mouse_cursor_mode(); }

// The picture's rectangle in the window and the 4:3 share g of its width.
void picture(float w, float h, int aspect, float* left, float* top, float* pw, float* ph, float* g) {
    *left = *top = 0;
    *pw = w;
    *ph = h;
    *g = 1;
    if (aspect == kAspectStretch) return;
    // A wide picture fills the window and g tells how much of it the 4:3 part covers: 1920 by 1080
    // gives 0.75. A window too narrow for this falls through to bars.
    if (aspect == kAspectWide && w / h > kWideThreshold) {
        *g = (4.0f / 3.0f) * h / w;
        return;
    }
    // Fits a 4:3 picture and centres it: 1920 by 1080 gives a width of 1440 with 240 free on each
    // side. Callers must rule out a zero width or height first.
    if (3 * w >= 4 * h) {
        *pw = 4 * h / 3;
        *left = (w - *pw) / 2;
    } else {
        *ph = 3 * w / 4;
        *top = (h - *ph) / 2;
    }
}

// Made again when the router no longer has it (the router starts afresh with SDL).
in::SourceHandle test_source() {
    if (g_mouse.test_source.id == 0 || !in::find_source(g_mouse.test_source.id))
        g_mouse.test_source = in::add_source(in::Mouse, "port.mouse.test");
    return g_mouse.test_source;
}

void inject(in::Payload payload) {
    in::Event event{test_source(), SDL_GetTicksNS(), std::move(payload)};
    in::push_event(std::move(event));
}

}  // namespace

// Lists the same mouse keys that read_settings reads, so a new key has to be added in both places.
// Key settings that name a mouse button are left alone.
void mouse_reset_settings() {
    for (const char* key : {"mouse.enabled", "mouse.cursor", "mouse.left", "mouse.right", "mouse.middle",
                            "mouse.hover_select", "mouse.edge_pan", "mouse.edge_pan_speed", "mouse.wheel_zoom",
                            "mouse.zoom_step", "mouse.drag_rotate", "mouse.rotate_speed", "mouse.battle_camera",
                            "mouse.x1", "mouse.x2"})
        settings_reset(key);
}

void mouse_register_source() {
    // A nonzero layer id means the layer is registered, which makes a second call harmless;
    // unregistering sets it back to 0 so the layer can be added again.
    if (g_mouse.layer) return;
    in::Layer layer{};
    layer.name = "port.mouse";
    layer.priority = kLayerPriority;
    layer.on_event = on_event;
    layer.cursor_mode = cursor_callback;
    layer.enabled = true;
    g_mouse.layer = in::add_layer(layer);
}

void mouse_unregister_source() {
    if (!g_mouse.layer) return;
    in::remove_layer(g_mouse.layer);
    g_mouse.layer = 0;
}

void mouse_set_injected_only(int on) { g_mouse.injected_only = on ? 1 : 0; }
int mouse_is_injected_only() { return g_mouse.injected_only; }

void mouse_set_blocked(bool blocked) {
    // Only a change of state goes further, so repeated calls don't clear the buttons again.
    if (g_mouse.blocked == (blocked ? 1 : 0)) return;
    g_mouse.blocked = blocked ? 1 : 0;
    if (g_mouse.layer) in::set_layer_enabled(g_mouse.layer, !blocked);
    // Keeps held buttons, wheel amounts and drags from carrying over into the time after the
    // block.
    if (blocked) mouse_clear_buttons();
}

int mouse_cursor_mode() {
    read_settings();
    // The system cursor stays visible when mouse play is off or only scripted events count.
    // Otherwise setting 1 hides it automatically, 2 hides it, and other values show it.
    if (!g_mouse.enabled || g_mouse.injected_only) return in::Visible;
    return g_mouse.cursor == 1 ? in::AutoHide : g_mouse.cursor == 2 ? in::Hidden : in::Visible;
}

// Drops held and pending presses together with the unspent wheel and drag amounts. The pointer
// position, the moved flag and the press counters stay as they are.
void mouse_clear_buttons() {
    g_mouse.middle_clicks = 0;
    for (MouseButtonState& b : g_mouse.buttons) b = MouseButtonState{};
    g_mouse.wheel = g_mouse.wheel_steps = g_mouse.zoom = g_mouse.stick = 0;
    g_mouse.pan_timer = 0;
    g_mouse.drag_x = g_mouse.drag_y = 0;
}

void mouse_on_window_event(const PlatformEvent* event) {
    // In injected-only mode the real pointer leaving the window must not make the scripted pointer
    // unknown.
    if (!event || event->type != kPlatformEventSDL || g_mouse.injected_only) return;
    SDL_Event e;
    std::memcpy(&e, event->payload, sizeof e);
    if (e.type != SDL_EVENT_WINDOW_MOUSE_LEAVE && e.type != SDL_EVENT_WINDOW_FOCUS_LOST) return;
    // Only the validity is cleared. mouse_get_pointer then reports inside as 0, and the next
    // position counts as a move even if it is the same one.
    g_mouse.pointer_known = 0;
    if (tracing()) std::printf("[mouse] the pointer left the window\n");
}

// Gives 0 by 0 when there is no window or SDL reports a failure; the conversions below treat that
// as no picture.
void mouse_get_window_size(float* w, float* h) {
    *w = *h = 0;
    SDL_Window* window = platform_get_window();
    int pw = 0, ph = 0;
    if (window && SDL_GetWindowSizeInPixels(window, &pw, &ph)) {
        *w = static_cast<float>(pw);
        *h = static_cast<float>(ph);
    }
}

void mouse_window_points_to_pixels(const PlatformWindowSize& size, float* x, float* y) {
    // With any size at zero the values pass through unchanged, which also avoids dividing by zero.
    // A window 800 points and 1600 pixels wide turns x 400 into 800.
    if (size.width == 0 || size.height == 0 || size.pixelWidth == 0 || size.pixelHeight == 0) return;
    *x *= static_cast<float>(size.pixelWidth) / static_cast<float>(size.width);
    *y *= static_cast<float>(size.pixelHeight) / static_cast<float>(size.height);
}

// Maps window pixels to game units with y turned upward. In a wide 1920 by 1080 picture g is 0.75,
// so the right edge becomes 320 / 0.75, about 426.7. A point off the picture is clamped to its
// edge and still written, but the result is 0.
int mouse_window_to_game(float x, float y, float w, float h, int aspect, float* gx, float* gy, float* scale) {
    *gx = *gy = 0;
    *scale = 1;
    if (w <= 0 || h <= 0) return 0;
    float left, top, pw, ph, g;
    picture(w, h, aspect, &left, &top, &pw, &ph, &g);
    float u = (x - left) / pw, v = (y - top) / ph;
    *gx = (2 * std::clamp(u, 0.0f, 1.0f) - 1) * kGameHalfWidth / g;
    *gy = (1 - 2 * std::clamp(v, 0.0f, 1.0f)) * kGameHalfHeight;
    *scale = g;
    return u >= 0 && u <= 1 && v >= 0 && v <= 1 ? 1 : 0;
}

// The inverse of mouse_window_to_game, without the clamp: a point off the picture keeps its true
// window position and only the result 0 marks it.
int mouse_game_to_window(float gx, float gy, float w, float h, int aspect, float* x, float* y) {
    *x = *y = 0;
    if (w <= 0 || h <= 0) return 0;
    float left, top, pw, ph, g;
    picture(w, h, aspect, &left, &top, &pw, &ph, &g);
    float u = (1 + gx * g / kGameHalfWidth) / 2, v = (1 - gy / kGameHalfHeight) / 2;
    *x = left + pw * u;
    *y = top + ph * v;
    return u >= 0 && u <= 1 && v >= 0 && v <= 1 ? 1 : 0;
}

void mouse_get_pointer(MousePointer* out) {
    read_settings();
    *out = MousePointer{};
    out->on = g_mouse.enabled && !g_mouse.blocked;
    mouse_get_window_size(&out->window_width, &out->window_height);
    // Means that the pointer's place in the window is known; it may still be over a bar beside the
    // picture, which on_picture tells.
    out->inside = out->window_width > 0 && g_mouse.pointer_known;
    out->scale = 1;
    out->on_picture = mouse_window_to_game(g_mouse.pointer_x, g_mouse.pointer_y, out->window_width,
                                           out->window_height, display_aspect_mode(), &out->game_x, &out->game_y,
                                           &out->scale);
    // Copied without being cleared, so several readers can see the same move until one of them
    // takes it.
    out->moved = g_mouse.moved;
    out->moves = g_mouse.moves;
    out->left_presses = g_mouse.left_presses;
    out->right_presses = g_mouse.right_presses;
    out->left_held = g_mouse.buttons[kLeft].held;
    out->right_held = g_mouse.buttons[kRight].held;
    out->middle_held = g_mouse.buttons[kMiddle].held;
}

int mouse_take_moved() {
    int moved = g_mouse.moved;
    g_mouse.moved = 0;
    return moved;
}

int32_t mouse_take_wheel_steps() {
    // The cast rounds toward zero and the fraction stays for later: 2.75 gives 2 and leaves 0.75,
    // -1.5 gives -1 and leaves -0.5.
    int32_t whole = static_cast<int32_t>(g_mouse.wheel_steps);
    g_mouse.wheel_steps -= static_cast<float>(whole);
    return whole;
}

void mouse_get_settings(MouseSettings* out) {
    read_settings();
    *out = g_mouse.settings;
}

// Makes separate presses visible as separate reports. Two quick clicks between ticks leave pending
// at 2 and held at 0, and the next ticks report 1, 0, 1, 0. While hold is set a new press stays
// pending, but a button already reported goes on until it is released.
bool mouse_button_edge(MouseButtonState* b, bool hold) {
    bool report;
    if (b->reported) {
        // A further press waiting forces one tick of release; without that gap the two presses
        // would look like a single long one.
        report = b->held && b->pending == 0;
    } else if (hold) {
        report = false;
    } else if (b->pending > 0) {
        --b->pending;
        report = true;
    } else {
        report = b->held != 0;
    }
    b->reported = report ? 1 : 0;
    return report;
}

// Scales a, out of a full range b, to an axis value that starts beyond the dead zone: 1 of 72
// gives 15 + 2 = 17, and 72 of 72 gives 127. The magnitude of a must not exceed b, or the result
// no longer fits an int8_t.
int32_t mouse_axis_from_delta(int32_t a, int32_t b) {
    if (a == 0) return 0;
    int32_t magnitude = kDeadZone + static_cast<int32_t>(std::ceil(std::abs(a) * static_cast<double>(kAxisSpan) / b));
    return a > 0 ? magnitude : -magnitude;
}

void mouse_update_pad(int32_t frame, const MousePadContext* ctx) {
    read_settings();
    // Starts from a neutral state, so a tick without input releases whatever the last one pressed.
    g_mouse.pad = MousePadState{};
    if (!g_mouse.enabled || g_mouse.blocked) {
        // held is left out on purpose of this reset: it follows the real button, so one still down
        // when mouse play is turned on again is reported then.
        for (MouseButtonState& b : g_mouse.buttons) b.pending = b.reported = 0;
        g_mouse.middle_clicks = 0;
        g_mouse.wheel = g_mouse.wheel_steps = g_mouse.zoom = g_mouse.stick = 0;
        g_mouse.pan_timer = 0;
        g_mouse.drag_x = g_mouse.drag_y = 0;
        return;
    }
    uint16_t buttons = 0;
    int32_t stick_y = 0, cstick_x = 0, cstick_y = 0, trigger_l = 0, trigger_r = 0;
    const MouseSettings& s = g_mouse.settings;
    // Without a context only the button masks apply. The wheel amounts are dropped so that turns
    // made now don't zoom or move the stick once a context is given.
    if (!ctx) {
        g_mouse.middle_clicks = 0;
        for (int i = 0; i < kMouseButtons; ++i)
            if (mouse_button_edge(&g_mouse.buttons[i], false) && !g_mouse.bound[i])
                buttons |= static_cast<uint16_t>(g_mouse.masks[i]);
        g_mouse.wheel = g_mouse.zoom = g_mouse.stick = 0;
    } else {
        bool drag_possible = s.drag_rotate && ctx->drag_rotate;
        bool pan_possible = s.battle_camera && (ctx->pan_x || ctx->pan_y);
        // When the middle button can also drag the camera, its own mask must wait for the release,
        // because only then is it known whether the press was a click.
        bool middle_on_release = g_mouse.masks[kMiddle] != 0 && !g_mouse.bound[kMiddle] && (drag_possible || pan_possible);
        if (!middle_on_release) g_mouse.middle_clicks = 0;
        bool hold = ctx->hold != 0;
        if (mouse_button_edge(&g_mouse.buttons[kLeft], hold) && !g_mouse.bound[kLeft]) {
            // left_nothing wins over left_buttons, which wins over the setting. Start is added
            // afterwards, so it can be pressed even when left_nothing is set.
            int32_t mask = ctx->left_nothing ? 0 : ctx->left_buttons ? ctx->left_buttons : g_mouse.masks[kLeft];
            if (ctx->left_adds_start) mask |= kPadStart;
            buttons |= static_cast<uint16_t>(mask);
        }
        // Runs even when the result goes unused, so that pending presses don't pile up and fire
        // after the mode changes.
        bool middle = mouse_button_edge(&g_mouse.buttons[kMiddle], hold);
        if (!middle_on_release) {
            if (middle && !g_mouse.bound[kMiddle]) buttons |= static_cast<uint16_t>(g_mouse.masks[kMiddle]);
        } else if (g_mouse.middle_clicks > 0 && !hold) {
            buttons |= static_cast<uint16_t>(g_mouse.masks[kMiddle]);
            --g_mouse.middle_clicks;
        }
        if (mouse_button_edge(&g_mouse.buttons[kRight], hold) && !g_mouse.bound[kRight])
            buttons |= static_cast<uint16_t>(ctx->right_buttons ? ctx->right_buttons : g_mouse.masks[kRight]);
        for (int i : {kSide1, kSide2})
            if (mouse_button_edge(&g_mouse.buttons[i], hold) && !g_mouse.bound[i])
                buttons |= static_cast<uint16_t>(g_mouse.masks[i]);

        // The sum is taken whether or not zoom or stick uses it, so unused turns don't act later.
        float n = g_mouse.wheel;
        g_mouse.wheel = 0;
        if (ctx->wheel_zoom && s.wheel_zoom) {
            // Spreads the wheel over ticks, at most 15 units each. With zoom_step 20 one notch
            // gives t 150 and trigger 180, leaving 5; the next tick gives t 50 and trigger 80,
            // leaving 0.
            g_mouse.zoom = std::clamp(g_mouse.zoom + s.zoom_step * n, -kZoomLimit, kZoomLimit);
            long t = std::lroundf(std::clamp(g_mouse.zoom, -kZoomPerTick, kZoomPerTick) * 10);
            g_mouse.zoom -= static_cast<float>(t) / 10;
            if (t > 0) trigger_l = kTriggerBase + static_cast<int32_t>(t);
            if (t < 0) trigger_r = kTriggerBase - static_cast<int32_t>(t);
        } else {
            g_mouse.zoom = 0;
        }
        if (ctx->wheel_stick && s.battle_camera) {
            // One notch adds 24 and each tick spends at most 4, so it holds the stick at full
            // deflection for six ticks. Opposite notches cancel what is left.
            g_mouse.stick = std::clamp(g_mouse.stick + kStickPerNotch * n, -kStickLimit, kStickLimit);
            long v = std::lroundf(std::clamp(g_mouse.stick, -kStickPerTick, kStickPerTick) * kStickScale);
            g_mouse.stick -= static_cast<float>(v) / kStickScale;
            stick_y = mouse_axis_from_delta(static_cast<int32_t>(v), kStickFull);
        } else {
            g_mouse.stick = 0;
        }
        bool middle_held = g_mouse.buttons[kMiddle].held != 0;
        if (drag_possible && middle_held) {
            float sp = s.rotate_speed;
            // Only the part sent is taken off the drag. At speed 1 a drag of 40 asks for 80, is
            // cut to 59 and leaves 10.5, which gives 21 on the next tick. Dragging down gives a
            // negative cy, since window y grows downward.
            int32_t cx = std::clamp(static_cast<int32_t>(std::lroundf(g_mouse.drag_x * 2 * sp)), -kCStickLimit, kCStickLimit);
            int32_t cy = std::clamp(static_cast<int32_t>(std::lroundf(-g_mouse.drag_y * 1.6f * sp)), -kCStickLimit, kCStickLimit);
            g_mouse.drag_x = std::clamp(g_mouse.drag_x - cx / (2 * sp), -kDragLimit, kDragLimit);
            g_mouse.drag_y = std::clamp(g_mouse.drag_y + cy / (1.6f * sp), -kDragLimit, kDragLimit);
            cstick_x = mouse_axis_from_delta(cx, kCStickLimit);
            cstick_y = mouse_axis_from_delta(cy, kCStickLimit);
        } else if (pan_possible && middle_held) {
            float w = 0, h = 0;
            mouse_get_window_size(&w, &h);
            // The travel that makes one d-pad press: 96 pixels in a window 1920 wide, never below
            // 32.
            float step = std::max(w * kPanShare, kPanMinPx);
            // Leaves one tick without a press after each step, so a long drag gives separate
            // presses and not one held direction.
            if (g_mouse.pan_timer > 0) {
                --g_mouse.pan_timer;
            } else {
                float ax = ctx->pan_x ? std::fabs(g_mouse.drag_x) : 0, ay = ctx->pan_y ? std::fabs(g_mouse.drag_y) : 0;
                // Only one direction is pressed per tick, the one dragged further; a tie goes to
                // the horizontal.
                if (ax >= step && ax >= ay) {
                    buttons |= g_mouse.drag_x > 0 ? kPadDRight : kPadDLeft;
                    g_mouse.drag_x += g_mouse.drag_x > 0 ? -step : step;
                    g_mouse.pan_timer = 1;
                } else if (ay >= step) {
                    buttons |= g_mouse.drag_y > 0 ? kPadDDown : kPadDUp;
                    g_mouse.drag_y += g_mouse.drag_y > 0 ? -step : step;
                    g_mouse.pan_timer = 1;
                }
            }
            // Keeps at most two further steps in store, so panning stops soon after the hand does.
            g_mouse.drag_x = std::clamp(g_mouse.drag_x, -2 * step, 2 * step);
            g_mouse.drag_y = std::clamp(g_mouse.drag_y, -2 * step, 2 * step);
        } else {
            // Drag left over from a finished or unavailable drag must not move the camera when the
            // next one begins.
            g_mouse.drag_x = g_mouse.drag_y = 0;
            g_mouse.pan_timer = 0;
        }
    }
    MousePadState& pad = g_mouse.pad;
    pad.buttons = buttons;
    // The values fit the narrow types: axes reach at most 127 either way and triggers at most 180.
    pad.stick_y = static_cast<int8_t>(stick_y);
    pad.cstick_x = static_cast<int8_t>(cstick_x);
    pad.cstick_y = static_cast<int8_t>(cstick_y);
    pad.trigger_l = static_cast<uint8_t>(trigger_l);
    pad.trigger_r = static_cast<uint8_t>(trigger_r);
    if (tracing() && (buttons || stick_y || cstick_x || cstick_y || trigger_l || trigger_r))
        std::printf("[mouse] frame %d: pad buttons %04X stick y %d c-stick %d,%d triggers %d,%d%s\n", frame, buttons,
                    stick_y, cstick_x, cstick_y, trigger_l, trigger_r,
                    ctx && ctx->hold ? " (new presses held back one tick)" : "");
}

void mouse_merge_into_pad(uint16_t* buttons, int8_t* stick_x, int8_t* stick_y, int8_t* cstick_x, int8_t* cstick_y,
                          uint8_t* trigger_l, uint8_t* trigger_r) {
    (void)stick_x;  // the mouse never moves the main stick sideways
    const MousePadState& p = g_mouse.pad;
    *buttons |= p.buttons;
    auto larger = [](int8_t* pad, int8_t mouse) {
        // On equal magnitude the controller keeps its value. The comparison is done in int, so
        // -128 is handled too.
        if (std::abs(mouse) > std::abs(*pad)) *pad = mouse;
    };
    larger(stick_y, p.stick_y);
    larger(cstick_x, p.cstick_x);
    larger(cstick_y, p.cstick_y);
    *trigger_l = std::max(*trigger_l, p.trigger_l);
    *trigger_r = std::max(*trigger_r, p.trigger_r);
}

// Reads back what the last mouse_update_pad made, without the controller's share.
void mouse_pad_state(uint16_t* buttons, int8_t* cstick_x, int8_t* cstick_y, uint8_t* trigger_l, uint8_t* trigger_r) {
    *buttons = g_mouse.pad.buttons;
    *cstick_x = g_mouse.pad.cstick_x;
    *cstick_y = g_mouse.pad.cstick_y;
    *trigger_l = g_mouse.pad.trigger_l;
    *trigger_r = g_mouse.pad.trigger_r;
}

void mouse_pad_stick(int8_t* stick_x, int8_t* stick_y) {
    *stick_x = g_mouse.pad.stick_x;
    *stick_y = g_mouse.pad.stick_y;
}

uint32_t mouse_event_count() { return g_mouse.events; }

void mouse_inject_move_window(float x, float y) {
    // The motion is measured from the last recorded position; with no known pointer it is 0, so a
    // first move adds nothing to a drag.
    float dx = g_mouse.pointer_known ? x - g_mouse.pointer_x : 0, dy = g_mouse.pointer_known ? y - g_mouse.pointer_y : 0;
    inject(in::PointerEvent{0, in::Motion, x, y, dx, dy, 0, 0, 0});
}

void mouse_inject_button(int32_t button, int32_t down) {
    // Uses the current pointer position, so the click happens where the last handled move left the
    // pointer.
    inject(in::PointerEvent{0, down ? in::Down : in::Up, g_mouse.pointer_x, g_mouse.pointer_y, 0, 0,
                            static_cast<uint8_t>(button), 0, 0});
}

void mouse_inject_wheel(float notches) {
    // The sign is turned here because on_event turns it back: 2 notches go out as -2 and add 2 to
    // the sums.
    inject(in::WheelEvent{g_mouse.pointer_x, g_mouse.pointer_y, 0, -notches, 0});
}

// 500 in a window 1920 pixels wide becomes 960. Without a window the move goes to 0, 0.
void mouse_inject_move_permille(int32_t x, int32_t y) {
    float w = 0, h = 0;
    mouse_get_window_size(&w, &h);
    mouse_inject_move_window(x * w / 1000, y * h / 1000);
}

void mouse_inject_move_game(float gx, float gy) {
    float w = 0, h = 0, x = 0, y = 0;
    mouse_get_window_size(&w, &h);
    // Uses the same aspect mode as mouse_get_pointer, so a point on the picture reads back as the
    // game position given here, up to rounding.
    mouse_game_to_window(gx, gy, w, h, display_aspect_mode(), &x, &y);
    mouse_inject_move_window(x, y);
}

// Returns the input state to its start and makes the next reader load the settings again. The
// router layer, the injected-only mode and the block stay as they were.
void mouse_reset() {
    mouse_clear_buttons();
    g_mouse.pointer_known = 0;
    g_mouse.moves = g_mouse.left_presses = g_mouse.right_presses = 0;
    g_mouse.pointer_x = g_mouse.pointer_y = 0;
    g_mouse.moved = 0;
    g_mouse.pad = MousePadState{};
    g_mouse.events = 0;
    g_mouse.settings_mark = -1;
}

void mouse_flush_input() { in::flush_deferred(); }

int mouse_refresh_cursor_mode() {
    // Forces the settings to be read again even if their generation has not changed.
    g_mouse.settings_mark = -1;
    return mouse_cursor_mode();
}
