// --replay in the real program on the test disc: a replay of another build is
// refused before any game check, one whose game check is damaged after this
// game's manifest is built; --replay-quit ends both runs with code 2.
#include <gtest/gtest.h>

#include <string>

#include "port/src/replay/replay_format.h"
#include "tests/support/disc_fixture.h"
#include "tests/support/run_program.h"

namespace {

class ReplayProgram : public test_support::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        disc_test::write_disc(dir_.file("qz.iso"), {.title_files = true});
    }
    // Writes a replay that holds a header, a description and, unless `game_check` is empty, a game
    // check, with no ticks and no end record. Each call overwrites the same file, so a replay has
    // to be run before the next one is made.
    std::string replay(const char* build, const std::string& game_check) {
        ReplayBuffer f;
        f.put_header();
        // The description is built in its own buffer because put_record needs the finished bytes
        // and their size.
        ReplayBuffer d;
        // These fields carry no names: a changed width or order would shift the build and the
        // players' names behind them.
        d.put_u8(0);
        d.put_u8(2);
        d.put_u16(2);
        d.put_u32(0);
        d.put_u64(1762000000);
        d.put_text8(build);
        d.put_text8("Alice");
        d.put_text8("Bob");
        f.put_record(ReplayRecordType::Description, d.bytes().data(), d.bytes().size());
        if (!game_check.empty())
            f.put_record(ReplayRecordType::GameCheck, reinterpret_cast<const uint8_t*>(game_check.data()),
                         game_check.size());
        const std::string path = dir_.file("a.qzreplay");
        // Built from a range, not a C string, so zero bytes in the binary data don't cut the file
        // short.
        test_support::write_text_file(path, std::string(f.bytes().begin(), f.bytes().end()));
        return path;
    }
    test_support::ProgramResult run(const std::string& path) {
        test_support::ProgramOptions options;
        test_support::on_null_device_unpaced(options);
        options.timeout_seconds = 120;
        return test_support::run_talvor({"--disc", dir_.file("qz.iso"), "--replay", path, "--replay-quit"}, data_dir(),
                                        options);
    }
};
TALVOR_PROGRAM_SUITE(ReplayProgram);

TEST_F(ReplayProgram, AnotherBuildOrADamagedGameCheckIsRefusedWithCode2) {
    // "anything" is no manifest text either, yet the refusal below names the build, which shows
    // that the build is compared first.
    test_support::ProgramResult r = run(replay("v9.9.9", "anything"));
    // A run that was stopped at the time limit has no meaningful exit code to compare.
    ASSERT_FALSE(r.timed_out) << r.out << r.err;
    EXPECT_EQ(r.exit_code, 2) << r.out << r.err;
    EXPECT_NE(r.out.find("[replay] Alice vs Bob, recorded by the host, build v9.9.9; 0 ticks, 0 round results, 0 hash "
                         "checks (no end record: the recording stopped early)"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("[replay] refused: This replay was recorded with another build of the game (v9.9.9); this is "
                         "build v0.1.0."),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("[port] the replay ended the run after "), std::string::npos) << r.out;

    // This must equal the program's own build, v0.1.0 in the message above; otherwise the build
    // refusal comes first and the game check is never reached.
    r = run(replay("v0.1.0", "not a manifest"));
    ASSERT_FALSE(r.timed_out) << r.out << r.err;
    EXPECT_EQ(r.exit_code, 2) << r.out << r.err;
    // Matched only up to the colon, so the detail after it may change.
    EXPECT_NE(r.out.find("[replay] refused: The replay's game check is damaged: "), std::string::npos) << r.out;
}

}  // namespace
