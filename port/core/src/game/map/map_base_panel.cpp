/*
 * Draws a base's status panel, along with the picture, frame and bar helpers that the base window
 * also uses. Nothing is kept between calls: each one draws from its arguments and the map state.
 * map_base_panel_draw() fills the panel from the top down, with groups that wait for a height
 * limit, and map_base_facility_row() places the bottom row from the panel's lower edge. Callers
 * pass screen pixels from the top left; the helpers that build sprites, quads and strips subtract
 * half the screen size, because those are placed from the centre.
 */
#include "port/core/src/game/map/map_base_panel.h"

#include <cstring>
#include <initializer_list>

#include "port/core/src/game/draw/draw2d.h"
#include "port/core/src/game/draw/text_draw.h"
#include "port/core/src/game/host/port_services.h"
#include "port/core/src/game/hud/hud_sprites.h"
#include "port/core/src/game/hud/hud_text.h"
#include "port/core/src/game/hud/hud_values.h"
#include "port/core/src/game/map/map_labels.h"
#include "port/core/src/game/map/map_state.h"
#include "port/core/src/game/map/map_windows.h"

namespace {

constexpr int32_t kStyleCell = 2;
constexpr int32_t kRuleBelow = 340;
constexpr float kRuleLength = 260.0f;
// The reload value counts what is still to wait, so 3600 is an empty gauge and 0 a full one.
constexpr int32_t kReloadFull = 3600;
constexpr int32_t kFullPanelHeight = 448;
constexpr uint8_t kAlphaFull = 128;
constexpr int32_t kKindMonster = 1, kKindMarshal = 5, kKindPlace = 6;
constexpr int32_t kShopPicture = 10, kFacilityPictureBase = 10;
constexpr float kPictureInset = 4.0f;
constexpr float kMarshalPictureW = 56.0f, kMarshalPictureH = 40.0f;
constexpr float kFacilityPicture = 72.0f, kShopPictureSize = 56.0f;
constexpr uint8_t kTextGrey = 96;

// The picture is stretched to w x h whatever its own size, since the texture coordinates span the
// whole image. If there is no texture for the number, nothing is drawn and a frame around it stays
// empty.
void picture(int32_t kind, int32_t number, float x, float y, float w, float h, uint8_t grey, uint8_t alpha) {
    HudSprite s{};
    s.flags = kHudAtOnce;
    s.texture = draw_asset_image(kind, number, 0);
    if (s.texture == nullptr) return;
    s.uv1[0] = s.uv1[1] = 1.0f;
    s.color[0] = s.color[1] = s.color[2] = grey;
    s.color[3] = alpha;
    s.pos[0] = x - kHudHalfWidth, s.pos[1] = y - kHudHalfHeight;
    s.size[0] = w, s.size[1] = h;
    hud_draw_sprite(&s);
}

void bar(float x, float y, float length, uint8_t alpha) {
    HudQuad q{};
    q.flags = kHudAtOnce;
    const uint8_t top[4] = {0, 32, 0, alpha}, bottom[4] = {0, 128, 0, alpha};
    std::memcpy(q.colors[0], top, 4), std::memcpy(q.colors[1], top, 4);
    std::memcpy(q.colors[2], bottom, 4), std::memcpy(q.colors[3], bottom, 4);
    const float l = x - kHudHalfWidth, t = y - kHudHalfHeight;
    // The corners run clockwise from the top left, so colours 0 and 1 belong to the dark upper
    // edge and 2 and 3 to the brighter lower one.
    q.corners[0] = Vec{l, t, 0}, q.corners[1] = Vec{l + length, t, 0};
    q.corners[2] = Vec{l + length, t + 4, 0}, q.corners[3] = Vec{l, t + 4, 0};
    hud_draw_quad(&q, nullptr);
}

}  // namespace

void map_framed_picture(int32_t style, int32_t kind, int32_t sub, float x, float y, float w, float h,
                        const uint8_t* colour) {
    // The frame goes first so that the picture lies on top of it.
    window_draw_color(style, colour, x, y, w, h);
    map_inset_picture(kind, sub, x, y, w, h, colour);
}

void map_inset_picture(int32_t kind, int32_t sub, float x, float y, float w, float h, const uint8_t* colour) {
    HudSprite s{};
    s.flags = kHudSpriteFiltered | kHudAtOnce;
    s.texture = draw_asset_image(kind, sub, 0);
    if (s.texture == nullptr) return;
    s.uv1[0] = s.uv1[1] = 1.0f;
    std::memcpy(s.color, colour, 4);
    s.pos[0] = x + kPictureInset - kHudHalfWidth, s.pos[1] = y + kPictureInset - kHudHalfHeight;
    // The inset is taken off both sides: an 80 x 80 frame leaves a picture of 72 x 72.
    s.size[0] = w - 2 * kPictureInset, s.size[1] = h - 2 * kPictureInset;
    hud_draw_sprite(&s);
}

void map_panel_rule(int32_t x, int32_t y, const uint8_t* colour) {
    // The limit applies to the screen position, not to the offset in the panel: the rule at offset
    // 204 disappears once the panel's y reaches 136.
    if (y >= kRuleBelow) return;
    Vec points[2] = {{float(x + 10) - kHudHalfWidth, float(y) - kHudHalfHeight, 0},
                     {float(x + 10) + kRuleLength - kHudHalfWidth, float(y) - kHudHalfHeight, 0}};
    HudStrip s{};
    s.flags = kHudScrolling | kHudPaused;
    s.texture = draw_asset_image(0, 1, 5);
    s.count = 2;
    s.line_width = 12;
    s.blend = 1;
    s.tile = 8.0f;
    s.uv[3] = 1.0f;
    std::memcpy(s.color, colour, 4);
    s.points = points;
    hud_draw_strip_2d(&s);
}

void map_monster_picture(uint16_t id, float x, float y, const uint8_t* colour) {
    HudSprite s{};
    s.flags = kHudAtOnce;
    s.texture = draw_asset_image(kKindMonster, id, 0);
    if (s.texture == nullptr) return;
    s.uv1[0] = s.uv1[1] = 1.0f;
    std::memcpy(s.color, colour, 4);
    s.pos[0] = x - kHudHalfWidth, s.pos[1] = y - kHudHalfHeight;
    s.size[0] = s.size[1] = kFacilityPicture;
    hud_draw_sprite(&s);
}

void map_hp_bar(uint16_t hp, uint16_t max, float x, float y) {
    // A maximum of 0 gives an empty bar instead of a division by zero. With 45 of 60 points the
    // bar is 54 pixels long.
    const float length = max != 0 ? float(hp) / float(max) * 72.0f : 0.0f;
    if (length > 0.0f) bar(x, y, length, kAlphaFull);
}

void map_hud_reload_gauge(int32_t x, int32_t dx, int32_t y, uint16_t reload, uint8_t alpha) {
    const int32_t left = x + dx + 13, top = y + 418;
    // A value above 3600 would give a negative length, so only the frame is drawn then. At 1800
    // the bar is half full, 36 of 72 pixels.
    if (reload <= kReloadFull) {
        const float length = float(kReloadFull - reload) / float(kReloadFull) * 72.0f;
        if (length > 0.0f) bar(float(left + 4), float(top + 4), length, alpha);
    }
    window_draw(kStyleCell, float(left), float(top), 80.0f, 16.0f, alpha);
}

// The limits on h let a window that is still growing reveal each group only when there is room for
// it. The reference must point into the map's own base array, because the base number is worked
// out from its address.
void map_base_panel_draw(const MapBase& b, const BasePanelPlace& at) {
    const int32_t x = at.x, y = at.y, h = at.h;
    const uint8_t a = at.alpha;
    const uint8_t grey[4] = {128, 128, 128, a};
    for (int32_t line : {44, 82, 85, 88, 198, 201, 204}) map_panel_rule(x, y + line, grey);
    // Owner 0 is green and owner 1 red; every other value shares the third colour, which also
    // keeps the index inside the table.
    const uint8_t owner[3][4] = {{16, 128, 16, a}, {128, 16, 16, a}, {128, 96, 16, a}};
    icon_draw_color(30, owner[b.owner < 2 ? b.owner : 2], float(x + 24), float(y + 24), 32.0f, 32.0f);
    // Subtracting the first base's address gives the index that selects the name and comment
    // texts. A copy of a MapBase would give a meaningless index here.
    const int32_t stage = map_get_state().stage, base = int32_t(&b - map_base_get(0));
    hud_draw_text_fit(float(x + 48), float(y + 12), 9, 24.0f, grey, base_text_id(stage, base, kBaseName));
    if (h > 205) {
        if (b.kind < 7) {
            // Kinds 0 to 3 show four marks down to one, and kinds 4 to 6 start again at three:
            // kind 1 gives 3 marks, kind 5 gives 2. Higher kinds show none.
            const int32_t n = b.kind <= 3 ? 4 - b.kind : 7 - b.kind;
            for (int32_t k = 0; k < n; ++k) icon_draw(59, float(x + 20 + 24 * k), float(y + 64), 24.0f, 24.0f, a);
        }
        const int32_t v = b.heal_rule <= 5 ? b.heal_rule : 5;
        // The colour shifts from (48, 128, 128) at rule 0 to (128, 8, 48) at rule 5. The cap on v
        // keeps these bytes and the text number in range.
        const uint8_t rule[4] = {uint8_t(48 + 16 * v), uint8_t(128 - 24 * v), uint8_t(128 - 16 * v), a};
        hud_draw_text_fit(float(x + 192), float(y + 50), 3, 24.0f, rule, 1460 + v);
        const int32_t pips[5][2] = {{148, 54}, {164, 54}, {180, 54}, {164, 70}, {180, 70}};
        for (int32_t j = 1; j <= 5; ++j) {
            // The last v pips are drawn at half brightness: with v = 2, pips 4 and 5 are dim and 1
            // to 3 stay bright.
            const uint8_t g = v > 5 - j ? uint8_t(a / 2) : a;
            const uint8_t c[4] = {g, g, g, a};
            icon_draw_color(32, c, float(x + pips[j - 1][0]), float(y + pips[j - 1][1]), 16.0f, 16.0f);
        }
    }
    if (h > 209) font_small_printf(0, a, kLabelTeam, float(x + 110), float(y + 77), 18.0f, 18.0f, 4.0f);
    if (h > 301) {
        for (int32_t i = 0; i < b.garrison_count && i < kMapSlots; ++i) {
            // A slot below the count can still be empty, so each one is tested before its unit is
            // looked up in the owner's list.
            const MapUnit* u = b.garrison[i] != kMapNone ? map_unit(b.owner, b.garrison[i]) : nullptr;
            if (u == nullptr) continue;
            const uint8_t g = at.dim_sorties && (u->flags & kUnitSortie) ? 64 : kAlphaFull;
            // Slots fill rows of four. Slot 5 lands in column 1 of row 1, at x + 81 and y + 148,
            // which is 4 pixels inside its 64 x 48 cell.
            picture(kKindMarshal, u->marshal, float(x + (i % 4) * 64 + 17), float(y + (i / 4) * 48 + 100),
                    kMarshalPictureW, kMarshalPictureH, g, a);
        }
        // All eight cells are framed whether filled or not, and after the pictures so that the
        // frames lie over them.
        for (int32_t r = 0; r < 2; ++r)
            for (int32_t c = 0; c < 4; ++c)
                window_draw(kStyleCell, float(x + 13 + 64 * c), float(y + 96 + 48 * r), 64.0f, 48.0f, a);
    }
    const uint8_t text[4] = {kTextGrey, kTextGrey, kTextGrey, a};
    if (h > 332 && at.comment)
        font_small_printf_color(0, text, kLabelComment, float(x + 89), float(y + 193), 18.0f, 18.0f, 4.0f);
    if (h > 439 && at.comment) {
        // The comment's four lines fit only once the window has nearly reached its full height.
        const int32_t comment_y = at.comment_y != 0 ? at.comment_y : 212;
        hud_draw_text_box(float(x + 9), float(y + comment_y), 4, 11, 24, text, base_text_id(stage, base, kBaseComment));
    }
}

void map_base_facility_row(const MapBase& b, const BasePanelPlace& at) {
    const int32_t x = at.x, y = at.y, h = at.h;
    const uint8_t a = at.alpha;
    for (int32_t s = 0; s < 2; ++s) {
        const int32_t dx = 87 * s;
        // Only the two tower kinds have a gauge. Its frame comes out at y + h - 30, 8 pixels below
        // the facility frame, which ends at y + h - 38.
        if (b.facility[s] == kFacilityGroundTower || b.facility[s] == kFacilityAirTower)
            // The gauge sits under the picture, 418 below the top of a full-height panel; a shorter
            // panel (the compact status window) keeps it there by moving its top by the height lost.
            map_hud_reload_gauge(x, dx, y + h - kFullPanelHeight, uint16_t(b.tower_reload[s]), a);
        // Facility 0 is an empty place and keeps just its frame. Adding 10 steps past picture 10,
        // which the shop uses, and a pending reload darkens the picture to grey 64.
        if (b.facility[s] != 0)
            picture(kKindPlace, b.facility[s] + kFacilityPictureBase, float(x + 17 + dx), float(y + h - 114),
                    kFacilityPicture, kFacilityPicture, b.tower_reload[s] != 0 ? 64 : kAlphaFull, a);
        window_draw(kStyleCell, float(x + 13 + dx), float(y + h - 118), 80.0f, 80.0f, a);
    }
    // The shop counts as open through the base's own flags or through a shop built in either
    // facility place.
    const bool open = b.shop_flags >= kShopOpen || b.facility[0] == kFacilityShop || b.facility[1] == kFacilityShop;
    font_small_printf(0, a, open ? kLabelOnSale : kLabelClosed, float(x + 195), float(y + h - 54), 12.0f, 12.0f, 4.0f);
    picture(kKindPlace, kShopPicture, float(x + 199), float(y + h - 114), kShopPictureSize, kShopPictureSize,
            open ? kAlphaFull : 64, a);
    window_draw(kStyleCell, float(x + 195), float(y + h - 118), 64.0f, 64.0f, a);
}
