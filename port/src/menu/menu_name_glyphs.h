#pragma once
// Players' names in scripts that the menu's own faces lack (Chinese, Japanese,
// Korean, Cyrillic, Greek, Arabic, Hebrew, emoji and others): the characters of the
// names met are collected, and of the fonts of the system that are installed, only
// those characters are drawn, merged into the text faces at the next rebuild of the
// fonts (a character from the first font that has it). Without such a font the names
// show as the faces draw them ("?" for a missing glyph). A name written right to left
// is shown with its letters in the order they are drawn, joined as the script joins them.
// Every place that draws a player's name draws it through menu_name_drawn, or, within a
// sentence, through menu_text_names_drawn.
//
// Threads: main thread only.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "imgui.h"

namespace menu {

// Notes the characters of a name that the text faces do not have.
void menu_name_glyphs_want(std::string_view utf8);
// Whether a character was noted since the fonts were last built.
bool menu_name_glyphs_changed();
// The glyph ranges of the noted characters for a build of the fonts (null when
// none, or when no font has them); stays valid until the next call.
const ImWchar* menu_name_glyph_ranges();
// The bytes of the system fonts that the names' characters are drawn from, in
// order, read once when first needed; null when none is installed.
const std::vector<std::vector<uint8_t>>* menu_name_fonts();
// The name as the menu draws it: letters of a right-to-left script (Arabic, Hebrew)
// in the order drawn from the left, Arabic letters in their joined forms; any other
// name unchanged.
std::string menu_name_shown(std::string_view utf8);
// The name as the menu draws it, its characters noted for the fonts.
std::string menu_name_drawn(std::string_view utf8);
// The text with each of the names in it as the menu draws them (a longer name is
// looked for first, so that a name inside another is not taken from it), the names'
// characters noted for the fonts. Only the names change: each is drawn in its own
// order, and the sentence around it stays in its own.
std::string menu_text_names_drawn(std::string_view text, std::initializer_list<std::string_view> names);
// The font files looked for, in order; tests name their own.
void menu_name_font_paths_set(std::vector<std::string> paths);
void menu_name_glyphs_reset();

}  // namespace menu
