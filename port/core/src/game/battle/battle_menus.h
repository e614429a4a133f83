#pragma once
// The battle's four small menus (command, cards, information, details): their
// items with buttons and styles, their enabled bits and the card labels, built
// for a monster and written into a text menu list. Main thread only.
#include <cstdint>

struct MenuList;

enum BattleMenu : int32_t { kMenuCommand = 0, kMenuCards = 1, kMenuInfo = 2, kMenuDetails = 3, kBattleMenuCount = 4 };
inline constexpr int32_t kBattleMenuItems = 7;

// Items of the command menu.
enum CommandItem : int32_t {
    kItemAttack = 0,
    kItemSpecial = 1,
    kItemCards = 2,
    kItemInfo = 3,
    kItemEscape = 4,
    kItemDefend = 5,
    kItemWait = 6,
};

inline constexpr uint8_t kMenuItemEnabled = 0x01;
inline constexpr uint16_t kMenuTextEmpty = 0x8000;
inline constexpr uint16_t kMenuTextGlyphs = 0x4000;
inline constexpr uint16_t kMenuTextMessage = 0x1FFF;

struct BattleMenuItem {
    uint16_t button;    // the pad button that takes the item, 0 for none
    uint8_t flags;      // bit 0 enabled; bits 1-7 the style
    const void* label;  // the fallback text or the card label's glyphs; null: no item
    uint16_t text;      // bit 15 empty; bit 14 glyphs in label (count in the low bits); else a message id
};

extern BattleMenuItem battle_menu_items[kBattleMenuCount][kBattleMenuItems];

// Computes the menu's enabled bits (and the card labels) for the monster and,
// with a list, writes its seven items into the list's column.
void battle_menu_build(MenuList* list, int32_t side, int32_t slot, int32_t menu, int32_t column, uint8_t alpha);
// The first item with a label whose button is in pressed; -1 when none.
int32_t battle_menu_pressed(int32_t menu, uint32_t pressed);
bool battle_menu_item_enabled(int32_t menu, int32_t item);
