#pragma once
// The game's ids and counts that its data, its state, its saves and the port's
// readers and mods all share, each under one name.
#include <cstdint>

// Monster ids: 0..176 are the roster monsters (a roster entry and a picture each),
// 177..186 the disc's model-only monsters, 187..9999 the new monsters that mods add.
inline constexpr int32_t kRosterMonsterCount = 177;
inline constexpr int32_t kMonsterDiscCount = 187;  // also the first new monster's id
inline constexpr int32_t kMonsterIdCount = 10000;
inline constexpr int32_t kMonsterIdMax = kMonsterIdCount - 1;
inline constexpr int32_t kNewMonsterCount = kMonsterIdCount - kMonsterDiscCount;
// A monster byte of a formation or ranking that holds no monster.
inline constexpr uint8_t kMonsterByteNone = 255;

// Card numbers run 0..9999; 9999 is also the card number of an id no monster holds.
inline constexpr int32_t kCardNumberMax = 9999;

// The five best teams of the ranking, and the ten teams (formations) of each side.
inline constexpr int32_t kRankEntries = 5;
inline constexpr int32_t kTeams = 10;

// The terrain of a battle: 0..6 the terrains, 7 none.
inline constexpr uint8_t kTerrainNone = 7;
