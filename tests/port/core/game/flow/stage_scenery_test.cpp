// A map stage's scenery: placing it fills model rows 20 to 39 from the stage's
// scene archive, cut by the members' own size words.
#include <gtest/gtest.h>

#include <vector>

#include "platform/dvd/dvd_disc.h"
#include "port/core/src/game/draw/asset_path.h"
#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/flow/scene.h"
#include "port/core/src/game/host/dvd_layer.h"
#include "port/core/src/game/model/model_objects.h"
#include "port/core/src/game/model/model_slots.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/save_ctx.h"
#include "tests/support/model_fixture.h"
#include "tests/support/fake_port_services.h"
#include "tests/support/run_program.h"
#include "tests/support/saved_tables.h"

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

// Without bit 15 the stage also sets up the character rows: the fog and shadow
// casting of the scenery reach rows 0 to 19, and rows 0 to 7 show the player's
// units and 8 to 15 the enemy's by the first of their monsters that has a record;
// a placement's nonzero mask word hides the shapes of its bits.
TEST(StageScenery, WithoutBit15TheUnitsTakeTheirRowsAndTheScenerySetsFogAndShadows) {
    model_test_memory();
    model_layer_forget();
    test_support::FakePortServices port;
    port.services.scene_buffer = scene_buffer;
    test_support::TempDir dir;
    ASSERT_TRUE(model_test_disc(dir.file("disc.gcm"), {}));
    for (int32_t row = 0; row < kFirstSceneryRow + kRows; ++row) {
        ASSERT_EQ(model_slot_create(row), 1);
        model_set_state_flag_4(row, 0);
    }
    test_support::SavedTables saved;
    saved.keep(game_stage_table);
    saved.keep(monster_card_numbers);
    saved.keep_bytes(&save_ctx(), sizeof(SaveCtx));
    for (int32_t i = 0; i < kRows; ++i) {
        ScenePlacement& place = game_stage_table.stage[kSceneryStage].place[i];
        place = {};
        place.model_id = 9999;
    }
    game_stage_table.stage[kSceneryStage].place[1].flags_f = 0x40;  // fog
    game_stage_table.stage[kSceneryStage].place[2].flags_f = 0x08;  // receives shadows
    game_stage_table.stage[kSceneryStage].place[3].joint_mask[0] = 0x00010005u;
    monster_card_numbers[40] = 1040;
    monster_card_numbers[41] = 1041;
    for (int32_t side = 0; side < 2; ++side) {
        for (int32_t slot = 0; slot < kUnitSlots; ++slot) {
            BattleUnit* unit = unit_get(side, slot);
            *unit = BattleUnit{};
            unit->side_team = static_cast<uint8_t>(side << 4 | 10);
            for (BattleUnitMonster& m : unit->monster) m.id = 0xFFFF;
        }
    }
    unit_get(0, 0)->side_team = 0;
    unit_get(0, 0)->monster[0].id = 40;
    unit_get(1, 2)->side_team = 0x10 | 1;
    unit_get(1, 2)->monster[1].id = 41;  // the first monster with a record gives the model

    stage_place_scenery(kSceneryStage);
    EXPECT_NE(model_slot(21)->draw_flags & kModelFog, 0);
    EXPECT_NE(model_slot(22)->draw_flags & kModelReceives, 0);
    uint8_t mask[32] = {};
    EXPECT_EQ(model_get_mask(23, mask), 1);
    EXPECT_EQ(mask[0], 0x05);
    EXPECT_EQ(mask[2], 0x01);
    EXPECT_EQ(model_get_mask(24, nullptr), 0);
    for (int32_t row = 0; row < kFirstSceneryRow; ++row) {
        EXPECT_NE(model_slot(row)->draw_flags & kModelFog, 0) << row;
        EXPECT_EQ(model_is_caster(row), 1) << row;
    }
    EXPECT_EQ(model_slot_get_id(0), 1040);
    EXPECT_EQ(model_is_visible(0), 1);
    EXPECT_EQ(model_slot_get_id(8 + 2), 1041);
    EXPECT_EQ(model_is_visible(8 + 2), 1);
    EXPECT_EQ(model_is_visible(1), 0);  // an empty unit leaves its row alone
    EXPECT_EQ(model_is_visible(8), 0);

    dvd_pump();  // the reads fail on this disc: the rows stay empty
    for (int32_t row = 0; row < kFirstSceneryRow + kRows; ++row) model_slot_unload(row);
    model_layer_forget();
    dvd_shutdown();
    dvd_close_disc();
}

// Entering a map loads the base icons (kind 6, subs 0 to 17), then per unit of
// both sides its marshal's general icon (kind 5) and its recorded monsters'
// pictures (kind 1, by monster id); leaving it releases kinds 1, 5, 2, 6 and 3.
// Other scenes load and release nothing here.
TEST(StageScenery, AMapPreloadsItsIconsAndPicturesAndReleasesThemOnLeaving) {
    model_test_memory();
    asset_bank_forget();
    test_support::FakePortServices port;
    test_support::TempDir dir;
    ASSERT_TRUE(model_test_disc(dir.file("disc.gcm"), {}));
    test_support::SavedTables saved;
    saved.keep(monster_card_numbers);
    saved.keep_bytes(&save_ctx(), sizeof(SaveCtx));
    for (int32_t side = 0; side < 2; ++side) {
        for (int32_t slot = 0; slot < kUnitSlots; ++slot) {
            BattleUnit* unit = unit_get(side, slot);
            *unit = BattleUnit{};
            unit->side_team = static_cast<uint8_t>(side << 4 | 10);
            for (BattleUnitMonster& m : unit->monster) m.id = 0xFFFF;
        }
    }
    monster_card_numbers[40] = 1040;
    monster_card_numbers[41] = 1041;
    formation_set(0, 0, 12, 40, -1, -1);
    unit_get(0, 0)->side_team = 0;
    unit_get(0, 0)->monster[0].id = 40;
    formation_set(1, 2, 57, -1, -1, -1);  // no marshal: no general icon
    unit_get(1, 3)->side_team = 0x10 | 2;
    unit_get(1, 3)->monster[2].id = 41;

    scene_preload_assets(kSceneHub);
    EXPECT_EQ(asset_find(6, 0), nullptr);
    scene_preload_assets(kSceneMap);
    for (int32_t sub = 0; sub < 18; ++sub) EXPECT_NE(asset_find(6, sub), nullptr) << sub;
    EXPECT_NE(asset_find(5, 12), nullptr);
    EXPECT_EQ(asset_find(5, 57), nullptr);
    EXPECT_NE(asset_find(1, 40), nullptr);
    EXPECT_NE(asset_find(1, 41), nullptr);
    dvd_pump();  // nothing of it is on this disc: the records go

    static int tpl = 0;
    for (int32_t kind = 0; kind < 7; ++kind) ASSERT_EQ(asset_register(kind, 7, "UNKNOWN", &tpl), 1) << kind;
    scene_release_assets(kSceneHub);
    for (int32_t kind = 0; kind < 7; ++kind) EXPECT_NE(asset_find(kind, 7), nullptr) << kind;
    scene_release_assets(kSceneMap);
    for (int32_t kind = 0; kind < 7; ++kind)
        EXPECT_EQ(asset_find(kind, 7) != nullptr, kind == 0 || kind == 4) << kind;

    asset_bank_forget();
    dvd_shutdown();
    dvd_close_disc();
}

}  // namespace
