#pragma once
// The cheat actions that edit the player's save data through the game's own
// routines (gold, levels, gifts of monsters, the story's marshals, cards), their
// scene guards, and the one-line text commands of the menu script and autoplay.
// Each action writes one sentence into the cheats' message and returns a count
// (-1 for a guard's refusal). Main thread only.
#include <cstddef>
#include <cstdint>

struct StartUnitDef;

inline constexpr uint32_t kCheatGoldMax = 9'999'999;
inline constexpr int32_t kCheatCardItems = 61;

// The guards' sentence for the scene type, or null when the action may run.
const char* cheats_edit_refusal(int32_t scene);
const char* cheats_roster_refusal(int32_t scene);
const char* cheats_edit_guard();
const char* cheats_roster_guard();
int32_t cheats_clamp_level(int32_t level);
// A story's start unit of a team slot; null outside the three stories and ten slots.
const StartUnitDef* cheats_start_unit(int32_t story, int32_t slot);

// 1 when the gold was set; -1 when refused, with the reason as the last message.
int32_t cheats_gold_set(uint32_t amount);
int32_t cheats_gold_add(int32_t delta);
uint32_t cheats_current_gold();
int32_t cheats_raise_monsters(int32_t mode, uint32_t id, int32_t level);
int32_t cheats_raise_marshals(int32_t mode, int32_t slot, int32_t level);
int32_t cheats_give_monster(uint32_t id, int32_t level);
int32_t cheats_give_all(int32_t level);
int32_t cheats_unlock_marshals(int32_t mode, uint32_t slot);
int32_t cheats_give_cards(uint32_t item, int32_t count);
int32_t cheats_fill_cards(uint32_t item);
int32_t cheats_monster_owned(uint32_t id);
int32_t cheats_monster_in_team(uint32_t id);

struct CheatGameStatus {
    int32_t scene;
    // 0 at the title or the debug menu: the gold and rosters are not a game's yet.
    int32_t in_game;
    int32_t ok;
    const char* refusal;
    int32_t in_battle;
    uint32_t gold;
    int32_t story;
    int32_t monsters_owned;
    int32_t monsters_in_teams;
    int32_t marshals_unlocked;
};
void cheats_game_status(CheatGameStatus* out);

// Splits at the first two colons; answers the field count (1..3).
int32_t cheat_command_split(const char* text, char fields[3][64]);
// With run 0 only validates; 0 for a known command, -1 with the error text.
int32_t cheat_command(const char* text, int32_t run, char* error, size_t size);
int32_t cheat_command_run(const char* text, char* error, size_t size);
