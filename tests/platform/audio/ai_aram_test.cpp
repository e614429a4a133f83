/*
 * Drives the audio interface's DMA ticks and the ARAM allocator and transfers, and checks them
 * through counters kept at file scope. A registered callback sets a buffer, the next tick hands
 * that buffer to record_push, and audio_pace_step runs the ticks that are due and flushes once.
 * The fixture clears the counters and the module's state before a test. It leaves mem2Size at
 * zero, so a test that needs ARAM sets a size before it calls ARInit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/audio/ai.h"
#include "platform/start/platform.h"

namespace {

std::vector<uint32_t> g_pushed;  // frame counts handed to the output
std::vector<const int16_t*> g_pushed_buffers;
int g_flushes = 0;
int g_callbacks = 0;
int16_t g_buffers[2][320];

void record_push(const int16_t* frames, uint32_t count) {
    g_pushed.push_back(count);
    g_pushed_buffers.push_back(frames);
}
void record_flush() { ++g_flushes; }

// Sets a fresh buffer each tick, as the AX frame does.
void alternating_callback() {
    // The length is in bytes: 320 samples of two bytes make 640, and at four bytes per stereo
    // frame record_push sees 160.
    ai_set_dma_buffer(g_buffers[g_callbacks % 2], sizeof g_buffers[0]);
    ++g_callbacks;
}
void counting_callback() { ++g_callbacks; }

class AiAram : public ::testing::Test {
protected:
    void SetUp() override {
        platform::audio::reset_for_tests();
        platform::audio::set_ai_output({record_push, record_flush});
        g_pushed.clear();
        g_pushed_buffers.clear();
        g_flushes = 0;
        g_callbacks = 0;
        ai_pace_reset();
        platform::mutable_config().mem2Size = 0;
    }
    void TearDown() override {
        platform::audio::reset_for_tests();
        platform::audio::set_ai_output({});
        platform::mutable_config().mem2Size = 0;
    }
};

TEST_F(AiAram, PacingRunsTwoHundredTicksPerSixtyRetracesAndPushesThePreviousBuffer) {
    AIRegisterDMACallback(alternating_callback);
    ai_dma_reset();
    // 200 ticks over 60 retraces are 10 ticks every 3 steps, or 3.33 a step. The running total is
    // rounded down to 3, 6 and 10, so the steps get 3, 3 and 4.
    const uint32_t expected_ticks[] = {3, 3, 4, 3, 3, 4};
    uint32_t total = 0;
    for (uint32_t due : expected_ticks) {
        audio_pace_step();
        total += due;
        EXPECT_EQ(ai_tick_count(), total);
    }
    EXPECT_EQ(g_flushes, 6);
    // The first tick had no buffer yet; every later one pushes what the previous tick set.
    ASSERT_EQ(g_pushed.size(), total - 1);
    for (size_t i = 0; i < g_pushed.size(); ++i) {
        EXPECT_EQ(g_pushed[i], 160u);
        EXPECT_EQ(g_pushed_buffers[i], g_buffers[i % 2]);
    }
}

TEST_F(AiAram, PacingIdlesWithoutACallbackAndTicksIdleWhileDisabled) {
    audio_pace_step();
    EXPECT_EQ(ai_tick_count(), 0u);
    EXPECT_EQ(g_flushes, 0);
    AIRegisterDMACallback(counting_callback);
    ai_dma_stop();
    ai_tick();
    EXPECT_EQ(g_callbacks, 0);
    EXPECT_FALSE(ai_dma_active());
}

TEST_F(AiAram, CallbackSwapReturnsThePreviousOneAndShortBuffersAreNotPushed) {
    EXPECT_EQ(AIRegisterDMACallback(alternating_callback), nullptr);
    EXPECT_EQ(AIRegisterDMACallback(counting_callback), alternating_callback);
    EXPECT_EQ(AIRegisterDMACallback(alternating_callback), counting_callback);
    AIRegisterDMACallback(counting_callback);
    ai_dma_reset();
    // counting_callback sets no buffer, so each length set here is the one its tick works with.
    // Lengths 0 and 3 hold no whole four-byte frame and push nothing, while 4 pushes one frame.
    // The callback still runs on all three ticks.
    for (uint32_t length : {0u, 3u, 4u}) {
        ai_set_dma_buffer(g_buffers[0], length);
        ai_tick();
    }
    ASSERT_EQ(g_pushed.size(), 1u);
    EXPECT_EQ(g_pushed[0], 1u);
    EXPECT_EQ(g_callbacks, 3);
}

TEST_F(AiAram, WithoutAConfiguredSizeAramStaysAbsent) {
    EXPECT_EQ(ARInit(nullptr, 0), 0u);
    EXPECT_FALSE(aram_initialized());
    EXPECT_EQ(aram_pointer(0x4000), nullptr);
    EXPECT_EQ(aram_size(), 0u);
}

TEST_F(AiAram, ArInitOnceLookupsStopAtTheSizeAndTheStackUnwinds) {
    platform::mutable_config().mem2Size = 0x10000;
    uint32_t stack[4] = {};
    EXPECT_EQ(ARInit(stack, 4), 0x4000u);
    uint8_t* base = aram_base();
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(ARInit(stack, 4), 0x4000u);
    EXPECT_EQ(aram_base(), base);
    EXPECT_EQ(aram_pointer(0xFFFF), base + 0xFFFF);
    EXPECT_EQ(aram_pointer(0x10000), nullptr);
    EXPECT_EQ(base[0x1234], 0);

    EXPECT_EQ(aram_alloc(0x100), 0x4000u);
    EXPECT_EQ(aram_alloc(0x40), 0x4100u);
    uint32_t length = 0;
    // Blocks come back in reverse order: the last one, at 0x4100 with length 0x40, goes first. The
    // length pointer may be null.
    EXPECT_EQ(aram_free(&length), 0x4100u);
    EXPECT_EQ(length, 0x40u);
    EXPECT_EQ(aram_free(nullptr), 0x4000u);
}

TEST_F(AiAram, WithoutAStackAllocationsAreNotRecordedAndFreesChangeNothing) {
    platform::mutable_config().mem2Size = 0x10000;
    ASSERT_EQ(ARInit(nullptr, 0), 0x4000u);
    EXPECT_EQ(aram_alloc(0x100), 0x4000u);
    // Starts at a value other than 0 to show that the free writes it. With no stack to look in,
    // the free returns the current top, 0x4000 + 0x100, and reports a length of 0.
    uint32_t length = 7;
    EXPECT_EQ(aram_free(&length), 0x4100u);
    EXPECT_EQ(length, 0u);
}

int g_arq_calls = 0;
void* g_arq_request = nullptr;
void arq_done(void* request) {
    ++g_arq_calls;
    g_arq_request = request;
}

TEST_F(AiAram, ImmediateTransfersCopyInsideAramAndRefuseRangesOutsideIt) {
    platform::mutable_config().mem2Size = 0x8000;
    ARInit(nullptr, 0);
    uint8_t main_memory[64];
    for (int i = 0; i < 64; ++i) main_memory[i] = static_cast<uint8_t>(i + 1);
    int request = 0;
    struct Case {
        uint32_t type;
        uint32_t aram_address;
        uint32_t length;
        bool copies;
    };
    // The size is 0x8000, so 0x7FC0 + 64 just fits. 0xFFFFFFF0 + 64 wraps to 0x30, which a check
    // of the 32-bit sum alone would let through.
    const Case cases[] = {
        {0, 0x7FC0, 64, true},    // ends exactly at the size
        {0, 0x7FC1, 64, false},   // one byte past the end
        {0, 0xFFFFFFF0, 64, false},  // wraps around 32 bits
        {1, 0x7FC0, 64, true},
        {1, 0x7FF0, 64, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.aram_address);
        std::memset(aram_base(), 0, aram_size());
        uint8_t back[64] = {};
        g_arq_calls = 0;
        if (c.type == 0) {
            arq_post_immediate(&request, 0, 0, 0, reinterpret_cast<uintptr_t>(main_memory), c.aram_address, c.length,
                               arq_done);
            if (c.copies) {
                EXPECT_EQ(std::memcmp(aram_base() + c.aram_address, main_memory, 64), 0);
            } else {
                EXPECT_TRUE(std::all_of(aram_base(), aram_base() + aram_size(), [](uint8_t b) { return b == 0; }));
            }
        } else {
            // Fills the last 64 bytes of ARAM. The refused read begins at 0x7FF0, 48 bytes into
            // them, so even a partial copy would bring over nonzero bytes and show in back.
            std::memcpy(aram_base() + 0x7FC0, main_memory, 64);
            arq_post_immediate(&request, 0, 1, 0, c.aram_address, reinterpret_cast<uintptr_t>(back), c.length,
                               arq_done);
            uint8_t zeros[64] = {};
            EXPECT_EQ(std::memcmp(back, c.copies ? main_memory : zeros, 64), 0);
        }
        // A refused transfer calls back too, once and with the caller's request, so code that
        // waits for the callback still gets it.
        EXPECT_EQ(g_arq_calls, 1);
        EXPECT_EQ(g_arq_request, &request);
    }
}

}  // namespace
