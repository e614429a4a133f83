/*
 * Keeps the cheat switches in one static state and applies them to values that the game is about
 * to store. The setters normalise what they are given, the getters answer neutral while the master
 * switch is off, and the hooks take the old and new value and return the one to use. The master
 * switch has to be on before most setters take effect, and turning it off clears the switches.
 * Locks are counted and force the master switch off; the counters record what the hooks changed.
 */
#include "port/src/cheats/cheat_state.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "port/core/src/game/map/map_state.h"
#include "port/core/src/game/mission/mission_files.h"
#include "port/core/src/game/state/battle_state.h"

namespace {

constexpr int32_t kSidePlayer = 0;
constexpr int32_t kSideEnemy = 1;
constexpr int32_t kNeutralMultiplier = 1;
constexpr int32_t kNeutralPercent = 100;

struct CheatState {
    int32_t master;
    int32_t invincible;
    int32_t one_hit;
    // Neutral from the start: turning the master switch on changes nothing by itself.
    int32_t dmg_mine = kNeutralMultiplier;
    int32_t dmg_enemy = kNeutralPercent;
    int32_t energy;
    int32_t exp_mult = kNeutralMultiplier;
    int32_t freeze_clock;
    // Starts at 0, which is no valid multiplier, so the getter reads it as 1 until it is set or
    // reset.
    int32_t move_speed;
    CheatCounters counters;
    CheatExtraCounters extra;
    char message[kCheatMessageBytes];
    int32_t lock_count;
    // Holds the reason of the first lock taken, and is empty again once the count is back at 0.
    char lock_reason[kCheatLockReasonBytes];
};

CheatState g_cheats;

// Values outside the set are not rounded to the nearest one: 3 becomes 1 in the setters, not 2 or
// 4.
bool multiplier(int32_t v) { return v == 1 || v == 2 || v == 4; }
bool percent(int32_t v) { return v == 100 || v == 50 || v == 0; }
int32_t read_multiplier(int32_t v) { return g_cheats.master && multiplier(v) ? v : kNeutralMultiplier; }

// The order is the index that cheat_switch_at takes. The setters listed here ignore a call while
// the master switch is off, so a caller that needs to know reads the value back.
const CheatSwitch kSwitches[kCheatSwitches] = {
    {"freeze_clock", cheat_set_freeze_clock, cheat_freeze_clock},
    {"move_speed", cheat_set_team_speed, cheat_team_speed_value},
    {"dmg_mine", cheat_set_my_damage_multiplier, cheat_my_damage_multiplier},
    {"dmg_enemy", cheat_set_enemy_damage_percent, cheat_enemy_damage_percent},
    {"energy", cheat_set_infinite_energy, cheat_infinite_energy},
    {"exp_mult", cheat_set_exp_multiplier, cheat_exp_multiplier},
};

void reset_switches() {
    g_cheats.invincible = g_cheats.one_hit = g_cheats.energy = 0;
    g_cheats.dmg_mine = g_cheats.exp_mult = kNeutralMultiplier;
    g_cheats.dmg_enemy = kNeutralPercent;
    cheats_reset_map_switches();
}

}  // namespace

// An index out of range gives the nearest end of the table: -1 gives entry 0 and 9 gives entry 5.
const CheatSwitch& cheat_switch_at(int32_t index) { return kSwitches[std::clamp(index, 0, kCheatSwitches - 1)]; }

int32_t cheats_enabled() { return g_cheats.master; }

void cheats_set_enabled(int32_t on) {
    // A refused request goes on as a request to turn off, so it also resets the switches. The
    // longest message, 16 + 159 + 1 = 176 characters, fits the buffer of 200.
    if (on && g_cheats.lock_count > 0) {
        cheats_set_message("Cheats are off: %s.", g_cheats.lock_reason);
        on = 0;
    }
    if (on) {
        g_cheats.master = 1;
        return;
    }
    g_cheats.master = 0;
    reset_switches();
}

// Text that is too long is cut and still terminated. No argument may point into the message buffer
// itself, because it is being overwritten.
void cheats_set_message(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(g_cheats.message, sizeof g_cheats.message, format, args);
    va_end(args);
}

const char* cheats_last_message() { return g_cheats.message; }

void cheats_lock(const char* reason) {
    // Locks nest: a second one only raises the count and keeps the first reason, even if the first
    // holder unlocks earlier.
    if (g_cheats.lock_count++ == 0)
        std::snprintf(g_cheats.lock_reason, sizeof g_cheats.lock_reason, "%s", reason && *reason ? reason : "locked");
    cheats_set_enabled(0);
}

// Lifting the last lock does not turn cheats back on, since the lock cleared the master switch and
// the values. An unlock without a lock is ignored, which keeps the count from going negative.
void cheats_unlock() {
    if (g_cheats.lock_count == 0) return;
    if (--g_cheats.lock_count == 0) g_cheats.lock_reason[0] = '\0';
}

int32_t cheats_locked() { return g_cheats.lock_count > 0 ? 1 : 0; }
const char* cheats_lock_reason() { return g_cheats.lock_reason; }

int32_t cheat_my_damage_multiplier() { return read_multiplier(g_cheats.dmg_mine); }
int32_t cheat_enemy_damage_percent() {
    return g_cheats.master && percent(g_cheats.dmg_enemy) ? g_cheats.dmg_enemy : kNeutralPercent;
}
int32_t cheat_exp_multiplier() { return read_multiplier(g_cheats.exp_mult); }
int32_t cheat_team_speed_value() { return read_multiplier(g_cheats.move_speed); }
int32_t cheat_invincible() { return g_cheats.master && g_cheats.invincible ? 1 : 0; }
int32_t cheat_one_hit() { return g_cheats.master && g_cheats.one_hit ? 1 : 0; }
int32_t cheat_infinite_energy() { return g_cheats.master && g_cheats.energy ? 1 : 0; }
int32_t cheat_freeze_clock() { return g_cheats.master && g_cheats.freeze_clock ? 1 : 0; }

void cheat_set_freeze_clock(int32_t value) {
    if (g_cheats.master) g_cheats.freeze_clock = value != 0;
}
void cheat_set_team_speed(int32_t value) {
    if (g_cheats.master) g_cheats.move_speed = multiplier(value) ? value : kNeutralMultiplier;
}
void cheat_set_my_damage_multiplier(int32_t value) {
    if (g_cheats.master) g_cheats.dmg_mine = multiplier(value) ? value : kNeutralMultiplier;
}
void cheat_set_enemy_damage_percent(int32_t value) {
    if (g_cheats.master) g_cheats.dmg_enemy = percent(value) ? value : kNeutralPercent;
}
void cheat_set_infinite_energy(int32_t value) {
    if (g_cheats.master) g_cheats.energy = value != 0;
}
void cheat_set_exp_multiplier(int32_t value) {
    if (g_cheats.master) g_cheats.exp_mult = multiplier(value) ? value : kNeutralMultiplier;
}
// Unlike the setters above, this one and the next store the value even while the master switch is
// off. It then takes effect when the master switch goes on, and turning that off clears it.
void cheat_set_invincible(int32_t on) { g_cheats.invincible = on != 0; }
void cheat_set_one_hit(int32_t on) { g_cheats.one_hit = on != 0; }

// Leaves the master switch and the battle switches as they are.
void cheats_reset_map_switches() {
    g_cheats.freeze_clock = 0;
    g_cheats.move_speed = kNeutralMultiplier;
}

// Copies out the totals. Neither a reset of the switches nor a lock sets them back to zero.
void cheats_run_counters(CheatCounters* out) { *out = g_cheats.counters; }
void cheats_extra_counters(CheatExtraCounters* out) { *out = g_cheats.extra; }

void cheats_count(int32_t kind, uint64_t n) {
    switch (kind) {
        case kCheatCountGifts: g_cheats.extra.gifts += n; break;
        case kCheatCountWins: g_cheats.extra.wins_started += n; break;
        case kCheatCountClockHeld: g_cheats.extra.clock_held_ticks += n; break;
        case kCheatCountClockRanOn: g_cheats.extra.clock_ran_on_ticks += n; break;
        default: break;
    }
}

void cheats_count_gold_level_action() { ++g_cheats.counters.gold_level_actions; }

// Finds the side by address: the record has to lie inside that side's own BattleSide. A copy held
// elsewhere gives -1, and the hooks then leave its values alone.
int32_t cheat_unit_side(const void* record) {
    const auto* p = static_cast<const uint8_t*>(record);
    for (int32_t side : {kSidePlayer, kSideEnemy}) {
        const auto* begin = reinterpret_cast<const uint8_t*>(&battle_side(side));
        if (p >= begin && p < begin + sizeof(BattleSide)) return side;
    }
    return -1;
}

int32_t cheat_battle_hp_hook(const void* record, int32_t over_time, int32_t old_hp, int32_t new_hp) {
    int32_t m = cheat_my_damage_multiplier(), e = cheat_enemy_damage_percent();
    if (!g_cheats.master) return new_hp;
    // With nothing switched on, the search for the record's side is skipped.
    if (e == kNeutralPercent && m == kNeutralMultiplier && !g_cheats.invincible && !g_cheats.one_hit) return new_hp;
    bool hit = over_time == 0;
    switch (cheat_unit_side(record)) {
        case kSideEnemy:
            // Comes before the multiplier, so a hit that defeats outright is not also counted as
            // scaled. Loss over time is left alone for the enemy side.
            if (hit && old_hp > 0 && g_cheats.one_hit) {
                ++g_cheats.counters.first_hit_defeats;
                return 0;
            }
            if (hit && old_hp > new_hp && m != kNeutralMultiplier) {
                ++g_cheats.extra.hits_scaled;
                // A hit from 100 to 70 with multiplier 2 gives 100 - 30 * 2 = 40; with 4 it would
                // be -20, so it stops at 0.
                return std::max(old_hp - (old_hp - new_hp) * m, 0);
            }
            return new_hp;
        case kSidePlayer:
            // Does not look at hit, so losses over time are undone too, while the percentage below
            // scales direct hits only.
            if (g_cheats.invincible && old_hp > new_hp) {
                ++g_cheats.counters.hit_point_losses_undone;
                return old_hp;
            }
            if (hit && old_hp > new_hp && e != kNeutralPercent) {
                ++g_cheats.extra.hits_scaled;
                // At 50 percent a hit from 100 to 70 gives 100 - 50 * 30 / 100 = 85. The division
                // drops the fraction, so a loss of 1 becomes 0.
                return old_hp - e * (old_hp - new_hp) / 100;
            }
            return new_hp;
        default: return new_hp;
    }
}

int32_t cheat_battle_energy_hook(const void* record, int32_t old_value, int32_t new_value) {
    if (cheat_infinite_energy() && new_value < old_value && cheat_unit_side(record) == kSidePlayer) {
        ++g_cheats.extra.energy_losses_undone;
        return old_value;
    }
    return new_value;
}

int32_t cheat_battle_exp_hook(int32_t side, int32_t, int32_t gain) {
    int32_t k = cheat_exp_multiplier();
    // A gain of zero or less passes unchanged and is not counted.
    if (gain > 0 && side == kSidePlayer && k != kNeutralMultiplier) {
        ++g_cheats.extra.exp_gains_multiplied;
        return gain * k;
    }
    return gain;
}

int32_t cheat_clock_event_minute() {
    constexpr uint8_t kOpMidnight = 48, kOpEndTime = 49, kOpTime = 57;
    constexpr uint8_t kCommand = 0, kAnyDay = 15;
    const MissionScript* script = map_get_script();
    if (script == nullptr) return 0;
    const MapState& m = map_get_state();
    const uint8_t day = m.clock[0], hour = m.clock[1], minute = m.clock[2];
    for (const HubCmd& c : script->commands) {
        if (c.kind != kCommand) continue;
        if (c.op == kOpMidnight && hour == 0 && minute == 0) return 1;
        if (c.op == kOpEndTime && day == m.end_time[0] && hour == m.end_time[1] && minute == m.end_time[2]) return 1;
        // The day may be the wildcard 15, but hour and minute must match exactly.
        if (c.op == kOpTime && (c.arg.b[0] == kAnyDay || c.arg.b[0] == day) && c.arg.b[1] == hour &&
            c.arg.b[2] == minute)
            return 1;
    }
    return 0;
}

// Asking has a side effect: each call with the freeze on adds one tick to one of two counters, so
// a second call for the same tick would count it twice.
int32_t cheat_clock_held() {
    if (!cheat_freeze_clock()) return 0;
    if (cheat_clock_event_minute()) {
        cheats_count(kCheatCountClockRanOn, 1);
        return 0;
    }
    cheats_count(kCheatCountClockHeld, 1);
    return 1;
}

float cheat_team_speed(int32_t side) {
    // Any side other than the player's, including the -1 of an unknown record, moves at normal
    // speed.
    return side != kSidePlayer ? 1.0f : static_cast<float>(cheat_team_speed_value());
}
