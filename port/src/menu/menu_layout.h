#pragma once
// The menu window's geometry at a scale for a window size: the panel's width and
// columns, the header and the footer, the sidebar's tab buttons, the help line's
// room, and the largest scale at which every page keeps several rows and a usable
// width. Arithmetic only, on sizes in points; main thread.
#include <cstdint>

namespace menu {

// The help line shows at most this many lines.
inline constexpr int32_t kHelpLines = 4;
// A setting row's height in menu units; the page always shows this many of them.
inline constexpr float kPageRowUnits = 44;
inline constexpr int32_t kPageMinRows = 3;

struct MenuLayout {
    float width, sidebar, margin, content;
    bool compact;
};
// The window's layout for a display width at scale s: 0.62 of the width, at most
// 620 s, and wider (up to the whole window) when its text would leave the page too
// narrow for its rows.
MenuLayout menu_layout(float display_width, float s);
// Where the page starts: below the search field and a page title this tall.
float menu_page_top(float s, float title_height);
// The footer's height at scale s: one or two rows of key hints, the help line at
// help_lines lines (none for 0), and a gap.
float menu_footer_height(bool two_hint_rows, int32_t help_lines, float small_line, float s);
// The most lines the help line may take from a page this tall (with no help line
// under it), so that the page keeps its rows.
int32_t menu_help_lines_room(float page_height, float small_line, float s);
// The sidebar's tab buttons: 44 s high, lower on a short window so that all of
// them are on screen.
float menu_sidebar_tab_height(float display_height, int32_t tabs, float s);
// The largest scale at which a window of this size lays the menu out: the page
// keeps a usable width and shows its rows beside two lines of help, and every tab
// of the sidebar is on screen. Without a size (0), any scale fits.
float menu_fitting_scale(float display_width, float display_height);

}  // namespace menu
