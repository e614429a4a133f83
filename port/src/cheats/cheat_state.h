#pragma once
// The cheats' switches for one run: a master switch, the battle and map value
// switches with getters that read neutral while the master switch is off, the locks
// that replays and online versus hold, the run counters, and the hooks that the
// game's battle and map code call. Nothing is saved: every switch starts off.
// Main thread only.
#include <cstddef>
#include <cstdint>

inline constexpr size_t kCheatMessageBytes = 200;
inline constexpr size_t kCheatLockReasonBytes = 160;

struct CheatCounters {
    uint64_t hit_point_losses_undone;
    uint64_t first_hit_defeats;
    uint64_t gold_level_actions;
};

struct CheatExtraCounters {
    uint64_t energy_losses_undone;
    uint64_t exp_gains_multiplied;
    uint64_t hits_scaled;
    uint64_t clock_held_ticks;
    uint64_t clock_ran_on_ticks;
    uint64_t gifts;
    uint64_t wins_started;
};

enum CheatCountKind : int32_t { kCheatCountGifts = 0, kCheatCountWins, kCheatCountClockHeld, kCheatCountClockRanOn };

struct CheatSwitch {
    const char* keyword;
    void (*set)(int32_t value);
    int32_t (*get)();
};
inline constexpr int32_t kCheatSwitches = 6;
const CheatSwitch& cheat_switch_at(int32_t index);

int32_t cheats_enabled();
void cheats_set_enabled(int32_t on);
void cheats_set_message(const char* format, ...) __attribute__((format(printf, 1, 2)));
const char* cheats_last_message();

void cheats_lock(const char* reason);
void cheats_unlock();
int32_t cheats_locked();
const char* cheats_lock_reason();

int32_t cheat_my_damage_multiplier();
int32_t cheat_enemy_damage_percent();
int32_t cheat_exp_multiplier();
int32_t cheat_team_speed_value();
int32_t cheat_invincible();
int32_t cheat_one_hit();
int32_t cheat_infinite_energy();
int32_t cheat_freeze_clock();

void cheat_set_freeze_clock(int32_t value);
void cheat_set_team_speed(int32_t value);
void cheat_set_my_damage_multiplier(int32_t value);
void cheat_set_enemy_damage_percent(int32_t value);
void cheat_set_infinite_energy(int32_t value);
void cheat_set_exp_multiplier(int32_t value);
void cheat_set_invincible(int32_t on);
void cheat_set_one_hit(int32_t on);
void cheats_reset_map_switches();

void cheats_run_counters(CheatCounters* out);
void cheats_extra_counters(CheatExtraCounters* out);
void cheats_count(int32_t kind, uint64_t n);
void cheats_count_gold_level_action();

// Hooks of the game's battle and map code.
int32_t cheat_battle_hp_hook(const void* record, int32_t over_time, int32_t old_hp, int32_t new_hp);
int32_t cheat_battle_energy_hook(const void* record, int32_t old_value, int32_t new_value);
int32_t cheat_battle_exp_hook(int32_t side, int32_t unused, int32_t gain);
int32_t cheat_unit_side(const void* record);
// A minute the loaded mission script waits for (a set time, midnight, the end
// time): the frozen clock runs on through it so that the event still happens.
int32_t cheat_clock_event_minute();
int32_t cheat_clock_held();
float cheat_team_speed(int32_t side);
