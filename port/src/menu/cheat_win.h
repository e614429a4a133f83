#pragma once
// Winning the current mission through its script's own victory block. Main thread only.
#include <cstdint>

struct MissionScript;

// Why the win cannot start now; null when it can.
const char* cheat_win_refusal();
// 1 started; 0 refused, the reason in the cheats' message.
int32_t cheat_win_now();
// The script address of the first block reachable from command first that can end
// in a win (mode 0) or would end in one under the game's state now (mode 1); 0 none.
uint16_t cheat_find_win_block(const MissionScript* script, int32_t first, int32_t mode);
// The same search, mode 0, from the script's map part.
uint16_t cheat_win_entry_block(const MissionScript* script);
