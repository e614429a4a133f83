#pragma once
// The pages of the menu's tabs, drawn every frame while shown and in the search's
// off-screen pass, so a page changes nothing except through its widgets.
// Main thread only.
#include <cstddef>
#include <cstdint>
#include <string>

#include "port/src/system/text_wrap.h"

struct ModInfo;

namespace menu {

void menu_draw_page(int32_t tab);
void menu_page_graphics();
void menu_page_audio();
void menu_page_enhancements();
void menu_page_help();
void menu_page_controls();
// What a slot's gamepad binding button shows when no capture runs.
void menu_pad_binding_text(int slot, char* out, size_t size);
void menu_page_cheats();
void menu_page_mods();
// One line of the Mods page's list (index from 0 of count): the switch, the title
// and version, the summary of changes, and the up and down buttons.
void menu_mod_row(int32_t index, const ModInfo& info, int32_t count);
// The help of a mod's row itself, which Space and Enter only select.
inline constexpr const char kModRowHelp[] =
    "Shows this mod in the Selected mod card below. Space or Enter only selects it: its switch turns it on or off.";
// The line under a mod's name in its row: what of it the mods in force use.
std::string menu_mod_row_summary(const ModInfo& info);
// The View card of the Versus page: how a guest sees the battle and the free camera.
void menu_page_versus_view();
void menu_reset_keys(const char* const* keys, size_t count);
const char* menu_backend_name();
void menu_spacer();
void menu_disc_change_poll();

struct WindowPreset {
    int32_t width, height;
};
inline constexpr int32_t kWindowPresets = 8;
// The preset index of a size, -1 for a custom size; a step from a custom size goes to the first.
int32_t menu_window_preset_index(int32_t width, int32_t height);
int32_t menu_window_preset_step(int32_t index, int32_t step);
const WindowPreset& menu_window_preset(int32_t index);

}  // namespace menu

// The path of a screenshot taken now: dev.screenshot_dir, else "screenshots" in
// the folder the program writes into (made when missing), numbered after the first
// of its second. The name is taken: its file is made, empty, for the shot to fill or
// remove. False, with a sentence in why (the path marked), when that folder or file
// cannot be made.
bool menu_screenshot_path(char* out, size_t size, PathText* why);
// The toast of a screenshot taken to path: saved, or failed with the capture's why,
// whose file, where the sentence starts with it ("<path> cannot be written: ..."),
// is marked as a path.
PathText menu_screenshot_toast(const char* path, bool saved, const char* why);

// The screenshots folder, named as --print-paths names it: dev.screenshot_dir, else
// "screenshots" in the folder the program writes into; without a separator at its end.
std::string menu_screenshot_folder();
