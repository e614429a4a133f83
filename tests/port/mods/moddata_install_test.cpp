// Installing merged mod data into the game's tables: edits applied in merged
// order, the disc's data put back first, and the refusals printed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/gamedata/dol_tables.h"
#include "port/core/src/gamedata/events.h"
#include "port/core/src/gamedata/textbank.h"
#include "port/src/mods/game_data.h"
#include "port/src/mods/mod_data.h"
#include "port/src/mods/mod_data_folder.h"
#include "port/src/mods/mod_data_merge.h"
#include "port/src/mods/moddata_install.h"
#include "port/src/mods/new_monsters.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/save_ctx.h"
#include "tests/support/mod_folder.h"
#include "tools/testdisc/test_disc.h"

namespace {

// What every install prints for the stories when no mod adds a mission to them.
const std::string kNoNewMissions =
    "[mods] story 0 has 0 new mission(s) after its 22 retail ones; its ending is now mission 23\n"
    "[mods] story 1 has 0 new mission(s) after its 21 retail ones; its ending is now mission 22\n"
    "[mods] story 2 has 0 new mission(s) after its 10 retail ones; its ending is now mission 11\n";

// Decodes a message through the same text bank the game uses and gives an empty string when the
// conversion fails. Tests can then compare two messages as plain strings, whether their words come
// from the disc or from a mod.
std::string message_text(int32_t id) {
    char text[512];
    return textbank_to_text(id, text, sizeof text, nullptr) ? text : "";
}

// The tables the event player reads: the offsets, then the commands.
std::vector<uint8_t> installed_events() {
    // The offset table holds 256 entries of two bytes each, so the first 512 bytes of the result
    // are offsets and the commands follow. Joining both parts lets a single comparison notice a
    // change in either.
    const auto* offsets = reinterpret_cast<const uint8_t*>(events_installed_offsets());
    std::vector<uint8_t> bytes(offsets, offsets + 256 * sizeof(uint16_t));
    bytes.insert(bytes.end(), events_installed_commands(), events_installed_commands() + kEventsInstalledCommands);
    return bytes;
}

// The installed tables are globals, so one test's edits would reach the next. The disc image is
// read once for the suite, and after each test the tables are put back. A test may therefore take
// whatever it finds in them at its start as the disc's own values.
class ModDataInstall : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The vector is static, so the image stays allocated until the program ends, whether or
        // not the readers keep pointers into it.
        static const std::vector<uint8_t> dol = testdisc::build_main_dol();
        doldata_read_all(dol.data(), dol.size());
        events_read_image(dol.data(), dol.size());
        gamedata_init_once();
    }
    void TearDown() override {
        // This has to come before the frees below. moddata_installed() hands back the very pointer
        // that was installed, so freeing a set while it is installed would leave the game pointing
        // at released memory.
        moddata_install(nullptr);
        for (ModData* data : merged_) moddata_free(data);
    }
    // Merges the mods, each a folder name and its data file, in the order given.
    ModData* merge(const std::vector<std::pair<std::string, std::string>>& mods) {
        ModData* data = moddata_new();
        // The index counts up with the list and gives each mod its place in the load order: the
        // first pair is 0, the second 1. Where two mods set the same value, the higher index wins.
        int32_t index = 0;
        for (const auto& [name, toml] : mods) {
            // The data file has the same name for each mod, which is why the expected messages
            // below speak of edits.toml.
            mods_.put(name + "/data/edits.toml", toml);
            ModDataFolder* folder = moddata_load_folder((mods_.path() + "/" + name).c_str(), nullptr, nullptr);
            // An ASSERT cannot be used here, since it returns without a value and this helper
            // returns a pointer.
            EXPECT_NE(folder, nullptr) << name;
            moddata_merge_all(data, folder, name.c_str(), index++, nullptr, nullptr);
            // The folder is gone before the caller installs anything, so the merged set has to
            // stand on its own from here on.
            moddata_folder_free(folder);
        }
        // The fixture owns the set from here. A test must not free it, and it stays valid when
        // another set is installed over it.
        merged_.push_back(data);
        return data;
    }
    test_support::ModsFolder mods_;
    std::vector<ModData*> merged_;
};

TEST_F(ModDataInstall, AppliesEditsInLoadOrderAndInstallingNoneRestoresTheDisc) {
    // Installing writes into these tables in place, so the disc's values have to be copied before
    // the first install.
    const uint16_t disc_atk = game_monster_defs[5].base_atk;
    const uint16_t disc_hp = game_monster_defs[6].base_hp;
    const std::string disc_text = message_text(183);
    // Both mods set monster 5's attack and message 183, so there the later one wins with 901 and
    // 'Late'. Only the first sets monster 6's hit points, and that 77 must survive the merge.
    ModData* data = merge({{"early", "[monster.5]\nbase_atk = 900\n[monster.6]\nbase_hp = 77\n[text]\n183 = 'Early'\n"},
                           {"late", "[monster.5]\nbase_atk = 901\n[text]\n183 = 'Late'\n"}});
    moddata_install(data);
    EXPECT_EQ(moddata_installed(), data);
    EXPECT_EQ(game_monster_defs[5].base_atk, 901);
    EXPECT_EQ(game_monster_defs[6].base_hp, 77);
    EXPECT_EQ(message_text(183), "Late");

    // A second set starts from the disc's data: what the first changed and the second does not is gone.
    ModData* other = merge({{"other", "[monster.6]\nbase_def = 12\n"}});
    moddata_install(other);
    EXPECT_EQ(game_monster_defs[5].base_atk, disc_atk);
    EXPECT_EQ(game_monster_defs[6].base_hp, disc_hp);
    EXPECT_EQ(message_text(183), disc_text);

    moddata_install(nullptr);
    EXPECT_EQ(moddata_installed(), nullptr);
    // The disc's defence value was not saved, so this only shows that the edit's 12 is gone.
    EXPECT_NE(game_monster_defs[6].base_def, 12);
}

TEST_F(ModDataInstall, RefusesAUnitMonsterThatNoModDefinesAndKeepsTheRest) {
    const uint16_t disc_id = game_start_units[0].monster[0].id;
    // Three ids, three outcomes: 200 lies in the range of new monsters but nobody defines it, 12
    // is a roster monster, and 255 is accepted although no mod defines it. One refused member must
    // not take its neighbours down with it.
    ModData* data = merge({{"units", "[start_unit.0.0]\nmonster.0.id = 200\nmonster.1.id = 12\nmonster.2.id = 255\n"}});
    testing::internal::CaptureStdout();
    moddata_install(data);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "[mods] start_unit.0.0.monster.0.id = 200 (edits.toml line 2): no installed mod defines a new "
                   "monster with id 200; not applied\n" +
                       kNoNewMissions);
    EXPECT_EQ(game_start_units[0].monster[0].id, disc_id);
    EXPECT_EQ(game_start_units[0].monster[1].id, 12);
    EXPECT_EQ(game_start_units[0].monster[2].id, 255);
}

TEST_F(ModDataInstall, AnEventBlockThatFailsItsCheckLeavesTheDiscScripts) {
    const std::vector<uint8_t> disc = installed_events();
    ModData* data = moddata_new();
    // This set is not made by merge(), so it has to be handed to the fixture here or nothing would
    // free it.
    merged_.push_back(data);
    ModDataItem item;
    // The item is put straight into the merged list, so the bad block meets the check made at
    // install time without passing through the folder loader first.
    item.edit.kind = kEditEvents;
    item.edit.bytes.assign(40, 0xEE);
    item.edit.file = "events.bin";
    item.mod = 0;
    item.mod_name = "broken";
    data->items.push_back(item);
    testing::internal::CaptureStdout();
    moddata_install(data);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[mods] events.bin does not pass the event script check and is not applied\n" + kNoNewMissions);
    EXPECT_EQ(installed_events(), disc);
}

TEST_F(ModDataInstall, NewMonstersGetIdsRecordsAndTextsOfTheirOwn) {
    // Covers each way to get or lose an id. drake and imp ask for none and get the first free
    // ones, 187 and 188; giant asks for 240. bad wants a reserved id, lost has no donor, and
    // giant2 comes second for 240. Unlike an edited value, an id stays with the first mod that
    // takes it.
    ModData* data = merge({{"beasts", "[new_monster.drake]\ndonor = 6\nbase_atk = 1200\nname = 'Drake'\n"
                                      "[new_monster.imp]\ndonor = 2\n"
                                      "[new_monster.giant]\ndonor = 3\nid = 240\n"
                                      "[new_monster.bad]\ndonor = 4\nid = 255\n"
                                      "[new_monster.lost]\nbase_hp = 5\n"
                                      "[start_unit.0.0]\nmonster.0.id = 188\n"},
                           {"late", "[new_monster.giant2]\ndonor = 1\nid = 240\n"}});
    testing::internal::CaptureStdout();
    moddata_install(data);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[mods] new_monster.bad (\"beasts\"): id 255 is a reserved id; this one is not added\n"),
              std::string::npos) << out;
    EXPECT_NE(out.find("[mods] new_monster.giant2 (\"late\"): id 240 is taken by another new monster; this one is not "
                       "added\n"),
              std::string::npos) << out;
    EXPECT_NE(out.find("[mods] new_monster.lost (\"beasts\", edits.toml line 14): no mod gives it a donor, so it is not "
                       "added and its entries are ignored\n"),
              std::string::npos) << out;
    EXPECT_NE(out.find("[mods] new monster 187 (0xBB) \"drake\" from \"beasts\": donor 6, card number "),
              std::string::npos) << out;
    // The start unit names 188, an id nobody wrote down but which imp receives. It must count as
    // defined, so ids have to be handed out before unit edits are checked.
    EXPECT_EQ(out.find("no installed mod defines"), std::string::npos) << out;

    EXPECT_EQ(newmon_count(), 3);
    EXPECT_EQ(newmon_find("drake"), 187);
    EXPECT_EQ(newmon_find("imp"), 188);
    EXPECT_EQ(newmon_find("giant"), 240);
    EXPECT_EQ(newmon_find("lost"), -1);
    EXPECT_EQ(game_monster_defs[187].base_atk, 1200);
    EXPECT_EQ(monster_def_get(187), &game_monster_defs[187]);
    // 189 lies between imp's 188 and giant's 240 and belongs to nobody, so the lookup gives null
    // although the table has a slot there.
    EXPECT_EQ(monster_def_get(189), nullptr);
    // drake sets only its attack, so its hit points must be those of donor 6.
    EXPECT_EQ(game_monster_defs[187].base_hp, game_monster_defs[6].base_hp);
    EXPECT_EQ(monster_card_numbers[188], monster_card_numbers[2]);
    EXPECT_EQ(game_start_units[0].monster[0].id, 188);
    EXPECT_EQ(message_text(newmon_text_message(187, 0)), "Drake");
    // imp has no name of its own and shows its donor's, which is message 183 + 2 = 185.
    EXPECT_EQ(message_text(newmon_text_message(188, 0)), message_text(183 + 2));
    // Each new monster has a block of eight message ids. For 187 the block starts at 64040 + 1496
    // = 65536, and the id 183 + 187 = 370 is redirected there. Ids that are not a new monster's
    // own text pass through unchanged, as the next two checks show.
    EXPECT_EQ(newmon_text_id(187, 183 + 187), 64040 + 8 * 187);
    EXPECT_EQ(newmon_text_id(187, 12), 12);
    EXPECT_EQ(newmon_text_id(5, 183 + 5), 183 + 5);
    EXPECT_EQ(newmon_donor(240), 3);
    EXPECT_EQ(newmon_donor(7), 7);

    // A set without them: the ids are free again and a formation that still names one is emptied.
    save_ctx().formation[2].monster[1] = 188;
    save_ctx().rank[0].pair[0].monster = 240;
    testing::internal::CaptureStdout();
    moddata_install(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              kNoNewMissions +
                  "[mods] 2 formation or ranking entries named a new monster that no installed mod defines; emptied\n");
    EXPECT_EQ(save_ctx().formation[2].monster[1], 0xFFFF);
    EXPECT_EQ(save_ctx().rank[0].pair[0].monster, 255);
    EXPECT_EQ(newmon_count(), 0);
    // A slot without an owner goes back to zero attack and card number 9999, so nothing of drake
    // shows through.
    EXPECT_EQ(game_monster_defs[187].base_atk, 0);
    EXPECT_EQ(monster_card_numbers[187], 9999);
    EXPECT_EQ(monster_def_get(187), nullptr);
}

// A monster-table value of a new monster lands only in the ids that new monsters may have.
TEST_F(ModDataInstall, ANewMonsterValueOutsideTheNewIdsIsIgnored) {
    TomlValue value;
    value.kind = kTomlInteger;
    value.integer = 777;
    ModDataEditList edits;
    char error[200];
    ASSERT_EQ(moddata_add_entry("new_monster.imp", "base_hp", value, &edits, error, sizeof error), 1) << error;
    ASSERT_EQ(edits.size(), 1u);
    const uint16_t disc_hp = game_monster_defs[186].base_hp;
    // 186 is one below the first new id. The refusal shows both in the result 0 and in the table
    // value staying as it was.
    EXPECT_EQ(moddata_apply_new_monster_value(edits[0], 186), 0);
    EXPECT_EQ(game_monster_defs[186].base_hp, disc_hp) << "a monster of the disc";
    EXPECT_EQ(moddata_apply_new_monster_value(edits[0], 10000), 0) << "past the monster table";
    // 9999 is the last id a new monster may have, so together with 10000 above this pins the upper
    // bound exactly.
    EXPECT_EQ(moddata_apply_new_monster_value(edits[0], 9999), 1);
    EXPECT_EQ(game_monster_defs[9999].base_hp, 777);
}

// The registry is global and this test has no fixture to tidy up, so it resets the registry at
// both ends.
TEST(NewMonsterRegistry, RefusesBadKeysDonorsAndIdsWithTheirReasons) {
    newmon_reset();
    struct Case {
        const char* key;
        int32_t donor;
        int32_t id;
        const char* reason;
    };
    // Each row breaks one rule, and the numeric limits are tried right at the edge: donor 177
    // against a last roster id of 176, id 186 against a first new id of 187. An id of -1 asks for
    // the next free one.
    const Case cases[] = {
        {"a.b", 1, -1, "a monster key is made of letters, digits, '_' and '-' (\"a.b\" has '.')"},
        {"", 1, -1, "a monster key has 1 to 47 characters"},
        {"imp", 177, -1, "new_monster.imp: donor 177 is not a roster monster (0 to 176)"},
        {"imp", 1, 186, "new_monster.imp: id 186 is outside the ids of new monsters (187 to 9999)"},
        {"imp", 1, 439, "new_monster.imp: id 439 is a reserved id"},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so a refusal that wrote no reason would be compared as an empty
        // string and fail.
        char reason[300] = {};
        EXPECT_EQ(newmon_register(c.key, c.donor, c.id, "m", reason, sizeof reason), -1) << c.key;
        EXPECT_STREQ(reason, c.reason);
    }
    char reason[300] = {};
    // The refused attempts above used the key imp as well. This succeeds only if a refusal leaves
    // no trace in the registry.
    EXPECT_EQ(newmon_register("imp", 1, 187, "m", reason, sizeof reason), 187);
    EXPECT_EQ(newmon_register("ogre", 1, 187, "m", reason, sizeof reason), -1);
    EXPECT_STREQ(reason, "new_monster.ogre: id 187 is taken by new_monster.imp");
    EXPECT_EQ(newmon_register("imp", 2, -1, "m", reason, sizeof reason), -1);
    EXPECT_STREQ(reason, "new_monster.imp is defined twice");
    // ogre was refused a moment ago for wanting 187. Asking for any id, it gets the next free one,
    // 188, and its index counts from the first new id: 188 - 187 = 1.
    EXPECT_EQ(newmon_register("ogre", 1, -1, "m", reason, sizeof reason), 188);
    EXPECT_EQ(newmon_index_find(newmon_key_hash("ogre")), 188 - 187);
    newmon_reset();
}

}  // namespace
