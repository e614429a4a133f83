// The online versus session without a network: what each received message does
// in each state, the refusals that close the session with their texts, the round
// results kept until both sides reported them, the ends of a connection during
// and after a series, the automation file's reading, what its turbo hurries and its live stall.
#include "port/src/online/vso_session.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/base/byte_order.h"
#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/state/battle_state.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/scene_requests.h"
#include "port/src/pacing/frame_pacing.h"
#include "port/src/input/input_pad_clamp.h"
#include "port/src/online/net_session.h"
#include "port/src/online/vso_auto.h"
#include "port/src/online/vso_options.h"
#include "port/src/online/vso_state.h"
#include "port/src/versus/versus_driver_state.h"
#include "port/src/versus/versus_text.h"
#include "tests/support/arena_fixture.h"
#include "tests/support/run_program.h"

namespace {

constexpr uint64_t kNsPerSecond = 1000000000ull;

class VsoSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        vso_session() = VsoSession{};
        VsoSession& s = vso_session();
        s.state = VsoState::Pick;
        s.side = 1;
        s.other_name = "Anna";
        s.my_name = "Bert";
    }
    void TearDown() override {
        test_support::capture_stdout([] { versus_end_session(0); });
        test_support::clear_arenas();
        vso_session() = VsoSession{};
        online::net_session().close();
        online::net_session().lockstep().forget_leave();
    }
    static std::string receive(std::vector<uint8_t> bytes) {
        return test_support::capture_stdout([&] { vso_receive(bytes.data(), bytes.size()); });
    }
    static std::vector<uint8_t> staged(VsoMessageType type, uint16_t stage, size_t payload) {
        std::vector<uint8_t> bytes(3 + payload, 0);
        bytes[0] = static_cast<uint8_t>(type);
        platform::store_le16(bytes.data() + 1, stage);
        return bytes;
    }
    // A running online series of the versus core, Anna (host) against Bert.
    // rules: lines of the session file before its players ("format = best_of 3\n").
    static void queue_series(const std::string& rules = "") {
        monster_flags_reset();
        for (int id : {1, 2, 3, 4, 5, 6}) monster_flags[id] |= kMonsterHasRoster | kMonsterHasDef;
        test_support::make_arenas_usable();
        VersusSession session;
        char msg[300] = "";
        ASSERT_TRUE(versus_session_parse((rules + "[player.1]\nname = Anna\nteam = 1@30; 1@30, 2@30, 3@30\n"
                                                  "[player.2]\nname = Bert\nteam = 2@30; 4@30, 5@30, 6@30\n")
                                             .c_str(),
                                         &session, msg, sizeof msg))
            << msg;
        test_support::capture_stdout([&] { ASSERT_TRUE(versus_queue_session(&session, 0, msg, sizeof msg)) << msg; });
    }
    // That series' round 1 in its battle, on the side given (the guest by default), with
    // the lockstep run: where a session's end is decided.
    static VersusDriver& battle_of_round_one(int side = 1, const char* other = "Anna", const std::string& rules = "") {
        queue_series(rules);
        VersusDriver& d = versus_driver();
        d.state = VersusState::RoundRunning;
        d.round = 1;
        d.battle_seen = true;
        VsoSession& s = vso_session();
        s = VsoSession{};
        s.state = VsoState::Battle;
        s.side = side;
        s.other_name = other;
        s.session_process = true;
        s.lockstep_has_run = true;
        return d;
    }
};

TEST_F(VsoSessionTest, MessagesThatDoNotFitTheirSenderOrSizeChangeNothingOrCloseWithTheirText) {
    VsoSession& s = vso_session();
    // Rules offers of the wrong size, and any offer at the host, are dropped without a word.
    for (size_t size : {28u, 30u}) {
        std::vector<uint8_t> offer(size, 0);
        offer[0] = static_cast<uint8_t>(VsoMessageType::RulesOffer);
        EXPECT_EQ(receive(offer), "") << size;
    }
    s.host = true;
    uint8_t offer[kVsoRulesOfferBytes];
    VersusSession defaults;
    versus_session_defaults(&defaults);
    vso_write_rules_offer(1, defaults.rules, offer);
    EXPECT_EQ(receive({offer, offer + sizeof offer}), "");
    EXPECT_FALSE(s.rules_here);
    EXPECT_EQ(s.state, VsoState::Pick);

    // A one-byte leave is reason 0 with an empty text; reason 5 is a claimed win.
    EXPECT_EQ(receive({static_cast<uint8_t>(VsoMessageType::Leave)}), "[vso] Anna leaves (0: )\n");
    EXPECT_TRUE(s.other_gone);
    EXPECT_FALSE(s.they_claimed);
    uint8_t leave[2 + kVsoLeaveTextMax];
    const size_t n = vso_write_leave(VsoLeaveReason::ClaimedWin, "claimed the win", leave);
    receive({leave, leave + n});
    EXPECT_TRUE(s.they_claimed);

    // New rules at the host are unexpected, and close the session naming the sender.
    const std::string out = receive({static_cast<uint8_t>(VsoMessageType::NewRules)});
    EXPECT_NE(out.find("[vso] an unexpected session message (type 14, 1 bytes) in pick\n"), std::string::npos) << out;
    EXPECT_NE(out.find("[vso] closed: Anna's game sent something this one does not expect.\n"), std::string::npos)
        << out;
    EXPECT_EQ(s.state, VsoState::Closed);
}

// The other game says when its window is away (its game paused) and when it is back:
// the view carries it while the other has not gone, and each change is logged once.
TEST_F(VsoSessionTest, TheOtherGameAwayIsInTheViewUntilItIsInFrontAgain) {
    VsoSession& s = vso_session();
    const std::vector<uint8_t> away = {static_cast<uint8_t>(VsoMessageType::Front), 0};
    const std::vector<uint8_t> back = {static_cast<uint8_t>(VsoMessageType::Front), 1};
    VsoView v;
    EXPECT_EQ(receive(away), "[vso] Anna's game is not in front\n");
    EXPECT_EQ(receive(away), "");
    vso_get_view(&v);
    EXPECT_TRUE(v.other_away);
    EXPECT_EQ(receive(back), "[vso] Anna's game is in front again\n");
    vso_get_view(&v);
    EXPECT_FALSE(v.other_away);
    receive(away);
    s.other_gone = true;
    vso_get_view(&v);
    EXPECT_FALSE(v.other_away) << "a game that has gone is not waited for";
    EXPECT_EQ(s.state, VsoState::Pick);
}

// The closed page's sentence opens with a capital where the network's text does not,
// but a player's name that opens it stays as its player wrote it.
TEST_F(VsoSessionTest, TheClosingSentenceOpensWithACapitalButANameStaysAsWritten) {
    VsoSession& s = vso_session();
    const struct {
        const char* other;
        online::NetEndReason reason;
        const char* net_text;
        const char* closing;
    } cases[] = {
        {"Anna", online::NetEndReason::OtherLeft, "the host stopped hosting", "The host stopped hosting."},
        {"Anna", online::NetEndReason::Refused, "the host refused the connection: wrong join code",
         "The host refused the connection: wrong join code."},
        {"anna", online::NetEndReason::OtherLeft, "anna left the game", "anna left the game."},
        {"Anna", online::NetEndReason::ProtocolError, "bert's game received a message that it could not read",
         "bert's game received a message that it could not read."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.net_text);
        s = VsoSession{};
        s.state = VsoState::Joining;
        s.side = 1;
        s.other_name = c.other;
        s.my_name = "bert";
        s.connection_ended = true;
        s.end_reason = c.reason;
        s.net_end_text = c.net_text;
        const std::string out = test_support::capture_stdout([] { vso_pump(); });
        EXPECT_EQ(s.state, VsoState::Closed) << out;
        EXPECT_EQ(s.closing_text, c.closing) << out;
    }
}

TEST_F(VsoSessionTest, StagedMessagesAreTakenForThisStageOrTheNextOnly) {
    VsoSession& s = vso_session();
    s.stage = 3;
    for (uint16_t stage : {3, 4}) {
        receive(staged(VsoMessageType::LockIn, stage, kVsoCommitmentBytes));
        EXPECT_EQ(s.other_lock_stage, stage);
        EXPECT_EQ(s.state, VsoState::Pick);
    }
    // A lock-in of another size has no valid stage.
    std::vector<uint8_t> short_lock = staged(VsoMessageType::LockIn, 3, kVsoCommitmentBytes - 1);
    EXPECT_NE(receive(short_lock).find("in pick\n"), std::string::npos);
    EXPECT_EQ(s.state, VsoState::Closed);

    // A stage neither this one nor the next: the two games disagree on the session's
    // state, and each says so rather than blame the other for a message it did not expect.
    for (uint16_t stage : {5, 2}) {
        s.state = VsoState::Pick;
        const std::string out = receive(staged(VsoMessageType::SeedCommit, stage, kVsoCommitmentBytes));
        EXPECT_EQ(s.state, VsoState::Closed) << stage;
        EXPECT_EQ(s.closing_text, "Anna's game is at stage " + std::to_string(stage) +
                                      " of the session and this one at stage 3: the two games disagree on where the "
                                      "session is.")
            << out;
        EXPECT_EQ(out.find("does not expect"), std::string::npos) << out;
    }
    s.state = VsoState::Pick;
    std::vector<uint8_t> leave(2, static_cast<uint8_t>(VsoLeaveReason::StageDiffers));
    leave[0] = static_cast<uint8_t>(VsoMessageType::Leave);
    const std::string out = receive(leave);
    EXPECT_EQ(s.state, VsoState::Closed) << out;
    EXPECT_EQ(s.closing_text,
              "Anna's game found this one at another stage of the session: the two games disagree on where the "
              "session is.");
}

// A session that ended before its first round leaves nothing to the next one: its
// stage and revision count from the start on both sides, so that the other game's
// staged messages are taken, and no team or rule of the last session is kept.
TEST_F(VsoSessionTest, BackToTheStartBeginsTheNextSessionAnewAndKeepsOnlyTheProcesssFlags) {
    VsoSession& s = vso_session();
    s.state = VsoState::Closed;
    s.session_process = s.cheats_locked = true;
    s.transport_timeout_ms = 2500;
    s.stall_period_ms = 4000;
    s.host = true;
    s.side = 0;
    s.stage = 2;
    s.revision = 3;
    s.new_series = s.offered = s.rules_here = s.accepted = true;
    s.rules.rounds = 7;
    s.picks[0] = s.picks[1] = true;
    VersusTeam team;
    versus_team_clear(&team);
    team.marshal = 4;
    s.choice = VsoSide{team, true};
    s.sides[0] = s.sides[1] = s.choice;
    s.locked_in = s.revealed = s.other_verified = s.other_reveal_early = true;
    s.team_wire[0] = s.other_team_wire[0] = s.nonce[0] = s.seed_nonce[1][0] = 9;
    s.other_lock_stage = s.other_reveal_stage = s.other_seed_commit_stage = s.other_seed_reveal_stage = 2;
    s.seed_committed = s.seed_revealed = s.seed_known = true;
    s.seed = 0x1234;
    s.stage_applied = s.guest_ready_stage = 2;
    s.ready_sent = s.proposal_out = s.start_agreed = true;
    s.proposed_tick = s.start_tick = 40;
    s.team_refusal = "no";
    s.result_pending = true;
    s.pending_round = s.last_reported_round = s.other_round = 1;
    s.agreed_rounds = 1;
    s.rematch[0] = s.other_gone = s.they_claimed = true;
    s.join_code = "ABCD-EFGH";
    s.address_line = "127.0.0.1:7777";
    s.status_line = "Waiting for a guest...";
    s.closing_text = "Bert left the game";
    s.inbox.push_back({1, 2, 3});
    s.did_not_run_at_ns = port_now_ns();
    s.did_not_run_ms = 9000;
    test_support::capture_stdout([] { vso_back_to_start(); });
    ASSERT_EQ(s.state, VsoState::Start);

    const VsoSession fresh;
    EXPECT_EQ(s.stage, 0u);
    EXPECT_EQ(s.revision, 0u);
    EXPECT_FALSE(s.new_series || s.offered || s.rules_here || s.accepted || s.host);
    EXPECT_EQ(std::memcmp(&s.rules, &fresh.rules, sizeof s.rules), 0);
    EXPECT_FALSE(s.picks[0] || s.picks[1]);
    EXPECT_EQ(std::memcmp(&s.choice.team, &fresh.choice.team, sizeof team), 0) << "the last session's team";
    EXPECT_FALSE(s.choice.computer);
    for (int p = 0; p < 2; ++p) EXPECT_EQ(std::memcmp(&s.sides[p].team, &fresh.sides[p].team, sizeof team), 0) << p;
    EXPECT_FALSE(s.locked_in || s.revealed || s.other_verified || s.other_reveal_early);
    EXPECT_EQ(s.team_wire[0] | s.other_team_wire[0] | s.nonce[0] | s.seed_nonce[1][0], 0);
    EXPECT_EQ(s.other_lock_stage | s.other_reveal_stage | s.other_seed_commit_stage | s.other_seed_reveal_stage, 0u);
    EXPECT_FALSE(s.seed_committed || s.seed_revealed || s.seed_known);
    EXPECT_EQ(s.seed | s.stage_applied | s.guest_ready_stage | s.proposed_tick | s.start_tick, 0u);
    EXPECT_FALSE(s.ready_sent || s.proposal_out || s.start_agreed || s.result_pending);
    EXPECT_EQ(s.pending_round | s.last_reported_round | s.other_round, 0);
    EXPECT_EQ(s.agreed_rounds, 0);
    EXPECT_FALSE(s.rematch[0] || s.other_gone || s.they_claimed);
    for (const std::string* text : {&s.team_refusal, &s.join_code, &s.address_line, &s.closing_text})
        EXPECT_EQ(*text, "");
    EXPECT_TRUE(s.inbox.empty());
    EXPECT_EQ(s.did_not_run_at_ns, 0u) << "the last session's stall";
    EXPECT_EQ(s.did_not_run_ms, 0u);
    // The process's own: its lock on the cheats, the automation's time-outs, the player's name.
    EXPECT_TRUE(s.session_process && s.cheats_locked);
    EXPECT_EQ(s.transport_timeout_ms, 2500);
    EXPECT_EQ(s.stall_period_ms, 4000);
    EXPECT_EQ(s.my_name, "Bert");
}

TEST_F(VsoSessionTest, ARevealOfTheNextStageIsStoredAndRefusedWhenThisSidePicksInIt) {
    VsoSession& s = vso_session();
    s.stage = 1;
    s.picks[1] = true;  // still picking, not locked in
    receive(staged(VsoMessageType::LockIn, 2, kVsoCommitmentBytes));
    receive(staged(VsoMessageType::Reveal, 2, kVsoTeamWireBytes + kVsoNonceBytes));
    EXPECT_EQ(s.state, VsoState::Pick);
    EXPECT_TRUE(s.other_reveal_early);
    EXPECT_EQ(s.other_reveal_stage, 2u);
    const std::string out = test_support::capture_stdout([] { vso_new_stage(true); });
    EXPECT_NE(out.find("[vso] closed: Anna's game showed its team before this one had locked in.\n"),
              std::string::npos)
        << out;

    // A reveal of the current stage while this side still picks is unexpected.
    vso_session() = VsoSession{};
    VsoSession& t = vso_session();
    t.state = VsoState::Pick;
    t.side = 1;
    t.stage = 1;
    t.picks[1] = true;
    receive(staged(VsoMessageType::LockIn, 1, kVsoCommitmentBytes));
    receive(staged(VsoMessageType::Reveal, 1, kVsoTeamWireBytes + kVsoNonceBytes));
    EXPECT_EQ(t.state, VsoState::Closed);
}

TEST_F(VsoSessionTest, ARoundResultIsKeptUntilThisSideReportedThatRoundAndThenCompared) {
    VsoSession& s = vso_session();
    s.state = VsoState::Battle;
    s.pending_result = VersusRoundResult{.winner = 1, .reason = 4, .counts = 1, .arena = 3, .score = {419, 660},
                                         .standing = {}, .fled = {}, .queue_rounds = 0, .ticks = 0};
    s.pending_hash = 0x654371B2F5BFA291ull;
    s.last_reported_round = 1;
    uint8_t result[kVsoRoundResultMessageBytes];
    vso_write_round_result(2, 1, 4, 419, 660, s.pending_hash, result);
    receive({result, result + sizeof result});
    test_support::capture_stdout([] { vso_compare_round_results(); });
    EXPECT_EQ(s.other_round, 2) << "kept for round 2";
    EXPECT_EQ(s.agreed_rounds, 0);

    s.last_reported_round = 2;
    std::string out = test_support::capture_stdout([] { vso_compare_round_results(); });
    EXPECT_EQ(out, "[vso] round 2: both games have the same result (winner 1, counted, 419-660) and state hash "
                   "654371B2F5BFA291\n");
    EXPECT_EQ(s.agreed_rounds, 1);
    EXPECT_EQ(s.other_round, 0);

    // Another hash is another result: the games are out of step.
    vso_write_round_result(2, 1, 4, 419, 660, s.pending_hash ^ 1, result);
    receive({result, result + sizeof result});
    out = test_support::capture_stdout([] { vso_compare_round_results(); });
    EXPECT_NE(out.find("[vso] closed: The two games disagree on the result of round 2 (out of step).\n"),
              std::string::npos)
        << out;
}

TEST_F(VsoSessionTest, AConnectionLostDuringTheSeriesWinsItUnlessThisSideStoodStill) {
    VsoSession& s = vso_session();
    // The versus core's series says what the session decided, also on the side that lost
    // by its own silence: forfeited by the other (0, the host) or by this side (1, the guest).
    struct Case {
        const char* what;
        uint64_t stood_still_s;  // since the last pump
        bool they_claimed;
        online::NetEndReason reason;
        VsoState state;
        VsoState after;
        const char* text;  // the end text, or the closing text when closed
        int forfeiter;     // -1: the series still runs
    } cases[] = {
        {"lost, running", 0, false, online::NetEndReason::ConnectionLost, VsoState::Pick, VsoState::End,
         "Anna lost the connection: you win the series.", 0},
        {"left, running", 0, false, online::NetEndReason::OtherLeft, VsoState::Starting, VsoState::End,
         "Anna left: you win the series.", 0},
        {"lost after standing still", 12, false, online::NetEndReason::ConnectionLost, VsoState::Pick,
         VsoState::Closed, "This game stopped responding for 12 s and lost the connection to Anna: Anna wins the series.",
         1},
        {"claimed against this side", 0, true, online::NetEndReason::ConnectionLost, VsoState::Pick, VsoState::Closed,
         "Anna claimed the win: this game stopped responding for over 30 s.", 1},
        // Outside a round the forfeit ends the series at once, and its end brings the end state.
        {"lost in the battle state", 0, false, online::NetEndReason::ConnectionLost, VsoState::Battle, VsoState::End,
         "Anna lost the connection: you win the series.", 0},
        {"out of step", 0, false, online::NetEndReason::OutOfStep, VsoState::Battle, VsoState::Closed,
         "The games went out of step.", -1},
        // This side's own program cut the connection with no leave: the other side counts it
        // as this side leaving, and so does this side's page, never as a win of its own.
        {"cut here, running", 0, false, online::NetEndReason::EndedHere, VsoState::Pick, VsoState::Closed,
         "This game ended the connection to Anna without a leave: Anna wins the series.", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        queue_series();
        vso_session() = VsoSession{};
        s.state = c.state;
        s.side = 1;
        s.other_name = "Anna";
        s.session_process = true;
        s.lockstep_has_run = true;
        s.they_claimed = c.they_claimed;
        s.transport_timeout_ms = 10000;  // the grace timer: 12 s standing still is past it
        if (c.stood_still_s) s.last_pump_ns = port_now_ns() - c.stood_still_s * kNsPerSecond;
        s.connection_ended = true;
        s.end_reason = c.reason;
        const std::string out = test_support::capture_stdout([] { vso_pump(); });
        EXPECT_EQ(s.state, c.after) << out;
        EXPECT_EQ(c.after == VsoState::Closed ? s.closing_text : s.end_text, c.text) << out;
        VersusStatus core{};
        versus_get_status(&core);
        ASSERT_NE(core.series, nullptr);
        EXPECT_EQ(core.series->state, static_cast<uint8_t>(c.forfeiter < 0 ? VersusSeriesState::Running
                                                                             : VersusSeriesState::Forfeited))
            << out;
        if (c.forfeiter >= 0) {
            EXPECT_EQ(core.series->forfeiter, c.forfeiter) << out;
        }
        test_support::capture_stdout([] { versus_end_session(0); });
    }

    // After the series, the other side leaving only changes the end text.
    vso_session() = VsoSession{};
    s.state = VsoState::End;
    s.other_name = "Anna";
    s.connection_ended = true;
    s.end_reason = online::NetEndReason::OtherLeft;
    test_support::capture_stdout([] { vso_pump(); });
    EXPECT_EQ(s.state, VsoState::End);
    EXPECT_EQ(s.end_text, "Anna has left.");
    // Nor does this side's own cut, which its end text says as its own.
    s.connection_ended = true;
    s.end_reason = online::NetEndReason::EndedHere;
    test_support::capture_stdout([] { vso_pump(); });
    EXPECT_EQ(s.state, VsoState::End);
    EXPECT_EQ(s.end_text, "This game ended the connection to Anna without a leave.");
}

// This side's own cut in a round already decided at its verdict keeps that round as its card
// said and forfeits only the rest of the series; before the lockstep ran, nothing is forfeited.
TEST_F(VsoSessionTest, ACutOfThisSidesOwnKeepsADecidedRoundAndForfeitsOnlyWhatALeaveWould) {
    VsoSession& s = vso_session();
    VersusDriver& d = battle_of_round_one(1, "Anna", "format = best_of 3\n");
    d.result_reached = true;
    d.result_ends_series = false;
    s.connection_ended = true;
    s.end_reason = online::NetEndReason::EndedHere;
    std::string out = test_support::capture_stdout([] { vso_pump(); });
    EXPECT_EQ(s.state, VsoState::Closed) << out;
    EXPECT_EQ(s.closing_text,
              "This game ended the connection to Anna without a leave after round 1's result; that round counts as "
              "it was decided, and the rest of the series is forfeited: Anna wins the series.")
        << out;
    VersusStatus core{};
    versus_get_status(&core);
    ASSERT_NE(core.series, nullptr);
    EXPECT_EQ(core.series->played, 1) << out;
    EXPECT_EQ(core.series->state, static_cast<uint8_t>(VersusSeriesState::Forfeited)) << out;
    EXPECT_EQ(core.series->forfeiter, 1) << out;
    test_support::capture_stdout([] { versus_end_session(0); });

    // At the first picks, before any lockstep: the sentence alone, the series untouched.
    queue_series("format = best_of 3\n");
    s = VsoSession{};
    s.state = VsoState::Pick;
    s.side = 1;
    s.other_name = "Anna";
    s.session_process = true;
    s.connection_ended = true;
    s.end_reason = online::NetEndReason::EndedHere;
    out = test_support::capture_stdout([] { vso_pump(); });
    EXPECT_EQ(s.state, VsoState::Closed) << out;
    EXPECT_EQ(s.closing_text, "This game ended the connection to Anna without a leave.") << out;
    versus_get_status(&core);
    ASSERT_NE(core.series, nullptr);
    EXPECT_EQ(core.series->state, static_cast<uint8_t>(VersusSeriesState::Running)) << out;
}

// A session closed without a winner during a round (out of step, a refused message) calls
// the round off in the versus core before its verdict, and scores it from its verdict on,
// ending for nobody a series it does not decide; a leave or a lost connection is a forfeit
// instead, as the page says.
TEST_F(VsoSessionTest, AClosedSessionWithoutAWinnerCallsOffTheRoundBeforeItsVerdictAndScoresItAfter) {
    VsoSession& s = vso_session();
    const char* const changed = "Anna's game received a message that was changed on the way";
    struct Case {
        const char* what;
        online::NetEndReason reason;
        const char* net_text;
        bool decided, ends_series;
        const char* closing;  // empty: not closed
        bool called_off;
        int forfeit;     // the pending forfeit, -1 none
        int played;      // rounds the series has played after it
        // The tick whose start saw the verdict; out of step, the tick the hashes differed at;
        // a refusal, the tick the refusing side stopped at.
        uint32_t verdict_tick = 0, parted = 0, stop = 0;
    } cases[] = {
        {"out of step", online::NetEndReason::OutOfStep, "The games went out of step at tick 700", false, false,
         "The games went out of step at tick 700: round 1 is called off and counts for nobody.", true, -1, 0},
        {"out of step, no text", online::NetEndReason::OutOfStep, "", false, false,
         "The games went out of step: round 1 is called off and counts for nobody.", true, -1, 0},
        {"a refused message", online::NetEndReason::ProtocolError, changed, false, false,
         "Anna's game received a message that was changed on the way: round 1 is called off and counts for nobody.",
         true, -1, 0},
        {"out of step after the verdict", online::NetEndReason::OutOfStep, "", true, false,
         "The games went out of step after round 1's result: that round counts as it was decided, and the rest of "
         "the series is played by nobody.",
         false, -1, 1, 620, 659},
        // A verdict no hash check came after: the two cards may have named different winners.
        {"out of step just after the verdict", online::NetEndReason::OutOfStep, "", true, false,
         "The games went out of step: round 1 is called off and counts for nobody.", true, -1, 0, 640, 659},
        {"a refused message after the verdict of the series' last round", online::NetEndReason::ProtocolError,
         changed, true, true,
         "Anna's game received a message that was changed on the way after round 1's result: that round counts as "
         "it was decided.",
         false, -1, 1, 40, 0, 40},
        {"the other left", online::NetEndReason::OtherLeft, "", false, false, "", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A decided round that does not decide its series is round 1 of a best of 3.
        VersusDriver& d =
            battle_of_round_one(1, "Anna", c.decided && !c.ends_series ? "format = best_of 3\n" : "");
        d.result_reached = c.decided;
        d.result_ends_series = c.ends_series;
        s.connection_ended = true;
        s.end_reason = c.reason;
        s.net_end_text = c.net_text;
        s.verdict_tick = c.verdict_tick;
        online::Lockstep& lockstep = online::net_session().lockstep();
        lockstep.forget_leave();
        if (c.parted != 0)
            test_support::capture_stdout([&] { lockstep.on_leave(online::LeaveKind::OutOfStep, c.parted); });
        if (c.stop != 0) test_support::capture_stdout([&] { lockstep.on_leave(online::LeaveKind::ChangedMessage, c.stop); });
        const std::string out = test_support::capture_stdout([] { vso_pump(); });
        if (c.closing[0]) {
            EXPECT_EQ(s.state, VsoState::Closed) << out;
            EXPECT_EQ(s.closing_text, c.closing) << out;
        } else {
            EXPECT_EQ(s.state, VsoState::Battle) << out;
        }
        EXPECT_EQ(d.called_off, c.called_off) << out;
        EXPECT_EQ(versus_pending_forfeit(), c.forfeit) << out;
        EXPECT_EQ(out.find("is called off") != std::string::npos, c.called_off) << out;
        VersusStatus core{};
        versus_get_status(&core);
        ASSERT_NE(core.series, nullptr);
        EXPECT_EQ(core.series->played, c.played) << out;
        if (c.decided && !c.called_off) {
            EXPECT_EQ(core.state, static_cast<uint8_t>(VersusState::Over)) << out;
            if (c.ends_series) EXPECT_NE(core.series->state, static_cast<uint8_t>(VersusSeriesState::Running)) << out;
            else EXPECT_EQ(core.series->state, static_cast<uint8_t>(VersusSeriesState::Ended)) << out;
        }
        test_support::capture_stdout([] { versus_end_session(0); });
    }

    // At the first picks no round has run: both sides close with the sentence alone, as one
    // full sentence, and nobody is given the series. Between two rounds the series ends there
    // for nobody, as it stands, as the page and the log say.
    for (const auto& [what, reason, text, played] : {
             std::tuple{"a refused message", online::NetEndReason::ProtocolError, changed, 0},
             std::tuple{"out of step", online::NetEndReason::OutOfStep, "The games went out of step at tick 3100", 0},
             std::tuple{"a refused message", online::NetEndReason::ProtocolError, changed, 1},
             std::tuple{"out of step", online::NetEndReason::OutOfStep, "The games went out of step at tick 3100", 1},
         }) {
        SCOPED_TRACE(std::string(what) + (played ? " between rounds" : " at the first picks"));
        queue_series("format = best_of 3\n");
        versus_driver().state = VersusState::BetweenRounds;
        if (played) {
            versus_driver().round = 1;
            versus_driver().series.wins[0] = 1;
            versus_driver().series.played = 1;
        }
        vso_session() = VsoSession{};
        s.state = VsoState::Pick;
        s.side = 1;
        s.other_name = "Anna";
        s.session_process = true;
        s.lockstep_has_run = true;
        s.connection_ended = true;
        s.end_reason = reason;
        s.net_end_text = text;
        const std::string out = test_support::capture_stdout([] { vso_pump(); });
        EXPECT_EQ(s.state, VsoState::Closed) << out;
        EXPECT_EQ(s.closing_text, played ? std::string(text) + " before round 2: the series ends there for nobody, 1-0."
                                         : std::string(text) + ".")
            << out;
        EXPECT_EQ(versus_pending_forfeit(), -1) << out;
        VersusStatus core{};
        versus_get_status(&core);
        ASSERT_NE(core.series, nullptr);
        EXPECT_EQ(core.series->state,
                  static_cast<uint8_t>(played ? VersusSeriesState::Ended : VersusSeriesState::Running))
            << out;
        EXPECT_EQ(out.find("[versus] series over: ") != std::string::npos, played != 0) << out;
        test_support::capture_stdout([] { versus_end_session(0); });
    }

    // After the series, a refused message is said on the end page as it is on the other side.
    vso_session() = VsoSession{};
    s.state = VsoState::End;
    s.other_name = "Anna";
    s.connection_ended = true;
    s.end_reason = online::NetEndReason::ProtocolError;
    s.net_end_text = changed;
    test_support::capture_stdout([] { vso_pump(); });
    EXPECT_EQ(s.state, VsoState::End);
    EXPECT_EQ(s.end_text, std::string(changed) + ".");
}

// A refusal ends the round on both sides at the tick the refusing side stopped at, which the
// side told of it may have run past on the inputs it already held: a verdict counts only when
// it came from the ticks both ran, so the two pages and the two replays' round lines agree
// wherever the verdict fell.
TEST_F(VsoSessionTest, ARefusalScoresAVerdictOnlyFromTheTicksBothSidesRan) {
    VsoSession& s = vso_session();
    online::Lockstep& lockstep = online::net_session().lockstep();
    const VersusObserver observer = {vso_note_verdict, vso_on_round_result, nullptr};
    constexpr uint32_t kStop = 12;      // the refusing side's next tick when it refused
    constexpr uint32_t kTold = kStop + 3;  // where the other side stood when the leave came
    const std::string refused = "Bert's game received a message that was changed on the way";
    const std::string counted = refused + " after round 1's result: that round counts as it was decided.";
    const std::string called_off = refused + ": round 1 is called off and counts for nobody.";
    struct Side {
        int side;
        const char* other;
        bool refusing;
    };
    const Side sides[] = {{1, "Anna", true}, {0, "Bert", false}};
    struct Case {
        const char* what;
        uint32_t verdict_pass;  // the pass of the versus core that reached the verdict
        bool counts;
    } cases[] = {
        {"before the stop tick", kStop - 3, true},
        {"at the stop tick", kStop - 1, true},
        {"one tick past it", kStop, false},
        {"three ticks past it", kStop + 2, false},
    };
    for (const Case& c : cases) {
        std::string pages[2];
        int rounds_in_replay[2] = {};
        for (const Side& side : sides) {
            SCOPED_TRACE(std::string(c.what) + (side.refusing ? ", the refusing side" : ", the side told"));
            VersusDriver& d = battle_of_round_one(side.side, side.other);
            versus_set_observer(&observer);
            lockstep.forget_leave();
            test_support::capture_stdout([&] { lockstep.start(side.side, 3); });
            // The refusing side stops at its tick; the other runs on to where the leave finds it.
            const uint32_t ran = side.refusing ? kStop : kTold;
            for (uint32_t pass = 0; pass < ran; ++pass) {
                if (pass == c.verdict_pass) d.result_reached = d.result_ends_series = true;
                d.observer.tick(d.round, static_cast<int32_t>(pass));
                online::LockstepPad pads[2];
                lockstep.exchange(online::LockstepPad{}, pads);
                lockstep.end_tick();
            }
            lockstep.stop();
            if (!side.refusing) {
                test_support::capture_stdout(
                    [&] { EXPECT_TRUE(lockstep.on_leave(online::LeaveKind::ChangedMessage, kStop)); });
            }
            s.connection_ended = true;
            s.end_reason = online::NetEndReason::ProtocolError;
            s.net_end_text = refused;
            const std::string out = test_support::capture_stdout([] { vso_pump(); });
            EXPECT_EQ(s.state, VsoState::Closed) << out;
            EXPECT_EQ(s.closing_text, c.counts ? counted : called_off) << out;
            pages[side.side] = s.closing_text;
            rounds_in_replay[side.side] = s.pending_round;
            VersusStatus core{};
            versus_get_status(&core);
            ASSERT_NE(core.series, nullptr);
            EXPECT_EQ(core.series->played, c.counts ? 1 : 0) << out;
            test_support::capture_stdout([] { versus_end_session(0); });
        }
        SCOPED_TRACE(c.what);
        EXPECT_EQ(pages[0], pages[1]);
        EXPECT_EQ(rounds_in_replay[0], rounds_in_replay[1]);
        EXPECT_EQ(rounds_in_replay[0], c.counts ? 1 : 0);
    }
    versus_set_observer(nullptr);
}

// A leave names the tick the leaving side stopped at. The side left behind, told of it ahead
// (it runs to that tick and ends in the pass after it) or late (it ran on to where the leave
// found it), counts the round as decided only when its verdict came from the ticks both ran,
// as the leaving side does; else the round is forfeited there too.
TEST_F(VsoSessionTest, ALeaveScoresAVerdictOnlyFromTheTicksBothSidesRan) {
    VsoSession& s = vso_session();
    online::Lockstep& lockstep = online::net_session().lockstep();
    const VersusObserver observer = {vso_note_verdict, vso_on_round_result, nullptr};
    constexpr uint32_t kStop = 12;         // the leaving side's next tick when it left
    constexpr uint32_t kLate = kStop + 3;  // where a late leave found this side
    const std::string counted = "Anna left after round 1's result: the round counts as it was decided.";
    const std::string forfeited = "Anna left: you win the series.";
    struct Case {
        const char* what;
        uint32_t verdict_pass;
        bool late;
        bool counts;  // as the leaving side, which saw the verdicts of the passes before kStop
    } cases[] = {
        {"before the stop tick, told ahead", kStop - 3, false, true},
        {"at the stop tick, told ahead", kStop - 1, false, true},
        {"one tick past it, told ahead", kStop, false, false},
        {"before the stop tick, told late", kStop - 3, true, true},
        {"at the stop tick, told late", kStop - 1, true, true},
        {"one tick past it, told late", kStop, true, false},
        {"three ticks past it, told late", kStop + 2, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VersusDriver& d = battle_of_round_one();
        versus_set_observer(&observer);
        lockstep.forget_leave();
        test_support::capture_stdout([&] { lockstep.start(1, 3); });
        if (!c.late) {
            EXPECT_TRUE(lockstep.on_leave(online::LeaveKind::Leaving, kStop));
        }
        // Told ahead, the ticks run up to the stop tick and the pass of that tick ends the
        // session, its versus core still running once; told late, they ran on.
        const uint32_t passes = c.late ? kLate : kStop + 1;
        for (uint32_t pass = 0; pass < passes; ++pass) {
            if (pass == c.verdict_pass) d.result_reached = d.result_ends_series = true;
            d.observer.tick(d.round, static_cast<int32_t>(pass));
            if (pass == kStop && !c.late) break;
            online::LockstepPad pads[2];
            lockstep.exchange(online::LockstepPad{}, pads);
            lockstep.end_tick();
        }
        if (c.late) {
            EXPECT_FALSE(lockstep.on_leave(online::LeaveKind::Leaving, kStop));
        }
        lockstep.stop();
        s.connection_ended = true;
        s.end_reason = online::NetEndReason::OtherLeft;
        std::string out = test_support::capture_stdout([] { vso_pump(); });
        EXPECT_EQ(s.end_text, c.counts ? counted : forfeited) << out;
        // The battle ends under the page; the program closed then scores the round as it stands.
        out += test_support::capture_stdout([] { vso_shutdown(); });
        VersusStatus core{};
        versus_get_status(&core);
        ASSERT_NE(core.series, nullptr);
        EXPECT_EQ(core.series->state,
                  static_cast<uint8_t>(c.counts ? VersusSeriesState::Won : VersusSeriesState::Forfeited))
            << out;
        EXPECT_EQ(core.series->played, c.counts ? 1 : 0) << out;
        EXPECT_EQ(s.pending_round, c.counts ? 1 : 0) << "the replay's round line" << out;
        test_support::capture_stdout([] { versus_end_session(0); });
    }
    versus_set_observer(nullptr);
}

// The other side lost the connection once the round's verdict was shown: the page scores that
// round as it was decided while its battle ends under the page. A program closed before that
// battle ends still gives its replay the round and the series line, as the page said, and so
// does a forfeit before the verdict.
TEST_F(VsoSessionTest, AProgramClosedBeforeTheBattleTheOtherLeftEndsScoresWhatThePageSaid) {
    VsoSession& s = vso_session();
    const VersusObserver observer = {vso_note_verdict, vso_on_round_result, nullptr};
    // Anna wins the one round the series has.
    struct Case {
        const char* what;
        bool decided;
        const char* page;
        VersusSeriesState series;
        int rounds_in_replay;
    } cases[] = {
        {"after the verdict", true, "Anna lost the connection after round 1's result: the round counts as it was decided.",
         VersusSeriesState::Won, 1},
        {"before the verdict", false, "Anna lost the connection: you win the series.", VersusSeriesState::Forfeited, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VersusDriver& d = battle_of_round_one();
        versus_set_observer(&observer);
        d.result_reached = d.result_ends_series = c.decided;
        s.connection_ended = true;
        s.end_reason = online::NetEndReason::ConnectionLost;
        std::string out = test_support::capture_stdout([] { vso_pump(); });
        EXPECT_EQ(s.end_text, c.page) << out;
        VersusStatus core{};
        versus_get_status(&core);
        ASSERT_NE(core.series, nullptr);
        EXPECT_EQ(core.state, static_cast<uint8_t>(VersusState::RoundRunning)) << "the battle ends under the page";
        out = test_support::capture_stdout([] { vso_shutdown(); });
        versus_get_status(&core);
        EXPECT_EQ(core.state, static_cast<uint8_t>(VersusState::Over)) << out;
        EXPECT_EQ(core.series->state, static_cast<uint8_t>(c.series)) << out;
        EXPECT_EQ(c.decided ? core.series->winner : core.series->forfeiter, 0) << "Anna wins, or forfeits" << out;
        EXPECT_EQ(core.series->played, c.rounds_in_replay) << out;
        EXPECT_EQ(s.pending_round, c.rounds_in_replay) << out;
        test_support::capture_stdout([] { versus_end_session(0); });
    }
    versus_set_observer(nullptr);
}

// The other side's file lines come once, while the check waits for them: lines that came but
// cannot be read are said as such, and a game check message at any other time (a second one,
// or one mid-battle) is unexpected rather than read.
TEST_F(VsoSessionTest, FileLinesAreTakenOnlyWhileTheCheckWaitsForThem) {
    VsoSession& s = vso_session();
    const std::string text = "not a game check";
    std::vector<uint8_t> lines(1, static_cast<uint8_t>(VsoMessageType::GameCheck));
    lines.insert(lines.end(), text.begin(), text.end());
    const char* const unexpected = "Bert's game sent something this one does not expect.";

    vso_session() = VsoSession{};
    s.state = VsoState::Check;
    s.check_received = true;
    s.other_name = "Bert";
    std::string out = receive(lines);
    EXPECT_TRUE(s.lists_received);
    EXPECT_FALSE(s.lists_unreadable.empty());
    EXPECT_NE(out.find("[vso] Bert's file lists could not be read (" + s.lists_unreadable + ")"), std::string::npos)
        << out;
    EXPECT_EQ(s.state, VsoState::Check) << out;
    out = receive(lines);
    EXPECT_EQ(s.state, VsoState::Closed) << out;
    EXPECT_EQ(s.closing_text, unexpected);

    for (VsoState state : {VsoState::Rules, VsoState::Battle}) {
        SCOPED_TRACE(vso_state_name(state));
        vso_session() = VsoSession{};
        s.state = state;
        s.check_received = true;
        s.other_name = "Bert";
        out = receive(lines);
        EXPECT_EQ(out.find("file lists"), std::string::npos) << out;
        EXPECT_FALSE(s.lists_received);
        EXPECT_EQ(s.state, VsoState::Closed) << out;
        EXPECT_EQ(s.closing_text, unexpected);
    }
}

// After this program stood still past the grace timer, its transport may notice the lost
// connection only long after, with no lockstep waiting in between (the popups run on the
// other side's inputs already here): the stall stays this side's until the loss, unless the
// other side answers a ping sent after it, which shows that the connection outlived it.
TEST_F(VsoSessionTest, AStallIsThisSidesUntilTheConnectionIsLostOrTheOtherSideAnswersAfterIt) {
    VsoSession& s = vso_session();
    constexpr int64_t kNsPerMs = 1000000;
    constexpr uint64_t kLongAfter = 600 * kNsPerSecond;  // far past the grace timer and any extra
    const char* const kThisSideLost =
        "This game stopped responding for 12 s and lost the connection to Anna: Anna wins the series.";
    struct Case {
        const char* what;
        int64_t answer_ms;  // the answered ping's send time from the stall's mark; 0: none
        bool from_now;      // answer_ms counts from now instead
        const char* closing;
        const char* end;
        int forfeiter;
    } cases[] = {
        // First, so that the cases after it show that a closed session forgets its answers.
        {"an answer to a ping sent after the stall", 1, false, "", "Anna lost the connection: you win the series.", 0},
        {"no answer", 0, false, kThisSideLost, "", 1},
        {"an answer to a ping sent before the stall", -1, false, kThisSideLost, "", 1},
        {"an answer naming a time not reached yet", 1000, true, kThisSideLost, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        battle_of_round_one();
        s.transport_timeout_ms = 10000;  // the grace timer: 12 s standing still is past it
        s.last_pump_ns = port_now_ns() - 12 * kNsPerSecond;
        std::string out = test_support::capture_stdout([] { vso_pump(); });
        ASSERT_NE(out.find("[vso] this program did not run for 12"), std::string::npos) << out;
        // Time passes, the lockstep waits for nothing, and then the transport reports the loss.
        // The mark stays on the monotonic clock's scale: on a machine started minutes ago it
        // cannot go back 600 s without wrapping into the future, where answers are not taken.
        s.did_not_run_at_ns -= std::min<uint64_t>(kLongAfter, s.did_not_run_at_ns / 2);
        if (c.answer_ms != 0) {
            const int64_t from = static_cast<int64_t>(c.from_now ? port_now_ns() : s.did_not_run_at_ns);
            online::net_session().pong_for_test(static_cast<uint64_t>(from + c.answer_ms * kNsPerMs));
        }
        s.last_pump_ns = port_now_ns();
        out += test_support::capture_stdout([] { vso_pump(); });
        s.connection_ended = true;
        s.end_reason = online::NetEndReason::ConnectionLost;
        out += test_support::capture_stdout([] { vso_pump(); });
        EXPECT_EQ(s.closing_text, c.closing) << out;
        EXPECT_EQ(s.end_text, c.end) << out;
        // The versus core forfeits the same side (the one it replays too).
        EXPECT_NE(out.find("[versus] player " + std::to_string(c.forfeiter + 1) + " forfeits"), std::string::npos)
            << out;
        online::net_session().close();
        test_support::capture_stdout([] { versus_end_session(0); });
    }
}

// The host holds the lockstep at the tick it proposed for the next round until the guest
// agrees. Once the guest has stopped at a later tick (a refused message, a leave), that word
// cannot come: the hold gives way, so that the ticks run to the guest's end and the session
// ends there alike, instead of standing at the hold until the guest is taken for silent.
TEST_F(VsoSessionTest, AHoldForTheNextRoundGivesWayOnceTheOtherSideHasStopped) {
    VsoSession& s = vso_session();
    online::Lockstep& lockstep = online::net_session().lockstep();
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "the guest stopped past the hold" : "the guest plays on");
        vso_session() = VsoSession{};
        s.state = VsoState::Closed;  // the pump alone, without a stage's own steps
        s.host = true;
        s.lockstep_has_run = true;
        test_support::capture_stdout([&] { lockstep.start(0, 2); });
        lockstep.hold(5);
        if (stopped) {
            EXPECT_TRUE(lockstep.on_leave(online::LeaveKind::ChangedMessage, 7));
        }
        test_support::capture_stdout([] { vso_pump(); });
        EXPECT_EQ(lockstep.held(), !stopped);
        lockstep.release();
        lockstep.stop();
        lockstep.forget_leave();
    }
}

TEST_F(VsoSessionTest, BackToTheStartIsRefusedOnceTheRulesAreBeingAgreed) {
    VsoSession& s = vso_session();
    s.state = VsoState::Rules;
    vso_back_to_start();
    EXPECT_EQ(s.state, VsoState::Rules);
    s.state = VsoState::Closed;
    s.lockstep_has_run = true;
    vso_back_to_start();
    EXPECT_EQ(s.state, VsoState::Closed);
    s.lockstep_has_run = false;
    test_support::capture_stdout([] { vso_back_to_start(); });
    EXPECT_EQ(s.state, VsoState::Start);
}

TEST(VsoAuto, TheFileIsReadWithItsDefaultsAndItsErrorsNameTheLine) {
    test_support::TempDir dir;
    VsoAutoFile f;
    char error[300] = "";
    test_support::write_text_file(dir.file("join.auto"), "  # a comment\n\nrole = join\r\n");
    ASSERT_TRUE(vso_auto_parse(dir.file("join.auto").c_str(), &f, error, sizeof error)) << error;
    EXPECT_EQ(f.role, 2);
    EXPECT_EQ(f.address, "127.0.0.1:47821");
    EXPECT_EQ(f.code.size(), 8u);
    EXPECT_EQ(f.ways, std::vector<VsoPressVia>{VsoPressVia::Direct}) << "every answer direct";
    EXPECT_EQ(f.end_press, VsoPressVia::Direct);

    test_support::write_text_file(dir.file("all.auto"),
                                  "role = host\nport = 0x5000\nrematch = 2\nagain = 3\nleave = pick\nseeds = 1A, 2b 3\n"
                                  "turbo = 1\ntimeout = 4000\nstall_timeout = 3000\nstall_tick = pick\nstall_ms = 700\n");
    ASSERT_TRUE(vso_auto_parse(dir.file("all.auto").c_str(), &f, error, sizeof error)) << error;
    EXPECT_EQ(f.port, 0x5000);
    EXPECT_EQ(f.rematches, 2);
    EXPECT_EQ(f.again, 3);
    EXPECT_TRUE(f.close_expected) << "leaving expects the close";
    ASSERT_EQ(f.seed_count, 3);
    EXPECT_EQ(f.seeds[1], 0x2Bu);
    EXPECT_TRUE(f.turbo);
    EXPECT_EQ(f.timeout_ms, 4000);
    EXPECT_EQ(f.stall_period_ms, 3000);
    EXPECT_TRUE(f.stall_at_pick);
    EXPECT_EQ(f.stall_tick, -1);
    EXPECT_EQ(f.stall_ms, 700);

    // Numbers are decimal unless they begin with 0x; a port left at 0 is the default one, also in the address.
    test_support::write_text_file(dir.file("numbers.auto"),
                                  "role = join\nport = 0\nstall_tick = 0100\nrematch = 010\nstall_ms = 0x10\n");
    ASSERT_TRUE(vso_auto_parse(dir.file("numbers.auto").c_str(), &f, error, sizeof error)) << error;
    EXPECT_EQ(f.stall_tick, 100);
    EXPECT_EQ(f.rematches, 10);
    EXPECT_EQ(f.stall_ms, 16);
    EXPECT_EQ(f.port, 47821);
    EXPECT_EQ(f.address, "127.0.0.1:47821");
    test_support::write_text_file(dir.file("edges.auto"), "role = join\nport = 65535\ntimeout = 2147483647\n");
    ASSERT_TRUE(vso_auto_parse(dir.file("edges.auto").c_str(), &f, error, sizeof error)) << error;
    EXPECT_EQ(f.address, "127.0.0.1:65535");
    EXPECT_EQ(f.timeout_ms, 2147483647);

    // Lines of only blanks are empty, before LF or CR LF; a line of 511 bytes is whole even before CR LF;
    // a later list of seeds replaces the earlier one.
    const std::string longest = "name = " + std::string(511 - 7, 'n');
    test_support::write_text_file(dir.file("lines.auto"), "seeds = 1, 2, 3\n  \n\t\r\n   \r\n" + longest +
                                                              "\r\nrole = host\r\nseeds = 9\n");
    ASSERT_TRUE(vso_auto_parse(dir.file("lines.auto").c_str(), &f, error, sizeof error)) << error;
    EXPECT_EQ(f.role, 1);
    EXPECT_EQ(f.name.size(), 504u);
    ASSERT_EQ(f.seed_count, 1);
    EXPECT_EQ(f.seeds[0], 9u);

    test_support::write_text_file(dir.file("press.auto"),
                                  "role = host\nstall_tick = 1:1e\nstall_live = 1\npress_via = mouse, key,pad,what\n"
                                  "end_press = key\nclosed_press = pad\n");
    ASSERT_TRUE(vso_auto_parse(dir.file("press.auto").c_str(), &f, error, sizeof error)) << error;
    EXPECT_EQ(f.stall_side, 1);
    EXPECT_EQ(f.stall_phase, 0x1E);
    EXPECT_EQ(f.stall_tick, -1);
    EXPECT_TRUE(f.stall_live);
    EXPECT_EQ(f.ways, (std::vector<VsoPressVia>{VsoPressVia::Mouse, VsoPressVia::Key, VsoPressVia::Pad,
                                                VsoPressVia::Direct}))
        << "an unknown way answers directly";
    EXPECT_EQ(f.end_press, VsoPressVia::Key);
    EXPECT_EQ(f.closed_press, VsoPressVia::Pad);

    // Change rules offers the rules of a session file of its own, not those of "session".
    test_support::write_text_file(dir.file("changed.txt"), "format = best_of 3\nstalemate_cap = 7\n");
    test_support::write_text_file(dir.file("change.auto"), "role = host\nchange_rules = " + dir.file("changed.txt") + "\n");
    ASSERT_TRUE(vso_auto_parse(dir.file("change.auto").c_str(), &f, error, sizeof error)) << error;
    EXPECT_TRUE(f.change_rules);
    EXPECT_EQ(f.change_session.rules.stalemate_cap, 7);
    EXPECT_EQ(f.change_session.rules.rounds, 3);
    EXPECT_NE(f.session.rules.stalemate_cap, 7);
    test_support::write_text_file(dir.file("change.auto"), "role = host\nchange_rules = " + dir.file("none.txt") + "\n");
    EXPECT_FALSE(vso_auto_parse(dir.file("change.auto").c_str(), &f, error, sizeof error));
    EXPECT_NE(std::string(error).find("none.txt"), std::string::npos) << error;

    // A session file's refusal names the automation file's line, the key and the session
    // file; a pipe or a folder is refused before a read that could wait for ever.
    const std::string long_line = dir.file("long.txt"), fifo = dir.file("pipe.txt");
    test_support::write_text_file(long_line, "# " + std::string(600, 'x') + "\n");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string keys = dir.file("keys.auto");
    const struct {
        std::string line;
        std::string error;
    } session_files[] = {
        {"session = " + long_line, "--vs-auto " + keys + " line 2: session: " + long_line + ": line 1: too long"},
        {"change_rules = " + long_line,
         "--vs-auto " + keys + " line 2: change_rules: " + long_line + ": line 1: too long"},
        {"session = " + fifo,
         "--vs-auto " + keys + " line 2: session: " + fifo + ": is a pipe, a device or a socket, not a session file"},
        {"change_rules = " + fifo, "--vs-auto " + keys + " line 2: change_rules: " + fifo +
                                       ": is a pipe, a device or a socket, not a session file"},
        {"session = " + dir.path(),
         "--vs-auto " + keys + " line 2: session: " + dir.path() + ": is a folder, not a session file"},
    };
    for (const auto& c : session_files) {
        SCOPED_TRACE(c.line);
        test_support::write_text_file(keys, "role = host\n" + c.line + "\n");
        EXPECT_FALSE(vso_auto_parse(keys.c_str(), &f, error, sizeof error));
        EXPECT_EQ(std::string(error), c.error);
    }
    EXPECT_FALSE(vso_auto_parse(fifo.c_str(), &f, error, sizeof error));
    EXPECT_EQ(std::string(error), "--vs-auto: " + fifo + " is a pipe, a device or a socket, not an automation file");

    const std::string path = dir.file("bad.auto");
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"role = host\nfast\n", "--vs-auto " + path + " line 2: key = value expected"},
        {"colour = red\n", "--vs-auto " + path + " line 1: unknown key 'colour'"},
        {"port = 12a\n", "--vs-auto " + path + " line 1: port: '12a' is not a value it takes"},
        {"port = 1\n", "--vs-auto " + path + ": role = host or join is needed"},
        {"role = host\nnot_responding = maybe\n", "--vs-auto " + path + " line 2: not_responding = wait or claim"},
        {"role = host\npresses = 1E\n",
         "--vs-auto " + path + " line 2: presses = [!]PHASE:BUTTON,... (hex phase; A B X Y Z L R START UP DOWN LEFT RIGHT)"},
        {"role = join\nend_press = mouse\n", "--vs-auto " + path + " line 2: end_press = key or pad"},
        {"closed_press = \n", "--vs-auto " + path + " line 1: closed_press = key or pad"},
        {"stall_tick = 2:1E\n", "--vs-auto " + path + " line 1: stall_tick: '2:1E' is not a value it takes"},
        {"stall_tick = 0:\n", "--vs-auto " + path + " line 1: stall_tick: '0:' is not a value it takes"},
        {"stall_tick = soon\n", "--vs-auto " + path + " line 1: stall_tick: 'soon' is not a value it takes"},
        {"seeds = 1,2,3,4,5,6,7,8,9\n", "--vs-auto " + path + " line 1: seeds: '1,2,3,4,5,6,7,8,9' is not a value it takes"},
        // Numbers that do not fit are refused, never wrapped (4294967297 would be 1, 4294967296 off).
        {"role = host\ntimeout = 4294967297\n",
         "--vs-auto " + path + " line 2: timeout: '4294967297' is not a value it takes"},
        {"port = 4294967297\n", "--vs-auto " + path + " line 1: port: '4294967297' is not a value it takes"},
        {"turbo = 4294967296\n", "--vs-auto " + path + " line 1: turbo: '4294967296' is not a value it takes"},
        {"stall_ms = 0x100000000\n", "--vs-auto " + path + " line 1: stall_ms: '0x100000000' is not a value it takes"},
        {"rematch = -2147483649\n", "--vs-auto " + path + " line 1: rematch: '-2147483649' is not a value it takes"},
        {"port = 70000\n", "--vs-auto " + path + " line 1: port: '70000' is not a value it takes"},
        {"again = -1\n", "--vs-auto " + path + " line 1: again: '-1' is not a value it takes"},
        {"port = -1\n", "--vs-auto " + path + " line 1: port: '-1' is not a value it takes"},
        // The rest of a longer line is not read as a line of its own.
        {"role = host\nshots = " + std::string(505, 's') + "role=x\n",
         "--vs-auto " + path + " line 2: a line has at most 511 bytes"},
        {"seeds = 1 -1\n", "--vs-auto " + path + " line 1: seeds: '1 -1' is not a value it takes"},
        {"seeds = 100000000\n", "--vs-auto " + path + " line 1: seeds: '100000000' is not a value it takes"},
        // A line's last bytes are its CR LF, not any CRs: the key hidden in this comment is not read.
        {"role = host\n#" + std::string(510, 'c') + "\r\rrole = join\n",
         "--vs-auto " + path + " line 2: a line has at most 511 bytes"},
        {"role = host\nname = a" + std::string(1, '\0') + "\nrole = x\n",
         "--vs-auto " + path + " line 2: a line holds a zero byte"},
        // Hexadecimal numbers are digits alone: strtoul would negate after a sign, and skip blanks.
        {"role = host\npresses = -FFFFFFFFFFFFFFFF:A\n",
         "--vs-auto " + path +
             " line 2: presses = [!]PHASE:BUTTON,... (hex phase; A B X Y Z L R START UP DOWN LEFT RIGHT)"},
        {"stall_tick = 0:-FFFFFFFFFFFFFFFF\n",
         "--vs-auto " + path + " line 1: stall_tick: '0:-FFFFFFFFFFFFFFFF' is not a value it takes"},
        {"stall_tick = 0:+1\n", "--vs-auto " + path + " line 1: stall_tick: '0:+1' is not a value it takes"},
        {"stall_tick = 0: 1\n", "--vs-auto " + path + " line 1: stall_tick: '0: 1' is not a value it takes"},
        {"seeds = \v-FFFFFFFFFFFFFFFF\n",
         "--vs-auto " + path + " line 1: seeds: '\v-FFFFFFFFFFFFFFFF' is not a value it takes"},
        {"seeds = 1,\v2\n", "--vs-auto " + path + " line 1: seeds: '1,\v2' is not a value it takes"},
        // The same holds for the numbers that may be decimal or hexadecimal: strtol takes a
        // sign before "0x" and any blank before the digits.
        {"rematch = -0x1\n", "--vs-auto " + path + " line 1: rematch: '-0x1' is not a value it takes"},
        {"change_after = +0x10\n", "--vs-auto " + path + " line 1: change_after: '+0x10' is not a value it takes"},
        {"stall_tick = -0x0\n", "--vs-auto " + path + " line 1: stall_tick: '-0x0' is not a value it takes"},
        {"timeout = \v5\n", "--vs-auto " + path + " line 1: timeout: '\v5' is not a value it takes"},
        // A changed program's cut and changed message come at the moments the file can name.
        {"cut = later\n", "--vs-auto " + path + " line 1: cut: 'later' is not a value it takes"},
        {"spoil = rules\n", "--vs-auto " + path + " line 1: spoil: 'rules' is not a value it takes"},
    };
    for (const auto& c : cases) {
        test_support::write_text_file(path, c.text);
        EXPECT_FALSE(vso_auto_parse(path.c_str(), &f, error, sizeof error)) << c.text;
        EXPECT_EQ(std::string(error), c.error);
    }
    EXPECT_FALSE(vso_auto_parse(dir.file("none").c_str(), &f, error, sizeof error));
    EXPECT_EQ(std::string(error), "--vs-auto: cannot read " + dir.file("none"));
}

TEST(VsoAuto, PressListsNameAPhaseAndAButton) {
    VsoAutoPress p[kVsoAutoPressesMax];
    ASSERT_EQ(vso_auto_parse_presses("1E:A, !14:B", p), 2);
    EXPECT_EQ(p[0].phase, 0x1E);
    EXPECT_EQ(p[0].buttons, 0x100);
    EXPECT_FALSE(p[0].after_gone);
    EXPECT_EQ(p[1].phase, 0x14);
    EXPECT_EQ(p[1].buttons, 0x200);
    EXPECT_TRUE(p[1].after_gone);
    EXPECT_EQ(vso_auto_parse_presses("5:START,6:LEFT", p), 2);
    EXPECT_EQ(p[1].buttons, 0x1);
    // A phase of many digits is read from text that lives past the check of its end.
    EXPECT_EQ(vso_auto_parse_presses("!00000000000000000001:A", p), 1);
    EXPECT_EQ(p[0].phase, 1);
    EXPECT_EQ(vso_auto_parse_presses("0x1e:A", p), 1);
    EXPECT_EQ(p[0].phase, 0x1E);
    for (const char* bad : {"", "1E", "1E:C", ":A", "XX:A", "1E:A,,2:B", "1:A,2:A,3:A,4:A,5:A,6:A,7:A,8:A,9:A",
                            "1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", "-FFFFFFFFFFFFFFFF:A", "+1:A", "! 1:A", "\v1:A",
                            "0x:A", "100:A"})
        EXPECT_EQ(vso_auto_parse_presses(bad, p), -1) << bad;
}

// The tick hook of a --vs-auto run in a battle: this side (the host) acts in phase 1E.
class VsoAutoTick : public ::testing::Test {
protected:
    void SetUp() override {
        kept_scene_ = game_state().scene_cur;
        kept_battle_ = battle_state();
        vso_session() = VsoSession{};
    }
    void TearDown() override {
        vso_options_reset();
        char error[300] = "";
        vso_auto_load(error, sizeof error);  // without a file: the automation is off and pad 0 is the player's
        online::net_session().lockstep().stop();
        game_state().scene_cur = kept_scene_;
        battle_state() = kept_battle_;
        vso_session() = VsoSession{};
    }
    void start(const std::string& text) {
        test_support::write_text_file(dir_.file("press.auto"), text);
        std::string path = dir_.file("press.auto");
        char option[] = "--vs-auto";
        char* argv[] = {option, path.data()};
        int index = 0;
        ASSERT_EQ(vso_parse_option(2, argv, &index), 1);
        char error[300] = "";
        int ok = 0;
        test_support::capture_stdout([&] { ok = vso_auto_load(error, sizeof error); });
        ASSERT_EQ(ok, 1) << error;
        VsoSession& s = vso_session();
        s.state = VsoState::Battle;
        s.side = 0;
        game_state().scene_cur = kSceneBattle;
        battle_state().phase = 0x1E;
        battle_state().acting = 0x1;
    }
    // Runs n ticks; the lines they printed.
    static std::string ticks(int n) {
        return test_support::capture_stdout([&] {
            for (int i = 0; i < n; ++i) vso_auto_tick();
        });
    }
    test_support::TempDir dir_;
    int32_t kept_scene_ = 0;
    BattleState kept_battle_{};
};

TEST_F(VsoAutoTick, APressHoldsThreeTicksThenGivesThePadBackAndAHoldEndsWithTheBattle) {
    ASSERT_NO_FATAL_FAILURE(start("role = host\npresses = 1E:A, 1E:B\n"));
    EXPECT_EQ(ticks(19), "") << "the phase has not lasted 20 ticks yet";
    EXPECT_FALSE(input_has_injected_pad());
    EXPECT_NE(ticks(1).find("side 0 presses 100 in phase 1E (acting 1, frame "), std::string::npos);
    EXPECT_TRUE(input_has_injected_pad());
    ticks(2);
    EXPECT_TRUE(input_has_injected_pad()) << "held on the press's tick and the 2 following ones";
    ticks(1);
    EXPECT_FALSE(input_has_injected_pad()) << "between presses the override is released, not a neutral pad";

    EXPECT_NE(ticks(17).find("presses 200"), std::string::npos);
    EXPECT_TRUE(input_has_injected_pad());
    vso_session().state = VsoState::End;  // the battle ends while B is held
    ticks(1);
    EXPECT_FALSE(input_has_injected_pad()) << "the hold ended with the battle";
}

TEST_F(VsoAutoTick, AMarkedPressWaitsForTheOtherToGoAndEveryPressForThisSidesActingBits) {
    ASSERT_NO_FATAL_FAILURE(start("role = join\npresses = 1E:A, !14:B\n"));
    VsoSession& s = vso_session();
    s.side = 1;
    EXPECT_EQ(ticks(40), "") << "acting 1 is the host's side, not this one's";
    battle_state().acting = 0x100;  // a new pair: its 20 ticks start again
    EXPECT_EQ(ticks(19).find("presses"), std::string::npos);
    EXPECT_NE(ticks(1).find("side 1 presses 100 in phase 1E (acting 100, frame "), std::string::npos);
    ticks(3);
    battle_state().phase = 0x14;
    EXPECT_EQ(ticks(40).find("presses"), std::string::npos) << "the other side has not gone yet";
    EXPECT_FALSE(input_has_injected_pad());
    s.other_gone = true;
    const std::string line = ticks(1);
    EXPECT_NE(line.find("side 1 presses 200 in phase 14 (acting 100, frame "), std::string::npos) << line;
    EXPECT_NE(line.find("; press 2 of 2)"), std::string::npos) << line;
    ticks(2);
    EXPECT_TRUE(input_has_injected_pad());
    ticks(1);
    EXPECT_FALSE(input_has_injected_pad());
}

// A live stall stands still without a tick and without the processor: its passes
// sleep, where a spinning wait would take about all of its time.
TEST_F(VsoAutoTick, ALiveStallSleepsThroughItsPasses) {
    ASSERT_NO_FATAL_FAILURE(start("role = join\nstall_tick = 0\nstall_ms = 200\nstall_live = 1\n"));
    test_support::capture_stdout([] { online::net_session().lockstep().start(1, 2); });
    timespec cpu_start{}, cpu_end{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu_start);
    const auto wall_start = std::chrono::steady_clock::now();
    int passes = 0;
    const std::string out = test_support::capture_stdout([&] {
        while (vso_test_stall()) ++passes;
    });
    const double wall_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall_start).count();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu_end);
    const double cpu_ms = (cpu_end.tv_sec - cpu_start.tv_sec) * 1e3 + (cpu_end.tv_nsec - cpu_start.tv_nsec) / 1e6;
    EXPECT_NE(out.find("[vso] test hooks: this side stops for 200 ms at tick 0 (the program keeps running, no tick)\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("[vso] test hooks: this side goes on\n"), std::string::npos) << out;
    EXPECT_GE(wall_ms, 200.0);
    EXPECT_GT(passes, 10) << "each pass gives the program its turn";
    EXPECT_LT(cpu_ms, wall_ms / 2) << passes << " passes";
}

// The phases in which the other player's hidden command menu, its targets or its Info
// screen are open: the "is choosing" note shows through all of them.
TEST(VsoPhases, TheOtherPlayersNoteStaysThroughTheMenuAndItsInfoScreen) {
    for (const uint8_t phase : {5, 6, 7, 8, 9, 19, 22, 125, 126}) EXPECT_TRUE(vso_phase_is_menu(phase)) << int(phase);
    for (const uint8_t phase : {0, 4, 10, 18, 23, 124, 127}) EXPECT_FALSE(vso_phase_is_menu(phase)) << int(phase);
}

}  // namespace
