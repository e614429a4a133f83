/*
 * Checks the parser that turns a script of comma-separated FRAME:INPUTS/HOLD items into a list of
 * timed pad and mouse events. The parser returns 0, or -1 with a message in the caller's buffer,
 * and keeps the events in shared state that the tests read through the accessors. A new parse
 * replaces the former list, and an empty script clears it.
 */
#include <gtest/gtest.h>

#include <string>

#include "port/src/input/input_script.h"

namespace {

TEST(InputScript, ParsesEventsWithHoldsAndLimits) {
    char error[160];
    // The end frame is the first one after the hold: 2:START/2 covers frames 2 and 3 and ends at
    // 4. Values out of range are clamped, so LX=300 gives 127, TR=-5 gives 0, MY=1200 gives 1000
    // and MW=99 gives 20.
    ASSERT_EQ(input_script_parse("2:START/2,5:a+up/3,9:LX=300+CY=-50/2,12:L+TR=-5,,3:,20:MX=500+MY=1200+MW=99+M2",
                                 error, sizeof error),
              0)
        << error;
    const auto& events = input_script_events();
    ASSERT_EQ(input_script_event_count(), 6) << "empty items are skipped";
    EXPECT_EQ(events[0].start_frame, 2);
    EXPECT_EQ(events[0].end_frame, 4);
    EXPECT_EQ(events[0].buttons, 0x1000);
    EXPECT_EQ(events[1].buttons, 0x0100 | 0x0008) << "names ignore case";
    EXPECT_EQ(events[1].end_frame, 8);
    EXPECT_EQ(events[2].stick_x, 127);
    EXPECT_EQ(events[2].cstick_y, -50);
    EXPECT_EQ(events[3].buttons, 0x0040);
    EXPECT_EQ(events[3].trigger_r, 0);
    EXPECT_EQ(events[3].end_frame, 16) << "the default hold is four frames";
    // Item 3: has no inputs but still makes an event. It follows the one at frame 12, so events
    // keep the script's order and are not sorted by frame.
    EXPECT_EQ(events[4].buttons, 0);
    EXPECT_EQ(events[5].mx, 500);
    EXPECT_EQ(events[5].my, 1000);
    EXPECT_EQ(events[5].wheel, 20);
    EXPECT_EQ(events[5].mouse_buttons, 2);
}

TEST(InputScript, NumbersPastThe32BitRangeClampInsteadOfWrapping) {
    char error[160];
    // The values are picked so that wrapping to 32 bits would show: 4294967296 would become 0
    // instead of 255, 4294967297 would become 1 instead of 20 or 1000, and -2147483649 would turn
    // positive.
    const char* script = "0:LX=2147483648+CY=-2147483649+TL=4294967296+MW=4294967297+MX=4294967297+MY=-9999999999";
    ASSERT_EQ(input_script_parse(script, error, sizeof error), 0) << error;
    const auto& e = input_script_events()[0];
    EXPECT_EQ(e.stick_x, 127);
    EXPECT_EQ(e.cstick_y, -127);
    EXPECT_EQ(e.trigger_l, 255);
    EXPECT_EQ(e.wheel, 20);
    EXPECT_EQ(e.mx, 1000);
    EXPECT_EQ(e.my, 0);
}

TEST(InputScript, TheLastFrameThatFitsIsAccepted) {
    char error[160];
    // With the default hold of four frames the end is 2147483643 + 4 = 2147483647, the largest
    // 32-bit signed value. A leading space and a plus sign are accepted.
    ASSERT_EQ(input_script_parse(" +2147483643:A", error, sizeof error), 0) << error;
    EXPECT_EQ(input_script_events()[0].start_frame, 2147483643);
    EXPECT_EQ(input_script_events()[0].end_frame, 2147483647);
    EXPECT_EQ(input_script_parse("", error, sizeof error), 0);
}

TEST(InputScript, RefusesBadItemsWithTheirText) {
    // Some messages quote just the frame text, so 5:A/0 is reported as "5", while the number range
    // errors quote the whole item. In the last row both numbers fit, but their sum, 2147484000,
    // does not.
    const std::pair<std::string, std::string> cases[] = {
        {"10:SELECT", "input script: unknown button \"SELECT\""},
        {"5:A/0", "input script: hold must be at least one frame in \"5\""},
        {"5:FOO=3", "input script: unknown analog input \"FOO=3\""},
        {"A", "input script: expected FRAME:INPUTS in \"A\""},
        {"-3:A", "input script: negative frame in \"-3\""},
        {"4:MX=3", "input script: MX and MY go together in \"4\""},
        {"4:ABCDEFGHIJKLMNOP", "input script: bad input \"ABCDEFGHIJKLMNOP\""},
        {"1:A," + std::string(128, 'B'), "input script: item too long: \"" + std::string(128, 'B') + "\""},
        // FRAME and HOLD are whole numbers that keep the event's end within a frame count.
        {"x:A", "input script: FRAME is not a number from 0 to 2147483647 in \"x:A\""},
        {":A", "input script: FRAME is not a number from 0 to 2147483647 in \":A\""},
        {"12abc:A", "input script: FRAME is not a number from 0 to 2147483647 in \"12abc:A\""},
        {"99999999999999999999:A", "input script: FRAME is not a number from 0 to 2147483647 in "
                                   "\"99999999999999999999:A\""},
        {"-99999999999:A", "input script: negative frame in \"-99999999999\""},
        {"5:A/x", "input script: hold must be at least one frame in \"5\""},
        {"5:A/", "input script: hold must be at least one frame in \"5\""},
        {"5:A/3x", "input script: hold must be at least one frame in \"5\""},
        {"5:A/-2", "input script: hold must be at least one frame in \"5\""},
        {"5:A/9999999999", "input script: HOLD is not a number from 1 to 2147483647 in \"5:A/9999999999\""},
        {"2147483647:A", "input script: the event ends after frame 2147483647 in \"2147483647:A\""},
        {"2147483000:A/1000", "input script: the event ends after frame 2147483647 in \"2147483000:A/1000\""},
    };
    for (const auto& [text, expected] : cases) {
        char error[400];
        EXPECT_EQ(input_script_parse(text.c_str(), error, sizeof error), -1) << text;
        EXPECT_EQ(std::string(error), expected);
    }
    std::string many;
    // The trailing comma adds no item, so exactly one event is over the limit. The failed parse is
    // not rolled back, which is why the list is cleared by an empty script at the end.
    for (int i = 0; i < 1025; ++i) many += std::to_string(i) + ":A,";
    char error[160];
    EXPECT_EQ(input_script_parse(many.c_str(), error, sizeof error), -1);
    EXPECT_STREQ(error, "input script: too many events (limit 1024)");
    EXPECT_EQ(input_script_event_count(), 1024) << "events before the failing item stay";
    EXPECT_EQ(input_script_parse("", error, sizeof error), 0);
    EXPECT_EQ(input_script_event_count(), 0);
}

}  // namespace
