#pragma once
// The in-game menu, card jumps, mission select and the autoplay controller as
// the frame loop and the event pump call them. The settings menu's calls are
// its own (menu_state.cpp).
// Main thread only.
#include <cstddef>
#include <cstdint>

struct PlatformEvent;

void menu_begin_frame(int32_t n);
void menu_frame(int32_t n);
void menu_after_present();
// At the run's end: a Change disc answer that came after the last menu frame (a
// device lost before the next one, a limit of the run) is still taken, saved or
// started as at a frame. When the player closed the program (or its window or
// display went away) a check under way stops at once instead, and nothing is saved.
void menu_run_end(bool closed);
void menu_on_key_event(const PlatformEvent* event);
int menu_rebinding_active();
int menu_ui_wants_text_input();
void menu_sound_tick();

// From --autoplay: the controller starts and answers 1.
int autoplay_enable();
// The controller's end of the input closed: the game runs on by itself.
void autoplay_disable();
int autoplay_active();
int autoplay_ended();
void autoplay_frame(int32_t n);

// Start requests of the command line and the environment (--start-mission,
// --start-battle): 1 queued, 0 refused with a sentence.
int missionsel_parse_start_mission(const char* text, char* error, size_t error_size);
int missionsel_parse_start_battle(const char* text, char* error, size_t error_size);
void missionsel_frame();
// Whether a --start-battle request waits for the game to start.
int missionsel_battle_pending();

void card_jumps_frame(int32_t n);
// After the scene update.
void card_jumps_after_update();
void card_jumps_on_event(const PlatformEvent* event);
