// The playback's close of the running round at the recording's end: the round ends as the
// recorder's session ended it, whichever side left it.
#include <gtest/gtest.h>

#include "port/src/session/replay_hooks.h"
#include "port/src/versus/versus_driver.h"
#include "port/src/versus/versus_driver_state.h"
#include "port/src/versus/versus_text.h"
#include "tests/port/session/versus_series_setup.h"
#include "tests/support/arena_fixture.h"
#include "tests/support/run_program.h"

namespace {

constexpr int kRecorder = 1;  // the guest recorded; Anna (0) is the other side

TEST(ReplayRoundClose, TheRoundEndsAsTheRecordersSessionEndedItWhicheverSideLeft) {
    // Each value of `decided` is paired with both leavers: the verdict alone picks Won with 1
    // round played or Forfeited with 0, and the leaver matters only as the forfeiter.
    struct Case {
        const char* what;
        int leaver;
        bool decided;
        VersusSeriesState series;
        int played;
    } cases[] = {
        {"the recorder left after the verdict", kRecorder, true, VersusSeriesState::Won, 1},
        {"the other side left after the verdict", kRecorder ^ 1, true, VersusSeriesState::Won, 1},
        {"the other side left before the verdict", kRecorder ^ 1, false, VersusSeriesState::Forfeited, 0},
        {"the recorder left before the verdict", kRecorder, false, VersusSeriesState::Forfeited, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        session_test::queue_anna_against_bert("");  // a one-round series
        // The driver is put by hand into the middle of round 1, on top of the series just queued,
        // so no battle has to run.
        VersusDriver& d = versus_driver();
        d.state = VersusState::RoundRunning;
        d.round = 1;
        d.battle_seen = true;
        // In a one-round series a verdict on the round also settles the series, so both flags move
        // together.
        d.result_reached = d.result_ends_series = c.decided;
        const std::string out = test_support::capture_stdout([&] {
            // The leaving comes first, so the close finds a round that one side has already left.
            versus_forfeit(c.leaver, 0);
            replay_close_round_at_end(kRecorder);
        });
        VersusStatus core{};
        versus_get_status(&core);
        // The checks below read through this pointer, so a missing series must stop the test.
        ASSERT_NE(core.series, nullptr);
        EXPECT_EQ(core.state, static_cast<uint8_t>(VersusState::Over)) << out;
        EXPECT_EQ(core.series->state, static_cast<uint8_t>(c.series)) << out;
        EXPECT_EQ(core.series->played, c.played) << out;
        // Row three expects forfeiter 0 and row four expects 1; a won series has no forfeiter to
        // compare.
        if (!c.decided) {
            EXPECT_EQ(core.series->forfeiter, c.leaver) << out;
        }
        // Ends this row's session before the next one queues its own; the capture keeps its output
        // out of the test log.
        test_support::capture_stdout([] { versus_end_session(0); });
    }
    test_support::clear_arenas();
}

}  // namespace
