// Monsters that mods add, in a loaded save: records follow their keys to the ids
// the installed mods give them now; what no installed mod defines leaves its id and
// is set aside whole, out of play, until a load with its mod gives it back.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/byte_order.h"
#include "port/core/src/game/save/save_new_monsters.h"
#include "port/core/src/game/state/save_ctx.h"
#include "tests/support/fake_port_services.h"

namespace {

constexpr uint64_t kDrake = 0xD1;
constexpr uint64_t kImp = 0x1A;
constexpr uint64_t kGone = 0x60;

// The installed mods of a test: keys by extra index.
std::vector<uint64_t> g_keys;

int32_t index_of(uint64_t key) {
    for (size_t i = 0; i < g_keys.size(); ++i)
        if (g_keys[i] == key) return static_cast<int32_t>(i);
    return -1;
}
uint64_t key_of(int32_t index) { return index < static_cast<int32_t>(g_keys.size()) ? g_keys[index] : 0; }

struct SaveData {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(kSaveCtxSavedBytes, 0);
    uint8_t* roster(int32_t id) { return bytes.data() + offsetof(SaveCtx, roster) + sizeof(RosterEntry) * id; }
    void key(int32_t index, uint64_t k) {
        platform::store_le64(bytes.data() + offsetof(SaveCtx, new_monster_key) + 8 * index, k);
    }
    uint64_t key(int32_t index) {
        return platform::load_le64(bytes.data() + offsetof(SaveCtx, new_monster_key) + 8 * index);
    }
    uint8_t* formation_monster(int32_t f, int32_t m) {
        return bytes.data() + offsetof(SaveCtx, formation) + sizeof(Formation) * f + offsetof(Formation, monster) + 2 * m;
    }
    uint8_t* rank_monster(int32_t r, int32_t p) {
        return bytes.data() + offsetof(SaveCtx, rank) + sizeof(RankEntry) * r + sizeof(RankEntry::Pair) * p +
               offsetof(RankEntry::Pair, monster);
    }
};

class SaveNewMonsters : public ::testing::Test {
protected:
    SaveNewMonsters() {
        port_.services.new_monster_index = index_of;
        port_.services.new_monster_key = key_of;
    }
    test_support::FakePortServices port_;
};

TEST_F(SaveNewMonsters, RecordsFollowTheirKeysAndUnknownOnesAreEmptied) {
    SaveData save;
    // Saved with drake at 187, imp at 188 and a monster of a mod since removed at 189.
    save.key(0, kDrake);
    save.key(1, kImp);
    save.key(2, kGone);
    save.roster(187)[offsetof(RosterEntry, hp)] = 11;
    save.roster(188)[offsetof(RosterEntry, hp)] = 22;
    save.roster(189)[0] = 1;
    platform::store_le16(save.formation_monster(0, 0), 187);
    platform::store_le16(save.formation_monster(0, 1), 189);
    platform::store_le16(save.formation_monster(0, 2), 180);
    platform::store_le16(save.formation_monster(1, 0), 5);
    platform::store_le16(save.rank_monster(0, 0), 188);
    platform::store_le16(save.rank_monster(0, 1), 189);
    // Installed now: imp at 187, drake at 190.
    g_keys = {kImp, 0, 0, kDrake};

    testing::internal::CaptureStdout();
    const NewMonsterRemap counts = save_remap_new_monsters(save.bytes.data(), false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[save] new monsters: 2 moved to their current ids, 1 set aside (their mod is not installed), 0 given back "
              "(their mod is installed again), 0 given a new record\n");
    EXPECT_EQ(counts.moved, 2);
    EXPECT_EQ(counts.set_aside, 1);
    EXPECT_EQ(save.roster(187)[offsetof(RosterEntry, hp)], 22);
    EXPECT_EQ(save.roster(190)[offsetof(RosterEntry, hp)], 11);
    EXPECT_EQ(save.roster(189)[0], 0);
    EXPECT_EQ(platform::load_le16(save.formation_monster(0, 0)), 190);
    EXPECT_EQ(platform::load_le16(save.formation_monster(0, 1)), 0xFFFF);
    EXPECT_EQ(platform::load_le16(save.formation_monster(0, 2)), 0xFFFF);
    EXPECT_EQ(platform::load_le16(save.formation_monster(1, 0)), 5);
    EXPECT_EQ(platform::load_le16(save.rank_monster(0, 0)), 187);
    EXPECT_EQ(platform::load_le16(save.rank_monster(0, 1)), 255);
    EXPECT_EQ(save.key(0), kImp);
    EXPECT_EQ(save.key(3), kDrake);
    EXPECT_EQ(save.key(2), 0u);
}

TEST_F(SaveNewMonsters, ASaveWithModsLoadsWithoutThemAndAnOldSaveHasNoKeys) {
    SaveData save;
    save.key(0, kDrake);
    save.roster(187)[0] = 3;
    platform::store_le16(save.roster(187) + offsetof(RosterEntry, hp), 4321);
    platform::store_le16(save.roster(187) + offsetof(RosterEntry, exp), 777);
    platform::store_le16(save.formation_monster(4, 2), 187);
    g_keys.clear();
    testing::internal::CaptureStdout();
    save_remap_new_monsters(save.bytes.data(), false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[save] new monsters: 0 moved to their current ids, 1 set aside (their mod is not installed), 0 given "
              "back (their mod is installed again), 0 given a new record\n");
    // Its id is emptied: a later mod at this id must not find the gone monster's HP or experience.
    EXPECT_EQ(std::vector<uint8_t>(save.roster(187), save.roster(188)), std::vector<uint8_t>(sizeof(RosterEntry), 0));
    EXPECT_EQ(platform::load_le16(save.formation_monster(4, 2)), 0xFFFF);

    // A version 1 save never stored keys: whatever it holds there is not a key, and a monster of the installed
    // mods that the save has no record of starts fresh.
    SaveData old;
    old.key(0, kDrake);
    old.roster(187)[0] = 3;
    g_keys = {kDrake};
    testing::internal::CaptureStdout();
    const NewMonsterRemap counts = save_remap_new_monsters(old.bytes.data(), true);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(counts.moved, 0);
    EXPECT_EQ(counts.given_new_record, 1);
    EXPECT_EQ(old.key(0), kDrake);
}

// A save loaded without a mod keeps that mod's monster aside: the player is told on
// screen, the game's own next save writes it as it stands, and a load of that save with
// the mod installed again gives the monster back whole, in its team's slot.
TEST_F(SaveNewMonsters, AMonsterOfAModNotInstalledIsKeptAsideAndGivenBackWhenItsModIs) {
    static std::vector<std::string> told;
    told.clear();
    port_.services.save_notice = [](const char* text) { told.push_back(text); };
    SaveData save;
    save.key(0, kDrake);
    uint8_t* drake = save.roster(187);
    drake[0] = 3;  // owned and seen
    platform::store_le16(drake + offsetof(RosterEntry, hp), 4321);
    platform::store_le16(drake + offsetof(RosterEntry, exp), 777);
    const std::vector<uint8_t> record(drake, drake + sizeof(RosterEntry));
    platform::store_le16(save.formation_monster(0, 0), 187);
    platform::store_le16(save.formation_monster(0, 1), 5);
    platform::store_le16(save.rank_monster(1, 2), 187);  // Drake in a rank entry's third place
    platform::store_le16(save.rank_monster(3, 0), 187);

    // Loaded with no mod: out of play, nothing of it owned, its key kept, and the player told.
    g_keys.clear();
    testing::internal::CaptureStdout();
    NewMonsterRemap counts = save_remap_new_monsters(save.bytes.data(), false);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(counts.set_aside, 1);
    EXPECT_EQ(platform::load_le16(save.formation_monster(0, 0)), 0xFFFF);
    EXPECT_EQ(platform::load_le16(save.rank_monster(1, 2)), 255) << "no rank place names an id out of play";
    EXPECT_EQ(told, (std::vector<std::string>{"1 new monster of a mod that is not installed is out of play (team 0's "
                                              "first): saves keep it, and a game loaded with the mod installed again "
                                              "gives it back."}));
    for (int32_t id = 187; id < 10000; ++id)
        EXPECT_EQ(save.roster(id)[0] & 1, 0) << "monster " << id << " is owned while its mod is not installed";

    // The game's own save with the mod still off, then a load with the mod back (now at 189).
    save_write_new_monster_keys(save.bytes.data());
    g_keys = {kImp, 0, kDrake};
    told.clear();
    testing::internal::CaptureStdout();
    counts = save_remap_new_monsters(save.bytes.data(), false);
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(counts.given_back, 1) << said;
    EXPECT_EQ(counts.given_new_record, 1) << "only the imp is new";
    EXPECT_EQ(std::vector<uint8_t>(save.roster(189), save.roster(190)), record) << "the drake comes back whole";
    EXPECT_EQ(platform::load_le16(save.formation_monster(0, 0)), 189) << "in its team's slot";
    EXPECT_EQ(platform::load_le16(save.formation_monster(0, 1)), 5);
    EXPECT_EQ(platform::load_le16(save.rank_monster(1, 2)), 189) << "and in its rank places";
    EXPECT_EQ(platform::load_le16(save.rank_monster(3, 0)), 189);
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(save.key(2), kDrake);
    EXPECT_EQ(save.key(kNewMonsterCount - 1), 0u) << "nothing is aside any more";

    // Given back where its slot was taken meanwhile: the team's first empty slot.
    SaveData taken;
    taken.key(0, kDrake);
    taken.roster(187)[0] = 3;
    platform::store_le16(taken.formation_monster(2, 0), 187);
    platform::store_le16(taken.formation_monster(2, 1), 0xFFFF);
    platform::store_le16(taken.formation_monster(2, 2), 0xFFFF);
    g_keys.clear();
    testing::internal::CaptureStdout();
    save_remap_new_monsters(taken.bytes.data(), false);
    platform::store_le16(taken.formation_monster(2, 0), 7);
    g_keys = {kDrake};
    save_remap_new_monsters(taken.bytes.data(), false);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(platform::load_le16(taken.formation_monster(2, 0)), 7);
    EXPECT_EQ(platform::load_le16(taken.formation_monster(2, 1)), 187);

    // Given back to a team filled meanwhile: owned, in no team, and the team as it is.
    SaveData full;
    full.key(0, kDrake);
    full.roster(187)[0] = 3 | 2 << 2;  // owned and seen, in team 2
    platform::store_le16(full.formation_monster(2, 0), 187);
    g_keys.clear();
    testing::internal::CaptureStdout();
    save_remap_new_monsters(full.bytes.data(), false);
    for (int32_t slot = 0; slot < 3; ++slot) platform::store_le16(full.formation_monster(2, slot), uint16_t(7 + slot));
    g_keys = {kDrake};
    save_remap_new_monsters(full.bytes.data(), false);
    testing::internal::GetCapturedStdout();
    for (int32_t slot = 0; slot < 3; ++slot)
        EXPECT_EQ(platform::load_le16(full.formation_monster(2, slot)), 7 + slot);
    EXPECT_EQ(full.roster(187)[0], 3 | 10 << 2) << "owned and seen, in no team";
}

}  // namespace
