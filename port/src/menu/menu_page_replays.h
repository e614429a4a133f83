#pragma once
// The replay pages of the versus tab and the banner over a replay that plays.
// Main thread only, inside the menu frame.
#include <string>

struct PathText;
struct ReplayStatus;

namespace menu {

// The list of kept replays with Watch and Delete (at the end of the introduction).
void replay_page_draw();
// Saving the match's replay, on the series-end page and (session_ended) the session-ended page.
void replay_save_section(bool session_ended);
// The same for this status of the recording (the replay layer's, in the call above).
void replay_save_section_of(const ReplayStatus& status, bool session_ended);
// A Save replay press failed for why: the save section shows it under the replay's path.
void replay_save_failed(const PathText& why);
// The page shown while a replay plays: true when it drew (the tab shows nothing else then).
bool replay_overlay_draw();
// The same for this status of the playback.
bool replay_overlay_of(const ReplayStatus& status);
// The banner over the game while a replay plays.
void replay_banner_draw();
// The same for this status of the playback (drawn only while it plays).
void replay_banner_of(const ReplayStatus& status);
// Where a playback stands, as its banner says it: "round 2", "round 2 is next", "the series is over".
std::string replay_round_words(const ReplayStatus& status);
// Forgets the list and what waits for confirmation, for tests.
void replay_page_reset();

}  // namespace menu
