#include "port/core/src/game/map/map_events.h"

namespace {

MapState g_map{};

}  // namespace

MapState& map_state() { return g_map; }

MapScriptCmd map_script_cmd(uint32_t pc) {
    if (g_map.script == nullptr || pc >= kMapScriptCommands) return MapScriptCmd{};
    return g_map.script[pc];
}

int32_t map_time_of_day() { return g_map.time_of_day; }
