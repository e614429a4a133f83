#include "port/src/menu/menu_frame.h"

#include <cstdio>

void mouse_scene_update(int32_t) {}

int missionsel_parse_start_mission(const char*, char* error, size_t error_size) {
    std::snprintf(error, error_size, "--start-mission: starting at a chosen mission is not available in this build");
    return 0;
}

int missionsel_parse_start_battle(const char*, char* error, size_t error_size) {
    std::snprintf(error, error_size, "--start-battle: starting a battle on an arena is not available in this build");
    return 0;
}

void missionsel_frame() {}
int missionsel_battle_pending() { return 0; }

void card_jumps_frame(int32_t) {}
void card_jumps_apply() {}
void card_jumps_on_event(const PlatformEvent*) {}

