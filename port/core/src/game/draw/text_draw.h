#pragma once
// Text: strings converted to glyph codes of the game's 24 x 24 bitmap font,
// measured and drawn as textured rects through the prim layer, and solid
// rectangles at the text depth. Main thread only.
#include <cstdint>

#include "port/core/src/game/draw/gxstate.h"

constexpr uint16_t kGlyphIndexMask = 0x1FFF;
constexpr uint16_t kGlyphHalfWidth = 0x2000;
constexpr int32_t kTextBufferChars = 256;
constexpr int32_t kMessageCodesMax = 256;

// Where the drawing kit finds its textures: image i of the loaded asset (kind,
// sub); none when it is not loaded. The texture bank installs it.
using AssetImageSource = const GfxTexture* (*)(int32_t kind, int32_t sub, int32_t index);
void draw_set_asset_source(AssetImageSource source);
const GfxTexture* draw_asset_image(int32_t kind, int32_t sub, int32_t index);

void text_init();
// Registers the font pages of the game's font image with the texture bank.
int text_load_font();
void text_set_depth(uint32_t value);
float text_depth();
uint16_t text_glyph_newline();
uint16_t text_glyph_space();
int32_t text_printf(int32_t max, uint16_t* codes, int full_width, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// Converts an already formatted string (at most 255 characters are read).
int32_t text_convert(const char* text, int32_t max, uint16_t* codes, int full_width);
int text_measure(int32_t count, const uint16_t* codes, float* width, float* height, float glyph_width,
                 float line_height, float spacing);

int text_draw_codes(int32_t blend_mode, const uint8_t* colour, int32_t count, const uint16_t* codes, float x, float y,
                    float glyph_width, float line_height, float spacing);
int text_draw_alpha(uint8_t alpha, int32_t count, const uint16_t* codes, float x, float y);
int text_draw_color(const uint8_t* colour, int32_t count, const uint16_t* codes, float x, float y);
int text_draw_sized(uint8_t alpha, int32_t count, const uint16_t* codes, float x, float y, float glyph_width,
                    float line_height, float spacing);
int text_draw_color_sized(const uint8_t* colour, int32_t count, const uint16_t* codes, float x, float y,
                          float glyph_width, float line_height, float spacing);
int text_draw_message(int32_t blend_mode, const uint8_t* colour, int32_t id, float x, float y, float glyph_width,
                      float line_height, float spacing);
int text_draw_message_grey(uint8_t alpha, int32_t id, float x, float y);
int text_draw_message_color(const uint8_t* colour, int32_t id, float x, float y);
int text_draw_message_alpha(uint8_t alpha, int32_t id, float x, float y, float glyph_width, float line_height,
                            float spacing);
int text_draw_message_sized(const uint8_t* colour, int32_t id, float x, float y, float glyph_width, float line_height,
                            float spacing);
int text_printf_draw(uint8_t alpha, int full_width, const char* format, float x, float y, ...);
void draw_solid_rect(int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t* colour);
