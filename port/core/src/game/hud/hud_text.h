#pragma once
// The HUD's texts: text-bank messages squeezed to a width, centred, word-wrapped
// into a box, with a number in them, and plain glyph runs in the shadow colour;
// every text gets its drop shadow first. Also the notice list (a column of up to
// six small windows with an icon and a short message) and the map's three-line
// message window. Positions are in the 640 x 480 HUD screen. Main thread only.
#include <cstdint>

inline constexpr int32_t kHudNoticeEntries = 6;
inline constexpr int32_t kHudTextBoxLines = 10;
inline constexpr uint8_t kHudShadowRgb[3] = {0, 0, 48};
inline constexpr float kHudShadowOffset = 2.0f;

struct HudNoticeList {
    int32_t unused_a[2];
    int32_t x, y;  // top left of the first entry
    int32_t unused_b[2];
    uint8_t color[4];
    int32_t icons[kHudNoticeEntries];
    int32_t lengths[kHudNoticeEntries];  // glyphs; 0 empty
    uint16_t messages[kHudNoticeEntries];
};
static_assert(sizeof(HudNoticeList) == 88);

struct HudMessageWindow {
    uint16_t message;
};

// Breaks a glyph run into lines of at most `limit` glyphs at word breaks (the
// text layer's newline and space codes); a word longer than a line keeps a line
// of its own. Writes each line's first glyph and length (at most max_lines; later
// text is dropped) and answers the line count.
struct HudLineBreaks {
    uint16_t newline, space;
    int32_t starts[kHudTextBoxLines];
    int32_t lengths[kHudTextBoxLines];
};
int32_t hud_text_box_lines(int32_t count, const uint16_t* glyphs, int32_t limit, HudLineBreaks* breaks);

void hud_draw_text_fit(float x, float y, int32_t width_chars, float size, const uint8_t* color, int32_t message);
float hud_draw_text_centered_fit(float x, float y, int32_t width_chars, float size, const uint8_t* color,
                                 int32_t message);
void hud_draw_text_box(float x, float y, int32_t lines, int32_t width_chars, int32_t size, const uint8_t* color,
                       int32_t message);
// The same box for a sentence of the port's own (plain text, half-width glyphs).
void hud_draw_text_box_string(float x, float y, int32_t lines, int32_t width_chars, int32_t size, const uint8_t* color,
                              const char* text);
void hud_draw_text_box2(float x, float y, int32_t lines, int32_t width_chars, int32_t size, const uint8_t* color,
                        int32_t message_a, int32_t message_b);
void hud_draw_text_number(float x, float y, float size, const uint8_t* color, int32_t message_a, int32_t number,
                          int32_t message_b);
void hud_draw_text_shadow_color(const uint8_t* color, int32_t count, const uint16_t* glyphs, float x, float y,
                                float size, float flag);
void hud_draw_text_doubled(int32_t count, const uint16_t* glyphs, float x, float y, float size, float flag,
                           uint8_t alpha);
void hud_draw_text_tripled(int32_t count, const uint16_t* glyphs, float x, float y, float size, float flag,
                           uint8_t alpha);

void hud_notice_list_init(HudNoticeList* list, int32_t x, int32_t y, uint8_t alpha);
int32_t hud_notice_list_set(HudNoticeList* list, int32_t entry, int32_t icon, uint16_t message);
void hud_notice_list_draw(const HudNoticeList* list);
void hud_draw_message_window(const HudMessageWindow* window);
