// New missions of mods: their entries and scripts, the slots and names the game
// asks about, and saves that stand on new missions loaded with other mods.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/map/map_state.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/game/state/scene_requests.h"
#include "port/core/src/gamedata/dol_tables.h"
#include "port/core/src/gamedata/events.h"
#include "port/core/src/gamedata/textbank.h"
#include "port/src/mods/game_data.h"
#include "port/src/mods/data_dump.h"
#include "port/src/mods/mod_catalog.h"
#include "port/src/mods/mod_data_merge.h"
#include "port/src/mods/mod_install.h"
#include "port/src/mods/mod_set.h"
#include "port/src/mods/mods_services.h"
#include "port/src/mods/new_missions.h"
#include "port/src/settings/mods_settings.h"
#include "port/src/settings/settings.h"
#include "port/src/system/os_services.h"
#include "tests/support/mod_folder.h"
#include "tests/support/run_program.h"
#include "tools/testdisc/test_disc.h"

namespace {

// Exactly kMissionScriptBytes (16688) zero bytes. The tests look at sizes, names and entries of a
// mission and not at its script's contents, so one blank script can stand for several missions.
const std::string kScript(kMissionScriptBytes, '\0');

// Tests share the game tables, which are read once for the suite, while each test gets a mods
// folder of its own in mods_. The installed set and the game state are global, so a test that
// changes scene, mission, map flags or settings has to put them back itself.
class NewMissions : public ::testing::Test {
protected:
    // Builds the test disc's main.dol image and reads the tables and events from it before
    // gamedata_init_once. The image is static, so its bytes outlive this function.
    static void SetUpTestSuite() {
        static const std::vector<uint8_t> dol = testdisc::build_main_dol();
        doldata_read_all(dol.data(), dol.size());
        events_read_image(dol.data(), dol.size());
        gamedata_init_once();
    }
    // Installing no set takes the new missions out again. Otherwise the longer mission counts
    // would reach the next test, and ASaveBeyondTheInstalledMissionsIsClamped relies on the retail
    // ones.
    void TearDown() override { mods_install(nullptr); }
    // Scans the folder and installs every mod in it; the output printed meanwhile.
    std::string install(ModSet** out = nullptr) {
        // The capture starts before the scan, so that messages of scanning, resolving and
        // installing land in one string, whichever step prints them.
        testing::internal::CaptureStdout();
        ModCatalog* catalog = mods_scan(mods_.path().c_str());
        ModSet* set = mods_resolve(catalog, "", "", 1);
        mods_install(set);
        if (out) *out = set;
        return testing::internal::GetCapturedStdout();
    }
    // Gives the script name the game ends up asking for. The name is first built from the story's
    // letter and the slot plus one, so story 0, slot 22 gives "a23.lsc"; mission_script_name may
    // then rewrite it in place. The 32 bytes leave room for the longer "newmission/a23.lsc".
    static std::string name_of(int32_t story, int32_t slot) {
        char name[32];
        std::snprintf(name, sizeof name, "%c%02d.lsc", mission_letter(story), slot + 1);
        mission_script_name(story, slot, name, sizeof name);
        return name;
    }
    test_support::ModsFolder mods_;
};

// Slots count from 0 and mission names from 1: slot 22 of story 0 is mission a23. The story has 22
// retail missions in slots 0 to 21 and its ending after them, so slot 22 is the first a mod can
// add.
TEST_F(NewMissions, ScriptsBecomeMissionsAfterTheRetailOnesAndTheEndingMoves) {
    mods_.put("tales/m1.lsc", kScript);
    // The capital M is deliberate: this mission gets no key of its own, and the key made from its
    // folder and file name is expected in lower case, "tales/m2.lsc".
    mods_.put("tales/M2.lsc", kScript);
    mods_.put("tales/m4.lsc", kScript);
    // One of the wrong size, to be refused: a script needs exactly 16688 bytes.
    mods_.put("tales/short.lsc", std::string(100, '\0'));
    mods_.put("tales/data/missions.toml", "[mission.0.22]\nscript = 'm1.lsc'\nkey = 'first'\ntitle = 'The Bog'\n"
                                          "icon.20.image = 3\nicon.20.x = 300\nicon.20.y = 200\n"
                                          "[mission.0.23]\nscript = 'M2.lsc'\n"
                                          "[mission.0.25]\nscript = 'm4.lsc'\n"
                                          "[mission.1.21]\nscript = 'short.lsc'\n"
                                          "[mission.0.3]\nkey = 'x'\n"
                                          "[mission.lumo.11]\nscript = 'm4.lsc'\n");
    ModSet* set = nullptr;
    const std::string out = install(&set);
    EXPECT_NE(out.find("[mods] mission a23 (new, from \"tales\"): key \"first\"\n"), std::string::npos) << out;
    EXPECT_NE(out.find("[mods] mission a24 (new, from \"tales\"): key \"tales/m2.lsc\"\n"), std::string::npos) << out;
    EXPECT_NE(out.find("[mods] story 0 has 2 new mission(s) after its 22 retail ones; its ending is now mission 25\n"),
              std::string::npos)
        << out;
    // Every story has its line, also one that gained nothing.
    EXPECT_NE(out.find("[mods] story 1 has 0 new mission(s) after its 21 retail ones; its ending is now mission 22\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("[mods] story 2 has 0 new mission(s) after its 10 retail ones; its ending is now mission 11\n"),
              std::string::npos)
        << out;
    // New missions have to follow each other without a gap. Slots 22 and 23 have scripts and slot
    // 24 has none, so the entry for slot 25 (a26) is dropped and the story stays at two new
    // missions. This is reported among the set's conflicts, so it is looked for there.
    bool gap = false;
    for (const std::string& c : set->conflicts)
        gap = gap || c.find("mission.0.25.script (\"tales\", missions.toml line 11): mission a26 is not added, nor any "
                            "of its other entries: Azmer's story's new missions end at a24 (no script for a25)") !=
                         std::string::npos;
    EXPECT_TRUE(gap);
    // Lumo's story has 10 retail missions, so its first new one would be slot 10 (l11). Slot 11
    // (l12) therefore has nothing to follow.
    bool none_before = false;
    for (const std::string& c : set->conflicts)
        none_before = none_before ||
                      c.find("mission.lumo.11.script (\"tales\", missions.toml line 17): mission l12 is not added, nor "
                             "any of its other entries: Lumo's story has no new mission before it (no script for "
                             "l11)") != std::string::npos;
    EXPECT_TRUE(none_before) << "a story without new missions says so in the same names";
    // Refused entries are looked for in the printed output, unlike the two gaps above, which were
    // found in the set's conflicts.
    const auto has = [&](const std::string& part) { return out.find(part) != std::string::npos; };
    EXPECT_TRUE(has("[mods] tales: refused: data/missions.toml line 13: mission.1.21.script: short.lsc has 100 bytes; a mission script has "
                    "exactly 16688 (0x4130)"));
    // Slot 3 is a retail mission (a04), where a key has no meaning. The message names what a mod
    // can use instead: a replacement file and the title's message number.
    EXPECT_TRUE(has("mission.0.3.key: only a new mission (22 and up in story 0) has a key; a retail mission's script is "
                    "replaced as a whole file (files/a04.lsc) and its title is message 0x65B ([text])"));

    // Only a23 and a24 count. The dropped a26 and the refused short script of story 1 leave no
    // trace in the counts, and game_mission_counts goes from 22 to 24.
    EXPECT_EQ(new_missions_installed_count(0), 2);
    EXPECT_EQ(new_missions_installed_count(1), 0);
    EXPECT_EQ(game_mission_counts[0], 24);
    EXPECT_EQ(name_of(0, 22), "newmission/a23.lsc");
    EXPECT_EQ(name_of(0, 23), "newmission/a24.lsc");
    // The ending moves from slot 22 to slot 24 but keeps its retail script name, a23.lsc. That is
    // why the new mission in slot 22 is served under newmission/: both would otherwise ask for the
    // same file.
    EXPECT_EQ(name_of(0, 24), "a23.lsc");
    EXPECT_EQ(name_of(0, 21), "a22.lsc");
    EXPECT_EQ(name_of(1, 21), "v22.lsc");
    EXPECT_EQ(mods_file_override_size("newmission/a23.lsc"), kMissionScriptBytes);
    // A size of -1 means that no installed mod serves the name; there is no new mission a25.
    EXPECT_EQ(mods_file_override_size("newmission/a25.lsc"), -1);
    // The ending is the slot right after the last mission: 22 retail and 2 new ones put it at slot
    // 24, while story 1 gained nothing and keeps it at slot 21. The ending itself does not count
    // as a new mission.
    EXPECT_TRUE(mission_is_ending(0, 24));
    EXPECT_TRUE(mission_is_ending(1, 21));
    EXPECT_TRUE(mission_is_new(0, 23));
    EXPECT_FALSE(mission_is_new(0, 24));
    // A new mission has a title message of its own, 5335 for the first one of story 0. For a
    // retail slot the number passed in comes back unchanged.
    EXPECT_EQ(mission_title_id(0, 22, 1), 5335);
    EXPECT_EQ(mission_title_id(0, 5, 1629), 1629);
    char title[64];
    ASSERT_GT(textbank_to_text(5335, title, sizeof title, nullptr), 0u);
    EXPECT_STREQ(title, "The Bog");
    int32_t x = 0, y = 0, image = 0;
    EXPECT_EQ(mission_new_icon(0, 22, 20, &x, &y, &image), 1);
    // Checks three values at once by packing them into one number: 300 * 10000 + 200 * 10 + 3 =
    // 3002003.
    EXPECT_EQ(x * 10000 + y * 10 + image, 3002003);
    // The mod places icon 20 only, so asking for icon 21 gives 0.
    EXPECT_EQ(mission_new_icon(0, 22, 21, &x, &y, &image), 0);

    // Taking the set out must undo the whole change: the count is 22 again, and slot 22 is once
    // more the ending with its plain retail name.
    mods_install(nullptr);
    EXPECT_EQ(new_missions_installed_count(0), 0);
    EXPECT_EQ(game_mission_counts[0], 22);
    EXPECT_EQ(name_of(0, 22), "a23.lsc");
}

// Two mods that each add a first new mission to a story both number it 22: the later one's
// mission is played whole, never its script with the earlier one's enemies, and one line says
// so; its enemy routes go with it, named by its code or by its key. A mod that changes a member
// of the mission without a script of its own changes it.
TEST_F(NewMissions, TwoModsNumberingTheSameMissionGiveTheLaterOneWhole) {
    mods_.put("bog/b.lsc", kScript);
    // The two routes name the same mission in different ways, by its code a23 and by its key bog.
    // Both have to be recognised as belonging to bog's mission and go when marsh replaces it.
    mods_.put("bog/data/bog.toml", "[mission.azmer.22]\nscript = 'b.lsc'\nkey = 'bog'\ntitle = 'The Bog'\n"
                                   "deploy_max = 3\nenemy.1.marshal = 2\nicon.20.image = 3\nicon.20.x = 300\n"
                                   "[enemy_route.a23.1]\nroute.0.points = [[300, 300]]\n"
                                   "[enemy_route.bog.2]\nroute.0.points = [[310, 300]]\n");
    mods_.put("marsh/m.lsc", kScript);
    mods_.put("marsh/data/marsh.toml", "[mission.azmer.22]\nscript = 'm.lsc'\nkey = 'marsh'\ntitle = 'The Marsh'\n"
                                       "enemy.0.marshal = 1\n");
    // This section has no script, so it does not make a mission. It amends the one standing in
    // slot 22 by then, which is marsh's.
    mods_.put("tweak/data/tweak.toml", "[mission.azmer.22]\nenemy.0.marshal_level = 7\n");
    // Slot 22 has values in the tables even before a mod is installed. They are read here so that
    // the checks below can show that the members bog had set are back at them.
    int64_t deploy_before = -1, marshal_before = -1;
    ASSERT_TRUE(moddata_read_path("mission.0.22.deploy_max", &deploy_before, nullptr));
    ASSERT_TRUE(moddata_read_path("mission.0.22.enemy.1.marshal", &marshal_before, nullptr));
    ModSet* set = nullptr;
    const std::string out = install(&set);
    EXPECT_NE(out.find("[mods] mission a23 (new, from \"marsh\"): key \"marsh\"\n"), std::string::npos) << out;
    // Keeps the conflicts that speak of a mission or of its title, message 5335. Comparing the
    // whole list then proves that the replacement is told in one line, with no further line for
    // the title or for single members.
    std::vector<std::string> about;
    for (const std::string& c : set->conflicts)
        if (c.find("mission") != std::string::npos || c.find("text.5335") != std::string::npos) about.push_back(c);
    EXPECT_EQ(about, (std::vector<std::string>{
                         "mission.azmer.22: \"marsh\" (marsh.toml line 2) replaces the whole new mission a23 of "
                         "\"bog\": none of its 9 entries is used"}));
    // Being replaced is not an error: bog is still accepted as a mod, and only its mission is left
    // out.
    EXPECT_EQ(out.find("[mods] bog: refused"), std::string::npos) << out;
    int64_t value = -1;
    ASSERT_TRUE(moddata_read_path("mission.0.22.deploy_max", &value, nullptr));
    EXPECT_EQ(value, deploy_before) << "bog's deploy_max is gone";
    ASSERT_TRUE(moddata_read_path("mission.0.22.enemy.1.marshal", &value, nullptr));
    EXPECT_EQ(value, marshal_before) << "bog's enemy unit is gone";
    ASSERT_TRUE(moddata_read_path("mission.0.22.enemy.0.marshal", &value, nullptr));
    EXPECT_EQ(value, 1);
    ASSERT_TRUE(moddata_read_path("mission.0.22.enemy.0.marshal_level", &value, nullptr));
    EXPECT_EQ(value, 7) << "a change of marsh's mission by a later mod stays";
    // marsh places no icon, so a 1 here would mean that bog's icon 20 had outlived its mission.
    // Only the return value matters, so no places for the position and image are given.
    EXPECT_EQ(mission_new_icon(0, 22, 20, nullptr, nullptr, nullptr), 0);
    char title[64];
    ASSERT_GT(textbank_to_text(5335, title, sizeof title, nullptr), 0u);
    EXPECT_STREQ(title, "The Marsh");
    // The callback has no captures and gets the counter through the context pointer. The count is
    // over the merged data of the set, so it would find a route under either way of naming the
    // mission.
    int32_t routes = 0;
    moddata_items_of_kind(set->data.get(), kEditEnemyRoute,
                          [](void* n, const ModDataEdit&, int32_t, const char*) { ++*static_cast<int32_t*>(n); }, &routes);
    EXPECT_EQ(routes, 0) << "bog's enemy routes are its mission's";

    // The dump says where each part of the mission comes from.
    test_support::TempDir dir;
    // The printed text has to begin with the "wrote" line, hence the position 0: no warning may
    // come before it.
    ASSERT_EQ(test_support::capture_stdout([&] { EXPECT_EQ(moddata_dump_new_content(dir.path().c_str()), 1); })
                  .find("[mods] wrote "),
              0u);
    const std::string dump = test_support::read_text_file(dir.file("new_content.toml"));
    EXPECT_NE(dump.find("[mission.azmer.22]\n# mission a23, from the mod \"marsh\", served as newmission/a23.lsc\n"),
              std::string::npos)
        << dump;
    EXPECT_NE(dump.find("# changed by the mod \"tweak\": mission.azmer.22.enemy.0.marshal_level\n"), std::string::npos)
        << dump;
    // A replaced mission leaves nothing in the dump, not even the name of the mod it came from.
    EXPECT_EQ(dump.find("bog"), std::string::npos) << dump;
}

// A save as save_mission_check sees it: the block that holds the mission marker, and the saved
// bytes of a SaveCtx. Both start as zeros, which is a save without a marker until
// save_mission_marker_write fills the prefix.
struct SaveImage {
    std::vector<uint8_t> prefix = std::vector<uint8_t>(kMissionMarkerBlockBytes, 0);
    std::vector<uint8_t> data = std::vector<uint8_t>(kSaveCtxSavedBytes, 0);
    // Sets the position by writing single bytes at the offsets of SaveCtx, so values have to fit
    // in a byte. cleared is a mask with one bit for each story: story 2 cleared writes 1 << 2 = 4,
    // and an uncleared save writes 0. The marker is not touched; a test that needs one writes it
    // afterwards.
    void at(int32_t story, int32_t mission, bool cleared = false) {
        data[offsetof(SaveCtx, story)] = static_cast<uint8_t>(story);
        data[offsetof(SaveCtx, mission)] = static_cast<uint8_t>(mission);
        data[offsetof(SaveCtx, cleared)] = static_cast<uint8_t>(cleared ? 1 << story : 0);
    }
    // save_mission_check corrects the position inside the data itself, so tests read it back from
    // the same bytes.
    int32_t mission() const { return data[offsetof(SaveCtx, mission)]; }
};


// A script the scan cannot read is no mission: the game could not load it either.
TEST_F(NewMissions, AScriptThatCannotBeReadIsRefused) {
    const std::string locked = mods_.put("tales/locked.lsc", kScript);
    // The file stays in the folder with its right size, and only reading it fails. This tells the
    // case apart from a script that is absent or too short.
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    mods_.put("tales/data/missions.toml", "[mission.2.10]\nscript = 'locked.lsc'\n");
    std::string out;
    {
        // Has to be alive while install() scans the folder, hence the block around both. Some
        // users can read a file whatever its permissions say; for them the refusal cannot happen,
        // and the test is skipped.
        const OsPermissionsHold as_a_player;
        if (!as_a_player.holds()) GTEST_SKIP() << "this user reads files without read permission";
        out = install();
    }
    EXPECT_NE(out.find("[mods] tales: refused: data/missions.toml line 2: mission.2.10.script: cannot read locked.lsc; "
                       "without a script, mission l11 is not added, nor are the story's new missions after it\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(new_missions_installed_count(2), 0);
}
// A marker written with the save remembers which new missions it stood on by their keys. A save
// whose key is gone moves back to a place that still exists, and save_mission_check returns 1 when
// it moved the position and 0 when it did not.
TEST_F(NewMissions, ASaveOnANewMissionFollowsItsKeyOrFallsBack) {
    mods_.put("tales/m1.lsc", kScript);
    mods_.put("tales/m2.lsc", kScript);
    mods_.put("tales/data/missions.toml", "[mission.0.22]\nscript = 'm1.lsc'\nkey = 'one'\n"
                                          "[mission.0.23]\nscript = 'm2.lsc'\nkey = 'two'\n");
    install();
    SaveImage save;
    save.at(0, 23);
    // The marker describes the missions installed at this moment, so it has to be written after
    // install() and after the position is set.
    save_mission_marker_write(save.prefix.data(), save.data.data());
    EXPECT_EQ(save_mission_check(save.data.data(), save.prefix.data()), 0);
    EXPECT_EQ(save.mission(), 23);

    // The second mission's key changes: the save goes back to the first new mission.
    mods_.put("tales/data/missions.toml", "[mission.0.22]\nscript = 'm1.lsc'\nkey = 'one'\n"
                                          "[mission.0.23]\nscript = 'm2.lsc'\nkey = 'other'\n");
    // Installs over the earlier set, as if the player had changed mods between saving and loading.
    // The save and its marker still hold the key "two".
    install();
    testing::internal::CaptureStdout();
    EXPECT_EQ(save_mission_check(save.data.data(), save.prefix.data()), 1);
    const std::string out = testing::internal::GetCapturedStdout();
    // The message counts missions from 1 and the save from 0: mission 24 is slot 23, and the save
    // continues at mission 23, which is slot 22.
    EXPECT_NE(out.find("[save] The save is at mission 24 of Azmer's story, a new mission that the installed mods do not "
                       "have or have changed: it continues at mission 23\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(save.mission(), 22);

    // A damaged marker counts as none: the position is kept while it lies inside the installed missions.
    save.at(0, 23);
    save_mission_marker_write(save.prefix.data(), save.data.data());
    // One flipped bit makes the marker invalid. It must not be read as a list of other keys, which
    // would move the save; slot 23 exists with the two installed missions, so the save stays
    // there.
    save.prefix[20] ^= 1;
    EXPECT_EQ(save_mission_check(save.data.data(), save.prefix.data()), 0);
    EXPECT_EQ(save.mission(), 23);
}

// A save whose own mission still matches goes on there unchanged, and says that a new mission
// before it is another one now.
TEST_F(NewMissions, ASaveWhoseMissionMatchesSaysThatAnEarlierOneChanged) {
    mods_.put("tales/m1.lsc", kScript);
    mods_.put("tales/m2.lsc", kScript);
    mods_.put("tales/data/missions.toml", "[mission.0.22]\nscript = 'm1.lsc'\nkey = 'one'\n"
                                          "[mission.0.23]\nscript = 'm2.lsc'\nkey = 'two'\n");
    install();
    SaveImage save;
    save.at(0, 23);
    save_mission_marker_write(save.prefix.data(), save.data.data());
    // While the keys all match nothing is printed, so the message further down can only come from
    // the changed key.
    EXPECT_EQ(test_support::capture_stdout([&] { save_mission_check(save.data.data(), save.prefix.data()); }), "");
    // Only the first mission's key changes, from "one" to "uno". The save stands on the second,
    // whose key "two" still matches.
    mods_.put("tales/data/missions.toml", "[mission.0.22]\nscript = 'm1.lsc'\nkey = 'uno'\n"
                                          "[mission.0.23]\nscript = 'm2.lsc'\nkey = 'two'\n");
    install();
    // Starts at a value that is neither of the expected results, as the real one is set inside the
    // captured call.
    int changed = -1;
    const std::string said =
        "The save is at mission 24 of Azmer's story, which the installed mods still have; mission 23 before it is "
        "another one with them (a mod changed or replaced it): the save goes on at mission 24\n";
    // In the log, and on the screen as a notice.
    EXPECT_EQ(test_support::capture_stdout(
                  [&] { changed = save_mission_check(save.data.data(), save.prefix.data()); }),
              "[save] " + said + "[menu] notice: " + said);
    // The result is 0 in spite of the message: it tells whether the position was changed, not
    // whether something was said.
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(save.mission(), 23);
}

// Runs without mods. Story 2 has 10 missions in slots 0 to 9 and its ending in slot 10, so slot 30
// lies beyond both. No marker block is passed, which leaves only the range to judge by.
TEST_F(NewMissions, ASaveBeyondTheInstalledMissionsIsClamped) {
    SaveImage save;
    save.at(2, 30);
    testing::internal::CaptureStdout();
    EXPECT_EQ(save_mission_check(save.data.data(), nullptr), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[save] the save is at mission 31 of story 2, which has 10 mission(s) with the installed mods: it "
              "continues at the story's last mission\n");
    EXPECT_EQ(save.mission(), 9);
    // With the story cleared, the ending is a valid place too, so the same slot 30 goes back to 10
    // instead of 9.
    save.at(2, 30, true);
    testing::internal::CaptureStdout();
    save_mission_check(save.data.data(), nullptr);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(save.mission(), 10);
    // Slot 10 is the upper limit for a cleared story and is left alone.
    save.at(2, 10, true);
    EXPECT_EQ(save_mission_check(save.data.data(), nullptr), 0);
}

// mods_apply_mission_check compares the missions installed now with those a new set would bring,
// given as a count for each story and the hashes of their keys. It matters only while a mission is
// being played.
TEST_F(NewMissions, ApplyingASetThatDropsTheMissionBeingPlayedIsRefused) {
    mods_.put("tales/m1.lsc", kScript);
    mods_.put("tales/data/missions.toml", "[mission.0.22]\nscript = 'm1.lsc'\nkey = 'one'\n");
    install();
    save_set_story(0);
    save_set_mission(22);
    const int32_t none[3] = {0, 0, 0};
    const uint64_t no_hashes[3][kNewMissionsMax] = {};
    // Describes a set that still has the one new mission of story 0 under the same key, which is
    // the set installed now.
    int32_t same[3] = {1, 0, 0};
    uint64_t same_hashes[3][kNewMissionsMax] = {};
    same_hashes[0][0] = mission_key_hash("one");
    char text[300] = {};
    const int32_t saved_scene = game_state().scene_cur;
    game_state().scene_cur = 6;  // the map
    // Without new missions slot 22 would be the ending, so the mission in play would turn into it.
    EXPECT_EQ(mods_apply_mission_check(none, no_hashes, text, sizeof text), 0);
    EXPECT_STREQ(text, "Apply refused: the game is in mission 23 of Azmer's story, which this change turns into or out "
                       "of the story's ending. Return to the title screen, or restart the game.");
    EXPECT_EQ(mods_apply_mission_check(same, same_hashes, text, sizeof text), 1);
    // The count stays at one but the key differs, so slot 22 would hold another mission. This is
    // refused with a text of its own.
    same_hashes[0][0] = mission_key_hash("two");
    EXPECT_EQ(mods_apply_mission_check(same, same_hashes, text, sizeof text), 0);
    EXPECT_NE(std::string(text).find("which this change removes or replaces."), std::string::npos) << text;
    // On the title screen no mission is in play, so even the set without new missions passes.
    game_state().scene_cur = 2;  // the title screen
    EXPECT_EQ(mods_apply_mission_check(none, no_hashes, text, sizeof text), 1);
    game_state().scene_cur = saved_scene;
    save_set_mission(0);
}

// On a won mission's last screen (its reward window up on the map) the story goes on at the
// next mission: a change that turns that one into the ending is refused and says so.
TEST_F(NewMissions, ApplyingOnAWonMissionsRewardWindowKeepsTheNextMission) {
    mods_.put("tales/m1.lsc", kScript);
    mods_.put("tales/m2.lsc", kScript);
    mods_.put("tales/data/missions.toml",
              "[mission.0.22]\nscript = 'm1.lsc'\nkey = 'one'\n[mission.0.23]\nscript = 'm2.lsc'\nkey = 'two'\n");
    install();
    save_set_story(0);
    save_set_mission(22);
    // A set that keeps a23 and drops a24. With it slot 23 becomes the story's ending.
    const int32_t first_only[3] = {1, 0, 0};
    uint64_t first_hashes[3][kNewMissionsMax] = {};
    first_hashes[0][0] = mission_key_hash("one");
    const int32_t saved_scene = game_state().scene_cur;
    const uint32_t saved_flags = map_get_state().flags;
    game_state().scene_cur = kSceneMap;
    char text[300] = {};
    EXPECT_EQ(mods_apply_mission_check(first_only, first_hashes, text, sizeof text), 1)
        << "during the mission, a23 itself stays";
    // From here the next mission, slot 23, is the one that has to stay. The very same set that
    // passed a moment ago is now refused, as it would turn that slot into the ending.
    map_get_state().flags |= kMapMissionWon;
    EXPECT_EQ(mods_apply_mission_check(first_only, first_hashes, text, sizeof text), 0);
    EXPECT_STREQ(text, "Apply refused: mission 23 of Azmer's story is won and the game goes on at mission 24, which "
                       "this change turns into or out of the story's ending. Return to the title screen after the "
                       "mission, or restart the game.");
    const int32_t both[3] = {2, 0, 0};
    uint64_t both_hashes[3][kNewMissionsMax] = {};
    both_hashes[0][0] = mission_key_hash("one");
    both_hashes[0][1] = mission_key_hash("two");
    // The mission is still won, but this set keeps both a23 and a24, so the story goes on as
    // before.
    EXPECT_EQ(mods_apply_mission_check(both, both_hashes, text, sizeof text), 1);
    map_get_state().flags = saved_flags;
    game_state().scene_cur = saved_scene;
    save_set_mission(0);
}

// Apply as the Mods page makes it, on the map of a23 before it is won: a set that leaves out
// a24 makes a24 the story's ending. It is allowed, and its notice text and the console say
// that the story now ends after this mission.
TEST_F(NewMissions, ApplyOnAMapThatMakesTheNextMissionTheEndingSaysSo) {
    // The two missions come from separate mods, so that disabling "two" drops a24 alone and leaves
    // a23 without a gap before it.
    mods_.put("one/m1.lsc", kScript);
    mods_.put("one/data/m.toml", "[mission.0.22]\nscript = 'm1.lsc'\nkey = 'one'\n");
    mods_.put("two/m2.lsc", kScript);
    mods_.put("two/data/m.toml", "[mission.0.23]\nscript = 'm2.lsc'\nkey = 'two'\n");
    settings_clear();
    mods_register_settings();
    settings_set_string("mods.dir", mods_.path().c_str());
    const int32_t saved_scene = game_state().scene_cur;
    const uint32_t saved_flags = map_get_state().flags;
    // The title screen lets the first Apply through without a mission in play.
    game_state().scene_cur = kSceneTitle;
    char text[300] = {};
    test_support::capture_stdout([&] {
        mods_shutdown();
        ASSERT_EQ(mods_apply(text, sizeof text), 1) << text;
    });
    // An ASSERT inside the lambda above leaves only the lambda. This one stops the test itself if
    // the first Apply did not bring in both missions.
    ASSERT_EQ(new_missions_installed_count(0), 2);
    save_set_story(0);
    save_set_mission(22);
    game_state().scene_cur = kSceneMap;
    // The mission must not count as won here; otherwise the game would go on at slot 23 and the
    // Apply would be refused instead of giving a notice.
    map_get_state().flags &= ~kMapMissionWon;
    settings_set_string("mods.disabled", "two");
    const std::string said = test_support::capture_stdout([&] { EXPECT_EQ(mods_apply(text, sizeof text), 1) << text; });
    EXPECT_EQ(new_missions_installed_count(0), 1);
    const char kSaid[] = "The story now ends after this mission (mission 24 of Azmer's story is its ending now).";
    EXPECT_STREQ(text, kSaid);
    EXPECT_NE(said.find(std::string("[mods] applied: ") + kSaid + "\n"), std::string::npos) << said;
    // Applying the same set again changes nothing of the story, and says nothing of it.
    test_support::capture_stdout([&] { EXPECT_EQ(mods_apply(text, sizeof text), 1); });
    // The text has to be emptied by the second Apply, or the notice of the first would still be
    // shown.
    EXPECT_STREQ(text, "");
    map_get_state().flags = saved_flags;
    game_state().scene_cur = saved_scene;
    save_set_mission(0);
    mods_shutdown();
    settings_clear();
}

// Mods off at start, turned on at a story's ending: the Apply that would make the ending a new
// mission is refused, and says so in the log as well as to the page.
// The Mods page's rows count what the set uses of each mod, so that they add up to its top line:
// a mission a later mod replaces and a member a later mod sets are counted once, as the later
// mod's, and the earlier mod's row says how many of its edits are not used.
TEST_F(NewMissions, TheModRowsEditCountsAddUpToTheSetsWhenAMissionIsReplaced) {
    mods_.put("bog/b.lsc", kScript);
    // Its mission a26 follows no a25 (a gap): it is not added, nor its other entries.
    mods_.put("bog/data/m.toml", "[mission.0.22]\nscript = 'b.lsc'\nkey = 'bog'\ndeploy_max = 3\n[monster.5]\n"
                                 "luck = 3\nbase_hp = 200\n[text]\n183 = 'Bog'\n"
                                 "[mission.0.25]\nscript = 'b.lsc'\ndeploy_max = 2\ntitle = 'Far'\n");
    mods_.put("marsh/m.lsc", kScript);
    // Sets luck of monster 5 like bog does, so that value counts for marsh. bog's base_hp for the
    // same monster stays in use, because edits are merged by member and not by section.
    mods_.put("marsh/data/m.toml", "[mission.azmer.22]\nscript = 'm.lsc'\nkey = 'marsh'\n[monster.5]\nluck = 4\n");
    settings_clear();
    mods_register_settings();
    settings_set_string("mods.dir", mods_.path().c_str());
    const int32_t saved_scene = game_state().scene_cur;
    game_state().scene_cur = kSceneTitle;
    char text[300] = {};
    test_support::capture_stdout([&] {
        mods_shutdown();
        ASSERT_EQ(mods_apply(text, sizeof text), 1) << text;
    });
    ModCounts counts{};
    ASSERT_TRUE(mods_installed_counts(&counts));
    ASSERT_EQ(mods_count(), 2);
    ModInfo bog{}, marsh{};
    // Rows are asked for by index, and the earlier mod comes first. The folder name is checked
    // below before the numbers are compared, so that a changed order fails there.
    ASSERT_TRUE(mods_get_info(0, &bog));
    ASSERT_TRUE(mods_get_info(1, &marsh));
    ASSERT_STREQ(bog.folder, "bog");
    // The sum over the rows has to equal the set's own count. If bog's replaced luck were counted
    // as well, the rows would add up to more than the top line.
    EXPECT_EQ(bog.table_edits + marsh.table_edits, counts.data_edits);
    EXPECT_EQ(bog.text_edits + marsh.text_edits, counts.text_edits);
    EXPECT_EQ(bog.table_edits, 1) << "base_hp; its mission and its luck are marsh's";
    EXPECT_EQ(bog.text_edits, 1);
    EXPECT_EQ(bog.unused_edits, 7) << "a23's four, and a26's script, deploy_max and title";
    EXPECT_EQ(marsh.unused_edits, 0);
    game_state().scene_cur = saved_scene;
    mods_shutdown();
    settings_clear();
}

// A refused Apply makes nothing of the set it refuses (its mission scripts, new arenas, the
// props' models): the check sees the mods' merged data, and a set it refuses is not made.
TEST_F(NewMissions, ASetItsCheckRefusesIsNotMade) {
    mods_.put("tales/m1.lsc", kScript);
    mods_.put("tales/data/missions.toml", "[mission.0.22]\nscript = 'm1.lsc'\n[new_arena.20]\ndonor = 2\n");
    ModCatalog* catalog = nullptr;
    test_support::capture_stdout([&] { catalog = mods_scan(mods_.path().c_str()); });
    // Static because the lambda below takes no captures and still has to report what it saw. It
    // stays at -1 if the check is not called.
    static int32_t checked_with = -1;
    const auto refuse = [](const ModSet* set, void*) {
        checked_with = new_missions_count(set->data.get(), 0, nullptr, nullptr);
        return false;
    };
    ModSet* refused = nullptr;
    ModSet* made = nullptr;
    test_support::capture_stdout([&] {
        // The same catalog is resolved twice with only the check's answer differing, so the
        // difference in files can come from nothing else.
        refused = mods_resolve_checked(catalog, "", "", 1, refuse, nullptr);
        made = mods_resolve_checked(catalog, "", "", 1, [](const ModSet*, void*) { return true; }, nullptr);
    });
    EXPECT_EQ(checked_with, 1) << "the check sees the new mission";
    EXPECT_TRUE(refused->files.empty());
    EXPECT_FALSE(made->files.empty());
    EXPECT_NE(mods_file_override_find(made, "newmission/a23.lsc"), nullptr);
    // A refused set is still an object that the caller has to release. Both sets are released
    // before the catalog they were resolved from.
    mods_set_release(refused);
    mods_set_release(made);
    mods_catalog_free(catalog);
}

TEST_F(NewMissions, AnApplyWithNoSetInstalledBeforeStillKeepsTheMissionInPlay) {
    mods_.put("tales/m1.lsc", kScript);
    mods_.put("tales/data/missions.toml", "[mission.0.22]\nscript = 'm1.lsc'\n");
    settings_clear();
    mods_register_settings();
    settings_set_string("mods.dir", mods_.path().c_str());
    const int32_t saved_scene = game_state().scene_cur;
    save_set_story(0);
    save_set_mission(22);  // the ending, with no new missions installed
    game_state().scene_cur = 6;  // the map
    char text[300] = {};
    int applied = -1;
    const std::string out = test_support::capture_stdout([&] {
        // Takes out any set first, so that the Apply starts from the retail missions. The new
        // mission would then take slot 22 from the ending the game is in, which is the change to
        // be refused.
        mods_shutdown();
        applied = mods_apply(text, sizeof text);
    });
    EXPECT_EQ(applied, 0);
    // A refused Apply leaves the installed missions as they were, here none.
    EXPECT_EQ(new_missions_installed_count(0), 0);
    const std::string refusal = "Apply refused: the game is in mission 23 of Azmer's story, which this change turns "
                                "into or out of the story's ending. Return to the title screen, or restart the game.";
    EXPECT_EQ(text, refusal);
    EXPECT_NE(out.find("[mods] " + refusal + "\n"), std::string::npos) << out;

    game_state().scene_cur = 2;  // the title screen
    // Nothing but the scene has changed, so the same Apply going through shows that the refusal
    // came from the mission in play and not from the mod.
    test_support::capture_stdout([&] { applied = mods_apply(text, sizeof text); });
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(new_missions_installed_count(0), 1);
    game_state().scene_cur = saved_scene;
    save_set_mission(0);
    mods_shutdown();
    settings_clear();
}

}  // namespace
