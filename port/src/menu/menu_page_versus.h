#pragma once
// The versus tab: the online versus session's panels (start, host or join, the
// game check, the rules, the teams, the battle, the series result and the end of
// the session), drawn from the session's view every frame, each button one action
// of the session. Main thread only, inside the menu frame.
#include <cstdint>
#include <string>
#include <string_view>

#include "port/src/versus/versus_model.h"
#include "port/src/versus/versus_series.h"

struct VsoView;

namespace menu {

void vso_menu_page();

// A typed port as the field stores it: at most 65,535, and 1,024 when at or below 1,024.
int32_t vso_menu_port_value(int32_t typed);
// Switches an arena of the rules' list on (appended, unless 8 are chosen) or off
// (removed, unless it is the only one); answers whether the list changed.
bool vso_menu_toggle_arena(VersusRules* rules, uint8_t arena, bool on);

// The series line's note on the last round: "Last round: <winner or a draw>, <scores>",
// with " (played again)" for a round that did not count.
std::string vso_menu_last_round_text(const VersusSession& session, const VersusRoundResult& round);
// The series as the rules set it: "a single round", "best of 3" or "first to 2".
std::string vso_series_text(const VersusRules& rules);
// A round's hint on the series result: how it ended, ", played again" when it did
// not count, its first letter a capital.
std::string vso_menu_round_hint(const VersusRoundResult& round);

// A text of the session's (a sentence that names the players) with the players' names
// in it as the menu draws names.
std::string vso_menu_names_drawn(const VsoView& view, std::string_view text);

// Frames drawn so far of the Host / Join panel and of the end or closed panel.
int32_t vso_menu_start_frames();
int32_t vso_menu_end_frames();
int32_t vso_menu_rules_frames();

}  // namespace menu
