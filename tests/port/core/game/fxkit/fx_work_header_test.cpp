// The layout of the part-based effect modules' work header.
#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>

#include "port/core/src/game/fxkit/fx_work_header.h"

// Compares the offset and size of each listed header field with a table of literal numbers, then
// checks that the fields follow one another without gaps and fill the whole struct. The two tables
// are matched by index, so a field that is added, moved or resized needs a matching change in
// both.
TEST(EffectWorkHeader, FieldsLieWhereThePartBasedModulesExpectThem) {
    struct Case {
        const char* field;
        size_t offset, size;
    };
#define FIELD(name) #name, offsetof(EffectWorkHeader, name), sizeof(EffectWorkHeader::name)
    const Case cases[] = {
        {FIELD(frame)},          {FIELD(actor_rows)},      {FIELD(target_rows)},     {FIELD(target_count)},
        {FIELD(actor_point)},    {FIELD(target_point)},    {FIELD(direction)},       {FIELD(progress_offset)},
        {FIELD(actor_point0)},   {FIELD(target_point0)},   {FIELD(direction0)},      {FIELD(module_values)},
        {FIELD(root_position)},  {FIELD(root_scale)},      {FIELD(root_rotation)},   {FIELD(view)},
        {FIELD(facing)},         {FIELD(root_modelview)},  {FIELD(progress)},        {FIELD(root_flags)},
        {FIELD(end_state)},      {FIELD(hit)},             {FIELD(unused)},
    };
#undef FIELD
    const size_t expected[][2] = {
        {0, 4},    {4, 24},   {28, 24},  {52, 4},   {56, 12},  {68, 12},  {80, 12},  {92, 12},
        {104, 12}, {116, 12}, {128, 12}, {140, 384}, {524, 12}, {536, 12}, {548, 12}, {560, 48},
        {608, 48}, {656, 48}, {704, 4},  {708, 4},  {712, 4},  {716, 4},  {720, 60},
    };
    // The loop indexes both tables with the count of the first, so a missing row has to stop the
    // build.
    static_assert(std::size(cases) == std::size(expected));
    size_t end = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].offset, expected[i][0]) << cases[i].field;
        EXPECT_EQ(cases[i].size, expected[i][1]) << cases[i].field;
        // For example, frame ends at 0 + 4 = 4, which is where actor_rows has to start.
        EXPECT_EQ(cases[i].offset, end) << cases[i].field << " leaves a gap";  // no padding anywhere
        end = cases[i].offset + cases[i].size;
    }
    EXPECT_EQ(end, 780u);
    // The last field ends at 720 + 60 = 780, so an equal sizeof rules out tail padding.
    EXPECT_EQ(sizeof(EffectWorkHeader), 780u);
    // Part records follow the header inside a slot's 32 KiB area.
    EXPECT_LE(alignof(EffectWorkHeader), 32u);
}
