#pragma once
// Starting in the game's own debug menu: its setting. Main thread only.
void debug_menu_register_settings();
