#pragma once
// The lists of the Cheats tab, drawn inside its sections. Main thread only, inside
// the menu's frame.
#include <cstdint>

namespace menu {

// The owned monsters, each with a button that raises it to `target`.
void cheats_window_monster_table(int32_t target);
// The story's marshals, each with a button that raises it to `target`.
void cheats_window_marshal_list(int32_t target);
// The monster to give, the level it joins at, and the give buttons.
// Before a game (in_game false) it leaves out the count of monsters had.
void cheats_window_gift_pick(int32_t* level, bool in_game = true);
// The story's start units with their unlock buttons.
// Before a game (in_game false) it lists no marshals: no story is in progress.
void cheats_window_unlock_list(bool in_game = true);
// The card item to give, by name.
void cheats_window_card_pick(int32_t* card);
void cheats_window_card_stock();
// Shows the cheats' sentence as a toast and drops the cached lists.
void cheats_window_after_action();
// The level lists are read again on the page's next frame (a text command changed them).
void cheats_window_drop_levels();

}  // namespace menu
