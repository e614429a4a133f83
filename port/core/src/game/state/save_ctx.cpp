/*
 * Holds the save context and the rules for changing it: progress, rosters, marshals, formations,
 * skill cards, rankings and battle units. Data moves towards a battle in steps: the start and
 * mission tables fill roster and marshal entries, formations name which of them stand together,
 * and unit_build turns the result into a BattleUnit, so units are built last. Player marshals are
 * kept per story while the stories share one monster roster, so the current story decides which
 * marshals the team calls reach. Lookups answer null for a bad side, team or id, and the setters
 * built on them then return 0.
 */
#include "port/core/src/game/state/save_ctx.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/state/battle_state.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/sound_if.h"

namespace {

// These two bits sit at the bottom of both monster and marshal flags; the bits above them hold a
// monster's team or a marshal's slot.
constexpr uint8_t kOwned = 1u << 0;
constexpr uint8_t kSeen = 1u << 1;
constexpr int32_t kTeamNone = 10;
constexpr int32_t kSlotNone = 8;
constexpr int32_t kMarshalLast = 56;
// Lies above kSkillLast, so counting skips it and sorting moves it to the end.
constexpr uint8_t kStockEmpty = 255;
constexpr int32_t kSkillLast = 60;
constexpr uint32_t kNewGameGold = 1000;
constexpr int32_t kLevelsPerClearedStory = 30;
constexpr int32_t kDuelSets = 2;
constexpr int32_t kDuelEntries[kDuelSets] = {7, 10};
constexpr int32_t kDuelsPerSet = 10;

SaveCtx g_ctx;
// Sized to hold the whole saved part, so that a restore from it leaves no byte behind.
uint8_t g_backup[kSaveCtxSavedBytes];

bool side_ok(int32_t side) { return side == 0 || side == 1; }
bool team_ok(int32_t team) { return team >= 0 && team < kTeams; }

RosterEntry* roster_table(int32_t side) { return side == 0 ? g_ctx.roster : g_ctx.enemy_roster; }

int32_t roster_id(int32_t id) {
    if (id >= 180 && id <= 182) return id - 19;  // they share the records of 161..163
    return id;
}

// The range test comes first because it guards the index into monster_flags, also against negative
// ids.
bool has_roster(int32_t id) { return id >= 0 && id < kMonsterIdCount && (monster_flags[id] & kMonsterHasRoster); }

int32_t story_count(int32_t story) {
    return story >= 0 && story < kStoryCount ? game_mission_counts[story] : 0;
}

void set_bit(uint8_t& flags, uint8_t bit, int on) {
    flags = static_cast<uint8_t>(on ? (flags | bit) : (flags & ~bit));
}

// Does no range check: story must be below kStoryCount and n below kTeams, which the callers make
// sure of first.
const StartUnitDef& start_unit(int32_t story, int32_t n) { return game_start_units[story * kTeams + n]; }

// A monster made at a level with the unit's three skills in its card slots.
void make_unit_monster(RosterEntry* roster, const UnitMonster& m, int32_t level) {
    // A monster id without a record or a definition is passed over, so units with fewer than three
    // monsters need no special case.
    const MonsterDef* def = monster_def_get(m.id);
    if (roster == nullptr || def == nullptr) return;
    roster_init_from_def(level, def, roster);
    for (int32_t i = 0; i < 3; ++i) {
        const SkillDef* skill = skill_def_get(m.skill[i]);
        // The starting uses are the bits of refill_uses from bit 13 up: 0x6000 gives 3. A skill
        // without a record starts with 0 uses.
        roster->card[i] = CardSlot{m.skill[i], static_cast<uint8_t>(skill != nullptr ? skill->refill_uses >> 13 : 0)};
    }
}

// The side must be 0 or 1, since the formation pointer is used without a null check.
void formations_empty(int32_t side) {
    for (int32_t team = 0; team < kTeams; ++team) {
        Formation* f = formation_get(side, team);
        *f = Formation{static_cast<uint8_t>(kMarshalNone), 0, {0xFFFF, 0xFFFF, 0xFFFF}};
    }
}

void rosters_at_level_1(int32_t side) {
    RosterEntry* table = roster_table(side);
    for (int32_t id = 0; id < kMonsterIdCount; ++id)
        if (has_roster(id)) roster_init_from_def(1, monster_def_get(id), &table[id]);
}

// The team number doubles as the marshal index here, so the marshal marked as owned is the entry
// at that team, not one looked up by the marshal's id. The entry itself must already have been
// filled.
void give_unit(int32_t side, int32_t team, const StartUnitDef& unit) {
    formation_set(side, team, unit.marshal, unit.monster[0].id, unit.monster[1].id, unit.monster[2].id);
    marshal_set_owned(side, team, 1);
    for (const UnitMonster& m : unit.monster) {
        if (monster_roster_get(side, m.id) == nullptr) continue;
        monster_set_owned(side, m.id, 1);
        monster_set_team(side, m.id, team);
    }
}

}  // namespace

SaveCtx& save_ctx() { return g_ctx; }

// Hands out the live context as raw bytes together with the size of its saved part, so whatever is
// written through the pointer takes effect at once.
uint8_t* save_get_ctx(uint32_t* size_out) {
    if (size_out != nullptr) *size_out = kSaveCtxSavedBytes;
    return reinterpret_cast<uint8_t*>(&g_ctx);
}

uint8_t* save_get_ctx_backup(uint32_t* size_out) {
    if (size_out != nullptr) *size_out = sizeof g_backup;
    return g_backup;
}

int32_t save_get_story() { return g_ctx.story; }
int save_set_story(int32_t story) {
    if (story < 0 || story > 2) return 0;
    g_ctx.story = static_cast<uint8_t>(story);
    return 1;
}
int32_t save_get_mission() { return g_ctx.mission; }
// A mission equal to the story's count is accepted, one past the last playable one;
// battle_build_player_units refuses to build for it. Because the limit comes from the current
// story, set the story first.
int save_set_mission(int32_t mission) {
    if (g_ctx.story > 2 || mission < 0 || mission > story_count(g_ctx.story)) return 0;
    g_ctx.mission = static_cast<uint8_t>(mission);
    return 1;
}
uint32_t save_get_gold() { return g_ctx.gold; }
int save_set_gold(uint32_t gold) {
    g_ctx.gold = gold;
    return 1;
}
uint32_t save_get_flags() { return g_ctx.flags; }
int save_set_flags(uint32_t flags) {
    g_ctx.flags = flags;
    return 1;
}
int32_t save_get_cleared() { return g_ctx.cleared; }
int save_set_cleared(int32_t bits) {
    g_ctx.cleared = static_cast<uint8_t>(bits);
    return 1;
}
int32_t save_get_option_b() { return g_ctx.option_b; }
int save_set_option_b(int32_t value) {
    g_ctx.option_b = static_cast<uint8_t>(value);
    return 1;
}
int32_t save_get_se_volume() { return g_ctx.se_volume; }
int save_set_se_volume(int32_t volume) {
    g_ctx.se_volume = static_cast<uint8_t>(volume);
    return 1;
}
int32_t save_get_music_volume() { return g_ctx.music_volume; }
int save_set_music_volume(int32_t volume) {
    g_ctx.music_volume = static_cast<uint8_t>(volume);
    return 1;
}

int32_t battle_get_map_unit(int32_t side) { return side == 0 || side == 1 ? battle_side_unit(side) : 0; }

int32_t battle_get_terrain() { return g_ctx.terrain; }
int battle_set_terrain(int32_t kind) {
    g_ctx.terrain = static_cast<uint8_t>(kind < 0 || kind > kTerrainNone ? kTerrainNone : kind);
    return 1;
}
int32_t battle_get_terrain_owner() { return g_ctx.terrain_owner; }
// Keeps bits 4 and 5 and caps the low four bits at 7: 0x2C becomes 0x27. Bits 6 and up are
// dropped, and a negative value changes nothing.
int battle_set_terrain_owner(int32_t value) {
    if (value < 0) return 0;
    const int32_t low = std::min(value & 0x0F, 7);
    g_ctx.terrain_owner = static_cast<uint8_t>((value & 0x30) | low);
    return 1;
}
// The time goes into the configuration values rather than the save context, so restoring the
// context does not bring it back.
int game_set_time_of_day(int32_t time) {
    if (time < 0 || time > 2) return 0;
    return game_config_set(kConfigTime, static_cast<uint32_t>(time));
}

RankEntry* save_team_record_get(int32_t n) { return n >= 0 && n < kRankEntries ? &g_ctx.rank[n] : nullptr; }

// Puts the record at the first place that is empty or has an equal or lower score, and returns
// that place. With scores 50, 40, 30 a new 40 lands at place 1, above the older 40, and the last
// entry drops off. Null or a score below a full table returns -1. The record must lie outside the
// table, since the shift runs before the copy.
int32_t save_team_record_insert(const RankEntry* record) {
    if (record == nullptr) return -1;
    for (int32_t p = 0; p < kRankEntries; ++p) {
        const RankEntry& at = g_ctx.rank[p];
        if (at.marshal > kMarshalLast || at.score <= record->score) {
            std::memmove(&g_ctx.rank[p + 1], &g_ctx.rank[p], sizeof(RankEntry) * (kRankEntries - 1 - p));
            g_ctx.rank[p] = *record;
            return p;
        }
    }
    return -1;
}

// Only the ids are set to 255. Old scores may stay behind, because the insert tests the marshal
// before it looks at the score.
void save_team_records_reset() {
    for (RankEntry& entry : g_ctx.rank) {
        for (RankEntry::Pair& pair : entry.pair) pair.monster = 255;
        entry.marshal = 255;
    }
}

RosterEntry* monster_roster_get(int32_t side, int32_t id) {
    if (!side_ok(side)) return nullptr;
    const int32_t own = roster_id(id);
    // Ids 180 to 182 skip the flag test because they borrow another monster's record: 181 returns
    // entry 162.
    if (!has_roster(id) && !(id >= 180 && id <= 182)) return nullptr;
    return &roster_table(side)[own];
}

int monster_set_owned(int32_t side, int32_t id, int on) {
    RosterEntry* r = monster_roster_get(side, id);
    if (r == nullptr) return 0;
    // Owning a monster also marks it as seen, while giving it up leaves the seen bit in place.
    if (on) r->flags |= kOwned | kSeen;
    else r->flags = static_cast<uint8_t>(r->flags & ~kOwned);
    return 1;
}
int monster_is_owned(int32_t side, int32_t id) {
    const RosterEntry* r = monster_roster_get(side, id);
    return r != nullptr && (r->flags & kOwned) ? 1 : 0;
}
int monster_set_seen(int32_t side, int32_t id, int on) {
    RosterEntry* r = monster_roster_get(side, id);
    if (r == nullptr) return 0;
    set_bit(r->flags, kSeen, on);
    return 1;
}
int monster_is_seen(int32_t side, int32_t id) {
    const RosterEntry* r = monster_roster_get(side, id);
    return r != nullptr && (r->flags & kSeen) ? 1 : 0;
}
int monster_set_team(int32_t side, int32_t id, int32_t team) {
    RosterEntry* r = monster_roster_get(side, id);
    if (r == nullptr) return 0;
    // Anything outside 0 to 10 becomes 10, meaning no team. Team 10 on an owned and seen monster
    // is stored as 10 << 2 | 3, or 43, and monster_get_team shifts it back to 10.
    const int32_t t = team < 0 || team > kTeamNone ? kTeamNone : team;
    r->flags = static_cast<uint8_t>((r->flags & 3) | (t << 2));
    return 1;
}
int32_t monster_get_team(int32_t side, int32_t id) {
    const RosterEntry* r = monster_roster_get(side, id);
    return r != nullptr ? r->flags >> 2 : -1;
}

MarshalEntry* marshal_roster_get(int32_t side, int32_t team) {
    if (!side_ok(side) || !team_ok(team)) return nullptr;
    if (side == 1) return &g_ctx.enemy_marshal[team];
    // The player's marshals depend on the current story, so a story out of range gives null here
    // even for a valid team.
    return g_ctx.story < kStoryCount ? &g_ctx.marshal[g_ctx.story][team] : nullptr;
}
int marshal_set_owned(int32_t side, int32_t team, int on) {
    MarshalEntry* m = marshal_roster_get(side, team);
    if (m == nullptr) return 0;
    if (on) m->flags |= kOwned | kSeen;
    else m->flags = static_cast<uint8_t>(m->flags & ~kOwned);
    return 1;
}
int marshal_is_owned(int32_t side, int32_t team) {
    const MarshalEntry* m = marshal_roster_get(side, team);
    return m != nullptr && (m->flags & kOwned) ? 1 : 0;
}
int marshal_set_slot(int32_t side, int32_t team, int32_t slot) {
    MarshalEntry* m = marshal_roster_get(side, team);
    if (m == nullptr) return 0;
    // Packed like a monster's team: 0 to 7 are places and 8 means none, which also replaces any
    // value out of range.
    const int32_t s = slot < 0 || slot > kSlotNone ? kSlotNone : slot;
    m->flags = static_cast<uint8_t>((m->flags & 3) | (s << 2));
    return 1;
}
int32_t marshal_get_slot(int32_t side, int32_t team) {
    const MarshalEntry* m = marshal_roster_get(side, team);
    return m != nullptr ? m->flags >> 2 : -1;
}

Formation* formation_get(int32_t side, int32_t team) {
    if (!side_ok(side) || !team_ok(team)) return nullptr;
    return side == 0 ? &g_ctx.formation[team] : &g_ctx.enemy_formation[team];
}

// Changes only what is asked for: a negative monster or marshal leaves that place as it is, and a
// monster id without a record empties its place. Marshal 57 clears the marshal but keeps the
// monsters, while anything above 57 clears the whole formation, including monsters passed in the
// same call.
Formation* formation_set(int32_t side, int32_t team, int32_t marshal, int32_t monster1, int32_t monster2,
                         int32_t monster3) {
    Formation* f = formation_get(side, team);
    if (f == nullptr) return nullptr;
    const int32_t monsters[3] = {monster1, monster2, monster3};
    for (int32_t i = 0; i < 3; ++i) {
        int32_t id = monsters[i];
        if (id < 0) continue;
        // The same sharing as in roster_id, so the formation stores the id whose record is really
        // used.
        if (id >= 180 && id <= 182) id -= 19;
        f->monster[i] = static_cast<uint16_t>(has_roster(id) ? id : 0xFFFF);
    }
    if (marshal >= 0) {
        if (marshal > kMarshalNone) {
            f->marshal = kMarshalNone;
            for (uint16_t& m : f->monster) m = 0xFFFF;
        } else {
            f->marshal = static_cast<uint8_t>(marshal);
        }
    }
    return f;
}

BattleUnit* unit_get(int32_t side, int32_t slot) {
    if (!side_ok(side) || slot < 0 || slot >= kUnitSlots) return nullptr;
    return side == 0 ? &g_ctx.unit[slot] : &g_ctx.enemy_unit[slot];
}

BattleUnit* unit_build_from_formation(int32_t side, int32_t slot, int32_t team, int full) {
    BattleUnit* unit = unit_get(side, slot);
    if (unit == nullptr) return nullptr;
    // A negative team rebuilds the unit for the team it already carries in the low four bits of
    // side_team.
    if (team < 0) team = unit->side_team & 0x0F;
    return unit_build(unit, side, team, full) ? unit : nullptr;
}

// Takes the first empty place and returns 0 when the skill is out of range or the stock is full.
int skill_card_add(int32_t skill) {
    if (skill < 0 || skill > kSkillLast) return 0;
    for (uint8_t& place : g_ctx.skill_stock) {
        if (place == kStockEmpty) {
            place = static_cast<uint8_t>(skill);
            return 1;
        }
    }
    return 0;
}

int skill_card_set(int32_t place, int32_t skill) {
    if (place < 0 || place >= kSkillStockPlaces) return 0;
    g_ctx.skill_stock[place] = static_cast<uint8_t>(skill >= 0 && skill < 62 ? skill : kStockEmpty);
    return 1;
}

int32_t skill_card_get(int32_t place) {
    return place >= 0 && place < kSkillStockPlaces ? g_ctx.skill_stock[place] : -1;
}

int32_t skill_card_count() {
    int32_t count = 0;
    for (uint8_t place : g_ctx.skill_stock)
        if (place <= kSkillLast) ++count;
    return count;
}

void skill_card_sort() {
    // The category fills the bits above the id, so cards group by category and then run by id:
    // category 2 with id 5 gives 0x205. The highest such key stays below 0x10000.
    auto key = [](uint8_t id) {
        const SkillDef* skill = id <= kSkillLast ? skill_def_get(id) : nullptr;
        if (skill == nullptr) return 0x10000;  // empty places and values without a record go last
        return (skill->category_target & 0x0F) << 8 | id;
    };
    std::stable_sort(std::begin(g_ctx.skill_stock), std::end(g_ctx.skill_stock),
                     [&](uint8_t a, uint8_t b) { return key(a) < key(b); });
}

void save_new_game() {
    std::memset(g_ctx.skill_stock, 0, sizeof g_ctx.skill_stock + 16);
    // This span runs from the player roster to just past the last enemy unit, so it depends on the
    // member order in SaveCtx: a member placed between the two is wiped by a new game.
    uint8_t* from = reinterpret_cast<uint8_t*>(&g_ctx.roster);
    uint8_t* to = reinterpret_cast<uint8_t*>(&g_ctx.enemy_unit[kUnitSlots]);
    std::memset(from, 0, static_cast<size_t>(to - from));
    g_ctx.gold = kNewGameGold;
    g_ctx.flags = 0;
    g_ctx.cleared = 0;
    g_ctx.story = 0;
    g_ctx.mission = 0;
    battle_set_terrain(kTerrainNone);
    battle_set_terrain_owner(kTerrainNone);
    game_set_time_of_day(0);
    // The volumes are read back from the sound code so that the new context agrees with it; before
    // sound has started they cannot be taken from there.
    if (snd_is_started()) {
        g_ctx.music_volume = static_cast<uint8_t>(snd_get_music_volume());
        g_ctx.se_volume = static_cast<uint8_t>(snd_get_se_volume());
    }
    // Skill 0 is a real card, so an empty stock has to hold 255 in each place rather than zeros.
    std::memset(g_ctx.skill_stock, kStockEmpty, sizeof g_ctx.skill_stock);
    rosters_at_level_1(0);
    rosters_at_level_1(1);
    for (int32_t story = 0; story < kStoryCount; ++story) {
        for (int32_t j = 0; j < kTeams; ++j) {
            const StartUnitDef& unit = start_unit(story, j);
            MarshalEntry* entry = &g_ctx.marshal[story][j];
            marshal_roster_init_from_def(unit.marshal_level, marshal_def_get(unit.marshal), entry);
            if (unit.marshal > kMarshalLast) continue;
            if (j == 0) entry->flags |= kOwned | kSeen;
            // The roster is shared between stories, so when two start units name the same monster,
            // the later one decides its level and cards.
            for (const UnitMonster& m : unit.monster) make_unit_monster(monster_roster_get(0, m.id), m, m.level);
        }
    }
}

void save_reset_story() {
    g_ctx.mission = 0;
    g_ctx.flags = 0;
    formations_empty(0);
    if (g_ctx.story >= kStoryCount) return;
    // Each cleared story adds 30 levels: cleared bits 101 count as two, so a monster listed at
    // level 5 is reset at 65.
    const int32_t bonus = kLevelsPerClearedStory * __builtin_popcount(g_ctx.cleared & 7);
    for (int32_t j = 0; j < kTeams; ++j) {
        const StartUnitDef& unit = start_unit(g_ctx.story, j);
        if (unit.marshal > kMarshalLast) continue;
        for (const UnitMonster& m : unit.monster) {
            // Owned monsters carry their progress into the next run; only those not yet owned
            // return to their starting level plus the bonus.
            if (monster_is_owned(0, m.id)) continue;
            roster_reset_from_def(m.level + bonus, monster_def_get(m.id), monster_roster_get(0, m.id));
        }
    }
    for (int32_t team = 0; team < kTeams; ++team) {
        marshal_set_owned(0, team, 0);
        marshal_set_slot(0, team, kSlotNone);
    }
    for (int32_t id = 0; id < kMonsterIdCount; ++id)
        if (has_roster(id)) monster_set_team(0, id, kTeamNone);
    skill_card_sort();
}

// Has three modes. With bit 7 set, the low seven bits are a level given to existing monsters and
// marshals, as 0x8A gives level 10, and formations stay. A plain level from 0 remakes the army
// with its marshals owned and placed, and refills the skill stock. A negative level keeps levels
// and ownership and only clears the formations and teams, then puts owned marshals back.
void save_rebuild_army(int32_t level) {
    if (g_ctx.story >= kStoryCount) return;
    // The sign test is needed because a negative number such as -1 also has bit 7 set.
    if (level >= 0 && (level & 0x80)) {
        const int32_t l = level & 0x7F;
        for (int32_t id = 0; id < kMonsterIdCount; ++id)
            if (has_roster(id)) roster_reset_from_def(l, monster_def_get(id), &g_ctx.roster[id]);
        for (int32_t j = 0; j < kTeams; ++j)
            marshal_roster_reset_from_def(l, marshal_def_get(start_unit(g_ctx.story, j).marshal),
                                          &g_ctx.marshal[g_ctx.story][j]);
        return;
    }
    formations_empty(0);
    if (level >= 0) {
        for (int32_t id = 0; id < kMonsterIdCount; ++id) {
            if (!has_roster(id)) continue;
            roster_init_from_def(level, monster_def_get(id), &g_ctx.roster[id]);
            if (monster_slot_bit(id, 2) == 1) monster_set_owned(0, id, 1);
        }
        for (int32_t j = 0; j < kTeams; ++j) {
            const StartUnitDef& unit = start_unit(g_ctx.story, j);
            MarshalEntry* entry = &g_ctx.marshal[g_ctx.story][j];
            if (!marshal_roster_init_from_def(level, marshal_def_get(unit.marshal), entry)) continue;
            entry->flags |= kOwned | kSeen;
            formation_set(0, j, unit.marshal, -1, -1, -1);
        }
        std::memset(g_ctx.skill_stock, kStockEmpty, sizeof g_ctx.skill_stock);
        // Three copies of each skill whose stock_price has bit 0 set; once the stock is full,
        // further copies are dropped.
        for (int32_t skill = 0; skill <= kSkillLast; ++skill)
            if (game_skill_defs[skill].stock_price & 1)
                for (int copy = 0; copy < 3; ++copy) skill_card_add(skill);
        skill_card_sort();
        return;
    }
    for (int32_t id = 0; id < kMonsterIdCount; ++id)
        if (has_roster(id)) monster_set_team(0, id, kTeamNone);
    for (int32_t j = 0; j < kTeams; ++j) {
        const StartUnitDef& unit = start_unit(g_ctx.story, j);
        if (unit.marshal <= kMarshalLast && marshal_is_owned(0, j)) formation_set(0, j, unit.marshal, -1, -1, -1);
    }
}

int save_build_enemy_army() {
    // Looked up before anything changes, so a return of 0 leaves the enemy side as it was.
    const MissionDef* mission = mission_def_get(g_ctx.story, g_ctx.mission);
    if (mission == nullptr) return 0;
    rosters_at_level_1(1);
    for (int32_t team = 0; team < kTeams; ++team) marshal_set_owned(1, team, 0);
    formations_empty(1);
    // The same 30 levels per cleared story as in save_reset_story, so enemies keep pace with a
    // replay.
    const int32_t bonus = kLevelsPerClearedStory * __builtin_popcount(g_ctx.cleared & 7);
    for (int32_t i = 0; i < kUnitSlots; ++i) {
        const StartUnitDef& unit = mission->enemy[i];
        marshal_roster_init_from_def(unit.marshal_level + bonus, marshal_def_get(unit.marshal), &g_ctx.enemy_marshal[i]);
        // An entry without a marshal leaves its formation empty, as formations_empty set it.
        if (unit.marshal > kMarshalLast) continue;
        for (const UnitMonster& m : unit.monster) make_unit_monster(monster_roster_get(1, m.id), m, m.level + bonus);
        give_unit(1, i, unit);
    }
    // Runs after the loop above, so each unit is built from finished formations and roster
    // entries. Team and slot numbers are the same on this side.
    for (int32_t i = 0; i < kUnitSlots; ++i) unit_build_from_formation(1, i, i, 1);
    return 1;
}

int start_unit_give(int32_t n) {
    if (n < 0 || n >= kTeams || g_ctx.story >= kStoryCount) return 0;
    const StartUnitDef& unit = start_unit(g_ctx.story, n);
    if (unit.marshal > kMarshalLast) return 0;
    give_unit(0, n, unit);
    return 1;
}

int battle_build_player_units() {
    // The story check also protects the slot test below: with a bad story marshal_get_slot returns
    // -1, which would pass as 7 or less.
    if (g_ctx.story >= kStoryCount || g_ctx.mission >= story_count(g_ctx.story)) return 0;
    int32_t slot = 0;
    // Units are packed in team order, not by the marshal's slot number: if only teams 1 and 4 have
    // slots, say 5 and 0, they become units 0 and 1.
    for (int32_t team = 0; team < kTeams && slot < kUnitSlots; ++team)
        if (marshal_get_slot(0, team) <= 7) unit_build_from_formation(0, slot++, team, 1);
    // The remaining slots are built with no team, so units from an earlier battle do not stay in
    // use.
    for (; slot < kUnitSlots; ++slot) unit_build_from_formation(0, slot, kTeamNone, 1);
    return 1;
}

// Builds a single enemy unit from a table with ten rows per set: set 1, entry 3 is row 13. Set 0
// takes entries 0 to 6 and set 1 takes 0 to 9. It touches only the enemy side's army, so the
// player's units must be prepared separately.
int debug_duel_setup(int32_t set, int32_t entry) {
    if (set < 0 || set >= kDuelSets || entry < 0 || entry >= kDuelEntries[set]) return 0;
    const DebugDuelDef& duel = game_debug_duels[set * kDuelsPerSet + entry];
    rosters_at_level_1(1);
    formations_empty(1);
    marshal_roster_init_from_def(duel.foe.marshal_level, marshal_def_get(duel.foe.marshal), &g_ctx.enemy_marshal[0]);
    if (duel.foe.marshal > kMarshalLast) return 0;
    for (const UnitMonster& m : duel.foe.monster) make_unit_monster(monster_roster_get(1, m.id), m, m.level);
    give_unit(1, 0, duel.foe);
    game_config_set(kConfigBattle, duel.scene_arg);
    game_set_time_of_day(duel.variant);
    unit_build_from_formation(1, 0, 0, 1);
    // Both sides are pointed at unit 0, the slot the foe was just built in.
    battle_side_set_unit(0, 0);
    battle_side_set_unit(1, 0);
    return 1;
}

int challenge_setup_opponent(int32_t ranked, int32_t battle) { return debug_duel_setup(ranked != 0 ? 1 : 0, battle); }
