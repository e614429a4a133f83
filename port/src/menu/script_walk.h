#pragma once
// Reading a mission script as paths: script addresses as command indexes, the
// targets of a command and the command after its extra records. Shared by the
// walks that rebuild a mission's start state and the search for a mission's win.
// Main thread only.
#include <cstdint>

struct HubCmd;
struct MissionScript;

inline constexpr uint16_t kScriptTargetNext = 0;
inline constexpr uint16_t kScriptTargetReturn = 0xFFFF;

// Ops the walks know by number.
enum ScriptWalkOp : uint8_t {
    kOpStop = 0, kOpNoEffect15 = 15, kOpNoEffect16 = 16, kOpNoEffect17 = 17, kOpForget = 18,
    kOpUnitsMove20 = 20, kOpUnitsMove21 = 21, kOpJump = 27, kOpSetVar = 28, kOpReturn = 30, kOpBackToMap = 31,
    kOpEnter32 = 32, kOpEnter33 = 33, kOpEnter34 = 34, kOpGive = 35, kOpTake = 36, kOpEnd = 39,
    kOpUnits41 = 41, kOpStartUnit = 42, kOpUnits44 = 44, kOpUnits45 = 45, kOpUnits46 = 46,
    kOpConditionFirst = 48, kOpConditionLast = 63, kOpArea = 54, kOpPlace = 61, kOpUnits65 = 65,
};

// Kinds of op 35's gift.
inline constexpr uint8_t kGiftMonster = 0;
inline constexpr uint8_t kGiftCard = 1;
inline constexpr uint8_t kGiftStartUnit = 2;

inline constexpr int32_t kScriptCommands = 1024;
inline constexpr int32_t kScriptMonsterFlags = 256;
inline constexpr int32_t kScriptTeamSlots = 10;

// The command at a script address; -1 for an address off the command grid.
int32_t script_address_to_command(uint32_t address);
// Ops 48..63 but 54 and 61: conditions with a taken and a not-taken target.
bool script_is_condition(uint8_t op);
bool script_condition_targets(const HubCmd& cmd, uint16_t* taken, uint16_t* not_taken);
// The first two address operands of a command with a descriptor (op 63's swapped).
bool script_two_targets(const HubCmd& cmd, uint16_t* first, uint16_t* second);
// The index after a command and its extra records (one for an op without a descriptor).
int32_t script_after(int32_t index, const HubCmd& cmd);
bool script_has_descriptor(uint8_t op);
// Whether an op's command changes the map's units.
bool script_changes_units(uint8_t op);
