// The unit panel: HP bars, the bare mode, the marshal's power pips and the
// emblem's pulse.
#include <gtest/gtest.h>

#include <vector>

#include "port/core/src/game/hud/unit_panel.h"
#include "tests/port/core/game/draw/drawn_items.h"
#include "tests/support/fake_port_services.h"

namespace {

// Draws the unit panel into a primitive recorder and checks what was queued: sizes, positions,
// colours and order. The fixture builds one unit on formation 2, with one monster at half HP and
// one whose maximum is zero. A test changes what it needs, opens a PrimRecorder, calls
// hud_draw_unit_panel and filters the recorded primitives. They are told apart by the size in the
// low byte of their tag. The pulse state outlives a draw, so the fixture resets it before each
// test.
constexpr uint32_t kQuadTagSize = 0x58, kIconQuadSize = 0x70;

class UnitPanelTest : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        // The textures are static, so their pointers stay valid after the lookup returns.
        // Everything except sheet 7 and the kind 1 pictures gets null.
        draw_set_asset_source([](int32_t kind, int32_t sub, int32_t index) -> const GfxTexture* {
            static TestTexture sheet(256, 256, 6), picture(64, 64, 6);
            if (kind == 0 && sub == 0 && index == 7) return &sheet.texture;
            if (kind == 1) return &picture.texture;
            return nullptr;
        });
        save_ctx().formation[2] = Formation{3, 0, {10, 11, 0xFFFF}};
        unit_ = BattleUnit{};
        unit_.side_team = 2;
        for (BattleUnitMonster& m : unit_.monster) m.id = 0xFFFF;
        unit_.monster[0].id = 10;
        unit_.monster[0].stats.hp = 100;
        unit_.monster[0].stats.hp_now = 50;
        unit_.monster[1].id = 11;
        unit_.monster[1].stats.hp = 0;  // a record without a maximum
        unit_.monster[1].stats.hp_now = 7;
        // Pulse state carries over between draws, so values left by an earlier test would shift
        // the counts below.
        unit_panel_pulse(0) = UnitPanelPulse{128, 0};
        unit_panel_pulse(1) = UnitPanelPulse{128, 0};
    }
    static std::vector<PrimRecorder::Prim> sized(uint32_t size) {
        std::vector<PrimRecorder::Prim> out;
        for (const auto& p : PrimRecorder::prims())
            if ((p.tag & 0xFF) == size) out.push_back(p);
        return out;
    }
    BattleUnit unit_{};
};

TEST_F(UnitPanelTest, AHalfHpMonsterHasAThirtySixUnitBarAndItsMirror) {
    PrimRecorder rec;
    hud_draw_unit_panel(&unit_, 0, 0, 0, kUnitPanelAbilities, 128);
    const auto bars = sized(kQuadTagSize);
    ASSERT_EQ(bars.size(), 2u);  // entry 0's bar and its mirror; entry 1 (no maximum) has none
    // The four 16-byte corners take 0x40 of the 0x58 bytes, which leaves 0x18 for the head; the
    // layout and kQuadTagSize must change together.
    struct Quad {
        GfxPrim head;
        struct {
            uint32_t colour;
            float x, y, z;
        } c[4];
    };
    const Quad bar = bars[0].as<Quad>();
    EXPECT_FLOAT_EQ(bar.c[1].x - bar.c[0].x, 36);
    // Recorded positions count from the centre of a 640 x 480 screen, so 104 becomes -216 and 422
    // becomes 182.
    EXPECT_FLOAT_EQ(bar.c[0].x, 104 - 320);  // entry 0 stands in the middle column
    EXPECT_FLOAT_EQ(bar.c[0].y, 422 - 240);
}

TEST_F(UnitPanelTest, TheBareModeDrawsNoPictures) {
    const auto picture_at_left = [] {
        size_t n = 0;
        for (const auto& p : PrimRecorder::prims()) n += (p.tag & 0xFF) == sizeof(GfxRectTex) && p.x0 == 17 - 320;
        return n;
    };
    PrimRecorder rec;
    hud_draw_unit_panel(&unit_, 0, 0, 0, kUnitPanelAbilities, 128);
    EXPECT_EQ(picture_at_left(), 1u);  // entry 1's picture in the left column
    // The recorder keeps adding to one list; without clearing it, the second count would still
    // include the first draw's picture.
    PrimRecorder::prims().clear();
    hud_draw_unit_panel(&unit_, 0, 0, 0, kUnitPanelBare, 128);
    EXPECT_EQ(picture_at_left(), 0u);
    EXPECT_EQ(sized(kQuadTagSize).size(), 2u);  // the bars stay
}

TEST_F(UnitPanelTest, TheMonsterPicturesComeBeforeTheColumnsFramesBarsAndLevels) {
    draw_set_asset_source(drawn::any_asset);
    PrimRecorder rec;
    hud_draw_unit_panel(&unit_, 0, 0, 0, kUnitPanelAbilities, 128);
    // If the last picture precedes the first lower frame, all pictures precede all those frames.
    // The -1 start lets the two asserts catch a side that was not drawn, which the comparison
    // alone could miss.
    int last_picture = -1, first_column_part = -1, i = 0;
    for (const auto& p : PrimRecorder::prims()) {
        if ((p.tag & 0xFF) == sizeof(GfxRectTex)) {
            const drawn::Key* key = drawn::key_of(gxstate_tex_ref_deref(p.as<GfxRectTex>().tex.tex));
            const bool picture = key != nullptr && std::get<0>(*key) == 1;
            const bool frame = key != nullptr && *key == drawn::Key{0, 0, 2} && p.y0 >= 330 - 240;
            if (picture) last_picture = i;
            if (frame && first_column_part < 0) first_column_part = i;
        }
        ++i;
    }
    ASSERT_GE(last_picture, 0);
    ASSERT_GE(first_column_part, 0);
    EXPECT_LT(last_picture, first_column_part) << "the right-hand pictures are not covered by the left frames";
}

TEST_F(UnitPanelTest, AUnitWithoutFormationDrawsOnlyTheFrame) {
    save_ctx().formation[2] = Formation{};
    unit_.side_team = 0x1A;  // side 1, no team
    PrimRecorder rec;
    EXPECT_EQ(hud_draw_unit_panel(&unit_, 0, 0, 0, kUnitPanelAbilities, 128), 0);
    EXPECT_TRUE(sized(kQuadTagSize).empty());
    // The draw count still at zero shows that the panel returned without advancing the emblem's
    // pulse.
    EXPECT_EQ(unit_panel_pulse(0).draws, 0u);
}

TEST_F(UnitPanelTest, MarshalPipsLightByTheirPowers) {
    MarshalEntry entry{};
    entry.battle = 0x5A;        // pips 1..5 (0x5A >= 80, < 96)
    entry.life_action = 0x23;   // life 3, action 2
    unit_.marshal = &entry;
    PrimRecorder rec;
    hud_draw_unit_panel(&unit_, 0, 0, kUnitPanelMarshalPage, kUnitPanelAbilities, 128);
    size_t lit = 0, unlit = 0;
    for (const auto& p : sized(kIconQuadSize)) {
        if (p.colour[0] == 64) ++unlit;
        if (p.colour[0] == 128 && p.colour[1] == 128) ++lit;
    }
    // 0x5A is 90, which lights 5 pips, and the two nibbles of 0x23 light 3 and 2, so 20 of the 30
    // stay at grey 64.
    EXPECT_EQ(unlit, 30u - 5 - 3 - 2);
    // The marshal page advances pulse 1, while the draws with no page flag in the other tests use
    // pulse 0.
    EXPECT_EQ(unit_panel_pulse(1).draws, 1u);
}

TEST_F(UnitPanelTest, TheEmblemPulsesDownForFifteenDrawsAndBackUp) {
    std::vector<int> values;
    for (int i = 0; i < 30; ++i) {
        hud_draw_unit_panel(&unit_, 0, 0, 0, kUnitPanelItems, 128);
        values.push_back(unit_panel_pulse(0).value);
    }
    // Fifteen draws take off 30 in all, 128 to 98, and the next fifteen add it back.
    EXPECT_EQ(values[14], 98);
    EXPECT_EQ(values[29], 128);
    // The draw count restarts at 0 too, so all fifteen draws fall in the downward half; from 100
    // they would reach 70 without the floor.
    unit_panel_pulse(0) = UnitPanelPulse{100, 0};
    for (int i = 0; i < 15; ++i) hud_draw_unit_panel(&unit_, 0, 0, 0, kUnitPanelItems, 128);
    EXPECT_EQ(unit_panel_pulse(0).value, 96);  // never below 96
}

// A mod's new monster brings its own name, abilities, battle art and special:
// the panel asks the mods for each text by the monster's id.
TEST_F(UnitPanelTest, AModsNewMonsterShowsTheTextsItsModMapsForIt) {
    test_support::FakePortServices port;
    port.services.newmon_text_id = [](int32_t monster, int32_t message) {
        // Only monster 10 is shifted, so a text drawn under its unshifted number betrays a place
        // that did not ask the mods.
        return monster == 10 ? message + 1000 : message;
    };
    draw_set_asset_source(drawn::any_asset);
    textbank_install();
    text_init();
    drawn::mark_messages(100, 2700);
    MonsterDef def{};
    for (MonsterAbility& a : def.ability) a = MonsterAbility{1, 1, 0};
    def.battle_art.req_level = 1;
    def.special.req_level = 1;
    unit_.monster[0].def = &def;
    // Level 5 meets the required level 1 of the battle art and the special, so neither is held
    // back by level.
    unit_.monster[0].stats.level = 5;
    struct Case {
        int32_t mode;
        std::vector<int32_t> messages;  // each the game's number for monster 10
    } cases[] = {
        {kUnitPanelAbilities, {183 + 10, 801 + 30 + 0, 801 + 30 + 1, 801 + 30 + 2}},
        {kUnitPanelBattleArts, {183 + 10, 427 + 10, 614 + 10}},
    };
    for (const Case& c : cases) {
        // Declared outside the inner block so that the items outlive the recorder, which is gone
        // before the checks run.
        drawn::Items items;
        {
            PrimRecorder rec;
            hud_draw_unit_panel(&unit_, 0, 0, 0, c.mode, 128);
            items = drawn::read(PrimRecorder::prims());
        }
        for (int32_t m : c.messages) {
            EXPECT_EQ(items.message(m + 1000).size(), 1u) << "mode " << c.mode << " message " << m;
            EXPECT_EQ(items.message(m).size(), 0u) << "mode " << c.mode << " message " << m;
        }
    }
    // Installs the text bank again so that the marked messages do not reach later tests.
    textbank_install();
    text_init();
}

}  // namespace
