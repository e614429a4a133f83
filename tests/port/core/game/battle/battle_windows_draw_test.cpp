// What the battle windows draw: the texts of a mod's new monster (its arts, its
// special and its name) come through the port's monster text lookup.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "port/core/src/game/battle/battle_windows.h"
#include "port/core/src/game/draw/text_draw.h"
#include "port/core/src/game/state/battle_state.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/gamedata/textbank.h"
#include "tests/port/core/game/draw/draw_fixture.h"
#include "tests/support/fake_port_services.h"

namespace {

constexpr int32_t kNewMonster = 200;
constexpr int32_t kModTexts = 5000;  // where the fake port keeps a new monster's texts
constexpr int32_t kArtName = 427, kSpecialName = 614, kMonsterName = 183;

SystemTextures* g_textures = nullptr;

// Side 0's first monster is a mod's new monster; the raw ids of its texts hold a
// two-letter placeholder, the port's ids its real texts.
class BattleWindowsDraw : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        textures_ = std::make_unique<SystemTextures>();
        g_textures = textures_.get();
        draw_set_asset_source([](int32_t kind, int32_t sub, int32_t index) -> const GfxTexture* {
            static TestTexture font_page(240, 240, 6);
            if (kind == 8) return &font_page.texture;
            if (kind != 0 || sub != 0 || index < 0 || index >= 12) return nullptr;
            return &g_textures->textures[index]->texture;
        });
        textbank_install();
        text_init();
        for (int32_t base : {kArtName, kSpecialName, kMonsterName})
            ASSERT_EQ(textbank_set_text(base + kNewMonster, "XX", nullptr, 0), 1);
        ASSERT_EQ(textbank_set_text(kModTexts + kArtName + kNewMonster, "Fang", nullptr, 0), 1);
        ASSERT_EQ(textbank_set_text(kModTexts + kSpecialName + kNewMonster, "Howls", nullptr, 0), 1);
        ASSERT_EQ(textbank_set_text(kModTexts + kMonsterName + kNewMonster, "Wolfkin", nullptr, 0), 1);
        port_.services.newmon_text_id = [](int32_t monster, int32_t message) {
            return monster == kNewMonster ? kModTexts + message : message;
        };
        battle_state() = {};
        battle_side(0) = {};
        battle_side(1) = {};
        monster_.id = kNewMonster;
        monster_.roster = &roster_;
        monster_.stats.hp = 50;
        battle_monster(0, 0)->unit_mon = &monster_;
        battle_side(0).roster_before[0] = roster_;
        recorder_ = std::make_unique<PrimRecorder>();
    }
    void TearDown() override {
        recorder_.reset();
        battle_state() = {};
        battle_side(0) = {};
        battle_side(1) = {};
        textbank_install();
        DrawTest::TearDown();
    }
    test_support::FakePortServices port_;
    std::unique_ptr<SystemTextures> textures_;
    std::unique_ptr<PrimRecorder> recorder_;
    std::vector<PrimRecorder::Prim>& prims_ = PrimRecorder::prims();
    RosterEntry roster_{};
    BattleUnitMonster monster_{};
};

TEST_F(BattleWindowsDraw, TheBannerShowsANewMonstersArtAndSpecialByThePortsTexts) {
    struct Case {
        uint8_t banner;
        size_t glyphs;
    } cases[] = {{0, 4}, {1, 5}};
    for (const Case& c : cases) {
        BattleState& b = battle_state();
        b.info_owner = battle_mask_bit(0, 0);
        b.banner = c.banner;
        b.banner_alpha = static_cast<int8_t>(0x80);
        prims_.clear();
        battle_windows_draw();
        // The window in nine parts, then the text, glyph by glyph.
        ASSERT_EQ(prims_.size(), kWindowParts + c.glyphs) << int(c.banner);
        float left = 640, right = -640;
        for (size_t i = 0; i < kWindowParts; ++i)
            left = std::min(left, prims_[i].x0), right = std::max(right, prims_[i].x1);
        EXPECT_FLOAT_EQ(right - left, 12.0f * c.glyphs + 16) << "half-width glyphs measure 12 at glyph width 24";
        EXPECT_FLOAT_EQ((left + right) / 2, 0) << "slot 0's banner is centred on x 320";
    }
}

TEST_F(BattleWindowsDraw, TheMonsterResultWindowNamesANewMonsterByThePortsText) {
    battle_state().result_alpha = static_cast<int8_t>(0x80);
    battle_windows_draw();
    const size_t with_port = prims_.size();
    port_services_install(nullptr);
    prims_.clear();
    battle_windows_draw();
    port_services_install(&port_.services);
    // The name and its shadow: "Wolfkin" against the raw id's "XX".
    EXPECT_EQ(with_port - prims_.size(), 2u * (7 - 2));
}

}  // namespace
