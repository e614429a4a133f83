#pragma once
// The online versus session driven by a --vs-auto file instead of a player: which
// role to take, the rules and teams, when to leave or ask for a rematch, the
// time-outs and the seeds. Each step is logged "[vso] test hooks: ", and the run
// ends with an exit code that tells a test driver how the match went.
// Main thread only.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "port/src/online/vso_auto_menu.h"
#include "port/src/online/vso_session.h"

// Both sides of a test use this join code when their files give none.
inline constexpr const char* kVsoTestJoinCode = "VERSUSQZ";

// A scripted press: its buttons are held on 3 ticks in a battle phase while this side acts.
struct VsoAutoPress {
    uint8_t phase = 0;
    uint16_t buttons = 0;
    bool after_gone = false;  // only once the other side has gone
};
constexpr int kVsoAutoPressesMax = 8;

// "[!]PHASE:BUTTON,..." (hexadecimal phase; A B X Y Z L R START UP DOWN LEFT RIGHT): the count, or -1.
int vso_auto_parse_presses(const char* text, VsoAutoPress* out);

// How long the closed page shows before the automation leaves it, unless its file says otherwise.
constexpr int32_t kVsoClosedPageMs = 2000;

struct VsoAutoFile {
    int role = 0;  // 0 none, 1 host, 2 join
    int port = 47821;
    std::string address, code, name;
    VersusSession session{};
    bool computer = false;
    int change_after = 0;
    bool has_change_team = false;
    VersusTeam change_team{};
    std::string leave;  // "rules", "pick", "battle" or "popups" (Back to the game in the round's popups)
    int64_t leave_tick = -1;  // or Leave in the battle once the lockstep reaches this tick, -1 never
    // A changed program's end: its transport disconnects with no leave before it, "battle"
    // (in round 1's battle, at its first battle line) or "between" (at the picks of stage 2).
    std::string cut;
    // Or its next ordered message goes out changed: "battle", "verdict" (in round 1's verdict,
    // once its phase has held for a while) or "between".
    std::string spoil;
    bool close_expected = false;
    int rematches = 0;
    // The host's Change rules on the end page, once: the session whose rules it then offers.
    bool change_rules = false;
    VersusSession change_session{};
    int again = 0;  // sessions after the first: Back to Host / Join, then host or join again
    int32_t stall_period_ms = 0, timeout_ms = 0;
    int64_t stall_tick = -1;  // the lockstep tick at which this side stops, -1 never
    bool stall_at_pick = false;  // or in the pick state from stage 2 on
    int stall_side = -1;         // or once this side (0 host, 1 guest) has acted in this phase for 30 ticks
    uint8_t stall_phase = 0;
    int32_t stall_ms = 0;
    bool stall_live = false;  // the program keeps showing frames, without ticks, while it stands still
    int not_responding = 0;  // 0 no answer, 1 Keep waiting, 2 Claim the win
    std::vector<VsoPressVia> ways;  // how each answer is pressed, in turn (beyond the list its last)
    VsoPressVia end_press = VsoPressVia::Direct, closed_press = VsoPressVia::Direct;  // key or pad, else none
    // Without closed_press, the closed page's Back to the game comes this long after the page shows.
    int32_t closed_after_ms = kVsoClosedPageMs;
    std::string shots;       // the folder of the state screenshots, empty for none
    VsoAutoPress presses[kVsoAutoPressesMax];
    int press_count = 0;
    bool save_replay = false;
    int upnp = -1;  // written to versus.upnp when given
    bool leave_hosting = false;
    bool leave_joining = false;  // the host presses Cancel while a guest's join code is checked
    bool turbo = false;
    uint32_t seeds[8] = {};
    int seed_count = 0;
};

// Reads an automation file; 1, or 0 with the sentence.
int vso_auto_parse(const char* path, VsoAutoFile* out, char* error, size_t size);

// From the lobby's start: reads the --vs-auto file when one was given (1 also without one).
int vso_auto_load(char* error, size_t size);
bool vso_auto_on();
// Whether Back to the game ends the run (it does, unless the automation goes back to
// the title to start the next session as a player would).
bool vso_auto_ends_the_run();
bool vso_auto_turbo();
const char* vso_auto_name();
// The seed that replaces stage k's, when the file gives one.
bool vso_auto_seed(uint32_t stage, uint32_t* seed);
void vso_auto_pump();
// Once per pass of the frame loop, before the game's work: the test's stall. True
// while a live stall skips the pass's tick and drawing.
bool vso_test_stall();
// Every game tick, before the session's tick hook: follows the battle's phases and plays the scripted presses.
void vso_auto_tick();
void vso_auto_state_changed(VsoState state);
// The lobby is up: its screenshot comes a while later.
void vso_auto_lobby_up();
// "<shots>/<host|guest>_NN_<name>.png", when the file names a folder.
void vso_test_screenshot(const char* name);
// The run's exit code when the automation goes back to the game.
int vso_auto_exit_code();
