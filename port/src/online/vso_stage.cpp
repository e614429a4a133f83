// The online versus session's messages as they are sent and received: the game
// check exchange, the rules, the committed teams and seeds of each stage, the
// start tick of each round and the comparison of round results. Every refusal
// tells the other side with a leave message before this side closes.
// Main thread only.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/base/byte_order.h"
#include "platform/base/sha.h"
#include "port/core/src/game/state/game_random.h"
#include "port/core/src/game/state/game_state.h"
#include "port/src/online/net_session.h"
#include "port/src/online/vso_auto.h"
#include "port/src/online/vso_state.h"
#include "port/src/replay/replay_recorder.h"
#include "port/src/mods/hash_cache.h"
#include "port/src/mods/printable_text.h"
#include "port/src/system/os_services.h"
#include "port/src/versus/versus_text.h"

namespace {

// This bounds the error text that manifest_parse may write; receive_game_check and
// receive_file_lists pass a buffer of this size and show or log what comes back.
constexpr size_t kParseErrorBytes = 200;
constexpr size_t kCheckTextBytes = 200;
// These ticks are added on top of twice the input delay when the host proposes a start tick, so
// that the proposal can reach the guest before its lockstep has passed that tick.
constexpr uint32_t kStartTickMargin = 12;

// Accepts a message for the current stage or the one after it, because the other side may enter a
// new stage first. At stage 4, messages for stages 4 and 5 pass and one for stage 3 does not. The
// parsed flag is tested first, since without it the stage number means nothing.
bool stage_valid(const VsoMessage& m) {
    const uint32_t stage = vso_session().stage;
    return m.stage_valid && (m.stage == stage || m.stage == stage + 1);
}

// The shared answer to a message that breaks the protocol: log it, tell the other side, close. An
// empty message is logged as type 0, so bytes[0] is read only when there is a byte. Handlers
// return right after calling this.
void unexpected(const uint8_t* bytes, size_t size) {
    VsoSession& s = vso_session();
    std::printf("[vso] an unexpected session message (type %u, %u bytes) in %s\n", size ? bytes[0] : 0u,
                static_cast<unsigned>(size), vso_state_name(s.state));
    vso_send_leave(VsoLeaveReason::Unexpected, "an unexpected message");
    vso_close("%s's game sent something this one does not expect.", vso_other_name());
}

// The two games count the session's stages differently: neither is at fault for the
// other's message, so each says that they disagree, not that the other sent nonsense.
void stage_differs(const VsoMessage& m) {
    VsoSession& s = vso_session();
    std::printf("[vso] a session message (type %u) of stage %u at stage %u: the two games disagree on the stage\n",
                static_cast<unsigned>(m.type), m.stage, s.stage);
    vso_send_leave(VsoLeaveReason::StageDiffers, "the two games are at different stages of the session");
    vso_close("%s's game is at stage %u of the session and this one at stage %u: the two games disagree on where "
              "the session is.",
              vso_other_name(), m.stage, s.stage);
}

// The second game check of a session: the other side's file lines of the mods
// whose files differ. One that cannot be read leaves the report naming the mods.
void receive_file_lists(const VsoMessage& m) {
    VsoSession& s = vso_session();
    char error[kParseErrorBytes] = "";
    // Set before the parse, so unreadable lines count as received too. vso_check_pump waits on
    // this flag, and would stay in the check if a failed parse left it false.
    s.lists_received = true;
    if (!s.other_lists) s.other_lists = manifest_new();
    if (s.other_lists &&
        manifest_parse(m.text.data(), m.text.size(), s.other_lists.get(), error, sizeof error) == 1) {
        std::printf("[vso] %s's file lists of the differing mods are here\n", vso_other_name());
        return;
    }
    // A non-empty text here makes compare_with_file_lists report lines that arrived but could not
    // be read, rather than lines that the other side could not send.
    s.lists_unreadable = s.other_lists ? printable_text(error) : "out of memory";
    std::printf("[vso] %s's file lists could not be read (%s): the report names the mods, not their files\n",
                vso_other_name(), s.lists_unreadable.c_str());
    // Drops whatever a failed parse left behind, so compare_with_file_lists finds null and merges
    // no half-read file lists.
    s.other_lists.reset();
}

// One message type carries two things, told apart by check_received: the first message is the
// whole manifest, the second the file lines. A third one, or a second one outside the Check state,
// is unexpected and closes the session.
void receive_game_check(const VsoMessage& m, const uint8_t* bytes, size_t size) {
    VsoSession& s = vso_session();
    // The file lines come once, while the check waits for them; not in a later stage.
    if (s.check_received) {
        if (s.state != VsoState::Check || s.lists_received) return unexpected(bytes, size);
        return receive_file_lists(m);
    }
    char error[kParseErrorBytes] = "";
    if (!s.other_manifest) s.other_manifest = manifest_new();
    // A failed allocation and a failed parse end the same way. In the first case error is still
    // empty, so the closing text says out of memory instead.
    const bool ok = s.other_manifest &&
                    manifest_parse(m.text.data(), m.text.size(), s.other_manifest.get(), error, sizeof error) == 1;
    if (!ok) {
        vso_send_leave(VsoLeaveReason::GameMismatch, "the game check could not be read");
        vso_close("%s's game check could not be read (%s).", vso_other_name(),
                  s.other_manifest ? error : "out of memory");
        return;
    }
    s.check_received = true;
    std::printf("[vso] %s's game check is here (%d mods)\n", vso_other_name(), s.other_manifest->mod_count);
}

// Stores the other side's team and nonce without judging them; verify_other_team does that in a
// later pump. The lock-in for the same stage must have come first, otherwise there would be no
// commitment to hold the team against.
void receive_reveal(const VsoMessage& m, const uint8_t* bytes, size_t size) {
    VsoSession& s = vso_session();
    const bool next = m.stage == s.stage + 1;
    // In the current stage a reveal may come only when this side has no pick to make or has
    // already locked in, since seeing the team earlier would let it choose an answer. A reveal for
    // the next stage passes here, and vso_refuse_early_reveal judges it once that stage is
    // current.
    const bool allowed = next || !s.picks[s.side] || s.locked_in;
    if (!stage_valid(m) || m.stage != s.other_lock_stage || !allowed) return unexpected(bytes, size);
    s.other_reveal_stage = m.stage;
    std::memcpy(s.other_team_wire, m.team_wire, kVsoTeamWireBytes);
    std::memcpy(s.other_nonce, m.nonce, kVsoNonceBytes);
    // True when the reveal came one stage ahead, for example for stage 4 while this side was at
    // stage 3. This side cannot have locked in for stage 4 at that moment, which is what
    // vso_refuse_early_reveal relies on.
    s.other_reveal_early = m.stage != s.stage;
}

// The guest's half of the start agreement. A proposal counts only for the current stage and after
// this side has sent Ready; the guest answers it with yes or no and the host then keeps the tick
// or tries a later one.
void receive_tick_proposal(const VsoMessage& m, const uint8_t* bytes, size_t size) {
    VsoSession& s = vso_session();
    if (s.host || !m.stage_valid || m.stage != s.stage || !s.ready_sent) return unexpected(bytes, size);
    const online::NetSession& net = online::net_session();
    const uint32_t here = net.status().next_tick;
    // The tick must still lie ahead of, or be, the next one to run here. With a proposal for tick
    // 618, a guest at 610 or 618 agrees, and a guest at 619 refuses because it has already gone
    // past.
    const bool agreed = const_cast<online::NetSession&>(net).lockstep().active() && !s.start_agreed &&
                        here <= m.tick;
    if (agreed) {
        s.start_agreed = true;
        s.start_tick = m.tick;
    }
    // The answer is the proposed tick in four little-endian bytes and one byte for yes or no.
    // Repeating the tick lets the host match the answer to its open proposal.
    uint8_t payload[5];
    platform::store_le32(payload, m.tick);
    payload[4] = agreed ? 1 : 0;
    vso_send_staged(VsoMessageType::TickAnswer, payload, sizeof payload);
    std::printf("[vso] stage %u: the host proposes tick %u (here %u): %s\n", s.stage, m.tick, here,
                agreed ? "agreed" : "too late");
}

// The host's half of the start agreement. The answer must name the tick of the proposal still
// open, so an answer to any other tick cannot settle the start.
void receive_tick_answer(const VsoMessage& m, const uint8_t* bytes, size_t size) {
    VsoSession& s = vso_session();
    if (!s.host || !m.stage_valid || m.stage != s.stage || !s.proposal_out || m.tick != s.proposed_tick)
        return unexpected(bytes, size);
    if (m.agreed) {
        s.start_agreed = true;
        s.start_tick = m.tick;
    } else {
        s.proposal_out = false;  // the next pump proposes again
    }
    // Ends the hold that agree_start_tick placed with the proposal. It goes for a refusal as well,
    // because the next proposal sets a hold of its own at a later tick.
    online::net_session().lockstep().release();
}

// A nonce is mixed into each commitment so that the other side cannot find the team by hashing
// likely teams and comparing. False means that no random bytes were given, and callers must then
// stop rather than commit.
bool fresh_nonce(uint8_t out[kVsoNonceBytes]) { return os_random_bytes(out, kVsoNonceBytes); }

// Step 2 of a stage: the other side's revealed team against its commitment and the rules.
bool verify_other_team() {
    VsoSession& s = vso_session();
    const int other = s.side ^ 1;
    uint8_t commitment[kVsoCommitmentBytes];
    // Hashes the team bytes exactly as they were received, together with the revealed nonce. Any
    // change to the team or the nonce after the lock-in gives a different digest.
    vso_commitment(s.other_team_wire, kVsoTeamWireBytes, s.other_nonce, commitment);
    if (std::memcmp(commitment, s.other_commitment, kVsoCommitmentBytes) != 0) {
        vso_send_leave(VsoLeaveReason::RefusedData, "the revealed team does not match its commitment");
        vso_close("%s's revealed team does not match what they locked in.", vso_other_name());
        return false;
    }
    VersusTeam team{};
    bool computer = false;
    char reason[kCheckTextBytes] = "";
    if (!vso_team_from_wire(s.other_team_wire, &team, &computer) ||
        !versus_team_check(&s.rules, &team, reason, sizeof reason)) {
        vso_send_leave(VsoLeaveReason::RefusedData, "the revealed team breaks the rules");
        vso_close("%s's team breaks the rules: %s", vso_other_name(), reason);
        return false;
    }
    s.sides[other] = VsoSide{team, computer};
    s.other_verified = true;
    char text[kReplayTeamTextMax + 1] = "";
    versus_team_format(&team, text, sizeof text);
    std::printf("[vso] stage %u: %s's team revealed and valid: %s%s\n", s.stage, vso_other_name(), text,
                computer ? " (computer)" : "");
    return true;
}

// A session whose players come from the agreed teams: player 1 is the host.
void build_session(VersusSession* session) {
    VsoSession& s = vso_session();
    versus_session_defaults(session);
    session->seed = s.seed;
    session->rules = s.rules;
    for (int p = 0; p < 2; ++p) {
        VersusPlayer& player = session->player[p];
        const std::string& name = p == s.side ? s.my_name : s.other_name;
        std::snprintf(player.name, sizeof player.name, "%s", name.c_str());
        player.team = s.sides[p].team;
        if (s.sides[p].computer)
            player.controller = static_cast<uint8_t>(VersusController::Computer);
        else if (p == s.side)
            player.controller = static_cast<uint8_t>(VersusController::Human);
        else
            player.controller = static_cast<uint8_t>(VersusController::Remote);
        player.hide_menu = player.controller == static_cast<uint8_t>(VersusController::Remote) ? 1 : 0;
    }
    session->at_end = 0;
    session->round_reset = 1;
}

// Applies the stage to the versus core once it is between rounds or over; true once applied.
bool apply_stage() {
    VsoSession& s = vso_session();
    // The pump comes here again while the start tick is being agreed. Without this test it would
    // change the teams, reseed and record the stage once more on each pass.
    if (s.stage_applied == s.stage) return true;
    VersusStatus core{};
    versus_get_status(&core);
    const auto state = static_cast<VersusState>(core.state);
    if (state != VersusState::BetweenRounds && state != VersusState::Over) return false;
    char why[kCheckTextBytes] = "";
    const int size = static_cast<int>(sizeof why);
    VersusSession session{};
    // Within a running series only the sides that pick in this stage change their team, and the
    // next round gets the new seed. A new series replaces the whole session instead, including the
    // rules.
    if (!s.new_series) {
        for (int p = 0; p < 2; ++p) {
            if (s.picks[p] && !versus_change_team(p, &s.sides[p].team, why, sizeof why)) {
                vso_send_leave(VsoLeaveReason::SetupRefused, "a team change was refused");
                vso_close("A team change was refused: %s", why);
                return false;
            }
        }
        versus_reseed_next_round(s.seed);
    } else {
        build_session(&session);
        if (!versus_session_check(&session, why, size) || !versus_new_series(&session, why, sizeof why)) {
            vso_send_leave(VsoLeaveReason::SetupRefused, "the session could not be set up");
            vso_close("The session could not be set up: %s", why);
            return false;
        }
    }
    // Marked only after the core has accepted everything, since this value makes later calls
    // return true at once.
    s.stage_applied = s.stage;
    // The status is read again after the change, so the recorder gets the session as the core now
    // holds it, for both a new series and a team change.
    VersusStatus after{};
    versus_get_status(&after);
    const VersusTeam teams[2] = {s.sides[0].team, s.sides[1].team};
    // A bit for each player that picked: 1 for the first, 2 for the second, so 3 when both picked
    // and 0 when neither did.
    const uint8_t changed = static_cast<uint8_t>((s.picks[0] ? 1 : 0) | (s.picks[1] ? 2 : 0));
    replay_recorder().stage(static_cast<int32_t>(s.stage), s.new_series, after.session, teams, changed, s.seed);
    std::printf("[vso] stage %u applied: seed %08X\n", s.stage, s.seed);
    return true;
}

// Being between rounds is not enough; the core must also report itself ready before a start tick
// is agreed.
bool core_ready() {
    VersusStatus core{};
    versus_get_status(&core);
    return core.state == static_cast<uint8_t>(VersusState::BetweenRounds) && core.ready;
}

int core_round() {
    VersusStatus core{};
    versus_get_status(&core);
    return core.round;
}

// Runs from each pump once the core is ready, with flags that keep it from sending twice. The
// guest announces Ready; the host waits for that, then either proposes a tick in the running
// lockstep or starts the lockstep. It must follow apply_stage, so that the round begins with the
// agreed teams and seed.
void agree_start_tick() {
    VsoSession& s = vso_session();
    online::NetSession& net = online::net_session();
    if (!s.host) {
        if (s.ready_sent) return;
        vso_send_staged(VsoMessageType::Ready, nullptr, 0);
        s.ready_sent = true;
        // With no lockstep running there is no tick to negotiate: the first round starts at tick 0
        // on both sides, and the host starts the lockstep when this Ready arrives.
        if (!net.lockstep().active()) {
            s.start_agreed = true;
            s.start_tick = 0;
        }
        return;
    }
    // The guest's Ready must be for this very stage. An open proposal or an agreed start ends the
    // work here until an answer or a new stage changes the flags.
    if (s.guest_ready_stage != s.stage || s.proposal_out || s.start_agreed) return;
    const online::NetStatus status = net.status();
    if (net.lockstep().active()) {
        // For example, at next tick 600 with an input delay of 3 the proposal is 600 + 2 * 3 + 12
        // = 618.
        s.proposed_tick = status.next_tick + 2 * static_cast<uint32_t>(status.input_delay) + kStartTickMargin;
        // Placed before the proposal goes out and lifted by receive_tick_answer, whatever the
        // answer is.
        net.lockstep().hold(s.proposed_tick);
        uint8_t payload[4];
        platform::store_le32(payload, s.proposed_tick);
        vso_send_staged(VsoMessageType::TickProposal, payload, sizeof payload);
        s.proposal_out = true;
        std::printf("[vso] stage %u: round %d proposed for tick %u (now %u)\n", s.stage, core_round(),
                    s.proposed_tick, status.next_tick);
    } else if (status.state == online::NetState::Ready) {
        s.start_agreed = true;
        s.start_tick = 0;
        if (net.start() != 0) {
            vso_close("The game could not be started.");
            return;
        }
        s.lockstep_has_run = true;
        std::printf("[vso] stage %u: the lockstep starts; round %d at tick 0\n", s.stage, core_round());
    }
}

}  // namespace

// Returns 0 when the message was handed over and -1 when it was not. The game check, the rules
// offer and the rules acceptance act on a failure; the staged messages and the leave message leave
// it at the log line.
int vso_send(const uint8_t* bytes, size_t size) {
    if (online::net_session().send_session_message(bytes, size) == 0) return 0;
    std::printf("[vso] a session message (type %u) could not be sent\n", size ? bytes[0] : 0u);
    return -1;
}

// Stamps the message with the stage that is current at the time of the call, so it must be sent
// before the session moves on. The finished message has to fit in kVsoRevealBytes, which bounds
// the payload a caller may pass.
void vso_send_staged(VsoMessageType type, const uint8_t* payload, size_t length) {
    uint8_t bytes[kVsoRevealBytes];
    const size_t n =
        vso_write_staged(type, static_cast<uint16_t>(vso_session().stage), payload, length, bytes);
    vso_send(bytes, n);
}

// Does nothing unless the network session is measuring, ready or playing, so refusal paths can
// call it without checking the connection first. They call it ahead of vso_close for that reason.
void vso_send_leave(VsoLeaveReason reason, const char* text) {
    const online::NetState state = online::net_session().state();
    if (state != online::NetState::Measuring && state != online::NetState::Ready &&
        state != online::NetState::Playing)
        return;
    uint8_t bytes[2 + kVsoLeaveTextMax];
    vso_send(bytes, vso_write_leave(reason, text, bytes));
}

// Queues a copy of the message, so the caller's bytes need not outlive the call. The limit keeps a
// flood of messages from growing the queue without end; a message beyond it is lost, not delayed.
void vso_on_net_message(const uint8_t* bytes, size_t size) {
    VsoSession& s = vso_session();
    if (s.inbox.size() >= kVsoInboxMax) {
        std::printf("[vso] the inbox is full: a session message was dropped\n");
        return;
    }
    s.inbox.emplace_back(bytes, bytes + size);
}

// Parses one message and takes it to its handler. Most handlers only store what came and set a
// stage number or flag; the pumps act on it later, which lets messages arrive a little ahead of
// this side's own progress.
void vso_receive(const uint8_t* bytes, size_t size) {
    VsoSession& s = vso_session();
    VsoMessage m;
    if (!vso_parse(bytes, size, &m)) {
        // A rules offer or accept of another size is dropped without a word.
        if (size && (bytes[0] == static_cast<uint8_t>(VsoMessageType::RulesOffer) ||
                     bytes[0] == static_cast<uint8_t>(VsoMessageType::RulesAccept)))
            return;
        return unexpected(bytes, size);
    }
    // Comes before the handlers so that a stage mismatch gets its own explanation. At stage 5,
    // stages 5 and 6 go on to the handlers, while 4 or 7 ends the session here.
    if (m.staged && m.stage_valid && m.stage != s.stage && m.stage != s.stage + 1) return stage_differs(m);
    switch (m.type) {
        case VsoMessageType::GameCheck: return receive_game_check(m, bytes, size);
        case VsoMessageType::RulesOffer: {
            if (s.host) return;
            char reason[kCheckTextBytes];
            if (!vso_rules_from_wire(m.rules_wire, &s.rules, reason, sizeof reason)) {
                vso_send_leave(VsoLeaveReason::RefusedData, "rules out of range");
                vso_close("The host's rules are out of range.");
                return;
            }
            // The revision is sent back with the acceptance, which ties it to these rules.
            // Clearing accepted means that each new offer needs an answer of its own.
            s.revision = m.revision;
            s.rules_here = true;
            s.accepted = false;
            std::printf("[vso] the host's rules (revision %u) are here\n", m.revision);
            return;
        }
        case VsoMessageType::RulesAccept:
            // An acceptance that crossed a newer offer is ignored: if the host has gone on to
            // revision 3, an answer to revision 2 must not start a stage under rules the guest has
            // not agreed to.
            if (!s.host || m.revision != s.revision || !s.offered || s.state != VsoState::Rules) return;
            std::printf("[vso] %s accepts the rules\n", vso_other_name());
            return vso_new_stage(true);
        case VsoMessageType::Leave:
            std::printf("[vso] %s leaves (%u: %s)\n", vso_other_name(), m.reason, m.text.c_str());
            // Stops vso_send_round_result from sending to a side that has left. Of the leave
            // reasons, only a stage difference closes the session at this point.
            s.other_gone = true;
            if (m.reason == static_cast<uint8_t>(VsoLeaveReason::ClaimedWin)) s.they_claimed = true;
            if (m.reason == static_cast<uint8_t>(VsoLeaveReason::StageDiffers))
                vso_close("%s's game found this one at another stage of the session: the two games disagree on "
                          "where the session is.",
                          vso_other_name());
            return;
        case VsoMessageType::LockIn:
            if (!stage_valid(m)) return unexpected(bytes, size);
            // The stage is kept beside the commitment, so a lock-in for the next stage can wait
            // until this side gets there; the pump compares the stored number with its own stage.
            s.other_lock_stage = m.stage;
            std::memcpy(s.other_commitment, m.commitment, kVsoCommitmentBytes);
            std::printf("[vso] stage %u: %s locked in\n", m.stage, vso_other_name());
            return;
        case VsoMessageType::Reveal: return receive_reveal(m, bytes, size);
        case VsoMessageType::SeedCommit:
            if (!stage_valid(m)) return unexpected(bytes, size);
            s.other_seed_commit_stage = m.stage;
            std::memcpy(s.other_seed_commitment, m.commitment, kVsoCommitmentBytes);
            return;
        case VsoMessageType::SeedReveal:
            // Both commitments must exist before a seed nonce is taken in. Otherwise a side could
            // see the other's nonce and then choose its own to steer the seed.
            if (!m.stage_valid || m.stage != s.stage || m.stage != s.other_seed_commit_stage || !s.seed_committed)
                return unexpected(bytes, size);
            s.other_seed_reveal_stage = m.stage;
            std::memcpy(s.seed_nonce[s.side ^ 1], m.nonce, kVsoNonceBytes);
            return;
        case VsoMessageType::Ready:
            if (!s.host || !m.stage_valid || m.stage != s.stage) return unexpected(bytes, size);
            s.guest_ready_stage = m.stage;
            std::printf("[vso] stage %u: %s is ready\n", m.stage, vso_other_name());
            return;
        case VsoMessageType::TickProposal: return receive_tick_proposal(m, bytes, size);
        case VsoMessageType::TickAnswer: return receive_tick_answer(m, bytes, size);
        case VsoMessageType::RoundResult:
            // Held until this side has reported the same round; vso_compare_round_results then
            // uses it and sets the round back to 0, which stands for no result waiting.
            s.other_round = m.round;
            std::memcpy(s.other_result, m.result, kVsoRoundResultBytes);
            return;
        case VsoMessageType::Front:
            // One flag says away and the other says in front, so unequal values mean nothing has
            // changed. With other_away false, in_front true returns here, while in_front false
            // goes on and marks the other game as away.
            if (s.other_away != m.in_front) return;
            s.other_away = !m.in_front;
            std::printf("[vso] %s's game is %s\n", vso_other_name(), s.other_away ? "not in front" : "in front again");
            return;
        case VsoMessageType::Rematch:
            s.rematch[s.side ^ 1] = true;
            std::printf("[vso] %s wants a rematch\n", vso_other_name());
            return;
        case VsoMessageType::NewRules:
            if (s.host) return unexpected(bytes, size);
            // Until the next offer arrives vso_accept_rules does nothing, so the guest cannot
            // accept the old rules again.
            s.rules_here = false;
            s.accepted = false;
            versus_series_awaited();
            return vso_set_state(VsoState::Rules);
    }
}

namespace {

// A game check message: the type byte, then the manifest's text.
std::vector<uint8_t> check_message(const GameManifest& manifest, bool with_files) {
    size_t length = 0;
    char* text = manifest_to_text(manifest, with_files, &length);
    std::vector<uint8_t> message;
    if (text) {
        message.resize(length + 1);
        message[0] = static_cast<uint8_t>(VsoMessageType::GameCheck);
        std::memcpy(message.data() + 1, text, length);
        std::free(text);
    }
    return message;
}

// This game's manifest with the file lines of the mods whose files differ from
// the other side's, and no others.
ManifestPtr differing_file_lists(const GameManifest& mine, const GameManifest& theirs) {
    ManifestPtr lists = manifest_new();
    if (!lists) return lists;
    manifest_copy(lists.get(), mine);
    for (int32_t i = 0; i < lists->mod_count; ++i) {
        ManifestMod& mod = lists->mods[i];
        if (gamecheck_files_differ(mod, theirs)) continue;
        delete mod.files;
        mod.files = nullptr;
    }
    return lists;
}

// The mods whose files differ, named by the file lines both sides sent. When the
// other side's lines did not come, the report says why its files are not named.
void compare_with_file_lists(const GameManifest& mine) {
    VsoSession& s = vso_session();
    GameManifest& theirs = *s.other_manifest;
    if (s.other_lists) {
        for (int32_t i = 0; i < theirs.mod_count && i < s.other_lists->mod_count; ++i) {
            ManifestMod& mod = theirs.mods[i];
            ManifestMod& sent = s.other_lists->mods[i];
            // Mods are matched by position, and the folder name confirms it. A pair that does not
            // match keeps what it had, so a file list cannot end up under another mod.
            if (!sent.files || std::strcmp(mod.folder, sent.folder) != 0) continue;
            // Ownership of the list moves from other_lists to the manifest: the old list is
            // deleted, the pointer taken over, and the source cleared so that the two do not both
            // hold it.
            delete mod.files;
            mod.files = sent.files;
            sent.files = nullptr;
        }
    }
    gamecheck_compare(mine, theirs, s.other_name.c_str(), &s.check);
    for (int32_t i = 0; i < mine.mod_count; ++i) {
        const ManifestMod& mod = mine.mods[i];
        if (!gamecheck_files_differ(mod, theirs)) continue;
        // Null when the other side does not have the mod at all; then neither note below applies,
        // since no file list was to be expected.
        const ManifestMod* other = gamecheck_find_mod(theirs, mod.folder);
        if (other && !other->files && !s.lists_unreadable.empty())
            gamecheck_add(&s.check, kGameCheckMods,
                          "Mod \"%s\": %s's file list arrived but could not be read (%s), so the files that differ "
                          "are not named here (Copy details lists this game's files).",
                          mod.name, s.other_name.c_str(), s.lists_unreadable.c_str());
        else if (other && !other->files)
            gamecheck_add(&s.check, kGameCheckMods,
                          "Mod \"%s\": %s's game could not send its file list, so the files that differ are not "
                          "named here (Copy details lists this game's files).",
                          mod.name, s.other_name.c_str());
    }
}

}  // namespace

// Called again and again while the check runs. It polls this game's manifest, sends it, waits for
// the other one and compares them, ending in Rules or Mismatch. When mod files differ it takes one
// more exchange to learn which files before it ends.
void vso_check_pump() {
    VsoSession& s = vso_session();
    const GameManifest* mine = nullptr;
    float progress = 0;
    char why[kHashErrorMax + 1] = "";
    const int built = manifest_build_poll(&mine, &progress, why, sizeof why);
    s.build_progress = progress;
    if (built < 0) {
        vso_send_leave(VsoLeaveReason::GameMismatch, "the game check failed");
        vso_close("This game's check could not be made: %s", why);
        return;
    }
    // A positive result means the manifest is ready, a negative one was handled above, and zero
    // leaves it to a later poll. check_sent keeps the message from going out on each pass.
    if (built > 0 && mine && !s.check_sent) {
        // Without the file lines: the mods' digests tell whether their files differ.
        const std::vector<uint8_t> message = check_message(*mine, false);
        if (message.empty()) {
            vso_send_leave(VsoLeaveReason::GameMismatch, "the game check failed");
            vso_close("This game's check could not be made: there is not enough memory for its text.");
            return;
        }
        if (vso_send(message.data(), message.size()) != 0) {
            vso_close("This game's check could not be sent: the connection to %s is no longer open.",
                      vso_other_name());
            return;
        }
        s.check_sent = true;
        std::printf("[vso] this game's check sent (%u bytes)\n", static_cast<unsigned>(message.size()));
    }
    if (!s.check_sent || !s.check_received || !mine) return;
    // The first comparison and the sending of file lists happen once, although the pump passes
    // here again while it waits for the other side's lists.
    if (!s.compared) {
        gamecheck_compare(*mine, *s.other_manifest, s.other_name.c_str(), &s.check);
        s.my_manifest = mine;
        s.compared = true;
        std::printf("[vso] the game check: %s (%d differences)\n", s.check.same ? "the same game" : "the games differ",
                    s.check.count);
        if (s.check.same) {
            replay_record_arm(s.side);
            vso_set_state(VsoState::Rules);
            return;
        }
        // Stops at the first mod whose files differ. If the games differ in other ways only,
        // lists_wanted stays false and the Mismatch page follows at once without another exchange.
        for (int32_t i = 0; i < mine->mod_count && !s.lists_wanted; ++i)
            s.lists_wanted = gamecheck_files_differ(mine->mods[i], *s.other_manifest);
        if (s.lists_wanted) {
            // Both sides find the same mods and send their lines; a side whose lines
            // cannot be sent sends its check again without them, so that neither waits.
            ManifestPtr lists = differing_file_lists(*mine, *s.other_manifest);
            std::vector<uint8_t> message = lists ? check_message(*lists, true) : std::vector<uint8_t>{};
            if (message.empty() || message.size() > kManifestTextMax) {
                if (message.empty())
                    std::printf("[vso] there is not enough memory for the file lists of the differing mods: %s's "
                                "report names the mods, not their files\n",
                                vso_other_name());
                else
                    std::printf("[vso] the file lists of the differing mods are too long to send (%zu bytes, at "
                                "most %zu): %s's report names the mods, not their files\n",
                                message.size(), kManifestTextMax, vso_other_name());
                // This second message without file lines still counts as the awaited lists on the
                // other side. That game then finds no files for the mod and reports that they
                // could not be sent.
                message = check_message(*mine, false);
            }
            if (message.empty() || vso_send(message.data(), message.size()) != 0)
                std::printf("[vso] the file lists of the differing mods could not be sent to %s\n",
                            vso_other_name());
            else
                std::printf("[vso] the file lists of the differing mods sent (%u bytes)\n",
                            static_cast<unsigned>(message.size()));
        }
    }
    if (s.lists_wanted) {
        if (!s.lists_received) return;  // the other side's lines are on their way
        compare_with_file_lists(*mine);
        std::printf("[vso] the game check with the file lists: %d differences\n", s.check.count);
    }
    // A file this side's check could not take is named on the page: the digests and the file
    // lists alone say only that the mod's files differ.
    if (why[0]) gamecheck_add(&s.check, kGameCheckMods, "%s", why);
    for (int i = 0; i < s.check.count; ++i)
        std::printf("[vso]   %s: %s\n", gamecheck_section_name(s.check.differences[i].section),
                    s.check.differences[i].text);
    vso_set_state(VsoState::Mismatch);
}

// Called repeatedly, it takes a stage from lock-in to an agreed start. Each step is guarded by
// flags, so one call may pass through several steps and stop at the first that needs the other
// side. The order matters: teams are settled before the seed is committed, so neither side can
// choose a team to suit a known seed.
void vso_stage_pump() {
    VsoSession& s = vso_session();
    const int other = s.side ^ 1;
    // 1. Reveal once the other side's lock-in is here (or it does not pick).
    if (s.locked_in && !s.revealed && (!s.picks[other] || s.other_lock_stage == s.stage)) {
        uint8_t payload[kVsoTeamWireBytes + kVsoNonceBytes];
        std::memcpy(payload, s.team_wire, kVsoTeamWireBytes);
        std::memcpy(payload + kVsoTeamWireBytes, s.nonce, kVsoNonceBytes);
        vso_send_staged(VsoMessageType::Reveal, payload, sizeof payload);
        s.revealed = true;
    }
    // 2. Verify the other side's reveal.
    if (s.picks[other] && !s.other_verified && s.other_reveal_stage == s.stage && s.other_lock_stage == s.stage &&
        !verify_other_team())
        return;
    // 3. Both teams must be settled before the seed.
    if ((s.picks[s.side] && !s.revealed) || (s.picks[other] && !s.other_verified)) return;
    // 4. Seed commitment.
    if (!s.seed_committed) {
        // Nonces are stored by side, not as own and other, so both games fill the same two slots
        // with the same bytes.
        if (!fresh_nonce(s.seed_nonce[s.side])) {
            vso_send_leave(VsoLeaveReason::SetupRefused, "the session could not be set up");
            vso_close("The session could not be set up: the system's random source gave no bytes.");
            return;
        }
        uint8_t digest[kVsoCommitmentBytes];
        // The seed commitment uses the same function as the team's, with no team bytes, so it
        // covers the nonce alone.
        vso_commitment(nullptr, 0, s.seed_nonce[s.side], digest);
        vso_send_staged(VsoMessageType::SeedCommit, digest, sizeof digest);
        s.seed_committed = true;
        vso_set_state(VsoState::Starting);
    }
    // 5. Seed reveal once the other's commitment is here.
    if (!s.seed_revealed && s.other_seed_commit_stage == s.stage) {
        vso_send_staged(VsoMessageType::SeedReveal, s.seed_nonce[s.side], kVsoNonceBytes);
        s.seed_revealed = true;
    }
    // 6. The seed from both nonces.
    if (!s.seed_known && s.other_seed_reveal_stage == s.stage) {
        // The received nonce is checked against the earlier commitment before it goes into the
        // seed.
        uint8_t digest[kVsoCommitmentBytes];
        vso_commitment(nullptr, 0, s.seed_nonce[other], digest);
        if (std::memcmp(digest, s.other_seed_commitment, kVsoCommitmentBytes) != 0) {
            vso_send_leave(VsoLeaveReason::RefusedData, "the revealed seed does not match its commitment");
            vso_close("%s's seed does not match what they committed to.", vso_other_name());
            return;
        }
        // Passed in side order on both machines. With the own nonce first, the two games would
        // feed them in opposite order and could arrive at different seeds.
        s.seed = vso_seed_from_nonces(s.seed_nonce[0], s.seed_nonce[1]);
        s.seed_known = true;
        std::printf("[vso] stage %u: the seed is %08X\n", s.stage, s.seed);
        if (vso_auto_seed(s.stage, &s.seed)) std::printf("[vso] test hooks: stage %u plays seed %08X\n", s.stage, s.seed);
    }
    if (!s.seed_known) return;
    // 7. Apply the stage and agree the round's start.
    if (!apply_stage() || s.state == VsoState::Closed) return;
    if (core_ready()) agree_start_tick();
}

// Judges a reveal that receive_reveal let through one stage ahead. It matters only if this side
// picks in the stage now current, as its choice could then follow the team it was shown. Returns
// true once the session has been closed.
bool vso_refuse_early_reveal() {
    VsoSession& s = vso_session();
    if (!s.picks[s.side] || s.other_reveal_stage != s.stage || !s.other_reveal_early) return false;
    vso_send_leave(VsoLeaveReason::Unexpected, "a team revealed before both had locked in");
    vso_close("%s's game showed its team before this one had locked in.", vso_other_name());
    return true;
}

// Binds this side to its chosen team and sends only the commitment; vso_stage_pump reveals the
// team later. On failure it returns -1 with a text in error and the side stays unlocked, so the
// player can try again.
int vso_lock_in(char* error, size_t size) {
    VsoSession& s = vso_session();
    if (s.state != VsoState::Pick || !s.picks[s.side] || s.locked_in) {
        std::snprintf(error, size, "nothing to lock in now");
        return -1;
    }
    // The same rules check that the other side runs on the revealed team, made here first so that
    // a bad choice is a local error and not the end of the session.
    if (!versus_team_check(&s.rules, &s.choice.team, error, static_cast<int>(size))) return -1;
    if (!fresh_nonce(s.nonce)) {
        std::snprintf(error, size, "the system's random source gave no bytes");
        return -1;
    }
    s.sides[s.side] = s.choice;
    // These bytes are kept for the reveal. Commitment and reveal must use identical bytes and the
    // same nonce, or the other side's check of the digest fails.
    vso_team_to_wire(s.choice.team, s.choice.computer, s.team_wire);
    uint8_t commitment[kVsoCommitmentBytes];
    vso_commitment(s.team_wire, kVsoTeamWireBytes, s.nonce, commitment);
    vso_send_staged(VsoMessageType::LockIn, commitment, sizeof commitment);
    s.locked_in = true;
    char text[kReplayTeamTextMax + 1] = "";
    versus_team_format(&s.choice.team, text, sizeof text);
    std::printf("[vso] stage %u: locked in: %s%s\n", s.stage, text, s.choice.computer ? " (computer)" : "");
    return 0;
}

int vso_offer_rules(char* error, size_t size) {
    VsoSession& s = vso_session();
    if (!s.host || s.state != VsoState::Rules) {
        std::snprintf(error, size, "only the host sets the rules");
        return -1;
    }
    if (!versus_rules_check(&s.rules, error, static_cast<int>(size))) return -1;
    // Raised before the send and not taken back if the send fails, so one number does not come to
    // stand for two different offers.
    ++s.revision;
    uint8_t bytes[kVsoRulesOfferBytes];
    if (vso_send(bytes, vso_write_rules_offer(s.revision, s.rules, bytes)) != 0) {
        std::snprintf(error, size, "not connected");
        return -1;
    }
    s.offered = true;
    std::printf("[vso] rules offered (revision %u)\n", s.revision);
    return 0;
}

// The guest enters the new stage as soon as its acceptance is sent, and the host does so when it
// arrives. If the send fails, accepted stays false and the guest can accept again.
void vso_accept_rules() {
    VsoSession& s = vso_session();
    if (s.host || s.state != VsoState::Rules || !s.rules_here || s.accepted) return;
    uint8_t bytes[kVsoRulesAcceptBytes];
    if (vso_send(bytes, vso_write_rules_accept(s.revision, bytes)) != 0) return;
    s.accepted = true;
    std::printf("[vso] rules accepted\n");
    vso_new_stage(true);
}

// Takes down the round's result and state hash at the moment the round ends, because the hash is
// made from the live game state, which moves on afterwards. Sending is left to
// vso_send_round_result.
void vso_on_round_result(int32_t round, const VersusRoundResult* result) {
    VsoSession& s = vso_session();
    s.pending_round = static_cast<uint16_t>(round);
    s.pending_result = *result;
    s.pending_hash = vso_round_hash();
    // The recorder's layout is four single bytes and two 32-bit scores, 12 bytes in all. It
    // differs from the layout in vso_compare_round_results, which leaves out counts and arena and
    // adds the hash.
    uint8_t bytes[12];
    bytes[0] = result->winner;
    bytes[1] = result->reason;
    bytes[2] = result->counts;
    bytes[3] = result->arena;
    platform::store_le32(bytes + 4, result->score[0]);
    platform::store_le32(bytes + 8, result->score[1]);
    replay_recorder().round_result(round, bytes, s.pending_hash);
    s.result_pending = true;
}

void vso_send_round_result() {
    VsoSession& s = vso_session();
    if (!s.result_pending || s.other_gone) return;
    const VersusRoundResult& r = s.pending_result;
    uint8_t bytes[kVsoRoundResultMessageBytes];
    vso_send(bytes, vso_write_round_result(s.pending_round, r.winner, r.reason, r.score[0], r.score[1],
                                           s.pending_hash, bytes));
    // Only the flag is cleared. The result and hash stay in place, because
    // vso_compare_round_results still reads them.
    s.result_pending = false;
    s.last_reported_round = s.pending_round;
}

// Either side's result can come first, so this returns until the other side's round number equals
// the last one reported here. A difference means the two simulations have drifted apart, and the
// session ends.
void vso_compare_round_results() {
    VsoSession& s = vso_session();
    if (s.other_round == 0 || s.other_round != s.last_reported_round) return;
    uint8_t mine[kVsoRoundResultBytes];
    const VersusRoundResult& r = s.pending_result;
    // Must follow the byte order of the received result, since the two are compared as raw memory:
    // winner at 0, reason at 1, scores at 2 and 6, hash at 10, making 18 bytes.
    mine[0] = r.winner;
    mine[1] = r.reason;
    platform::store_le32(mine + 2, r.score[0]);
    platform::store_le32(mine + 6, r.score[1]);
    platform::store_le64(mine + 10, s.pending_hash);
    const uint16_t round = s.other_round;
    // Cleared before the comparison so that one result is counted once; the number is copied first
    // for the messages below.
    s.other_round = 0;
    if (std::memcmp(mine, s.other_result, sizeof mine) != 0) {
        vso_send_leave(VsoLeaveReason::GameMismatch, "the round results differ");
        vso_close("The two games disagree on the result of round %u (out of step).", round);
        return;
    }
    ++s.agreed_rounds;
    std::printf("[vso] round %u: both games have the same result (winner %d, %s, %u-%u) and state hash %016" PRIX64
                "\n",
                round, r.winner, r.counts ? "counted" : "played again", r.score[0], r.score[1], s.pending_hash);
}

// Unlike vso_round_hash, this one also takes in the current scene, so two games in different
// scenes can be told apart even with equal snapshots.
uint64_t vso_lockstep_hash() {
    VsStateSnapshot snapshot{};
    vs_state_snapshot(&snapshot);
    return vso_state_hash_of(snapshot.hash, snapshot.sbl_rand_state, snapshot.rand_seed,
                             static_cast<int8_t>(game_current_scene()));
}

// Folds both random states into the snapshot's hash, so a drift in either shows up in the
// comparison. With sbl_rand_state 1 and rand_seed 2 the word mixed in is 0x0000000100000002. The
// cast comes before the shift because shifting a 32-bit value by 32 is undefined.
uint64_t vso_round_hash() {
    VsStateSnapshot snapshot{};
    vs_state_snapshot(&snapshot);
    return snapshot.hash ^ ((static_cast<uint64_t>(snapshot.sbl_rand_state) << 32) | snapshot.rand_seed);
}
