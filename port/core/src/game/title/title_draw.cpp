/*
 * Turns the title's state record into 2D primitives, back to front: the cover, then either the
 * movie's frame or the intro pictures and menus, then the black, the flash and the card window.
 * The alphas decide what is drawn and, for the menus, where it stands, so an alpha of 0 leaves its
 * layer out. Helpers build on the quad, picture and message operations, which take top-left screen
 * coordinates and shift them to a centred plane. Drawing is not read-only: the movie step also
 * sets the overlay level, starts the title's stream and clears movie flags from the frame
 * position.
 */
#include "port/core/src/game/title/title_draw.h"

#include <cmath>
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/draw/text_draw.h"
#include "port/core/src/game/movie/movie_draw.h"
#include "port/core/src/game/movie/thp_player.h"
#include "port/core/src/game/save/card_op.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/sound_if.h"
#include "port/core/src/game/title/title_scene.h"
#include "port/core/src/game/title/title_state.h"
#include "port/core/src/gamedata/textbank.h"

namespace {

constexpr float kHalfWidth = 320.0f, kHalfHeight = 240.0f;
constexpr float kScreenWidth = 640.0f, kScreenHeight = 480.0f;
constexpr uint32_t kScreenMatrix = 2;
constexpr int32_t kTitleAssetKind = 0, kTitleAssetSub = 5;
constexpr int32_t kMessageGlyphs = 128;
constexpr float kGlyphSize = 24.0f;
constexpr float kMenuTextWidth = 180.0f;
constexpr uint16_t kBackdropBlendWord = 0x521;
constexpr uint32_t kLogoColourMode = 0x1FF03FE0;
constexpr uint16_t kStreamTitle = 0x1001;
constexpr int32_t kMaxOverlayLevel = 5;

const uint8_t kChosen[3] = {128, 96, 96}, kOther[3] = {64, 32, 32}, kHeading[3] = {96, 96, 32};

// Copies the bytes in memory order and needs no alignment. The pointer must reach four bytes, so
// the three-byte tints go through tinted first.
uint32_t colour_word(const uint8_t* c) {
    uint32_t w;
    std::memcpy(&w, c, 4);
    return w;
}

// A picture without an image or with a zero side counts as not loaded; title_draw_picture divides
// by both sides and relies on this.
const GfxTexture* picture_of(int32_t picture) {
    const GfxTexture* texture = draw_asset_image(kTitleAssetKind, kTitleAssetSub, picture);
    if (texture == nullptr || texture->image == nullptr || texture->image->width == 0 || texture->image->height == 0)
        return nullptr;
    return texture;
}

void grey(uint8_t a, uint8_t out[4]) { out[0] = out[1] = out[2] = 128, out[3] = a; }
void tinted(const uint8_t rgb[3], uint8_t a, uint8_t out[4]) { out[0] = rgb[0], out[1] = rgb[1], out[2] = rgb[2], out[3] = a; }

// s(v): 1 when v is 0, 0 when v is 128, a quarter sine between.
float slide(uint8_t v) { return 1.0f - sin16(v * 128); }

// The size of -1 asks for the picture's own width and height.
void picture_at(int32_t picture, uint8_t a, float x, float y, int32_t blend = 0) {
    uint8_t c[4];
    grey(a, c);
    title_draw_picture(picture, prim_blend_word(blend), c, {x, y, -1, -1});
}

// (x, y) is the centre of the text; the plate's corner lies 100 left and 19.5 above it. heading
// keeps the same offsets: 320 - 100 = 220 and 48 - 19.5 = 28.5.
void plate_and_message(int32_t message, bool chosen, uint8_t a, float x, float y) {
    picture_at(11, a, x - 100.0f, y - 19.5f);
    uint8_t c[4];
    tinted(chosen ? kChosen : kOther, a, c);
    title_draw_message(message, c, x, y);
}

void heading(int32_t message, uint8_t a) {
    picture_at(11, a, 220.0f, 28.5f);
    uint8_t c[4];
    tinted(kHeading, a, c);
    title_draw_message(message, c, 320.0f, 48.0f);
}

void black_quad(uint8_t a) {
    const uint8_t c[4] = {0, 0, 0, a};
    title_draw_quad(prim_blend_word(0), c, 0, 0, kScreenWidth, kScreenHeight);
}

// Answers whether the movie's frame covers the screen, so that nothing else is drawn.
bool movie_step(TitleState& t) {
    // Both flags clear means no movie is running. Timed without shown means it still runs, driving
    // the overlay level, while the title is drawn as usual.
    if (t.movie_ready != 1 || !(t.flags & (kTitleMovieTimed | kTitleMovieShown))) return false;
    const int32_t position = movie_frame_position(), count = movie_frame_count();
    // Without a frame yet, nothing of the movie is drawn, but the answer stays true while it is
    // shown, so the intro layers do not flash up early.
    if (position >= 0 && count > 0) {
        title_set_models_visible(0);
        if (t.flags & kTitleMovieShown) movie_draw_frame(-kHalfWidth, -kHalfHeight, kScreenPlaneDepth, 640, 480);
        if (position != 0) movie_set_audio(1);
        // The overlay level follows the film: 0 up to frame 359, 1 up to 598, one step up per draw
        // up to 659, then one step down per draw. From 765 the title shows through while the movie
        // runs on, and at 880 it is stopped.
        if (t.flags & kTitleMovieTimed) {
            const int32_t level = game_get_overlay_level();
            if (position <= 359) game_set_overlay_level(0);
            else if (position <= 598) game_set_overlay_level(1);
            else if (position <= 659) {
                if (level <= kMaxOverlayLevel) game_set_overlay_level(level + 1);
            } else {
                if (level > 0) game_set_overlay_level(level - 1);
                if (position >= 741) snd_play(kStreamTitle);
                if (position >= 765) t.flags &= static_cast<uint8_t>(~kTitleMovieShown);
                if (position >= 880) {
                    movie_stop();
                    t.flags &= static_cast<uint8_t>(~kTitleMovieTimed);
                }
            }
        }
        // The last frame ends the movie whatever the timings above say, so a film shorter than 880
        // frames still clears both flags.
        if (position >= count - 1) {
            snd_play(kStreamTitle);
            movie_stop();
            t.flags &= static_cast<uint8_t>(~(kTitleMovieTimed | kTitleMovieShown));
        }
    }
    // A skip raises black while the movie is shown, and title_draw_hud returns before its own
    // black quad, so the fade has to be laid over the frame here.
    if (t.black != 0) black_quad(t.black);
    return (t.flags & kTitleMovieShown) != 0;
}

void intro_layers(const TitleState& t) {
    const uint8_t* a = t.intro_alpha;
    // The fade runs backwards: 0 is the full backdrop and 128 none. Colour and alpha shrink
    // together, so a fade of 48 gives 80 in all four bytes.
    if (t.backdrop_fade < kTitleAlphaFull) {
        const uint8_t k = static_cast<uint8_t>(kTitleAlphaFull - t.backdrop_fade);
        const uint8_t c[4] = {k, k, k, k};
        title_draw_picture(0, kBackdropBlendWord, c, {0, 0, kScreenWidth, kScreenHeight});
    }
    if (a[0]) picture_at(1, a[0], 94, 45, 1);
    if (a[1]) {
        picture_at(2, a[1], 45, 13);
        uint8_t c[4];
        grey(a[1], c);
        title_draw_picture_shine(3, 4, prim_blend_word(1), prim_tev_word(0, 1, 1), c, {88, 171, -1, -1}, 0,
                                 t.sweep_b);
    }
    if (a[2]) picture_at(5, a[2], 204, 97);
    if (a[4]) picture_at(9, a[4], 381, 193);
    if (a[3]) {
        uint8_t c[4];
        grey(a[3], c);
        // l falls from 1 to 0 as the alpha rises, bringing this picture in from 320 units to the
        // right.
        const float l = 1.0f - a[3] / 128.0f;
        title_draw_picture_shine(7, 16, prim_blend_word(0), kLogoColourMode, c, {373 + 320 * l, 186, -1, -1},
                                 t.sweep_a, 0);
        // k falls from 3 to 1, shrinking the picture onto the fixed centre (221, 241). At alpha
        // 64, l is 0.5 and k is 2: 704 x 220 with its corner at (-131, 131). At full alpha it is
        // 352 x 110.
        const float k = 2 * l + 1;
        title_draw_picture_shine(6, 16, prim_blend_word(0), kLogoColourMode, c,
                                 {221 - 176 * k, 241 - 55 * k, 352 * k, 110 * k}, t.sweep_a, 0);
    }
    if (a[4]) picture_at(8, a[4], 86, 255);
    if (a[5]) picture_at(10, a[5], 0, 176, 1);
    if (a[6]) {
        picture_at(12, a[6], 136, 425);
        picture_at(17, a[6], 540, 285);
    }
    if (a[7]) picture_at(11, a[7], 220, 360.5f);
    if (a[8]) {
        uint8_t c[4];
        tinted(kChosen, a[8], c);
        title_draw_message(21, c, 320, 380);
    }
}

// The two rows come in from opposite sides and meet at x = 320 when the alpha is full. At alpha 64
// the slide is about 0.29, so they stand near 226 and 414. The flag swaps the sides.
void two_option_menu(uint8_t a, int32_t first, int32_t second, int32_t chosen, bool first_on_left) {
    const float t = 320.0f * slide(a);
    const float x0 = first_on_left ? 320 - t : 320 + t, x1 = first_on_left ? 320 + t : 320 - t;
    plate_and_message(first, chosen == 0, a, x0, 160);
    plate_and_message(second, chosen == 1, a, x1, 320);
}

// The first two stories slide in from right and left; the third only fades, in the middle. The
// arrays hold three places, so stories must not exceed 3.
void story_menu(const TitleState& t, int32_t stories) {
    const uint8_t a = t.story_alpha;
    const float s = 320.0f * slide(a);
    const float portrait[3][2] = {{371 + s, 82}, {13 - s, 83}, {170, 91}};
    const float label[3][2] = {{495 + s, 401}, {145 - s, 401}, {320, 324}};
    // Drawn from last to first, so that an earlier story's portrait lies over a later one; the
    // labels follow in a second pass to stay above all portraits.
    for (int32_t i = stories - 1; i >= 0; --i) picture_at(13 + i, a, portrait[i][0], portrait[i][1]);
    for (int32_t i = 0; i < stories; ++i) plate_and_message(34 + i, t.story_choice == i, a, label[i][0], label[i][1]);
    heading(t.mode_choice == 0 ? 27 : 26, a);
}

void level_menu(const TitleState& t) {
    const uint8_t a = t.level_alpha;
    const float s = 320.0f * slide(a);
    // Even rows come from the right and odd rows from the left. Rows are a seventh of the screen
    // apart: row 0 at about 137, row 1 at about 206.
    for (int32_t i = 0; i < kTitleLevels; ++i)
        plate_and_message(29 + i, t.level_choice == i, a, (i % 2 == 0) ? 320 + s : 320 - s, 480.0f * (i + 2) / 7);
    heading(28, a);
}

}  // namespace

void title_draw_quad(uint16_t blend_word, const uint8_t* colour, float x, float y, float w, float h) {
    GfxRect r{};
    r.head.tag = kPrimCompareAlways | kRectTag;
    r.head.program = kRectProgram;
    r.colour = colour_word(colour);
    // Moves the origin from the top left to the middle: a full-screen quad runs from -320 to 320
    // and from -240 to 240.
    r.x0 = x - kHalfWidth, r.y0 = y - kHalfHeight, r.x1 = x + w - kHalfWidth, r.y1 = y + h - kHalfHeight;
    r.z0 = r.z1 = kScreenPlaneDepth;
    prim_set_blend_word(&r, &blend_word);
    prim_set_matrix(&r, kScreenMatrix);
    prim_draw(&r);
}

int title_draw_picture(int32_t picture, uint16_t blend_word, const uint8_t* colour, TitleRect where,
                       TitleSource source) {
    const GfxTexture* texture = picture_of(picture);
    if (texture == nullptr) return 0;
    const float tw = texture->image->width, th = texture->image->height;
    const float sx0 = source.sx0 < 0 ? 0 : source.sx0, sy0 = source.sy0 < 0 ? 0 : source.sy0;
    const float sx1 = source.sx1 < 0 ? tw : source.sx1, sy1 = source.sy1 < 0 ? th : source.sy1;
    // A negative size takes the size of the source part, not of the whole picture: a source from
    // 10 to 50 is drawn 40 units wide.
    const float w = where.w < 0 ? sx1 - sx0 : where.w, h = where.h < 0 ? sy1 - sy0 : where.h;
    GfxRectTex r{};
    r.head.tag = kPrimCompareAlways | kRectTexTag;
    r.head.program = kRectTexProgram;
    r.colour = colour_word(colour);
    // Texture coordinates are fractions of the picture, while the source rectangle is in its
    // pixels.
    r.s0 = sx0 / tw, r.t0 = sy0 / th, r.s1 = sx1 / tw, r.t1 = sy1 / th;
    r.x0 = where.x - kHalfWidth, r.y0 = where.y - kHalfHeight;
    r.x1 = where.x + w - kHalfWidth, r.y1 = where.y + h - kHalfHeight;
    r.z0 = r.z1 = kScreenPlaneDepth;
    prim_set_tex_keep_mode(&r, texture, 0);
    prim_set_blend_word(&r, &blend_word);
    prim_set_matrix(&r, kScreenMatrix);
    prim_draw(&r);
    return 1;
}

// Both textures must be loaded: without the shine the picture is left out too and the answer is 0.
int title_draw_picture_shine(int32_t picture, int32_t shine, uint16_t blend_word, uint32_t, const uint8_t* colour,
                             TitleRect where, float, float) {
    // The prim layer has no second texture stage for the shine: the picture is drawn plain.
    if (picture_of(shine) == nullptr) return 0;
    return title_draw_picture(picture, blend_word, colour, where);
}

void title_draw_message(int32_t message, const uint8_t* colour, float cx, float cy) {
    uint16_t glyphs[kMessageGlyphs];
    const int32_t count = text_get_message(kMessageGlyphs, glyphs, message);
    title_draw_text_shadowed(count, glyphs, colour, cx, cy);
}

void title_draw_text_shadowed(int32_t count, const uint16_t* glyphs, const uint8_t* colour, float cx, float cy) {
    if (count <= 0) return;
    float width = 0, height = 0;
    text_measure(count, glyphs, &width, &height, kGlyphSize, kGlyphSize, 0);
    float glyph_width = kGlyphSize;
    // Only the width is squeezed; the height stays 24. A text 240 wide gets glyphs 24 * 180 / 240
    // = 18 wide and is then centred as 180.
    if (width > kMenuTextWidth) {
        glyph_width = kGlyphSize * kMenuTextWidth / width;
        width = kMenuTextWidth;
    }
    // The shadow takes the text's alpha so that both fade together, and it is drawn first so that
    // the text covers it.
    const uint8_t shadow[4] = {0, 0, 64, colour[3]};
    const float x = cx - width / 2, y = cy - height / 2;
    text_draw_codes(0, shadow, count, glyphs, x + 2, y + 2, glyph_width, kGlyphSize, 0);
    text_draw_codes(0, colour, count, glyphs, x, y, glyph_width, kGlyphSize, 0);
}

void title_draw_hud() {
    TitleState& t = title_state();
    // The cover also runs backwards: 0 is a black screen and 128 no quad. It goes first, so it
    // darkens what lies behind the HUD and not the pictures drawn after it.
    if (t.cover < kTitleAlphaFull) black_quad(static_cast<uint8_t>(kTitleAlphaFull - t.cover));
    if (movie_step(t)) return;
    intro_layers(t);
    if (t.main_alpha) two_option_menu(t.main_alpha, 22, 23, t.main_choice, true);
    if (t.story_alpha) story_menu(t, title_stories_offered());
    if (t.mode_alpha) two_option_menu(t.mode_alpha, 25, 26, t.mode_choice, false);
    if (t.level_alpha) level_menu(t);
    if (t.black) black_quad(t.black);
    if (t.flash) {
        const uint8_t c[4] = {128, 128, 128, t.flash};
        title_draw_quad(prim_blend_word(1), c, 0, 0, kScreenWidth, kScreenHeight);
    }
    const TitleStep s = static_cast<TitleStep>(t.state);
    // The card window comes last, over the fades, and only in the steps where title_update is
    // stepping a card operation.
    if (s == TitleStep::load_wait || s == TitleStep::prepare_wait || s == TitleStep::save_wait) card_op_draw();
}
