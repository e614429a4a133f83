// The test disc writer's arguments: help and a misspelt option are answered with
// the usage before anything is written, and no image appears under their names.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace {

struct ArgsCase {
    std::vector<std::string> args;
    int exit_code;
    bool usage_on_stdout;  // else on standard error
};

TEST(TestDiscWriterArgs, HelpAndUnknownOptionsAnswerWithTheUsageAndWriteNothing) {
    const ArgsCase cases[] = {
        {{"--help"}, 0, true},
        {{"-h"}, 0, true},
        {{"--tour", "--help"}, 0, true},
        {{"--tuor", "disc.iso"}, 2, false},
        {{"disc.iso", "--tuor"}, 2, false},
        {{"-x"}, 2, false},
        {{"one.iso", "two.iso"}, 2, false},
        {{}, 2, false},
    };
    for (const ArgsCase& c : cases) {
        const test_support::TempDir dir;
        std::vector<std::string> argv = {TALVOR_TESTDISC_PATH};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        test_support::ProgramOptions options;
        options.working_dir = dir.path();
        const test_support::ProgramResult r = test_support::run_program(argv, options);
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(r.exit_code, c.exit_code) << r.out << r.err;
        const std::string& usage_stream = c.usage_on_stdout ? r.out : r.err;
        EXPECT_NE(usage_stream.find("usage: talvor_testdisc [--tour] <image path>"), std::string::npos)
            << r.out << r.err;
        EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "the writer wrote a file";
    }
}

}  // namespace
