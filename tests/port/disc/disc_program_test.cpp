// talvor_qz with small disc images: the disc lines of a start, the refusal of a disc
// of another region and the --verify-disc tool mode, each with its exit code. Runs
// that start the SDK layer open their window on a private Xvfb.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/disc_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/xvfb.h"
#include "tools/testdisc/test_disc.h"

namespace {

using disc_test::write_disc;
using test_support::ProgramOptions;
using test_support::ProgramResult;
using test_support::run_program;
using test_support::TempDir;

class DiscProgram : public test_support::ProgramTest {
protected:
    ProgramResult run(std::vector<std::string> args, ProgramOptions options = {}) {
        test_support::on_null_device_unpaced(options);
        options.timeout_seconds = 60;
        return test_support::run_talvor(std::move(args), data_dir(), options);
    }
    static bool contains(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }
};
TALVOR_PROGRAM_SUITE(DiscProgram);

TEST_F(DiscProgram, TheUsaDiscStartsTheGameAndOthersAreRefused) {
    write_disc(dir_.file("qz.iso"));
    write_disc(dir_.file("eu.iso"), {.game_code = "GQWP"});

    ProgramResult good = run({"--frames", "3", "--disc", dir_.file("qz.iso")});
    EXPECT_EQ(good.exit_code, 0) << good.err;
    EXPECT_TRUE(contains(good.out, "[disc] " + dir_.file("qz.iso") + " (from the command line (--disc))\n"))
        << good.out;

    ProgramOptions env;
    env.env_set.emplace("TALVOR_DISC", dir_.file("eu.iso"));
    ProgramResult refused = run({"--frames", "3"}, env);
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_TRUE(contains(refused.err, "This disc is GQWPZ9, the European version; only the USA version (GQWEZ9) is "
                                      "supported.\n"))
        << refused.err;
    EXPECT_FALSE(contains(refused.out, "[disc] " + dir_.file("eu.iso"))) << "a refused image is not remembered";
}

TEST_F(DiscProgram, AnInteractiveStartTakesTheDialogsAnswerAndSavesIt) {
    write_disc(dir_.file("qz.iso"));
    ProgramOptions options;
    options.env_set.emplace("PORT_DISC_DIALOG", dir_.file("qz.iso"));
    ProgramResult r = run({"--frames", "3"}, options);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "[disc] " + dir_.file("qz.iso") + " (from picked at this start (saved as disc.path))\n"
                                "[disc] disc.path = " + dir_.file("qz.iso") + " (written to " +
                                dir_.file("data") + "/talvor_qz.ini)\n"))
        << r.out;

    ProgramResult next = run({"--frames", "3"});
    EXPECT_EQ(next.exit_code, 0) << next.err;
    EXPECT_TRUE(contains(next.out, "[disc] " + dir_.file("qz.iso") + " (from the setting disc.path)\n")) << next.out;
}

// Without a retail digest to compare with, the verdict is a code of its own that
// blames no image; the digests go to the hash cache, so that the mod manager's
// check of the same image needs no second pass.
TEST_F(DiscProgram, VerifyDiscReportsTheHeaderAndStoresTheDigests) {
    write_disc(dir_.file("qz.iso"));
    write_disc(dir_.file("eu.iso"), {.game_code = "GQWP"});
    ProgramResult usa = run({"--verify-disc", "--disc", dir_.file("qz.iso")});
    EXPECT_EQ(usa.exit_code, 6) << usa.err;
    EXPECT_TRUE(contains(usa.out, "[disc] header: GQWEZ9 (the USA version)\n[disc] verify: 100%\n[disc] SHA-256 "))
        << usa.out;
    EXPECT_TRUE(contains(usa.out, "[disc] verify: NOT COMPARED: The disc image was read to the end (SHA-1 ")) << usa.out;
    EXPECT_FALSE(contains(usa.out, "Warning")) << usa.out;
    const size_t sha_at = usa.out.find("[disc] SHA-256 ");
    ASSERT_NE(sha_at, std::string::npos);
    const std::string sha256 = usa.out.substr(sha_at + 15, 64);
    const std::string cache = test_support::read_text_file(dir_.file("data/cache/hash_cache.txt"));
    EXPECT_TRUE(contains(cache, dir_.file("qz.iso"))) << cache;
    EXPECT_TRUE(contains(cache, sha256)) << cache;

    // Verifying comes before dumping: with both asked for, nothing is dumped.
    ProgramResult both = run({"--verify-disc", "--dump-data", dir_.file("out"), "--disc", dir_.file("qz.iso")});
    EXPECT_EQ(both.exit_code, 6) << both.err;
    EXPECT_TRUE(contains(both.out, "[disc] verify: NOT COMPARED: ")) << both.out;
    EXPECT_FALSE(contains(both.out, "[mods] wrote")) << both.out;
    EXPECT_FALSE(std::filesystem::exists(dir_.file("out")));

    ProgramResult eu = run({"--verify-disc", "--disc", dir_.file("eu.iso")});
    EXPECT_EQ(eu.exit_code, 6);
    EXPECT_TRUE(contains(eu.out, "[disc] header: GQWPZ9\n[disc] This disc is GQWPZ9, the European version")) << eu.out;

    ProgramResult missing = run({"--verify-disc", "--disc", dir_.file("gone.iso")});
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_EQ(missing.err, "Cannot open the game disc image: " + dir_.file("gone.iso") +
                               " (the file does not exist or cannot be read).\n");
}

TEST_F(DiscProgram, TheTestDiscsGameDataPassesAndADamagedMainDolIsRefused) {
    write_disc(dir_.file("qz.iso"));
    ProgramResult good = run({"--frames", "3", "--disc", dir_.file("qz.iso")});
    EXPECT_EQ(good.exit_code, 0) << good.err;
    // This build knows no retail digest, so it says so rather than judge the disc.
    EXPECT_TRUE(contains(good.out, "[doldata] the disc's main.dol (retail digest unknown in this build, SHA-1 "))
        << good.out;
    EXPECT_TRUE(contains(good.out,
                         "): 17 of 17 tables read, changed or not: unknown (no retail digest to compare with)\n"))
        << good.out;
    EXPECT_FALSE(contains(good.out, "fails its check")) << good.out;
    EXPECT_TRUE(contains(good.out, "[port] game_init\n")) << "the game data installed and the game started";

    testdisc::TestDol dol;
    dol.put8(0x80175540, 0x0F);  // monster 0: growth class 15
    write_disc(dir_.file("bad.iso"), {.main_dol = dol.dol()});
    const std::string verdict =
        "The game data on this disc image cannot be used: the table \"Monsters\" of its main.dol (0x80175540) fails "
        "its check: monster 0: growth class 15, energy 0 or speed 0 is out of range (0-11, 0-12, 0-4). Use an image of "
        "your own Talvor! The Marrowgate Kingdom disc (USA, GQWEZ9), unchanged or edited with the toolkit.\n";
    ProgramResult bad = run({"--frames", "3", "--disc", dir_.file("bad.iso")});
    EXPECT_EQ(bad.exit_code, 1);
    EXPECT_TRUE(contains(bad.err, verdict)) << bad.err;
    EXPECT_FALSE(contains(bad.out, "[port] game_init")) << "a refused disc never reaches the game";

    ProgramResult dump = run({"--dump-data", dir_.file("dump"), "--disc", dir_.file("bad.iso")});
    EXPECT_EQ(dump.exit_code, 1);
    EXPECT_TRUE(contains(dump.err, verdict)) << dump.err;
    EXPECT_TRUE(contains(dump.out, "[mods] wrote nothing (no folder made): the disc's tables cannot be used\n"))
        << dump.out;
    EXPECT_FALSE(contains(dump.out, dir_.file("dump"))) << "the folder that was not made is not named";
    EXPECT_FALSE(std::filesystem::exists(dir_.file("dump")));

    // Without mods the dump is the disc's own tables only, and no list of what mods add.
    ProgramResult good_dump = run({"--dump-data", dir_.file("dump"), "--no-mods", "--disc", dir_.file("qz.iso")});
    EXPECT_EQ(good_dump.exit_code, 0) << good_dump.err;
    EXPECT_TRUE(contains(good_dump.out, "[mods] wrote 33 file(s) to " + dir_.file("dump") + "\n")) << good_dump.out;
    EXPECT_FALSE(std::filesystem::exists(dir_.file("dump/new_content.toml")));
}

}  // namespace
