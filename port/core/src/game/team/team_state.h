#pragma once
// The army screen's (Diro Veza Du) state: one record for the screen, the stats
// of every monster id for the team being edited, the monster list, the
// challenge's scores and the command table per mode. Main thread only.
#include <cstdint>

#include "port/core/src/game/data/game_ids.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/game/team/team_rules.h"

enum TeamMode : uint8_t {
    kTeamSelect = 0,
    kTeamInfo = 1,
    kTeamLook = 2,
    kTeamFormation = 3,
    kTeamMonsterList = 4,
    kTeamMonsterInfo = 5,
    kTeamItemSlots = 6,
    kTeamCardList = 7,
    kTeamOpponent = 8,
    kTeamIntro = 9,
    kTeamBattleResult = 10,
    kTeamResultWindow = 11,
    kTeamRankingWindow = 12,
    kTeamModesWithCommands = 8,
};

// TeamState.flags.
constexpr uint8_t kTeamInfoOpen = 1u << 0;
constexpr uint8_t kTeamChallenge = 1u << 1;
constexpr uint8_t kTeamBackFromBattle = 1u << 2;
constexpr uint8_t kTeamChallengeWon = 1u << 3;
constexpr uint8_t kTeamRanked = 1u << 4;

constexpr uint8_t kTeamReady = 128;
constexpr int32_t kTeamListSize = 10016;
constexpr int32_t kTeamBattlesMax = 10;
constexpr int32_t kTeamSlots = 3;
constexpr int32_t kTeamListRowsShown = 4;
constexpr int32_t kTeamListColumns = 3;
constexpr int32_t kTeamCardLines = 15;
constexpr int32_t kTeamSkillIds = 61;
constexpr uint8_t kTeamNoTeam = 10;
constexpr int32_t kTeamMarshalLast = 56;

// Cursor positions left, centre, right stand over formation slots 1, 0, 2.
inline constexpr uint8_t kTeamSlotOrder[kTeamSlots] = {1, 0, 2};

struct TeamRect {
    int32_t x, y, w, h;
};

enum TeamBox : int32_t { kTeamBoxTeam = 0, kTeamBoxList, kTeamBoxSlot, kTeamBoxLook, kTeamBoxItem, kTeamBoxes };

struct TeamState {
    uint8_t skill_bits[8];  // bit i of byte i / 8: skill i may be equipped
    TeamDeploy deploy;
    int32_t cam_pitch;  // 16-bit angle units
    int32_t cam_yaw;
    uint8_t mode;
    uint8_t prev_mode;
    uint8_t side;
    uint8_t page;
    uint8_t slot_cursor;
    uint8_t team_cursor;
    uint8_t sort_keys[3];
    uint16_t list_top;
    uint8_t list_col, list_row;
    uint8_t item_cursor;
    uint8_t detail_alpha;
    uint16_t card_top;
    uint8_t card_row;
    uint8_t readiness;
    uint8_t list_alpha;
    uint8_t pulse;
    int8_t pulse_step;
    uint8_t battle_index;
    uint8_t rank_place;
    uint8_t flags;
    uint16_t list_count;
    TeamRect boxes[kTeamBoxes];  // the cursor boxes' remembered rectangles
};

// One button of a mode's command menu; an entry without a label is absent.
struct TeamCommand {
    uint16_t button;
    uint8_t flags;  // bit 0 enabled, bits 1-4 the icon
    bool present;
    uint16_t message;
};
constexpr uint8_t kTeamCommandEnabled = 1u << 0;
constexpr int32_t kTeamCommandsPerMode = 4;

TeamState& team_state();
MonsterStats* team_stats_cache();  // kMonsterIdCount records
uint16_t* team_monster_list();     // kTeamListSize ids
int32_t* team_battle_scores();     // kTeamBattlesMax scores
int32_t& team_score_total();
TeamCommand* team_commands(int32_t mode);  // the mode's four entries
// The sort over the stats cache with the current team's marshal.
TeamSort team_sort_for_current();
void team_sort_list();
