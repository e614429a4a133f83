// --help lists every environment switch with its help, and no source file but the
// switch table names a switch it reads (the trace channels read theirs from their table).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/base/env_switches.h"
#include "port/src/app/command_line.h"
#include "platform/base/trace_channels.h"

namespace {

// The two leading spaces and the space after the name tie the match to a whole entry at the start
// of a line, so a switch whose name begins another's is not found in that one. The help must run
// to the end of its line.
bool lists(const std::string& usage, const char* name, const char* help) {
    return usage.find(std::string("\n  ") + name + " ") != std::string::npos &&
           usage.find(std::string(help) + "\n") != std::string::npos;
}

TEST(UsageText, ListsEverySwitchWithItsHelp) {
    // lists() wants a newline after the help, so one is added for an entry on the last line.
    const std::string usage = std::string(port_usage_text()) + "\n";
    for (const platform::EnvSwitchInfo& s : platform::env_switch_table())
        EXPECT_TRUE(lists(usage, s.name, s.help)) << s.name;
    for (int32_t c = 0; c < kTraceChannels; ++c) {
        const TraceChannelInfo* channel = trace_channel_info(c);
        EXPECT_TRUE(lists(usage, channel->variable, channel->help)) << channel->variable;
    }
    EXPECT_NE(usage.find("\n  PORT_<KEY>"), std::string::npos);
}

TEST(UsageText, SwitchesAreReadOnlyThroughTheirTables) {
    namespace fs = std::filesystem;
    const fs::path root = TALVOR_SOURCE_DIR;
    // The walk yields paths that begin with root / layer, so this one compares equal without being
    // made canonical.
    const fs::path allowed[] = {root / "platform/base/env_switches.cpp"};
    for (const char* layer : {"platform", "port"}) {
        for (const auto& entry : fs::recursive_directory_iterator(root / layer)) {
            const fs::path& path = entry.path();
            if (path.extension() != ".cpp" && path.extension() != ".h") continue;
            if (std::find(std::begin(allowed), std::end(allowed), path) != std::end(allowed)) continue;
            std::ifstream file(path);
            std::stringstream text;
            text << file.rdbuf();
            // Only a literal name in the call matches; a name passed in a variable, as from a
            // table, does not.
            EXPECT_EQ(text.str().find("getenv(\"PORT_"), std::string::npos) << path;
        }
    }
}

}  // namespace
