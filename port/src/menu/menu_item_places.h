#pragma once
// Where the menu last drew the items a player clicks by their names: the sidebar's
// tabs by their titles, the pages' buttons by their text, a row's switch or list by
// the row's name and an open list's items by their text. The menu script clicks
// one there, so that a run clicks what a player sees at any window and menu size.
// Main thread only.

namespace menu {

// The item just drawn (the library's last item) is the one named `label` (its text
// up to "##", as it shows).
void item_place_note(const char* label);
// The middle of the item of this name in the window's points, when the menu's
// latest frame drew one; false when none was drawn then.
bool item_place_middle(const char* name, float* x, float* y);
// The menu's latest frame drew the item of this name whole in view.
bool item_place_whole(const char* name);

}  // namespace menu
