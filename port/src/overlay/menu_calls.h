#pragma once
// The menu's calls that the layers below it make (online play opens its tab, frame
// generation draws the menu into each present, versus play leaves the pad blocked
// while the menu is open, the flight recorder and fast forward
// leave their keys to the menu while a control is bound or text is typed), in one
// table that the menu installs at start-up. Until then each call does what the
// menu does before it is set up: nothing, the menu is closed, no key is being bound
// and no text typed.
// Main thread only.
#include <cstdint>

struct MenuCalls {
    // Opens the menu on the tab with this id ("versus" ...).
    void (*open_tab)(const char* id);
    void (*set_open)(bool open);
    bool (*is_open)();
    // A present's menu steps: before its drawing, the menu's own drawing, after the present.
    void (*begin_frame)(int32_t n);
    void (*frame)(int32_t n);
    void (*after_present)();
    // 1 while a control is being bound, when every key goes to the binding.
    int (*rebinding_active)();
    // 1 while a text field of the menu has the keyboard.
    int (*ui_wants_text_input)();
};

void menu_calls_install(const MenuCalls& calls);
const MenuCalls& menu_calls();
