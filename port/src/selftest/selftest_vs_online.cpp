// The online versus group: what online play needs without a network, the rules
// and team wire forms, the team commitment, the seed from both nonces, and the
// pick lists of the team panel.
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "platform/base/sha.h"
#include "port/src/menu/menu_versus_lists.h"
#include "port/src/online/vso_messages.h"
#include "port/src/selftest/selftest_groups.h"
#include "port/src/selftest/selftest_report.h"
#include "port/src/versus/versus_text.h"

namespace {

constexpr const char* kTestTeam = "3@40; 1@40+5+7, 8@35, 161@40";
constexpr uint8_t kNonceA = 0x11, kNonceB = 0x22;
// Room for the longest list asked for here; the one buffer is reused for monsters, marshals and
// cards.
constexpr int kListEntries = 600;
// These are lower bounds, so lists that grow keep passing.
constexpr int kMinMonsters = 101, kMinMarshals = 48, kMinCards = 31;
// The Ashen Gods and the monsters the game makes by combining others.
constexpr int kGods = 3, kFusionMonsters = 12;

VersusRules test_rules() {
    // Starting from the session's defaults gives the fields not set below valid values, which the
    // reader of the wire form has to accept.
    VersusSession session;
    versus_session_defaults(&session);
    VersusRules r = session.rules;
    r.format = static_cast<uint8_t>(VersusFormat::BestOf);
    r.rounds = 5;
    r.levels = static_cast<uint8_t>(VersusLevels::Cap);
    r.level = 40;
    r.gods = 1;
    r.cards = 2;
    r.changes = 1;
    r.arena_count = 3;
    // Clearing the whole array first leaves the slots after the three used ones at zero, so the
    // later byte comparison doesn't depend on the defaults.
    std::memset(r.arenas, 0, sizeof r.arenas);
    r.arenas[0] = 1;
    r.arenas[1] = 5;
    r.arenas[2] = 7;
    r.time = 2;
    r.stalemate_cap = 200;
    r.turn_time = 45;
    return r;
}

void wire_forms(SelftestReporter& report) {
    const VersusRules rules = test_rules();
    uint8_t wire[kVsoRulesWireBytes];
    vso_rules_to_wire(rules, wire);
    VersusRules back{};
    char reason[160] = "";
    const bool read = vso_rules_from_wire(wire, &back, reason, sizeof reason) != 0;
    if (!read) report.detail("the rules were refused: %s", reason);
    // The whole structure is compared, so a field that the wire form drops shows up as long as its
    // value here isn't zero.
    report.check(read && std::memcmp(&back, &rules, sizeof rules) == 0,
                 "vs online: the rules survive the wire format");
    // One byte out of range is enough for a refusal. The buffer is spoiled from here on, and
    // nothing below uses it.
    wire[0] = 9;
    report.check(!vso_rules_from_wire(wire, &back, reason, sizeof reason), "vs online: rules out of range are refused");

    // Both teams start zeroed, so entries the test team doesn't fill are equal on both sides of
    // the byte comparison.
    VersusTeam team{};
    char why[200] = "";
    const bool parsed = versus_team_parse(kTestTeam, &team, why, sizeof why) != 0;
    if (!parsed) report.detail("%s", why);
    report.check(parsed, "vs online: a test team parses");
    uint8_t team_wire[kVsoTeamWireBytes];
    vso_team_to_wire(team, true, team_wire);
    VersusTeam team_back{};
    // Starts false while the record is written with true, so the check proves that the flag was
    // really read back.
    bool computer = false;
    const bool team_read = vso_team_from_wire(team_wire, &team_back, &computer) != 0;
    report.check(team_read && computer && std::memcmp(&team_back, &team, sizeof team) == 0,
                 "vs online: a team survives the wire format");

    uint8_t nonce_a[kVsoNonceBytes], nonce_b[kVsoNonceBytes];
    std::memset(nonce_a, kNonceA, sizeof nonce_a);
    std::memset(nonce_b, kNonceB, sizeof nonce_b);
    uint8_t with_a[kVsoCommitmentBytes], with_b[kVsoCommitmentBytes], changed[kVsoCommitmentBytes];
    // The same team record is committed under two nonces, so a difference can only come from the
    // nonce.
    vso_commitment(team_wire, sizeof team_wire, nonce_a, with_a);
    vso_commitment(team_wire, sizeof team_wire, nonce_b, with_b);
    report.check(std::memcmp(with_a, with_b, sizeof with_a) != 0, "vs online: the nonce changes the commitment");
    uint8_t flipped[kVsoTeamWireBytes];
    std::memcpy(flipped, team_wire, sizeof flipped);
    // A single flipped bit in a copy must change the commitment. The original record stays whole
    // for the digest below.
    flipped[3] ^= 1;
    vso_commitment(flipped, sizeof flipped, nonce_a, changed);
    report.check(std::memcmp(with_a, changed, sizeof with_a) != 0,
                 "vs online: a changed team does not match its commitment");
    // The digest is computed here a second time without vso_commitment, which pins the exact
    // layout: team record first, nonce straight after it. Swapping them would give other bytes and
    // fail.
    uint8_t joined[kVsoTeamWireBytes + kVsoNonceBytes];
    std::memcpy(joined, team_wire, kVsoTeamWireBytes);
    std::memcpy(joined + kVsoTeamWireBytes, nonce_a, kVsoNonceBytes);
    uint8_t digest[platform::kSha256DigestBytes];
    platform::sha256(joined, sizeof joined, digest);
    report.check(std::memcmp(digest, with_a, sizeof digest) == 0,
                 "vs online: the commitment is SHA-256(team record || nonce)");
    const uint32_t ab = vso_seed_from_nonces(nonce_a, nonce_b);
    // Swapped nonces must give another seed, while the same order must give the same seed again,
    // since both players work it out for themselves.
    report.check(ab != vso_seed_from_nonces(nonce_b, nonce_a) && ab == vso_seed_from_nonces(nonce_a, nonce_b),
                 "vs online: the seed depends on both nonces in order (host first)");
}

void pick_lists(SelftestReporter& report) {
    std::unique_ptr<VsoPickEntry[]> list(new (std::nothrow) VsoPickEntry[kListEntries]);
    if (!list) return;
    VersusRules rules = test_rules();
    rules.gods = 0;
    rules.fusions = 0;
    const int n = vso_list_monsters(rules, list.get(), kListEntries);
    bool clean = true;
    // This has to look through the list before the next call writes over the same buffer.
    for (int i = 0; i < n; ++i) {
        const int id = static_cast<int>(list[i].id);
        if (versus_is_god(id) || versus_is_combination_result(id)) clean = false;
    }
    rules.gods = 1;
    rules.fusions = 1;
    const int g = vso_list_monsters(rules, list.get(), kListEntries);
    const int m = vso_list_marshals(list.get(), kListEntries);
    const int c = vso_list_cards(list.get(), kListEntries);
    std::printf("[selftest] vs online: %d monsters (%d with the Gods and fusions), %d marshals, %d cards to pick from\n",
                n, g, m, c);
    // With both toggles on, the list must grow by exactly 3 + 12 = 15: 101 monsters would become
    // 116. The first list must also hold no God and no combination result.
    report.check(g == n + kGods + kFusionMonsters && n >= kMinMonsters && clean,
                 "vs online: the monster list follows the Gods and fusion toggles (3 + 12)");
    report.check(m >= kMinMarshals && c >= kMinCards, "vs online: marshals and cards to pick from");
}

}  // namespace

int selftest_vs_online() {
    SelftestReporter report;
    // Both parts report into the one reporter, whose failures are the group's answer.
    wire_forms(report);
    pick_lists(report);
    return report.failures();
}
