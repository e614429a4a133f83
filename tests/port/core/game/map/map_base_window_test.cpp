// The base window: its commands from the pad, the prices, what the HUD pass pays
// and delivers, and other sides' bases.
#include <gtest/gtest.h>

#include <cstring>

#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/map/map_base_window.h"
#include "port/core/src/game/map/map_hud.h"
#include "port/core/src/game/map/map_modes.h"
#include "port/core/src/game/map/map_pad_input.h"
#include "port/core/src/game/map/map_windows.h"
#include "tests/port/core/game/map/map_field_fixture.h"
#include "tests/support/core_pad_buttons.h"
#include "tests/support/game_pad_frames.h"

namespace {

using test_support::pad_buttons::kA, test_support::pad_buttons::kB, test_support::pad_buttons::kX,
    test_support::pad_buttons::kDown, test_support::pad_buttons::kRight;
// Bounds the wait in press(), so a motion that never ends fails an assertion instead of hanging
// the test.
constexpr int32_t kSettleLimit = 400;

// Starts each test with base 0 owned by side 0 and one of that side's units garrisoned in it. The
// unit's first monster has 50 of 200 hit points, which the healing and card tests count from.
class BaseWindowTest : public MapField {
public:
    void SetUp() override {
        MapField::SetUp();
        map_hud_setup();
        // Filling the stock with 0xFF makes it count as empty; the shop test relies on a count of
        // 0 before its delivery.
        std::memset(save_ctx().skill_stock, 0xFF, sizeof save_ctx().skill_stock);
        state().mission = 1;
        state().gold = 1000;
        base(0, Vec{-300, 0, 0}, 4, 0);
        unit(0, 0, Vec{0, 0, 0}, 10, 200, 50);
        garrison(0, 0, 0);
        // The hover is written by hand because no pointer moves here; A then acts on base 0.
        state().hover_count = 1, state().hover_kind = 2, state().hover_index = 0;
    }
    // Input reaches map_mode_update() in one frame only. The settling loop runs HUD passes alone,
    // so a held button cannot repeat, and the released frame lets the same button count as a new
    // press next time.
    void press(uint16_t buttons) {
        pads.frame(buttons);
        map_mode_update();
        map_draw_hud();
        pads.frame(0);
        for (int32_t i = 0; i < kSettleLimit && state().hud_counter != 0; ++i) map_draw_hud();
        // A fatal assertion in a helper returns from press() only; the calling test records the
        // failure and carries on.
        ASSERT_EQ(state().hud_counter, 0) << "a motion never arrived";
        map_draw_hud();  // the pass that pays what the last press confirmed
    }
    void press_n(uint16_t buttons, int32_t n) {
        for (int32_t i = 0; i < n; ++i) press(buttons);
    }
    MapBase& b() { return *map_base_get(0); }
    BaseWindow& w() { return map_base_window(); }
    test_support::GamePadFrames pads;
    // Lives in the fixture because the unit keeps only a pointer to it, which has to stay valid
    // through every press of a test.
    MarshalDef marshal{};
};

TEST_F(BaseWindowTest, BuildingATowerPaysTheDiscountedPriceAndStartsItsReload) {
    state().build_prices[0] = 150;
    marshal.ability = 1;
    map_unit(0, 0)->unit->marshal_def = &marshal;
    press(kA);
    EXPECT_EQ(state().mode, 2u);
    EXPECT_EQ(w().x, 16) << "the panel slid in";
    press(kDown);
    press(kA);
    ASSERT_EQ(state().phase, 20u);
    // 150 x 3/4 is 112.5, and the half gold is dropped.
    EXPECT_EQ(base_build_price(), 112) << "150 x 3/4 with the discount marshal";
    press(kA);
    press(kA);
    EXPECT_EQ(state().phase, 29u);
    EXPECT_EQ(state().gold, 1000 - 112);
    EXPECT_EQ(b().facility[0], 1);
    EXPECT_EQ(b().tower_reload[0], 1800);
    press(kA);
    EXPECT_EQ(state().phase, 0u);
    // The same kind again is refused.
    press(kA);
    // The first A goes from the menu back into phase 20, since the cursor still rests on that
    // command; this one asks for the same kind and the phase does not move on.
    press(kA);
    EXPECT_EQ(state().phase, 20u) << "a tower stands there already";
    // One B leaves the building list for the menu, the second closes the window.
    press(kB);
    press(kB);
    EXPECT_EQ(state().mode, 0u);
    EXPECT_EQ(w().flags & kWinShown, 0u);
    EXPECT_EQ(w().mmon, 1);
}

TEST_F(BaseWindowTest, TheShopPaysOnConfirmAndDeliversOnTheNextA) {
    b().shop_flags = kShopOpen;
    b().shop[0] = MapBase::ShopEntry{5, 0, 100};
    b().shop[1] = MapBase::ShopEntry{6, 0, 2000};
    // An entry without a card leaves two things on sale, one within the 1000 gold and one beyond
    // it.
    b().shop[2].card = kMapNone;
    press(kA);
    press_n(kDown, 3);
    press(kA);
    ASSERT_EQ(state().phase, 40u);
    press(kDown);
    press(kX);
    EXPECT_EQ(w().picks, 0u) << "2000 gold is too dear";
    press(kDown);
    // Two steps down from entry 1 come round to entry 0, whose price of 100 can be paid.
    press(kDown);
    press(kX);
    EXPECT_EQ(w().picks, 1u);
    press(kA);
    EXPECT_EQ(state().phase, 41u);
    press(kA);
    EXPECT_EQ(state().phase, 49u);
    EXPECT_EQ(state().gold, 900);
    EXPECT_EQ(skill_card_count(), 0) << "the cards come with the next A";
    press(kA);
    EXPECT_EQ(state().phase, 40u);
    EXPECT_EQ(skill_card_count(), 1);
    EXPECT_EQ(w().picks, 0u);
}

TEST_F(BaseWindowTest, HealingRestoresTheMarkedMonstersForOneGoldAPoint) {
    b().facility[1] = 4;
    MapUnit& u = *map_unit(0, 0);
    // The copy has to come before the next line: it takes the 50 hit points along, so entry 1
    // stays wounded while entry 0 is raised to full.
    u.unit->monster[1] = u.unit->monster[0];  // display position 0 shows entry 1
    u.unit->monster[0].stats.hp_now = 200;    // position 1: not wounded
    press(kA);
    press_n(kDown, 4);
    press(kA);
    ASSERT_EQ(state().phase, 50u);
    press(kA);
    ASSERT_EQ(state().phase, 51u);
    EXPECT_EQ(w().mmon, 1);
    EXPECT_FALSE(base_heal_allowed(1)) << "full hit points";
    EXPECT_EQ(base_heal_price(1), 0);
    press(kA);
    EXPECT_EQ(state().phase, 51u) << "refused";
    press(kRight);
    // The cursor opened on position 1, so the first step right reaches 2 and this one wraps.
    press(kRight);  // position 0
    // 200 - 50 = 150 points are missing, which later takes the gold from 1000 to 850.
    EXPECT_EQ(base_heal_price(0), 150);
    press(kA);
    press(kA);
    EXPECT_EQ(state().phase, 59u);
    EXPECT_EQ(u.unit->monster[1].stats.hp_now, 200);
    EXPECT_EQ(state().gold, 850);
}

// A in a done phase goes back to the menu; only the hospital's way back fades the
// menu in again, the refill's leaves it shown.
TEST_F(BaseWindowTest, LeavingARefillOrAHealingForTheMenu) {
    struct Case {
        uint32_t phase;
        uint8_t cmd_alpha;
    } cases[] = {{39, 128}, {59, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "phase " << c.phase);
        state().mode = 2, state().phase = c.phase;
        w().flags = kWinShown;
        w().base = 0;
        w().cmd_alpha = 128;
        // Any value but 0 will do: it shows that leaving the phase clears the picks.
        w().picks = 5;
        pads.frame(kA);
        // Runs the mode update without a HUD pass, so cmd_alpha is read before a fade can move it:
        // 0 means a fade is about to start, 128 that the menu stays as it was.
        map_mode_update();
        pads.frame(0);
        EXPECT_EQ(state().phase, 0u);
        EXPECT_EQ(w().picks, 0u);
        EXPECT_NE(w().flags & kBaseLayout, 0u);
        EXPECT_EQ(w().cmd_alpha, c.cmd_alpha);
    }
}

TEST_F(BaseWindowTest, AnotherSidesBaseShowsItsPanelOnly) {
    b().owner = 1;
    // The unit is side 0's, so its link to the base is cut once side 1 owns it.
    map_unit(0, 0)->base = kMapNone;
    press(kA);
    EXPECT_EQ(state().mode, 2u);
    press(kDown);
    // In an own base the same Down and A open phase 20, as in the tower test.
    press(kA);
    EXPECT_EQ(state().phase, 0u) << "no commands in another side's base";
    press(kB);
    EXPECT_EQ(state().mode, 0u);
    EXPECT_EQ(w().flags & kWinShown, 0u);
}

TEST_F(BaseWindowTest, ABaseLostDuringACursorMoveGivesTheGuardBack) {
    press(kA);
    press(kA);
    ASSERT_EQ(state().phase, 10u);
    pads.frame(kRight);
    // press() would let the cursor motion finish; updating the mode alone leaves the counter at 1,
    // so the base changes hands in the middle of the move.
    map_mode_update();
    pads.frame(0);
    ASSERT_EQ(state().hud_counter, 1);
    b().owner = 1;
    map_draw_hud();
    EXPECT_EQ(state().hud_counter, 0);
}

TEST_F(BaseWindowTest, AnEmptiedGarrisonReturnsToTheMenu) {
    press(kA);
    press(kA);
    ASSERT_EQ(state().phase, 10u);
    map_unit(0, 0)->flags |= kUnitSortie;
    b().garrison_count = 0;
    b().garrison[0] = kMapNone;
    // A frame without buttons: the return to the menu comes from the empty garrison, not from
    // input.
    press(0);
    EXPECT_EQ(state().phase, 0u);
    EXPECT_EQ(state().hud_counter, 0);
}

TEST_F(BaseWindowTest, RefillPricesFollowTheSkillsPriceWord) {
    SkillDef& s = game_skill_defs[9];
    s = SkillDef{};
    // The top three bits hold the uses and the low 13 the price of one use.
    s.refill_uses = uint16_t((3u << 13) | 40u);  // three uses, 40 gold each
    MapUnit& u = *map_unit(0, 0);
    u.unit->monster[1] = u.unit->monster[0];
    // One use of three is left, so two are missing: 2 x 40 = 80.
    u.unit->monster[1].stats.card[0] = CardSlot{9, 1};
    u.unit->monster[1].stats.card[1] = CardSlot{9, 3};
    // Position 0 shows entry 1, which is why the cards were put on that monster.
    w().base = 0, w().slot = 0, w().mmon = 0;
    // Exactly the price, so the check also covers the limit: equal gold is enough.
    w().gold_left = 80;
    EXPECT_EQ(base_refill_price(0), 80);
    EXPECT_EQ(base_refill_price(1), 0) << "full";
    EXPECT_TRUE(base_refill_allowed(0));
    EXPECT_FALSE(base_refill_allowed(1));
    base_card_refill(0);
    EXPECT_EQ(u.unit->monster[1].stats.card[0].uses, 3);
}

TEST_F(BaseWindowTest, TheCommandWindowRestsInTwoPlaces) {
    press(kA);
    EXPECT_EQ(w().cmd_x, 412) << "placed by the opening motion";
    EXPECT_EQ(w().cmd_w, 136);
    press(kA);
    ASSERT_EQ(state().phase, 10u);
    EXPECT_EQ(w().cmd_w, 320);
    EXPECT_EQ(w().cmd_h, 40);
    press(kB);
    // 464 - 136 / 2 = 396, while the opening motion's 412 puts the centre at 480.
    EXPECT_EQ(w().cmd_x, 396) << "centred on 464 on the way back";
    EXPECT_EQ(w().cmd_w, 136);
    EXPECT_EQ(w().cmd_h, 156);
}

}  // namespace

namespace {

// The unit window's cards: heal one, heal all, revive, by the skill's bytes.
TEST_F(BaseWindowTest, CardsUsedFromTheUnitWindow) {
    MapUnit& u = *map_unit(0, 0);
    for (auto& mon : u.unit->monster) mon = u.unit->monster[0];
    u.unit->monster[0].stats.hp_now = 0;  // display position 1 is down
    SkillDef& heal_one = game_skill_defs[20];
    heal_one = SkillDef{};
    heal_one.category_target = 1;
    heal_one.value = uint16_t(30 << 8);  // 30 % of the maximum
    SkillDef& heal_all = game_skill_defs[21];
    // Copied after the value is set, so both heal cards give 30 % and differ only in their target.
    heal_all = heal_one;
    heal_all.category_target = 17;
    SkillDef& revive = game_skill_defs[22];
    revive = SkillDef{};
    revive.category_target = 33;
    revive.effect = 1;
    CardSlot* cards = u.unit->monster[1].stats.card;  // display position 0
    cards[0] = CardSlot{20, 2};
    cards[1] = CardSlot{21, 1};
    cards[2] = CardSlot{22, 1};
    // The rows run in order on the same monsters, and hit points and uses carry over. Answer 0 is
    // a refusal, 1 a card used on one monster, 2 one used on all: the last heal adds 60 to each of
    // 100, 110 and 50.
    struct Case {
        int32_t row, target, answer;
        uint16_t hp[3];  // entries 0, 1, 2 afterwards
    } cases[] = {
        {0, 1, 0, {0, 50, 50}},     // the target is down
        {0, 0, 1, {0, 110, 50}},    // 50 + 30 % of 200
        {2, 0, 0, {0, 110, 50}},    // revive refused on a monster that stands
        {2, 1, 1, {100, 110, 50}},  // revived at half
        {1, 0, 2, {160, 170, 110}},
        {1, 0, 0, {160, 170, 110}},  // no uses left
    };
    for (const Case& c : cases) {
        EXPECT_EQ(map_item_use(0, 0, c.row, c.target), c.answer) << c.row << " " << c.target;
        for (int32_t e = 0; e < 3; ++e) EXPECT_EQ(u.unit->monster[e].stats.hp_now, c.hp[e]) << c.row << " " << e;
    }
    EXPECT_EQ(map_item_class(0, 0, 2), 3);
    // The card began with two uses and was tried twice. It is still usable because the refused try
    // on the fallen monster cost nothing.
    EXPECT_TRUE(map_item_usable(0, 0, 0));
    EXPECT_FALSE(map_item_usable(0, 0, 2)) << "a revive card's category is not a map card";
}

}  // namespace

namespace {

// Both sides of each limit are checked. Five glyphs of 24 make 120, six of 21 and seven of 18 both
// make 126, so the longer sums take no more room than six digits.
TEST(BaseGoldPanel, LargeSumsNarrowTheirGlyphs) {
    const int32_t cases[][2] = {{99999, 24}, {100000, 21}, {999999, 21}, {1000000, 18}};
    for (const auto& c : cases) EXPECT_EQ(base_gold_glyph_width(c[0]), c[1]) << c[0];
}

}  // namespace
