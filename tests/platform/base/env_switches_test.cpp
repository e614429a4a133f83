// The table of environment switches: every name once, each with its help, read
// through the table.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "platform/base/env_switches.h"

namespace {

using platform::EnvSwitch;

// Checks the table of switches by itself, then its readers through the real process environment: a
// test sets a variable, asks one or more readers for it and unsets it. The table ties an id to a
// name, a help text and a form, and the form with its range decides whether a value counts.
// env_switch hands back the text, the number readers convert it, env_switch_raw skips the form,
// and env_value_fits judges a text and says what was expected. The tests share one environment, so
// a variable left set would reach those that run later.
TEST(EnvSwitches, EveryNameIsAPortSwitchListedOnceWithHelp) {
    std::set<std::string> names;
    for (const platform::EnvSwitchInfo& s : platform::env_switch_table()) {
        // With a start of 0, rfind can match only at the front; a name with PORT_ further in gives
        // npos and fails.
        EXPECT_EQ(std::string(s.name).rfind("PORT_", 0), 0u) << s.name;
        EXPECT_GT(std::string(s.help).size(), 10u) << s.name;
        EXPECT_TRUE(names.insert(s.name).second) << s.name << " is listed twice";
        // Compares addresses, not contents: env_switch_info has to return a reference to this very
        // row. Two rows with one id would fail here, since one lookup cannot give both addresses.
        EXPECT_EQ(&platform::env_switch_info(s.id), &s) << s.name;
    }
    // With no name repeated, the size of the set is the number of rows. A switch added to the enum
    // before Count without a row of its own breaks the equality.
    EXPECT_EQ(names.size(), static_cast<size_t>(EnvSwitch::Count));
}

// A help that says what 1 does promises a 0-or-1 value, which the start checks.
TEST(EnvSwitches, AHelpThatSaysWhatOneDoesHasAForm) {
    for (const platform::EnvSwitchInfo& s : platform::env_switch_table()) {
        std::string help = s.help;
        // The prefixes are stripped in this order, each at most once. "test: 1: x" becomes "1: x",
        // and so does "test: --selftest: 1: x"; with the two the other way round "test: " would
        // stay in front and the help would escape the check below.
        for (const char* prefix : {"test: ", "--selftest: "}) {
            if (help.rfind(prefix, 0) == 0) help.erase(0, std::strlen(prefix));
        }
        // Looks at the start of what is left, so a help that mentions "1:" later on may keep the
        // form Any. The check asks for some other form, not for a particular one.
        if (help.rfind("1:", 0) == 0 || help.rfind("1 or 0:", 0) == 0 || help.rfind("1 says", 0) == 0) {
            EXPECT_NE(s.form, platform::EnvForm::Any) << s.name << ": " << s.help;
        }
    }
}

TEST(EnvSwitches, ReadsSetsAndTellsEmptyFromUnset) {
    // Clears a value the test run may have inherited, as the next two checks need the variable
    // absent.
    unsetenv("PORT_DISPLAY_HZ");
    EXPECT_EQ(platform::env_switch(EnvSwitch::DisplayHz), nullptr);
    EXPECT_EQ(platform::env_switch_nonempty(EnvSwitch::DisplayHz), nullptr);

    // An empty value counts as set for env_switch, which returns "" and not null. A caller that
    // treats empty and unset alike needs env_switch_nonempty, which gives null for both.
    platform::env_switch_set(EnvSwitch::DisplayHz, "");
    ASSERT_NE(platform::env_switch(EnvSwitch::DisplayHz), nullptr);
    EXPECT_STREQ(platform::env_switch(EnvSwitch::DisplayHz), "");
    EXPECT_EQ(platform::env_switch_nonempty(EnvSwitch::DisplayHz), nullptr);

    // This set replaces the empty value. getenv has to see the new text, and the reader has to
    // follow the change, so an answer kept from the first read would fail here.
    platform::env_switch_set(EnvSwitch::DisplayHz, "75");
    EXPECT_STREQ(std::getenv("PORT_DISPLAY_HZ"), "75");
    EXPECT_STREQ(platform::env_switch_nonempty(EnvSwitch::DisplayHz), "75");
    unsetenv("PORT_DISPLAY_HZ");
}

// A reader gets a value of its switch's form, the values the documents and tests
// use among them; any other value reads as if the switch were not set.
TEST(EnvSwitches, AValueNotOfItsSwitchsFormReadsAsUnset) {
    // Limits are tried from both sides: GpuLoseAt reads 2147483647 and not 2147483648. What is
    // allowed belongs to the switch and not to the text: 0 is read for Mods but not for GpuLoseAt,
    // a leading blank for FramegenShotFrames but not for DlRange, and a leading 0x for Seed but
    // not for FxGalleryArgs, whose digits are hexadecimal already.
    const struct {
        EnvSwitch which;
        const char* value;
        bool read;
    } cases[] = {
        {EnvSwitch::Mods, "0", true},          {EnvSwitch::Mods, "abc", false},
        {EnvSwitch::Mouse, "1", true},         {EnvSwitch::Mouse, "yes", false},
        {EnvSwitch::Audio, "x", false},        {EnvSwitch::DebugMenu, "2", false},
        {EnvSwitch::DisplayHz, "59.94", true}, {EnvSwitch::DisplayHz, "abc", false},
        {EnvSwitch::DisplayHz, "inf", false},  {EnvSwitch::GpuLoseAt, "150", true},
        {EnvSwitch::GpuLoseAt, "150x", false}, {EnvSwitch::GpuLoseAt, "-1", false},
        {EnvSwitch::Seed, "0x1234", true},     {EnvSwitch::Seed, "77", true},
        {EnvSwitch::Seed, "xyz", false},       {EnvSwitch::FlightSaveAt, "600", true},
        {EnvSwitch::FlightSaveAt, "s2+30", true}, {EnvSwitch::FlightSaveAt, "s2", true},
        {EnvSwitch::FlightSaveAt, "s2+x", false}, {EnvSwitch::FlightSaveAt, "abc", false},
        // A count from 1, where 0 would do nothing.
        {EnvSwitch::FlightSaveAt, "0", false},   {EnvSwitch::FlightSaveAt, "s0+0", true},
        {EnvSwitch::GpuLoseAt, "0", false},      {EnvSwitch::FramegenDrop, "0", false},
        {EnvSwitch::FramegenDrop, "1", true},
        {EnvSwitch::WindowMinimized, "offscreen", true}, {EnvSwitch::WindowMinimized, "foo", false},
        {EnvSwitch::TraceMenuSound, "2", true},  {EnvSwitch::CrashDir, "/any/text", true},
        {EnvSwitch::PipelineWaitMs, "1000", true}, {EnvSwitch::PipelineWaitMs, "abc", false},
        {EnvSwitch::FramegenK, "3", true},       {EnvSwitch::FramegenK, "n", false},
        {EnvSwitch::FramegenAlpha, "0.5", true}, {EnvSwitch::FramegenJumpScale, "a", false},
        {EnvSwitch::VsCamTest, "hold", true},    {EnvSwitch::VsCamTest, "swep", false},
        {EnvSwitch::VsViewTest, "alternate", true}, {EnvSwitch::VsViewTest, "mirrored", false},
        {EnvSwitch::FramegenKillVs, "12", true}, {EnvSwitch::FramegenKillVs, "twelve", false},
        // Within its range only: a back end a build has, a rate a display can have, a
        // delay a test can wait, a number an int holds.
        {EnvSwitch::GpuBackendRaw, "8", true},   {EnvSwitch::GpuBackendRaw, "99", false},
        {EnvSwitch::DisplayHz, "1000", true},    {EnvSwitch::DisplayHz, "1e300", false},
        {EnvSwitch::DisplayHz, "0x10", false},   {EnvSwitch::DisplayHz, "-60", false},
        {EnvSwitch::DisplayHz, "0", false},      {EnvSwitch::DisplayHz, " 60", false},
        {EnvSwitch::PipelineWaitMs, "1e3", false}, {EnvSwitch::PipelineWaitMs, "-5", false},
        {EnvSwitch::PipelineDelayMs, "60000", true}, {EnvSwitch::PipelineDelayMs, "2147483648", false},
        {EnvSwitch::GpuLoseAt, "2147483647", true}, {EnvSwitch::GpuLoseAt, "2147483648", false},
        {EnvSwitch::GpuLoseAt, "99999999999999999999999", false},
        {EnvSwitch::Seed, "0xFFFFFFFF", true},   {EnvSwitch::Seed, "0x100000000", false},
        {EnvSwitch::Turbo, "1", true},           {EnvSwitch::Turbo, "no", false},
        {EnvSwitch::ShotDelayMs, "60000", true}, {EnvSwitch::ShotDelayMs, "2147483647", false},
        // A frame that an int does not hold would wrap to another one (4294967297 to 1).
        {EnvSwitch::FlightSaveAt, "2147483647", true}, {EnvSwitch::FlightSaveAt, "4294967297", false},
        {EnvSwitch::FlightSaveAt, "s4294967298", false}, {EnvSwitch::FlightSaveAt, "s2+4294967297", false},
        // A count of presents a tick has room for, a whole one.
        {EnvSwitch::FramegenK, "64", true},      {EnvSwitch::FramegenK, "0", false},
        {EnvSwitch::FramegenK, "65", false},     {EnvSwitch::FramegenK, "2.5", false},
        {EnvSwitch::FramegenK, "99999999999", false},
        // An int, below 0 too.
        {EnvSwitch::FxGalleryArg, "-2147483648", true}, {EnvSwitch::FxGalleryArg, "0x7FFFFFFF", true},
        {EnvSwitch::FxGalleryArg, "2147483648", false}, {EnvSwitch::FxGalleryArg, "-2147483649", false},
        {EnvSwitch::FxGalleryArg, "4x", false},  {EnvSwitch::FxGalleryArg, "-", false},
        {EnvSwitch::FxGalleryArg, "--1", false}, {EnvSwitch::Seed, "-1", false},
        // A tick and a wait a test can sit through.
        {EnvSwitch::FramegenStall, "40:250", true},  {EnvSwitch::FramegenStall, "0:60000", true},
        {EnvSwitch::FramegenStall, "40:60001", false}, {EnvSwitch::FramegenStall, "40", false},
        {EnvSwitch::FramegenStall, "40:", false},    {EnvSwitch::FramegenStall, "inf:-9", false},
        {EnvSwitch::FramegenStall, "40:5:6", false}, {EnvSwitch::FramegenStall, "2147483648:5", false},
        // Lists and ranges of whole numbers, each one an int holds.
        {EnvSwitch::FramegenShotFrames, "7, 9,12", true}, {EnvSwitch::FramegenShotFrames, "7,,9", false},
        {EnvSwitch::FramegenShotFrames, "7,x", false},    {EnvSwitch::FramegenShotFrames, "-7", false},
        {EnvSwitch::FramegenShotFrames, "4294967297", false}, {EnvSwitch::FramegenShotFrames, "7 9", true},
        {EnvSwitch::DumpJoints, "0, 250", true},    {EnvSwitch::DumpJoints, "24x", false},
        {EnvSwitch::FxGalleryShots, "none", true},  {EnvSwitch::FxGalleryShots, "12,30,60", true},
        {EnvSwitch::FxGalleryShots, "12,", false},  {EnvSwitch::FxGalleryShots, "x", false},
        {EnvSwitch::DlRange, "3", true},            {EnvSwitch::DlRange, "3-5", true},
        {EnvSwitch::DlRange, "5-3", false},         {EnvSwitch::DlRange, "3-", false},
        {EnvSwitch::DlRange, "-3", false},          {EnvSwitch::DlRange, "3-5-7", false},
        {EnvSwitch::TraceGx3d, "120-121", true},    {EnvSwitch::TraceGx3d, "abc", false},
        {EnvSwitch::TraceHud, "300", true},         {EnvSwitch::TraceHud, "1-4294967297", false},
        // Two margins of 0 or more, or the first alone; two masks of 32 bits.
        {EnvSwitch::FramegenInstAmb, "0.5,0.002", true}, {EnvSwitch::FramegenInstAmb, "0.25", true},
        {EnvSwitch::FramegenInstAmb, "-1", false},       {EnvSwitch::FramegenInstAmb, "0.5,x", false},
        {EnvSwitch::FramegenInstAmb, "1,2,3", false},
        {EnvSwitch::FxGalleryArgs, "100,1", true},   {EnvSwitch::FxGalleryArgs, "ffffffff,0", true},
        {EnvSwitch::FxGalleryArgs, "100", false},    {EnvSwitch::FxGalleryArgs, "1,100000000", false},
        {EnvSwitch::FxGalleryArgs, "0x100,1", false}, {EnvSwitch::FxGalleryArgs, "100 1", false},
        {EnvSwitch::FxGalleryArgs, "000000100,1", true}, {EnvSwitch::FxGalleryArgs, "1,0,", false},
        {EnvSwitch::FxGalleryArgs, "0x,1", false},
        // A window position: two ints, below 0 too (a display left of the first).
        {EnvSwitch::WindowPos, "-20,30", true},      {EnvSwitch::WindowPos, "10", false},
        {EnvSwitch::WindowPos, "4294967306,0", false}, {EnvSwitch::WindowPos, "10,x", false},
        {EnvSwitch::WindowPos, "-2147483648,2147483647", true}, {EnvSwitch::WindowPos, "-2147483649,0", false},
        {EnvSwitch::WindowPos, "1,2,3", false},      {EnvSwitch::WindowPos, "-,5", false},
        // Leading zeros count for nothing, however many.
        {EnvSwitch::GpuLoseAt, "00000000000000000150", true}, {EnvSwitch::GpuLoseAt, "00000000002147483648", false},
        {EnvSwitch::FramegenShotFrames, "0000000000000000007", true}, {EnvSwitch::FramegenShotFrames, "1,", false},
        {EnvSwitch::FramegenShotFrames, " 7", true},  {EnvSwitch::DlRange, " 3", false},
        {EnvSwitch::DlRange, "-", false},             {EnvSwitch::DlRange, "2147483648", false},
        {EnvSwitch::AllowCpuAdapter, "1", true},     {EnvSwitch::AllowCpuAdapter, "1yes", false},
        // Numbers within the range the help gives.
        {EnvSwitch::FxGalleryTogether, "4", true},   {EnvSwitch::FxGalleryTogether, "5", false},
        {EnvSwitch::FxGalleryTogether, "0", false},  {EnvSwitch::FxForceB, "21", true},
        {EnvSwitch::FxForceB, "b021", false},        {EnvSwitch::FxForceB, "-1", false},
        {EnvSwitch::FramegenAlpha, "1", true},       {EnvSwitch::FramegenAlpha, "-0.5", false},
        {EnvSwitch::FramegenAlpha, "1.5", false},    {EnvSwitch::FramegenTrace, "3", true},
        {EnvSwitch::FramegenTrace, "4", false},      {EnvSwitch::FramegenCamRot, "-30", false},
        {EnvSwitch::FramegenJumpScale, "0.5", false}, {EnvSwitch::FramegenJumpTrans, "101", false},
        {EnvSwitch::Gx3dNoLight, "3", true},         {EnvSwitch::Gx3dNoLight, "4", false},
        {EnvSwitch::Gx3dNoLight, "on", false},
        {EnvSwitch::DebugModelsPeriod, "1", true},   {EnvSwitch::DebugModelsPeriod, "0", false},
        {EnvSwitch::DiscCheckDelayMs, "1000", true}, {EnvSwitch::DiscCheckDelayMs, "1001", false},
        {EnvSwitch::ReplayFf, "2", true},            {EnvSwitch::ReplayFf, "yes", false},
        {EnvSwitch::TraceMenuSound, "3", false},
        // A switch whose help says "1:" is a 0-or-1 switch.
        {EnvSwitch::TraceMissionsel, "1", true},     {EnvSwitch::TraceMissionsel, "yes", false},
    };
    for (const auto& c : cases) {
        const char* name = platform::env_switch_info(c.which).name;
        SCOPED_TRACE(std::string(name) + "=" + c.value);
        platform::env_switch_set(c.which, c.value);
        // Compares the text, not a number made from it, so an accepted value has to come back with
        // its blanks and leading zeros: " 7" stays " 7".
        if (c.read)
            EXPECT_STREQ(platform::env_switch(c.which), c.value);
        else
            EXPECT_EQ(platform::env_switch(c.which), nullptr);
        // Holds for refused rows too. It shows that the text did reach the environment, so the
        // null above came from the form and not from a set that failed.
        EXPECT_STREQ(platform::env_switch_raw(c.which), c.value);
        unsetenv(name);
    }
}

// Each reader reads its value once, as its form reads it; a value left out reads as
// unset, and the line that says so names the range it missed.
TEST(EnvSwitches, TheTablesReadersReadTheValueWithinItsRange) {
    const struct {
        EnvSwitch which;
        const char* value;
        bool read;
        // Compared only where read is true; the 0 in a refused row is a filler and says nothing of
        // what the reader leaves in its output.
        double number;
    } cases[] = {
        {EnvSwitch::GpuBackendRaw, "8", true, 8},      {EnvSwitch::GpuBackendRaw, "99", false, 0},
        {EnvSwitch::DisplayHz, "59.94", true, 59.94}, {EnvSwitch::DisplayHz, "", false, 0},
        {EnvSwitch::Seed, "0x10", true, 16},           {EnvSwitch::PipelineWaitMs, "1e3", false, 0},
        {EnvSwitch::PipelineDelayMs, "60000", true, 60000},
        {EnvSwitch::GpuLoseAt, "00000000000000000150", true, 150},
    };
    for (const auto& c : cases) {
        const char* name = platform::env_switch_info(c.which).name;
        SCOPED_TRACE(std::string(name) + "=" + c.value);
        platform::env_switch_set(c.which, c.value);
        double number = 0;
        EXPECT_EQ(platform::env_switch_number(c.which, number), c.read);
        if (c.read) {
            EXPECT_DOUBLE_EQ(number, c.number);
        }
        uint64_t whole = 0;
        // A switch of the form Number may hold a fraction, so env_switch_whole is expected to
        // refuse it even where env_switch_number reads it: 59.94 has no whole value to give. For
        // the other forms the two readers must agree on whether the value is read.
        const bool whole_form = platform::env_switch_info(c.which).form != platform::EnvForm::Number;
        EXPECT_EQ(platform::env_switch_whole(c.which, whole), c.read && whole_form);
        if (c.read && whole_form) {
            EXPECT_EQ(whole, static_cast<uint64_t>(c.number));
        }
        unsetenv(name);
    }
    for (const char* text : {"1", "0", "no", ""}) {
        // "1" alone turns the switch on. "0" has the right form but means off, "no" is left out by
        // the form, and an empty value is off as well.
        platform::env_switch_set(EnvSwitch::Turbo, text);
        EXPECT_EQ(platform::env_switch_on(EnvSwitch::Turbo), std::string(text) == "1") << text;
    }
    unsetenv("PORT_TURBO");
    // A "not 0" switch: set to anything but 0, an empty value being none.
    EXPECT_FALSE(platform::env_switch_not_zero(EnvSwitch::NoMessageBox)) << "unset";
    for (const char* text : {"1", "yes", "00", "0", ""}) {
        platform::env_switch_set(EnvSwitch::NoMessageBox, text);
        const std::string value = text;
        // The value is judged as text: "00" is not "0", so it turns the switch on, as "yes" does.
        // A reader that made a number of it first would get 0 for "00" and fail here.
        EXPECT_EQ(platform::env_switch_not_zero(EnvSwitch::NoMessageBox), value != "0" && !value.empty()) << text;
    }
    unsetenv("PORT_NO_MESSAGE_BOX");

    // A list switch's reader gives its numbers in order, only as many as asked for.
    const struct {
        EnvSwitch which;
        const char* value;
        // -1 stands for a value left out, a switch that is not a list or one that is unset. 0 is
        // an accepted list with nothing in it, "none". Above 0 it is how many numbers were
        // written, so "1,2,3,4,5" with room for 3 gives 3, not 5.
        int count;
        // last is the number at count - 1, so it equals first when there is one number. The range
        // "3-5" gives its two ends, not the 4 between them, and "3" gives a single number and not
        // 3 twice. "ff,10" is read as hexadecimal, 255 and 16.
        double first, last;
    } lists[] = {
        {EnvSwitch::FramegenStall, "40:250", 2, 40, 250},   {EnvSwitch::FramegenStall, "40:60001", -1, 0, 0},
        {EnvSwitch::DlRange, "3", 1, 3, 3},                  {EnvSwitch::DlRange, "3-5", 2, 3, 5},
        {EnvSwitch::FxGalleryShots, "none", 0, 0, 0},       {EnvSwitch::FxGalleryShots, "1,2,3,4,5", 3, 1, 3},
        {EnvSwitch::FxGalleryArgs, "ff,10", 2, 255, 16},    {EnvSwitch::WindowPos, "-20,30", 2, -20, 30},    {EnvSwitch::FxGalleryArgs, "000000100,1", 2, 256, 1},    {EnvSwitch::FramegenInstAmb, ".5", 1, 0.5, 0.5},
        {EnvSwitch::FramegenK, "3", -1, 0, 0},  // not a list
    };
    for (const auto& c : lists) {
        const char* name = platform::env_switch_info(c.which).name;
        SCOPED_TRACE(std::string(name) + "=" + c.value);
        platform::env_switch_set(c.which, c.value);
        double numbers[3] = {};
        // The 3 is the room in numbers and has to change with the size of the array, since the
        // reader is handed only a pointer.
        const int count = platform::env_switch_numbers(c.which, numbers, 3);
        EXPECT_EQ(count, c.count);
        // Needed before the indexing: with a count of 0 or -1, count - 1 would point in front of
        // the array.
        if (count > 0) {
            EXPECT_DOUBLE_EQ(numbers[0], c.first);
            EXPECT_DOUBLE_EQ(numbers[count - 1], c.last);
        }
        unsetenv(name);
    }
    // The loop has unset DlRange after its last row. An unset switch gives -1, which keeps it
    // apart from "none" with its 0, and the null pointer is paired with a room of 0.
    EXPECT_EQ(platform::env_switch_numbers(EnvSwitch::DlRange, nullptr, 0), -1) << "unset";
    // A whole number below 0 fits the double of env_switch_number but not the unsigned result of
    // env_switch_whole, where -7 would turn into 18446744073709551609. The second reader therefore
    // has to refuse it.
    platform::env_switch_set(EnvSwitch::FxGalleryArg, "-7");
    double argument = 0;
    EXPECT_TRUE(platform::env_switch_number(EnvSwitch::FxGalleryArg, argument));
    EXPECT_EQ(argument, -7);
    uint64_t whole = 0;
    EXPECT_FALSE(platform::env_switch_whole(EnvSwitch::FxGalleryArg, whole)) << "no whole number below 0";
    unsetenv("PORT_FX_GALLERY_ARG");

    // env_value_fits is handed the text itself, so no variable is set from here on. The wording
    // tells two failures apart: "2147483648" is a whole number out of range, so the range is
    // named, while "150x" is no whole number at all and gets the form alone.
    const char* expected = nullptr;
    EXPECT_FALSE(platform::env_value_fits(platform::env_switch_info(EnvSwitch::DisplayHz), "-60", &expected));
    EXPECT_STREQ(expected, "a number from 1 to 1000");
    EXPECT_FALSE(platform::env_value_fits(platform::env_switch_info(EnvSwitch::GpuLoseAt), "2147483648", &expected));
    EXPECT_STREQ(expected, "a whole number from 1 to 2147483647");
    EXPECT_FALSE(platform::env_value_fits(platform::env_switch_info(EnvSwitch::GpuLoseAt), "150x", &expected));
    EXPECT_STREQ(expected, "a whole number");
    // What the start says of each kind of value a changed switch leaves out.
    const struct {
        EnvSwitch which;
        const char* value;
        // The full text expected for the refusal. FramegenK shows both wordings, with the range
        // for 65 and without it for 2.5. The paired forms have one wording for both failures:
        // FramegenStall says the same of "40:60001", whose wait is too long, as of "40", which has
        // no wait.
        const char* said;
    } refused[] = {
        {EnvSwitch::FramegenK, "65", "a whole number from 1 to 64"},
        {EnvSwitch::FramegenK, "2.5", "a whole number"},
        {EnvSwitch::FxGalleryArg, "2147483648",
         "a whole number, with a minus sign or none, or 0x and hexadecimal digits from -2147483648 to 2147483647"},
        {EnvSwitch::FxGalleryArg, "4x", "a whole number, with a minus sign or none, or 0x and hexadecimal digits"},
        {EnvSwitch::FramegenStall, "40:60001", "TICK:MS, a tick up to 2147483647 and a wait of at most 60000 ms"},
        {EnvSwitch::FramegenStall, "40", "TICK:MS, a tick up to 2147483647 and a wait of at most 60000 ms"},
        {EnvSwitch::FramegenShotFrames, "7,x", "whole numbers up to 2147483647 parted by commas or blanks, or none"},
        {EnvSwitch::DlRange, "5-3", "N or N-M, whole numbers up to 2147483647, N no more than M"},
        {EnvSwitch::FramegenInstAmb, "-1", "a number of 0 or more, or two joined by a comma"},
        {EnvSwitch::FxGalleryArgs, "100", "X,Y, two hexadecimal numbers up to FFFFFFFF"},
        {EnvSwitch::WindowPos, "10", "X,Y, two whole numbers with a minus sign or none, each from -2147483648 to 2147483647"},
        {EnvSwitch::FxGalleryTogether, "5", "a whole number from 1 to 4"},
        {EnvSwitch::FxForceB, "b021", "a whole number"},
        {EnvSwitch::FramegenAlpha, "1.5", "a number from 0 to 1"},
        {EnvSwitch::FramegenTrace, "4", "a whole number from 0 to 3"},
        {EnvSwitch::Gx3dNoLight, "4", "a whole number from 0 to 3"},
        {EnvSwitch::DiscCheckDelayMs, "1001", "a whole number from 0 to 1000"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(std::string(platform::env_switch_info(r.which).name) + "=" + r.value);
        // Cleared for each row, so a call that left the pointer alone could not pass on the text
        // of the row before.
        expected = nullptr;
        EXPECT_FALSE(platform::env_value_fits(platform::env_switch_info(r.which), r.value, &expected));
        // Compares the whole sentence, so a change to a range or to the wording of a form has to
        // be made in these rows too.
        EXPECT_STREQ(expected, r.said);
    }
}

}  // namespace
