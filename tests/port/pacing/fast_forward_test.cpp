// Fast forward's decisions: the kinds of passes in a group, blocking, forcing and
// the key's held state from events.
#include <gtest/gtest.h>

#include <SDL3/SDL_events.h>

#include <cstring>
#include <string>

#include "platform/start/platform.h"
#include "port/src/audio/audio_output.h"
#include "port/src/pacing/fast_forward.h"
#include "port/src/settings/settings.h"

namespace {

class FastForward : public ::testing::Test {
protected:
    void SetUp() override {
        settings_clear();
        ff_register_settings();
        ff_reset();
    }
    void TearDown() override { ff_reset(); }

    // Runs passes; each char of the answer is the kind, shown as every normal loop reports it.
    std::string run(int passes, int blocked = 0) {
        std::string kinds;
        for (int i = 0; i < passes; ++i) {
            int32_t kind = ff_tick_kind(blocked);
            // The digits are the enum's values: 0 is a normal tick, 1 a silent one and 2 the shown
            // tick that ends a group, so speed 4 reads 1112.
            kinds += static_cast<char>('0' + kind);
            ff_count_tick(kind, kind != kFrameKindSilent);
        }
        return kinds;
    }
};

PlatformEvent sdl_event(const SDL_Event& sdl) {
    PlatformEvent event{};
    event.type = kPlatformEventSDL;
    // The bytes are copied, so the event doesn't depend on the caller's SDL_Event staying alive.
    // The payload must have room for a whole SDL_Event.
    std::memcpy(event.payload, &sdl, sizeof sdl);
    return event;
}

PlatformEvent key_event(SDL_EventType type, SDL_Scancode scancode, bool repeat = false) {
    SDL_Event sdl{};
    sdl.type = type;
    sdl.key.scancode = scancode;
    sdl.key.repeat = repeat;
    return sdl_event(sdl);
}

TEST_F(FastForward, GroupsAreSpeedMinusOneSilentTicksThenOneShown) {
    struct Case {
        int32_t speed;
        const char* kinds;
    } cases[] = {{2, "12121212"}, {4, "11121112"}, {8, "11111112"}, {9, "11111112"}, {1, "12121212"}};
    // Speeds outside 2 to 8 are clamped: 9 runs as 8, and 1 as 2.
    for (const Case& c : cases) {
        ff_reset();
        settings_set_int("ff.speed", c.speed);
        ff_force(1);
        EXPECT_EQ(run(8), c.kinds) << "speed " << c.speed;
        EXPECT_EQ(ff_speed(), c.speed < 2 ? 2 : (c.speed > 8 ? 8 : c.speed));
    }
    // The reset in the loop also clears the counts, so these cover the last case alone: eight
    // passes at speed 2 make four groups of one silent and one shown tick.
    FfStats stats{};
    ff_get_stats(&stats);
    EXPECT_EQ(stats.activations, 1u);
    EXPECT_EQ(stats.groups, 4u);
    EXPECT_EQ(stats.shown_ticks, 4u);
    EXPECT_EQ(stats.silent_ticks, 4u);
}

TEST_F(FastForward, SpeedChangesTakeEffectAtTheNextGroup) {
    settings_set_int("ff.speed", 4);
    ff_force(1);
    EXPECT_EQ(run(2), "11");
    settings_set_int("ff.speed", 2);
    // The running group keeps the speed it started with. In the next four passes, the first 12
    // completes the old 1112 and the second is a whole group at speed 2.
    EXPECT_EQ(ff_speed(), 4);
    EXPECT_EQ(run(4), "1212");
}

TEST_F(FastForward, ASilentTickShownAfterAllStartsANewGroup) {
    settings_set_int("ff.speed", 4);
    ff_force(1);
    EXPECT_EQ(run(2), "11");
    ff_count_tick(ff_tick_kind(0), 1);  // its one-shot capture was presented
    EXPECT_EQ(run(4), "1112");
    FfStats stats{};
    ff_get_stats(&stats);
    EXPECT_EQ(stats.shown_after_all, 1u);
    // Two silent ticks before and three after. The one shown after all is left out of this count.
    EXPECT_EQ(stats.silent_ticks, 5u);
}

TEST_F(FastForward, BlockedPassesCountTheHeldKeyAndStopARunningGroup) {
    ff_force(1);
    EXPECT_EQ(run(2), "11");
    EXPECT_TRUE(audio_silent_run());
    // Blocking wins even over ff_force(1). These passes count as blocked because fast forward was
    // being asked for at the time.
    EXPECT_EQ(run(3, 1), "000");
    EXPECT_FALSE(ff_is_active());
    EXPECT_FALSE(audio_silent_run());
    EXPECT_EQ(ff_speed(), 1);
    FfStats stats{};
    ff_get_stats(&stats);
    EXPECT_EQ(stats.blocked_ticks, 3u);
    // Unblocked again, it starts anew with a fresh group.
    EXPECT_EQ(run(4), "1112");
    ff_get_stats(&stats);
    EXPECT_EQ(stats.activations, 2u);
}

TEST_F(FastForward, ForceOffWinsOverTheKeyAndReleasingHandsControlBack) {
    PlatformEvent down = key_event(SDL_EVENT_KEY_DOWN, SDL_SCANCODE_GRAVE);
    ff_on_event(&down);
    ff_force(0);
    EXPECT_EQ(run(2), "00");
    // The key press was recorded while forced off, so fast forward starts without a second press.
    ff_force(-1);
    EXPECT_EQ(run(1), "1");
}

TEST_F(FastForward, KeyEventsSetAndClearTheHeldState) {
    // The steps below press this key, so they mean nothing unless it is the default.
    ASSERT_EQ(ff_key_scancode(), SDL_SCANCODE_GRAVE);
    struct Step {
        const char* what;
        PlatformEvent event;
        bool held_after;
    };
    PlatformEvent paused{};
    paused.type = kPlatformEventPaused;
    SDL_Event focus{};
    focus.type = SDL_EVENT_WINDOW_FOCUS_LOST;
    const Step steps[] = {
        {"a repeat does not start it", key_event(SDL_EVENT_KEY_DOWN, SDL_SCANCODE_GRAVE, true), false},
        {"another key does not start it", key_event(SDL_EVENT_KEY_DOWN, SDL_SCANCODE_F2), false},
        {"the key starts it", key_event(SDL_EVENT_KEY_DOWN, SDL_SCANCODE_GRAVE), true},
        {"another key's release keeps it", key_event(SDL_EVENT_KEY_UP, SDL_SCANCODE_F2), true},
        {"its release stops it", key_event(SDL_EVENT_KEY_UP, SDL_SCANCODE_GRAVE), false},
        {"pressed again", key_event(SDL_EVENT_KEY_DOWN, SDL_SCANCODE_GRAVE), true},
        {"a pause event stops it", paused, false},
        {"pressed again", key_event(SDL_EVENT_KEY_DOWN, SDL_SCANCODE_GRAVE), true},
        {"focus loss stops it", sdl_event(focus), false},
    };
    // The steps build on each other: each starts from the held state the previous one left, so
    // their order matters.
    for (const Step& step : steps) {
        ff_on_event(&step.event);
        int32_t kind = ff_tick_kind(0);
        // Either fast forward kind counts as held, wherever the group happens to be.
        EXPECT_EQ(kind != kFrameKindNormal, step.held_after) << step.what;
        ff_count_tick(kind, kind != kFrameKindSilent);
    }
}

TEST_F(FastForward, ChangingTheKeyClearsTheHeldStateAndEmptyMeansNone) {
    PlatformEvent down = key_event(SDL_EVENT_KEY_DOWN, SDL_SCANCODE_GRAVE);
    ff_on_event(&down);
    EXPECT_EQ(ff_tick_kind(0), kFrameKindSilent);
    settings_set_string("ff.key", "F2");
    EXPECT_EQ(ff_tick_kind(0), kFrameKindNormal);
    EXPECT_EQ(ff_key_scancode(), SDL_SCANCODE_F2);
    settings_set_string("ff.key", "");
    EXPECT_EQ(ff_key_scancode(), 0);
    // SDL_SCANCODE_UNKNOWN is 0, the same value that stands for no key, so a plain comparison
    // would take this press for the fast forward key.
    PlatformEvent unknown = key_event(SDL_EVENT_KEY_DOWN, SDL_SCANCODE_UNKNOWN);
    ff_on_event(&unknown);
    EXPECT_EQ(ff_tick_kind(0), kFrameKindNormal);
}

}  // namespace
