/*
 * Draws a framed table of the saved team records, along with the pictures, lines and bars that
 * such screens are built from. team_draw_ranking, battle_preload_team_pictures and
 * battle_open_marshal_window all walk the records and accept the same ones: present, with a
 * marshal no higher than kLastMarshal. A picture that draw_asset_image cannot give is left out, so
 * the preload belongs before the first draw. The picture, line and bar routines each fill a
 * primitive on the stack and move screen positions to an origin at the screen's centre.
 */
#include "port/core/src/game/hud/ranking_window.h"

#include <cstdio>
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/draw/asset_path.h"
#include "port/core/src/game/draw/draw2d.h"
#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/draw/text_draw.h"
#include "port/core/src/game/hud/hud_text.h"
#include "port/core/src/game/hud/hud_values.h"
#include "port/core/src/game/hud/item_windows.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/gamedata/textbank.h"

namespace {

constexpr uint8_t kOpaque = 128;
constexpr int32_t kPictureKind = 1, kGeneralKind = 5;
constexpr int32_t kLastMarshal = 56;
constexpr float kTileInset = 4;
constexpr uint32_t kPictureTag = 0x40807148, kBarTag = 0x40007130, kLineTag = 0x40002130;

constexpr int32_t kRankingTitle = 103;
constexpr float kFrameX = 16, kFrameY = 16, kFrameW = 608, kFrameH = 448;
constexpr float kTitleY = 24, kTitleHalfGlyph = 12;
constexpr int32_t kRuleWidth = 12;
constexpr float kRuleX0 = 26, kRuleX1 = 614, kRuleY = 52;
constexpr float kRowY = 116, kRowPitch = 80, kTileTop = 60;
constexpr float kPortraitX = 24, kPortraitW = 104, kPortraitH = 80;
constexpr float kMarshalLevelEnd = 118, kDigitWidth = 10, kLevelGlyph = 16, kLevelSpacing = 6;
constexpr float kTileX[3] = {128, 208, 288}, kTileLevelEnd[3] = {198, 278, 358}, kTile = 80;
// Display order: the records' monsters 1, 0, 2.
constexpr int32_t kTileMonster[3] = {1, 0, 2};
constexpr float kTotalX = 384, kTotalRise = 52, kTotalGlyphW = 24, kTotalGlyphH = 64, kTotalMaxW = 240;

// Passed by address to the prim_ functions, so the field order and size must stay as they are; the
// fields after the head take 32 of the 48 bytes.
struct PrimLine {
    GfxPrim head;
    uint32_t colour;
    float x0, y0, z0, x1, y1, z1;
    uint16_t blend;
    uint16_t pad;
};
static_assert(sizeof(PrimLine) == 0x30);

// Copies the four colour bytes in memory order; memcpy avoids the alignment and aliasing trouble
// of a pointer cast.
uint32_t word(const uint8_t* bytes) {
    uint32_t w;
    std::memcpy(&w, bytes, 4);
    return w;
}

int32_t digits(uint32_t v) {
    char text[16];
    // snprintf answers the number of characters written, so 0 gives 1 and 100 gives 3.
    return std::snprintf(text, sizeof text, "%u", v);
}

void draw_level(uint32_t level, float end_x, float y, uint8_t alpha) {
    // Aligned by its right end: level 25 ending at 118 starts at 118 - 2 * 10 = 98.
    font_small_printf(0, alpha, "%d", end_x - kDigitWidth * static_cast<float>(digits(level)), y, kLevelGlyph,
                      kLevelGlyph, kLevelSpacing, static_cast<int>(level));
}

void draw_tile(int32_t kind, int32_t sub, float x, float y, float w, float h, const uint8_t* frame,
               const uint8_t* colour) {
    // The order matters: the first window lies behind the picture, and the second goes over its
    // edges. The inset of 4 on each side leaves a 72 unit picture in an 80 unit tile.
    window_draw_color(1, frame, x, y, w, h);
    team_draw_picture(kind, sub, 0, x + kTileInset, y + kTileInset, w - 2 * kTileInset, h - 2 * kTileInset, colour);
    window_draw_color(2, colour, x, y, w, h);
}

}  // namespace

int team_draw_picture(int32_t kind, int32_t sub, int32_t index, float x, float y, float w, float h,
                      const uint8_t* colour, const TeamSourceRect& source) {
    const GfxTexture* texture = draw_asset_image(kind, sub, index);
    // The size check also protects the divisions by the texture's width and height below.
    if (texture == nullptr || texture->image == nullptr || texture->image->width == 0 || texture->image->height == 0)
        return 0;
    const float tw = texture->image->width, th = texture->image->height;
    // A negative source edge stands for the texture's own edge, and a negative w or h takes the
    // size of the source rectangle, which is why the edges are settled first.
    const float sx0 = source.sx0 < 0 ? 0 : float(source.sx0), sy0 = source.sy0 < 0 ? 0 : float(source.sy0);
    const float sx1 = source.sx1 < 0 ? tw : float(source.sx1), sy1 = source.sy1 < 0 ? th : float(source.sy1);
    if (w < 0) w = sx1 - sx0;
    if (h < 0) h = sy1 - sy0;
    GfxRectTex r{};
    r.head.tag = kPictureTag;
    r.head.program = kRectTexProgram;
    r.colour = word(colour);
    // Texels become fractions of the texture: 16 to 48 in a width of 64 gives 0.25 to 0.75.
    r.s0 = sx0 / tw, r.t0 = sy0 / th, r.s1 = sx1 / tw, r.t1 = sy1 / th;
    r.x0 = x - kHudHalfWidth, r.y0 = y - kHudHalfHeight, r.x1 = x + w - kHudHalfWidth, r.y1 = y + h - kHudHalfHeight;
    // At this depth the projection factor is 1, so one unit is one screen pixel.
    r.z0 = r.z1 = kScreenPlaneDepth;
    prim_set_tex_keep_mode(&r, texture, 0);
    prim_set_blend(&r, 0);
    prim_set_matrix(&r, 2);
    prim_draw(&r);
    return 1;
}

void team_draw_line(int32_t width, float x0, float y0, float x1, float y1, const uint8_t* colour) {
    // The primitive has no width field, so the width has to be set before prim_draw; the second
    // call, after the draw, stops it from applying to later lines.
    gxstate_set_line_width(width, -1);
    PrimLine line{};
    line.head.tag = kLineTag;
    line.head.program = kRectProgram;
    line.colour = word(colour);
    line.x0 = x0 - kHudHalfWidth, line.y0 = y0 - kHudHalfHeight, line.x1 = x1 - kHudHalfWidth,
    line.y1 = y1 - kHudHalfHeight;
    line.z0 = line.z1 = kScreenPlaneDepth;
    prim_set_blend(&line, 0);
    prim_set_matrix(&line, 2);
    prim_draw(&line);
    gxstate_set_line_width(-1, -1);
}

void team_draw_bar(float x, float y, float w, float h, const uint8_t* colour) {
    GfxRect r{};
    r.head.tag = kBarTag;
    r.head.program = kRectProgram;
    r.colour = word(colour);
    r.x0 = x - kHudHalfWidth, r.y0 = y - kHudHalfHeight, r.x1 = x + w - kHudHalfWidth, r.y1 = y + h - kHudHalfHeight;
    r.z0 = r.z1 = kScreenPlaneDepth;
    prim_set_blend(&r, 0);
    prim_set_matrix(&r, 2);
    prim_draw(&r);
}

void team_draw_monster_tile(int32_t id, float x, float y, float w, float h, const uint8_t* colour) {
    draw_tile(kPictureKind, id, x, y, w, h, colour, colour);
}

void team_draw_portrait_tile(int32_t marshal, float x, float y, float w, float h, const uint8_t* colour) {
    // Dropping blue turns a grey colour yellow for the frame, while the portrait keeps the colour
    // it was given.
    const uint8_t frame[4] = {colour[0], colour[1], 0, colour[3]};
    draw_tile(kGeneralKind, marshal, x, y, w, h, frame, colour);
}

void team_draw_ranking(uint8_t alpha) {
    const uint8_t grey[4] = {kOpaque, kOpaque, kOpaque, alpha};
    window_draw(1, kFrameX, kFrameY, kFrameW, kFrameH, alpha);
    uint16_t title[kMessageCodesMax];
    const int32_t n = text_get_message(kMessageCodesMax, title, kRankingTitle);
    // Moves left by half a glyph for each glyph to centre the title: ten glyphs start at 320 - 120
    // = 200.
    text_draw_color(grey, n, title, kHudHalfWidth - kTitleHalfGlyph * static_cast<float>(n), kTitleY);
    team_draw_line(kRuleWidth, kRuleX0, kRuleY, kRuleX1, kRuleY, grey);
    const uint8_t shadow[4] = {kHudShadowRgb[0], kHudShadowRgb[1], kHudShadowRgb[2], alpha};
    for (int32_t i = 0; i < kRankEntries; ++i) {
        const RankEntry* record = save_team_record_get(i);
        // A skipped record leaves its row blank; the rows below do not move up, because y depends
        // on i alone.
        if (record == nullptr || record->marshal > kLastMarshal) continue;
        // y is the line of the level numbers, and the tiles start 60 above it: row 1 has y 196 and
        // tiles from 136.
        const float y = kRowY + kRowPitch * static_cast<float>(i);
        team_draw_portrait_tile(record->marshal, kPortraitX, y - kTileTop, kPortraitW, kPortraitH, grey);
        draw_level(record->b12, kMarshalLevelEnd, y, alpha);
        for (int32_t t = 0; t < 3; ++t) {
            const RankEntry::Pair& pair = record->pair[kTileMonster[t]];
            // A monster number without a roster record gets an empty window in its place and no
            // level.
            if (monster_roster_get(0, pair.monster) == nullptr) {
                window_draw(2, kTileX[t], y - kTileTop, kTile, kTile, alpha);
                continue;
            }
            team_draw_monster_tile(pair.monster, kTileX[t], y - kTileTop, kTile, kTile, grey);
            draw_level(pair.a, kTileLevelEnd[t], y, alpha);
        }
        uint16_t total[16];
        // Padding to ten characters lines the scores up on the right. A 32-bit score has at most
        // ten digits, and ten glyphs of 24 make 240, the width limit.
        const int32_t count = text_printf(16, total, 0, "%10u", record->score);
        hud_draw_text_fitted(count, total, grey, shadow, kTotalX, y - kTotalRise, kTotalGlyphW, kTotalGlyphH, 0,
                             kTotalMaxW, kTotalGlyphH);
    }
}

void battle_preload_team_pictures() {
    for (int32_t i = 0; i < kRankEntries; ++i) {
        const RankEntry* record = save_team_record_get(i);
        if (record == nullptr || record->marshal > kLastMarshal) continue;
        asset_host_load(kGeneralKind, record->marshal, record->marshal);
        // Storage order will do here, since kTileMonster matters only for the places on screen.
        for (const RankEntry::Pair& pair : record->pair)
            asset_host_load(kPictureKind, pair.monster, monster_card_number(pair.monster));
    }
}

// Answers 1 when the table was drawn and 0 when no record is usable, so an empty frame never
// appears. The first match is enough, because team_draw_ranking walks all the records itself.
int battle_open_marshal_window() {
    for (int32_t i = 0; i < kRankEntries; ++i) {
        const RankEntry* record = save_team_record_get(i);
        if (record != nullptr && record->marshal <= kLastMarshal) {
            team_draw_ranking(kOpaque);
            return 1;
        }
    }
    return 0;
}
