#include "port/src/menu/menu_script.h"

#include <SDL3/SDL_gamepad.h>
#include <SDL3/SDL_keyboard.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr size_t kItemChars = 159;

const char* const kTabs[] = {"graphics", "audio", "controls", "enhancements", "cheats",
                             "mods",     "versus", "developer", "help"};
const char* const kSlots[] = {"a",         "b",          "x",           "y",         "z",          "l",
                              "r",         "start",      "dpad_up",     "dpad_down", "dpad_left",  "dpad_right",
                              "lstick_up", "lstick_down", "lstick_left", "lstick_right", "cstick_up", "cstick_down",
                              "cstick_left", "cstick_right", "menu"};

std::vector<MenuScriptItem> g_items;

MenuScriptItem make_item(int frame, MenuScriptOp op, int first = 0, int second = 0, const std::string& text = {}) {
    MenuScriptItem item{};
    item.frame = frame;
    item.op = op;
    item.first_number = first;
    item.second_number = second;
    std::snprintf(item.text, sizeof item.text, "%s", text.c_str());
    return item;
}

int index_of(const char* const* names, size_t count, const std::string& name) {
    for (size_t i = 0; i < count; ++i)
        if (name == names[i]) return static_cast<int>(i);
    return -1;
}

// One item; false with the message written.
bool parse_item(const std::string& item, char* message, size_t size) {
    size_t colon = item.find(':');
    if (colon == std::string::npos) {
        std::snprintf(message, size, "menu script: '%s' is not FRAME:op", item.c_str());
        return false;
    }
    int frame = std::atoi(item.substr(0, colon).c_str());
    std::string rest = item.substr(colon + 1);
    size_t eq = rest.find('=');
    std::string op = rest.substr(0, eq);
    std::string arg = eq == std::string::npos ? std::string() : rest.substr(eq + 1);

    if (op == "open") g_items.push_back(make_item(frame, MenuScriptOp::Open));
    else if (op == "close") g_items.push_back(make_item(frame, MenuScriptOp::Close));
    else if (op == "toggle") g_items.push_back(make_item(frame, MenuScriptOp::Toggle));
    else if (op == "cancel") g_items.push_back(make_item(frame, MenuScriptOp::Cancel));
    else if (op == "shot") g_items.push_back(make_item(frame, MenuScriptOp::Shot));
    else if (op == "tab") {
        int tab = index_of(kTabs, sizeof kTabs / sizeof kTabs[0], arg);
        if (tab < 0) {
            std::snprintf(message, size,
                          "menu script: unknown tab '%s' (graphics audio controls enhancements cheats mods developer "
                          "help)",
                          arg.c_str());
            return false;
        }
        g_items.push_back(make_item(frame, MenuScriptOp::Tab, tab));
    } else if (op == "panel") g_items.push_back(make_item(frame, MenuScriptOp::Panel, std::atoi(arg.c_str())));
    else if (op == "scroll") g_items.push_back(make_item(frame, MenuScriptOp::Scroll, std::atoi(arg.c_str())));
    else if (op == "key") {
        std::string name = arg, suffix;
        size_t at = arg.rfind(':');
        if (at != std::string::npos) name = arg.substr(0, at), suffix = arg.substr(at + 1);
        if (name.size() > 47) name.resize(47);
        int code = static_cast<int>(SDL_GetScancodeFromName(name.c_str()));
        if (code == 0) {
            std::snprintf(message, size, "menu script: unknown key '%s'", name.c_str());
            return false;
        }
        if (suffix == "down") g_items.push_back(make_item(frame, MenuScriptOp::KeyDown, code));
        else if (suffix == "up") g_items.push_back(make_item(frame, MenuScriptOp::KeyUp, code));
        else {
            g_items.push_back(make_item(frame, MenuScriptOp::KeyDown, code));
            g_items.push_back(make_item(frame + 2, MenuScriptOp::KeyUp, code));
        }
    } else if (op == "capture") {
        std::string text = arg.substr(0, 31);
        size_t at = text.find(':');
        if (at == std::string::npos) {
            std::snprintf(message, size,
                          "menu script: capture expects SLOT:kb|pad (SLOT is a slot id like a, start, lstick_up, or "
                          "menu)");
            return false;
        }
        std::string slot_name = text.substr(0, at);
        int slot = index_of(kSlots, sizeof kSlots / sizeof kSlots[0], slot_name);
        if (slot < 0) {
            std::snprintf(message, size, "menu script: unknown slot '%s'", slot_name.c_str());
            return false;
        }
        g_items.push_back(make_item(frame, MenuScriptOp::Capture, slot, text.substr(at + 1) == "kb" ? 1 : 0));
    } else if (op == "toast") g_items.push_back(make_item(frame, MenuScriptOp::Toast, 0, 0, arg));
    else if (op == "vpad") {
        bool ok = arg == "attach" || arg == "detach" || arg.rfind("up:", 0) == 0 || arg.rfind("down:", 0) == 0;
        if (!ok) {
            std::snprintf(message, size,
                          "menu script: vpad expects attach, detach, down:<button> or up:<button> (SDL gamepad button "
                          "names)");
            return false;
        }
        if (arg.rfind("down:", 0) == 0 &&
            SDL_GetGamepadButtonFromString(arg.c_str() + 5) == SDL_GAMEPAD_BUTTON_INVALID) {
            std::snprintf(message, size, "menu script: unknown gamepad button '%s'", arg.c_str() + 5);
            return false;
        }
        g_items.push_back(make_item(frame, MenuScriptOp::Vpad, 0, 0, arg));
    } else if (op == "cheat") g_items.push_back(make_item(frame, MenuScriptOp::Cheat, 0, 0, arg));
    else if (op == "vscheck") g_items.push_back(make_item(frame, MenuScriptOp::VsCheck, 0, 0, arg));
    else if (op == "debugmenu") {
        static const char* const kModes[] = {"open", "leave", "raw", "rawleave"};
        int mode = index_of(kModes, 4, arg);
        if (mode < 0) {
            std::snprintf(message, size, "menu script: debugmenu=open|leave|raw|rawleave, not '%s'", arg.c_str());
            return false;
        }
        g_items.push_back(make_item(frame, MenuScriptOp::DebugMenu, mode + 1));
    } else if (op == "disc") {
        if (arg != "change" && arg != "verify") {
            std::snprintf(message, size, "menu script: disc=change|verify, not '%s'", arg.c_str());
            return false;
        }
        g_items.push_back(make_item(frame, MenuScriptOp::Disc, arg == "verify" ? 1 : 0));
    } else if (op == "versus") {
        if (arg != "start" && arg != "back") {
            std::snprintf(message, size, "versus=start or versus=back");
            return false;
        }
        g_items.push_back(make_item(frame, MenuScriptOp::Versus, 0, 0, arg));
    } else if (op == "search") g_items.push_back(make_item(frame, MenuScriptOp::Search, 0, 0, arg));
    else if (op == "mouse") {
        int x = 0, y = 0;
        char tail = 0;
        if (std::sscanf(arg.c_str(), "%d:%d%c", &x, &y, &tail) != 2) {
            std::snprintf(message, size, "menu script: mouse=X:Y");
            return false;
        }
        g_items.push_back(make_item(frame, MenuScriptOp::Mouse, x, y));
    } else {
        std::snprintf(message, size, "menu script: unknown op '%s'", op.c_str());
        return false;
    }
    return true;
}

}  // namespace

int menu_script_parse(const char* text, char* message, size_t message_size) {
    g_items.clear();
    if (!text) return 0;
    const char* p = text;
    while (*p) {
        const char* end = std::strchr(p, ',');
        size_t len = end ? static_cast<size_t>(end - p) : std::strlen(p);
        if (len > kItemChars) {
            std::snprintf(message, message_size, "menu script: item too long");
            return -1;
        }
        if (!parse_item(std::string(p, len), message, message_size)) return -1;
        p += len;
        if (*p == ',') ++p;
    }
    return 0;
}

const std::vector<MenuScriptItem>& menu_script_items() {
    return g_items;
}
