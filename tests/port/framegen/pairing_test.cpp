// Pairing's assignment and instance matching on costs and tables a real stream can bring.
#include "port/src/framegen/pairing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "port/src/framegen/stream_walk.h"
#include "port/src/selftest/framegen_stream.h"

namespace {

TEST(Assignment, CostsThatAreNoNumberCountAsTheLargestAndEndTheSearch) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // A write of infinities in both ticks gives inf - inf: a cost that is no number.
    const struct {
        const char* what;
        int rows, cols;
        double cost[6];
        int expected[3];
    } cases[] = {
        {"no number beside one real cost", 2, 2, {nan, nan, 1.0, nan}, {1, 0}},
        {"more rows than columns", 3, 2, {nan, 2.0, nan, nan, 1.0, nan}, {1, -1, 0}},
        {"an endless low cost", 2, 2, {-inf, 1.0, 1.0, 5.0}, {0, 1}},
    };
    for (const auto& c : cases) {
        int column[3] = {7, 7, 7};
        const double total = framegen_min_cost_assignment(c.cost, c.rows, c.cols, column);
        for (int r = 0; r < c.rows; ++r) EXPECT_EQ(column[r], c.expected[r]) << c.what << ", row " << r;
        EXPECT_FALSE(std::isnan(total)) << c.what;
    }
}

void draw_at(fgtest_stream* s, double x, uint16_t mesh) {
    float m[12];
    fgtest_matrix(m, 0, 0, 0, 1, 1, 1, x, 0, -30);
    fgtest_stream_position_matrix(s, 0, m);
    fgtest_stream_draw(s, mesh, 4);
}

// Three of one model, two of another, then a lone one; the same in both ticks.
void walk(FramegenTick* tick, fgtest_stream* s) {
    fgtest_stream_reset(s);
    for (int k = 0; k < 3; ++k) draw_at(s, 4.0 * k, 100);
    for (int k = 0; k < 2; ++k) draw_at(s, 20.0 + 4.0 * k, 200);
    draw_at(s, 40, 300);
    fgtest_stream_draw_done(s);
    tick->stream.assign(s->bytes, s->bytes + s->count);
    tick->recorded_length = tick->replay_length = s->count;
    tick->walked = framegen_walk_stream(tick, tick->stream.data(), s->count);
    tick->complete = 1;
    framegen_build_runs(tick);
}

TEST(InstanceMatching, GroupsWhoseSetHashesMeetByChanceAreDecidedApart) {
    static fgtest_stream a, b;
    FramegenTick prev{}, cur{};
    walk(&prev, &a);
    walk(&cur, &b);
    ASSERT_EQ(cur.groups.size(), 3u);
    ASSERT_EQ(cur.groups[0].count, 3);
    ASSERT_EQ(cur.groups[1].count, 2);
    // Block patterns whose set hashes are equal although the groups' run counts differ.
    cur.groups[0].pattern = 0xD8317A04u;
    prev.groups[0].pattern = 0x71908580u;
    cur.groups[1].pattern = 0x6CD72A56u;
    prev.groups[1].pattern = 0x94E28C4Eu;
    FramegenInstanceStats stats{};
    EXPECT_EQ(framegen_match_instances(&cur, nullptr, prev, &stats), 5);
    EXPECT_EQ(stats.sets, 2);
    const FramegenRun& lone = cur.runs[cur.group_runs[cur.groups[2].first]];
    EXPECT_EQ(lone.matched, 0) << "the lone model's run belongs to no set";
    for (int g = 0; g < 2; ++g)
        for (int p = 0; p < cur.groups[g].count; ++p) {
            const FramegenRun& run = cur.runs[cur.group_runs[cur.groups[g].first + p]];
            EXPECT_EQ(run.decision, kMatchUnchanged) << "group " << g << " place " << p;
            EXPECT_EQ(run.matched_run, prev.group_runs[prev.groups[g].first + p]);
        }
}

}  // namespace
