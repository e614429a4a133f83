/*
 * Looks up the game's records by id, turns experience into levels and grown stats, and builds the
 * units that fight. Filling a roster entry writes the base values and zero experience, then
 * replays the level gains up to the wanted level. unit_build takes a team's formation, works out
 * the marshal's stats first and then each monster's, because the marshal's level and affinities
 * feed the monsters' bonuses. Monster growth draws from SBL_Rand, so the number and order of draws
 * must stay fixed wherever results have to repeat.
 */
#include "port/core/src/game/state/game_rules.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "game/sbl/mtx.h"
#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/data/new_arenas.h"
#include "port/core/src/game/data/new_stages.h"
#include "port/core/src/game/host/port_services.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/save_ctx.h"

// One byte of presence bits per id; monster_def_get gives no record for an id whose definition bit
// is clear.
uint8_t monster_flags[kMonsterFlagEntries];

namespace {

constexpr int32_t kGrowthClasses = 12;
constexpr int32_t kGrowthGroups = 20;
constexpr int32_t kGrowthRowBytes = 5;
constexpr int32_t kMarshalGrowthRows = 10;
constexpr int32_t kPowerMax = 10;
constexpr int32_t kEnergyMax = 12;
constexpr int32_t kStatMax = 9999;
constexpr int32_t kLuckMax = 99;
constexpr int32_t kSpeedMax = 4;
constexpr int32_t kAffinityColumns = 5;
constexpr int32_t kAffinityPowers = 11;
constexpr int32_t kTerrainOwned = 6;
constexpr int32_t kNight = 2;
constexpr int32_t kCardCategoryAttack = 0;
constexpr int32_t kCardSubEffectBoost = 4;

// Fills the flags during static initialisation. Static initialisers in other source files may run
// earlier, so they cannot count on the flags.
struct MonsterFlagsInit {
    MonsterFlagsInit() { monster_flags_reset(); }
} g_monster_flags_init;

// Limits the top only; negative values pass through, and callers that can go below zero check that
// themselves.
int32_t cap(int32_t value, int32_t max) { return value > max ? max : value; }

// Negative values and values above the cap both give the cap, as the game's unsigned compare does.
uint16_t cap_u16(int32_t value) { return static_cast<uint16_t>(value < 0 || value > kStatMax ? kStatMax : value); }

// Energy is the high four bits of its byte. with_energy keeps the low four: 0x35 with energy 12
// becomes 0xC5. The cap of 12 fits the field.
int32_t energy_of(uint8_t byte) { return byte >> 4; }
uint8_t with_energy(uint8_t byte, int32_t energy) {
    return static_cast<uint8_t>((byte & 0x0F) | ((energy & 0x0F) << 4));
}

int32_t growth_class(const MonsterDef* def) { return def->class_growth >> 4; }
int32_t def_energy(const MonsterDef* def) { return def->slot_energy >> 4; }

// Uses one random draw and never gives max itself when max is above min: 5 and 9 yield 5..8.
int32_t draw_growth(int32_t min, int32_t max) {
    const uint32_t r = SBL_Rand() & 0xFFFF;
    return min + static_cast<int32_t>(std::floor(static_cast<double>(r) / 65536.0 * (max - min)));
}

}  // namespace

void monster_flags_reset() {
    // The whole array is cleared, so bits set for ids past the disc's own are lost and must be set
    // again after a reset.
    std::memset(monster_flags, 0, sizeof monster_flags);
    for (int32_t id = 0; id < kMonsterDiscCount; ++id)
        monster_flags[id] = id < kRosterMonsterCount ? (kMonsterHasRoster | kMonsterHasDef) : kMonsterHasDef;
}

const MonsterDef* monster_def_get(int32_t id) {
    // The flag is read before the id is held against kMonsterIdCount, so monster_flags must have
    // an entry for every id up to 0xFFFF.
    if (id < 0 || id > 0xFFFF || !(monster_flags[id] & kMonsterHasDef) || id >= kMonsterIdCount) return nullptr;
    return &game_monster_defs[id];
}

int monster_def_get_size(int32_t id, float* out) {
    const MonsterDef* def = monster_def_get(id);
    if (def == nullptr) return 0;
    // Sizes are stored in tenths, so 25 reads as 2.5. A null out turns the call into a test of
    // whether the monster exists.
    if (out != nullptr) {
        out[0] = def->size_x / 10.0f;
        out[1] = def->size_y / 10.0f;
        out[2] = def->size_z / 10.0f;
    }
    return 1;
}

float monster_half_extent(int32_t id) {
    float size[3];
    if (!monster_def_get_size(id, size)) return -1.0f;
    // Half the largest side, but at least 1: sizes 1.2, 3.0 and 1.8 give 1.5, while a monster
    // under 2 on every axis gives 1.
    float extent = 1.0f;
    for (float s : {size[2], size[1], size[0]}) extent = std::fmax(extent, std::fabs(s) / 2.0f);
    return extent;
}

int32_t monster_slot_bit(int32_t id, int32_t bit) {
    if (bit < 0 || bit > 2) return -1;
    const MonsterDef* def = monster_def_get(id);
    if (def == nullptr) return -1;
    // Only bits 0..2 can be asked for; the same byte's high half is the base energy that
    // def_energy reads.
    return (def->slot_energy >> bit) & 1;
}

int32_t monster_donor(int32_t id) {
    const PortServices& mods = port_services();
    // Without a mod service each monster is its own donor, which MON_FX_B takes as having no other
    // entry to try.
    return mods.monster_donor ? mods.monster_donor(id) : id;
}

// A monster's own basic-attack entry when set; a mod's new monster plays its donor's (as mods left it).
int32_t MON_FX_B(int32_t id) {
    constexpr uint8_t kNoBasicEffect = 255;
    auto entry = [](int32_t m) { return m >= 0 && m < kMonsterIdCount ? monster_basic_effects[m] : kNoBasicEffect; };
    if (entry(id) != kNoBasicEffect) return entry(id);
    const int32_t donor = monster_donor(id);
    // When neither monster has an entry, the donor's id itself is the answer. The range test
    // inside entry keeps a negative donor from indexing the table.
    if (donor == id || donor >= kMonsterIdCount) return donor;
    return entry(donor) != kNoBasicEffect ? entry(donor) : donor;
}

int32_t monster_card_number(int32_t id) {
    if (id < 0 || id > kMonsterIdMax) return kCardNumberMax;
    return cap(monster_card_numbers[id], kCardNumberMax);
}

int32_t monster_from_card_number(int32_t number) {
    if (number < 0 || number > 9998) return 0xFFFF;
    // The lowest id wins when two monsters share a number; 0xFFFF means no monster has it.
    for (int32_t i = 0; i < kCardNumberEntries; ++i)
        if (monster_card_numbers[i] == number) return i;
    return 0xFFFF;
}

const MarshalDef* marshal_def_get(int32_t id) {
    return id >= 0 && id < kMarshalCount ? &game_marshal_defs[id] : nullptr;
}

const SkillDef* skill_def_get(int32_t id) { return id >= 0 && id < kSkillCount ? &game_skill_defs[id] : nullptr; }

const ArenaDef* arena_def_get(int32_t id) {
    if (id >= 0 && id < kArenaCount) return &game_arena_defs[id];
    // Whatever the game's own table does not cover goes on to new_arena_def, negative ids
    // included.
    return new_arena_def(id);
}

// Stages 27..29 are short blank rows in the game's table: their records are the port's.
const StageDef* stage_def_get(int32_t id) { return stage_record(id); }

const MissionDef* mission_def_get(int32_t story, int32_t mission) {
    if (story < 0 || story >= kStoryCount || mission < 0 || mission >= game_mission_counts[story]) return nullptr;
    const int32_t row = kMissionRowStart[story] + mission;
    // The stories' rows lie end to end, so a mission count larger than a story's share must not
    // reach the next story's rows. If one story began at row 10 and the next at 18, mission 8
    // would be refused.
    const int32_t end = story + 1 < kStoryCount ? kMissionRowStart[story + 1] : kMissionRows;
    return row < end ? &mission_defs[row] : nullptr;
}

int32_t exp_for_level(int32_t level) {
    if (level < 1) level = 1;
    if (level > kLevelMax) level = kLevelMax;
    return game_exp_table[level - 1];
}

int32_t level_from_exp(int32_t exp) {
    // Stays 0 when the experience is below the first entry. Otherwise the highest level whose
    // entry is reached wins, and an exact match counts as reached.
    int32_t level = 0;
    for (int32_t l = 1; l <= kLevelMax; ++l)
        if (exp >= game_exp_table[l - 1]) level = l;
    return level;
}

int32_t mission_get_stage() {
    const MissionDef* m = mission_def_get(save_get_story(), save_get_mission());
    return m != nullptr ? m->stage : 0;
}
int32_t mission_get_deploy_max() {
    const MissionDef* m = mission_def_get(save_get_story(), save_get_mission());
    return m != nullptr ? m->deploy_max : 0;
}
int32_t mission_get_required() {
    const MissionDef* m = mission_def_get(save_get_story(), save_get_mission());
    return m != nullptr ? m->required : 0;
}
int32_t mission_get_allowed() {
    const MissionDef* m = mission_def_get(save_get_story(), save_get_mission());
    // Without a mission all 16 bits are set, whereas the getters above fall back to 0.
    return m != nullptr ? m->allowed : 0xFFFF;
}

// The experience passed in is the new total, not a gain. It is stored even when no level is won,
// but stats never shrink when it drops; 1 is answered only when the level rises.
int monster_apply_level(int32_t exp, const MonsterDef* def, RosterEntry* roster) {
    if (def == nullptr || roster == nullptr) return 0;
    // The old level must be read before the new experience overwrites the field it comes from.
    const int32_t from = level_from_exp(roster->exp);
    const int32_t to = level_from_exp(exp);
    roster->exp = static_cast<uint16_t>(exp);
    if (to <= from) return 0;
    // The class is a four-bit value and the table has 12 classes, so class 13 wraps to 1 instead
    // of reading past the end.
    const int32_t growth = growth_class(def) % kGrowthClasses;
    for (int32_t level = from + 1; level <= to; ++level) {
        // Levels 2..6 use group 0 and 7..11 group 1; levels beyond the table stay on its last
        // group.
        int32_t group = (level - 2) / 5;  // truncated toward zero: level 1 uses group 0
        if (group >= kGrowthGroups) group = kGrowthGroups - 1;
        const uint8_t* row = &game_growth_table[(growth * kGrowthGroups + group) * kGrowthRowBytes];
        const int32_t min = row[0], max = row[1], hp = row[2], energy = row[4];
        // An empty range draws nothing. Otherwise each level takes three draws, in the order
        // attack, defence, HP, and reordering them would change all three results.
        if (min < max) {
            roster->attack = static_cast<uint16_t>(cap(roster->attack + draw_growth(min, max), kStatMax));
            roster->defence = static_cast<uint16_t>(cap(roster->defence + draw_growth(min, max), kStatMax));
            // HP starts from its own minimum but shares the width of the attack range: with min 3,
            // max 7 and hp 20, it gains 20..23.
            roster->hp = static_cast<uint16_t>(cap(roster->hp + draw_growth(hp, hp + max - min), kStatMax));
        }
        if (level % 5 == 0)
            roster->energy = with_energy(roster->energy, cap(energy_of(roster->energy) + energy, kEnergyMax));
    }
    return 1;
}

namespace {
void roster_fill(int32_t level, const MonsterDef* def, RosterEntry* roster) {
    roster->energy = with_energy(roster->energy, def_energy(def));
    roster->initiative = def->initiative;
    std::memcpy(roster->aff, def->aff, 3);
    roster->hp = def->base_hp;
    roster->attack = def->base_atk;
    roster->defence = def->base_def;
    // Zeroed first so that monster_apply_level grows the entry from the bottom; an old, higher
    // total would make it return with the bare base stats.
    roster->exp = 0;
    monster_apply_level(exp_for_level(level), def, roster);
}
}  // namespace

int roster_init_from_def(int32_t level, const MonsterDef* def, RosterEntry* roster) {
    if (def == nullptr || roster == nullptr) return 0;
    roster->flags = 40;  // team 10, neither owned nor seen
    roster_fill(level, def, roster);
    for (CardSlot& card : roster->card) card = CardSlot{255, 0};
    return 1;
}

int roster_reset_from_def(int32_t level, const MonsterDef* def, RosterEntry* roster) {
    if (def == nullptr || roster == nullptr) return 0;
    // Flags and cards keep their values here, which is the difference from roster_init_from_def.
    roster_fill(level, def, roster);
    return 1;
}

int marshal_apply_level(int32_t exp, const MarshalDef* def, MarshalEntry* entry) {
    if (def == nullptr || entry == nullptr) return 0;
    const int32_t from = level_from_exp(entry->exp);
    const int32_t to = level_from_exp(exp);
    entry->exp = static_cast<uint16_t>(exp);
    if (to <= from) return 0;
    // The low half of growth_battle picks one of ten rows, each with three periods: battle, life
    // and action.
    const uint8_t* periods = &game_marshal_growth[((def->growth_battle & 0x0F) % kMarshalGrowthRows) * 3];
    for (int32_t level = from + 1; level <= to; ++level) {
        int32_t battle = entry->battle >> 4;
        int32_t life = entry->life_action & 0x0F;
        int32_t action = entry->life_action >> 4;
        // A period of 3 raises the power at levels 3, 6, 9 and so on. A period of 0 means no
        // growth, and testing it first avoids a division by zero. No random draw is involved.
        if (periods[0] != 0 && level % periods[0] == 0) battle = cap(battle + 1, kPowerMax);
        if (periods[1] != 0 && level % periods[1] == 0) life = cap(life + 1, kPowerMax);
        if (periods[2] != 0 && level % periods[2] == 0) action = cap(action + 1, kPowerMax);
        // Battle power shares its byte with a low half that must survive, while life and action
        // fill the two halves of theirs.
        entry->battle = static_cast<uint8_t>((entry->battle & 0x0F) | (battle << 4));
        entry->life_action = static_cast<uint8_t>(life | (action << 4));
    }
    return 1;
}

namespace {
void marshal_fill(int32_t level, const MarshalDef* def, MarshalEntry* entry) {
    // In the definition the high half of this byte is the starting battle power and the low half
    // the growth row, so only the high half is copied.
    entry->battle = static_cast<uint8_t>((entry->battle & 0x0F) | (def->growth_battle & 0xF0));
    entry->life_action = def->life_action;
    std::memcpy(entry->aff, def->aff, 3);
    entry->exp = 0;
    marshal_apply_level(exp_for_level(level), def, entry);
}
}  // namespace

int marshal_roster_init_from_def(int32_t level, const MarshalDef* def, MarshalEntry* entry) {
    if (def == nullptr || entry == nullptr) return 0;
    entry->flags = 32;  // deploy slot 8, neither owned nor seen
    marshal_fill(level, def, entry);
    return 1;
}

int marshal_roster_reset_from_def(int32_t level, const MarshalDef* def, MarshalEntry* entry) {
    if (def == nullptr || entry == nullptr) return 0;
    // The entry's flags are left alone, so its deploy slot and owned state survive a reset.
    marshal_fill(level, def, entry);
    return 1;
}

int marshal_stats_build(int full, const MarshalDef* def, const MarshalEntry* entry, MarshalStats* out) {
    if (out == nullptr) return 0;
    // The stats are cleared before refusing, so unit_build can ignore the answer and still hold
    // zeros for a missing marshal.
    if (def == nullptr || entry == nullptr) {
        *out = MarshalStats{};
        return 0;
    }
    out->level = static_cast<uint8_t>(level_from_exp(entry->exp));
    std::memcpy(out->aff, entry->aff, 3);
    // A partial rebuild keeps the experience already in out.
    if (full) out->exp = entry->exp;
    return 1;
}

// Starts from the roster and definition, then adds abilities, owned terrain, the marshal's bonuses
// and the cards, and limits the sums only on writing them out, so a value may leave its range on
// the way. Any of the three marshal pointers being null just skips that bonus.
int monster_calc_stats(int full, int32_t side, const MarshalDef* marshal_def, const MarshalEntry* marshal_entry,
                       const MarshalStats* marshal_stats, const MonsterDef* def, const RosterEntry* roster,
                       MonsterStats* out) {
    if (def == nullptr || roster == nullptr || out == nullptr) return 0;
    const int32_t level = level_from_exp(roster->exp);
    int32_t hp = roster->hp, attack = roster->attack, defence = roster->defence;
    int32_t initiative = roster->initiative;
    int32_t energy = energy_of(roster->energy);
    int32_t speed = def->move_speed >> 4;
    int32_t move = def->move_speed & 0x0F;
    int32_t luck = def->luck;
    const int32_t terrain = battle_get_terrain();

    for (const MonsterAbility& ability : def->ability) {
        // An ability with required level 0 never applies.
        if (ability.req_level == 0 || ability.req_level > level) continue;
        const int32_t kind = ability.kind;
        if (kind == 0) {
            speed -= 1;
        } else if (kind == 4) {
            move = 0;
        } else if (kind >= 7 && kind <= 13) {
            // Kinds 7..13 answer to terrains 0..6 in order: kind 9 takes effect on terrain 2.
            if (terrain != kTerrainNone && kind == terrain + 7) {
                initiative -= 10;
                energy += 1;
                attack += 500;
                defence += 500;
            }
        } else if (kind == 14) {
            if (game_config_get(kConfigTime) == kNight) {
                initiative -= 5;
                energy += 1;
                attack += 100;
                defence += 100;
            }
        } else if (kind == 15) {
            luck += 10;
        }
    }

    const int32_t owner = battle_get_terrain_owner();
    // The owner byte holds a step in bits 0..3, the side in bit 4 and an extra bonus in bit 5. For
    // side 1, 0x31 means step 1 plus the extra: initiative -10, attack and defence +400 and +500.
    if (terrain == kTerrainOwned && ((owner >> 4) & 1) == side) {
        static constexpr int32_t kInitiative[5] = {-20, -10, -5, 0, -5};
        static constexpr int32_t kBonus[5] = {500, 400, 200, 100, 200};
        const int32_t n = owner & 0x0F;
        if (n <= 4) {
            initiative += kInitiative[n];
            attack += kBonus[n];
            defence += kBonus[n];
        }
        if (owner & 0x20) {
            attack += 500;
            defence += 500;
        }
    }

    if (marshal_def != nullptr && marshal_entry != nullptr && marshal_stats != nullptr) {
        const int32_t power[3] = {marshal_entry->battle >> 4, marshal_entry->life_action & 0x0F,
                                  marshal_entry->life_action >> 4};
        int32_t bonus[3];
        for (int32_t k = 0; k < 3; ++k) {
            const int32_t d = std::abs(roster->aff[k] - marshal_entry->aff[k]);
            int32_t column = -1;
            // Searched from the top, so the last threshold that the difference reaches sets the
            // column; this relies on thresholds that rise with the column.
            for (int32_t c = kAffinityColumns - 1; c >= 0; --c) {
                if (d >= game_affinity_thresholds[c]) {
                    column = c;
                    break;
                }
            }
            // Below the first threshold no column applies: no bonus rather than the entry before the row.
            const int32_t p = cap(power[k], kAffinityPowers - 1);
            // The table runs by power kind, then power, then column: kind 1, power 3 and column 2
            // is entry (1 x 11 + 3) x 5 + 2 = 72.
            bonus[k] = column < 0 ? 0 : game_affinity_bonus[(k * kAffinityPowers + p) * kAffinityColumns + column];
        }
        attack += bonus[0];
        defence += bonus[0];
        hp += bonus[1];
        energy += bonus[2];
        // The move value is tested after the abilities have run, so a monster whose kind 4 set it
        // to 0 does not lose speed here.
        if (marshal_def->ability_level != 0 && marshal_def->ability_level <= marshal_stats->level && move == 2 &&
            marshal_def->ability == 0)
            speed -= 2;
    }

    for (const CardSlot& card : roster->card) {
        const SkillDef* skill = skill_def_get(card.skill);
        // Cards of other categories, and numbers outside the skill table, add nothing.
        if (skill == nullptr || (skill->category_target & 0x0F) != kCardCategoryAttack) continue;
        attack += skill->value;
        if (skill->sub_effect == kCardSubEffectBoost) {
            energy += 1;
            luck += 10;
        }
    }

    out->level = static_cast<uint8_t>(level);
    // Energy ends within 1..12, and the low half of the byte already in out is kept.
    out->energy = with_energy(out->energy, energy < 1 ? 1 : cap(energy, kEnergyMax));
    // Speed is held to 0..4 in the high half, with the move value in the low half.
    out->move_speed = static_cast<uint8_t>((move & 0x0F) | ((speed < 0 ? 0 : cap(speed, kSpeedMax)) << 4));
    out->luck = static_cast<uint8_t>(luck < 0 || luck > kLuckMax ? kLuckMax : luck);
    out->initiative = static_cast<uint8_t>(initiative < 1 ? 1 : initiative);
    std::memcpy(out->aff, roster->aff, 3);
    out->hp = cap_u16(hp);
    out->attack = cap_u16(attack);
    out->defence = cap_u16(defence);
    // A full build starts at full HP. A partial one keeps the current HP and lowers it only to a
    // smaller maximum: 900 of a new 850 becomes 850, but 800 stays. So out must hold earlier stats
    // when full is 0.
    if (full) {
        out->exp = roster->exp;
        out->hp_now = out->hp;
        std::memcpy(out->card, roster->card, sizeof out->card);
    } else if (out->hp_now > out->hp) {
        out->hp_now = out->hp;
    }
    // Uses the grown roster values without any bonus, and each division truncates: attack 1500 and
    // defence 1300 at level 5 give 56 x 140 / 100 = 78.
    out->power = static_cast<uint16_t>((roster->attack + roster->defence) / 50 * (level * 8 + 100) / 100);
    return 1;
}

int unit_build(BattleUnit* unit, int32_t side, int32_t team, int full) {
    if (unit == nullptr || side < 0 || side > 1) return 0;
    // A team out of range is no failure: it gives an empty unit with every monster id 0xFFFF,
    // kTeams as its team, and the answer 1.
    if (team >= kTeams || team < 0) {
        *unit = BattleUnit{};
        unit->side_team = static_cast<uint8_t>(side * 16 + kTeams);
        for (BattleUnitMonster& monster : unit->monster) monster.id = 0xFFFF;
        return 1;
    }
    // The side goes above the team's four bits: side 1, team 3 is 0x13.
    unit->side_team = static_cast<uint8_t>(team | side << 4);
    const Formation* formation = formation_get(side, team);
    unit->marshal_def = marshal_def_get(formation->marshal);
    unit->marshal = marshal_roster_get(side, team);
    // Must run before the loop, since monster_calc_stats reads the marshal's level from these
    // stats.
    marshal_stats_build(full, unit->marshal_def, unit->marshal, &unit->marshal_stats);
    for (int32_t i = 0; i < 3; ++i) {
        BattleUnitMonster& monster = unit->monster[i];
        const int32_t id = formation->monster[i];
        monster.id = static_cast<uint16_t>(id);
        RosterEntry* roster = monster_roster_get(side, id);
        // A slot without a roster entry keeps the formation's id but has null pointers and zero
        // stats, so test the pointers, not the id.
        if (roster == nullptr) {
            monster.def = nullptr;
            monster.roster = nullptr;
            monster.stats = MonsterStats{};
            continue;
        }
        monster.def = monster_def_get(id);
        monster.roster = roster;
        monster_calc_stats(full, side, unit->marshal_def, unit->marshal, &unit->marshal_stats, monster.def, roster,
                           &monster.stats);
    }
    return 1;
}
