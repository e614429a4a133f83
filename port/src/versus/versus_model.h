#pragma once
// A versus session: a series of battles between two players, each fielding one
// marshal and three monsters under common rules. The records, their defaults, the
// checks every session passes before it is played (each failure one sentence),
// the seed mixer that every random value of a session derives from, and how a
// team becomes a battle side in the save context. Main thread only.
#include <cstddef>
#include <cstdint>

constexpr int kVersusMaxRounds = 99;
constexpr int kVersusMaxLevel = 99;
constexpr int kVersusMaxArenas = 8;
constexpr int kVersusMaxMarshal = 56;
constexpr uint8_t kVersusNoMarshal = 255;
constexpr uint16_t kVersusNoMonster = 0xFFFF;
constexpr uint8_t kVersusNoCard = 255;
constexpr size_t kVersusNameBytes = 24;
constexpr int kVersusMaxStalemateCap = 255;
constexpr int kVersusMaxTurnTime = 600;

enum class VersusFormat : uint8_t { Single = 0, BestOf = 1, FirstTo = 2 };
enum class VersusLevels : uint8_t { Any = 0, Fixed = 1, Cap = 2 };
enum class VersusController : uint8_t { Human = 0, Computer = 1, Remote = 2 };

struct VersusRules {
    uint8_t format;
    uint8_t rounds;
    uint8_t levels;
    uint8_t level;
    uint8_t gods;
    uint8_t fusions;
    uint8_t cards;
    uint8_t draw_replays;
    uint8_t changes;      // 0 both, 1 loser, 2 none
    uint8_t arena_order;  // 0 rotate, 1 random
    uint8_t arena_count;
    uint8_t time;  // 0 day, 1 evening, 2 night
    uint8_t arenas[kVersusMaxArenas];
    uint16_t stalemate_cap;
    uint16_t turn_time;
};

struct VersusMonster {
    uint16_t id;
    uint8_t level;
    uint8_t cards[3];
};

struct VersusTeam {
    uint8_t marshal;
    uint8_t marshal_level;
    VersusMonster monster[3];
};

struct VersusPlayer {
    char name[kVersusNameBytes];
    uint8_t controller;
    uint8_t hide_menu;
    VersusTeam team;
};

struct VersusSession {
    uint32_t seed;
    VersusRules rules;
    VersusPlayer player[2];
    uint8_t at_end;  // 0 stay, 1 title, 2 quit
    uint8_t round_reset;
    uint8_t test_same_seed;
};

// The labels of the seed mixer's derivations.
constexpr uint32_t kVersusMixArena = 0x4152454E;
constexpr uint32_t kVersusMixStats = 0x53544154;
constexpr uint32_t kVersusMixSysbaseRandom = 0x48534452;
constexpr uint32_t kVersusMixCRandom = 0x43524E44;

// Writes the sentence of a failed check into msg (nothing without a buffer or a
// positive size) and answers 0, the checks' failure.
int versus_refuse(char* msg, int size, const char* format, ...) __attribute__((format(printf, 3, 4)));

void versus_session_defaults(VersusSession* session);
void versus_team_clear(VersusTeam* team);
bool operator==(const VersusSession& a, const VersusSession& b);

// Checks: 1, or 0 with one sentence in msg (nothing written without a buffer).
int versus_rules_check(const VersusRules* rules, char* msg, int size);
int versus_level_check(const VersusRules* rules, int level, const char* label, char* msg, int size);
int versus_team_check(const VersusRules* rules, const VersusTeam* team, char* msg, int size);
int versus_session_check(const VersusSession* session, char* msg, int size);

int versus_is_god(int id);
// Whether a card can be carried into a battle (it exists and is not used on the map).
int versus_card_can_battle(int id);
// The monster ids that the game's combination tables produce (at most 12), read from main.dol.
int versus_combination_results(uint16_t* out, int max);
int versus_is_combination_result(int id);

uint32_t versus_mix(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
// The arena of the next round, given the number of rounds that counted so far.
int versus_arena_for_round(const VersusSession* session, int counted_rounds);

// Writes a team into the save context as battle side 0 or 1 in formation slot 0 or 1,
// its monsters' stats rolled from the session seed.
void versus_build_side(int side, const VersusTeam* team, int formation_slot, uint32_t seed);
