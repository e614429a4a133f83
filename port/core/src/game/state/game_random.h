#pragma once
// The game's C-library style random generator (its own, so that the host's rand
// is left alone), the 64-bit FNV-1a state hash that keeps two versus runs in
// step, and the snapshot and setting of both generators. Main thread only.
#include <cstddef>
#include <cstdint>

struct BattleUnit;
struct BattleMonster;
struct BattleSide;

struct VsStateSnapshot {
    uint64_t hash;
    uint32_t sbl_rand_state;
    uint32_t rand_seed;
};

// seed = seed x 1103515245 + 12345; answers bits 16..30 of the new seed (0..32767).
int32_t game_rand();
void game_srand(uint32_t seed);
uint32_t rand_get_seed();
void rand_set_seed(uint32_t seed);

constexpr uint64_t kFnvOffsetBasis = 0xCBF29CE484222325ull;
constexpr uint64_t kFnvPrime = 0x100000001B3ull;

// Feeding the hash: bytes as they lie; flag and 16-bit values as four bytes v, v >> 8, 0, 0.
struct StateHash {
    uint64_t value = kFnvOffsetBasis;
    void bytes(const void* data, size_t size);
    void value16(uint32_t v);
    void flag(bool on) { value16(on ? 1u : 0u); }
    void battle_unit(const BattleUnit& unit);
    void zeros(size_t count);
    void monster_record(const BattleMonster& record);
    void side_record(const BattleSide& side);
};

uint64_t vs_state_hash();
uint32_t vs_state_snapshot(VsStateSnapshot* snapshot);
void vs_random_set(uint32_t sbl_rand_state, uint32_t rand_seed);
// The inverse of a rigid 3 x 4 row-major matrix (rotation and translation).
void mtx_invert_rigid(const float m[3][4], float out[3][4]);
