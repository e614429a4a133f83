#pragma once
// Byte order of the game's data files that are used in place as records: mission
// scripts, terrain and world-map files, converted once when a read completes.
// Main thread only (the opcode table is built on first use).
#include <cstddef>
#include <cstdint>

enum FileConvertKind : int32_t {
    kFileOther = 0,
    kFileMissionScript = 1,
    kFileTerrain = 2,
    kFileWorldMap = 3,
};

constexpr size_t kMissionScriptBytes = 16688;
constexpr size_t kTerrainBytes = 41248;
constexpr size_t kWorldMapBytes = 1236;

struct MissionOperand {
    uint8_t kind;     // 1 u8, 2 u16, 3 s16
    uint8_t offset;   // in the command record (past 16: the following records)
    uint8_t role;     // 0 none, 1 message, 2 goto, 3 branch, 4 flag, 5 side, 6 unit, 7 unit or 255, 8 base, 9 arena
};

// The role of an operand that names a block a test may call (0 or 0xFFFF: none).
constexpr uint8_t kMissionOperandBranch = 3;

struct MissionOpInfo {
    uint8_t opcode;
    uint8_t extra_records;
    uint8_t operand_count;
    const MissionOperand* operands;
};

int32_t file_convert_kind(const char* name);
// The size a file of that kind has, and what it is in words ("a terrain file"); 0 and
// "" for a file of no known kind.
size_t file_convert_size(int32_t kind);
const char* file_convert_kind_text(int32_t kind);
// The kind converted; 0 for a file of no known kind; -1 for a file of a known
// kind whose size is wrong, which is refused and left as read.
int32_t file_convert_loaded(const char* name, uint8_t* bytes, size_t size, int32_t* count);
int32_t mission_script_convert(uint8_t* script);
const MissionOpInfo* mission_script_op_info(int32_t opcode);
const MissionOpInfo* mission_script_op_at(int32_t index);
int32_t mission_script_op_count();
