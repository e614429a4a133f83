// The menu's TrueType faces, stored whole in the program's read-only data.
#include "port/src/menu/menu_fonts_data.h"

#define MENU_EMBED(name, path)                                                            \
    asm(".section .rodata\n.global " #name "\n.balign 16\n" #name ":\n.incbin \"" path "\"\n" \
        ".global " #name "_end\n" #name "_end:\n.previous\n")

MENU_EMBED(menu_font_regular, TALVOR_MENU_REGULAR_FONT);
MENU_EMBED(menu_font_semibold, TALVOR_MENU_SEMIBOLD_FONT);
MENU_EMBED(menu_font_icons, TALVOR_MENU_ICONS_FONT);
