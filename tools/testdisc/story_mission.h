#pragma once
// The story's first mission as the test disc's players meet it, and the mission it
// unlocks: a script that runs every command of the mission-script interpreter in the
// hub and on the map, shows the objectives in its event mode, brings an enemy unit
// on, moves units, turns midnight, fights one engagement and ends the mission by its
// victory or its defeat branch.
#include <cstdint>

#include "platform/dvd/disc_image/image_writer.h"
#include "tools/testdisc/missions.h"

namespace testdisc {

// Command indexes that the program tests read in the map's script trace.
inline constexpr int kStoryLoopCommand = 100;       // the main loop's first test
inline constexpr int kStoryEnemyCommand = 19;       // brings enemy unit 0 on (takes a data record)
inline constexpr int kStoryEngageCommand = 220;     // the engagement at the player's position
inline constexpr int kStoryVictoryEnd = 233;        // the victory branch's mission end
inline constexpr int kStoryDefeatEnd = 250;         // the defeat branch's mission end
inline constexpr uint16_t kStoryRewardGold = 2550;  // before the player's power is taken off
inline constexpr uint8_t kStoryArena = 4;

MissionSpec story_first_mission();
MissionSpec story_second_mission();
// Puts both missions (a01.lsc, a02.lsc) and flat terrains for their stages on the content.
void put_story_missions(platform::dvd::disc_image::GcmContent& content);

}  // namespace testdisc
