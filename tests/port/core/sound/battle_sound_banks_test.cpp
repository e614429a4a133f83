// A battle monster's sound bank and attack cues, on a disc whose group pack holds
// the common bank and one monster's bank.
#include <gtest/gtest.h>

#include "platform/audio/ax.h"
#include "port/core/src/game/battle/battle_monsters.h"
#include "port/core/src/game/battle/battle_watch.h"
#include "port/core/src/game/host/dvd_layer.h"
#include "port/core/src/game/state/battle_state.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/game/state/sound_if.h"
#include "port/core/src/sound/snd_driver.h"
#include "tests/port/core/sound/sound_fixtures.h"
#include "tests/support/fake_port_services.h"

namespace {

constexpr int32_t kDonor = 6;
constexpr int32_t kDonorBank = kDonor + 1;
constexpr int32_t kFirstSlotGroup = 1;  // side 0 slot 0

class BattleSoundBanks : public ::testing::Test {
protected:
    void SetUp() override {
        sound_test::start_audio();
        dvd_init();
        snd_reset_cues();
        battle_side(0) = {};
    }
    void TearDown() override {
        battle_side(0) = {};
        snd_quit();
        dvd_shutdown();
        sound_test::stop_audio();
    }
};

// A mod's new monster has no bank or cues of its own: with ids up to 190 the banks
// after the monsters' would be taken, from 191 on none, and the load gate waited for ever.
TEST_F(BattleSoundBanks, ANewMonsterUsesItsDonorsBankAndCues) {
    sound_test::Sound shot{};
    sound_test::SoundDisc disc(sound_test::group_pack({{kSndCommonBank, {{shot}}}, {0, {{shot}}}, {kDonorBank, {{shot}}}}),
                               sound_test::stream_pack({}), {{"sd_intr/SECTL.MRG", sound_test::cue_archive()}});
    ASSERT_TRUE(disc.ok());
    snd_init();
    sound_test::bring_up();
    ASSERT_EQ(snd_update(), 1);

    for (const int32_t id : {188, 191}) {
        SCOPED_TRACE(id);
        test_support::FakePortServices port;
        port.services.monster_donor = [](int32_t m) { return m >= 187 ? kDonor : m; };
        BattleUnitMonster entry{};
        entry.id = static_cast<uint16_t>(id);
        battle_side(0).mon[0].unit_mon = &entry;

        EXPECT_EQ(battle_monster_load_sound(0, 0, 1), 1);
        EXPECT_EQ(snd_interface().group_ids[kFirstSlotGroup], kDonorBank);
        for (int frame = 0; frame < 100 && !snd_group_ready(kFirstSlotGroup); ++frame) {
            ax_run_frame();
            dvd_pump();
        }
        EXPECT_TRUE(snd_group_ready(kFirstSlotGroup)) << "the load gate waits for this bank";
        EXPECT_EQ(battle_cue_attack(0, 0, 0), 1) << "the cue list is the donor's";
        battle_side(0).mon[0].unit_mon = nullptr;
    }
}

}  // namespace
