#include "port/src/menu/menu_disc_hold.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "imgui.h"
#include "port/core/src/game/host/dvd_layer.h"
#include "port/core/src/gamedata/file_convert.h"
#include "port/src/disc/disc_choice.h"
#include "port/src/display/display.h"
#include "port/src/input/mouse_play.h"
#include "port/src/menu/menu_game_point.h"
#include "port/src/menu/menu_kit.h"
#include "port/src/menu/menu_look.h"
#include "port/src/menu/menu_note_box.h"
#include "port/src/menu/menu_state.h"
#include "port/src/mods/mod_install.h"
#include "port/src/settings/settings.h"
#include "port/src/system/os_services.h"

namespace {

// Game units: the game's message window reaches 16 below the screen's middle; the
// note's top lies a little below it and its text is at most this wide.
constexpr float kBoxTopY = -28.0f;
constexpr float kBoxTextWidth = 560.0f;

// The note last printed, so that it prints once for each file that holds the game, and
// again when what it says changes (a mod turned off, another open error).
std::string g_printed;

// The running program's own file, so that the command the note names runs as written
// from any folder; its bare name where the system does not say.
const std::string& program_file() {
    static const std::string file = [] {
        std::string path;
        return os_executable_path(path) && !path.empty() ? path : std::string("talvor_qz");
    }();
    return file;
}

// The ways to the menu that are set, in brackets: none, no brackets.
void add_menu_ways(PathText& text, const char* menu_key, bool pad_opens) {
    const bool key = menu_key != nullptr && *menu_key != 0;
    if (!key && !pad_opens) return;
    text.add(" (");
    if (key) text.add(menu_key);
    if (key && pad_opens) text.add(", or ");
    if (pad_opens) text.add("hold the gamepad's Back button for a second");
    text.add(")");
}

void add_wrong_size(PathText& text, const DvdHeldFile& held) {
    const int32_t kind = file_convert_kind(held.path);
    char sizes[128];
    std::snprintf(sizes, sizeof sizes, " is %lld bytes long, where %s has %zu: it is not read again",
                  static_cast<long long>(held.length), file_convert_kind_text(kind), file_convert_size(kind));
    text.add(sizes);
}

// A script the hub stops in for good: where, so that its maker can mend it.
void add_unplayable(PathText& text, const DvdHeldFile& held) {
    text.add(" is a mission script the hub cannot play: ").add(held.why_text);
}

// A new start begins at the title: what the player must know before choosing another image.
PathText& add_start_again(PathText& text) {
    return text.add(": the program then starts again with it, at the title, and what was not saved on the memory "
                    "card is lost.");
}

// A mod's file: the image is not to blame, and what helps is done to the mod, in the running copy.
// Turning the mod off helps only where the disc has a file of its own to read instead.
PathText mod_hold_text(const DvdHeldFile& held, const ModServedFile& served, const char* menu_key, bool pad_opens) {
    PathText text;
    text.add("\"").add(held.path).add("\" comes from the mod \"").add(served.mod_name).add("\", whose file ");
    text.add_path(served.source);
    if (held.why == kDvdHeldWrongSize || held.why == kDvdHeldUnplayable) {
        if (held.why == kDvdHeldWrongSize) add_wrong_size(text, held);
        else add_unplayable(text, held);
        // Refused for good: only a new start reads it again.
        text.add(", and the game cannot go on without it. ");
        if (!served.disc_has)
            return text.add(held.why == kDvdHeldWrongSize
                                ? "The disc has no such file: put one of the right size in its place and start the "
                                  "program again: what was not saved on the memory card is lost."
                                : "The disc has no such file: put a script the hub can play in its place and start "
                                  "the program again: what was not saved on the memory card is lost.");
        text.add("Turn the mod off on the Mods page of the menu");
        add_menu_ways(text, menu_key, pad_opens);
        return text.add(" and start the program again: what was not saved on the memory card is lost.");
    }
    if (served.open_error != 0) text.add(" cannot be opened: ").add(mods_open_error_text(served.open_error));
    else text.add(" cannot be read");
    text.add(". The game cannot go on without it: put the file back, and the game reads it when it tries again "
             "(about once a second) and goes on");
    if (!served.disc_has)
        return text.add(". The disc has no such file, so turning the mod off does not help.");
    text.add("; or turn the mod off on the Mods page of the menu");
    add_menu_ways(text, menu_key, pad_opens);
    return text.add(" and press Apply now: the files opened from then on, this one too, are the disc's own.");
}

}  // namespace

PathText disc_hold_text(const DvdHeldFile& held, const char* image, const ModServedFile* served, const char* menu_key,
                        bool pad_opens, const char* mod_off) {
    if (served != nullptr) return mod_hold_text(held, *served, menu_key, pad_opens);
    PathText text;
    text.add("\"").add(held.path).add("\" ");
    // Only the mod had it: the image is not to blame, and another one would not help.
    if (held.why == kDvdHeldNotOnDisc && mod_off != nullptr) {
        text.add("is not on the disc image ").add_path(image);
        text.add(", and the game cannot go on without it: the mod \"").add(mod_off);
        text.add("\", turned off, gave it. Turn the mod on again on the Mods page of the menu");
        add_menu_ways(text, menu_key, pad_opens);
        return text.add(" and press Apply now, with its file in place: the game reads it and goes on.");
    }
    // A file the image's table lacks: a check of the image's files cannot find what is
    // not there, and only another image helps.
    if (held.why == kDvdHeldNotOnDisc) {
        text.add("is not on the disc image ").add_path(image);
        text.add(": its file table has no such file, and the game cannot go on without it. Give another image with "
                 "Change disc... on the Help page of the menu");
        add_menu_ways(text, menu_key, pad_opens);
        return add_start_again(text);
    }
    switch (held.why) {
        case kDvdHeldWrongSize:
            text.add("on the disc image ").add_path(image);
            add_wrong_size(text, held);
            break;
        case kDvdHeldUnplayable:
            text.add("on the disc image ").add_path(image);
            add_unplayable(text, held);
            break;
        default: text.add("cannot be read from the disc image ").add_path(image); break;
    }
    // Quoted, the command can be pasted whatever blanks the image's folders hold.
    // The image as given may be relative to the folder the program started in: the
    // command names it whole, so that it runs from any folder.
    std::string whole;
    if (image == nullptr || !os_real_path(image, whole)) whole = image ? image : "";
    text.add(", and the game cannot go on without it. Check the image with \"")
        .add_path(program_file())
        .add("\" --verify-disc --disc \"")
        .add_path(whole)
        .add("\", or give another one with Change disc... on the Help page of the menu");
    add_menu_ways(text, menu_key, pad_opens);
    return add_start_again(text);
}

void menu_draw_disc_hold() {
    DvdHeldFile held{};
    if (!dvd_held_file(&held)) {
        g_printed.clear();
        return;
    }
    // Being tried again at once: its old reason is gone, a new one comes with the try.
    if (held.why == kDvdHeldNone) return;
    ModServedFile served{};
    const bool by_mod = mods_served_file(held.path, &served);
    const PathText text = disc_hold_text(held, disc_image_path(), by_mod ? &served : nullptr, menu_toggle_key_name(),
                                         settings_get_int("menu.gamepad_open") != 0,
                                         by_mod ? nullptr : mods_file_given_by_mod_off(held.path));
    if (text.text != g_printed) {
        g_printed = text.text;
        std::printf("[menu] under the disc error: %s\n", text.text.c_str());
    }
    float w = 0, h = 0;
    mouse_get_window_size(&w, &h);
    menu_draw_disc_hold_box(text, w, h);
}

void menu_draw_disc_hold_box(const PathText& text, float window_w, float window_h) {
    if (menu::menu_ui_hidden() || window_w <= 0 || window_h <= 0) return;
    const float s = menu::menu_scale();
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const ImVec2 padding(16 * s, 10 * s);
    const float margin = 8 * s;
    ImVec2 top = menu_game_point(0, kBoxTopY, window_w, window_h);
    float wrap = menu_game_point(kBoxTextWidth / 2, 0, window_w, window_h).x -
                 menu_game_point(-kBoxTextWidth / 2, 0, window_w, window_h).x;
    // The font grows with the menu size while the game's units do not: the text takes
    // the window's width when it must, then a smaller font until it fits under the
    // game's window, never below the size-1 font; past that the box rises.
    const float widest = display.x - 2 * (margin + padding.x);
    const float room = display.y - margin - top.y - 2 * padding.y;
    const auto text_height = [&](float font_scale, float width) {
        const float size = ImGui::GetFontSize() * font_scale;
        return size * static_cast<float>(menu::menu_wrap_lines(ImGui::GetFont(), size, text.text, width, text.paths).size());
    };
    wrap = std::max(std::min(wrap, widest), 120 * s);
    if (text_height(1, wrap) > room) wrap = std::max(widest, 120 * s);
    const float smallest = std::min(1.0f, 1.0f / s);
    float font_scale = 1;
    while (font_scale > smallest && text_height(font_scale, wrap) > room)
        font_scale = std::max(smallest, font_scale - 0.05f);
    const float height = text_height(font_scale, wrap) + 2 * padding.y;
    if (top.y + height > display.y - margin) top.y = std::max(margin, display.y - margin - height);
    menu::menu_note_box_begin("##disc_hold", top, padding, wrap, font_scale);
    menu::menu_text_wrapped(text.text.c_str(), text.paths);
    menu::menu_note_box_end();
}
