/*
 * Draws the 2D layer over the map, with map_draw_hud() as the entry for one frame; map_hud_setup()
 * has to run before it. Drawing also moves the state on: input sets a flag such as a fade or
 * slide, and the draw function takes one step per call and clears the flag on arrival. Several
 * arrivals change more than the picture, for example the selection, the phase or the pause, so
 * skipping a draw or running it twice a frame changes the timing of the map itself. Most windows
 * are drawn while their shown flag is set.
 */
#include "port/core/src/game/map/map_hud.h"

#include <cmath>
#include <cstring>

#include "port/core/src/game/draw/asset_path.h"
#include "port/core/src/game/draw/draw2d.h"
#include "port/core/src/game/draw/hud_anchor.h"
#include "port/core/src/game/draw/text_draw.h"
#include "port/core/src/game/engage/arena_choice.h"
#include "port/core/src/game/hud/hud_labels.h"
#include "port/core/src/game/hud/item_windows.h"
#include "port/core/src/game/hud/hud_text.h"
#include "port/core/src/game/hud/unit_panel.h"
#include "port/core/src/game/hud/hud_sprites.h"
#include "port/core/src/game/hud/hud_values.h"
#include "port/core/src/game/map/map_base_panel.h"
#include "port/core/src/game/map/map_base_window.h"
#include "port/core/src/game/map/map_guide.h"
#include "port/core/src/game/map/map_labels.h"
#include "port/core/src/game/map/map_pad_input.h"
#include "port/core/src/game/map/map_pointer.h"
#include "port/core/src/game/map/map_state.h"
#include "port/core/src/game/map/map_status_window.h"
#include "port/core/src/game/map/map_windows.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/game/state/sound_if.h"

namespace {

constexpr uint32_t kPopupOpening = 1u << 14, kPopupClosing = 1u << 15;
constexpr uint8_t kAlphaFull = 128;
constexpr uint8_t kPopupStep = 16;
// The slide covers 301 units in steps of 30.1, about ten frames. With kMiniSlideY added, the
// window's y runs from -285, above the screen, to 16.
constexpr float kMiniSlideStep = 30.1f, kMiniOut = -520.0f, kMiniIn = -219.0f, kMiniSlideY = 235.0f;
// Growing from 90 to 270 in steps of 18 takes ten frames, the same for width and height.
constexpr float kMiniSizeStep = 18.0f, kMiniLarge = 270.0f, kMiniSmall = 90.0f;
constexpr uint8_t kMiniFadeStep = 32;
constexpr int32_t kListSpacing = 48, kListSpacingStep = 5;
constexpr uint8_t kListFadeStep = 13;
// The three steps are matched so that a card arrives in all of them after five: 48 / 9.6 in width,
// 36 / 7.2 in height and 143 / 28.6 in x. The code watches card_x alone for the end of the flight,
// so a change to one step or end value needs the others changed with it.
constexpr float kCardWStep = 9.6f, kCardHStep = 7.2f, kCardXStep = 28.6f;
constexpr float kCardOnW = 80.0f, kCardOnH = 60.0f, kCardOnX = 205.0f;
constexpr float kCardOffW = 128.0f, kCardOffH = 96.0f, kCardOffX = 62.0f;
constexpr uint8_t kBlinkLow = 64, kBlinkStep = 5;
constexpr uint8_t kInfoFadeStep = 32;
constexpr int32_t kInfoUseFrames = 30;
constexpr uint8_t kHintStep = 16;
constexpr int32_t kHintFirstMessage = 166;
constexpr float kHintX = 86.0f, kHintY = 416.0f, kHintW = 144.0f, kHintH = 48.0f, kHintPitch = 160.0f;
constexpr float kNoticeX = 160.0f, kNoticeY = 155.0f, kNoticeW = 320.0f, kNoticeH = 128.0f;
constexpr float kPopupX = 110.0f, kPopupY = 120.0f, kPopupW = 420.0f, kPopupH = 270.0f;
constexpr uint32_t kPhaseInfo = 10, kPhaseInfoMonster = 11, kPhaseInfoCards = 12, kPhaseInfoTarget = 13,
                   kPhaseInfoUsed = 14, kPhaseInfoAbilities = 21, kPhaseInfoArts = 22;
constexpr uint16_t kNoMonster = 0xFFFF;
constexpr int32_t kIconBattleArt = 54, kIconSpecial = 53;
constexpr uint16_t kSoundCancel = 0x9001;
constexpr uint8_t kNoCard = 255, kLastCardId = 60;
constexpr float kDescX = 304.0f, kDescY = 88.0f;
constexpr float kMapHalfExtentUnits = 1440.0f;
constexpr int32_t kMiniDotPicture = 7;
constexpr uint8_t kWalkLineWidth = 12;
// In a cycle of 15 frames the pointer's dot gains 7 steps of 7, or 49, and loses 8 steps, or 56.
// The pulse therefore settles between kPulseLow, 32, and 81 and does not climb to full alpha.
constexpr uint32_t kPulseFrames = 15, kPulseBright = 8;
constexpr uint8_t kPulseStep = 7, kPulseLow = 32;
// Map units per pixel for the selection mark. It is close to the scale of the mini-map at its
// large size, 2880 / 270 or about 10.67, so the mark fits the large map and not the small one.
constexpr float kMarkScale = 10.7f, kMarkLeft = 164.0f, kMarkTop = 84.0f, kMarkHalf = 8.0f;
constexpr float kMarkDefeatedX = 54.0f, kMarkDefeatedY = -106.0f;
constexpr int32_t kStyleFrame = 1, kStylePicture = 2;
constexpr int32_t kNoGeneralPicture = 57;
constexpr float kPictureInset = 4.0f;

MapHudFades g_fades;

bool mode_holds_clock(uint32_t mode) {
    return mode == kMapModeScript || mode == kMapModeEnding || mode == kMapModeEngage || mode == kMapModeDebug;
}

// The mini-map fades out while a window covers the map and in otherwise.
void minimap_fade_choice(const MapState& m, Minimap& mini) {
    bool out;
    if (m.mode == kMapModeIdle) out = m.phase >= kPhaseInfo;
    else if (m.mode == 2) out = m.phase != kPhaseInfoMonster;
    else if (m.mode >= 3 && m.mode <= 9) out = m.mode == 3 || m.mode == 4 || m.mode == 9;
    else out = false;
    // Both bits are cleared before one is set, so the alpha is not pulled up and down in the same
    // frame. The choice is made again on every frame the mini-map is shown.
    mini.flags &= ~(kMiniFadeIn | kMiniFadeOut);
    mini.flags |= out ? kMiniFadeOut : kMiniFadeIn;
}

// The 30-frame cycle has 16 frames up and 14 down. At 5 a frame, the 64 units between kBlinkLow
// and full alpha take 13 frames, so both ends are reached with a short hold at each.
void blink_step(uint8_t& blink, uint32_t frame) {
    if (frame % 30 < 16) hud_step_up_u8(&blink, kAlphaFull, kBlinkStep);
    else hud_step_down_u8(&blink, kBlinkLow, kBlinkStep);
}

// The counts are those of the player's units, the enemy's units and the bases. A side out of range
// is read as the player's, which keeps the index inside the array.
int32_t list_rows(const MapState& m, uint8_t side) { return m.unit_count[side < kListSides ? side : 0]; }

// Turns a monster's position on the screen into its index in the unit's monster array. The cursor
// and the target are kept as positions, so the lookups in that array go through here.
uint8_t monster_entry(uint8_t position) { return uint8_t(hud_toggle01(position)); }

// The monster the unit window highlights: the target in phases 13 and 14, the
// chosen monster from phase 11 on, none (3) before.
uint8_t info_shown_monster(const MapState& m, const UnitInfo& info) {
    if (m.phase == kPhaseInfoTarget || m.phase == kPhaseInfoUsed) return info.target;
    return m.phase >= kPhaseInfoMonster ? info.monster : 3;
}

// A picture 4 units inside a frame drawn apart; no picture for an empty slot.
void inset_picture(int32_t kind, int32_t sub, float x, float y, float w, float h, const uint8_t* colour) {
    if ((kind == kAssetGeneral && sub == kNoGeneralPicture) || (kind == kAssetPicture && sub == kNoMonster)) return;
    map_inset_picture(kind, sub, x, y, w, h, colour);
}

// The unit panel; in phases 12..14 a bare one, under the card rows of the chosen
// monster and the three monster pictures drawn here.
void map_info_panel_draw(const MapState& m, UnitInfo& info) {
    const MapUnit* u = map_unit(m.pick_kind, m.pick_index);
    if (u == nullptr || u->unit == nullptr) return;
    // From the card phase to the phase after a card's use, the panel is drawn bare and the code
    // below fills the space with card rows and monster pictures. In the other phases the panel
    // shows its own page and the function ends early.
    const bool cards = m.phase >= kPhaseInfoCards && m.phase <= kPhaseInfoUsed;
    const uint8_t shown = info_shown_monster(m, info);
    const int32_t page = shown < 3 ? monster_entry(shown) : kUnitPanelMarshalPage;
    hud_draw_unit_panel(u->unit, float(info.x), float(info.y), page, cards ? int32_t(kUnitPanelBare) : int32_t(info.page),
                        info.alpha);
    if (!cards || info.monster >= 3) return;
    const float x = float(info.x), y = float(info.y);
    // The rows are the cards of the monster that uses one: its used bits and its
    // usability colour them, also while the cursor picks the target.
    const BattleUnitMonster& mon = u->unit->monster[monster_entry(info.monster)];
    for (int32_t r = 0; r < 3; ++r) {
        const CardSlot& card = mon.stats.card[r];
        if (card.skill == kNoCard) continue;
        // A row starts dark at 64. A card already used turns green, and that test comes before
        // usability, so the row stays green even if the card could no longer be used. Bit r of
        // info.used stands for row r: a value of 2 marks the second row.
        uint8_t c[4] = {64, 64, 64, info.alpha};
        if (info.used & (1u << r)) c[0] = 0x40, c[1] = 0x80, c[2] = 0x40;
        else if (map_item_usable(m.pick_index, info.monster, r)) c[0] = c[1] = c[2] = 128;
        const int32_t icon = hud_card_icon(card.skill);
        icon_draw_color(icon, c, x + 20, y + 254 + 28 * float(r), 24.0f, 24.0f);
        if (icon == 65 || icon == 67)
            font_small_printf_color(0, c, "%d", x + 32, y + 248 + 28 * float(r), 18.0f, 18.0f, 4.0f, card.uses);
        else
            font_small_printf_color(0, c, kLabelNoCount, x + 32, y + 248 + 28 * float(r), 18.0f, 18.0f, 4.0f);
        hud_draw_text_fit(x + 56, y + 242 + 28 * float(r), 9, 24.0f, c, 1362 + card.skill);
    }
    blink_step(info.blink, game_frame_count());
    // The card's user blinks green while its rows are listed.
    for (int32_t k = 0; k < 3; ++k) {
        const BattleUnitMonster& pic = u->unit->monster[monster_entry(uint8_t(k))];
        const float px = x + 13 + 87 * float(k), py = y + 330;
        uint8_t c[4] = {128, 128, 128, info.alpha};
        // Red and blue follow the blink while green stays at 128, so the picture swings between
        // its normal colours and a green tint of 64, 128, 64.
        if (k == info.monster) c[0] = c[2] = info.blink;
        window_draw(kStylePicture, px, py, 80.0f, 80.0f, info.alpha);
        inset_picture(kAssetPicture, pic.id, px, py, 80.0f, 80.0f, c);
    }
}

// A dot of the mini-map at map point (px, pz): u map units per pixel about the centre c.
void minimap_dot(const Minimap& mini, float px, float pz, float size, const uint8_t* colour) {
    // The scale follows the window's current width, so dots keep their place on the map while it
    // grows or shrinks. At a width of 90 a pixel covers 1440 / 45 = 32 map units, and a unit at x
    // 320 lies 10 pixels right of the centre.
    const float u = kMapHalfExtentUnits / (mini.w * 0.5f);
    // The 5 units step over the frame's border, and taking off half the HUD's width moves from a
    // left-edge origin to the centred one that sprites use. The next line does the same for the
    // height.
    const float cx = float(mini.x) + 5.0f - kHudHalfWidth + mini.w * 0.5f;
    const float cy = float(mini.y) + 5.0f - kHudHalfHeight + mini.h * 0.5f;
    HudSprite s{};
    s.flags = kHudAtOnce;
    s.texture = draw_asset_image(0, 0, kMiniDotPicture);
    if (s.texture == nullptr) return;  // not the copy target's picture in its place
    s.uv1[0] = s.uv1[1] = 1.0f;
    std::memcpy(s.color, colour, 4);
    // The position is rounded to whole units, so a slowly moving dot does not blur between pixels.
    s.pos[0] = std::round(px / u + cx - size * 0.5f);
    s.pos[1] = std::round(pz / u + cy - size * 0.5f);
    s.size[0] = s.size[1] = size;
    hud_draw_sprite(&s);
}

// The line a moving unit walks, from where it stands to its target.
void minimap_walk_line(const Minimap& mini, const Vec& from, const Vec& to, const uint8_t* colour) {
    const float u = kMapHalfExtentUnits / (mini.w * 0.5f);
    const float cx = float(mini.x) + 5.0f - kHudHalfWidth + mini.w * 0.5f;
    const float cy = float(mini.y) + 5.0f - kHudHalfHeight + mini.h * 0.5f;
    // Uses the same scale and centre as minimap_dot(), which has to stay so for the line to meet
    // the unit's dot. The map's z becomes the screen's y.
    const Vec points[2] = {{from.x / u + cx, from.z / u + cy, 0.0f}, {to.x / u + cx, to.z / u + cy, 0.0f}};
    HudLines line{};
    line.count = 2;
    line.line_width = kWalkLineWidth;
    std::memcpy(line.color_a, colour, 4);
    std::memcpy(line.color_b, colour, 4);
    line.points = points;
    hud_draw_lines(&line);
}

void minimap_contents(Minimap& mini) {
    // The frame is 10 larger than the map picture, which leaves the border of 5 on each side that
    // the positions below add.
    window_draw(kStyleFrame, float(mini.x), float(mini.y), mini.w + 10, mini.h + 10, mini.alpha);
    HudSprite stage{};
    stage.flags = kHudAtOnce;
    stage.texture = draw_asset_image(2, 0, 0);
    stage.uv1[0] = stage.uv1[1] = 1.0f;
    stage.color[0] = stage.color[1] = stage.color[2] = kAlphaFull;
    stage.color[3] = uint8_t(mini.alpha * 3 / 4);
    stage.pos[0] = float(mini.x) + 5.0f - kHudHalfWidth, stage.pos[1] = float(mini.y) + 5.0f - kHudHalfHeight;
    stage.size[0] = mini.w, stage.size[1] = mini.h;
    if (stage.texture != nullptr) hud_draw_sprite(&stage);
    const MapState& m = map_get_state();
    const float size = mini.large_dots ? 16.0f : 8.0f;
    const uint8_t a = uint8_t(mini.alpha * 3 / 4);
    // Colours by owner: 0 is green for the player, 1 is red for the enemy, and any other value
    // takes the third entry, so an owner past 1 cannot read beyond the table.
    const uint8_t base_colour[3][4] = {{16, 128, 16, a}, {128, 16, 16, a}, {128, 96, 16, a}};
    for (int32_t b = 0; b < m.unit_count[2] && b < kMapBases; ++b) {
        const MapBase* base = map_base_get(b);
        minimap_dot(mini, base->pos.x, base->pos.z, size, base_colour[base->owner < 2 ? base->owner : 2]);
    }
    const uint8_t side_colour[2][4] = {{64, 128, 64, a}, {128, 48, 48, a}};
    for (int32_t side = 0; side < 2; ++side) {
        for (int32_t slot = 0; slot < m.unit_count[side] && slot < kMapSlots; ++slot) {
            const MapUnit* u = map_unit(side, slot);
            if (u == nullptr || (u->flags & kUnitDefeated)) continue;  // a unit in a base shows at the base
            // A selected unit's dot blinks; its walk line stays.
            if (!(u->flags & kUnitSelected) || game_frame_count() % 30 >= 15)
                minimap_dot(mini, u->pos.x, u->pos.z, size, side_colour[side]);
            if (side == 0 && (u->flags & kUnitMoving)) minimap_walk_line(mini, u->pos, u->target, side_colour[side]);
        }
    }
    // The pointer's dot pulses: it brightens in the last 7 frames of every 15.
    if (game_frame_count() % kPulseFrames >= kPulseBright) hud_step_up_u8(&mini.pulse, kAlphaFull, kPulseStep);
    else hud_step_down_u8(&mini.pulse, kPulseLow, kPulseStep);
    // The pulse scales the window's alpha instead of replacing it, so the pointer's dot fades with
    // the mini-map: alpha 128 and pulse 64 give 64, and alpha 64 with the same pulse gives 32.
    const uint8_t pointer[4] = {kAlphaFull, kAlphaFull, kAlphaFull, uint8_t(mini.alpha * mini.pulse / kAlphaFull)};
    const Vec& ptr = map_get_pointer().ptr;
    minimap_dot(mini, ptr.x, ptr.z, mini.large_dots ? 32.0f : 16.0f, pointer);
}

// A list row's frame in grey at the list's alpha and its picture in `colour`: a
// base's by its kind, else the unit's marshal.
void row_picture(uint8_t side, int32_t row, float x, float y, float w, float h, const uint8_t* colour) {
    window_draw(kStyleFrame, x, y, w, h, colour[3]);
    if (side == kSideBases) {
        const MapBase* b = map_base_get(row);
        inset_picture(kAssetBase, b != nullptr ? b->kind : 0, x, y, w, h, colour);
    } else {
        const MapUnit* u = map_unit(side, row);
        inset_picture(kAssetGeneral, u != nullptr ? u->marshal : kNoGeneralPicture, x, y, w, h, colour);
    }
}

void roster_contents(const MapState& m, UnitList& list) {
    const uint8_t a = list.alpha;
    const int32_t n = list.sel_count;
    const bool flying = (list.flags & (kListCardOn | kListCardOff)) != 0;
    const uint8_t grey[4] = {128, 128, 128, a};
    // While a card is on its way in, sel_count does not include it yet, so the stack shows the
    // cards that have landed. On the way out it is still counted; if it is the last one, no stack
    // is drawn under it.
    if (n != 0 && !(n == 1 && (list.flags & kListCardOff))) {
        // Frames are drawn from the back of the stack to its top. The last one always lands at
        // 520, 131 whatever the count, and the lower ones stick out to the upper right: with three
        // cards the first is at 524, 125.
        for (int32_t i = 0; i < n; ++i) window_draw(kStyleFrame, float(518 + 2 * n - 2 * i), float(134 - 3 * n + 3 * i), 90.0f, 70.0f, a);
        // The top card's picture lies in the last frame drawn: no second frame over it.
        const uint8_t top = flying ? list.sel_list[1] : list.sel_list[0];
        if (const MapUnit* u = map_unit(0, top))
            inset_picture(kAssetGeneral, u->marshal, float(518 + 2 * n - 2 * (n - 1)), float(134 - 3 * n + 3 * (n - 1)),
                          90.0f, 70.0f, grey);
    }
    if (m.phase == 2) icon_draw(31, 560.0f, 218.0f, 48.0f, 32.0f, a);
    if (flying) {
        // The newest selection is entry 0 and is the card in flight in both directions; entry 1 is
        // then the top of the stack at rest.
        if (const MapUnit* u = map_unit(0, list.sel_list[0]))
            hud_draw_framed_picture(kStyleFrame, 5, u->marshal, list.card_x + 315.0f, list.card_y + 235.0f,
                                    list.card_w + 10.0f, list.card_h + 10.0f, grey);
    }
    // The selected row can lie past the end of the list, for example when the side has no rows and
    // list_last is -1. Then there is no large picture.
    if (list.sel_unit <= list.list_last)
        row_picture(list.sel_side, list.sel_unit, kUnitListX + 75.0f, kUnitListY + 59.0f, 138.0f, 106.0f, grey);
    if ((map_minimap().flags & kWinShown) && m.phase != 10) map_minimap_mark_selected();
    static constexpr uint8_t kTab[3][3] = {{16, 128, 16}, {128, 16, 16}, {128, 96, 16}};
    for (int32_t t = 0; t < kListSides; ++t) {
        const float x = 378.0f + float(t * list.spacing);
        window_draw(kStyleFrame, x, kUnitListY, 48.0f, 48.0f, a);
        const uint8_t c[4] = {kTab[t][0], kTab[t][1], kTab[t][2], a};
        icon_draw_color(28 + t, c, x + 24.0f, 96.0f, 32.0f, 32.0f);
    }
    for (int32_t i = 0; i <= list.list_last; ++i) {
        const float y = 80.0f + float(list.spacing * i);
        uint8_t c[4] = {128, 128, 128, a};
        // Base records follow the unit records in the same array, so the flag tests below serve
        // all three tabs.
        const MapUnit* u = list.sel_side < kSideBases ? map_unit(list.sel_side, i) : &map_units()[kMapFirstBaseRecord + i];
        const uint32_t f = u != nullptr ? u->flags : 0;
        // The order sets the priority: a selected row blinks green, a defeated one red, and one
        // that is neither but is off the map, such as a unit inside a base, is dimmed to 64.
        if (f & kUnitSelected) c[0] = c[2] = list.blink;
        else if (f & kUnitDefeated) c[1] = c[2] = list.blink;
        else if ((f & kUnitOnMap) == 0) c[0] = c[1] = c[2] = 64;
        row_picture(list.sel_side, i, kUnitListX, y, 64.0f, 48.0f, c);
        const uint8_t green[4] = {16, 128, 16, a}, red[4] = {128, 16, 16, a};
        if (f & kUnitSelected) font_small_printf_color(0, green, kLabelSelected, 306.0f, y + 4, 18.0f, 18.0f, 4.0f);
        else if (f & kUnitDefeated) font_small_printf_color(0, red, kLabelDefeated, 306.0f, y + 4, 56.0f, 40.0f, 4.0f);
        if (list.sel_side == kSideBases && (i == m.hq_player || i == m.hq_enemy))
            font_small_printf_color(0, i == m.hq_player ? green : red, kLabelHome, 306.0f, y + 4, 18.0f, 18.0f, 4.0f);
    }
    // Rows move and fade while one of these flags is set, and the marker and outlines are placed
    // for a list at rest. They are left out until the list has settled.
    const bool still = (list.flags & (kListSpread | kListClose | kListFadeIn | kListFadeOut | kListCardOn | kListCardOff)) == 0;
    if (still && (m.phase <= 2 || m.phase == 10)) {
        hud_draw_marker_anchored(1, 378.0f, kUnitListY, 144.0f, 48.0f, a);
        hud_draw_marker_anchored(0, kUnitListX, 80.0f, 64.0f, float(48 * list.list_last + 48), a);
    }
    if (!still || m.phase == 11) return;
    static constexpr uint8_t kSide[3][3] = {{16, 128, 16}, {128, 16, 16}, {128, 96, 16}};
    const uint8_t* rgb = kSide[list.sel_side < 3 ? list.sel_side : 2];
    const uint8_t c[4] = {rgb[0], rgb[1], rgb[2], a};
    // Uses the final spacing of 48 directly, which is right because this point is reached with the
    // list at rest. Row 2 gives 96 and an outline from -62 to -18.
    const float side = 48.0f * float(list.sel_side), row = 48.0f * float(list.sel_unit);
    map_outline_strip_draw(list.tab_outline, list.tab_points, 60.0f + side, 104.0f + side, -166.0f, -122.0f, c);
    map_outline_strip_draw(list.row_outline, list.row_points, -16.0f, 44.0f, row - 158.0f, row - 114.0f, c);
}

}  // namespace

MapHudFades& map_hud_fades() { return g_fades; }

// The windows are reset first, since the mini-map's shown flag is set on top of that reset.
// Clearing both popup flags with the fades keeps a popup from an earlier map from appearing.
void map_hud_setup() {
    map_windows_init();
    map_guide_init();
    map_hud_widgets_setup();
    map_minimap().flags = kWinShown;
    g_fades = MapHudFades{};
    MapState& m = map_get_state();
    m.popup_flags = 0;
    m.notice_flags = 0;
}

void map_minimap_draw() {
    Minimap& mini = map_minimap();
    if (mini.flags & kMiniSlideOut) {
        if (!hud_step_down_f32(&mini.fx, kMiniOut, kMiniSlideStep)) {
            // At the end of the slide the shown flag goes too, so the contents are skipped below
            // and map_draw_hud() stops calling this function until something shows the window
            // again.
            mini.flags &= ~(kWinShown | kMiniSlideOut);
            map_guard_end("mini-map slide out");
        }
        mini.y = int32_t(mini.fx + kMiniSlideY);
    }
    if (mini.flags & kMiniSlideIn) {
        if (!hud_step_up_f32(&mini.fx, kMiniIn, kMiniSlideStep)) {
            mini.flags &= ~kMiniSlideIn;
            map_guard_end("mini-map slide in");
        }
        mini.y = int32_t(mini.fx + kMiniSlideY);
    }
    if (mini.flags & kMiniGrow) {
        // Both sides are stepped, but the width alone decides the end, which works because width
        // and height use the same limits and step.
        const int moving = hud_step_up_f32(&mini.w, kMiniLarge, kMiniSizeStep);
        hud_step_up_f32(&mini.h, kMiniLarge, kMiniSizeStep);
        if (!moving) {
            mini.large_dots = true;
            mini.flags &= ~kMiniGrow;
            map_guard_end("mini-map grow");
        }
    }
    if (mini.flags & kMiniShrink) {
        // Dots become small as soon as the shrinking starts and large only once the growing has
        // ended, so large dots do not crowd a map that is still below full size.
        mini.large_dots = false;
        const int moving = hud_step_down_f32(&mini.w, kMiniSmall, kMiniSizeStep);
        hud_step_down_f32(&mini.h, kMiniSmall, kMiniSizeStep);
        if (!moving) {
            mini.flags &= ~kMiniShrink;
            map_guard_end("mini-map shrink");
        }
    }
    if ((mini.flags & kMiniFadeIn) && !hud_step_up_u8(&mini.alpha, kAlphaFull, kMiniFadeStep))
        mini.flags &= ~kMiniFadeIn;
    // Fading out does not clear the shown flag. The window stays active at alpha 0, which lets
    // minimap_fade_choice() bring it back when the covering window closes.
    if ((mini.flags & kMiniFadeOut) && !hud_step_down_u8(&mini.alpha, 0, kMiniFadeStep))
        mini.flags &= ~kMiniFadeOut;
    if (mini.flags & kWinShown) minimap_contents(mini);
}

void map_minimap_mark_selected() {
    const UnitList& list = map_unit_list();
    const MapUnit* u = list.sel_side < kSideBases ? map_unit(list.sel_side, list.sel_unit) : nullptr;
    if (u == nullptr) return;
    // A defeated unit has no useful place on the map, so its mark goes to a fixed point. For the
    // others the map position is scaled and shifted: a unit at x 1070 gives 100 - 164 = -64.
    float x = kMarkDefeatedX, y = kMarkDefeatedY;
    if ((u->flags & kUnitDefeated) == 0) x = u->pos.x / kMarkScale - kMarkLeft, y = u->pos.z / kMarkScale - kMarkTop;
    Minimap& mini = map_minimap();
    map_outline_strip_draw(mini.mark, mini.mark_points, x - kMarkHalf, x + kMarkHalf, y - kMarkHalf, y + kMarkHalf,
                           mini.mark.color);
}

void map_roster_draw() {
    MapState& m = map_get_state();
    UnitList& list = map_unit_list();
    if ((list.flags & kListSpread) && !hud_step_up_s32(&list.spacing, kListSpacing, kListSpacingStep)) {
        list.flags &= ~kListSpread;
        map_guard_end("unit list rows spread");
    }
    if ((list.flags & kListClose) && !hud_step_down_s32(&list.spacing, 0, kListSpacingStep)) {
        list.flags &= ~kListClose;
        map_guard_end("unit list rows close");
    }
    if ((list.flags & kListFadeIn) && !hud_step_up_u8(&list.alpha, kAlphaFull, kListFadeStep)) {
        list.flags &= ~kListFadeIn;
        map_guard_end("unit list fade in");
    }
    if ((list.flags & kListFadeOut) && !hud_step_down_u8(&list.alpha, 0, kListFadeStep)) {
        // Closing the list drops the whole selection: the flags on the unit records, the phase,
        // the cursor and the list entries are reset together, since the records and the list must
        // agree on what is selected. Nothing is drawn after this, hence the return.
        for (int32_t s = 0; s < kMapSlots; ++s) map_unit(0, s)->flags &= ~kUnitSelected;
        list.flags &= ~(kWinShown | kListFadeOut);
        m.phase = 0;
        list.sel_side = list.sel_unit = 0;
        list.sel_count = 0;
        for (uint8_t& s : list.sel_list) s = kMapNone;
        map_guard_end("unit list fade out");
        return;
    }
    if (list.flags & kListCardOn) {
        hud_step_down_f32(&list.card_w, kCardOnW, kCardWStep);
        hud_step_down_f32(&list.card_h, kCardOnH, kCardHStep);
        if (!hud_step_up_f32(&list.card_x, kCardOnX, kCardXStep)) {
            list.flags &= ~kListCardOn;
            // The count rises when the card lands and not when it is chosen, and it stops at
            // kSelectionMax.
            if (list.sel_count < kSelectionMax) ++list.sel_count;
            map_guard_end("selection card on");
        }
    }
    blink_step(list.blink, game_frame_count());
    // Worked out again on each frame, because the chosen side can change. This has to come before
    // roster_contents(), which uses it as the last row to draw; a side without rows gives -1.
    list.list_last = list_rows(m, list.sel_side) - 1;
    if (list.flags & kListCardOff) {
        hud_step_up_f32(&list.card_w, kCardOffW, kCardWStep);
        hud_step_up_f32(&list.card_h, kCardOffH, kCardHStep);
        if (!hud_step_down_f32(&list.card_x, kCardOffX, kCardXStep)) {
            if (list.sel_count > 0) {
                // The card that leaves is the newest, at the front. Its unit loses the selected
                // flag and the others move up one place, so entries 4, 2 become 2 and the free
                // place at the end is set to kMapNone.
                if (MapUnit* u = map_unit(0, list.sel_list[0])) u->flags &= ~kUnitSelected;
                for (int32_t i = 0; i + 1 < kSelectionMax; ++i) list.sel_list[i] = list.sel_list[i + 1];
                list.sel_list[kSelectionMax - 1] = kMapNone;
                --list.sel_count;
            }
            list.flags &= ~kListCardOff;
            map_guard_end("selection card off");
        }
    }
    roster_contents(m, list);
}

// The description box: the marshal's ability in phase 10, the card of the row in
// phase 12, the monster's ability (21) or its battle art and special (22).
void map_info_desc_draw() {
    const MapState& m = map_get_state();
    UnitInfo& info = map_unit_info();
    const MapUnit* u = map_unit(m.pick_kind, m.pick_index);
    if (u == nullptr || u->unit == nullptr) return;
    const uint8_t shown = info_shown_monster(m, info);
    // A monster's ability, battle art or special: its texts, when it has one and has reached it.
    const bool arts = m.phase == kPhaseInfoArts;
    int32_t name = -1, description = -1;
    // Arts have two rows, 0 and 1, and abilities three. A row past that, no highlighted monster or
    // an empty monster slot leaves name at -1, which means that there is nothing to describe.
    if ((m.phase == kPhaseInfoAbilities || arts) && shown < 3 && info.row <= (arts ? 1 : 2)) {
        const BattleUnitMonster& mon = u->unit->monster[monster_entry(shown)];
        if (mon.id != kNoMonster) hud_item_text_ids(&mon, arts ? kItemArt : kItemAbility, info.row, &name, &description);
    }
    // The marshal's ability once reached, the card of the row when there is one.
    const MarshalDef* marshal = u->unit->marshal_def;
    // A level of 0 stands for no ability; otherwise the marshal's own level has to have reached
    // it.
    const bool ability = m.phase == kPhaseInfo && marshal != nullptr && marshal->ability_level != 0 &&
                         marshal->ability_level <= u->unit->marshal_stats.level;
    uint8_t skill = kNoCard;
    if (m.phase == kPhaseInfoCards && info.monster < 3 && info.row < 3)
        skill = u->unit->monster[monster_entry(info.monster)].stats.card[info.row].skill;
    // This one test covers an empty slot, a phase without cards and a row out of range, since all
    // of them leave skill at kNoCard, 255, above the last card id.
    const bool card = skill <= kLastCardId;
    const bool describe = ability || card || name >= 0;
    if (describe) hud_step_up_u8(&info.desc_alpha, kAlphaFull, kPopupStep);
    else hud_step_down_u8(&info.desc_alpha, 0, kPopupStep);
    if (info.desc_alpha == 0) return;
    window_draw(kStyleFrame, kDescX, kDescY, 320.0f, 156.0f, info.desc_alpha);
    // When there is no longer anything to describe, the text goes at once and the empty box fades
    // out by itself.
    if (!describe) return;
    const uint8_t grey[4] = {128, 128, 128, info.desc_alpha};
    if (ability) {
        hud_draw_text_fit(kDescX + 24, kDescY + 12, 11, 24.0f, grey, 41 + marshal->ability);
        hud_draw_text_box(kDescX + 12, kDescY + 44, 4, 12, 24, grey, 2068 + marshal->ability);
    } else if (card) {
        icon_draw(hud_card_icon(skill), kDescX + 25, kDescY + 25, 26.0f, 26.0f, info.desc_alpha);
        hud_draw_text_fit(kDescX + 38, kDescY + 12, 9, 26.0f, grey, 1362 + skill);
        hud_draw_text_box(kDescX + 12, kDescY + 44, 5, 15, 20, grey, 2073 + skill);
    } else if (name >= 0) {
        if (arts) {
            icon_draw(info.row == 0 ? kIconBattleArt : kIconSpecial, kDescX + 24, kDescY + 24, 24.0f, 24.0f,
                      info.desc_alpha);
            hud_draw_text_fit(kDescX + (info.row == 0 ? 36 : 32), kDescY + 12, 10, 24.0f, grey, name);
        } else {
            hud_draw_text_fit(kDescX + 24, kDescY + 12, 11, 24.0f, grey, name);
        }
        hud_draw_text_box(kDescX + 12, kDescY + 44, 4, 12, 24, grey, description);
    }
}

void map_info_draw() {
    MapState& m = map_get_state();
    UnitInfo& info = map_unit_info();
    // The picked unit's figures as it would fight where it stands.
    if (MapUnit* u = map_unit(m.pick_kind, m.pick_index); u != nullptr && m.pick_kind < kSideBases) {
        battle_set_terrain(port_arena_like(u->terrain));
        unit_build_from_formation(m.pick_kind, m.pick_index, -1, 0);
    }
    if ((info.flags & kInfoOpening) && !hud_step_up_u8(&info.alpha, kAlphaFull, kInfoFadeStep)) {
        // The cursor box is set up in this same call, by the test of kInfoCursorSetup further
        // down, so it has a place before it is first drawn.
        info.flags = (info.flags & ~kInfoOpening) | kInfoCursorSetup;
        map_guard_end("unit window opens");
    }
    if ((info.flags & kInfoClosing) && !hud_step_down_u8(&info.alpha, 0, kInfoFadeStep)) {
        info.flags &= ~(kWinShown | kInfoClosing);
        map_guard_end("unit window closes");
        return;
    }
    if (info.flags & kInfoCursorSetup) {
        hud_box_init(&info.cursor, info.x + 102, info.y + 334, 76, 76);
        info.flags &= ~kInfoCursorSetup;
    }
    // The timer counts down in this phase alone, because the tests before it stop the decrement
    // otherwise. When it runs out, the window returns to the card rows. The phase is changed
    // before the target box is worked out, so the cursor already heads for the chosen row in this
    // call.
    if (m.mode == kMapModeIdle && m.phase == kPhaseInfoUsed && --info.timer <= 0) {
        snd_play(kSoundCancel);
        map_box_move_start(info.cursor_flags, info.cursor, "unit window cursor");
        m.guide_rebuild = 1;
        info.used = 0;
        m.phase = kPhaseInfoCards;
    }
    // By default the box goes round one of three monster pictures 87 apart: monster 2 gives x +
    // 189. In the card, ability and art phases it goes round a row instead, 28 apart, so row 2
    // lies at y + 298.
    int32_t target[4] = {info.x + 15 + 87 * info.monster, info.y + 334, 76, 76};
    if (m.phase == kPhaseInfoCards || m.phase == 21 || m.phase == 22) {
        target[0] = info.x + 8, target[1] = info.y + 242 + 28 * info.row, target[2] = 264, target[3] = 24;
    } else if (m.phase == kPhaseInfoTarget) {
        target[0] = info.x + 15 + 87 * info.target;
    }
    if (info.cursor_flags & kBoxMoving) {
        map_box_move_step(info.cursor_flags, info.cursor, target, "unit window cursor");
    } else {
        const uint32_t p = m.phase;
        const bool lit = p == kPhaseInfoMonster || p == kPhaseInfoCards || p == kPhaseInfoTarget || p == 20 ||
                         p == 21 || p == 22;
        if (lit) hud_step_up_u8(&info.cursor_alpha, kAlphaFull, kPopupStep);
        else hud_step_down_u8(&info.cursor_alpha, 0, kPopupStep);
    }
    // The cursor may not be brighter than its window, so it disappears along with the window when
    // that closes.
    if (info.cursor_alpha > info.alpha) info.cursor_alpha = info.alpha;
    map_info_panel_draw(m, info);
    map_info_desc_draw();
    const float x = float(info.x), y = float(info.y);
    if (m.phase == kPhaseInfoMonster || m.phase == kPhaseInfoTarget)
        hud_draw_marker_anchored(1, x + 13, y + 330, 254.0f, 80.0f, info.alpha);
    else if (m.phase == kPhaseInfoCards || m.phase == kPhaseInfoAbilities || m.phase == kPhaseInfoArts)
        hud_draw_marker_anchored(0, x + 8, y + 242, 24.0f, 80.0f, info.alpha);
    // The box takes the colour of the side the unit fights for.
    static constexpr uint8_t kSideColour[2][3] = {{0x10, 0x80, 0x10}, {0x80, 0x10, 0x10}};
    std::memcpy(info.cursor.outline.color, kSideColour[m.pick_kind == 1 ? 1 : 0], 3);
    info.cursor.outline.color[3] = info.cursor_alpha;
    hud_box_draw(&info.cursor);
}

void map_capture_popup_draw() {
    MapState& m = map_get_state();
    if ((m.notice_flags & kPopupOpening) && !hud_step_up_u8(&g_fades.notice_alpha, kAlphaFull, kPopupStep))
        m.notice_flags &= ~kPopupOpening;
    if ((m.notice_flags & kPopupClosing) && !hud_step_down_u8(&g_fades.notice_alpha, 0, kPopupStep)) {
        m.notice_flags &= ~(kHudShown | kPopupClosing);
        // The end of the fade lifts the pause. The guide was built empty while the map was paused,
        // so it is asked to build again.
        m.flags &= ~kMapPaused;
        m.guide_rebuild = 1;
        return;
    }
    map_capture_popup_contents(kNoticeX, kNoticeY, kNoticeW, kNoticeH, g_fades.notice_alpha);
}

void map_mission_popup_draw() {
    MapState& m = map_get_state();
    if ((m.popup_flags & kPopupOpening) && !hud_step_up_u8(&g_fades.popup_alpha, kAlphaFull, kPopupStep)) {
        m.popup_flags &= ~kPopupOpening;
        m.popup_count = 0;
    }
    if ((m.popup_flags & kPopupClosing) && !hud_step_down_u8(&g_fades.popup_alpha, 0, kPopupStep)) {
        m.popup_flags &= ~(kHudShown | kPopupClosing);
        return;
    }
    window_draw(kStyleFrame, kPopupX, kPopupY, kPopupW, kPopupH, g_fades.popup_alpha);
    // Read after the flag may have been cleared above, so the frame on which the fade arrives
    // already counts as open. The count is reset to 0 on that frame and stands at 1 after it.
    const bool opening = (m.popup_flags & kPopupOpening) != 0;
    map_mission_popup_contents(kPopupX, kPopupY, g_fades.popup_alpha, opening);
    if (!opening) ++m.popup_count;  // from the frame the opening arrives on
}

void map_bottom_bar_draw() {
    const MapState& m = map_get_state();
    uint8_t* a = g_fades.hint_alpha;
    // While the map is paused the hints keep the alpha they have; they are still drawn below.
    if ((m.flags & kMapPaused) == 0) {
        int32_t rise[3] = {0, 0, 0};  // +1 up, -1 down, 0 kept
        // The base window names a base slot; one past the table has no owner to read.
        const MapBase* shown_base = m.mode == 2 ? map_base_get(map_base_window().base) : nullptr;
        const bool own_base = shown_base != nullptr && shown_base->owner == 0;
        if ((m.mode == kMapModeIdle && m.phase < kPhaseInfo) || (m.mode == 2 && m.phase == kPhaseInfoMonster)) {
            rise[0] = rise[1] = 1, rise[2] = -1;
        } else if ((m.mode == kMapModeIdle && m.phase > kPhaseInfo) || m.mode == 1) {
            // In the unit window past its first phase, and in mode 1, the third hint replaces the
            // first two. Phase 10 itself misses both this test and the one above and ends in the
            // last branch, where all three go.
            rise[0] = rise[1] = -1, rise[2] = 1;
        } else if (m.mode == 2) {
            rise[0] = rise[1] = -1, rise[2] = own_base ? 1 : -1;
        } else if (m.mode == kMapModeIdle || mode_holds_clock(m.mode)) {
            rise[0] = rise[1] = rise[2] = -1;
        }
        for (int32_t k = 0; k < 3; ++k) {
            // A full rise or fall takes 8 frames at 16 each. A mode that none of the branches name
            // leaves rise at 0 and the hints as they are.
            if (rise[k] > 0) hud_step_up_u8(&a[k], kAlphaFull, kHintStep);
            else if (rise[k] < 0) hud_step_down_u8(&a[k], 0, kHintStep);
        }
    }
    static constexpr int32_t kHintIcons[3] = {7, 9, 8};
    auto hint = [&](int32_t k) {
        const float x = kHintX + kHintPitch * float(k);
        const uint8_t grey[4] = {128, 128, 128, a[k]};
        window_draw(kStyleFrame, x, kHintY, kHintW, kHintH, a[k]);
        hud_draw_text_centered_fit(x + 88, 424.0f, 3, 30.0f, grey, kHintFirstMessage + k);
        icon_draw(kHintIcons[k], x + 24, 440.0f, 32.0f, 32.0f, a[k]);
    };
    // The first two hints rise and fall together as one pair. Left to the HUD
    // analysis they are two windows a gap apart, and a wide screen would pin the
    // first to its left edge and leave the second in the middle: the pair is
    // placed as one window, where the position rule puts its whole span. The place
    // scope keeps the batch whole, so the windows around the bar still group as before.
    const float pair_x0 = kHintX - kHudHalfWidth, pair_x1 = kHintX + kHintPitch + kHintW - kHudHalfWidth;
    hud_place_scope_enter(hud_anchor_rule(pair_x0, pair_x1, -1));
    hint(0);
    hint(1);
    hud_place_scope_leave();
    hint(2);
}

void map_draw_hud() {
    MapState& m = map_get_state();
    // The order of the calls is the order of painting, so later items cover earlier ones: the
    // labels lie under the windows, and the mission popup is the one thing drawn above the
    // overlay's fade.
    map_unit_labels_draw();
    Minimap& mini = map_minimap();
    if (mini.flags & kWinShown) {
        minimap_fade_choice(m, mini);
        map_minimap_draw();
    }
    if (map_unit_list().flags & kWinShown) map_roster_draw();
    if (map_status_window().flags & kWinShown) map_hud_status_window();
    if (map_unit_info().flags & kWinShown) map_info_draw();
    if (map_base_window().flags & kWinShown) map_hud_base_window();
    if (map_message_window().flags & kWinShown) hud_draw_message_window(&map_message_window().text);
    // Rebuilding comes after the windows, because the unit window can ask for it while it is
    // drawn, and the new guide then starts in the same frame. A request from the capture popup
    // comes later than this test and is served on the next frame.
    if (m.guide_rebuild) {
        map_guide_rebuild();
        m.guide_rebuild = 0;
    }
    map_guide_draw();
    map_battle_intro_draw();
    map_bottom_bar_draw();
    map_clock_draw();
    // The clock is drawn in every mode but stands still during scripts, the ending, an engagement
    // and the debug mode.
    if (!mode_holds_clock(m.mode)) map_clock_tick();
    if (m.notice_flags & kHudShown) map_capture_popup_draw();
    if (m.overlay.flags & int32_t(kHudShown)) hud_draw_fade(&m.overlay);
    if (m.popup_flags & kHudShown) map_mission_popup_draw();
    ++m.hud_frame;
}
