/*
 * Exercises a process-wide settings registry against an ini file in a temporary folder: what a
 * value may be, where it came from, and what a save writes back. Tests register descriptors, load
 * the file or set values, read them through the getters, then save and compare the file's text. A
 * file may be loaded before or after its keys are registered, since lines for unregistered keys
 * are held until a module claims them. Refusals come back in an error buffer or go to stderr with
 * the prefix [settings], and the tests compare those texts whole.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "port/src/app/command_line.h"
#include "port/src/display/display_settings.h"
#include "port/src/settings/input_settings.h"
#include "port/src/system/paths.h"
#include "port/src/settings/settings.h"
#include "port/src/display/shader_message.h"
#include "tests/support/run_program.h"

using test_support::read_text_file;
using test_support::TempDir;
using test_support::write_text_file;

namespace {

// Gives each test an empty registry and a file path in a folder of its own. The ini file does not
// exist until a test writes it or a save creates it, and MissingFileIsSilent depends on that.
class Settings : public ::testing::Test {
protected:
    // The path is set after the clear, the same order the tests follow when they start over
    // midway, so that loads and saves stay in the temporary folder.
    void SetUp() override {
        settings_clear();
        paths_reset();
        settings_set_file_path(dir_.file("talvor_qz.ini").c_str());
    }
    // Environment variables belong to the process, so the two that
    // RunOnlySourcesAreNeverWrittenBack sets would reach a later test that applies the
    // environment. Removing them here also covers a test that leaves early at a failed ASSERT.
    void TearDown() override {
        settings_clear();
        unsetenv("PORT_DISPLAY_WIDTH");
        unsetenv("PORT_GRAPHICS_VSYNC");
    }
    // Must name the same file as SetUp: tests read and write it directly, while the settings
    // functions go through the stored path.
    std::string ini() const { return dir_.file("talvor_qz.ini"); }
    TempDir dir_;
};

// One row of the parse table: a text for a key, whether it is taken, and then the resulting value
// or the exact refusal. One float serves both kinds of value, as the whole numbers used here, up
// to 16384, are exact in a float and survive the cast back to int.
struct ParseCase {
    const char* key;
    const char* text;
    bool ok;
    float expected;         // the int member, or the float for float settings
    const char* error;      // expected error text when refused
};

// A number outside its range is clamped and still counts as taken: for display.width 100 gives 640
// and 99999 gives 16384, and 0x500 is read as hexadecimal 1280. A choice is never clamped: it
// takes a name in either case or an index, so 4x gives 2 and 3 gives 3, but 9 is refused. For the
// deadzone, inf gives 0.2441 and not the upper limit 0.6 that 0.9 is clamped to.
TEST_F(Settings, ParsesAndClampsByType) {
    display_register_settings();
    input_register_settings();
    const ParseCase cases[] = {
        {"graphics.msaa", "4x", true, 2, ""},
        {"graphics.msaa", "4X", true, 2, ""},
        {"graphics.msaa", "3", true, 3, ""},
        {"graphics.msaa", "9", false, 0, "graphics.msaa: '9' is not one of: off, 2x, 4x, 8x"},
        {"graphics.msaa", "-1", false, 0, "graphics.msaa: '-1' is not one of: off, 2x, 4x, 8x"},
        {"display.width", "0x500", true, 1280, ""},
        {"display.width", "100", true, 640, ""},
        {"display.width", "99999", true, 16384, ""},
        {"display.width", "12px", false, 0, "display.width: '12px' is not a number"},
        {"display.width", "", false, 0, "display.width: '' is not a number"},
        {"graphics.vsync", "YES", true, 1, ""},
        {"graphics.vsync", "off", true, 0, ""},
        {"graphics.vsync", "2", false, 0, "graphics.vsync: '2' is not a boolean (0/1, true/false, on/off)"},
        {"input.deadzone", "0.9", true, 0.6f, ""},
        {"input.deadzone", "nan", true, 0.2441f, ""},
        {"input.deadzone", "inf", true, 0.2441f, ""},
        {"input.deadzone", "0.1x", false, 0, "input.deadzone: '0.1x' is not a number"},
        {"nope.key", "1", false, 0, "unknown setting 'nope.key'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.text);
        // Each row starts from the default, so a value left by the row before cannot pass for this
        // row's result. The unknown nope.key has no slot, and graphics.vsync is reset in its
        // place. The test looks only at the first letter, so a real key starting with n would not
        // be reset if it were added to the table.
        settings_reset(c.key[0] == 'n' ? "graphics.vsync" : c.key);
        // The filler text would show in the comparison if a refusal returned 0 without writing its
        // message.
        char error[200] = "untouched";
        int ok = settings_set_from_text(c.key, c.text, SettingSource::Program, error, sizeof error);
        EXPECT_EQ(ok, c.ok ? 1 : 0);
        if (!c.ok) {
            EXPECT_STREQ(error, c.error);
            continue;
        }
        // The descriptor's type picks the getter. Refused rows have already left the loop body,
        // which keeps the unknown key, with no descriptor to find, from reaching the dereference.
        const SettingDesc* d = settings_find_descriptor(c.key);
        if (d->type == SettingType::Float) EXPECT_FLOAT_EQ(settings_get_float(c.key), c.expected);
        else EXPECT_EQ(settings_get_int(c.key), static_cast<int>(c.expected));
    }
}

// The generation counts changes of value, not calls: it stays the same through a refusal and
// through 800 set over 800, then rises by exactly one for 801. A 0 from settings_set_int can
// therefore mean that nothing changed, not only that the value was refused.
TEST_F(Settings, RefusedValueLeavesTheSlotAndGenerationAlone) {
    display_register_settings();
    // A null buffer of size 0 is how a caller says it does not want the error text.
    ASSERT_EQ(settings_set_from_text("display.width", "800", SettingSource::Program, nullptr, 0), 1);
    uint32_t generation = settings_generation();
    EXPECT_EQ(settings_set_from_text("display.width", "wide", SettingSource::Program, nullptr, 0), 0);
    EXPECT_EQ(settings_get_int("display.width"), 800);
    EXPECT_EQ(settings_generation(), generation);
    // The same value again records the source but is no change.
    EXPECT_EQ(settings_set_int("display.width", 800), 0);
    EXPECT_EQ(settings_generation(), generation);
    EXPECT_EQ(settings_set_int("display.width", 801), 1);
    EXPECT_EQ(settings_generation(), generation + 1);
}

// Each value is one line of the file: a value with a line break would write a line of its own.
TEST_F(Settings, ATextWithALineBreakIsRefused) {
    // The registry keeps the descriptor's address, as settings_descriptor_at shows further down,
    // so a descriptor has to outlive its registration. That is why the tests declare theirs
    // static.
    static const SettingDesc kText = {.key = "v.text", .type = SettingType::Text};
    settings_register(&kText);
    ASSERT_EQ(settings_set_string("v.text", "kept"), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(settings_set_string("v.text", "a\nmods.enabled = false"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[settings] v.text: a text value cannot hold a line break\n");
    // The two setters report in different ways: settings_set_string prints to stderr, while
    // settings_set_from_text fills the caller's buffer without the [settings] prefix. A carriage
    // return counts as a line break just as a newline does.
    char error[200] = "";
    EXPECT_EQ(settings_set_from_text("v.text", "a\rb", SettingSource::File, error, sizeof error), 0);
    EXPECT_STREQ(error, "v.text: a text value cannot hold a line break");
    EXPECT_STREQ(settings_get_string("v.text"), "kept");
    ASSERT_EQ(settings_save(), 1);
    EXPECT_NE(read_text_file(ini()).find("\nv.text = kept\n"), std::string::npos);
    EXPECT_EQ(read_text_file(ini()).find("mods.enabled"), std::string::npos);
}

// A text cut to its field would be another value, a mods folder another folder: it is refused whole.
TEST_F(Settings, ATextPastItsFieldIsRefusedNotCut) {
    static const SettingDesc kText = {.key = "v.path", .type = SettingType::Text};
    settings_register(&kText);
    ASSERT_EQ(settings_set_string("v.path", "kept"), 1);
    // The field's size includes the terminating zero: of its 1024 bytes a text can use 1023, so
    // the first string just fits and the second is one byte too long.
    const std::string longest(kSettingTextBytes - 1, 'p'), past(kSettingTextBytes, 'p');
    char error[200] = "";
    EXPECT_EQ(settings_set_from_text("v.path", longest.c_str(), SettingSource::CommandLine, error, sizeof error), 1);
    EXPECT_EQ(settings_get_string("v.path"), longest);
    EXPECT_EQ(settings_set_from_text("v.path", past.c_str(), SettingSource::CommandLine, error, sizeof error), 0);
    EXPECT_STREQ(error, "v.path: the text is 1024 bytes, longer than the 1023 a setting holds; it is not taken");
    testing::internal::CaptureStderr();
    EXPECT_EQ(settings_set_string("v.path", past.c_str()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[settings] v.path: the text is 1024 bytes, longer than the 1023 a setting holds; it is not taken\n");
    EXPECT_EQ(settings_get_string("v.path"), longest);
}

// Eleven lookups miss, ten for an int and one for a string, but only eight lines are printed. The
// getters go on answering 0 and the empty string after the warnings stop.
TEST_F(Settings, UnknownKeysWarnOnlyEightTimes) {
    testing::internal::CaptureStderr();
    for (int i = 0; i < 10; ++i) EXPECT_EQ(settings_get_int("missing.key"), 0);
    EXPECT_STREQ(settings_get_string("missing.key"), "");
    std::string err = testing::internal::GetCapturedStderr();
    size_t lines = 0;
    // The first search includes the key and the line's end and so checks the whole message; the
    // later ones need only its start. Going on from p + 1 keeps a search from finding the same
    // line again.
    for (size_t p = err.find("[settings] unknown setting 'missing.key'\n"); p != std::string::npos;
         p = err.find("[settings] unknown setting", p + 1))
        ++lines;
    EXPECT_EQ(lines, 8u);
}

// Offers one descriptor more than the registry holds, which is why the loop runs to i <=
// kMaxSettings, and registers each one twice. A duplicate takes no place, and the one that comes
// when the registry is full is dropped without pushing out an earlier one.
TEST_F(Settings, RegistrationIgnoresDuplicatesAndAFullRegistry) {
    static SettingDesc many[kMaxSettings + 1];
    // Each descriptor's key points into this array, so the names must last as long as the
    // descriptors do.
    static char keys[kMaxSettings + 1][16];
    for (size_t i = 0; i <= kMaxSettings; ++i) {
        std::snprintf(keys[i], sizeof keys[i], "t.k%zu", i);
        many[i] = SettingDesc{.key = keys[i], .type = SettingType::Int};
        settings_register(&many[i]);
        settings_register(&many[i]);
    }
    EXPECT_EQ(settings_count(), kMaxSettings);
    EXPECT_EQ(settings_find_descriptor(keys[kMaxSettings]), nullptr);
    EXPECT_EQ(settings_descriptor_at(0), &many[0]);
    EXPECT_EQ(settings_descriptor_at(kMaxSettings), nullptr);
}

TEST_F(Settings, FileLinesCommentsQuotesAndErrors) {
    display_register_settings();
    write_text_file(ini(),
                    "# comment\n"
                    "; another\n"
                    "[Section]\n"
                    "\n"
                    "   display.width   =   1024   \n"
                    "graphics.vsync\n"
                    "graphics.msaa = 9\n"
                    "display.aspect = \"wide\"\n"
                    "future.key = \"kept as read\"\n"
                    "display.height = 700\n"
                    "display.height = 720\n"
                    "future.key = second\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(settings_load(), 1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "[settings] " + ini() + ":6: expected key = value\n" + "[settings] " + ini() +
                       ":7: graphics.msaa: '9' is not one of: off, 2x, 4x, 8x\n");
    EXPECT_EQ(settings_get_int("display.width"), 1024);
    EXPECT_EQ(settings_get_int("display.height"), 720);  // the later line wins
    EXPECT_STREQ(settings_get_choice_name("display.aspect"), "wide");
    EXPECT_EQ(settings_get_int("graphics.msaa"), 0);
    EXPECT_EQ(settings_get_source("display.width"), SettingSource::File);
    // Values that came from the file are already in it, so loading them leaves nothing to save.
    EXPECT_EQ(settings_has_unsaved_changes(), 0);

    // A key no module registered survives a save under its own heading, each of its lines as read.
    ASSERT_EQ(settings_save(), 1);
    std::string text = read_text_file(ini());
    // The held value has lost the quotes it had in the file. It has no blanks at its ends, so it
    // reads back the same without them.
    EXPECT_NE(text.find("\n# settings of modules that did not register in this run\n"
                        "future.key = kept as read\nfuture.key = second\n"),
              std::string::npos)
        << text;
}

// A line longer than the reader's buffer is read in pieces, each a line of
// its own with its own number.
TEST_F(Settings, OverLongLinesAreReadInPieces) {
    display_register_settings();
    const std::string head = "future.note = ";
    // The reader takes 1151 bytes at a time. The first long line is filled to exactly 1151, so
    // display.width = 640 begins the next piece and is read as a setting. The second is 11 + 1200
    // = 1211 bytes, a piece of 1151 and a rest of 60. Neither of those holds an equals sign, so
    // both are reported.
    write_text_file(ini(), "display.height = 700\n" + head + std::string(1151 - head.size(), 'x') +
                               "display.width = 640\n" + "future.tail" + std::string(1200, 'y') + "\n" +
                               "display.height = 720\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(settings_load(), 1);
    // Line 1, the first piece (2), the rest of line 2 (3), the first piece of the
    // next line (4) and its rest (5); then line 6.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[settings] " + ini() + ":4: expected key = value\n"
              "[settings] " + ini() + ":5: expected key = value\n");
    EXPECT_EQ(settings_get_int("display.width"), 640);
    EXPECT_EQ(settings_get_int("display.height"), 720);
}

// A key longer than 63 bytes is cut; a cut that ends in blanks is trimmed so
// that it reads the same once saved and read back.
TEST_F(Settings, AnOverLongKeyIsCutTo63Bytes) {
    // The cut drops bbb, so the key is held, and saved, as 63 letters a.
    const std::string long_key = std::string(63, 'a') + "bbb";
    // display.width is 13 bytes long, so the cut at 63 leaves it with 50 blanks and loses the x.
    // Once the blanks are trimmed it matches the registered key, and 640 reaches the setting.
    const std::string blank_key = "display.width" + std::string(60, ' ') + "x";
    write_text_file(ini(), long_key + " = 1\n" + blank_key + " = 640\n");
    display_register_settings();
    testing::internal::CaptureStderr();
    EXPECT_EQ(settings_load(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(settings_get_int("display.width"), 640);
    ASSERT_EQ(settings_save(), 1);
    const std::string text = read_text_file(ini());
    EXPECT_NE(text.find("\n" + std::string(63, 'a') + " = 1\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("bbb"), std::string::npos);
}

TEST_F(Settings, QuotesAndAByteOrderMark) {
    static const SettingDesc kTextSettings[] = {{.key = "t.first", .type = SettingType::Text},
                                                {.key = "t.text", .type = SettingType::Text},
                                                {.key = "t.path", .type = SettingType::Text}};
    for (const auto& d : kTextSettings) settings_register(&d);
    // The file opens with the UTF-8 byte order mark, which must be skipped or the first key would
    // not match t.first. The hexadecimal escape ends at the t because t is not a hex digit; a key
    // starting with a letter from a to f would be drawn into it. In a=b only the first equals sign
    // of the line divides key from value.
    write_text_file(ini(), "\xEF\xBB\xBFt.first = a=b\nt.text = \"\nt.path = \"/my games/disc.iso\"\n");
    testing::internal::CaptureStderr();
    settings_load();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_STREQ(settings_get_string("t.first"), "a=b");
    EXPECT_STREQ(settings_get_string("t.text"), "\"") << "a lone quote is kept";
    EXPECT_STREQ(settings_get_string("t.path"), "/my games/disc.iso");
}

// With no file there is nothing to report: the load still returns 1, and the settings keep their
// defaults with Default as their source.
TEST_F(Settings, MissingFileIsSilent) {
    display_register_settings();
    testing::internal::CaptureStderr();
    EXPECT_EQ(settings_load(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(settings_get_int("display.width"), 1280);
    EXPECT_EQ(settings_get_source("display.width"), SettingSource::Default);
}

// A value can be judged only once its type is known, so wide for display.width passes the load in
// silence and is refused when the key is registered. The message then names the file but no line
// number, and the default 1280 stays.
TEST_F(Settings, LateRegistrationTakesThePendingValue) {
    write_text_file(ini(), "graphics.shader_message = off\ndisplay.width = wide\n");
    settings_load();
    shader_message_register_settings();
    EXPECT_EQ(settings_get_int("graphics.shader_message"), 0);
    EXPECT_EQ(settings_get_source("graphics.shader_message"), SettingSource::File);
    testing::internal::CaptureStderr();
    display_register_settings();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[settings] " + ini() + ": display.width: 'wide' is not a number (using the default)\n");
    EXPECT_EQ(settings_get_int("display.width"), 1280);
    // Both pending entries were used up: nothing is left for the unregistered heading.
    settings_save();
    EXPECT_EQ(read_text_file(ini()).find("did not register"), std::string::npos);
}

// An unregistered key is held once per line, so that a save writes the file's
// lines back; a module that registers later takes its last line.
TEST_F(Settings, ARepeatedUnregisteredKeyIsHeldPerLine) {
    static const SettingDesc kLate[] = {{.key = "late.a", .type = SettingType::Text},
                                        {.key = "late.b", .type = SettingType::Text}};
    write_text_file(ini(), "late.a = first\nother.x = 1\nlate.b = one\nlate.a = second\nother.y = 2\n"
                           "other.x = 3\n");
    settings_load();
    ASSERT_EQ(settings_save(), 1);
    std::string text = read_text_file(ini());
    size_t unregistered = text.find("did not register");
    ASSERT_NE(unregistered, std::string::npos);
    // Compares all that follows the heading's line up to the end of the file, so an extra, lost or
    // reordered line fails too.
    EXPECT_EQ(text.substr(text.find('\n', unregistered) + 1),
              "late.a = first\nother.x = 1\nlate.b = one\nlate.a = second\nother.y = 2\nother.x = 3\n");

    // Registered in the opposite order to the file's lines, to show that each key finds its own.
    // late.a takes second, and both of its lines leave the unregistered part, while the lines of
    // other.x and other.y keep their order.
    settings_register(&kLate[1]);
    settings_register(&kLate[0]);
    EXPECT_STREQ(settings_get_string("late.a"), "second");
    EXPECT_STREQ(settings_get_string("late.b"), "one");
    ASSERT_EQ(settings_save(), 1);
    text = read_text_file(ini());
    unregistered = text.find("did not register");
    EXPECT_EQ(text.substr(text.find('\n', unregistered) + 1), "other.x = 1\nother.y = 2\nother.x = 3\n");
}

// Values are written as they are: floats with "%g", texts without quotes.
// Values are written plain ("%g" floats, bare texts) unless the reader would change
// them: a text with blanks at an end or in a pair of quotes goes inside quotes, a
// float that six digits would change gets nine. Every one reads back as it was.
TEST_F(Settings, SaveWritesValuesPlainUnlessTheyWouldReadBackChanged) {
    // The float's minimum lies above its maximum, which leaves it without a clamp: values from
    // 1e-7 to 2.5 are kept as set.
    static const SettingDesc kValues[] = {{.key = "v.text", .type = SettingType::Text},
                                          {.key = "v.float", .type = SettingType::Float, .float_min = 1,
                                           .float_max = 0}};
    // Six digits would turn 1.2345678f into 1.23457, another float, so nine are written; 0.1f
    // survives six and stays short. The reader takes off one pair of quotes, so a text that has
    // its own pair gets a second around it. A lone quote is no pair and is written bare.
    struct Case {
        const char* text;
        float number;
        const char* lines;
    } cases[] = {{" padded ", 1.2345678f, "v.text = \" padded \"\nv.float = 1.23456776\n"},
                 {"\"quoted\"", 0.1f, "v.text = \"\"quoted\"\"\nv.float = 0.1\n"},
                 {"plain", 1e-7f, "v.text = plain\nv.float = 1e-07\n"},
                 {"\"", 2.5f, "v.text = \"\nv.float = 2.5\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        settings_clear();
        settings_set_file_path(ini().c_str());
        for (const auto& d : kValues) settings_register(&d);
        settings_set_string("v.text", c.text);
        settings_set_float("v.float", c.number);
        ASSERT_EQ(settings_save(), 1);
        EXPECT_NE(read_text_file(ini()).find(c.lines), std::string::npos) << read_text_file(ini());
        EXPECT_EQ(settings_has_unsaved_changes(), 0);

        // Cleared a second time so that the values compared below can come only from the file, not
        // from the setters above.
        settings_clear();
        settings_set_file_path(ini().c_str());
        for (const auto& d : kValues) settings_register(&d);
        settings_load();
        EXPECT_STREQ(settings_get_string("v.text"), c.text);
        // Compared exactly, not with EXPECT_FLOAT_EQ, because a float that comes back even one
        // step away has been changed by the save.
        EXPECT_EQ(settings_get_float("v.float"), c.number);
    }
}

// Values from the environment and the command line win for the run, while the registry still
// remembers the file's own: the getters answer 1920 and 1000, yet the save writes 1024 and 768.
TEST_F(Settings, RunOnlySourcesAreNeverWrittenBack) {
    display_register_settings();
    write_text_file(ini(), "display.width = 1024\ndisplay.height = 768\n");
    settings_load();
    // A variable's name is PORT_ and the key in capitals, with the dot as an underscore:
    // display.width is read from PORT_DISPLAY_WIDTH.
    setenv("PORT_DISPLAY_WIDTH", "1920", 1);
    setenv("PORT_GRAPHICS_VSYNC", "maybe", 1);
    testing::internal::CaptureStderr();
    settings_apply_environment();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[settings] PORT_GRAPHICS_VSYNC: graphics.vsync: 'maybe' is not a boolean (0/1, true/false, on/off)\n");
    ASSERT_EQ(settings_set_from_text("display.height", "1000", SettingSource::CommandLine, nullptr, 0), 1);
    EXPECT_EQ(settings_get_int("display.width"), 1920);
    EXPECT_EQ(settings_get_int("display.height"), 1000);
    EXPECT_TRUE(settings_is_run_only("display.width"));
    EXPECT_TRUE(settings_is_run_only("display.height"));
    // The run's values differ from the file's, but they must not count as changes, or a run with a
    // flag would ask for a save.
    EXPECT_EQ(settings_has_unsaved_changes(), 0);

    settings_set_int("window.x", 40);  // the menu's change is saved
    EXPECT_EQ(settings_has_unsaved_changes(), 1);
    ASSERT_EQ(settings_save(), 1);
    EXPECT_EQ(settings_has_unsaved_changes(), 0);
    std::string text = read_text_file(ini());
    EXPECT_NE(text.find("\ndisplay.width = 1024\n"), std::string::npos);
    EXPECT_NE(text.find("\ndisplay.height = 768\n"), std::string::npos);
    // A save also writes settings that nobody has set: the aspect is still at its default and
    // appears as 4:3.
    EXPECT_NE(text.find("\ndisplay.aspect = 4:3\n"), std::string::npos);
    EXPECT_NE(text.find("\nwindow.x = 40\n"), std::string::npos);
}

// A timed script change is the program's own, as if made in the menu: it is written
// to the file at its frame, as a menu change is, not only at a normal exit (lost to
// a hard kill). A frame that changes nothing writes nothing.
TEST_F(Settings, SettingsScriptChangesAreWrittenAtTheirFrame) {
    display_register_settings();
    ASSERT_EQ(settings_script_parse("5:display.aspect=wide,6:display.width=900,7:display.width=900", nullptr, 0), 0);
    testing::internal::CaptureStdout();
    settings_script_frame(4);
    // Kept for a check after the capture ends, since a failure reported now would be printed into
    // the captured stdout.
    const bool written_early = std::filesystem::exists(ini());
    // Frame 5 is never played by itself. Its entry is overdue at frame 6 and runs first, so both
    // messages name frame 6, the frame at which they were applied.
    settings_script_frame(6);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[display] frame 6: display.aspect = wide\n"
              "[display] frame 6: display.width = 900\n");
    EXPECT_FALSE(written_early) << "nothing had changed at frame 4";
    EXPECT_EQ(settings_get_source("display.aspect"), SettingSource::Program);
    EXPECT_EQ(settings_has_unsaved_changes(), 0);
    const std::string text = read_text_file(ini());
    EXPECT_NE(text.find("\ndisplay.aspect = wide\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\ndisplay.width = 900\n"), std::string::npos) << text;
    // The same value again leaves the file alone.
    std::filesystem::remove(ini());
    testing::internal::CaptureStdout();
    settings_script_frame(7);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[display] frame 7: display.width = 900\n");
    // The file was removed beforehand, so even a write of the same text would show by bringing it
    // back. The entry is still applied and printed, although 900 over 900 is no change.
    EXPECT_FALSE(std::filesystem::exists(ini()));
}

// A frame that is not a number, a key no module registered, or a value its setting
// cannot read, is refused with the script, not reported once its frame comes (or
// played at the frame atoi reads); nothing of a refused script is kept.
TEST_F(Settings, SettingsScriptRefusesBadFramesKeysAndValuesAtOnce) {
    display_register_settings();
    // 2147483648 is one more than a 32-bit int can hold. Only the first colon ends the frame, so
    // 10:display.aspect=16:9 passes the value 16:9 on to the setting, which refuses it; the valid
    // choice 4:3 needs the same rule. Two rows begin with a good entry for frame 5, to show that
    // it goes with the rest of its script.
    const std::pair<const char*, const char*> refusals[] = {
        {"5:display.aspect=wide,10x:display.aspect=stretch",
         "settings script: FRAME is not a number from 0 to 2147483647 in '10x:display.aspect=stretch'"},
        {":display.aspect=wide", "settings script: FRAME is not a number from 0 to 2147483647 in ':display.aspect=wide'"},
        {"-1:display.aspect=wide",
         "settings script: FRAME is not a number from 0 to 2147483647 in '-1:display.aspect=wide'"},
        {"2147483648:display.aspect=wide",
         "settings script: FRAME is not a number from 0 to 2147483647 in '2147483648:display.aspect=wide'"},
        {"10:nosuch=1", "settings script: unknown setting 'nosuch'"},
        {"5:display.aspect=wide,10:display.width=abc", "settings script: display.width: 'abc' is not a number"},
        {"10:display.aspect=16:9", "settings script: display.aspect: '16:9' is not one of: 4:3, wide, stretch"},
        {"10:graphics.vsync=maybe",
         "settings script: graphics.vsync: 'maybe' is not a boolean (0/1, true/false, on/off)"},
    };
    char error[200];
    for (const auto& [text, expected] : refusals) {
        EXPECT_EQ(settings_script_parse(text, error, sizeof error), -1) << text;
        EXPECT_STREQ(error, expected);
        testing::internal::CaptureStdout();
        // Frame 100 is well past frame 5, so a good entry kept from a refused script would play
        // here and print its line.
        settings_script_frame(100);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << text;
    }
    EXPECT_EQ(settings_get_source("display.aspect"), SettingSource::Default);
}

TEST_F(Settings, SaveWritesHeaderSectionsAndReadsBackTheSame) {
    port_register_settings();
    settings_set_from_text("graphics.msaa", "8x", SettingSource::Program, nullptr, 0);
    settings_set_float("input.deadzone", 0.5f);
    settings_set_string("card.dir", "/saves/my card");
    ASSERT_EQ(settings_save(), 1);
    std::string text = read_text_file(ini());
    // Searching backwards from position 0 can match only at the very start, so the header has to
    // open the file.
    EXPECT_EQ(text.rfind("# Talvor! The Marrowgate Kingdom, PC port: settings.\n"
                         "# One `key = value` per line. Command-line flags and PORT_* environment variables override "
                         "these\n"
                         "# values for a run and are never written back here. Delete a line to get its default.\n"
                         "\n# Graphics\n# window: the game renders",
                         0),
              0u)
        << text.substr(0, 400);
    EXPECT_NE(text.find("# one of: off 2x 4x 8x\ngraphics.msaa = 8x\n"), std::string::npos);
    // graphics.shader_message registers after the Display keys, and is written under
    // the one Graphics heading all the same.
    EXPECT_NE(text.find("graphics.backend = auto\n# a small message"), std::string::npos) << text;
    // The first and the last match are the same place, so the heading occurs only once.
    EXPECT_EQ(text.find("# Graphics\n"), text.rfind("# Graphics\n")) << text;
    EXPECT_NE(text.find("window.y = -1\n\n# Controls\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\ninput.deadzone = 0.5\n"), std::string::npos);
    EXPECT_NE(text.find("\ncard.dir = /saves/my card\n"), std::string::npos);

    // Reading the file back gives the same values from the file.
    settings_clear();
    settings_set_file_path(ini().c_str());
    port_register_settings();
    testing::internal::CaptureStderr();
    settings_load();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The file holds the name 8x, and the load turns it back into its index: off is 0, 2x is 1, 4x
    // is 2 and 8x is 3.
    EXPECT_EQ(settings_get_int("graphics.msaa"), 3);
    EXPECT_FLOAT_EQ(settings_get_float("input.deadzone"), 0.5f);
    EXPECT_STREQ(settings_get_string("card.dir"), "/saves/my card");
    // This key was never set here, so its default, a single backquote, has to survive being
    // written and read back.
    EXPECT_STREQ(settings_get_string("ff.key"), "`");
}

TEST_F(Settings, SaveReplacesTheFileWholeAndLeavesNoTemporaryFile) {
    display_register_settings();
    write_text_file(ini(), "display.width = 1024\nold.key = 1\n");
    settings_load();
    ASSERT_EQ(settings_save(), 1);
    size_t entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir_.path())) {
        ++entries;
        EXPECT_EQ(e.path().filename(), "talvor_qz.ini");
    }
    // A temporary file left behind by the save would be a second entry.
    EXPECT_EQ(entries, 1u);
    struct stat st;
    ASSERT_EQ(stat(ini().c_str(), &st), 0);
    // These are the read bits of the group and of others. One of them is enough, as the umask may
    // take the other away.
    EXPECT_NE(st.st_mode & 0044, 0u) << "the file keeps ordinary read permissions";

    // A settings file that is a link stays a link; its target gets the new text.
    std::string real = dir_.file("real.ini");
    std::filesystem::rename(ini(), real);
    // Renaming a new file over the link would replace the link with a plain file and leave
    // real.ini with the old text, so the save has to write to the link's target.
    std::filesystem::create_symlink(real, ini());
    settings_set_int("display.width", 900);
    ASSERT_EQ(settings_save(), 1);
    EXPECT_TRUE(std::filesystem::is_symlink(ini()));
    EXPECT_NE(read_text_file(real).find("display.width = 900\n"), std::string::npos);
}

// A plain file stands where the path needs a folder, so the write fails whatever rights the test
// runs with; a folder without write permission would not stop root.
TEST_F(Settings, UnwritableFileIsReportedAndKeepsTheSavedState) {
    display_register_settings();
    write_text_file(dir_.file("plain"), "a file where a folder should be");
    std::string path = dir_.file("plain/talvor_qz.ini");
    settings_set_file_path(path.c_str());
    settings_set_int("display.width", 900);
    testing::internal::CaptureStderr();
    EXPECT_EQ(settings_save(), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "[settings] cannot write " + path + "\n");
    // The change still counts as unsaved after the failure, so a later save can try again.
    EXPECT_EQ(settings_has_unsaved_changes(), 1);
}

TEST_F(Settings, ValueTextFormatsEachType) {
    // Apart from menu.scale the values below are the defaults, so a change to one of those
    // defaults has to be made here as well.
    port_register_settings();
    settings_set_float("menu.scale", 1.5f);
    const std::pair<const char*, const char*> cases[] = {
        {"display.fullscreen", "false"}, {"display.width", "1280"}, {"menu.scale", "1.5"},
        {"graphics.fps", "30"},          {"menu.toggle_key", "F1"},
    };
    for (const auto& [key, expected] : cases) {
        char text[64];
        ASSERT_EQ(settings_value_text(key, text, sizeof text), 1) << key;
        EXPECT_STREQ(text, expected) << key;
    }
    char text[8];
    EXPECT_EQ(settings_value_text("no.such", text, sizeof text), 0);
}

// A null path drops the one SetUp chose, and the next settings_file_path works it out again.
// PORT_SETTINGS comes first and is used as it stands; with it unset, the file name is added to the
// root given to paths_decide. The path is dropped a second time so that the first answer cannot
// stand in for the second.
TEST_F(Settings, FilePathComesFromTheEnvironmentOrTheRoot) {
    settings_set_file_path(nullptr);
    setenv("PORT_SETTINGS", "/elsewhere/s.ini", 1);
    EXPECT_STREQ(settings_file_path(), "/elsewhere/s.ini");
    unsetenv("PORT_SETTINGS");
    settings_set_file_path(nullptr);
    paths_decide(nullptr, dir_.path().c_str());
    EXPECT_EQ(std::string(settings_file_path()), dir_.path() + "/talvor_qz.ini");
}

}  // namespace
