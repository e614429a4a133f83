// The sound driver on a small disc with synthetic packs: loading, playing, stealing,
// stopping, volumes, streams and shutdown, observed through the AX voices it drives.
#include "port/core/src/sound/snd_driver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/audio/ai.h"
#include "platform/audio/ax.h"
#include "platform/base/byte_order.h"
#include "port/core/src/sound/snd_internal.h"
#include "tests/port/core/sound/sound_fixtures.h"
#include "tests/support/run_program.h"
#include "platform/base/trace_channels.h"

namespace {

using sound_test::Bank;
using sound_test::Sound;

constexpr int kBank = 5;

// Each test makes its disc before calling start_driver, because the driver reads the pack headers
// from it.
class SoundDriver : public ::testing::Test {
protected:
    void SetUp() override { sound_test::start_audio(); }
    void TearDown() override {
        // A test may have stopped the driver itself, so it is stopped only if still running, and
        // before the audio under it goes away.
        if (snd_driver_started()) snd_driver_quit();
        sound_test::stop_audio();
    }

    // Starts the driver and runs frames until both pack headers are in.
    void start_driver() {
        ASSERT_EQ(snd_driver_init(), 1);
        // The loop is bounded so that a header that never arrives fails the assertion instead of
        // hanging the test.
        for (int i = 0; i < 5 && !snd_driver_headers_read(); ++i) ax_run_frame();
        ASSERT_TRUE(snd_driver_headers_read());
    }
    // Requests a bank into a slot and runs frames until it is loaded.
    void load_bank(int slot, int bank) {
        ASSERT_EQ(snd_group_request(slot, bank), 1);
        // A bank's count stays 0 until its load is complete, so a non-zero count is the sign to
        // wait for.
        for (int i = 0; i < 200 && snd_driver_state().banks[slot].count == 0; ++i) ax_run_frame();
        ASSERT_NE(snd_driver_state().banks[slot].count, 0u);
    }
    // A sound effect's id holds its bank slot in bits 8 and up and its index in the low byte:
    // se(2, 0) is 0x9200. The slot is the one given to load_bank, not the bank's number in the
    // pack.
    static uint16_t se(int slot, int index) { return static_cast<uint16_t>(0x9000 | slot << 8 | index); }
    static int running_entries() { return static_cast<int>(snd_driver_voice_entries()); }
};

// A read copies its bytes during the call but reports completion only when a frame runs. The test
// looks at the buffer and the call count separately to hold both halves.
TEST_F(SoundDriver, ReadsCompleteOnTheNextFrameAndZeroFillPastTheEnd) {
    std::vector<uint8_t> pack = sound_test::group_pack({{kBank, Bank{{Sound{}}}}});
    sound_test::SoundDisc disc(pack, {});
    ASSERT_TRUE(disc.ok());
    start_driver();
    // Static because a callback passed as a plain function pointer cannot capture locals. They are
    // set again below, since a static keeps its value if the test is repeated in one process.
    static int calls;
    static int32_t result;
    calls = 0;
    auto done = [](int32_t r, DvdFileHandle*) {
        ++calls;
        result = r;
    };
    DvdFileHandle handle{};
    ASSERT_NE(DVDOpenPath("/sd_intr/grp.pac", &handle), 0);
    uint8_t buffer[64];
    std::memset(buffer, 0xEE, sizeof buffer);
    // Compared as a difference, so completions already waiting do not matter.
    const uint32_t before = snd_completion_pending();
    EXPECT_EQ(snd_dvd_read(&handle, buffer, 64, 0, done, 0), 1);
    EXPECT_EQ(snd_completion_pending(), before + 1);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(platform::load_be32(buffer + 4 * kBank), platform::load_be32(pack.data() + 4 * kBank));
    ax_run_frame();
    // The second frame shows that the callback runs once and is not repeated.
    ax_run_frame();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(result, 64);

    std::memset(buffer, 0xEE, sizeof buffer);
    // Starts 16 bytes before the end of the pack, so 16 of the 64 bytes are real and the other 48
    // must be zeros in place of the 0xEE filler.
    snd_dvd_read(&handle, buffer, 64, static_cast<int32_t>(pack.size() - 16), nullptr, 0);
    EXPECT_EQ(std::memcmp(buffer, pack.data() + pack.size() - 16, 16), 0);
    for (int i = 16; i < 64; ++i) ASSERT_EQ(buffer[i], 0) << i;

    ARQRequest request{};
    std::vector<uint8_t> bytes(256), back(256);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 3);
    static int arq_calls;
    arq_calls = 0;
    // Audio memory requests follow the same rule: the copy from main memory is done at once, as
    // the read back by ARStartDMA shows, and the callback waits for the next frame.
    ARQPostRequest(&request, 1, 0, 0, reinterpret_cast<uintptr_t>(bytes.data()), 0xF00000, 256,
                   [](void*) { ++arq_calls; });
    ARStartDMA(1, reinterpret_cast<uintptr_t>(back.data()), 0xF00000, 256);
    EXPECT_EQ(back, bytes);
    EXPECT_EQ(arq_calls, 0);
    ax_run_frame();
    EXPECT_EQ(arq_calls, 1);
    DVDCloseFile(&handle);
}

// The distinctive sound is the last of 141, so its fields and start come out right only if the
// whole entry table is converted and the sample offsets add up.
TEST_F(SoundDriver, ABankArrivesInHostOrderAndOnlyThenCounts) {
    Sound loud{};
    loud.rate = 44100;
    loud.loop = 1;
    loud.priority = 17;
    loud.pan = 20;
    std::vector<Sound> sounds(141, Sound{});
    sounds[140] = loud;
    sound_test::SoundDisc disc(sound_test::group_pack({{kBank, Bank{sounds}}}), {});
    start_driver();
    load_bank(2, kBank);
    const SndBankHeader& bank = snd_driver_state().banks[2];
    EXPECT_EQ(bank.count, 141u);
    // Each sound has 64 ADPCM frames of 8 bytes, 512 bytes in all, so the bank holds 141 * 512 =
    // 72192.
    EXPECT_EQ(bank.size, 141u * 64 * 8);
    const SndSoundEntry& e = bank.entries[140];
    EXPECT_EQ(e.rate, 44100u);
    EXPECT_EQ(e.loop_flag, 1);
    EXPECT_EQ(e.format, 0);
    EXPECT_EQ(e.priority, 17);
    EXPECT_EQ(e.pan, 20);
    EXPECT_EQ(e.pred_scale, 0x0B);
    // Positions are counted in nibbles: 140 sounds of 64 frames with 16 nibbles each come first,
    // then 2 nibbles of frame header, giving 143362.
    EXPECT_EQ(e.start, 140u * 64 * 16 + 2);

    // The same bank again queues nothing; a ring of 16 takes 15 outstanding requests.
    const uint32_t write = snd_driver_state().greq_write;
    EXPECT_EQ(snd_group_request(2, kBank), 1);
    EXPECT_EQ(snd_driver_state().greq_write, write);
    int accepted = 0;
    // Slots 3 and 4 take turns and each bank number is new, so no request is skipped as a repeat.
    // No frame runs in between, so nothing leaves the ring and the last two of the 17 are turned
    // away.
    for (int i = 0; i < 17; ++i) accepted += snd_group_request(i % 2 == 0 ? 3 : 4, 10 + i);
    EXPECT_EQ(accepted, 15);
}

TEST_F(SoundDriver, ABankLargerThanItsSlotIsRefusedBeforeAnythingIsCopied) {
    Bank huge{{Sound{}}};
    huge.declared_size = 0x7FFFFFFF;
    sound_test::SoundDisc disc(sound_test::group_pack({{kBank, huge}}), {});
    start_driver();
    // The request itself is accepted, because the size is known only once the bank's header has
    // been read; the refusal comes while frames run.
    ASSERT_EQ(snd_group_request(3, kBank), 1);
    for (int i = 0; i < 50; ++i) ax_run_frame();
    EXPECT_EQ(snd_driver_state().banks[3].count, 0u);
    // The loader is back at step 0, so the refused bank does not hold up later requests.
    EXPECT_EQ(snd_driver_state().group_step, 0u);
}

TEST_F(SoundDriver, AOneShotPlaysAndItsEntryIsFreedOnTheSilentBlock) {
    Sound shot{};
    // An ADPCM frame decodes to 14 samples, hence 20 * 14 = 280.
    shot.frames = 20;  // 280 samples
    sound_test::SoundDisc disc(sound_test::group_pack({{kBank, Bank{{shot}}}}), {});
    start_driver();
    load_bank(1, kBank);
    ASSERT_EQ(snd_driver_play(se(1, 0)), 1u);
    EXPECT_EQ(running_entries(), 1);
    // run_frames gives the output level: above 100 while the shot sounds and exactly 0 after its
    // entry is freed.
    EXPECT_GT(sound_test::run_frames(3), 100.0f);
    sound_test::run_frames(10);
    EXPECT_EQ(running_entries(), 0);
    EXPECT_EQ(sound_test::run_frames(2), 0.0f);
}

TEST_F(SoundDriver, TheFortyNinthEffectReleasesTheOldestOfTheLowestPriority) {
    Sound low{}, high{}, never{};
    // All three loop, so none ends by itself and frees an entry while the table is being filled.
    low.loop = high.loop = never.loop = 1;
    low.priority = 5;
    high.priority = 20;
    never.priority = 31;
    sound_test::SoundDisc disc(sound_test::group_pack({{kBank, Bank{{low, high, never}}}}), {});
    start_driver();
    load_bank(1, kBank);
    ASSERT_EQ(snd_driver_play(se(1, 0)), 1u);  // the oldest low-priority voice
    // One frame passes before the others start, which makes the low voice the oldest as well as
    // the lowest in priority.
    ax_run_frame();
    for (int i = 0; i < 47; ++i) ASSERT_EQ(snd_driver_play(se(1, 1)), 1u) << i;
    ASSERT_EQ(running_entries(), 48);
    // 1 low and 47 high voices fill the 48. One more high sound takes the low one's place, so the
    // number stays 48.
    ASSERT_EQ(snd_driver_play(se(1, 1)), 1u);
    EXPECT_EQ(running_entries(), 48);
    int low_voices = 0;
    // In a voice entry slot is the sound's index in its bank, so 0 means the low sound here.
    for (const SndVoiceEntry& v : snd_driver_state().voices) low_voices += v.flags != 0 && v.slot == 0;
    EXPECT_EQ(low_voices, 0);

    // Priority 31 is never taken: with only such voices nothing is released.
    snd_group_stop_voices(1);
    // Stopped voices may fade first; the frames let them finish so that the next loop starts from
    // an empty table.
    sound_test::run_frames(20);
    for (int i = 0; i < 48; ++i) ASSERT_EQ(snd_driver_play(se(1, 2)), 1u);
    EXPECT_EQ(running_entries(), 48);
    snd_driver_play(se(1, 2));
    // With nothing to release the new sound still starts, so the entries go to 49.
    EXPECT_EQ(running_entries(), 49);
}

// Both banks hold a looping sound of class 3. Playing group 1's again must end its earlier voice
// but leave group 2's alone, although the class is the same.
TEST_F(SoundDriver, AnExclusiveClassStopsItsOwnGroupsSoundsOnly) {
    Sound exclusive{};
    exclusive.loop = 1;
    exclusive.class_id = 3;
    sound_test::SoundDisc disc(sound_test::group_pack({{kBank, Bank{{exclusive}}}, {kBank + 1, Bank{{exclusive}}}}), {});
    start_driver();
    load_bank(1, kBank);
    load_bank(2, kBank + 1);
    snd_driver_play(se(1, 0));
    snd_driver_play(se(2, 0));
    sound_test::run_frames(2);
    ASSERT_EQ(running_entries(), 2);
    snd_driver_play(se(1, 0));
    // Gives the replaced voice time to fade out, so the count below sees only voices that stay.
    sound_test::run_frames(30);
    int group1 = 0, group2 = 0;
    for (const SndVoiceEntry& v : snd_driver_state().voices) {
        if (v.flags == 0) continue;
        group1 += v.owner == 1;
        group2 += v.owner == 2;
    }
    EXPECT_EQ(group1, 1);
    EXPECT_EQ(group2, 1);
}

TEST_F(SoundDriver, StoppingReleasesQuietVoicesAtOnceAndFadesLoudOnes) {
    Sound tone{};
    tone.loop = 1;
    sound_test::SoundDisc disc(sound_test::group_pack({{kBank, Bank{{tone}}}}), {});
    start_driver();
    load_bank(1, kBank);
    snd_driver_play(se(1, 0));
    sound_test::run_frames(1);
    // Precondition for the fading half: the voice has to be at or above the release volume, or it
    // would be dropped at once and the test would show nothing.
    ASSERT_GE(snd_ax_voice_or_standby(snd_driver_state().voices[0].vpb).pb.ve.volume, kSndReleaseVolume);
    snd_group_stop_voices(1);
    // Still one entry after the stop: the voice is marked as releasing and goes only when its fade
    // is over.
    EXPECT_EQ(running_entries(), 1);
    EXPECT_TRUE(snd_driver_state().voices[0].state & kSndStateReleasing);
    int frames = 0;
    while (running_entries() != 0 && frames < 100) {
        ax_run_frame();
        ++frames;
    }
    EXPECT_EQ(running_entries(), 0);
    // More than one frame shows that the voice really faded and was not cut off.
    EXPECT_GT(frames, 1);

    ASSERT_EQ(snd_driver_set_se_volume(3), 1);  // quiet enough to release at once
    snd_driver_play(se(1, 0));
    sound_test::run_frames(1);
    snd_group_stop_voices(1);
    // No frame runs between the stop and this check, so a quiet voice's entry must be freed within
    // the call.
    EXPECT_EQ(running_entries(), 0);
}

TEST_F(SoundDriver, VolumesStereoAndRandomNumbers) {
    Sound tone{};
    tone.loop = 1;
    tone.pan = 10;
    tone.surround = 40;
    sound_test::SoundDisc disc(sound_test::group_pack({{kBank, Bank{{tone}}}}), {});
    start_driver();
    load_bank(1, kBank);
    // 128 is one past the top of the range: the call returns 0 and the volume reads back as 127.
    EXPECT_EQ(snd_driver_set_music_volume(128), 0);
    EXPECT_EQ(snd_driver_get_music_volume(), 127);
    // The curve is not linear: the middle of the range gives 256, a quarter of the full 1024.
    // Values above 127 are held at the top.
    EXPECT_EQ(snd_volume_curve(63), 256);
    EXPECT_EQ(snd_volume_curve(127), 1024);
    EXPECT_EQ(snd_volume_curve(200), 1024);
    snd_driver_play(se(1, 0));
    // Stereo is switched while the voice plays. Mono puts it at pan 64 and surround 127; switching
    // back must bring the sound's own 10 and 40, so those may not be lost on the way.
    ASSERT_EQ(snd_driver_set_stereo(0), 1);
    EXPECT_EQ(snd_driver_state().voices[0].pan, 64);
    EXPECT_EQ(snd_driver_state().voices[0].surround, 127);
    ASSERT_EQ(snd_driver_set_stereo(1), 1);
    EXPECT_EQ(snd_driver_state().voices[0].pan, 10);
    EXPECT_EQ(snd_driver_state().voices[0].surround, 40);
    EXPECT_EQ(snd_driver_set_stereo(2), 0);

    // Both ends of the range are allowed results.
    for (int i = 0; i < 200; ++i) {
        const int32_t r = snd_rand_range(-5, 5);
        ASSERT_GE(r, -5);
        ASSERT_LE(r, 5);
    }
    const SndDriverState& s = snd_driver_state();
    // Worked out before the call, because s refers to the live state and the call moves the seed
    // on. A range of 10 to 9 has a width of 0, so the 15-bit number is added to the lower bound
    // without being reduced.
    const uint32_t next_seed = s.seed * 214013u + 2531011u;
    EXPECT_EQ(snd_rand_range(10, 9), 10 + static_cast<int32_t>((next_seed >> 16) & 0x7FFF));
}

TEST_F(SoundDriver, ATitleJinglePreparesByItselfThenStartsWithItsPartner) {
    sound_test::Stream jingle{};
    jingle.channel.loop = 1;
    jingle.channel.frames = 0x12000;  // longer than the ring: streams through it
    sound_test::SoundDisc disc(sound_test::group_pack({}), sound_test::stream_pack({{2, jingle}, {3, jingle}}));
    start_driver();
    ASSERT_EQ(snd_driver_play(0x103D), 1u);  // program 61: streams 2 and 3 on slots 4 and 5, start later
    int frames = 0;
    while (!snd_stream_ready(0x103D) && frames < 2000) {
        ax_run_frame();
        ++frames;
    }
    ASSERT_TRUE(snd_stream_ready(0x103D)) << frames;
    // The jingle is loaded but must stay silent until a program starts it.
    EXPECT_EQ(sound_test::run_frames(5), 0.0f);  // prepared, not playing
    ASSERT_EQ(snd_driver_play(0x1001), 1u);      // program 1: the same streams, start when loaded
    sound_test::run_frames(2);
    // A level above zero this late shows that the ring is being refilled, since the stream is
    // longer than the ring.
    EXPECT_GT(sound_test::run_frames(400), 100.0f);  // two seconds on, both still run
    int running = 0;
    for (const SndVoiceEntry& v : snd_driver_state().voices)
        running += v.flags != 0 && snd_ax_voice_or_standby(v.vpb).pb.state == 1;
    EXPECT_EQ(running, 2);

    // Program 0 fades every slot out over 500 ms and frees them.
    ASSERT_EQ(snd_driver_play(0x1000), 1u);
    // A frame is 5 ms, so 200 frames are 1000 ms, twice the length of the fade.
    sound_test::run_frames(200);
    for (const SndStream& st : snd_driver_state().streams) EXPECT_EQ(st.flags, 0u);
}

TEST_F(SoundDriver, APitchGlideToTheTopRateGivesThreeTimesTheMixerRate) {
    // The ratio is 16.16 fixed point against the mixer's 32000 Hz: 96000 / 32000 = 3, which is
    // 0x30000.
    EXPECT_EQ(snd_rate_ratio(96000), 0x30000u);
    // 44100 * 65536 / 32000 is 90316.8, cut to 90316: a whole part of 1 and a fraction of 0x60CC.
    EXPECT_EQ(snd_rate_ratio(44100), (1u << 16) | static_cast<uint32_t>((44100ull * 65536 / 32000) & 0xFFFF));
}

TEST_F(SoundDriver, ShutdownWaitsForFadingVoicesThenFreesEveryVoice) {
    Sound tone{};
    tone.loop = 1;
    sound_test::SoundDisc disc(sound_test::group_pack({{kBank, Bank{{tone}}}}), {});
    start_driver();
    load_bank(1, kBank);
    snd_driver_play(se(1, 0));
    sound_test::run_frames(2);
    // No frame is run after this call, so the fade and the release of the voice must be finished
    // by the time it returns. The looping tone would never end without being stopped.
    snd_driver_quit_wrap();
    EXPECT_FALSE(snd_driver_started());
    EXPECT_EQ(ax_voices_acquired(), 0u);
}

}  // namespace

namespace {

// The search goes on one character after each match, so overlapping matches are counted too.
size_t count_of(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// With the sound trace at 2 the AX frame prints the driver's state once every
// 100 AX frames; the driver's own tick prints none of its own.
TEST_F(SoundDriver, TheStateDumpIsPrintedOnceEveryHundredAxFrames) {
    sound_test::SoundDisc disc(sound_test::group_pack({{kBank, Bank{{Sound{}}}}}), {});
    start_driver();
    sound_test::trace_ax_state(true);  // stop_audio takes the hooks away
    trace_set_level(kTraceSnd, 2);
    const uint32_t first = ax_frame_count();
    const std::string out = test_support::capture_stdout([] {
        for (int i = 0; i < 300; ++i) ax_run_frame();
    });
    // Put back before the check, so that a failure here does not leave the trace on for later
    // tests.
    trace_channels_reset_for_tests();
    uint32_t due = 0;
    // Counts the multiples of 100 among the frames that ran, wherever the counter stood. From 37,
    // for example, frames 38 to 337 include 100, 200 and 300.
    for (uint32_t f = first + 1; f <= first + 300; ++f) due += f % 100 == 0;
    EXPECT_EQ(count_of(out, "[snd] state: "), due) << out.substr(0, 400);
}

}  // namespace

namespace {

// The dump lists a stream slot whose flags, load step or state is non-zero, with its
// load step as it stands: a slot that never loaded stays out, a stopped one (9999,
// nothing to do) is listed.
TEST_F(SoundDriver, TheStateDumpListsTheStreamSlotsThatAreNotAtZero) {
    sound_test::SoundDisc disc(sound_test::group_pack({{kBank, Bank{{Sound{}}}}}), {});
    start_driver();
    SndDriverState& s = snd_state();
    // A reset leaves load step 9999 and everything else 0, so slot 1 is listed for its load step
    // alone.
    snd_stream_reset(1);
    s.streams[2].state = 0x4;
    s.streams[3].flags = 0x10000;
    s.streams[3].load_step = 100;
    // The reset comes before the state is set, since it would clear it. Slot 2 was not reset and
    // so keeps load step 0.
    snd_stream_reset(4);
    s.streams[4].state = 0x2;
    const std::string out = test_support::capture_stdout([] { snd_trace_state(); });
    // Clears the invented states before TearDown stops the driver, which would otherwise find
    // streams that were never started.
    for (int32_t slot = 0; slot < kSndStreamSlots; ++slot) snd_stream_reset(slot);
    // The space at the end of each line matters: without it "load_step 100" would also match 1000.
    struct Case {
        int slot;
        const char* line;  // the start of its line, or null when not listed
    } cases[] = {
        {0, nullptr},
        {1, "[snd]   stream 1: flags 00000000 state 00000000 load_step 9999 "},
        {2, "[snd]   stream 2: flags 00000000 state 00000004 load_step 0 "},
        {3, "[snd]   stream 3: flags 00010000 state 00000000 load_step 100 "},
        {4, "[snd]   stream 4: flags 00000000 state 00000002 load_step 9999 "},
        {5, nullptr},
    };
    for (const Case& c : cases) {
        const std::string tag = "[snd]   stream " + std::to_string(c.slot) + ":";
        if (c.line == nullptr) {
            EXPECT_EQ(out.find(tag), std::string::npos) << c.slot << "\n" << out;
        } else {
            EXPECT_NE(out.find(c.line), std::string::npos) << c.slot << "\n" << out;
        }
    }
}

}  // namespace
