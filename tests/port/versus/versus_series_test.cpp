/*
 * Checks how a versus series is decided from a run of round results. Most tests build a rule set
 * with rules(), feed a string of winners through play() and compare the series it returns. The
 * rules are not taken from the series: each test hands the same rule set to versus_may_change()
 * again when it asks who may change. The last tests forfeit a running series and check which
 * reason is given for a round's end.
 */
#include "port/src/versus/versus_series.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The set starts zeroed, so fields without a parameter here stay 0. The casts cut each number to a
// byte: 255 is the largest that survives.
VersusRules rules(VersusFormat format, int rounds, int draw_replays, int changes) {
    VersusRules r{};
    r.format = static_cast<uint8_t>(format);
    r.rounds = static_cast<uint8_t>(rounds);
    r.draw_replays = static_cast<uint8_t>(draw_replays);
    r.changes = static_cast<uint8_t>(changes);
    return r;
}

// Plays rounds given as winners: '0', '1' or 'd' for a draw.
VersusSeries play(const VersusRules& r, const std::string& winners) {
    VersusSeries s;
    // Must run before the first round is added, since the series is declared without an initial
    // value.
    versus_series_init(&s);
    for (char w : winners) {
        VersusRoundResult result{};
        // Digits become the side's index, '1' - '0' = 1. A letter other than 'd' is not refused
        // and would give a meaningless winner.
        result.winner = w == 'd' ? kVersusDraw : static_cast<uint8_t>(w - '0');
        versus_series_add_round(&r, &s, &result);
    }
    return s;
}

constexpr auto kRunning = static_cast<uint8_t>(VersusSeriesState::Running);
constexpr auto kWon = static_cast<uint8_t>(VersusSeriesState::Won);
constexpr auto kDrawn = static_cast<uint8_t>(VersusSeriesState::Drawn);

TEST(VersusSeries, FormatsDecideOnTheirWins) {
    struct Case {
        const char* name;
        VersusRules rules;
        const char* winners;
        uint8_t state, winner, counted, draws_for_nobody;
    };
    // In "0dd1" the first draw is played again and not counted, the second uses up draw_replays 1
    // and counts for nobody, and the last round makes it 1-1. That is 3 counted rounds with nobody
    // ahead, so the series is drawn. In "1011" side 1 has its third win of five at the fourth
    // round, so the fifth is not needed. In "10000" the later rounds leave the winner and the
    // count as they were.
    const Case cases[] = {
        {"single: one round decides", rules(VersusFormat::Single, 1, 1, 0), "1", kWon, 1, 1, 0},
        {"best of 3 goes on after 1-0", rules(VersusFormat::BestOf, 3, 1, 0), "0", kRunning, kVersusNobody, 1, 0},
        {"best of 3 won 2-0", rules(VersusFormat::BestOf, 3, 1, 0), "00", kWon, 0, 2, 0},
        {"a draw played again, then one for nobody, then 1-1: drawn", rules(VersusFormat::BestOf, 3, 1, 0), "0dd1",
         kDrawn, kVersusNobody, 3, 1},
        {"draw_replays 0 counts a draw at once", rules(VersusFormat::BestOf, 3, 0, 0), "d", kRunning, kVersusNobody,
         1, 1},
        {"first to 2 won 2-1", rules(VersusFormat::FirstTo, 2, 1, 1), "010", kWon, 0, 3, 0},
        {"best of 5 at 3-1", rules(VersusFormat::BestOf, 5, 0, 0), "1011", kWon, 1, 4, 0},
        {"best of 2 at 1-1 is drawn", rules(VersusFormat::BestOf, 2, 0, 0), "01", kDrawn, kVersusNobody, 2, 0},
        {"nothing counts once decided", rules(VersusFormat::Single, 1, 0, 0), "10000", kWon, 1, 1, 0},
    };
    for (const Case& c : cases) {
        const VersusSeries s = play(c.rules, c.winners);
        EXPECT_EQ(s.state, c.state) << c.name;
        EXPECT_EQ(s.winner, c.winner) << c.name;
        EXPECT_EQ(s.counted, c.counted) << c.name;
        EXPECT_EQ(s.draws_for_nobody, c.draws_for_nobody) << c.name;
    }
}

TEST(VersusSeries, AReplayedDrawIsStoredButNotCounted) {
    const VersusRules r = rules(VersusFormat::BestOf, 3, 1, 0);
    const VersusSeries s = play(r, "0d");
    EXPECT_EQ(s.played, 2);
    EXPECT_EQ(s.stored, 2);
    EXPECT_EQ(s.counted, 1);
    // Index 1 is the draw: it keeps its place in the results, marked as not counting.
    EXPECT_EQ(s.results[1].counts, 0);
    EXPECT_EQ(s.again_in_a_row, 1);
    // Nobody may change before the draw is played again.
    EXPECT_FALSE(versus_may_change(&s, &r, 0));
    EXPECT_FALSE(versus_may_change(&s, &r, 1));
}

TEST(VersusSeries, FirstToEndsAfter99CountedRounds) {
    const VersusRules r = rules(VersusFormat::FirstTo, 99, 0, 0);
    // With draw_replays 0 each draw counts at once, so 98 draws and one win make 99 counted
    // rounds. Side 0 then wins with a single win, far from the 99 the format asks for.
    std::string rounds(98, 'd');
    rounds += '0';
    const VersusSeries s = play(r, rounds);
    EXPECT_EQ(s.state, kWon);
    EXPECT_EQ(s.winner, 0);
    EXPECT_EQ(s.stored, 99);
}

TEST(VersusSeries, StoredResultsStopAt128WhileCountingGoesOn) {
    // 200 draws stay below the 255 replays allowed, so none counts and the 99-round end is not
    // reached.
    const VersusRules r = rules(VersusFormat::FirstTo, 99, 255, 0);
    const VersusSeries s = play(r, std::string(200, 'd'));
    EXPECT_EQ(s.played, 200);
    EXPECT_EQ(s.stored, kVersusStoredRounds);
    EXPECT_EQ(s.state, kRunning);
}

TEST(VersusSeries, WhoMayChangeFollowsTheRules) {
    struct Case {
        const char* name;
        int changes;
        const char* winners;
        bool may[2];
    };
    const Case cases[] = {
        {"everybody before the first round", 2, "", {true, true}},
        {"changes both", 0, "0", {true, true}},
        {"changes loser: the loser of side 0's win", 1, "0", {false, true}},
        {"changes loser: after a counted draw nobody", 1, "0d", {false, false}},
        {"changes none", 2, "1", {false, false}},
        {"nobody once decided", 0, "00", {false, false}},
    };
    for (const Case& c : cases) {
        // draw_replays is 0 so that the draw in "0d" counts. Were it to be played again, nobody
        // could change for that reason alone, and the loser rule would go untested.
        const VersusRules r = rules(VersusFormat::BestOf, 3, 0, c.changes);
        const VersusSeries s = play(r, c.winners);
        for (int p = 0; p < 2; ++p) EXPECT_EQ(versus_may_change(&s, &r, p) != 0, c.may[p]) << c.name << ", player " << p;
    }
}

TEST(VersusSeries, AForfeitEndsTheSeriesForTheOtherPlayer) {
    const VersusRules r = rules(VersusFormat::BestOf, 3, 0, 0);
    VersusSeries s = play(r, "1");
    versus_series_forfeit(&s, 5);  // not a player
    EXPECT_EQ(s.state, kRunning);
    versus_series_forfeit(&s, 0);
    EXPECT_EQ(s.state, static_cast<uint8_t>(VersusSeriesState::Forfeited));
    EXPECT_EQ(s.forfeiter, 0);
    EXPECT_EQ(s.winner, 1);
    // Player 1 has won, yet a decided series lets not even the winner change.
    EXPECT_FALSE(versus_may_change(&s, &r, 1));
    versus_series_forfeit(&s, 1);  // already decided
    EXPECT_EQ(s.forfeiter, 0);
}

TEST(VersusSeries, TheReasonIsTheFirstRuleThatApplies) {
    struct Case {
        uint8_t fled[2], standing[2];
        bool stalemate;
        VersusEndReason reason;
    };
    // The cases overlap so that the order shows: the first also has the stalemate flag set, and
    // the second would be NoneCanAct without it. Only then do the standing counts decide: both
    // above zero, both zero, or one zero.
    const Case cases[] = {
        {{0, 1}, {3, 3}, true, VersusEndReason::Fled},
        {{0, 0}, {2, 1}, true, VersusEndReason::StalemateCap},
        {{0, 0}, {2, 1}, false, VersusEndReason::NoneCanAct},
        {{0, 0}, {0, 0}, false, VersusEndReason::AllDown},
        {{0, 0}, {0, 2}, false, VersusEndReason::OneSideDown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(versus_reason_of(c.fled, c.standing, c.stalemate), static_cast<uint8_t>(c.reason));
    EXPECT_STREQ(versus_reason_text(3), "a side fled and conceded");
    // A number without a reason still gives a printable text.
    EXPECT_STREQ(versus_reason_text(9), "?");
}

}  // namespace
