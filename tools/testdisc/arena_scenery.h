#pragma once
// Arena 0's scenery on the test disc: Model/BATTLE00.MRG, whose first piece is
// what arena 0's first placement shows (in every time of day); the other 19 are
// a small prop that the game's model setup takes, which draws nothing. The piece gives a preview of arena 0
// (the debug menu's first row) something that moves between ticks and, once, a
// cut:
// - the slider, a lit quad facing the preview's camera, whose joint slides along
//   its x axis (up the screen and away) over the animation's frames;
// - a ring of markers (points that draw nothing, each with its own position
//   matrix, more of them than the frame's other matrices) whose joint turns a
//   quarter about y at once at one frame, as a camera cut moves a whole scene.
#include <cstdint>
#include <vector>

#include "platform/dvd/disc_image/image_writer.h"

namespace testdisc {

inline constexpr uint8_t kSceneryAnimFrames = 120;
inline constexpr float kSliderTravel = 30.0f;  // translate.x runs from -travel to +travel
inline constexpr uint8_t kSliderColour[4] = {240, 200, 40, 255};
inline constexpr int kRingMarkers = 48;
inline constexpr uint8_t kRingCutFrame = 100;

std::vector<uint8_t> build_moving_scenery_piece();
void add_arena_scenery_files(std::vector<platform::dvd::disc_image::GcmFile>& files);

}  // namespace testdisc
