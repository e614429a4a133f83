// The --autoplay controller: its PAD lines and bounded state line, and the real
// program played through its standard input line by line.
#include <gtest/gtest.h>

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_init.h>

#include <iterator>
#include <string>
#include <vector>

#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/save_ctx.h"
#include "platform/input/router.h"
#include "port/src/input/mouse_play.h"
#include "port/src/input/input.h"
#include "port/src/menu/autoplay.h"
#include "port/src/menu/menu_frame.h"
#include "port/src/settings/input_settings.h"
#include "port/src/settings/menu_settings.h"
#include "port/src/settings/settings.h"
#include "tests/support/disc_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/text_pattern.h"

namespace {

using test_support::ProgramOptions;
using test_support::ProgramResult;

// The expected pads list buttons, stick x and y, C stick x and y, then the left and right
// triggers. Sticks clamp to -127..127 and triggers to 0..255. Words split at blanks, tabs and line
// ends, and the last of two settings wins: "LX=1 LX=2" gives 2. Unknown words and an "LX=" without
// a number change nothing, while "12abc" counts as 12.
TEST(AutoplayPad, WordsAndAxesInAnyCase) {
    const struct {
        const char* text;
        AutoplayPad pad;
    } cases[] = {
        {"", {}},
        {" A LX=200", {0x0100, 127, 0, 0, 0, 0, 0}},
        {" start b\tly=-300 cx=5 TL=999 tr=-4 LX=1 LX=2\r\n", {0x1200, 2, -127, 5, 0, 255, 0}},
        {" UP DOWN LEFT RIGHT Z R L X Y nonsense Q=4 LX=", {0x0C7F, 0, 0, 0, 0, 0, 0}},
        {" CY=12abc", {0, 0, 0, 0, 12, 0, 0}},
        // Out-of-range numbers clamp, never wrap.
        {" LX=2147483648 LY=-2147483649 TL=4294967296", {0, 127, -127, 0, 0, 255, 0}},
        {" CX=99999999999999999999999 TR=-99999999999999999999999", {0, 0, 0, 127, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        // Each text is parsed into a pad of its own, so nothing carries over from the row before.
        AutoplayPad p = autoplay_parse_pad(c.text);
        EXPECT_EQ(p.buttons, c.pad.buttons) << c.text;
        EXPECT_EQ(p.stick_x, c.pad.stick_x) << c.text;
        EXPECT_EQ(p.stick_y, c.pad.stick_y) << c.text;
        EXPECT_EQ(p.cstick_x, c.pad.cstick_x) << c.text;
        EXPECT_EQ(p.cstick_y, c.pad.cstick_y) << c.text;
        EXPECT_EQ(p.trigger_l, c.pad.trigger_l) << c.text;
        EXPECT_EQ(p.trigger_r, c.pad.trigger_r) << c.text;
    }
}

TEST(AutoplayAppend, StopsAtTheBuffersLastByte) {
    char buf[8];
    size_t at = 0;
    autoplay_append(buf, sizeof buf, &at, "%s", "abcd");
    // Four characters are in and three places are left before the terminator, so 12345 is cut to
    // 123.
    autoplay_append(buf, sizeof buf, &at, "%d", 12345);
    EXPECT_STREQ(buf, "abcd123");
    // The position stops at 7, the terminator's place, and does not move on by the full length of
    // the cut text, which would make it 9. A position past the buffer would turn the room left, an
    // unsigned difference, into a huge number on the next append.
    EXPECT_EQ(at, 7u);
    autoplay_append(buf, sizeof buf, &at, "more");
    EXPECT_STREQ(buf, "abcd123");
}

// A MOUSE line needs two real numbers: NaN or infinity would leave the pointer there for good.
TEST(AutoplayMouse, NotANumberIsABadLine) {
    // The usual C number parsing accepts "nan" and "inf" in any case, so being parsed is not
    // enough for a coordinate. The last line fails for another reason: it has only one number.
    for (const char* line : {"MOUSE nan 0\n", "MOUSE 0 inf\n", "mouse -NAN -INFINITY\n", "MOUSE 12\n"}) {
        // The answer 0 means that a bad line does not end the run; only the text printed tells the
        // player about it.
        const std::string out = test_support::capture_stdout([&] { EXPECT_EQ(autoplay_command(line), 0); });
        EXPECT_EQ(out, std::string("[autoplay] bad MOUSE line: ") + line);
    }
}

// MBTN's numbers clamp instead of wrapping: 4294967297 is no button 1.
TEST(AutoplayMouse, AButtonNumberOutOfRangeIsNoButton) {
    // The settings must be registered before mouse.enabled can be set, and the source is
    // registered before the reset and the flush, so both lines start from a mouse that is on with
    // no button held.
    settings_clear();
    input_register_settings();
    mouse_register_settings();
    settings_set_int("mouse.enabled", 1);
    mouse_register_source();
    mouse_reset();
    platform::input::flush_deferred();
    uint16_t buttons[2] = {};
    int i = 0;
    // 4294967297 is 2^32 + 1, which cut to 32 bits would be 1 and click the left button. The
    // second line does press button 1 and shows that this setup would have noticed such a click.
    for (const char* line : {"MBTN 4294967297 1\n", "MBTN 1 1\n"}) {
        autoplay_command(line);
        // Injected input is deferred, so it must be flushed before the pad is updated from it.
        platform::input::flush_deferred();
        mouse_update_pad(i + 1, nullptr);
        int8_t cx, cy;
        uint8_t tl, tr;
        mouse_pad_state(&buttons[i++], &cx, &cy, &tl, &tr);
    }
    // The second line left button 1 held. It is let go while the source is still registered, then
    // everything is taken down before the checks.
    mouse_inject_button(1, 0);
    mouse_unregister_source();
    platform::input::flush_deferred();
    settings_clear();
    EXPECT_EQ(buttons[0], 0);
    EXPECT_EQ(buttons[1], 0x0100) << "a real button still clicks";
}

// Lines longer than the buffer are dropped whole: no remainder becomes a command.
TEST(AutoplayInput, LongLinesAreDroppedWhole) {
    // The longest text that fits with its terminator. It fills the buffer, so its line end has no
    // room: the line comes back without one, and that line end must not turn up as an empty line
    // of its own.
    const std::string exact(kAutoplayLineBytes - 1, 'x');
    // The long line ends in "QUIT", so a reader that handed out the rest of it as a new line would
    // end the run. The last line has no line end and must still be read.
    std::string input = "PAD A\n" + exact + "\n" + std::string(3000, 'y') + "QUIT\nLOG last";
    std::FILE* in = fmemopen(input.data(), input.size(), "r");
    ASSERT_NE(in, nullptr);
    char line[kAutoplayLineBytes];
    std::vector<std::pair<AutoplayRead, std::string>> seen;
    // After too_long the buffer's contents are not part of the result, so an empty string stands
    // in for them in the comparison.
    for (AutoplayRead r; (r = autoplay_read_line(in, line, sizeof line)) != AutoplayRead::end;)
        seen.emplace_back(r, r == AutoplayRead::line ? line : "");
    std::fclose(in);
    const std::vector<std::pair<AutoplayRead, std::string>> expected = {
        {AutoplayRead::line, "PAD A\n"},
        {AutoplayRead::line, exact},
        {AutoplayRead::too_long, ""},
        {AutoplayRead::line, "LOG last"},
    };
    EXPECT_EQ(seen, expected);
}

// Answers that repeat the player's line end with a line end even when the input's last line has none.
TEST(AutoplayInput, EchoedLinesEndTheirLine) {
    const struct {
        const char* line;
        const char* answer;
    } cases[] = {
        {"FOO", "[autoplay] ignored line: FOO\n"},
        {"MOUSE x", "[autoplay] bad MOUSE line: MOUSE x\n"},
        {"LOG hi", "[autoplay] hi\n"},
        {"FOO\n", "[autoplay] ignored line: FOO\n"},
    };
    // The first three rows must gain a line end, while the last, which already has one, must not
    // get a second.
    for (const auto& c : cases)
        EXPECT_EQ(test_support::capture_stdout([&] { autoplay_command(c.line); }), c.answer) << c.line;
}

// " paused=1" tells the bot that the game itself stands on its pause screen.
TEST(AutoplayStateLine, PausedIsTheGamesOwnPause) {
    std::vector<char> line(kAutoplayStateBytes);
    // Goes from paused to running, so the game is not left paused for later tests.
    for (const int paused : {1, 0}) {
        game_set_paused(paused);
        autoplay_state_line(7, line.data(), line.size());
        const std::string text(line.data());
        ASSERT_EQ(text.rfind("@S f=7 ", 0), 0u) << text.substr(0, 80);
        // Comparing two truth values checks both directions: the mark must be there when paused
        // and missing when not.
        EXPECT_EQ(text.find(" paused=1") != std::string::npos, paused == 1) << text.substr(0, 400);
    }
}

// --autoplay starts the controller afresh, whatever a QUIT left, and answers 1.
TEST(AutoplayControl, EnableStartsTheControllerAndAnswersOne) {
    EXPECT_EQ(autoplay_enable(), 1);
    EXPECT_EQ(autoplay_active(), 1);
    // QUIT answers 1, where the other commands tested here answer 0, and marks the controller as
    // ended.
    EXPECT_EQ(autoplay_command("QUIT\n"), 1);
    EXPECT_EQ(autoplay_ended(), 1);
    // Enabling again after the QUIT must clear the ended mark; otherwise the new run would stop at
    // once.
    EXPECT_EQ(autoplay_enable(), 1);
    EXPECT_EQ(autoplay_ended(), 0);
    EXPECT_EQ(autoplay_active(), 1);
    // The controller and its pad override are global to the test program, so both are switched off
    // before leaving.
    autoplay_disable();
    input_clear_pad_override();
    EXPECT_EQ(autoplay_active(), 0);
}

// KEY taps a key; "down" and "up" after a key's name hold it and let it go, and a
// modifier held goes with the keys after it, as the keyboard's: Left Alt held, then
// Return, is Alt+Return. A key named "Up" is the arrow, tapped.
TEST(AutoplayKeys, AHeldModifierGoesWithTheKeysAfterIt) {
    ASSERT_TRUE(SDL_InitSubSystem(SDL_INIT_EVENTS));
    // Empties the queue so that the events counted below come from these four lines alone.
    SDL_FlushEvents(SDL_EVENT_FIRST, SDL_EVENT_LAST);
    // Key names may hold blanks, so only a last word after a full name is taken as the action:
    // "Left Alt down" holds Left Alt, while in "KEY Up" the word is itself the name.
    for (const char* line : {"KEY Left Alt down\n", "KEY Return\n", "KEY Left Alt up\n", "KEY Up\n"})
        EXPECT_EQ(autoplay_command(line), 0) << line;
    // Six events for four lines: a hold and a release give one each, a tap gives two. Left Alt's
    // own press already carries the modifier and its release no longer does, so the arrow after it
    // comes without one.
    const struct {
        SDL_Scancode code;
        bool down;
        SDL_Keymod mod;
    } expected[] = {
        {SDL_SCANCODE_LALT, true, SDL_KMOD_LALT},   {SDL_SCANCODE_RETURN, true, SDL_KMOD_LALT},
        {SDL_SCANCODE_RETURN, false, SDL_KMOD_LALT}, {SDL_SCANCODE_LALT, false, SDL_KMOD_NONE},
        {SDL_SCANCODE_UP, true, SDL_KMOD_NONE},      {SDL_SCANCODE_UP, false, SDL_KMOD_NONE},
    };
    // Room for more than the six expected, so that extra events would show in the count and not
    // stay unseen in the queue.
    SDL_Event e[8];
    const int count = SDL_PeepEvents(e, 8, SDL_GETEVENT, SDL_EVENT_KEY_DOWN, SDL_EVENT_KEY_UP);
    ASSERT_EQ(count, static_cast<int>(std::size(expected)));
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE("event " + std::to_string(i));
        EXPECT_EQ(e[i].key.scancode, expected[i].code);
        EXPECT_EQ(e[i].key.down, expected[i].down);
        EXPECT_EQ(e[i].key.mod, expected[i].mod);
    }
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

// A roster line that fills its buffer says that it was cut.
TEST(AutoplayRoster, ACutLineSaysSo) {
    // Every id on both sides gets a roster flag and the experience of level 50, which makes far
    // more entries than the line can hold.
    constexpr int32_t kIds = 2000;
    // The flags and entries are global game data. Both are copied before they are changed, and the
    // entries go into the list side by side, id by id.
    std::vector<uint8_t> flags(monster_flags, monster_flags + kIds);
    std::vector<RosterEntry> kept;
    for (int32_t id = 0; id < kIds; ++id) monster_flags[id] |= kMonsterHasRoster;
    for (int32_t side = 0; side < 2; ++side)
        for (int32_t id = 0; id < kIds; ++id) {
            RosterEntry* r = monster_roster_get(side, id);
            kept.push_back(*r);
            r->exp = static_cast<uint16_t>(exp_for_level(50));
        }
    const std::string out = test_support::capture_stdout([] { autoplay_command("ROSTER\n"); });
    // Walks the sides and ids in the same order as the loop that saved them, since the running
    // index is the only link between an entry and its place. This comes before the checks, so a
    // failed ASSERT cannot leave the changed roster behind.
    for (int32_t side = 0, i = 0; side < 2; ++side)
        for (int32_t id = 0; id < kIds; ++id) *monster_roster_get(side, id) = kept[i++];
    std::copy(flags.begin(), flags.end(), monster_flags);
    const std::vector<std::string> lines = test_support::lines_of(out);
    ASSERT_EQ(lines.size(), 2u) << out.substr(0, 200);
    // The note repeats the cut line's length, so this number and the one in the text below must
    // change together.
    EXPECT_EQ(lines[0].size(), 16383u);
    EXPECT_EQ(lines[1], "[autoplay] the roster line was cut at 16383 characters");
}

class AutoplayProgram : public test_support::ProgramTest {
protected:
    // The program is started with a disc, so a small one with the title's files is written to the
    // test's own directory first.
    void SetUp() override {
        ProgramTest::SetUp();
        disc_test::write_disc(dir_.file("qz.iso"), {.title_files = true});
    }
    // Runs the real program with the whole input given up front. The options come by value: the
    // caller's environment, device and ready test are kept, while the input text and the time
    // limit are always set here.
    ProgramResult run(const std::string& input, ProgramOptions options = {}) {
        options.stdin_text = input;
        options.timeout_seconds = 120;
        return test_support::run_talvor({"--disc", dir_.file("qz.iso"), "--autoplay"}, data_dir(), options);
    }
};
TALVOR_PROGRAM_SUITE(AutoplayProgram);

// Each tick writes its state line before its commands are read; PAD ends the tick.
TEST_F(AutoplayProgram, ThePlayerDrivesTheRunLineByLine) {
    // The long LOG line ends in "PAD". If its tail were taken as a command it would end a tick too
    // early and add a state line. MBTN and both FF lines add nothing to the answers compared
    // below.
    ProgramResult r = run("LOG hello\nLOG " + std::string(1500, 'x') + "PAD\nKEY Nonsense\nTERRAIN\n  FOO bar\nPAD A LX=200\nMBTN 6 1\nMOUSE x\nPAD\n"
                          "FF 1\nPAD\nFF x\nROSTER\nPAD\nQUIT\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::vector<std::string> expected = {
        "[autoplay] hello",
        "[autoplay] a line over 1023 characters was ignored: LOG xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...",
        "[autoplay] KEY: unknown key name 'Nonsense'",
        "@T none",
        "[autoplay] ignored line: FOO bar",
        "[autoplay] bad MOUSE line: MOUSE x",
        "@R",
    };
    std::vector<std::string> seen;
    std::vector<int> frames;
    // The whole line must match. The group ff may be missing, since it depends on the FF command,
    // and the text between stk and prompts is left open because it changes with the scene.
    const test_support::Pattern state(
        R"(@S f=(\d+) scene=-?\d+ stack=\d+ fade=\d+/\d+ started=[01] mv=-?\d+ story=\d+ )"
        R"(mission=\d+ gold=\d+ gd=[0-9a-f]{8} rng=[0-9a-f]{8},\d+( ff=\d+)? snd=\d+,\d+,\d+,\d+ )"
        R"(own=\d+,\d+ cards=\d+ ownbits=[0-9a-f]{45} lv=[0-9:/,]* xp=[0-9:/,]* )"
        R"(pad=[0-9a-f]+,[0-9a-f]+,e-?\d+,c[01],q\d+ stk=-?\d+,-?\d+,-?\d+,-?\d+,\d+,\d+( .*)? )"
        R"(prompts=[-0-9:,]* marks=[-0-9:,]*)");
    for (const std::string& line : test_support::lines_of(r.out)) {
        test_support::Match m;
        if (line.rfind("@S", 0) == 0) {
            ASSERT_TRUE(state.full_match(line, m)) << line;
            frames.push_back(std::stoi(m[1]));
            continue;
        }
        // The program also prints lines of its own, so only the controller's answers are
        // collected, in the order they came.
        if (line.rfind("[autoplay]", 0) == 0 || line.rfind("@T", 0) == 0) seen.push_back(line);
        // Keeps just the mark of the roster line: that it came at the right place matters here,
        // not what it lists.
        if (line.rfind("@R", 0) == 0) seen.push_back(line.substr(0, 2));
    }
    EXPECT_EQ(seen, expected) << r.out;
    // Four PAD lines end four ticks, and the fifth tick prints its state line before it reads
    // QUIT.
    ASSERT_EQ(frames.size(), 5u) << r.out;
    // Frame numbers that rise by one show that no tick was skipped or printed twice.
    for (size_t i = 1; i < frames.size(); ++i) EXPECT_EQ(frames[i], frames[i - 1] + 1) << r.out;
    EXPECT_NE(r.out.find("[port] the autoplay controller ended the run after"), std::string::npos) << r.out;
}

// When the player's end closes the game runs on by itself with a neutral pad.
TEST_F(AutoplayProgram, AClosedInputReleasesThePadOnce) {
    ProgramOptions options;
    test_support::on_null_device_unpaced(options);
    // With no QUIT the program would not stop by itself, so the run counts as ready once it
    // reports frame 120, well after the input has ended.
    options.ready = [](const ProgramResult& so_far) {
        return so_far.out.find("[port] frame 120 ") != std::string::npos;
    };
    // PAD A ends the first tick with the button held. The second tick reads FOO, which has no line
    // end, and then finds the input closed.
    ProgramResult r = run("PAD A\nFOO", options);
    ASSERT_TRUE(r.ready) << r.out << r.err;
    const std::string closing =
        "[autoplay] ignored line: FOO\n"
        "[autoplay] the controller closed its end: the pad is released and the run goes on by itself\n";
    size_t at = r.out.find(closing);
    ASSERT_NE(at, std::string::npos) << r.out;
    // A second search from just past the first match shows that the notice is printed once and not
    // again on each later frame.
    EXPECT_EQ(r.out.find(closing, at + 1), std::string::npos);
    EXPECT_EQ(r.out.find("@S f=", r.out.find(closing)), std::string::npos) << "no state lines after the close";
}

// FLIGHT starts a flight recorder save, which needs the recorder on with frames in its ring.
TEST_F(AutoplayProgram, FlightSavesWhenTheRecorderRunsAndIsRefusedOtherwise) {
    struct Case {
        const char* enabled;
        bool null_device;  // which draws nothing: the recorder has no picture to record there
        const char* line;
    };
    // Only the first row has both the recorder on and a device that draws. The other two take away
    // one condition at a time, and both must get the same refusal.
    for (const Case& c : {Case{"1", false, "[autoplay] flight recorder save: started"},
                          Case{"0", true, "[autoplay] flight recorder save: refused (off, unavailable or busy)"},
                          Case{"1", true, "[autoplay] flight recorder save: refused (off, unavailable or busy)"}}) {
        ProgramOptions options;
        if (c.null_device) test_support::on_null_device_unpaced(options);
        else options.env_set["PORT_ALLOW_CPU_ADAPTER"] = "1";
        options.env_set["PORT_DEV_FLIGHT_ENABLED"] = c.enabled;
        // The PAD lines before FLIGHT let frames pass, so the recorder has something in its ring
        // when the save is asked for.
        const ProgramResult r = run("PAD\nPAD\nPAD\nPAD\nFLIGHT\nPAD\nQUIT\n", options);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_NE(r.out.find(std::string(c.line) + "\n"), std::string::npos) << r.out;
    }
}

}  // namespace
