#pragma once
// The online versus session's messages: their byte layouts, the wire forms of the
// rules and of a team, the commitments and the seed, and the lockstep's state
// hash. Every message is read through vso_parse, which checks its size before a
// byte of it is used; peer texts come out as plain strings, to be shown only as
// arguments of a format. Little-endian throughout. Any thread.
#include <cstddef>
#include <cstdint>
#include <string>

#include "port/src/versus/versus_model.h"

enum class VsoMessageType : uint8_t {
    GameCheck = 1,
    RulesOffer = 2,
    RulesAccept = 3,
    Leave = 4,
    LockIn = 5,
    Reveal = 6,
    SeedCommit = 7,
    SeedReveal = 8,
    Ready = 9,
    TickProposal = 10,
    TickAnswer = 11,
    RoundResult = 12,
    Rematch = 13,
    NewRules = 14,
    // Whether the sender's game is in front (1) or away (0: its window minimised or
    // hidden, the game paused), while the sender answers its connection all the same.
    Front = 15,
};

enum class VsoLeaveReason : uint8_t {
    Left = 0,
    GameMismatch = 1,
    SetupRefused = 2,
    RefusedData = 3,
    Unexpected = 4,
    ClaimedWin = 5,
    StageDiffers = 6,  // a staged message of a stage neither the current one nor the next
};

constexpr size_t kVsoRulesWireBytes = 24;
constexpr size_t kVsoTeamWireBytes = 21;
constexpr size_t kVsoNonceBytes = 32;
constexpr size_t kVsoCommitmentBytes = 32;
constexpr size_t kVsoLeaveTextMax = 158;
constexpr size_t kVsoRoundResultBytes = 18;  // winner to the end of the hash

// Total sizes of the fixed-size messages.
constexpr size_t kVsoRulesOfferBytes = 29;
constexpr size_t kVsoRulesAcceptBytes = 5;
constexpr size_t kVsoLockInBytes = 35;
constexpr size_t kVsoRevealBytes = 56;
constexpr size_t kVsoSeedCommitBytes = 35;
constexpr size_t kVsoSeedRevealBytes = 35;
constexpr size_t kVsoReadyBytes = 3;
constexpr size_t kVsoTickProposalBytes = 7;
constexpr size_t kVsoTickAnswerBytes = 8;
constexpr size_t kVsoRoundResultMessageBytes = 21;
constexpr size_t kVsoFrontBytes = 2;

// One received message as read; which fields hold values depends on the type.
struct VsoMessage {
    VsoMessageType type;
    bool staged;          // types 5..11: stage holds the stage number
    bool stage_valid;     // a staged message at exactly its size
    uint16_t stage;
    uint32_t revision;    // rules offer and accept
    uint8_t rules_wire[kVsoRulesWireBytes];
    uint8_t reason;       // leave
    std::string text;     // leave text (at most 159 bytes, cut between characters) or game check text
    uint8_t commitment[kVsoCommitmentBytes];  // lock in, seed commit
    uint8_t team_wire[kVsoTeamWireBytes];     // reveal
    uint8_t nonce[kVsoNonceBytes];            // reveal, seed reveal
    uint32_t tick;        // tick proposal and answer
    uint8_t agreed;       // tick answer
    uint16_t round;       // round result
    uint8_t result[kVsoRoundResultBytes];
    bool in_front;        // front
};

// 1 with the message read, or 0 for an unknown type, an empty message or a size
// that no message of its type has (the receiver treats it as unexpected). A
// staged message of another size is read with stage_valid cleared.
int vso_parse(const uint8_t* bytes, size_t size, VsoMessage* out);

// Writers: the message's length in out (room for its total size; a game check
// needs 1 + the text's length).
size_t vso_write_rules_offer(uint32_t revision, const VersusRules& rules, uint8_t* out);
size_t vso_write_rules_accept(uint32_t revision, uint8_t* out);
// A leave's text is cut between characters to kVsoLeaveTextMax bytes.
size_t vso_write_leave(VsoLeaveReason reason, const char* text, uint8_t* out);
size_t vso_write_staged(VsoMessageType type, uint16_t stage, const uint8_t* payload, size_t length, uint8_t* out);
size_t vso_write_front(bool in_front, uint8_t* out);
size_t vso_write_round_result(uint16_t round, uint8_t winner, uint8_t reason, uint32_t score0, uint32_t score1,
                              uint64_t round_hash, uint8_t* out);

void vso_rules_to_wire(const VersusRules& rules, uint8_t out[kVsoRulesWireBytes]);
// 1, or 0 with the rules check's sentence.
int vso_rules_from_wire(const uint8_t in[kVsoRulesWireBytes], VersusRules* rules, char* reason, int reason_size);
void vso_team_to_wire(const VersusTeam& team, bool computer, uint8_t out[kVsoTeamWireBytes]);
// 1 with the team and the computer flag, or 0 when the flag byte is 2 or more.
int vso_team_from_wire(const uint8_t in[kVsoTeamWireBytes], VersusTeam* team, bool* computer);

// SHA-256(data || nonce); data may be empty.
void vso_commitment(const uint8_t* data, size_t length, const uint8_t nonce[kVsoNonceBytes],
                    uint8_t out[kVsoCommitmentBytes]);
uint32_t vso_seed_from_nonces(const uint8_t host_nonce[kVsoNonceBytes], const uint8_t guest_nonce[kVsoNonceBytes]);
// (0x9E3779B97F4A7C15 x ((SBL_Rand << 32) | rand)) ^ state hash ^ (0xC2B2AE3D27D4EB4F x scene).
uint64_t vso_state_hash_of(uint64_t state_hash, uint32_t sbl_rand_state, uint32_t rand_state, int8_t scene);
