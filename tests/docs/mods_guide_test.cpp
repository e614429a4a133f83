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
#include "port/core/src/game/hub/hub_scene.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/gamedata/dol_tables.h"
#include "port/core/src/gamedata/events.h"
#include "port/core/src/gamedata/textbank.h"
#include "port/src/mods/game_data.h"
#include "port/src/mods/mod_catalog.h"
#include "port/src/mods/mod_data_folder.h"
#include "port/src/mods/mod_data.h"
#include "port/src/mods/mod_data_merge.h"
#include "port/src/mods/moddata_install.h"
#include "port/src/mods/new_missions.h"
#include "tests/support/fake_port_services.h"
#include "tests/support/run_program.h"
#include "tests/support/sbl_heap.h"
#include "tests/support/screen.h"
#include "tools/testdisc/disc_missions.h"
#include "tools/testdisc/test_disc.h"

namespace {

namespace fs = std::filesystem;

const fs::path kGuideRoot = TALVOR_SOURCE_DIR;
const fs::path kExamples = kGuideRoot / "docs/examples/mods";

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The fenced blocks of the guide that show a file: the first line is "# <path below
// docs/examples/mods>", and the block is the file's whole text.
std::map<std::string, std::string> shown_files(const char* page = "docs/mods.md") {
    std::map<std::string, std::string> out;
    std::istringstream lines(test_support::read_text_file(kGuideRoot / page));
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

// The guide's new mission says it is the test disc's first mission with two bytes
// changed: its start block leaves enemy unit 0 to the section, and its engagement names
// the new arena.
TEST(ModsGuide, TheMarshsScriptIsTheTestDiscsFirstMissionLeavingItsBattleToTheSection) {
    std::ifstream file(kExamples / "marsh/marsh.lsc", std::ios::binary);
    const std::vector<uint8_t> marsh((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(marsh == testdisc::build_mission_script(testdisc::guide_marsh_mission()));
    const std::vector<uint8_t> first = testdisc::build_mission_script(0, 1);
    ASSERT_EQ(marsh.size(), first.size());
    int differ = 0;
    for (size_t i = 0; i < first.size(); ++i) differ += marsh[i] != first[i];
    EXPECT_EQ(differ, 2);
}

// The routes page's example, saved where its first line says, read with The Marsh's own
// files: the two enemy routes are of different missions (a01's and The Marsh's own), so
// that the folder reads without a conflict and both are kept.
TEST(ModsGuide, TheRoutesPagesExampleAndTheMarshReadTogetherWithoutAConflict) {
    static const std::vector<uint8_t> dol = testdisc::build_main_dol();
    doldata_read_all(dol.data(), dol.size());
    gamedata_init_once();
    const std::map<std::string, std::string> routes = shown_files("docs/enemy-routes.md");
    const auto example = routes.find("marsh/data/routes.toml");
    ASSERT_NE(example, routes.end()) << "docs/enemy-routes.md shows no marsh/data/routes.toml";
    test_support::TempDir dir;
    fs::copy(kExamples / "marsh", dir.file("marsh"), fs::copy_options::recursive);
    std::ofstream(dir.file("marsh/data/routes.toml")) << example->second;
    std::string said;
    const auto collect = [](void* context, int32_t severity, const char* text) {
        if (severity > 0) *static_cast<std::string*>(context) += std::string(text) + "\n";
    };
    ModDataFolder* folder = moddata_load_folder(dir.file("marsh").c_str(), collect, &said);
    ASSERT_NE(folder, nullptr);
    ModData* data = moddata_new();
    moddata_merge_all(data, folder, "marsh", 0,
                      [](void* context, const char* text) { *static_cast<std::string*>(context) += std::string(text) + "\n"; },
                      &said);
    EXPECT_EQ(said, "");
    for (const char* path : {"enemy_route.a01.0.route.0.points", "enemy_route.marsh.0.route.0.points"})
        EXPECT_GE(moddata_index_slot(data, path), 0) << path;
    moddata_folder_free(folder);
    moddata_free(data);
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

// The guide's The Marsh installed over the test disc's tables; null when its folder
// cannot be read.
ModData* install_the_marsh() {
    static const std::vector<uint8_t> dol = testdisc::build_main_dol();
    doldata_read_all(dol.data(), dol.size());
    events_read_image(dol.data(), dol.size());
    gamedata_init_once();
    ModDataFolder* folder = moddata_load_folder((kExamples / "marsh").string().c_str(), nullptr, nullptr);
    if (folder == nullptr) return nullptr;
    ModData* data = moddata_new();
    moddata_merge_all(data, folder, "marsh", 0, nullptr, nullptr);
    moddata_folder_free(folder);
    test_support::capture_stdout([&] { moddata_install(data); });
    return data;
}

void uninstall(ModData* data) {
    test_support::capture_stdout([&] { moddata_install(nullptr); });
    moddata_free(data);
}

// The refusal docs/new-missions.md quotes is the one the program gives for the page's own
// example: The Marsh switched off while the game is in its mission a23, on the map.
TEST(ModsGuide, TheApplyRefusalTheMissionsPageQuotesIsTheProgramsForItsExample) {
    ModData* data = install_the_marsh();
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(new_missions_installed_count(0), 1);
    const int32_t scene = game_state().scene_cur;
    game_state().scene_cur = 6;  // the map
    save_set_story(0);
    save_set_mission(22);
    const int32_t without[3] = {0, 0, 0};
    const uint64_t no_keys[3][kNewMissionsMax] = {};
    char text[300] = {};
    EXPECT_EQ(mods_apply_mission_check(without, no_keys, text, sizeof text), 0);
    game_state().scene_cur = scene;
    save_set_mission(0);
    uninstall(data);
    std::string quoted;
    std::istringstream lines(test_support::read_text_file(kGuideRoot / "docs/new-missions.md"));
    for (std::string line; std::getline(lines, line);)
        if (quoted.empty() && line.rfind("    Apply refused:", 0) == 0) quoted = line.substr(4);
    EXPECT_EQ(quoted, text);
}

// The Marsh's mission places the icon the guide says, and the hub turns it on at a23's
// first visit though the script (the test disc's first mission) turns on no icon 20 to 31.
TEST(ModsGuide, TheMarshsIconIsOnTheHubAtItsMission) {
    ModData* data = install_the_marsh();
    ASSERT_NE(data, nullptr);
    int32_t x = 0, y = 0, image = 0;
    EXPECT_EQ(mission_new_icon(0, 22, 20, &x, &y, &image), 1);
    EXPECT_EQ(std::vector<int32_t>({x, y, image}), std::vector<int32_t>({300, 260, 5}));
    sbl_test_reset_memory();
    test_support::FakePortServices port;
    port.services.mission_new_icon = mission_new_icon;
    hub_get_state() = HubState{};
    save_set_story(0);
    save_set_mission(22);
    save_set_flags(0);  // a23's story part has not begun: the hub's first opening on it
    hub_enter(0);
    EXPECT_EQ(hub_get_state().host.icon_mask, 1u << 20);
    hub_get_state() = HubState{};
    save_set_mission(0);
    uninstall(data);
}

// What a scan of the worked mods reads: each mod's mod.ini texts, requirements and messages, and
// every edit of its data at its file and line.
std::vector<std::string> scanned(const std::string& folder) {
    std::vector<std::string> out;
    ModCatalog* catalog = nullptr;
    test_support::capture_stdout([&] { catalog = mods_scan(folder.c_str()); });
    for (const ModRecord& mod : catalog->mods) {
        std::string requires_text;
        for (const std::string& r : mod.requires_list) requires_text += r + ",";
        out.push_back(mod.folder_name + ": " + mod.name + " | " + mod.author + " | " + mod.version + " | " +
                      mod.description + " | requires " + requires_text);
        for (const ModScanMessage& m : mod.messages) out.push_back(mod.folder_name + " says " + m.text);
        if (!mod.data) continue;
        for (const ModDataEdit& e : mod.data->edits) {
            // A script's text is its whole path: the folder is left out.
            std::string text = e.text;
            if (text.rfind(folder, 0) == 0) text = "<mods>" + text.substr(folder.size());
            out.push_back(mod.folder_name + " " + e.file + ":" + std::to_string(e.line) + " " + e.path + " = " +
                          std::to_string(e.value) + " " + std::to_string(e.number) + " '" + text + "'");
        }
    }
    mods_catalog_free(catalog);
    return out;
}

// The worked mods saved as other editors save them (CRLF, a lone CR, a BOM before CR lines) read
// as the guide's own files do: every entry at its line, the same mod.ini texts, no other message.
TEST(ModsGuide, TheWorkedModsReadTheSameWhateverEditorSavedThem) {
    static const std::vector<uint8_t> dol = testdisc::build_main_dol();
    doldata_read_all(dol.data(), dol.size());
    events_read_image(dol.data(), dol.size());
    gamedata_init_once();
    const std::vector<std::string> as_written = scanned(kExamples.string());
    ASSERT_GT(as_written.size(), 50u);
    const struct {
        const char* name;
        const char* start;
        const char* end;
    } editors[] = {{"CRLF", "", "\r\n"}, {"CR", "", "\r"}, {"BOM and CR", "\xEF\xBB\xBF", "\r"}};
    for (const auto& editor : editors) {
        SCOPED_TRACE(editor.name);
        test_support::TempDir dir;
        for (const auto& entry : fs::recursive_directory_iterator(kExamples)) {
            const fs::path to = fs::path(dir.path()) / entry.path().lexically_relative(kExamples);
            if (entry.is_directory()) {
                fs::create_directories(to);
                continue;
            }
            const std::string ext = entry.path().extension().string();
            if (ext != ".toml" && ext != ".ini") {
                fs::copy_file(entry.path(), to);
                continue;
            }
            std::string text = editor.start;
            for (const char c : test_support::read_text_file(entry.path().string()))
                text += c == '\n' ? std::string(editor.end) : std::string(1, c);
            test_support::write_text_file(to.string(), text);
        }
        EXPECT_EQ(scanned(dir.path()), as_written);
    }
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
             "5 enabled; 5 whole-file override(s), 21 record override(s), 55 data edit(s), 4 text edit(s), 0 "
             "conflict(s), 0 refused\n[mods]   1. drake\n[mods]   2. ironhide\n[mods]   3. marsh\n[mods]   4. "
             "marsh-statues\n[mods]   5. rebalance\n",
         })
        EXPECT_TRUE(contains(r.out, line)) << line << "\n" << r.out;
    // Each line the pages quote of the worked mods' install is the program's, word for word.
    int quoted = 0;
    for (const char* page : {"docs/mods.md", "docs/new-maps.md", "docs/new-missions.md", "docs/props.md"}) {
        std::istringstream lines(test_support::read_text_file(kGuideRoot / page));
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("    [", 0) != 0) continue;
            line = line.substr(4);
            const size_t folder = line.find("/path/to/mods");
            if (folder != std::string::npos) line.replace(folder, 13, kExamples.string());
            else if (!contains(line, "\"marsh") && !contains(line, "\"drake")) continue;
            ++quoted;
            EXPECT_TRUE(contains(r.out, line + "\n")) << page << ": " << line << "\n" << r.out;
        }
    }
    EXPECT_EQ(quoted, 7);
    const std::string content = test_support::read_text_file(dir.file("dump/new_content.toml"));
    for (const char* section : {"[mission.azmer.22]\n", "title = \"The Marsh\"\n", "[new_stage.23]\n",
                                "[new_arena.20]\n"})
        EXPECT_TRUE(contains(content, section)) << section << content;
    // The dump gives the modder the disc's mission scripts as the disc has them, each story's
    // to its last: the guide's new mission starts from the dump's a01.lsc.
    EXPECT_TRUE(contains(r.out, "[mods] wrote 90 file(s) to " + dir.file("dump") + "\n")) << r.out;
    const std::string first = test_support::read_text_file(dir.file("dump/missions/a01.lsc"));
    EXPECT_EQ(first.size(), 16688u);
    const std::vector<uint8_t> disc_first = testdisc::build_mission_script(0, 1);
    EXPECT_TRUE(first == std::string(disc_first.begin(), disc_first.end()));
    const std::vector<uint8_t> last = testdisc::build_mission_script(2, 11);
    EXPECT_TRUE(test_support::read_text_file(dir.file("dump/missions/l11.lsc")) ==
                std::string(last.begin(), last.end()));
    EXPECT_TRUE(fs::exists(dir.file("dump/missions/v22.lsc")));
    EXPECT_FALSE(fs::exists(dir.file("dump/missions/v23.lsc")));
}

// The statue of Marsh statues, followed as the guide writes it: a battle in The Marsh's
// arena shows it where the guide says, behind the fighter on the left, and the same battle
// without the mod shows nothing there.
class ModsGuideBattle : public test_support::ProgramTest {
protected:
    // The screenshot of game frame 300 of a battle in arena 20 with this mods folder.
    test_support::Screen battle(const std::string& mods, const std::string& name) {
        const std::string shots = dir_.file(name);
        std::vector<std::string> args = {"--disc", dir_.file("qz.iso"), "--mods-dir", mods, "--start-battle", "20",
                                         "--shot", "300", "--shot-dir", shots, "--frames", "305"};
        test_support::fast_forward_until(290, args);
        test_support::ProgramOptions options;
        options.timeout_seconds = 300;
        const test_support::ProgramResult r = test_support::run_talvor(args, data_dir(), options);
        EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
        test_support::Screen screen;
        EXPECT_TRUE(test_support::read_png(shots + "/frame_00300.png", &screen)) << r.out << r.err;
        return screen;
    }
    // Pixels of the statue's blue in the box where the guide puts it.
    static size_t statue_pixels(const test_support::Screen& screen) {
        size_t n = 0;
        for (uint32_t y = 160; y < 210 && y < screen.height; ++y)
            for (uint32_t x = 210; x < 260 && x < screen.width; ++x)
                n += test_support::near(screen.at(x, y), {58, 88, 205}, 24);
        return n;
    }
};
TALVOR_PROGRAM_SUITE(ModsGuideBattle);

TEST_F(ModsGuideBattle, TheStatueStandsWhereTheGuideSaysTheBattleShowsIt) {
    std::string error;
    ASSERT_TRUE(testdisc::write_test_disc(dir_.file("qz.iso"), error)) << error;
    const std::string without = dir_.file("without");
    fs::copy(kExamples, without, fs::copy_options::recursive);
    fs::remove_all(fs::path(without) / "marsh-statues");
    const test_support::Screen with_statue = battle(kExamples.string(), "with");
    const test_support::Screen plain = battle(without, "plain");
    EXPECT_GT(statue_pixels(with_statue), 200u);
    EXPECT_EQ(statue_pixels(plain), 0u);
}

}  // namespace
