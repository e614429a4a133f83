// The army screen's two draw steps: the ground markers under the team's three
// monsters, and the HUD pass that copies the 3D view into a texture, draws the
// windows of the current mode cross-faded with those of the mode it came from,
// and raises the readiness that input waits for. Main thread only.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/draw/draw2d.h"
#include "port/core/src/game/draw/effect_camera.h"
#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/draw/text_draw.h"
#include "port/core/src/game/engage/versus_intro.h"
#include "port/core/src/game/host/dvd_layer.h"
#include "port/core/src/game/host/game_pad.h"
#include "port/core/src/game/host/port_services.h"
#include "port/core/src/game/hud/hud_sprites.h"
#include "port/core/src/game/hud/hud_text.h"
#include "port/core/src/game/hud/hud_values.h"
#include "port/core/src/game/hud/item_windows.h"
#include "port/core/src/game/hud/ranking_window.h"
#include "port/core/src/game/hud/unit_panel.h"
#include "port/core/src/game/model/model_objects.h"
#include "port/core/src/game/state/battle_state.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/team/team_edit.h"
#include "port/core/src/game/team/team_scene.h"
#include "port/core/src/game/team/team_state.h"
#include "port/core/src/gamedata/textbank.h"

namespace {

// 128 stands for full brightness and full alpha alike, so a fade from 0 takes eight steps of 16.
constexpr uint8_t kFull = 128;
constexpr uint8_t kStep = 16;
// team_draw_hud copies the 3D view into this target and draw_view reads it back; both must name
// the same one.
constexpr int32_t kViewTarget = 3;
constexpr int32_t kSystemKind = 0, kSystemSub = 0, kBackgroundSub = 2, kPlatesSub = 3;
constexpr int32_t kMarkerTexture = 8, kAffinityTexture = 9;
// The first is the width in texels of one marker in the strip texture, the second half a marker's
// side in world units.
constexpr float kMarkerCell = 64, kMarkerHalf = 10;
// Draw table buckets per unit of view depth: depth 50.3 goes to bucket 201.
constexpr float kDepthBuckets = 4;
// Scroll arrows: above and below the item list, left and right of the slot row.
constexpr int32_t kArrowsUpDown = 0, kArrowsSideways = 1;
constexpr int32_t kUnknownPicture = 177;
constexpr int32_t kMonsterNameBase = 183, kMarshalNameBase = 370, kCardTextBase = 2073;
constexpr int32_t kTeamsMessage = 40, kWonMessage = 99, kResultMessage = 100, kTotalMessage = 101,
                  kBattleMessage = 102;
constexpr int32_t kShadeFlat = 4, kShadeTint = 1;
constexpr uint32_t kBoxColour = 0x00808000;  // r 0, g 128, b 128; the alpha byte is the caller's
constexpr int32_t kBoxInset = 2;
constexpr float kCommandsX = 464, kCommandsY = 336;
// Indexed by sort key 0..7. Key 8, the affinity, has no icon in this row; the marshal's affinity
// mark lights up for it instead.
constexpr int32_t kSortIcons[8] = {61, 62, 11, 63, 52, 54, 55, 56};
constexpr float kSortIconX[8] = {72, 93, 114, 135, 156, 177, 198, 219};
constexpr float kGlyph = 24, kSmallGlyph = 16, kSmallSpacing = 6;
constexpr int32_t kRuleWidth = 6;
// "GO" in the full-width Shift-JIS letters the small font holds.
constexpr char kGoLabel[] = "\x82\x66\x82\x6E";

// Indexed by monster slot, not by cursor place; kTeamSlotOrder turns the cursor place into a slot.
const Vec kSlotPositions[kTeamSlots] = {{0, 0, 0}, {-20, 0, -20}, {20, 0, -20}};

void rgba(uint8_t* out, uint8_t r, uint8_t g, uint8_t b, uint8_t a) { out[0] = r, out[1] = g, out[2] = b, out[3] = a; }

// Worked out in int32_t and clamped before narrowing: 120 going up gives 128, and 8 going down
// gives 0 instead of wrapping round.
uint8_t step_toward(uint8_t v, bool up) {
    return static_cast<uint8_t>(up ? std::min<int32_t>(v + kStep, kFull) : std::max<int32_t>(v - kStep, 0));
}

bool challenge() { return (team_state().flags & kTeamChallenge) != 0; }
// A range test, so the modes from kTeamFormation to kTeamCardList must stay next to each other in
// the enumeration.
bool in_formation_group(int32_t mode) { return mode >= kTeamFormation && mode <= kTeamCardList; }
// While X is held the second sort key applies, for the lit icon as well as for the values in the
// cells.
int32_t active_key() { return team_state().sort_keys[pad_button(0, kPadKindHeld, kPadButtonX) ? 1 : 0]; }

int32_t monster_name(int32_t id) { return monster_text_id(id, kMonsterNameBase + id); }

// A message centred on x and shrunk to fit max_w, with its shadow.
void message_centred(int32_t id, float cx, float y, float max_w, const uint8_t* colour) {
    uint16_t codes[kMessageCodesMax];
    const int32_t n = text_get_message(kMessageCodesMax, codes, id);
    if (n <= 0) return;
    float w = 0, h = 0;
    text_measure(n, codes, &w, &h, kGlyph, kGlyph, 0);
    const uint8_t shadow[4] = {kHudShadowRgb[0], kHudShadowRgb[1], kHudShadowRgb[2], colour[3]};
    // The text is squeezed to max_w at most, so the centring uses the same limit: a text 300 wide
    // with max_w 260 around x 156 starts at 26.
    hud_draw_text_fitted(n, codes, colour, shadow, cx - std::min(w, max_w) / 2, y, kGlyph, kGlyph, 0, max_w, kGlyph);
}

void number_at(int32_t value, float x, float y, uint8_t alpha) {
    font_small_printf(0, alpha, "%d", x, y, kSmallGlyph, kSmallGlyph, kSmallSpacing, value);
}

// Each small-font glyph advances its width less the spacing.
void number_ending_at(int32_t value, float end_x, float y, uint8_t alpha) {
    char text[16];
    const int32_t n = std::snprintf(text, sizeof text, "%d", value);
    // Each digit takes 16 - 6 = 10, so 255 ending at x 99 starts at 69.
    number_at(value, end_x - (kSmallGlyph - kSmallSpacing) * static_cast<float>(n), y, alpha);
}

// A box that has arrived is moved again onto its own rectangle, so that it stays drawn.
void move_box(TeamBox which, const TeamRect& to, uint8_t alpha, int32_t inset = kBoxInset) {
    TeamRect& from = team_state().boxes[which];
    // Nothing changes while the box is on its way; a newer target is taken up by the first call
    // after it has arrived.
    if (cursor_box_is_moving(0)) return;
    // A positive inset draws the box inside the rectangle, a negative one around it. The alpha
    // goes into the empty low byte of the colour.
    cursor_box_move(0, from.x + inset, from.y + inset, from.w - 2 * inset, from.h - 2 * inset, to.x + inset,
                    to.y + inset, to.w - 2 * inset, to.h - 2 * inset, kBoxColour | alpha);
    // Remembered without the inset, as the start of this box's next move.
    from = to;
}

TeamRect team_box_target() {
    const TeamState& st = team_state();
    if (st.mode == kTeamInfo) return {29 + 87 * st.slot_cursor, 346, 80, 80};
    if (st.mode == kTeamLook) return {22, 254 + 28 * st.item_cursor, 268, 32};
    // The same grid as the tiles in draw_team_list, five teams to a column: team 7 is in column 1,
    // row 2, at 376, 296. A change to one has to be made in the other.
    return {304 + 72 * (st.team_cursor / 5), 184 + 56 * (st.team_cursor % 5), 72, 56};
}

BattleUnit& current_unit() {
    // One shared unit, rebuilt by each call, so a reference kept from an earlier call shows the
    // latest contents.
    static BattleUnit unit;
    const TeamState& st = team_state();
    unit_build(&unit, st.side, st.team_cursor, 1);
    return unit;
}

void item_panel(const BattleUnit& unit, int32_t monster_slot, bool rising) {
    TeamState& st = team_state();
    int32_t name = -1, description = -1;
    hud_item_text_ids(&unit.monster[monster_slot], st.page, st.item_cursor, &name, &description);
    // The alpha before the step decides whether a fading panel is still drawn: from 32 it is drawn
    // at 16, while from 16 it would reach 0 and is left out.
    const uint8_t before = st.detail_alpha;
    // The panel also fades out when the item has no name or description. Its alpha is shared by
    // the team list and the monster detail, so it carries over from one to the other.
    const bool up = rising && name >= 0 && description >= 0;
    st.detail_alpha = step_toward(st.detail_alpha, up);
    if (up || before > kStep) hud_draw_item_panel(st.page, st.item_cursor, name, description, st.detail_alpha);
}

void draw_marshal_tile(int32_t team, float x, float y, float w, float h, const uint8_t* colour) {
    const Formation* f = formation_get(team_state().side, team);
    if (f != nullptr && f->marshal <= kTeamMarshalLast) team_draw_portrait_tile(f->marshal, x, y, w, h, colour);
}

void draw_team_list(uint8_t a, uint8_t dim) {
    TeamState& st = team_state();
    for (int32_t t = 0; t < kTeams; ++t) {
        if (!team_is_selectable(st.side, t)) continue;
        const uint16_t bit = static_cast<uint16_t>(1u << t);
        uint8_t c[4];
        // Tested before the cursor, so a team that is not allowed stays dark even with the cursor
        // on it. The argument dim sets the brightness of the remaining teams.
        if (!(st.deploy.allowed_teams & bit)) rgba(c, 64, 64, 64, a);
        else if (t == st.team_cursor) rgba(c, kFull, kFull, kFull, a);
        else rgba(c, dim, dim, dim, a);
        const float x = 304.0f + 72 * (t / 5), y = 184.0f + 56 * (t % 5);
        draw_marshal_tile(t, x, y, 72, 56, c);
        if (!(st.deploy.selected_teams & bit)) continue;
        uint8_t go[4];
        // A required team's label keeps only the red of the tile's brightness; the label of a team
        // that was chosen freely is as bright as its tile in all three colours.
        if (st.deploy.required_teams & bit) rgba(go, c[0], 0, 0, a);
        else rgba(go, c[0], c[1], c[1], a);
        font_small_printf_color(0, go, kGoLabel, x + 20, y + 36, kSmallGlyph, kSmallGlyph, kSmallSpacing);
    }
    const BattleUnit& unit = current_unit();
    const bool open = (st.flags & kTeamInfoOpen) != 0;
    // Without the information window no monster is highlighted (the marshal's page).
    hud_draw_unit_panel(&unit, 16, 16, open ? kTeamSlotOrder[st.slot_cursor] : kUnitPanelMarshalPage, st.page, a);
    if (open) {
        // The item panel is asked for on every frame with the window open, not only in the look
        // mode, so that it can fade out after the mode has changed.
        item_panel(unit, kTeamSlotOrder[st.slot_cursor], st.mode == kTeamLook);
        if (st.mode == kTeamLook) hud_draw_marker_anchored(kArrowsUpDown, 24, 258, 24, 80, a);
        else hud_draw_marker_anchored(kArrowsSideways, 29, 346, 254, 80, a);
    }
    move_box(kTeamBoxTeam, team_box_target(), a);
}

void draw_score_line(float x, float y, int32_t line, int32_t index, uint8_t a) {
    const uint8_t c[4] = {kFull, kFull, kFull, a};
    const float row = y + 28.0f * static_cast<float>(line);
    if (index == kTeamBattlesMax) {
        text_draw_message_sized(c, kTotalMessage, x + 128, row + 38, kGlyph, kGlyph, 0);
    } else {
        uint16_t codes[kMessageCodesMax];
        // Eight codes are held back for the battle number that text_printf appends behind the
        // message.
        int32_t n = text_get_message(kMessageCodesMax - 8, codes, kBattleMessage);
        // A message that fails must not move the append position in front of the buffer.
        n = std::max(n, 0);
        n += text_printf(8, codes + n, 0, "%2d", line + 1);
        text_draw_color_sized(c, n, codes, x + 128, row + 40, kGlyph, kGlyph, 0);
    }
    const int32_t value = index == kTeamBattlesMax ? team_score_total() : team_battle_scores()[index];
    uint16_t digits[16];
    // Padding to ten places gives each row the same number of glyphs, so the digits line up on the
    // right; the largest 32-bit value just fits.
    const int32_t n = text_printf(16, digits, 0, "%10u", static_cast<uint32_t>(value));
    const uint8_t shadow[4] = {kHudShadowRgb[0], kHudShadowRgb[1], kHudShadowRgb[2], a};
    hud_draw_text_fitted(n, digits, c, shadow, x + 260, row + 40, kGlyph, kGlyph, 0, 172, kGlyph);
}

void draw_result(uint8_t a) {
    const TeamState& st = team_state();
    const uint8_t yellow[4] = {kFull, kFull, 0, a}, grey[4] = {kFull, kFull, kFull, a};
    uint16_t codes[kMessageCodesMax];
    const int32_t n = std::max(0, text_get_message(kMessageCodesMax, codes, kResultMessage));
    // Centred on 320 by counting 12, half a glyph, per code instead of measuring: ten codes start
    // at 200.
    text_draw_color_sized(yellow, n, codes, 320 - 12.0f * static_cast<float>(n), 72, kGlyph, kGlyph, 0);
    if (st.flags & kTeamChallengeWon) message_centred(kWonMessage, 320, 32, 448, grey);
    window_draw(1, 96, 64, 448, 356, a);
    team_draw_line(kRuleWidth, 106, 100, 534, 100, grey);
    const BattleUnit& unit = current_unit();
    draw_marshal_tile(st.team_cursor, 104, 104, 104, 80, grey);
    number_at(unit.marshal_stats.level, 198, 164, a);
    constexpr float kTileY[3] = {188, 260, 332}, kLevelY[3] = {240, 312, 384};
    for (int32_t i = 0; i < kTeamSlots; ++i) {
        const BattleUnitMonster& m = unit.monster[kTeamSlotOrder[i]];
        // A slot without a roster entry has no monster; its frame is drawn empty, without a level.
        if (m.roster == nullptr) {
            window_draw(2, 120, kTileY[i], 72, 72, a);
            continue;
        }
        team_draw_monster_tile(m.id, 120, kTileY[i], 72, 72, grey);
        number_at(m.stats.level, 182, kLevelY[i], a);
    }
    // The second limit keeps the rows below kTeamBattlesMax, the index that draw_score_line takes
    // for the total.
    for (int32_t i = 0; i < st.battle_index && i < kTeamBattlesMax; ++i) draw_score_line(96, 64, i, i, a);
    team_draw_line(kRuleWidth, 214, 384, 534, 384, grey);
    draw_score_line(96, 68, kTeamBattlesMax, kTeamBattlesMax, a);
}

void draw_view(uint8_t p) {
    GfxRectTex r{};
    r.head.tag = kRectTexTag;
    r.head.program = kRectTexProgram;
    const uint8_t c[4] = {kFull, kFull, kFull, p};
    // Copied as bytes, so r, g, b, a keep their order in memory whatever the byte order of the
    // machine.
    std::memcpy(&r.colour, c, 4);
    r.s0 = 0, r.t0 = 0, r.s1 = 1, r.t1 = 1;
    // Primitive coordinates count from the middle of the screen, hence the half sizes taken off.
    // The view is 480 by 360 with its upper left corner at 214, 64.
    r.x0 = 214 - kHudHalfWidth, r.y0 = 64 - kHudHalfHeight, r.x1 = 214 + 480 - kHudHalfWidth,
    r.y1 = 64 + 360 - kHudHalfHeight;
    r.z0 = r.z1 = kScreenPlaneDepth;
    // Without a texture for the copy target the view is left out for this frame, and the panels
    // are drawn all the same.
    if (!prim_set_copy_tex(&r, kViewTarget, 0)) return;
    prim_set_blend(&r, 0);
    prim_set_matrix(&r, 2);
    prim_draw(&r);
}

void draw_formation_panel(uint8_t a) {
    const TeamState& st = team_state();
    hud_draw_unit_panel(&current_unit(), 16, 16, kTeamSlotOrder[st.slot_cursor], st.page, a);
    hud_draw_marker_anchored(kArrowsSideways, 29, 346, 254, 80, a);
    move_box(kTeamBoxSlot, {29 + 87 * st.slot_cursor, 346, 80, 80}, a);
}

void draw_affinity(const uint8_t* aff, float x, float y, float size, uint8_t a, int32_t shift) {
    // The shift darkens the colour but leaves the alpha alone: with a shift of 2, a value of 200
    // becomes 50.
    const uint8_t c[4] = {static_cast<uint8_t>(aff[0] >> shift), static_cast<uint8_t>(aff[1] >> shift),
                          static_cast<uint8_t>(aff[2] >> shift), a};
    team_draw_picture(kSystemKind, kSystemSub, kAffinityTexture, x, y, size, size, c);
}

void draw_sort_value(uint16_t id, int32_t key, float x, float y, float w, float h, uint8_t a) {
    const MonsterDef* def = monster_def_get(id);
    // The cache is indexed by monster id, so list places must be turned into ids before they get
    // here.
    const MonsterStats& s = team_stats_cache()[id];
    const uint8_t c[4] = {kFull, kFull, kFull, a};
    int32_t value;
    switch (key) {
        case 0: value = def != nullptr ? def->book_order : 0; break;
        case 1: value = def != nullptr ? def->alpha_order : 0; break;
        case 2:
            // The low four bits choose among the icons from 11 on: 2 gives icon 13. This key shows
            // an icon and no number, so it returns early.
            if (def != nullptr) icon_draw_color(11 + (def->class_growth & 0x0F), c, x + 68, y + 68, 16, 16);
            return;
        case 3: value = s.level; break;
        case 4: value = s.hp; break;
        case 5: value = s.attack; break;
        case 6: value = s.defence; break;
        // The energy is in the upper four bits: 0x70 shows as 7.
        case 7: value = s.energy >> 4; break;
        default: draw_affinity(s.aff, x + 60, y + 60, 16, a, 0); return;
    }
    // In a cell of 80 by 80 the number ends at x + 70 and its top is at y + 44.
    number_ending_at(value, x + w - 10, y + h - 20 - kSmallGlyph, a);
}

void draw_list_cell(uint16_t id, float x, float y, uint8_t a) {
    const int32_t side = team_state().side;
    const bool owned = monster_is_owned(side, id), seen = monster_is_seen(side, id);
    if (!owned && !seen) {
        // Its colour bytes are never quartered; it fades with the list like every cell.
        const uint8_t c[4] = {kFull, kFull, kFull, a};
        team_draw_monster_tile(kUnknownPicture, x, y, 80, 80, c);
        return;
    }
    uint8_t c[4] = {kFull, kFull, kFull, a};
    // A monster seen but not owned is drawn at a quarter of the alpha, an owned one already in a
    // team at a quarter of the brightness. Team 10, none, is not below kTeams and leaves the tile
    // bright.
    if (!owned) c[3] = a / 4;
    else if (monster_get_team(side, id) < kTeams) c[0] = c[1] = c[2] = kFull / 4;
    team_draw_monster_tile(id, x, y, 80, 80, c);
    draw_sort_value(id, active_key(), x, y, 80, 80, a);
}

// t is the thumb's offset, 0..222: the track is 254 wide and the thumb's frame 32, so at 222 both
// end at x 283.
void draw_scroll_bar(int32_t t, uint8_t a) {
    const uint8_t thumb[4] = {0, kFull, kFull, a};
    team_draw_bar(33.0f + static_cast<float>(t), 444, 24, 8, thumb);
    window_draw_color(2, thumb, 29.0f + static_cast<float>(t), 440, 32, 16);
    window_draw(2, 29, 440, 254, 16, a);
}

void draw_monster_list(uint8_t a) {
    TeamState& st = team_state();
    const uint8_t grey[4] = {kFull, kFull, kFull, a};
    window_draw(1, 16, 16, 280, 448, a);
    const Formation* f = formation_get(st.side, st.team_cursor);
    const MarshalEntry* marshal = marshal_roster_get(st.side, st.team_cursor);
    if (f != nullptr && f->marshal <= kTeamMarshalLast && marshal_is_owned(st.side, st.team_cursor))
        message_centred(kMarshalNameBase + f->marshal, 156, 24, 260, grey);
    team_draw_line(kRuleWidth, 26, 52, 286, 52, grey);
    icon_draw(5, 42, 68, 32, 32, a);
    const int32_t key = active_key();
    for (int32_t k = 0; k < 8; ++k) {
        const uint8_t level = k == key ? kFull : 32;
        const uint8_t c[4] = {level, level, level, a};
        icon_draw_color(kSortIcons[k], c, kSortIconX[k], 68, 21, 21);
    }
    // The mark stays at a quarter of its brightness unless the list is sorted by affinity, key 8.
    if (marshal != nullptr) draw_affinity(marshal->aff, 230, 68, 21, a, key == 8 ? 0 : 2);
    icon_draw(6, 270, 68, 32, 32, a);
    team_draw_line(kRuleWidth, 26, 84, 286, 84, grey);
    const uint16_t* list = team_monster_list();
    // The cursor's place in the whole list: with three columns, top 2, row 1 and column 2 give
    // place 11.
    const int32_t at = (st.list_top + st.list_row) * kTeamListColumns + st.list_col;
    // The order of the tests matters: the place is checked before the list is read, and the end
    // mark is ruled out before the entry is used as a monster id. An unseen monster's name is not
    // shown.
    if (at < kTeamListSize && list[at] != kTeamListEnd && monster_is_seen(st.side, list[at]))
        message_centred(monster_name(list[at]), 156, 88, 260, grey);
    team_draw_line(kRuleWidth, 26, 116, 286, 116, grey);
    for (int32_t k = 0; k < kTeamListColumns * kTeamListRowsShown; ++k) {
        const int32_t i = st.list_top * kTeamListColumns + k;
        if (i >= st.list_count) break;
        draw_list_cell(list[i], 29.0f + 87 * (k % 3), 120.0f + 80 * (k / 3), a);
    }
    // Rounded up, so a last row that is only partly filled counts: 40 monsters make 14 rows.
    const int32_t rows = (st.list_count + kTeamListColumns - 1) / kTeamListColumns;
    // Scales the top row to the thumb's 222 units of travel. With 14 rows and four of them shown,
    // the top row runs 0..10, and top 5 gives 111. A list of up to 12 fits without scrolling and
    // keeps the thumb at the left.
    const int32_t t = st.list_count > 12 ? st.list_top * 222 / std::max(1, rows - kTeamListRowsShown) : 0;
    draw_scroll_bar(t, a);
    move_box(kTeamBoxList, {29 + 87 * st.list_col, 120 + 80 * st.list_row, 80, 80}, a);
}

void draw_monster_detail(uint8_t a) {
    TeamState& st = team_state();
    const uint16_t* list = team_monster_list();
    const int32_t at = (st.list_top + st.list_row) * kTeamListColumns + st.list_col;
    const uint16_t id = at < kTeamListSize ? list[at] : kTeamListEnd;
    BattleUnit unit{};
    // The team's unit is built for the sake of its marshal; its own monsters are then thrown away
    // and the monster under the list cursor takes slot 0.
    if (!unit_build(&unit, st.side, st.team_cursor, 1)) return;
    unit.monster[1] = unit.monster[2] = BattleUnitMonster{};
    unit.monster[1].id = unit.monster[2].id = kTeamListEnd;
    BattleUnitMonster& m = unit.monster[0];
    m = BattleUnitMonster{};
    m.id = id;
    m.def = monster_def_get(id);
    m.roster = monster_roster_get(st.side, id);
    // The stats are worked out with this team's marshal, so they are the values the monster would
    // have under him, whether or not it belongs to the team. Without a definition or a roster
    // entry they stay zero.
    if (m.def != nullptr && m.roster != nullptr)
        monster_calc_stats(1, st.side, unit.marshal_def, unit.marshal, &unit.marshal_stats, m.def, m.roster, &m.stats);
    hud_draw_unit_panel(&unit, 16, 16, 0, st.page, a);
    item_panel(unit, 0, st.mode == kTeamMonsterInfo);
    hud_draw_marker_anchored(kArrowsUpDown, 24, 258, 24, 80, a);
    move_box(kTeamBoxLook, {22, 254 + 28 * st.item_cursor, 268, 32}, a);
}

int32_t shown_card() {
    const TeamState& st = team_state();
    // In the card list the text follows the cursor in the stock; in the other modes it describes
    // the card in the monster's selected slot.
    if (st.mode == kTeamCardList) return skill_card_get(st.card_top + st.card_row);
    const RosterEntry* r =
        monster_roster_get(st.side, team_slot_monster(st.team_cursor, kTeamSlotOrder[st.slot_cursor]));
    return r != nullptr ? r->card[st.item_cursor].skill : -1;
}

void draw_item_text(uint8_t a) {
    window_draw(1, 304, 232, 280, 128, a);
    const int32_t card = shown_card();
    // Leaves the window empty when there is no card to describe, and keeps the message id within
    // the card texts.
    if (card < 0 || card >= kTeamSkillIds) return;
    const uint8_t c[4] = {96, 96, 96, a}, shadow[4] = {kHudShadowRgb[0], kHudShadowRgb[1], kHudShadowRgb[2], a};
    hud_draw_text_wrapped(24, kCardTextBase + card, c, shadow, 312, 240, 22, 22, 0, 260, 110);
}

void draw_item_slots(uint8_t a) {
    const TeamState& st = team_state();
    const uint8_t grey[4] = {kFull, kFull, kFull, a};
    constexpr int32_t kSlotIcons[3] = {0, 3, 2};
    for (int32_t i = 0; i < 3; ++i) icon_draw(kSlotIcons[i], 444, 157.0f + 27 * i, 32, 32, a / 2);
    window_draw(1, 304, 96, 280, 136, a);
    const uint16_t id = team_slot_monster(st.team_cursor, kTeamSlotOrder[st.slot_cursor]);
    message_centred(monster_name(id), 444, 104, 260, grey);
    team_draw_line(kRuleWidth, 314, 132, 574, 132, grey);
    const RosterEntry* r = monster_roster_get(st.side, id);
    // The roster entry is tested in the loop condition, so without one the window and the name
    // line stand alone.
    for (int32_t i = 0; i < 3 && r != nullptr; ++i)
        hud_draw_card_name(r->card[i].skill, 317, 141.0f + 27 * i, 24, 24, grey, 1);
}

void draw_card_list(uint8_t a) {
    const TeamState& st = team_state();
    window_draw(1, 16, 16, 280, 448, a);
    for (int32_t i = 0; i < kTeamCardLines; ++i) {
        const int32_t card = skill_card_get(st.card_top + i);
        // The range is tested first because the card number picks the bit: card 21 is bit 5 of
        // byte 2. A card that is not allowed, or an empty place, is drawn at a brightness of 32.
        const bool allowed = card >= 0 && card < kTeamSkillIds && (st.skill_bits[card / 8] & (1u << (card % 8)));
        const uint8_t level = allowed ? kFull : 32;
        const uint8_t c[4] = {level, level, level, a};
        hud_draw_card_name(card, 29, 29.0f + 27 * i, 24, 24, c, 1);
    }
    const int32_t n = skill_card_count();
    // The divisor is the number of lines beyond those shown, so the test for at least one more
    // also prevents a division by zero.
    draw_scroll_bar(n >= kTeamCardLines + 1 ? st.card_top * 222 / (n - kTeamCardLines) : 0, a);
}

void draw_item_cursor(uint8_t a) {
    const TeamState& st = team_state();
    // In the card list the box belongs to the stock, so this bar goes on marking the slot that the
    // card is meant for. In the slot mode it appears only until readiness is complete.
    if (st.readiness < kTeamReady || st.mode == kTeamCardList) {
        // The 2D layer has no animated highlight bar of its own: the cursor pulse animates this one.
        const uint8_t c[4] = {0, kFull, kFull, static_cast<uint8_t>(st.pulse / 2 * a / kFull)};
        team_draw_bar(315, 139.0f + 27 * st.item_cursor, 258, 31, c);
    }
    const TeamRect to = st.mode == kTeamCardList ? TeamRect{29, 29 + 27 * st.card_row, 254, 27}
                                                 : TeamRect{317, 141 + 27 * st.item_cursor, 254, 27};
    // The negative inset widens the box by 2 on each side. On a slot row that turns 254 by 27 at
    // 317, 141 into 258 by 31 at 315, 139, the very rectangle of the bar above.
    move_box(kTeamBoxItem, to, a, -kBoxInset);
}

void plate(int32_t first_row, uint8_t a) {
    const uint8_t c[4] = {kFull, kFull, kFull, a};
    // Both groups' plates share one picture, 64 rows each: the outer group takes it from row 0,
    // the formation group from row 64.
    team_draw_picture(kSystemKind, kPlatesSub, 0, 352, 16, -1, -1, c, {0, first_row, 224, first_row + 64});
}

// The outer group: the team list with the challenge's result and ranking.
void outer_layout(int32_t layout, uint8_t v) {
    // v is the progress of the layout, 0..128. By default only the team list fades with it; the
    // plain layout, passed as -1, takes this path.
    uint8_t list_a = v, dim = kFull, result = 0, ranking = 0;
    switch (layout) {
        case 0: ranking = static_cast<uint8_t>(kFull - v); break;
        // The list stays while the teams away from the cursor darken from 128 to 64; layout 2 then
        // holds them at 64, so the step between the two does not show.
        case 1: list_a = kFull, dim = static_cast<uint8_t>(kFull - v / 2); break;
        case 2: list_a = kFull, dim = 64; break;
        case 8: case 9: case 10: list_a = kFull; break;
        case 11: list_a = 0, result = v; break;
        case 12: list_a = 0, result = static_cast<uint8_t>(kFull - v), ranking = v; break;
        default: break;
    }
    // Overrides the cases above: without the ranked flag neither layout 0 nor layout 12 shows the
    // ranking.
    if (!(team_state().flags & kTeamRanked)) ranking = 0;
    plate(0, list_a);
    if (list_a != 0) draw_team_list(list_a, dim);
    if (result != 0) draw_result(result);
    if (ranking != 0) team_draw_ranking(ranking);
}

// The formation group: the 3D view with the panels over it.
void formation_layout(int32_t layout, uint8_t v) {
    const uint8_t inv = static_cast<uint8_t>(kFull - v);
    // Inside the group the 3D view stays at full alpha while the panels change over it; only the
    // default case fades the view, together with the formation panel.
    uint8_t p = kFull, panel = 0, list = 0, detail = 0, items = 0;
    switch (layout) {
        case kTeamMonsterList: panel = inv, list = v; break;
        case kTeamMonsterInfo: list = inv, detail = v; break;
        case kTeamItemSlots: panel = inv, items = v; break;
        // The item windows are already up from the slot mode, so nothing fades here and only the
        // cursor changes over.
        case kTeamCardList: items = kFull; break;
        default: p = v, panel = v; break;
    }
    plate(64, p);
    draw_view(p);
    const uint8_t tile[4] = {kFull, kFull, kFull, p};
    draw_marshal_tile(team_state().team_cursor, 304, 360, 136, 104, tile);
    if (panel != 0) draw_formation_panel(panel);
    if (list != 0) draw_monster_list(list);
    if (detail != 0) draw_monster_detail(detail);
    if (items != 0) {
        draw_item_text(items);
        draw_item_slots(items);
        draw_card_list(items);
        draw_item_cursor(items);
    }
}

void layout(int32_t mode, uint8_t v, bool plain) {
    // plain replaces the mode by its group's basic layout, so a change between groups fades only
    // the basic picture and none of the mode's own windows.
    if (in_formation_group(mode)) formation_layout(plain ? kTeamFormation : mode, v);
    else outer_layout(plain ? -1 : mode, v);
}

void draw_commands() {
    static MenuList list;
    const TeamState& st = team_state();
    // The list is static and keeps the entries of the last frame, so they are hidden before the
    // current ones are filled in.
    menu_list_hide_all(&list);
    if (st.readiness == kTeamReady) {
        team_refresh_commands(&list, 0, kFull);
    } else {
        // Until readiness is complete two command sets overlap: at readiness 48 the set asked for
        // with 1 has alpha 80 and the one asked for with 0 has 48.
        team_refresh_commands(&list, 1, static_cast<uint8_t>(kFull - st.readiness));
        if (st.readiness != 0) team_refresh_commands(&list, 0, st.readiness);
    }
    menu_list_draw(&list, kCommandsX, kCommandsY, 0, 1);
}

void draw_header() {
    const TeamState& st = team_state();
    const uint8_t c[4] = {kFull, kFull, 0, st.list_alpha};
    int32_t power = 0, selected = 0;
    // The power and the count take in only the teams selected for deployment.
    for (int32_t t = 0; t < kTeams; ++t)
        if (st.deploy.selected_teams & (1u << t)) power += team_total_power(t), ++selected;
    uint16_t codes[kMessageCodesMax];
    int32_t n = text_printf(kMessageCodesMax, codes, 0, " %dG", power);
    float w = 0, h = 0;
    text_measure(n, codes, &w, &h, kGlyph, kGlyph, 0);
    text_draw_color_sized(c, n, codes, 440 - w / 2, 96, kGlyph, kGlyph, 0);
    n = text_printf(kMessageCodesMax, codes, 0, "%d/%d ", selected, st.deploy.deploy_max);
    // Measured before the message is appended, so the numbers alone are centred on 440 and the
    // message runs on to their right.
    text_measure(n, codes, &w, &h, kGlyph, kGlyph, 0);
    const int32_t more = text_get_message(kMessageCodesMax - n, codes + n, kTeamsMessage);
    text_draw_color_sized(c, n + std::max(more, 0), codes, 440 - w / 2, 128, kGlyph, kGlyph, 0);
}

void raise_readiness() {
    TeamState& st = team_state();
    // With no change of mode under way readiness is left as it is.
    if (st.mode == st.prev_mode) return;
    // The fade is held until all three of the team's models have finished loading, so the view
    // does not come up with a monster missing.
    if (in_formation_group(st.mode))
        for (int32_t k = 0; k < kTeamSlots; ++k)
            if (model_is_pending(battle_unit_model(0, k))) return;
    // The result window waits for every outstanding disc read as well.
    if (st.mode == kTeamResultWindow && dvd_any_pending()) return;
    st.readiness = static_cast<uint8_t>(std::min<int32_t>(st.readiness + kStep, kTeamReady));
}

int keep_frame(void*) { return 1; }

}  // namespace

void team_draw_3d() {
    const TeamState& st = team_state();
    if ((challenge() && (st.flags & kTeamBackFromBattle)) || !in_formation_group(st.mode)) return;
    Mtx view{};  // without a camera every marker counts as behind it
    effect_camera_view_mtx(view);
    const GfxTexture* texture = draw_asset_image(kSystemKind, kSystemSub, kMarkerTexture);
    const int32_t under_cursor = kTeamSlotOrder[st.slot_cursor];
    for (int32_t slot = 0; slot < kTeamSlots; ++slot) {
        // The image may not be there yet. The test also protects the division by its width below;
        // the shading after the loop is still done.
        if (texture == nullptr || texture->image == nullptr || texture->image->width == 0) break;
        const Vec& at = kSlotPositions[slot];
        const Vec corners[4] = {{at.x - kMarkerHalf, at.y, at.z - kMarkerHalf},
                                {at.x + kMarkerHalf, at.y, at.z - kMarkerHalf},
                                {at.x + kMarkerHalf, at.y, at.z + kMarkerHalf},
                                {at.x - kMarkerHalf, at.y, at.z + kMarkerHalf}};
        // The markers lie side by side in the strip: in a texture 256 wide, slot 1 covers u 0.25
        // to 0.5.
        const float w = texture->image->width, u0 = kMarkerCell * slot / w, u1 = (kMarkerCell * slot + kMarkerCell) / w;
        GfxQuadTex q{};
        q.head.tag = kQuadTexTag;
        q.head.program = kQuadTexProgram;
        // The marker under the cursor pulses through its alpha and never falls below 64: pulse 0
        // gives 64, pulse 128 gives 128.
        const uint8_t c[4] = {kFull, kFull, kFull,
                              static_cast<uint8_t>(slot == under_cursor ? st.pulse / 2 + 64 : kFull)};
        std::memcpy(&q.colour, c, 4);
        const float s[4] = {u0, u1, u1, u0}, t[4] = {0, 0, 1, 1};
        for (int32_t i = 0; i < 4; ++i) q.corners[i].s = s[i], q.corners[i].t = t[i];
        prim_set_tex_keep_mode(&q, texture, 0);
        prim_set_blend(&q, 0);
        prim_set_matrix(&q, 1);
        float depth = 0;
        // A marker that cannot be transformed, such as one behind the camera, is skipped before
        // anything is queued for it.
        if (!prim_view_transform(corners, view, &q, &depth)) continue;
        // One run, so that the switches stay on either side of the marker within its bucket.
        void* run = prim_queue_break();
        gxstate_queue_alpha_update(1, nullptr, 0);
        prim_add(&q, nullptr, 0);
        gxstate_queue_alpha_update(0, nullptr, 0);
        prim_link_table(run, prim_get_main_table(), static_cast<int32_t>(depth * kDepthBuckets));
    }
    // All three models go back to the flat shade first. Done after the tint, this would wipe it
    // out; left out, a model would stay yellow once the cursor had moved on.
    for (int32_t k = 0; k < kTeamSlots; ++k) model_set_shade(battle_unit_model(0, k), kShadeFlat, nullptr);
    const uint8_t tint[4] = {st.pulse, st.pulse, 0, kFull};
    model_set_shade(battle_unit_model(0, under_cursor), kShadeTint, tint);
}

void team_draw_hud() {
    TeamState& st = team_state();
    // Comes before the layouts, so their alphas below already use this frame's readiness. It also
    // runs when the battle intro takes over the picture.
    raise_readiness();
    if (challenge() && (st.flags & kTeamBackFromBattle)) {
        battle_intro_draw();
        return;
    }
    // The 3D view has to be captured before any 2D drawing, since draw_view shows this copy inside
    // the formation layout.
    gxstate_draw_into_copy_target(kViewTarget, keep_frame, nullptr);
    const uint8_t dark[4] = {64, 64, 64, 64};
    team_draw_picture(kSystemKind, kBackgroundSub, 0, 0, 0, -1, -1, dark);
    // Relies on the order of the modes: the header fades out in the look mode and in those past
    // the monster list.
    const bool fading = st.mode == kTeamLook || st.mode > kTeamMonsterList;
    st.list_alpha = step_toward(st.list_alpha, !fading);
    if (!challenge()) draw_header();
    const bool outer_now = !in_formation_group(st.mode), outer_before = !in_formation_group(st.prev_mode);
    const uint8_t r = st.readiness, back = static_cast<uint8_t>(kFull - st.readiness);
    // From kTeamOpponent on, the layouts contain their own cross-fades, so the current one is
    // drawn alone, also on the way back to a lower mode.
    if (st.mode >= kTeamOpponent || st.prev_mode >= kTeamOpponent) {
        layout(st.mode, r, false);
    } else if (outer_now == outer_before) {
        // Within a group, going back plays the layout that is being left in reverse: at readiness
        // 48 it is drawn with v 80. Going forward plays the new one from 0 up.
        if (st.mode < st.prev_mode) layout(st.prev_mode, back, false);
        else layout(st.mode, r, false);
    } else {
        // Between the groups both basic layouts are drawn, the old one fading out beneath the new
        // one.
        layout(st.prev_mode, back, true);
        layout(st.mode, r, true);
    }
    // Drawn after the layouts, because it is they that set the box moving through move_box.
    cursor_box_draw(-1);
    draw_commands();
    if (challenge()) battle_intro_draw();
}
