/*
 * Checks how versus sessions are parsed, their rules and teams validated, and arenas and
 * combination results looked up, without running a battle. Before each test the fixture fills the
 * global monster, card and arena tables that the checks read, so verdicts depend on those tables
 * and on the text or fields a test sets. Team cases go through one helper that runs session
 * parsing, team parsing and the team check in that order. Combination results come from whichever
 * disc is open, so the tests that need them write a disc, open it and close it again.
 */
#include "port/src/versus/versus_model.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/data/new_arenas.h"
#include "port/core/src/game/state/game_rules.h"
#include "platform/dvd/dvd_disc.h"
#include "platform/dvd/dvd_main_dol.h"
#include "port/src/versus/versus_text.h"
#include "tests/support/disc_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/arena_fixture.h"

namespace {

// Small rule tables: monsters 1, 3, 8 and the god 161; cards 5 and 7 battle cards, 9 a map item.
class VersusModel : public ::testing::Test {
protected:
    void SetUp() override {
        monster_flags_reset();
        for (int id : {1, 3, 8, 161}) monster_flags[id] |= kMonsterHasRoster | kMonsterHasDef;
        // Only the roster flag is missing here, so the team case with 177 shows that having a
        // definition is not enough: the id is refused as "no such monster".
        monster_flags[177] = kMonsterHasDef;  // a model-only id
        for (int card : {5, 7, 9}) game_skill_defs[card] = SkillDef{1, 0, 0, 0, 0, 0, 0, 0, 0};
        // Card 9 is otherwise identical to 5 and 7, so category_target alone makes it unfit for
        // battle.
        game_skill_defs[9].category_target = 3;
        // Card 0 is cleared explicitly because the tables are global and the case "1@30+0" relies
        // on it being an empty entry.
        game_skill_defs[0] = SkillDef{};
        test_support::make_arenas_usable();
    }
    void TearDown() override { test_support::clear_arenas(); }
    // Returns the first failure as text, or an empty string when the team passes. The "rules: "
    // and "team: " prefixes mark parse failures, so an expected message without a prefix also
    // proves that both texts parsed.
    std::string team_error(const char* rules_text, const char* team_text) {
        VersusSession s;
        char msg[300] = "";
        if (!versus_session_parse(rules_text, &s, msg, sizeof msg)) return std::string("rules: ") + msg;
        VersusTeam t;
        if (!versus_team_parse(team_text, &t, msg, sizeof msg)) return std::string("team: ") + msg;
        return versus_team_check(&s.rules, &t, msg, sizeof msg) ? "" : msg;
    }
};

TEST_F(VersusModel, TheDefaultSessionFailsAtPlayerOnesEmptyTeam) {
    VersusSession s;
    versus_session_defaults(&s);
    char msg[300];
    ASSERT_FALSE(versus_session_check(&s, msg, sizeof msg));
    // 255 is the marker of an unset marshal in a default team. Player 2's team is not set either,
    // but the check stops at player 1.
    EXPECT_STREQ(msg, "player 1: a team needs a marshal (0..56), not 255");
    EXPECT_EQ(s.seed, 0x01234567u);
    EXPECT_STREQ(s.player[1].name, "Player 2");
    EXPECT_EQ(s.player[1].controller, 1);
}

TEST_F(VersusModel, TeamsAreCheckedUnderTheirRules) {
    struct Case {
        const char* rules;
        const char* team;
        const char* error;
    };
    // Team text reads marshal@level; then three monsters as id@level, each with optional +card
    // parts. Messages count monsters from 1 by place in the team: in "1@30; 1@30, 1@30, 3@30" the
    // repeated id 1 is reported as monster 2. With "cards = 1", "1@30+5+7" carries two cards and
    // fails on the count, although both are battle cards.
    const Case cases[] = {
        {"", "1@30; 1@30, 8@30, 3@30", ""},
        {"", "1@30; 1@30, 1@30, 3@30", "monster 2 (id 1): a monster can be in a team once (the roster is per id)"},
        {"", "1@30; 1@30, 8@30, 161@30", "monster 3 (id 161): the Ashen Gods are off in these rules"},
        {"gods = on", "1@30; 1@30, 8@30, 161@30", ""},
        {"", "1@30; 177@30, 8@30, 3@30", "monster 1 (id 177): no such monster"},
        {"", "1@30; 9000@30, 8@30, 3@30", "monster 1 (id 9000): no such monster"},
        {"", "1@30; 10000@30, 8@30, 3@30", "monster 1 (id 10000): no such monster"},
        {"levels = fixed 30", "1@30; 1@30, 8@30, 3@30", ""},
        {"levels = fixed 30", "1@31; 1@30, 8@30, 3@30", "the marshal: level 31, the rules fix every level at 30"},
        {"levels = cap 30", "1@30; 1@31, 8@30, 3@30", "monster 1 (id 1): level 31 is above the cap 30"},
        {"levels = cap 30", "1@30; 1@1, 8@30, 3@30", ""},
        {"", "1@0; 1@30, 8@30, 3@30", "the marshal: level 0 is not 1..99"},
        {"cards = 1", "1@30; 1@30+5+7, 8@30, 3@30", "monster 1 (id 1): 2 cards, the rules allow 1"},
        {"", "1@30; 1@30+9, 8@30, 3@30", "monster 1 (id 1): card 9 cannot be carried into a battle"},
        {"", "1@30; 1@30+0, 8@30, 3@30", "monster 1 (id 1): card 0 cannot be carried into a battle"},
        {"", "57@30; 1@30, 8@30, 3@30", "a team needs a marshal (0..56), not 57"},
    };
    for (const Case& c : cases) EXPECT_EQ(team_error(c.rules, c.team), c.error) << c.rules << " | " << c.team;
}

// A main.dol whose one data section holds the two combination tables: the pair
// table's results 8 and 200, the triple table's result 3 (200 is no monster).
std::vector<uint8_t> combination_dol() {
    constexpr uint32_t kSectionAddress = 0x8017A6C0;
    // Zero-filled file: the header, then one 0x40-byte section. The header fields below must agree
    // with this layout, since data_offset and data_size describe the bytes appended here.
    std::vector<uint8_t> dol(platform::dvd::kDolHeaderBytes + 0x40, 0);
    platform::dvd::DolHeader header{};
    header.data_offset[0] = platform::dvd::kDolHeaderBytes;
    header.data_address[0] = kSectionAddress;
    header.data_size[0] = 0x40;
    header.entry_point = kSectionAddress;
    platform::dvd::write_dol_header(header, dol.data());
    uint8_t* section = dol.data() + platform::dvd::kDolHeaderBytes;
    // Pair entries are 3 bytes from offset 4 with the result last, so entry 8 has its result at 4
    // + 24 + 2 = 30, just before the triple table at 0x20. The first entry is overwritten with 8
    // afterwards, so this loop must run first.
    for (int entry = 0; entry < 9; ++entry) section[4 + entry * 3 + 2] = 200;
    section[4 + 2] = 8;
    // Triple entries are 4 bytes with the result last: the three results lie at 0x23, 0x27 and
    // 0x2B, inside the 0x40-byte section.
    for (int entry = 0; entry < 3; ++entry) section[0x20 + entry * 4 + 3] = 200;
    section[0x20 + 3] = 3;
    return dol;
}

TEST_F(VersusModel, CombinationResultsFollowTheFusionsRule) {
    test_support::TempDir dir;
    disc_test::write_disc(dir.file("qz.iso"), {.main_dol = combination_dol()});
    char message[400] = "";
    // The open disc is global state, so one left by another test is closed before this one is
    // opened.
    dvd_close_disc();
    ASSERT_TRUE(dvd_open_disc(dir.file("qz.iso").c_str(), message, sizeof message)) << message;
    EXPECT_EQ(versus_is_combination_result(8), 1);
    EXPECT_EQ(versus_is_combination_result(3), 1) << "the triple table counts too";
    EXPECT_EQ(versus_is_combination_result(1), 0);
    // Monsters are judged in team order: 8 in place 2 is reported before the god in place 3. In
    // the next case 161 holds place 2 and is reported before the result 3 behind it.
    EXPECT_EQ(team_error("", "1@30; 1@30, 8@30, 161@30"), "monster 2 (id 8): combination results are off in these rules");
    EXPECT_EQ(team_error("", "1@30; 1@30, 161@30, 3@30"), "monster 2 (id 161): the Ashen Gods are off in these rules")
        << "the gods rule comes first";
    EXPECT_EQ(team_error("gods = on", "1@30; 1@30, 161@30, 3@30"),
              "monster 3 (id 3): combination results are off in these rules");
    EXPECT_EQ(team_error("gods = on\nfusions = on", "1@30; 8@30, 161@30, 3@30"), "");
    dvd_close_disc();
    EXPECT_EQ(versus_is_combination_result(8), 0) << "no disc, no combination results";
    // The same kind of team with 8 and 3 passes once the disc is closed, which is also why the
    // table of team cases can use these ids without "fusions = on".
    EXPECT_EQ(team_error("", "1@30; 1@30, 8@30, 3@30"), "");
}

// The test disc carries combination tables: twelve distinct results, none a God.
TEST_F(VersusModel, TheTestDiscsCombinationTablesGiveTwelveResults) {
    test_support::TempDir dir;
    disc_test::write_disc(dir.file("qz.iso"));
    char message[400] = "";
    dvd_close_disc();
    ASSERT_TRUE(dvd_open_disc(dir.file("qz.iso").c_str(), message, sizeof message)) << message;
    // Room for 16 leaves space for more than the expected twelve, so surplus results would show up
    // in the count.
    uint16_t results[16] = {};
    const int count = versus_combination_results(results, 16);
    // Closed before the assertion, because a failing ASSERT returns from the test at once and
    // would leave the disc open for later tests.
    dvd_close_disc();
    ASSERT_EQ(count, 12);
    // The set drops duplicates, so a size of 12 proves that no result was listed twice.
    const std::set<uint16_t> distinct(results, results + count);
    EXPECT_EQ(distinct.size(), 12u);
    for (const uint16_t id : distinct) EXPECT_FALSE(versus_is_god(id)) << id;
}

TEST_F(VersusModel, RulesAreCheckedInOrder) {
    struct Case {
        // A plain function pointer is enough, as the lambdas capture nothing. Each one spoils
        // otherwise valid default rules.
        void (*change)(VersusRules&);
        const char* error;
    };
    const Case cases[] = {
        {[](VersusRules& r) { r.rounds = 3; }, "format: 3 rounds (1..99; single is 1)"},
        {[](VersusRules& r) { r.format = 1, r.rounds = 0; }, "format: 0 rounds (1..99; single is 1)"},
        {[](VersusRules& r) { r.format = 3; }, "unknown format 3"},
        {[](VersusRules& r) { r.levels = 3; }, "levels: 99 is not 1..99"},
        {[](VersusRules& r) { r.cards = 4; }, "cards: 4 (0..3 per monster)"},
        {[](VersusRules& r) { r.draw_replays = 10; }, "draw_replays: 10 (0..9)"},
        {[](VersusRules& r) { r.arena_order = 2; }, "changes or arena_order out of range"},
        {[](VersusRules& r) { r.time = 3; }, "time: 3 (0 day, 1 evening, 2 night)"},
        {[](VersusRules& r) { r.stalemate_cap = 256; }, "stalemate_cap: 256 (0 = off, 1..255 queue rounds)"},
        {[](VersusRules& r) { r.turn_time = 601; }, "turn_time: 601 (0 = off, 1..600 seconds)"},
        {[](VersusRules& r) { r.arena_count = 9; }, "arena: 9 entries (1..8)"},
        {[](VersusRules& r) { r.arenas[0] = 200; }, "arena 200 cannot hold a battle: the game has arenas 0 to 19 and the mods' new arenas 20 to 49 "
                                                          "only, so a battle in arena 200 would crash"},
    };
    // Every case starts from fresh defaults, so one case's bad value cannot cause the next one's
    // error.
    for (const Case& c : cases) {
        VersusSession s;
        versus_session_defaults(&s);
        c.change(s.rules);
        // The whole text is compared, so the buffer must hold the longest message, the one for
        // arena 200, without cutting it.
        char msg[200] = "";
        EXPECT_FALSE(versus_rules_check(&s.rules, msg, sizeof msg));
        EXPECT_STREQ(msg, c.error);
    }
}

// A mod's arena is a versus arena while the mod that defines it is installed.
TEST_F(VersusModel, AModsArenaCanBeChosenWhileItIsDefined) {
    VersusSession s;
    versus_session_defaults(&s);
    s.rules.arenas[0] = 30;
    char msg[300] = "";
    *new_arena_def_slot(30) = game_arena_defs[2];
    // The slot is filled from arena 2's definition before arena 30 is declared defined.
    arena_define(30, 2);
    EXPECT_TRUE(versus_rules_check(&s.rules, msg, sizeof msg)) << msg;
    // The session still names arena 30; only the tables change. The check therefore looks at the
    // current definitions each time, and rules that passed earlier can fail later.
    new_arena_tables_reset();
    EXPECT_FALSE(versus_rules_check(&s.rules, msg, sizeof msg));
    EXPECT_NE(std::string(msg).find("arena 30 is not defined"), std::string::npos) << msg;
}

TEST_F(VersusModel, SeedMixerAndArenaRotation) {
    // Equal inputs must give equal results, since arena choice is derived from the seed. The next
    // two lines change only the last input, then only the first.
    EXPECT_EQ(versus_mix(1, 2, 3, 4), versus_mix(1, 2, 3, 4));
    EXPECT_NE(versus_mix(1, 2, 3, 4), versus_mix(1, 2, 3, 5));
    EXPECT_NE(versus_mix(1, 2, 3, 4), versus_mix(2, 2, 3, 4));

    VersusSession s;
    versus_session_defaults(&s);
    s.rules.arena_count = 3;
    s.rules.arenas[0] = 3;
    s.rules.arenas[1] = 5;
    s.rules.arenas[2] = 7;
    // In listed order the index is the counted round modulo arena_count: round 3 gives 3 % 3 = 0,
    // arena 3 again, and round 4 gives index 1, arena 5.
    const int rotated[] = {3, 5, 7, 3, 5};
    for (int counted = 0; counted < 5; ++counted) EXPECT_EQ(versus_arena_for_round(&s, counted), rotated[counted]);
    // Order 1 picks each round's index by mixing the seed with the round number, independently of
    // earlier picks, so an arena may repeat before the others have been used.
    s.rules.arena_order = 1;
    for (int counted = 0; counted < 5; ++counted)
        EXPECT_EQ(versus_arena_for_round(&s, counted),
                  s.rules.arenas[versus_mix(s.seed, kVersusMixArena, counted, 0) % 3]);
}

}  // namespace
