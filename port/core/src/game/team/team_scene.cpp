/*
 * Runs the army screen as a state machine over g_team.mode. Each accepted team_update refreshes
 * which commands are enabled, then mode_step hands the pad to the current mode's step function,
 * which edits formations and items or changes the mode. A mode change records prev_mode and drops
 * readiness, which blocks input until it is back at kTeamReady. team_enter builds the monster
 * list, deploy masks and assets, but keeps the state when called with a negative argument after a
 * battle. A challenge loops through its own modes between battles and ends in challenge_end.
 */
#include "port/core/src/game/team/team_scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/sbl/mtx.h"
#include "platform/base/trace_channels.h"
#include "port/core/src/game/draw/asset_path.h"
#include "port/core/src/game/draw/draw2d.h"
#include "port/core/src/game/draw/effect_camera.h"
#include "port/core/src/game/engage/versus_intro.h"
#include "port/core/src/game/host/game_pad.h"
#include "port/core/src/game/host/os_layer.h"
#include "port/core/src/game/model/light_slots.h"
#include "port/core/src/game/model/model_objects.h"
#include "port/core/src/game/model/model_slots.h"
#include "port/core/src/game/state/battle_state.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/scene_requests.h"
#include "port/core/src/game/state/sound_if.h"
#include "port/core/src/game/team/team_edit.h"
#include "port/core/src/game/team/team_state.h"

namespace {

constexpr uint16_t kSoundCursor = 0x9006, kSoundBack = 0x9001, kSoundChoose = 0x9002, kSoundPage = 0x9004,
                   kSoundRefused = 0x900A, kSoundCardUsed = 0x9010, kSoundWonA = 0x8704, kSoundWonB = 0x8705;
constexpr uint32_t kLeft = kPadButtonLeft | kPadStickLeft, kRight = kPadButtonRight | kPadStickRight,
                   kUp = kPadButtonUp | kPadStickUp, kDown = kPadButtonDown | kPadStickDown;
constexpr int8_t kPulseStep = 8;
constexpr int32_t kPitchMax = 0x3900;
constexpr int32_t kStickTurn = 512, kStickFull = 59;
constexpr int32_t kArmyLevels[] = {99, 80, 60, 30, 1};
constexpr int32_t kArmyLevelsCount = 5;
constexpr int32_t kKeepOwnLevels = -1;
constexpr int32_t kRestoreLevelBit = 0x80;
constexpr int32_t kChallengeBattles = 7, kRankedBattles = 10;
constexpr int32_t kEnterChallenge = 0x80, kEnterSideBits = 0x0F;
constexpr int32_t kTerrainNone = 7;
// Book order first, HP on a tie. The third key repeats the first, so it has no effect until the
// player changes the primary key.
constexpr int32_t kFirstSortKeys[3] = {0, 4, 0};
constexpr int32_t kPictureKind = 1, kPortraitKind = 5, kSystemKind = 0, kBackgroundSub = 2, kPlatesSub = 3;
constexpr int32_t kAnySub = 255;
constexpr uint32_t kPicturesArenaOffset = 0xB68000;
constexpr int32_t kFreeModel = 9999;
constexpr uint8_t kCommandIconShift = 1;
constexpr int32_t kIconA = 0, kIconB = 1, kIconX = 2, kIconY = 3, kIconZ = 4, kIconStart = 10;
constexpr int32_t kStoryDeployMessage = 78, kChallengeMessage = 81;
constexpr float kCameraOffset[3] = {0, 0, 121.23f};
constexpr Vec kCameraInterest = {0, 10, -13.33f};
constexpr uint16_t kPointLightFlags = 12;
constexpr SBL_LightPointDesc kPointLight = {0.99f, 1.0f, 0};

TeamState g_team;
MonsterStats g_stats[kMonsterIdCount];
uint16_t g_list[kTeamListSize];
int32_t g_scores[kTeamBattlesMax];
int32_t g_score_total;

struct CommandRow {
    uint16_t button;
    int32_t icon;
    uint16_t message;  // 0: absent
};
// The first index is the mode, the second the number that command_pressed returns, so moving an
// entry also means changing the case labels in the step functions and the disable calls in
// team_refresh_commands.
constexpr CommandRow kCommandRows[kTeamModesWithCommands][kTeamCommandsPerMode] = {
    {{kPadButtonA, kIconA, 77}, {kPadButtonX, kIconX, kStoryDeployMessage}, {kPadButtonY, kIconY, 79},
     {kPadButtonB, kIconB, 80}},
    {{}, {}, {kPadButtonA, kIconA, 82}, {kPadButtonB, kIconB, 83}},
    {{}, {}, {}, {kPadButtonB, kIconB, 84}},
    {{kPadButtonA, kIconA, 85}, {kPadButtonX, kIconX, 86}, {kPadTriggerZ, kIconZ, 87}, {kPadButtonB, kIconB, 88}},
    {{}, {kPadButtonA, kIconA, 89}, {kPadButtonY, kIconY, 90}, {kPadButtonB, kIconB, 91}},
    {{}, {}, {}, {kPadButtonB, kIconB, 92}},
    {{}, {kPadButtonA, kIconA, 93}, {kPadButtonX, kIconX, 94}, {kPadButtonB, kIconB, 95}},
    {{}, {kPadButtonA, kIconA, 96}, {kPadButtonX, kIconX, 97}, {kPadButtonB, kIconB, 98}},
};
constexpr uint16_t kAbsentMessage = 0x8000;

constexpr TeamCommand command_of(const CommandRow& row) {
    if (row.message == 0) return {0, kTeamCommandEnabled, false, kAbsentMessage};
    return {row.button, static_cast<uint8_t>(kTeamCommandEnabled | row.icon << kCommandIconShift), true, row.message};
}

struct CommandTable {
    TeamCommand rows[kTeamModesWithCommands][kTeamCommandsPerMode];
};

constexpr CommandTable standard_commands() {
    CommandTable t{};
    for (int32_t m = 0; m < kTeamModesWithCommands; ++m)
        for (int32_t k = 0; k < kTeamCommandsPerMode; ++k) t.rows[m][k] = command_of(kCommandRows[m][k]);
    return t;
}

// A working copy that changes: team_refresh_commands sets and clears the enabled flags, and a
// challenge replaces one entry.
CommandTable g_commands = standard_commands();

bool pressed(uint32_t mask) { return pad_button(0, kPadKindPressed, mask) != 0; }
bool repeated(uint32_t mask) { return pad_button(0, kPadKindRepeat, mask) != 0; }
bool held(uint32_t mask) { return pad_button(0, kPadKindHeld, mask) != 0; }

bool challenge() { return (g_team.flags & kTeamChallenge) != 0; }
bool ranked() { return (g_team.flags & kTeamRanked) != 0; }
// The cursor counts positions 0 to 2 on the screen; kTeamSlotOrder turns that into the index used
// in Formation::monster.
int32_t slot() { return kTeamSlotOrder[g_team.slot_cursor]; }
uint16_t slot_monster() { return team_slot_monster(g_team.team_cursor, slot()); }
bool has_roster(uint16_t id) { return (monster_flags[id] & kMonsterHasRoster) != 0; }
int32_t bit_count(uint16_t v) {
    int32_t n = 0;
    for (; v != 0; v &= static_cast<uint16_t>(v - 1)) ++n;
    return n;
}

int32_t list_rows() { return (g_team.list_count + kTeamListColumns - 1) / kTeamListColumns; }
int32_t list_last_top() { return std::max(0, list_rows() - kTeamListRowsShown); }
uint16_t list_monster() {
    const int32_t at = (g_team.list_top + g_team.list_row) * kTeamListColumns + g_team.list_col;
    // The cursor may stand past the last monster; it then reads the kTeamListEnd padding, or gets
    // the same value here once past the array.
    return at < kTeamListSize ? g_list[at] : kTeamListEnd;
}
int32_t card_position() { return g_team.card_top + g_team.card_row; }

int32_t army_level(uint32_t config) {
    // The unsigned comparison sends a value beyond the table to kKeepOwnLevels, which team_enter
    // takes as a ranked challenge. Index 1 gives level 80.
    return config < uint32_t(kArmyLevelsCount) ? kArmyLevels[config] : kKeepOwnLevels;
}

// Adding 3 first keeps the remainder from going negative: 0 stepped by -1 is 2.
void step_mod3(uint8_t& v, int32_t by) { v = static_cast<uint8_t>((v + by + 3) % 3); }

// The mode's first present command whose button was pressed; -1 none, -2 a disabled one (refused).
int32_t command_pressed() {
    for (int32_t k = 0; k < kTeamCommandsPerMode; ++k) {
        const TeamCommand& c = g_commands.rows[g_team.mode][k];
        if (!c.present || !pressed(c.button)) continue;
        // A pressed but disabled command ends the search, so a later one is not tried. The callers
        // do nothing on -2, so the refusal sound is the sole result.
        if (!(c.flags & kTeamCommandEnabled)) {
            snd_play(kSoundRefused);
            return -2;
        }
        return k;
    }
    return -1;
}

void select_step() {
    TeamState& st = g_team;
    const int32_t dy = repeated(kUp) ? -1 : repeated(kDown) ? 1 : 0;
    const int32_t dx = repeated(kLeft) ? -1 : repeated(kRight) ? 1 : 0;
    if (dx != 0 || dy != 0) {
        const int32_t next = team_cursor_step(st.side, st.team_cursor, dx, dy);
        if (next != st.team_cursor) {
            st.team_cursor = static_cast<uint8_t>(next);
            snd_play(kSoundCursor);
        }
        return;
    }
    switch (command_pressed()) {
        case 0:
            snd_play(kSoundChoose);
            if (team_open_formation(st.team_cursor)) st.mode = kTeamFormation;
            break;
        case 1:
            if (challenge()) {
                // Starts a run with this one team. The mask is set before team_deploy_selected
                // reads it, and the battle index, place, won flag and total start afresh.
                st.battle_index = 0;
                st.rank_place = 255;
                st.flags &= ~kTeamChallengeWon;
                st.deploy.selected_teams = static_cast<uint16_t>(1u << st.team_cursor);
                team_deploy_selected(st.deploy, st.side);
                g_score_total = 0;
                st.mode = kTeamOpponent;
            } else {
                snd_play(kSoundChoose);
                // Toggles the team: mask 0b0101 with the cursor on team 1 becomes 0b0111, and
                // 0b0101 again the next time. The limits are not tested here;
                // team_refresh_commands has already disabled the command where they forbid it.
                st.deploy.selected_teams ^= static_cast<uint16_t>(1u << st.team_cursor);
            }
            break;
        case 2:
            snd_play(kSoundChoose);
            st.flags |= kTeamInfoOpen;
            st.mode = kTeamInfo;
            break;
        case 3:
            snd_play(kSoundBack);
            scene_pop();
            break;
        default: break;
    }
}

// Returns true when it used the input, and the callers then skip the rest of their step.
// slot_move_step and item_move_step work the same way, and page, slot and item each run from 0 to
// 2.
bool page_step() {
    const int32_t by = pressed(kPadTriggerL) ? -1 : pressed(kPadTriggerR) ? 1 : 0;
    if (by == 0) return false;
    step_mod3(g_team.page, by);
    snd_play(kSoundPage);
    return true;
}

bool slot_move_step() {
    const int32_t by = repeated(kLeft) ? -1 : repeated(kRight) ? 1 : 0;
    if (by == 0) return false;
    step_mod3(g_team.slot_cursor, by);
    snd_play(kSoundCursor);
    return true;
}

bool item_move_step() {
    const int32_t by = repeated(kUp) ? -1 : repeated(kDown) ? 1 : 0;
    if (by == 0) return false;
    step_mod3(g_team.item_cursor, by);
    snd_play(kSoundCursor);
    return true;
}

void back_to(uint8_t mode) {
    snd_play(kSoundBack);
    g_team.mode = mode;
}

void info_step() {
    if (slot_move_step() || page_step()) return;
    switch (command_pressed()) {
        case 2: snd_play(kSoundChoose); g_team.mode = kTeamLook; break;
        case 3:
            g_team.flags &= ~kTeamInfoOpen;
            back_to(kTeamSelect);
            break;
        default: break;
    }
}

void look_step() {
    if (item_move_step() || page_step()) return;
    if (command_pressed() == 3) back_to(kTeamInfo);
}

void formation_step() {
    TeamState& st = g_team;
    if (slot_move_step() || page_step()) return;
    switch (command_pressed()) {
        case 0: snd_play(kSoundChoose); st.mode = kTeamMonsterList; break;
        case 1: {
            snd_play(kSoundChoose);
            Formation* f = formation_get(st.side, st.team_cursor);
            // The monster is released before its entry is overwritten, because the entry is what
            // tells which one it was. The model call comes last, once the entry is empty.
            monster_set_team(st.side, f->monster[slot()], kTeamNoTeam);
            f->monster[slot()] = kTeamListEnd;
            team_place_monster_model(st.team_cursor, slot());
            break;
        }
        case 2:
            if (team_compute_skill_bits(st.team_cursor, slot())) {
                snd_play(kSoundChoose);
                st.mode = kTeamItemSlots;
            }
            break;
        case 3: back_to(kTeamSelect); break;
        default: break;
    }
}

void list_move_step(bool& moved) {
    TeamState& st = g_team;
    const int32_t last = list_last_top();
    if (repeated(kPadStickUp | kPadStickDown)) {
        const int32_t by = repeated(kPadStickUp) ? -kTeamListRowsShown : kTeamListRowsShown;
        const int32_t top = std::clamp(st.list_top + by, 0, last);
        if (top != st.list_top) snd_play(kSoundPage);
        st.list_top = static_cast<uint16_t>(top);
        moved = true;
        return;
    }
    const int32_t dx = repeated(kPadButtonLeft) ? -1 : repeated(kPadButtonRight) ? 1 : 0;
    const int32_t dy = repeated(kPadButtonUp) ? -1 : repeated(kPadButtonDown) ? 1 : 0;
    if (dx == 0 && dy == 0) return;
    int32_t col = st.list_col + dx, row = st.list_row + dy;
    // Left of column 0 goes to the last column one row up, and right of the last column to column
    // 0 one row down. With up or down also held, the column wraps within the row it moves to.
    if (dy == 0 && col < 0) {
        col = kTeamListColumns - 1;
        row = st.list_row - 1;
    } else if (dy == 0 && col >= kTeamListColumns) {
        col = 0;
        row = st.list_row + 1;
    } else {
        col = (col + kTeamListColumns) % kTeamListColumns;
    }
    int32_t top = st.list_top;
    // A row outside the window scrolls the list by one and pins the cursor to the edge. At the
    // very top, left from column 0 thus ends on the last column of the same row.
    if (row < 0) {
        if (top > 0) --top;
        row = 0;
    } else if (row >= kTeamListRowsShown) {
        if (top < last) ++top;
        row = kTeamListRowsShown - 1;
    }
    st.list_col = static_cast<uint8_t>(col);
    st.list_row = static_cast<uint8_t>(row);
    st.list_top = static_cast<uint16_t>(top);
    snd_play(kSoundCursor);
    moved = true;
}

void monster_list_step() {
    TeamState& st = g_team;
    bool moved = false;
    list_move_step(moved);
    if (moved) return;
    const int32_t by = pressed(kPadTriggerL) ? -1 : pressed(kPadTriggerR) ? 1 : 0;
    if (by != 0) {
        // L and R change the primary key, or the secondary while X is held; key 0 stepped back
        // becomes 8. The sort moves the ids but not the cursor, so another monster may come to lie
        // under it.
        uint8_t& key = st.sort_keys[held(kPadButtonX) ? 1 : 0];
        key = static_cast<uint8_t>((key + by + kTeamSortKeys) % kTeamSortKeys);
        team_sort_list();
        snd_play(kSoundCursor);
        return;
    }
    switch (command_pressed()) {
        case 1: {
            snd_play(kSoundChoose);
            Formation* f = formation_get(st.side, st.team_cursor);
            const uint16_t m = list_monster();
            // The old occupant is freed before its entry is overwritten. The command is enabled
            // just for an owned monster in no team, so m is not taken out of another formation.
            monster_set_team(st.side, f->monster[slot()], kTeamNoTeam);
            f->monster[slot()] = m;
            monster_set_team(st.side, m, st.team_cursor);
            team_place_monster_model(st.team_cursor, slot());
            st.mode = kTeamFormation;
            break;
        }
        case 2: snd_play(kSoundChoose); st.mode = kTeamMonsterInfo; break;
        case 3: back_to(kTeamFormation); break;
        default: break;
    }
}

void monster_info_step() {
    if (item_move_step() || page_step()) return;
    if (command_pressed() == 3) back_to(kTeamMonsterList);
}

void item_slots_step() {
    TeamState& st = g_team;
    if (item_move_step()) return;
    switch (command_pressed()) {
        case 1: snd_play(kSoundChoose); st.mode = kTeamCardList; break;
        case 2:
            snd_play(kSoundChoose);
            team_set_item(st.team_cursor, slot(), st.item_cursor, kSkillStockPlaces);
            break;
        case 3: back_to(kTeamFormation); break;
        default: break;
    }
}

void card_move_step(bool& moved) {
    TeamState& st = g_team;
    const int32_t n = skill_card_count();
    if (repeated(kPadStickUp | kPadStickDown)) {
        // Paging down stops with the last page full: with one card more than two pages, card_top
        // goes from 0 to one page and then to one page plus one.
        int32_t top = st.card_top;
        if (repeated(kPadStickUp)) top = std::max(0, top - kTeamCardLines);
        else if (n > kTeamCardLines && top + kTeamCardLines < n - kTeamCardLines) top += kTeamCardLines;
        else if (n <= kTeamCardLines) top = 0;
        else top = n - kTeamCardLines;
        if (top != st.card_top) snd_play(kSoundPage);
        st.card_top = static_cast<uint16_t>(top);
        moved = true;
        return;
    }
    const int32_t dy = repeated(kPadButtonUp) ? -1 : repeated(kPadButtonDown) ? 1 : 0;
    if (dy == 0) return;
    const int32_t row = st.card_row + dy;
    if (row < 0) {
        if (st.card_top > 0) --st.card_top;
    } else if (row >= kTeamCardLines) {
        if (n > kTeamCardLines && st.card_top < n - kTeamCardLines) ++st.card_top;
    } else {
        st.card_row = static_cast<uint8_t>(row);
    }
    snd_play(kSoundCursor);
    moved = true;
}

void card_list_step() {
    TeamState& st = g_team;
    bool moved = false;
    card_move_step(moved);
    if (moved) return;
    switch (command_pressed()) {
        case 1:
            snd_play(kSoundChoose);
            team_set_item(st.team_cursor, slot(), st.item_cursor, card_position());
            st.mode = kTeamItemSlots;
            break;
        case 2:
            snd_play(kSoundChoose);
            team_use_item(st.team_cursor, slot(), card_position());
            snd_play(kSoundCardUsed);
            break;
        case 3: back_to(kTeamItemSlots); break;
        default: break;
    }
}

void load_assets();

void challenge_end() {
    TeamState& st = g_team;
    BattleUnit unit;
    if (ranked()) {
        // Zeroed first, because the entry is stored with its marshal and score even when
        // unit_build fails; its levels and monsters are then 0.
        RankEntry entry{};
        if (unit_build(&unit, st.side, st.team_cursor, 1)) {
            for (int32_t i = 0; i < kTeamSlots; ++i) {
                entry.pair[i].a = unit.monster[i].stats.level;
                entry.pair[i].monster = unit.monster[i].id;
            }
            entry.b12 = unit.marshal_stats.level;
        }
        const Formation* f = formation_get(st.side, st.team_cursor);
        entry.marshal = f != nullptr ? f->marshal : uint8_t(kMarshalNone);
        entry.score = static_cast<uint32_t>(g_score_total);
        const int32_t place = save_team_record_insert(&entry);
        st.rank_place = place < 0 ? 255 : static_cast<uint8_t>(place);
    } else {
        // Rebuilds with bit 0x80 added to the level, so level 80 is passed as 208. team_enter made
        // the first call without that bit.
        save_rebuild_army(army_level(game_config_get(kConfigChallenge)) | kRestoreLevelBit);
    }
    const int32_t battles = ranked() ? kRankedBattles : kChallengeBattles;
    // battle_index already counts the battle just fought, so a won run needs the full number of
    // battles and the last of them going to the player's side.
    if (st.battle_index >= battles && battle_get_outcome() == st.side) {
        snd_play(kSoundWonA);
        snd_play(kSoundWonB);
        st.flags |= kTeamChallengeWon;
    }
    // Comes after the army rebuild, since it reads which marshals are owned, and clears the
    // selection made for the run.
    team_compute_deploy_rules(st.deploy, st.side, true);
    load_assets();
    st.flags &= ~kTeamBackFromBattle;
    st.mode = kTeamResultWindow;
}

// Runs one challenge: opponent, intro, battle and result repeat until a battle is not won or the
// last one is done. challenge_end then opens the result window, which leads to the ranking window
// in a ranked run and to the team selection otherwise.
void challenge_step() {
    TeamState& st = g_team;
    switch (st.mode) {
        case kTeamOpponent:
            if (challenge_setup_opponent(ranked() ? 1 : 0, st.battle_index)) {
                if (trace_level(kTraceMap) >= 1)
                    std::fprintf(stderr, "[team] challenge battle %d: arena %u against marshal %d\n",
                                 st.battle_index + 1, game_config_get(kConfigBattle), formation_get(1, 0)->marshal);
                battle_intro_prepare(1);
                st.mode = kTeamIntro;
            } else {
                st.deploy.selected_teams = 0;
                st.mode = kTeamSelect;
                snd_play(kSoundRefused);
            }
            break;
        case kTeamIntro:
            if (battle_intro_step() != 0) break;
            // Set before the battle scene is pushed, so the next step after the return goes on
            // with the result.
            st.mode = kTeamBattleResult;
            scene_push(kSceneBattle, 0);
            break;
        case kTeamBattleResult: {
            const int32_t score = static_cast<int32_t>(battle_side_score(0));
            if (st.battle_index < kTeamBattlesMax) g_scores[st.battle_index] = score;
            g_score_total += score;
            ++st.battle_index;
            const int32_t battles = ranked() ? kRankedBattles : kChallengeBattles;
            // After six wins in a plain challenge, 6 < 7 brings the next opponent; after the
            // seventh the run ends.
            if (st.battle_index < battles && battle_get_outcome() == st.side) st.mode = kTeamOpponent;
            else challenge_end();
            break;
        }
        case kTeamResultWindow:
            if (pressed(kPadButtonA | kPadButtonB)) {
                snd_play(kSoundChoose);
                st.mode = ranked() ? kTeamRankingWindow : kTeamSelect;
            }
            break;
        case kTeamRankingWindow:
            if (pressed(kPadButtonA | kPadButtonB)) {
                snd_play(kSoundChoose);
                st.mode = kTeamSelect;
            }
            break;
        default: break;
    }
}

// Sets up terrain, pictures, lights and camera, on entry and again after a challenge. Old pictures
// and portraits are released before the new ones load, and a marshal number above kTeamMarshalLast
// is skipped.
void load_assets() {
    TeamState& st = g_team;
    battle_set_terrain(kTerrainNone);
    battle_set_terrain_owner(kTerrainNone);
    game_set_time_of_day(0);
    for (int32_t k = 0; k < kTeamSlots; ++k) model_set_visible(battle_unit_model(0, k), 1);
    asset_release(kPictureKind, kAnySub);
    asset_release(kPortraitKind, kAnySub);
    asset_host_load(kSystemKind, kBackgroundSub, 0);
    asset_host_load(kSystemKind, kPlatesSub, 0);
    for (int32_t t = 0; t < kTeams; ++t) {
        const Formation* f = formation_get(st.side, t);
        if (f != nullptr && f->marshal <= kTeamMarshalLast) asset_host_load(kPortraitKind, f->marshal, f->marshal);
    }
    if (challenge()) {
        for (int32_t i = 0; i < kRankEntries; ++i) {
            const RankEntry* r = save_team_record_get(i);
            if (r != nullptr && r->marshal <= kTeamMarshalLast) asset_host_load(kPortraitKind, r->marshal, r->marshal);
        }
    }
    if (uint8_t* arena = game_arena_base(); arena != nullptr) asset_preload_pictures(0, arena + kPicturesArenaOffset);
    // Lights before camera: team_set_lights puts the point light at the origin, and
    // team_set_camera then moves it to the eye. The other way round it would stay at the origin
    // until the camera next turned.
    team_set_lights();
    team_set_camera();
    palettes_reset();
    cursor_box_clear_all();
}

void mode_step() {
    switch (g_team.mode) {
        case kTeamSelect: select_step(); break;
        case kTeamInfo: info_step(); break;
        case kTeamLook: look_step(); break;
        case kTeamFormation: formation_step(); break;
        case kTeamMonsterList: monster_list_step(); break;
        case kTeamMonsterInfo: monster_info_step(); break;
        case kTeamItemSlots: item_slots_step(); break;
        case kTeamCardList: card_list_step(); break;
        default: challenge_step(); break;
    }
}

void camera_step() {
    TeamState& st = g_team;
    const int32_t y = pad_get_stick(0, 3), x = pad_get_stick(0, 2);
    // A stick value of 59 adds 512 units, 1/128 of a turn, and a value of 1 adds 8 after the
    // whole-number division. Pitch stops at 0 and at 0x3900, about 80 degrees, while yaw wraps, so
    // 0 - 512 becomes 65024.
    st.cam_pitch = std::clamp(st.cam_pitch + y * kStickTurn / kStickFull, 0, kPitchMax);
    st.cam_yaw = (st.cam_yaw + x * kStickTurn / kStickFull) & 0xFFFF;
    if (x != 0 || y != 0) team_set_camera();
}

}  // namespace

TeamState& team_state() { return g_team; }
MonsterStats* team_stats_cache() { return g_stats; }
uint16_t* team_monster_list() { return g_list; }
int32_t* team_battle_scores() { return g_scores; }
int32_t& team_score_total() { return g_score_total; }
TeamCommand* team_commands(int32_t mode) {
    return mode >= 0 && mode < kTeamModesWithCommands ? g_commands.rows[mode] : nullptr;
}

// A snapshot of the keys, side and current team's marshal; the stats stay shared. It has to be
// taken again when the cursor moves to another team, because key 8 measures against that team's
// marshal.
TeamSort team_sort_for_current() {
    TeamSort sort{};
    std::memcpy(sort.keys, g_team.sort_keys, sizeof sort.keys);
    sort.side = g_team.side;
    sort.stats = g_stats;
    sort.marshal = marshal_roster_get(g_team.side, g_team.team_cursor);
    return sort;
}

void team_sort_list() { team_sort_list(team_sort_for_current(), g_list, g_team.list_count); }

// Works out the enabled flags afresh and, when a list is given, writes the texts to it.
// team_update passes no list, as command_pressed needs just the flags. Column 0 is the current
// mode and another column the previous one, but both are judged by the present cursor positions.
void team_refresh_commands(MenuList* list, int32_t column, uint8_t alpha) {
    TeamState& st = g_team;
    const int32_t mode = column == 0 ? st.mode : st.prev_mode;
    if (mode < 0 || mode >= kTeamModesWithCommands) return;
    TeamCommand* c = g_commands.rows[mode];
    // All on first: a command switched off at an earlier cursor position would otherwise stay off.
    for (int32_t k = 0; k < kTeamCommandsPerMode; ++k)
        if (c[k].present) c[k].flags |= kTeamCommandEnabled;
    const auto disable = [&](int32_t k, bool off) {
        if (off) c[k].flags &= ~kTeamCommandEnabled;
    };
    const uint16_t here = static_cast<uint16_t>(1u << st.team_cursor);
    const uint16_t in_slot = slot_monster();
    switch (mode) {
        case kTeamSelect:
            if (challenge()) {
                disable(1, !team_has_monster(st.team_cursor));
            } else {
                // A full selection blocks adding, not removing: with deploy_max 3 and teams 0 to 2
                // selected, team 3 is refused while team 1 can still be dropped, unless the
                // mission requires it.
                const bool full = bit_count(st.deploy.selected_teams) >= st.deploy.deploy_max &&
                                  !(st.deploy.selected_teams & here);
                disable(1, full || (st.deploy.required_teams & here) || !(st.deploy.allowed_teams & here));
            }
            break;
        case kTeamInfo: disable(2, !has_roster(in_slot)); break;
        case kTeamFormation:
            disable(1, !has_roster(in_slot));
            disable(2, !has_roster(in_slot));
            break;
        case kTeamMonsterList: {
            const uint16_t m = list_monster();
            // A team number above 9 means the monster is in no team; one that already serves in a
            // team cannot be put in a second place.
            disable(1, !(monster_is_owned(st.side, m) && monster_get_team(st.side, m) > kTeams - 1));
            disable(2, !monster_is_seen(st.side, m));
            break;
        }
        case kTeamItemSlots: disable(2, !team_slot_has_item(st.team_cursor, slot(), st.item_cursor)); break;
        case kTeamCardList: {
            const int32_t card = skill_card_get(card_position());
            const SkillDef* def = card >= 0 && card < kTeamSkillIds ? skill_def_get(card) : nullptr;
            // One bit per skill id: card 19 is bit 3 of byte 2. A negative or too large card has
            // left def null, so the array is not read out of range.
            const bool allowed = def != nullptr && (st.skill_bits[card / 8] & (1u << (card % 8))) != 0;
            // Cards of category 4 are used on the monster and the others are put in an item slot,
            // so an allowed card leaves exactly one of the two commands enabled.
            const bool evolution = def != nullptr && (def->category_target & 0x0F) == 4;
            disable(1, !allowed || evolution);
            disable(2, !allowed || !evolution);
            break;
        }
        default: break;
    }
    if (list == nullptr) return;
    for (int32_t k = 0; k < kTeamCommandsPerMode; ++k) {
        if (!c[k].present) continue;
        menu_list_set_text_id(list, column, k, c[k].message, (c[k].flags >> kCommandIconShift) & 0x0F,
                              (c[k].flags & kTeamCommandEnabled) ? 1 : 0, alpha);
    }
}

void team_set_lights() {
    const GXColor white = {255, 255, 255, 255};
    light_set_ambient(0, 4, &white);
    const SblVec origin = {0, 0, 0};
    light_set_point(1, kPointLightFlags, &white, &origin, &kPointLight);
    for (int32_t slot = 2; slot < kLightSlots; ++slot) light_slot_clear(slot);
}

void team_set_camera() {
    const TeamState& st = g_team;
    // Angles use 65536 units for a full turn: the starting pitch of 4096 comes to 22.5 degrees.
    constexpr float to_radians = 3.14159265f / 32768.0f;
    const Vec angles = {-st.cam_pitch * to_radians, st.cam_yaw * to_radians, 0};
    Mtx turn;
    mtx_euler_rotation(turn, &angles);
    const Vec offset = {kCameraOffset[0], kCameraOffset[1], kCameraOffset[2]};
    Vec eye;
    // Turning the offset and then adding the interest point keeps the eye 121.23 away from it at
    // any angle.
    mtx_rotate_vec(turn, &offset, &eye);
    vec_add(&eye, &kCameraInterest, &eye);
    effect_camera_set_view(0, &eye, &kCameraInterest);
    // The point light rides with the eye.
    const GXColor white = {255, 255, 255, 255};
    const SblVec at = {eye.x, eye.y, eye.z};
    light_set_point(1, kPointLightFlags, &white, &at, &kPointLight);
}

void team_enter(int32_t arg) {
    TeamState& st = g_team;
    // A negative argument is the return from a battle. Mode, cursor, scores and masks must
    // survive, because challenge_step goes on from kTeamBattleResult, so the setup below is
    // skipped.
    if (arg < 0) {
        st.flags |= kTeamBackFromBattle;
        battle_intro_prepare(0);
        return;
    }
    bool ranked_now = false;
    if (arg & kEnterChallenge) {
        const int32_t level = army_level(game_config_get(kConfigChallenge));
        save_rebuild_army(level);
        ranked_now = level == kKeepOwnLevels;
    }
    st.side = (arg & kEnterSideBits) != 0 ? 1 : 0;
    st.mode = kTeamSelect;
    st.prev_mode = kTeamOpponent;
    std::memset(g_scores, 0, sizeof g_scores);
    g_score_total = 0;
    int32_t n = 0;
    for (int32_t id = 0; id < kMonsterIdCount; ++id)
        if (has_roster(static_cast<uint16_t>(id))) g_list[n++] = static_cast<uint16_t>(id);
    std::fill(g_list + n, g_list + kTeamListSize, kTeamListEnd);
    st.list_count = static_cast<uint16_t>(n);
    // Keeps the top three bits from before and sets the rest anew. This has to come before the
    // first use of challenge() below, which reads these flags.
    st.flags = static_cast<uint8_t>((st.flags & 0xE0) | ((arg & kEnterChallenge) ? kTeamChallenge : 0) |
                                    (ranked_now ? kTeamRanked : 0));
    st.page = 2;
    st.slot_cursor = 1;
    st.team_cursor = 0;
    for (int32_t k = 0; k < 3; ++k) st.sort_keys[k] = static_cast<uint8_t>(kFirstSortKeys[k]);
    st.list_top = 0, st.list_col = 0, st.list_row = 0, st.item_cursor = 0, st.detail_alpha = 0;
    st.card_top = 0, st.card_row = 0, st.list_alpha = 0, st.pulse = 0;
    st.deploy.deploy_max = 0, st.battle_index = 0, st.rank_place = 0;
    st.readiness = kTeamReady;
    st.pulse_step = kPulseStep;
    st.cam_pitch = 4096;
    st.cam_yaw = 0;
    st.boxes[kTeamBoxTeam] = {304, 184, 72, 56};
    st.boxes[kTeamBoxList] = {29, 120, 80, 80};
    st.boxes[kTeamBoxItem] = {317, 141, 254, 27};
    // The standard table comes first, to undo the change of an earlier challenge; then a challenge
    // puts Start in place of the deploy command, at index 1, where select_step expects it.
    g_commands = standard_commands();
    if (challenge()) g_commands.rows[kTeamSelect][1] = command_of({kPadButtonStart, kIconStart, kChallengeMessage});
    battle_assign_model_rows(0);
    for (int32_t k = 0; k < kTeamSlots; ++k) model_slot_assign(battle_unit_model(0, k), kFreeModel);
    team_compute_deploy_rules(st.deploy, st.side, challenge());
    load_assets();
    battle_intro_prepare(0);
    if (trace_level(kTraceMap) >= 1)
        std::fprintf(stderr, "[team] enter: side %d, %s, %d monsters listed\n", st.side,
                     challenge() ? (ranked() ? "ranked challenge" : "challenge") : "story", n);
}

void team_update() {
    TeamState& st = g_team;
    // Read as a signed byte, 0 and values from 128 up turn the step round, and the clamp holds the
    // pulse within 0 to kTeamReady. From 0 with step 8, the first update flips to -8 and stays at
    // 0, the second flips back and gives 8.
    if (static_cast<int8_t>(st.pulse) <= 0) st.pulse_step = static_cast<int8_t>(-st.pulse_step);
    st.pulse = static_cast<uint8_t>(std::clamp(st.pulse + st.pulse_step, 0, int32_t(kTeamReady)));
    cursor_box_tick();
    if (st.readiness < kTeamReady) return;
    // The camera turns even while a cursor box is still moving, so it comes before the check that
    // holds back the other input.
    if (st.mode >= kTeamFormation && st.mode <= kTeamCardList) camera_step();
    if (cursor_box_is_moving(-1)) return;
    const uint8_t before = st.mode;
    // Has to run before mode_step, so that the flags command_pressed tests match the cursor
    // positions and masks as they are now.
    team_refresh_commands(nullptr, 0, 0);
    mode_step();
    if (st.mode != before) {
        st.prev_mode = before;
        st.readiness = 0;
        if (trace_level(kTraceMap) >= 1) std::fprintf(stderr, "[team] mode %d -> %d\n", before, st.mode);
    }
}

void team_leave() {
    asset_release(kSystemKind, kBackgroundSub);
    asset_release(kSystemKind, kPlatesSub);
    asset_release(kPictureKind, kAnySub);
    asset_release(kPortraitKind, kAnySub);
    // Toggling teams changes just the mask; a story selection reaches the deploy slots and unit
    // records here. A challenge deploys its team at the start of the run instead.
    if (!challenge()) team_deploy_selected(g_team.deploy, g_team.side);
}
