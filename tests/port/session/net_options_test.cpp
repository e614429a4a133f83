// The --net-* options: each number's range, the simulated network's fields, and
// where the join code comes from.
#include "port/src/session/net_options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The pointers lead straight into the strings of `args`, so that vector must outlive the result
// and keep its strings unchanged. It is taken by non-const reference because argv needs writable
// characters. No closing null pointer is added: callers must pass a matching count.
std::vector<char*> argv_of(std::vector<std::string>& args) {
    std::vector<char*> out;
    for (auto& a : args) out.push_back(a.data());
    return out;
}

TEST(NetOptions, JoinCodeComesFromTheOptionOrTheEnvironment) {
    net_options_reset();
    setenv("PORT_NET_CODE", "from-env", 1);
    EXPECT_EQ(net_join_code(), "from-env") << "the code kept out of the process list";
    std::vector<std::string> args = {"qz", "--net-code", "given"};
    auto argv = argv_of(args);
    // Index of the option itself; entry 0 is the program name.
    int i = 1;
    EXPECT_EQ(net_parse_option(3, argv.data(), &i), 1);
    // The parser has moved from 1 to 2, the value it took, so a loop that adds one goes on with
    // the next option.
    EXPECT_EQ(i, 2);
    // The variable is still set here, so this shows that the option wins over the environment.
    EXPECT_EQ(net_join_code(), "given");
    // Both sources have to go before the last check: with the variable left set, a reset alone
    // would give "from-env" again, as at the start.
    unsetenv("PORT_NET_CODE");
    net_options_reset();
    EXPECT_EQ(net_join_code(), "");
}

TEST(NetOptions, NumbersAndSimulationAreChecked) {
    // A result of 1 means the option was taken, -1 that it was refused with `err` on stderr, and 0
    // that it is not one of these options, which prints nothing.
    struct Case {
        std::vector<std::string> args;
        int result;
        std::string err;
    };
    const Case cases[] = {
        {{"qz", "--net-host", "7777"}, 1, ""},
        {{"qz", "--net-host", "0"}, -1, "--net-host: expected a number from 1 to 65535, got '0'\n"},
        {{"qz", "--net-timeout", "12x"}, -1, "--net-timeout: expected a number from 100 to 600000, got '12x'\n"},
        {{"qz", "--net-sim", "lat=20,jitter=5,loss=10"}, 1, ""},
        {{"qz", "--net-sim", "loss=95"}, -1, "--net-sim: expected lat=<ms>,jitter=<ms>,loss=<0-90>, got 'loss=95'\n"},
        {{"qz", "--net-sim", "lat=-1"}, -1, "--net-sim: expected lat=<ms>,jitter=<ms>,loss=<0-90>, got 'lat=-1'\n"},
        {{"qz", "--net-sim", "jitter=-5"}, -1, "--net-sim: expected lat=<ms>,jitter=<ms>,loss=<0-90>, got 'jitter=-5'\n"},
        // Numbers too big for the field are refused, not read as what they wrap to (here 5).
        {{"qz", "--net-sim", "loss=4294967301"}, -1,
         "--net-sim: expected lat=<ms>,jitter=<ms>,loss=<0-90>, got 'loss=4294967301'\n"},
        {{"qz", "--net-sim", "lat=99999999999999999999"}, -1,
         "--net-sim: expected lat=<ms>,jitter=<ms>,loss=<0-90>, got 'lat=99999999999999999999'\n"},
        // Unknown fields, fields without their number and text after one are refused.
        {{"qz", "--net-sim", "latency=200"}, -1,
         "--net-sim: expected lat=<ms>,jitter=<ms>,loss=<0-90>, got 'latency=200'\n"},
        {{"qz", "--net-sim", "lat=abc"}, -1, "--net-sim: expected lat=<ms>,jitter=<ms>,loss=<0-90>, got 'lat=abc'\n"},
        {{"qz", "--net-sim", "loss="}, -1, "--net-sim: expected lat=<ms>,jitter=<ms>,loss=<0-90>, got 'loss='\n"},
        {{"qz", "--net-sim", "loss=5x"}, -1, "--net-sim: expected lat=<ms>,jitter=<ms>,loss=<0-90>, got 'loss=5x'\n"},
        {{"qz", "--net-delay", "4294967301"}, -1, "--net-delay: expected a number from 1 to 8, got '4294967301'\n"},
        {{"qz", "--net-host"}, -1, "--net-host needs a value\n"},
        {{"qz", "--netx", "1"}, 0, ""},
    };
    // Each row is copied because the table is const and argv_of needs strings it can point into
    // for writing.
    for (auto c : cases) {
        // Without this, what an accepted row stored would still be there for the rows after it.
        net_options_reset();
        auto argv = argv_of(c.args);
        int i = 1;
        testing::internal::CaptureStderr();
        // The count comes from the row, not a fixed 3: the row with "--net-host" alone passes 2,
        // which is how the missing value shows.
        EXPECT_EQ(net_parse_option(static_cast<int>(argv.size()), argv.data(), &i), c.result) << c.args[1];
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err);
    }
    // Only the last row's effect is left after its reset, so this says that an option not taken,
    // "--netx", requests no session.
    EXPECT_EQ(net_session_requested(), 0);
}

TEST(NetOptions, SimulationFieldsComeInAnyOrderAndMissingOnesAreZero) {
    const struct {
        const char* value;
        int latency, jitter, loss;
    } cases[] = {
        {"loss=5", 0, 0, 5},
        {"jitter=7,loss=0,lat=30", 30, 7, 0},
    };
    for (const auto& c : cases) {
        net_options_reset();
        std::vector<std::string> args = {"qz", "--net-sim", c.value};
        auto argv = argv_of(args);
        int i = 1;
        // Stops the test on a refusal, since the fields read below would then say nothing about
        // this row.
        ASSERT_EQ(net_parse_option(3, argv.data(), &i), 1) << c.value;
        const NetCommandLine& n = net_command_line();
        // Kept apart from the numbers, as a field of 0 can be given or left out: "loss=5" leaves
        // latency and jitter at 0.
        EXPECT_TRUE(n.sim_given);
        EXPECT_EQ(n.sim_latency, c.latency) << c.value;
        EXPECT_EQ(n.sim_jitter, c.jitter) << c.value;
        EXPECT_EQ(n.sim_loss, c.loss) << c.value;
    }
    // The options are shared by the whole process, so the simulated network must not stay on for
    // later tests.
    net_options_reset();
}

}  // namespace
