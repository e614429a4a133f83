/*
 * Runs the base window for one frame: slides it in or out, settles purchases, and draws the panel,
 * the monster row and the cursor. map_hud_base_window() drives this. The phase in MapState decides
 * what is shown, while flags in the shared BaseWindow request single steps such as payment and
 * delivery. Its slot, sub, mmon and picks fields hold the selection, and gold_left is the balance
 * that refills, cards and healing are checked against. The price and permission functions read
 * that same selection, so it must be set before they are called.
 */
#include "port/core/src/game/map/map_base_window.h"

#include <cstring>

#include <cstdio>

#include "platform/base/trace_channels.h"
#include "port/core/src/game/draw/draw2d.h"
#include "port/core/src/game/hud/hud_labels.h"
#include "port/core/src/game/hud/hud_sprites.h"
#include "port/core/src/game/hud/hud_text.h"
#include "port/core/src/game/hud/hud_values.h"
#include "port/core/src/game/map/map_base_panel.h"
#include "port/core/src/game/map/map_labels.h"
#include "port/core/src/game/map/map_state.h"
#include "port/core/src/game/map/map_windows.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/save_ctx.h"

namespace {

// At -280 the panel lies exactly its own width left of the screen. The way to 16 is 296 pixels, a
// little over eleven steps of 26.4.
constexpr float kPanelIn = 16.0f, kPanelOut = -280.0f, kPanelStep = 26.4f;
constexpr float kScreenWidth = 640.0f, kPanelWidth = 280.0f;
// This is half of the panel gauge's full 3600, so a new tower starts with its gauge half filled.
constexpr int16_t kNewTowerReload = 1800;
constexpr uint8_t kAbilityBuildDiscount = 1, kAbilityShopDiscount = 2;
constexpr uint8_t kFacilityHospital = 4, kFacilityArmoury = 7;
constexpr uint8_t kAlphaFull = 128, kFadeStep = 16, kTextGrey = 96;
constexpr uint16_t kNoMonster = 0xFFFF;
constexpr uint8_t kNoSkill = 255;
// One field packs both values: the bits from 13 up hold the maximum uses and the low 13 bits the
// price of one use. 0x6064 means 3 uses at 100 gold each.
constexpr uint16_t kMaxUsesShift = 13, kRefillPriceMask = 0x1FFF;
constexpr int32_t kStyleFrame = 1, kStyleCell = 2;
constexpr int32_t kArrowsUpDown = 0, kArrowsSideways = 1;

// The values are grouped in tens by command, and those ending in 9 are the phases that pay()
// settles.
enum Phase : uint32_t {
    kMenu = 0, kSortieUnit = 10, kSortieTarget = 11, kBuildChoose = 20, kBuildConfirm = 22, kBuildDone = 29,
    kRefillUnit = 30, kRefillMonster = 31, kRefillCards = 32, kRefillConfirm = 33, kRefillDone = 39,
    kShopCards = 40, kShopConfirm = 41, kShopDone = 49, kHealUnit = 50, kHealMonsters = 51, kHealConfirm = 52,
    kHealDone = 59,
};

// The base number in the window must be valid, because the pointer is used without a test.
MapBase& open_base() { return *map_base_get(map_base_window().base); }

// A garrison entry is a number in its owner's unit list, so the owner is needed to find the unit.
// Slots that are out of range or empty give null, which callers have to expect.
MapUnit* garrison_unit(int32_t slot) {
    const MapBase& b = open_base();
    if (slot < 0 || slot >= kMapSlots || b.garrison[slot] == kMapNone) return nullptr;
    return map_unit(b.owner, b.garrison[slot]);
}

// The pointer leads into the selected monster's live stats, so a write through it changes the real
// card. The monster is the one at mmon in the unit at slot.
CardSlot* refill_card(int32_t row) {
    BattleUnitMonster* mon = base_slot_monster(map_base_window().mmon);
    if (mon == nullptr || mon->id == kNoMonster || row < 0 || row > 2) return nullptr;
    return &mon->stats.card[row];
}

// The whole garrison is searched, not just the selected unit, so one marshal with the ability is
// enough for a discount.
bool garrison_has_ability(uint8_t ability) {
    const MapBase& b = open_base();
    for (int32_t i = 0; i < b.garrison_count && i < kMapSlots; ++i) {
        const MapUnit* u = garrison_unit(i);
        if (u != nullptr && u->unit != nullptr && u->unit->marshal_def != nullptr &&
            u->unit->marshal_def->ability == ability)
            return true;
    }
    return false;
}

bool has_facility(const MapBase& b, uint8_t kind) { return b.facility[0] == kind || b.facility[1] == kind; }

// The phase tells what is being paid for, so it must still be the done phase when this runs.
// Building takes its price from the gold directly; the other three copy gold_left, the balance
// kept while picks were made.
void pay(MapState& m, BaseWindow& w) {
    MapBase& b = open_base();
    const int32_t before = m.gold;
    switch (m.phase) {
        case kBuildDone:
            m.gold -= base_build_price();
            if (w.sub < 2) {
                // Facility numbers start at 1 because 0 marks an empty place, so list entry 0
                // becomes facility 1. Here sub is the place, 0 or 1.
                b.facility[w.sub] = uint8_t(w.slot + 1);
                if (b.facility[w.sub] == kFacilityGroundTower || b.facility[w.sub] == kFacilityAirTower)
                    b.tower_reload[w.sub] = kNewTowerReload;
            }
            break;
        case kRefillDone:
            for (int32_t i = 0; i < 3; ++i)
                if (w.picks & (1u << i)) base_card_refill(i);
            m.gold = w.gold_left;
            break;
        case kShopDone: m.gold = w.gold_left; break;
        case kHealDone:
            for (int32_t i = 0; i < 3; ++i) {
                BattleUnitMonster* mon = base_slot_monster(i);
                // Bit i of picks stands for position i on screen, the same numbering that
                // monster_row() draws.
                if ((w.picks & (1u << i)) && mon != nullptr) mon->stats.hp_now = mon->stats.hp;
            }
            m.gold = w.gold_left;
            break;
        default: break;
    }
    if (trace_level(kTraceMap) >= 1)
        std::fprintf(stderr, "[map] base %d: phase %u paid %d gold, %d left\n", w.base, m.phase, before - m.gold,
                     m.gold);
}

// Clearing the picks at the end keeps a later delivery from adding the same cards again. The gold
// is not touched here, since pay() settles it.
void deliver(BaseWindow& w) {
    const MapBase& b = open_base();
    for (int32_t i = 0; i < 3; ++i)
        if ((w.picks & (1u << i)) && b.shop[i].card != kNoSkill) skill_card_add(b.shop[i].card);
    w.picks = 0;
}

void follow_panel(BaseWindow& w) {
    w.x = int32_t(w.fx);
    // The command box mirrors the panel from the right edge. With fx at 16 its base position is
    // 640 - 16 - 280 = 344, and with fx at -280 it is 640, just off the screen; half of cmd_fw is
    // added to either.
    w.cmd_fx = kScreenWidth - w.fx - kPanelWidth + w.cmd_fw * 0.5f;
    w.cmd_x = int32_t(w.cmd_fx);
}

// A garrison emptied by a sortie moves the cursor to a filled slot, or back to the menu.
void garrison_changed(MapState& m, BaseWindow& w) {
    const MapBase& b = open_base();
    if (m.phase == kSortieUnit || m.phase == kSortieTarget) {
        // A garrison changed by other means (the script, a respawn) is checked too.
        if (b.garrison_count == 0 || w.slot >= kMapSlots || b.garrison[w.slot] == kMapNone) w.flags |= kBaseSortieSeen;
        for (int32_t i = 0; i < b.garrison_count && i < kMapSlots; ++i) {
            const MapUnit* u = garrison_unit(i);
            if (u != nullptr && (u->flags & kUnitSortie)) w.flags |= kBaseSortieSeen;
        }
    }
    if ((w.flags & kBaseSortieSeen) == 0) return;
    // The flag is cleared before acting so that one change is handled once.
    w.flags &= ~kBaseSortieSeen;
    if (b.garrison_count == 0) {
        w.flags |= kBaseLayout;
        m.phase = kMenu;
    } else if (w.slot >= kMapSlots || b.garrison[w.slot] == kMapNone) {
        // The search goes down from the current slot: if 5 and 4 are empty and 3 is filled, the
        // cursor moves to 3.
        int32_t s = w.slot < kMapSlots ? w.slot : kMapSlots - 1;
        while (s > 0 && (s >= kMapSlots || b.garrison[s] == kMapNone)) --s;
        w.slot = uint8_t(s);
        // This only starts the move; cursor_step() advances it on each frame until it arrives.
        map_box_move_start(w.cursor_flags, w.cursor, "base window cursor");
    }
}

// The arrows around what the pad moves through in each phase.
void scroll_arrows(const MapState& m, const BaseWindow& w) {
    // The marker areas match the frames they surround: four cells of 64 make 256, three monster
    // frames 87 apart span 2 x 87 + 80 = 254, and two facility frames 87 + 80 = 167.
    const float x = float(w.x), y = float(w.y), h = float(w.h);
    switch (m.phase) {
        case kSortieUnit: case kRefillUnit: case kHealUnit:
            hud_draw_marker_anchored(kArrowsSideways, x + 13, y + 96, 256.0f, 96.0f, w.alpha);
            break;
        case kRefillMonster: case kHealMonsters:
            hud_draw_marker_anchored(kArrowsSideways, x + 13, y + h - 118, 254.0f, 80.0f, w.alpha);
            break;
        case kBuildChoose: hud_draw_marker_anchored(kArrowsSideways, x + 13, y + h - 118, 167.0f, 80.0f, w.alpha); break;
        case kRefillCards: hud_draw_marker_anchored(kArrowsUpDown, x + 8, y + 214, 24.0f, 80.0f, w.alpha); break;
        default: break;
    }
}

void cursor_step(const MapState& m, BaseWindow& w) {
    // The default target is the command row, 28 pixels per entry, so kind 2 lies at cmd_y + 64.
    // Phases without a case of their own keep it.
    int32_t t[4] = {w.cmd_x + 8, w.cmd_y + w.kind * 28 + 8, 120, 24};
    switch (m.phase) {
        case kSortieUnit: case kRefillUnit: case kHealUnit:
            // The box sits 2 pixels inside the 64 x 48 garrison cell. Slot 6 is column 2 of row 1
            // and gives x + 143, y + 146.
            t[0] = w.x + (w.slot % 4) * 64 + 15, t[1] = w.y + (w.slot / 4) * 48 + 98, t[2] = 60, t[3] = 44;
            break;
        case kBuildChoose: t[0] = w.x + w.sub * 87 + 15, t[1] = w.y + w.h - 116, t[2] = t[3] = 76; break;
        case kRefillMonster: case kHealMonsters:
            t[0] = w.x + w.mmon * 87 + 15, t[1] = w.y + w.h - 116, t[2] = t[3] = 76;
            break;
        case kRefillCards: t[0] = w.x + 8, t[1] = w.y + w.sub * 28 + 214, t[2] = 264, t[3] = 24; break;
        case kShopCards: t[0] = w.cmd_x + 8, t[1] = w.cmd_y + w.sub * 28 + 69, t[2] = 304, t[3] = 24; break;
        default: break;
    }
    // The target is worked out afresh each frame and used only during a move, so a moving box
    // follows a panel that moves too. Fading waits until the move is over.
    if (w.cursor_flags & kBoxMoving) {
        map_box_move_step(w.cursor_flags, w.cursor, t, "base window cursor");
    } else {
        const uint32_t p = m.phase;
        const bool done = p == kBuildDone || p == kRefillConfirm || p == kRefillDone || p == kShopConfirm ||
                          p == kShopDone || p == kHealConfirm || p == kHealDone;
        if (done) hud_step_down_u8(&w.cursor_alpha, 0, kFadeStep);
        else hud_step_up_u8(&w.cursor_alpha, kAlphaFull, kFadeStep);
    }
    // The cursor may not be more opaque than the panel, so it fades along with it while a sortie
    // target is chosen.
    if (w.cursor_alpha > w.alpha) w.cursor_alpha = w.alpha;
    w.cursor.outline.color[3] = w.cursor_alpha;
    hud_box_draw(&w.cursor);
}

// In these phases the monsters of the selected unit take the place of the facility row at the
// bottom of the panel.
bool monster_row_phase(uint32_t p) {
    return p == kSortieUnit || p == kRefillUnit || p == kRefillMonster || p == kRefillCards || p == kRefillConfirm ||
           p == kRefillDone || p == kHealUnit || p == kHealMonsters || p == kHealConfirm || p == kHealDone;
}

void monster_row(const MapState& m, BaseWindow& w) {
    // The cycle lasts 30 frames, 16 rising and 14 falling. At 5 per frame both parts are long
    // enough to cover the 64 steps between 64 and 128.
    if (game_frame_count() % 30 < 16) hud_step_up_u8(&w.blink, kAlphaFull, 5);
    else hud_step_down_u8(&w.blink, 64, 5);
    const bool healing = m.phase == kHealMonsters || m.phase == kHealConfirm;
    for (int32_t i = 0; i < 3; ++i) {
        const BattleUnitMonster* mon = base_slot_monster(i);
        uint8_t c[4] = {kAlphaFull, kAlphaFull, kAlphaFull, w.alpha};
        const float left = float(w.x + 13 + 87 * i), top = float(w.y + w.h - 118);
        const bool present = mon != nullptr && mon->id != kNoMonster;
        const int32_t price = base_heal_price(i);
        // A picked monster keeps full green while red and blue pulse. One that is not picked turns
        // dark when it needs no healing or costs more than gold_left.
        if (mon != nullptr && healing) {
            // An empty entry has nothing to heal, so its frame is dimmed like a healthy monster's.
            if (w.picks & (1u << i)) c[0] = c[2] = w.blink;
            else if (price == 0 || w.gold_left < price) c[0] = c[1] = c[2] = 64;
        }
        if (present) {
            map_monster_picture(mon->id, left + 4, top + 4, c);
            if (healing && price != 0) {
                // The price is yellow when the balance covers it and red when it does not, because
                // only the green part changes.
                const bool affordable = w.gold_left >= price;
                const uint8_t pc[4] = {128, uint8_t(affordable ? 128 : 16), 16, w.alpha};
                font_small_printf_color(0, pc, kFormatPrice, left + 12, top + 60, 16.0f, 16.0f, 4.0f, price);
            }
        }
        // The frame goes over the picture, in the picture's colour.
        window_draw_color(kStyleCell, c, left, top, 80.0f, 80.0f);
        if (present) map_hp_bar(mon->stats.hp_now, mon->stats.hp, left + 4, float(w.y + w.h - 26));
        window_draw(kStyleCell, left, float(w.y + w.h - 30), 80.0f, 16.0f, kAlphaFull);
    }
}

void draw_panel(const MapState& m, BaseWindow& w) {
    window_draw(kStyleFrame, float(w.x), float(w.y), float(w.w), float(w.h), w.alpha);
    // These phases show card details where the base's comment would be, so the comment is switched
    // off for them.
    const bool cards = m.phase == kShopCards || m.phase == kRefillMonster || m.phase == kRefillCards ||
                       m.phase == kRefillConfirm;
    // The last 0 selects the default comment offset of 212.
    const BasePanelPlace at{w.x, w.y, w.h, w.alpha, true, !cards, 0};
    map_base_panel_draw(open_base(), at);
    if (monster_row_phase(m.phase)) monster_row(m, w);
    else map_base_facility_row(open_base(), at);
    const uint8_t text[4] = {kTextGrey, kTextGrey, kTextGrey, w.alpha};
    if (!cards) return;
    if (m.phase == kShopCards) {
        font_small_printf_color(0, text, kLabelProperty, float(w.x + 82), float(w.y + 193), 18.0f, 18.0f, 4.0f);
        // Other phases use sub for facility places and card rows, so it is checked against the
        // three shop entries before it serves as an index.
        const MapBase::ShopEntry& e = open_base().shop[w.sub < 3 ? w.sub : 0];
        if (e.card == kNoSkill) return;
        icon_draw(hud_card_icon(e.card), float(w.x + 20), float(w.y + 224), 24.0f, 24.0f, w.alpha);
        hud_draw_text_fit(float(w.x + 36), float(w.y + 212), 9, 24.0f, text, 1362 + e.card);
        hud_draw_text_box(float(w.x + 8), float(w.y + 236), 4, 12, 22, text, 2073 + e.card);
        return;
    }
    font_small_printf_color(0, text, kLabelItem, float(w.x + 116), float(w.y + 193), 18.0f, 18.0f, 4.0f);
    const BattleUnitMonster* mon = base_slot_monster(w.mmon);
    if (mon == nullptr || mon->id == kNoMonster) return;
    for (int32_t r = 0; r < 3; ++r) {
        const CardSlot& card = mon->stats.card[r];
        if (card.skill == kNoSkill) continue;
        // base_refill_allowed() looks at the monster at mmon, the same one whose cards are listed
        // here. A full card or one beyond the balance is darker, and a picked card is green in
        // either case.
        const uint8_t g = base_refill_allowed(r) ? kTextGrey : 48;
        uint8_t c[4] = {g, g, g, w.alpha};
        if (w.picks & (1u << r)) c[0] = 64, c[1] = 128, c[2] = 64;
        const int32_t icon = hud_card_icon(card.skill);
        icon_draw_color(icon, c, float(w.x + 20), float(w.y + 226 + 28 * r), 24.0f, 24.0f);
        if (icon == 65 || icon == 67)
            font_small_printf_color(0, c, "%d", float(w.x + 32), float(w.y + 220 + 28 * r), 18.0f, 18.0f, 4.0f, card.uses);
        else
            font_small_printf_color(0, c, kLabelNoCount, float(w.x + 32), float(w.y + 220 + 28 * r), 18.0f, 18.0f, 4.0f);
        hud_draw_text_fit(float(w.x + 52), float(w.y + 214 + 28 * r), 9, 24.0f, c, 1362 + card.skill);
    }
    // The price appears just for the row under the cursor, and only if that card can be refilled
    // now.
    if (m.phase == kRefillCards && base_refill_allowed(w.sub)) {
        const uint8_t gold[4] = {128, 128, 16, w.alpha};
        font_small_printf_color(0, gold, kFormatPrice, float(w.x + 188), float(w.y + 298), 20.0f, 20.0f, 4.0f,
                                base_refill_price(w.sub));
    }
}

}  // namespace

// The position is the place on screen, from 0 to 2, and hud_toggle01() turns it into the array
// index, so callers should not index the monsters themselves. A result that is not null can still
// be an entry without a monster, which is why callers also test the id.
BattleUnitMonster* base_slot_monster(int32_t position) {
    MapUnit* u = garrison_unit(map_base_window().slot);
    if (u == nullptr || u->unit == nullptr || position < 0 || position > 2) return nullptr;
    return &u->unit->monster[hud_toggle01(position)];
}

uint16_t base_build_price() {
    const BaseWindow& w = map_base_window();
    const MapState& m = map_get_state();
    const int32_t p = w.slot < kFacilityKinds ? m.build_prices[w.slot] : 0;
    // The discount takes a quarter off and rounds down: 250 becomes 750 / 4 = 187.
    return uint16_t(garrison_has_ability(kAbilityBuildDiscount) ? p * 3 / 4 : p);
}

int32_t base_heal_price(int32_t position) {
    const BattleUnitMonster* mon = base_slot_monster(position);
    if (mon == nullptr || mon->id == kNoMonster) return 0;
    // Healing costs one gold for each missing point: 220 of 300 costs 80. A healthy monster costs
    // 0, which monster_row() takes to mean that there is nothing to heal.
    return int32_t(mon->stats.hp) - int32_t(mon->stats.hp_now);
}

int32_t base_refill_price(int32_t row) {
    const CardSlot* card = refill_card(row);
    if (card == nullptr || card->skill == kNoSkill) return 0;
    const SkillDef* s = skill_def_get(card->skill);
    if (s == nullptr) return 0;
    const uint8_t max_uses = uint8_t(s->refill_uses >> kMaxUsesShift);
    // A full card costs 0, and base_refill_allowed() refuses a price of 0. With 1 of 3 uses left
    // at 100 gold each, the result is 2 x 100 = 200.
    if (card->uses == max_uses) return 0;
    return int32_t(s->refill_uses & kRefillPriceMask) * uint8_t(max_uses - card->uses);
}

// This restores the uses to the maximum without charging for them; pay() calls it for each picked
// row and then sets the gold.
void base_card_refill(int32_t row) {
    CardSlot* card = refill_card(row);
    if (card == nullptr || card->skill == kNoSkill) return;
    if (const SkillDef* s = skill_def_get(card->skill)) card->uses = uint8_t(s->refill_uses >> kMaxUsesShift);
}

int32_t base_card_price(int32_t base, int32_t entry) {
    if (base < 0 || base >= kMapBases || entry < 0 || entry > 2) return 0;
    const int32_t p = map_base_get(base)->shop[entry].price;
    // The price belongs to the base passed in, but the discount depends on the garrison of the
    // open one.
    return garrison_has_ability(kAbilityShopDiscount) ? p * 3 / 4 : p;
}

bool base_build_allowed() {
    const BaseWindow& w = map_base_window();
    const MapBase& b = open_base();
    // A base holds each facility kind at most once, so a kind found in either place is refused.
    // Building has no picks to add up, which is why the gold itself is compared.
    return !has_facility(b, uint8_t(w.slot + 1)) && map_get_state().gold >= base_build_price();
}

bool base_refill_allowed(int32_t row) {
    const int32_t price = base_refill_price(row);
    return price != 0 && map_base_window().gold_left >= price;
}

bool base_card_allowed(int32_t entry) {
    const BaseWindow& w = map_base_window();
    // An empty shop row costs nothing, and buying it would put card 255 into the
    // stock: it is refused like a card the player cannot afford.
    if (entry < 0 || entry > 2 || open_base().shop[entry].card == kNoSkill) return false;
    // Picked cards are not in the stock yet, so each one reserves a place. With two marked, at
    // least three places must be free before another card may be picked.
    const int32_t marked = __builtin_popcount(w.picks & 7u);
    return w.gold_left >= base_card_price(w.base, entry) && skill_card_count() < kSkillStockPlaces - marked;
}

bool base_heal_allowed(int32_t position) {
    const BattleUnitMonster* mon = base_slot_monster(position);
    if (mon == nullptr || mon->id == kNoMonster) return false;
    return mon->stats.hp_now != mon->stats.hp && map_base_window().gold_left >= base_heal_price(position);
}

bool base_command_available(int32_t kind) {
    const MapBase& b = open_base();
    // Without a garrison every command is unavailable, whatever the base has built.
    if (b.garrison_count == 0) return false;
    switch (kind) {
        case 0: return true;
        case 1: return map_get_state().mission != 0;
        case 2: return has_facility(b, kFacilityArmoury);
        case 3: return b.shop_flags >= kShopOpen || has_facility(b, kFacilityShop);
        case 4: return has_facility(b, kFacilityHospital);
        default: return false;
    }
}

// The order of the steps matters: the slide fixes the positions, payments and garrison changes
// update the data, and only then is anything drawn.
void map_hud_base_window() {
    MapState& m = map_get_state();
    BaseWindow& w = map_base_window();
    if (w.flags & kBaseOpening) {
        // A false result means that the slide has arrived. The cursor setup flag raised here is
        // handled further down in the same frame.
        if (!hud_step_up_f32(&w.fx, kPanelIn, kPanelStep)) {
            w.flags = (w.flags & ~kBaseOpening) | kBaseCursorSetup;
            map_guard_end("base window opens");
        }
        follow_panel(w);
        const int32_t rect[4] = {w.cmd_x, w.cmd_y, w.cmd_w, w.cmd_h};
        // Current and target rectangles are set alike so that the cursor has no move of its own
        // while the window slides in.
        for (int32_t k = 0; k < 4; ++k) w.cursor.rect[k] = w.cursor.target[k] = rect[k];
        w.cursor.pos[0] = w.cmd_fx + 8.0f - 320.0f;
    }
    if (w.flags & kBaseClosing) {
        if (!hud_step_down_f32(&w.fx, kPanelOut, kPanelStep)) {
            w.flags &= ~(kWinShown | kBaseClosing);
            m.phase = kMenu;
            // The selection goes back to its starting values for the next opening, with mmon on
            // the middle of the three monsters.
            w.slot = w.sub = 0;
            w.mmon = 1;
            map_minimap().flags |= kWinShown | kMiniFadeIn;
            map_guard_end("base window closes");
            map_window_trace("base window", "closed", w.base);
        }
        follow_panel(w);
    }
    // This follows the slide because the box is built from cmd_x, which follow_panel() has just
    // brought to its final value.
    if (w.flags & kBaseCursorSetup) {
        hud_box_init(&w.cursor, w.cmd_x + 8, w.cmd_y + w.kind * 28 + 8, 120, 24);
        w.flags &= ~kBaseCursorSetup;
    }
    // Payment has to come before delivery: refills and healing read the picks, and deliver()
    // clears them.
    if (w.flags & kBasePay) {
        pay(m, w);
        w.flags &= ~kBasePay;
    }
    if (w.flags & kBaseDeliver) {
        deliver(w);
        w.flags &= ~kBaseDeliver;
    }
    // Correcting the slot before drawing keeps the monster row and the cursor from using a place
    // that has just been emptied.
    garrison_changed(m, w);
    // The panel fades out while a sortie target is chosen and comes back in every other phase.
    if (m.phase == kSortieTarget) hud_step_down_u8(&w.alpha, 0, kFadeStep);
    else hud_step_up_u8(&w.alpha, kAlphaFull, kFadeStep);
    draw_panel(m, w);
    if (open_base().owner != 0) {
        // Another side's base shows the panel only; a cursor move that a captured
        // base left running still has to arrive, or the guard would hold the pad.
        if (w.cursor_flags & kBoxMoving) {
            w.cursor_flags &= ~kBoxMoving;
            map_guard_end("base window cursor");
        }
        return;
    }
    map_hud_base_menu();
    scroll_arrows(m, w);
    // The cursor is drawn last so that it lies over the panel, the menu and the arrows.
    cursor_step(m, w);
}
