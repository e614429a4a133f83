// The army screen's rules: the team cursor over two columns of five (skipping
// teams that cannot be chosen, and never searching forever), the deployment
// masks, and the monster list's three sort keys.
#include <gtest/gtest.h>

#include <vector>

#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/game/team/team_rules.h"

namespace {

constexpr int32_t kEnemy = 1;
constexpr uint8_t kOwned = 1, kSeen = 2;

// Starts from a new save with all teams owned, so a test only has to take away the teams it wants
// unavailable.
class TeamRulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        save_new_game();
        for (int t = 0; t < kTeams; ++t) own(t, true);
    }
    static void own(int team, bool on) {
        // The owned bit is bit 0 and the deploy slot sits from bit 2 upwards, so an owned team
        // starts with no slot. Switching a team off clears the whole byte, slot included.
        save_ctx().enemy_marshal[team].flags = static_cast<uint8_t>(on ? kOwned | (kTeamDeployNone << 2) : 0);
        save_ctx().enemy_formation[team].marshal = static_cast<uint8_t>(on ? team : 57);
    }
};

TEST_F(TeamRulesTest, TheCursorStepsThroughBothOrdersAndSkipsTeamsThatCannotBeChosen) {
    struct Case {
        const char* what;
        std::vector<int> not_owned;
        // Teams 0 to 4 form the left column and 5 to 9 the right. Vertical steps follow 0, 1, 2
        // and so on to 9; sideways steps go row by row: 0, 5, 1, 6, 2, 7, 3, 8, 4, 9. So left from
        // 0 with 9 and 4 missing lands on 8.
        int from, dx, dy, expected;
    } cases[] = {
        {"down", {}, 3, 0, 1, 4},
        {"down wraps", {}, 9, 0, 1, 0},
        {"up wraps", {}, 0, 0, -1, 9},
        {"left from 0 goes to 9", {}, 0, -1, 0, 9},
        {"right from 0 goes to 5", {}, 0, 1, 0, 5},
        {"right from 5 goes to 1", {}, 5, 1, 0, 1},
        {"diagonal flips the column and steps the row", {}, 2, 1, 1, 8},
        {"diagonal wraps the row within the column", {}, 9, 1, 1, 0},
        {"down skips a team not owned", {4}, 3, 0, 1, 5},
        {"left skips in its own order", {9, 4}, 0, -1, 0, 8},
        {"only the current team: it stays", {0, 1, 2, 4, 5, 6, 7, 8, 9}, 3, 1, 0, 3},
        {"no team at all: it stays", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 6, 0, 1, 6},
    };
    for (const Case& c : cases) {
        // Each case removes teams, so ownership is rebuilt here; otherwise the removals would pile
        // up from case to case.
        SetUp();
        for (int t : c.not_owned) own(t, false);
        EXPECT_EQ(team_cursor_step(kEnemy, c.from, c.dx, c.dy), c.expected) << c.what;
    }
}

TEST_F(TeamRulesTest, DeploymentMasksFollowTheSideAndKeepLastTimesTeams) {
    // Ten teams give the mask 0x3FF; without bit 7 (0x80) it is 0x37F, which leaves nine teams.
    own(7, false);
    save_ctx().enemy_marshal[2].flags = kOwned | (3 << 2);  // deployed last time
    TeamDeploy d{};
    team_compute_deploy_rules(d, kEnemy, false);
    EXPECT_EQ(d.allowed_teams, 0x37F);
    EXPECT_EQ(d.required_teams, 0x37F);
    EXPECT_EQ(d.selected_teams, 0x37F);
    EXPECT_EQ(d.deploy_max, 9);
    EXPECT_EQ(marshal_get_slot(kEnemy, 2), kTeamDeployNone) << "every deploy slot is cleared";

    // The call above cleared this slot, so it is set again to show that a challenge ignores the
    // earlier deployment as well.
    save_ctx().enemy_marshal[2].flags = kOwned | (3 << 2);
    team_compute_deploy_rules(d, kEnemy, true);
    EXPECT_EQ(d.allowed_teams, 0x37F);
    EXPECT_EQ(d.required_teams, 0);
    EXPECT_EQ(d.selected_teams, 0) << "a challenge picks its one team by hand";
    EXPECT_EQ(d.deploy_max, 1);

    // Slots are handed out in ascending team order, counting only selected teams: 3 gets slot 0
    // and 8 gets slot 1.
    d.selected_teams = (1 << 3) | (1 << 8);
    team_deploy_selected(d, kEnemy);
    EXPECT_EQ(marshal_get_slot(kEnemy, 3), 0);
    EXPECT_EQ(marshal_get_slot(kEnemy, 8), 1);
}

class TeamSortTest : public ::testing::Test {
protected:
    void SetUp() override {
        save_new_game();
        // The table is indexed by monster id, so it needs an entry for every id, not just for the
        // monsters a test creates.
        stats_.assign(kMonsterIdCount, MonsterStats{});
        marshal_ = MarshalEntry{};
    }
    // A monster with a roster record, seen or not, and its cached values.
    void monster(uint16_t id, bool seen, uint8_t level, uint16_t hp, uint8_t aff0 = 0) {
        monster_flags[id] |= kMonsterHasRoster;
        RosterEntry* r = monster_roster_get(0, id);
        // A failed ASSERT leaves only this helper, not the calling test, but it does prevent the
        // writes through a null record.
        ASSERT_NE(r, nullptr);
        r->flags = seen ? kSeen : 0;
        stats_[id].level = level;
        stats_[id].hp = hp;
        stats_[id].aff[0] = aff0;
    }
    void TearDown() override { monster_flags_reset(); }
    // The result points into stats_ and marshal_, so neither may be replaced or resized while it
    // is in use.
    TeamSort sort(uint8_t k0, uint8_t k1, uint8_t k2) { return {{k0, k1, k2}, 0, stats_.data(), &marshal_}; }
    std::vector<MonsterStats> stats_;
    MarshalEntry marshal_{};
};

TEST_F(TeamSortTest, UnseenMonstersSortLastUnderAscendingAndDescendingKeys) {
    monster(10, true, 5, 100);
    // The lowest level and the highest HP would put 11 first under either key, so only its being
    // unseen can send it last.
    monster(11, false, 1, 999);
    monster(12, true, 3, 300);
    for (uint8_t key : {3, 4}) {
        std::vector<uint16_t> list = {11, 10, 12};
        team_sort_list(sort(key, key, key), list.data(), 3);
        EXPECT_EQ(list.back(), 11) << "key " << int(key);
    }
    std::vector<uint16_t> by_level = {10, 11, 12};
    team_sort_list(sort(3, 3, 3), by_level.data(), 3);
    EXPECT_EQ(by_level, (std::vector<uint16_t>{12, 10, 11}));
    std::vector<uint16_t> by_hp = {10, 11, 12};
    team_sort_list(sort(4, 4, 4), by_hp.data(), 3);
    EXPECT_EQ(by_hp, (std::vector<uint16_t>{12, 10, 11})) << "HP descends";
}

TEST_F(TeamSortTest, TiesFallToTheNextDistinctKey) {
    monster(20, true, 7, 100, 10);
    monster(21, true, 7, 200, 40);
    // The other affinity entries stay zero on both sides, so only this one adds to the distance.
    marshal_.aff[0] = 40;
    struct Case {
        uint8_t k0, k1, k2;
        // 1 means that 21 goes before 20, and 0 is a tie.
        int expected;  // team_compare(20, 21)
    } cases[] = {
        {3, 3, 3, 0},   // one key, compared once, ties
        {3, 4, 3, 1},   // HP descends: 21 first
        {3, 3, 8, 1},   // affinity distance: 21 is 0 from its marshal, 20 is 30
        {3, 8, 4, 1},
    };
    // The keys are printed without separators, so a failure labelled 338 is the case {3, 3, 8}.
    for (const Case& c : cases)
        EXPECT_EQ(team_compare(sort(c.k0, c.k1, c.k2), 20, 21), c.expected) << int(c.k0) << int(c.k1) << int(c.k2);
}

}  // namespace
