/*
 * Draws one unit's window from back to front: frame, faint marshal picture, lines, one detail
 * page, then the three monster columns. The panel function picks the page and hands its page
 * function a sprite, which that function fills and draws as the emblem. Positions come in as
 * top-left screen units and are shifted by half the screen where a sprite, strip or quad is built.
 * The state kept between calls is a pair of pulses, which advance with each page drawn, so panels
 * that share a pulse also share its speed.
 */
#include "port/core/src/game/hud/unit_panel.h"

#include <cstring>

#include "port/core/src/game/draw/draw2d.h"
#include "port/core/src/game/draw/text_draw.h"
#include "port/core/src/game/host/port_services.h"
#include "port/core/src/game/hud/hud_labels.h"
#include "port/core/src/game/hud/hud_text.h"
#include "port/core/src/game/hud/hud_values.h"

namespace {

constexpr uint16_t kNoMonster = 0xFFFF;
// In this file 128 stands for 1.0, both as a colour channel and as alpha. The emblem divides by
// it, so a pulse of 128 leaves the alpha as it was.
constexpr uint8_t kOpaque = 128;
// Each base plus a monster id gives a message, except abilities, which take three messages per id.
// The bases lie 187 ids apart: 427 + 187 = 614, 614 + 187 = 801, and 801 + 3 * 187 = 1362, where
// the card names start. A larger id would read into the next block.
constexpr int32_t kMonsterNameText = 183, kBattleArtText = 427, kSpecialText = 614, kAbilityText = 801;
constexpr int32_t kMarshalNameText = 370, kMarshalAbilityText = 41, kCardNameText = 1362;
constexpr int32_t kSystemKind = 0, kPictureKind = 1, kGeneralKind = 5;
constexpr int32_t kSwatchTexture = 9, kLineTextureSet = 1, kLineTexture = 5;
// The two edges add up to 1, so the crop is centred. Its width of 0.4623 is 270 / 438 * 3 / 4,
// which lets a 4:3 picture fill the inset background without being stretched.
constexpr float kBackgroundU0 = 0.2688356f, kBackgroundU1 = 0.7311644f;
constexpr int32_t kBackgroundAlphaDivisor = 8;
constexpr float kLineX0 = 10, kLineX1 = 270, kLineWidth = 12, kLineTile = 8.0f;
constexpr float kGreyLines[2] = {44, 80};
constexpr float kModeLines[3] = {226, 229, 232};
constexpr uint8_t kModeColours[3][3] = {{16, 128, 16}, {128, 16, 16}, {128, 96, 16}};
// Display order: position 0 shows entry 1, position 1 entry 0, position 2 entry 2.
constexpr int32_t kColumnEntry[3] = {1, 0, 2};
// Columns are 87 apart and frames 80 wide, which leaves gaps of 7 and a margin of 13 at both
// window edges (187 + 80 + 13 = 280).
constexpr float kColumnX[3] = {13, 100, 187};
// The inset on both sides plus the picture must equal the frame: 4 + 72 + 4 = 80.
constexpr float kPictureY = 334, kPictureSize = 72, kPictureInset = 4;
constexpr float kFrameY = 330, kFrameSize = 80, kBarFrameY = 418, kBarFrameH = 16;
// The drawn half covers 422 to 426 and its mirror image 426 to 430, so the bar sits 4 inside its
// frame of 418 to 434.
constexpr float kBarY0 = 422, kBarY1 = 426, kBarLength = 72;
constexpr uint8_t kBarTop[3] = {0, 32, 0}, kBarBottom[3] = {0, 128, 0};
constexpr float kLevelX = 50, kLevelY = 390, kLevelGlyph = 16, kLevelSpacing = 6;
constexpr float kTitleY = 221, kTitleGlyph = 18, kTitleSpacing = 4;
constexpr float kValueGlyph = 20, kBigGlyph = 24, kValueSpacing = 6;
constexpr float kListY = 242, kListPitch = 28;
constexpr uint8_t kYellow[3] = {128, 128, 16};
constexpr int32_t kIconMoveClass = 68, kIconType = 11, kIconCardAttackArt = 54, kIconSpecialArt = 53;
constexpr int32_t kIconCardPlain = 65, kIconCardStatus = 67;
constexpr float kEmblemX = 204, kEmblemY = 168, kEmblemSize = 48;
// Of every 30 draws, counts 0 to 14 fall and 15 to 29 rise. With steps of 2 the value runs from
// 128 down to 98 and back to 128.
constexpr int32_t kPulsePeriod = 30, kPulseRising = 14;
constexpr uint8_t kPulseTop = 128, kPulseRiseCap = 126, kPulseBottom = 96, kPulseFallFloor = 99, kPulseStep = 2;
constexpr int32_t kPowerPips = 10;
constexpr uint8_t kPipLit = 128, kPipUnlit = 64;
constexpr float kPipSize = 20;

// An icon number with its offset from the window's corner and its size.
struct Icon {
    int32_t icon;
    float x, y, w, h;
};
constexpr Icon kMonsterLabels[] = {{64, 52, 60, 48, 24}, {63, 200, 60, 40, 24}, {52, 52, 100, 24, 24},
                                   {54, 32, 136, 24, 24}, {55, 32, 168, 24, 24}, {56, 32, 200, 24, 24},
                                   {73, 164, 144, 32, 32}};

// One power of the marshal page: its label, the pip icon, and the offsets where pips 1 to 5
// (first) and 6 to 10 (second) begin. The second row starts 10 further right, half a pip.
struct PowerRow {
    const char* label;
    float label_x, label_y;
    int32_t icon;
    float x_first, x_second, y_first, y_second;
};
constexpr PowerRow kPowerRows[3] = {
    {kLabelBattlePower, 20, 88, 57, 32, 42, 116, 136},
    {kLabelLifePower, 150, 88, 52, 162, 172, 116, 136},
    {kLabelActionPower, 60, 156, 56, 72, 82, 184, 204},
};

// Entry 0 serves the monster pages and entry 1 the marshal page. Two monster pages drawn in the
// same frame step entry 0 twice.
UnitPanelPulse g_pulses[2] = {{kPulseTop, 0}, {kPulseTop, 0}};

void grey(uint8_t alpha, uint8_t out[4]) { out[0] = out[1] = out[2] = kOpaque, out[3] = alpha; }

// The byte packs two indices, high nibble first: 0x12 looks up formation (1, 2). A null unit gives
// null, which lets callers test the result before they touch the unit.
const Formation* formation_of(const BattleUnit* unit) {
    return unit != nullptr ? formation_get(unit->side_team >> 4, unit->side_team & 0xF) : nullptr;
}

// Draws the whole texture, as uv0 stays zero from the initialiser and uv1 is 1. A picture that is
// not there is skipped without a trace.
void draw_picture(int32_t kind, int32_t sub, float x, float y, float w, float h, const uint8_t* colour) {
    const GfxTexture* texture = draw_asset_image(kind, sub, 0);
    if (texture == nullptr) return;
    HudSprite s{};
    s.flags = kHudAtOnce;
    s.texture = texture;
    s.uv1[0] = s.uv1[1] = 1;
    std::memcpy(s.color, colour, 4);
    s.pos[0] = x - kHudHalfWidth, s.pos[1] = y - kHudHalfHeight;
    s.size[0] = w, s.size[1] = h;
    hud_draw_sprite(&s);
}

void draw_line(float x, float y, const uint8_t* colour) {
    // The strip borrows this local array through a pointer, so it must not be used after the
    // function returns.
    const Vec points[2] = {{x + kLineX0 - kHudHalfWidth, y - kHudHalfHeight, 0},
                           {x + kLineX1 - kHudHalfWidth, y - kHudHalfHeight, 0}};
    HudStrip strip{};
    strip.flags = kHudScrolling | kHudPaused;
    strip.texture = draw_asset_image(kSystemKind, kLineTextureSet, kLineTexture);
    strip.count = 2;
    strip.line_width = kLineWidth;
    strip.blend = 1;
    strip.tile = kLineTile;
    strip.uv[3] = 1.0f;
    std::memcpy(strip.color, colour, 4);
    strip.points = points;
    hud_draw_strip_2d(&strip);
}

// The emblem at the page's right, coloured by three affinity bytes, pulsing.
void draw_emblem(HudSprite* sprite, UnitPanelPulse& pulse, const uint8_t* affinity, float x, float y, uint8_t alpha) {
    sprite->flags = kHudAtOnce;
    sprite->texture = draw_asset_image(kSystemKind, 0, kSwatchTexture);
    sprite->uv0[0] = sprite->uv0[1] = 0;
    sprite->uv1[0] = sprite->uv1[1] = 1;
    std::memcpy(sprite->color, affinity, 3);
    // The product is worked out as int before the division, so it cannot wrap: alpha 64 with a
    // pulse of 96 gives 6144 / 128 = 48.
    sprite->color[3] = static_cast<uint8_t>(alpha * pulse.value / kOpaque);
    sprite->pos[0] = x + kEmblemX - kHudHalfWidth, sprite->pos[1] = y + kEmblemY - kHudHalfHeight;
    sprite->size[0] = sprite->size[1] = kEmblemSize;
    if (sprite->texture != nullptr) hud_draw_sprite(sprite);
    // The step follows the draw, so a new pulse shows its starting value first. The limits at both
    // ends matter because an empty monster entry counts draws without stepping the value; the
    // count and the value can then drift apart, and the value stops at 96 or 128.
    if (pulse.draws % kPulsePeriod > kPulseRising)
        pulse.value = pulse.value >= kPulseRiseCap ? kPulseTop : static_cast<uint8_t>(pulse.value + kPulseStep);
    else
        pulse.value = pulse.value < kPulseFallFloor ? kPulseBottom : static_cast<uint8_t>(pulse.value - kPulseStep);
}

void monster_list(const BattleUnitMonster& m, float x, float y, int32_t mode, uint8_t alpha) {
    uint8_t colour[4];
    grey(alpha, colour);
    const int32_t level = m.stats.level;
    // A required level of 0 marks an entry that does not exist, so it fails at every level.
    // Otherwise the level itself is enough: a requirement of 10 is met at 10.
    const auto reached = [level](uint8_t req) { return req != 0 && req <= level; };
    if (mode == kUnitPanelAbilities) {
        // The row follows k, so an ability that is not reached leaves a gap and the others keep
        // their places.
        for (int32_t k = 0; k < 3; ++k)
            if (m.def != nullptr && reached(m.def->ability[k].req_level))
                hud_draw_text_fit(x + 8, y + kListY + kListPitch * k, 11, kBigGlyph, colour,
                                  monster_text_id(m.id, kAbilityText + 3 * m.id + k));
    } else if (mode == kUnitPanelBattleArts) {
        const bool art = m.def != nullptr && reached(m.def->battle_art.req_level);
        const bool special = m.def != nullptr && reached(m.def->special.req_level);
        icon_draw(kIconCardAttackArt, x + 20, y + 254, 24, 24, alpha);
        if (special) icon_draw(kIconSpecialArt, x + 20, y + 282, 24, 24, alpha);
        uint8_t yellow[4] = {kYellow[0], kYellow[1], kYellow[2], alpha};
        // The battle art's name is shown from the start, grey until its level is reached and
        // yellow from then on. The special art stays hidden until it is reached.
        hud_draw_text_fit(x + 32, y + kListY, 10, kBigGlyph, art ? yellow : colour,
                          monster_text_id(m.id, kBattleArtText + m.id));
        if (special) hud_draw_text_fit(x + 32, y + kListY + kListPitch, 10, kBigGlyph, yellow,
                                       monster_text_id(m.id, kSpecialText + m.id));
    } else if (mode == kUnitPanelItems) {
        for (int32_t k = 0; k < 3; ++k) {
            const CardSlot& card = m.stats.card[k];
            // Skill 255 marks an empty slot; its row stays blank.
            if (card.skill == 255) continue;
            const int32_t icon = hud_card_icon(card.skill);
            icon_draw(icon, x + 20, y + 254 + kListPitch * k, 24, 24, alpha);
            const float count_y = y + 248 + kListPitch * k;
            // Cards with one of these two icons print their remaining uses; the rest print a fixed
            // label in the same place.
            if (icon == kIconCardPlain || icon == kIconCardStatus)
                font_small_printf(0, alpha, "%d", x + 32, count_y, kTitleGlyph, kTitleGlyph, kTitleSpacing, card.uses);
            else
                font_small_printf(0, alpha, kLabelNoCount, x + 32, count_y, kTitleGlyph, kTitleGlyph, kTitleSpacing);
            hud_draw_text_fit(x + 52, y + kListY + kListPitch * k, 9, kBigGlyph, colour, kCardNameText + card.skill);
        }
    }
}

}  // namespace

UnitPanelPulse& unit_panel_pulse(int32_t which) { return g_pulses[which != 0 ? 1 : 0]; }

void hud_draw_hp_bar(const MonsterStats& stats, float x, float top, uint8_t alpha) {
    // A record without a maximum has no bar; more HP than the maximum fills it.
    if (stats.hp == 0 || stats.hp_now == 0) return;
    // kBarLength is a float, so nothing is truncated: 150 of 200 hit points give 54 of 72. The
    // test above keeps the divisor from being zero.
    const float length = stats.hp_now >= stats.hp ? kBarLength : kBarLength * stats.hp_now / stats.hp;
    HudQuad bar{};
    bar.flags = kHudAtOnce | kHudMirrored;
    // Corners run clockwise from the top left, so the first two take the dark colour and the last
    // two the bright one. Mirrored downwards, the bar is brightest along its middle.
    for (int i = 0; i < 4; ++i) {
        std::memcpy(bar.colors[i], i < 2 ? kBarTop : kBarBottom, 3);
        bar.colors[i][3] = alpha;
    }
    const float x0 = x - kHudHalfWidth, x1 = x0 + length;
    const float y0 = top - kHudHalfHeight, y1 = y0 + kBarY1 - kBarY0;
    bar.corners[0] = {x0, y0, 0}, bar.corners[1] = {x1, y0, 0};
    bar.corners[2] = {x1, y1, 0}, bar.corners[3] = {x0, y1, 0};
    hud_draw_quad(&bar, nullptr);
}

// The frame is drawn even when there is no unit or formation; the rest needs the formation. The
// result is 0 on every path, unlike the page functions, which return 1 once they have drawn.
int hud_draw_unit_panel(const BattleUnit* unit, float x, float y, int32_t page, int32_t mode, uint8_t alpha) {
    window_draw(1, x, y, kUnitPanelWidth, kUnitPanelHeight, alpha);
    const Formation* formation = formation_of(unit);
    if (formation == nullptr) return 0;
    uint8_t colour[4];
    // The background is drawn at an eighth of the window's alpha, 16 for a full 128, so that the
    // text over it stays readable.
    grey(static_cast<uint8_t>(alpha / kBackgroundAlphaDivisor), colour);
    if (const GfxTexture* texture = draw_asset_image(kGeneralKind, formation->marshal, 0)) {
        HudSprite background{};
        background.flags = kHudAtOnce;
        background.texture = texture;
        background.uv0[0] = kBackgroundU0, background.uv1[0] = kBackgroundU1, background.uv1[1] = 1;
        std::memcpy(background.color, colour, 4);
        background.pos[0] = x + 5 - kHudHalfWidth, background.pos[1] = y + 5 - kHudHalfHeight;
        background.size[0] = kUnitPanelWidth - 10, background.size[1] = kUnitPanelHeight - 10;
        hud_draw_sprite(&background);
    }
    grey(alpha, colour);
    for (float line : kGreyLines) draw_line(x, y + line, colour);
    uint8_t mode_colour[4];
    std::memcpy(mode_colour, colour, 4);
    // Modes from 2 up share the last colour, which keeps the bare mode inside the table. The index
    // has no lower limit, so mode must not be negative.
    if (page != kUnitPanelMarshalPage) std::memcpy(mode_colour, kModeColours[mode < 2 ? mode : 2], 3);
    for (float line : kModeLines) draw_line(x, y + line, mode_colour);

    HudSprite emblem{};
    // A page outside 0 to 3 returns here, before the columns, so it shows no pictures or bars
    // either.
    if (page == kUnitPanelMarshalPage) hud_draw_unit_panel_marshal(unit, x, y, alpha, &emblem);
    else if (page >= 0 && page < 3) hud_draw_unit_panel_monster(unit, x, y, page, mode, alpha, &emblem);
    else return 0;

    // The pictures first, then each column's frames, bar and level over them.
    for (int32_t c = 0; c < 3 && mode != kUnitPanelBare; ++c) {
        const BattleUnitMonster& m = unit->monster[kColumnEntry[c]];
        if (m.id != kNoMonster)
            draw_picture(kPictureKind, m.id, x + kColumnX[c] + kPictureInset, y + kPictureY, kPictureSize,
                         kPictureSize, colour);
    }
    // Frames are drawn for empty entries too. Each bar goes down before its own frame, and the
    // level comes last so that it lies over the picture. The bare mode keeps the bars and their
    // frames.
    for (int32_t c = 0; c < 3; ++c) {
        const BattleUnitMonster& m = unit->monster[kColumnEntry[c]];
        const bool present = m.id != kNoMonster;
        const float cx = x + kColumnX[c];
        if (mode != kUnitPanelBare) window_draw(2, cx, y + kFrameY, kFrameSize, kFrameSize, alpha);
        if (present) hud_draw_hp_bar(m.stats, cx + kPictureInset, y + kBarY0, alpha);
        window_draw(2, cx, y + kBarFrameY, kFrameSize, kBarFrameH, alpha);
        if (mode != kUnitPanelBare && present)
            font_small_printf(0, alpha, "%2d", cx + kLevelX, y + kLevelY, kLevelGlyph, kLevelGlyph, kLevelSpacing,
                              m.stats.level);
    }
    return 0;
}

int hud_draw_unit_panel_monster(const BattleUnit* unit, float x, float y, int32_t page, int32_t mode, uint8_t alpha,
                                HudSprite* sprite) {
    for (const Icon& i : kMonsterLabels) icon_draw(i.icon, x + i.x, y + i.y, i.w, i.h, alpha);
    const char* title = mode == kUnitPanelAbilities   ? kLabelAbility
                        : mode == kUnitPanelBattleArts ? kLabelBattleArts
                                                       : kLabelItem;
    const float title_x = mode == kUnitPanelAbilities ? 89 : mode == kUnitPanelBattleArts ? 62 : 116;
    font_small_printf(0, alpha, title, x + title_x, y + kTitleY, kTitleGlyph, kTitleGlyph, kTitleSpacing);
    UnitPanelPulse& pulse = g_pulses[0];
    // The page counts entries, not columns, so page 0 is the monster shown in the middle column.
    // The unit must not be null and page must be 0 to 2; neither is tested here.
    const BattleUnitMonster& m = unit->monster[page];
    if (m.id != kNoMonster) {
        uint8_t colour[4];
        grey(alpha, colour);
        const MonsterStats& s = m.stats;
        hud_draw_text_fit(x + 44, y + 12, 9, kBigGlyph, colour, monster_text_id(m.id, kMonsterNameText + m.id));
        // The low nibble selects the icon: a move_speed of 0x23 gives 68 + 3 = 71.
        icon_draw(kIconMoveClass + (s.move_speed & 0xF), x + 24, y + 24, 32, 32, alpha);
        font_small_printf(0, alpha, "%d", x + 80, y + 52, kValueGlyph, kValueGlyph, kValueSpacing, s.exp);
        font_small_printf(0, alpha, "%d", x + 220, y + 52, kValueGlyph, kValueGlyph, kValueSpacing, s.level);
        font_small_printf(0, alpha, kFormatHp, x + 68, y + 88, kBigGlyph, kBigGlyph, kValueSpacing, s.hp_now, s.hp);
        font_small_printf(0, alpha, "%4d", x + 48, y + 124, kBigGlyph, kBigGlyph, kValueSpacing, s.attack);
        font_small_printf(0, alpha, "%4d", x + 48, y + 156, kBigGlyph, kBigGlyph, kValueSpacing, s.defence);
        // The energy shown is the high nibble: 0x5A prints 5.
        font_small_printf(0, alpha, "%2d", x + 48, y + 188, kBigGlyph, kBigGlyph, kValueSpacing, s.energy >> 4);
        font_small_printf(0, alpha, "%4d", x + 184, y + 132, kBigGlyph, kBigGlyph, kValueSpacing, s.power);
        if (m.def != nullptr) icon_draw(kIconType + (m.def->class_growth & 0xF), x + 172, y + 192, 32, 32, alpha);
        draw_emblem(sprite, pulse, s.aff, x, y, alpha);
        monster_list(m, x, y, mode, alpha);
    }
    // Counted for an empty entry as well, although the value is stepped only when the emblem is
    // drawn.
    ++pulse.draws;
    return 1;
}

int hud_draw_unit_panel_marshal(const BattleUnit* unit, float x, float y, uint8_t alpha, HudSprite* sprite) {
    const Formation* formation = formation_of(unit);
    if (formation == nullptr) return 0;
    uint8_t colour[4];
    grey(alpha, colour);
    hud_draw_text_fit(x + 44, y + 12, 6, kBigGlyph, colour, kMarshalNameText + formation->marshal);
    const MarshalStats& stats = unit->marshal_stats;
    // The movement icon comes from monster entry 0, not from the marshal's own values.
    icon_draw(kIconMoveClass + (unit->monster[0].stats.move_speed & 0xF), x + 24, y + 24, 32, 32, alpha);
    icon_draw(63, x + 220, y + 24, 40, 24, alpha);
    font_small_printf(0, alpha, "%d", x + 240, y + 16, kValueGlyph, kValueGlyph, kValueSpacing, stats.level);
    icon_draw(64, x + 52, y + 60, 48, 24, alpha);
    font_small_printf(0, alpha, "%d", x + 80, y + 52, kValueGlyph, kValueGlyph, kValueSpacing, stats.exp);

    const MarshalEntry* entry = unit->marshal;
    // Without a marshal entry both values are 0 and every pip is drawn dim.
    const int32_t battle = entry != nullptr ? entry->battle : 0;
    const int32_t life_action = entry != nullptr ? entry->life_action : 0;
    for (int32_t r = 0; r < 3; ++r) {
        const PowerRow& row = kPowerRows[r];
        font_small_printf(0, alpha, row.label, x + row.label_x, y + row.label_y, kTitleGlyph, kTitleGlyph,
                          kTitleSpacing);
        for (int32_t k = 1; k <= kPowerPips; ++k) {
            // Battle power lights one pip per 16 points: 100 lights 6. The other byte holds life
            // in its low nibble and action in its high nibble, so 0x73 lights 3 and 7. Comparing
            // the whole byte with 16 * k is enough, as the low nibble cannot reach another 16.
            const bool lit = r == 0 ? battle >= 16 * k : r == 1 ? (life_action & 0xF) >= k : life_action >= 16 * k;
            const uint8_t level = lit ? kPipLit : kPipUnlit;
            const uint8_t pip[4] = {level, level, level, alpha};
            // Pip 7 of the battle row is the second of its lower row: 42 + 20 * (6 % 5) = 62.
            const float px = (k <= 5 ? row.x_first : row.x_second) + 20 * ((k - 1) % 5);
            const float py = k <= 5 ? row.y_first : row.y_second;
            icon_draw_color(row.icon, pip, x + px, y + py, kPipSize, kPipSize);
        }
    }
    draw_emblem(sprite, g_pulses[1], stats.aff, x, y, alpha);
    font_small_printf(0, alpha, kLabelAbility, x + 89, y + kTitleY, kTitleGlyph, kTitleGlyph, kTitleSpacing);
    const MarshalDef* def = unit->marshal_def;
    if (def != nullptr && def->ability_level != 0 && def->ability_level <= stats.level)
        hud_draw_text_fit(x + 8, y + kListY, 11, kBigGlyph, colour, kMarshalAbilityText + def->ability);
    ++g_pulses[1].draws;
    return 1;
}
