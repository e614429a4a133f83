#pragma once
// The battle's 2-D drawing kit on the 640 x 480 screen, shared by the battle's
// windows and the versus intro: plain and shaded rects, gauges, lines and loaded
// pictures (also with soft edges). Colours are (R, G, B) on the prim layer's scale
// with a separate alpha, 128 full. Main thread only.
#include <cstdint>

struct Rgb {
    uint8_t r, g, b;
};

// An untextured rect; pulsed scales R, G and B by the battle's pulse / 128.
void battle_rect(int32_t blend, float x, float y, float w, float h, Rgb colour, uint8_t alpha, bool pulsed);
// The filled part (fraction x w) shades from a quarter of the colour at the top and
// bottom edges to the full colour at the middle.
void battle_gauge(float x, float y, float w, float h, Rgb colour, uint8_t alpha, bool pulsed, float fraction);
void battle_line(int32_t width, float x1, float y1, float x2, float y2, Rgb colour, uint8_t alpha);
// A loaded asset's image as a quad; a negative uw or vh takes the texture's own size.
// 0 when the image is not loaded.
int battle_picture(int32_t kind, int32_t sub, int32_t index, uint8_t alpha, float x, float y, float w, float h,
                   float u, float v, float uw, float vh);
// The same in a 3 x 3 grid whose outer ring (15 % on each side) fades to nothing.
int battle_picture_feathered(int32_t kind, int32_t sub, int32_t index, uint8_t alpha, float x, float y, float w,
                             float h);
