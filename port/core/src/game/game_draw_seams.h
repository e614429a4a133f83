#pragma once
// What start-up and the scene machine need of the drawing layer (fade layers,
// text, windows, copy targets). The fades keep their full state and advance as
// they are drawn; the drawing calls draw nothing yet. Main thread only.
#include <cstdint>

struct FadeLayer;
FadeLayer& game_fade_layer(int32_t layer);  // 0 or 1

// colour: four bytes r, g, b, a, or null for opaque black.
int fade_start(int32_t layer, int32_t direction, int32_t step, int32_t start, int32_t length, const uint8_t* colour);
void fade_stop(int32_t layer);
void fade_stop_all();
int fade_set_hold(int32_t layer, int on);
int fade_set_auto_stop(int32_t layer);
int32_t fade_remaining(int32_t layer);
int fade_busy(int32_t at_least_one);
void fade_draw();

void text_init();
void text_load_font();
void gxstate_copy_target_create_main(int32_t format);
void gxstate_copy_targets_create();
int window_textures_ready();
// A text bank message in 24-unit glyphs at (x, y) of the 640 x 480 layout.
void text_draw_message(int32_t message, int32_t x, int32_t y, int32_t alpha);
// A formatted text in 24-unit glyphs at (x, y).
void text_draw_string(const char* text, int32_t x, int32_t y, int32_t alpha);
// Glyph count of a text bank message.
int32_t text_message_glyphs(int32_t message);
void draw_solid_rect(int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t* colour);
int cursor_box_draw(int32_t group);
void loading_mark_draw(int32_t counter, int32_t x, int32_t y, int32_t alpha);
void cursor_box_tick();
void cursor_box_clear_all();
