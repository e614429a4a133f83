#pragma once
// The title's drawing operations in the 640 x 480 screen, (0, 0) at the top
// left, on the screen plane with the HUD camera. Colours are bytes r, g, b, a
// with 128 full. Main thread only.
#include <cstdint>

struct TitleRect {
    float x, y, w, h;  // a negative w or h: the source's size
};
struct TitleSource {
    float sx0 = 0, sy0 = 0, sx1 = -1, sy1 = -1;  // a negative sx1 or sy1: the picture's width or height
};

void title_draw_quad(uint16_t blend_word, const uint8_t* colour, float x, float y, float w, float h);
// 0 and nothing drawn when the picture is not loaded.
int title_draw_picture(int32_t picture, uint16_t blend_word, const uint8_t* colour, TitleRect where,
                       TitleSource source = {});
int title_draw_picture_shine(int32_t picture, int32_t shine, uint16_t blend_word, uint32_t colour_mode,
                             const uint8_t* colour, TitleRect where, float scroll_x, float scroll_y);
void title_draw_message(int32_t message, const uint8_t* colour, float cx, float cy);
// Centred on (cx, cy), squeezed to 180 units, with a shadow 2 units right and down.
void title_draw_text_shadowed(int32_t count, const uint16_t* glyphs, const uint8_t* colour, float cx, float cy);
