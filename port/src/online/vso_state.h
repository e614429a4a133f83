#pragma once
// The online versus session's record, shared by the state machine
// (vso_session.cpp) and the message handling (vso_stage.cpp). Main thread only.
#include <cstdarg>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "port/src/lockstep/game_check.h"
#include "port/src/lockstep/lockstep.h"
#include "port/src/mods/manifest.h"
#include "port/src/online/vso_messages.h"
#include "port/src/online/vso_session.h"

constexpr size_t kVsoInboxMax = 64;
constexpr size_t kVsoTextBytes = 240;

struct VsoSide {
    VersusTeam team{};
    bool computer = false;
};

struct VsoSession {
    VsoState state = VsoState::Off;
    bool host = false;
    int side = 0;  // 0 host, 1 guest
    std::string my_name, other_name, join_code, address_line, status_line, closing_text, end_text;
    std::string refused_detail;  // this side refused a message: what was wrong with it

    std::vector<std::vector<uint8_t>> inbox;
    bool connection_ended = false;
    online::NetEndReason end_reason = online::NetEndReason::None;
    std::string net_end_text;

    uint64_t state_since_ns = 0, last_pump_ns = 0;
    uint64_t did_not_run_at_ns = 0;
    uint32_t did_not_run_ms = 0;
    uint64_t unblock_at_ns = 0;
    uint64_t battle_shown_ns = 0;

    // This game away (its window minimised or hidden, the game paused) as last told to the
    // other side, and the other game away as it last said.
    bool told_away = false, other_away = false;

    int32_t transport_timeout_ms = kVsoTransportTimeoutMs;
    int32_t stall_period_ms = kVsoStallPeriodMs;
    uint64_t keep_waiting_ms = 0;
    bool they_claimed = false;

    // Game check.
    ManifestPtr other_manifest;
    const GameManifest* my_manifest = nullptr;  // the build's, once compared
    GameCheckResult check{};
    float build_progress = 0;
    bool check_sent = false, check_received = false, compared = false;
    // The checks go without their file lines; when a mod's files differ, each side
    // sends the file lines of those mods alone, for the report to name the files.
    ManifestPtr other_lists;
    bool lists_wanted = false, lists_received = false;
    std::string lists_unreadable;  // why the other side's file lines that came could not be read

    // Rules.
    VersusRules rules{};
    uint32_t revision = 0;
    bool offered = false, rules_here = false, accepted = false;

    // Stage.
    uint32_t stage = 0;
    bool new_series = false;
    bool picks[2] = {};
    VsoSide sides[2];
    VsoSide choice;  // this side's team as picked in the menu
    bool locked_in = false, revealed = false;
    uint8_t nonce[kVsoNonceBytes] = {};
    uint8_t team_wire[kVsoTeamWireBytes] = {};
    uint32_t other_lock_stage = 0;
    uint8_t other_commitment[kVsoCommitmentBytes] = {};
    uint32_t other_reveal_stage = 0;
    uint8_t other_team_wire[kVsoTeamWireBytes] = {};
    uint8_t other_nonce[kVsoNonceBytes] = {};
    bool other_reveal_early = false;
    bool other_verified = false;
    uint8_t seed_nonce[2][kVsoNonceBytes] = {};  // by side: host, guest
    uint8_t other_seed_commitment[kVsoCommitmentBytes] = {};
    uint32_t other_seed_commit_stage = 0, other_seed_reveal_stage = 0;
    bool seed_committed = false, seed_revealed = false, seed_known = false;
    uint32_t seed = 0;
    uint32_t stage_applied = 0;
    uint32_t guest_ready_stage = 0;
    bool ready_sent = false;
    bool proposal_out = false;
    uint32_t proposed_tick = 0;
    bool start_agreed = false;
    uint32_t start_tick = 0;
    // The lockstep tick whose start first saw the running round decided at its verdict; 0 none.
    uint32_t verdict_tick = 0;
    bool first_round_started = false;
    uint32_t first_round_tick = 0;  // the lockstep tick the session's first round started on
    std::string team_refusal;

    // Round results.
    bool result_pending = false;
    uint16_t pending_round = 0;
    VersusRoundResult pending_result{};
    uint64_t pending_hash = 0;
    uint16_t last_reported_round = 0;
    uint16_t other_round = 0;
    uint8_t other_result[kVsoRoundResultBytes] = {};
    int32_t agreed_rounds = 0;

    // End.
    bool rematch[2] = {};
    bool other_gone = false;

    // Process flags, not cleared by a reset.
    bool session_process = false, lockstep_has_run = false, cheats_locked = false;
    uint32_t sessions_begun = 0;  // hostings and joinings of this process: the page starts each one anew
    bool upnp_in_use = false;
    int upnp_port = 0;
    uint32_t upnp_state_seen = 0xFFFFFFFFu;
    bool quit_requested = false;
    int exit_code = 0;
};

VsoSession& vso_session();

// The state machine's steps that the message handling starts.
void vso_set_state(VsoState state);
void vso_close(const char* format, ...) __attribute__((format(printf, 1, 2)));
void vso_new_stage(bool new_series);
void vso_drop_start_agreement();
const char* vso_other_name();
// Ends the run with this exit code (the automation's way back to the game).
void vso_set_exit(int code);

// Message handling.
int vso_send(const uint8_t* bytes, size_t size);
void vso_send_staged(VsoMessageType type, const uint8_t* payload, size_t length);
void vso_send_leave(VsoLeaveReason reason, const char* text);
void vso_receive(const uint8_t* bytes, size_t size);
void vso_on_net_message(const uint8_t* bytes, size_t size);
void vso_check_pump();
void vso_stage_pump();
void vso_send_round_result();
void vso_compare_round_results();
void vso_on_round_result(int32_t round, const VersusRoundResult* result);
// The versus core's tick of a running round: notes the lockstep tick of the round's verdict.
void vso_note_verdict(int32_t round, int32_t tick);
// The early reveal stored for the stage just entered, while this side picks: the session closes.
bool vso_refuse_early_reveal();
