#pragma once
// The key hints of the menu window's footer: which keys the window answers now,
// and how they share one row beside the frame rate or two rows, dropping the
// least needed ones on a narrow window. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

namespace menu {

struct MenuKeyHint {
    std::string caps[2];  // the second is empty for a hint of one key
    bool arrows;          // two arrow caps (left, right) in place of caps
    const char* action;
    int32_t group;   // 0 always shown; higher groups go first when space runs out
    bool row_break;  // with two rows, the lower row starts here
};

struct MenuHintInput {
    bool gamepad;
    bool sidebar;
    bool can_change;
    bool can_reset;
    bool gamepad_open;    // menu.gamepad_open
    const char* toggle_key;  // the toggle key's name, empty or null when no key toggles the menu
};

std::vector<MenuKeyHint> menu_build_hints(const MenuHintInput& in);

struct MenuHintRows {
    std::vector<int32_t> upper, lower;  // indices into the hints, left to right
};

// Places hints of the given widths (gap apart) in the row beside the frame rate
// (beside_width) or, when two_rows, also in the row above it (page_width).
// Hints that still do not fit are dropped, the highest group first.
MenuHintRows menu_layout_hints(const std::vector<MenuKeyHint>& hints, const std::vector<float>& widths, float gap,
                               float beside_width, float page_width, bool two_rows);
// Whether all hints fit the row beside the frame rate.
bool menu_hints_fit_one_row(const std::vector<float>& widths, float gap, float beside_width);

}  // namespace menu
