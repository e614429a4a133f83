/*
 * Draws the menu's graphics, audio, enhancements and help pages in ImGui's immediate style: each
 * frame the rows read the current settings and state afresh, and a click acts at once through a
 * settings, display or disc call. menu_draw_page picks the page for a tab and falls back to the
 * help page. An answer about a newly chosen disc takes its own path: menu_disc_change_poll
 * collects it, keeps it in g_disc_answer and raises a toast, and the help page's disc group draws
 * it from there on later frames. The screenshot functions at the end stand apart from the pages:
 * they choose the folder, reserve a file by creating it, and word the result.
 */
#include "port/src/menu/menu_pages.h"

#include <SDL3/SDL_keyboard.h>
#include <SDL3/SDL_video.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

#include "imgui.h"
#include "imgui_internal.h"
#include "platform/start/platform.h"
#include "port/core/src/game/host/dvd_layer.h"
#include "port/core/src/gamedata/dol_tables.h"
#include "port/src/audio/audio_output.h"
#include "port/src/card/card_check.h"
#include "port/src/card/card_folder.h"
#include "port/src/crash/crash_handler.h"
#include "port/src/disc/disc_choice.h"
#include "port/src/disc/disc_verify.h"
#include "port/src/display/display.h"
#include "port/src/flight/flight_controls.h"
#include "port/src/pacing/fast_forward.h"
#include "port/src/trace/traces.h"
#include "port/src/menu/menu_developer.h"
#include "port/src/menu/menu_item_places.h"
#include "port/src/menu/menu_kit.h"
#include "port/src/menu/menu_look.h"
#include "port/src/menu/menu_notice.h"
#include "port/src/menu/menu_rows.h"
#include "port/src/menu/menu_state.h"
#include "port/src/overlay/notices.h"
#include "port/src/settings/mods_settings.h"
#include "port/src/settings/settings.h"
#include "port/src/system/os_services.h"
#include "port/src/system/paths.h"
#include "port/src/menu/menu_page_versus.h"
#include "port/src/replay/replay_options.h"

namespace menu {
namespace {

constexpr const char* kVersion = "v0.1.0";
// The size of the buffer that receives a disc answer, kept equal to that of a verify message.
constexpr size_t kDiscAnswerBytes = kDiscVerifyMessageBytes;
// Used both to draw the row's label and to register the field's place under that name, so the two
// have to stay the same text.
constexpr const char* kTypedDiscLabel = "Disc image path";
constexpr const char* kTimes = "\xC3\x97";

// The order matters: preset_suffix calls the first four 4:3 and the rest 16:9 by index alone. 1280
// x 960 at index 3 is the last 4:3 size and 1280 x 720 at index 4 the first 16:9 one, so a size
// added among the first four moves that border.
const WindowPreset kPresets[kWindowPresets] = {
    {640, 480}, {800, 600}, {960, 720}, {1280, 960}, {1280, 720}, {1600, 900}, {1920, 1080}, {2560, 1440},
};

// The sentence to show, with its path marked, and the poll's answer code. A kind above 0 is drawn
// as plain text and any other as a warning; empty text means no answer has come yet.
struct DiscAnswer {
    PathText text;
    int kind = 0;
};

// Written by menu_disc_change_poll and read by game_disc_group. It stays until the next answer
// replaces it, so the page still shows the result after the toast has gone.
DiscAnswer g_disc_answer;

const char* preset_suffix(int32_t index) { return index < 4 ? "  (4:3)" : "  (16:9)"; }

// Draws two rows over one value: the preset list and the exact width and height. Both are disabled
// while fullscreen or when the size was given for this run. The disabled block is closed before
// the help row and opened again after it, so the help text is not dimmed with the controls.
void window_size_row() {
    // Width and height are applied as a pair, so one of them given for this run locks both.
    bool run_only = settings_is_run_only("display.width") || settings_is_run_only("display.height");
    bool fullscreen = settings_get_int("display.fullscreen") != 0;
    bool editable = !fullscreen && !run_only;
    int32_t width = settings_get_int("display.width"), height = settings_get_int("display.height");
    // Kept before display_window_size overwrites width and height; the help text needs the
    // settings' size beside the window's actual one.
    const int32_t started_width = width, started_height = height;
    // A window resized by hand has that size now, though the settings take it only at
    // exit (and a size given for this run keeps its saved one).
    if (!fullscreen) display_window_size(&width, &height);
    // Stays false while fullscreen, because the window's size is not read then and both pairs are
    // still the settings' values.
    const bool resized = width != started_width || height != started_height;
    if (!editable) ImGui::BeginDisabled();
    menu_label_set_widths(-1, -1);
    const bool hovered = menu_label("Window size",
               run_only ? "Set for this run by how the game was started" : fullscreen ? "Not used while fullscreen"
                                                                                      : nullptr,
               menu_palette().muted_text);
    // -1 when the window matches no preset, for instance after its edge was dragged; the preview
    // then adds "(custom)" and no list item is marked.
    int32_t index = menu_window_preset_index(width, height);
    char preview[64];
    if (index >= 0) std::snprintf(preview, sizeof preview, "%d %s %d", width, kTimes, height);
    else std::snprintf(preview, sizeof preview, "%d %s %d (custom)", width, kTimes, height);
    int32_t chosen = index;
    if (menu_combo_begin("##preset", preview)) {
        for (int32_t i = 0; i < kWindowPresets; ++i) {
            char text[64];
            std::snprintf(text, sizeof text, "%d %s %d%s", kPresets[i].width, kTimes, kPresets[i].height,
                          preset_suffix(i));
            ImGui::PushID(i);
            if (menu_combo_item(text, i == index)) chosen = i;
            ImGui::PopID();
        }
        menu_combo_end();
    }
    // Stepping works on the closed list as well as on a picked item, and a step overrides an item
    // clicked in the same frame. From index 4 a step to 5 chooses 1600 x 900. From a custom size,
    // where index is -1, any step lands on preset 0 whatever its direction.
    int32_t stepped = menu_combo_step(index < 0 ? -1 : index, kWindowPresets);
    if (index < 0 && stepped != -1) chosen = 0;
    else if (stepped != index) chosen = stepped;
    // Runs only when the choice differs from the present size; without that test the window would
    // be set again on every frame. The second test keeps -1 from being used as an array index.
    if (chosen != index && chosen >= 0) display_choose_window_size(kPresets[chosen].width, kPresets[chosen].height);
    if (!editable) ImGui::EndDisabled();
    char started[160];
    std::snprintf(started, sizeof started,
                  "This run was started with a window of %d %s %d and the window has been resized since; your saved "
                  "size is not changed.",
                  started_width, kTimes, started_height);
    // The "resized since" sentence appears only for a size given for this run whose window has
    // since changed. Fullscreen combined with such a size gets the plain "keeps the window size"
    // text, since resized is false there.
    const char* help = editable ? "The size of the window's picture when not fullscreen. Dragging the window's edge "
                                  "works too; the size is remembered when the game exits."
                       : run_only ? resized ? started
                                            : "This run keeps the window size the game was started with; your saved "
                                              "size is not changed."
                                  : "Not used while fullscreen.";
    menu_item_help_row(help, hovered);
    menu_row_highlight();
    if (!editable) ImGui::BeginDisabled();
    menu_label("Exact size", "Press Enter to apply", menu_palette().muted_text);
    // Refilled every frame from the current size, so a preset choice or a dragged edge shows here
    // at once and a number left without Enter does not stay behind.
    static int32_t fields[2];
    fields[0] = width;
    fields[1] = height;
    // Splits the usual item width between the two fields after taking off the sign and the spacing
    // on both sides of it. With an item width of 300, a spacing of 8 and a sign 10 wide, each
    // field gets (300 - 26) / 2 = 137. Rounding down keeps the row from growing past its column.
    float field = std::floor((ImGui::CalcItemWidth() - (2 * ImGui::GetStyle().ItemSpacing.x +
                                                       ImGui::CalcTextSize(kTimes).x)) / 2);
    ImGui::SetNextItemWidth(field);
    bool enter = ImGui::InputInt("##width", &fields[0], 0, 0, ImGuiInputTextFlags_EnterReturnsTrue);
    menu_text_field_note("##width");
    ImGui::SameLine();
    ImGui::TextUnformatted(kTimes);
    ImGui::SameLine();
    ImGui::SetNextItemWidth(field);
    // InputInt has to stand before "|| enter": the other way round, Enter in the width field would
    // short-circuit the call and the height field would not be drawn on that frame.
    enter = ImGui::InputInt("##height", &fields[1], 0, 0, ImGuiInputTextFlags_EnterReturnsTrue) || enter;
    menu_text_field_note("##height");
    // Enter in either field applies both. With a window of 1280 x 720, typing 1000 as the width
    // asks for 1000 x 720.
    if (enter) display_choose_window_size(fields[0], fields[1]);
    menu_row_highlight();
    if (!editable) ImGui::EndDisabled();
}

// Where no file dialog can be shown, the image's path is typed: Enter in the field or
// the button beside it gives it to Change disc as the dialog's answer would.
// The field's text grows with what is typed or pasted: a path is taken whole, or
// refused with its length, never cut.
int grow_typed(ImGuiInputTextCallbackData* data) {
    // ImGui sends other callback events through the same function if their flags are set; only the
    // resize request is handled here.
    if (data->EventFlag != ImGuiInputTextFlags_CallbackResize) return 0;
    auto* text = static_cast<std::string*>(data->UserData);
    // Resizing can move the string's storage, so Buf must be pointed at the new data or ImGui
    // would go on writing to freed memory. The resize also keeps the string's own length equal to
    // the text, which the typed.empty() tests in typed_disc_row rely on.
    text->resize(static_cast<size_t>(data->BufTextLen));
    data->Buf = text->data();
    return 0;
}

// Draws the label, the field and its button, and hands over a path at most once a frame. The text
// is static, so it survives the menu being closed and a refused path can be corrected instead of
// typed again.
void typed_disc_row() {
    static std::string typed;
    const float field = 24 * ImGui::GetFontSize();
    menu_label_set_widths(field, field / 2);
    const bool hovered = menu_label_plain(kTypedDiscLabel);
    ImGui::BeginDisabled(disc_change_pending());
    // The size passed is capacity() + 1 because a std::string always has room for its terminator
    // beyond its capacity. With a capacity of 15, ImGui may use 16 bytes and asks grow_typed for
    // more when a longer text comes.
    const bool enter = ImGui::InputTextWithHint(
        "##disc_typed", "/path/to/the/disc-image.iso", typed.data(), typed.capacity() + 1,
        ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_CallbackResize, grow_typed, &typed);
    item_place_note(kTypedDiscLabel);  // a click by the row's name lands in its field
    // The library takes the pad's A on a field as a press, not as the start of typing:
    // A on it opens it for the keyboard, as Enter and a click do.
    if (ImGui::IsItemFocused() && !ImGui::IsItemActive() && ImGui::IsKeyPressed(ImGuiKey_GamepadFaceDown, false))
        ImGui::SetKeyboardFocusHere(-1);
    ImGui::EndDisabled();
    menu_item_help_row("No file dialog can be shown on this system: type the path of the disc image (the USA "
                       "disc) and press Enter, or Use this image. It is checked as a chosen one is.",
                       hovered);
    menu_row_highlight();
    // Both conditions match what the field allows: no second image while one is pending, and no
    // empty path.
    ImGui::BeginDisabled(disc_change_pending() || typed.empty());
    const bool use = menu_button("Use this image");
    ImGui::EndDisabled();
    // The row comes when Change disc... finds no dialog, perhaps below the page's view
    // (a large menu size): the page is brought to it once, as to the answer of a click.
    static bool brought_into_view = false;
    // Static, so the scroll happens once in the whole run. Repeating it each frame would pin the
    // page to this row and stop the user from scrolling away.
    if (!brought_into_view) {
        brought_into_view = true;
        // The page scrolls, not the card the row lies in.
        ImGuiWindow* window = ImGui::GetCurrentWindow();
        // A row inside a card has the card's child window as current; its parent is then the one
        // to scroll. Outside a child window the current window itself is used.
        ImGuiWindow* page = (window->Flags & ImGuiWindowFlags_ChildWindow) && window->ParentWindow
                                ? window->ParentWindow
                                : window;
        // To the middle, not the edge: the row's help line, shown while the pointer is
        // over it, must not push its button out of view.
        ImGui::SetScrollFromPosY(page, ImGui::GetItemRectMax().y - page->Pos.y, 0.5f);
    }
    // Enter in an empty field does nothing. Unlike the button, the field is not disabled when
    // empty, so the test is needed here too.
    if ((enter || use) && !typed.empty()) disc_change_typed(typed.c_str());
}

// Shows the current image first, then the two actions on it, then their results. Changing and
// verifying run apart from the drawing, so the group only asks for their state each frame and
// draws what it finds.
void game_disc_group() {
    menu_section_heading("Game disc");
    const char* path = disc_image_path();
    // Paths are shown as this system writes them, so that they can be pasted.
    if (path && *path) menu_label_path("Disc image", path);
    else menu_label_value("Disc image", "%s", "None");
    menu_label_value("Chosen by", "%s", disc_source_name(disc_image_source()));
    // 1 is the retail file and 2 one that was compared table by table; any other value is shown as
    // not read.
    const int32_t dol = doldata_dol_state();
    if (dol == 1) {
        menu_label_value("Its main.dol", "%s", "the retail one (USA, GQWEZ9)");
    } else if (dol == 2) {
        const DolTableSummary summary = doldata_summary();
        // Tested before the changed count: while some tables have no digest to compare with, a
        // line such as "edited (0 of N tables changed)" would claim a comparison that was not
        // made.
        if (summary.unknown > 0)
            menu_label_value("Its main.dol", "%s", "not compared with the retail game (no retail digest in this build)");
        else
            menu_label_value("Its main.dol", "edited (%d of %d tables changed)", summary.changed, kDolTableCount);
    } else {
        menu_label_value("Its main.dol", "%s", "not read");
    }
    menu_spacer();
    ImGui::BeginDisabled(disc_change_pending());
    if (menu_button("Change disc...")) disc_change_begin(platform_get_window());
    ImGui::EndDisabled();
    menu_item_help("Choose another disc image (the USA disc). The game uses it from the next start; while a disc "
                   "error holds the game, the program starts again with it at once, at the title (what was not "
                   "saved on the memory card is lost).");
    // Read once, ahead of the button, so that the button's disabled state and the progress or
    // result drawn below come from the same snapshot.
    DiscVerifyResult verify{};
    disc_verify_status(&verify);
    menu_same_line_if_fits("Verify disc");
    // One check at a time, and none without an image. The disabled button is also what keeps a
    // null or empty path from reaching disc_verify_start.
    ImGui::BeginDisabled(verify.status == kDiscVerifyRunning || !path || !*path);
    if (menu_button("Verify disc")) disc_verify_start(path);
    ImGui::EndDisabled();
    menu_item_help("Reads the whole disc image (about 1.4 GB) in the background and checks it as --verify-disc "
                   "does: its header, every file of it as the game reads it, and its digest. A file the game "
                   "cannot use is named: the game holds where it needs it.");
    if (disc_change_dialog_unavailable()) typed_disc_row();
    // A whole image takes seconds to read: the page says why no answer has come yet.
    if (disc_change_checking()) menu_text_plain("%s", "Checking the files of the disc image chosen...");
    else if (!g_disc_answer.text.text.empty()) {
        // Reached only when no check is running, so the answer about an earlier image is hidden
        // while a new one is being read.
        if (g_disc_answer.kind > 0) menu_text_plain_path(g_disc_answer.text);
        else menu_text_warning_path(g_disc_answer.text);
    }
    if (verify.status == kDiscVerifyRunning) {
        // The image size can still be 0 when a check has just begun; the bar then shows 0% instead
        // of dividing by zero. 350 of 1400 units hashed gives 0.25 and the overlay "25%".
        float fraction = verify.image_size ? static_cast<float>(verify.hashed) / verify.image_size : 0.0f;
        char overlay[16];
        std::snprintf(overlay, sizeof overlay, "%.0f%%", 100.0f * fraction);
        menu_progress_bar(fraction, overlay);
    } else if (verify.status == kDiscVerifyMatches) {
        menu_text_plain("%s", verify.message);
    } else if (verify.status == kDiscVerifyDiffers || verify.status == kDiscVerifyFailed) {
        // A failed check's sentence names the image it could not open.
        menu_text_warning_path(PathText().add_naming(verify.message, verify.path));
    }
}

// A folder's label over its path, shown as this system writes it.
void path_line(const char* label, const char* path, PathText* note = nullptr) {
    // The note, if given, is changed: a full stop is added to the caller's own text. A note must
    // therefore come without its final stop and be passed once only.
    float s = menu_scale();
    ImGui::PushFont(menu_font(kFontSmallStrong));
    ImGui::TextUnformatted(label);
    ImGui::PopFont();
    menu_text_muted_path("", path);
    if (note != nullptr) menu_text_muted_path(note->add("."));
    ImGui::Dummy(ImVec2(0, 2 * s));
}

void files_group() {
    menu_section_heading("Files");
    switch (paths_mode()) {
        case 0: menu_text_muted("%s", "Portable: everything the game writes is in the game's folder, unless moved by "
                                      "a setting or flag."); break;
        case 1: menu_text_muted("%s", "Everything the game writes is in the folder named by --data-dir, unless moved "
                                      "by a setting or flag."); break;
        default: menu_text_muted("%s", "The game's folder cannot be written: its files go to your user folder unless "
                                       "moved by a setting or flag."); break;
    }
    ImGui::Dummy(ImVec2(0, 2 * menu_scale()));
    path_line("Settings file", settings_file_path());
    path_line("Mods folder", mods_dir());
    char card_folder[kCardFolderBytes];
    // Without a folder for slot A, the user's card folder is shown under the more general label.
    if (card_slot_a_folder(card_folder, sizeof card_folder)) {
        // A folder check that moved or could not read files says so here for the whole
        // run, and so does a folder that refuses saves.
        PathText note = card_check_notice_marked();
        // Two notes can apply at once. ". " is put between them only when the first exists, and
        // path_line adds the last stop, so A and B become "A. B." and B alone becomes "B.".
        const char* unwritable = card_slot_a_unwritable_note();
        if (*unwritable) note.add(note.text.empty() ? "" : ". ").add(unwritable);
        // An empty note is passed as null; otherwise path_line would draw a line holding only a
        // full stop.
        path_line("Saves (memory card slot A)", card_folder, note.text.empty() ? nullptr : &note);
    } else {
        path_line("Saves (memory card)", card_user_dir());
    }
    path_line("Controller mappings", card_user_dir());
    path_line("Shader caches", paths_cache_folder());
    const char* crash = crash_get_folder();
    if (crash && *crash) path_line("Crash reports", crash);
    path_line("Versus replays", replay_dir());
    path_line("Screenshots", menu_screenshot_folder().c_str());
    path_line("Flight recordings", flight_controls_folder().c_str());
}

}  // namespace

// Matches both numbers exactly: 1280 x 720 gives 4, while 1281 x 720 gives -1, which callers treat
// as a custom size.
int32_t menu_window_preset_index(int32_t width, int32_t height) {
    for (int32_t i = 0; i < kWindowPresets; ++i)
        if (kPresets[i].width == width && kPresets[i].height == height) return i;
    return -1;
}

// Moves by step and stops at the ends without wrapping: from 7, a step of 1 stays at 7. A step of
// 0 returns the index untouched, even -1, and any other step from a custom size goes to preset 0.
int32_t menu_window_preset_step(int32_t index, int32_t step) {
    if (step == 0) return index;
    if (index < 0) return 0;
    return std::clamp(index + step, 0, kWindowPresets - 1);
}

// The index is clamped, so -1 for a custom size yields the first preset and never reads outside
// the table.
const WindowPreset& menu_window_preset(int32_t index) { return kPresets[std::clamp(index, 0, kWindowPresets - 1)]; }

void menu_spacer() { ImGui::Dummy(ImVec2(0, 4 * menu_scale())); }

// Settings given for this run only are skipped, so a page's reset button leaves them as the game
// was started with them.
void menu_reset_keys(const char* const* keys, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (!settings_is_run_only(keys[i])) settings_reset(keys[i]);
}

const char* menu_backend_name() {
    switch (platform_get_backend()) {
        case kPlatformBackendD3D11: return "Direct3D 11";
        case kPlatformBackendD3D12: return "Direct3D 12";
        case kPlatformBackendMetal: return "Metal";
        case kPlatformBackendVulkan: return "Vulkan";
        case kPlatformBackendOpenGL: return "OpenGL";
        case kPlatformBackendOpenGLES: return "OpenGL ES";
        case kPlatformBackendWebGPU: return "WebGPU";
        case kPlatformBackendNull: return "Null";
        default: return "automatic";
    }
}

// Takes a finished Change disc answer, if there is one. It has to be called regularly, since the
// answer reaches both the page and the toast through here alone.
void menu_disc_change_poll() {
    char text[kDiscAnswerBytes];
    // Byte offsets of the path within the text. For "Could not open /a.iso: why", begin is 15 and
    // end is 21, which splits it into the words before, the path and the words after. With an
    // empty span at 0, the whole text ends up in the last part.
    TextSpan path{};
    // While a file holds the game, the image given is played at once by a new start.
    DvdHeldFile held{};
    int answer = disc_change_poll(text, sizeof text, &path, dvd_held_file(&held));
    // Returns before g_disc_answer is touched, so a frame without news keeps the previous answer
    // on the page.
    if (answer == 0) return;
    const std::string_view said(text);
    g_disc_answer = DiscAnswer{PathText()
                                   .add(said.substr(0, path.begin))
                                   .add_path(said.substr(path.begin, path.end - path.begin))
                                   .add(said.substr(path.end)),
                               answer};
    std::printf("[menu] Change disc: %s\n", text);
    menu_toast_path(g_disc_answer.text);
}

void menu_page_graphics() {
    // The reset button restores exactly these keys. A setting added to this page has to be added
    // here too, or the button will pass over it; width and height are listed singly although one
    // row edits both.
    static const char* const kResetKeys[] = {
        "display.aspect",      "display.hud_anchor", "display.fullscreen", "display.width",
        "display.height",      "display.remember_window", "graphics.resolution", "graphics.filter",
        "graphics.vsync",      "graphics.msaa",      "graphics.backend",   "graphics.shader_message",
        "menu.scale",
    };
    menu_section_heading("Display");
    menu_setting_choice("display.aspect");
    bool wide = settings_get_int("display.aspect") == 1;
    // The hint belongs to the next row drawn, so it is set just before that row, and only when the
    // row is disabled and needs a reason.
    if (!wide) menu_set_next_hint("Only with the wide aspect ratio");
    ImGui::BeginDisabled(!wide);
    menu_setting_choice("display.hud_anchor");
    ImGui::EndDisabled();
    menu_set_next_hint("Alt+Enter or F11");
    menu_setting_toggle("display.fullscreen");
    window_size_row();
    menu_setting_toggle("display.remember_window");

    menu_section_heading("Rendering");
    menu_setting_choice("graphics.resolution");
    // 0 is the choice without a fixed resolution, for which the filter setting has no use.
    bool fixed = settings_get_int("graphics.resolution") != 0;
    if (!fixed) menu_set_next_hint("Only with a fixed internal resolution");
    ImGui::BeginDisabled(!fixed);
    menu_setting_choice("graphics.filter");
    ImGui::EndDisabled();
    menu_setting_toggle("graphics.vsync");
    menu_setting_choice("graphics.msaa");
    menu_setting_choice("graphics.backend");
    menu_setting_toggle("graphics.shader_message");

    menu_section_heading("This menu");
    char reduced[96];
    // The size in use can be smaller than the one chosen on the slider. A used size of 0.8 is
    // announced as "Shown at 80%", which explains why moving the slider up changes nothing.
    if (menu_size_reduced()) {
        std::snprintf(reduced, sizeof reduced, "Shown at %.0f%%: a larger menu does not fit this window",
                      100.0f * menu_size_used());
        menu_set_next_hint(reduced);
    }
    menu_setting_slider_float("menu.scale", "Menu size", "%.0f%%", 100.0f);

    menu_section_heading("Current state");
    PlatformWindowSize size = platform_get_window_size();
    // Fullscreen by SDL's flag, or where no window manager makes it, by the window covering its display.
    bool full = platform_is_fullscreen();
    menu_label_value("Window", "%u %s %u%s", size.pixelWidth, kTimes, size.pixelHeight, full ? ", fullscreen" : "");
    menu_label_value("Rendering", "%u %s %u", size.renderWidth, kTimes, size.renderHeight);
    menu_label_value("Graphics API", "%s", menu_backend_name());
    menu_spacer();
    if (menu_button("Reset graphics to defaults")) menu_reset_keys(kResetKeys, std::size(kResetKeys));
}

void menu_page_audio() {
    static const char* const kResetKeys[] = {"audio.master", "audio.music", "audio.sfx", "audio.mute",
                                             "audio.menu_sounds"};
    menu_section_heading("Volume");
    menu_setting_slider_int("audio.master", nullptr, "%d%%");
    menu_setting_toggle("audio.mute");
    menu_setting_slider_int("audio.music", nullptr, "%d%%");
    menu_setting_slider_int("audio.sfx", nullptr, "%d%%");
    // The sliders stay usable in a run without sound, so the warning tells the user that the
    // levels are still stored.
    if (audio_started_without_sound()) {
        menu_spacer();
        menu_text_warning("%s", "This run started without sound; the levels are kept.");
    }
    menu_section_heading("Menu");
    menu_setting_toggle("audio.menu_sounds");
    menu_spacer();
    if (menu_button("Reset audio to defaults")) menu_reset_keys(kResetKeys, std::size(kResetKeys));
}

void menu_page_enhancements() {
    menu_section_heading("Smooth motion");
    menu_setting_choice("graphics.fps");
    // The value 0 stands for the 30 frames per second choice, where there are no frames in between
    // for interpolation to fill.
    bool above_30 = settings_get_int("graphics.fps") != 0;
    if (!above_30) menu_set_next_hint("Only above 30 frames per second");
    ImGui::BeginDisabled(!above_30);
    menu_setting_toggle("graphics.interpolation");
    ImGui::EndDisabled();
    MenuFrameStats stats{};
    menu_frame_stats(&stats);
    menu_label_value("Showing now", "%.0f fps", stats.fps);

    menu_section_heading("Battle effects");
    menu_setting_choice("effects.mode");

    menu_section_heading("Fast forward");
    char key[64];
    // The key may be unset; general words then take its place so the sentence below still reads
    // whole.
    const char* ff_key = settings_get_string("ff.key");
    if (ff_key && *ff_key) menu_key_display_name(ff_key, key, sizeof key);
    else std::snprintf(key, sizeof key, "the fast-forward key");
    const char* pad = settings_get_string("ff.pad");
    bool has_pad = pad && *pad;
    // The gamepad part is two arguments that are both empty without a button, which leaves "Hold
    // <key> to run the game ...".
    menu_text_muted("Hold %s%s%s to run the game %d times as fast. The key, the button and the speed are in Controls.",
                    key, has_pad ? " or the gamepad's " : "", has_pad ? pad : "", settings_get_int("ff.speed"));
    menu_section_heading("Cheats");
    menu_text_muted("%s", "Gold, monster and marshal levels, an invincible side and one-hit wins are in Cheats (all "
                          "off by default).");
}

void menu_page_help() {
    menu_section_heading("About");
    menu_label_value("Version", "%s", kVersion);
    // The version of the library this program is built with.
    menu_label_value("Dear ImGui", "%s", IMGUI_VERSION);
    menu_label_value("Graphics API", "%s", menu_backend_name());
    game_disc_group();
    files_group();
    menu_section_heading("Keys");
    const char* toggle = settings_get_string("menu.toggle_key");
    // The stored name is turned into a scancode and back, so the row shows SDL's own spelling. An
    // unset name, or one SDL does not know, ends as "(none)".
    SDL_Scancode code = toggle && *toggle ? SDL_GetScancodeFromName(toggle) : SDL_SCANCODE_UNKNOWN;
    menu_label_value("Show or hide this menu", "%s", code != SDL_SCANCODE_UNKNOWN ? SDL_GetScancodeName(code) : "(none)");
    menu_label_value("Fullscreen", "%s", "Alt+Enter or F11");
    menu_label_value("Back, and close from the sidebar", "%s", "Esc");
    menu_label_value("Previous or next setting", "%s", "Up or Down, Shift+Tab or Tab");
    menu_label_value("Top or end of the page", "%s", "Home or End");
    menu_label_value("A screen up or down", "%s", "Page Up or Page Down");
    menu_label_value("Press a button or a switch", "%s", "Enter or Space");
    menu_label_value("Change a slider or a list", "%s", "Left or Right");
    menu_label_value("Reset a changed setting", "%s", "Delete, or right-click it");
    menu_label_value("Previous or next category", "%s", "Ctrl+Shift+Tab or Ctrl+Tab, Ctrl+Page Up or Page Down");
    menu_label_value("Search", "%s", "Ctrl+F, or start typing");
    // Listed only in developer mode, and printed as stored, without the check the menu key gets.
    if (trace_developer_mode()) menu_label_value("Save the flight recorder", "%s", settings_get_string("dev.flight_key"));
    menu_label_value("Gamepad: show or hide this menu", "%s", "Hold Back for a second");
    menu_label_value("Gamepad: back, close from the sidebar", "%s", "B");
    menu_label_value("Gamepad: move, change a slider or a list", "%s", "D-pad");
    menu_label_value("Gamepad: press a button or a switch", "%s", "A");
    menu_label_value("Gamepad: reset a changed setting", "%s", "Y");
    menu_label_value("Gamepad: previous or next category", "%s", "LB, RB");
    if (settings_get_int("input.card_jumps")) {
        menu_spacer();
        menu_text_muted("%s", "Monster grid (Diro Veza Du, challenge): Page Up / Page Down a screen, Home / End the "
                              "first and last entry, type a number to go to it (Enter or a short pause confirms, Esc "
                              "cancels); gamepad: Z with the main stick pages ten times as far (up, down) or goes to "
                              "the first or last entry (left, right).");
    }
    menu_spacer();
    menu_text_muted("%s", "The game keeps running behind the menu; its pad input is paused while the menu is open. "
                          "Right-click a setting to reset it to its default.");
    menu_section_heading("Credits");
    menu_text_muted("%s", "Built on the game's own code and a console SDK layer written for this port. The menu is "
                          "drawn with Dear ImGui (MIT licence), in Atkinson Hyperlegible Next by the Braille "
                          "Institute (SIL Open Font License 1.1) with icons from Lucide (ISC licence).");
}

void menu_page_versus_view() {
    menu_spacer();
    menu_section_heading("View");
    menu_setting_toggle("versus.bottom_side");
    menu_setting_choice("versus.mirror");
    menu_setting_toggle("versus.free_camera");
}

// The help page is the default, so a tab number with no case of its own still draws a page.
void menu_draw_page(int32_t tab) {
    switch (tab) {
        case kTabGraphics: menu_page_graphics(); break;
        case kTabAudio: menu_page_audio(); break;
        case kTabControls: menu_page_controls(); break;
        case kTabEnhancements: menu_page_enhancements(); break;
        case kTabCheats: menu_page_cheats(); break;
        case kTabMods: menu_page_mods(); break;
        case kTabVersus: vso_menu_page(); break;
        case kTabDeveloper: menu_developer_page(); break;
        default: menu_page_help(); break;
    }
}

}  // namespace menu

// The user's folder wins over the default one. The default is joined without a separator, so the
// writable root has to end in a slash. Trailing slashes are taken off, "/shots//" becoming
// "/shots", but a lone "/" is kept because stripping it would leave an empty path.
std::string menu_screenshot_folder() {
    const char* setting = settings_get_string("dev.screenshot_dir");
    std::string folder = setting && *setting ? setting : std::string(paths_writable_root()) + "screenshots";
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

// On true, out names a new, empty file that already exists and is the caller's to fill. On false,
// the reason has been appended to why, which must not be null, and out is not to be used.
bool menu_screenshot_path(char* out, size_t size, PathText* why) {
    const std::string folder = menu_screenshot_folder();
    if (!os_make_dirs(folder.c_str())) {
        // Copied into a string at once, because the calls that build the message could change
        // errno.
        const std::string reason = std::strerror(errno);
        why->add("the folder ").add_path(folder).add(" cannot be made (" + reason + ")");
        return false;
    }
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stem[64];
    // tm_year counts from 1900 and tm_mon from 0, hence the two additions. The zero-padded fields
    // make the names sort by time.
    std::snprintf(stem, sizeof stem, "talvor_qz_%04d%02d%02d_%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    // Shots taken within one second keep their own files: the later ones are numbered.
    // The name is taken by making its file at once, so that a shot not yet written (or
    // another copy of the game choosing in the same folder) never gets it twice.
    constexpr int32_t kScreenshotsPerSecond = 999;
    // The longest name, the last number's, must fit whole: a name cut short is another file.
    if (folder.size() + std::strlen(stem) + sizeof "/_999.png" > size) {
        // The sizeof counts the terminator too, so it adds 10. With a folder of 20 characters and
        // a stem of 25, the buffer needs 55 bytes: the longest name has 54 characters.
        why->add("the folder ").add_path(folder).add(" is too long a path for a screenshot's name in it");
        return false;
    }
    std::snprintf(out, size, "%s/%s.png", folder.c_str(), stem);
    // Each pass tries the name already in out, then prepares the next one. The plain name is tried
    // at n = 2, "_2" at n = 3 and "_999" at n = 1000, so 999 names are tried in all before giving
    // up.
    for (int32_t n = 2;; ++n) {
        int error = 0;
        if (os_write_new_file(out, "", 0, &error)) return true;
        // Only a name already taken is worth another number. Any other error, such as a refused
        // write, would come back for every name, so it ends the search with its reason.
        if (error != EEXIST) {
            why->add("the file ").add_path(out).add(" cannot be made (" + std::string(std::strerror(error)) + ")");
            return false;
        }
        // Tested after the attempt, so the last name, "_999", is still tried before the function
        // gives up.
        if (n > kScreenshotsPerSecond) {
            why->add("the folder ").add_path(folder).add(" already holds " + std::to_string(kScreenshotsPerSecond) +
                                                         " screenshots of this second");
            return false;
        }
        std::snprintf(out, size, "%s/%s_%d.png", folder.c_str(), stem, n);
    }
}

// Builds the toast with the path marked as one, so it is drawn as paths are. path must not be null
// in either case, while why is read only after a failure.
PathText menu_screenshot_toast(const char* path, bool saved, const char* why) {
    if (saved) return PathText().add("Screenshot saved: ").add_path(path);
    // why: no picture presented, or the file it was given "cannot be written: ...".
    const std::string_view said(why), file(path);
    PathText text = PathText().add("Screenshot failed: ");
    // A reason that opens with the file's own path is split there: for "/s/a.png cannot be
    // written: ..." the path is added as a path and the rest as words. A reason that does not name
    // the file is added whole.
    if (said.starts_with(file)) text.add_path(file).add(said.substr(file.size()));
    else text.add(said);
    return text;
}
