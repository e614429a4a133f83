// The Controls tab: the menu key, the 20 pad slots' keyboard and gamepad bindings
// with their capture, fast forward, mouse play, the card jumps and the deadzones.
#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <iterator>
#include <cstring>
#include <string>

#include <SDL3/SDL_keyboard.h>

#include "imgui.h"
#include "port/src/input/input.h"
#include "port/src/input/mouse_play.h"
#include "port/src/menu/menu_capture.h"
#include "port/src/menu/menu_kit.h"
#include "port/src/menu/menu_look.h"
#include "port/src/menu/menu_pages.h"
#include "port/src/menu/menu_rows.h"
#include "port/src/menu/menu_search.h"
#include "port/src/menu/menu_state.h"
#include "port/src/overlay/notices.h"
#include "port/src/settings/input_settings.h"
#include "port/src/settings/settings.h"

namespace menu {
namespace {

constexpr size_t kButtonText = 96;
constexpr const char* kPressKey = "Press a key\xE2\x80\xA6";
constexpr const char* kPressButton = "Press a button\xE2\x80\xA6";

struct Group {
    const char* title;
    int first, last;
};

const Group kGroups[] = {{"Buttons", 0, 7}, {"D-pad", 8, 11}, {"Main stick", 12, 15}, {"C-stick", 16, 19}};

const char* const kPadNames[][2] = {
    {"a", "A (bottom)"},       {"b", "B (right)"},           {"x", "X (left)"},
    {"y", "Y (top)"},          {"back", "Back"},             {"guide", "Guide"},
    {"start", "Start"},        {"leftstick", "Left stick click"}, {"rightstick", "Right stick click"},
    {"leftshoulder", "Left bumper"}, {"rightshoulder", "Right bumper"}, {"dpup", "D-pad up"},
    {"dpdown", "D-pad down"},  {"dpleft", "D-pad left"},     {"dpright", "D-pad right"},
    {"touchpad", "Touchpad"},  {"lefttrigger+", "Left trigger"}, {"righttrigger+", "Right trigger"},
    {"leftx+", "Left stick right"}, {"leftx-", "Left stick left"}, {"lefty-", "Left stick up"},
    {"lefty+", "Left stick down"},  {"rightx+", "Right stick right"}, {"rightx-", "Right stick left"},
    {"righty-", "Right stick up"},  {"righty+", "Right stick down"},
};

bool capturing(int32_t slot, bool keyboard) {
    return menu_capture_active() && menu_capture_slot() == slot && menu_capture_keyboard() == keyboard;
}

// A text cut to fit a width with an ellipsis after it, at a whole character.
std::string fitted(const char* text, float width) {
    constexpr const char* kEllipsis = "\xE2\x80\xA6";
    const float room = width - ImGui::CalcTextSize(kEllipsis).x;
    size_t end = std::strlen(text);
    while (end > 0 && ImGui::CalcTextSize(text, text + end).x > room) {
        --end;
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    }
    while (end > 0 && text[end - 1] == ' ') --end;
    return std::string(text, end) + kEllipsis;
}

// A button that reads as a running capture: accent fill, deep-accent text. Its id is
// the suffix alone ("###"): the text changes as the capture starts and ends, and the
// navigation must stay on the button through it.
// A text wider than the button is cut with an ellipsis (cut tells so), where the
// library would cut it inside a letter ("Right stick up (Defa").
bool capture_button(const char* text, const char* id_suffix, bool running, float width, bool* cut = nullptr) {
    const float room = width - 2 * ImGui::GetStyle().FramePadding.x;
    const bool too_wide = ImGui::CalcTextSize(text).x > room + 0.5f;
    if (cut != nullptr) *cut = too_wide;
    const std::string id = (too_wide ? fitted(text, room) : std::string(text)) + "###" + id_suffix;
    // The accent in every state of the button: the capture starts with a click, so
    // the pointer is on it, and the plain hover grey would leave the deep text unreadable.
    if (running) {
        ImGui::PushStyleColor(ImGuiCol_Button, menu_colour_accent());
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, menu_colour_accent());
        ImGui::PushStyleColor(ImGuiCol_ButtonActive, menu_colour_accent());
        ImGui::PushStyleColor(ImGuiCol_Text, menu_palette().deep_accent);
    }
    bool clicked = ImGui::Button(id.c_str(), ImVec2(width, 0));
    if (running) ImGui::PopStyleColor(4);
    return clicked;
}

// A capture button in a label row: 9 font heights, or the row's whole control column
// where a large menu size leaves less, so that it never runs past the card's edge.
float capture_width() { return std::min(9 * ImGui::GetFontSize(), ImGui::CalcItemWidth()); }

void menu_key_row() {
    menu_section_heading("Menu key");
    menu_label_set_widths(9 * ImGui::GetFontSize(), 9 * ImGui::GetFontSize());
    bool hovered = menu_label("Show or hide this menu", nullptr, menu_palette().muted_text);
    bool running = capturing(kCaptureMenuKey, true);
    const char* name = settings_get_string("menu.toggle_key");
    SDL_Scancode code = name && *name ? SDL_GetScancodeFromName(name) : SDL_SCANCODE_UNKNOWN;
    const char* shown = running ? kPressKey : code != SDL_SCANCODE_UNKNOWN ? SDL_GetScancodeName(code) : "None";
    if (capture_button(shown, "menukey", running, capture_width())) {
        menu_capture_cancel();
        if (!running) menu_capture_start(kCaptureMenuKey, true);
    }
    menu_item_help_row("Click, then press the key (Esc cancels). Holding the gamepad's Back button for a second also "
                       "toggles the menu.",
                       hovered);
    menu_row_highlight();
    menu_setting_toggle("menu.block_input");
    menu_setting_toggle("menu.gamepad_open");
}

void pad_display_name(const char* stored, char* out, size_t size) {
    for (const auto& row : kPadNames)
        if (std::strcmp(row[0], stored) == 0) {
            std::snprintf(out, size, "%s", row[1]);
            return;
        }
    std::snprintf(out, size, "%.*s", static_cast<int>(size - 1), *stored ? stored : "none");
}

void fast_forward_button(bool keyboard) {
    const char* key = keyboard ? "ff.key" : "ff.pad";
    menu_label_set_widths(9 * ImGui::GetFontSize(), 9 * ImGui::GetFontSize());
    bool hovered = menu_label(keyboard ? "Keyboard key" : "Gamepad button", nullptr, menu_palette().muted_text);
    bool running = capturing(kCaptureFastForward, keyboard);
    const char* value = settings_get_string(key);
    char text[kButtonText];
    if (running) std::snprintf(text, sizeof text, "%s", keyboard ? kPressKey : kPressButton);
    else if (!value || !*value) std::snprintf(text, sizeof text, "None");
    else if (keyboard) menu_key_display_name(value, text, sizeof text);
    else pad_display_name(value, text, sizeof text);
    bool run_only = settings_is_run_only(key);
    ImGui::BeginDisabled(run_only);
    if (capture_button(text, keyboard ? "ff_kb" : "ff_pad", running, capture_width())) {
        menu_capture_cancel();
        if (!running) menu_capture_start(kCaptureFastForward, keyboard);
    }
    if (!run_only && ImGui::IsItemClicked(ImGuiMouseButton_Right)) {
        menu_capture_cancel();
        settings_set_string(key, "");
    }
    ImGui::EndDisabled();
    menu_item_help_row(keyboard ? "Click, then press the key to hold for fast forward (Esc cancels). Right-click "
                                  "clears it."
                                : "Click, then press the gamepad button to hold for fast forward (Esc cancels). "
                                  "Right-click clears it. A button that is also a game input does both.",
                       hovered);
    menu_row_highlight();
}

void slot_button(int slot, bool keyboard, float width) {
    const InputSlot* row = input_slot_row(slot);
    bool running = capturing(slot, keyboard);
    char text[kButtonText];
    if (running) {
        std::snprintf(text, sizeof text, "%s", keyboard ? kPressKey : kPressButton);
    } else if (keyboard) {
        char label[kButtonText];
        input_key_label(slot, label, sizeof label);
        menu_key_display_name(label, text, sizeof text);
    } else {
        menu_pad_binding_text(slot, text, sizeof text);
    }
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, "%s_%s", row->id, keyboard ? "kb" : "pad");
    bool cut = false;
    if (capture_button(text, suffix, running, width, &cut)) {
        menu_capture_cancel();
        if (!running) menu_capture_start(slot, keyboard);
    }
    if (ImGui::IsItemClicked(ImGuiMouseButton_Right)) {
        menu_capture_cancel();
        input_clear_slot(slot, !keyboard);
    }
    const char* help = keyboard ? "Click, then press the key or mouse button for this input (Esc cancels). "
                                  "Right-click clears it."
                                : "Click, then press the gamepad button (or pull the stick) for this input (Esc "
                                  "cancels). Right-click goes back to the controller's default.";
    // A binding cut short on its button is read whole in the help line.
    menu_item_help(cut ? (std::string(text) + ". " + help).c_str() : help);
}

void bindings() {
    menu_section_heading("Bindings");
    menu_text_muted("%s", "Click a binding, then press the new key or button.");
    float em = ImGui::GetFontSize();
    float spacing = ImGui::GetStyle().ItemSpacing.x;
    float avail = ImGui::GetContentRegionAvail().x;
    // The slot names take a column of their own only while two buttons of 7 ems fit beside it;
    // on a narrow page each name stands above its buttons, so no text is cut off.
    float label_column = (avail - 8 * em - spacing) / 2 >= 7 * em ? 8 * em : 0;
    float width = std::max((avail - label_column - spacing) / 2, 1.0f);
    float x0 = ImGui::GetCursorPosX();
    ImGui::SetCursorPosX(x0 + label_column);
    ImGui::TextUnformatted("Keyboard / mouse");
    ImGui::SameLine(x0 + label_column + width + spacing);
    ImGui::TextUnformatted("Gamepad");
    for (const Group& group : kGroups) {
        menu_text_muted("%s", group.title);
        // Each input is found by its name in the search, under its group ("A" in Buttons);
        // a jump to it lands on its keyboard binding.
        menu_index_set_group(group.title);
        for (int slot = group.first; slot <= group.last; ++slot) {
            ImGui::SetCursorPosX(x0 + 0.6f * em);
            ImGui::AlignTextToFramePadding();
            ImGui::TextUnformatted(input_slot_row(slot)->label);
            menu_search_index_add(input_slot_row(slot)->label);
            if (label_column > 0) ImGui::SameLine(x0 + label_column);
            else ImGui::SetCursorPosX(x0);
            slot_button(slot, true, width);
            menu_search_focus_pending();
            ImGui::SameLine();
            slot_button(slot, false, width);
        }
    }
}

}  // namespace

void menu_pad_binding_text(int slot, char* out, size_t size) {
    char label[kButtonText];
    bool is_default = false;
    if (input_pad_binding_label(slot, label, sizeof label, &is_default)) {
        char name[kButtonText - sizeof "  (Default)"];
        pad_display_name(label, name, sizeof name);
        std::snprintf(out, size, "%s%s", name, is_default ? "  (Default)" : "");
    } else {
        // Without a gamepad the default mapping still applies to an empty binding.
        std::snprintf(out, size, "%s", is_default ? "Default" : "None");
    }
}

void menu_page_controls() {
    // The bindings are what a player comes here for: right under the key that opens the menu.
    menu_key_row();
    bindings();

    menu_section_heading("Fast forward (hold)");
    menu_setting_slider_int("ff.speed", nullptr, "%dx");
    fast_forward_button(true);
    fast_forward_button(false);
    menu_setting_toggle("ff.indicator");

    menu_section_heading("Mouse");
    menu_text_muted("%s", "Play with the mouse on the map and in the menus.");
    menu_set_next_hint("Experimental");
    menu_setting_toggle("mouse.enabled", "Use the mouse in the game");
    for (const char* key : {"mouse.left", "mouse.right", "mouse.middle", "mouse.x1", "mouse.x2"})
        menu_setting_choice(key);
    menu_setting_toggle("mouse.hover_select");
    menu_setting_toggle("mouse.edge_pan");
    menu_setting_slider_float("mouse.edge_pan_speed", nullptr, "%.2f", 1.0f);
    menu_setting_toggle("mouse.wheel_zoom");
    menu_setting_slider_float("mouse.zoom_step", nullptr, "%.0f", 1.0f);
    menu_setting_toggle("mouse.drag_rotate");
    menu_setting_slider_float("mouse.rotate_speed", nullptr, "%.2f", 1.0f);
    menu_setting_toggle("mouse.battle_camera");
    menu_setting_choice("mouse.cursor");

    menu_section_heading("Card menu jumps");
    menu_setting_toggle("input.card_jumps");
    menu_text_muted("%s", "Quick jumps in the monster grid of Diro Veza Du and the challenge.");

    menu_section_heading("Gamepad");
    const char* pad = input_pad0_name();
    bool connected = pad && *pad;
    if (connected) menu_text_muted("%s", pad);
    else menu_text_muted("%s", "No gamepad is connected. Its bindings are kept for when one is.");
    for (const char* key : {"input.deadzone", "input.deadzone_c", "input.deadzone_gc", "input.deadzone_gc_c"})
        menu_setting_slider_float(key, nullptr, "%.0f%%", 100.0f);
    if (connected) {
        switch (input_pad_is_gc_style(0)) {
            case 1: menu_text_muted("%s", "This controller is a GameCube controller (through an adapter): it uses the "
                                          "GameCube deadzones."); break;
            case 2: menu_text_muted("%s", "This controller is the Nintendo Switch Online GameCube controller: it uses "
                                          "the GameCube deadzones."); break;
            default: menu_text_muted("%s", "This controller uses the first two deadzones; the GameCube ones are for "
                                           "GameCube controllers (an adapter, or the Switch Online one)."); break;
        }
    }
    menu_spacer();
    if (menu_button("Reset controls to defaults")) ImGui::OpenPopup("Reset controls?");
    // The sentence wraps inside the window, however large the menu's text.
    const float window_width = ImGui::GetIO().DisplaySize.x;
    const float sentence = std::max(std::min(32 * ImGui::GetFontSize(), window_width - 4 * ImGui::GetFontSize()),
                                    8 * ImGui::GetFontSize());
    ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), ImVec2(std::max(window_width, 1.0f), FLT_MAX));
    if (ImGui::BeginPopupModal("Reset controls?", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + sentence);
        ImGui::TextUnformatted("Every row of this page goes back to its default: the menu key, every keyboard and "
                               "gamepad binding, fast forward, the mouse settings, the card menu jumps and the "
                               "deadzones.");
        ImGui::PopTextWrapPos();
        ImGui::Spacing();
        if (menu_button("Reset")) {
            // The page's own rows; the bindings, the deadzones and the mouse have resets of their own.
            static const char* const kPageKeys[] = {"menu.toggle_key", "menu.block_input", "menu.gamepad_open",
                                                    "ff.speed",        "ff.key",           "ff.pad",
                                                    "ff.indicator",    "input.card_jumps"};
            menu_capture_cancel();
            menu_reset_keys(kPageKeys, std::size(kPageKeys));
            input_reset_settings();
            mouse_reset_settings();
            menu_toast("%s", "Controls reset to their defaults");
            ImGui::CloseCurrentPopup();
        }
        menu_same_line_if_fits("Cancel");
        if (menu_button("Cancel")) ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
    }
}

}  // namespace menu
