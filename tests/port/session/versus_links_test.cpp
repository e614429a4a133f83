// The links the start-up installs into versus play: what it asks of replays
// answers from the --replay option.
#include "port/src/session/versus_links.h"

#include <gtest/gtest.h>

#include <string>

#include "port/src/input/input.h"
#include "port/src/replay/replay_options.h"
#include "port/src/versus/versus_online.h"

namespace {

TEST(VersusLinks, VersusPlaySeesAReplayPlayedFromTheCommandLine) {
    const VersusOnline before = versus_online();
    replay_options_reset();
    versus_links_install();
    EXPECT_EQ(versus_online().replay_playing(), 0);
    std::string args[] = {"qz", "--replay", "match.qzreplay"};
    char* argv[] = {args[0].data(), args[1].data(), args[2].data()};
    int i = 1;
    ASSERT_EQ(replay_parse_option(3, argv, &i), 1);
    EXPECT_EQ(versus_online().replay_playing(), 1);
    replay_options_reset();
    input_set_pad_read_step(nullptr);
    versus_set_online(before);
}

}  // namespace
