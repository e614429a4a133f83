#pragma once
// Starting in the game's own debug menu: its setting. Main thread only.
void debug_menu_register_settings();
// Once per tick in the scene update group: serves the debug menu's requests (none yet).
void debug_menu_frame(int n);
