// The menu's TrueType faces, stored whole in the program's read-only data.
#include "port/src/menu/menu_fonts_data.h"

#define MENU_EMBED(name, path)                                                            \
    asm(".section .rodata\n.global " #name "\n.balign 16\n" #name ":\n.incbin \"" path "\"\n" \
        ".global " #name "_end\n" #name "_end:\n.previous\n")

MENU_EMBED(menu_font_regular, TALVOR_FONTS_DIR
           "/@expo-google-fonts/atkinson-hyperlegible-next/400Regular/AtkinsonHyperlegibleNext_400Regular.ttf");
MENU_EMBED(menu_font_semibold, TALVOR_FONTS_DIR
           "/@expo-google-fonts/atkinson-hyperlegible-next/600SemiBold/AtkinsonHyperlegibleNext_600SemiBold.ttf");
MENU_EMBED(menu_font_icons, TALVOR_MENU_ICONS_FONT);
