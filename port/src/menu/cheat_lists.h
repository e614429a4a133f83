#pragma once
// What the cheats page lists, read from the player's save data: the owned
// monsters, the story's marshals, the monsters that can be given, the start units
// that can be unlocked and the card items, with the game's own names decoded from
// its text bank into plain ASCII. Read only. Main thread only.
#include <cstdint>

inline constexpr int32_t kCheatNameBytes = 40;

struct CheatMonsterRow {
    int32_t id;
    int32_t card;  // the monster's card number
    int32_t level;
    int32_t hp, attack, defence;
    int32_t in_team;
    char name[kCheatNameBytes];
};

struct CheatMarshalRow {
    int32_t slot;
    int32_t marshal;
    int32_t level;
    int32_t unlocked;
    char name[kCheatNameBytes];
};

struct CheatGiveRow {
    int32_t id;
    int32_t had;
    int32_t card;
    char name[kCheatNameBytes];
};

struct CheatUnlockRow {
    int32_t slot;
    int32_t marshal;
    int32_t unlocked;
    char name[kCheatNameBytes];
};

// A text bank message as ASCII: of its first max_glyphs glyphs, those the game's
// printer makes for a printable character become it, any other glyph (a line
// break too) is left out. Empty for a missing message.
void menu_message_ascii(int32_t message, int32_t max_glyphs, char* out, int32_t size);
// menu_message_ascii of a name's 64 glyphs.
void cheats_text_ascii(int32_t message, char* out, int32_t size);
// Empty when the id has no monster record.
void cheats_monster_name(uint32_t id, char* out, int32_t size);
void cheats_marshal_name(int32_t marshal, char* out, int32_t size);
int32_t cheats_item_count();
// Empty above the last card item.
void cheats_item_name(uint32_t item, char* out, int32_t size);
int32_t cheats_card_count();

// Each fills at most `capacity` rows (none with a null `out`) and answers how many
// there are.
int32_t cheats_monster_rows(CheatMonsterRow* out, int32_t capacity);
int32_t cheats_marshal_rows(CheatMarshalRow* out, int32_t capacity);
int32_t cheats_give_rows(CheatGiveRow* out, int32_t capacity);
int32_t cheats_unlock_rows(CheatUnlockRow* out, int32_t capacity);
