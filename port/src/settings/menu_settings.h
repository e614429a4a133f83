#pragma once
// Settings of the in-game menu, its sounds, the card jumps and mouse play. Main
// thread only.
void card_jumps_register_settings();
void menu_sounds_register_settings();
void mouse_register_settings();
void menu_register_settings();
