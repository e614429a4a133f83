#pragma once
// The note the menu draws at the top of the window when the start found no graphics
// adapter that draws and fell back to WebGPU's Null device: the game runs, but its
// picture stays black, and the console is not where a player looks. Main thread
// only, inside the menu frame.

// The note's words.
const char* menu_device_note_text();
// Draws the note on the fallback device, and prints it once.
void menu_draw_device_note();
