#pragma once
// The event command table: one handler per opcode. A handler takes the offset of
// its first operand byte, writes its status and answers the offset to go on from.
// Main thread only.
#include <cstdint>

#include "port/core/src/game/event/event_player.h"

enum EvtStatus : int32_t {
    kEvtNext = 0,    // go on in this frame
    kEvtWait = 1,    // go on in the next frame
    kEvtRepeat = 2,  // run this command again in the next frame
    kEvtEnd = 3,     // the script has ended
    kEvtStop = 4,    // the script cannot go on: the player lets go of it
};

using EvtHandler = uint32_t (*)(uint32_t operands, int32_t* status);

struct EvtCommand {
    const char* name;
    uint8_t operand_bytes;
    EvtHandler handler;
};

extern const EvtCommand kEvtCommandTable[kEvtOpcodes];

// The talk command's change of one window (also evt_talk's), or of all for a window above 15.
void evt_window_talk(int32_t window, int16_t text, uint8_t face, bool immediate_scroll);
// The placer that evt_set_scenery_placer installed, or null.
EvtSceneryPlacer evt_scenery_placer();
// A window as evt_start leaves it.
void evt_window_reset(int32_t window);
