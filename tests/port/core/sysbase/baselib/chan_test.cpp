/*
 * Checks which GX calls the channel code makes, by comparing the text lines that SblGxLog records.
 * The channel setup remembers what it last wrote, so the tests depend on order: a setup fills the
 * cache, the log is cleared, and the next setup shows just the difference. The fixture invalidates
 * that cache and drops the current lights, so a test does not inherit them from the one before.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/sbl/lobj.h"
#include "game/sbl/tev.h"
#include "game/sbl/video.h"
#include "tests/support/sbl_gx_log.h"
#include "tests/support/sbl_heap.h"

namespace {

using Lines = std::vector<std::string>;

class SblChannelTest : public ::testing::Test {
protected:
    void SetUp() override {
        sbl_test_reset_memory();
        SBL_StateInvalidate(0xFFFFFFFF);
        SBL_LObjRemoveChainFromCurrent(nullptr);
        SBL_LObjSetupAll(nullptr);
    }
    // An enabled channel 4 with distinct ambient bytes, so a swapped component would show in the
    // log as something other than 0a 14 1e 28.
    static SBL_Chan lit(uint32_t lights) {
        return SBL_Chan{nullptr, 4, {10, 20, 30, 40}, {255, 255, 255, 255}, 1, 0, 0, lights, 2, 1};
    }
};

TEST_F(SblChannelTest, CacheSkipsUnchangedWrites) {
    SblGxLog log;
    SBL_Chan c = lit(1);
    SBL_SetupChannel(&c);
    // The second, identical setup must add nothing: the three lines expected below all come from
    // the first.
    SBL_SetupChannel(&c);
    EXPECT_EQ(log.lines(), (Lines{"GXSetChanAmbColor chan 4  0a 14 1e 28", "GXSetChanMatColor chan 4  ff ff ff ff",
                                  "GXSetChanCtrl chan 4 enable 1 amb_src 0 mat_src 0 lights 01 diff 2 attn 1"}));
    log.clear();
    c.lights = 3;
    SBL_SetupChannel(&c);
    EXPECT_EQ(log.lines(), (Lines{"GXSetChanCtrl chan 4 enable 1 amb_src 0 mat_src 0 lights 03 diff 2 attn 1"}));
    // An alpha channel compares the alpha byte only.
    log.clear();
    SBL_Chan a = c;
    a.chan = 2;
    a.ambient.r = 99;
    SBL_SetupChannel(&a);
    EXPECT_TRUE(log.starting_with("GXSetChanAmbColor").empty());
    // Now the alpha differs and the whole colour goes out. The red of 99 (63 in hex), which caused
    // no write by itself, goes along with it.
    a.ambient.a = 99;
    SBL_SetupChannel(&a);
    EXPECT_EQ(log.starting_with("GXSetChanAmbColor"), (Lines{"GXSetChanAmbColor chan 2  63 14 1e 63"}));
    // After a reset the colour is written even when it equals the cache.
    SBL_StateInvalidate(0x04);
    log.clear();
    SBL_SetupChannel(&c);
    EXPECT_EQ(log.starting_with("GXSetChanAmbColor").size(), 1u);
}

TEST_F(SblChannelTest, ChannelCountsAndRenderModes) {
    SblGxLog log;
    SBL_Chan a = lit(0), b = lit(0);
    b.chan = 1;
    a.next = &b;
    // The list holds channel 4 and then channel 1, which makes two channels to announce.
    SBL_SetupChannelList(&a);
    EXPECT_EQ(log.starting_with("GXSetNumChans"), (Lines{"GXSetNumChans 2"}));

    // Lit with vertex alpha: channel 2 unlit from the vertex, lit alpha on channel 3,
    // channel 1 off, two channels.
    SBL_StateInvalidate(0x04);
    log.clear();
    SBL_SetupRenderModeChannels(MOBJ_LIT | 0x4000);
    // Vectors compare in order, so the sequence 0, 2, 3, 1 is part of the expectation.
    EXPECT_EQ(log.starting_with("GXSetChanCtrl"),
              (Lines{"GXSetChanCtrl chan 0 enable 1 amb_src 0 mat_src 0 lights 00 diff 2 attn 1",
                     "GXSetChanCtrl chan 2 enable 0 amb_src 0 mat_src 1 lights 00 diff 2 attn 1",
                     "GXSetChanCtrl chan 3 enable 0 amb_src 0 mat_src 0 lights 00 diff 2 attn 1",
                     "GXSetChanCtrl chan 1 enable 0 amb_src 0 mat_src 0 lights 00 diff 0 attn 2"}));
    EXPECT_EQ(log.starting_with("GXSetNumChans"), (Lines{"GXSetNumChans 2"}));

    // A render mode without stages adds the pass-through preset stage.
    log.clear();
    SBL_SetupRenderMode(0, nullptr);
    // front() is the first call after the clear, so nothing may be logged ahead of the stage
    // order.
    EXPECT_EQ(log.lines().front(), "GXSetTevOrder stage 0 coord 255 map 255 chan 4");
    EXPECT_EQ(log.starting_with("GXSetNumTevStages"), (Lines{"GXSetNumTevStages 1"}));
}

TEST_F(SblChannelTest, Helpers) {
    GXColor out;
    // The product is divided by 255, not shifted by 8: 255 * 128 / 255 is 128 and 255 * 255 / 255
    // stays 255, where a shift would give 127 and 254.
    SBL_ModulateColor({255, 128, 0, 255}, {128, 128, 128, 255}, &out);
    EXPECT_EQ(out.r, 128);
    EXPECT_EQ(out.g, 64);
    EXPECT_EQ(out.b, 0);
    EXPECT_EQ(out.a, 255);
    // Matrix ids go up in threes, so index 9 gives 27. It is the last index accepted, and 10
    // panics.
    EXPECT_EQ(SBL_PosMtxId(9), 27u);
    SBL_EXPECT_PANIC(SBL_PosMtxId(10), "assertion \"0\" failed");
    // Sixteen stages can be taken; the seventeenth request panics.
    for (int i = 0; i < 16; ++i) SBL_NextTevStage();
    SBL_EXPECT_PANIC(SBL_NextTevStage(), "assertion \"0\" failed");
    SBL_ResetTevStages();
    EXPECT_EQ(SBL_CountTexCoord(3), 4u);
    // Both answers equal the index plus one kept to eight bits: 3 gives 4, and 255 wraps to 0.
    EXPECT_EQ(SBL_CountTexCoord(255), 0u);
}

}  // namespace
