#pragma once
// The battle's hit tests and damage: whether an attack lands, the damage of
// basic, special, linked and card hits with criticals, statuses, guarding,
// counterattacks and the rewards of a defeat. Every roll draws from SBL_Rand.
// Main thread only.
#include <cstdint>

#include "port/core/src/game/battle/battle_popups.h"

struct BattleMonster;

// Popup kinds over a monster as the rules use them.
inline constexpr int32_t kPopupNoEffect = 0;
inline constexpr int32_t kPopupDefend = 1;
inline constexpr int32_t kPopupEscaped = 2;
inline constexpr int32_t kPopupWait = 3;
inline constexpr int32_t kPopupDamage = kPopupNumber;
inline constexpr int32_t kPopupCritical = kPopupLabelledNumber;
inline constexpr int32_t kPopupHeal = 6;
inline constexpr int32_t kPopupStatus4 = 7;  // statuses 4..7: popups 7..10

inline constexpr int32_t kBattleDamageCap = 12000;
inline constexpr int32_t kBattleStatCap = 9999;
inline constexpr int32_t kBattleEnergyCap = 12;
inline constexpr int32_t kBattleInitiativeCap = 255;
inline constexpr int32_t kPointsForStatus = 250;

// A damage or healing number: counted over 20 frames, held, risen and faded over 10 each.
void battle_popup_number(int32_t kind, int32_t row, int32_t value);
// The popups of statuses 4..7 for the bits 4..7 of flags.
void battle_status_popups(int32_t row, uint32_t flags);
// A status word (status << 8 | level) applied to the target; the popup flag of
// the status when it took and is one of 4..7 (0 otherwise), and 250 points for
// the attacker's side when it took on the other side.
uint32_t battle_apply_status_word(int32_t a, int32_t c, int32_t d, uint32_t word, bool* took);
// The popup flag bit of a status that took (statuses 4..7; all four for 8 and above).
uint32_t battle_status_popup_flag(int32_t status);
// The energy and HP changes as the cheats allow them.
void battle_set_energy(BattleMonster* m, int32_t energy);

int battle_basic_attack_lands(int32_t a, int32_t b, int32_t c, int32_t d);
int battle_special_attack_lands(int32_t a, int32_t b, int32_t c, int32_t d);
int battle_status_special_lands(int32_t a, int32_t b, int32_t c, int32_t d);

void battle_damage_basic(int32_t a, int32_t b, int32_t c, int32_t d);
void battle_damage_special(int32_t a, int32_t b, int32_t c, int32_t d);
void battle_damage_linked(int32_t a, int32_t b, int32_t c, int32_t d);
void battle_damage_card(int32_t a, int32_t b, int32_t c, int32_t d);
// The target (c, d) strikes back at (a, b).
void battle_counterattack(int32_t c, int32_t d, int32_t a, int32_t b);
// The rewards of (a, b) for defeating (c, d).
void battle_defeat_rewards(int32_t a, int32_t b, int32_t c, int32_t d);
