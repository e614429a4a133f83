// The menu sounds' tick and immediate play through the test seams: a test clock and
// a player that records, the settings the tick reads, and what a test session and
// the self test put back.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "port/src/audio/audio_output.h"
#include "port/src/menu/menu_frame.h"
#include "port/src/menu/menu_sound.h"
#include "port/src/selftest/selftest_menu_sound.h"
#include "port/src/menu/menu_window.h"
#include "port/src/settings/menu_settings.h"
#include "port/src/settings/settings.h"

namespace {

using namespace menu;

constexpr uint64_t kMillisecond = 1'000'000;

// The fixture, clock_now and recorder share these three variables; SetUp resets them before each
// test, so no time, recorded sound or refusal carries over.
uint64_t g_now = 0;
std::vector<uint16_t> g_started;
const char* g_refusal = nullptr;

uint64_t clock_now() { return g_now; }

// A set g_refusal is returned before anything is recorded or the handle written; null reports a
// start. The handle is 100 plus the number of sounds recorded so far, so the first start after
// SetUp gives 101 and the second 102.
const char* recorder(uint16_t id, uint32_t* handle) {
    if (g_refusal) return g_refusal;
    g_started.push_back(id);
    *handle = 100 + static_cast<uint32_t>(g_started.size());
    return nullptr;
}

class MenuSound : public ::testing::Test {
protected:
    void SetUp() override {
        settings_clear();
        audio_register_settings();
        menu_sounds_register_settings();
        // The clock starts at 1000 ms, so a first tick_at(1000) ticks without moving time on.
        g_now = 1000 * kMillisecond;
        g_started.clear();
        g_refusal = nullptr;
        menu_sound_begin_test(clock_now, recorder);
    }
    // Ends the session SetUp began. A test that ends it early must begin another before it
    // returns, so that this call still has one to end.
    void TearDown() override {
        menu_sound_end_test();
        settings_clear();
    }
    // Takes a time on the test clock, not a step from the current one.
    static void tick_at(uint64_t ms) {
        g_now = ms * kMillisecond;
        menu_sound_tick();
    }
};

TEST_F(MenuSound, PlayNowStartsAtOnceWithoutTakingThePendingRequestOrWaitingForThePace) {
    settings_set_int("audio.menu_sounds", 0);
    menu_sound_request(kMenuSoundBack);
    EXPECT_EQ(menu_sound_play_now(kMenuSoundMove), 101u) << "forced on although the setting is off";
    EXPECT_EQ(menu_sound_play_now(kMenuSoundMove), 102u) << "no pacing";
    EXPECT_EQ(g_started, (std::vector<uint16_t>{0x9006, 0x9006}));
    settings_set_int("audio.menu_sounds", 1);
    tick_at(1000);
    EXPECT_EQ(g_started.back(), 0x9001) << "the pending back sound still plays at the tick";
    // The kinds just below and just past the valid range give handle 0 and start nothing: the list
    // stays at three, two move sounds and the back sound.
    EXPECT_EQ(menu_sound_play_now(-1), 0u);
    EXPECT_EQ(menu_sound_play_now(kMenuSoundKinds), 0u);
    EXPECT_EQ(g_started.size(), 3u);
}

TEST_F(MenuSound, PlayNowIsSilentWithTheVolumeOffAndCountsARefusal) {
    const struct {
        const char* key;
        int32_t value;
    } volume_off[] = {{"audio.mute", 1}, {"audio.master", 0}, {"audio.sfx", 0}};
    for (const auto& c : volume_off) {
        SCOPED_TRACE(c.key);
        // Each setting is put back at the end of its round, so that only one of the three silences
        // the sound at a time.
        const int32_t before = settings_get_int(c.key);
        settings_set_int(c.key, c.value);
        EXPECT_EQ(menu_sound_play_now(kMenuSoundDecide), 0u);
        // A full second passes, so that pacing cannot be the reason the tick stays silent.
        g_now += 1000 * kMillisecond;
        menu_sound_request(kMenuSoundDecide);
        menu_sound_tick();
        EXPECT_TRUE(g_started.empty());
        settings_set_int(c.key, before);
    }
    // Three settings with two attempts each, one immediate and one through the tick, make six.
    EXPECT_EQ(menu_sound_counters().dropped, 6u);

    g_refusal = "the voices are all in use";
    // The volume is on again here, so the call reaches the recorder; its refusal counts as
    // not_played and also gives handle 0.
    EXPECT_EQ(menu_sound_play_now(kMenuSoundDecide), 0u);
    EXPECT_EQ(menu_sound_counters().not_played, 1u);
    EXPECT_EQ(menu_sound_counters().played, 0u);
}

TEST_F(MenuSound, ARefusedSoundIsNotPacedAsIfItHadPlayed) {
    g_refusal = "a sound of the game of the same class plays";
    menu_sound_request(kMenuSoundDecide);
    tick_at(1000);
    g_refusal = nullptr;
    menu_sound_request(kMenuSoundDecide);
    // Only 10 ms after the refused attempt: if that attempt had set the pace, this request could
    // be held back.
    tick_at(1010);
    EXPECT_EQ(g_started, std::vector<uint16_t>{0x9002});
}

TEST_F(MenuSound, ATestSessionSetsTheRealRequestAndCountersAsideAndPutsThemBack) {
    // Leaves the session from SetUp, so that the next request is made outside any test session.
    menu_sound_end_test();
    const MenuSoundCounters real = menu_sound_counters();
    menu_sound_request(kMenuSoundOpen);  // pending on the real clock

    menu_sound_begin_test(clock_now, recorder);
    tick_at(1000);
    EXPECT_TRUE(g_started.empty()) << "the real pending request is not the session's";
    menu_sound_request(kMenuSoundDecide);
    tick_at(1000);
    EXPECT_EQ(menu_sound_counters().played, 1u);
    menu_sound_end_test();

    // Compared with the counts taken at the start rather than with zero, as the session's one
    // played sound must not show here.
    EXPECT_EQ(menu_sound_counters().played, real.played);
    menu_sound_tick();  // the real clock and player; no sound driver runs in this test
    EXPECT_EQ(menu_sound_counters().not_played, real.not_played + 1) << "the real pending request came back";
    menu_sound_begin_test(clock_now, recorder);
}

TEST_F(MenuSound, TheSelfTestPassesAndLeavesTheSettingsAsItFoundThem) {
    menu_sound_end_test();
    const MenuSoundCounters real = menu_sound_counters();
    // The three settings get different sources (program, command line, environment) and audio.sfx
    // keeps its default, so the checks below catch a self test that restores a value but not where
    // it came from.
    settings_set_int("audio.master", 80);
    settings_set_from_text("audio.menu_sounds", "false", SettingSource::CommandLine, nullptr, 0);
    settings_set_from_text("audio.mute", "true", SettingSource::Environment, nullptr, 0);

    EXPECT_EQ(menu_sound_selftest(), 0) << "a muted run with the menu sounds off still checks the rules";

    EXPECT_EQ(settings_get_int("audio.master"), 80);
    EXPECT_EQ(settings_get_source("audio.master"), SettingSource::Program);
    EXPECT_EQ(settings_get_int("audio.menu_sounds"), 0);
    EXPECT_EQ(settings_get_source("audio.menu_sounds"), SettingSource::CommandLine);
    EXPECT_EQ(settings_get_int("audio.mute"), 1);
    EXPECT_EQ(settings_get_source("audio.mute"), SettingSource::Environment);
    EXPECT_EQ(settings_get_source("audio.sfx"), SettingSource::Default);
    EXPECT_EQ(menu_sound_counters().played, real.played) << "its recorded sounds are not counted as the run's";
    menu_sound_begin_test(clock_now, recorder);
}

}  // namespace
