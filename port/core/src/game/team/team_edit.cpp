/*
 * Edits one team of the side named in the shared team state: which skill cards a monster may take,
 * equipping and evolving, and the stats and models that go with it. Opening a team fills the stats
 * cache for each monster id under that team's marshal; a card change then refreshes just the one
 * monster. The permission bits tie the rest together: team_compute_skill_bits writes them for one
 * slot, and team_set_item reads them without knowing which slot they were built for. So compute
 * them for a slot before equipping on it. Card stock positions are valid only until the next sort,
 * which several of these calls perform.
 */
#include "port/core/src/game/team/team_edit.h"

#include <algorithm>
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/model/model_objects.h"
#include "port/core/src/game/model/model_slots.h"
#include "port/core/src/game/state/battle_state.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/team/team_state.h"

namespace {

constexpr uint16_t kNoMonster = 0xFFFF;
constexpr uint8_t kNoCard = 255;
constexpr float kModelSpan = 20.0f;  // a monster larger than this is scaled down to it
constexpr Vec kSlotPositions[kTeamSlots] = {{0, 0, 0}, {-20, 0, -20}, {20, 0, -20}};

// The skill card categories that decide who may take a card.
constexpr int32_t kCategoryPlain = 0;
constexpr int32_t kCategoryEvolution = 4;
// Categories 5 to 9 pair with ability kinds 16 to 20 in order, so both ranges must keep the same
// length.
constexpr int32_t kCategoryAbilityFirst = 5;
constexpr int32_t kCategoryLast = 9;
constexpr int32_t kAbilityKindFirst = 16, kAbilityKindLast = 20;

struct Evolution {
    uint16_t monster;
    uint8_t card;
    uint16_t result;
};
// A row needs both the monster and the card to match, as one card can serve several monsters: card
// 31 turns 56 into 41 but 10 into 42.
constexpr Evolution kEvolutions[] = {{24, 26, 29}, {53, 26, 47},  {6, 25, 125}, {93, 25, 121},
                                     {105, 60, 106}, {56, 31, 41}, {10, 31, 42}};

const Evolution* evolution_of(int32_t monster, int32_t card) {
    for (const Evolution& e : kEvolutions)
        if (e.monster == monster && e.card == card) return &e;
    return nullptr;
}

// One value packs two fields: 0x80 is category 0 in the low four bits with target mode 8 above
// them.
int32_t category_of(const SkillDef& s) { return s.category_target & 0x0F; }
int32_t target_mode_of(const SkillDef& s) { return s.category_target >> 4; }
// The use count sits above bit 12, so 0x6000 gives 3 uses.
uint8_t max_uses_of(const SkillDef& s) { return static_cast<uint8_t>(s.refill_uses >> 13); }
int32_t class_of(const MonsterDef& d) { return d.class_growth & 0x0F; }

bool has_roster(uint16_t id) { return (monster_flags[id] & kMonsterHasRoster) != 0; }

// The range check comes first, so an id outside the table never indexes the bit array. Id 10 is
// tested as bit 2 of byte 1.
bool skill_allowed(int32_t skill) {
    const TeamState& st = team_state();
    return skill >= 0 && skill < kTeamSkillIds && (st.skill_bits[skill / 8] & (1u << (skill % 8))) != 0;
}

// A plain card's target mode against the monster's class and id.
bool plain_card_fits(int32_t mode, const MonsterDef& def, int32_t id) {
    constexpr int32_t kModeAny = 0, kModeClassPair = 8, kModeTrio = 9, kModeOne = 10, kModeOther = 11,
                      kModeNone = 12;
    if (mode >= kModeNone) return false;
    switch (mode) {
        case kModeAny: return true;
        // The mask ignores bit 1, so classes 1 and 3 both pass: 1 & 0xD and 3 & 0xD are each 1.
        case kModeClassPair: return (class_of(def) & 0xD) == 1;
        case kModeTrio: return id >= 167 && id <= 169;
        case kModeOne: return id == 103;
        case kModeOther: return id == 84;
        // Modes 1 to 7 name a single class, offset by one because 0 means any: mode 3 fits class
        // 2.
        default: return mode == class_of(def) + 1;
    }
}

// Gathers the marshal data that the monster stats depend on. Use the outputs only after a true
// result; on false, stats is left unfilled.
bool marshal_of(int32_t team, const MarshalDef** def, MarshalEntry** entry, MarshalStats* stats) {
    const int32_t side = team_state().side;
    const Formation* formation = formation_get(side, team);
    if (formation == nullptr) return false;
    *def = marshal_def_get(formation->marshal);
    *entry = marshal_roster_get(side, team);
    if (*def == nullptr || *entry == nullptr) return false;
    marshal_stats_build(1, *def, *entry, stats);
    return true;
}

void calc_one(int32_t id, const MarshalDef* def, const MarshalEntry* entry, const MarshalStats* stats) {
    MonsterStats& out = team_stats_cache()[id];
    // Cleared first, so a monster without a roster record or definition reads as zeros instead of
    // keeping figures from the team opened before.
    out = MonsterStats{};
    const RosterEntry* roster = monster_roster_get(team_state().side, id);
    const MonsterDef* monster = monster_def_get(id);
    if (roster != nullptr && monster != nullptr)
        monster_calc_stats(1, team_state().side, def, entry, stats, monster, roster, &out);
}

void recalc_one(int32_t team, int32_t id) {
    const MarshalDef* def;
    MarshalEntry* entry;
    MarshalStats stats;
    // The id test also stops 0xFFFF, the empty slot's value, from indexing the cache.
    if (id < kMonsterIdCount && marshal_of(team, &def, &entry, &stats)) calc_one(id, def, entry, &stats);
}

}  // namespace

// A missing formation and a slot out of range both give 0xFFFF, the same as an empty slot, so
// callers need only one test.
uint16_t team_slot_monster(int32_t team, int32_t slot) {
    const Formation* formation = formation_get(team_state().side, team);
    return formation != nullptr && slot >= 0 && slot < kTeamSlots ? formation->monster[slot] : kNoMonster;
}

int team_open_formation(int32_t team) {
    const MarshalDef* def;
    MarshalEntry* entry;
    MarshalStats stats;
    if (!marshal_of(team, &def, &entry, &stats)) return 0;
    // The marshal is looked up once and shared by the whole loop. The stats are filled before the
    // list is sorted.
    for (int32_t id = 0; id < kMonsterIdCount; ++id) calc_one(id, def, entry, &stats);
    team_sort_list();
    for (int32_t s = 0; s < kTeamSlots; ++s) team_place_monster_model(team, s);
    TeamState& st = team_state();
    // Both boxes follow the saved cursors: slot cursor 2 puts the first at x = 29 + 87 * 2 = 203,
    // and item cursor 3 puts the second at y = 254 + 28 * 3 = 338.
    st.boxes[kTeamBoxSlot] = {29 + 87 * st.slot_cursor, 346, 80, 80};
    st.boxes[kTeamBoxLook] = {22, 254 + 28 * st.item_cursor, 268, 32};
    return 1;
}

void team_place_monster_model(int32_t team, int32_t slot) {
    const uint16_t m = team_slot_monster(team, slot);
    const int32_t row = battle_unit_model(0, slot);
    if (row < 0) return;
    const int32_t model = monster_card_number(m);
    // The load is skipped when the row already holds this model, so calling again for an unchanged
    // slot costs little.
    if (model_slot_get_id(row) != model) model_load(row, model);
    const float size = monster_half_extent(m);
    if (size > 0) {
        // The cap at 1 means small monsters are never enlarged: size 40 gives 0.5, size 10 stays
        // at 1. A size of zero or less skips scaling, which also avoids dividing by zero.
        const float k = std::min(1.0f, kModelSpan / size);
        const Vec scale = {k, k, k};
        model_set_scale(row, &scale);
    }
    model_set_pos(row, &kSlotPositions[slot]);
}

int team_compute_skill_bits(int32_t team, int32_t slot) {
    TeamState& st = team_state();
    // Cleared before any check, so each failing return leaves no card allowed.
    std::memset(st.skill_bits, 0, sizeof st.skill_bits);
    skill_card_sort();
    BattleUnit unit;
    if (slot < 0 || slot >= kTeamSlots || !unit_build(&unit, st.side, team, 1)) return 0;
    const BattleUnitMonster& mon = unit.monster[slot];
    if (mon.def == nullptr) return 0;
    const int32_t level = mon.stats.level;
    // Keeps the highest ability unlocked at this level as 0 to 4. It stays -1 when there is none,
    // which is below what any ability category asks for.
    int32_t ability = -1;
    for (const MonsterAbility& a : mon.def->ability)
        if (a.req_level != 0 && a.req_level <= level && a.kind >= kAbilityKindFirst && a.kind <= kAbilityKindLast)
            ability = std::max(ability, a.kind - kAbilityKindFirst);
    for (int32_t i = 0; i < kTeamSkillIds; ++i) {
        const SkillDef* s = skill_def_get(i);
        // unk0 acts as the level the card requires, and 0 rules the card out altogether.
        if (s == nullptr || s->unk0 == 0 || s->unk0 > level || category_of(*s) > kCategoryLast) continue;
        const int32_t category = category_of(*s);
        bool fits;
        if (category == kCategoryPlain) {
            fits = plain_card_fits(target_mode_of(*s), *mon.def, mon.id);
        } else if (category < kCategoryEvolution) {
            fits = true;
        } else if (category == kCategoryEvolution) {
            const Evolution* e = evolution_of(mon.id, i);
            // An evolution is offered only while its result is not yet owned by this side.
            fits = e != nullptr && !monster_is_owned(st.side, e->result);
        } else {
            // A higher ability covers the lower categories: kind 18 gives 2, which admits
            // categories 5, 6 and 7 but not 8.
            fits = ability >= category - kCategoryAbilityFirst;
        }
        if (fits) st.skill_bits[i / 8] |= static_cast<uint8_t>(1u << (i % 8));
    }
    return 1;
}

int team_set_item(int32_t team, int32_t slot, int32_t item_slot, int32_t position) {
    TeamState& st = team_state();
    const uint16_t m = team_slot_monster(team, slot);
    RosterEntry* roster = monster_roster_get(st.side, m);
    if (roster == nullptr || item_slot < 0 || item_slot >= kTeamSlots) return 0;
    CardSlot& item = roster->card[item_slot];
    if (position < kSkillStockPlaces) {
        const int32_t card = skill_card_get(position);
        const SkillDef* def = skill_def_get(card);
        if (def == nullptr || !skill_allowed(card)) return 0;
        // The card being replaced goes into the stock place just vacated, and must be written
        // there before item is overwritten or it would be lost. Sorting waits until after, since
        // it can move the place that position refers to.
        skill_card_set(position, item.skill);
        skill_card_sort();
        item = {static_cast<uint8_t>(card), max_uses_of(*def)};
        // The stock may have fewer cards now, so the scroll position is pulled back to the last
        // full page, or to 0 when all cards fit.
        const int32_t last_top = std::max(0, skill_card_count() - kTeamCardLines);
        if (st.card_top > last_top) st.card_top = static_cast<uint16_t>(last_top);
    } else if (skill_card_add(item.skill)) {
        item = {kNoCard, 0};
        skill_card_sort();
    }
    // The monster's cards feed its stats, so its cache entry is renewed before the list is sorted
    // again.
    recalc_one(team, m);
    team_sort_list();
    return 1;
}

// Swaps the slot's monster for its evolved form. An invalid slot reads as 0xFFFF, which has no
// evolution, so the check below also guards the later write to the formation.
int team_use_item(int32_t team, int32_t slot, int32_t position) {
    const int32_t side = team_state().side;
    const uint16_t m = team_slot_monster(team, slot);
    const int32_t card = skill_card_get(position);
    const Evolution* e = card >= 0 && card < kTeamSkillIds ? evolution_of(m, card) : nullptr;
    RosterEntry* old_roster = monster_roster_get(side, m);
    RosterEntry* new_roster = e != nullptr ? monster_roster_get(side, e->result) : nullptr;
    Formation* formation = formation_get(side, team);
    // Everything is tested before the first change, so a refusal here leaves roster, stock and
    // formation as they were.
    if (e == nullptr || old_roster == nullptr || new_roster == nullptr || formation == nullptr) return 0;
    monster_set_team(side, m, kTeamNoTeam);
    monster_set_owned(side, m, 0);
    // The old monster's cards return to the stock; a card the stock does not accept stays in its
    // record.
    for (CardSlot& item : old_roster->card)
        if (item.skill < kTeamSkillIds && skill_card_add(item.skill)) item = {kNoCard, 0};
    formation->monster[slot] = e->result;
    monster_set_owned(side, e->result, 1);
    monster_set_team(side, e->result, team);
    // The evolved monster takes its level from the old one's experience.
    monster_apply_level(old_roster->exp, monster_def_get(e->result), new_roster);
    team_place_monster_model(team, slot);
    // The used card is cleared before anything sorts the stock, while position still points at it.
    // The sort happens in the call below, which also rebuilds the permissions for the new monster.
    skill_card_set(position, kNoCard);
    return team_compute_skill_bits(team, slot);
}

int team_slot_has_item(int32_t team, int32_t slot, int32_t item_slot) {
    const RosterEntry* roster = monster_roster_get(team_state().side, team_slot_monster(team, slot));
    return roster != nullptr && item_slot >= 0 && item_slot < kTeamSlots &&
                   roster->card[item_slot].skill < kTeamSkillIds
               ? 1
               : 0;
}

int32_t team_total_power(int32_t team) {
    BattleUnit unit;
    if (team < 0 || team >= kTeams || !unit_build(&unit, team_state().side, team, 1)) return 0;
    int32_t power = 0;
    for (const BattleUnitMonster& mon : unit.monster)
        if (has_roster(mon.id)) power += mon.stats.power;
    return power;
}

int team_has_monster(int32_t team) {
    const Formation* formation = formation_get(team_state().side, team);
    // A formation whose marshal number is past the last valid one counts as having no monsters,
    // whatever its slots hold.
    if (formation == nullptr || formation->marshal > kTeamMarshalLast) return 0;
    for (uint16_t id : formation->monster)
        if (has_roster(id)) return 1;
    return 0;
}
