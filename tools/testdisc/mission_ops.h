#pragma once
// The mission script interpreter's opcodes by name, and the small builders of the
// commands that the test disc's mission scripts are written with.
#include <cstdint>
#include <utility>
#include <vector>

#include "tools/testdisc/missions.h"

namespace testdisc {

// The interpreter's commands by their opcodes.
enum Op : uint8_t {
    kEvent = 12, kFadeBlack = 13, kFadeWhite = 14, kNop = 15, kNop2 = 16, kNop3 = 17, kRandom = 18,
    kClockBack = 19, kUnitDamage = 20, kBaseDamage = 21, kTalk = 22, kCameraBase = 23, kCameraPoint = 24,
    kWaitFrames = 25, kPopup = 26, kGoto = 27, kSetVar = 28, kBaseFacilities = 29, kReturn = 30,
    kRestart = 31, kAmbush = 32, kEngageAtPoint = 33, kEngageAtBase = 34, kGive = 35, kTake = 36,
    kHubFlagSet = 37, kHubFlagClear = 38, kMissionEnd = 39, kEventMode = 40, kEnemyUnit = 41,
    kPlayerUnit = 42, kPreloadPicture = 43, kUnitActivate = 44, kUnitPlace = 45, kUnitRemove = 46,
    kEnemyOrders = 47, kIfMidnight = 48, kIfEndTime = 49, kIfBaseOwner = 50, kIfBattleAtBase = 51,
    kIfVar = 52, kIfEngagement = 53, kIfUnitNear = 54, kIfGarrisoned = 55, kIfBaseCount = 56, kIfTime = 57,
    kIfMarshalOwned = 58, kIfMonsterOwned = 59, kIfUnitDefeated = 60, kIfUnitHasMonster = 61,
    kIfFacilityEvent = 62, kIfStoryCleared = 63, kSound = 64, kCopyHp = 65,
};

// A record of this kind marks where a block of a mode begins.
inline constexpr uint8_t kMarker = 0x4C;

// The byte offset of command `index`, as a jump names it.
inline uint16_t at(int index) { return mission_command_offset(index); }
// A signed word as the record stores it.
inline uint16_t s16(int v) { return static_cast<uint16_t>(static_cast<int16_t>(v)); }

inline MissionCommand op(int index, Op code, std::vector<std::pair<int, uint16_t>> words = {},
                         std::vector<std::pair<int, uint8_t>> bytes = {}) {
    return {index, 0, code, std::move(words), std::move(bytes)};
}

inline MissionCommand marker(int index, uint16_t mode) { return {index, kMarker, 0, {{2, mode}}, {}}; }

}  // namespace testdisc
