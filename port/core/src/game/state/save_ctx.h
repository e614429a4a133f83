#pragma once
// The game's per-game state: the saved part (its first 279,488 bytes are the data
// part of the save file, little-endian, laid out field by field below) and, after
// it, the battle units and the enemy side that live only in memory. Accessors,
// rankings, the skill card stock and the army set-ups. Main thread only.
#include <cstddef>
#include <cstdint>

#include "port/core/src/game/data/game_records.h"

struct RankEntry {
    struct Pair {
        uint8_t a;
        uint8_t pad;
        uint16_t monster;  // 255 empty
    } pair[3];
    uint8_t b12;
    uint8_t marshal;  // 255 empty
    uint8_t b14[2];
    uint32_t score;
    uint32_t b20;
};
static_assert(sizeof(RankEntry) == 24);

struct CardSlot {
    uint8_t skill;  // 255 none
    uint8_t uses;
};

struct RosterEntry {
    uint8_t flags;   // bit 0 owned, bit 1 seen, bits 2..7 team (10: none)
    uint8_t energy;  // bits 4..7
    uint8_t initiative;
    uint8_t aff[3];
    uint16_t hp;
    uint16_t attack;
    uint16_t defence;
    uint16_t exp;
    CardSlot card[3];
};
static_assert(sizeof(RosterEntry) == 20);

struct MarshalEntry {
    uint8_t flags;        // bit 0 owned, bit 1 seen, bits 2..7 deploy slot (8: none)
    uint8_t battle;       // bits 4..7 battle power
    uint8_t life_action;  // life bits 0..3, action bits 4..7
    uint8_t aff[3];
    uint16_t exp;
};
static_assert(sizeof(MarshalEntry) == 8);

struct Formation {
    uint8_t marshal;  // 57: none
    uint8_t zero;
    uint16_t monster[3];  // 0xFFFF: none
};
static_assert(sizeof(Formation) == 8);

struct MonsterStats {
    uint8_t level;
    uint8_t energy;      // bits 4..7
    uint8_t move_speed;  // move kind bits 0..3, speed bits 4..7
    uint8_t luck;
    uint8_t initiative;
    uint8_t aff[3];
    uint16_t hp;
    uint16_t attack;
    uint16_t defence;
    uint16_t exp;
    uint16_t hp_now;
    uint16_t power;
    CardSlot card[3];
};
static_assert(sizeof(MonsterStats) == 26);

struct MarshalStats {
    uint8_t level;
    uint8_t aff[3];
    uint16_t exp;
};
static_assert(sizeof(MarshalStats) == 6);

struct BattleUnitMonster {
    const MonsterDef* def;
    RosterEntry* roster;
    MonsterStats stats;
    uint16_t id;
};

struct BattleUnit {
    const MarshalDef* marshal_def;
    MarshalEntry* marshal;
    MarshalStats marshal_stats;
    BattleUnitMonster monster[3];
    uint8_t side_team;  // side << 4 | team (10: empty)
};

constexpr int32_t kSkillStockPlaces = 512;
constexpr int32_t kUnitSlots = 8;
constexpr uint32_t kSaveCtxSavedBytes = 279488;
constexpr uint32_t kSaveCtxSlotOffset = 279472;

struct SaveCtx {
    RankEntry rank[kRankEntries];
    uint8_t skill_stock[kSkillStockPlaces];
    uint32_t gold;
    uint32_t flags;
    uint8_t kept_640;
    uint8_t se_volume;
    uint8_t music_volume;
    uint8_t option_b;
    uint8_t cleared;
    uint8_t story;
    uint8_t mission;
    uint8_t kept_647;
    RosterEntry roster[kMonsterIdCount];
    MarshalEntry marshal[kStoryCount][kTeams];
    Formation formation[kTeams];
    uint64_t new_monster_key[kNewMonsterCount];
    BattleUnit unit[kUnitSlots];  // its first 16 bytes end the saved part
    RosterEntry enemy_roster[kMonsterIdCount];
    MarshalEntry enemy_marshal[kTeams];
    Formation enemy_formation[kTeams];
    BattleUnit enemy_unit[kUnitSlots];
    uint8_t terrain;
    uint8_t terrain_owner;
};
static_assert(offsetof(SaveCtx, skill_stock) == 120);
static_assert(offsetof(SaveCtx, gold) == 632);
static_assert(offsetof(SaveCtx, kept_640) == 640);
static_assert(offsetof(SaveCtx, roster) == 648);
static_assert(offsetof(SaveCtx, marshal) == 200648);
static_assert(offsetof(SaveCtx, formation) == 200888);
static_assert(offsetof(SaveCtx, new_monster_key) == 200968);
static_assert(offsetof(SaveCtx, unit) == kSaveCtxSlotOffset);

SaveCtx& save_ctx();
// The context as bytes; stores the saved part's size through size_out.
uint8_t* save_get_ctx(uint32_t* size_out);
// A copy of the saved part that the title restores the context from.
uint8_t* save_get_ctx_backup(uint32_t* size_out);

int32_t save_get_story();
int save_set_story(int32_t story);
int32_t save_get_mission();
int save_set_mission(int32_t mission);
uint32_t save_get_gold();
int save_set_gold(uint32_t gold);
uint32_t save_get_flags();
int save_set_flags(uint32_t flags);
int32_t save_get_cleared();
int save_set_cleared(int32_t bits);
int32_t save_get_option_b();
int save_set_option_b(int32_t value);
int32_t save_get_se_volume();
int save_set_se_volume(int32_t volume);
int32_t save_get_music_volume();
int save_set_music_volume(int32_t volume);
// The map unit (0..7) that fights for each side (0, 1); battle_side_set_unit sets it.
int32_t battle_get_map_unit(int32_t side);
int32_t battle_get_terrain();
int battle_set_terrain(int32_t kind);
int32_t battle_get_terrain_owner();
int battle_set_terrain_owner(int32_t value);
int game_set_time_of_day(int32_t time);

RankEntry* save_team_record_get(int32_t n);
int32_t save_team_record_insert(const RankEntry* record);
void save_team_records_reset();

RosterEntry* monster_roster_get(int32_t side, int32_t id);
int monster_set_owned(int32_t side, int32_t id, int on);
int monster_is_owned(int32_t side, int32_t id);
int monster_set_seen(int32_t side, int32_t id, int on);
int monster_is_seen(int32_t side, int32_t id);
int monster_set_team(int32_t side, int32_t id, int32_t team);
int32_t monster_get_team(int32_t side, int32_t id);
MarshalEntry* marshal_roster_get(int32_t side, int32_t team);
int marshal_set_owned(int32_t side, int32_t team, int on);
int marshal_is_owned(int32_t side, int32_t team);
int marshal_set_slot(int32_t side, int32_t team, int32_t slot);
int32_t marshal_get_slot(int32_t side, int32_t team);
Formation* formation_get(int32_t side, int32_t team);
Formation* formation_set(int32_t side, int32_t team, int32_t marshal, int32_t monster1, int32_t monster2,
                         int32_t monster3);
BattleUnit* unit_get(int32_t side, int32_t slot);
BattleUnit* unit_build_from_formation(int32_t side, int32_t slot, int32_t team, int full);

int skill_card_add(int32_t skill);
int skill_card_set(int32_t place, int32_t skill);
int32_t skill_card_get(int32_t place);
int32_t skill_card_count();
void skill_card_sort();

void save_new_game();
void save_reset_story();
void save_rebuild_army(int32_t level);
int save_build_enemy_army();
int start_unit_give(int32_t n);
int battle_build_player_units();
int debug_duel_setup(int32_t set, int32_t entry);
// The challenge's opponents are the duel table's foes: set 0 holds the seven
// battles of a challenge, set 1 the ten of a ranked one. 0 for a battle past the
// set or a foe without a marshal.
int challenge_setup_opponent(int32_t ranked, int32_t battle);
