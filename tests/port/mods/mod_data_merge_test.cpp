// A mod's data folder read into edits with its messages, and the data of several
// mods merged by path with their sentences and their own lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <string>
#include <vector>

#include "platform/base/byte_order.h"
#include "port/core/src/gamedata/dol_tables.h"
#include "port/core/src/gamedata/events.h"
#include "port/core/src/gamedata/textbank.h"
#include "port/src/gamedata/png_codec.h"
#include "port/src/mods/content_ids.h"
#include "port/src/mods/game_data.h"
#include "port/src/mods/mod_catalog.h"
#include "port/src/mods/mod_data_folder.h"
#include "port/src/mods/mod_data_merge.h"
#include "port/src/mods/mod_install.h"
#include "port/src/mods/mod_set.h"
#include "port/src/mods/stage_names.h"
#include "tests/support/mod_folder.h"
#include "tests/support/run_program.h"
#include "tools/testdisc/test_disc.h"

namespace {

using test_support::ModsFolder;

// Sink for folder messages. The severity goes in front as a digit and a space, so one string
// comparison checks both: a refusal reads "2 data/...", a file that sets nothing "1 data/...", an
// ignored-files note "0 data: ...". The context must be a vector of strings.
void collect(void* context, int32_t severity, const char* text) {
    static_cast<std::vector<std::string>*>(context)->push_back(std::to_string(severity) + " " + text);
}
// Sink for merge sentences, which carry no severity, so the text is stored as it comes.
void collect_text(void* context, const char* text) { static_cast<std::vector<std::string>*>(context)->push_back(text); }

// The game tables are read once for the suite and shared by its tests, while googletest builds a
// new fixture object for each test and so gives each its own mods folder. Merging works on edit
// lists, so a test that installs a set has to take it out again before it ends.
class ModDataFolders : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Static, so the image outlives this call and any pointer kept into it stays valid for the
        // tests that follow.
        static const std::vector<uint8_t> dol = testdisc::build_main_dol();
        doldata_read_all(dol.data(), dol.size());
        events_read_image(dol.data(), dol.size());
        gamedata_init_once();
        gamedata_install();
        textbank_install();
    }
    // Reads one mod's data folder under the test's mods folder. The result is null when the mod
    // has no data folder; otherwise the caller frees it with moddata_folder_free. Messages are
    // appended, so a vector passed twice holds the messages of both loads.
    ModDataFolder* load(const std::string& mod, std::vector<std::string>* messages) {
        return moddata_load_folder((mods_.path() + "/" + mod).c_str(), collect, messages);
    }
    ModsFolder mods_;
};

// A .toml file whose name passes the 95 bytes a data file's name may have is refused by
// that limit, not taken for a file of another kind.
TEST_F(ModDataFolders, ADataFileOfTooLongANameIsRefusedByItsLimit) {
    // 91 letters and the 5 characters of ".toml" make 96, one more than the limit.
    const std::string name = std::string(91, 'n') + ".toml";  // 96 bytes
    mods_.put("m/data/" + name, "[monster.6]\nluck = 2\n");
    // A good neighbour in the same folder: its one edit is the data_count of 1 below, which shows
    // that a refused file does not stop the others from being read.
    mods_.put("m/data/a.toml", "[monster.6]\nluck = 3\n");
    std::vector<std::string> messages;
    ModDataFolder* folder = load("m", &messages);
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(messages, (std::vector<std::string>{"2 data/" + name + ": the file's name is longer "
                                                  "than the 95 bytes a data file's name may have; the file is not "
                                                  "read"}));
    EXPECT_EQ(folder->data_count, 1);
    moddata_folder_free(folder);
}

// One folder holds a file for each outcome, and the messages are checked by position. The note on
// ignored files comes first, then the .toml files' messages in name order, and EVENTS.BIN last.
TEST_F(ModDataFolders, ReadsTheTomlFilesInNameOrderAndListsTheirProblems) {
    std::string bad;
    // Ids 200 to 209 all lie past the last monster, 186, so this one file has ten problems, two
    // more than the eight that are listed.
    for (int i = 0; i < 10; ++i) bad += "[monster." + std::to_string(200 + i) + "]\nluck = 1\n";
    mods_.put("m/data/B.toml", "[monster.5]\nbase_atk = 900\n[text]\n183 = 'Hello'\n");
    mods_.put("m/data/a.toml", "[monster.6]\nluck = 2\n");
    mods_.put("m/data/c.toml", bad);
    // A section header without a key under it parses well but gives no edit, which earns a
    // severity 1 message instead of a refusal.
    mods_.put("m/data/d.toml", "[monster.7]\n");
    mods_.put("m/data/e.toml", "x = = 1\n");
    // Names that begin with an underscore or a dot are passed over without a message. They are not
    // in the ignored count either: that says 1 file, which is readme.txt.
    mods_.put("m/data/_draft.toml", "x = 1\n");
    mods_.put("m/data/.hidden.toml", "x = 1\n");
    mods_.put("m/data/readme.txt", "notes");
    // One byte over the most that is accepted, so the size alone refuses the file, whatever it
    // contains.
    mods_.put("m/data/EVENTS.BIN", std::string(kEventsRawMax + 1, '\0'));
    std::vector<std::string> messages;
    ModDataFolder* folder = load("m", &messages);
    ASSERT_NE(folder, nullptr);
    std::vector<std::string> paths;
    for (const ModDataEdit& e : folder->edits) paths.push_back(e.file + ":" + std::to_string(e.line) + " " + e.path);
    // The name order ignores case: a.toml comes before B.toml, although a plain byte comparison
    // would put 'B' first. The order matters because a later file's value wins when two files set
    // the same path.
    EXPECT_EQ(paths, (std::vector<std::string>{"a.toml:2 monster.6.luck", "B.toml:2 monster.5.base_atk",
                                               "B.toml:4 text.183"}));
    EXPECT_EQ(folder->data_count, 2);
    EXPECT_EQ(folder->text_count, 1);
    // In order: the ignored-files note, eight problems of c.toml, its count of unlisted ones, then
    // d.toml, e.toml and EVENTS.BIN, 13 in all. ASSERT stops the test here when the number
    // differs, before the fixed indexes below read past the end.
    ASSERT_EQ(messages.size(), 1u + 8u + 1u + 1u + 1u + 1u);
    EXPECT_EQ(messages[0], "0 data: 1 file(s) in the data folder are not .toml files and are ignored (for example "
                           "readme.txt)");
    EXPECT_EQ(messages[1], "2 data/c.toml line 2: monster 200 does not exist: the monster table has 187 entries (0 to "
                           "186)");
    EXPECT_EQ(messages[9], "2 data/c.toml: 2 more problem(s) not listed");
    EXPECT_EQ(messages[10], "1 data/d.toml: the file sets nothing");
    // The first 22 characters end with the colon after the line number, so the parser's own
    // wording stays free to change.
    EXPECT_EQ(messages[11].substr(0, 22), "2 data/e.toml: line 1:");
    EXPECT_EQ(messages[12], "2 data/EVENTS.BIN: 67073 bytes; the tables and the commands take at most 67072");
    moddata_folder_free(folder);

    std::vector<std::string> none;
    // A mod without a data folder, and one whose "data" is a plain file, both give null and no
    // message: having no data is not a problem to report.
    EXPECT_EQ(load("nothing", &none), nullptr);
    mods_.put("file_only/data", "not a folder");
    EXPECT_EQ(load("file_only", &none), nullptr);
    EXPECT_TRUE(none.empty());
}

// A file saved with CR line ends sets what it says; a file that cannot be read is left out
// with a sentence that shows the byte at fault and says that none of its entries count.
TEST_F(ModDataFolders, ACrFileSetsItsEntriesAndAnUnreadableOneSaysItIsLeftOut) {
    mods_.put("m/data/marsh.toml", "# The Marsh\r[monster.6]\rluck = 2\r\r[monster.7]\rbase_hp = 200\r");
    // The length 36 is given because the text holds a zero byte. Without it the string would end
    // after "luck = 3" and the file would be a good one. The 36 bytes are 12 for the header, 10
    // for the luck line with its zero byte, and 14 for the base_hp line.
    mods_.put("m/data/nul.toml", std::string("[monster.8]\nluck = 3\0\nbase_hp = 200\n", 36));
    std::vector<std::string> messages;
    ModDataFolder* folder = load("m", &messages);
    ASSERT_NE(folder, nullptr);
    std::vector<std::string> paths;
    for (const ModDataEdit& e : folder->edits) paths.push_back(e.file + ":" + std::to_string(e.line) + " " + e.path);
    // Nothing of nul.toml is here, not even the well-formed base_hp line after the bad one: a file
    // counts whole or not at all.
    EXPECT_EQ(paths, (std::vector<std::string>{"marsh.toml:3 monster.6.luck", "marsh.toml:6 monster.7.base_hp"}));
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "2 data/nul.toml: line 2: unsupported value \"3\\x00\" (a number, true, false, a "
                            "\"string\" or an array was expected); the file is left out (none of its entries are "
                            "used)"}));
    moddata_folder_free(folder);
}

// A refusal that names the members fits the mod's message after its file and line:
// whole when there is room, else in whole names with the rest counted.
TEST_F(ModDataFolders, AnUnknownMembersRefusalIsNeverCutMidWord) {
    // The 32 member names in the order the refusal gives them. The short file name must show this
    // list whole, and the long one must show a beginning of it.
    const std::string all =
        "class_id, growth_class, slot_mask, energy, move_kind, speed, size_class, luck, initiative, aff, unk9, "
        "book_order, alpha_order, fx_module, fx_arg, base_hp, base_atk, base_def, size_x, size_y, size_z, anim_win, "
        "battle_art, special, ability, card_number, basic_effect, name, battle_art_name, battle_art_desc, special_name, "
        "special_desc";
    // Exactly the longest name allowed, with 5 characters for ".toml", so this message has the
    // least room for the list. It sorts after m.toml, which makes its message the second.
    const std::string long_name = std::string(kModDataFileNameMax - 5, 'n') + ".toml";
    mods_.put("m/data/m.toml", "[monster.5]\nbogus = 1\n");
    mods_.put("m/data/" + long_name, "[monster.5]\nbogus = 1\n");
    std::vector<std::string> messages;
    ModDataFolder* folder = load("m", &messages);
    ASSERT_NE(folder, nullptr);
    moddata_folder_free(folder);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "2 data/m.toml line 2: monster.5 has no member \"bogus\" (members: " + all + ")");

    // The longest file name leaves room for part of the list: the names it gives are
    // whole and in order, and the count says how many are left out.
    const std::string lead = "2 data/" + long_name + " line 2: monster.5 has no member \"bogus\" (members: ";
    const std::string& cut = messages[1];
    ASSERT_EQ(cut.rfind(lead, 0), 0u) << cut;
    EXPECT_LE(cut.size(), 2 + kModMessageMax);  // the severity and its space come from the test's sink
    const size_t tail = cut.rfind(", and ");
    ASSERT_NE(tail, std::string::npos) << cut;
    const std::string given = cut.substr(lead.size(), tail - lead.size());
    // The comma and space added to the given part must match the full list too, which rules out
    // half a name: a list cut at "base_h" would look for "base_h, " and fail.
    EXPECT_EQ(all.rfind(given + ", ", 0), 0u) << given;
    // The names are separated by commas, so there is one more name than commas. With 20 names
    // listed the message must end in ", and 12 more)".
    const int32_t listed = static_cast<int32_t>(std::count(given.begin(), given.end(), ',')) + 1;
    EXPECT_EQ(cut.substr(tail), ", and " + std::to_string(32 - listed) + " more)");
}

// Mod "a" is merged first and "b" second, so b's values win. Their own lines, from 0x4000 up, do
// not compete: they are moved apart, and b's mission scripts must then be renumbered by the same
// map.
TEST_F(ModDataFolders, LaterModsReplacePathsAndOwnLinesMoveToFreeRanges) {
    mods_.put("a/data/t.toml", "[monster.5]\nbase_atk = 900\n[text]\n188 = 'A'\n0x4002 = 'own a'\n");
    mods_.put("b/data/t.toml", "[monster.5]\nbase_atk = 950\nname = 'B'\n[text]\n0x4000 = 'own b'\n");
    // A second file of the same mod sets base_atk again. That is not a conflict between mods and
    // gets a sentence of its own, "sets it twice".
    mods_.put("b/data/u.toml", "[monster.5]\nbase_atk = 960\n");
    std::vector<std::string> scan;
    ModDataFolder* a = load("a", &scan);
    ModDataFolder* b = load("b", &scan);
    ModData* data = moddata_new();
    std::vector<std::string> sentences;
    // The move of own lines is reported on standard output, not through the sink, so the output is
    // captured to check it.
    const std::string printed = test_support::capture_stdout([&] {
        moddata_merge_all(data, a, "a", 0, collect_text, &sentences);
        moddata_merge_all(data, b, "b", 1, collect_text, &sentences);
    });
    EXPECT_EQ(sentences, (std::vector<std::string>{
                             "monster.5.base_atk: \"b\" (t.toml line 2) replaces \"a\"",
                             "text.188: \"b\" (t.toml line 3) replaces \"a\"",   // monster 5's name is message 188
                             "monster.5.base_atk: \"b\" sets it twice (t.toml line 2 and u.toml line 2); the last is used"}));
    EXPECT_EQ(printed, "[mods] text: \"b\"'s own lines 0x4000..0x4000 are messages 0x4003..0x4003\n");
    int64_t value = 0;
    ASSERT_TRUE(moddata_find_value(data, "monster.5.base_atk", &value));
    EXPECT_EQ(value, 960);
    int32_t mod = -1;
    const char* name = nullptr;
    const ModDataEdit* first = moddata_item(data, 0, &mod, &name);
    EXPECT_EQ(first->path, "monster.5.base_atk");   // it keeps its place, with the later value
    EXPECT_STREQ(name, "b");
    // 16387 is 0x4003: the index holds b's line under its moved number, not under the 0x4000 that
    // the mod wrote.
    EXPECT_EQ(moddata_index_slot(data, "text.16387") >= 0, true);
    // The first mod's lines keep their numbers. For "b" 0x4000 becomes 0x4003, 0x4005, an own line
    // it does not have, gives message 1, and 183, one of the game's messages, comes back
    // unchanged.
    EXPECT_EQ(moddata_own_line_map(data, 0, 0x4002), 0x4002);
    EXPECT_EQ(moddata_own_line_map(data, 1, 0x4000), 0x4003);
    EXPECT_EQ(moddata_own_line_map(data, 1, 0x4005), 1);
    EXPECT_EQ(moddata_own_line_map(data, 1, 183), 183);
    int32_t data_count = 0, text_count = 0;
    moddata_counts(data, &data_count, &text_count);
    // Both mods set monster.5.base_atk, and one of them twice, yet a path is counted once.
    EXPECT_EQ(data_count, 1);
    EXPECT_EQ(text_count, 3);   // 188, 0x4002, 0x4003

    std::vector<uint8_t> script(kMissionScriptBytes, 0);
    platform::store_be16(&script[156], 0x4000);
    platform::store_be16(&script[160], 183);
    script[304 + 16 * 7 + 1] = 22;
    platform::store_be16(&script[304 + 16 * 7 + 2], 0x4000);
    // The result counts the numbers that were changed: the two own lines, but not 183.
    EXPECT_EQ(moddata_renumber_script(data, 1, script.data(), script.size()), 2);
    EXPECT_EQ(platform::load_be16(&script[156]), 0x4003);
    EXPECT_EQ(platform::load_be16(&script[304 + 16 * 7 + 2]), 0x4003);
    // A buffer one byte short of a mission script is left alone, and the result is 0.
    EXPECT_EQ(moddata_renumber_script(data, 1, script.data(), script.size() - 1), 0);

    moddata_free(data);
    moddata_folder_free(a);
    moddata_folder_free(b);
}

// A conflict line names the entry as the later mod wrote it, a story by its name too; one
// element of a list written whole is named by its own path.
TEST_F(ModDataFolders, AConflictLineNamesTheEntryAsTheModWroteIt) {
    // Both mods mean the same mission, one by its story number and one by the story's name, so the
    // merge must see one path in the two spellings.
    mods_.put("a/data/t.toml", "[mission.0.3]\ndeploy_max = 2\n[monster.5]\naff = [1, 2, 3]\n");
    mods_.put("b/data/t.toml", "[mission.azmer.3]\ndeploy_max = 4\n[monster.5]\naff = [1, 5, 3]\n");
    std::vector<std::string> scan;
    ModDataFolder* a = load("a", &scan);
    ModDataFolder* b = load("b", &scan);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ModData* data = moddata_new();
    std::vector<std::string> sentences;
    moddata_merge_all(data, a, "a", 0, collect_text, &sentences);
    moddata_merge_all(data, b, "b", 1, collect_text, &sentences);
    // The lines below read the first and the last sentence, which an empty vector does not have.
    ASSERT_FALSE(sentences.empty());
    EXPECT_EQ(sentences[0], "mission.azmer.3.deploy_max: \"b\" (t.toml line 2) replaces \"a\"");
    // The array became one edit for each element, so each conflicts by itself. Element 2 is 3 in
    // both mods and is reported all the same: setting the same path counts, not a difference in
    // value.
    EXPECT_EQ(sentences.back(), "monster.5.aff.2: \"b\" (t.toml line 4) replaces \"a\"");
    moddata_free(data);
    moddata_folder_free(a);
    moddata_folder_free(b);
}

// A new mission's title and a new stage's base text are messages: a later mod that sets one
// is told about by the message's path, as any other way of setting it would be.
TEST_F(ModDataFolders, ANewMissionsTitleAndANewStagesBaseTextAreMergedAsTheirMessages) {
    mods_.put("a/data/t.toml", "[mission.0.22]\ntitle = 'Bog'\n[new_stage.27]\nbase.1.desc = 'Keep'\n");
    mods_.put("b/data/t.toml", "[mission.azmer.22]\ntitle = 'Fen'\n[new_stage.27]\nbase.1.desc = 'Fort'\n");
    std::vector<std::string> scan;
    ModDataFolder* a = load("a", &scan);
    ModDataFolder* b = load("b", &scan);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ModData* data = moddata_new();
    std::vector<std::string> sentences;
    moddata_merge_all(data, a, "a", 0, collect_text, &sentences);
    moddata_merge_all(data, b, "b", 1, collect_text, &sentences);
    // The message numbers come from the functions that give new missions and new stages their
    // texts, so the test follows a change of the numbering.
    const std::string title = "text." + std::to_string(new_mission_title_message(0, 22));
    const std::string desc = "text." + std::to_string(stage_new_base_name_id(27, 1, 1));
    EXPECT_EQ(sentences, (std::vector<std::string>{title + ": \"b\" (t.toml line 2) replaces \"a\"",
                                                   desc + ": \"b\" (t.toml line 4) replaces \"a\""}));
    // Two entries and not four: each of b's texts took the place of a's, and the places keep the
    // order in which "a" first set them.
    ASSERT_EQ(moddata_count(data), 2);
    EXPECT_EQ(moddata_item(data, 0, nullptr, nullptr)->text, "Fen");
    EXPECT_EQ(moddata_item(data, 1, nullptr, nullptr)->text, "Fort");
    moddata_free(data);
    moddata_folder_free(a);
    moddata_folder_free(b);
}

// Two limits of the merged data, tried on edits built by hand: the range of own lines running out,
// and the path index growing past its size.
TEST_F(ModDataFolders, OwnLinesThatDoNotFitAreDroppedAndTheIndexGrows) {
    ModData* data = moddata_new();
    ModDataEditList ten(1), last(1);
    ten[0].kind = kEditText;
    // With 0x4009 as the highest line of "first", the next mod's range begins at 0x400A.
    ten[0].value = 0x4009;
    last[0].kind = kEditText;
    // Lines keep their distance from 0x4000 when they move, so 0x7FFF would land on 0x8009, past
    // the end of the range. One line is therefore enough to be refused.
    last[0].value = 0x7FFF;
    std::vector<std::string> sentences;
    test_support::capture_stdout([&] {
        EXPECT_TRUE(moddata_own_lines_allot(data, ten, "first", 0, collect_text, &sentences));
        EXPECT_FALSE(moddata_own_lines_allot(data, last, "second", 1, collect_text, &sentences));
    });
    ASSERT_EQ(sentences.size(), 1u);
    EXPECT_EQ(sentences[0], "text: \"second\" has its own lines up to 0x7FFF, which do not fit the room left for mods' "
                            "lines (0x400A to 0x7FFF); they are not used");

    ModDataFolder many;
    // One path more than 512, half of 1024. The index has 2048 slots after the merge.
    for (int i = 0; i < 513; ++i) {
        ModDataEdit e;
        e.path = "p." + std::to_string(i);
        many.edits.push_back(e);
    }
    // No path occurs twice here, so there is no sentence to tell and the sink can be null.
    moddata_merge_all(data, &many, "many", 2, nullptr, nullptr);
    EXPECT_EQ(data->index.size(), 2048u);
    // Looks up each path again, since growing the index has to carry over the entries placed
    // before it grew.
    for (int i = 0; i < 513; ++i) ASSERT_GE(moddata_index_slot(data, ("p." + std::to_string(i)).c_str()), 0);
    moddata_free(data);
}

// Goes through the whole way from folder scan to installed data. Both mods set base_atk, so four
// edits merge into three: base_atk from "b", luck from "a" and text 200 from "b".
TEST_F(ModDataFolders, AResolvedSetCountsTheMergedEditsAndTheirWinners) {
    mods_.put("a/data/t.toml", "[monster.5]\nbase_atk = 900\nluck = 1\n");
    mods_.put("b/data/t.toml", "[monster.5]\nbase_atk = 950\n[text]\n200 = 'x'\n");
    ModCatalog* catalog = nullptr;
    ModSet* set = nullptr;
    test_support::capture_stdout([&] {
        catalog = mods_scan(mods_.path().c_str());
        set = mods_resolve(catalog, "", "", 1);
    });
    ModCounts counts;
    mods_get_counts(set, &counts);
    // These counts are of the merged data: base_atk and luck are the two data edits, and base_atk
    // is counted once.
    EXPECT_EQ(counts.data_edits, 2);
    EXPECT_EQ(counts.text_edits, 1);
    EXPECT_EQ(counts.conflicts, 1);
    EXPECT_EQ(set->conflicts[0], "monster.5.base_atk: \"b\" (t.toml line 2) replaces \"a\"");
    // Only luck is left to "a" as a change that takes effect; "b" has base_atk and the text.
    EXPECT_EQ(set->mods[0].winning_changes, 1);
    EXPECT_EQ(set->mods[1].winning_changes, 2);
    // The catalog counts what the mod's own files set, before any merging.
    EXPECT_EQ(catalog->mods[1].table_edits, 1);
    EXPECT_EQ(catalog->mods[1].text_edits, 1);
    std::vector<std::string> texts;
    // The callback is a lambda without captures, so the vector travels through the context
    // pointer.
    moddata_items_of_kind(
        set->data.get(), kEditText,
        [](void* context, const ModDataEdit& item, int32_t mod, const char* name) {
            static_cast<std::vector<std::string>*>(context)->push_back(item.path + " " + std::to_string(mod) + " " + name);
        },
        &texts);
    EXPECT_EQ(texts, std::vector<std::string>{"text.200 1 b"});
    // Resolving a set does not put it into use: its paths are seen as installed only after
    // mods_install.
    EXPECT_FALSE(moddata_installed_has_path("text.200"));
    test_support::capture_stdout([&] { mods_install(set); });
    EXPECT_TRUE(moddata_installed_has_path("text.200"));
    EXPECT_FALSE(moddata_installed_has_path("text.201"));
    // Another install call takes the set's place before the set is released, so the tests that
    // follow do not run with it installed.
    test_support::capture_stdout([] { mods_install(nullptr); });
    mods_set_release(set);
    mods_catalog_free(catalog);
}

// Own lines of "a" end at 0x4001, so b's 0x4000 moves to 0x4002, and the script in which "b" uses
// that line has to follow.
TEST_F(ModDataFolders, AModsMissionScriptIsServedWithItsOwnLinesRenumbered) {
    mods_.put("a/data/t.toml", "[text]\n0x4001 = 'first mod'\n");
    mods_.put("b/data/t.toml", "[text]\n0x4000 = 'second mod'\n");
    std::string script(kMissionScriptBytes, '\0');
    // Message numbers in a script are big-endian, so 0x4000 is the byte 0x40 followed by 0x00.
    script[156] = 0x40;   // the title: the mod's own line 0x4000
    script[157] = 0x00;
    mods_.put("b/files/V03.LSC", script);
    mods_.put("b/files/v04.lsc", std::string(kMissionScriptBytes, '\0'));   // names no own line: stays a file
    ModCatalog* catalog = nullptr;
    ModSet* set = nullptr;
    test_support::capture_stdout([&] {
        catalog = mods_scan(mods_.path().c_str());
        set = mods_resolve(catalog, "", "", 1);
    });
    ASSERT_EQ(set->files.size(), 2u);
    EXPECT_EQ(set->files[0].disc_path, "v03.lsc");
    // The renumbered script is kept in the set as bytes. The mod's name V03.LSC was matched to its
    // disc path in lower case.
    ASSERT_EQ(set->files[0].bytes.size(), static_cast<size_t>(kMissionScriptBytes));
    EXPECT_EQ(platform::load_be16(&set->files[0].bytes[156]), 0x4002);
    EXPECT_TRUE(set->files[1].bytes.empty());
    mods_set_release(set);
    mods_catalog_free(catalog);
}

// A PNG of the given size: red x, green y, blue 9, alpha 200.
std::string png(uint32_t width, uint32_t height) {
    std::vector<uint8_t> pixels;
    // Rows from top to bottom and pixels from left to right, four bytes each, the order the
    // encoder takes. Red and green are the low 8 bits of x and y, so they repeat after 256.
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) pixels.insert(pixels.end(), {uint8_t(x), uint8_t(y), 9, 200});
    uint8_t* out = nullptr;
    size_t size = 0;
    // A failed encoding gives an empty string, which becomes an empty file and fails the test that
    // expects a good picture.
    if (!png_encode_rgba(pixels.data(), width, height, &out, &size)) return "";
    std::string bytes(reinterpret_cast<char*>(out), size);
    // The encoder's buffer belongs to the caller and is freed here, after its bytes are copied.
    std::free(out);
    return bytes;
}

// A new monster's model and picture must be records the game could read in their archives.
TEST_F(ModDataFolders, ANewMonstersModelAndPictureAreCheckedAsTheirArchivesRecords) {
    mods_.put("m/art/junk.dat", std::string(64, 'j'));
    // One byte more than the largest picture record, 4672, so it is refused by its size.
    mods_.put("m/art/huge.tpl", std::string(4673, 't'));
    mods_.put("m/data/monsters.toml", "[new_monster.drake]\ndonor = 6\nmodel = 'art/junk.dat'\npicture = 'art/huge.tpl'\n"
                                      "[new_monster.wyrm]\nmodel = ''\n");
    std::vector<std::string> messages;
    ModDataFolder* folder = load("m", &messages);
    ASSERT_NE(folder, nullptr);
    ASSERT_EQ(messages.size(), 3u);
    // Each refusal says what the monster shows in the refused file's place.
    EXPECT_EQ(messages[0].rfind("2 data/monsters.toml line 3: new_monster.drake.model: refused art/junk.dat: ", 0), 0u)
        << messages[0];
    // The start and the end of the message are checked, but not the reason between them, which
    // comes from the model check.
    const std::string model_cost = "; the new monster \"drake\" shows its donor's model";
    EXPECT_EQ(messages[0].substr(messages[0].size() - model_cost.size()), model_cost) << messages[0];
    EXPECT_EQ(messages[1], "2 data/monsters.toml line 4: new_monster.drake.picture: art/huge.tpl has 4673 bytes; a "
                           "Texture/PICTURE.MRG record holds 1 to 4672; the new monster \"drake\" shows its donor's "
                           "picture");
    EXPECT_EQ(messages[2], "2 data/monsters.toml line 6: new_monster.wyrm.model needs a file name (a path inside the "
                           "mod's folder); the new monster \"wyrm\" shows its donor's model");
    ASSERT_EQ(folder->edits.size(), 1u);  // the donor
    moddata_folder_free(folder);
}

// Six textures of one skin, of which only the first is good. Each of the others fails a different
// check, in the order of the lines, and none stops the next from being read.
TEST_F(ModDataFolders, ASkinPictureMustBeAReadableFileInsideTheMod) {
    mods_.put("m/pictures/beam.png", png(4, 8));
    // A height of 4 is allowed but a width of 6 is no power of two, so the width alone refuses it.
    mods_.put("m/pictures/wide.png", png(6, 4));
    mods_.put("m/pictures/empty.png", "");
    const std::string outside = mods_.put("_elsewhere/secret.png", "secret");
    // The path itself looks fine, unlike "../x.png" below. Only following the link shows that the
    // file lies outside the mod "m".
    mods_.link("m/pictures/leak.png", outside);
    mods_.put("m/data/skins.toml",
              "[effect_skin.glint]\ntexture.1 = 'pictures/beam.png'\ntexture.2 = 'pictures/none.png'\n"
              "texture.3 = 'pictures/leak.png'\ntexture.4 = 'pictures/empty.png'\ntexture.5 = '../x.png'\n"
              "texture.6 = 'pictures/wide.png'\n");
    std::vector<std::string> messages;
    ModDataFolder* folder = load("m", &messages);
    ASSERT_NE(folder, nullptr);
    ASSERT_EQ(folder->edits.size(), 1u);
    EXPECT_EQ(folder->edits[0].path, "effect_skin.glint.texture.1");
    // The text holds the file's full path, which begins with the test's own folder, so only its
    // last 18 characters are compared.
    EXPECT_EQ(folder->edits[0].text.substr(folder->edits[0].text.size() - 18), "/pictures/beam.png");
    // Kept as 4 x 4 tiles of (A, R) then (G, B) pairs: pixel (x, y) has red x, green y, blue 9 and alpha 200.
    EXPECT_EQ(folder->edits[0].value, 4 * 65536 + 8);
    // The value packs the size as width * 65536 + height. The 4 x 8 picture takes 128 bytes, two
    // tiles of 64, each with 32 bytes of (A, R) pairs before 32 bytes of (G, B) pairs.
    ASSERT_EQ(folder->edits[0].bytes.size(), 4u * 8u * 4u);
    const std::vector<uint8_t>& tiles = folder->edits[0].bytes;
    // The pixels (0, 0) and (1, 0): alpha 200 with red 0, then alpha 200 with red 1.
    EXPECT_EQ(std::vector<uint8_t>(tiles.begin(), tiles.begin() + 4), (std::vector<uint8_t>{200, 0, 200, 1}));
    // The same two pixels in the tile's second half: both have green 0 and blue 9.
    EXPECT_EQ(std::vector<uint8_t>(tiles.begin() + 32, tiles.begin() + 36), (std::vector<uint8_t>{0, 9, 0, 9}));
    // Pixel (1, 5) is column 1 of row 1 in the second tile, the tile's pixel number 5. That gives
    // 64 for the first tile, 32 for the (A, R) half and 2 * 5 for the pairs before it, byte 106.
    EXPECT_EQ(tiles[64 + 2 * 5 + 32], 5);  // the second tile's pixel (1, 5): green 5
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "2 data/skins.toml line 3: effect_skin.glint.texture.2: the file pictures/none.png does "
                            "not exist",
                            "2 data/skins.toml line 4: effect_skin.glint.texture.3: pictures/leak.png is a link that "
                            "leaves the mod's folder",
                            "2 data/skins.toml line 5: effect_skin.glint.texture.4: pictures/empty.png has 0 bytes; a "
                            "skin picture may have 1 to 8388608",
                            "2 data/skins.toml line 6: effect_skin.glint.texture.5: \"../x.png\" is not a usable path "
                            "inside the mod's folder",
                            "2 data/skins.toml line 7: effect_skin.glint.texture.6: refused pictures/wide.png: the picture is "
                            "6x4; width and height must each be a power of two from 4 to 1024 (4, 8, 16, ... 1024)"}));
    moddata_folder_free(folder);
}

}  // namespace
