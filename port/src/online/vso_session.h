#pragma once
// The online versus session of a session process: two programs agree the game
// check, the rules, the teams, the seed and each round's start tick through
// session messages, then play the rounds in lockstep and compare their results.
// The state machine, its per-pass pump and tick hook, the actions of the menu
// and the automation, and the view that the menu and the overlay read.
// Main thread only: the network callbacks run during the network pump.
#include <cstddef>
#include <cstdint>
#include <string>

#include "port/src/lockstep/game_check.h"
#include "port/src/versus/versus_driver.h"

enum class VsoState : uint32_t {
    Off = 0,
    Start = 1,
    Hosting = 2,
    Joining = 3,
    Check = 4,
    Mismatch = 5,
    Rules = 6,
    Pick = 7,
    Starting = 8,
    Battle = 9,
    End = 10,
    Closed = 11,
};
const char* vso_state_name(VsoState state);

// A game that stops answering is offered to the other player as a stall (Keep waiting,
// Claim the win) at the stall period, well before the transport gives the connection
// up: a program that stands still for a while (its window away, a slow disk) can still
// be waited for. A guest's join that finds no host is given up sooner.
constexpr int32_t kVsoStallPeriodMs = 30000;
constexpr int32_t kVsoTransportTimeoutMs = 45000;
constexpr int32_t kVsoConnectTimeoutMs = 10000;
static_assert(kVsoStallPeriodMs < kVsoTransportTimeoutMs, "the stall box comes before the connection is given up");

// What the menu and the overlay show of the session, copied each frame.
struct VsoView {
    VsoState state = VsoState::Off;
    bool session_process = false, host = false, lockstep_has_run = false;
    std::string my_name, other_name, join_code, address_line, status_line, closing_text, end_text;
    // What was wrong with the message this side refused, said under the closing text as a
    // whole sentence of its own (vso_refused_sentence), or empty.
    std::string refused_detail;
    bool compared = false;
    float build_progress = 0;
    // The session's own check and both games' manifests once compared; they live as long
    // as the session's check (a check result is too large to copy every frame).
    const GameCheckResult* check = nullptr;
    const GameManifest* my_manifest = nullptr;
    const GameManifest* other_manifest = nullptr;
    VersusRules rules{};
    bool rules_here = false, offered = false;
    uint32_t session = 0;  // which hosting or joining of this process, from 1
    uint32_t stage = 0;
    bool picks[2] = {}, locked_in[2] = {};
    VersusTeam my_team{};
    std::string team_refusal;
    VersusStatus versus{};  // its series is null while a new series waits for its stage to be applied
    int my_side = -1;
    bool rematch[2] = {};
    double round_trip_ms = 0;
    int32_t input_delay = 0;
    std::string waiting_text;
    double wait_seconds = 0, stall_seconds = 0;
    bool not_responding = false, can_claim = false;
    bool other_away = false;  // the other game is not in front (its window away, its game paused)
    // A claim wins the series unless the running round, decided at its verdict, already
    // decides it otherwise: the box then offers to end the series as that round decided it.
    bool claim_wins = true;
    int32_t decided_round = 0;
    std::string claim_outcome;  // then: "<name> wins the series" or "the series is drawn"
    uint64_t battle_shown_ns = 0;  // when the battle scene first showed in the battle state, 0 outside
    std::string choosing;          // "%s is choosing..." while the other side picks in a menu hidden here
    // UPnP while hosting: in use, the mapping's state, "address:port" when the router gave one, the line shown.
    bool upnp_in_use = false;
    uint32_t upnp_state = 0;
    std::string internet_address, upnp_line;
    std::string guest_refused;  // while hosting: why the last guest could not join
};

// The battle's command-menu phases.
bool vso_phase_is_menu(uint8_t phase);

// Start-up: after the game data and mods are installed. 1 when no session
// process was asked for or its lobby is up, 0 with a sentence.
int vso_lobby_start(char* error, size_t error_size);
void vso_start_request();
int vso_quit_requested();
int vso_exit_code();
void vso_shutdown();

// The frame loop's calls into the online versus session.
void vso_pump();
int vso_ended();
int vso_blocks_fast_forward();
void vso_round_start_check();
void vso_tick_hook();

int vso_active();
// The lockstep tick the session's first round started on; false before it started.
bool vso_first_round_tick(uint32_t* tick);
VsoState vso_state();
int vso_my_side();
int vso_needs_real_time();
// The sentence under the closing text that says what this side refused ("What this game
// refused: a sealed message out of place."), from the session's own words for it.
std::string vso_refused_sentence(const std::string& detail);
void vso_get_view(VsoView* view);
// The hash the lockstep compares every tick and the replays check.
uint64_t vso_lockstep_hash();
// A round's hash as both sides report it with the round's result.
uint64_t vso_round_hash();
bool vso_can_claim();

// Actions: 0, or -1 with a sentence for the player.
int vso_host(int port, const char* bind_address, const char* join_code, char* error, size_t size);
int vso_join(const char* address, const char* join_code, char* error, size_t size);
void vso_back_to_start();
void vso_set_rules(const VersusRules& rules);
int vso_offer_rules(char* error, size_t size);
void vso_accept_rules();
void vso_set_team(const VersusTeam& team, bool computer);
int vso_lock_in(char* error, size_t size);
void vso_rematch();
void vso_change_rules();
void vso_leave();
void vso_back_to_game();
void vso_keep_waiting();
void vso_claim_win();
