#pragma once
// The --menu-script queue: settings-menu operations at given game frames.
// Main thread only.
#include <cstddef>
#include <cstdint>
#include <vector>

enum class MenuScriptOp : int32_t {
    Open = 0, Close, Toggle, Tab, Panel, KeyDown, KeyUp, Capture, Cancel, Toast, Shot, Vpad, Cheat, Scroll,
    DebugMenu, Disc, VsCheck, Versus, Search, Mouse, MouseDown, MouseUp, ClickOn, Wheel, Text,
    WheelTo
};

struct MenuScriptItem {
    int32_t frame;
    MenuScriptOp op;
    int32_t first_number;
    int32_t second_number;  // wheelto: the notches turned so far
    char text[64];  // 63 characters kept
    bool done;
};

// "FRAME:op[=arg],..."; 0 on success, -1 with a "menu script: ..." sentence.
int menu_script_parse(const char* text, char* message, size_t message_size);
const std::vector<MenuScriptItem>& menu_script_items();
void menu_script_push(const MenuScriptItem& item);
// Runs every item not yet done whose frame has come, in queue order.
void menu_script_run(int32_t frame);
