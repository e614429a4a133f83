#include "port/core/src/game/map/map_events.h"

namespace {

EventState initial_event_state() {
    EventState state{};
    for (uint16_t& text : state.window_text) text = kEventWindowNoText;
    return state;
}

EventState g_event = initial_event_state();
MapView g_map{};

}  // namespace

EventState& evt_state() { return g_event; }

int evt_is_running() { return g_event.position != nullptr ? 1 : 0; }

MapView& map_view() { return g_map; }

MapScriptCmd map_view_cmd(uint32_t pc) {
    if (g_map.script == nullptr || pc >= kMapScriptCommands) return MapScriptCmd{};
    return g_map.script[pc];
}

int32_t map_time_of_day() { return g_map.time_of_day; }
