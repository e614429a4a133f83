// The mods' check of a mission's required and allowed teams against what its story owns
// when the mission is reached: each finding is a warning of the mod that sets the value,
// in the set's messages that the Mods page shows, and on the console where the set is
// not resolved quietly.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/dvd/dvd_disc.h"
#include "port/core/src/gamedata/dol_tables.h"
#include "port/src/mods/game_data.h"
#include "port/src/mods/mod_set.h"
#include "platform/dvd/disc_image/image_writer.h"
#include "tools/testdisc/story_mission.h"
#include "tools/testdisc/test_disc.h"
#include "tests/support/mod_folder.h"
#include "tests/support/run_program.h"
#include "tools/testdisc/disc_missions.h"
#include "tools/testdisc/mission_ops.h"

namespace {

using testdisc::MissionSpec;

// The test disc with its story missions: a mod's script replaces the disc's, whose
// engagement's arena holds a battle there.
class MissionTeams : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static const std::vector<uint8_t> dol = testdisc::build_main_dol();
        doldata_read_all(dol.data(), dol.size());
        gamedata_init_once();
    }
    void SetUp() override {
        platform::dvd::disc_image::GcmContent content = testdisc::test_disc_content(testdisc::build_main_dol());
        testdisc::put_story_missions(content);
        std::string error;
        ASSERT_TRUE(platform::dvd::disc_image::write_gcm_file(content, dir_.file("qz.iso"), error)) << error;
        ASSERT_TRUE(dvd_open_disc(dir_.file("qz.iso").c_str()));
    }
    void TearDown() override { dvd_close_disc(); }
    test_support::TempDir dir_;
};

// The warnings of the set's first mod.
std::vector<std::string> warnings(const ModSet& set) {
    std::vector<std::string> texts;
    for (const ModSetMessage& m : set.messages)
        if (m.mod == 0 && m.severity == kModWarning) texts.push_back(m.text);
    return texts;
}

TEST_F(MissionTeams, ARequiredOrAllowedTeamTheStoryDoesNotOwnByThenIsTheModsWarning) {
    static constexpr uint8_t kGiveTeam = 2, kIfVar = 52;
    const std::string kOnlyTeam1 =
        "mission a01 allows only team 1, which story a does not own by then: Diro Veza Du can deploy none, and the "
        "world map menu's START refuses to set out";
    const std::string kRequires1 =
        "mission a01 requires team 1, which story a does not own by then: Diro Veza Du cannot deploy it";
    // The first mission's briefing giving team 1 at its second command (first: its fade).
    const auto briefing_gives = [](bool behind_a_test) {
        MissionSpec m = testdisc::disc_mission(0, 1);
        for (testdisc::MissionCommand& c : m.commands) {
            if (c.index == 1) c = {1, 0, testdisc::kGive, {{2, 1}}, {{4, kGiveTeam}}};
            // A test the hub does not run holds its briefing before the gift.
            if (c.index == 0 && behind_a_test) c = {0, 0, kIfVar, {}, {{2, 0}, {3, 0}}};
        }
        return m;
    };
    // The first mission's briefing taking team 0's marshal away at its second command.
    const auto briefing_takes_team_0 = [] {
        MissionSpec m = testdisc::disc_mission(0, 1);
        for (testdisc::MissionCommand& c : m.commands)
            if (c.index == 1) c = {1, 0, testdisc::kTake, {}, {{2, 0}, {3, 0}}};
        return m;
    };
    struct Case {
        const char* what;
        std::function<MissionSpec()> script;  // a01's
        const char* mission;  // the mod's section's values
        std::vector<std::string> warned;
        const char* section = "[mission.0.0]";
    };
    const Case cases[] = {
        {"allowed: only a team the story lacks", [] { return testdisc::disc_mission(0, 1); }, "allowed = 2\n",
         {kOnlyTeam1}},
        {"allowed: no team", [] { return testdisc::disc_mission(0, 1); }, "allowed = 0\n",
         {"mission a01 allows no team: Diro Veza Du can deploy none, and the world map menu's START refuses to set "
          "out"}},
        {"allowed: the new game's team", [] { return testdisc::disc_mission(0, 1); }, "allowed = 3\n", {}},
        {"allowed and required: a team the map's start block builds itself",
         [] { return testdisc::disc_mission_army_by_script(0, 1, 1); }, "allowed = 2\nrequired = 2\n", {kRequires1}},
        {"allowed: a team the briefing gives before Diro Veza Du opens", [&] { return briefing_gives(false); },
         "allowed = 2\nrequired = 2\n", {}},
        {"allowed: a team the briefing would give behind a command the hub does not run",
         [&] { return briefing_gives(true); }, "allowed = 2\nrequired = 2\n", {kRequires1, kOnlyTeam1}},
        {"allowed: the next mission's only team, which the briefing before takes away", briefing_takes_team_0,
         "allowed = 1\n",
         {"mission a02 allows only team 0, which story a does not own by then: Diro Veza Du can deploy none, and the "
          "world map menu's START refuses to set out"},
         "[mission.0.1]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::ModsFolder mods;
        const std::vector<uint8_t> script = testdisc::build_mission_script(c.script());
        mods.put("army/files/a01.lsc", std::string(script.begin(), script.end()));
        mods.put("army/data/mission.toml", std::string(c.section) + "\n" + c.mission);
        ModCatalog* catalog = nullptr;
        ModSet* set = nullptr;
        const std::string said = test_support::capture_stdout([&] {
            catalog = mods_scan(mods.path().c_str());
            set = mods_resolve(catalog, "", "", 1);
        });
        EXPECT_EQ(warnings(*set), c.warned);
        for (const std::string& w : c.warned) EXPECT_NE(said.find("[mods] army: warning: " + w + "\n"), std::string::npos) << said;
        mods_set_release(set);
        mods_catalog_free(catalog);
    }
}

// The Mods page resolves its sets quietly: the warning is among its messages, and no
// console line says it.
TEST_F(MissionTeams, TheModsPageShowsTheWarningWithoutAConsoleLine) {
    test_support::ModsFolder mods;
    const std::vector<uint8_t> script = testdisc::build_mission_script(testdisc::disc_mission(0, 1));
    mods.put("army/files/a01.lsc", std::string(script.begin(), script.end()));
    mods.put("army/data/mission.toml", "[mission.0.0]\nallowed = 2\n");
    ModCatalog* catalog = nullptr;
    ModSet* set = nullptr;
    const std::string said = test_support::capture_stdout([&] {
        catalog = mods_scan(mods.path().c_str());
        const ModsResolveQuiet quiet;
        set = mods_resolve(catalog, "", "", 1);
    });
    EXPECT_EQ(said.find("allows only"), std::string::npos) << said;
    ASSERT_EQ(mods_message_count(set, 0), 1);
    char text[256];
    int32_t severity = -1;
    ASSERT_TRUE(mods_message_get(set, 0, 0, &severity, text, sizeof text));
    EXPECT_EQ(severity, kModWarning);
    EXPECT_STREQ(text, "mission a01 allows only team 1, which story a does not own by then: Diro Veza Du can deploy "
                       "none, and the world map menu's START refuses to set out");
    mods_set_release(set);
    mods_catalog_free(catalog);
}

}  // namespace
