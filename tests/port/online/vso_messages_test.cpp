// The online versus session's messages: sizes are checked before anything is
// read, staged messages of another size keep an invalid stage, texts are cut,
// and the wire forms, commitments, seed and state hash are what the other side
// computes.
#include "port/src/online/vso_messages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/base/sha.h"
#include "port/src/versus/versus_text.h"
#include "tests/support/arena_fixture.h"

namespace {

int parse(const std::vector<uint8_t>& bytes, VsoMessage* m) { return vso_parse(bytes.data(), bytes.size(), m); }

std::vector<uint8_t> of(uint8_t type, size_t size) {
    std::vector<uint8_t> b(size, 0);
    if (size) b[0] = type;
    return b;
}

TEST(VsoMessages, SizesAreCheckedBeforeAnythingIsRead) {
    struct Case {
        uint8_t type;
        size_t size;
        int read;
        bool stage_valid;
    } cases[] = {
        {2, 28, 0, false}, {2, 29, 1, false}, {2, 30, 0, false},  // rules offer
        {3, 4, 0, false},  {3, 5, 1, false},                      // rules accept
        {12, 20, 0, false}, {12, 21, 1, false}, {12, 22, 0, false},  // round result
        {5, 34, 1, false}, {5, 35, 1, true},  {5, 36, 1, false},  // lock in
        {6, 56, 1, true},  {6, 3, 1, false},                      // reveal
        {9, 3, 1, true},   {9, 2, 1, false},                      // ready
        {10, 7, 1, true},  {11, 8, 1, true},  {11, 7, 1, false},  // tick proposal and answer
        {13, 9, 1, false}, {14, 1, 1, false},                     // rematch, new rules: any size
        {15, 1, 0, false}, {15, 2, 1, false}, {15, 3, 0, false},  // front
        {0, 1, 0, false},  {16, 40, 0, false}, {255, 1, 0, false},  // unknown types
    };
    for (const Case& c : cases) {
        VsoMessage m;
        EXPECT_EQ(parse(of(c.type, c.size), &m), c.read) << int(c.type) << " " << c.size;
        EXPECT_EQ(m.stage_valid, c.stage_valid) << int(c.type) << " " << c.size;
    }
    VsoMessage m;
    EXPECT_EQ(vso_parse(nullptr, 0, &m), 0);
    EXPECT_EQ(parse({}, &m), 0);
}

// Whether the other game is in front crosses as one byte that is 0 or 1, nothing else.
TEST(VsoMessages, TheFrontNoticeCarriesOneFlag) {
    for (const bool in_front : {false, true}) {
        uint8_t bytes[kVsoFrontBytes];
        ASSERT_EQ(vso_write_front(in_front, bytes), kVsoFrontBytes);
        VsoMessage m;
        ASSERT_EQ(vso_parse(bytes, sizeof bytes, &m), 1);
        EXPECT_EQ(m.type, VsoMessageType::Front);
        EXPECT_EQ(m.in_front, in_front);
    }
    VsoMessage m;
    EXPECT_EQ(parse({15, 2}, &m), 0) << "a flag other than 0 or 1";
}

TEST(VsoMessages, LeaveTextsAreCutAndOneByteIsAPlainLeave) {
    VsoMessage m;
    ASSERT_EQ(parse({4}, &m), 1);
    EXPECT_EQ(m.reason, 0);
    EXPECT_EQ(m.text, "");
    std::vector<uint8_t> long_leave = of(4, 2 + 300);
    long_leave[1] = 5;
    std::memset(long_leave.data() + 2, '%', 300);  // a format in a peer text stays a plain text
    ASSERT_EQ(parse(long_leave, &m), 1);
    EXPECT_EQ(m.reason, 5);
    EXPECT_EQ(m.text, std::string(159, '%'));

    uint8_t out[2 + kVsoLeaveTextMax];
    const size_t n = vso_write_leave(VsoLeaveReason::RefusedData, std::string(400, 'x').c_str(), out);
    EXPECT_EQ(n, 2 + kVsoLeaveTextMax);
    ASSERT_EQ(vso_parse(out, n, &m), 1);
    EXPECT_EQ(m.reason, 3);
    EXPECT_EQ(m.text.size(), kVsoLeaveTextMax);
}

// A leave's text is cut between characters, both as it is written and as the other
// side's is read: a text in another script never ends in half a letter on the console.
TEST(VsoMessages, ALeaveTextIsCutBetweenCharacters) {
    constexpr size_t kRead = 159;  // the most of a received text kept
    struct Case {
        const char* what;
        std::string tail;  // after the limit - 4 bytes of ASCII
        size_t short_of;   // bytes the kept text falls short of the limit
    };
    const Case cases[] = {
        {"ASCII past the limit", "abcdefgh", 0},
        {"a 2-byte character straddling", "abc\xC3\xA9z", 1},
        {"a 3-byte character straddling", "ab\xE2\x82\xACz", 2},
        {"a 4-byte character straddling", "a\xF0\x9D\x84\x9Ez", 3},
        {"a 2-byte character ending at the limit", "ab\xC3\xA9z", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string read = std::string(kRead - 4, 'x') + c.tail;
        std::vector<uint8_t> bytes = {4, 1};
        bytes.insert(bytes.end(), read.begin(), read.end());
        VsoMessage m;
        ASSERT_EQ(parse(bytes, &m), 1);
        EXPECT_EQ(m.text, read.substr(0, kRead - c.short_of));

        const std::string written = std::string(kVsoLeaveTextMax - 4, 'x') + c.tail;
        uint8_t out[2 + kVsoLeaveTextMax];
        const size_t n = vso_write_leave(VsoLeaveReason::Left, written.c_str(), out);
        ASSERT_EQ(vso_parse(out, n, &m), 1);
        EXPECT_EQ(m.text, written.substr(0, kVsoLeaveTextMax - c.short_of));
    }
}

TEST(VsoMessages, RulesAndTeamsCrossTheWire) {
    // The rules read from the wire are checked, arenas included.
    test_support::make_arenas_usable();
    struct Clear {
        ~Clear() { test_support::clear_arenas(); }
    } clear;
    VersusSession s;
    versus_session_defaults(&s);
    s.rules.stalemate_cap = 200;
    s.rules.turn_time = 300;
    uint8_t message[kVsoRulesOfferBytes];
    ASSERT_EQ(vso_write_rules_offer(7, s.rules, message), kVsoRulesOfferBytes);
    EXPECT_EQ(message[5 + 20], 200);
    EXPECT_EQ(message[5 + 22], 300 & 0xFF);
    EXPECT_EQ(message[5 + 23], 300 >> 8);
    VsoMessage m;
    ASSERT_EQ(vso_parse(message, sizeof message, &m), 1);
    EXPECT_EQ(m.revision, 7u);
    VersusRules rules{};
    char why[200];
    ASSERT_EQ(vso_rules_from_wire(m.rules_wire, &rules, why, sizeof why), 1) << why;
    EXPECT_EQ(std::memcmp(&rules, &s.rules, sizeof rules), 0);
    m.rules_wire[0] = 9;  // no such format
    EXPECT_EQ(vso_rules_from_wire(m.rules_wire, &rules, why, sizeof why), 0);
    EXPECT_GT(std::strlen(why), 0u);

    VersusTeam team;
    ASSERT_TRUE(versus_team_parse("2@30; 4@30, 5@30+9, 300@30", &team, why, sizeof why)) << why;
    uint8_t wire[kVsoTeamWireBytes];
    vso_team_to_wire(team, true, wire);
    EXPECT_EQ(wire[14], 300 & 0xFF);
    EXPECT_EQ(wire[15], 300 >> 8);
    EXPECT_EQ(wire[20], 1);
    VersusTeam back{};
    bool computer = false;
    ASSERT_EQ(vso_team_from_wire(wire, &back, &computer), 1);
    EXPECT_TRUE(computer);
    EXPECT_EQ(std::memcmp(&back, &team, sizeof team), 0);
    wire[20] = 2;
    EXPECT_EQ(vso_team_from_wire(wire, &back, &computer), 0);
}

TEST(VsoMessages, CommitmentsSeedAndStateHash) {
    uint8_t host[kVsoNonceBytes], guest[kVsoNonceBytes];
    for (size_t i = 0; i < kVsoNonceBytes; ++i) {
        host[i] = static_cast<uint8_t>(i);
        guest[i] = static_cast<uint8_t>(0xA0 + i);
    }
    const uint8_t team[kVsoTeamWireBytes] = {1, 30};
    uint8_t commitment[kVsoCommitmentBytes], expected[32];
    vso_commitment(team, sizeof team, host, commitment);
    std::vector<uint8_t> joined(team, team + sizeof team);
    joined.insert(joined.end(), host, host + kVsoNonceBytes);
    platform::sha256(joined.data(), joined.size(), expected);
    EXPECT_EQ(std::memcmp(commitment, expected, 32), 0);
    vso_commitment(nullptr, 0, host, commitment);
    platform::sha256(host, kVsoNonceBytes, expected);
    EXPECT_EQ(std::memcmp(commitment, expected, 32), 0);

    EXPECT_NE(vso_seed_from_nonces(host, guest), vso_seed_from_nonces(guest, host));
    EXPECT_EQ(vso_seed_from_nonces(host, guest), vso_seed_from_nonces(host, guest));

    EXPECT_EQ(vso_state_hash_of(0, 0, 1, 0), 0x9E3779B97F4A7C15ull);
    EXPECT_EQ(vso_state_hash_of(0, 0, 0, -1), 0xC2B2AE3D27D4EB4Full * 0xFFFFFFFFull);
    EXPECT_EQ(vso_state_hash_of(0x1234, 0, 0, 0), 0x1234u);
}

TEST(VsoMessages, StagedMessagesCarryTheirStage) {
    uint8_t payload[5] = {0x10, 0x20, 0x30, 0x40, 1};
    uint8_t out[16];
    const size_t n = vso_write_staged(VsoMessageType::TickAnswer, 0x0203, payload, sizeof payload, out);
    VsoMessage m;
    ASSERT_EQ(vso_parse(out, n, &m), 1);
    EXPECT_TRUE(m.stage_valid);
    EXPECT_EQ(m.stage, 0x0203);
    EXPECT_EQ(m.tick, 0x40302010u);
    EXPECT_EQ(m.agreed, 1);
    uint8_t result[kVsoRoundResultMessageBytes];
    ASSERT_EQ(vso_write_round_result(3, 1, 2, 4528, 6022, 0xB8E47EB1EF390AEDull, result), sizeof result);
    ASSERT_EQ(vso_parse(result, sizeof result, &m), 1);
    EXPECT_EQ(m.round, 3);
    EXPECT_EQ(m.result[0], 1);
    EXPECT_EQ(m.result[1], 2);
}

}  // namespace
