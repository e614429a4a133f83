#pragma once
// Players' names in scripts that the menu's own faces lack (Chinese, Japanese,
// Korean and others): the characters of the names met are collected, and when a
// font of the system that has them is installed, only those characters are drawn
// from it, merged into the text faces at the next rebuild of the fonts. Without
// such a font the names show as the faces draw them ("?" for a missing glyph).
//
// Threads: main thread only.
#include <cstdint>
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
// The bytes of the system font that the names' characters are drawn from, read
// once when first needed; null when none is installed.
const std::vector<uint8_t>* menu_name_font();
// The font files looked for, in order; tests name their own.
void menu_name_font_paths_set(std::vector<std::string> paths);
void menu_name_glyphs_reset();

}  // namespace menu
