// The icon face the program carries: the sixteen icons the menu draws, and nothing
// of the rest of the icon font.
#include "port/src/menu/menu_fonts_data.h"
#include "port/src/menu/menu_look.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>

namespace {

constexpr int32_t kMenuIcons = 16;
constexpr FT_Long kIconFaceGlyphs = kMenuIcons + 1;  // and the missing-glyph box

// The code point of a three-byte UTF-8 sequence, as the icons are written.
uint32_t icon_code_point(const char* text) {
    const auto* b = reinterpret_cast<const unsigned char*>(text);
    return (uint32_t{b[0]} & 0x0F) << 12 | (uint32_t{b[1]} & 0x3F) << 6 | (uint32_t{b[2]} & 0x3F);
}

TEST(MenuIconFont, HoldsExactlyTheIconsTheMenuDraws) {
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Memory_Face(library, menu_font_icons, menu_font_icons_end - menu_font_icons, 0, &face), 0);
    EXPECT_EQ(face->num_glyphs, kIconFaceGlyphs);
    for (int32_t icon = 0; icon < kMenuIcons; ++icon) {
        const uint32_t code = icon_code_point(menu::menu_icon_text(icon));
        EXPECT_NE(FT_Get_Char_Index(face, code), 0u) << "icon " << icon << " U+" << std::hex << code;
    }
    // A code point of the whole font that no menu icon uses.
    EXPECT_EQ(FT_Get_Char_Index(face, 0xE001), 0u);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

}  // namespace
