// A local versus series in the real program on the test disc: two computer sides
// play a best of 3 from a session file to the series' end, and at_end = quit ends
// the run by itself. Each round's win screen shows over the battle's result phases.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/disc_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/text_pattern.h"
#include "tools/testdisc/test_disc.h"

namespace {

class VersusProgram : public test_support::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        disc_test::write_disc(dir_.file("qz.iso"), {.title_files = true});
    }
    // Fast forward is held up to game frame `fast_forward_to` when it is not 0.
    test_support::ProgramResult run(const std::string& session_text, int timeout_seconds,
                                    test_support::ProgramOptions options = {}, int fast_forward_to = 0) {
        test_support::write_text_file(dir_.file("series.txt"), session_text);
        options.timeout_seconds = timeout_seconds;
        options.env_set["PORT_TURBO"] = "1";
        std::vector<std::string> args = {"--disc", dir_.file("qz.iso"), "--versus", dir_.file("series.txt")};
        if (fast_forward_to > 0) test_support::fast_forward_until(fast_forward_to, args);
        return test_support::run_talvor(args, data_dir(), options);
    }
};
TALVOR_PROGRAM_SUITE(VersusProgram);

// Monster 2 is a fusion result (of 0, 172 and 173): the rules let it in with fusions on.
constexpr const char* kComputerSeries =
    "seed = 0x5EED\nformat = best_of 3\narena = 3\ntime = evening\nstalemate_cap = 1\nat_end = quit\nfusions = on\n"
    "[player.1]\nname = Left\ncontroller = computer\nteam = 1@30; 1@30, 2@30, 3@30\n"
    "[player.2]\nname = Right\ncontroller = computer\nteam = 2@30; 4@30, 5@30, 6@30\n";

// The frame on which the series' session is ready and its first round starts.
constexpr int kSessionReadyFrame = 120;

// The view is turned by its test switch, which changes only what is drawn. The
// series is drawn on the CPU rasteriser for its screenshots, with the effects as
// the stub, which ends at once: the game's effects make each round over twice as
// long, which under load took the run past its deadline.
TEST_F(VersusProgram, TwoComputerSidesPlayASeriesToItsEnd) {
    test_support::ProgramOptions options;
    options.env_set["PORT_EFFECTS"] = "stub";
    options.env_set["PORT_VS_VIEW_TEST"] = "mirror";
    options.env_set["PORT_VS_VIEW_SHOTS"] = dir_.file("shots");
    std::filesystem::create_directories(dir_.file("shots"));
    // The series' cover waits until the debug-menu root has been quiet: its frames, which no
    // check looks at, are fast-forwarded, the game's ticks all the same. Every
    // battle frame is drawn in full, for the view's screenshots, taken of the frame last shown
    // on ticks the battle picks.
    const test_support::ProgramResult r = run(kComputerSeries, 600, options, kSessionReadyFrame);
    ASSERT_FALSE(r.timed_out) << r.out << r.err;
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("[port] versus: starting in scene -1, the rounds are pushed from there"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("[versus] session queued (local): Left against Right, seed 00005EED\n"), std::string::npos);
    EXPECT_TRUE(test_support::Pattern(R"(\[versus\] frame \d+: the debug-menu root is quiet)").search(r.out)) << r.out;
    EXPECT_NE(r.out.find("[versus] round 1 starts: arena 3, evening, Left (computer) against Right (computer)"),
              std::string::npos)
        << r.out;
    // Every round ends, and the series is decided by the best of 3 within three counted rounds.
    const test_support::Pattern round_over(R"(\[versus\] round (\d+) over after \d+ ticks: )");
    EXPECT_GE(round_over.count(r.out), 2u) << r.out;
    EXPECT_TRUE(test_support::Pattern(R"(\[versus\] series over: (player [12] wins|drawn); \d-\d, )").search(r.out))
        << r.out;
    // Each round's win screen appears over the battle's result phases.
    EXPECT_TRUE(
        test_support::Pattern(
            R"(\[vsview\] win screen for round 1 \(over the result phases\): Left \d+ - \d+ Right, series [01]-[01]\n)")
            .search(r.out))
        << r.out;
    EXPECT_TRUE(test_support::Pattern(R"(\[vsview\] win screen for round 1 gone after \d+\.\d s \()").search(r.out))
        << r.out;
    EXPECT_NE(r.out.find("[vsview] test hooks: the mirror forced, screenshots in " + dir_.file("shots") + "\n"),
              std::string::npos)
        << r.out;
    // The turned view's pictures of each battle, and the culling check of every turned tick.
    EXPECT_NE(r.out.find("[vsview] screenshot " + dir_.file("shots") + "/local_view_01_arena03_intro_turned.png: ok\n"),
              std::string::npos)
        << r.out;
    EXPECT_TRUE(std::filesystem::exists(dir_.file("shots") + "/local_view_01_arena03_intro_turned.png"));
    std::vector<std::string> shots;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.file("shots")))
        shots.push_back(entry.path().filename().string());
    for (const char* name : {"_win_over_battle.png", "_win_root.png"})
        EXPECT_TRUE(std::any_of(shots.begin(), shots.end(),
                                [&](const std::string& file) { return file.find(name) != std::string::npos; }))
            << name << "\n" << r.out;
    EXPECT_TRUE(
        test_support::Pattern(
            R"(\[vsview\] culling: on [1-9]\d* ticks drawn turned or moved, \d+ model-slot ticks culled by the game's view though inside the drawn one, \d+ drawn though outside it\n)")
            .search(r.out))
        << r.out;
    EXPECT_NE(r.out.find("[vsview] arena 3: the guest's view is turned (forced by the test)\n"), std::string::npos)
        << r.out;
    test_support::Match loads;
    ASSERT_TRUE(
        test_support::Pattern(R"(\[vsview\] battle over: (\d+) model-view loads under the 3D camera, (\d+) turned, )")
            .search(r.out, loads))
        << r.out;
    EXPECT_GT(std::stoull(loads[2]), 0u) << loads[0];
    EXPECT_NE(r.out.find("[versus] session ended\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[port] the versus session ended the run after "), std::string::npos) << r.out;
}

// A single round that stays at its end: the cover hides the root before the round,
// the round's card comes up after it and waits, and Keypad Enter (which no pad
// slot takes) continues it. The card's wait is in real time and the frames run
// unpaced, so the script presses the key all along; a press before the card
// waits does nothing.
TEST_F(VersusProgram, TheCoverAndTheRoundCardShowAndContinueTakesTheCardAway) {
    test_support::ProgramOptions options;
    test_support::on_null_device_unpaced(options);
    options.env_set["PORT_EFFECTS"] = "stub";
    options.ready = [](const test_support::ProgramResult& so_far) {
        return so_far.out.find("(skipped on this PC)") != std::string::npos;
    };
    std::string presses;
    constexpr int kPressEveryFrames = 25, kLastPressFrame = 40000;
    for (int frame = kPressEveryFrames; frame <= kLastPressFrame; frame += kPressEveryFrames)
        presses += (presses.empty() ? "" : ",") + std::to_string(frame) + ":key=Keypad Enter";
    options.timeout_seconds = 300;
    test_support::write_text_file(dir_.file("single.txt"),
                                  "seed = 0x5EED\nformat = single\narena = 3\nstalemate_cap = 1\nat_end = stay\nfusions = on\n"
                                  "[player.1]\nname = Left\ncontroller = computer\nteam = 1@30; 1@30, 2@30, 3@30\n"
                                  "[player.2]\nname = Right\ncontroller = computer\nteam = 2@30; 4@30, 5@30, 6@30\n");
    std::vector<std::string> args = {"--disc", dir_.file("qz.iso"), "--versus", dir_.file("single.txt"),
                                     "--menu-script", presses};
    // No picture is checked, and the lines checked are the game's ticks, which fast forward
    // runs all the same: the whole run is fast-forwarded. The presses, made on drawn frames,
    // come up to seven ticks late, which the card's wait in real time does not notice.
    test_support::fast_forward_until(kLastPressFrame, args);
    const test_support::ProgramResult r = test_support::run_talvor(args, data_dir(), options);
    ASSERT_TRUE(r.ready) << r.out << r.err;
    // Both lines typeset: blanks folded, an en dash between the wins, an ellipsis.
    EXPECT_NE(r.out.find("[vsview] series cover: Left 0\u2013""0 Right; Getting ready\u2026\n"), std::string::npos)
        << r.out;
    const size_t card = r.out.find("[vsview] round result card: ");
    ASSERT_NE(card, std::string::npos) << r.out;
    EXPECT_TRUE(test_support::Pattern(R"(: ((Left|Right) wins round 1|Round 1 is a draw)[^;]*; .+; .+)")
                    .search(r.out.substr(card, r.out.find('\n', card) - card)))
        << r.out.substr(card, 200);
    EXPECT_TRUE(
        test_support::Pattern(R"(\[vsview\] win screen for round 1 gone after \d+\.\d s \(skipped on this PC\))")
            .search(r.out))
        << r.out;
}

// Players named in Cyrillic and in Arabic with an emoji: the series cover draws the
// Arabic name in its drawn order, its letters joined, beside the emoji, and the
// program builds its menu fonts again with the names' characters from the system's
// fonts, so that none of them shows as "?".
TEST_F(VersusProgram, TheCoverDrawsNamesInOtherScriptsFromTheSystemsFonts) {
    test_support::ProgramOptions options;
    options.ready = [](const test_support::ProgramResult& so_far) {
        return so_far.out.find("[vsview] series cover: ") != std::string::npos &&
               so_far.out.find("[menu] fonts rebuilt for the characters of players' names") != std::string::npos;
    };
    std::string session = kComputerSeries;
    session.replace(session.find("name = Left"), 11, "name = \xD0\x91\xD0\xBE\xD1\x80\xD0\xB8\xD1\x81");
    session.replace(session.find("name = Right"), 12, "name = \xD8\xB9\xD9\x84\xD9\x8A \xF0\x9F\x98\x80");
    const test_support::ProgramResult r = run(session, 120, options);
    ASSERT_TRUE(r.ready) << r.out << r.err;
    // Boris, the wins, then the grinning face and Ali drawn from the left: yeh, lam, ain joined.
    EXPECT_NE(r.out.find("[vsview] series cover: \xD0\x91\xD0\xBE\xD1\x80\xD0\xB8\xD1\x81 0\u2013"
                         "0 \xF0\x9F\x98\x80 \xEF\xBB\xB2\xEF\xBB\xA0\xEF\xBB\x8B; "),
              std::string::npos)
        << r.out;
    for (const char* font : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                             "/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf"})
        EXPECT_NE(r.out.find(std::string("[menu] names in other scripts are drawn from ") + font + "\n"),
                  std::string::npos)
            << r.out;
}

// A battle turned for the guest, with a human side (Space picks its commands; a
// turn of two seconds ends a menu left open), on the test disc with its monsters'
// models: the camera follows the human's monsters, so the turned picture holds
// models the game's own view leaves out, and the culling check names them (the
// game culls by the view drawn, so they are drawn); and as the host draws the same
// battle unturned, the battle plays the same without the turn, tick for tick.
TEST_F(VersusProgram, ATurnedBattleReportsTheModelsTheGamesOwnViewLeavesOut) {
    std::string error;
    ASSERT_TRUE(testdisc::write_test_disc(dir_.file("models.iso"), error)) << error;
    std::string presses;
    constexpr int kFirstPressFrame = 130, kPressEveryFrames = 17, kLastPressFrame = 8000;
    for (int frame = kFirstPressFrame; frame <= kLastPressFrame; frame += kPressEveryFrames)
        presses += (presses.empty() ? "" : ",") + std::to_string(frame) + ":key=Space";
    test_support::write_text_file(dir_.file("human.txt"),
                                  "seed = 0x5EED\nformat = single\narena = 3\ntime = evening\nstalemate_cap = 1\n"
                                  "turn_time = 2\nat_end = quit\nfusions = on\n"
                                  "[player.1]\nname = Left\ncontroller = human\nteam = 1@30; 1@30, 2@30, 3@30\n"
                                  "[player.2]\nname = Right\ncontroller = computer\nteam = 2@30; 4@30, 5@30, 6@30\n");
    const test_support::Pattern round_over(R"(\[versus\] round 1 over after [^\n]*)");
    std::string results[2];
    for (const bool turned : {true, false}) {
        SCOPED_TRACE(turned ? "turned" : "as the host draws it");
        test_support::ProgramOptions options;
        test_support::on_null_device_unpaced(options);
        options.env_set["PORT_EFFECTS"] = "stub";
        if (turned) options.env_set["PORT_VS_VIEW_TEST"] = "mirror";
        options.timeout_seconds = 300;
        std::vector<std::string> args = {"--disc", dir_.file("models.iso"), "--versus", dir_.file("human.txt"),
                                         "--menu-script", presses};
        // Only log lines are checked, and the culling check runs on every tick, drawn or not.
        test_support::fast_forward_until(kLastPressFrame, args);
        const test_support::ProgramResult r = test_support::run_talvor(args, data_dir(), options);
        ASSERT_FALSE(r.timed_out) << r.out << r.err;
        EXPECT_EQ(r.exit_code, 0) << r.err;
        test_support::Match over;
        ASSERT_TRUE(round_over.search(r.out, over)) << r.out;
        results[turned ? 0 : 1] = over[0];
        if (!turned) continue;
        EXPECT_NE(r.out.find("[vsview] arena 3: the guest's view is turned (forced by the test)\n"), std::string::npos)
            << r.out;
        EXPECT_TRUE(test_support::Pattern(R"(\[vsview\] culling: on [1-9]\d* ticks drawn turned or moved, [1-9]\d* )"
                                          R"(model-slot ticks culled by the game's view though inside the drawn one, )"
                                          R"(\d+ drawn though outside it\n)")
                        .search(r.out))
            << r.out;
        EXPECT_TRUE(test_support::Pattern(R"(\[vsview\] culling: battle tick \d+, model slot \d+ is inside the drawn )"
                                          R"(view but culled by the game's\n)")
                        .search(r.out))
            << r.out;
    }
    EXPECT_EQ(results[0], results[1]);
}

// Z (Tab) is the free camera's chord and the command menu's Special at once: with
// the free camera on, as it is by default, a Tab pressed and let go at the human
// side's command menu reaches the game as Z and picks Special. On the test disc a
// monster's special is linked to two partners: monster 1's are 0 and 2, beside it.
TEST_F(VersusProgram, TabPicksSpecialAtTheCommandMenuWithTheFreeCameraOn) {
    std::string presses;
    constexpr int kFirstPressFrame = 130, kPressEveryFrames = 17, kLastPressFrame = 6000;
    for (int frame = kFirstPressFrame; frame <= kLastPressFrame; frame += kPressEveryFrames)
        presses += (presses.empty() ? "" : ",") + std::to_string(frame) + ":key=Tab";
    test_support::write_text_file(dir_.file("human.txt"),
                                  "seed = 0x5EED\nformat = single\narena = 3\ntime = evening\nstalemate_cap = 1\n"
                                  "turn_time = 2\nat_end = quit\nfusions = on\n"
                                  "[player.1]\nname = Left\ncontroller = human\nteam = 1@30; 1@30, 0@30, 2@30\n"
                                  "[player.2]\nname = Right\ncontroller = computer\nteam = 2@30; 4@30, 5@30, 6@30\n");
    test_support::ProgramOptions options;
    test_support::on_null_device_unpaced(options);
    options.env_set["PORT_EFFECTS"] = "stub";
    options.env_set["PORT_TRACE_BATTLE"] = "1";
    options.timeout_seconds = 300;
    // Only log lines are checked: the game's ticks run the same under fast forward.
    options.ready = [](const test_support::ProgramResult& so_far) {
        return test_support::Pattern(R"(\[battle\] frame \d+ phase 0x07 )").search(so_far.out);
    };
    std::vector<std::string> args = {"--disc", dir_.file("qz.iso"), "--versus", dir_.file("human.txt"),
                                     "--menu-script", presses};
    test_support::fast_forward_until(kLastPressFrame, args);
    const test_support::ProgramResult r = test_support::run_talvor(args, data_dir(), options);
    ASSERT_TRUE(r.ready) << r.out << r.err;
    EXPECT_NE(r.out.find("[vscam] arena 3: the free camera is on (the view eases back when Z is let go)\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("[vscam] Z let go without moving the view: the game gets its press\n"), std::string::npos)
        << r.out;
}

TEST_F(VersusProgram, ASessionThatDoesNotValidateEndsWithCode2) {
    const test_support::ProgramResult r = run("[player.1]\nteam = 1@30; 1@30, 1@30, 3@30\n", 60);
    EXPECT_EQ(r.exit_code, 2) << r.out << r.err;
    EXPECT_NE(r.err.find("--versus: player 1: monster 2 (id 1): a monster can be in a team once"), std::string::npos)
        << r.err;
    EXPECT_EQ(r.out.find("[versus] session queued"), std::string::npos) << r.out;
}

// The soak's best of 3 is far too long for the test disc's battles; its start is checked.
TEST_F(VersusProgram, TheSoakQueuesItsComputerSeries) {
    test_support::ProgramOptions options;
    options.timeout_seconds = 120;
    options.ready = [](const test_support::ProgramResult& so_far) {
        return so_far.out.find("[versus] round 1 starts: ") != std::string::npos;
    };
    const test_support::ProgramResult r =
        test_support::run_talvor({"--disc", dir_.file("qz.iso"), "--selftest-versus"}, data_dir(), options);
    ASSERT_TRUE(r.ready) << r.out << r.err;
    EXPECT_NE(r.out.find("[versus] session queued (local): Side 0 against Side 1, seed 01234567\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("[versus] round 1 starts: arena 3, day, Side 0 (computer) against Side 1 (computer)"),
              std::string::npos)
        << r.out;
}

}  // namespace
