#pragma once
// Mouse play: the "port.mouse" layer of the input router collects pointer motion,
// the five buttons and the wheel; once per game tick they become a pad state that
// the pad hook merges into pad 0. Scripts and tests send synthetic events through
// the source "port.mouse.test". Main thread only.
#include <cstdint>

#include "platform/base/start_config.h"

struct PlatformEvent;

struct MouseButtonState {
    int32_t held;
    int32_t pending;
    int32_t reported;
};

struct MousePadState {
    uint16_t buttons;
    int8_t stick_x, stick_y, cstick_x, cstick_y;
    uint8_t trigger_l, trigger_r;
};

struct MousePointer {
    int32_t on, inside, on_picture;
    float game_x, game_y, scale;
    int32_t moved, moves, left_presses, right_presses, left_held, right_held, middle_held;
    float window_width, window_height;
};

struct MouseSettings {
    int32_t hover_select, edge_pan;
    float edge_pan_speed;
    int32_t wheel_zoom;
    float zoom_step;
    int32_t drag_rotate;
    float rotate_speed;
    int32_t battle_camera;
};

struct MousePadContext {
    int32_t hold, wheel_zoom, drag_rotate, left_adds_start, left_buttons, left_nothing, right_buttons, wheel_stick,
        pan_x, pan_y;
};

inline constexpr int32_t kMouseButtons = 5;
inline constexpr float kMouseClickSlopPx = 6.0f;

void mouse_reset_settings();
void mouse_register_source();
void mouse_unregister_source();
void mouse_set_injected_only(int on);
int mouse_is_injected_only();
int mouse_cursor_mode();
void mouse_clear_buttons();

void mouse_get_pointer(MousePointer* out);
int mouse_take_moved();
int32_t mouse_take_wheel_steps();
void mouse_get_settings(MouseSettings* out);
void mouse_get_window_size(float* w, float* h);
// A position or motion the system gives in window points, in the window's pixels
// (the two differ on a display whose pixel density is above 1).
void mouse_window_points_to_pixels(const PlatformWindowSize& size, float* x, float* y);
int mouse_window_to_game(float x, float y, float w, float h, int aspect, float* gx, float* gy, float* scale);
int mouse_game_to_window(float gx, float gy, float w, float h, int aspect, float* x, float* y);

// One button's report for this tick; hold keeps a new press back.
bool mouse_button_edge(MouseButtonState* record, bool hold);
int32_t mouse_axis_from_delta(int32_t a, int32_t b);
void mouse_update_pad(int32_t frame, const MousePadContext* ctx);
void mouse_pad_state(uint16_t* buttons, int8_t* cstick_x, int8_t* cstick_y, uint8_t* trigger_l, uint8_t* trigger_r);
void mouse_pad_stick(int8_t* stick_x, int8_t* stick_y);
uint32_t mouse_event_count();

// The frame loop's calls: each tick's step and the scene update's hover, and the window's events.
void mouse_frame(int32_t n);
void mouse_scene_update(int32_t n);
void mouse_on_window_event(const PlatformEvent* event);
// Mouse play's part of pad 0: ORs its buttons in; a stick value of larger
// magnitude replaces the pad's; each trigger becomes the larger of the two.
void mouse_merge_into_pad(uint16_t* buttons, int8_t* stick_x, int8_t* stick_y, int8_t* cstick_x, int8_t* cstick_y,
                          uint8_t* trigger_l, uint8_t* trigger_r);
void mouse_set_blocked(bool blocked);
// Scripted mouse input: a press (down 1) or release of button 1..5, a move to
// thousandths of the window, a wheel step.
void mouse_inject_button(int32_t button, int32_t down);
void mouse_inject_move_permille(int32_t x, int32_t y);
void mouse_inject_wheel(float amount);
void mouse_inject_move_window(float x, float y);
void mouse_inject_move_game(float gx, float gy);
void mouse_reset();
void mouse_flush_input();
int mouse_refresh_cursor_mode();
