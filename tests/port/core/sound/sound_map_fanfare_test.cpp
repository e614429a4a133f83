// The map's sounds through the sound interface: A on the reward fades the
// fanfare's two sounds out, except in the missions that end without them; B in
// the base window's done phases is silent. Here, beside the other tests that
// bring the driver up on a sound disc.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/ax.h"
#include "port/core/src/game/host/dvd_layer.h"
#include "port/core/src/game/map/map_modes.h"
#include "port/core/src/game/map/map_units.h"
#include "port/core/src/game/map/map_windows.h"
#include "port/core/src/game/map/map_state.h"
#include "port/core/src/game/mission/script_ctx.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/game/state/sound_if.h"
#include "port/core/src/sound/snd_driver.h"
#include "tests/port/core/sound/sound_fixtures.h"
#include "tests/support/core_pad_buttons.h"
#include "tests/support/game_pad_frames.h"

namespace {

constexpr int32_t kMusicSlot = 7;

class MapSounds : public ::testing::Test {
protected:
    // Slot 7, the map's music, gets six looping sounds once the common bank is in.
    void SetUp() override {
        sound_test::start_audio();
        sound_test::Sound tone{};
        tone.loop = 1;
        const sound_test::Bank six{{tone, tone, tone, tone, tone, tone}};
        std::vector<uint8_t> cues(248 * 256, 0);
        for (size_t at = 0; at < cues.size(); at += 4) cues[at] = 0xF0;  // every cue slot empty
        disc_ = std::make_unique<sound_test::SoundDisc>(sound_test::group_pack({{kSndCommonBank, six}, {0, six}}),
                                                        sound_test::stream_pack({}),
                                                        std::map<std::string, std::vector<uint8_t>>{
                                                            {"sd_intr/SECTL.MRG", cues}});
        dvd_init();
        snd_reset_cues();
        snd_init();
        for (int frames = 0; snd_update() == 0 && frames < 100; ++frames) {
            ax_run_frame();
            dvd_pump();
        }
        sound_test::run_frames(20);
        map_get_state() = MapState{};
    }
    void TearDown() override {
        snd_quit();
        dvd_shutdown();
        disc_.reset();
        sound_test::stop_audio();
        save_set_flags(0);
    }
    // Whether a voice of the sound plays.
    static bool playing(uint16_t id) {
        for (const SndVoiceEntry& v : snd_driver_state().voices)
            if (v.vpb != 0 && v.owner == ((id >> 8) & 0xF) && v.slot == (id & 0xFF)) return true;
        return false;
    }
    // Whether a voice of the sound fades out towards a stop.
    static bool fading(uint16_t id) {
        for (const SndVoiceEntry& v : snd_driver_state().voices)
            if (v.owner == ((id >> 8) & 0xF) && v.slot == (id & 0xFF) && v.fade_step < 0 && (v.flags & 0x8000))
                return true;
        return false;
    }
    std::unique_ptr<sound_test::SoundDisc> disc_;
    test_support::GamePadFrames pads_;
};

TEST_F(MapSounds, LeavingAWonMissionFadesTheFanfareUnlessTheMissionHasNone) {
    ASSERT_TRUE(disc_->ok());
    ASSERT_TRUE(snd_group_ready(kMusicSlot));
    const struct {
        uint32_t story, mission;
        bool faded;
    } cases[] = {{0, 0, true},  {0, 6, false}, {0, 21, false}, {1, 20, false},
                 {1, 3, true},  {2, 9, false}, {2, 8, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "story " << c.story << " mission " << c.mission);
        snd_group_stop_voices(kMusicSlot);
        for (int f = 0; f < 200 && snd_driver_voice_entries() != 0; ++f) ax_run_frame();
        ASSERT_EQ(snd_play(0x8704), 1);
        ASSERT_EQ(snd_play(0x8705), 1);
        MapState& m = map_get_state();
        m.mode = kMapModeEnding;
        m.story = c.story;
        m.mission = c.mission;
        m.popup_count = 81;  // the reward is counted up
        m.flags = 0;
        save_set_flags(kSavePopupClosable);
        pads_.frame(0);
        pads_.frame(test_support::pad_buttons::kA);
        map_mode_update();
        EXPECT_NE(m.flags & kMapMissionOver, 0u);
        EXPECT_EQ(fading(0x8704), c.faded);
        EXPECT_EQ(fading(0x8705), c.faded);
    }
}

// Only A leaves the base window's four done phases; B there plays nothing and
// changes nothing, where it goes back with the cancel sound in the phase before.
TEST_F(MapSounds, BInTheBaseWindowsDonePhasesIsSilent) {
    const struct {
        uint32_t phase, phase_after;
        bool cancel;
    } cases[] = {{22, 20, true}, {29, 29, false}, {39, 39, false}, {49, 49, false}, {59, 59, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "phase " << c.phase);
        snd_group_stop_voices(0);
        for (int f = 0; f < 200 && playing(kSoundBack); ++f) ax_run_frame();
        ASSERT_FALSE(playing(kSoundBack));
        MapState& m = map_get_state();
        m = MapState{};
        m.mode = kMapModeBase;
        m.phase = c.phase;
        map_base_get(0)->owner = 0;
        map_base_window().base = 0;
        pads_.frame(0);
        pads_.frame(test_support::pad_buttons::kB);
        map_mode_update();
        EXPECT_EQ(m.phase, c.phase_after);
        EXPECT_EQ(playing(kSoundBack), c.cancel);
    }
}

}  // namespace
