// Which ticks frame generation records and interpolates, and the present period
// that the frame-rate setting, the display's refresh and VSync give.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/base/env_switches.h"
#include "port/src/app/command_line.h"
#include "port/src/display/display.h"
#include "port/src/framegen/driver_state.h"
#include "port/src/framegen/framegen.h"
#include "port/src/framegen/switches.h"
#include "port/src/pacing/fast_forward.h"
#include "port/src/settings/settings.h"

namespace {

// The graphics.fps setting holds an index into a list of rates, not the rate itself: 4 selects 144
// frames a second.
constexpr int32_t kFps30 = 0;
constexpr int32_t kFps60 = 1;
constexpr int32_t kFps144 = 4;

// The settings, the display, the frame kind and the driver's previous tick outlive a single test,
// so each test has to start from cleared state and leave none of its own behind.
class FramegenTicks : public ::testing::Test {
protected:
    void SetUp() override {
        settings_clear();
        port_register_settings();
        unsetenv("PORT_DISPLAY_HZ");
        display_reset();
    }
    // The Shown tick is not recorded, so the next test's first tick finds no previous tick to
    // interpolate from. The kind goes back to Normal afterwards, because it stays set until it is
    // changed.
    void TearDown() override {
        framegen_set_frame_kind(kFrameKindShown);  // stops frame generation: both ticks incomplete
        framegen_begin_tick(0, -1, 2);
        framegen_set_frame_kind(kFrameKindNormal);
        unsetenv("PORT_DISPLAY_HZ");
        display_reset();
        settings_clear();
    }
};

// The rows form one continuous run: each is judged against the state the rows before it left, so
// they can't be reordered, removed or run alone without changing what the later ones expect.
TEST_F(FramegenTicks, RecordingAndInterpolationFollowTheRateTheKindAndTheScene) {
    struct Step {
        int32_t fps;
        int32_t kind;
        int32_t scene;
        // Handed to framegen_end_tick, so it has no effect in a row whose tick is not recorded.
        int may_interpolate;
        int recorded;
        // Compared for recorded ticks only; in the rows with recorded 0 it is just a filler.
        bool interpolated;
        const char* why;
    };
    // Interpolation needs a recorded tick of the same scene just before and may_interpolate 1. The
    // transition's tick fails the second condition, yet it still serves as the previous tick for
    // the row after it, which is interpolated. A tick drawn live breaks the chain, so the Normal
    // tick after the Shown one starts over.
    const Step steps[] = {
        {kFps60, kFrameKindNormal, 5, 1, 1, false, "the first tick has no previous tick"},
        {kFps60, kFrameKindNormal, 5, 1, 1, true, "a second tick of the same scene"},
        {kFps60, kFrameKindNormal, 6, 1, 1, false, "the first tick of a new scene"},
        {kFps60, kFrameKindNormal, 6, 0, 1, false, "a scene transition's tick"},
        {kFps60, kFrameKindNormal, 6, 1, 1, true, "the tick after a transition's tick"},
        {kFps60, kFrameKindShown, 6, 1, 0, false, "a shown fast-forward tick is drawn live"},
        {kFps60, kFrameKindNormal, 6, 1, 1, false, "the first tick after fast forward"},
        {kFps30, kFrameKindNormal, 6, 1, 0, false, "at 30 a tick is drawn live"},
        {kFps30, kFrameKindSilent, 6, 1, 1, false, "a fast-forward tick not shown is recorded at 30 too"},
    };
    int32_t tick = 100;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.why);
        settings_set_int("graphics.fps", s.fps);
        framegen_set_frame_kind(s.kind);
        // The return value says whether the tick is being recorded. A wrong answer stops the test,
        // since every later row builds on this one.
        ASSERT_EQ(framegen_begin_tick(tick, s.scene, 2), s.recorded);
        EXPECT_EQ(framegen_recording(), s.recorded);
        // Only a tick that is recording gets ended; one drawn live has nothing open to close.
        if (s.recorded) {
            framegen_end_tick(s.may_interpolate);
            EXPECT_EQ(framegen_recording(), 0);
            EXPECT_EQ(framegen_driver().interpolated, s.interpolated);
        }
        // Ticks drawn live count too, so the numbers stay consecutive and a break in interpolation
        // comes from the rate, kind or scene, not from a gap.
        ++tick;
    }
}

TEST_F(FramegenTicks, ThePeriodFollowsTheRateTheRefreshAndVSync) {
    struct Case {
        int32_t fps;
        const char* refresh_hz;  // nullptr: not known
        int vsync;
        // The period of the rate after the cap to the refresh: index 4 on a 120 Hz display gives
        // 1000 / 120, about 8.33 ms, not the 6.94 ms of 144.
        double target_ms;
        double period_ms;  // 0: paced by VSync or unlimited
        const char* why;
    };
    // Turning VSync on zeroes the period only where the capped rate reaches the refresh: 144
    // capped to 120 on 120 Hz gives 0, while 60 on 144 Hz keeps its 16.67 ms. The display setting
    // gives 0 at 75 Hz even though its row passes VSync as 0.
    const Case cases[] = {
        {kFps144, "144", 0, 1000.0 / 144, 1000.0 / 144, "144 on a 144 Hz display without VSync: its own slots"},
        {kFps60, "60", 1, 1000.0 / 60, 0, "60 on a 60 Hz display with VSync: paced by VSync"},
        {kFps144, "120", 0, 1000.0 / 120, 1000.0 / 120, "a rate above the refresh is capped to it"},
        {kFps144, "120", 1, 1000.0 / 120, 0, "capped to the refresh with VSync: paced by VSync"},
        {kFps60, "144", 1, 1000.0 / 60, 1000.0 / 60, "below the refresh VSync does not pace the presents"},
        {kFpsDisplayIndex, nullptr, 0, 1000.0 / 60, 1000.0 / 60, "display with the refresh unknown: 60"},
        {kFpsDisplayIndex, "75", 0, 1000.0 / 75, 0, "display turns VSync on and is paced by it"},
        {kFpsUnlimitedIndex, "144", 0, 0, 0, "unlimited has no period"},
        // 0x10 is no rate: the display's own, unknown here, stands, not 16 Hz.
        {kFps144, "0x10", 0, 1000.0 / 144, 1000.0 / 144, "a rate not written as a number is left out"},
    };
    int32_t tick = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        if (c.refresh_hz != nullptr) setenv("PORT_DISPLAY_HZ", c.refresh_hz, 1);
        else unsetenv("PORT_DISPLAY_HZ");
        // Comes after the variable is changed, so that the display takes up this case's refresh
        // and keeps nothing of the last one's.
        display_reset();
        settings_set_int("graphics.fps", c.fps);
        settings_set_int("graphics.vsync", c.vsync);
        framegen_set_frame_kind(kFrameKindNormal);
        ASSERT_EQ(framegen_begin_tick(tick++, 1, 2), 1);
        FramegenStats stats{};
        framegen_get_stats(&stats);
        EXPECT_NEAR(stats.target_ms, c.target_ms, 1e-5);
        EXPECT_NEAR(stats.period_ms, c.period_ms, 1e-5);
        // The stats are read while the tick is still open; dropping it closes it without
        // framegen_end_tick, so the next case can begin its own.
        framegen_drop_tick();
    }
}

TEST(FlightSaveAt, APlannedSaveIsDueAtItsFrameOrAfterTheFirstFrameOfItsScene) {
    struct Case {
        const char* text;
        int32_t due_tick;  // -1: never
        const char* why;
    };
    // Ticks 10 to 19 play scene 3, then 20 to 59 scene 6, then scene 3 again.
    auto scene_of = [](int32_t tick) { return tick < 20 ? 3 : tick < 60 ? 6 : 3; };
    // In "s3+15" scene 3 starts at tick 10, so the save is due at 25, although scene 6 is playing
    // by then. Counting from the scene's return at 60 would give 75, which the loop also reaches
    // and would report.
    const Case cases[] = {
        {"s6+0", 20, "the first tick of scene 6"},
        {"s6", 20, "no count: the first tick of the scene"},
        {"s6+5", 25, "five frames after the scene's first tick"},
        {"s3+15", 25, "counted from the scene's first tick, not from its return"},
        {"s9", -1, "a scene never played"},
        {"30", 30, "a game frame"},
        {"0", -1, "frame 0 plans nothing"},
        {"-4", -1, "a negative frame plans nothing"},
        {"", -1, "empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // One plan serves the whole run of ticks, and each case parses a new one.
        FlightSaveAt plan = framegen_parse_save_at(c.text);
        int32_t due = -1, count = 0;
        for (int32_t tick = 10; tick < 80; ++tick) {
            if (!framegen_save_at_due(plan, tick, scene_of(tick))) continue;
            // Keeps the first due tick but counts them all, so a plan that comes due again fails
            // the check on count.
            if (count++ == 0) due = tick;
        }
        EXPECT_EQ(due, c.due_tick);
        EXPECT_LE(count, 1) << "a save is planned once";
    }
}

// Frame generation reads each switch as the table's reader gives it: a value of its
// form within its range is taken, any other reads as the switch unset.
TEST(FramegenSwitchReading, ValuesOfTheirFormAreTakenOthersLeaveTheDefault) {
    const char* const kNames[] = {"PORT_FRAMEGEN_K",           "PORT_FRAMEGEN_STALL",    "PORT_FRAMEGEN_INST_AMB",
                                  "PORT_FRAMEGEN_SHOT_DIR",    "PORT_FRAMEGEN_SHOT_FRAMES", "PORT_FRAMEGEN_ALPHA",
                                  "PORT_FRAMEGEN_TRACE",       "PORT_FRAMEGEN_JUMP_SCALE"};
    // Changes the environment only; the values already read stay until framegen_read_switches runs
    // again.
    const auto clear = [&kNames] {
        for (const char* name : kNames) unsetenv(name);
    };
    struct Case {
        const char* name;
        const char* value;
        // Exactly one of the two member pointers is set in each row, and the loop picks the
        // comparison by whether this one is null.
        int32_t FramegenSwitches::*whole;  // or
        double FramegenSwitches::*number;
        double read;
    };
    // A bad part spoils the whole value: "40:60001" leaves stall_tick at -1 although 40 is fine,
    // and "0.25,x" leaves inst_relative at 0.5. A missing second part is accepted for INST_AMB,
    // where inst_absolute keeps 0.002, but not for STALL.
    const Case cases[] = {
        {"PORT_FRAMEGEN_K", "3", &FramegenSwitches::presents_per_tick, nullptr, 3},
        {"PORT_FRAMEGEN_K", "64", &FramegenSwitches::presents_per_tick, nullptr, 64},
        {"PORT_FRAMEGEN_K", "65", &FramegenSwitches::presents_per_tick, nullptr, 0},
        {"PORT_FRAMEGEN_K", "99999999999", &FramegenSwitches::presents_per_tick, nullptr, 0},
        {"PORT_FRAMEGEN_K", "2.5", &FramegenSwitches::presents_per_tick, nullptr, 0},
        {"PORT_FRAMEGEN_STALL", "40:250", &FramegenSwitches::stall_tick, nullptr, 40},
        {"PORT_FRAMEGEN_STALL", "40:250", &FramegenSwitches::stall_ms, nullptr, 250},
        {"PORT_FRAMEGEN_STALL", "inf:-99999999999", &FramegenSwitches::stall_tick, nullptr, -1},
        {"PORT_FRAMEGEN_STALL", "40:60001", &FramegenSwitches::stall_tick, nullptr, -1},
        {"PORT_FRAMEGEN_STALL", "40", &FramegenSwitches::stall_tick, nullptr, -1},
        {"PORT_FRAMEGEN_INST_AMB", "0.25,0.01", nullptr, &FramegenSwitches::inst_relative, 0.25},
        {"PORT_FRAMEGEN_INST_AMB", "0.25,0.01", nullptr, &FramegenSwitches::inst_absolute, 0.01},
        {"PORT_FRAMEGEN_INST_AMB", "0.25", nullptr, &FramegenSwitches::inst_absolute, 0.002},
        {"PORT_FRAMEGEN_INST_AMB", "0.25,x", nullptr, &FramegenSwitches::inst_relative, 0.5},
        {"PORT_FRAMEGEN_INST_AMB", "-1", nullptr, &FramegenSwitches::inst_relative, 0.5},
        {"PORT_FRAMEGEN_SHOT_FRAMES", "7, 9,12", &FramegenSwitches::shot_frame_count, nullptr, 3},
        {"PORT_FRAMEGEN_SHOT_FRAMES", "7,x", &FramegenSwitches::shot_frame_count, nullptr, 0},
        {"PORT_FRAMEGEN_ALPHA", "0.5", nullptr, &FramegenSwitches::alpha, 0.5},
        {"PORT_FRAMEGEN_ALPHA", "-0.5", nullptr, &FramegenSwitches::alpha, -1},
        {"PORT_FRAMEGEN_TRACE", "3", &FramegenSwitches::trace, nullptr, 3},
        {"PORT_FRAMEGEN_TRACE", "4", &FramegenSwitches::trace, nullptr, 0},
        {"PORT_FRAMEGEN_JUMP_SCALE", "0.5", nullptr, &FramegenSwitches::jump_scale, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        clear();
        setenv(c.name, c.value, 1);
        setenv("PORT_FRAMEGEN_SHOT_DIR", "shots", 1);  // the shot ticks are read with a folder only
        framegen_read_switches();
        if (c.whole != nullptr) {
            EXPECT_EQ(framegen_switches().*c.whole, static_cast<int32_t>(c.read));
        } else {
            EXPECT_DOUBLE_EQ(framegen_switches().*c.number, c.read);
        }
    }
    // PORT_FRAMEGEN_SHOT_DIR is still set from the loop's last pass, which this list needs in
    // order to be read.
    setenv("PORT_FRAMEGEN_SHOT_FRAMES", "7, 9,12", 1);
    framegen_read_switches();
    EXPECT_EQ(framegen_switches().shot_frames[1], 9);
    EXPECT_TRUE(framegen_tick_selected(12));
    // 8 lies between the listed 7 and 9, so this shows that the list names single ticks, not a
    // span.
    EXPECT_FALSE(framegen_tick_selected(8));
    // An on-by-default switch is off at 0 only; set empty, it is as if unset.
    for (const auto& [text, on] : {std::pair{"0", false}, {"1", true}, {"", true}}) {
        setenv("PORT_FRAMEGEN_CAM", text, 1);
        framegen_read_switches();
        EXPECT_EQ(framegen_switches().camera, on) << "PORT_FRAMEGEN_CAM=" << text;
    }
    // Not among kNames, so clear() would leave it set.
    unsetenv("PORT_FRAMEGEN_CAM");
    // The table's limit is the most presents a tick has room for.
    EXPECT_EQ(platform::env_switch_info(platform::EnvSwitch::FramegenK).range.high, kPresentsPerTickMax);
    clear();
    // Reads the cleared environment, so that tests run later in this process see the defaults.
    framegen_read_switches();
}

}  // namespace
