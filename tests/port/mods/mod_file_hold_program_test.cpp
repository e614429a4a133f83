// A mod's whole file that the debug map cannot go on without, taken away while the game
// runs: the disc error holds the map, the menu's note names the mod and its file, and
// the map goes on once the file is back, or once the mod is turned off and applied on
// the Mods page by the keys or the mouse.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/disc_error_run.h"
#include "tests/support/mod_folder.h"
#include "tests/support/port_program_text.h"
#include "tests/support/run_program.h"
#include "tools/testdisc/test_disc.h"

namespace {

using test_support::has;

// How often a line of text stands in the run's output.
size_t count(const std::string& text, const std::string& line) {
    size_t n = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
    return n;
}

class ModFileHoldProgram : public test_support::ProgramTest {
protected:
    // The mod "Green Fields" serves `held`, one of the debug map's files, from its own
    // files folder; the disc has its own too, or (`disc_has` false) lacks it.
    void make(const std::string& held, bool disc_has) {
        held_ = held;
        const auto content = testdisc::test_disc_content(testdisc::build_main_dol());
        std::string bytes;
        for (const auto& file : content.files)
            if (file.path == held) bytes.assign(file.data.begin(), file.data.end());
        ASSERT_FALSE(bytes.empty()) << "the test disc has no " << held;
        std::string error;
        if (disc_has) ASSERT_TRUE(testdisc::write_test_disc(dir_.file("qz.iso"), error)) << error;
        else ASSERT_TRUE(test_support::write_disc_with_fault({held}, dir_.file("qz.iso"), &error)) << error;
        mods_.put("fields/mod.ini", "name = Green Fields\n");
        served_ = mods_.put("fields/files/" + held, bytes);
        aside_ = dir_.file("aside.dat");
    }

    // The debug menu's local map row (six rows down) and A, late enough for the mod's
    // file to be taken away after the scan.
    static std::string local_map_row() {
        std::string script;
        for (int i = 0; i < 6; ++i) script += std::to_string(240 + 8 * i) + ":DOWN/2,";
        return script + "300:A/2";
    }

    // Runs the debug map with the mod: once the mods are installed its file is taken away,
    // and once the note has printed, `on_note` may act on each look until it answers true;
    // the run ends when the held file was read after all.
    // `drawn`: on the real rasteriser, whose window the mouse's places are in.
    test_support::ProgramResult run(const std::vector<std::string>& more,
                                    const std::function<bool(const std::string& out)>& on_note, bool drawn = false) {
        std::vector<std::string> args = {"--disc",       dir_.file("qz.iso"), "--mods-dir", mods_.path(),
                                         "--debug-menu", "--input-script",    local_map_row()};
        args.insert(args.end(), more.begin(), more.end());
        test_support::ProgramOptions options;
        if (drawn) test_support::without_shading(options);
        else test_support::on_null_device(options);
        options.timeout_seconds = 150;
        bool taken = false, done = false;
        const std::string goes_on = "[dvd] \"" + held_ + "\" was read: the game goes on\n";
        options.ready = [&](const test_support::ProgramResult& so_far) {
            if (!taken && has(so_far.out, "[mods] 1 mod(s) in ")) {
                std::error_code error;
                std::filesystem::rename(served_, aside_, error);
                taken = !error;
            }
            if (taken && !done && has(so_far.out, "[menu] under the disc error: ")) done = on_note(so_far.out);
            return done && has(so_far.err, goes_on);
        };
        return test_support::run_talvor(args, data_dir(), options);
    }

    // The note's first line for the mod's file, which cannot be opened.
    std::string note_start() const {
        return "[menu] under the disc error: \"" + held_ + "\" comes from the mod \"Green Fields\", whose file " +
               served_ + " cannot be opened: No such file or directory. The game cannot go on without it: put the "
               "file back, and the game reads it when it tries again (about once a second) and goes on";
    }
    static constexpr char kTurnOff[] =
        "; or turn the mod off on the Mods page of the menu (F1, or hold the gamepad's Back button for a second) and "
        "press Apply now: the files opened from then on, this one too, are the disc's own.\n";
    static constexpr char kNoDiscFile[] = ". The disc has no such file, so turning the mod off does not help.\n";

    void turn_off_and_apply(const std::string& menu, bool drawn);

    test_support::ModsFolder mods_;
    std::string held_, served_, aside_;
};
TALVOR_PROGRAM_SUITE(ModFileHoldProgram);

// The file put back while the note stands is read at the next try: the map goes on,
// with the mod still on. Whether the disc has a file of its own decides whether the
// note offers turning the mod off. While the game tries again, the mod's file that
// cannot be opened is said once, not at each try.
TEST_F(ModFileHoldProgram, TheModsFilePutBackIsReadAndTheGameGoesOn) {
    const struct {
        const char* held;
        bool disc_has;
        const char* then;
    } cases[] = {
        {"map000W.dat", true, kTurnOff},
        {"dbg.lsc", false, kNoDiscFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held);
        make(c.held, c.disc_has);
        if (HasFatalFailure()) return;
        std::string at_note;
        // Put back some seconds after the note, so that the game has tried again meanwhile.
        const test_support::ProgramResult r = run({"--log-every", "30"}, [&](const std::string& out) {
            if (at_note.empty()) at_note = out;
            if (count(out, "[port] frame ") < count(at_note, "[port] frame ") + 8) return false;
            std::error_code error;
            std::filesystem::rename(aside_, served_, error);
            return !error;
        });
        ASSERT_TRUE(r.ready) << r.out.substr(0, 6000) << r.err.substr(0, 6000);
        EXPECT_TRUE(has(at_note, note_start() + c.then)) << at_note;
        EXPECT_FALSE(has(r.out, "--verify-disc")) << "the image is not to blame:\n" << r.out;
        EXPECT_EQ(count(r.err, "[mods] cannot open " + served_ + ": No such file or directory\n"), 1u) << r.err;
        EXPECT_GE(count(r.err, "[dvd] \"" + held_ + "\" cannot be read"), 1u) << r.err;
        EXPECT_FALSE(has(r.out, "[mods] 1 mod(s) in " + mods_.path() + ": 0 enabled")) << "the mod was not turned off";
        std::filesystem::remove_all(mods_.path() + "/fields");
    }
}

// With the file still away, the mod turned off on the Mods page and Apply now pressed
// by `menu`, as a player does it: the next try reads the disc's own file and the map
// goes on.
void ModFileHoldProgram::turn_off_and_apply(const std::string& menu, bool drawn) {
    make("map000W.dat", true);
    ASSERT_FALSE(HasFatalFailure());
    std::string at_note;
    const test_support::ProgramResult r = run({"--window-pos", "0,0", "--menu-script", menu},
                                              [&](const std::string& out) {
                                                  at_note = out;
                                                  return true;
                                              },
                                              drawn);
    ASSERT_TRUE(r.ready) << r.out.substr(0, 8000) << r.err.substr(0, 6000);
    EXPECT_TRUE(has(at_note, note_start() + kTurnOff)) << at_note;
    const size_t held = r.out.find("[menu] under the disc error: ");
    ASSERT_NE(held, std::string::npos) << r.out;
    EXPECT_TRUE(has(r.out.substr(held), "[mods] 1 mod(s) in " + mods_.path() + ": 0 enabled;")) << r.out;
    EXPECT_TRUE(has(r.out, "[menu] Mods applied: files the game loads from now on use them.\n")) << r.out;
    // Applied, the file is read again at once: the note never blames the image meanwhile.
    EXPECT_FALSE(has(r.out, "--verify-disc")) << r.out;
    EXPECT_FALSE(std::filesystem::exists(served_)) << "the file was put back";
}

// By the keys: Right onto the page's first row (Mods on), Down past Rescan to the mod's
// row, Left onto its switch and Space; Up to Apply now, which the change made
// pressable, and Space.
TEST_F(ModFileHoldProgram, TheModTurnedOffAndAppliedByTheKeysLetsTheGameGoOn) {
    turn_off_and_apply("520:tab=mods,540:key=Right,560:key=Down,570:key=Down,580:key=Left,600:key=Space,620:key=Up,"
                       "640:key=Space",
                       false);
}

// By the mouse, with the page scrolled so that both stand in the window: the pointer
// onto the mod's switch and a click (a click straight away would fall to the row under
// it, which the switch overlaps from the frame after the pointer is over it), then onto
// Apply now and a click.
TEST_F(ModFileHoldProgram, TheModTurnedOffAndAppliedByClicksLetsTheGameGoOn) {
    turn_off_and_apply("520:tab=mods,540:scroll=200,550:mouse=102:294,560:click=102:294,600:mouse=127:144,"
                       "620:click=127:144",
                       true);
}

// A file only the mod gives: turned off and applied, the mod leaves the disc's hold,
// whose note names the mod as the way back, not the image; its file put back and the
// mod turned on again and applied, the map goes on.
TEST_F(ModFileHoldProgram, AFileOnlyTheModGivesComesBackWithTheModTurnedOnAgain) {
    make("dbg.lsc", false);
    ASSERT_FALSE(HasFatalFailure());
    const std::string off = "[menu] under the disc error: \"dbg.lsc\" is not on the disc image " + dir_.file("qz.iso") +
                            ", and the game cannot go on without it: the mod \"Green Fields\", turned off, gave it. "
                            "Turn the mod on again on the Mods page of the menu (F1, or hold the gamepad's Back button "
                            "for a second) and press Apply now, with its file in place: the game reads it and goes on.\n";
    const std::string menu = "520:tab=mods,540:key=Right,560:key=Down,570:key=Down,580:key=Left,600:key=Space,620:key=Up,"
                             "640:key=Space,800:key=Down,820:key=Left,840:key=Space,860:key=Up,880:key=Space";
    std::string at_note;
    const test_support::ProgramResult r = run({"--menu-script", menu}, [&](const std::string& out) {
        if (at_note.empty()) at_note = out;
        if (!has(out, off)) return false;
        std::error_code error;
        std::filesystem::rename(aside_, served_, error);
        return !error;
    });
    ASSERT_TRUE(r.ready) << r.out.substr(0, 8000) << r.err.substr(0, 6000);
    EXPECT_TRUE(has(at_note, note_start() + kNoDiscFile)) << at_note;
    EXPECT_FALSE(has(r.out, "--verify-disc")) << r.out;
    EXPECT_EQ(count(r.out, "[menu] Mods applied: files the game loads from now on use them.\n"), 2u) << r.out;
    const size_t left = r.out.find(off);
    ASSERT_NE(left, std::string::npos) << r.out;
    EXPECT_TRUE(has(r.out.substr(left), "[mods] 1 mod(s) in " + mods_.path() + ": 1 enabled;")) << r.out;
}

}  // namespace
