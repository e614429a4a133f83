/*
 * Builds the name texts and row lists that show what can be cheated: owned monsters, marshals,
 * monsters to give and marshals to unlock. Names come from the game's text bank as glyph codes and
 * are turned into ASCII through a reverse table, made by printing each printable character with
 * the game's own printer and cached until the bank's space glyphs change. The row functions walk
 * the roster, formations or start units, using the same ownership tests as the cheat actions. The
 * cache is shared and has no lock, so calls must come from one thread.
 */
#include "port/src/menu/cheat_lists.h"

#include <cstring>
#include <vector>

#include "port/core/src/game/data/game_ids.h"
#include "port/core/src/game/data/game_records.h"
#include "port/core/src/game/draw/text_draw.h"
#include "port/core/src/game/host/port_services.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/gamedata/textbank.h"
#include "port/src/menu/cheat_actions.h"

namespace {

constexpr int32_t kSide = 0;
constexpr int32_t kMarshalLast = 56;
// Each is the message number of the first name in its block, to which the index is added: item 3
// is message 1365.
constexpr int32_t kMonsterNameText = 183, kMarshalNameText = 370, kItemNameText = 1362;
constexpr int32_t kNameGlyphs = 64;
constexpr char kFirstPrintable = 32, kLastPrintable = 126;
// Both ends count: 126 - 32 + 1 = 95 characters.
constexpr int32_t kPrintables = kLastPrintable - kFirstPrintable + 1;
constexpr int32_t kModes = 2;  // half and full width

// The glyph the game's printer gives each printable character in each width, for
// reading the text bank back as ASCII.
struct GlyphTable {
    uint16_t glyph[kModes][kPrintables];
    bool has[kModes][kPrintables];
    uint16_t spaces[kModes];  // what the table was built from: a new text bank builds it again
    bool built;
};

GlyphTable g_glyphs{};

// The space's code serves as a fingerprint of the loaded text bank. 0 stands for a space that did
// not print as exactly one glyph.
uint16_t printed_space(int32_t mode) {
    uint16_t code = 0;
    return text_printf(1, &code, mode, " ") == 1 ? code : 0;
}

const GlyphTable& glyphs() {
    const uint16_t spaces[kModes] = {printed_space(0), printed_space(1)};
    // Two prints are enough to tell whether the table still fits, which spares printing all 95
    // characters in both widths for every name.
    if (g_glyphs.built && std::memcmp(spaces, g_glyphs.spaces, sizeof spaces) == 0) return g_glyphs;
    g_glyphs = GlyphTable{};
    for (int32_t mode = 0; mode < kModes; ++mode) {
        g_glyphs.spaces[mode] = spaces[mode];
        for (int32_t c = kFirstPrintable; c <= kLastPrintable; ++c) {
            uint16_t codes[2];
            // A character is recorded only if it prints as exactly one code. For the others has
            // stays false, so their zeroed entry is not taken for a real glyph.
            if (text_printf(2, codes, mode, "%c", c) != 1) continue;
            g_glyphs.glyph[mode][c - kFirstPrintable] = codes[0];
            g_glyphs.has[mode][c - kFirstPrintable] = true;
        }
    }
    g_glyphs.built = true;
    return g_glyphs;
}

// The character a glyph stands for; 0 for none.
char character_of(const GlyphTable& table, uint16_t code) {
    // Half width is searched before full width, and the first match wins if two characters share a
    // glyph.
    for (int32_t mode = 0; mode < kModes; ++mode)
        for (int32_t i = 0; i < kPrintables; ++i)
            if (table.has[mode][i] && table.glyph[mode][i] == code) return static_cast<char>(kFirstPrintable + i);
    return 0;
}

bool has_roster_place(int32_t id) { return id >= 0 && id < kMonsterIdCount && (monster_flags[id] & kMonsterHasRoster); }

// The marshal a slot lists: the formation's once unlocked, else the story's start unit's.
int32_t slot_marshal(int32_t slot, bool unlocked) {
    // The caller must have checked that the slot has a formation, since it is read here without a
    // test.
    if (unlocked) return formation_get(kSide, slot)->marshal;
    const StartUnitDef* unit = cheats_start_unit(save_get_story(), slot);
    return unit != nullptr ? unit->marshal : kMarshalNone;
}

}  // namespace

// Writes at most size - 1 characters and a terminator: a size of 4 holds three letters. Glyphs
// with no ASCII character are left out, and an unknown message number gives an empty string.
void menu_message_ascii(int32_t message, int32_t max_glyphs, char* out, int32_t size) {
    if (out == nullptr || size <= 0) return;
    out[0] = '\0';
    if (max_glyphs <= 0) return;
    std::vector<uint16_t> codes(static_cast<size_t>(max_glyphs));
    const int32_t count =
        message >= 0 && message < kTextBankCount ? text_get_message(max_glyphs, codes.data(), message) : 0;
    const GlyphTable& table = glyphs();
    int32_t used = 0;
    for (int32_t i = 0; i < count && used + 1 < size; ++i)
        if (const char c = character_of(table, codes[static_cast<size_t>(i)])) out[used++] = c;
    out[used] = '\0';
}

void cheats_text_ascii(int32_t message, char* out, int32_t size) { menu_message_ascii(message, kNameGlyphs, out, size); }

void cheats_monster_name(uint32_t id, char* out, int32_t size) {
    if (out == nullptr || size <= 0) return;
    out[0] = '\0';
    // Asks for a definition, not a roster place, so monsters that cannot be owned still get a
    // name.
    if (id >= static_cast<uint32_t>(kMonsterFlagEntries) || !(monster_flags[id] & kMonsterHasDef)) return;
    const int32_t monster = static_cast<int32_t>(id);
    cheats_text_ascii(monster_text_id(monster, kMonsterNameText + monster), out, size);
}

void cheats_marshal_name(int32_t marshal, char* out, int32_t size) {
    cheats_text_ascii(kMarshalNameText + marshal, out, size);
}

int32_t cheats_item_count() { return kCheatCardItems; }

void cheats_item_name(uint32_t item, char* out, int32_t size) {
    if (out == nullptr || size <= 0) return;
    out[0] = '\0';
    if (item < static_cast<uint32_t>(kCheatCardItems)) cheats_text_ascii(kItemNameText + static_cast<int32_t>(item), out, size);
}

int32_t cheats_card_count() { return skill_card_count(); }

// Returns the number of matching rows, not the number stored, so a caller can pass null to learn
// the size and then call again. The other row functions work the same way.
int32_t cheats_monster_rows(CheatMonsterRow* out, int32_t capacity) {
    int32_t count = 0;
    for (int32_t id = 0; id < kMonsterIdCount; ++id) {
        if (!has_roster_place(id) || !cheats_monster_owned(static_cast<uint32_t>(id))) continue;
        const RosterEntry* r = monster_roster_get(kSide, id);
        if (r == nullptr) continue;
        if (out != nullptr && count < capacity) {
            CheatMonsterRow& row = out[count];
            row = CheatMonsterRow{id, monster_card_number(id), level_from_exp(r->exp), r->hp, r->attack, r->defence,
                                  cheats_monster_in_team(static_cast<uint32_t>(id)), {}};
            cheats_monster_name(static_cast<uint32_t>(id), row.name, kCheatNameBytes);
        }
        // Counted outside the capacity test, so the total stays right when the buffer is too
        // short.
        ++count;
    }
    return count;
}

// Locked slots are listed too, with the marshal the story would give them and unlocked set to 0.
int32_t cheats_marshal_rows(CheatMarshalRow* out, int32_t capacity) {
    int32_t count = 0;
    for (int32_t slot = 0; slot < kTeams; ++slot) {
        const MarshalEntry* entry = marshal_roster_get(kSide, slot);
        if (formation_get(kSide, slot) == nullptr || entry == nullptr) continue;
        const bool unlocked = marshal_is_owned(kSide, slot) != 0;
        const int32_t marshal = slot_marshal(slot, unlocked);
        if (marshal > kMarshalLast || marshal_def_get(marshal) == nullptr) continue;
        if (out != nullptr && count < capacity) {
            CheatMarshalRow& row = out[count];
            row = CheatMarshalRow{slot, marshal, level_from_exp(entry->exp), unlocked ? 1 : 0, {}};
            cheats_marshal_name(marshal, row.name, kCheatNameBytes);
        }
        ++count;
    }
    return count;
}

// Covers every monster with a roster place; the owned mark tells which ones a gift would refuse.
int32_t cheats_give_rows(CheatGiveRow* out, int32_t capacity) {
    int32_t count = 0;
    for (int32_t id = 0; id < kMonsterIdCount; ++id) {
        if (!has_roster_place(id)) continue;
        if (out != nullptr && count < capacity) {
            CheatGiveRow& row = out[count];
            row = CheatGiveRow{id, cheats_monster_owned(static_cast<uint32_t>(id)), monster_card_number(id), {}};
            cheats_monster_name(static_cast<uint32_t>(id), row.name, kCheatNameBytes);
        }
        ++count;
    }
    return count;
}

int32_t cheats_unlock_rows(CheatUnlockRow* out, int32_t capacity) {
    int32_t count = 0;
    const int32_t story = save_get_story();
    for (int32_t slot = 0; slot < kTeams; ++slot) {
        const StartUnitDef* unit = cheats_start_unit(story, slot);
        // The same test as in cheats_unlock_marshals, so a slot listed here is one that action
        // accepts as having a marshal.
        if (unit == nullptr || unit->marshal > kMarshalLast) continue;
        if (out != nullptr && count < capacity) {
            CheatUnlockRow& row = out[count];
            row = CheatUnlockRow{slot, unit->marshal, marshal_is_owned(kSide, slot) ? 1 : 0, {}};
            cheats_marshal_name(unit->marshal, row.name, kCheatNameBytes);
        }
        ++count;
    }
    return count;
}
