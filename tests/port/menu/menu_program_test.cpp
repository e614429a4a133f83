// The settings menu in the real program on the synthetic test disc: opened by the
// menu script, driven with key presses like a player, and its change saved.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/disc_fixture.h"
#include "tests/support/run_program.h"

namespace {

using test_support::ProgramOptions;
using test_support::ProgramResult;

class MenuProgram : public test_support::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        disc_test::write_disc(dir_.file("qz.iso"), {.title_files = true});
    }
    ProgramResult run(std::vector<std::string> args, ProgramOptions options = {}) {
        args.insert(args.begin(), {"--disc", dir_.file("qz.iso")});
        options.timeout_seconds = 120;
        return test_support::run_talvor(std::move(args), data_dir(), options);
    }
    std::string settings_file() const { return data_dir() + "/talvor_qz.ini"; }
};

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Audio's sidebar button, Right into its page (the master volume), Down to Mute,
// Space switches it on; the autosave writes the file while the menu stays open.
TEST_F(MenuProgram, AToggleChangedWithKeysIsAppliedAndSaved) {
    ProgramOptions options;
    options.ready = [&](const ProgramResult& so_far) { return has(so_far.out, "[menu] closed\n"); };
    ProgramResult r = run({"--menu-script",
                           "20:tab=audio,40:key=Right,60:key=Down,80:key=Space,130:toast=checked,160:close"},
                          options);
    ASSERT_TRUE(r.ready) << r.out << r.err;
    EXPECT_TRUE(has(r.out, "[menu] opened on Audio\n")) << r.out;
    EXPECT_TRUE(has(r.out, "[menu] checked\n")) << r.out;
    std::string ini = test_support::read_text_file(settings_file());
    EXPECT_TRUE(has(ini, "audio.mute = true")) << ini;
}

// The toggle key opens the menu and Esc from the sidebar closes it, saying so.
TEST_F(MenuProgram, TheToggleKeyOpensAndEscCloses) {
    ProgramOptions options;
    options.ready = [&](const ProgramResult& so_far) { return has(so_far.out, "[menu] closed\n"); };
    ProgramResult r = run({"--menu-script", "20:key=F1,60:key=Escape"}, options);
    ASSERT_TRUE(r.ready) << r.out << r.err;
    EXPECT_TRUE(has(r.out, "[menu] opened on Graphics\n")) << r.out;
    EXPECT_TRUE(has(r.out, "[menu] closed with Esc\n")) << r.out;
}

}  // namespace
