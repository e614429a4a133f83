#pragma once
// The tour's mission on the test disc: story 0's first mission (a01.lsc) made one
// that plays from the hub to a map battle and back, and stage 0's terrain flat.
// Its opening block plays event 1 and marks the briefing, whose block end (entry A)
// holds the hub; on the map the loop mode starts, the map fades in from the black
// it starts in and shows for a while, and then an engagement at (0, 0), where
// player unit 0 stands, is fought in arena 4; whatever its outcome, the mission
// then ends won (its reward popup, closed with A, leads back to the hub).
#include "platform/dvd/disc_image/image_writer.h"
#include "tools/testdisc/missions.h"

namespace testdisc {

inline constexpr uint8_t kTourMarker = 0x4C;
inline constexpr uint16_t kTourBriefingMode = 2, kTourLoopMode = 4;
inline constexpr uint8_t kTourOnMap = 1;
inline constexpr uint8_t kTourArena = 4;
inline constexpr uint8_t kTourFadeFrames = 30;
inline constexpr uint16_t kTourMapFrames = 150;

MissionSpec tour_mission();
// Puts the tour's mission script and terrain on the content in place of its own.
void add_tour_files(platform::dvd::disc_image::GcmContent& content);

}  // namespace testdisc
