// The movie player on a small disc: opening through the loader thread, frames
// decoding tick by tick, its sound in the AI buffer, and the override.
#include "port/core/src/game/movie/thp_player.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/audio/ai.h"
#include "platform/start/platform.h"
#include "platform/dvd/disc_image/image_writer.h"
#include "platform/dvd/dvd_disc.h"
#include "platform/os/os_memory.h"
#include "port/core/src/game/host/dvd_layer.h"
#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/movie/movie_draw.h"
#include "port/core/src/game/movie/thp_video.h"
#include "port/core/src/game/state/sound_if.h"
#include "tests/support/sbl_gx_log.h"
#include "tests/port/core/game/movie/movie_fixtures.h"
#include "tests/support/plain_scan.h"
#include "tests/support/run_program.h"
#include "tests/support/sbl_heap.h"

namespace {

namespace di = platform::dvd::disc_image;
constexpr uint32_t kWidth = 64, kHeight = 48, kFrames = 25, kSamples = 1068;

class MoviePlayer : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        platform::mutable_config().mem1Size = 64u << 20;
        OSInit();
        game_arena_init();
    }
    void SetUp() override {
        // Noise makes the picture's scan data hold raw 0xFF bytes, as real movies' do.
        standard_ = movie_test::encode_jpeg(movie_test::noise_picture(kWidth, kHeight, 11), 85, 0);
        jpeg_ = test_support::plain_scan(standard_);
        ASSERT_TRUE(movie_test::scan_has_ff_followed_by(jpeg_, 0x01, 0xFF));
        audio_ = movie_test::audio_component(kSamples, 5);
        di::GcmContent content;
        content.game_code = "GQWE";
        content.maker_code = "Z9";
        content.title = "movie";
        std::string error;
        di::DolLayout dol;
        dol.text.push_back({0x80003100, std::vector<uint8_t>(64, 0x60)});
        dol.entry_point = 0x80003100;
        ASSERT_TRUE(di::build_dol(dol, content.main_dol, error)) << error;
        // A movie whose component table names no component.
        std::vector<uint8_t> empty = movie_test::build_thp(jpeg_, kWidth, kHeight, audio_, 2, 29.97f);
        std::fill(empty.begin() + 0x30, empty.begin() + 0x34, 0);
        content.files = {{"Movie/test.thp", movie_test::build_thp(jpeg_, kWidth, kHeight, audio_, kFrames, 29.97f)},
                         {"Movie/huge.thp", movie_test::build_thp(jpeg_, 4096, 4096, audio_, 2, 29.97f)},
                         {"Movie/empty.thp", std::move(empty)}};
        std::vector<uint8_t> image;
        ASSERT_TRUE(di::write_gcm(content, image, error)) << error;
        ASSERT_TRUE(di::write_image_file(dir_.file("disc.gcm"), image, error)) << error;
        ASSERT_TRUE(dvd_open_disc(dir_.file("disc.gcm").c_str()));
        ASSERT_EQ(dvd_init(), 1);
        movie_register_loader();
        AIRegisterDMACallback(nullptr);
        ASSERT_EQ(movie_init(0), 1);
    }
    void TearDown() override {
        gxstate_set_pos_mtx_hook(nullptr);
        movie_shutdown();
        dvd_shutdown();
        dvd_close_disc();
    }
    // Pumps until the player plays or `limit` pumps pass.
    void open_and_wait(const char* path, int limit = 10) {
        ASSERT_EQ(movie_open_file(path, 0), 1);
        for (int i = 0; i < limit && movie_player_stage() < kThpStagePlaying; ++i) dvd_pump();
    }

    test_support::TempDir dir_;
    std::vector<uint8_t> standard_;  // libjpeg's file, the reference decode's input
    std::vector<uint8_t> jpeg_;      // the movie's picture
    movie_test::AudioComponent audio_;
};

TEST_F(MoviePlayer, OpensReadsTheFirstFramesAndDecodesOnePerTick) {
    EXPECT_EQ(movie_frame_count(), -1);
    open_and_wait("Movie/test.thp");
    ASSERT_EQ(movie_player_stage(), kThpStagePlaying);
    const ThpPlayer* p = movie_player();
    EXPECT_EQ(p->header.num_frames, kFrames);
    EXPECT_FLOAT_EQ(p->header.fps, 29.97f);
    EXPECT_EQ(p->header.comp_table_offset, 0x30u);
    EXPECT_EQ(p->components.kinds[0], 0);
    EXPECT_EQ(p->components.kinds[1], 1);
    EXPECT_EQ(p->read_count, 20u);
    EXPECT_EQ(movie_frame_count(), static_cast<int32_t>(kFrames));

    // Sound on: a frame's sound must be played before its audio buffer takes another.
    ASSERT_EQ(movie_set_audio(1), 1);
    const movie_test::Planes reference = movie_test::reference_decode(standard_);
    int decoded = 0;
    for (int tick = 0; tick < 40 && decoded < static_cast<int>(kFrames); ++tick) {
        decoded += movie_decode_next();
        // The movie's sound is consumed by the AI ticks of the frame.
        for (int t = 0; t < 7; ++t) ai_tick();
        dvd_pump();
    }
    EXPECT_EQ(decoded, static_cast<int>(kFrames));
    EXPECT_EQ(movie_frame_position(), static_cast<int32_t>(kFrames - 1));
    int worst = 0;
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x)
            worst = std::max(worst, std::abs(int{p->planes[0][thp_plane_offset(kWidth, x, y)]} -
                                             int{reference.y[y * kWidth + x]}));
    EXPECT_LE(worst, 2);
}

// Without the sound driver the game's sound setting reads mono: at full volume
// each frame holds the mean of the movie's two samples, truncated toward zero.
TEST_F(MoviePlayer, ItsSoundReachesTheAiBufferAtFullVolumeInTheGamesMonoSetting) {
    open_and_wait("Movie/test.thp");
    ASSERT_EQ(movie_set_audio(1), 1);
    ASSERT_EQ(movie_decode_next(), 1);
    ai_tick();
    const auto* out = static_cast<const int16_t*>(ai_dma_buffer());
    ASSERT_NE(out, nullptr);
    bool channels_differ = false;
    for (int f = 0; f < 160; ++f) {
        const int32_t right = audio_.interleaved[2 * f], left = audio_.interleaved[2 * f + 1];
        channels_differ |= right != left;
        ASSERT_EQ(out[2 * f], (right + left) / 2) << f;
        ASSERT_EQ(out[2 * f + 1], (right + left) / 2) << f;
    }
    EXPECT_TRUE(channels_differ) << "the fixture's channels must differ for the mix to show";
}

// With the sound driver up in its stereo setting each channel keeps its own
// sample: at full volume the AI frame is the movie's frame, right sample first.
TEST_F(MoviePlayer, ItsSoundKeepsBothChannelsInTheGamesStereoSetting) {
    movie_shutdown();
    const int32_t mode = os_get_sound_mode();
    os_set_sound_mode(1);
    snd_init();
    ASSERT_EQ(snd_is_stereo(), 1);
    ASSERT_EQ(movie_init(1), 1);  // chained in front of the driver's AX frame
    open_and_wait("Movie/test.thp");
    ASSERT_EQ(movie_set_audio(1), 1);
    ASSERT_EQ(movie_decode_next(), 1);
    ai_tick();  // the first chained tick has no driver frame to mix in yet
    const auto* out = static_cast<const int16_t*>(ai_dma_buffer());
    ASSERT_NE(out, nullptr);
    std::vector<int16_t> got(out, out + 320);
    movie_shutdown();
    snd_quit();
    os_set_sound_mode(mode);
    for (int f = 0; f < 160; ++f) {
        ASSERT_EQ(got[2 * f], audio_.interleaved[2 * f]) << f;
        ASSERT_EQ(got[2 * f + 1], audio_.interleaved[2 * f + 1]) << f;
    }
}

// The loader waits for component infos; with none to read it stays there.
TEST_F(MoviePlayer, AMovieOfNoComponentsWaitsForItsInfosAndNeverPlays) {
    open_and_wait("Movie/empty.thp");
    EXPECT_EQ(movie_player_stage(), kThpStageWaitInfos);
    EXPECT_EQ(movie_player()->flags & kThpError, 0);
    EXPECT_EQ(movie_decode_next(), 0);
    EXPECT_EQ(movie_player_stage(), kThpStageWaitInfos);
}

// While the versus view turns the camera its hook takes the picture's matrix load:
// the matrix it answers is the one traced and loaded; answering 0 keeps the flip.
TEST_F(MoviePlayer, ThePicturesMatrixGoesThroughTheVersusViewsHook) {
    open_and_wait("Movie/test.thp");
    ASSERT_EQ(movie_decode_next(), 1);
    static uint32_t asked_id = 99;
    static int answer = 1;
    gxstate_set_pos_mtx_hook([](const float (*m)[4], uint32_t id, float (*out)[4]) {
        if (asked_id == 99) asked_id = id;  // the picture's load comes first
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) out[r][c] = m[r][c] * 2 + (c == 3 ? 5.0f : 0.0f);
        return answer;
    });  // TearDown takes it away
    struct Case {
        int answer;
        const char* line;
    } cases[] = {{1, "GXLoadPosMtxImm id 0  [2 0 0 5 | 0 -2 0 5 | 0 0 -2 5]"},
                 {0, "GXLoadPosMtxImm id 0  [1 0 0 0 | 0 -1 0 0 | 0 0 -1 0]"}};
    for (const Case& c : cases) {
        answer = c.answer;
        asked_id = 99;
        SblGxLog log;
        ASSERT_EQ(movie_draw_frame(-320, -240, 633, 640, 480), 1);
        EXPECT_EQ(asked_id, 0u);
        const std::vector<std::string>& lines = log.lines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end()) << c.line;
    }
}

TEST_F(MoviePlayer, TheDecodedPictureIsDrawnAsOneQuadWithFourTevStages) {
    open_and_wait("Movie/test.thp");
    SblGxLog log;
    EXPECT_EQ(movie_draw_frame(-320, -240, 633, 640, 480), 0);  // no frame decoded yet
    ASSERT_EQ(movie_decode_next(), 1);
    ASSERT_EQ(movie_draw_frame(-320, -240, 633, 640, 480), 1);
    // The picture's own set-up up to its quad; after it the drawing layer's defaults
    // come back (texture coordinates as floats again), so later prims parse.
    const std::vector<std::string>& lines = log.lines();
    const auto quad = std::find_if(lines.begin(), lines.end(),
                                   [](const std::string& l) { return l.rfind("GXBegin", 0) == 0; });
    ASSERT_NE(quad, lines.end());
    int stage_lines = 0;
    for (auto it = lines.begin(); it != quad; ++it)
        for (const char* prefix : {"GXSetTevOrder", "GXSetTevColorIn", "GXSetTevColorOp", "GXSetTevAlphaIn",
                                   "GXSetTevAlphaOp", "GXSetTevKColorSel", "GXSetTevKAlphaSel"})
            stage_lines += it->rfind(prefix, 0) == 0 ? 1 : 0;
    EXPECT_EQ(stage_lines, 25);
    EXPECT_NE(std::find(quad, lines.end(), "GXSetVtxAttrFmt fmt 0 attr 13 cnt 1 type 4 frac 0"), lines.end());
    EXPECT_EQ(log.starting_with("GXSetTevKColor k").size(), 3u);
    EXPECT_EQ(log.starting_with("GXLoadTexObj").size(), 3u);
    EXPECT_EQ(log.starting_with("GXLoadPosMtxImm id 0  [1 0 0 0 | 0 -1 0 0 | 0 0 -1 0]").size(), 1u);
    ASSERT_EQ(log.starting_with("GXBegin").size(), 1u);
    EXPECT_EQ(log.starting_with("GXBegin")[0], "GXBegin type 128 fmt 0 n 4");
    EXPECT_EQ(log.starting_with("GXSetTevKColor k1")[0], "GXSetTevKColor k1  b3 00 00 b6");
}

// Each traced call of the picture's set-up, in order, with the values of its four
// TEV stages and constant colours; the texture loads are matched without their
// pointers (Y at the movie's size, U and V at half of it).
TEST_F(MoviePlayer, ThePicturesTracedCallsCarryItsStagesAndConstants) {
    open_and_wait("Movie/test.thp");
    ASSERT_EQ(movie_decode_next(), 1);
    SblGxLog log;
    ASSERT_EQ(movie_draw_frame(-320, -240, 633, 640, 480), 1);
    const std::vector<std::string> expected = {
        "GXLoadPosMtxImm id 0  [1 0 0 0 | 0 -1 0 0 | 0 0 -1 0]",
        "GXSetCurrentMtx 0",
        "GXSetZMode enable 1 func 7 update 0",
        "GXSetBlendMode type 0 src 1 dst 0 op 0",
        "GXSetNumChans 0",
        "GXSetNumTexGens 2",
        "GXClearVtxDesc",
        "GXSetVtxDesc attr 9 type 1",
        "GXSetVtxDesc attr 13 type 1",
        "GXSetVtxAttrFmt fmt 0 attr 9 cnt 1 type 4 frac 0",
        "GXSetVtxAttrFmt fmt 0 attr 13 cnt 1 type 2 frac 0",
        "GXSetNumTevStages 4",
        "GXSetTevOrder stage 0 coord 1 map 1 chan 255",
        "GXSetTevColorIn stage 0  a 15 b 8 c 14 d 2",
        "GXSetTevColorOp stage 0  op 0 bias 0 scale 0 clamp 0 out 0",
        "GXSetTevAlphaIn stage 0  a 7 b 4 c 6 d 1",
        "GXSetTevAlphaOp stage 0  op 1 bias 0 scale 0 clamp 0 out 0",
        "GXSetTevKColorSel stage 0 sel 12",
        "GXSetTevKAlphaSel stage 0 sel 28",
        "GXSetTevOrder stage 1 coord 1 map 2 chan 255",
        "GXSetTevColorIn stage 1  a 15 b 8 c 14 d 0",
        "GXSetTevColorOp stage 1  op 0 bias 0 scale 1 clamp 0 out 0",
        "GXSetTevAlphaIn stage 1  a 7 b 4 c 6 d 0",
        "GXSetTevAlphaOp stage 1  op 1 bias 0 scale 0 clamp 0 out 0",
        "GXSetTevKColorSel stage 1 sel 13",
        "GXSetTevKAlphaSel stage 1 sel 29",
        "GXSetTevOrder stage 2 coord 0 map 0 chan 255",
        "GXSetTevColorIn stage 2  a 15 b 8 c 12 d 0",
        "GXSetTevColorOp stage 2  op 0 bias 0 scale 0 clamp 1 out 0",
        "GXSetTevAlphaIn stage 2  a 4 b 7 c 7 d 0",
        "GXSetTevAlphaOp stage 2  op 0 bias 0 scale 0 clamp 1 out 0",
        "GXSetTevOrder stage 3 coord 255 map 255 chan 255",
        "GXSetTevColorIn stage 3  a 1 b 0 c 14 d 15",
        "GXSetTevColorOp stage 3  op 0 bias 0 scale 0 clamp 1 out 0",
        "GXSetTevAlphaIn stage 3  a 7 b 7 c 7 d 6",
        "GXSetTevAlphaOp stage 3  op 0 bias 0 scale 0 clamp 1 out 0",
        "GXSetTevKColorSel stage 3 sel 14",
        "GXSetTevKColor k0  00 00 e2 58",
        "GXSetTevKColor k1  b3 00 00 b6",
        "GXSetTevKColor k2  ff 00 ff 80",
        "map 0 64x48",
        "map 1 32x24",
        "map 2 32x24",
        "GXBegin type 128 fmt 0 n 4",
    };
    const std::vector<std::string>& lines = log.lines();
    const auto first = std::find(lines.begin(), lines.end(), expected[0]);
    ASSERT_NE(first, lines.end());
    ASSERT_GE(static_cast<size_t>(lines.end() - first), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const std::string& line = first[static_cast<std::ptrdiff_t>(i)];
        if (expected[i].rfind("map ", 0) == 0) {
            const std::string map = expected[i].substr(0, 5), size = expected[i].substr(6);
            EXPECT_EQ(line.rfind("GXLoadTexObj ", 0), 0u) << i << ": " << line;
            EXPECT_NE(line.find(map + "  data"), std::string::npos) << i << ": " << line;
            EXPECT_NE(line.find(") " + size + " fmt 1 wrap 0/0 tlut"), std::string::npos) << i << ": " << line;
        } else {
            EXPECT_EQ(line, expected[i]) << i;
        }
    }
}

TEST_F(MoviePlayer, ThePictureDrawnIntoACopyTargetIsCopiedOnlyOnceAFrameIsDecoded) {
    sbl_test_reset_memory();  // the copy targets' images come from the base library's heap
    gxstate_copy_targets_free();
    gxstate_copy_target_create_main(4);
    gxstate_copy_targets_create();
    open_and_wait("Movie/test.thp");
    SblGxLog log;
    EXPECT_EQ(movie_draw_to_target(3), 0);
    EXPECT_TRUE(log.starting_with("GXCopyTex").empty());
    ASSERT_EQ(movie_decode_next(), 1);
    EXPECT_EQ(movie_draw_to_target(3), 1);
    EXPECT_EQ(log.starting_with("GXBegin").size(), 1u);
    ASSERT_EQ(log.starting_with("GXCopyTex").size(), 1u);
    EXPECT_NE(log.starting_with("GXCopyTex")[0].find("clear 1"), std::string::npos);
    gxstate_copy_targets_free();
}

TEST_F(MoviePlayer, PauseStopAndTheOverride) {
    open_and_wait("Movie/test.thp");
    ASSERT_EQ(movie_set_paused(1), 1);
    EXPECT_EQ(movie_decode_next(), 0);
    ASSERT_EQ(movie_set_paused(0), 1);
    EXPECT_EQ(movie_decode_next(), 1);
    EXPECT_EQ(movie_stop(), 1);
    EXPECT_EQ(movie_player_stage(), kThpStageStopped);

    EXPECT_EQ(port_set_movie_file("none"), 1);
    EXPECT_EQ(movie_open(0, 0), 0);
    EXPECT_EQ(port_set_movie_file(std::string(128, 'a').c_str()), 0);
    EXPECT_EQ(port_set_movie_file("Movie/missing.thp"), 0);
    EXPECT_EQ(port_set_movie_file("Movie/test.thp"), 1);
    EXPECT_EQ(movie_open(0, 0), 1);
}

// Near the end of a movie the ring holds fewer frames than it has slots, so its
// read and decode positions differ; a restart still shows frame 0 first.
TEST_F(MoviePlayer, ARestartNearTheEndShowsTheFirstFrameFirst) {
    open_and_wait("Movie/test.thp");
    ASSERT_EQ(movie_set_audio(1), 1);  // a frame's sound is played before its buffer takes another
    auto tick_sound = [] {
        for (int t = 0; t < 7; ++t) ai_tick();
    };
    for (int tick = 0; tick < 40 && movie_frame_position() < 9; ++tick) {
        movie_decode_next();
        tick_sound();
        dvd_pump();
    }
    ASSERT_EQ(movie_frame_position(), 9);
    ASSERT_NE(movie_player()->read_index, movie_player()->decode_index) << "all frames read, ten decoded";
    ASSERT_EQ(movie_restart(), 1);
    for (int i = 0; i < 10 && movie_player_stage() < kThpStagePlaying; ++i) dvd_pump();
    ASSERT_EQ(movie_player_stage(), kThpStagePlaying);
    std::vector<int32_t> shown;
    for (int tick = 0; tick < 40 && shown.size() < kFrames; ++tick) {
        if (movie_decode_next()) shown.push_back(movie_frame_position());
        tick_sound();
        dvd_pump();
    }
    ASSERT_EQ(shown.size(), kFrames);
    for (uint32_t f = 0; f < kFrames; ++f) EXPECT_EQ(shown[f], static_cast<int32_t>(f));
}

void driver_frame() {}

TEST_F(MoviePlayer, ChainedInFrontOfTheDriverItTellsItsCallbackModeUntilShutDown) {
    EXPECT_EQ(movie_callback_mode(), 0);  // up, feeding the AI itself
    movie_shutdown();
    AIRegisterDMACallback(nullptr);
    EXPECT_EQ(movie_init(1), 0);  // no driver to chain to
    AIRegisterDMACallback(driver_frame);
    ASSERT_EQ(movie_init(1), 1);
    EXPECT_EQ(movie_callback_mode(), 1);
    EXPECT_EQ(movie_shutdown(), 1);
    EXPECT_EQ(movie_callback_mode(), 0);
    EXPECT_EQ(AIRegisterDMACallback(nullptr), driver_frame);
}

void* blocker_main(void*) { return nullptr; }

// With every run slot of the OS layer taken the loader cannot be made: the start
// fails and the AI keeps the callback it had, so a later start chains to the driver.
TEST_F(MoviePlayer, AStartWithoutItsLoaderLeavesTheAiCallbackItFound) {
    movie_shutdown();
    AIRegisterDMACallback(driver_frame);
    os_thread_allow(blocker_main);
    static OsThread blockers[8];
    static uint8_t stack[256];
    int taken = 0;
    while (taken < 8 && os_thread_create(&blockers[taken], blocker_main, nullptr, stack + sizeof stack, sizeof stack,
                                         9, 0))
        ++taken;
    ASSERT_LT(taken, 8) << "the run slots never filled";
    EXPECT_EQ(movie_init(1), 0);
    EXPECT_EQ(AIRegisterDMACallback(driver_frame), driver_frame);
    for (int i = 0; i < taken; ++i) os_thread_cancel(&blockers[i]);
    ASSERT_EQ(movie_init(1), 1);
    EXPECT_EQ(movie_callback_mode(), 1);
    EXPECT_EQ(movie_shutdown(), 1);
    EXPECT_EQ(AIRegisterDMACallback(nullptr), driver_frame);
}

TEST_F(MoviePlayer, AMovieTooLargeForItsAreaIsRefusedBeforeAnythingIsLaidOut) {
    open_and_wait("Movie/huge.thp");
    EXPECT_NE(movie_player()->flags & kThpError, 0);
    EXPECT_EQ(movie_decode_next(), 0);
}

}  // namespace
