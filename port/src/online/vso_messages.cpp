/*
 * Turns the messages of an online match into bytes and back, and computes the hashes that go with
 * them. The vso_write functions put the type in byte 0 and little-endian fields after it, then
 * return the length used; vso_parse undoes this and refuses what does not fit. Staged messages
 * also carry a 16-bit stage number ahead of their payload. Rules and teams have fixed wire
 * layouts, each with a writer and a reader that must stay in step. Nothing is kept between calls:
 * results go to buffers the caller provides, which must be large enough because the writers take
 * no buffer size.
 */
#include "port/src/online/vso_messages.h"

#include <cstring>

#include "platform/base/byte_order.h"
#include "platform/base/sha.h"
#include "port/src/system/text_wrap.h"

namespace {

constexpr uint64_t kRandomMix = 0x9E3779B97F4A7C15ull;
constexpr uint64_t kSceneMix = 0xC2B2AE3D27D4EB4Full;
// A leave text read is kept to this many bytes, cut between characters: the other
// side's text may be in any script.
constexpr size_t kLeaveTextKept = 159;
// One type byte and two stage bytes, so a payload starts at offset 3 both in vso_parse and in
// vso_write_staged.
constexpr size_t kStagedHeader = 3;  // type, stage

// The exact total size of each staged type.
size_t staged_size(VsoMessageType type) {
    switch (type) {
        case VsoMessageType::LockIn: return kVsoLockInBytes;
        case VsoMessageType::Reveal: return kVsoRevealBytes;
        case VsoMessageType::SeedCommit: return kVsoSeedCommitBytes;
        case VsoMessageType::SeedReveal: return kVsoSeedRevealBytes;
        case VsoMessageType::Ready: return kVsoReadyBytes;
        case VsoMessageType::TickProposal: return kVsoTickProposalBytes;
        case VsoMessageType::TickAnswer: return kVsoTickAnswerBytes;
        // Zero means "not a staged type"; vso_parse relies on it to refuse unknown type bytes.
        default: return 0;
    }
}

}  // namespace

// Returns 0 for a refused message and 1 for a read one. Unstaged types finish inside the first
// switch; what is left is measured against staged_size and read by the second. After a 0, out has
// already been reset and may hold the type, so its content means nothing.
int vso_parse(const uint8_t* bytes, size_t size, VsoMessage* out) {
    *out = VsoMessage{};
    if (!bytes || size == 0) return 0;
    const auto type = static_cast<VsoMessageType>(bytes[0]);
    out->type = type;
    switch (type) {
        case VsoMessageType::GameCheck:
            // The text has no terminator or length field: it is whatever follows the type byte,
            // and empty when nothing does.
            out->text.assign(reinterpret_cast<const char*>(bytes + 1), size - 1);
            return 1;
        case VsoMessageType::RulesOffer:
            // The exact size is checked before any field is loaded, which keeps the reads inside
            // the message. The rules stay raw here; vso_rules_from_wire decodes and checks them.
            if (size != kVsoRulesOfferBytes) return 0;
            out->revision = platform::load_le32(bytes + 1);
            std::memcpy(out->rules_wire, bytes + 5, kVsoRulesWireBytes);
            return 1;
        case VsoMessageType::RulesAccept:
            if (size != kVsoRulesAcceptBytes) return 0;
            out->revision = platform::load_le32(bytes + 1);
            return 1;
        case VsoMessageType::Leave:
            // One byte alone is a plain leave without a text.
            out->reason = size >= 2 ? bytes[1] : static_cast<uint8_t>(VsoLeaveReason::Left);
            if (size > 2)
                out->text = text_cut_at_character(
                    std::string_view(reinterpret_cast<const char*>(bytes + 2), size - 2), kLeaveTextKept);
            return 1;
        case VsoMessageType::RoundResult:
            if (size != kVsoRoundResultMessageBytes) return 0;
            out->round = platform::load_le16(bytes + 1);
            std::memcpy(out->result, bytes + 3, kVsoRoundResultBytes);
            return 1;
        case VsoMessageType::Front:
            // The size test comes first so that bytes[1] is read only when it exists; a flag other
            // than 0 or 1 is refused.
            if (size != kVsoFrontBytes || bytes[1] > 1) return 0;
            out->in_front = bytes[1] != 0;
            return 1;
        case VsoMessageType::Rematch:
        case VsoMessageType::NewRules: return 1;
        default: break;
    }
    const size_t expected = staged_size(type);
    if (expected == 0) return 0;
    // Set before the size test, so a caller can tell a staged message of the wrong length (staged,
    // but not stage_valid) from one that was refused.
    out->staged = true;
    if (size != expected) return 1;  // read, but its stage counts as invalid
    out->stage_valid = true;
    out->stage = platform::load_le16(bytes + 1);
    const uint8_t* p = bytes + kStagedHeader;
    switch (type) {
        case VsoMessageType::LockIn:
        case VsoMessageType::SeedCommit: std::memcpy(out->commitment, p, kVsoCommitmentBytes); break;
        case VsoMessageType::Reveal:
            std::memcpy(out->team_wire, p, kVsoTeamWireBytes);
            std::memcpy(out->nonce, p + kVsoTeamWireBytes, kVsoNonceBytes);
            break;
        case VsoMessageType::SeedReveal: std::memcpy(out->nonce, p, kVsoNonceBytes); break;
        case VsoMessageType::TickProposal: out->tick = platform::load_le32(p); break;
        case VsoMessageType::TickAnswer:
            out->tick = platform::load_le32(p);
            // The answer byte follows the four tick bytes, at offset 7 of the whole message.
            out->agreed = p[4];
            break;
        // Ready ends up here: its stage is all it has to say.
        default: break;
    }
    return 1;
}

size_t vso_write_rules_offer(uint32_t revision, const VersusRules& rules, uint8_t* out) {
    out[0] = static_cast<uint8_t>(VsoMessageType::RulesOffer);
    platform::store_le32(out + 1, revision);
    vso_rules_to_wire(rules, out + 5);
    return kVsoRulesOfferBytes;
}

size_t vso_write_rules_accept(uint32_t revision, uint8_t* out) {
    out[0] = static_cast<uint8_t>(VsoMessageType::RulesAccept);
    platform::store_le32(out + 1, revision);
    return kVsoRulesAcceptBytes;
}

size_t vso_write_leave(VsoLeaveReason reason, const char* text, uint8_t* out) {
    out[0] = static_cast<uint8_t>(VsoMessageType::Leave);
    out[1] = static_cast<uint8_t>(reason);
    // A null text gives the two-byte message, type and reason. The text goes out without a
    // terminator, as the reader takes its length from the message size.
    const size_t n = text ? text_cut_at_character(text, kVsoLeaveTextMax).size() : 0;
    if (n) std::memcpy(out + 2, text, n);
    return 2 + n;
}

size_t vso_write_front(bool in_front, uint8_t* out) {
    out[0] = static_cast<uint8_t>(VsoMessageType::Front);
    out[1] = in_front ? 1 : 0;
    return kVsoFrontBytes;
}

// The payload is copied as it stands, so its numbers must already be little-endian. Its length has
// to match the type's size in staged_size, or the receiver treats the stage as invalid. With
// length 0 the payload may be null.
size_t vso_write_staged(VsoMessageType type, uint16_t stage, const uint8_t* payload, size_t length, uint8_t* out) {
    out[0] = static_cast<uint8_t>(type);
    platform::store_le16(out + 1, stage);
    if (length) std::memcpy(out + kStagedHeader, payload, length);
    return kStagedHeader + length;
}

size_t vso_write_round_result(uint16_t round, uint8_t winner, uint8_t reason, uint32_t score0, uint32_t score1,
                              uint64_t round_hash, uint8_t* out) {
    out[0] = static_cast<uint8_t>(VsoMessageType::RoundResult);
    platform::store_le16(out + 1, round);
    // From here to the end is the block vso_parse copies undecoded into result: winner, reason,
    // two scores and the hash.
    out[3] = winner;
    out[4] = reason;
    platform::store_le32(out + 5, score0);
    platform::store_le32(out + 9, score1);
    platform::store_le64(out + 13, round_hash);
    return kVsoRoundResultMessageBytes;
}

void vso_rules_to_wire(const VersusRules& rules, uint8_t out[kVsoRulesWireBytes]) {
    // Clearing first gives any byte no field covers a fixed value instead of leftover memory.
    std::memset(out, 0, kVsoRulesWireBytes);
    // The order is the wire format: vso_rules_from_wire lists the same twelve fields, and both
    // lists must change together.
    const uint8_t fields[12] = {rules.format,  rules.rounds,       rules.levels,      rules.level,
                                rules.gods,    rules.fusions,      rules.cards,       rules.draw_replays,
                                rules.changes, rules.arena_order,  rules.arena_count, rules.time};
    std::memcpy(out, fields, sizeof fields);
    std::memcpy(out + 12, rules.arenas, kVersusMaxArenas);
    platform::store_le16(out + 20, rules.stalemate_cap);
    platform::store_le16(out + 22, rules.turn_time);
}

int vso_rules_from_wire(const uint8_t in[kVsoRulesWireBytes], VersusRules* rules, char* reason, int reason_size) {
    VersusRules r{};
    uint8_t* fields[12] = {&r.format,  &r.rounds,      &r.levels,      &r.level,
                           &r.gods,    &r.fusions,     &r.cards,       &r.draw_replays,
                           &r.changes, &r.arena_order, &r.arena_count, &r.time};
    for (size_t i = 0; i < 12; ++i) *fields[i] = in[i];
    std::memcpy(r.arenas, in + 12, kVersusMaxArenas);
    r.stalemate_cap = platform::load_le16(in + 20);
    r.turn_time = platform::load_le16(in + 22);
    // Decoding goes into a local copy, so refused rules leave the caller's untouched.
    if (!versus_rules_check(&r, reason, reason_size)) return 0;
    *rules = r;
    return 1;
}

void vso_team_to_wire(const VersusTeam& team, bool computer, uint8_t out[kVsoTeamWireBytes]) {
    out[0] = team.marshal;
    out[1] = team.marshal_level;
    for (int m = 0; m < 3; ++m) {
        // Six bytes a monster: id (2), level (1), cards (3). The third starts at 2 + 6 * 2 = 14
        // and ends at 19, leaving byte 20 for the computer flag.
        uint8_t* p = out + 2 + 6 * m;
        platform::store_le16(p, team.monster[m].id);
        p[2] = team.monster[m].level;
        std::memcpy(p + 3, team.monster[m].cards, 3);
    }
    out[20] = computer ? 1 : 0;
}

int vso_team_from_wire(const uint8_t in[kVsoTeamWireBytes], VersusTeam* team, bool* computer) {
    // Only 0 and 1 are flags; anything else is refused before the outputs are written. Ids, levels
    // and cards come through as received.
    if (in[20] >= 2) return 0;
    VersusTeam t{};
    t.marshal = in[0];
    t.marshal_level = in[1];
    for (int m = 0; m < 3; ++m) {
        const uint8_t* p = in + 2 + 6 * m;
        t.monster[m].id = platform::load_le16(p);
        t.monster[m].level = p[2];
        std::memcpy(t.monster[m].cards, p + 3, 3);
    }
    *team = t;
    *computer = in[20] == 1;
    return 1;
}

// SHA-256 over the data followed by the nonce. Checking a commitment means repeating it with the
// same bytes in the same order; with length 0 it covers the nonce alone.
void vso_commitment(const uint8_t* data, size_t length, const uint8_t nonce[kVsoNonceBytes],
                    uint8_t out[kVsoCommitmentBytes]) {
    platform::Sha256Ctx ctx;
    platform::sha256_init(&ctx);
    if (length) platform::sha256_update(&ctx, data, length);
    platform::sha256_update(&ctx, nonce, kVsoNonceBytes);
    platform::sha256_final(&ctx, out);
}

// The host's nonce is hashed first, whichever side is calling: passing "mine, theirs" would give
// the two sides different seeds. The seed is the digest's first four bytes read as little-endian,
// so 01 02 03 04 becomes 0x04030201.
uint32_t vso_seed_from_nonces(const uint8_t host_nonce[kVsoNonceBytes], const uint8_t guest_nonce[kVsoNonceBytes]) {
    uint8_t both[2 * kVsoNonceBytes];
    std::memcpy(both, host_nonce, kVsoNonceBytes);
    std::memcpy(both + kVsoNonceBytes, guest_nonce, kVsoNonceBytes);
    uint8_t digest[platform::kSha256DigestBytes];
    platform::sha256(both, sizeof both, digest);
    return platform::load_le32(digest);
}

uint64_t vso_state_hash_of(uint64_t state_hash, uint32_t sbl_rand_state, uint32_t rand_state, int8_t scene) {
    const uint64_t randoms = (static_cast<uint64_t>(sbl_rand_state) << 32) | rand_state;
    // Sign-extended to 32 bits, then zero-extended: scene -1 becomes 0xFFFFFFFF, with the upper
    // half clear.
    const uint64_t s = static_cast<uint32_t>(static_cast<int32_t>(scene));
    // The products wrap modulo 2^64. With both random states and the scene at 0, the result is
    // state_hash itself.
    return (kRandomMix * randoms) ^ state_hash ^ (kSceneMix * s);
}
