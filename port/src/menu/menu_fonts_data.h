#pragma once
// The menu's font files as the program carries them (see THIRD_PARTY_NOTICES.md).
#include <cstddef>
#include <cstdint>

extern "C" {
extern const uint8_t menu_font_regular[], menu_font_regular_end[];
extern const uint8_t menu_font_semibold[], menu_font_semibold_end[];
extern const uint8_t menu_font_icons[], menu_font_icons_end[];
}

inline size_t menu_font_bytes(const uint8_t* begin, const uint8_t* end) { return static_cast<size_t>(end - begin); }
