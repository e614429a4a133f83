#pragma once
// What the port shell reads of the world map and its mission scripts: the state
// the map scene keeps, and its queries.
// The map scene refreshes its view once a frame (map_view_refresh).
// Main thread only.
#include <cstdint>

constexpr int32_t kMapSides = 2;
constexpr int32_t kMapUnitsPerSide = 8;
constexpr uint32_t kMapScriptCommands = 1024;

// One mission-script command record.
struct MapScriptCmd {
    uint8_t kind;
    uint8_t opcode;
    uint16_t args[3];
};

// The fields of one map unit that diagnostics read.
struct MapUnitState {
    uint32_t state;
    uint32_t flags;
    int32_t base;
    float position[2];  // x, z
    float target[2];
    float velocity[2];
};

// The map menu's state as the map scene keeps it.
struct MapMenuState {
    int32_t mode, phase;
    int32_t hover_side, hover_unit, hover_count;
    int32_t pick, pick_count;
    int32_t menu_base, slot, kind, selection_count;
    int32_t side, unit;
    int32_t pointer_x, pointer_y;
    uint32_t unit_flags[kMapUnitsPerSide];  // the player's side
};

struct MapView {
    uint32_t script_pc;      // the mission script's position
    int32_t ctx_mode;        // the script context's mode
    int32_t ctx_sp;          // and its stack pointer
    int32_t map_mode;
    int32_t map_phase;
    int32_t time_of_day;
    uint8_t clock[4];        // day, hour, minute, second
    uint32_t flags;          // the map's state flags
    const MapScriptCmd* script;  // the loaded mission script's commands, or null
    MapUnitState units[kMapSides][kMapUnitsPerSide];
    MapMenuState menu;
};

MapView& map_view();
// Copies the map scene's state into its view.
void map_view_refresh();
// The command record at position pc; all zero when no script is loaded or pc is past its end.
MapScriptCmd map_view_cmd(uint32_t pc);
int32_t map_time_of_day();
