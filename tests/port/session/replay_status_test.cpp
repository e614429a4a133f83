// Where a playback says its series stands: the versus core's round, as the cover and the
// round card beside the banner say it, not the last round the playback started.
#include "port/src/session/replay_status.h"

#include <gtest/gtest.h>

#include "port/src/versus/versus_driver.h"
#include "port/src/versus/versus_driver_state.h"
#include "port/src/versus/versus_text.h"
#include "tests/port/session/versus_series_setup.h"
#include "tests/support/arena_fixture.h"
#include "tests/support/run_program.h"

namespace {

TEST(ReplayStatusRound, ThePlaybackStandsWhereItsSeriesStands) {
    ReplayStatus s;
    replay_status_round(3, &s);
    EXPECT_EQ(s.round, 3) << "without a series, the last round started";
    EXPECT_FALSE(s.round_is_next || s.series_over);

    ASSERT_NO_FATAL_FAILURE(session_test::queue_anna_against_bert("format = best_of 3\n"));
    const struct {
        VersusState state;
        int32_t round, shown;
        bool next, over;
    } cases[] = {
        {VersusState::Queued, 0, 1, true, false},
        {VersusState::RoundRunning, 1, 1, false, false},
        // Round 1's card shows and the cover says that round 2 is next.
        {VersusState::BetweenRounds, 1, 2, true, false},
        {VersusState::RoundStarting, 1, 2, false, false},
        {VersusState::Over, 2, 3, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        versus_driver().state = c.state;
        versus_driver().round = c.round;
        replay_status_round(1, &s);
        EXPECT_EQ(s.round, c.shown);
        EXPECT_EQ(s.round_is_next, c.next);
        EXPECT_EQ(s.series_over, c.over);
    }
    test_support::capture_stdout([] { versus_end_session(0); });
    test_support::clear_arenas();
}

}  // namespace
