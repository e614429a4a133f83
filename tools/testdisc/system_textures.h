#pragma once
// The pieces of the system texture archive that the game's screens are drawn
// with, made in code: the three window frames and the cursor box's edge.
#include <cstdint>

#include "tools/testdisc/selftest_data.h"

namespace testdisc {

inline constexpr int kWindowStyles = 3;
// The frames' four palette colours (RGB5A3): the translucent fill, the border,
// its inner highlight, and the transparent outside of the rounded corners.
inline constexpr uint16_t kWindowFill = 0x386C;
inline constexpr uint16_t kWindowBorder = 0xDAFA;
inline constexpr uint16_t kWindowHighlight = 0xFFFF;
inline constexpr uint16_t kWindowOutside = 0x0000;
// Texels of the frame's edge, from the outside in: the border, then the highlight.
inline constexpr int kWindowBorderTexels = 2;
inline constexpr int kWindowHighlightTexels = 1;

// The cursor edge's two opaque colours (RGB5A3), in bands along the edge so that
// the box's animation shows.
inline constexpr uint16_t kCursorLight = 0xFF84;  // yellow
inline constexpr uint16_t kCursorDeep = 0xFE00;   // orange
inline constexpr uint16_t kCursorEdgeWidth = 8;   // texels across the line
inline constexpr uint16_t kCursorEdgeLength = 32; // texels along it
inline constexpr uint16_t kCursorBandTexels = 8;

// The loading mark: a clock face (image 10) and its two hands (images 4, slow,
// and 3, fast), each hand pointing up from its image's centre, where the face's
// pivot lies when they are drawn.
inline constexpr int kClockFaceImage = 10, kSlowHandImage = 4, kFastHandImage = 3;

// The title's pictures (system member 5): picture 11, the plate behind every
// menu option, a solid opaque colour; the other 17 small and fully dark, so that
// only the plates and the texts show on the title's screens.
inline constexpr int kTitlePictures = 18;
inline constexpr int kTitlePlatePicture = 11;
inline constexpr uint16_t kTitlePlateWidth = 200, kTitlePlateHeight = 40;
inline constexpr uint16_t kTitlePlateColour = 0xFC00;  // RGB5A3: opaque red
std::vector<TplImageSpec> title_pictures();

// The battle's target marker (image 8): one 64 x 64 cell a slot, side by side, each
// a ring around the letter of the button that picks the monster in that slot: A for
// slot 0, Y for slot 1, X for slot 2. RGB5A3, transparent outside the ring.
inline constexpr int kTargetMarkerImage = 8;
inline constexpr uint16_t kTargetMarkerCell = 64;
inline constexpr char kTargetMarkerLetters[] = {'A', 'Y', 'X'};
TplImageSpec target_marker_image();

// Window style 0 (48 x 40, its wide left part holds an icon) or 1 and 2 (24 x 24):
// C4 with rounded corners.
TplImageSpec window_frame_image(int style);
// IA8 images of the loading mark.
TplImageSpec clock_face_image();
TplImageSpec clock_hand_image(bool fast);
// The cursor box's edge: RGB5A3, across the line transparent, half and then fully
// opaque towards the middle; clamped across, repeated along, nearest filters.
TplImageSpec cursor_edge_image();

}  // namespace testdisc
