// The disc image chosen through the real file dialog path: SDL's zenity driver runs a
// zenity of the test's own, which answers as zenity does (a path and exit 0, nothing
// and exit 1, killed, or open until its X server ends), at the start and at Change
// disc... on the Help page.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/disc_fixture.h"
#include "tests/support/fake_zenity.h"
#include "tests/support/run_program.h"
#include "tests/support/xvfb.h"

namespace {

using test_support::FakeZenity;
using test_support::ProgramOptions;
using test_support::ProgramResult;
using test_support::ZenityAnswer;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

class DiscDialogProgram : public test_support::ProgramTest {
protected:
    // An attended start (no frame limit, no PORT_NO_DIALOG): it asks in the dialog.
    ProgramResult run(std::vector<std::string> args, const FakeZenity& zenity, ProgramOptions options = {}) {
        test_support::on_null_device_unpaced(options);
        zenity.install(options);
        options.timeout_seconds = 120;
        return test_support::run_talvor(std::move(args), data_dir(), options);
    }
    std::string settings_file() const { return data_dir() + "/talvor_qz.ini"; }
};
TALVOR_PROGRAM_SUITE(DiscDialogProgram);

// Each start is given no image anywhere: the dialog is its only way to one.
TEST_F(DiscDialogProgram, TheStartsDialogAnswersAreTakenAsZenityGivesThem) {
    const std::string good = dir_.file("qz.iso");
    disc_test::write_disc(good);
    const std::string missing = dir_.file("missing.iso");
    const struct {
        const char* what;
        std::vector<ZenityAnswer> answers;
        size_t dialogs;
        int exit_code;  // -1: the run goes on to the game, ended by the test
        const char* said;
    } cases[] = {
        {"a chosen image", {test_support::zenity_chooses(good)}, 1, -1,
         " (from picked at this start (saved as disc.path))\n"},
        {"a cancel (Esc, Cancel or the dialog's close)", {test_support::zenity_cancels()}, 1, 0,
         "[disc] no disc image chosen: the game ends\n"},
        {"a refused image, then a cancel", {test_support::zenity_chooses(missing), test_support::zenity_cancels()},
         2, 0, "[disc] no disc image chosen: the game ends\n"},
        {"a killed dialog", {test_support::zenity_is_killed()}, 1, 1, "The file dialog cannot be shown. Pass --disc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(data_dir());
        test_support::TempDir zenity_dir;
        FakeZenity zenity(zenity_dir, c.answers);
        ProgramOptions options;
        options.ready = [](const ProgramResult& so_far) { return has(so_far.out, "(from picked at this start"); };
        ProgramResult r = run({}, zenity, options);
        EXPECT_FALSE(r.timed_out) << r.out << r.err;
        EXPECT_EQ(zenity.dialogs().size(), c.dialogs) << r.out << r.err;
        EXPECT_EQ(count(r.out + r.err, c.said), 1u) << r.out << r.err;
        EXPECT_FALSE(has(r.err, "No game disc image was given")) << "a cancel is no file named \"\": " << r.err;
        if (c.exit_code >= 0) {
            EXPECT_EQ(r.exit_code, c.exit_code) << r.out << r.err;
        } else {
            EXPECT_TRUE(r.ready) << r.out << r.err;
            EXPECT_TRUE(has(test_support::read_text_file(settings_file()), "disc.path = " + good));
        }
        // The forms offered are those the program plays: an NFS file holds a Wii game.
        for (const std::string& dialog : zenity.dialogs()) {
            EXPECT_TRUE(has(dialog, "--file-filter=GameCube disc images")) << dialog;
            EXPECT_FALSE(has(dialog, "nfs")) << dialog;
        }
    }
}

TEST_F(DiscDialogProgram, ChangeDiscTakesTheDialogsAnswersAsZenityGivesThem) {
    const std::string in_use = dir_.file("qz.iso");
    disc_test::write_disc(in_use, {.title_files = true});
    const std::string other = dir_.file("other.iso");
    disc_test::write_disc(other, {.title_files = true});
    const struct {
        const char* what;
        ZenityAnswer answer;
        const char* said;
    } cases[] = {
        {"a chosen image", test_support::zenity_chooses(other),
         "[menu] Change disc: Saved: the game starts with "},
        {"a cancel", test_support::zenity_cancels(), "[menu] Change disc: No disc image chosen; nothing changed.\n"},
        {"a killed dialog", test_support::zenity_is_killed(),
         "[menu] Change disc: No file dialog can be shown on this system"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(data_dir());
        test_support::TempDir zenity_dir;
        FakeZenity zenity(zenity_dir, {c.answer});
        ProgramOptions options;
        options.ready = [](const ProgramResult& so_far) {
            return has(so_far.out, "[menu] Change disc: ") || has(so_far.out, "[menu] gave up\n");
        };
        // The button, as a player clicks it: a script's disc=change answers without a dialog.
        ProgramResult r = run({"--disc", in_use, "--menu-script",
                               "20:tab=help,24:wheelto=Change disc...,150:clickon=Change disc...,2000:toast=gave up"},
                              zenity, options);
        ASSERT_TRUE(r.ready) << r.out << r.err;
        EXPECT_EQ(zenity.dialogs().size(), 1u) << r.out;
        EXPECT_TRUE(has(r.out, c.said)) << r.out;
        EXPECT_FALSE(has(r.out, "Cannot open the game disc image:  (")) << "a cancel is no file named \"\": " << r.out;
        EXPECT_EQ(has(test_support::read_text_file(settings_file()), "disc.path = " + other),
                  c.answer.kind == ZenityAnswer::choose);
    }
}

// The program's own X server, ended while the start's dialog is open, or under the box
// that comes before it: the start ends once, said once, and opens no dialog again.
TEST_F(DiscDialogProgram, AnXServerThatEndsUnderTheStartsDialogEndsTheStartOnce) {
    const struct {
        const char* what;
        bool saved_image_missing;  // the box of a saved disc.path that cannot be used comes first
        const char* before;        // what the program says before the server is ended
        size_t dialogs;
        int exit_code;
        const char* said;
    } cases[] = {
        {"under the dialog", false, "[disc] opening the file dialog", 1, 0,
         "[disc] the connection to the display was lost while the file dialog was open: the game ends\n"},
        {"under the box before it", true, "The disc image saved in the settings (disc.path) cannot be used", 0, 1,
         "[disc] the connection to the display was lost under the message box: the game ends\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(data_dir());
        std::filesystem::create_directories(data_dir());
        if (c.saved_image_missing)
            test_support::write_text_file(settings_file(), "disc.path = " + dir_.file("gone.iso") + "\n");
        test_support::TempDir zenity_dir;
        FakeZenity zenity(zenity_dir, {test_support::zenity_holds()});
        // DISPLAY names this server until it is stopped.
        auto own = std::make_unique<test_support::Xvfb>(1280, 1024);
        ASSERT_TRUE(own->running()) << own->error();
        std::atomic<bool> said = false, ended = false;
        std::thread ender([&] {
            for (int i = 0; i < 1200 && !said; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (!said) return;
            // Long enough for the dialog or the box to be up.
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            own.reset();
            ended = true;
        });
        ProgramOptions options;
        options.on_output = [&](const ProgramResult& so_far, int) {
            if (has(so_far.out + so_far.err, c.before)) said = true;
        };
        if (c.saved_image_missing) options.env_set["PORT_NO_MESSAGE_BOX"] = "0";
        ProgramResult r = run({}, zenity, options);
        ender.join();
        own.reset();
        ASSERT_TRUE(ended) << "the program never came to its dialog:\n" << r.out << r.err;
        EXPECT_FALSE(r.timed_out) << "the start went on without its display";
        EXPECT_EQ(r.exit_code, c.exit_code) << "signal " << r.signal << "\n" << r.out << r.err;
        EXPECT_EQ(zenity.dialogs().size(), c.dialogs) << r.out << r.err;
        EXPECT_EQ(count(r.out, c.said), 1u) << r.out << r.err;
        EXPECT_FALSE(has(r.err, "No game disc image was given")) << r.err;
        EXPECT_FALSE(has(r.err, "the run ends as the box's close would have ended it")) << r.err;
        EXPECT_FALSE(has(r.err, "FATAL")) << r.err;
    }
}

}  // namespace
