#pragma once
// Mission select's one record, shared by its mission and battle starts. Main thread only.
#include <cstddef>
#include <cstdint>

#include "port/src/menu/mission_build.h"
#include "port/src/menu/mission_select.h"

inline constexpr size_t kMissionSelectMessageBytes = 240;

struct MissionSelectState {
    MissionRequest request;
    bool mission_queued;
    bool from_command_line;
    bool map_option;
    bool map_start_active;
    BattleRequest battle;
    bool battle_queued;
    bool battle_running;
    bool hub_part_pending;
    int32_t hub_part_level;
    bool offer_all_heroes;
    bool override_active;
    int32_t saved_cleared;
    char message[kMissionSelectMessageBytes];
    MissionSelectResult last_result;
};

MissionSelectState& missionsel_state();
void missionsel_set_message(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Puts back the cleared bits that the hero select's override replaced.
void missionsel_end_hero_override();
// The game may start a battle from the debug menu's scene now.
void missionsel_battle_frame();
