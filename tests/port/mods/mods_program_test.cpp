// talvor_qz with a mods folder on the test disc: the scan's refusals, the install
// summary, and mods switched off for one run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/disc_fixture.h"
#include "tests/support/mod_folder.h"
#include "tests/support/run_program.h"

namespace {

class ModsProgram : public test_support::ProgramTest {
protected:
    test_support::ProgramResult run(std::vector<std::string> args, test_support::ProgramOptions options = {}) {
        options.timeout_seconds = 90;
        args.insert(args.begin(), {"--frames", "3", "--disc", dir_.file("qz.iso"), "--mods-dir", mods_.path()});
        return test_support::run_talvor(std::move(args), data_dir(), options);
    }
    static bool contains(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }
    test_support::ModsFolder mods_;
};

TEST_F(ModsProgram, InstallsTheModsOfTheFolderAndSaysWhatItRefused) {
    disc_test::write_disc(dir_.file("qz.iso"));
    mods_.put("grass/mod.ini", "name = Grass\nrequires = ghost\n");
    mods_.put("grass/files/extra/readme.txt", "hello");
    mods_.put("grass/files/sd_intr/SECTL.MRG/7.bin", std::string(256, 'x'));
    mods_.put("grass/files/sd_intr/SECTL.MRG/8.bin", std::string(257, 'x'));
    mods_.folder("quiet/data");

    test_support::ProgramResult r = run({});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "[mods] grass: warning: requires \"ghost\", which is not installed")) << r.out;
    EXPECT_TRUE(contains(r.out, "[mods] grass: refused: files/sd_intr/SECTL.MRG/8.bin: 257 bytes do not fit record 8"))
        << r.out;
    EXPECT_TRUE(contains(r.out, "[mods] 2 mod(s) in " + mods_.path() +
                                    ": 2 enabled; 1 whole-file override(s), 1 record override(s), 0 data edit(s), 0 "
                                    "text edit(s), 0 conflict(s), 1 refused\n[mods]   1. grass\n[mods]   2. quiet\n"))
        << r.out;

    test_support::ProgramResult off = run({"--no-mods"});
    EXPECT_EQ(off.exit_code, 0) << off.err;
    EXPECT_TRUE(contains(off.out, "[mods] off (--no-mods, PORT_MODS=0 or mods.enabled): the game runs as on the disc\n"))
        << off.out;
    EXPECT_FALSE(contains(off.out, "[mods] grass")) << off.out;
}

}  // namespace
