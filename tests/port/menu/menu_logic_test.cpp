// The menu's rules that need no window: help-text tidying, choice labels and
// defaults as rows show them, slider steps, hold Back, the toast list, the
// window's layout and presets, the script's capture slots, the capture's checks
// and the search's matching.
#include <gtest/gtest.h>

#include <SDL3/SDL_gamepad.h>

#include <cstring>
#include <string>
#include <vector>

#include "port/src/app/command_line.h"
#include "port/src/menu/menu_capture.h"
#include "port/src/menu/menu_kit.h"
#include "port/src/menu/menu_look.h"
#include "port/src/menu/menu_pages.h"
#include "port/src/menu/menu_rows.h"
#include "port/src/menu/menu_script.h"
#include "port/src/menu/menu_sound.h"
#include "port/src/menu/menu_state.h"
#include "port/src/menu/menu_window.h"
#include "port/src/online/vso_session.h"
#include "port/src/overlay/notices.h"
#include "port/src/pacing/fast_forward.h"
#include "port/src/settings/menu_settings.h"
#include "port/src/settings/input_settings.h"
#include "port/src/system/relaunch.h"
#include "port/src/settings/settings.h"
#include "tests/support/run_program.h"

namespace {

using namespace menu;

// The table fixes four rules. A docs/ path goes, and so do brackets left empty or a "; " left
// hanging. "(s)" becomes a plural unless the number before it is 1, so "1 file(s)" gives "1 file"
// and "several item(s)" gives "items". The first letter becomes a capital, but a leading
// identifier such as new_stage.24 or mod.ini keeps its spelling. A full stop is added unless the
// text already ends a sentence, as "already done!" does.
TEST(MenuHelpText, TidiesReferencesPluralsAndMarkers) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"Shows 1 file(s) (docs/mods.md)", "Shows 1 file."},
        {"EXPERIMENTAL: 3 mode(s)", "Experimental: 3 modes."},
        {"(see the list; docs/mods.md) here", "(see the list) here."},
        {"read docs/mouse.md first", "Read  first."},
        {"several item(s)", "Several items."},
        {"already done!", "Already done!"},
        {"new_stage.24: a donor is needed", "new_stage.24: a donor is needed."},
        {"mod.ini line 3: unknown key", "mod.ini line 3: unknown key."},
        {"requires \"bog\", which is disabled", "Requires \"bog\", which is disabled."},
    };
    // Taking a path out of the middle of a sentence leaves both of its spaces, hence the double
    // blank in "Read  first."; joining blanks is left to menu_typeset, tested next.
    for (const auto& c : cases) EXPECT_EQ(menu_help_tidy(c.in), c.out) << c.in;
}

// A spaced hyphen becomes an unspaced en dash only between digits, as in a score or a range;
// between words, as in "b - c", it stays. A run of blanks shrinks to one.
TEST(MenuTypeset, DashesEllipsesAndBlanks) {
    // The expected literal is split after \x93 because a hex escape takes every hex digit that
    // follows: written in one piece, the 2 would be read as part of the escape and not as the
    // text's own digit.
    EXPECT_EQ(menu_typeset("Wins 3 - 2..."), "Wins 3\xE2\x80\x93" "2\xE2\x80\xA6");
    EXPECT_EQ(menu_typeset("1 - 3"), "1\xE2\x80\x93" "3");
    EXPECT_EQ(menu_typeset("a  b - c"), "a b - c");
}

TEST(MenuKeyNames, PunctuationKeysAreNamedAndOtherNamesShowAsStored) {
    const struct {
        const char* stored;
        const char* shown;
    } cases[] = {{"`", "Backquote"}, {"\\", "Backslash"}, {"'", "Apostrophe"}, {"/", "Slash"},
                 {"none", "None"},    {"(none)", "None"},    {"F1", "F1"},         {"Keypad Enter", "Keypad Enter"}};
    // A key without a special name passes through as stored. Both spellings of an unbound key,
    // "none" and "(none)", show as "None", so the two cannot look different on a row.
    for (const auto& c : cases) {
        char out[32];
        menu_key_display_name(c.stored, out, sizeof out);
        EXPECT_STREQ(out, c.shown) << c.stored;
    }
    // Four bytes hold three letters and the terminator, so the name stops after "Sem" and is still
    // a valid string; a caller with a short buffer gets a cut name and no overrun.
    char small[4];
    menu_key_display_name(";", small, sizeof small);
    EXPECT_STREQ(small, "Sem") << "cut to the caller's buffer";
}

// The settings registry is shared by the whole process, so the fixture empties it on both sides of
// a test: before, to drop what an earlier test registered, and after, so that its own sample keys
// do not reach the next one.
class MenuRows : public ::testing::Test {
protected:
    void SetUp() override {
        settings_clear();
        for (const SettingDesc& d : kDescs) settings_register(&d);
    }
    void TearDown() override { settings_clear(); }
    // The nullptr ends the list, as no length is stored with it. A choice setting holds an index
    // into it: the default 3 of x.choice below counts show 0, 4:3 1, display 2, very_wide 3.
    static inline const char* const kChoices[] = {"show", "4:3", "display", "very_wide", nullptr};
    // Static, so that the addresses given to settings_register stay valid for as long as the
    // registry holds them, through TearDown. There is one descriptor of each type, plus one with
    // the restart flag, which the help text has to mention.
    static inline const SettingDesc kDescs[] = {
        {.key = "audio.master", .type = SettingType::Int, .label = "Volume", .int_default = 100, .int_min = 0,
         .int_max = 100},
        {.key = "menu.scale", .type = SettingType::Float, .label = "Menu size", .float_default = 1.0f,
         .float_min = 0.6f, .float_max = 2.5f},
        {.key = "x.choice", .type = SettingType::Choice, .label = "Choice", .int_default = 3, .choices = kChoices},
        {.key = "x.flag", .type = SettingType::Bool, .label = "Flag", .int_default = 1},
        {.key = "x.text", .type = SettingType::Text, .label = "Text"},
        {.key = "x.restart", .type = SettingType::Int, .label = "Restart", .int_min = 0, .int_max = 9, .restart = 1},
    };
};

// A label is looked up by key and name together, so "stub" reads "Off" under effects.mode. A pair
// with no wording of its own falls back to the name, with underscores as blanks and a capital
// first letter: "very_wide" gives "Very wide", while "60" has nothing to change. Except for
// x.choice the keys are not registered by the fixture, so the label does not depend on a
// descriptor.
TEST_F(MenuRows, ChoiceLabelsFollowTheTableOrTheName) {
    char out[64];
    const struct {
        const char* key;
        const char* name;
        const char* label;
    } cases[] = {
        {"mouse.cursor", "show", "Show"},        {"display.aspect", "4:3", "4:3"},
        {"graphics.fps", "display", "Match the display"}, {"x.choice", "very_wide", "Very wide"},
        {"effects.mode", "stub", "Off"},          {"graphics.fps", "60", "60"},
    };
    for (const auto& c : cases) {
        menu_choice_label(c.key, c.name, out, sizeof out);
        EXPECT_STREQ(out, c.label) << c.key << " " << c.name;
    }
}

TEST_F(MenuRows, DefaultsAndHelpSayWhatTheRowShows) {
    char out[256];
    menu_setting_default_text(settings_find_descriptor("audio.master"), "%d%%", 1.0f, out, sizeof out);
    EXPECT_STREQ(out, "100%");
    // The factor turns the stored value into the one on the row before it is formatted: 1.0 times
    // 100 with "%.0f%%" gives "100%". With a factor of 1 the text would read "1%", unlike the
    // slider beside it.
    menu_setting_default_text(settings_find_descriptor("menu.scale"), "%.0f%%", 100.0f, out, sizeof out);
    EXPECT_STREQ(out, "100%");
    menu_setting_default_text(settings_find_descriptor("x.choice"), nullptr, 1.0f, out, sizeof out);
    EXPECT_STREQ(out, "Very wide");
    menu_setting_default_text(settings_find_descriptor("x.flag"), nullptr, 1.0f, out, sizeof out);
    EXPECT_STREQ(out, "On");
    // The descriptor sets no default for this text, and a blank in the help would look like a
    // mistake, so the word "empty" stands for it.
    menu_setting_default_text(settings_find_descriptor("x.text"), nullptr, 1.0f, out, sizeof out);
    EXPECT_STREQ(out, "empty");

    settings_set_int("audio.master", 80);
    const SettingDesc* master = settings_find_descriptor("audio.master");
    EXPECT_FALSE(menu_setting_is_default(master));
    menu_setting_help_text(master, false, true, "%d%%", 1.0f, out, sizeof out);
    std::string help = out;
    // The sentence has to be the last one of the help. Were the help shorter than the sentence,
    // the unsigned subtraction would wrap and substr would throw std::out_of_range, which the test
    // framework still reports as a failure.
    EXPECT_EQ(help.substr(help.size() - std::strlen("Changed from the default, 100%.")),
              "Changed from the default, 100%.")
        << help;
    // The setting still holds 80 against a default of 100, yet with the two flags swapped the help
    // speaks of the value from the start and leaves out the sentence about a change. The caller's
    // flags steer the wording, not the stored value alone.
    menu_setting_help_text(master, true, false, "%d%%", 1.0f, out, sizeof out);
    help = out;
    EXPECT_NE(help.find("This run keeps the value the game was started with"), std::string::npos);
    EXPECT_EQ(help.find("Changed from the default"), std::string::npos);
    // Both flags are off here, so the sentence about the next start can only come from the
    // descriptor's restart field.
    menu_setting_help_text(settings_find_descriptor("x.restart"), false, false, nullptr, 1.0f, out, sizeof out);
    EXPECT_NE(std::string(out).find("A change applies the next time the game starts."), std::string::npos);
}

TEST(MenuRowHelp, TheMenusOwnExplanationsReadAsWritten) {
    const struct {
        const char* key;
        const char* text;
    } cases[] = {
        {"display.aspect", "4:3 shows the picture as on the console. Wide fills a widescreen with the game's own wider "
                           "view. Stretch pulls the 4:3 picture to the window's shape."},
        {"graphics.fps", "How many pictures a second the game shows. The game itself always runs at its original 30 "
                         "steps a second; Match the display follows your monitor."},
        {"graphics.interpolation", "Above 30 frames a second, smooths the movement between the game's steps, one step "
                                   "(33 ms) behind the game. Off repeats each step instead."},
        {"effects.mode", "On plays the attack and magic effects as on the console; one not available yet ends at once, "
                         "without picture or hit sound. Off ends them all. A change applies from the next battle."},
        {"audio.menu_sounds", "This menu plays the game's own cursor, confirm and back sounds as you use it, at the "
                              "volume of the sound effects."},
        {"menu.block_input", "While this menu is open, the game does not react to the keyboard or the gamepad."},
        {"versus.delay", "How long a press waits before it acts, the same on both sides. Auto picks it from the "
                         "connection."},
    };
    // Nothing is registered in this test, so the explanations are found by the key string alone.
    // The null check is an ASSERT because a missing entry must end the test before the texts are
    // compared.
    for (const auto& c : cases) {
        const char* text = menu_setting_explanation(c.key);
        ASSERT_NE(text, nullptr) << c.key;
        EXPECT_STREQ(text, c.text) << c.key;
    }
}

// The page's counts read as a player writes them, one of a thing in the singular.
TEST(MenuRowHelp, ACountReadsAsAPlayerWritesIt) {
    const struct {
        uint64_t n;
        const char* one;
        const char* many;
        const char* text;
    } cases[] = {{0, "enemy", "enemies", "0 enemies"},
                 {1, "enemy", "enemies", "1 enemy"},
                 {2, "enemy", "enemies", "2 enemies"},
                 {1, "hit point loss", "hit point losses", "1 hit point loss"},
                 {18446744073709551615ull, "tick", "ticks", "18446744073709551615 ticks"}};
    // Only exactly 1 takes the singular; 0 takes the plural. The last case is the largest 64-bit
    // unsigned value, which would print as -1 if the count went through a signed type on the way.
    for (const auto& c : cases) EXPECT_EQ(menu::menu_count(c.n, c.one, c.many), c.text);
}

// Without a gamepad on port 0 an empty binding still follows the default mapping.
TEST(MenuControls, AGamepadBindingShowsItsNameOrThatTheDefaultApplies) {
    settings_clear();
    port_register_settings();
    const struct {
        const char* stored;
        const char* shown;
    } cases[] = {
        {"", "Default"},
        {"b", "B (right)"},
        {"lefttrigger+", "Left trigger"},
        {"misc1", "misc1"},
    };
    // An empty string is a valid stored value that means the default mapping, so it shows a word
    // and not a blank. Names the menu knows get a player's wording, and one it does not know, such
    // as misc1, is shown as stored so that the row still tells what is bound.
    for (const auto& c : cases) {
        settings_set_string("input.pad.a", c.stored);
        char text[96];
        menu_pad_binding_text(0, text, sizeof text);
        EXPECT_STREQ(text, c.shown) << "stored '" << c.stored << "'";
    }
    settings_clear();
}

// The step is a hundredth of the range, rounded down: 65535 - 1024 = 64511 gives 645, and 500 - 1
// = 499 gives 4. Short ranges step by 1, and 0 to 200 still counts as short although its hundredth
// is 2, so each value in it can be reached.
TEST(MenuSliders, IntegerStepsFollowTheRange) {
    EXPECT_EQ(menu_int_step(1024, 65535), 645);
    EXPECT_EQ(menu_int_step(1, 500), 4);
    EXPECT_EQ(menu_int_step(0, 100), 1);
    EXPECT_EQ(menu_int_step(0, 200), 1);
    EXPECT_EQ(menu_int_step(0, 1000), 10);
}

TEST(MenuHoldBack, TriggersOnceAHoldAndAgainAfterARelease) {
    HoldBackTimer timer;
    int triggers = 0;
    // The total passes a second on the eleventh step; the other nineteen steps of the same hold
    // must add no trigger, or the menu would open and close again while the button stays down.
    for (int i = 0; i < 30; ++i) triggers += timer.step(true, 0.1) ? 1 : 0;  // 3 s held
    EXPECT_EQ(triggers, 1);
    EXPECT_FALSE(timer.step(false, 0.1));
    // Ten additions of 0.1 in double precision give 0.9999999999999999, just under 1, so this loop
    // stops one step short and the eleventh step triggers. That count is right only if the release
    // before it set the total back to zero.
    for (int i = 0; i < 10; ++i) triggers += timer.step(true, 0.1) ? 1 : 0;
    EXPECT_EQ(triggers, 1) << "0.99 s of summed steps is not yet a second";
    triggers += timer.step(true, 0.1) ? 1 : 0;
    EXPECT_EQ(triggers, 2);
}

// Frames of 1/60 s: the generation moves on every frame of the first two seconds (a
// slider dragged), then rests. The file is written once, on the first frame more than
// 0.7 s after the last change; a later change waits its own 0.7 s.
TEST(MenuAutosave, ADraggedSliderIsWrittenOnce0point7SecondsAfterItsLastChange) {
    constexpr uint64_t kFrameNs = 16'666'667, kStartNs = 5'000'000'000;
    SettingsAutosave watch;
    uint32_t generation = 1;
    std::vector<int> saves;
    // The run goes on for 57 frames after the second expected save at frame 242, long enough for a
    // wrong third save to show up in the list.
    for (int frame = 0; frame < 300; ++frame) {
        if (frame < 120 || frame == 200) ++generation;
        if (watch.step(generation, kStartNs + frame * kFrameNs)) saves.push_back(frame);
    }
    // The last drag change is at frame 119; 42 frames are the first span over 0.7 s.
    EXPECT_EQ(saves, (std::vector<int>{119 + 42, 200 + 42}));
}

// The toast list outlives a test, so it is emptied before and after each one; leftovers would
// count towards the limit of four and shift the positions the tests read.
class MenuToasts : public ::testing::Test {
protected:
    void SetUp() override { menu_toasts_clear(); }
    void TearDown() override { menu_toasts_clear(); }
};

TEST_F(MenuToasts, ABurstKeepsTheLastFourAndSparesALongNotice) {
    // Each toast also prints a log line, so the calls run inside capture_stdout, which keeps the
    // test's output quiet and returns the lines for checking.
    std::string out = test_support::capture_stdout([] {
        for (int i = 0; i < 5; ++i) menu_toast("toast %d", i);
    });
    ASSERT_EQ(menu_toast_count(), 4);
    EXPECT_EQ(menu_toast_at(0)->text, "toast 1");
    EXPECT_NE(out.find("[menu] toast 4\n"), std::string::npos);

    menu_toasts_clear();
    test_support::capture_stdout([] {
        menu_notice("two\nlines", 10.0);
        // The list holds the notice and t0 to t2 when t3 arrives. The notice is the oldest entry,
        // but the oldest plain toast, t0, is dropped in its place, which leaves the notice, t1,
        // t2, t3.
        for (int i = 0; i < 4; ++i) menu_toast("t%d", i);
    });
    ASSERT_EQ(menu_toast_count(), 4);
    EXPECT_EQ(menu_toast_at(0)->text, "two\nlines");
    EXPECT_EQ(menu_toast_at(1)->text, "t1");
    EXPECT_EQ(menu_toast_at(0)->expires_ns, 0u) << "a notice's clock starts when it is drawn";
}

// When the list holds nothing but notices there is no plain toast to give up, so the limit of four
// wins over the protection of notices and "notice 0" goes.
TEST_F(MenuToasts, FiveNoticesDropTheOldestAndLongTextsAreCut) {
    std::string out = test_support::capture_stdout([] {
        for (int i = 0; i < 5; ++i) menu_notice(("notice " + std::to_string(i)).c_str(), 10.0);
    });
    ASSERT_EQ(menu_toast_count(), 4);
    EXPECT_EQ(menu_toast_at(0)->text, "notice 1");

    menu_toasts_clear();
    // The log line turns the line break into a blank so that one notice stays one line of the log,
    // while the text on screen keeps its break. The duration of 0 s asked for here is raised to
    // 1,000,000,000 ns.
    out = test_support::capture_stdout([] { menu_notice("a\nb", 0.0); });
    EXPECT_NE(out.find("[menu] notice: a b\n"), std::string::npos);
    EXPECT_EQ(menu_toast_at(0)->text, "a\nb");
    EXPECT_EQ(menu_toast_at(0)->duration_ns, 1'000'000'000u) << "a notice stays at least a second";

    menu_toasts_clear();
    std::string long_text(400, 'x');
    // The text goes in as an argument of "%s" because menu_toast takes a format string: a percent
    // sign in the text itself would otherwise be read as a conversion.
    test_support::capture_stdout([&] { menu_toast("%s", long_text.c_str()); });
    EXPECT_EQ(menu_toast_at(0)->text.size(), 299u);

    // A notice is kept whole, and its log line too.
    menu_toasts_clear();
    const std::string paths = "could not be moved to\n" + std::string(600, 'p');
    out = test_support::capture_stdout([&] { menu_notice(paths.c_str(), 10.0); });
    EXPECT_EQ(menu_toast_at(0)->text, paths);
    // The whole output is compared, not searched, so this also proves that the long notice is
    // logged one time, uncut, and with nothing printed around it.
    EXPECT_EQ(out, "[menu] notice: could not be moved to " + std::string(600, 'p') + "\n");
}

TEST(MenuLayout, TheSidebarIsCompactOnANarrowWindow) {
    // 800 times 0.62 gives 496 for the panel, and the compact sidebar takes 64 of it.
    MenuLayout narrow = menu_layout(800, 1.0f);
    EXPECT_TRUE(narrow.compact);
    EXPECT_FLOAT_EQ(narrow.width, 496.0f);
    EXPECT_FLOAT_EQ(narrow.sidebar, 64.0f);
    // Here 0.62 of the window would be 793.6, but the panel stops at 620 units at scale 1. After
    // the full sidebar of 178 and 44 units of padding, 398 are left for the page.
    MenuLayout wide = menu_layout(1280, 1.0f);
    EXPECT_FALSE(wide.compact);
    EXPECT_FLOAT_EQ(wide.width, 620.0f);
    EXPECT_FLOAT_EQ(wide.content, 620.0f - 178.0f - 44.0f);
}

// Large text widens the panel beyond 0.62 of the window, up to the whole window,
// rather than leaving the page column narrower than 350 menu units.
TEST(MenuLayout, LargeTextWidensThePanelUpToTheWindow) {
    // The compact sidebar, the padding and the smallest column add up to 64 + 44 + 350 = 458
    // units. At scale 1.5 that is 687 pixels, more than the 496 that 0.62 of an 800 pixel window
    // gives, so 687 wins. At scale 2 it would be 916, more than the 640 of the window, so the
    // panel takes 640 and the column gets 640 - 216 = 424.
    const struct {
        float display_width, scale;
        float width, content;
    } cases[] = {
        {800, 1.0f, 496, 496 - 64 - 44},             // 0.62 of the window holds the column
        {800, 1.5f, 458 * 1.5f, 350 * 1.5f},         // wider than 0.62 of it
        {640, 2.0f, 640, 640 - 108 * 2.0f},          // the whole window, and no wider
        {1920, 3.0f, 458 * 3.0f, 350 * 3.0f},
    };
    for (const auto& c : cases) {
        const MenuLayout l = menu_layout(c.display_width, c.scale);
        EXPECT_FLOAT_EQ(l.width, c.width) << c.display_width << " at scale " << c.scale;
        EXPECT_FLOAT_EQ(l.content, c.content) << c.display_width << " at scale " << c.scale;
    }
}

// The largest scale that fits a window leaves the page its three rows beside a
// footer of two hint rows and two lines of help, and a column of 350 units; a
// larger one does not fit.
TEST(MenuLayout, TheFittingScaleIsTheLargestThatKeepsThePagesRows) {
    for (const ImVec2 window : {ImVec2(640, 480), ImVec2(800, 600), ImVec2(1280, 960), ImVec2(1920, 1080)}) {
        const float s = menu_fitting_scale(window.x, window.y);
        SCOPED_TRACE(std::to_string(window.x) + " x " + std::to_string(window.y) + " fits " + std::to_string(s));
        // Counts the rows that fit at a given scale: window height, less where the page begins,
        // less the tallest footer, divided by the height of a row. Font sizes are rounded to whole
        // pixels, so the result does not change quite evenly with the scale and is worked out
        // afresh for each one.
        const auto page_rows = [&](float at) {
            const float small = menu_font_px(menu_font_points(kFontSmall), at, 1);
            const float page = window.y - menu_page_top(at, menu_font_px(menu_font_points(kFontTitle), at, 1)) -
                               menu_footer_height(true, 2, small, at);
            return page / (kPageRowUnits * at);
        };
        EXPECT_GE(page_rows(s), kPageMinRows);
        // The small allowance covers float rounding when the column comes out at exactly 350
        // units.
        EXPECT_GE(menu_layout(window.x, s).content, 350 * s - 0.01f);
        EXPECT_LE(menu_layout(window.x, s).width, window.x);
        // At a scale two per cent larger at least one of the two limits has to break, the rows or
        // the column, whichever is tighter for that window. This ties the result to within two per
        // cent of the true maximum.
        const float larger = s * 1.02f;
        EXPECT_TRUE(page_rows(larger) < kPageMinRows || menu_layout(window.x, larger).content < 350 * larger)
            << "a larger scale fits too";
    }
    EXPECT_GT(menu_fitting_scale(0, 0), 10.0f) << "a window not known yet holds any scale";
}

TEST(MenuLayout, TheFooterMakesRoomForTheHelpLineOnlyWhenThePageHasHelp) {
    // The line height is already in pixels, so the scale does not touch it; only the gaps grow. In
    // the last case the lines stay at 16 each, while the gap between hint rows goes from 10 to 20,
    // the one above the help from 12 to 24 and the padding from 24 to 48, 156 in all.
    const float line = 16.0f;
    const struct {
        bool two_rows;
        int32_t help_lines;
        float scale;
        float height;
    } cases[] = {
        {false, 0, 1.0f, 16 + 24},
        {false, 1, 1.0f, 16 + 16 + 12 + 24},
        {false, 4, 1.0f, 16 + 4 * 16 + 12 + 24},
        {true, 0, 1.0f, 2 * 16 + 10 + 24},
        {true, 2, 2.0f, 2 * 16 + 20 + 2 * 16 + 24 + 48},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(menu_footer_height(c.two_rows, c.help_lines, line, c.scale), c.height)
            << "two rows " << c.two_rows << ", " << c.help_lines << " help line(s), scale " << c.scale;
}

// The scale is the window height over 900, held between 0.85 and 2.5: 450 would give 0.5 and 4000
// about 4.4. A height of 0 counts as 960, so a window whose size is not known yet still gets a
// usable scale. Font sizes round to whole pixels and never go below 6: 16.9 times 0.2 is 3.38.
TEST(MenuLook, ScaleAndFontSizes) {
    EXPECT_FLOAT_EQ(menu_window_scale_for(0), 960.0f / 900.0f);
    EXPECT_FLOAT_EQ(menu_window_scale_for(450), 0.85f);
    EXPECT_FLOAT_EQ(menu_window_scale_for(1800), 2.0f);
    EXPECT_FLOAT_EQ(menu_window_scale_for(4000), 2.5f);
    EXPECT_FLOAT_EQ(menu_font_px(20.8f, 1.0f, 1.0f), 21.0f);
    EXPECT_FLOAT_EQ(menu_font_px(16.9f, 0.2f, 1.0f), 6.0f);
    EXPECT_FLOAT_EQ(menu_font_px(20.8f, 1.0f, 2.0f), 42.0f);
}

// Both sides must match a preset exactly, so one pixel more makes the size a custom one with index
// -1. Steps stop at the ends, 0 and 7, and do not wrap round.
TEST(MenuWindowPresets, SizesStepThroughTheEightPresets) {
    EXPECT_EQ(menu_window_preset_index(1280, 960), 3);
    EXPECT_EQ(menu_window_preset_index(1281, 960), -1);
    EXPECT_EQ(menu_window_preset_step(-1, +1), 0) << "from a custom size any step goes to the first";
    EXPECT_EQ(menu_window_preset_step(7, +1), 7);
    EXPECT_EQ(menu_window_preset_step(0, -1), 0);
    EXPECT_EQ(menu_window_preset_step(3, +1), 4);
}

TEST(MenuTabs, IdsTitlesAndTheHiddenDeveloperTab) {
    EXPECT_EQ(menu_tab_from_id("versus"), kTabVersus);
    EXPECT_EQ(menu_tab_from_id("nonsense"), -1);
    EXPECT_STREQ(menu_tab_info(kTabEnhancements).title, "Enhancements");
    // The array has room for every tab, while the returned count covers only the visible ones, so
    // the last tab shown is at n - 1 and not at kTabCount - 1.
    int32_t tabs[kTabCount];
    int32_t n = menu_visible_tabs(tabs);
    EXPECT_EQ(tabs[n - 1], kTabHelp);
}

TEST(MenuScript, CaptureSlotsIncludeTheMenuAndFastForwardKeys) {
    char message[256] = "";
    ASSERT_EQ(menu_script_parse("3:capture=menu:pad,4:capture=ff:kb,5:capture=lstick_up:pad", message,
                                sizeof message),
              0)
        << message;
    // The words menu and ff stand for slots outside the game's own buttons, so they map to
    // constants, while lstick_up is an ordinary slot with the number 12. The second number is 1
    // for the keyboard side.
    const auto& items = menu_script_items();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].first_number, kCaptureMenuKey);
    EXPECT_EQ(items[1].first_number, kCaptureFastForward);
    EXPECT_EQ(items[1].second_number, 1);
    EXPECT_EQ(items[2].first_number, 12);
    EXPECT_EQ(menu_script_parse("1:capture=nowhere:kb", message, sizeof message), -1);
    EXPECT_STREQ(message, "menu script: unknown slot 'nowhere'");
    for (const char* bad : {"1:vscheck=11", "1:vscheck=x", "1:vscheck="})
        EXPECT_EQ(menu_script_parse(bad, message, sizeof message), -1) << bad;
    // The buffer holds the message of the last refused script, the one with nothing after the
    // equals sign, hence the empty quotes.
    EXPECT_EQ(std::string(message), "menu script: vscheck=<0..10>, not ''");
    EXPECT_EQ(menu_script_parse("1:vscheck=10", message, sizeof message), 0) << message;
    // The parsed items stay in the module, so an empty script is parsed to leave none for the
    // tests that follow.
    menu_script_parse("", message, sizeof message);
}

// versus=back leaves the online session for the game; versus=start asks for the
// session process: this run ends and the program starts again in the lobby.
TEST(MenuScript, VersusItemsStartAndLeaveTheOnlineSession) {
    char message[256] = "";
    ASSERT_EQ(menu_script_parse("1:versus=back,2:versus=start", message, sizeof message), 0) << message;
    // Only the items of the given number run, so versus=start, listed under 2, has not acted yet
    // and the relaunch check below still finds none.
    const std::string back = test_support::capture_stdout([] { menu_script_run(1); });
    EXPECT_EQ(back, "[vso] back to the game (from off)\n[vso] back to the game\n");
    EXPECT_EQ(relaunch_kind(), kRelaunchNone);
    test_support::capture_stdout([] { menu_script_run(2); });
    EXPECT_EQ(relaunch_kind(), kRelaunchLobby);
    EXPECT_EQ(vso_quit_requested(), 1);
    // The request is kept for the whole process; it is withdrawn so that no later code in this
    // test program finds a restart waiting.
    relaunch_request(kRelaunchNone);
    menu_script_parse("", message, sizeof message);
}

TEST(MenuCapture, InputsSuitTheirSlots) {
    using platform::binding::AxisDirection;
    using platform::binding::GamepadAxisInput;
    using platform::binding::GamepadButtonInput;
    using platform::binding::KeyInput;
    using platform::binding::MouseButtonInput;
    using platform::binding::PhysicalInput;
    settings_clear();
    input_register_settings();
    PhysicalInput key{0, KeyInput{4}}, mouse{0, MouseButtonInput{1}}, button{0, GamepadButtonInput{0}};
    PhysicalInput stick{0, GamepadAxisInput{1, AxisDirection::negative}};
    // The menu key belongs to the keyboard whichever side the capture was started from: it takes a
    // key even with the flag off, and refuses a mouse button even with it on. Fast forward and the
    // game's slots follow the side they are captured for.
    EXPECT_TRUE(capture_suits(kCaptureMenuKey, false, key));
    EXPECT_FALSE(capture_suits(kCaptureMenuKey, true, mouse));
    EXPECT_TRUE(capture_suits(kCaptureFastForward, false, button));
    EXPECT_FALSE(capture_suits(kCaptureFastForward, false, key));
    EXPECT_TRUE(capture_suits(0, true, mouse));
    EXPECT_FALSE(capture_suits(0, false, stick)) << "a stick does not suit slot a";
    EXPECT_TRUE(capture_suits(12, false, stick));
    EXPECT_TRUE(capture_suits(5, false, stick)) << "slot l takes the trigger axis";
    char name[64];
    // An axis is named with its direction as a sign, since one axis can serve two slots: axis 1 in
    // the negative direction gives "lefty-".
    capture_input_name(stick, name, sizeof name);
    EXPECT_STREQ(name, "lefty-");
    capture_input_name(mouse, name, sizeof name);
    EXPECT_STREQ(name, "Mouse1");
    settings_clear();
}

// A key that a capture gives a second duty is named with both duties, whichever of
// its rows was captured, as they are in play: while the menu pauses the pad (as it does
// by default) the menu key never reaches the game's button on it; a key of one duty
// gets no such word.
TEST(MenuCapture, AKeyWithTwoDutiesIsSaidSo) {
    using platform::binding::KeyInput;
    using platform::binding::PhysicalInput;
    constexpr int32_t kSlotA = 0;
    constexpr uint32_t kQ = 20, kF3 = 60;  // the keys' scancodes
    // In each case the key not under test is set to something harmless, such as F1 or the
    // backquote, so that only one second duty exists. The cases that capture Q as the menu or
    // fast-forward key expect it to belong to L already, which comes from the registered default
    // bindings; a new default for L would change them.
    struct Case {
        const char* what;
        const char* menu_key;
        const char* ff_key;
        bool pad_paused;  // the menu's "Pause the pad while the menu is open"
        int32_t slot;
        uint32_t scancode;
        const char* said;  // nullptr: no second duty
    } cases[] = {
        {"A captured as the menu key", "Q", "`", true, kSlotA, kQ,
         "[menu] Q is also the menu key, which takes it first: in play it opens and closes this menu and never "
         "presses A.\n"},
        {"A captured as the menu key, the pad left to the game", "Q", "`", false, kSlotA, kQ,
         "[menu] Q is also the menu key, so in play it opens and closes this menu and presses A too.\n"},
        {"A captured as the fast-forward key", "F1", "Q", true, kSlotA, kQ,
         "[menu] Q is also the fast-forward key, so in play it fast-forwards while held and presses A too.\n"},
        {"the menu key captured as L's key", "F1", "`", true, kCaptureMenuKey, kQ,
         "[menu] Q is also bound to L in the game, but the menu takes it first: in play it opens and closes this "
         "menu and never presses L.\n"},
        {"the menu key captured as L's key, the pad left to the game", "F1", "`", false, kCaptureMenuKey, kQ,
         "[menu] Q is also bound to L in the game, so in play it opens and closes this menu and presses L too.\n"},
        {"the fast-forward key captured as L's key", "F1", "`", true, kCaptureFastForward, kQ,
         "[menu] Q is also bound to L in the game, so in play it fast-forwards while held and presses L too.\n"},
        {"the fast-forward key captured as the menu key", "F3", "`", true, kCaptureFastForward, kF3,
         "[menu] F3 is also the menu key, so in play it opens and closes this menu and fast-forwards while held "
         "too.\n"},
        {"the menu key captured as the fast-forward key", "F1", "F3", true, kCaptureMenuKey, kF3,
         "[menu] F3 is also the fast-forward key, so in play it opens and closes this menu and fast-forwards while "
         "held too.\n"},
        {"A captured as a free key", "F1", "`", true, kSlotA, kF3, nullptr},
    };
    // Each case starts from cleared and newly registered settings, because a capture stores its
    // key: without this, A would still hold Q from the first case and the later sentences would
    // name the wrong button.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings_clear();
        input_register_settings();
        menu_register_settings();
        ff_register_settings();
        settings_set_string("menu.toggle_key", c.menu_key);
        settings_set_string("ff.key", c.ff_key);
        settings_set_int("menu.block_input", c.pad_paused ? 1 : 0);
        // The order is fixed: start picks the slot, deliver hands in the input, and poll applies
        // it, prints the sentence and ends the capture.
        const std::string out = test_support::capture_stdout([&] {
            menu_capture_start(c.slot, true);
            menu_capture_deliver(PhysicalInput{0, KeyInput{c.scancode}});
            menu_capture_poll();
        });
        EXPECT_FALSE(menu_capture_active());
        // All eight sentences contain " is also ", so its absence shows that a key with one duty
        // gets none of them.
        if (c.said != nullptr) EXPECT_NE(out.find(c.said), std::string::npos) << out;
        else EXPECT_EQ(out.find(" is also "), std::string::npos) << out;
    }
    // A pad button shared by fast forward and a game button, captured either way round.
    constexpr int32_t kSlotB = 1;
    settings_clear();
    input_register_settings();
    menu_register_settings();
    ff_register_settings();
    const auto capture_button = [](int32_t slot) {
        return test_support::capture_stdout([&] {
            menu_capture_start(slot, false);
            menu_capture_deliver(PhysicalInput{0, platform::binding::GamepadButtonInput{0}});
            menu_capture_poll();
        });
    };
    // A is captured first to learn the name the button is stored under, so the sentences below
    // need no fixed name. The name must not be empty, or the searches would match on the rest of
    // the sentence alone.
    capture_button(kSlotA);
    const std::string button = settings_get_string(input_pad_setting(kSlotA));
    ASSERT_FALSE(button.empty());
    const std::string ff_out = capture_button(kCaptureFastForward);
    // The capture goes through in spite of the shared duty: the sentence informs the player, and
    // the button is stored all the same.
    EXPECT_EQ(settings_get_string("ff.pad"), button) << ff_out;
    EXPECT_NE(ff_out.find(button + " is also bound to A in the game, so in play it fast-forwards while held and "
                          "presses A too.\n"),
              std::string::npos)
        << ff_out;
    const std::string b_out = capture_button(kSlotB);
    EXPECT_NE(b_out.find(button + " is also the fast-forward button, so in play it fast-forwards while held and "
                         "presses B too.\n"),
              std::string::npos)
        << b_out;
    // The pad's Back, which held for a second shows the menu.
    for (const bool menu_from_pad : {true, false}) {
        settings_set_int("menu.gamepad_open", menu_from_pad ? 1 : 0);
        const std::string back_out = test_support::capture_stdout([] {
            menu_capture_start(kSlotB, false);
            menu_capture_deliver(PhysicalInput{0, platform::binding::GamepadButtonInput{SDL_GAMEPAD_BUTTON_BACK}});
            menu_capture_poll();
        });
        // Comparing the search result with the setting checks both ways in one line: the sentence
        // has to appear when Back opens the menu and has to be missing when it does not.
        EXPECT_EQ(back_out.find("back also shows this menu: in play it presses B, and held for a second it opens and "
                                "closes this menu.\n") != std::string::npos,
                  menu_from_pad)
            << back_out;
    }
    settings_clear();
}

}  // namespace

namespace {

// Nanoseconds in a millisecond, the unit of the times given to the sound rules.
constexpr uint64_t kMs = 1'000'000;

TEST(MenuSoundRules, TheMostImportantRequestOfATickPlays) {
    MenuSoundRules rules;
    // Three requests arrive within 2 ms and a single take picks one of them, neither the first nor
    // simply the last by rule but the most important. The second take finds nothing, so the losers
    // are dropped and not queued to sound late.
    rules.request(0, 0);
    rules.request(6, 1 * kMs);
    rules.request(4, 2 * kMs);
    int32_t kind = -1;
    EXPECT_EQ(rules.take(10 * kMs, &kind), MenuSoundRules::Outcome::Play);
    EXPECT_EQ(menu_sound_id(kind), 0x9001);
    EXPECT_EQ(rules.take(20 * kMs, &kind), MenuSoundRules::Outcome::None);
}

TEST(MenuSoundRules, PacingAndStaleRequests) {
    MenuSoundRules rules;
    int played = 0, kind = 0;
    // Moves arrive at 0, 33, 66, 99 ms and so on. Those at 33 and 66 fall inside the 80 ms gap,
    // the one at 99 plays and starts a new gap, so the moves numbered 0, 3, 6 and 9 are heard. The
    // gap runs from the time given to played, not from the last request.
    for (int i = 0; i < 12; ++i) {
        uint64_t now = 1000 * kMs + i * 33 * kMs;
        rules.request(0, now);
        if (rules.take(now, &kind) == MenuSoundRules::Outcome::Play) {
            rules.played(kind, now);
            ++played;
        }
    }
    EXPECT_EQ(played, 4) << "twelve moves 33 ms apart play every 80 ms";

    MenuSoundRules late;
    // A request that waited 200 ms is given up, since a sound that long after its key press would
    // seem to belong to something else.
    late.request(4, 0);
    EXPECT_EQ(late.take(200 * kMs, &kind), MenuSoundRules::Outcome::Stale);

    MenuSoundRules pace;
    pace.request(0, 0);
    pace.take(0, &kind);
    pace.played(0, 0);
    // The gap also holds between different kinds: a change is refused because a move played 50 ms
    // earlier.
    pace.request(1, 50 * kMs);
    EXPECT_EQ(pace.take(50 * kMs, &kind), MenuSoundRules::Outcome::Paced) << "a change 50 ms after a move";
    pace.request(4, 100 * kMs);
    pace.take(100 * kMs, &kind);
    pace.played(4, 100 * kMs);
    pace.request(4, 150 * kMs);
    EXPECT_EQ(pace.take(150 * kMs, &kind), MenuSoundRules::Outcome::Paced) << "a decide 50 ms after a decide";
    // A decide has a shorter gap than a move: 70 ms is enough here, while a move has to wait for
    // 80.
    pace.request(4, 170 * kMs);
    EXPECT_EQ(pace.take(170 * kMs, &kind), MenuSoundRules::Outcome::Play) << "a decide 70 ms after a decide";
}

}  // namespace
