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

}  // namespace
