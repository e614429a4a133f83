/*
 * Keeps the menu's open state, fade, frame timing and waiting requests in one static record,
 * g_core, and moves it on once per frame. The library callback menu_imgui_setup sets ready, and
 * until then opening and the frame functions do nothing; menu_init records the restart values only
 * when that callback has already run. A frame goes through menu_begin_frame, which stamps its
 * start, menu_frame, which does the work and draws, and menu_after_present, which files the
 * timing. The toggle key, hold Back and tab requests all end in menu_set_open_ex, the one place
 * that ties the open flag to the fade, input blocking and the save on closing.
 */
#include "port/src/menu/menu_state.h"

#include "platform/imgui/imgui_glue.h"

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_gamepad.h>
#include <SDL3/SDL_keyboard.h>
#include <SDL3/SDL_timer.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"
#include "platform/start/platform.h"
#include "port/src/crash/crash_handler.h"
#include "port/src/disc/disc_verify.h"
#include "port/src/input/input.h"
#include "port/src/menu/menu_capture.h"
#include "port/src/menu/menu_developer.h"
#include "port/src/menu/menu_device_note.h"
#include "port/src/menu/menu_disc_hold.h"
#include "port/src/menu/menu_frame.h"
#include "port/src/menu/menu_gamepad.h"
#include "port/src/menu/menu_look.h"
#include "port/src/menu/menu_notice.h"
#include "port/src/menu/menu_page_versus.h"
#include "port/src/menu/menu_pages.h"
#include "port/src/menu/menu_script.h"
#include "port/src/menu/menu_search.h"
#include "port/src/menu/menu_sound.h"
#include "port/src/menu/menu_versus_overlay.h"
#include "port/src/menu/menu_versus_press.h"
#include "port/src/menu/menu_versus_screens.h"
#include "port/src/menu/menu_window.h"
#include "port/src/overlay/menu_calls.h"
#include "port/src/overlay/notices.h"
#include "port/src/settings/settings.h"
#include "port/src/system/os_services.h"
#include "port/src/system/paths.h"
#include "port/src/system/screenshot.h"
#include "port/src/trace/traces.h"

namespace menu {
namespace {

// How often the run's end looks again at a chosen image's file check.
constexpr uint32_t kDiscCheckPollMs = 10;


constexpr const char* kVersionText = "v0.1.0";
constexpr float kDefaultPointHeight = 960.0f;
constexpr uint64_t kNsPerSecond = 1'000'000'000;
// The recorded and the current value are both formatted into buffers of this size, so a long text
// is cut alike on both sides, at 1099 characters.
constexpr size_t kValueTextBytes = 1100;

// Indexed by MenuTab, so the rows must stand in the order of that enum. The ids are what
// menu_tab_from_id matches, the titles are for display.
const MenuTabInfo kTabs[kTabCount] = {
    {"graphics", "Graphics"}, {"audio", "Audio"},   {"controls", "Controls"},   {"enhancements", "Enhancements"},
    {"cheats", "Cheats"},     {"mods", "Mods"},     {"versus", "Versus"},       {"developer", "Developer"},
    {"help", "Help"},
};

// direction is +1 while opening, -1 while closing and 0 at rest, when alpha simply follows the
// open state.
struct Fade {
    float alpha = 0.0f;
    int32_t direction = 0;
    uint64_t start_ns = 0;
    float start_alpha = 0.0f;
};

struct Core {
    MenuState state;
    bool ready = false;
    // A tab asked for before the menu was ready; menu_frame takes it on its first run. -1 when
    // none waits, and a later request replaces an earlier one.
    int32_t pending_tab = -1;
    std::vector<std::pair<std::string, std::string>> start_values;
    // Cache of the looked-up toggle key: -1 before the first lookup, 0 when the setting names no
    // key.
    int32_t toggle_scancode = -1;
    uint32_t toggle_generation = 0;
    HoldBackTimer hold_back;
    uint64_t previous_frame_ns = 0;
    SettingsAutosave autosave;
    Fade fade;
    bool open_request = false;
    bool open_request_cursor = false;
    int32_t screenshot_countdown = 0;
    // Set by a screenshot request and cleared once the shot was tried; menu_frame leaves out the
    // menu window meanwhile.
    bool ui_hidden = false;
    uint64_t frame_start_ns = 0;
    uint64_t previous_start_ns = 0;
    MenuFrameHistory history{};
};

Core g_core;

uint64_t now_ns() { return SDL_GetTicksNS(); }

bool has_context() { return ImGui::GetCurrentContext() != nullptr; }

// Looks the key name up again only when the settings generation has moved, so a changed binding
// counts from the next call while ordinary key presses cost no name search.
int32_t toggle_scancode() {
    uint32_t generation = settings_generation();
    if (g_core.toggle_scancode < 0 || generation != g_core.toggle_generation) {
        const char* name = settings_get_string("menu.toggle_key");
        g_core.toggle_scancode = name && *name ? static_cast<int32_t>(SDL_GetScancodeFromName(name)) : 0;
        g_core.toggle_generation = generation;
    }
    return g_core.toggle_scancode;
}

// Starts from the alpha on show, so turning round in mid-fade does not jump: closing at 0.6 falls
// from 0.6, not from 1.
void start_fade(int32_t direction) {
    g_core.fade.direction = direction;
    g_core.fade.start_ns = now_ns();
    g_core.fade.start_alpha = g_core.fade.alpha;
}

// SDL hands over the id array and the caller frees it, which is why the loop ends through held and
// not through a return. A pad that is not opened gives null and is passed over.
bool any_pad_back() {
    int count = 0;
    SDL_JoystickID* ids = SDL_GetGamepads(&count);
    bool held = false;
    for (int i = 0; ids && i < count && !held; ++i) {
        SDL_Gamepad* pad = SDL_GetGamepadFromID(ids[i]);
        held = pad && SDL_GetGamepadButton(pad, SDL_GAMEPAD_BUTTON_BACK);
    }
    SDL_free(ids);
    return held;
}

void hold_back_frame(uint64_t now) {
    double dt = static_cast<double>(now - g_core.previous_frame_ns) / kNsPerSecond;
    // Moved on before the setting is tested; otherwise the first step after switching the shortcut
    // on would count all the time it was off as one long hold.
    g_core.previous_frame_ns = now;
    if (settings_get_int("menu.gamepad_open") == 0) return;
    if (!g_core.hold_back.step(any_pad_back(), dt)) return;
    bool opening = !g_core.state.open;
    menu_set_open_ex(opening, true);
    menu_toast("%s", opening ? "Menu opened (hold Back to close)" : "Menu closed");
}

void autosave(uint64_t now) {
    // The step stands first in the test so that the timer follows the generation even when nothing
    // is unsaved.
    if (g_core.autosave.step(settings_generation(), now) && settings_has_unsaved_changes()) settings_save();
}

// The shot falls on the fourth menu_frame call after the request, so three frames are drawn
// without the menu window before it. It runs ahead of the drawing in menu_frame, and the menu is
// back in that same frame.
void screenshot_frame() {
    if (g_core.screenshot_countdown <= 0) return;
    if (--g_core.screenshot_countdown != 0) return;
    char path[kOsPathMax + 1];
    PathText folder_why;
    char why[kScreenshotErrorBytes] = "";
    if (!menu_screenshot_path(path, sizeof path, &folder_why)) {
        menu_toast_path(PathText().add("Screenshot failed: ").add(folder_why));
    } else {
        const bool saved = screenshot_save_png(path, why, sizeof why) != 0;
        if (!saved) std::remove(path);  // the name taken for it, empty
        menu_toast_path(menu_screenshot_toast(path, saved, why));
    }
    // Reached on success and on failure alike; a failed shot that skipped this would leave the
    // menu hidden.
    g_core.ui_hidden = false;
}

// The fields are set before the opening because menu_set_open_ex looks at focus_tab to decide
// whether to ask for sidebar navigation. With the menu already open that call returns at once and
// the fields alone switch the tab.
void apply_tab_request(int32_t tab, int32_t focus_frame) {
    MenuState& s = g_core.state;
    s.requested_tab = s.focus_tab = tab;
    s.focus_frame = focus_frame;
    s.panel = 1;
    menu_search_clear();
    menu_set_open_ex(true, false);
}

}  // namespace

// An index out of range, -1 included, answers the Help row, so the reference is valid for any
// input.
const MenuTabInfo& menu_tab_info(int32_t tab) { return kTabs[tab >= 0 && tab < kTabCount ? tab : kTabHelp]; }

int32_t menu_tab_from_id(const char* id) {
    for (int32_t t = 0; id && t < kTabCount; ++t)
        if (std::strcmp(kTabs[t].id, id) == 0) return t;
    return -1;
}

bool menu_tab_visible(int32_t tab) {
    if (tab < 0 || tab >= kTabCount) return false;
    return tab != kTabDeveloper || trace_developer_mode();
}

// Help is left out of the loop and added at the end, so there is at least one entry. Without
// developer mode the count is 8, with it 9.
int32_t menu_visible_tabs(int32_t out[kTabCount]) {
    int32_t n = 0;
    for (int32_t t = 0; t < kTabHelp; ++t)
        if (menu_tab_visible(t)) out[n++] = t;
    out[n++] = kTabHelp;
    return n;
}

// No request is -1, which is not a visible tab, so the current tab stands. A request for the
// Developer tab falls back in the same way while developer mode is off.
int32_t menu_tab_shown_next(const MenuState& state) {
    return menu_tab_visible(state.requested_tab) ? state.requested_tab : state.tab;
}

MenuState& menu_state() { return g_core.state; }
bool menu_ready() { return g_core.ready; }
const MenuFrameHistory& menu_frame_history() { return g_core.history; }

// Fires once per hold: steps of 0.25 s answer true on the fourth, then false until a step with the
// button up arms the timer again.
bool HoldBackTimer::step(bool held, double dt) {
    if (!held) {
        held_seconds = 0.0;
        triggered = false;
        return false;
    }
    held_seconds += dt;
    if (triggered || held_seconds < kHoldBackSeconds) return false;
    triggered = true;
    return true;
}

// Each new generation restarts the wait. With changes at 5.0 s and 5.5 s, the first step later
// than 6.2 s answers true, and clearing change_ns keeps the steps after it from answering again.
bool SettingsAutosave::step(uint32_t now_generation, uint64_t now_ns) {
    if (now_generation != generation) {
        generation = now_generation;
        change_ns = now_ns;
        return false;
    }
    if (change_ns == 0 || now_ns - change_ns <= kAutosaveDelayNs) return false;
    change_ns = 0;
    return true;
}

// A running fade is worked out from the clock, not from the number of calls, so its length does
// not depend on the frame rate. The open flag changes at once; only alpha lags behind it.
float menu_fade_advance() {
    Fade& f = g_core.fade;
    bool shown = g_core.state.open && g_core.state.panel;
    if (f.direction == 0) {
        f.alpha = shown ? 1.0f : 0.0f;
        return f.alpha;
    }
    double duration = f.direction > 0 ? kOpenFadeSeconds : kCloseFadeSeconds;
    double t = std::fmin(static_cast<double>(now_ns() - f.start_ns) / kNsPerSecond / duration, 1.0);
    float target = f.direction > 0 ? 1.0f : 0.0f;
    // The curve ends at 1 - 2^-10, about 0.999, so the last step sets the target itself and ends
    // the fade.
    if (t >= 1.0) {
        f.alpha = target;
        f.direction = 0;
    } else {
        // Fast at first, then slow: a tenth of the way through the time, half of the distance is
        // done.
        double eased = 1.0 - std::pow(2.0, -10.0 * t);
        f.alpha = static_cast<float>(f.start_alpha + (target - f.start_alpha) * eased);
    }
    return f.alpha;
}

// Answers a request once and clears it. cursor_visible is written in either case but means
// something only when the answer is true.
bool menu_take_open_request(bool* cursor_visible) {
    bool request = g_core.open_request;
    *cursor_visible = g_core.open_request_cursor;
    g_core.open_request = false;
    return request;
}

bool menu_is_open() { return g_core.state.open != 0; }

void menu_set_open(bool open) { menu_set_open_ex(open, false); }

// Repeated calls for the state already held do nothing, so no sound, save or log line comes twice.
// with_sound also chooses the animated fade; without it the menu appears or vanishes at once.
void menu_set_open_ex(bool open, bool with_sound) {
    MenuState& s = g_core.state;
    if (!g_core.ready || (s.open != 0) == open) return;
    s.open = open ? 1 : 0;
    if (with_sound) menu_sound_request(open ? kMenuSoundOpen : kMenuSoundClose);
    if (open) {
        if (with_sound) {
            start_fade(+1);
        } else {
            g_core.fade = Fade{.alpha = 1.0f};
        }
        menu_search_clear();
        menu_window_on_open();
        // Sidebar navigation is asked for only when no tab request has already claimed the focus.
        g_core.open_request = s.focus_tab < 0;
        g_core.open_request_cursor = with_sound;
        input_set_blocked(settings_get_int("menu.block_input") != 0);
        std::printf("[menu] opened on %s\n", menu_tab_info(menu_tab_shown_next(s)).title);
        return;
    }
    if (with_sound) start_fade(-1);
    else g_core.fade = Fade{};
    g_core.open_request = false;
    s.focus_tab = -1;
    s.focus_first = 0;
    menu_capture_cancel();
    menu_window_on_close();
    input_set_blocked(false);
    // autosave is stepped only while the menu is open, so a change made less than 0.7 s before
    // closing is written here.
    if (settings_has_unsaved_changes()) settings_save();
    std::printf("[menu] closed\n");
}

// An unknown or null id is ignored. Before the library is set up the tab is only remembered, since
// opening would be refused.
void menu_open_tab(const char* id) {
    int32_t tab = menu_tab_from_id(id);
    if (tab < 0) return;
    if (!g_core.ready) {
        g_core.pending_tab = tab;
        return;
    }
    apply_tab_request(tab, has_context() ? ImGui::GetFrameCount() : -1);
}

void menu_request_screenshot() {
    // A second request during the countdown is dropped, so it neither restarts the wait nor gives
    // a second picture.
    if (g_core.screenshot_countdown > 0) return;
    g_core.screenshot_countdown = kScreenshotFrames;
    g_core.ui_hidden = true;
    menu_window_step_aside();
}

bool menu_ui_hidden() { return g_core.ui_hidden; }

// An unknown key gives an empty text, and a size of 0 writes nothing at all.
void menu_value_text(const char* key, char* out, size_t size) {
    const SettingDesc* d = settings_find_descriptor(key);
    if (!d || size == 0) {
        if (size) out[0] = '\0';
        return;
    }
    if (d->type == SettingType::Text) std::snprintf(out, size, "%s", settings_get_string(key));
    else if (d->type == SettingType::Float) std::snprintf(out, size, "%g", settings_get_float(key));
    else std::snprintf(out, size, "%d", settings_get_int(key));
}

// Compares texts, not numbers, so floats that "%g" prints alike count as equal. A key without a
// recorded start value answers false.
bool menu_start_value_differs(const char* key) {
    for (const auto& [k, v] : g_core.start_values) {
        if (k != key) continue;
        char now[kValueTextBytes];
        menu_value_text(key, now, sizeof now);
        return v != now;
    }
    return false;
}

void menu_imgui_setup(const PlatformWindowSize* size) {
    ImGuiIO& io = ImGui::GetIO();
    // The menu keeps no files: its layout is rebuilt every frame from the settings.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_NavEnableGamepad;
    // Escape is the menu's Back key (the window owns it), and Ctrl+Tab switches its categories.
    ImGuiContext& g = *ImGui::GetCurrentContext();
    // A key chord of 0 switches off the library's own Ctrl+Tab window switching.
    g.ConfigNavWindowingKeyNext = 0;
    g.ConfigNavWindowingKeyPrev = 0;
    float points = size && size->height ? static_cast<float>(size->height) : kDefaultPointHeight;
    // Pixels per point: a window 960 points high with 1920 pixels gives 2. Missing or zero sizes
    // give 1, which also avoids a division by zero.
    float density = size && size->height && size->pixelHeight
                        ? static_cast<float>(size->pixelHeight) / static_cast<float>(size->height)
                        : 1.0f;
    menu_fonts_build(points, density);
    g_core.ready = true;
}

}  // namespace menu

using namespace menu;

void menu_fill_platform_config(PlatformConfig* config) { config->imguiInitCallback = menu_imgui_setup; }

void menu_init() {
    menu_calls_install({.open_tab = menu::menu_open_tab,
                        .set_open = menu::menu_set_open,
                        .is_open = menu::menu_is_open,
                        .begin_frame = menu_begin_frame,
                        .frame = menu_frame,
                        .after_present = menu_after_present,
                        .rebinding_active = menu_rebinding_active,
                        .ui_wants_text_input = menu_ui_wants_text_input});
    vso_auto_set_menu({.panel_press = vso_menu_test_press,
                       .stall_press = vso_stall_test_press,
                       .start_frames = menu::vso_menu_start_frames,
                       .end_frames = menu::vso_menu_end_frames,
                       .rules_frames = menu::vso_menu_rules_frames});
    crash_set_version(kVersionText);
    if (g_core.ready) {
        for (size_t i = 0; i < settings_count(); ++i) {
            const SettingDesc* d = settings_descriptor_at(i);
            // Only settings with the lowest restart bit set are recorded; menu_start_value_differs
            // later compares them with the values of the moment.
            if (!d || (d->restart & 1) == 0) continue;
            char text[kValueTextBytes];
            menu_value_text(d->key, text, sizeof text);
            g_core.start_values.emplace_back(d->key, text);
        }
    }
    // Without this the first hold-Back step would be measured from clock zero and could count as a
    // full second's hold.
    g_core.previous_frame_ns = now_ns();
}

void menu_close() {
    if (g_core.state.open) menu_set_open_ex(false, false);
}

void menu_begin_frame(int32_t n) {
    if (!g_core.ready) return;
    g_core.state.frame = n;
    g_core.previous_start_ns = g_core.frame_start_ns;
    g_core.frame_start_ns = now_ns();
    // The first frame has no start before it, so no interval is worked out.
    if (g_core.previous_start_ns != 0)
        g_core.history.last_interval_ms = static_cast<double>(g_core.frame_start_ns - g_core.previous_start_ns) / 1e6;
}

void menu_frame(int32_t n) {
    if (!g_core.ready || !has_context()) return;
    MenuState& s = g_core.state;
    uint64_t now = now_ns();
    s.frame = n;
    menu_style_apply_scale();
    menu_gamepad_feed();
    // Before the script: its Change disc is answered at once, and taken at the next
    // frame as the file dialog's answer is, which comes between frames.
    menu_disc_change_poll();
    menu_script_run(n);
    // Runs while the menu is closed too, since it can open it, and before the open test so that a
    // menu opened here gets its blocking in the same frame.
    hold_back_frame(now);
    if (s.open) {
        // Read again each open frame, so switching the setting inside the menu takes effect
        // without reopening it.
        input_set_blocked(settings_get_int("menu.block_input") != 0);
        autosave(now);
    }
    menu_capture_poll();
    screenshot_frame();
    if (!g_core.ui_hidden) {
        menu_draw_series_cover();
        menu_draw_round_result();
        menu_draw_free_camera_hint();
    }
    // Cleared before it is applied, and applied before the window is drawn, so the tab shows in
    // this very frame.
    if (g_core.pending_tab >= 0) {
        int32_t tab = g_core.pending_tab;
        g_core.pending_tab = -1;
        apply_tab_request(tab, -1);
    }
    if (!g_core.ui_hidden) {
        menu_window();
    }
    menu_draw_route_overlay();
    menu_draw_fps_overlay();
    vso_overlay();
    menu_draw_ff_indicator();
    // The position it answers goes to the toasts, so the progress display must be drawn before
    // them.
    const float shader_top = menu_draw_shader_progress();
    menu_draw_card_jump_overlay();
    menu_draw_disc_hold();
    menu_draw_device_note();
    menu_draw_toasts(shader_top);
}

void menu_run_end(bool closed) {
    if (!g_core.ready) return;
    // A close waits for nothing: a whole image takes seconds to read, under a window
    // that would stand frozen, and a check under a disc hold would start a new copy.
    if (closed) {
        disc_change_abandon();
        return;
    }
    menu_disc_change_poll();
    // An image chosen just before the end has its files checked to the end and is saved,
    // as the frames would have done had the run gone on.
    while (disc_change_checking()) {
        os_sleep_ms(kDiscCheckPollMs);
        menu_disc_change_poll();
    }
}

// Work time runs from the stamp of menu_begin_frame to here. The first frame is not stored, as it
// has no interval to pair with. The history is a ring: once count reaches 120, next points at the
// oldest entry.
void menu_after_present() {
    if (!g_core.ready) return;
    MenuFrameHistory& h = g_core.history;
    h.last_work_ms = static_cast<double>(now_ns() - g_core.frame_start_ns) / 1e6;
    if (g_core.previous_start_ns != 0) {
        h.interval_ms[h.next] = static_cast<float>(h.last_interval_ms);
        h.work_ms[h.next] = static_cast<float>(h.last_work_ms);
        h.next = (h.next + 1) % kFrameHistory;
        if (h.count < kFrameHistory) ++h.count;
    }
    menu_fonts_check();
}

void menu_on_key_event(const PlatformEvent* event) {
    if (!g_core.ready || !event || event->type != kPlatformEventSDL) return;
    SDL_Event e;
    // Copied out, not cast, so the payload needs no particular alignment.
    std::memcpy(&e, event->payload, sizeof e);
    // Key repeats are dropped, or a held key would open and close the menu over and over.
    if (e.type != SDL_EVENT_KEY_DOWN || e.key.repeat) return;
    int32_t code = toggle_scancode();
    if (code == 0 || static_cast<int32_t>(e.key.scancode) != code) return;
    // While a binding is being captured or a text field has the keyboard, the key press belongs to
    // them.
    if (menu_capture_active() || menu_ui_wants_text_input()) return;
    menu_set_open_ex(!g_core.state.open, true);
}

int32_t menu_test_toggle_scancode() { return toggle_scancode(); }

int32_t menu_toggle_key_scancode() { return toggle_scancode(); }

const char* menu_toggle_key_name() {
    const int32_t scancode = toggle_scancode();
    return scancode > 0 ? SDL_GetScancodeName(static_cast<SDL_Scancode>(scancode)) : "";
}

int32_t menu_back_held() { return any_pad_back() ? 1 : 0; }

// Uses a timer of its own, so the live one is untouched. Samples of 0.5 s held, 0.5 s held,
// released, 1.0 s held fire twice.
int32_t menu_back_hold_replay(const bool* held, const double* seconds, int32_t count) {
    HoldBackTimer timer;
    int32_t fired = 0;
    for (int32_t i = 0; i < count; ++i) fired += timer.step(held[i], seconds[i]) ? 1 : 0;
    return fired;
}

void menu::menu_set_wants_mouse(bool on) { platform::imgui::set_mouse_capture_forced(on); }

void menu_test_set_text_input(bool on) {
    if (has_context()) ImGui::GetIO().WantTextInput = on;
}

int menu_ui_wants_text_input() { return has_context() && ImGui::GetIO().WantTextInput ? 1 : 0; }
