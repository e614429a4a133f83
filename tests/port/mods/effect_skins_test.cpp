// Effect skins: the colour matrix of a tint and a hue, skins and choices installed
// from merged mod data, and the skin a starting module takes from the battle
// monster whose attack it plays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/state/battle_state.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/gamedata/dol_tables.h"
#include "port/core/src/gamedata/events.h"
#include "port/core/src/gamedata/tpl.h"
#include "port/src/mods/effect_skins.h"
#include "port/src/mods/game_data.h"
#include "port/src/mods/mod_data_folder.h"
#include "port/src/mods/mod_data_merge.h"
#include "port/src/mods/moddata_install.h"
#include "port/src/mods/new_monsters.h"
#include "tests/support/mod_folder.h"
#include "tools/testdisc/test_disc.h"

namespace {

class EffectSkins : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static const std::vector<uint8_t> dol = testdisc::build_main_dol();
        doldata_read_all(dol.data(), dol.size());
        events_read_image(dol.data(), dol.size());
        gamedata_init_once();
    }
    void TearDown() override {
        moddata_install(nullptr);
        for (ModData* data : merged_) moddata_free(data);
        for (int32_t side = 0; side < 2; ++side)
            for (int32_t slot = 0; slot < kBattleSlots; ++slot) battle_monster(side, slot)->unit_mon = nullptr;
        game_state().scene_cur = kSceneNone;
        battle_state().acting = 0;
    }
    ModData* merge(const std::vector<std::pair<std::string, std::string>>& mods) {
        ModData* data = moddata_new();
        int32_t index = 0;
        for (const auto& [name, toml] : mods) {
            mods_.put(name + "/data/skins.toml", toml);
            ModDataFolder* folder = moddata_load_folder((mods_.path() + "/" + name).c_str(), nullptr, nullptr);
            EXPECT_NE(folder, nullptr);
            moddata_merge_all(data, folder, name.c_str(), index++, nullptr, nullptr);
            moddata_folder_free(folder);
        }
        merged_.push_back(data);
        return data;
    }
    test_support::ModsFolder mods_;
    std::vector<ModData*> merged_;
};

TEST_F(EffectSkins, TintAndHueMakeTheColourMatrix) {
    effect_skins_reset();
    const int32_t half = effect_skin_add("half", "m");
    effect_skin_set_tint(half, 255, 255, 255, 128);
    const EffectSkin* s = effect_skin_get(half);
    EXPECT_EQ(s->recolours, 1);
    EXPECT_NEAR(s->alpha_factor, 128.0f / 255.0f, 1e-6);
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 3; ++c) EXPECT_NEAR(s->matrix[r][c], r == c ? 1.0f : 0.0f, 2e-3) << r << c;

    const int32_t turn = effect_skin_add("turn", "m");
    EXPECT_EQ(effect_skin_get(turn)->recolours, 0);
    effect_skin_set_hue(turn, 180.0);
    EXPECT_EQ(effect_skin_get(turn)->recolours, 1);
    EXPECT_NEAR(effect_skin_get(turn)->matrix[0][0], 0.299f - 0.701f, 1e-5);
    effect_skin_set_hue(turn, 181.0);  // out of range: ignored
    EXPECT_NEAR(effect_skin_get(turn)->matrix[0][0], 0.299f - 0.701f, 1e-5);
    effect_skin_set_hue(turn, 0.0);
    EXPECT_EQ(effect_skin_get(turn)->recolours, 0);
    EXPECT_EQ(effect_skin_add("half", "other"), half);
}

// The skin's mod is that of its first edit in merged order: the tint, which the second mod replaced in place.
TEST_F(EffectSkins, InstallTakesTheFirstEditsModTheLastValueAndTheMonstersChoices) {
    ModData* data = merge({{"first", "[effect_skin.glint]\ntint = [0, 128, 255]\nbasic = false\n"
                                     "[monster.5]\neffect_skin = 'glint'\n[monster.6]\neffect_skin = 'nope'\n"},
                           {"second", "[effect_skin.glint]\ntint = [10, 20, 30, 40]\n"
                                      "[new_monster.bog]\ndonor = 6\neffect_skin = 'glint'\n"}});
    testing::internal::CaptureStdout();
    moddata_install(data);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[mods] monster.6.effect_skin = \"nope\" (\"first\", skins.toml line 7): no mod defines "
                       "[effect_skin.nope]; the monster keeps its own effects\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("[mods] effect skin \"glint\" (\"second\"): 0 texture(s), tint 10 20 30 40, hue 0, not on basic "
                       "attacks; used by 2 monster(s): 5, 187\n"),
              std::string::npos)
        << out;
    ASSERT_EQ(effect_skin_count(), 1);
    EXPECT_EQ(effect_skin_of_monster(5), 0);
    EXPECT_EQ(effect_skin_of_monster(6), -1);
    EXPECT_EQ(effect_skin_of_monster(newmon_find("bog")), 0);
    moddata_install(nullptr);
    EXPECT_EQ(effect_skin_count(), 0);
    EXPECT_EQ(effect_skin_of_monster(5), -1);
}

// A picture becomes a texture object the runtime can bind; the same picture in two skins is one object.
TEST_F(EffectSkins, PicturesBecomeSharedTextureObjects) {
    std::vector<uint8_t> pixels(8 * 4 * 4, 0x7F);
    effect_skins_reset();
    const int32_t a = effect_skin_add("a", "m"), b = effect_skin_add("b", "m");
    effect_skin_set_texture(a, 45, pixels.data(), pixels.size(), 8, 4);
    effect_skin_set_texture(b, 3, pixels.data(), pixels.size(), 8, 4);
    effect_skin_set_texture(b, 4, pixels.data(), pixels.size() - 1, 8, 4);  // the size does not match: ignored
    effect_skin_set_texture(b, 66, pixels.data(), pixels.size(), 8, 4);     // no such texture: ignored
    const TplDescriptor* texture = effect_skin_get(a)->textures[45];
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->image->width, 8);
    EXPECT_EQ(texture->image->height, 4);
    EXPECT_EQ(texture->image->format, 6u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(texture->image->data) % 32, 0u);
    EXPECT_EQ(effect_skin_get(b)->textures[3], texture);
    EXPECT_EQ(effect_skin_get(b)->textures[4], nullptr);
    EXPECT_EQ(effect_skin_texture_count(b), 1);
}

// The module that starts finds the battle's monster that plays it: a Special by its
// record's module, a basic attack by the monster's basic module; a new monster on its
// donor's module plays on a model the module was not made for.
TEST_F(EffectSkins, AStartingModuleTakesItsMonstersSkin) {
    ModData* data = merge({{"m", "[effect_skin.glint]\nhue = 90\nbasic = false\n[effect_skin.ember]\nhue = -30\n"
                                 "[monster.5]\neffect_skin = 'glint'\n[new_monster.bog]\ndonor = 6\n"
                                 "effect_skin = 'ember'\n"}});
    testing::internal::CaptureStdout();
    moddata_install(data);
    testing::internal::GetCapturedStdout();
    const int32_t bog = newmon_find("bog");
    ASSERT_GE(bog, kNewMonsterFirstId);
    BattleUnitMonster five{}, added{};
    five.id = 5;
    five.def = monster_def_get(5);
    added.id = static_cast<uint16_t>(bog);
    added.def = monster_def_get(bog);
    battle_monster(0, 1)->unit_mon = &five;
    battle_monster(1, 0)->unit_mon = &added;
    battle_state().acting = battle_mask_bit(0, 1) | battle_mask_bit(1, 0);
    const int32_t special = monster_def_get(5)->fx & 0x0FFF;
    int32_t monster = -2, other = -2;
    game_state().scene_cur = kSceneNone;
    EXPECT_EQ(effect_skin_choose(1, special, &monster, &other), -1);  // not in a battle scene
    EXPECT_EQ(monster, -1);
    game_state().scene_cur = 0;
    EXPECT_EQ(effect_skin_choose(1, special, &monster, &other), effect_skin_find("glint"));
    EXPECT_EQ(monster, 5);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(effect_skin_choose(0, MON_FX_B(5), &monster, &other), -1);  // glint is off on basic attacks
    EXPECT_EQ(monster, 5);
    EXPECT_EQ(effect_skin_choose(0, MON_FX_B(bog), &monster, &other), effect_skin_find("ember"));
    EXPECT_EQ(monster, MON_FX_B(bog) == MON_FX_B(5) ? 5 : bog);
    EXPECT_EQ(other, 1);
    battle_state().acting = 0;  // nobody acts: no module is anybody's
    EXPECT_EQ(effect_skin_choose(1, special, &monster, &other), -1);
    EXPECT_EQ(monster, -1);
}

// A new monster plays its donor's Special module; acting while the donor itself stands in an
// earlier entry, the module is the acting new monster's (its own skin, on a model the module
// was not made for), not the donor's.
TEST_F(EffectSkins, TheActingMonsterOwnsAModuleThatAnEarlierMonsterShares) {
    ModData* data = merge({{"m", "[effect_skin.ember]\nhue = -30\n[new_monster.bog]\ndonor = 6\n"
                                 "effect_skin = 'ember'\n"}});
    testing::internal::CaptureStdout();
    moddata_install(data);
    testing::internal::GetCapturedStdout();
    const int32_t bog = newmon_find("bog");
    ASSERT_GE(bog, kNewMonsterFirstId);
    const int32_t special = monster_def_get(6)->fx & 0x0FFF;
    ASSERT_EQ(monster_def_get(bog)->fx & 0x0FFF, special);
    BattleUnitMonster donor{}, added{};
    donor.id = 6;
    donor.def = monster_def_get(6);
    added.id = static_cast<uint16_t>(bog);
    added.def = monster_def_get(bog);
    battle_monster(0, 0)->unit_mon = &donor;
    battle_monster(1, 2)->unit_mon = &added;
    game_state().scene_cur = 0;
    int32_t monster = -2, other = -2;
    const struct {
        MonsterMask acting;
        int32_t skin;
        int32_t monster;
        int32_t other;
    } cases[] = {
        {battle_mask_bit(1, 2), effect_skin_find("ember"), bog, 1},
        {battle_mask_bit(0, 0), -1, 6, 0},
        {0, -1, -1, 0},
    };
    for (const auto& c : cases) {
        battle_state().acting = c.acting;
        EXPECT_EQ(effect_skin_choose(1, special, &monster, &other), c.skin) << c.acting;
        EXPECT_EQ(monster, c.monster) << c.acting;
        EXPECT_EQ(other, c.other) << c.acting;
    }
    added.def = nullptr;  // an entry without a monster record plays nothing
    battle_state().acting = battle_mask_bit(1, 2);
    EXPECT_EQ(effect_skin_choose(1, special, &monster, &other), -1);
    EXPECT_EQ(monster, -1);
}

// GX RGBA8 tiles: 4 x 4 texel blocks of 64 bytes, the (A, R) pairs of the block's texels in
// row order, then their (G, B) pairs; blocks left to right, then down.
TEST(SkinPictures, RgbaBecomesBlocksOfArPairsThenGbPairs) {
    const int32_t width = 8, height = 8;
    std::vector<uint8_t> rgba(width * height * 4);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* px = &rgba[(y * width + x) * 4];
            px[0] = static_cast<uint8_t>(x), px[1] = static_cast<uint8_t>(y), px[2] = 0xB0, px[3] = 0xA0;
        }
    std::vector<uint8_t> tiles(rgba.size());
    skin_rgba_to_gx(rgba.data(), width, height, tiles.data());
    const struct {
        size_t block, texel;  // texel in row order inside the block
        int32_t x, y;
    } cases[] = {{0, 0, 0, 0}, {0, 5, 1, 1}, {1, 3, 7, 0}, {2, 4, 0, 5}, {3, 15, 7, 7}};
    for (const auto& c : cases) {
        const uint8_t* block = &tiles[64 * c.block];
        EXPECT_EQ(block[2 * c.texel], 0xA0) << c.x << "," << c.y;
        EXPECT_EQ(block[2 * c.texel + 1], c.x) << c.x << "," << c.y;
        EXPECT_EQ(block[32 + 2 * c.texel], c.y) << c.x << "," << c.y;
        EXPECT_EQ(block[32 + 2 * c.texel + 1], 0xB0) << c.x << "," << c.y;
    }
}

}  // namespace
