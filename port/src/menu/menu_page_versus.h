#pragma once
// The versus tab: the online versus session's panels (start, host or join, the
// game check, the rules, the teams, the battle, the series result and the end of
// the session), drawn from the session's view every frame, each button one action
// of the session. Main thread only, inside the menu frame.
#include <cstdint>

#include "port/src/versus/versus_model.h"

namespace menu {

void vso_menu_page();

// A typed port as the field stores it: at most 65,535, and 1,024 when at or below 1,024.
int32_t vso_menu_port_value(int32_t typed);
// Switches an arena of the rules' list on (appended, unless 8 are chosen) or off
// (removed, unless it is the only one); answers whether the list changed.
bool vso_menu_toggle_arena(VersusRules* rules, uint8_t arena, bool on);

// Frames drawn so far of the Host / Join panel and of the end or closed panel.
int32_t vso_menu_start_frames();
int32_t vso_menu_end_frames();

}  // namespace menu
