// GX 3D traces by frame range, the display-list range, the 2D depth helper and
// the cycling through the retail monster models.
#include "port/core/src/game/debug/gx3d_debug.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "game/sbl/gx_trace.h"
#include "platform/base/align.h"
#include "platform/dvd/dvd_disc.h"
#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/host/dvd_layer.h"
#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/host/os_layer.h"
#include "port/core/src/game/model/model_slots.h"
#include "tests/support/model_fixture.h"
#include "tests/support/run_program.h"
#include "tests/port/core/game/draw/draw_fixture.h"

namespace {

class Gx3dDebugTest : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("PORT_TRACE_GX3D");
        unsetenv("PORT_DL_RANGE");
        unsetenv("PORT_DL_FRAME");
        gx3d_debug_reset();
    }
    void TearDown() override {
        gx3d_debug_reset();
        // A test's prim arena ends with it: later tests must not draw into freed memory.
        prim_arena_set(nullptr, nullptr);
    }
};

TEST_F(Gx3dDebugTest, TheTraceCoversExactlyTheFramesOfItsRange) {
    setenv("PORT_TRACE_GX3D", "120-121", 1);
    std::vector<int32_t> traced;
    testing::internal::CaptureStdout();
    for (int32_t frame = 118; frame <= 123; ++frame) {
        gx3d_frame_begin(frame);
        if (sbl_gx_trace_on()) traced.push_back(frame);
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(traced, (std::vector<int32_t>{120, 121}));
    EXPECT_NE(out.find("[gx3d] ---- game frame 120 ----\n"), std::string::npos);
    EXPECT_NE(out.find("[gx3d] ---- game frame 121 ----\n"), std::string::npos);
    EXPECT_EQ(out.find("game frame 122"), std::string::npos);
    unsetenv("PORT_TRACE_GX3D");

    // The menu's range wins over the variable.
    gx3d_debug_reset();
    setenv("PORT_TRACE_GX3D", "5", 1);
    gx3d_trace_set_range(7, 7);
    testing::internal::CaptureStdout();
    gx3d_frame_begin(5);
    EXPECT_FALSE(sbl_gx_trace_on());
    gx3d_frame_begin(7);
    EXPECT_TRUE(sbl_gx_trace_on());
    gx3d_trace("GXSetCurrentMtx %u", 3u);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("[gx3d] GXSetCurrentMtx 3\n"), std::string::npos);
    unsetenv("PORT_TRACE_GX3D");
}

TEST_F(Gx3dDebugTest, TheDisplayListRangeAppliesFromItsFrame) {
    setenv("PORT_DL_RANGE", "3", 1);
    setenv("PORT_DL_FRAME", "100", 1);
    auto drawn = [](int32_t frame) {
        gx3d_frame_begin(frame);
        std::vector<int> out;
        for (int i = 0; i < 6; ++i) out.push_back(gx3d_dl_skip() ? 0 : 1);
        return out;
    };
    EXPECT_EQ(drawn(99), (std::vector<int>{1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(drawn(100), (std::vector<int>{0, 0, 0, 1, 0, 0}));
    unsetenv("PORT_DL_FRAME");
    setenv("PORT_DL_RANGE", "1-2", 1);
    gx3d_debug_reset();
    EXPECT_EQ(drawn(0), (std::vector<int>{0, 1, 1, 0, 0, 0}));
    unsetenv("PORT_DL_RANGE");
}

TEST_F(Gx3dDebugTest, TwoDimensionalDepths) {
    EXPECT_EQ(prim_depth_from_u32(0), 0.1f);
    EXPECT_EQ(prim_depth_from_u32(0xFFFFFFFFu), 16383.999f);
    EXPECT_FLOAT_EQ(prim_depth_from_u32(0x80000000u), 8192.05f);
}

// The debug model cycle's world: its period, the retail monster table with only the
// given card numbers in it, and a disc whose MONSTER.MRG holds one model scene.
// Everything goes back when it ends.
class DebugModelsWorld {
public:
    DebugModelsWorld(const char* period, std::initializer_list<uint16_t> cards)
        : saved_(std::begin(monster_card_numbers), std::end(monster_card_numbers)) {
        model_test_memory();
        model_layer_forget();
        setenv("PORT_DEBUG_MODELS_PERIOD", period, 1);
        for (int32_t i = 0; i < kCardNumberEntries; ++i) {
            if (monster_card_numbers[i] >= 1 && monster_card_numbers[i] <= 4095) monster_card_numbers[i] = 9999;
        }
        int32_t at = 0;
        for (uint16_t card : cards) monster_card_numbers[at++] = card;
    }
    ~DebugModelsWorld() {
        unsetenv("PORT_DEBUG_MODELS_PERIOD");
        std::copy(saved_.begin(), saved_.end(), std::begin(monster_card_numbers));
        model_slot_unload(16);
        dvd_shutdown();
        dvd_close_disc();
    }
    // The first `models` of the two monsters' members hold the model scene.
    bool write_disc(int32_t models = 1) {
        const std::vector<uint8_t> archive = model_scene_archive();
        std::vector<uint8_t> mrg(2 * kModelWindowBytes, 0);
        for (int32_t m = 0; m < models; ++m)
            std::copy(archive.begin(), archive.end(), mrg.begin() + m * kModelWindowBytes);
        return model_test_disc(dir_.file("disc.gcm"), {{"Model/MONSTER.MRG", mrg}});
    }

private:
    std::vector<uint16_t> saved_;
    test_support::TempDir dir_;
};

TEST_F(Gx3dDebugTest, DebugModelsCycleThroughTheRetailMonsters) {
    DebugModelsWorld world("5", {0x10, 0x20});  // 0x20's member holds no archive
    ASSERT_TRUE(world.write_disc());

    testing::internal::CaptureStdout();
    for (int32_t frame = 0; frame <= 12; ++frame) {
        debug_models_frame(frame);
        dvd_pump();
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[debug-models] frame 1: model 0x10 shown (3 joints, 0 pobjs)\n"), std::string::npos) << out;
    EXPECT_NE(out.find("[debug-models] frame 6: model 0x20 did not load\n"), std::string::npos) << out;
    EXPECT_NE(out.find("[debug-models] done: 1 models shown\n"), std::string::npos) << out;
    EXPECT_EQ(model_slot_get_id(16), 0x20);
}

// Each model is measured at its own size, not at the scale the one before it was
// shown at: the same model twice gets the same scale, 160 over its box's 2 units.
TEST_F(Gx3dDebugTest, DebugModelsMeasureEachModelAtItsOwnSize) {
    DebugModelsWorld world("5", {0x10, 0x20});
    ASSERT_TRUE(world.write_disc(2));
    std::vector<float> scales;
    testing::internal::CaptureStdout();
    for (int32_t frame = 0; frame <= 6; ++frame) {
        debug_models_frame(frame);
        dvd_pump();
        if (frame == 1 || frame == 6) scales.push_back(model_slot(16)->transform.scale.x);
    }
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(out.find("frame 6: model 0x20 shown"), std::string::npos) << out;
    EXPECT_EQ(scales, (std::vector<float>{80.0f, 80.0f}));
}

// The shown model is drawn once more after the scene's 3-D pass, depth-sorted with
// the scene, and only while it has an animation to pose it.
TEST_F(Gx3dDebugTest, DebugModelsDrawTheShownModelSortedWhileItIsPosed) {
    DebugModelsWorld world("50", {0x10});
    ASSERT_TRUE(world.write_disc());
    testing::internal::CaptureStdout();
    for (int32_t frame = 0; frame <= 3; ++frame) {
        debug_models_frame(frame);
        dvd_pump();
    }
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(out.find("model 0x10 shown"), std::string::npos) << out;

    std::vector<uint8_t> arena(kPrimArenaBytes + kMainTableBytes + 32);
    prim_layer_reset(platform::align_up(arena.data(), 32));
    gxstate_frame_reset(0);
    constexpr uint32_t kUnsorted = 0x20000000;  // a draw the table runs in arrival order
    const struct {
        int8_t animation;
        size_t queued;
    } cases[] = {{-1, 0}, {0, 1}};
    for (const auto& c : cases) {
        model_slot(16)->anim.index = c.animation;
        const uint8_t* before = prim_arena_get_cursor();
        debug_models_draw();
        // The draw waits in the main table as a command: its tag leads the stored record.
        ASSERT_EQ(prim_arena_get_cursor() != before, c.queued != 0) << "animation " << int{c.animation};
        if (c.queued == 0) continue;
        uint32_t tag = 0;
        std::memcpy(&tag, before, sizeof tag);
        EXPECT_EQ(tag & kUnsorted, 0u) << "sorted by depth: " << std::hex << tag;
    }
}

}  // namespace

namespace {

TEST(DebugPrims, TwoRectsAtOnceAndTwoInTheMainTable) {
    model_test_memory();
    std::vector<uint8_t> arena(kPrimArenaBytes + kMainTableBytes + 32);
    auto* base = platform::align_up(arena.data(), 32);
    prim_layer_reset(base);
    gxstate_frame_reset(0);
    std::vector<PrimRecorder::Prim> at_once;
    {
        PrimRecorder recorder;
        debug_prims_draw();
        at_once = PrimRecorder::prims();
    }
    GfxTable* table = prim_get_main_table();
    ASSERT_NE(table, nullptr);
    // Blend mode 4 leaves a rect without its blend bit; every rect draws through slot 2.
    constexpr uint32_t kSlot2 = 2u << 16, kBlend = 1u << 24;
    struct Case {
        int32_t bucket;  // -1: drawn at once
        uint32_t tag;
        uint8_t colour[4];
        float x0, y0, x1, y1;
    };
    const Case cases[] = {
        {-1, kRectTag | kSlot2, {0xFF, 0x30, 0x30, 0xFF}, -280, -200, -80, -60},
        {-1, kRectTag | kSlot2 | kBlend, {0x30, 0xFF, 0x30, 0x40}, -200, -130, 0, 10},
        {10, kRectTag | kSlot2, {0xFF, 0xE0, 0x30, 0xFF}, 80, -150, 280, 10},
        {5, kRectTag | kSlot2, {0x30, 0x60, 0xFF, 0xFF}, 40, -190, 240, -30},
    };
    // The recorder sees the added prims as well, after the two drawn at once.
    ASSERT_EQ(at_once.size(), 4u);
    size_t next_at_once = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bucket);
        GfxRect rect{};
        if (c.bucket < 0) {
            rect = at_once[next_at_once++].as<GfxRect>();
        } else {
            const auto* stored = static_cast<const GfxRect*>(prim_link_decode(table->buckets[c.bucket].link));
            ASSERT_NE(stored, nullptr);
            rect = *stored;
        }
        EXPECT_EQ(rect.head.tag, c.tag);
        EXPECT_EQ(std::memcmp(&rect.colour, c.colour, 4), 0);
        EXPECT_EQ(rect.x0, c.x0);
        EXPECT_EQ(rect.y0, c.y0);
        EXPECT_EQ(rect.x1, c.x1);
        EXPECT_EQ(rect.y1, c.y1);
        EXPECT_EQ(rect.z0, prim_depth_from_u32(0));
        EXPECT_EQ(rect.z1, prim_depth_from_u32(0));
    }
    EXPECT_EQ(at_once[1].as<GfxRect>().blend, prim_blend_word(0));
    const auto* command = static_cast<const GfxCmd*>(prim_link_decode(table->buckets[7].link));
    ASSERT_NE(command, nullptr);
    EXPECT_NE(command->function, nullptr);
    prim_arena_set(nullptr, nullptr);
}

}  // namespace
