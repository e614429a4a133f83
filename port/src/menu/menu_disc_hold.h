#pragma once
// The note the menu draws under the game's disc error while a file holds the game:
// which file of which image, what is wrong with it, and what a player can do (check
// the image, or give another one, which starts the program again); for a file a mod
// serves, the mod's file and what to do about it in the running game. Main thread
// only, inside the menu frame.
#include <string>

#include "port/src/system/text_wrap.h"

struct DvdHeldFile;
struct ModServedFile;

// The note for a held file of the image at `image`, or of the mod's file `served` when
// one serves it; `menu_key` names the key that opens the menu (empty: none does), and
// `pad_opens` says that holding the gamepad's Back button does too. `mod_off` names the mod,
// turned off since, that gave a file the disc does not have.
PathText disc_hold_text(const DvdHeldFile& held, const char* image, const ModServedFile* served, const char* menu_key,
                        bool pad_opens, const char* mod_off = nullptr);
// Draws the note while a file holds the game (not while it waits for the try at once
// that applying the mods asks for), and prints it once for each file it is drawn for,
// and again when what it says changes.
void menu_draw_disc_hold();
// The note's box, its top centred under the game's message window, for a window of
// window_w x window_h pixels (nothing without a size).
void menu_draw_disc_hold_box(const PathText& text, float window_w, float window_h);
