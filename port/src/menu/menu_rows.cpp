/*
 * Draws one row per setting or read-only value of the menu, with immediate-mode calls that run
 * again on every frame. A setting row looks up its descriptor, draws its label, runs the control
 * on a value read from the settings store, writes a change back at once, and then adds help and
 * the ways to reset it. The label's widths and the hint have to be given before the row starts,
 * because drawing the label uses them. Two pieces of state outlive a call: the hint waiting for
 * the next row, and the value of a drag on the menu size, which is stored only once the drag ends.
 * The text helpers turn defaults and choice names into the wording that the rows and their help
 * share.
 */
#include "port/src/menu/menu_rows.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "imgui_internal.h"
#include "port/src/menu/menu_item_places.h"
#include "port/src/menu/menu_kit.h"
#include "port/src/menu/menu_look.h"
#include "port/src/menu/menu_search.h"
#include "port/src/menu/menu_state.h"
#include "port/src/menu/menu_window.h"

namespace menu {
namespace {

constexpr size_t kHelpBytes = 1024;
// Holds "##" and the key. The popup and marker names add 8 bytes to this size: "_reset" needs 6
// and "##reset" 7, which with the closing zero just fits, so a longer suffix needs more room.
constexpr size_t kIdBytes = 128;
constexpr size_t kInfoBytes = 1100;
// A float that went through a display factor and back, such as 70 / 100 for 0.7, may differ in its
// last bits and must still count as the default.
constexpr float kFloatEpsilon = 1e-6f;
// The factor of sliders that show a stored fraction as a percentage; menu_setting_slider_float
// compares against exactly this value to choose its step.
constexpr float kPercentFactor = 100.0f;

struct Hint {
    std::string text;
};

// Used once: the next row, setting or info, copies it and clears it, so a hint never reaches a
// second row.
Hint g_hint;

// The menu size is taken when its slider is let go: applied on every frame of the
// drag, it would rescale the slider under the pointer, which then points at another
// value again. The value the drag holds, and the frame that last drew it.
struct HeldDrag {
    // Empty while no drag is held.
    std::string key;
    // In the units the slider shows, so with the factor already applied.
    float value = 0.0f;
    int frame = -1;
};

// One is enough, since the pointer drags one slider at a time.
HeldDrag g_held;

// Settings whose change lays the menu out anew.
bool rescales_the_menu(const char* key) { return std::strcmp(key, "menu.scale") == 0; }

// What row_begin finds out about a row and row_end needs after the control is drawn. The slider
// callers fill format and factor before row_begin, so that the default in the help reads like the
// slider's own value.
struct SettingRow {
    const SettingDesc* desc = nullptr;
    // A value given for this run only: the row is drawn disabled, is never marked as changed and
    // offers no reset.
    bool run_only = false;
    bool changed = false;
    // Whether the pointer is on the label; row_end passes it on so that the label brings up the
    // row's help too.
    bool hovered = false;
    // Null falls back to %d for whole numbers and %g for the others.
    const char* format = nullptr;
    float factor = 1.0f;
    char id[kIdBytes] = {};
};

// Key, stored choice name, shown label. A name without an entry here goes through the fallback in
// menu_choice_label, so only names that need other wording are listed. The escaped bytes are the
// UTF-8 multiplication sign.
const char* const kChoiceLabels[][3] = {
    {"display.hud_anchor", "edges", "At the edges"},
    {"display.hud_anchor", "center", "In the middle"},
    {"graphics.resolution", "window", "Match the window"},
    {"graphics.resolution", "1x", "1x (640 \xC3\x97 480)"},
    {"graphics.resolution", "2x", "2x (1280 \xC3\x97 960)"},
    {"graphics.resolution", "3x", "3x (1920 \xC3\x97 1440)"},
    {"graphics.resolution", "4x", "4x (2560 \xC3\x97 1920)"},
    {"graphics.backend", "auto", "Automatic"},
    {"graphics.backend", "d3d12", "Direct3D 12"},
    {"graphics.backend", "vulkan", "Vulkan"},
    {"graphics.backend", "d3d11", "Direct3D 11"},
    {"graphics.fps", "30", "30 (the original)"},
    {"graphics.fps", "display", "Match the display"},
    {"effects.mode", "c", "On"},
    {"effects.mode", "stub", "Off"},
};

// Key and help sentence. An entry here wins over the descriptor's own help, which is used only for
// keys that are not listed.
const char* const kExplanations[][2] = {
    {"display.aspect", "4:3 shows the picture as on the console. Wide fills a widescreen with the game's own wider "
                       "view. Stretch pulls the 4:3 picture to the window's shape."},
    {"display.hud_anchor", "Where the game's panels and gauges sit on a wide picture: at the edges of the screen, "
                           "or in the middle as on the console."},
    {"display.fullscreen", "Fills the whole screen with the game. Alt+Enter or F11 switches at any time."},
    {"display.remember_window", "Opens the window at the size and place it had when the game last closed."},
    {"graphics.resolution", "The size at which the game's picture is drawn. Match the window is the sharpest; a "
                            "fixed size keeps the look of the console at that scale."},
    {"graphics.filter", "How a picture of a fixed size is scaled to the window: smooth, or with sharp pixels."},
    {"graphics.vsync", "Waits for the screen before each picture so that no tearing shows. Off can lower the delay "
                       "a little."},
    {"graphics.msaa", "Smooths the jagged edges of models. Higher values cost more of the graphics card."},
    {"graphics.backend", "The graphics interface the game draws with. Automatic picks the best one this computer "
                         "has."},
    {"graphics.shader_message", "Shows a small box while the game prepares its drawing programs for the first "
                                "time."},
    {"menu.scale", "Makes this menu larger or smaller. Its size also follows the window's height."},
    {"audio.master", "The volume of everything the game plays."},
    {"audio.music", "The volume of the music, as a part of the main volume."},
    {"audio.sfx", "The volume of sound effects and voices, as a part of the main volume."},
    {"audio.mute", "Silences the game; the levels are kept for when the sound comes back."},
    {"audio.menu_sounds", "This menu plays the game's own cursor, confirm and back sounds as you use it, at the "
                          "volume of the sound effects."},
    {"graphics.fps", "How many pictures a second the game shows. The game itself always runs at its original 30 "
                     "steps a second; Match the display follows your monitor."},
    {"graphics.interpolation", "Above 30 frames a second, smooths the movement between the game's steps, one step "
                               "(33 ms) behind the game. Off repeats each step instead."},
    {"effects.mode", "On plays the attack and magic effects as on the console; one not available yet ends at once, "
                     "without picture or hit sound. Off ends them all. A change applies from the next battle."},
    {"menu.block_input", "While this menu is open, the game does not react to the keyboard or the gamepad."},
    {"menu.gamepad_open", "Hold the gamepad's Back button for a second to show or hide this menu. It also lets the "
                          "gamepad move around in it."},
    {"ff.speed", "How many times as fast the game runs while the fast-forward key or button is held."},
    {"ff.indicator", "Shows a small label in the corner while fast forward runs."},
    {"input.card_jumps", "Quick jumps in the monster grid of Diro Veza Du and the challenge: a screen at a time, "
                         "the first or last entry, or a number typed in."},
    {"input.deadzone", "How far the main stick must move before the game sees it."},
    {"input.deadzone_c", "How far the right stick must move before the game sees it as the C stick."},
    {"input.deadzone_gc", "The main stick's dead zone for GameCube controllers."},
    {"input.deadzone_gc_c", "The C stick's dead zone for GameCube controllers."},
    {"mouse.enabled", "Lets the mouse place the map cursor, choose menu items and press the game's buttons. Not "
                      "every screen follows it yet."},
    {"mouse.cursor", "Whether the system pointer shows over the game: always, hidden after two still seconds, or "
                     "never."},
    {"mouse.left", "The game button that a left click presses."},
    {"mouse.right", "The game button that a right click presses."},
    {"mouse.middle", "The game button that a middle click presses. On the map, holding it and moving turns the "
                     "camera instead."},
    {"mouse.x1", "The game button that the first side button presses."},
    {"mouse.x2", "The game button that the second side button presses."},
    {"mouse.hover_select", "In the game's menus, the item under the pointer is selected; a click confirms it."},
    {"mouse.edge_pan", "Scrolls the map while the pointer is near the window's edge."},
    {"mouse.edge_pan_speed", "How fast the map scrolls at the edge; 1 is about the main stick at full travel."},
    {"mouse.wheel_zoom", "The wheel moves the map camera in and out."},
    {"mouse.zoom_step", "How far one notch of the wheel moves the map camera."},
    {"mouse.drag_rotate", "Holding the middle button and moving turns the map camera and the monster previews."},
    {"mouse.rotate_speed", "How fast a middle drag turns the camera."},
    {"mouse.battle_camera", "In a battle's command menu the wheel zooms and a middle drag steps to the next "
                            "viewpoint."},
    {"mods.enabled", "Loads the mods of the mods folder when the game starts."},
    {"versus.name", "The name the other player sees in online versus games."},
    {"versus.delay", "How long a press waits before it acts, the same on both sides. Auto picks it from the "
                     "connection."},
    {"versus.upnp", "Asks the router to open the versus port, so that others can reach this computer."},
    {"versus.port", "The network port on which this computer waits for a versus opponent."},
    {"versus.replays_kept", "How many versus replays are kept; the oldest go first."},
    {"versus.bottom_side", "As the guest, shows your own side at the bottom of the battle screen, as the host sees "
                           "theirs. Only the view changes: the battle is the same for both players."},
    {"versus.mirror", "As the guest, shows the battle from your own end of the arena, with left and right swapped to "
                      "match. Only the view changes: the battle is the same for both players."},
    {"versus.free_camera", "Hold Z (Tab) and move the C-stick (I J K L) to look around the battle, L and R (Q and E) "
                           "to zoom. The view goes back to the game's when you let go of Z; in a replay it stays until "
                           "you tap Z. Only your own screen moves. Z pressed and let go without moving the view is "
                           "the game's Z, so it still picks Special at a command menu."},
};

// The value comes as a float for both kinds; the whole-number branch casts it back, since a %d
// format must be given an int and not the double that a float turns into in a variable argument
// list.
void format_number(const char* format, float value, bool integer, char* out, size_t size) {
    if (integer) std::snprintf(out, size, format ? format : "%d", static_cast<int32_t>(value));
    else std::snprintf(out, size, format ? format : "%g", value);
}

// Draws everything of a row that comes before its control. On false nothing is left open, and the
// caller must return without drawing the control or calling row_end. On true row_end has to
// follow, because it closes the disabled block a run-only row opens here.
bool row_begin(SettingRow& row, const char* key, const char* label) {
    // Taken before the key is looked up, so that a key without a descriptor uses up its hint too
    // and does not leave it to the row after it.
    std::string hint = g_hint.text;
    g_hint.text.clear();
    ImVec4 hint_colour = menu_palette().muted_text;
    row.desc = settings_find_descriptor(key);
    if (!row.desc) {
        // The control's widths were set for this row: the next label must not take them.
        menu_label_set_widths(-1, -1);
        menu_text_plain("(setting %s is not registered)", key);
        return false;
    }
    row.run_only = settings_is_run_only(key);
    // A run-only row counts as unchanged even where its value differs from the default, which
    // keeps the marker and the reset away from it.
    row.changed = !row.run_only && !menu_setting_is_default(row.desc);
    menu_label_set_marker(row.changed ? 1 : 0);
    // The "##" hides the text from view while the key still gives the control an ID of its own.
    std::snprintf(row.id, sizeof row.id, "##%s", key);
    if (row.run_only) {
        // The page's own hint (a menu size that does not fit, say) still holds.
        constexpr const char* kRunOnly = "Set for this run by how the game was started";
        hint = hint.empty() ? std::string(kRunOnly) : std::string(kRunOnly) + ". " + hint;
        // Closed by row_end; everything drawn between the two is greyed and takes no input.
        ImGui::BeginDisabled();
    } else if (menu_setting_needs_restart(row.desc)) {
        // Replaces the page's hint, whereas the run-only text above is put in front of it.
        hint = "Restart the game to apply";
        hint_colour = menu_colour_warning();
    }
    row.hovered = menu_label(label ? label : row.desc->label, hint.empty() ? nullptr : hint.c_str(), hint_colour);
    return true;
}

// Must come right after the control, because the focus, the greyed state and the ID are read from
// the library's last item. It gives the row its help, then offers the reset by right-click, by
// Delete or the gamepad's Y, and by the marker.
void row_end(SettingRow& row) {
    menu_search_focus_pending();
    // Kept now, as the marker drawn further down becomes the last item in its place.
    ImGuiID control = ImGui::GetItemID();
    bool focused = ImGui::IsItemFocused();
    // A row the page greys out keeps a focus it had, but is not editable: no reset.
    const bool greyed = (GImGui->LastItemData.InFlags & ImGuiItemFlags_Disabled) != 0;
    menu_row_highlight();
    char help[kHelpBytes];
    menu_setting_help_text(row.desc, row.run_only, row.changed, row.format, row.factor, help, sizeof help);
    menu_item_help_row(help, row.hovered);
    // Leaves before any way to reset is offered, and closes the block that row_begin opened.
    if (row.run_only) {
        ImGui::EndDisabled();
        return;
    }
    const char* key = row.desc->key;
    bool reset = false;
    char popup[kIdBytes + 8];
    // Built from the row's ID, so each row has its own popup and a right-click on one does not
    // open another's.
    std::snprintf(popup, sizeof popup, "%s_reset", row.id);
    // A right-click anywhere on the row, its label too, as on its control; not on a
    // greyed row, which cannot change.
    if (!greyed && menu_row_hovered() && ImGui::IsMouseReleased(ImGuiMouseButton_Right)) ImGui::OpenPopup(popup);
    if (ImGui::BeginPopup(popup)) {
        // Resets directly and not through the reset flag, so the sound and the console line at the
        // end belong to the keys and the marker only.
        if (ImGui::MenuItem("Reset to default")) settings_reset(key);
        ImGui::EndPopup();
    }
    ImGuiContext& g = *GImGui;
    // Only a focus the keyboard or gamepad moved there: a row just clicked keeps the
    // focus, and Delete pressed then would reset what the click chose.
    if (focused && !greyed && !g.NavDisableHighlight) {
        // Locked to the control: the library would otherwise take Y as its text-input
        // button and make the control active before the row sees the press.
        ImGui::SetKeyOwner(ImGuiKey_GamepadFaceUp, control, ImGuiInputFlags_LockUntilRelease);
        // The owner-checked form takes (key, owner, flags); no flags means no repeat.
        bool asked = (ImGui::IsKeyPressed(ImGuiKey_GamepadFaceUp, control) ||
                      ImGui::IsKeyPressed(ImGuiKey_Delete, false)) &&
                     g.ActiveId == 0 && !ImGui::GetIO().WantTextInput &&
                     !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId);
        // A press on a row that already has its default changes nothing and answers with the error
        // sound.
        if (asked) {
            if (row.changed) reset = true;
            else menu_widget_sound(kMenuSoundError);
        }
        // Set only while the focused row differs from its default, so it stands for a reset key
        // that would have an effect in this frame.
        if (row.changed) menu_frame_flags().row_can_reset = true;
    }
    if (row.changed) {
        char marker[kIdBytes + 8];
        std::snprintf(marker, sizeof marker, "%s##reset", row.id);
        if (menu_row_marker(marker, focused)) reset = true;
        char text[kHelpBytes], def[kHelpBytes / 2];
        menu_setting_default_text(row.desc, row.format, row.factor, def, sizeof def);
        std::snprintf(text, sizeof text, "Reset to the default, %s.", def);
        // Only the pointer on the marker itself: with the marker a dot the last item is
        // the row's control, which the library counts as hovered while the keys or the
        // pad have it, and the row's own help must stay.
        if (ImGui::GetItemID() == ImGui::GetID(marker) && ImGui::IsItemHovered(ImGuiHoveredFlags_NoNavOverride))
            menu_item_help(text);
    }
    // The keys and the marker only set the flag, so the reset, its sound and its line happen once
    // even if both ask in the same frame.
    if (reset) {
        settings_reset(key);
        menu_widget_sound(kMenuSoundDecide);
        std::printf("[menu] %s reset to its default\n", key);
    }
}

}  // namespace

// The step of a whole-number slider: 1 for a span up to 200, else a hundredth of the span, rounded
// down. 0 to 200 steps by 1, 0 to 1000 by 10, and a span of 350 by 3. Beyond 200 the division
// gives at least 2, so the step is never 0.
int32_t menu_int_step(int32_t min, int32_t max) { return max - min <= 200 ? 1 : (max - min) / 100; }

// Compares by type: a missing text default counts as the empty text, floats may differ by less
// than kFloatEpsilon, and switches, whole numbers and choices, which are stored as an index, must
// match exactly.
bool menu_setting_is_default(const SettingDesc* d) {
    switch (d->type) {
        case SettingType::Text:
            return std::strcmp(settings_get_string(d->key), d->text_default ? d->text_default : "") == 0;
        case SettingType::Float: return std::fabs(settings_get_float(d->key) - d->float_default) < kFloatEpsilon;
        default: return settings_get_int(d->key) == d->int_default;
    }
}

// Only the lowest bit of restart counts here; without it the start value is not looked at.
bool menu_setting_needs_restart(const SettingDesc* d) { return (d->restart & 1) && menu_start_value_differs(d->key); }

// Writes the default as the row would show it. With a factor of 100 and the format "%.0f%%", a
// float default of 0.8 reads "80%". The factor applies to floats alone; whole numbers are shown as
// stored.
void menu_setting_default_text(const SettingDesc* d, const char* format, float factor, char* out, size_t size) {
    switch (d->type) {
        case SettingType::Bool: std::snprintf(out, size, "%s", d->int_default ? "On" : "Off"); break;
        case SettingType::Int: format_number(format, static_cast<float>(d->int_default), true, out, size); break;
        case SettingType::Float: format_number(format, d->float_default * factor, false, out, size); break;
        case SettingType::Choice:
            // A negative default or a missing list of choices gives an empty text; any other
            // default is used as an index into the list.
            if (d->int_default < 0 || !d->choices) out[0] = '\0';
            else menu_choice_label(d->key, d->choices[d->int_default], out, size);
            break;
        case SettingType::Text:
            // Written out as a word, since the help sentence would otherwise end with nothing
            // after its comma.
            std::snprintf(out, size, "%s", d->text_default && *d->text_default ? d->text_default : "empty");
            break;
    }
}

// Looks for a label made for this key and name first. Otherwise a name of only a to z and
// underscores becomes words with a capital at the front, so "some_name" reads "Some name", and any
// other name, such as "4:3", is shown unchanged.
void menu_choice_label(const char* key, const char* name, char* out, size_t size) {
    for (const auto& row : kChoiceLabels)
        if (std::strcmp(row[0], key) == 0 && std::strcmp(row[1], name) == 0) {
            std::snprintf(out, size, "%s", row[2]);
            return;
        }
    // An empty name is not plain, so the capital below is never made from the closing zero.
    bool plain = *name != '\0';
    for (const char* c = name; *c; ++c) plain = plain && ((*c >= 'a' && *c <= 'z') || *c == '_');
    std::snprintf(out, size, "%s", name);
    if (!plain) return;
    for (char* c = out; *c; ++c)
        if (*c == '_') *c = ' ';
    // Moves the letter by its distance from 'a': 'w' is 22 places on and becomes 'W'.
    out[0] = static_cast<char>(out[0] - 'a' + 'A');
}

// Null for a key without an entry, on which menu_setting_help_text falls back to the descriptor's
// help.
const char* menu_setting_explanation(const char* key) {
    for (const auto& row : kExplanations)
        if (std::strcmp(row[0], key) == 0) return row[1];
    return nullptr;
}

// Builds the help from up to three parts: the explanation, a sentence on when a change counts, and
// the default if the value differs from it. Callers pass the slider's format and factor so that
// the default appears in the units on screen.
void menu_setting_help_text(const SettingDesc* d, bool run_only, bool changed, const char* format, float factor,
                            char* out, size_t size) {
    const char* base = menu_setting_explanation(d->key);
    std::string text = base ? base : d->help ? d->help : "";
    // Adds the blank only after existing text, so a setting without an explanation does not start
    // with one.
    auto join = [&](const std::string& sentence) { text += (text.empty() ? "" : " ") + sentence; };
    // Run-only goes first: its row cannot be edited, so telling when a change applies would
    // mislead.
    if (run_only) join("This run keeps the value the game was started with; your saved setting is not changed.");
    else if (d->restart & 1) join("A change applies the next time the game starts.");
    if (changed && !run_only) {
        char def[kHelpBytes];
        menu_setting_default_text(d, format, factor, def, sizeof def);
        join(std::string("Changed from the default, ") + def + ".");
    }
    // Text longer than the buffer is cut at its end, where the sentence on the default stands.
    std::snprintf(out, size, "%s", text.c_str());
}

// Call it just before the row it is meant for. A second call before that row replaces the text,
// and null removes it.
void menu_set_next_hint(const char* text) { g_hint.text = text ? text : ""; }

bool menu_setting_toggle(const char* key, const char* label) {
    SettingRow row;
    // Given ahead of row_begin, whose label divides the row by these widths.
    menu_label_set_widths(42 * menu_scale(), 42 * menu_scale());
    if (!row_begin(row, key, label)) return false;
    bool value = settings_get_int(key) != 0;
    bool changed = menu_toggle(row.id, &value);
    item_place_note(label ? label : row.desc->label);  // a click by the row's name lands on its switch
    if (changed) settings_set_int(key, value ? 1 : 0);
    row_end(row);
    return changed;
}

// Returns true in a frame that changed the value, which is then already stored. The range comes
// from the descriptor, and the same format serves the slider, the label's fit and the default in
// the help.
bool menu_setting_slider_int(const char* key, const char* label, const char* format) {
    SettingRow row;
    row.format = format;
    const SettingDesc* desc = settings_find_descriptor(key);
    // Guarded because the key may have no descriptor; row_begin then draws the message in the
    // row's place.
    if (desc) menu_label_fit_slider_int(desc->int_min, desc->int_max, format);
    if (!row_begin(row, key, label)) return false;
    int32_t value = settings_get_int(key);
    const SettingDesc* d = row.desc;
    bool changed = menu_slider_int(row.id, &value, d->int_min, d->int_max, format, menu_int_step(d->int_min, d->int_max));
    if (changed) settings_set_int(key, value);
    row_end(row);
    return changed;
}

// The slider works in shown units, the stored value times factor: 0.8 with a factor of 100 is
// shown as 80, and 80 / 100 is written back. The factor must not be 0. For the menu size a mouse
// drag returns false until it ends, since nothing is stored before that.
bool menu_setting_slider_float(const char* key, const char* label, const char* format, float factor) {
    SettingRow row;
    row.format = format;
    row.factor = factor;
    const SettingDesc* desc = settings_find_descriptor(key);
    if (desc) menu_label_fit_slider_float(desc->float_min * factor, desc->float_max * factor, format);
    if (!row_begin(row, key, label)) return false;
    const SettingDesc* d = row.desc;
    // A drag not drawn on the frame before was left with the page (the menu closed).
    const bool holding = g_held.key == key && g_held.frame >= ImGui::GetFrameCount() - 1;
    // During a held drag the store still has the old value, so the slider goes on from the held
    // one; reading the store would make it jump back on each frame.
    float value = holding ? g_held.value : settings_get_float(key) * factor;
    float min = d->float_min * factor, max = d->float_max * factor;
    // Percent sliders move by 5 points, others by a fiftieth of their range: 0.5 to 1.5 steps by
    // 0.02.
    float step = factor == kPercentFactor ? 5.0f : (max - min) / 50;
    bool changed = menu_slider_float(row.id, &value, min, max, format, step);
    // Only a mouse drag is held back; a step by keyboard or gamepad is stored in its own frame, as
    // it does not depend on where the slider lies under a pointer.
    const bool dragged = ImGui::IsItemActive() && GImGui->ActiveIdSource == ImGuiInputSource_Mouse;
    if (rescales_the_menu(key) && dragged) {
        g_held = HeldDrag{key, value, ImGui::GetFrameCount()};
        changed = false;
    } else {
        // Reached once the drag is over, or when an old one was left behind. The old one is
        // dropped without being stored, because holding is false for it.
        if (g_held.key == key) {
            g_held = HeldDrag{};
            // The slider need not report a change in the frame of the release, yet the held value,
            // which value started from, still has to be stored.
            changed = changed || holding;
            // The menu is laid out anew at the size let go: the row stays under the pointer.
            if (holding) menu_window_keep_item_at(GImGui->LastItemData.ID, GImGui->LastItemData.Rect.Min.y);
        }
        if (changed) settings_set_float(key, value / factor);
    }
    row_end(row);
    return changed;
}

// Returns true if the choice changed, either in the open list or by a step on the closed control.
// The stored value is the index into the descriptor's choices, so the order of that list gives
// saved values their meaning.
bool menu_setting_choice(const char* key, const char* label) {
    SettingRow row;
    const SettingDesc* d = settings_find_descriptor(key);
    float widest = 0;
    char text[kHelpBytes];
    int32_t count = 0;
    // Counts the names up to the closing null and measures their labels on the way. Without a
    // descriptor or a list the count stays 0, and no widths are set.
    for (; d && d->choices && d->choices[count]; ++count) {
        menu_choice_label(key, d->choices[count], text, sizeof text);
        widest = std::max(widest, ImGui::CalcTextSize(text).x);
    }
    if (widest > 0) {
        // Room for the longest label, the padding on both sides, the arrow's icon and a small gap,
        // so the control keeps its width whichever choice is shown.
        float w = widest + 2 * ImGui::GetStyle().FramePadding.x + menu_icon_size(true) + 10 * menu_scale();
        menu_label_set_widths(w, w);
    }
    if (!row_begin(row, key, label)) return false;
    int32_t index = settings_get_int(key);
    char preview[kHelpBytes] = "";
    // An index outside the list shows an empty preview and reads nothing past its end.
    if (index >= 0 && index < count) menu_choice_label(key, d->choices[index], preview, sizeof preview);
    bool changed = false;
    if (menu_combo_begin(row.id, preview)) {
        for (int32_t i = 0; i < count; ++i) {
            menu_choice_label(key, d->choices[i], text, sizeof text);
            // The index makes the ID, so two choices with the same label remain separate items.
            ImGui::PushID(i);
            // Picking the current choice again writes nothing and does not count as a change.
            if (menu_combo_item(text, i == index) && i != index) {
                settings_set_int(key, i);
                changed = true;
            }
            ImGui::PopID();
        }
        menu_combo_end();
    }
    int32_t stepped = menu_combo_step(index, count);
    if (stepped != index) {
        settings_set_int(key, stepped);
        changed = true;
    }
    row_end(row);
    return changed;
}

namespace {

// An info row; a value that is a path breaks only between its folders. A path is
// never squeezed beside its label: where it does not fit there whole, it goes under
// the label with the card's width, as the Files rows have it, so that a narrow column
// does not break its names at their blanks.
float label_value(const char* label, const char* value, bool path) {
    // Measured as one unbroken line; this decides between the two ways of drawing below.
    float width = ImGui::CalcTextSize(value).x;
    // A plain value may be squeezed to six font heights, 96 pixels with a font of 16, or to its
    // own width if that is less. A path asks for its full width in both places.
    menu_label_set_widths(width, path ? width : std::min(6 * ImGui::GetFontSize(), width));
    std::string hint = g_hint.text;
    g_hint.text.clear();
    menu_label(label, hint.empty() ? nullptr : hint.c_str(), menu_palette().muted_text);
    float column = ImGui::CalcItemWidth();
    // Where the value starts, kept because a single line of text is lower than the frame a control
    // would fill; the row's bottom is worked out from it.
    const float control_top = ImGui::GetCursorScreenPos().y;
    ImGui::PushStyleColor(ImGuiCol_Text, menu_palette().muted_text);
    if (width <= column + 0.5f) {
        // Unwrapped: it fits the column, and the card's wrap edge may end a fraction
        // of a pixel short of the column, which would break the value's last word.
        menu_row_align_control(width);
        ImGui::AlignTextToFramePadding();
        ImGui::PushTextWrapPos(-1.0f);
        ImGui::TextUnformatted(value);
        ImGui::PopTextWrapPos();
    } else {
        // Wrapped inside the card's work area, which the overflow check measures: the
        // row's right end comes from the content region, up to a pixel past it, and a
        // line cut inside a long word is measured up to a pixel wider than the wrap.
        ImGuiWindow* window = ImGui::GetCurrentWindow();
        const float left = window->DC.CursorPos.x;
        // Takes the nearer of the column's end and the work area's end, drops the fraction and
        // gives up one more pixel: 300.6 against 300.2 wraps at 299.
        const float wrap = std::floor(std::min(left + column, window->WorkRect.Max.x) - left) - 1;
        // The wrap position counts from the window's content and not from the screen, hence the
        // window's place and scroll. At least 1 pixel is kept, so a column without room does not
        // put the wrap left of the text's start.
        ImGui::PushTextWrapPos(left + std::max(wrap, 1.0f) - window->Pos.x + window->Scroll.x);
        // A path breaks between its folders.
        menu_text_wrapped(value, path ? std::vector<TextSpan>{{0, std::strlen(value)}} : std::vector<TextSpan>{});
        ImGui::PopTextWrapPos();
    }
    ImGui::PopStyleColor();
    // At least one frame high, so a short value makes a row as tall as one with a control, while a
    // wrapped value extends it to its last line.
    const float bottom = std::max(ImGui::GetItemRectMax().y, control_top + ImGui::GetFrameHeight());
    menu_row_raise_bottom(bottom);
    menu_row_highlight();
    return bottom;
}

}  // namespace

// Takes a printf format, so text from elsewhere belongs behind "%s". The result is cut at
// kInfoBytes - 1 bytes. Returns the row's bottom edge in screen coordinates.
float menu_label_value(const char* label, const char* format, ...) {
    char value[kInfoBytes];
    va_list args;
    va_start(args, format);
    std::vsnprintf(value, sizeof value, format, args);
    va_end(args);
    return label_value(label, value, false);
}

// The path is not a format, so a percent sign in a folder's name stays as it is, and its length is
// not limited by kInfoBytes.
float menu_label_path(const char* label, const char* path) { return label_value(label, path, true); }

}  // namespace menu
