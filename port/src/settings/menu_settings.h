#pragma once
// Settings of the in-game menu, its sounds, the card jumps and mouse play, and the
// --autoplay switch. Main thread only.
void card_jumps_register_settings();
void menu_sounds_register_settings();
void mouse_register_settings();
void menu_register_settings();

void autoplay_enable();
// The controller's end of the input closed: the game runs on by itself.
void autoplay_disable();
int autoplay_active();
