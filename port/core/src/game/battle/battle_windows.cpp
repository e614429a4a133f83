/*
 * Draws the battle's 2D windows over the scene. The entry point at the end runs once a frame and
 * calls a drawer for each window whose fade in the battle state isn't zero; target cursors and
 * command menu decide for themselves. Fades are stored as signed bytes and pass through
 * battle_fade_level before use. Which side sits at the bottom comes from battle_window_mirror, and
 * the banner's height follows the status windows' fade and scroll. The information screen also
 * advances state as it draws: its item panel's fade and its cursor's last box.
 */
#include "port/core/src/game/battle/battle_windows.h"

#include <algorithm>
#include <cstdio>

#include "game/sbl/mtx.h"
#include "port/core/src/game/battle/battle_menus.h"
#include "port/core/src/game/battle/battle_monsters.h"
#include "port/core/src/game/battle/battle_targets.h"
#include "port/core/src/game/draw/asset_path.h"
#include "port/core/src/game/draw/draw2d.h"
#include "port/core/src/game/draw/hud_anchor.h"
#include "port/core/src/game/draw/effect_camera.h"
#include "port/core/src/game/draw/text_draw.h"
#include "port/core/src/game/engage/battle_draw.h"
#include "port/core/src/game/host/port_services.h"
#include "port/core/src/game/hud/hud_sprites.h"
#include "port/core/src/game/hud/item_windows.h"
#include "port/core/src/game/hud/ranking_window.h"
#include "port/core/src/game/hud/unit_panel.h"
#include "port/core/src/game/model/model_objects.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/scene_requests.h"
#include "port/core/src/gamedata/textbank.h"

namespace {

constexpr Rgb kGrey = {0x80, 0x80, 0x80};
constexpr Rgb kGreen = {0x00, 0x80, 0x00};
constexpr Rgb kYellow = {0x80, 0x80, 0x00};
constexpr Rgb kCyan = {0x40, 0x80, 0x80};
constexpr Rgb kRed = {0x80, 0x40, 0x40};
constexpr Rgb kShadow = {0x00, 0x00, 0x30};
constexpr int32_t kStyleFrame = 1;
constexpr int32_t kStyleInset = 2;
constexpr int32_t kGlyphs = 64;
constexpr float kGlyph = 24.0f;
constexpr int32_t kPhaseTargetFirst = 19, kPhaseTargetLast = 22;
// Marshals numbered above this have no picture, so battle_marshal_picture answers 0 for them.
constexpr int32_t kMarshalPictureLast = 56;

// Status windows.
constexpr int32_t kStatusBottomY = 376;
constexpr int32_t kStatusTopY = 24;
// Indexed by slot: slot 0 is in the middle, slot 1 on the left, slot 2 on the right.
constexpr int32_t kStatusX[kBattleSlots] = {224, 16, 432};
constexpr int32_t kStatusW = 192, kStatusH = 80;
constexpr int32_t kEnergyPerRow = 6;
constexpr int32_t kStatusIcon = 36, kStatusIconPulsed = 44;
constexpr int32_t kStatusIconSize = 20;
constexpr float kHpGlyphW = 18, kHpGlyphH = 22, kMaxHpGlyphW = 16, kMaxHpGlyphH = 18, kHpAdvance = 10;

// Command menu.
constexpr float kMenuX = 464, kMenuY = 128;
constexpr int32_t kMenuMain = 0, kMenuSubA = 1, kMenuSubB = 2, kMenuSubC = 3;

// Banner.
constexpr int32_t kBannerBottomEdge = 448;
constexpr int32_t kBannerMinDrop = 24;
// The middles of the status windows: kStatusX plus half of kStatusW, as in 224 + 96 = 320. Change
// them together.
constexpr int32_t kBannerCentreX[kBattleSlots] = {320, 112, 528};
constexpr int32_t kBannerMaxW = 192;
// The widest banner less 8 pixels of margin on either side.
constexpr int32_t kBannerTextMaxW = 176;
constexpr int32_t kMessageArtName = 427, kMessageSpecialName = 614, kMessageCardName = 1362, kMessageCardWord = 67;

// Result windows.
constexpr int32_t kResultMarshalX = 224, kResultMarshalY = 84;
constexpr int32_t kResultMonsterY = 256;
constexpr int32_t kMessageMarshalName = 370, kMessageMonsterName = 183;
constexpr int32_t kNameMaxW = 172;

// Information screen.
constexpr uint8_t kPhaseInfoItem = 126;
// Maps a column, counted from the left, to its slot, in the same left-to-right order as the status
// windows.
constexpr int32_t kColumnSlot[kBattleSlots] = {1, 0, 2};
constexpr float kPanelX = 16, kPanelY = 16;
constexpr uint8_t kPanelFull = 0x80;
// Goes evenly into kPanelFull, so the fade takes eight calls and lands exactly on 0 and on full.
constexpr uint8_t kPanelStep = 16;
constexpr int32_t kCursorGroup = 0;

// Score window.
constexpr int32_t kScoreX = 160, kScoreY = 156;
constexpr int32_t kEmblemIcon = 71;

// A pixel offset from the centre of the 640 by 480 screen, with y growing downwards.
struct Projected {
    int32_t dx, dy;
};

uint8_t level_of(int8_t alpha) { return static_cast<uint8_t>(battle_fade_level(alpha)); }

// Holds a colour as four bytes for drawing calls that take a pointer. The temporary from rgba_of
// lives until the end of the full expression, so its bytes can be passed directly to a call but
// must not be kept.
struct Rgba {
    uint8_t c[4];
};
Rgba rgba_of(Rgb c, uint8_t alpha) { return {{c.r, c.g, c.b, alpha}}; }

// Fills the caller's matrix and returns the rows to use: that matrix, or whatever the hook gives
// in its place. The result may point into camera, which must therefore outlive it. Null means
// there is no view to project through.
float (*view_matrix(Mtx camera))[4] {
    if (!effect_camera_slot_view_mtx(0, camera)) return nullptr;
    const BattleState& b = battle_state();
    return b.battle_view_matrix_hook != nullptr ? b.battle_view_matrix_hook(camera) : camera;
}

bool project(int32_t row, const float (*view)[4], Projected* out) {
    Vec centre, p;
    if (!model_get_bound_center(row, &centre) || !point_view_transform(&centre, view, &p, nullptr)) return false;
    // The camera looks down negative z, so dividing x by -z keeps right as right, and dividing y
    // by z turns up into negative. A point at (10, 10) on the screen plane's depth gives dx = 10,
    // dy = -10.
    out->dx = sbl_trunc_int(p.x * kScreenPlaneDepth / -p.z);
    out->dy = sbl_trunc_int(p.y * kScreenPlaneDepth / p.z);
    return true;
}

// A text-bank message drawn at (x, y), squeezed to max_w when wider.
void draw_message(int32_t id, Rgb colour, uint8_t alpha, float x, float y, float glyph, float max_w, bool centred) {
    uint16_t codes[kGlyphs];
    const int32_t n = text_get_message(kGlyphs, codes, id);
    if (n <= 0) return;
    float w = 0, h = 0;
    text_measure(n, codes, &w, &h, glyph, -1, 0);
    // The glyph shrinks in proportion: a text 200 wide at size 24 with room for 172 is drawn at
    // 20.64. Centring then uses the squeezed width, so it starts 86 left of x.
    const float g = w > max_w && w > 0 ? glyph * max_w / w : glyph;
    const float drawn = std::min(w, max_w);
    text_draw_color_sized(rgba_of(colour, alpha).c, n, codes, centred ? x - drawn / 2 : x, y, g, -1, 0);
}

void frame(int32_t style, float x, float y, float w, float h, uint8_t alpha) { window_draw(style, x, y, w, h, alpha); }

void inset_frame(Rgb colour, float x, float y, float w, float h, uint8_t alpha) {
    window_draw_ex(kStyleInset, 0, rgba_of(colour, alpha).c, x, y, w, h);
}

const BattleUnit* side_unit(int32_t side) { return unit_get(side, battle_side_unit(side)); }

// The low four bits of side_team are the formation's number. Null when the side has no unit.
const Formation* side_team(int32_t side) {
    const BattleUnit* unit = side_unit(side);
    return unit != nullptr ? formation_get(side, unit->side_team & 0x0F) : nullptr;
}

void target_cursor(int32_t slot, const Projected& at, uint8_t alpha) {
    constexpr float kCursor = 64.0f;
    // The offset 64 * slot picks the slot's own cursor from the shared picture.
    battle_picture(kAssetSystem, 0, 8, alpha, 320.0f + at.dx - kCursor / 2, 240.0f + at.dy - kCursor / 2, kCursor,
                   kCursor, kCursor * slot, 0, kCursor, -1);
}

void draw_target_cursors(const BattleState& b) {
    if (b.phase < kPhaseTargetFirst || b.phase > kPhaseTargetLast || !battle_window_owner_shown(b.acting)) return;
    Mtx camera;
    const float (*view)[4] = view_matrix(camera);
    if (view == nullptr) return;
    // In the target phases cmd_side holds a mask of monsters, whereas draw_information reads the
    // same field as a side number.
    MonsterMask mask = b.cmd_side;
    int32_t side = 0, slot = 0;
    // Each cursor sits where its monster is in the 3-D view, which wide screens widen.
    hud_over_3d_scope_enter();
    while (battle_mask_pop(&mask, &side, &slot)) {
        Projected at;
        // A monster without a bounding centre or outside the projection gets no cursor and no
        // mouse area. Skipping stays within the loop, so the scope below is still left.
        if (!project(battle_unit_model(side, slot), view, &at)) continue;
        target_cursor(slot, at, static_cast<uint8_t>(b.pulse * 3 / 4));
        // The mouse service is optional; it gets the same offsets the cursor is drawn at, so the
        // clickable spot follows the picture.
        if (const auto add = port_services().mouse_hit_add_battle_unit) add(side, slot, at.dx, at.dy);
    }
    hud_over_3d_scope_leave();
}

// Draws one monster's window with its row of status icons. An empty slot draws nothing.
void status_window(int32_t x, int32_t y, int32_t side, int32_t slot, uint8_t alpha, bool bottom) {
    const BattleMonster* m = battle_monster(side, slot);
    if (m == nullptr || m->unit_mon == nullptr) return;
    const BattleState& b = battle_state();
    const MonsterStats& stats = m->unit_mon->stats;
    const uint8_t st = battle_status_summary(side, slot);
    const int32_t n = __builtin_popcount(st);
    // The status row faces the middle of the screen: above the window for the bottom side, below
    // it for the top side.
    const int32_t yr = bottom ? y - 28 : y + kStatusH;
    const bool acting = (b.menu_actor & battle_mask_bit(side, slot)) != 0;
    // The status row fades out while the actor's banner fades in.
    const auto row_alpha = static_cast<uint8_t>(
        acting ? (128 - battle_fade_level(b.banner_alpha)) * alpha / 128 : alpha);
    if (acting) {
        battle_rect(1, x + 4, y + 4, 184, 72, kYellow, alpha, true);
        if (n > 0) battle_rect(1, x + 4, yr + 4, 20 * n + 4, 20, kYellow, row_alpha, true);
    }
    frame(kStyleFrame, x, y, kStatusW, kStatusH, alpha);
    if (n > 0) {
        // The row's width follows the number of icons: three need 20 * 3 + 12 = 72 pixels.
        frame(kStyleFrame, x, yr, 20 * n + 12, 28, row_alpha);
        int32_t k = 0;
        for (int32_t bit = 0; bit < kBattleStatusCount; ++bit) {
            if (!((st >> bit) & 1)) continue;
            // The sign of pulse_step switches between two icon sets while the pulse swings: bit 2
            // is icon 38, or 46 when the step is negative.
            const int32_t icon = (b.pulse_step < 0 ? kStatusIconPulsed : kStatusIcon) + bit;
            // k counts drawn icons, not bits, so they close up: bits 0 and 3 land at x + 16 and x
            // + 36.
            icon_draw(icon, x + 16 + kStatusIconSize * k++, yr + 14, kStatusIconSize, kStatusIconSize, row_alpha);
        }
    }
    // The small font steps by width less spacing: both numbers advance 10 a glyph.
    font_small_printf_color(0, rgba_of(kGreen, alpha).c, "%4d", x + 76, y + 6, kHpGlyphW, kHpGlyphH, kHpGlyphW - kHpAdvance,
                            m->shown_hp);
    font_small_printf_color(0, rgba_of(kGrey, alpha).c, "/%4d", x + 120, y + 8, kMaxHpGlyphW, kMaxHpGlyphH,
                            kMaxHpGlyphW - kHpAdvance, stats.hp);
    battle_monster_picture(side, slot, x + 8, y + 8, 64, 64, alpha);
    const bool full = m->shown_hp >= stats.hp;
    // Number and gauge both use shown_hp, so they move together. A maximum of 0 gives an empty
    // fraction instead of a division by zero; 30 of 120 gives 0.25.
    const float fraction = stats.hp > 0 ? static_cast<float>(m->shown_hp) / stats.hp : 0.0f;
    inset_frame(kGrey, x + 80, y + 28, 80, 16, alpha);
    battle_gauge(x + 84, y + 32, 72, 8, kGreen, alpha, full, fraction);
    icon_draw(32, x + 168, y + 36, -1, -1, alpha);
    // Icons wrap after six: index 7 is column 1 of row 1, at x + 104, y + 68.
    for (int32_t k = 0; k < m->energy; ++k)
        icon_draw(56, x + 88 + 16 * (k % kEnergyPerRow), y + 52 + 16 * (k / kEnergyPerRow), 16, 16, alpha);
}

void draw_command_menu(const BattleState& b) {
    static MenuList list;
    MonsterMask owner = b.menu_owner;
    int32_t side = 0, slot = 0;
    if (!battle_mask_pop(&owner, &side, &slot) || battle_monster(side, slot)->unit_mon == nullptr) return;
    // The list is static and keeps its entries between frames, so the last frame's must be hidden
    // before this frame's menus are built.
    menu_list_hide_all(&list);
    const int8_t* fades = b.window_alpha;
    if (fades[kWindowMenu] != 0) battle_menu_build(&list, side, slot, kMenuMain, 0, level_of(fades[kWindowMenu]));
    if (fades[kWindowSubA] != 0) battle_menu_build(&list, side, slot, kMenuSubA, 1, level_of(fades[kWindowSubA]));
    // Menu 3 is tested first because it takes over menu 2's fade; while it shows, menu 2's own
    // value is ignored.
    if (fades[kWindowSubC] != 0) {
        // Menu 2 fades out as menu 3 fades in.
        battle_menu_build(&list, side, slot, kMenuSubC, 0, level_of(fades[kWindowSubC]));
        // This is 128 less menu 3's level, reached by wrapping to a byte: a fade of 32 gives -160,
        // which becomes 96, and the full value -128 gives 0.
        battle_menu_build(&list, side, slot, kMenuSubB, 1, static_cast<uint8_t>(-128 - fades[kWindowSubC]));
    } else if (fades[kWindowSubB] != 0) {
        battle_menu_build(&list, side, slot, kMenuSubB, 1, level_of(fades[kWindowSubB]));
    }
    // A hidden owner stops the drawing, not the building.
    if (battle_window_owner_shown(b.menu_owner)) menu_list_draw(&list, kMenuX, kMenuY, 0, 1);
}

// Packs red in the top byte down to alpha in the lowest: colour 00 80 80 with alpha 0x40 becomes
// 0x00808040.
uint32_t box_colour(Rgb c, uint8_t alpha) {
    return static_cast<uint32_t>(c.r) << 24 | static_cast<uint32_t>(c.g) << 16 | static_cast<uint32_t>(c.b) << 8 | alpha;
}

// Shows one side's unit with a cursor on the chosen monster or, in the item phase, on the chosen
// row. The fade and cursor steps run even while the owner is hidden, so the screen is up to date
// when it is shown again.
void draw_information(BattleState& b) {
    const int32_t side = static_cast<int32_t>(b.cmd_side);
    const BattleUnit* unit = unit_get(side, battle_side_unit(side));
    // mon is a column number and is checked here before it indexes kColumnSlot.
    if (unit == nullptr || b.mon >= static_cast<uint32_t>(kBattleSlots)) return;
    const int32_t slot = kColumnSlot[b.mon];
    const uint8_t alpha_b = level_of(b.window_alpha[kWindowSubB]);
    const uint8_t alpha_c = level_of(b.window_alpha[kWindowSubC]);
    const bool shown = battle_window_owner_shown(b.menu_owner) != 0;
    // The unit as the battle has it: a fused monster shows as such.
    BattleUnit copy = *unit;
    for (int32_t k = 0; k < kBattleSlots; ++k) {
        const BattleMonster* m = battle_monster(side, k);
        copy.monster[k] = m->unit_mon != nullptr ? *m->unit_mon : BattleUnitMonster{};
        // The id 0xFFFF marks an empty slot in the copy.
        if (m->unit_mon == nullptr) copy.monster[k].id = 0xFFFF;
    }
    if (shown) hud_draw_unit_panel(&copy, kPanelX, kPanelY, slot, b.pick, alpha_b);
    int32_t name = -1, description = -1;
    hud_item_text_ids(&copy.monster[slot], b.pick, b.info_row, &name, &description);
    // The item panel needs both texts; without either one it fades out as if the phase had ended.
    const bool item = b.phase == kPhaseInfoItem && name >= 0 && description >= 0;
    if (item && b.item_panel_alpha < kPanelFull) b.item_panel_alpha = static_cast<uint8_t>(b.item_panel_alpha + kPanelStep);
    if (!item && b.item_panel_alpha > 0) b.item_panel_alpha = static_cast<uint8_t>(b.item_panel_alpha - kPanelStep);
    if (b.item_panel_alpha != 0 && shown)
        hud_draw_item_panel(b.pick, b.info_row, name, description,
                            static_cast<uint8_t>(alpha_c * b.item_panel_alpha / kPanelFull));
    if (shown) {
        if (b.phase == kPhaseInfoItem) hud_draw_marker_anchored(0, 24, 258, 24, 80, alpha_b);
        else hud_draw_marker_anchored(1, 29, 346, 254, 80, alpha_b);
    }
    // While the cursor is still travelling, info_rect keeps its old value, so a new choice is
    // taken up once the current move has ended.
    if (cursor_box_is_moving(kCursorGroup)) return;
    // Left, top, width and height. Column 2 puts the box at x = 29 + 174 = 203; in the item phase,
    // row 3 puts it at y = 254 + 84 = 338.
    const int32_t next[4] = {b.phase == kPhaseInfoItem ? 22 : 29 + 87 * static_cast<int32_t>(b.mon),
                             b.phase == kPhaseInfoItem ? 254 + 28 * b.info_row : 346,
                             b.phase == kPhaseInfoItem ? 268 : 80, b.phase == kPhaseInfoItem ? 32 : 80};
    const int32_t* prev = b.info_rect;
    const Rgb colour = side == 1 ? Rgb{0x80, 0x00, 0x80} : Rgb{0x00, 0x80, 0x80};
    // The box is drawn 2 pixels inside the rectangle on each edge, so the sizes lose 4.
    cursor_box_move(kCursorGroup, prev[0] + 2, prev[1] + 2, prev[2] - 4, prev[3] - 4, next[0] + 2, next[1] + 2,
                    next[2] - 4, next[3] - 4, box_colour(colour, shown ? alpha_b : 0));
    // Stored as the starting point of the next move. With an unchanged choice the box moves onto
    // itself.
    std::copy(next, next + 4, b.info_rect);
}

void draw_status_windows(const BattleState& b) {
    const uint8_t alpha = level_of(b.status_alpha);
    const int32_t bottom = battle_window_mirror();
    for (int32_t side = 0; side < kBattleSides; ++side) {
        // The scroll lifts the top side's windows alone; the bottom side stays put.
        const int32_t y = side == bottom ? kStatusBottomY : kStatusTopY - b.status_scroll;
        for (int32_t slot = 0; slot < kBattleSlots; ++slot)
            status_window(kStatusX[slot], y, side, slot, alpha, side == bottom);
    }
}

// Draws the name of the acting monster's move, or a fixed word, over that monster's status column.
// With no owner, no monster or no text, nothing is drawn.
void draw_banner(const BattleState& b) {
    MonsterMask owner = b.info_owner;
    int32_t side = 0, slot = 0;
    if (!battle_mask_pop(&owner, &side, &slot)) return;
    const BattleMonster* m = battle_monster(side, slot);
    if (m == nullptr || m->unit_mon == nullptr) return;
    int32_t id = -1;
    // The low seven bits choose the text. The top bit is about placement and is read in
    // battle_banner_top.
    switch (b.banner & 0x7F) {
        case 0: id = monster_text_id(m->unit_mon->id, kMessageArtName + m->unit_mon->id); break;
        case 1: id = monster_text_id(m->unit_mon->id, kMessageSpecialName + m->unit_mon->id); break;
        // The skill indexes the monster's cards, so a value outside 0 to 2 becomes -1 and ends in
        // no text.
        case 2: id = b.skill >= 0 && b.skill < kBattleSlots ? kMessageCardName + m->unit_mon->stats.card[b.skill].skill : -1; break;
        case 3: id = kMessageCardWord; break;
        default: return;
    }
    uint16_t codes[kGlyphs];
    const int32_t n = id >= 0 ? text_get_message(kGlyphs, codes, id) : 0;
    if (n <= 0) return;
    float w = 0, h = 0;
    text_measure(n, codes, &w, &h, kGlyph, -1, 0);
    const uint8_t alpha = level_of(b.banner_alpha);
    const float win_w = std::min(w + 16, static_cast<float>(kBannerMaxW));
    const float left = kBannerCentreX[slot] - win_w / 2;
    const float top = static_cast<float>(battle_banner_top(side));
    frame(kStyleFrame, left, top, win_w, h + 8, alpha);
    // A text 220 wide is drawn at 176 / 220 * 24 = 19.2, which fits the widest window's margins.
    const float glyph = w > kBannerTextMaxW ? kBannerTextMaxW / w * kGlyph : kGlyph;
    text_draw_color_sized(rgba_of(kGrey, alpha).c, n, codes, left + 8, top + 4, glyph, -1, 0);
}

// The result windows' numbers in the status window's small digits: 16 x 18, 10 apart
// (the small font steps by width less overlap).
void result_number(Rgb colour, uint8_t alpha, int32_t digits, int32_t x, int32_t y, int32_t value) {
    font_small_printf_color(0, rgba_of(colour, alpha).c, "%*d", x, y, kMaxHpGlyphW, kMaxHpGlyphH,
                            kMaxHpGlyphW - kHpAdvance, digits, value);
}

// A changed value of the result windows: old in grey, an arrow, new in red.
void changed_row(int32_t x, int32_t row, int32_t before, int32_t now, uint8_t alpha) {
    if (before == now) return;
    result_number(kGrey, alpha, 4, x + 32, row, before);
    icon_draw_rotated(58, 0, rgba_of(kGrey, alpha).c, x + 108, row + 8, 16, 16, kHalfPi);
    result_number(kRed, alpha, 4, x + 116, row, now);
}

// The level isn't stored with the entry but worked out from the experience, so the two numbers
// always agree.
void level_and_exp(int32_t x, int32_t y, int32_t exp, uint8_t alpha) {
    icon_draw(63, x + 20, y + 48, 24, 24, alpha);
    result_number(kCyan, alpha, 2, x + 32, y + 40, level_from_exp(exp));
    icon_draw(64, x + 88, y + 48, 24, 24, alpha);
    result_number(kCyan, alpha, 5, x + 100, y + 40, exp);
}

void name_lines(int32_t x, int32_t y, int32_t lines, int32_t name_id, uint8_t alpha) {
    for (int32_t k = 0; k < lines; ++k)
        battle_line(12, x + 10, y + 36 + 24 * k, x + 182, y + 36 + 24 * k, kGrey, alpha);
    // The shadow is drawn first, 2 pixels right and down, so that the name covers it.
    draw_message(name_id, kShadow, alpha, x + 96 + 2, y + 10, kGlyph, kNameMaxW, true);
    draw_message(name_id, kGrey, alpha, x + 96, y + 8, kGlyph, kNameMaxW, true);
}

void blink_level_up(int32_t x, int32_t y, uint8_t alpha) {
    // Pulse and window fade multiply: pulse 128 at alpha 128 gives 128, and pulse 64 gives 64. The
    // mark thus fades out along with its window.
    icon_draw(72, x + 96, y - 14, -1, -1, static_cast<uint8_t>(battle_state().pulse / 2 * alpha / 64));
}

// Compares side 0's marshal entry saved in marshal_before with the current one. Level and
// experience are printed from the saved entry; the rows below show what changed.
void marshal_result(uint8_t alpha) {
    const BattleUnit* unit = side_unit(0);
    const Formation* team = side_team(0);
    if (unit == nullptr || team == nullptr || unit->marshal == nullptr) return;
    const int32_t x = kResultMarshalX, y = kResultMarshalY;
    const MarshalEntry& before = battle_side(0).marshal_before;
    const MarshalEntry& now = *unit->marshal;
    frame(kStyleFrame, x, y, 192, 140, alpha);
    name_lines(x, y, 4, kMessageMarshalName + team->marshal, alpha);
    level_and_exp(x, y, before.exp, alpha);
    // These values are packed two to a byte, so each is taken out by its half: a life_action of
    // 0x53 gives 3 in the second row and 5 in the third.
    const int32_t rows[3][2] = {{before.battle >> 4, now.battle >> 4},
                                {before.life_action & 0x0F, now.life_action & 0x0F},
                                {before.life_action >> 4, now.life_action >> 4}};
    const int32_t icons[3] = {57, 52, 56};
    for (int32_t k = 0; k < 3; ++k) {
        // An unchanged value leaves its line blank; the rows below keep their places.
        if (rows[k][0] == rows[k][1]) continue;
        icon_draw(icons[k], x + 20, y + 72 + 24 * k, 24, 24, alpha);
        changed_row(x, y + 64 + 24 * k, rows[k][0], rows[k][1], alpha);
    }
    // The mark appears when the level from the current experience is above the one in
    // marshal_stats.
    if (level_from_exp(now.exp) > unit->marshal_stats.level) blink_level_up(x, y, alpha);
}

// Does for a monster what marshal_result does for the marshal. A monster without a roster entry
// has nothing to compare and gets no window.
void monster_result(int32_t x, int32_t slot, uint8_t alpha) {
    const BattleMonster* m = battle_monster(0, slot);
    if (m == nullptr || m->unit_mon == nullptr || m->unit_mon->roster == nullptr) return;
    const int32_t y = kResultMonsterY;
    const RosterEntry& before = battle_side(0).roster_before[slot];
    const RosterEntry& now = *m->unit_mon->roster;
    frame(kStyleFrame, x, y, 192, 160, alpha);
    name_lines(x, y, 5, monster_text_id(m->unit_mon->id, kMessageMonsterName + m->unit_mon->id), alpha);
    level_and_exp(x, y, before.exp, alpha);
    const int32_t rows[4][2] = {{before.hp, now.hp},
                                {before.attack, now.attack},
                                {before.defence, now.defence},
                                {before.energy >> 4, now.energy >> 4}};
    const int32_t icons[4] = {52, 54, 55, 56};
    for (int32_t k = 0; k < 4; ++k) {
        if (rows[k][0] == rows[k][1]) continue;
        icon_draw(icons[k], x + 20, y + 72 + 24 * k, 24, 24, alpha);
        changed_row(x, y + 64 + 24 * k, rows[k][0], rows[k][1], alpha);
    }
    if (level_from_exp(now.exp) > m->unit_mon->stats.level) blink_level_up(x, y, alpha);
}

void draw_results(const BattleState& b) {
    const uint8_t alpha = level_of(b.result_alpha);
    marshal_result(alpha);
    for (int32_t slot = 0; slot < kBattleSlots; ++slot) monster_result(kStatusX[slot], slot, alpha);
}

void draw_score_window(const BattleState& b) {
    const uint8_t alpha = level_of(b.window_alpha[kWindowStart]);
    const int32_t x = kScoreX, y = kScoreY;
    const int32_t m = battle_window_mirror();
    frame(kStyleFrame, x, y, 320, 168, alpha);
    for (int32_t side = 0; side < kBattleSides; ++side) {
        // With mirror 0, side 0 takes the left column and side 1 the right, 160 pixels further;
        // mirror 1 swaps them.
        const int32_t column = x + 16 + 160 * (side == 0 ? m : 1 - m);
        // Without a marshal picture the column shows the first slot that has a monster, centred in
        // a frame of the same size: 96 wide, 16 in from the edge of 128.
        if (!battle_marshal_picture(side, column, y + 16, 128, 96, alpha)) {
            inset_frame(kYellow, column, y + 16, 128, 96, alpha);
            for (int32_t slot = 0; slot < kBattleSlots; ++slot)
                if (battle_monster_picture(side, slot, column + 16, y + 16, 96, 96, alpha)) break;
        }
        uint8_t codes[kGlyphs];
        const int32_t n = font_small_encode(0, kGlyphs, codes, "%6u", battle_side(side).score_shown);
        // Six glyphs at 24 would take 144 pixels, so they shrink to 124 / 6, about 20.7.
        const float glyph = n * 24.0f > 124.0f && n > 0 ? 124.0f / n : 24.0f;
        font_small_draw_codes_color(0, rgba_of(kGrey, alpha).c, n, codes, column + 2, y + 128, glyph, -1, 0);
    }
    icon_draw(kEmblemIcon, x + 160, y + 64, -1, -1, alpha);
}

}  // namespace

int battle_monster_picture(int32_t side, int32_t slot, float x, float y, float w, float h, uint8_t alpha) {
    const BattleMonster* m = battle_monster(side, slot);
    if (m == nullptr || m->unit_mon == nullptr) return 0;
    // The picture is 4 pixels smaller on each edge than its frame, which is drawn after it.
    battle_picture(kAssetPicture, m->unit_mon->id, 0, alpha, x + 4, y + 4, w - 8, h - 8, 0, 0, -1, -1);
    frame(kStyleInset, x, y, w, h, alpha);
    return 1;
}

int battle_slot_picture(int32_t side, int32_t slot, float x, float y, float w, float h, uint8_t alpha) {
    if (alpha == 0) return 0;
    return battle_monster_picture(side, slot, x, y, w, h, alpha);
}

// The 0 for a missing formation or picture is what lets the score window fall back to a monster.
int battle_marshal_picture(int32_t side, float x, float y, float w, float h, uint8_t alpha) {
    const Formation* team = side_team(side);
    if (team == nullptr || team->marshal > kMarshalPictureLast) return 0;
    battle_picture(kAssetGeneral, team->marshal, 0, alpha, x + 4, y + 4, w - 8, h - 8, 0, 0, -1, -1);
    inset_frame(kGrey, x, y, w, h, alpha);
    return 1;
}

// Reads the signed byte as unsigned. Full strength, 128, doesn't fit a signed byte and is stored
// as -128, which comes back here as 128.
int32_t battle_fade_level(int8_t alpha) { return static_cast<uint8_t>(alpha); }

// Shown is the default: without a hook, or with an empty mask, the answer is 1. Otherwise the hook
// decides by the side of the first monster in the mask.
int battle_window_owner_shown(MonsterMask mask) {
    const BattleState& b = battle_state();
    int32_t side = 0, slot = 0;
    if (b.battle_marker_hide_hook == nullptr || !battle_mask_pop(&mask, &side, &slot)) return 1;
    return b.battle_marker_hide_hook(side) == 0 ? 1 : 0;
}

int battle_window_mirror() {
    const BattleState& b = battle_state();
    // Keeps the low bit, so the answer is 0 or 1 and can be used directly as the number of the
    // bottom side.
    return b.battle_mirror_hook != nullptr ? (b.battle_mirror_hook() & 1) : 0;
}

// Keeps the banner clear of the status windows as they fade and scroll. At full fade the drop is
// 80 + 24 = 104: the top side's banner starts at 104, where its unscrolled window ends, and the
// bottom side's at 448 - 104 = 344. A top scroll of 64 halves the 80 and gives 64. With the
// banner's top bit set the windows are ignored, and the places are 24 and 424.
int32_t battle_banner_top(int32_t side) {
    const BattleState& b = battle_state();
    const bool bottom = side == battle_window_mirror();
    int32_t drop = kBannerMinDrop;
    if (!(b.banner & 0x80)) {
        const int32_t k = bottom ? 128 : 128 - b.status_scroll;
        drop = (battle_fade_level(b.status_alpha) * k / 128) * 80 / 128 + kBannerMinDrop;
    }
    return bottom ? kBannerBottomEdge - drop : drop;
}

void battle_windows_draw() {
    BattleState& b = battle_state();
    if (scene_get(-1) == kSceneTitle) {
        // On the title scene the battle's own windows are left out: either the marshal window
        // opens, or two small pictures are drawn in opposite corners.
        if (battle_open_marshal_window()) return;
        battle_picture(kAssetSystem, kDemoPictureSub, 0, 0x80, 16, 16, 192, 117, 0, 0, -1, -1);
        battle_picture(kAssetSystem, kDemoPictureSub, 0, 0x80, 432, 347, 192, 117, 0, 0, -1, -1);
        return;
    }
    draw_target_cursors(b);
    draw_command_menu(b);
    if (b.window_alpha[kWindowSubB] != 0 || b.window_alpha[kWindowSubC] != 0) draw_information(b);
    if (b.banner_alpha != 0) draw_banner(b);
    if (b.status_alpha != 0) draw_status_windows(b);
    if (b.result_alpha != 0) draw_results(b);
    if (b.window_alpha[kWindowStart] != 0) draw_score_window(b);
    // Comes after the information screen, which sets the box's course for this frame, and after
    // the other windows, so the cursor lies over them.
    cursor_box_draw(-1);
}
