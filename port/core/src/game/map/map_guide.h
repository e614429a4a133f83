#pragma once
// The button guide: two notice lists that cross-fade when what the buttons do
// changes (a press, what lies under the pointer, a capture, an engagement).
// Entries present in both lists stay steady. Main thread only.
#include <cstdint>

#include "port/core/src/game/hud/hud_text.h"

struct MapGuide {
    HudNoticeList list[2];
    uint32_t flags[2];  // bit 0 shown, bits 20..25 entry i steady in both lists
    uint8_t shown;      // the index of the list in front
};

MapGuide& map_guide();
void map_guide_init();
void map_guide_clear();
void map_guide_add(int32_t row, int32_t icon, uint16_t message);
// Builds the hidden list for the current mode and phase and brings it to the front.
void map_guide_rebuild();
void map_guide_draw();
