#pragma once
// Card jumps: keyboard shortcuts over the monster grid of Diro Veza Du (and the
// challenge screen): Page Up and Page Down a screen, Home and End the ends, a typed
// number the entry it names in the active sort, and Z with the main stick ten
// pages or the ends. Keys are queued and applied once per tick while the grid is
// at rest. The per-tick and event calls are declared in menu_frame.h. Main thread only.
#include <cstdint>

struct CardJumpsOverlay {
    int32_t show_prompt;
    char text[48];
    int32_t show_position;
    int32_t position;  // 1-based
    int32_t total;
};

int card_jumps_enabled();
int card_jumps_grid_ready();
void card_jumps_on_key(int32_t scancode, int repeat, uint16_t modifiers);
void card_jumps_overlay(CardJumpsOverlay* out);

// Tests and the self test.
int32_t card_jumps_find(int32_t number);
int32_t card_jumps_go_to(int32_t number);
void card_jumps_page(int dir);
void card_jumps_first_last(int last);
// The Z-paging step with pad words given: Z held (0x0010), the stick's directions
// pressed and auto-repeating (0x10000 up, 0x20000 down, 0x40000 left, 0x80000
// right), the main stick and the first row before the game's update.
void card_jumps_stick_paging(int32_t held, int32_t pressed, int32_t repeat, int32_t stick_x, int32_t stick_y,
                             int32_t first_before);
void card_jumps_set_clock(int64_t ns);
void card_jumps_reset();
// number is -1 while no digit is typed.
void card_jumps_typing(int* typing, int* number);
