#pragma once
// The story's first mission as the test disc's players meet it, and the mission it
// unlocks: a script that runs every command of the mission-script interpreter in the
// hub and on the map, shows the objectives in its event mode, brings an enemy unit
// on, moves units, turns midnight, fights one engagement and ends the mission by its
// victory or its defeat branch; and a variant of the first for a stage with bases,
// where an enemy unit sorties and takes one and the player can take another.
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

// Bases of the capture mission, whose places a stage gives. Base 0, which the first
// mission's commands name, belongs to nobody and stays out of the way.
inline constexpr uint8_t kEnemyHeadquarters = 1;  // where the second enemy unit starts
inline constexpr uint8_t kCaptureBase = 2;        // nobody's, with an anti-ground tower
inline constexpr uint8_t kCaptureEnemySlot = 1;
inline constexpr uint8_t kPlayerCaptureBase = 3;  // nobody's, left for the player to take
inline constexpr uint16_t kPlayerCaptureGold = 750;  // paid by the player's first capture
inline constexpr uint8_t kPlayerCaptureCard = 2;     // the skill card given with it

MissionSpec story_first_mission();
// The first mission on a stage with bases: enemy unit 1 stands in the enemy's
// headquarters and, as soon as the map plays, sorties to the base that belongs to
// nobody and takes it. Base 3, nobody's too, pays gold and a card to the player who
// takes it.
MissionSpec story_capture_mission();
MissionSpec story_second_mission();
// Puts both missions (a01.lsc, a02.lsc) and flat terrains for their stages on the content.
void put_story_missions(platform::dvd::disc_image::GcmContent& content);

}  // namespace testdisc
