// The worked mods of docs/mods.md (docs/examples/mods): the guide shows each of
// their files as it is, they install on the test disc without a refusal, and
// what they change is what the game then reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/gamedata/dol_tables.h"
#include "port/core/src/gamedata/events.h"
#include "port/core/src/gamedata/textbank.h"
#include "port/src/mods/game_data.h"
#include "port/src/mods/mod_data_folder.h"
#include "port/src/mods/mod_data.h"
#include "port/src/mods/mod_data_merge.h"
#include "port/src/mods/moddata_install.h"
#include "tests/support/run_program.h"
#include "tools/testdisc/disc_missions.h"
#include "tools/testdisc/test_disc.h"

namespace {

namespace fs = std::filesystem;

const fs::path kGuideRoot = TALVOR_SOURCE_DIR;
const fs::path kExamples = kGuideRoot / "docs/examples/mods";

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The fenced blocks of the guide that show a file: the first line is "# <path below
// docs/examples/mods>", and the block is the file's whole text.
std::map<std::string, std::string> shown_files() {
    std::map<std::string, std::string> out;
    std::istringstream lines(test_support::read_text_file(kGuideRoot / "docs/mods.md"));
    std::string line, block;
    bool inside = false;
    while (std::getline(lines, line)) {
        if (line.rfind("```", 0) == 0) {
            if (inside && block.rfind("# ", 0) == 0) out[block.substr(2, block.find('\n') - 2)] = block;
            inside = !inside;
            block.clear();
        } else if (inside) {
            block += line + "\n";
        }
    }
    return out;
}

TEST(ModsGuide, ShowsEveryTextFileOfTheWorkedModsAsItIs) {
    const std::map<std::string, std::string> shown = shown_files();
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(kExamples)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".toml" && ext != ".ini") continue;
        ++files;
        const std::string name = entry.path().lexically_relative(kExamples).generic_string();
        const auto it = shown.find(name);
        ASSERT_NE(it, shown.end()) << "docs/mods.md does not show " << name;
        EXPECT_EQ(it->second, test_support::read_text_file(entry.path())) << name;
    }
    EXPECT_EQ(files, static_cast<int>(shown.size())) << "docs/mods.md shows a file that is not in docs/examples/mods";
}

// The guide's new mission says it is a copy of the test disc's first mission: it plays
// on the test disc as that mission does.
TEST(ModsGuide, TheMarshsScriptIsTheTestDiscsFirstMission) {
    std::ifstream file(kExamples / "marsh/marsh.lsc", std::ios::binary);
    const std::vector<uint8_t> marsh((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(marsh == testdisc::build_mission_script(0, 1));
}

// The table and text edits, merged in load order and installed as the game's data.
TEST(ModsGuide, TheWorkedModsTableAndTextEditsAreWhatTheGameReads) {
    static const std::vector<uint8_t> dol = testdisc::build_main_dol();
    doldata_read_all(dol.data(), dol.size());
    events_read_image(dol.data(), dol.size());
    gamedata_init_once();
    ModData* data = moddata_new();
    int32_t index = 0;
    for (const char* mod : {"drake", "ironhide", "rebalance"}) {
        std::string refusals;
        ModDataFolder* folder = moddata_load_folder(
            (kExamples / mod).string().c_str(),
            [](void* context, int32_t severity, const char* text) {
                if (severity > 0) *static_cast<std::string*>(context) += std::string(text) + "\n";
            },
            &refusals);
        ASSERT_NE(folder, nullptr) << mod;
        EXPECT_EQ(refusals, "") << mod;
        moddata_merge_all(data, folder, mod, index++, nullptr, nullptr);
        moddata_folder_free(folder);
    }
    moddata_install(data);
    const MonsterDef& ironhide = game_monster_defs[5];
    EXPECT_EQ(ironhide.base_hp, 180);
    EXPECT_EQ(ironhide.base_def, 90);
    char text[256];
    ASSERT_NE(textbank_to_text(188, text, sizeof text, nullptr), 0u);  // monster 5's name
    EXPECT_STREQ(text, "Ironhide");
    ASSERT_NE(textbank_to_text(6, text, sizeof text, nullptr), 0u);
    EXPECT_STREQ(text, "Army formation");
    EXPECT_EQ(game_start_units[0].monster[0].id, 200);
    // One change in each table, read back from the game's records.
    const struct {
        const char* path;
        double value;
    } kChanges[] = {
        {"affinity.0.1.bonus.4", 28},      {"affinity_thresholds.value.3", 7},  {"arena.3.env.0.fog_end", 2400.0},
        {"debug_duel.0.0.foe.monster.0.level", 7}, {"exp.level.10", 580},      {"growth.0.0.hp", 6},
        {"marshal.0.life_power", 4},       {"marshal_growth.0.period.2", 5},    {"mission.azmer.0.deploy_max", 2},
        {"monster.7.luck", 20},            {"skill.1.price", 120},              {"stage.0.env.0.fog_end", 2600.0},
        {"start_unit.0.1.monster.0.level", 8}, {"monster.5.aff.2", 6},
    };
    for (const auto& change : kChanges) {
        int64_t integer = 0;
        double number = 0.0;
        ASSERT_TRUE(moddata_read_path(change.path, &integer, &number)) << change.path;
        EXPECT_EQ(number != 0.0 ? number : static_cast<double>(integer), change.value) << change.path;
    }
    moddata_install(nullptr);
    moddata_free(data);
}

TALVOR_PROGRAM_SUITE(ModsGuideProgram);

// One run of the program on the test disc with the worked mods as its mods folder:
// every mod is read without a warning or a refusal, and each new thing is installed.
TEST(ModsGuideProgram, TheWorkedModsInstallOnTheTestDisc) {
    test_support::TempDir dir;
    std::string error;
    ASSERT_TRUE(testdisc::write_test_disc(dir.file("qz.iso"), error)) << error;
    test_support::ProgramOptions options;
    options.timeout_seconds = 90;
    const test_support::ProgramResult r =
        test_support::run_talvor({"--disc", dir.file("qz.iso"), "--mods-dir", kExamples.string(), "--dump-data",
                                  dir.file("dump")},
                                 dir.file("data"), options);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_FALSE(contains(r.out, ": warning: ")) << r.out;
    EXPECT_FALSE(contains(r.out, ": refused: ")) << r.out;
    EXPECT_FALSE(contains(r.out, "not applied")) << r.out;
    for (const char* line : {
             "[mods] new stage 23 (\"marsh\"): starts as retail stage 0 by reference",
             "[mods] new arena 20 (\"marsh\"): starts as a copy of a retail arena, behaves like arena 3",
             "[mods] effect skin \"frost\" (\"ironhide\"): 0 texture(s), tint 200 230 255 255, hue 180; used by 1 "
             "monster(s): 5\n",
             "[props] props.arena.20 group 0 (\"marsh-statues\"): 1 prop from 1 asset",
             "[mods] mission a23 (new, from \"marsh\"): key \"marsh\"\n",
             "[mods] new monster 200 (0xC8) \"drake\" from \"drake\": donor 6,",
             "[routes] 1 enemy unit(s) of the installed mods have routes\n",
             "5 enabled; 5 whole-file override(s), 21 record override(s), 53 data edit(s), 4 text edit(s), 0 "
             "conflict(s), 0 refused\n[mods]   1. drake\n[mods]   2. ironhide\n[mods]   3. marsh\n[mods]   4. "
             "marsh-statues\n[mods]   5. rebalance\n",
         })
        EXPECT_TRUE(contains(r.out, line)) << line << "\n" << r.out;
    const std::string content = test_support::read_text_file(dir.file("dump/new_content.toml"));
    for (const char* section : {"[mission.azmer.22]\n", "title = \"The Marsh\"\n", "[new_stage.23]\n",
                                "[new_arena.20]\n"})
        EXPECT_TRUE(contains(content, section)) << section << content;
}

}  // namespace
