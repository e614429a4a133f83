// The game's sound interface bringing the driver up on a disc with the common banks
// and the cue archive.
#include "port/core/src/game/state/sound_if.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/audio/ax.h"
#include "port/core/src/game/flow/scene.h"
#include "port/core/src/game/host/dvd_layer.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/sound/snd_driver.h"
#include "tests/port/core/sound/sound_fixtures.h"

namespace {

using sound_test::Bank;
using sound_test::Sound;
using sound_test::cue_archive;

class SoundInterface : public ::testing::Test {
protected:
    void SetUp() override {
        sound_test::start_audio();
        dvd_init();
        snd_reset_cues();
    }
    void TearDown() override {
        snd_quit();
        dvd_shutdown();
        sound_test::stop_audio();
    }
};

TEST_F(SoundInterface, ComesUpWithTheCommonBanksAndPlaysOnceReady) {
    Sound shot{};
    sound_test::SoundDisc disc(sound_test::group_pack({{188, Bank{{shot, shot}}}, {0, Bank{{shot}}}}),
                               sound_test::stream_pack({}), {{"sd_intr/SECTL.MRG", cue_archive()}});
    ASSERT_TRUE(disc.ok());
    EXPECT_EQ(snd_get_music_volume(), -1);
    snd_init();
    EXPECT_EQ(snd_play(0x9001), 0);
    EXPECT_TRUE(snd_stream_loaded(0x1001));
    const int frames = sound_test::bring_up();
    ASSERT_EQ(snd_update(), 1) << frames;
    sound_test::run_frames(20);  // bank 0 of slot 7 follows the common bank
    EXPECT_TRUE(snd_group_ready(0));
    EXPECT_TRUE(snd_group_ready(7));
    EXPECT_FALSE(snd_group_ready(3));
    const SndCue* cues = snd_get_cues(kSndCueItem, 2);
    ASSERT_NE(cues, nullptr);
    EXPECT_EQ(cues[0].sound, 0x9000 | (187 + 2));
    EXPECT_EQ(cues[0].word0, 1 << 6);  // type 0, action 1
    EXPECT_EQ(cues[1].word0 & 15, 15);
    EXPECT_EQ(snd_get_cues(kSndCueItem, 61), nullptr);

    EXPECT_EQ(snd_play_group_sound(0, 0x9001), 1);
    EXPECT_GT(sound_test::run_frames(2), 100.0f);

    EXPECT_EQ(snd_set_se_volume(200), 1);
    EXPECT_EQ(snd_get_se_volume(), 127);
    EXPECT_EQ(save_get_se_volume(), 127);
    // The slot's bank again: nothing new without force; with force it loads again.
    EXPECT_EQ(snd_set_group(0, kSndCommonBank, 0), 1);
    EXPECT_TRUE(snd_group_ready(0));
    EXPECT_EQ(snd_set_group(0, kSndCommonBank, 1), 1);
    EXPECT_FALSE(snd_group_ready(0));

    // After a quit, the game's start (cues reset, then start) brings it up again.
    snd_quit();
    EXPECT_EQ(snd_is_started(), 0);
    snd_reset_cues();
    snd_init();
    sound_test::bring_up();
    EXPECT_EQ(snd_update(), 1);
    EXPECT_EQ(snd_play(0x9000), 1);
}

// The first scene change waits 60 frames and its loading text fades in; the sound's
// start step runs through those frames, so the common bank is ready when they end.
TEST_F(SoundInterface, ASceneChangeBringsTheSoundUpWhileItWaits) {
    Sound shot{};
    sound_test::SoundDisc disc(sound_test::group_pack({{188, Bank{{shot}}}, {0, Bank{{shot}}}}),
                               sound_test::stream_pack({}), {{"sd_intr/SECTL.MRG", cue_archive()}});
    ASSERT_TRUE(disc.ok());
    snd_init();
    GameState& game = game_state();
    game.change_phase = 2;
    game.flags2 = static_cast<uint8_t>(game.flags2 & ~kGameFirstChangeDone);
    game.frame_count = 0;
    game.flags = static_cast<uint8_t>(game.flags | kGameLoadingText);
    game.loading_alpha = 0;
    int frames = 0;
    for (; frames < 59 && !snd_group_ready(0); ++frames) {
        scene_update();
        ax_run_frame();
        dvd_pump();
    }
    EXPECT_TRUE(snd_group_ready(0)) << "after " << frames << " frames";
    EXPECT_EQ(game.change_phase, 2) << "the change still waits for its 60th frame";
}

}  // namespace
