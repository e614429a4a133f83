/*
 * Plays a timed list of menu actions, written as comma-separated FRAME:op=argument items, for
 * example "60:open,90:tab=audio". The parser turns the text into entries of one shared list, and
 * the run function, given a frame number, carries out the entries that have come due. Actions that
 * take time put a further entry with a later frame on the same list while it is being run, which
 * is how a button is let go, a page is wheeled down step by step and a disc change waits its turn.
 * Most mistakes in the text are refused while it is read, so the actions themselves do little
 * checking.
 */
#include "port/src/menu/menu_script.h"

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_gamepad.h>
#include <SDL3/SDL_joystick.h>
#include <SDL3/SDL_keyboard.h>
#include <SDL3/SDL_timer.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "platform/base/env_switches.h"
#include "platform/start/platform.h"
#include "port/src/disc/disc_choice.h"
#include "port/src/disc/disc_verify.h"
#include "port/src/menu/cheat_actions.h"
#include "port/src/cheats/cheat_state.h"
#include "port/src/menu/menu_gamecheck.h"
#include "port/src/menu/debug_menu_boot.h"
#include "port/src/menu/key_events.h"
#include "port/src/menu/menu_item_places.h"
#include "port/src/menu/pointer_events.h"
#include "port/src/menu/menu_capture.h"
#include "port/src/menu/menu_search.h"
#include "port/src/menu/menu_state.h"
#include "port/src/menu/menu_window.h"
#include "port/src/online/vso_session.h"
#include "port/src/overlay/notices.h"
#include "port/src/system/whole_number.h"

namespace {

// The limit for one whole item, frame number and op included but not its comma. A longer item is
// refused, not cut.
constexpr size_t kItemChars = 159;

// The position in this list is the tab number that tab() writes into the menu's state and compares
// with kTabDeveloper, so the order has to stay that of the menu's own tab numbers. "audio", for
// instance, gives 1.
const char* const kTabs[] = {"graphics", "audio", "controls", "enhancements", "cheats",
                             "mods",     "versus", "developer", "help"};
// The position here is the slot number handed to menu_capture_start, so entries may not be
// reordered on their own. The names "menu" and "ff" are absent because the parser gives them their
// own constants.
const char* const kSlots[] = {"a",         "b",          "x",           "y",         "z",          "l",
                              "r",         "start",      "dpad_up",     "dpad_down", "dpad_left",  "dpad_right",
                              "lstick_up", "lstick_down", "lstick_left", "lstick_right", "cstick_up", "cstick_down",
                              "cstick_left", "cstick_right"};

// wheelto= turns a notch every this many frames, so that the page has drawn where the
// notch before it left the item, and gives up after this many notches.
constexpr int32_t kWheelToFrames = 2;
// With two frames between notches, a search that fails ends about 120 frames after it began.
constexpr int32_t kWheelToNotches = 60;

// vpad() uses an SDL gamepad button's value directly as the index of a joystick button, so the
// button count has to be above the highest value a script may press.
constexpr int kScriptPadAxes = 6;
constexpr int kScriptPadButtons = 26;

// Entries stay in place after they have run, marked done, until the next parse clears the list.
// Removing one during a run would shift the indexes that menu_script_run is walking.
std::vector<MenuScriptItem> g_items;

// The joystick pointer tells whether the script's gamepad is there: null means not attached, and
// vpad() then ignores presses and releases.
struct ScriptPad {
    SDL_JoystickID id = 0;
    SDL_Joystick* joystick = nullptr;
};

ScriptPad g_pad;

// A key or a button a script presses is let go this many frames later.
constexpr int32_t kLetGoFrames = 2;

// The frame n frames after this one, or the last frame there is.
int32_t frames_later(int32_t frame, int32_t n) { return frame > INT32_MAX - n ? INT32_MAX : frame + n; }

void push_key(int32_t scancode, bool down) { menu::key_event_push(static_cast<SDL_Scancode>(scancode), down); }

// Text typed through the window, as the keyboard's text input gives it to the field in
// focus. The event carries a pointer, so each text is kept for the rest of the run.
void push_text(const char* text) {
    // A deque, since adding at its end leaves the strings already in it where they are. In a
    // vector, growth would move them, and the pointer in an event still waiting in SDL's queue
    // could dangle.
    static std::deque<std::string> typed;
    typed.emplace_back(text);
    SDL_Event e{};
    e.type = SDL_EVENT_TEXT_INPUT;
    e.text.timestamp = SDL_GetTicksNS();
    SDL_Window* window = platform_get_window();
    // Without a window the event goes out with window ID 0, which in SDL names no window.
    e.text.windowID = window ? SDL_GetWindowID(window) : 0;
    e.text.text = typed.back().c_str();
    SDL_PushEvent(&e);
}

void push_mouse(int32_t x, int32_t y) { menu::pointer_motion_push(static_cast<float>(x), static_cast<float>(y)); }

// The left button at a point of the window, as the mouse sends it.
void push_button(int32_t x, int32_t y, bool down) {
    menu::pointer_button_push(static_cast<float>(x), static_cast<float>(y), down);
}

// A click on the middle of a named item where the menu last drew it, its button let go
// two frames later as click= does.
void click_on(const MenuScriptItem& item) {
    float x = 0, y = 0;
    // The place is looked up when the item runs, not when the script is read, so the click follows
    // the layout of the moment. A name that is not drawn gives a message and no click.
    if (!menu::item_place_middle(item.text, &x, &y)) {
        std::printf("[menu] clickon=%s: the menu shows nothing of that name to click\n", item.text);
        return;
    }
    std::printf("[menu] clickon=%s: clicked at %.0f:%.0f\n", item.text, x, y);
    // The pointer moves first, so that the press lands on an item the pointer is already over.
    menu::pointer_motion_push(x, y);
    menu::pointer_button_push(x, y, true);
    MenuScriptItem up = item;
    up.frame = frames_later(item.frame, kLetGoFrames);
    up.op = MenuScriptOp::MouseUp;
    // The release is an ordinary MouseUp entry with whole-number coordinates, so the fraction is
    // dropped: a middle at 210.5 is pressed there and released at 210.
    up.first_number = static_cast<int32_t>(x);
    up.second_number = static_cast<int32_t>(y);
    // The copy comes from an entry already marked done, and left that way it would be skipped and
    // the button would stay down.
    up.done = false;
    menu_script_push(up);
}

// The frame the script runs now: an item put off runs at the next.
int32_t g_frame = 0;

// The page goes down a notch of the wheel at a time, as a player turns it while
// looking for an item, until the item is drawn whole in view.
void wheel_to(const MenuScriptItem& item) {
    // Looked at before the notch limit, so an item that the sixtieth notch brought into view still
    // counts as found. An item in view from the start is reported after 0 notches.
    if (menu::item_place_whole(item.text)) {
        std::printf("[menu] wheelto=%s: in view after %d notch%s\n", item.text, item.second_number,
                    item.second_number == 1 ? "" : "es");
        return;
    }
    // For this op second_number counts the notches turned so far. The parser starts it at 0 and
    // each new entry carries it one higher.
    if (item.second_number >= kWheelToNotches) {
        std::printf("[menu] wheelto=%s: not in view after %d notches\n", item.text, kWheelToNotches);
        return;
    }
    // Over no page (the menu closed, or not yet drawn) a notch would turn nothing.
    float x = 0, y = 0;
    if (!menu::menu_window_page_middle(&x, &y)) {
        std::printf("[menu] wheelto=%s: the menu shows no page to turn the wheel over\n", item.text);
        return;
    }
    menu::pointer_motion_push(x, y);
    // A negative turn goes down the page, as in wheel=, so an item above the present view is not
    // reached this way.
    menu::pointer_wheel_push(x, y, -1);
    MenuScriptItem next = item;
    // Counted from the frame running now, not from the item's own. If the item ran late, its own
    // frame plus two could already be past, and the next notch would turn in this same pass,
    // before the page is drawn again.
    next.frame = frames_later(g_frame, kWheelToFrames);
    next.second_number = item.second_number + 1;
    next.done = false;
    menu_script_push(next);
}

// Attaching twice or detaching with no pad does nothing. The pad stays attached between items, so
// a script attaches once, sends its down: and up: items, then detaches.
void vpad(const std::string& arg) {
    if (arg == "attach") {
        if (g_pad.joystick) return;
        platform_set_background_input(true);
        SDL_VirtualJoystickDesc desc;
        // Clears the description and fills in the size by which SDL recognises the structure, so
        // it has to come before the fields are set.
        SDL_INIT_INTERFACE(&desc);
        desc.type = SDL_JOYSTICK_TYPE_GAMEPAD;
        desc.naxes = kScriptPadAxes;
        desc.nbuttons = kScriptPadButtons;
        desc.name = "Script gamepad";
        g_pad.id = SDL_AttachVirtualJoystick(&desc);
        g_pad.joystick = g_pad.id ? SDL_OpenJoystick(g_pad.id) : nullptr;
        std::printf("[menu] virtual gamepad %s\n", g_pad.joystick ? "attached" : "could not be attached");
    } else if (arg == "detach") {
        if (!g_pad.joystick) return;
        // The handle is closed before its device is taken away, and the reset of g_pad afterwards
        // lets a later attach start afresh.
        SDL_CloseJoystick(g_pad.joystick);
        SDL_DetachVirtualJoystick(g_pad.id);
        g_pad = ScriptPad{};
    } else if (g_pad.joystick) {
        bool down = arg.rfind("down:", 0) == 0;
        // Skips the prefix to reach the button's name: 5 characters for "down:", 3 for "up:". The
        // parser lets no other form through to here.
        SDL_GamepadButton button = SDL_GetGamepadButtonFromString(arg.c_str() + (down ? 5 : 3));
        // The parser looks up the name for down: but not for up:, so an unknown name can still
        // arrive here. Its value is no index and is dropped.
        if (button != SDL_GAMEPAD_BUTTON_INVALID) SDL_SetJoystickVirtualButton(g_pad.joystick, button, down);
    }
}

// Switches tabs and opens the menu. The Developer tab is refused while it is hidden; the menu then
// still opens, with its tab, panel and search left as they were.
void tab(int32_t tab_number) {
    using namespace menu;
    bool refused = tab_number == kTabDeveloper && !menu_tab_visible(kTabDeveloper);
    MenuState& s = menu_state();
    if (!refused) {
        s.panel = 1;
        s.tab = s.requested_tab = tab_number;
        s.focus_tab = -1;
        menu_search_clear();
    }
    menu_set_open(true);
    if (refused) std::printf("[menu] the Developer tab needs --developer\n");
}

// A verify starts at once, even while a changed disc is being checked, and does nothing when there
// is no image path. A change waits for a check in progress, but one that meets an earlier change
// still without an answer is reported and dropped.
void disc(const MenuScriptItem& item) {
    const bool verify = item.first_number != 0;
    if (!verify && disc_change_checking() && g_frame < INT32_MAX) {
        // The answer before it is still being checked, which takes as long as the image's
        // files take to read: the change waits for it, so that a script means one thing
        // however fast the machine reads.
        MenuScriptItem later = item;
        // One frame on, so menu_script_run passes over the new entry in this pass and tries it at
        // a later frame. At the last frame there is no later one: adding 1 would overflow, which
        // is why the condition above rules that frame out.
        later.frame = g_frame + 1;
        later.done = false;
        menu_script_push(later);
        return;
    }
    if (verify) {
        const char* path = disc_image_path();
        if (path && *path) disc_verify_start(path);
        return;
    }
    if (!platform::env_switch(platform::EnvSwitch::DiscDialog))
        std::printf("[menu] disc=change needs PORT_DISC_DIALOG (a script never opens a real file dialog)\n");
    else if (disc_change_pending())
        std::printf("[menu] disc=change ignored: the Change disc before it has no answer yet\n");
    else disc_change_begin(platform_get_window());
}

void run_item(const MenuScriptItem& item) {
    using namespace menu;
    switch (item.op) {
        case MenuScriptOp::Open: menu_set_open(true); break;
        case MenuScriptOp::Close: menu_set_open(false); break;
        case MenuScriptOp::Toggle: menu_set_open(!menu_is_open()); break;
        case MenuScriptOp::Tab: tab(item.first_number); break;
        // The panel is either 0 or 1, so panel=5 means the same as panel=1.
        case MenuScriptOp::Panel: menu_state().panel = item.first_number != 0 ? 1 : 0; break;
        case MenuScriptOp::KeyDown: push_key(item.first_number, true); break;
        case MenuScriptOp::KeyUp: push_key(item.first_number, false); break;
        case MenuScriptOp::Capture: menu_capture_start(item.first_number, item.second_number == 1); break;
        case MenuScriptOp::Cancel: menu_capture_cancel(); break;
        // The text goes in as an argument, not as the format, so a percent sign in it is shown as
        // written.
        case MenuScriptOp::Toast: menu_toast("%s", item.text); break;
        case MenuScriptOp::Shot: menu_request_screenshot(); break;
        case MenuScriptOp::Vpad: vpad(item.text); break;
        case MenuScriptOp::Scroll: menu_state().scroll_request = static_cast<float>(item.first_number); break;
        case MenuScriptOp::DebugMenu: debug_menu_request(item.first_number); break;
        case MenuScriptOp::Disc: disc(item); break;
        case MenuScriptOp::Search: menu_set_search(item.text); break;
        case MenuScriptOp::Text: push_text(item.text); break;
        case MenuScriptOp::Mouse: push_mouse(item.first_number, item.second_number); break;
        case MenuScriptOp::MouseDown:
            // The move comes before the press, so one click= item needs no mouse= item ahead of
            // it.
            push_mouse(item.first_number, item.second_number);
            push_button(item.first_number, item.second_number, true);
            break;
        case MenuScriptOp::MouseUp: push_button(item.first_number, item.second_number, false); break;
        case MenuScriptOp::ClickOn: click_on(item); break;
        case MenuScriptOp::WheelTo: wheel_to(item); break;
        case MenuScriptOp::Wheel:
            // The wheel turns what stands under the pointer: it moves there first.
            push_mouse(item.first_number, item.second_number);
            // The two number fields hold the point, so the notches travel as text. The parser has
            // already held them to -100 to 100 without 0, which makes atoi enough here.
            menu::pointer_wheel_push(static_cast<float>(item.first_number), static_cast<float>(item.second_number),
                                     static_cast<float>(std::atoi(item.text)));
            break;
        case MenuScriptOp::Cheat: {
            char error[kCheatMessageBytes];
            // The parser has already put this command through cheat_command, but running it can
            // still fail. The message is then printed and the script goes on.
            if (cheat_command_run(item.text, error, sizeof error) != 0) std::printf("%s\n", error);
            break;
        }
        case MenuScriptOp::VsCheck: {
            char error[kCheatMessageBytes];
            menu_script_vscheck(item.text, 1, error, sizeof error);
            break;
        }
        case MenuScriptOp::Versus:
            // The parser lets through only "start" and "back", so anything else here is "start".
            if (std::strcmp(item.text, "back") == 0) vso_back_to_game();
            else vso_start_request();
            break;
    }
}

MenuScriptItem make_item(int frame, MenuScriptOp op, int first = 0, int second = 0, const std::string& text = {}) {
    MenuScriptItem item{};
    item.frame = frame;
    item.op = op;
    item.first_number = first;
    item.second_number = second;
    // Text too long for the item's array is cut without a word. Ops for which a cut text would
    // mean something else, such as text= and clickon=, check the length before they call this.
    std::snprintf(item.text, sizeof item.text, "%s", text.c_str());
    return item;
}

// The match is exact, capitals included, and -1 means not found. Callers store the index as a
// number with a meaning, so the order of the names matters.
int index_of(const char* const* names, size_t count, const std::string& name) {
    for (size_t i = 0; i < count; ++i)
        if (name == names[i]) return static_cast<int>(i);
    return -1;
}

// One item; false with the message written.
bool parse_item(const std::string& item, char* message, size_t size) {
    // Only the first colon splits off the frame, as arguments hold colons of their own.
    // "120:key=Return:down" gives frame 120, op "key" and argument "Return:down"; without an
    // equals sign the argument is empty.
    size_t colon = item.find(':');
    if (colon == std::string::npos) {
        std::snprintf(message, size, "menu script: '%s' is not FRAME:op", item.c_str());
        return false;
    }
    // Read whole, not with atoi: "10x" would be frame 10, and a word frame 0.
    int32_t frame = 0;
    if (!read_whole_number(item.substr(0, colon).c_str(), &frame)) {
        std::snprintf(message, size, "menu script: FRAME is not a number from 0 to %d in '%s'", INT32_MAX,
                      item.c_str());
        return false;
    }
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
            // The list names every tab the script takes, the versus tab among them.
            std::snprintf(message, size,
                          "menu script: unknown tab '%s' (graphics audio controls enhancements cheats mods versus "
                          "developer help)",
                          arg.c_str());
            return false;
        }
        // The Developer tab is accepted here even when hidden, because whether it may be shown is
        // asked when the item runs.
        g_items.push_back(make_item(frame, MenuScriptOp::Tab, tab));
    } else if (op == "panel" || op == "scroll") {
        // Read whole, as the frame is: atoi would take "abc" as 0 and hide the panel or scroll to the top.
        int32_t number = 0;
        if (!read_whole_number(arg.c_str(), &number)) {
            std::snprintf(message, size, "menu script: %s is not a number from 0 to %d in '%s'", op.c_str(),
                          INT32_MAX, item.c_str());
            return false;
        }
        g_items.push_back(make_item(frame, op == "panel" ? MenuScriptOp::Panel : MenuScriptOp::Scroll, number));
    } else if (op == "key") {
        std::string name = arg, suffix;
        // What follows the last colon says whether the key is only pressed or only let go. With no
        // suffix the item becomes two entries: 100:key=Return presses at frame 100 and lets go at
        // 102.
        size_t at = arg.rfind(':');
        if (at != std::string::npos) name = arg.substr(0, at), suffix = arg.substr(at + 1);
        if (name.size() > 47) name.resize(47);
        int code = static_cast<int>(SDL_GetScancodeFromName(name.c_str()));
        // SDL answers 0, its unknown scancode, for a name it does not know.
        if (code == 0) {
            std::snprintf(message, size, "menu script: unknown key '%s'", name.c_str());
            return false;
        }
        if (suffix == "down") g_items.push_back(make_item(frame, MenuScriptOp::KeyDown, code));
        else if (suffix == "up") g_items.push_back(make_item(frame, MenuScriptOp::KeyUp, code));
        else {
            g_items.push_back(make_item(frame, MenuScriptOp::KeyDown, code));
            // Two frames later, or at the last frame there is.
            g_items.push_back(make_item(frames_later(frame, kLetGoFrames), MenuScriptOp::KeyUp, code));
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
        // These two names are not in kSlots, so the lookup gave -1 for them. Their constants have
        // to replace it before the test for an unknown slot.
        if (slot_name == "menu") slot = menu::kCaptureMenuKey;
        else if (slot_name == "ff") slot = menu::kCaptureFastForward;
        if (slot == -1) {
            std::snprintf(message, size, "menu script: unknown slot '%s'", slot_name.c_str());
            return false;
        }
        // The second number is 1 for the keyboard and 0 for the pad, and run_item compares it with
        // 1.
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
    } else if (op == "cheat") {
        // Called with 0 here and through cheat_command_run when the item is due. A refusal here
        // stops the whole script before it starts, with the message left to cheat_command.
        if (cheat_command(arg.c_str(), 0, message, size) != 0) return false;
        g_items.push_back(make_item(frame, MenuScriptOp::Cheat, 0, 0, arg));
    } else if (op == "vscheck") {
        if (menu_script_vscheck(arg.c_str(), 0, message, size) != 0) return false;
        g_items.push_back(make_item(frame, MenuScriptOp::VsCheck, 0, 0, arg));
    } else if (op == "debugmenu") {
        static const char* const kModes[] = {"open", "leave", "raw", "rawleave"};
        int mode = index_of(kModes, 4, arg);
        if (mode < 0) {
            std::snprintf(message, size, "menu script: debugmenu=open|leave|raw|rawleave, not '%s'", arg.c_str());
            return false;
        }
        // The request numbers start at 1, in the order of kModes: open is 1, leave 2, raw 3 and
        // rawleave 4.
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
    else if (op == "text") {
        // Typed cut short, a path would name another file: a longer text is refused.
        if (arg.size() >= sizeof(MenuScriptItem::text)) {
            std::snprintf(message, size, "menu script: text= takes up to %zu characters, not %zu",
                          sizeof(MenuScriptItem::text) - 1, arg.size());
            return false;
        }
        g_items.push_back(make_item(frame, MenuScriptOp::Text, 0, 0, arg));
    }
    else if (op == "mouse" || op == "click" || op == "wheel") {
        // Read whole, as the frame is, with a minus sign allowed (a place left of or above
        // the window): sscanf would wrap 4294967297 to 1 and take blanks. The wheel's
        // notches come after the point.
        std::string point = arg, turn;
        if (op == "wheel") {
            // The notches are split off at the last colon, so 400:300:-3 leaves the point 400:300
            // and the turn -3. With no colon both parts stay empty and the test below refuses the
            // item.
            const size_t last = arg.rfind(':');
            point = last == std::string::npos ? std::string() : arg.substr(0, last);
            turn = last == std::string::npos ? std::string() : arg.substr(last + 1);
        }
        const size_t colon = point.find(':');
        int32_t x = 0, y = 0, notches = 0;
        if (colon == std::string::npos || !read_signed_whole_number(point.substr(0, colon).c_str(), &x) ||
            !read_signed_whole_number(point.substr(colon + 1).c_str(), &y) ||
            (op == "wheel" && (!read_signed_whole_number(turn.c_str(), &notches) || notches < -100 ||
                               notches > 100 || notches == 0))) {
            if (op == "wheel")
                std::snprintf(message, size,
                              "menu script: wheel=X:Y:NOTCHES, with 1 to 100 notches up the page or -1 to -100 down it");
            else std::snprintf(message, size, "menu script: %s=X:Y", op.c_str());
            return false;
        }
        if (op == "wheel") g_items.push_back(make_item(frame, MenuScriptOp::Wheel, x, y, std::to_string(notches)));
        else if (op == "mouse") g_items.push_back(make_item(frame, MenuScriptOp::Mouse, x, y));
        else {
            // The button goes down where the pointer moved to and up two frames later, as a key does.
            g_items.push_back(make_item(frame, MenuScriptOp::MouseDown, x, y));
            g_items.push_back(make_item(frames_later(frame, kLetGoFrames), MenuScriptOp::MouseUp, x, y));
        }
    } else if (op == "clickon" || op == "wheelto") {
        // A name cut short could match another item or none, so it is refused along with an empty
        // one.
        if (arg.empty() || arg.size() >= sizeof(MenuScriptItem{}.text)) {
            std::snprintf(message, size, "menu script: %s=NAME, a tab's title or a button's text of 1 to %zu "
                          "characters", op.c_str(), sizeof(MenuScriptItem{}.text) - 1);
            return false;
        }
        g_items.push_back(make_item(frame, op == "clickon" ? MenuScriptOp::ClickOn : MenuScriptOp::WheelTo, 0, 0, arg));
    } else {
        std::snprintf(message, size, "menu script: unknown op '%s'", op.c_str());
        return false;
    }
    return true;
}

}  // namespace

// Replaces the whole list, and a null text leaves it empty and counts as success. Returns -1 at
// the first bad item with the message written; the items read before it stay on the list. A comma
// at the very end is accepted, but an empty item between two commas is refused. Since a comma ends
// an item wherever it stands, an argument cannot contain one.
int menu_script_parse(const char* text, char* message, size_t message_size) {
    g_items.clear();
    menu::key_events_forget_modifiers();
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

// This is the live list, finished entries included. A later push may move its storage, so
// references to single entries should not be kept across one.
const std::vector<MenuScriptItem>& menu_script_items() {
    return g_items;
}

// Adds the entry as it is, without the parser's checks. Pushed during a run with a frame already
// reached, it runs later in that same pass.
void menu_script_push(const MenuScriptItem& item) { g_items.push_back(item); }

// Runs what is due in list order, not in order of frame. Frames may be skipped: if the call for
// 103 follows the one for 99, a key pressed at 100 and let go at 102 gets both now, the press
// first because it was queued first.
void menu_script_run(int32_t frame) {
    g_frame = frame;
    // An index and a size read anew each turn, because running an entry can lengthen the list and
    // move its storage, which would break iterators.
    for (size_t i = 0; i < g_items.size(); ++i) {
        if (g_items[i].done || g_items[i].frame > frame) continue;
        // Marked before it runs, so an action that queues a copy of its own entry has to clear the
        // mark on the copy.
        g_items[i].done = true;
        // A copy, not a reference: a push inside run_item could move the entries while the action
        // is still reading its text.
        MenuScriptItem item = g_items[i];  // an item may queue more
        run_item(item);
    }
}
