// Sound packs from a damaged disc or a mod: the driver's handles are reused without
// leaking, and values at the ends of their fields neither overflow nor stop a stream.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/audio/ax.h"
#include "port/core/src/sound/snd_driver.h"
#include "port/core/src/sound/snd_internal.h"
#include "tests/port/core/sound/sound_fixtures.h"

// Live heap blocks of the whole test program, to see a leak per disc open.
namespace {
std::atomic<int64_t> g_live_blocks{0};
}

void* operator new(std::size_t size) {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) throw std::bad_alloc();
    ++g_live_blocks;
    return p;
}
void operator delete(void* p) noexcept {
    if (p == nullptr) return;
    --g_live_blocks;
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

using sound_test::Bank;
using sound_test::Sound;

class SoundPackDamage : public ::testing::Test {
protected:
    void SetUp() override { sound_test::start_audio(); }
    void TearDown() override {
        if (snd_driver_started()) snd_driver_quit();
        sound_test::stop_audio();
    }
    void start_driver() {
        ASSERT_EQ(snd_driver_init(), 1);
        for (int i = 0; i < 5 && !snd_driver_headers_read(); ++i) ax_run_frame();
        ASSERT_TRUE(snd_driver_headers_read());
    }
};

TEST_F(SoundPackDamage, LoadingBanksOverAndOverKeepsNoFileOpen) {
    sound_test::SoundDisc disc(sound_test::group_pack({{3, Bank{{Sound{}}}}, {4, Bank{{Sound{}}}}}), {});
    ASSERT_TRUE(disc.ok());
    start_driver();
    auto load = [](int bank) {
        ASSERT_EQ(snd_group_request(2, bank), 1);
        for (int i = 0; i < 200 && (snd_driver_state().banks[2].count == 0 || snd_driver_state().group_step != 0);
             ++i)
            ax_run_frame();
        ASSERT_NE(snd_driver_state().banks[2].count, 0u);
    };
    load(3);
    load(4);
    const int64_t before = g_live_blocks;
    for (int i = 0; i < 40; ++i) load(3 + i % 2);
    EXPECT_LT(g_live_blocks - before, 5);
}

TEST_F(SoundPackDamage, PanAndVolumeAtTheirLimitsGiveFullAndSilentSides) {
    Sound loud{};
    loud.loop = 1;
    loud.pan = 0xFFFF;
    loud.volume = 0xFFFF;
    sound_test::SoundDisc disc(sound_test::group_pack({{5, Bank{{loud}}}}), {});
    start_driver();
    ASSERT_EQ(snd_group_request(1, 5), 1);
    for (int i = 0; i < 200 && snd_driver_state().banks[1].count == 0; ++i) ax_run_frame();
    ASSERT_EQ(snd_driver_play(0x9100), 1u);
    const AxPb& pb = snd_ax_voice_or_standby(snd_driver_state().voices[0].vpb).pb;
    EXPECT_EQ(pb.mix.left, 0);
    EXPECT_EQ(pb.mix.right, 0xFFFF);
    EXPECT_EQ(snd_mix_level(128 - 0xFFFF, 0xFFFF), 0);
    EXPECT_EQ(snd_mix_level(64, 100), 64 * 100 * 4);
}

TEST_F(SoundPackDamage, AStreamWhoseEndIsNearTheTopOfItsFieldPlaysItsData) {
    sound_test::Stream stream{};
    stream.channel.frames = 0x800;
    stream.channel.declared_end = 0x7FFFFFF0;
    const std::vector<uint8_t> pack = sound_test::stream_pack({{2, stream}, {3, stream}});
    sound_test::SoundDisc disc(sound_test::group_pack({}), pack);
    start_driver();
    ASSERT_EQ(snd_driver_play(0x1001), 1u);  // streams 2 and 3, started when loaded
    float loudest = 0.0f;
    for (int i = 0; i < 100 && loudest == 0.0f; ++i) loudest = sound_test::run_frames(1);
    EXPECT_GT(loudest, 100.0f);
    // A stream's size is not in the pack: its end is kept inside the pack's data.
    for (const SndStream& st : snd_driver_state().streams) {
        if (st.flags != 0) {
            EXPECT_LT(st.end_addr, static_cast<int32_t>(2 * pack.size()));
        }
    }
}

}  // namespace
