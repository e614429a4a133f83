// A mod's whole file that the debug map cannot go on without, taken away while the game
// runs: the disc error holds the map, the menu's note names the mod and its file, and
// the map goes on once the file is back, or once the mod is turned off and applied on
// the Mods page.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/mod_folder.h"
#include "tests/support/port_program_text.h"
#include "tests/support/run_program.h"
#include "tools/testdisc/test_disc.h"

namespace {

using test_support::has;

constexpr char kHeldFile[] = "map000W.dat";
constexpr char kGoesOn[] = "[dvd] \"map000W.dat\" was read: the game goes on\n";

class ModFileHoldProgram : public test_support::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        const auto content = testdisc::test_disc_content(testdisc::build_main_dol());
        std::string bytes;
        for (const auto& file : content.files)
            if (file.path == kHeldFile) bytes.assign(file.data.begin(), file.data.end());
        ASSERT_FALSE(bytes.empty()) << "the test disc has no " << kHeldFile;
        std::string error;
        ASSERT_TRUE(testdisc::write_test_disc(dir_.file("qz.iso"), error)) << error;
        mods_.put("fields/mod.ini", "name = Green Fields\n");
        served_ = mods_.put(std::string("fields/files/") + kHeldFile, bytes);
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
    // and once the note has printed, `on_note` may act; the run ends when the map's world
    // file was read after all.
    test_support::ProgramResult run(const std::vector<std::string>& more,
                                    const std::function<void(const std::string& out)>& on_note) {
        std::vector<std::string> args = {"--disc",        dir_.file("qz.iso"), "--mods-dir", mods_.path(),
                                         "--debug-menu",  "--input-script",    local_map_row()};
        args.insert(args.end(), more.begin(), more.end());
        test_support::ProgramOptions options;
        test_support::on_null_device(options);
        options.timeout_seconds = 150;
        bool taken = false, noted = false;
        options.ready = [&](const test_support::ProgramResult& so_far) {
            if (!taken && has(so_far.out, "[mods] 1 mod(s) in ")) {
                std::error_code error;
                std::filesystem::rename(served_, aside_, error);
                taken = !error;
            }
            if (taken && !noted && has(so_far.out, "[menu] under the disc error: ")) {
                noted = true;
                on_note(so_far.out);
            }
            return noted && has(so_far.err, kGoesOn);
        };
        return test_support::run_talvor(args, data_dir(), options);
    }

    std::string note(const char* why) const {
        return std::string("[menu] under the disc error: \"") + kHeldFile +
               "\" comes from the mod \"Green Fields\", whose file " + served_ + why +
               ". The game cannot go on without it: put the file back, and the game reads it when it tries again "
               "(about once a second) and goes on; or turn the mod off on the Mods page of the menu (F1, or hold the "
               "gamepad's Back button for a second) and press Apply now: the files opened from then on, this one too, "
               "are the disc's own.\n";
    }

    test_support::ModsFolder mods_;
    std::string served_, aside_;
};
TALVOR_PROGRAM_SUITE(ModFileHoldProgram);

// The file put back while the note stands is read at the next try: the map goes on,
// with the mod still on.
TEST_F(ModFileHoldProgram, TheModsFilePutBackIsReadAndTheGameGoesOn) {
    std::string at_note;
    const test_support::ProgramResult r = run({}, [&](const std::string& out) {
        at_note = out;
        std::error_code error;
        std::filesystem::rename(aside_, served_, error);
    });
    ASSERT_TRUE(r.ready) << r.out.substr(0, 6000) << r.err.substr(0, 6000);
    EXPECT_TRUE(has(at_note, note(" cannot be opened: No such file or directory"))) << at_note;
    EXPECT_FALSE(has(r.out, "--verify-disc")) << "the image is not to blame:\n" << r.out;
    EXPECT_TRUE(has(r.err, "[mods] cannot open " + served_ + ": No such file or directory\n")) << r.err;
    EXPECT_FALSE(has(r.out, "[mods] 1 mod(s) in " + mods_.path() + ": 0 enabled")) << "the mod was not turned off";
}

// With the file still away, the mod turned off on the Mods page by the keys, as a player
// does: Right onto the page's first row (Mods on), Down past Rescan to the mod's row,
// Left onto its switch and Space; Up to Apply now, which the change made pressable, and
// Space. The next try reads the disc's own file and the map goes on.
TEST_F(ModFileHoldProgram, TheModTurnedOffAndAppliedOnTheModsPageLetsTheGameGoOn) {
    const std::string menu = "520:tab=mods,540:key=Right,560:key=Down,570:key=Down,580:key=Left,600:key=Space,"
                             "620:key=Up,640:key=Space";
    std::string at_note;
    const test_support::ProgramResult r =
        run({"--menu-script", menu}, [&](const std::string& out) { at_note = out; });
    ASSERT_TRUE(r.ready) << r.out.substr(0, 8000) << r.err.substr(0, 6000);
    EXPECT_TRUE(has(at_note, note(" cannot be opened: No such file or directory"))) << at_note;
    const size_t held = r.out.find("[menu] under the disc error: ");
    ASSERT_NE(held, std::string::npos) << r.out;
    EXPECT_TRUE(has(r.out.substr(held), "[mods] 1 mod(s) in " + mods_.path() + ": 0 enabled;")) << r.out;
    EXPECT_TRUE(has(r.out, "[menu] Mods applied: files the game loads from now on use them\n")) << r.out;
    EXPECT_FALSE(std::filesystem::exists(served_)) << "the file was put back";
}

}  // namespace
