#pragma once
// The --input-script list of timed pad events, parsed once at start. Main thread only.
#include <cstddef>
#include <cstdint>
#include <vector>

struct InputScriptEvent {
    int32_t start_frame;
    int32_t end_frame;  // start + hold
    uint16_t buttons;
    int8_t stick_x, stick_y, cstick_x, cstick_y;
    uint8_t trigger_l, trigger_r;
    int32_t mx_given, my_given;
    int32_t mx, my;
    int32_t mouse_buttons;  // bit n-1 for button n
    int32_t wheel;
};

// "FRAME:INPUTS[/HOLD],..."; 0, or -1 with one sentence in error. Events parsed before
// a failing item stay in the list. Drops an earlier script's override of port 0 first.
int input_script_parse(const char* text, char* error, size_t error_size);
int input_script_event_count();
const std::vector<InputScriptEvent>& input_script_events();

// Per game tick: applies changed binding settings, then, with events, runs their
// mouse items and sets the buttons and the named stick and trigger values of every
// event active at tick n as pad port 0's override.
void input_script_play_frame(int32_t n);
