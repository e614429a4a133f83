// The table of environment switches: every name once, each with its help, read
// through the table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "platform/base/env_switches.h"

namespace {

using platform::EnvSwitch;

TEST(EnvSwitches, EveryNameIsAPortSwitchListedOnceWithHelp) {
    std::set<std::string> names;
    for (const platform::EnvSwitchInfo& s : platform::env_switch_table()) {
        EXPECT_EQ(std::string(s.name).rfind("PORT_", 0), 0u) << s.name;
        EXPECT_GT(std::string(s.help).size(), 10u) << s.name;
        EXPECT_TRUE(names.insert(s.name).second) << s.name << " is listed twice";
        EXPECT_EQ(&platform::env_switch_info(s.id), &s) << s.name;
    }
    EXPECT_EQ(names.size(), static_cast<size_t>(EnvSwitch::Count));
}

TEST(EnvSwitches, ReadsSetsAndTellsEmptyFromUnset) {
    unsetenv("PORT_DISPLAY_HZ");
    EXPECT_EQ(platform::env_switch(EnvSwitch::DisplayHz), nullptr);
    EXPECT_EQ(platform::env_switch_nonempty(EnvSwitch::DisplayHz), nullptr);

    platform::env_switch_set(EnvSwitch::DisplayHz, "");
    ASSERT_NE(platform::env_switch(EnvSwitch::DisplayHz), nullptr);
    EXPECT_STREQ(platform::env_switch(EnvSwitch::DisplayHz), "");
    EXPECT_EQ(platform::env_switch_nonempty(EnvSwitch::DisplayHz), nullptr);

    platform::env_switch_set(EnvSwitch::DisplayHz, "75");
    EXPECT_STREQ(std::getenv("PORT_DISPLAY_HZ"), "75");
    EXPECT_STREQ(platform::env_switch_nonempty(EnvSwitch::DisplayHz), "75");
    unsetenv("PORT_DISPLAY_HZ");
}

// A reader gets a value of its switch's form, the values the documents and tests
// use among them; any other value reads as if the switch were not set.
TEST(EnvSwitches, AValueNotOfItsSwitchsFormReadsAsUnset) {
    const struct {
        EnvSwitch which;
        const char* value;
        bool read;
    } cases[] = {
        {EnvSwitch::Mods, "0", true},          {EnvSwitch::Mods, "abc", false},
        {EnvSwitch::Mouse, "1", true},         {EnvSwitch::Mouse, "yes", false},
        {EnvSwitch::Audio, "x", false},        {EnvSwitch::DebugMenu, "2", false},
        {EnvSwitch::DisplayHz, "59.94", true}, {EnvSwitch::DisplayHz, "abc", false},
        {EnvSwitch::DisplayHz, "inf", false},  {EnvSwitch::GpuLoseAt, "150", true},
        {EnvSwitch::GpuLoseAt, "150x", false}, {EnvSwitch::GpuLoseAt, "-1", false},
        {EnvSwitch::Seed, "0x1234", true},     {EnvSwitch::Seed, "77", true},
        {EnvSwitch::Seed, "xyz", false},       {EnvSwitch::FlightSaveAt, "600", true},
        {EnvSwitch::FlightSaveAt, "s2+30", true}, {EnvSwitch::FlightSaveAt, "s2", true},
        {EnvSwitch::FlightSaveAt, "s2+x", false}, {EnvSwitch::FlightSaveAt, "abc", false},
        {EnvSwitch::WindowMinimized, "offscreen", true}, {EnvSwitch::WindowMinimized, "foo", false},
        {EnvSwitch::TraceMenuSound, "2", true},  {EnvSwitch::CrashDir, "/any/text", true},
        {EnvSwitch::PipelineWaitMs, "-5", true}, {EnvSwitch::PipelineWaitMs, "abc", false},
        {EnvSwitch::FramegenK, "99999999999", true}, {EnvSwitch::FramegenK, "n", false},
        {EnvSwitch::FramegenAlpha, "0.5", true}, {EnvSwitch::FramegenJumpScale, "a", false},
        {EnvSwitch::VsCamTest, "hold", true},    {EnvSwitch::VsCamTest, "swep", false},
        {EnvSwitch::VsViewTest, "alternate", true}, {EnvSwitch::VsViewTest, "mirrored", false},
        {EnvSwitch::FramegenKillVs, "12", true}, {EnvSwitch::FramegenKillVs, "twelve", false},
    };
    for (const auto& c : cases) {
        const char* name = platform::env_switch_info(c.which).name;
        SCOPED_TRACE(std::string(name) + "=" + c.value);
        platform::env_switch_set(c.which, c.value);
        if (c.read)
            EXPECT_STREQ(platform::env_switch(c.which), c.value);
        else
            EXPECT_EQ(platform::env_switch(c.which), nullptr);
        EXPECT_STREQ(platform::env_switch_raw(c.which), c.value);
        unsetenv(name);
    }
}

}  // namespace
