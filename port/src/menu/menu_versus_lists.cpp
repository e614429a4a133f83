/*
 * Walks the ids of monsters, marshals and cards upwards from 0 and writes those that qualify into
 * the caller's array. Each walk skips an id that fails its tests, takes the next slot, has the
 * name filled in, and then lets name_or_id set the id and replace a blank name. A full array ends
 * the walk silently, so a result equal to max may mean that more ids qualified.
 */
#include "port/src/menu/menu_versus_lists.h"

#include <cstdio>
#include <cstring>

#include "port/core/src/game/host/port_services.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/src/menu/cheat_actions.h"
#include "port/src/menu/cheat_lists.h"

namespace {

constexpr int kMonsterIds = 10000;
constexpr int kCardIds = 255;

// The fallback with the id where the game's text gave no name: an empty message
// reads as blanks, which would show as an empty line of the list.
void name_or_id(VsoPickEntry* entry, uint32_t id, const char* fallback) {
    entry->id = id;
    // strspn counts the leading blanks: three blanks alone lead to the terminator and the
    // fallback, while a name with blanks before it is kept.
    if (entry->name[std::strspn(entry->name, " ")] == '\0')
        std::snprintf(entry->name, sizeof entry->name, fallback, static_cast<int>(id));
}

}  // namespace

int vso_list_monsters(const VersusRules& rules, VsoPickEntry* out, int max) {
    int n = 0;
    for (int id = 0; id < kMonsterIds && n < max; ++id) {
        if (!(monster_flags[id] & kMonsterHasRoster) || monster_def_get(id) == nullptr) continue;
        if (!rules.gods && versus_is_god(id)) continue;
        if (!rules.fusions && versus_is_combination_result(id)) continue;
        // The slot is taken after the last test, so skipped ids leave no gaps.
        VsoPickEntry* e = &out[n++];
        cheats_monster_name(static_cast<uint32_t>(id), e->name, sizeof e->name);
        name_or_id(e, static_cast<uint32_t>(id), "Monster %d");
    }
    return n;
}

int vso_list_marshals(VsoPickEntry* out, int max) {
    int n = 0;
    for (int id = 0; id <= kVersusMaxMarshal && n < max; ++id) {
        if (marshal_def_get(id) == nullptr) continue;
        VsoPickEntry* e = &out[n++];
        cheats_marshal_name(id, e->name, sizeof e->name);
        name_or_id(e, static_cast<uint32_t>(id), "Marshal %d");
    }
    return n;
}

int vso_list_cards(VsoPickEntry* out, int max) {
    int n = 0;
    for (int id = 0; id < kCheatCardItems && id < kCardIds && n < max; ++id) {
        if (!versus_card_can_battle(id)) continue;
        VsoPickEntry* e = &out[n++];
        cheats_item_name(static_cast<uint32_t>(id), e->name, sizeof e->name);
        name_or_id(e, static_cast<uint32_t>(id), "Card %d");
    }
    return n;
}
