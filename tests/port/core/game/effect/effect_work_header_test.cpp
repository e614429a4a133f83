// The layout of the part-based effect modules' work header.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <iterator>

#include "port/core/src/game/effect/effect_work_header.h"

// Pins down the work header of the part-based effect modules: its byte layout, what a start
// resets, how the aim points are derived and what a tick answers. Apart from the layout test, each
// test fills a header with garbage, starts it and then sets points or finishes a tick. The start
// has to come first, since it zeroes the frame, progress, hit and end state that the later calls
// work from.
TEST(EffectWorkHeader, FieldsLieWhereThePartBasedModulesExpectThem) {
    struct Case {
        const char* field;
        size_t offset, size;
    };
// Expands to the three initialisers of a Case, so name, offset and size cannot come from different
// fields.
#define FIELD(name) #name, offsetof(EffectWorkHeader, name), sizeof(EffectWorkHeader::name)
    // Listed in memory order: the rows are paired by index with the expected table, and the gap
    // check relies on each field following the one before.
    const Case cases[] = {
        {FIELD(frame)},          {FIELD(actor_rows)},      {FIELD(target_rows)},     {FIELD(target_count)},
        {FIELD(actor_point)},    {FIELD(target_point)},    {FIELD(direction)},       {FIELD(progress_offset)},
        {FIELD(actor_point0)},   {FIELD(target_point0)},   {FIELD(direction0)},      {FIELD(module_values)},
        {FIELD(root_position)},  {FIELD(root_scale)},      {FIELD(root_rotation)},   {FIELD(view)},
        {FIELD(facing)},         {FIELD(root_modelview)},  {FIELD(progress)},        {FIELD(root_flags)},
        {FIELD(end_state)},      {FIELD(hit)},             {FIELD(unused)},
    };
#undef FIELD
    // Offset and size in bytes. Each offset is the sum of the row before: module_values at 140
    // with 384 bytes puts root_position at 524.
    const size_t expected[][2] = {
        {0, 4},    {4, 24},   {28, 24},  {52, 4},   {56, 12},  {68, 12},  {80, 12},  {92, 12},
        {104, 12}, {116, 12}, {128, 12}, {140, 384}, {524, 12}, {536, 12}, {548, 12}, {560, 48},
        {608, 48}, {656, 48}, {704, 4},  {708, 4},  {712, 4},  {716, 4},  {720, 60},
    };
    static_assert(std::size(cases) == std::size(expected));
    size_t end = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].offset, expected[i][0]) << cases[i].field;
        EXPECT_EQ(cases[i].size, expected[i][1]) << cases[i].field;
        EXPECT_EQ(cases[i].offset, end) << cases[i].field << " leaves a gap";  // no padding anywhere
        end = cases[i].offset + cases[i].size;
    }
    EXPECT_EQ(end, 780u);
    // The last field ends at 720 + 60 = 780, so an equal sizeof also rules out padding at the
    // tail.
    EXPECT_EQ(sizeof(EffectWorkHeader), 780u);
    // Part records follow the header inside a slot's 32 KiB area.
    EXPECT_LE(alignof(EffectWorkHeader), 32u);
}

namespace {

// Every byte is 0xCD, so a field the start skips can be told from one it sets to 0.
EffectWorkHeader garbage_header() {
    EffectWorkHeader header;
    std::memset(&header, 0xCD, sizeof(header));
    return header;
}

}  // namespace

TEST(EffectWorkHeader, TheStartResetsTheTemplateFieldsAndLeavesTheRest) {
    EffectWorkHeader header = garbage_header();
    effect_work_header_start(&header);
    EXPECT_EQ(header.frame, 0);
    EXPECT_EQ(header.progress, 0);
    EXPECT_EQ(header.end_state, 0u);
    EXPECT_EQ(header.hit, 0);
    EXPECT_EQ(header.root_scale.x, 1.0f);
    EXPECT_EQ(header.root_scale.y, 1.0f);
    EXPECT_EQ(header.root_scale.z, 1.0f);
    for (int32_t angle : header.root_rotation) EXPECT_EQ(angle, 0);
    EXPECT_EQ(header.module_values[0], 0xCD);  // the module's own values are its to set
    EXPECT_EQ(header.root_flags, static_cast<int32_t>(0xCDCDCDCD));
}

TEST(EffectWorkHeader, PointsKeepTheirFrameZeroCopiesAndFollowProgress) {
    EffectWorkHeader header = garbage_header();
    effect_work_header_start(&header);
    // The target point is the mean: (10 + 20 + 30) / 3 = 20, 6 / 3 = 2 and 3 / 3 = 1. The
    // direction is that mean minus the actor point (1, 2, 3), which gives (19, 0, -2).
    const Vec targets[] = {{10, 0, 0}, {20, 6, 0}, {30, 0, 3}};
    effect_work_header_set_points(&header, {1, 2, 3}, targets, 3);
    const Vec mean = {20, 2, 1};
    EXPECT_EQ(header.target_point.x, mean.x);
    EXPECT_EQ(header.target_point.y, mean.y);
    EXPECT_EQ(header.target_point.z, mean.z);
    EXPECT_EQ(header.direction.x, 19.0f);
    EXPECT_EQ(header.direction.y, 0.0f);
    EXPECT_EQ(header.direction.z, -2.0f);
    EXPECT_EQ(header.direction0.x, 19.0f);
    EXPECT_EQ(header.actor_point0.z, 3.0f);
    EXPECT_EQ(header.progress_offset.x, 0.0f);

    // A later tick moves the points and the offset; the frame-0 copies stay.
    header.frame = 1;
    // Full progress is 0x10000. With only the first target counted, the direction from (5, 2, 3)
    // to (10, 0, 0) is (5, -2, -3), and a quarter of it gives the offsets 1.25 and -0.5.
    header.progress = 0x4000;  // a quarter of the way
    effect_work_header_set_points(&header, {5, 2, 3}, targets, 1);
    EXPECT_EQ(header.direction.x, 5.0f);
    EXPECT_EQ(header.direction.y, -2.0f);
    EXPECT_EQ(header.progress_offset.x, 1.25f);
    EXPECT_EQ(header.progress_offset.y, -0.5f);
    EXPECT_EQ(header.actor_point0.x, 1.0f);
    EXPECT_EQ(header.target_point0.x, 20.0f);
    EXPECT_EQ(header.direction0.x, 19.0f);

    // Without a target the effect aims at its actor: no direction, no NaN.
    effect_work_header_set_points(&header, {7, 8, 9}, nullptr, 0);
    EXPECT_EQ(header.target_point.x, 7.0f);
    EXPECT_EQ(header.direction.x, 0.0f);
    EXPECT_EQ(header.progress_offset.z, 0.0f);
}

TEST(EffectWorkHeader, TheTickAnswersFromFrameCapHitAndEndState) {
    struct Case {
        int32_t frame, cap, hit;
        uint32_t end_state;
        int32_t hit_answer, answer, next_frame;
    };
    // The frame is advanced and the cap is tested first, then the hit, then the end state. Frame
    // 199 with cap 200 moves to 200 and goes on; frame 200 moves to 201 and answers 5, even with a
    // hit. The end state counts from 0x10000, so 0xFFFF still answers 0. Frame 0xFFFFFF plus 1
    // wraps to 0.
    const Case cases[] = {
        {0, 200, 0, 0, 3, 0, 1},
        {199, 200, 0, 0, 3, 0, 200},           // at the cap, not past it
        {200, 200, 0, 0, 3, 5, 201},           // past the cap
        {200, 200, 1, 0, 3, 5, 201},           // the cap beats a hit
        {10, 300, 1, 0, 3, 3, 11},
        {10, 300, 1, 0, 1, 1, 11},             // b007, b010 and b011 answer 1 for a hit
        {10, 300, 1, 0x10000, 3, 3, 11},       // a hit beats the end
        {10, 300, 0, 0x10000, 3, 5, 11},
        {10, 300, 0, 0xFFFF, 3, 0, 11},
        {0xFFFFFF, 0x7FFFFFFF, 0, 0, 3, 0, 0},  // frame wraps within 24 bits
    };
    for (const Case& c : cases) {
        EffectWorkHeader header = garbage_header();
        // The start zeroes frame, hit and end state, so the case's values have to be written after
        // it.
        effect_work_header_start(&header);
        header.frame = c.frame;
        header.hit = c.hit;
        header.end_state = c.end_state;
        EXPECT_EQ(effect_work_header_finish_tick(&header, c.cap, c.hit_answer), c.answer) << c.frame << " " << c.hit;
        EXPECT_EQ(header.frame, c.next_frame) << c.frame;
    }
}
