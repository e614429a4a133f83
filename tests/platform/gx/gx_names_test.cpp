// GX enumeration names in messages, and the component tables' refusals naming
// the enumerations they refuse.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "platform/gx/gx_names.h"
#include "platform/gx/vertex_components.h"

namespace {

// The cases sit at the edges of the named ranges: attribute 25 has a name, 26 falls back to the
// type and number, and 255 is named again. Count 0 lists four names because its meaning depends on
// the attribute. The last two check that padding applies to the whole name: 11 characters in a
// width of 20 get 9 spaces.
TEST(GxNames, NamesAndFallbacks) {
    using namespace platform::gx;
    const struct {
        std::string got, expected;
    } cases[] = {
        {attr_name(9), "GX_VA_POS"},
        {attr_name(25), "GX_VA_NBT"},
        {attr_name(255), "GX_VA_NULL"},
        {attr_name(26), "GXAttr(26)"},
        {comp_type_name(5), "GX_RGBA8"},
        {comp_type_name(6), "GXCompType(6)"},
        {comp_cnt_name(0), "GX_POS_XY|GX_NRM_XYZ|GX_CLR_RGB|GX_TEX_S"},
        {comp_cnt_name(3), "GXCompCnt(3)"},
        {attr_type_name(3), "GX_INDEX16"},
        {attr_type_name(5), "GXAttrType(5)"},
        {channel_name(255), "GX_COLOR_NULL"},
        {tlut_format_name(3), "GXTlutFmt(3)"},
        {fmt::format("[{:>20}]", channel_name(4)), "[         GX_COLOR0A0]"},
        {fmt::format("[{:<{}}]", attr_type_name(1), 12), "[GX_DIRECT   ]"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
}

// The same type number 1 is 3 bytes for a colour but 1 for a position, so the attribute must pick
// the table.
TEST(GxNames, ComponentTables) {
    using namespace platform::gx;
    EXPECT_EQ(comp_type_size(11, 1), 3);  // GX_VA_CLR0, RGB8
    EXPECT_EQ(comp_type_size(9, 1), 1);   // GX_VA_POS, S8
    EXPECT_EQ(comp_type_size(4, 200), 1);  // GX_VA_TEX3MTXIDX, any type
    EXPECT_EQ(comp_cnt_count(10, 2), 9);
    EXPECT_EQ(comp_cnt_count(12, 7), 1);
    EXPECT_EQ(color_channel_index(5), 1u);
}

TEST(GxNamesDeathTest, RefusalsNameTheEnumerations) {
    using namespace platform::gx;
    EXPECT_DEATH(comp_type_size(9, 5), "comp_type_size: Unsupported component type GX_RGBA8");
    // The message is matched as a regular expression; unescaped bars would let any one of the
    // names match.
    EXPECT_DEATH(comp_cnt_count(25, 0),
                 "comp_cnt_count: Unsupported attr/cnt GX_VA_NBT GX_POS_XY\\|GX_NRM_XYZ\\|GX_CLR_RGB\\|GX_TEX_S");
    EXPECT_DEATH(color_channel_index(6), "unimplemented color channel GX_COLOR_ZERO");
}

}  // namespace
