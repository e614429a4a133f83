/*
 * Fills the game's global tables from the records read out of main.dol, giving the unmodded state
 * that mods start from. gamedata_init_once reads the disc data in a fixed order and calls
 * gamedata_install, which can run again later to put the tables back before new changes are
 * applied. A table whose record was not read is zeroed, so a reinstall does not leave old values
 * in it.
 */
#include "port/src/mods/game_data.h"

#include <cstring>

#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/gamedata/dol_tables.h"
#include "port/core/src/gamedata/events.h"
#include "port/core/src/gamedata/scene_archive.h"
#include "port/core/src/gamedata/textbank.h"
#include "port/src/mods/new_missions.h"
#include "port/src/mods/new_monsters.h"
#include "port/src/mods/port_arenas.h"
#include "port/src/mods/port_stages.h"

namespace {

bool g_initialised = false;

// Callers pass an index into this list, so its order matters to them. kModDataTableCount sizes the
// array: a name too many does not compile, while one too few leaves a null pointer at the end.
constexpr const char* kModDataTables[kModDataTableCount] = {
    "monster", "marshal", "skill", "growth", "exp", "marshal_growth", "affinity", "affinity_thresholds",
    "arena", "stage", "mission", "start_unit", "debug_duel",
};

// Copies a table's host record, or zeroes the game's table when it was not read.
void copy_table(void* target, size_t bytes, int32_t index) {
    const uint8_t* record = doldata_table(index);
    if (record != nullptr)
        std::memcpy(target, record, bytes);
    else
        std::memset(target, 0, bytes);
}

// The braces zero the whole record, so only fields that differ from zero are set. The memset works
// on bytes, so skill becomes all 0xFF whatever the width of its elements.
MissionDef blank_mission() {
    MissionDef m{};
    m.deploy_max = 8;
    m.allowed = 0xFFFF;
    m.required = 1;
    for (StartUnitDef& unit : m.enemy) {
        unit.marshal = 255;
        for (UnitMonster& monster : unit.monster) {
            monster.id = 255;
            std::memset(monster.skill, 255, sizeof monster.skill);
        }
    }
    return m;
}

}  // namespace

void gamedata_install() {
    copy_table(game_arena_defs, sizeof game_arena_defs, kDolArena);
    copy_table(&game_stage_table, sizeof game_stage_table, kDolStage);
    // The copy below covers only the first kMonsterDiscCount rows; without this, rows past them
    // would keep their values through a reinstall.
    std::memset(game_monster_defs, 0, sizeof game_monster_defs);
    copy_table(game_monster_defs, sizeof(MonsterDef) * kMonsterDiscCount, kDolMonster);
    copy_table(game_marshal_defs, sizeof game_marshal_defs, kDolMarshal);
    copy_table(game_exp_table, sizeof game_exp_table, kDolExp);
    copy_table(game_growth_table, sizeof game_growth_table, kDolGrowth);
    copy_table(game_marshal_growth, sizeof game_marshal_growth, kDolMarshalGrowth);
    copy_table(game_affinity_bonus, sizeof game_affinity_bonus, kDolAffinity);
    copy_table(game_affinity_thresholds, sizeof game_affinity_thresholds, kDolAffinityThresholds);
    copy_table(game_skill_defs, sizeof game_skill_defs, kDolSkill);

    copy_table(game_skill_names, sizeof game_skill_names, kDolSkillNames);
    for (int32_t i = 0; i < kSkillCount; ++i) {
        // A name that fills its whole field has no terminator, so the last byte is forced to 0
        // before a pointer to the name is handed out.
        game_skill_names[i][kSkillNameBytes - 1] = 0;
        skill_dev_names[i] = game_skill_names[i];
    }

    const auto* cards = reinterpret_cast<const uint16_t*>(doldata_table(kDolCardNumber));
    // Ids from kMonsterDiscCount on have no number of their own on the disc and get
    // kCardNumberMax, as do all ids here when the table was not read.
    for (int32_t id = 0; id < kCardNumberEntries - 1; ++id)
        monster_card_numbers[id] = (cards != nullptr && id < kMonsterDiscCount) ? cards[id] : kCardNumberMax;
    // The last entry takes the disc value that follows the monsters' numbers, which is why the
    // loop stops one short.
    monster_card_numbers[kCardNumberEntries - 1] = cards != nullptr ? cards[kMonsterDiscCount] : 0;

    const uint8_t* missions = doldata_table(kDolMission);
    const MissionDef blank = blank_mission();
    // Runs on across the stories, because the disc packs their missions back to back while
    // mission_defs has spare rows after each story's own. If the first story had 20 rows, the
    // second would be read from record 20.
    int32_t disc_row = 0;
    for (int32_t story = 0; story < kStoryCount; ++story) {
        MissionDef* rows = mission_defs + kMissionRowStart[story];
        const int32_t retail = kMissionRetailCount[story];
        if (missions != nullptr)
            std::memcpy(rows, missions + sizeof(MissionDef) * disc_row, sizeof(MissionDef) * retail);
        else
            std::memset(rows, 0, sizeof(MissionDef) * retail);
        disc_row += retail;
        // Rewriting the spare rows on each install removes missions that were added to them.
        for (int32_t k = 0; k < kMissionRoom; ++k) rows[retail + k] = blank;
        // One count byte per story follows the 53 mission records.
        game_mission_counts[story] = missions != nullptr ? missions[sizeof(MissionDef) * 53 + story] : 0;
    }
    new_missions_reset();

    copy_table(game_start_units, sizeof game_start_units, kDolStartUnit);
    copy_table(game_debug_duels, sizeof game_debug_duels, kDolDebugDuel);
    newmon_reset();
    new_stages_reset();
    new_arenas_reset();
}

void gamedata_init_once() {
    if (g_initialised) return;
    g_initialised = true;
    doldata_load_once();
    // The scene tables first: the first install keeps those of stages 23..29 and arena 19 as the disc has them.
    scene_tables_read_disc();
    gamedata_install();
    textbank_install();
    events_load_once();
}

ArenaDef* gamedata_arena_table() { return game_arena_defs; }

int32_t moddata_table_count() { return kModDataTableCount; }

const char* moddata_table_name(int32_t index) {
    if (index < 0 || index >= kModDataTableCount) return nullptr;
    return kModDataTables[index];
}
