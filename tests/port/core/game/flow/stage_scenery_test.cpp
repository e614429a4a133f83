// A map stage's scenery: placing it fills model rows 20 to 39 from the stage's
// scene archive, cut by the members' own size words.
#include <gtest/gtest.h>

#include <vector>

#include "platform/dvd/dvd_disc.h"
#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/flow/scene.h"
#include "port/core/src/game/host/dvd_layer.h"
#include "port/core/src/game/model/model_objects.h"
#include "port/core/src/game/model/model_slots.h"
#include "tests/support/model_fixture.h"
#include "tests/support/fake_port_services.h"
#include "tests/support/run_program.h"

namespace {

constexpr int32_t kSceneryStage = 4;
constexpr int32_t kFirstSceneryRow = 20;
constexpr int32_t kRows = 20;

// The port's scene buffer, which the game reads a whole scene archive into.
uint8_t* scene_buffer() {
    static std::vector<uint8_t> buffer(1 << 20);
    return buffer.data();
}

TEST(StageScenery, PlacingAStageLoadsItsArchiveIntoTheSceneryRows) {
    model_test_memory();
    model_layer_forget();
    test_support::FakePortServices port;
    port.services.scene_buffer = scene_buffer;
    const std::vector<uint8_t> archive = model_scene_archive();
    std::vector<uint8_t> scene;
    for (int i = 0; i < kRows; ++i) {
        scene.insert(scene.end(), archive.begin(), archive.end());
        scene.resize((scene.size() + 31) / 32 * 32);
    }
    test_support::TempDir dir;
    ASSERT_TRUE(model_test_disc(dir.file("disc.gcm"), {{"Model/LOCAL04.MRG", scene}}));
    for (int32_t row = 0; row < kFirstSceneryRow + kRows; ++row) ASSERT_EQ(model_slot_create(row), 1);
    const StageDef saved = game_stage_table.stage[kSceneryStage];
    for (int32_t i = 0; i < kRows; ++i) {
        ScenePlacement& place = game_stage_table.stage[kSceneryStage].place[i];
        place = {};
        place.model_id = static_cast<uint16_t>(300 + i);
        place.pos[0] = static_cast<int16_t>(10 * i);
        place.flags_e = 0x02;
    }

    stage_place_scenery(kSceneryStage | 0x8000);
    dvd_pump();
    for (int32_t i = 0; i < kRows; ++i) {
        const int32_t row = kFirstSceneryRow + i;
        EXPECT_EQ(model_is_loaded(row), 1) << row;
        EXPECT_EQ(model_slot_get_id(row), 300 + i) << row;
        EXPECT_EQ(model_slot(row)->transform.position.x, 10.0f * i) << row;
    }

    for (int32_t row = 0; row < kFirstSceneryRow + kRows; ++row) model_slot_unload(row);
    model_layer_forget();
    game_stage_table.stage[kSceneryStage] = saved;
    dvd_shutdown();
    dvd_close_disc();
}

}  // namespace
