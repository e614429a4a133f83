#pragma once
// The in-game menu, mouse play, card jumps, mission select, cheats and the autoplay
// controller as the frame loop and the event pump call them. The settings menu's
// calls are its own (menu_state.cpp).
// Main thread only.
#include <cstddef>
#include <cstdint>

struct PlatformEvent;

struct CheatCounters {
    uint64_t hit_point_losses_undone;
    uint64_t first_hit_defeats;
    uint64_t gold_level_actions;
};

void menu_begin_frame(int32_t n);
void menu_frame(int32_t n);
void menu_after_present();
void menu_on_key_event(const PlatformEvent* event);
int menu_rebinding_active();
int menu_ui_wants_text_input();
void menu_sound_tick();

int autoplay_ended();
void autoplay_frame(int32_t n);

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

// Start requests of the command line and the environment (--start-mission,
// --start-battle): 1 queued, 0 refused with a sentence.
int missionsel_parse_start_mission(const char* text, char* error, size_t error_size);
int missionsel_parse_start_battle(const char* text, char* error, size_t error_size);
void missionsel_frame();
// Whether a --start-battle request waits for the game to start.
int missionsel_battle_pending();

void card_jumps_frame(int32_t n);
// After the scene update.
void card_jumps_apply();
void card_jumps_on_event(const PlatformEvent* event);

void cheats_run_counters(CheatCounters* out);
