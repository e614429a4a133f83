#pragma once
// Every mission of the test disc's three stories (a01..a22, v01..v21, l01..l10), each
// played as the retail missions are: the hub fades the world map in, runs its briefing
// and holds at its block end; on the map the start block fades the map in, brings enemy unit 0 on, moves the
// camera and waits a while with the map in view; then the main loop's engagement at the
// player's position is fought on arena 4, and whatever its outcome the mission ends won.
// Each story's ending slot (a23, v22, l11) has a briefing only. The stages the missions
// are played on get their scenery archives, each with stage 0's ground.
#include <cstdint>
#include <vector>

#include "platform/dvd/disc_image/image_writer.h"
#include "tools/testdisc/missions.h"

namespace testdisc {

inline constexpr const char kMissionStoryLetters[3] = {'a', 'v', 'l'};
// The scripts of each story: its retail missions and the ending slot's.
inline constexpr int kMissionScriptCounts[3] = {23, 22, 11};

// Command indexes that the program tests read in the map's script trace.
inline constexpr int kDiscMissionBriefingEnd = 3;  // entry A: the hub holds here
inline constexpr int kDiscMissionMapStart = 4;     // the map goes on here after the hub
inline constexpr int kDiscMissionWait = 13;        // the map in view before the engagement
inline constexpr int kDiscMissionLoop = 20;        // entry B: the engagement
inline constexpr int kDiscMissionWon = 30;
inline constexpr uint8_t kDiscMissionArena = 4;
inline constexpr uint16_t kDiscMissionWaitFrames = 150;

inline constexpr int kDiscMissionArmyBlock = 40;  // where the start block builds the army itself

// One mission looks away after a battle the player did not win, before it ends: once the
// engagement is over the camera turns to a place beside it and the map stays in view a
// while, so that the cooldown over a player's unit that escaped hangs away from the
// screen's middle. A won battle ends the mission at once, as the others do.
inline constexpr int kDiscMissionLookAwayStory = 0, kDiscMissionLookAwayNumber = 4;  // a04
inline constexpr int kDiscMissionLookAway = 32;  // the engagement's end waited for, the turn, the stay, the end
inline constexpr int16_t kDiscMissionLookAwayX = 35, kDiscMissionLookAwayZ = 0;
inline constexpr uint16_t kDiscMissionLookAwayFrames = 180;

// Mission `number` (from 1) of a story; the number after the story's last mission is its ending.
MissionSpec disc_mission(int story, int number);
// The same mission given its army by its own script: the start block jumps to a block
// that builds player unit 0 from `team` (command 42), puts it on the map where the
// engagement is fought, and goes on, so that it needs no team deployed.
MissionSpec disc_mission_army_by_script(int story, int number, uint8_t team);
std::vector<uint8_t> build_mission_script(int story, int number);
// The guide's new mission, The Marsh (docs/examples/mods/marsh/marsh.lsc): the first
// mission of the first story whose start block leaves its enemy unit 0 to the mission
// table (its jump passes command 41 by) and whose engagement is fought on `arena`.
inline constexpr uint8_t kGuideMarshArena = 20;
MissionSpec guide_marsh_mission(uint8_t arena = kGuideMarshArena);
// The scripts a01.lsc .. l11.lsc.
void add_disc_mission_files(std::vector<platform::dvd::disc_image::GcmFile>& files);

// The debug menu's map that is no story mission: its start block fades the map in and
// its main loop waits, so that the map runs under the player's hand.
inline constexpr int kDebugMapLoop = 10;  // entry B: the main loop's wait
MissionSpec debug_map_script();
void add_debug_map_file(std::vector<platform::dvd::disc_image::GcmFile>& files);

}  // namespace testdisc
