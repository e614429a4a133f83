/*
 * Draws the windows, shades and loading marks that lie over a scene which is stopped or being
 * changed. The pause and disc-error windows share one window style, so they save its palette,
 * switch to the default entries, draw, and put the palette back. The loading display takes its cue
 * from the change phase and flags that scene.cpp sets, and moves its mark a step at each draw.
 * Full-screen primitives use coordinates centred on 0, while windows and text count from the top
 * left corner, with the centre at 320, 240.
 */
#include "port/core/src/game/flow/overlays.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "port/core/src/game/flow/scene.h"
#include "game/sbl/video.h"
#include "platform/vi/vi.h"
#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/host/dvd_layer.h"
#include "port/core/src/game/flow/game_core.h"
#include "port/core/src/game/draw/asset_path.h"
#include "port/core/src/game/draw/effect_camera.h"
#include "port/core/src/game/draw/draw2d.h"
#include "port/core/src/game/draw/fade.h"
#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/draw/hud_anchor.h"
#include "port/core/src/game/model/light_slots.h"
#include "port/core/src/game/model/model_objects.h"
#include "port/core/src/game/model/model_slots.h"
#include "port/core/src/game/draw/text_draw.h"
#include "port/core/src/gamedata/textbank.h"
#include "port/core/src/game/host/game_pad.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/movie/thp_player.h"
#include "port/core/src/game/save/save_card.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/game/battle/battle_scene.h"
#include "port/core/src/game/effect/effect_modules.h"
#include "port/core/src/game/event/event_player.h"
#include "port/core/src/game/hub/hub_scene.h"
#include "port/core/src/game/map/map_scene.h"
#include "port/core/src/game/team/team_scene.h"
#include "port/core/src/game/title/title_scene.h"
#include "port/core/src/game/state/sound_if.h"

namespace {

constexpr int32_t kLoadingTextFirst = 106;
constexpr int32_t kLoadingTextLater = 105;
constexpr int32_t kLoadingTextX = 32;
constexpr int32_t kLoadingTextY = 424;
constexpr int32_t kLoadingMarkRangeX = 240;
constexpr int32_t kLoadingMarkRangeY = 160;
constexpr int32_t kDiscErrorFirstMessage = 46;
constexpr int32_t kPauseMessage = 104;

}  // namespace

// The result is an offset from the first disc-error message, not a text bank number: state 5 gives
// 3, which dvd_error_draw looks up as message 46 + 3 = 49.
int32_t dvd_error_message_for_state(int32_t state) {
    switch (state) {
        case -1: return 0;
        case 1: return 1;
        case 4: return 2;
        case 5: return 3;
        case 6: return 4;
        case 8: return 5;
        case 11: return 6;
        default: return -1;
    }
}

int32_t dvd_error_message_id() { return dvd_error_message_for_state(dvd_drive_status()); }

namespace {

constexpr int32_t kOverlayWindowStyle = 1;
constexpr int32_t kSmallFontStyle = 0;
constexpr int32_t kDefaultEntry = -1;
constexpr int32_t kPauseTextPaletteEntry15 = 0xF800;
constexpr uint8_t kOverlayAlpha = 0x80;
constexpr float kGlyphUnits = 24.0f;
constexpr float kErrorTextMaxWidth = 576.0f;
constexpr float kWindowPadX = 16.0f;
constexpr float kWindowPadY = 8.0f;
constexpr float kTextInsetX = 8.0f;
constexpr float kTextInsetY = 4.0f;
constexpr float kPauseWindowHeight = 32.0f;
constexpr float kPauseWindowY = 224.0f;
constexpr float kPauseTextY = 228.0f;
constexpr int32_t kOverlayMessageCodes = 256;

// The four entries a window style is made of, split the way window_get_palette hands them out:
// entry 3 by itself, entries 0 to 2 as an array.
struct WindowPalette {
    uint16_t entry3 = 0;
    uint16_t entries012[3] = {};
};

// The palette belongs to the style and not to one window. Whoever changes it must keep this copy
// and restore it, or later windows of the same style would come out in the wrong colours.
WindowPalette window_palette_save(int32_t style) {
    WindowPalette p;
    window_get_palette(style, &p.entry3, p.entries012);
    return p;
}

void window_palette_restore(int32_t style, const WindowPalette& p) {
    window_set_palette(style, p.entry3, p.entries012[0], p.entries012[1], p.entries012[2]);
}

}  // namespace

// The half-dark shade laid over the whole screen under a pause or error window.
void screen_shade_draw() {
    GfxRect shade{};
    shade.head.tag = kPrimCompareAlways | kRectTag;
    shade.head.program = kRectProgram;
    // An alpha of 0x40 is half of the 0x80 that stands for full strength in these colours, hence
    // the half-dark look.
    const uint8_t colour[4] = {0, 0, 0, 0x40};
    // Copying bytes keeps the order red, green, blue, alpha in memory on any host; an integer
    // constant would depend on the byte order.
    std::memcpy(&shade.colour, colour, 4);
    shade.x0 = -320.0f, shade.y0 = -240.0f, shade.z0 = kScreenPlaneDepth;
    shade.x1 = 320.0f, shade.y1 = 240.0f, shade.z1 = kScreenPlaneDepth;
    prim_set_blend(&shade, 0);
    prim_set_matrix(&shade, 2);
    hud_anchor_scope_begin(kAnchorStretch);  // both cover the whole screen, however wide
    prim_draw(&shade);
    hud_anchor_scope_end();
}

// Maps the whole capture, texture coordinates 0 to 1, onto the whole screen. The copy target is
// checked first because the primitive takes its texture from it.
void frozen_picture_draw() {
    if (gxstate_copy_target_get(0) == nullptr) return;
    GfxRectTex picture{};
    picture.head.tag = kPrimCompareAlways | kRectTexTag;
    picture.head.program = kRectTexProgram;
    const uint8_t grey[4] = {0x80, 0x80, 0x80, 0x80};  // the picture as it was captured
    std::memcpy(&picture.colour, grey, 4);
    picture.s0 = 0.0f, picture.t0 = 0.0f, picture.x0 = -320.0f, picture.y0 = -240.0f, picture.z0 = kScreenPlaneDepth;
    picture.s1 = 1.0f, picture.t1 = 1.0f, picture.x1 = 320.0f, picture.y1 = 240.0f, picture.z1 = kScreenPlaneDepth;
    prim_set_copy_tex(&picture, 0, 0);
    prim_set_blend(&picture, 0);
    prim_set_matrix(&picture, 2);
    hud_anchor_scope_begin(kAnchorStretch);
    prim_draw(&picture);
    hud_anchor_scope_end();
}

// Shows messages 0, 2, 3, 4 and 6 and returns for the rest before the palette is touched, so there
// is nothing to restore on that path. Drive states 1 and 8 map to the skipped messages 1 and 5 and
// so show no window.
void dvd_error_draw(int32_t message) {
    if (message < 0 || message == 1 || message == 5 || message > 6) return;
    const WindowPalette saved = window_palette_save(kOverlayWindowStyle);
    window_set_palette(kOverlayWindowStyle, kDefaultEntry, kDefaultEntry, kDefaultEntry, kDefaultEntry);
    screen_shade_draw();
    uint16_t codes[kOverlayMessageCodes];
    const int32_t count = textbank_get(kDiscErrorFirstMessage + message, codes, kOverlayMessageCodes);
    float width = 0.0f, height = 0.0f;
    text_measure(count, codes, &width, &height, kGlyphUnits, -1.0f, 0.0f);
    float glyph = kGlyphUnits;
    // Text that is too wide is narrowed through its glyph size: a measured width of 720 gives 576
    // / 720 * 24 = 19.2 units per glyph. The window then is at most 592 wide and starts at x 24.
    if (width > kErrorTextMaxWidth) {
        glyph = kErrorTextMaxWidth / width * kGlyphUnits;
        width = kErrorTextMaxWidth;
    }
    const float window_width = width + kWindowPadX;
    const float window_height = height + kWindowPadY;
    const float x = 320.0f - window_width / 2.0f;
    const float y = 240.0f - window_height / 2.0f;
    window_draw(kOverlayWindowStyle, x, y, window_width, window_height, kOverlayAlpha);
    // The insets are half of the window padding, 8 of 16 across and 4 of 8 down, which centres the
    // text in the window.
    text_draw_sized(kOverlayAlpha, count, codes, x + kTextInsetX, y + kTextInsetY, glyph, -1.0f, 0.0f);
    window_palette_restore(kOverlayWindowStyle, saved);
}

// Besides the window palette, this changes one entry of the small font's palette, so both are
// saved and both are restored. The window is sized by glyph count at 24 units each, without
// measuring.
void pause_message_draw() {
    const WindowPalette saved_window = window_palette_save(kOverlayWindowStyle);
    uint16_t font0 = 0, font14 = 0, font15 = 0;
    font_small_get_palette(kSmallFontStyle, &font0, &font14, &font15);
    window_set_palette(kOverlayWindowStyle, kDefaultEntry, kDefaultEntry, kDefaultEntry, kDefaultEntry);
    screen_shade_draw();
    uint16_t codes[kOverlayMessageCodes];
    const int32_t count = textbank_get(kPauseMessage, codes, kOverlayMessageCodes);
    const float window_width = kGlyphUnits * static_cast<float>(count) + kWindowPadX;
    window_draw(kOverlayWindowStyle, 320.0f - window_width / 2.0f, kPauseWindowY, window_width, kPauseWindowHeight,
                kOverlayAlpha);
    font_small_set_palette(kSmallFontStyle, kDefaultEntry, kDefaultEntry, kPauseTextPaletteEntry15);
    // 328 is the centre plus the inset of 8. With 5 glyphs the window is 136 wide and starts at
    // 252, and the text starts at 260.
    text_draw_message_grey(kOverlayAlpha, kPauseMessage, 328.0f - window_width / 2.0f, kPauseTextY);
    font_small_set_palette(kSmallFontStyle, font0, font14, font15);
    window_palette_restore(kOverlayWindowStyle, saved_window);
}

// Draws nothing unless a change is under way and scene_change asked for a loading display. The
// bouncing mark needs the window textures; until these are ready a line of text stands in for it.
// The alpha comes from scene_update, which fades it in and out.
void fade_text_draw() {
    GameState& game = game_state();
    if (game.change_phase == 0 || !(game.flags & kGameLoadingText)) return;
    if (!(game.flags & kGameWindowTexturesReady)) {
        // The done flag is set in the first frame that starts with no change in progress, so the
        // whole first change shows the first text.
        const int32_t message = (game.flags2 & kGameFirstChangeDone) ? kLoadingTextLater : kLoadingTextFirst;
        text_draw_message_grey(game.loading_alpha, message, kLoadingTextX, kLoadingTextY);
        return;
    }
    LoadingMarkMotion& mark = loading_mark_motion();
    loading_mark_draw(game.frame_count * 60, static_cast<float>(320 + mark.x), static_cast<float>(240 + mark.y),
                      game.loading_alpha);
    // The mark moves after it is drawn, once per call, so its speed follows the number of draws.
    mark.x += mark.vx;
    mark.y += mark.vy;
    // At the edge the mark is set onto the limit and its speed is reversed: x 239 with speed 3
    // gives 242, which becomes 240 with speed -3. Without the clamp a mark outside the range could
    // turn round again at the next step and stick there.
    if (std::abs(mark.x) > kLoadingMarkRangeX) {
        mark.x = mark.x < 0 ? -kLoadingMarkRangeX : kLoadingMarkRangeX;
        mark.vx = -mark.vx;
    }
    if (std::abs(mark.y) > kLoadingMarkRangeY) {
        mark.y = mark.y < 0 ? -kLoadingMarkRangeY : kLoadingMarkRangeY;
        mark.vy = -mark.vy;
    }
}
