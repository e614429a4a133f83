#pragma once
// The base window of map mode 2: the status panel of one base and, for the
// player's own bases, the command window with its prices. The pad handler only
// sets flag bits and phases; gold, facilities, cards and hit points change here,
// in the next HUD pass. Main thread only.
#include <cstdint>

struct BattleUnitMonster;

void map_hud_base_window();
void map_hud_base_menu();

// The monster shown at display position `position` (0..2) of the garrison unit
// under the cursor; null when there is none.
BattleUnitMonster* base_slot_monster(int32_t position);

uint16_t base_build_price();
int32_t base_heal_price(int32_t position);
int32_t base_refill_price(int32_t row);
void base_card_refill(int32_t row);
int32_t base_card_price(int32_t base, int32_t entry);

// The glyph width of the gold panel's figure: 24 below 100,000, narrower above.
int32_t base_gold_glyph_width(int32_t gold);

// The checks the pad handler makes before it accepts a choice.
bool base_build_allowed();
bool base_refill_allowed(int32_t row);
bool base_card_allowed(int32_t entry);
bool base_heal_allowed(int32_t position);
// Whether command `kind` (0 sortie .. 4 hospital) can be chosen in the open base.
bool base_command_available(int32_t kind);
