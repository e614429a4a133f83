#pragma once
// The game's debug menu (scene 255): its rows of configuration values edited
// digit by digit, the army set-up of a debug duel, and the memory card
// operations it and the title run. Main thread only.
#include <cstddef>
#include <cstdint>

#include "port/core/src/game/save/card_op.h"

void debug_menu_update();
void debug_menu_draw();
int debug_menu_format_value(int32_t index, size_t size, char* buffer);
// One press of the C-stick up (+1) or down (-1) on the digit under the cursor.
uint32_t debug_menu_step_digit(uint32_t value, uint32_t max, uint32_t radix, uint32_t digits, uint32_t digit,
                               int32_t direction);
void debug_army_setup(int r_held);

