#pragma once
// The three files a mission is played from: the terrain (height and cell grids),
// the world file and the mission script, each loaded whole into its own buffer
// and converted to host order by the DVD layer's hook before the game reads it.
// Main thread only.
#include <cstddef>
#include <cstdint>

#include "platform/gx/gx.h"

constexpr int32_t kMapGridCells = 90;
constexpr int32_t kMapGridPoints = kMapGridCells + 1;
constexpr float kMapHalfExtent = 1440.0f;
constexpr float kMapCellUnits = 32.0f;
// A cell of this type stands everything on a flat plane and reads as type 3.
constexpr uint8_t kTerrainFlat = 17;
constexpr uint8_t kTerrainFlatReadsAs = 3;
constexpr float kTerrainFlatHeight = 0.1f;

struct MapTerrain {
    float heights[kMapGridPoints * kMapGridPoints];  // row-major by z
    uint8_t cells[kMapGridCells * kMapGridCells];    // row-major by z
    uint8_t tail[24];
};
static_assert(sizeof(MapTerrain) == 41248);
static_assert(offsetof(MapTerrain, cells) == 33124);

constexpr int32_t kMapWorldValues = 309;
struct MapWorld {
    float values[kMapWorldValues];
};
static_assert(sizeof(MapWorld) == 1236);

// One of the script header's eight base records.
struct MissionBase {
    uint8_t b0;
    uint8_t owner;  // 0 player, 1 enemy, 2 nobody
    uint8_t heal_rule;
    uint8_t role;   // low nibble: 1 headquarters
    uint8_t facility[2];
    uint8_t capture_gold;  // tens of gold
    uint8_t capture_card;
    uint8_t shop_chance;
    uint8_t shop[3];
    uint8_t b12[5];
};
static_assert(sizeof(MissionBase) == 17);

// Where a unit stands at the mission's start.
struct MissionPlacement {
    uint8_t b0[2];
    uint8_t mode;  // 0 in a base, 1 on the map, else not deployed
    uint8_t base;
    int16_t x, z;
};
static_assert(sizeof(MissionPlacement) == 8);

constexpr uint8_t kPlacementInBase = 0;
constexpr uint8_t kPlacementOnMap = 1;

constexpr uint8_t kCmdCommand = 0;
constexpr uint8_t kCmdMarker = 0x4C;
constexpr uint8_t kCmdBlockEnd = 0xFF;

// One 16-byte command of a mission script.
struct HubCmd {
    uint8_t kind;
    uint8_t op;
    union {
        uint8_t b[14];
        uint16_t w[7];
    } arg;
};
static_assert(sizeof(HubCmd) == 16);

constexpr int32_t kMissionScriptCommands = 1024;
constexpr int32_t kMissionBases = 8;
constexpr int32_t kMissionPlacements = 16;

struct MissionScript {
    uint8_t day_night;
    uint8_t b1;
    uint8_t start_day, start_hour, start_minute;
    uint8_t end_day, end_hour, end_minute;
    uint8_t b8;
    uint8_t build_prices[7];
    MissionBase bases[kMissionBases];
    uint8_t reward_gold;
    uint8_t reward_cards[3];
    uint16_t win_msg[3];
    uint16_t lose_msg[3];
    MissionPlacement placement[kMissionPlacements];
    uint16_t entry_a;
    uint16_t entry_b;
    uint8_t b300[4];
    HubCmd commands[kMissionScriptCommands];
};
static_assert(sizeof(MissionScript) == 16688);
static_assert(offsetof(MissionScript, bases) == 16);
static_assert(offsetof(MissionScript, reward_gold) == 152);
static_assert(offsetof(MissionScript, win_msg) == 156);
static_assert(offsetof(MissionScript, placement) == 168);
static_assert(offsetof(MissionScript, entry_a) == 296);
static_assert(offsetof(MissionScript, commands) == 304);

constexpr int32_t kScriptFirstOffset = 304;
constexpr int32_t kScriptCmdBytes = 16;
inline int32_t script_index_of(int32_t offset) { return (offset - kScriptFirstOffset) / kScriptCmdBytes; }
inline int32_t script_offset_of(int32_t index) { return index * kScriptCmdBytes + kScriptFirstOffset; }

MapTerrain* map_get_terrain_file();
MapWorld* map_get_world_file();
MissionScript* map_get_script();
HubCmd* map_script_cmd(int32_t n);

// Writes the terrain height under the point into its y; the cell's terrain type.
int32_t map_terrain_sample(Vec* point);

// The three file names of a stage and of a story's mission.
void map_terrain_file_name(int32_t stage, char* out, size_t size);
void map_world_file_name(int32_t stage, char* out, size_t size);
void map_script_file_name(int32_t story, int32_t mission, char* out, size_t size);
// Whether a story's mission slot is its ending (behind the mods' new missions;
// without a port, behind the disc's own), and a mission's title message: a mod's
// new mission has its own, any other the game's title passed in.
bool mission_at_ending(int32_t story, int32_t mission);
int32_t mission_title_message(int32_t story, int32_t mission, int32_t retail_title);
