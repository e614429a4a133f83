#include "port/src/menu/menu_versus_lists.h"

#include <cstdio>
#include <cstring>

#include "port/core/src/game/host/port_services.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/gamedata/textbank.h"
#include "port/src/menu/cheat_actions.h"

namespace {

constexpr int kMonsterIds = 10000;
constexpr int kCardIds = 255;
constexpr int32_t kMonsterNameText = 183, kMarshalNameText = 370, kCardNameText = 1362;
constexpr size_t kDecodedMax = 400;

// The name from the game's text, else the fallback with the id.
void name_entry(VsoPickEntry* entry, uint32_t id, int32_t message, const char* fallback) {
    entry->id = id;
    vso_game_text_ascii(message, entry->name, sizeof entry->name);
    if (entry->name[0] == '\0') std::snprintf(entry->name, sizeof entry->name, fallback, static_cast<int>(id));
}

}  // namespace

void vso_game_text_ascii(int32_t message, char* out, size_t size) {
    if (size == 0) return;
    out[0] = '\0';
    char decoded[kDecodedMax];
    if (textbank_to_text(message, decoded, sizeof decoded, nullptr) == size_t(-1)) return;
    size_t used = 0;
    for (const char* p = decoded; *p && used + 1 < size; ++p) {
        // A glyph outside ASCII comes back as "{gXXXX}": a list shows only what it can print.
        if (*p == '{' && p[1] == 'g') {
            const char* close = std::strchr(p, '}');
            if (close != nullptr) {
                p = close;
                continue;
            }
        }
        const char c = *p == '\n' ? ' ' : *p;
        if (c == ' ' && (used == 0 || out[used - 1] == ' ')) continue;
        out[used++] = c;
    }
    while (used > 0 && out[used - 1] == ' ') --used;
    out[used] = '\0';
}

int vso_list_monsters(const VersusRules& rules, VsoPickEntry* out, int max) {
    int n = 0;
    for (int id = 0; id < kMonsterIds && n < max; ++id) {
        if (!(monster_flags[id] & kMonsterHasRoster) || monster_def_get(id) == nullptr) continue;
        if (!rules.gods && versus_is_god(id)) continue;
        if (!rules.fusions && versus_is_combination_result(id)) continue;
        name_entry(&out[n++], static_cast<uint32_t>(id), monster_text_id(id, kMonsterNameText + id), "Monster %d");
    }
    return n;
}

int vso_list_marshals(VsoPickEntry* out, int max) {
    int n = 0;
    for (int id = 0; id <= kVersusMaxMarshal && n < max; ++id) {
        if (marshal_def_get(id) == nullptr) continue;
        name_entry(&out[n++], static_cast<uint32_t>(id), kMarshalNameText + id, "Marshal %d");
    }
    return n;
}

int vso_list_cards(VsoPickEntry* out, int max) {
    int n = 0;
    for (int id = 0; id < kCheatCardItems && id < kCardIds && n < max; ++id) {
        if (!versus_card_can_battle(id)) continue;
        name_entry(&out[n++], static_cast<uint32_t>(id), kCardNameText + id, "Card %d");
    }
    return n;
}
