#pragma once
// What a special attack or a card does to its target once its effect has
// played, and the fusion, summoning and escape rules. The attacker is (a, b),
// the target (c, d); a card is the attacker's card number `skill` of the
// battle record. Every roll draws from SBL_Rand. Main thread only.
#include <cstdint>

void battle_heal_special(int32_t a, int32_t b, int32_t c, int32_t d);
void battle_status_special(int32_t a, int32_t b, int32_t c, int32_t d);
void battle_revive_special(int32_t a, int32_t c, int32_t d);
void battle_attack_special(int32_t a, int32_t b, int32_t c, int32_t d);
void battle_initiative_special(int32_t a, int32_t b, int32_t c, int32_t d);
void battle_energy_special(int32_t a, int32_t b, int32_t c, int32_t d);

void battle_heal_card(int32_t a, int32_t b, int32_t c, int32_t d);
void battle_revive_card(int32_t a, int32_t b, int32_t c, int32_t d);
void battle_status_card(int32_t a, int32_t b, int32_t c, int32_t d);
void battle_raise_card(int32_t a, int32_t b, int32_t c, int32_t d);
void battle_lower_card(int32_t a, int32_t b, int32_t c, int32_t d);

// The monsters of cmd_side become monster `mon` in slot `slot`.
void battle_fuse(int32_t side, int32_t slot);
// The side's three monsters become the summoned monster cmd_side in slot `slot`.
void battle_summon(int32_t side, int32_t slot);
// The chance in cmd_side (stored back clamped to 0..100) against a roll of 100.
int battle_escape_roll(int32_t side);
