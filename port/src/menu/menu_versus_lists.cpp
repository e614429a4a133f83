#include "port/src/menu/menu_versus_lists.h"

#include <cstdio>

#include "port/core/src/game/state/game_rules.h"

namespace {

constexpr int kMonsterIds = 10000;
constexpr int kCardIds = 255;

}  // namespace

int vso_list_monsters(const VersusRules& rules, VsoPickEntry* out, int max) {
    int n = 0;
    for (int id = 0; id < kMonsterIds && n < max; ++id) {
        if (!(monster_flags[id] & kMonsterHasRoster) || monster_def_get(id) == nullptr) continue;
        if (!rules.gods && versus_is_god(id)) continue;
        if (!rules.fusions && versus_is_combination_result(id)) continue;
        out[n].id = static_cast<uint32_t>(id);
        std::snprintf(out[n].name, sizeof out[n].name, "Monster %d", id);
        ++n;
    }
    return n;
}

int vso_list_marshals(VsoPickEntry* out, int max) {
    int n = 0;
    for (int id = 0; id <= kVersusMaxMarshal && n < max; ++id) {
        if (marshal_def_get(id) == nullptr) continue;
        out[n].id = static_cast<uint32_t>(id);
        std::snprintf(out[n].name, sizeof out[n].name, "Marshal %d", id);
        ++n;
    }
    return n;
}

int vso_list_cards(VsoPickEntry* out, int max) {
    int n = 0;
    for (int id = 0; id < kCardIds && n < max; ++id) {
        if (!versus_card_can_battle(id)) continue;
        out[n].id = static_cast<uint32_t>(id);
        std::snprintf(out[n].name, sizeof out[n].name, "Card %d", id);
        ++n;
    }
    return n;
}
