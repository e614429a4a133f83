/*
 * Holds the four battle menus in one shared table and turns a monster's state into their enabled
 * bits and texts. battle_menu_build gets a bit mask from the helper for the chosen menu, stores
 * each bit in the table and sends the seven items to the menu list. The press and enabled queries
 * read that same table, so the menu has to be built for the current monster before their answers
 * fit it.
 */
#include "port/core/src/game/battle/battle_menus.h"

#include "platform/input/pad_status.h"
#include "port/core/src/game/battle/battle_targets.h"
#include "port/core/src/game/draw/draw2d.h"
#include "port/core/src/game/draw/text_draw.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/gamedata/textbank.h"

namespace {

using MaxUses = BitField<13, 3>;  // SkillDef::refill_uses

constexpr int32_t kCardNameMessage = 1362;  // + the skill id
constexpr int32_t kStyleShift = 1;
constexpr uint8_t kStyleBack = 1;
constexpr uint8_t kStylePage = 3;
constexpr uint8_t kStylePlain = 0;
constexpr int32_t kInfoItemView = 4;
constexpr int32_t kInfoItemSide = 5;
constexpr int32_t kInfoItemBack = 6;
// The information screen's columns show slots 1, 0 and 2.
constexpr int32_t kColumnSlot[3] = {1, 0, 2};

// Bit 0 of the flags is the enabled bit, so styles sit one bit higher: style 3 is stored as 6,
// becomes 7 when enabled, and item_style reads 3 from both.
constexpr uint8_t style(uint8_t s) { return static_cast<uint8_t>(s << kStyleShift); }

uint8_t item_style(const BattleMenuItem& item) { return static_cast<uint8_t>(item.flags >> kStyleShift); }
bool has_label(const BattleMenuItem& item) { return item.label != nullptr && !(item.text & kMenuTextEmpty); }

uint32_t command_bits(int32_t side, int32_t slot) {
    if (!battle_monster_can_act(side, slot)) return 0;
    // Silence leaves just attack and info, so the special and card checks are not even made.
    if (battle_status_summary(side, slot) & (1u << kStatusSilence)) return 1u << kItemAttack | 1u << kItemInfo;
    uint32_t bits = 1u << kItemAttack | 1u << kItemInfo | 1u << kItemEscape | 1u << kItemDefend | 1u << kItemWait;
    if (battle_special_ready(side, slot, nullptr) != 0) bits |= 1u << kItemSpecial;
    if (battle_cards_usable(side, slot, nullptr) != 0) bits |= 1u << kItemCards;
    return bits;
}

// The card items' labels: the uses left (or "- " without a limit) and the card's name.
uint32_t card_bits(int32_t side, int32_t slot) {
    uint32_t with_bystanders = 0;
    const uint32_t usable = battle_cards_usable(side, slot, &with_bystanders);
    BattleState& b = battle_state();
    const BattleMonster* m = battle_monster(side, slot);
    for (int32_t i = 0; i < kBattleCardLabels; ++i) {
        BattleMenuItem& item = battle_menu_items[kMenuCards][i];
        item.label = b.card_labels[i];
        // Each label starts as empty, so a slot without a card, or with one that may not be shown,
        // does not keep the text of the monster built before.
        item.text = kMenuTextEmpty;
        const SkillDef* def = m != nullptr ? battle_card_def(*m, i) : nullptr;
        // Cards reported only in with_bystanders get their name written, yet the returned mask
        // leaves them disabled.
        if (def == nullptr || !((usable | with_bystanders) & (1u << i))) continue;
        const CardSlot& card = m->unit_mon->stats.card[i];
        uint16_t* glyphs = b.card_labels[i];
        int32_t count = MaxUses::get(def->refill_uses) != 0
                            ? text_printf(kBattleCardLabelGlyphs, glyphs, 0, "%d ", card.uses)
                            : text_printf(kBattleCardLabelGlyphs, glyphs, 0, "- ");
        // The name follows the uses prefix in the same buffer, so the room passed on shrinks by
        // the glyphs already written.
        count += text_get_message(kBattleCardLabelGlyphs - count, glyphs + count, kCardNameMessage + card.skill);
        item.text = static_cast<uint16_t>(kMenuTextGlyphs | count);
    }
    // Bit 3 is the Back item, which stays available with no usable card: usable cards 0 and 2 give
    // binary 1101.
    return usable | 1u << 3;
}

uint32_t info_bits() {
    const BattleState& b = battle_state();
    // b.mon counts screen columns, not slots: column 0 shows slot 1, and the remainder keeps the
    // index inside the three entries.
    const int32_t shown = kColumnSlot[b.mon % 3];
    const bool filled = battle_slot_filled(static_cast<int32_t>(b.cmd_side), shown) != 0;
    uint32_t bits = 0;
    for (int32_t i = 0; i < kBattleMenuItems; ++i) {
        const BattleMenuItem& item = battle_menu_items[kMenuInfo][i];
        if (!has_label(item)) continue;
        const uint8_t s = item_style(item);
        if (s == kStyleBack || s == kStylePage || (s == kStylePlain && filled)) bits |= 1u << i;
    }
    // Side and Back stay on for an empty slot so that the player can leave it; only the details
    // view needs a monster.
    bits |= 1u << kInfoItemSide | 1u << kInfoItemBack;
    if (!filled) bits &= ~(1u << kInfoItemView);
    return bits;
}

uint32_t detail_bits() {
    uint32_t bits = 0;
    for (int32_t i = 0; i < kBattleMenuItems; ++i) {
        const BattleMenuItem& item = battle_menu_items[kMenuDetails][i];
        if (has_label(item) && item_style(item) == kStyleBack) bits |= 1u << i;
    }
    return bits;
}

}  // namespace

// Rows follow BattleMenu, and the first row follows CommandItem, because the enabled masks are
// shifts by these indices; reordering entries means changing the enums too. A non-null label is
// also what makes an item count as present, even where the message id supplies the drawn text. The
// three card entries start empty and are filled by card_bits.
BattleMenuItem battle_menu_items[kBattleMenuCount][kBattleMenuItems] = {
    {
        {kPadButtonA, style(0), "Attack", 53},
        {kPadTriggerZ, style(4), "Special", 54},
        {kPadButtonX, style(2), "Cards", 55},
        {kPadButtonY, style(3), "Info", 56},
        {kPadTriggerL, style(5), "Escape", 57},
        {kPadTriggerR, style(6), "Defend", 58},
        {kPadButtonB, style(1), "Wait", 59},
    },
    {
        {kPadButtonA, style(0), nullptr, kMenuTextEmpty},
        {kPadButtonY, style(3), nullptr, kMenuTextEmpty},
        {kPadButtonX, style(2), nullptr, kMenuTextEmpty},
        {kPadButtonB, style(1), "Back", 60},
        {0, style(0), nullptr, kMenuTextEmpty},
        {0, style(0), nullptr, kMenuTextEmpty},
        {0, style(0), nullptr, kMenuTextEmpty},
    },
    {
        {0, style(0), nullptr, kMenuTextEmpty},
        {0, style(0), nullptr, kMenuTextEmpty},
        {0, style(0), nullptr, kMenuTextEmpty},
        {0, style(0), nullptr, kMenuTextEmpty},
        {kPadButtonA, style(0), "Details", 61},
        {kPadButtonY, style(3), "Side", 62},
        {kPadButtonB, style(1), "Back", 63},
    },
    {
        {0, style(0), nullptr, kMenuTextEmpty},
        {0, style(0), nullptr, kMenuTextEmpty},
        {0, style(0), nullptr, kMenuTextEmpty},
        {0, style(0), nullptr, kMenuTextEmpty},
        {0, style(0), nullptr, kMenuTextEmpty},
        {0, style(0), nullptr, kMenuTextEmpty},
        {kPadButtonB, style(1), "Back", 64},
    },
};

void battle_menu_build(MenuList* list, int32_t side, int32_t slot, int32_t menu, int32_t column, uint8_t alpha) {
    if (menu < 0 || menu >= kBattleMenuCount) return;
    uint32_t bits = 0;
    switch (menu) {
        case kMenuCommand: bits = command_bits(side, slot); break;
        case kMenuCards: bits = card_bits(side, slot); break;
        case kMenuInfo: bits = info_bits(); break;
        default: bits = detail_bits(); break;
    }
    for (int32_t i = 0; i < kBattleMenuItems; ++i) {
        BattleMenuItem& item = battle_menu_items[menu][i];
        const int32_t enabled = (bits >> i) & 1;
        // Only the enabled bit is replaced, which keeps the style in the upper bits across builds.
        item.flags = static_cast<uint8_t>((item.flags & ~kMenuItemEnabled) | enabled);
        const int32_t s = item_style(item);
        if (item.text & kMenuTextGlyphs && !(item.text & kMenuTextEmpty)) {
            const uint32_t count = item.text & ~kMenuTextGlyphs;
            // The glyph count travels above the item number in one argument: item 1 with 9 glyphs
            // is passed as 0x901.
            menu_list_set_text(list, column, static_cast<uint32_t>(i) + (count << 8), item.label, s, enabled, alpha);
        } else if (!(item.text & kMenuTextEmpty) && (item.text & kMenuTextMessage) != 0) {
            menu_list_set_text_id(list, column, i, item.text & kMenuTextMessage, s, enabled, alpha);
        } else {
            // Items without text are still sent, with a null text, so each of the seven rows is
            // written on each build.
            menu_list_set_text(list, column, static_cast<uint32_t>(i), nullptr, s, enabled, alpha);
        }
    }
}

int32_t battle_menu_pressed(int32_t menu, uint32_t pressed) {
    if (menu < 0 || menu >= kBattleMenuCount) return -1;
    for (int32_t i = 0; i < kBattleMenuItems; ++i) {
        const BattleMenuItem& item = battle_menu_items[menu][i];
        // The enabled bit is not looked at, so a caller can tell a press on a disabled item from
        // no press and has to ask battle_menu_item_enabled itself. If several buttons are down,
        // table order decides.
        if (has_label(item) && item.button != 0 && (pressed & item.button)) return i;
    }
    return -1;
}

bool battle_menu_item_enabled(int32_t menu, int32_t item) {
    if (menu < 0 || menu >= kBattleMenuCount || item < 0 || item >= kBattleMenuItems) return false;
    return (battle_menu_items[menu][item].flags & kMenuItemEnabled) != 0;
}
