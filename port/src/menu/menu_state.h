#pragma once
// The settings menu's core: its one state record, the tabs, start-up through the
// menu library's set-up callback, opening and closing, the toggle key, hold Back on a
// gamepad, the settings autosave, the fades, screenshots without the menu, and the
// frame timing history. Main thread only.
#include <cstddef>
#include <cstdint>

struct PlatformConfig;
struct PlatformEvent;
struct PlatformWindowSize;

namespace menu {

enum MenuTab : int32_t {
    kTabGraphics = 0,
    kTabAudio,
    kTabControls,
    kTabEnhancements,
    kTabCheats,
    kTabMods,
    kTabVersus,
    kTabDeveloper,
    kTabHelp,
    kTabCount
};

struct MenuTabInfo {
    const char* id;
    const char* title;
};

const MenuTabInfo& menu_tab_info(int32_t tab);
// -1 for an id that names no tab.
int32_t menu_tab_from_id(const char* id);
bool menu_tab_visible(int32_t tab);
// The visible tabs in sidebar order (Help last); answers their count.
int32_t menu_visible_tabs(int32_t out[kTabCount]);

struct MenuState {
    uint8_t open = 0;
    uint8_t panel = 1;
    int32_t tab = kTabGraphics;
    int32_t requested_tab = -1;
    float scroll_request = -1.0f;
    int32_t focus_tab = -1;
    int32_t focus_frame = -1;
    uint8_t focus_first = 0;
    int32_t frame = 0;
};

// The tab the window shows on its next frame: the requested one when it is
// visible, else the one on show.
int32_t menu_tab_shown_next(const MenuState& state);

inline constexpr int32_t kFrameHistory = 120;
inline constexpr double kOpenFadeSeconds = 0.18;
inline constexpr double kCloseFadeSeconds = 0.15;
inline constexpr uint64_t kAutosaveDelayNs = 700'000'000;
inline constexpr double kHoldBackSeconds = 1.0;
inline constexpr int32_t kScreenshotFrames = 4;

struct MenuFrameHistory {
    float interval_ms[kFrameHistory];
    float work_ms[kFrameHistory];
    int32_t next;
    int32_t count;
    double last_interval_ms;
    double last_work_ms;
};

MenuState& menu_state();
bool menu_ready();
const MenuFrameHistory& menu_frame_history();

// The window's fade: 0 hidden .. 1 shown; advanced once per window frame.
float menu_fade_advance();
// The fade's start requests that the window serves (navigation to the sidebar).
bool menu_take_open_request(bool* cursor_visible);

bool menu_is_open();
void menu_set_open(bool open);
// As when the pointer is over the menu: the mouse layer releases its held buttons
// and takes no events until it is set off again.
void menu_set_wants_mouse(bool on);
void menu_set_open_ex(bool open, bool with_sound);
void menu_open_tab(const char* id);
void menu_request_screenshot();
bool menu_ui_hidden();

// Hold Back's timer: feeds one step and answers whether it triggered.
struct HoldBackTimer {
    double held_seconds = 0.0;
    bool triggered = false;
    bool step(bool held, double dt);
};

// The settings autosave's watch, fed each open menu frame with the settings
// generation: answers true on the step that should write the file, the first one
// more than 0.7 s after the last change, so a slider dragged for seconds writes once.
struct SettingsAutosave {
    uint32_t generation = 0;
    uint64_t change_ns = 0;  // 0: no change waits
    bool step(uint32_t now_generation, uint64_t now_ns);
};

// The value text that the restart notes compare ("%g" floats, "%d" integers, texts).
void menu_value_text(const char* key, char* out, size_t size);
// Whether the key has a start value recorded by menu_init and it differs from now.
bool menu_start_value_differs(const char* key);

void menu_imgui_setup(const PlatformWindowSize* size);

}  // namespace menu

void menu_fill_platform_config(PlatformConfig* config);
// Self-test hooks: the toggle key's scancode, and the menu library's flag that a
// text field has the keyboard (set directly; only with a context).
int32_t menu_test_toggle_scancode();
// The scancode of menu.toggle_key, 0 when the text names no key.
int32_t menu_toggle_key_scancode();
// The menu key's name as the footer offers it: the key's own name, empty when
// menu.toggle_key names no key (nothing would toggle the menu).
const char* menu_toggle_key_name();
// 1 while Back is held on any gamepad (what the hold-Back shortcut sees).
int32_t menu_back_held();
// How often a fresh hold-Back timer fires over count samples (held flag, seconds).
int32_t menu_back_hold_replay(const bool* held, const double* seconds, int32_t count);
void menu_test_set_text_input(bool on);
void menu_init();
void menu_close();
