#pragma once
// The 2-D kit of the game's screens on top of the prim layer: window frames cut
// from three window textures, icons, the small font, the loading mark, a
// four-column text menu list and animated cursor boxes. All in the 640 x 480
// layout at the screen plane. Main thread only.
#include <cstdint>

constexpr int32_t kWindowStyles = 3;
constexpr int32_t kIcons = 77;
constexpr int32_t kCursorBoxes = 32;
constexpr int32_t kMenuColumns = 4;
constexpr int32_t kMenuRows = 8;
constexpr uint16_t kSmallFontSecondDigits = 0x8000;

struct MenuItem {
    const void* text;  // a C string, glyph codes, or none
    uint16_t source;   // bit 14: glyph codes (count in bits 0-12); else a message id, or 0x8000 for a string
    uint8_t alpha;
    uint8_t flags;     // bit 7 shown, bit 6 highlighted, bits 0-5 the icon
};
static_assert(sizeof(MenuItem) == 16);

struct MenuList {
    MenuItem items[kMenuColumns][kMenuRows];
};

struct CursorBox {
    uint32_t colour;  // r in the high byte
    int16_t start[4];
    int16_t target[4];
    uint8_t steps;    // 0 free, 5 when started
    uint8_t group;
    uint8_t pad[2];
};
static_assert(sizeof(CursorBox) == 24);

void window_draw_ex(int32_t style, int32_t blend_mode, const uint8_t* colour, float x, float y, float width,
                    float height);
void window_draw(int32_t style, float x, float y, float width, float height, uint8_t alpha);
void window_draw_color(int32_t style, const uint8_t* colour, float x, float y, float width, float height);
int window_set_palette(int32_t style, int32_t entry3, int32_t entry0, int32_t entry1, int32_t entry2);
int32_t window_get_palette(int32_t style, uint16_t* entry3, uint16_t* entries012);
// The three window styles' palettes and the small font's back to their defaults.
void palettes_reset();
int window_textures_ready();

void icon_draw_rotated(int32_t icon, int32_t blend_mode, const uint8_t* colour, float x, float y, float width,
                       float height, float angle);
void icon_draw_ex(int32_t icon, int32_t blend_mode, const uint8_t* colour, float x, float y, float width,
                  float height);
void icon_draw(int32_t icon, float x, float y, float width, float height, uint8_t alpha);
void icon_draw_color(int32_t icon, const uint8_t* colour, float x, float y, float width, float height);

int32_t font_small_encode(int32_t style, int32_t max, uint8_t* out, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
int32_t font_small_convert(int32_t style, int32_t max, uint8_t* out, const char* text);
int font_small_draw_codes(int32_t style, int32_t blend_mode, const uint8_t* colour, int32_t count,
                          const uint8_t* codes, float x, float y, float glyph_width, float line_height,
                          float spacing);
int font_small_draw_codes_alpha(int32_t style, uint8_t alpha, int32_t count, const uint8_t* codes, float x, float y,
                                float glyph_width, float line_height, float spacing);
int font_small_draw_codes_color(int32_t style, const uint8_t* colour, int32_t count, const uint8_t* codes, float x,
                                float y, float glyph_width, float line_height, float spacing);
int font_small_printf(int32_t style, uint8_t alpha, const char* format, float x, float y, float glyph_width,
                      float line_height, float spacing, ...);
int font_small_printf_color(int32_t style, const uint8_t* colour, const char* format, float x, float y,
                            float glyph_width, float line_height, float spacing, ...);
int font_small_set_palette(int32_t style, int32_t entry0, int32_t entry14, int32_t entry15);
int32_t font_small_get_palette(int32_t style, uint16_t* entry0, uint16_t* entry14, uint16_t* entry15);

void loading_mark_draw_color(uint32_t counter, float x, float y, const uint8_t* colour);
void loading_mark_draw(uint32_t counter, float x, float y, uint8_t alpha);

int32_t menu_list_set_text(MenuList* list, int32_t column, uint32_t row_and_count, const void* text, int32_t icon,
                           int32_t highlighted, uint8_t alpha);
int32_t menu_list_set_text_id(MenuList* list, int32_t column, int32_t row, int32_t id, int32_t icon,
                              int32_t highlighted, uint8_t alpha);
void menu_list_hide_all(MenuList* list);
void menu_list_draw(const MenuList* list, float x, float y, int32_t column_a, int32_t column_b);

int cursor_box_move(int32_t group, int32_t from_x, int32_t from_y, int32_t from_w, int32_t from_h, int32_t to_x,
                    int32_t to_y, int32_t to_w, int32_t to_h, uint32_t colour);
int cursor_box_draw(int32_t group);
int cursor_box_is_moving(int32_t group);
void cursor_box_clear_all();
void cursor_box_tick();
void cursor_box_draw_rect(const int16_t rect[4], uint32_t colour);
const CursorBox* cursor_box_slots();

int32_t pad_get_analog(int32_t pad, int32_t which);
int32_t pad_get_stick(int32_t pad, int32_t which);
