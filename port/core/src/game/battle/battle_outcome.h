#pragma once
// The end of a battle: the outcome, the experience, affinity and score rewards
// (which the action machine also hands out during the battle), the win, lose and
// draw popups, the result screen's count-up with its level-ups, and the return to
// the scene below. Main thread only.
#include <cstdint>

constexpr int32_t kOutcomeKnockOut = 0;  // a side gave up or has nobody standing
constexpr int32_t kOutcomeByScore = 1;   // both sides still stand
constexpr int32_t kOutcomeNobody = -1;   // neither side stands

// 0 side 0 won, 1 side 1 won, 2 a draw; the reason written.
int32_t battle_decide_outcome(int32_t* reason);
void battle_score_add(int32_t side, int32_t points);
void battle_exp_add(int32_t side, int32_t slot, int32_t base);
void battle_marshal_add_exp(int32_t side, int32_t amount);
void battle_affinity_drift(int32_t side, int32_t slot, int32_t c, int32_t d);
void battle_unfuse(int32_t side);
int battle_marshal_exp_count(int32_t side);
int battle_marshal_level_up(int32_t side);
int battle_monster_exp_count(int32_t side, int32_t slot);
int battle_monster_level_up(int32_t side, int32_t slot);
int battle_results_skipped();
// One frame of the end states 0x7F..0x83.
void battle_end_step();
