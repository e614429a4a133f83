#pragma once
// The menu window: a full-height panel at the left edge with a sidebar of tabs,
// the search field and page title, the scrolling page, the help line, the key
// hints and the frame rate; its keyboard and gamepad navigation. Main thread only.
#include <cstdint>
#include <string>

#include "port/src/menu/menu_layout.h"

namespace menu {

// The widgets' sound kinds; the sounds themselves are the menu sounds' business.
enum MenuSoundKind : int32_t {
    kMenuSoundMove = 0,
    kMenuSoundChange = 1,
    kMenuSoundPage = 2,
    kMenuSoundToggle = 3,
    kMenuSoundDecide = 4,
    kMenuSoundError = 5,
    kMenuSoundBack = 6,
    kMenuSoundOpen = 7,
    kMenuSoundClose = 8,
};

void menu_window();
// Back to a first start: no remembered items, no pending requests. The remembered
// items outlive a library context on purpose, so only a fresh start forgets them.
void menu_window_reset();
void menu_window_on_open();
// The window let go of the keyboard as the menu closes, so that the game has the
// keys pressed while the window fades out.
void menu_window_on_close();
// The window is left undrawn for a few frames (a screenshot of the game alone): when it
// is drawn again the navigation, its ring and the page are where they were.
void menu_window_step_aside();
// The page keeps this item at this height of the window for the next frames, scrolling
// as a new menu size lays it out anew, so that a slider let go stays under the pointer.
void menu_window_keep_item_at(uint32_t item, float screen_y);
void menu_select_tab(int32_t tab);
float menu_window_right_edge();
// The help line's text as the latest frame drew it.
const std::string& menu_window_help_text();
// The middle of the page's view as the latest frame drew it, in the window's points;
// false while no page has been drawn.
bool menu_window_page_middle(float* x, float* y);
void menu_widget_sound(int32_t kind);
void menu_widget_handled();
// Whether a widget asked for a sound or handled input since the window's last frame
// took the mark: the navigation's own sounds then stay quiet.
bool menu_widget_took_input();
bool menu_focus_requested_tab(const char* label);

// The help line's text as it fits a width and a number of the small font's lines,
// and the size it is drawn at.
struct MenuHelpFit {
    std::string text;
    float size = 0;
};
MenuHelpFit menu_help_fit(const std::string& text, float width, int32_t lines);

}  // namespace menu
